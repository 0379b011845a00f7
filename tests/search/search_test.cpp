// One search from "go" to "bestmove" as an interface sees it: the built
// engine behind its pipes, with the info lines, the single bestmove and its
// legality checked, and the stop, ponderhit, infinite, MultiPV and thread
// paths driven in real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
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

bool is_bestmove(const std::string& line) { return starts_with(line, "bestmove "); }

int count_bestmoves(const std::vector<std::string>& lines) {
  int count = 0;
  for (const std::string& line : lines) count += is_bestmove(line) ? 1 : 0;
  return count;
}

// The word after `key` in the line, or "".
std::string word_after(const std::string& line, const std::string& key) {
  size_t at = line.find(" " + key + " ");
  if (at == std::string::npos) return "";
  at += key.size() + 2;
  size_t end = line.find(' ', at);
  return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

class SearchEngine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { startup_tables(); }

  // Starts the engine with the given options, sets the position and sends
  // the go line.
  void start(const std::string& fen, const std::string& go,
             const std::vector<std::string>& options = {}) {
    for (const std::string& option : options) engine.send("setoption name " + option);
    engine.send("isready");
    ASSERT_EQ(engine.wait_for_prefix("readyok"), "readyok");
    engine.send("position fen " + fen);
    engine.send(go);
  }

  // Waits for the bestmove line, checks that its moves are legal and that
  // no second one follows, and ends the engine with status 0.
  std::string finish_search(const std::string& fen) {
    std::string best = engine.wait_for(is_bestmove);
    EXPECT_FALSE(best.empty()) << "no bestmove";
    std::string move = best.substr(
        9, best.find(' ', 9) == std::string::npos ? std::string::npos : best.find(' ', 9) - 9);
    std::set<std::string> legal = legal_moves(fen);
    if (!legal.empty()) {
      EXPECT_TRUE(legal.count(move)) << best;
    }
    engine.send("isready");
    EXPECT_EQ(engine.wait_for_prefix("readyok"), "readyok");
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_EQ(count_bestmoves(engine.lines()), 1);
    EXPECT_EQ(engine.error_text(), "");
    return move;
  }

  void ponderhit_answers_with_a_scored_line(const char* fen, const char* go, const char* wait_for);

  EnginePipe engine;
};

const char* const start_position = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(SearchEngine, DepthLimitedSearchGivesOneLegalBestMoveAndInfoLines) {
  start(start_position, "go depth 4");
  finish_search(start_position);
  // Each iteration opens with "info depth d" and closes with its summary.
  for (int depth = 1; depth <= 4; depth++) {
    std::string head = "info depth " + std::to_string(depth);
    int heads = 0, summaries = 0;
    for (const std::string& line : engine.lines()) {
      heads += line == head ? 1 : 0;
      summaries += starts_with(line, head + " seldepth ") ? 1 : 0;
    }
    EXPECT_EQ(heads, 1) << head;
    EXPECT_EQ(summaries, 1) << head;
  }
  for (const std::string& line : engine.lines()) EXPECT_NE(line, "info depth 5");
}

// The score part of the last PV line before bestmove.
struct MateCase {
  const char* fen;
  const char* score;
};

TEST_F(SearchEngine, MateScoresAreShownInMovesToMate) {
  const MateCase cases[] = {
      // Rh8 mates at once.
      {"k7/8/1K6/8/8/8/8/6R1 w - - 0 1", "mate 1"},
      // Kb6 leaves Black only Kb8, then Rh8 mates; no mate in one exists.
      {"k7/8/8/2K5/8/8/8/7R w - - 0 1", "mate 2"},
      // Black's only move Kb8 is met by Rh8 mate.
      {"k7/8/1K6/8/8/8/8/7R b - - 0 1", "mate -1"},
  };
  for (const MateCase& c : cases) {
    EnginePipe pipe;
    pipe.send("position fen " + std::string(c.fen));
    pipe.send("go depth 6");
    std::string last_pv;
    std::string line;
    while (pipe.read_line(&line) && !is_bestmove(line)) {
      if (starts_with(line, "info multipv 1 ")) last_pv = line;
    }
    EXPECT_NE(last_pv.find(std::string(" score ") + c.score + " "), std::string::npos)
        << c.fen << ": " << last_pv;
    pipe.send("quit");
    EXPECT_EQ(pipe.finish(), 0);
  }
}

TEST_F(SearchEngine, NoLegalMoveGivesNullBestMove) {
  const char* const positions[] = {
      "1k5R/8/1K6/8/8/8/8/8 b - - 0 1",  // checkmate
      "k7/2Q5/8/8/8/8/8/7K b - - 0 1",   // stalemate
  };
  for (const char* fen : positions) {
    EnginePipe pipe;
    pipe.send("position fen " + std::string(fen));
    pipe.send("go depth 5");
    EXPECT_EQ(pipe.wait_for(is_bestmove), "bestmove 0000") << fen;
    pipe.send("go infinite");
    pipe.send("stop");
    EXPECT_EQ(pipe.wait_for(is_bestmove), "bestmove 0000") << fen;
    pipe.send("quit");
    EXPECT_EQ(pipe.finish(), 0);
    EXPECT_EQ(pipe.error_text(), "");
  }
}

TEST_F(SearchEngine, SingleLegalMoveIsSearchedToDepthFourOnly) {
  const char* fen = "k7/8/1K6/8/8/8/8/7R b - - 0 1";
  start(fen, "go depth 20");
  EXPECT_EQ(finish_search(fen), "a8b8");
  bool saw_four = false;
  for (const std::string& line : engine.lines()) {
    EXPECT_NE(line, "info depth 5");
    saw_four = saw_four || line == "info depth 4";
  }
  EXPECT_TRUE(saw_four);
}

TEST_F(SearchEngine, StopEndsAnInfiniteSearch) {
  start(start_position, "go infinite");
  ASSERT_EQ(engine.wait_for_prefix("info depth 3"), "info depth 3");
  EXPECT_EQ(count_bestmoves(engine.lines()), 0);
  engine.send("stop");
  finish_search(start_position);
}

TEST_F(SearchEngine, InfiniteSearchThatEndsByItselfWaitsForStop) {
  // Bare kings: every iteration is tiny, so the search runs out of depths.
  const char* fen = "8/8/8/4k3/8/8/8/4K3 w - - 0 1";
  start(fen, "go infinite");
  std::string last = engine.wait_for_prefix("info depth 63 seldepth ");
  ASSERT_FALSE(last.empty());
  engine.send("isready");
  EXPECT_EQ(engine.wait_for_prefix("readyok"), "readyok");
  EXPECT_EQ(count_bestmoves(engine.lines()), 0);
  engine.send("stop");
  finish_search(fen);
}

TEST_F(SearchEngine, PonderSearchWaitsForPonderhitThenObeysTheClock) {
  // With 100 ms on the clock the budget is 0: once the search obeys its
  // limits it stops after the pass in progress.
  start(start_position, "go ponder wtime 100 btime 100");
  ASSERT_EQ(engine.wait_for_prefix("info depth 3"), "info depth 3");
  engine.send("isready");
  EXPECT_EQ(engine.wait_for_prefix("readyok"), "readyok");
  EXPECT_EQ(count_bestmoves(engine.lines()), 0);
  engine.send("ponderhit");
  finish_search(start_position);
}

// A ponderhit that ends the search at once, because it is past its limits
// or has ended already, is answered with the last scored lines again
// before bestmove: a client that reads only the lines after its ponderhit
// (python-chess's play) gets the move's score and line. One thread, so
// that no helper prints a line of its own meanwhile; `wait_for` is a line
// that says the search is where the case wants it.
void SearchEngine::ponderhit_answers_with_a_scored_line(const char* fen, const char* go,
                                                        const char* wait_for) {
  start(fen, go, {"Number of Threads value 1"});
  ASSERT_FALSE(engine.wait_for_prefix(wait_for).empty());
  // One write: a running search reads both lines at one check, so readyok
  // comes after the ponderhit has taken effect and before the search ends;
  // a search that has ended answers the ponderhit first.
  size_t from = engine.lines().size();
  engine.send_raw("ponderhit\nisready\n");
  ASSERT_FALSE(engine.wait_for(is_bestmove).empty());
  const std::vector<std::string>& lines = engine.lines();
  if (std::find(lines.begin() + static_cast<long>(from), lines.end(), "readyok") == lines.end()) {
    ASSERT_EQ(engine.wait_for_prefix("readyok"), "readyok");
  }
  std::vector<std::string> answer;  // the lines from the ponderhit's effect to bestmove
  for (size_t i = from; i < engine.lines().size() && !is_bestmove(engine.lines()[i]); i++) {
    const std::string& line = engine.lines()[i];
    if (line == "readyok") {
      answer.clear();
    } else {
      answer.push_back(line);
    }
  }
  ASSERT_FALSE(answer.empty());
  EXPECT_TRUE(starts_with(answer[0], "info multipv 1 depth ")) << answer[0];
  EXPECT_NE(answer[0].find(" score "), std::string::npos) << answer[0];
  EXPECT_NE(answer[0].find(" pv "), std::string::npos) << answer[0];
  engine.send("quit");
  EXPECT_EQ(engine.finish(), 0);
  EXPECT_EQ(count_bestmoves(engine.lines()), 1);
}

// A budget of 0: past its limits from the first pass on.
TEST_F(SearchEngine, PonderhitPastTheLimitsShowsTheLinesAgain) {
  ponderhit_answers_with_a_scored_line(start_position, "go ponder wtime 100 btime 100",
                                       "info depth 3");
}

// Kings alone: all 63 iterations end at once, and the best move waits.
TEST_F(SearchEngine, PonderhitAfterTheSearchEndedShowsTheLinesAgain) {
  ponderhit_answers_with_a_scored_line("8/8/8/4k3/8/8/8/4K3 w - - 0 1", "go ponder",
                                       "info depth 63 seldepth");
}

TEST_F(SearchEngine, EmptyClockBudgetEndsAfterTheFirstIteration) {
  // 0.5 s on the clock leaves no usable time: both limits are 0, and the
  // first pass always completes.
  start(start_position, "go wtime 500 btime 500");
  finish_search(start_position);
  int iterations = 0;
  for (const std::string& line : engine.lines()) {
    // "info depth d" alone opens an iteration.
    if (starts_with(line, "info depth ") && line.find(' ', 11) == std::string::npos) iterations++;
  }
  EXPECT_EQ(iterations, 1);
}

TEST_F(SearchEngine, MoveTimeSearchEndsOnItsOwn) {
  // Only that the hard limit ends the search at all: the bound is forty
  // times the move time, far beyond any scheduling delay.
  auto begin = std::chrono::steady_clock::now();
  start(start_position, "go movetime 500");
  finish_search(start_position);
  auto elapsed = std::chrono::steady_clock::now() - begin;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count(), 20);
}

TEST_F(SearchEngine, InfoLinesFollowTheirFormats) {
  // Past one second the currmove lines and a statistics pair may come too;
  // every info line must match one of the formats, and the search ends with
  // the statistics pair and bestmove.
  start(start_position, "go movetime 1200");
  finish_search(start_position);
  const std::regex formats[] = {
      std::regex("info depth \\d+"),
      std::regex("info depth \\d+ seldepth \\d+ time \\d+ nodes \\d+ nps \\d+ tbhits \\d+"),
      std::regex(
          "info multipv 1 depth \\d+ seldepth \\d+ score (cp|mate) -?\\d+( lowerbound| upperbound)? "
          "time \\d+ nodes \\d+ nps \\d+ tbhits \\d+ pv [a-h][1-8][a-h][1-8][qrbn]?( [a-h][1-8][a-h][1-8][qrbn]?)*"),
      std::regex("info time \\d+ nodes \\d+ nps \\d+ tbhits \\d+ cpuload \\d+"),
      std::regex("info hashfull \\d+"),
      std::regex("info currmove [a-h][1-8][a-h][1-8][qrbn]? currmovenumber \\d+"),
  };
  std::vector<std::string> search_lines;
  for (const std::string& line : engine.lines()) {
    if (!starts_with(line, "info ") && !is_bestmove(line)) continue;
    search_lines.push_back(line);
    if (is_bestmove(line)) break;
  }
  ASSERT_GE(search_lines.size(), 4u);
  for (size_t i = 0; i + 1 < search_lines.size(); i++) {
    bool known = false;
    for (const std::regex& format : formats)
      known = known || std::regex_match(search_lines[i], format);
    EXPECT_TRUE(known) << search_lines[i];
  }
  size_t last = search_lines.size() - 1;
  EXPECT_TRUE(std::regex_match(search_lines[last - 2], formats[3])) << search_lines[last - 2];
  EXPECT_TRUE(std::regex_match(search_lines[last - 1], formats[4])) << search_lines[last - 1];
  const std::regex bestmove("bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?");
  EXPECT_TRUE(std::regex_match(search_lines[last], bestmove)) << search_lines[last];
}

// Every line that shows nodes shows their speed from the first line on,
// not 0 until a second has passed; without tables loaded no probe answers.
TEST_F(SearchEngine, SpeedIsShownFromTheFirstLine) {
  start(start_position, "go movetime 300");
  finish_search(start_position);
  int lines_with_nodes = 0;
  for (const std::string& line : engine.lines()) {
    const std::string nodes = word_after(line, "nodes");
    if (nodes.empty()) continue;
    lines_with_nodes++;
    if (nodes != "0") {
      EXPECT_NE(word_after(line, "nps"), "0") << line;
    }
    EXPECT_FALSE(word_after(line, "nps").empty()) << line;
    EXPECT_EQ(word_after(line, "tbhits"), "0") << line;
  }
  EXPECT_GE(lines_with_nodes, 3);
}

TEST_F(SearchEngine, StopDuringTimedSearchEndsIt) {
  start(start_position, "go wtime 3600000 btime 3600000");
  ASSERT_EQ(engine.wait_for_prefix("info depth 3"), "info depth 3");
  engine.send("stop");
  finish_search(start_position);
}

// The PV blocks of one search: runs of consecutive "info multipv" lines.
std::vector<std::vector<std::string>> pv_blocks(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> blocks;
  bool in_block = false;
  for (const std::string& line : lines) {
    bool pv = starts_with(line, "info multipv ");
    if (pv && (!in_block || starts_with(line, "info multipv 1 "))) blocks.emplace_back();
    if (pv) blocks.back().push_back(line);
    in_block = pv;
  }
  return blocks;
}

struct MultiPvCase {
  const char* fen;
  int lines;  // lines per block: min(MultiPV, legal moves)
};

TEST_F(SearchEngine, MultiPvPrintsOneLinePerVariationEachIteration) {
  const MultiPvCase cases[] = {
      {start_position, 3}, {"k7/8/2K5/8/8/8/8/7R b - - 0 1", 2},  // only Ka7 and Kb8
  };
  for (const MultiPvCase& c : cases) {
    EnginePipe pipe;
    // One thread: a helper's deeper first line would mix iterations in a block.
    pipe.send("setoption name Number of Threads value 1");
    pipe.send("setoption name MultiPV value 3");
    pipe.send("position fen " + std::string(c.fen));
    pipe.send("go depth 4");
    ASSERT_FALSE(pipe.wait_for(is_bestmove).empty());
    auto blocks = pv_blocks(pipe.lines());
    ASSERT_FALSE(blocks.empty());
    std::set<int> complete_depths;
    for (const auto& block : blocks) {
      ASSERT_EQ(static_cast<int>(block.size()), c.lines) << block[0];
      std::set<std::string> first_moves;
      bool same_depth = true;
      for (int i = 0; i < c.lines; i++) {
        EXPECT_TRUE(starts_with(block[i], "info multipv " + std::to_string(i + 1) + " "));
        same_depth = same_depth && word_after(block[i], "depth") == word_after(block[0], "depth");
        first_moves.insert(word_after(block[i], "pv"));
      }
      if (same_depth) {
        complete_depths.insert(std::stoi(word_after(block[0], "depth")));
        EXPECT_EQ(static_cast<int>(first_moves.size()), c.lines) << "lines repeat a move";
      }
    }
    for (int depth = 1; depth <= 4; depth++) EXPECT_TRUE(complete_depths.count(depth)) << depth;
    pipe.send("quit");
    EXPECT_EQ(pipe.finish(), 0);
  }
}

TEST_F(SearchEngine, BookMoveIsReportedAsDepthOneResult) {
  // A one-entry book: the start position's key, e2e4 (origin 12, destination 28).
  board_t board;
  board_from_fen(&board, start_position);
  ASSERT_TRUE(write_one_entry_book(engine.directory() + "/performance.bin", board.key, 12, 28));

  start(start_position, "go wtime 60000 btime 60000");
  EXPECT_EQ(finish_search(start_position), "e2e4");
  std::vector<std::string> search_lines;
  for (const std::string& line : engine.lines()) {
    if (starts_with(line, "info") || is_bestmove(line)) search_lines.push_back(line);
  }
  ASSERT_EQ(search_lines.size(), 4u);
  EXPECT_TRUE(starts_with(search_lines[0], "info multipv 1 depth 1 seldepth 0 score cp 1 time "));
  EXPECT_TRUE(search_lines[0].size() > 8 &&
              search_lines[0].compare(search_lines[0].size() - 8, 8, " pv e2e4") == 0)
      << search_lines[0];
  EXPECT_TRUE(starts_with(search_lines[1], "info time "));
  EXPECT_TRUE(starts_with(search_lines[2], "info hashfull "));
  EXPECT_EQ(search_lines[3], "bestmove e2e4");
}

// Threads: the same searches with one and with four threads, and changes of
// the thread count after the helpers were started. Helper output is checked
// like the main thread's, and standard error must stay empty (a thread
// sanitizer build reports there).
struct ThreadCase {
  const char* before_init;  // "Number of Threads" at the first isready
  const char* at_search;    // and at the search
};

TEST_F(SearchEngine, ThreadCountsGiveLegalMoves) {
  const ThreadCase cases[] = {{"1", "1"}, {"4", "4"},  {"2", "4"}, {"4", "2"},
                              {"3", "1"}, {"2", "64"}, {"64", "3"}};
  const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  for (const ThreadCase& c : cases) {
    EnginePipe pipe;
    pipe.send("setoption name Number of Threads value " + std::string(c.before_init));
    pipe.send("isready");
    pipe.send("setoption name Number of Threads value " + std::string(c.at_search));
    pipe.send("position fen " + std::string(fen));
    for (int search = 0; search < 2; search++) {
      pipe.send("go depth 5");
      std::string best = pipe.wait_for(is_bestmove);
      ASSERT_FALSE(best.empty()) << c.before_init << " then " << c.at_search;
      EXPECT_TRUE(legal_moves(fen).count(word_after(" " + best + " ", "bestmove"))) << best;
    }
    pipe.send("quit");
    EXPECT_EQ(pipe.finish(), 0);
    EXPECT_EQ(count_bestmoves(pipe.lines()), 2);
    EXPECT_EQ(pipe.error_text(), "");
  }
}

// A figure of the process's /proc status ("VmHWM" in kB, "Threads"), or -1.
long status_figure(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (starts_with(line, field + ":")) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

// 64 threads on whatever machine runs the test (it may have two cores):
// all of them exist, every search gives a legal move, "stop" ends a search
// of all of them, and
// the engine's peak resident memory stays within what the README promises:
// the Hash table plus memory_base_mb plus memory_per_thread_mb per thread.
// (A sanitizer build has memory of its own, so the figure is not checked.)
TEST_F(SearchEngine, SixtyFourThreadsAnswerLegallyWithinTheirMemory) {
  constexpr int threads = 64;
  const char* fen = "r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - - 4 10";
  EnginePipe pipe;
  pipe.send("setoption name Number of Threads value " + std::to_string(threads));
  pipe.send("position fen " + std::string(fen));
  pipe.send("go depth 8");
  std::string best = pipe.wait_for(is_bestmove);
  EXPECT_TRUE(legal_moves(fen).count(word_after(" " + best + " ", "bestmove"))) << best;
  pipe.send("go infinite");
  ASSERT_FALSE(pipe.wait_for_prefix("info depth 3").empty());
  pipe.send("stop");
  best = pipe.wait_for(is_bestmove);
  EXPECT_TRUE(legal_moves(fen).count(word_after(" " + best + " ", "bestmove"))) << best;
  pipe.send("isready");
  ASSERT_EQ(pipe.wait_for_prefix("readyok"), "readyok");
  EXPECT_GE(status_figure(pipe.pid(), "Threads"), threads);  // the helpers do exist
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  constexpr double memory_base_mb = 8.0;
  constexpr double memory_per_thread_mb = 0.5;
  const long peak_kb = status_figure(pipe.pid(), "VmHWM");
  ASSERT_GT(peak_kb, 0);
  const double hash_mb = 16;  // the default
  EXPECT_LE(peak_kb / 1024.0, hash_mb + memory_base_mb + memory_per_thread_mb * threads)
      << peak_kb << " kB";
#endif
  pipe.send("quit");
  EXPECT_EQ(pipe.finish(), 0);
  EXPECT_EQ(count_bestmoves(pipe.lines()), 2);
  EXPECT_EQ(pipe.error_text(), "");
}

TEST_F(SearchEngine, SmpStopAndQuitDuringSearch) {
  EnginePipe pipe;
  pipe.send("setoption name Number of Threads value 4");
  pipe.send("position startpos moves e2e4 e7e5");
  for (int search = 0; search < 3; search++) {
    pipe.send("go infinite");
    ASSERT_EQ(pipe.wait_for_prefix("info depth 2"), "info depth 2");
    pipe.send("stop");
    ASSERT_FALSE(pipe.wait_for(is_bestmove).empty());
  }
  // Quit in the middle of a search: no bestmove, exit status 0.
  pipe.send("go infinite");
  ASSERT_EQ(pipe.wait_for_prefix("info depth 2"), "info depth 2");
  pipe.send("quit");
  EXPECT_EQ(pipe.finish(), 0);
  EXPECT_EQ(count_bestmoves(pipe.lines()), 3);
  EXPECT_EQ(pipe.error_text(), "");
}

// The nodes of the last iteration's summary line ("info depth d seldepth s
// time t nodes n nps x") before the next bestmove; -1 when no bestmove came
// within the safety deadline.
long long nodes_to_bestmove(EnginePipe* pipe) {
  long long nodes = -1;
  std::string best = pipe->wait_for([&nodes](const std::string& line) {
    if (starts_with(line, "info depth ") && line.find(" seldepth ") != std::string::npos) {
      nodes = std::stoll(word_after(line, "nodes"));
    }
    return is_bestmove(line);
  });
  return best.empty() ? -1 : nodes;
}

// K+Q against K, one thread: a depth-10 search after a deeper search of the
// same position costs about what it costs on an empty table. It cost two
// hundred times as much when a search result could not replace the deeper
// or move-only entry left by the first search: every later visit of such a
// node searched it again. (With two threads a helper far ahead left those
// entries within one search, and a depth-10 search did not end at all.)
TEST_F(SearchEngine, TableLeftByADeeperSearchDoesNotSlowTheNextOne) {
  const std::string kqk = "position fen 8/8/8/4k3/8/8/2KQ4/8 w - - 0 1";
  EnginePipe pipe;
  pipe.send("setoption name Number of Threads value 1");
  pipe.send(kqk);
  pipe.send("go depth 10");
  long long fresh = nodes_to_bestmove(&pipe);
  ASSERT_GT(fresh, 0);
  pipe.send("ucinewgame");
  pipe.send("go depth 12");
  ASSERT_GT(nodes_to_bestmove(&pipe), 0);
  pipe.send("go depth 10");
  long long after = nodes_to_bestmove(&pipe);
  ASSERT_GT(after, 0);
  EXPECT_LT(after, 4 * fresh) << "fresh " << fresh << ", after a deeper search " << after;

  // The sequence: a timed search, then a depth-limited one, with
  // two threads; it hung in about one run of six.
  pipe.send("setoption name Number of Threads value 2");
  for (int run = 0; run < 3; run++) {
    pipe.send("ucinewgame");
    pipe.send("go movetime 300");
    ASSERT_GT(nodes_to_bestmove(&pipe), 0);
    pipe.send("go depth 10");
    ASSERT_GT(nodes_to_bestmove(&pipe), 0) << "run " << run;
  }
  pipe.send("quit");
  EXPECT_EQ(pipe.finish(), 0);
}

// A line whose end comes later is not waited for: the search goes on and
// answers on time. Before, the search read the whole line with a blocking
// call as soon as the first characters came, and stood still until the rest
// was there (here: never, until after the bestmove).
TEST_F(SearchEngine, PartOfALineDoesNotHoldTheSearch) {
  start(start_position, "go movetime 200");
  engine.send_raw("isrea");
  std::string best = engine.wait_for(is_bestmove);
  ASSERT_FALSE(best.empty()) << "no bestmove while half a line waits";
  engine.send_raw("dy\n");
  EXPECT_EQ(engine.wait_for_prefix("readyok"), "readyok");
  engine.send_raw("go dep");
  engine.send_raw("th 2\nisready\nqu");
  EXPECT_FALSE(engine.wait_for(is_bestmove).empty());
  EXPECT_EQ(engine.wait_for_prefix("readyok"), "readyok");
  engine.send_raw("it\n");
  EXPECT_EQ(engine.finish(), 0);
  EXPECT_EQ(count_bestmoves(engine.lines()), 2);
}

// Positions whose first pass is long (the quiescence search of many
// queens; it ran for minutes before that search was held to its share of
// the nodes): a stop, or the hard limit of a move time, ends the search
// a moment later with a legal move, "isready" is answered during the pass
// and after a stop, and "quit" after a stop ends the engine. Before, a stop
// or the hard limit waited for the whole pass, and input was no longer read
// once a stop had come, so neither isready nor quit was answered.
TEST_F(SearchEngine, QueenDenseFirstPassAnswersStopIsreadyAndQuit) {
  const char* const fens[] = {
      "rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w KQkq - 0 1",
      "1b1r4/n1QQ1PK1/P2Q1b2/2P2NBr/2Pqn2N/1k3pRq/1ppRp1q1/5B2 w - - 0 1",
  };
  for (const char* fen : fens) {
    for (const char* threads : {"1", "2"}) {
      SCOPED_TRACE(std::string(fen) + ", threads " + threads);
      const std::set<std::string> legal = legal_moves(fen);
      EnginePipe pipe;
      pipe.send(std::string("setoption name Number of Threads value ") + threads);
      pipe.send("position fen " + std::string(fen));
      pipe.send("go movetime 200");
      std::string best = pipe.wait_for(is_bestmove);
      ASSERT_FALSE(best.empty()) << "no bestmove for go movetime 200";
      EXPECT_TRUE(legal.count(word_after(" " + best + " ", "bestmove"))) << best;

      pipe.send("go infinite");
      ASSERT_EQ(pipe.wait_for_prefix("info depth 1"), "info depth 1");
      pipe.send("isready");
      EXPECT_EQ(pipe.wait_for_prefix("readyok"), "readyok");
      pipe.send("stop");
      pipe.send("isready");
      best = pipe.wait_for(is_bestmove);
      ASSERT_FALSE(best.empty()) << "no bestmove after stop";
      EXPECT_TRUE(legal.count(word_after(" " + best + " ", "bestmove"))) << best;
      EXPECT_EQ(pipe.wait_for_prefix("readyok"), "readyok");

      pipe.send("go infinite");
      ASSERT_EQ(pipe.wait_for_prefix("info depth 1"), "info depth 1");
      pipe.send("stop");
      pipe.send("quit");
      EXPECT_EQ(pipe.finish(), 0);
      EXPECT_LE(count_bestmoves(pipe.lines()), 3);
      EXPECT_EQ(pipe.error_text(), "");
    }
  }
}

// A depth or mate limit ends the search on its own in positions full of
// queens, whose quiescence searches would otherwise run to billions of nodes
// below a single root move: the first pass, with one thread, stays within
// the quiescence search's share of the nodes (about a million here). Before,
// "go depth 1" and "go mate 1" never answered; with two threads they answer
// too.
TEST_F(SearchEngine, QueenDenseDepthAndMateLimitsEndOnTheirOwn) {
  const char* const fens[] = {
      "rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w KQkq - 0 1",
      "qqqqkqqq/qqqqqqqq/8/8/8/8/QQQQQQQQ/QQQQKQQQ b - - 0 1",
      "1b1r4/n1QQ1PK1/P2Q1b2/2P2NBr/2Pqn2N/1k3pRq/1ppRp1q1/5B2 w - - 0 1",
  };
  constexpr long long node_bound = 20000000;
  for (const char* fen : fens) {
    for (const char* go : {"go depth 1", "go mate 1"}) {
      SCOPED_TRACE(std::string(fen) + ", " + go);
      EnginePipe pipe;
      pipe.send("setoption name Number of Threads value 1");
      pipe.send("position fen " + std::string(fen));
      pipe.send(go);
      long long nodes = nodes_to_bestmove(&pipe);
      EXPECT_GT(nodes, 0) << "no bestmove";
      EXPECT_LT(nodes, node_bound);
      pipe.send("setoption name Number of Threads value 2");
      pipe.send(go);
      EXPECT_GT(nodes_to_bestmove(&pipe), 0) << "no bestmove with two threads";
      pipe.send("quit");
      EXPECT_EQ(pipe.finish(), 0);
    }
  }
}

// "go depth N" and "go mate N" with several threads: every line shown and
// the move played come from results of depth N at most (2N - 1 for mate),
// and the depths of the result lines shown (the PV lines and the main
// thread's iteration summaries) never go back. Before, the helpers
// searched on past the limit while the main thread finished it: "go depth
// 1" from the start showed depths 1 1 1 2 3 4 5 6 and played the depth-6
// move, and the main thread's own depth-1 summary came after a helper's
// depth-4 line.
TEST_F(SearchEngine, DepthLimitHoldsForEveryThread) {
  struct Case {
    const char* fen;
    const char* go;
    int depth;
  };
  const Case cases[] = {
      {start_position, "go depth 1", 1},
      {"8/8/8/4k3/8/8/2KQ4/8 w - - 0 1", "go depth 3", 3},
      {"8/8/8/4k3/8/8/2KQ4/8 w - - 0 1", "go mate 2", 3},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", "go depth 4", 4},
      // No depth limit: the order of the depths alone.
      {start_position, "go movetime 300", 63},
  };
  for (const Case& c : cases) {
    for (const char* threads : {"2", "4"}) {
      for (int run = 0; run < 3; run++) {
        SCOPED_TRACE(std::string(c.fen) + ", " + c.go + ", threads " + threads);
        EnginePipe pipe;
        pipe.send(std::string("setoption name Number of Threads value ") + threads);
        pipe.send("position fen " + std::string(c.fen));
        pipe.send(c.go);
        std::string best = pipe.wait_for(is_bestmove);
        ASSERT_FALSE(best.empty()) << "no bestmove";
        int shown = 0;
        std::string last_first_move;
        for (const std::string& line : pipe.lines()) {
          if (!starts_with(line, "info depth ") && !starts_with(line, "info multipv ")) continue;
          int depth = std::stoi(word_after(line + " ", "depth"));
          EXPECT_LE(depth, c.depth) << line;
          // An iteration's first line ("info depth D" alone) announces the
          // depth begun; the others report results.
          if (line.find(" seldepth ") == std::string::npos) continue;
          EXPECT_GE(depth, shown) << line;
          shown = std::max(shown, depth);
          if (starts_with(line, "info multipv 1 ")) {
            std::string pv = line.substr(line.find(" pv ") + 4);
            last_first_move = pv.substr(0, pv.find(' '));
          }
        }
        EXPECT_EQ(word_after(" " + best + " ", "bestmove"), last_first_move) << best;
        pipe.send("quit");
        EXPECT_EQ(pipe.finish(), 0);
      }
    }
  }
}

// What a stopped search keeps for after it: the lines that follow the stop
// run in order once the best move is out, as a GUI's stop, position, go
// expects.
TEST_F(SearchEngine, LinesAfterAStopRunInOrderAfterTheSearch) {
  const std::string rook_mate = "7k/8/8/8/8/8/8/K5R1 w - - 0 1";
  start("rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w KQkq - 0 1", "go infinite");
  ASSERT_EQ(engine.wait_for_prefix("info depth 1"), "info depth 1");
  engine.send("stop");
  engine.send("position fen " + rook_mate);
  engine.send("go depth 3");
  engine.send("isready");
  ASSERT_FALSE(engine.wait_for(is_bestmove).empty());
  std::string second = engine.wait_for(is_bestmove);
  EXPECT_TRUE(legal_moves(rook_mate).count(word_after(" " + second + " ", "bestmove"))) << second;
  EXPECT_EQ(engine.wait_for_prefix("readyok"), "readyok");
  engine.send("quit");
  EXPECT_EQ(engine.finish(), 0);
  EXPECT_EQ(count_bestmoves(engine.lines()), 2);
}

}  // namespace
