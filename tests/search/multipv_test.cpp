// MultiPV blocks as an interface sees them: the built engine behind its
// pipes, searched with MultiPV 3 and 5 on 1, 2 and 4 threads, and every
// printed block checked. An interface keys the lines it shows by their
// multipv number and keeps a line until it is overwritten, so each block must
// be whole and consistent on its own: lines numbered from 1, distinct legal
// first moves, no line without a move, scores that never rise, never fewer
// lines than the block before; and the last block before bestmove shows the
// best move as line 1. Only the content is checked, never the timing.
#include <gtest/gtest.h>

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
#include "search/engine_pipe.h"

namespace {

// One "info multipv" line taken apart.
struct PvLine {
  int number = 0;
  int score = 0;  // centipawns, mate scores mapped beyond every centipawn score
  std::string first_move;
};

PvLine parse_pv_line(const std::string& line) {
  std::vector<std::string> w = words_of(line);
  PvLine pv;
  for (size_t i = 0; i < w.size(); i++) {
    if (w[i] == "multipv" && i + 1 < w.size()) pv.number = std::stoi(w[i + 1]);
    if (w[i] == "score" && i + 2 < w.size()) {
      int n = std::stoi(w[i + 2]);
      // Mate in n beats mate in n + 1; getting mated in n is worse than in n + 1.
      pv.score = w[i + 1] == "cp" ? n : n > 0 ? 100000 - n : -100000 - n;
    }
    if (w[i] == "pv") pv.first_move = i + 1 < w.size() ? w[i + 1] : "";
  }
  return pv;
}

struct Position {
  const char* fen;
  int legal_moves;
};

const Position positions[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 20},
    // A tactical middle game: the scores of the moves change much from one
    // iteration to the next.
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 47},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 48},
    // Fewer legal moves than lines: Ka7 and Kb8 only; bare kings, where every
    // line scores the same.
    {"k7/8/2K5/8/8/8/8/7R b - - 0 1", 2},
    {"7k/8/8/8/8/8/8/K7 w - - 0 1", 3},
};

class MultiPv : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { startup_tables(); }

  // Checks every block of one search's output (the lines after `from`) and
  // returns the number of blocks.
  static int check_blocks(const std::vector<std::string>& lines, size_t from, const Position& p,
                          int multipv, const std::string& context) {
    const std::set<std::string> legal = legal_moves(p.fen);
    const int full = multipv < p.legal_moves ? multipv : p.legal_moves;
    std::vector<std::vector<PvLine>> blocks;
    std::string best;
    for (size_t i = from; i < lines.size(); i++) {
      const std::string& line = lines[i];
      if (starts_with(line, "bestmove ")) {
        best = words_of(line)[1];
        break;
      }
      if (!starts_with(line, "info multipv ")) continue;
      PvLine pv = parse_pv_line(line);
      if (pv.number == 1 || blocks.empty()) blocks.emplace_back();
      std::vector<PvLine>& block = blocks.back();
      EXPECT_EQ(pv.number, static_cast<int>(block.size()) + 1) << context << ": " << line;
      EXPECT_FALSE(pv.first_move.empty()) << context << ": a line without a move: " << line;
      EXPECT_TRUE(legal.count(pv.first_move)) << context << ": " << line;
      for (const PvLine& above : block) {
        EXPECT_NE(above.first_move, pv.first_move) << context << ": a move twice: " << line;
        EXPECT_GE(above.score, pv.score) << context << ": a line above a better one: " << line;
      }
      block.push_back(pv);
    }
    EXPECT_FALSE(best.empty()) << context << ": no bestmove";
    EXPECT_FALSE(blocks.empty()) << context << ": no block";
    if (blocks.empty()) return 0;
    for (size_t b = 0; b < blocks.size(); b++) {
      EXPECT_LE(static_cast<int>(blocks[b].size()), full) << context;
      if (b > 0) {
        EXPECT_GE(blocks[b].size(), blocks[b - 1].size())
            << context << ": block " << b << " has fewer lines than the one before";
      }
    }
    // After a completed first iteration (its summary line), every line is known.
    bool first_iteration_done = false;
    for (size_t i = from; i < lines.size() && !starts_with(lines[i], "bestmove "); i++) {
      first_iteration_done =
          first_iteration_done || starts_with(lines[i], "info depth 1 seldepth ");
    }
    if (first_iteration_done) {
      EXPECT_EQ(static_cast<int>(blocks.back().size()), full) << context;
    }
    EXPECT_EQ(blocks.back()[0].first_move, best) << context << ": the last block's line 1";
    return static_cast<int>(blocks.size());
  }

  // Every position with MultiPV 3 and 5, searched to a depth, in one engine
  // with the thread count of the test.
  static void run(const std::vector<std::string>& go_lines) {
    int threads = GetParam();
    EnginePipe engine;
    engine.send("setoption name Number of Threads value " + std::to_string(threads));
    for (int multipv : {3, 5}) {
      engine.send("setoption name MultiPV value " + std::to_string(multipv));
      for (const Position& p : positions) {
        for (const std::string& go : go_lines) {
          std::string context = std::to_string(threads) + " threads, MultiPV " +
                                std::to_string(multipv) + ", " + p.fen + ", " + go;
          engine.send("position fen " + std::string(p.fen));
          size_t from = engine.lines().size();
          engine.send(go);
          ASSERT_FALSE(engine.wait_for_prefix("bestmove ").empty()) << context;
          check_blocks(engine.lines(), from, p, multipv, context);
        }
      }
    }
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_EQ(engine.error_text(), "");
  }
};

TEST_P(MultiPv, EveryBlockIsWholeAndConsistent) {
  // A fixed depth, and a short move time that may end the search anywhere
  // (only the content of what was printed is checked).
  run({"go depth 7", "go movetime 100"});
}

INSTANTIATE_TEST_SUITE_P(Threads, MultiPv, ::testing::Values(1, 2, 4),
                         [](const ::testing::TestParamInfo<int>& threads) {
                           return std::to_string(threads.param);
                         });

}  // namespace
