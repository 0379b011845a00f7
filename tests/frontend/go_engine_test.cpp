// The "go" words as interfaces and match runners send them, through the
// built engine's pipes: the node limit alone and with other limits,
// "searchmoves", negative clock values, and the line shown when the side to
// move has no legal move. Only what is printed is checked, never how long
// anything takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_legal.h"
#include "engine_text.h"
#include "frontend/startup.h"
#include "knowledge/book_file.h"
#include "search/engine_pipe.h"

namespace {

const char* const start_position = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// What one search printed, from its go line to its bestmove.
struct SearchOutput {
  std::vector<std::string> lines;
  std::string best;                // the bestmove's move
  int iterations = 0;              // "info depth d" lines that open an iteration
  uint64_t final_nodes = 0;        // from the statistics line before bestmove
  std::set<std::string> pv_moves;  // first moves of all PV lines
  int last_block_lines = 0;
};

SearchOutput collect(const std::vector<std::string>& lines, size_t from) {
  SearchOutput out;
  int block = 0;
  for (size_t i = from; i < lines.size(); i++) {
    const std::string& line = lines[i];
    out.lines.push_back(line);
    std::vector<std::string> w = words_of(line);
    if (starts_with(line, "bestmove ")) {
      out.best = w[1];
      break;
    }
    if (w.size() == 3 && w[0] == "info" && w[1] == "depth") out.iterations++;
    if (starts_with(line, "info time ") && w.size() > 4) out.final_nodes = std::stoull(w[4]);
    if (starts_with(line, "info multipv ")) {
      block = w[2] == "1" ? 1 : block + 1;
      out.last_block_lines = block;
      for (size_t j = 0; j + 1 < w.size(); j++) {
        if (w[j] == "pv") out.pv_moves.insert(w[j + 1]);
      }
    }
  }
  return out;
}

class GoEngine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { startup_tables(); }

  // The banner and the once-only set-up come before the first search.
  void SetUp() override {
    engine.send("isready");
    ASSERT_EQ(engine.wait_for_prefix("readyok"), "readyok");
  }

  // Sets the position, runs the go line to its bestmove, and returns what it
  // printed; the engine stays up for the next search.
  SearchOutput search(const std::string& fen, const std::string& go) {
    engine.send("position fen " + fen);
    size_t from = engine.lines().size();
    engine.send(go);
    EXPECT_FALSE(engine.wait_for_prefix("bestmove ").empty()) << go << ": no bestmove";
    return collect(engine.lines(), from);
  }

  void end() {
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_EQ(engine.error_text(), "");
  }

  EnginePipe engine;
};

// "Clear Hash" between two searches: the next one searches what a fresh
// engine's first search does, node for node (one thread, so the count is
// exact).
TEST_F(GoEngine, ClearHashMakesTheNextSearchAFreshOne) {
  engine.send("setoption name Number of Threads value 1");
  const std::string fen = "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3";
  const uint64_t fresh = search(fen, "go depth 8").final_nodes;
  const uint64_t warm = search(fen, "go depth 8").final_nodes;
  // What the first search left behind changes the second, so the test can
  // tell a table that was not emptied.
  ASSERT_NE(warm, fresh);
  engine.send("setoption name Clear Hash");
  EXPECT_EQ(search(fen, "go depth 8").final_nodes, fresh);
  end();
}

struct NodeCase {
  int threads;
  const char* go;
  uint64_t at_least;  // the final node count
  uint64_t at_most;
  int iterations;  // 0: any number
};

TEST_F(GoEngine, NodeLimitEndsTheSearchNearIt) {
  const NodeCase cases[] = {
      // Alone: at least the limit (nothing else ends a search of the start
      // position), and at most an eighth above it per the polling share.
      {1, "go nodes 20000", 20000, 25000, 0},
      {2, "go nodes 20000", 20000, 25000, 0},
      {4, "go nodes 50000", 50000, 62500, 0},
      // The first pass always completes.
      {1, "go nodes 1", 1, 1000, 1},
      {2, "go nodes 0", 1, 2000, 1},
      // With other limits the first one reached ends the search.
      {1, "go nodes 3000 depth 30", 3000, 3750, 0},
      {2, "go depth 2 nodes 100000000", 1, 100000000, 2},
      {2, "go nodes 100000000 wtime 100 btime 100", 1, 100000000, 1},
  };
  for (const NodeCase& c : cases) {
    engine.send("setoption name Number of Threads value " + std::to_string(c.threads));
    SearchOutput out = search(start_position, c.go);
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + c.go);
    EXPECT_GE(out.final_nodes, c.at_least);
    EXPECT_LE(out.final_nodes, c.at_most);
    if (c.iterations > 0) {
      EXPECT_EQ(out.iterations, c.iterations);
    }
    EXPECT_TRUE(legal_moves(start_position).count(out.best)) << out.best;
  }
  end();
}

struct SearchMovesCase {
  int multipv;
  const char* go;
  std::set<std::string> allowed;  // empty: every legal move
  int lines;                      // in the last block
  const char* reached;            // an iteration the search must open
};

TEST_F(GoEngine, SearchMovesRestrictTheRoot) {
  const SearchMovesCase cases[] = {
      {1, "go depth 3 searchmoves e2e4", {"e2e4"}, 1, "info depth 3"},
      {3, "go depth 3 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}, 2, "info depth 3"},
      // Unparsable, illegal and repeated words are skipped; the list ends at
      // the next keyword, and the rest of the line is read as usual.
      {3, "go searchmoves e2e5 zz b1c3 b1c3 e1g1 b1c3q depth 3", {"b1c3"}, 1, "info depth 3"},
      // No legal move in the list: every move is searched.
      {3, "go depth 3 searchmoves e7e5 a1a1", {}, 3, "info depth 3"},
      {3, "go depth 3 searchmoves", {}, 3, "info depth 3"},
      // One move asked for is not a forced move: the search goes deeper
      // than the four plies of a position with a single legal move.
      {1, "go searchmoves g1f3 depth 6", {"g1f3"}, 1, "info depth 6"},
  };
  engine.send("setoption name Number of Threads value 2");
  const std::set<std::string> legal = legal_moves(start_position);
  for (const SearchMovesCase& c : cases) {
    engine.send("setoption name MultiPV value " + std::to_string(c.multipv));
    SearchOutput out = search(start_position, c.go);
    SCOPED_TRACE(c.go);
    const std::set<std::string>& allowed = c.allowed.empty() ? legal : c.allowed;
    EXPECT_TRUE(allowed.count(out.best)) << out.best;
    for (const std::string& move : out.pv_moves) EXPECT_TRUE(allowed.count(move)) << move;
    EXPECT_EQ(out.last_block_lines, c.lines);
    bool reached = false;
    for (const std::string& line : out.lines) reached = reached || line == c.reached;
    EXPECT_TRUE(reached) << c.reached;
  }
  end();
}

// A one-entry book for the start position: e2e4 (origin 12, destination 28).
void write_book(const std::string& directory) {
  board_t board;
  board_from_fen(&board, start_position);
  ASSERT_TRUE(write_one_entry_book(directory + "/performance.bin", board.key, 12, 28));
}

TEST_F(GoEngine, BookMoveShowsOneLineAndRespectsSearchMoves) {
  write_book(engine.directory());
  // With MultiPV 3 the book line is line 1 and the only one, as with MultiPV 1.
  engine.send("setoption name MultiPV value 3");
  SearchOutput out = search(start_position, "go wtime 60000 btime 60000");
  EXPECT_EQ(out.best, "e2e4");
  std::vector<std::string> pv_lines;
  for (const std::string& line : out.lines) {
    if (starts_with(line, "info multipv ")) pv_lines.push_back(line);
  }
  ASSERT_EQ(pv_lines.size(), 1u);
  EXPECT_TRUE(starts_with(pv_lines[0], "info multipv 1 depth 1 seldepth 0 score cp 1 time "));
  EXPECT_EQ(pv_lines[0].substr(pv_lines[0].size() - 8), " pv e2e4");
  EXPECT_EQ(out.iterations, 0);

  // A book move outside the searchmoves list is not played; one inside is.
  out = search(start_position, "go depth 2 searchmoves d2d4");
  EXPECT_EQ(out.best, "d2d4");
  EXPECT_EQ(out.iterations, 2);
  out = search(start_position, "go depth 2 searchmoves d2d4 e2e4");
  EXPECT_EQ(out.best, "e2e4");
  EXPECT_EQ(out.iterations, 0);
  end();
}

TEST_F(GoEngine, NegativeClockValuesCountAsZero) {
  // Each of these leaves no time (or depth) to spend: the search ends by
  // itself after its first iteration.
  const char* const lines[] = {
      "go wtime -100 btime -100",
      "go wtime -100 btime 60000 winc -100 movestogo -3",
      "go movetime -5",
      "go depth -1",
      "go mate -3",
      "go nodes -5",
  };
  for (const char* go : lines) {
    SearchOutput out = search(start_position, go);
    SCOPED_TRACE(go);
    EXPECT_EQ(out.iterations, 1);
    EXPECT_TRUE(legal_moves(start_position).count(out.best)) << out.best;
  }

  // Only the opponent's clock: no limit, as before; the search runs until
  // "stop".
  engine.send("position fen " + std::string(start_position));
  size_t from = engine.lines().size();
  engine.send("go btime -100");
  ASSERT_EQ(engine.wait_for_prefix("info depth 3"), "info depth 3");
  engine.send("isready");
  ASSERT_EQ(engine.wait_for_prefix("readyok"), "readyok");
  for (size_t i = from; i < engine.lines().size(); i++)
    EXPECT_FALSE(starts_with(engine.lines()[i], "bestmove "));
  engine.send("stop");
  EXPECT_FALSE(engine.wait_for_prefix("bestmove ").empty());
  end();
}

struct NoMoveCase {
  const char* fen;
  const char* line;
};

TEST_F(GoEngine, NoLegalMoveShowsTheScoreOfThePosition) {
  const NoMoveCase cases[] = {
      {"1k5R/8/1K6/8/8/8/8/8 b - - 0 1", "info depth 0 score mate 0"},  // checkmate
      {"k7/2Q5/8/8/8/8/8/7K b - - 0 1", "info depth 0 score cp 0"},     // stalemate
  };
  engine.send("setoption name MultiPV value 3");
  for (const NoMoveCase& c : cases) {
    for (const char* go : {"go depth 5", "go wtime 1000 btime 1000"}) {
      SearchOutput out = search(c.fen, go);
      SCOPED_TRACE(std::string(c.fen) + ", " + go);
      EXPECT_EQ(out.best, "0000");
      int shown = 0;
      for (const std::string& line : out.lines) {
        shown += line == c.line ? 1 : 0;
        EXPECT_FALSE(starts_with(line, "info multipv ")) << line;
      }
      EXPECT_EQ(shown, 1);
      EXPECT_EQ(out.lines.front(), c.line);  // before the statistics and bestmove
    }
    // An infinite search shows the line at once and its bestmove at "stop".
    engine.send("position fen " + std::string(c.fen));
    size_t from = engine.lines().size();
    engine.send("go infinite");
    EXPECT_EQ(engine.wait_for_prefix("info depth 0"), c.line);
    engine.send("isready");
    ASSERT_EQ(engine.wait_for_prefix("readyok"), "readyok");
    for (size_t i = from; i < engine.lines().size(); i++)
      EXPECT_FALSE(starts_with(engine.lines()[i], "bestmove "));
    engine.send("stop");
    EXPECT_EQ(engine.wait_for_prefix("bestmove "), "bestmove 0000");
  }
  end();
}

}  // namespace
