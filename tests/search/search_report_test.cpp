// The PV lines of search_update_best: their exact format, the mate
// distance, the bound words, the entry test that merges the threads' first
// lines, the blocks of MultiPV lines, and the main thread's value-drop
// bookkeeping. Results are written by hand into the thread records, the way
// the root search leaves them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/move.h"
#include "frontend/startup.h"
#include "search/display.h"
#include "search/search.h"
#include "search/trans.h"

namespace {

class SearchReport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    startup_tables();
    search_reserve_threads(4);  // the reports of helpers 1 to 3
    board_from_fen(&start_board, start_fen);
  }

  void SetUp() override {
    search_clear();
    display_clear(false, 0);
    // The main thread is past every depth used here, so that no block is
    // held back for it (HelperLineAheadOfTheMainThreadWaitsForIt).
    display_main_iteration(63);
    search_limits.multipv = 0;
    for (int t = 0; t < thread_slots; t++) {
      thread_state[t].multipv = 0;
      my_timer_reset(&thread_state[t].timer);  // time 0 in every line
    }
  }

  static move_t move(const char* text) { return move_parse(text, &start_board); }

  // Stores a result for line k of the thread and reports it; returns the
  // lines printed.
  static std::vector<std::string> report(int thread, int k, int depth, int value, bound_t bound,
                                         const std::vector<const char*>& line) {
    search_result_t& result = search_result[thread][k];
    result.move = move(line[0]);
    result.value = value;
    result.bound = bound;
    result.depth = depth;
    size_t i = 0;
    for (; i < line.size(); i++) result.pv[i] = move(line[i]);
    result.pv[i] = no_move;
    thread_state[thread].multipv = k;

    testing::internal::CaptureStdout();
    search_update_best(thread);
    return captured_lines();
  }

  // The main thread's pass for line k of iteration `depth` has completed;
  // returns the lines printed, as the search loop prints them.
  static std::vector<std::string> pass_done(int k, int depth) {
    testing::internal::CaptureStdout();
    if (display_pass_done(k, depth, search_limits.multipv + 1))
      display_send(search_limits.multipv + 1);
    return captured_lines();
  }

  static std::vector<std::string> captured_lines() {
    std::stringstream out(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string text; std::getline(out, text);) lines.push_back(text);
    return lines;
  }

  static board_t start_board;
};

board_t SearchReport::start_board;

struct ScoreCase {
  int value;
  bound_t bound;
  const char* score;  // the text between "seldepth 9 " and " time"
};

TEST_F(SearchReport, ScoreTextGivesMovesToMateAndBound) {
  const ScoreCase cases[] = {
      {37, bound_exact, "score cp 37"},
      {-35, bound_upper, "score cp -35 upperbound"},
      {120, bound_lower, "score cp 120 lowerbound"},
      {29744, bound_exact, "score cp 29744"},  // the largest value that is not a mate
      {-29744, bound_exact, "score cp -29744"},
      {29999, bound_exact, "score mate 1"},
      {29995, bound_exact, "score mate 3"},  // mate in 3: 5 plies
      {29994, bound_lower, "score mate 3 lowerbound"},
      {-29998, bound_exact, "score mate -1"},
      {-29996, bound_upper, "score mate -2 upperbound"},
  };
  for (const ScoreCase& c : cases) {
    SetUp();
    thread_state[0].max_depth = 9;
    thread_state[0].node_count = 1234;
    auto lines = report(0, 0, 5, c.value, c.bound, {"e2e4", "e7e5", "g1f3"});
    ASSERT_EQ(lines.size(), 1u) << c.value;
    EXPECT_EQ(lines[0], std::string("info multipv 1 depth 5 seldepth 9 ") + c.score +
                            " time 0 nodes 1234 nps 1234000 tbhits 0 pv e2e4 e7e5 g1f3");
  }
}

TEST_F(SearchReport, FirstIterationPrintsOnlyAtTheLastLine) {
  search_limits.multipv = 1;
  EXPECT_TRUE(report(0, 0, 1, 20, bound_exact, {"e2e4"}).empty());
  auto lines = report(0, 1, 1, 10, bound_exact, {"d2d4"});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "info multipv 1 depth 1 seldepth 0 score cp 20 time 0 nodes 0 nps 0 tbhits 0 pv e2e4");
  EXPECT_EQ(lines[1],
            "info multipv 2 depth 1 seldepth 0 score cp 10 time 0 nodes 0 nps 0 tbhits 0 pv d2d4");
}

// One step of a scenario: a result reported by a thread for line k, or the
// main thread's pass for line k completed.
struct Step {
  bool done;
  int thread;
  int k;
  int depth;
  int value;
  const char* move;
};

struct BlockCase {
  const char* name;
  int multipv;  // lines minus 1
  std::vector<Step> steps;
  // The last block printed: first move, score and bound word of each line.
  std::vector<std::string> block;
};

// "info multipv 2 depth 3 seldepth 0 score cp 30 upperbound time ... pv d2d4"
// becomes "d2d4 30 upperbound"; a mate score reads "d2d4 mate 2".
std::string line_summary(const std::string& line) {
  std::istringstream words(line);
  std::vector<std::string> w;
  for (std::string word; words >> word;) w.push_back(word);
  std::string summary;
  for (size_t i = 0; i + 1 < w.size(); i++) {
    if (w[i] == "pv") summary = w[i + 1] + summary;
    if (w[i] == "score") summary += (w[i + 1] == "mate" ? " mate " : " ") + w[i + 2];
    if (w[i] == "upperbound" || w[i] == "lowerbound") summary += " " + w[i];
  }
  return summary;
}

const Step r(int thread, int k, int depth, int value, const char* move) {
  return {false, thread, k, depth, value, move};
}
const Step done(int k, int depth) { return {true, 0, k, depth, 0, nullptr}; }

// A later line tied with the line above keeps the bound word its own
// search gave it; only a line held down to the line above is shown exact.
TEST_F(SearchReport, TiedLineKeepsItsBoundWord) {
  struct Case {
    int value;
    bound_t bound;
    const char* line_2;
  };
  const Case cases[] = {
      {30, bound_upper, "d2d4 30 upperbound"},
      {30, bound_lower, "d2d4 30 lowerbound"},
      {40, bound_lower, "d2d4 30"},
      {20, bound_upper, "d2d4 20 upperbound"},
  };
  for (const Case& c : cases) {
    SetUp();
    search_limits.multipv = 1;
    report(0, 0, 3, 30, bound_exact, {"e2e4"});
    pass_done(0, 3);
    std::vector<std::string> lines = report(0, 1, 3, c.value, c.bound, {"d2d4"});
    ASSERT_EQ(lines.size(), 2u) << c.line_2;
    EXPECT_EQ(line_summary(lines[0]), "e2e4 30");
    EXPECT_EQ(line_summary(lines[1]), c.line_2);
  }
}

TEST_F(SearchReport, BlocksShowDistinctMovesInOrderOfScore) {
  const BlockCase cases[] = {
      {"completed lines keep their order; a higher later line is held to the line above",
       2,
       {r(0, 0, 3, 50, "e2e4"), done(0, 3), r(0, 1, 3, 30, "d2d4"), done(1, 3),
        r(0, 2, 3, 40, "g1f3")},
       {"e2e4 50", "d2d4 30", "g1f3 30"}},
      {"line 1 of a new iteration scores below the old lines: they are held to its value",
       2,
       {r(0, 0, 3, 50, "e2e4"), done(0, 3), r(0, 1, 3, 40, "d2d4"), done(1, 3),
        r(0, 2, 3, 30, "g1f3"), done(2, 3), r(0, 0, 4, 20, "e2e4")},
       {"e2e4 20", "d2d4 20", "g1f3 20"}},
      {"the running pass does not bound the old lines; its line takes its place by value",
       2,
       {r(0, 0, 3, 50, "e2e4"), done(0, 3), r(0, 1, 3, 40, "d2d4"), done(1, 3),
        r(0, 2, 3, 30, "g1f3"), done(2, 3), r(0, 0, 4, 20, "e2e4"), done(0, 4),
        r(0, 1, 4, 15, "d2d4")},
       {"e2e4 20", "g1f3 20", "d2d4 15"}},
      {"once the pass has completed, its line comes first",
       2,
       {r(0, 0, 3, 50, "e2e4"), done(0, 3), r(0, 1, 3, 40, "d2d4"), done(1, 3),
        r(0, 2, 3, 30, "g1f3"), done(2, 3), r(0, 0, 4, 20, "e2e4"), done(0, 4),
        r(0, 1, 4, 15, "d2d4"), done(1, 4)},
       {"e2e4 20", "d2d4 15", "g1f3 15"}},
      {"the last pass of an iteration replaces an older line when it completes",
       2,
       {r(0, 0, 3, 50, "e2e4"), done(0, 3), r(0, 1, 3, 40, "d2d4"), done(1, 3),
        r(0, 2, 3, 30, "c2c4"), done(2, 3), r(0, 0, 4, 45, "e2e4"), done(0, 4),
        r(0, 1, 4, 35, "d2d4"), done(1, 4), r(0, 2, 4, 10, "g1f3"), done(2, 4)},
       {"e2e4 45", "d2d4 35", "g1f3 10"}},
      {"a best move beaten in its pass stays below the new one",
       1,
       {r(0, 0, 2, 10, "a2a3"), r(0, 0, 2, 50, "e2e4")},
       {"e2e4 50", "a2a3 10"}},
      {"a helper's line 1 that was line 2 is shown once; the line it displaces follows",
       2,
       {r(0, 0, 3, 50, "e2e4"), done(0, 3), r(0, 1, 3, 40, "d2d4"), done(1, 3),
        r(0, 2, 3, 30, "g1f3"), done(2, 3), r(1, 0, 4, 60, "d2d4")},
       {"d2d4 60", "e2e4 50", "g1f3 30"}},
      {"a helper's deeper line of a move outlives the main thread's shallower one",
       2,
       {r(0, 0, 3, 50, "e2e4"), done(0, 3), r(0, 1, 3, 40, "d2d4"), done(1, 3),
        r(0, 2, 3, 30, "c2c4"), done(2, 3), r(1, 0, 5, 60, "d2d4"), r(1, 0, 5, 70, "e2e4"),
        r(0, 0, 4, 45, "e2e4"), done(0, 4), r(0, 1, 4, 35, "d2d4")},
       {"e2e4 70", "d2d4 60", "c2c4 30"}},
      {"more moves than the table keeps: the best ones stay",
       1,
       {r(0, 0, 2, 1, "a2a3"), r(0, 0, 2, 2, "a2a4"), r(0, 0, 2, 3, "b2b3"), r(0, 0, 2, 4, "b2b4"),
        r(0, 0, 2, 5, "c2c3"), r(0, 0, 2, 6, "c2c4"), r(0, 0, 2, 7, "d2d3"), r(0, 0, 2, 8, "d2d4"),
        r(0, 0, 2, 9, "e2e3"), r(0, 0, 2, 10, "e2e4"), r(0, 0, 2, 11, "f2f3"),
        r(0, 0, 2, 12, "f2f4"), r(0, 0, 2, 13, "g2g3"), r(0, 0, 2, 14, "g2g4")},
       {"g2g4 14", "g2g3 13"}},
      {"a helper ahead of the first iteration: only lines with a move",
       2,
       {r(0, 0, 1, 20, "e2e4"), r(1, 0, 2, 30, "d2d4")},
       {"d2d4 30", "e2e4 20"}},
      {"lines older than the previous iteration are left out",
       1,
       {r(0, 0, 1, 50, "e2e4"), done(0, 1), r(0, 1, 1, 40, "a2a3"), done(1, 1),
        r(0, 0, 2, 45, "e2e4"), done(0, 2), r(0, 1, 2, 35, "d2d4"), done(1, 2),
        r(0, 0, 3, 44, "e2e4")},
       {"e2e4 44", "d2d4 35"}},
      {"a mate score held to a lower line is shown as that line's score",
       1,
       {r(0, 0, 3, 29995, "e2e4"), done(0, 3), r(0, 1, 3, 29993, "d2d4"), done(1, 3),
        r(0, 0, 4, 29997, "d2d4"), done(0, 4), r(0, 1, 4, 29999, "e2e4")},
       {"d2d4 mate 2", "e2e4 mate 2"}},
  };
  for (const BlockCase& c : cases) {
    SetUp();
    search_limits.multipv = c.multipv;
    std::vector<std::string> printed;
    for (const Step& step : c.steps) {
      auto lines =
          step.done ? pass_done(step.k, step.depth)
                    : report(step.thread, step.k, step.depth, step.value, bound_exact, {step.move});
      printed.insert(printed.end(), lines.begin(), lines.end());
    }
    size_t start = printed.size();
    while (start > 0 && printed[start - 1].rfind("info multipv ", 0) == 0) {
      start--;
      if (printed[start].rfind("info multipv 1 ", 0) == 0) break;
    }
    std::vector<std::string> block;
    for (size_t i = start; i < printed.size(); i++) {
      EXPECT_EQ(printed[i].rfind("info multipv " + std::to_string(i - start + 1) + " ", 0), 0u)
          << c.name << ": " << printed[i];
      block.push_back(line_summary(printed[i]));
    }
    EXPECT_EQ(block, c.block) << c.name;
  }
}

// A first line is shown only when it is deeper than the displayed one, or
// as deep and better, or as deep and as good from a lower thread index: the
// order in which send_best_move chooses, so that the last block shows the
// best move as line 1.
struct EntryCase {
  int holder;  // thread whose (5, 10) line is shown
  int thread;
  int depth;
  int value;
  bool shown;
};

TEST_F(SearchReport, FirstLineEntersOnlyWhenDeeperOrBetter) {
  const EntryCase cases[] = {
      {0, 3, 4, 90, false}, {0, 3, 5, 10, false}, {0, 3, 5, 11, true},  {0, 3, 6, -50, true},
      {3, 1, 5, 10, true},  {3, 0, 5, 10, true},  {1, 3, 5, 10, false}, {3, 0, 5, 9, false},
  };
  for (const EntryCase& c : cases) {
    SetUp();
    report(c.holder, 0, 5, 10, bound_exact, {"e2e4"});
    auto lines = report(c.thread, 0, c.depth, c.value, bound_exact, {"d2d4"});
    SCOPED_TRACE(std::to_string(c.holder) + " then " + std::to_string(c.thread) + " " +
                 std::to_string(c.depth) + " " + std::to_string(c.value));
    EXPECT_EQ(lines.size(), c.shown ? 1u : 0u);
    EXPECT_EQ(display.first.depth, c.shown ? c.depth : 5);
    EXPECT_EQ(display.first.move, move(c.shown ? "d2d4" : "e2e4"));
  }
}

// A helper's line 1 deeper than the iteration the main thread has announced
// is recorded at once but shown only once the main thread announces that
// depth, so that the main thread's own lines of the iterations before (its
// summaries) never come after a deeper line.
TEST_F(SearchReport, HelperLineAheadOfTheMainThreadWaitsForIt) {
  display_main_iteration(2);
  EXPECT_EQ(report(0, 0, 2, 10, bound_exact, {"e2e4"}).size(), 1u);
  EXPECT_TRUE(report(1, 0, 4, 20, bound_exact, {"d2d4"}).empty());
  EXPECT_EQ(display.first.move, move("d2d4"));  // what bestmove would play
  EXPECT_FALSE(display_main_iteration(3));
  EXPECT_TRUE(pass_done(0, 3).empty());
  EXPECT_TRUE(display_main_iteration(4));
  testing::internal::CaptureStdout();
  display_send(1);
  std::vector<std::string> lines = captured_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(" depth 4 "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" pv d2d4"), std::string::npos) << lines[0];
  // The main thread's own line of a depth it has announced is never held.
  SetUp();
  display_main_iteration(1);
  EXPECT_EQ(report(0, 0, 1, 10, bound_exact, {"e2e4"}).size(), 1u);
}

// A tie that hands line 1 to a lower thread index is not printed again
// when it is the very line shown (the main thread reaching what a helper
// reported); a different line in the same tie is.
TEST_F(SearchReport, TieWithTheLineShownIsRecordedSilently) {
  ASSERT_EQ(report(3, 0, 5, 10, bound_exact, {"e2e4", "e7e5"}).size(), 1u);
  EXPECT_TRUE(report(0, 0, 5, 10, bound_exact, {"e2e4", "e7e5"}).empty());
  EXPECT_EQ(display.first_thread, 0);
  SetUp();
  report(3, 0, 5, 10, bound_exact, {"e2e4", "e7e5"});
  EXPECT_EQ(report(0, 0, 5, 10, bound_exact, {"e2e4", "c7c5"}).size(), 1u);
}

// The nodes and table hits of a PV line are those of all threads in the
// search, whichever thread's result it is, so that the figures never run
// backwards when line 1 passes from one thread to another; the speed is
// those nodes over the reporting thread's time (at least a millisecond).
TEST_F(SearchReport, LinesShowTheNodesOfAllThreads) {
  const int saved = threads_in_search;
  threads_in_search = 3;
  thread_state[0].node_count = 1000;
  thread_state[1].node_count = 200;
  thread_state[2].node_count = 30;
  thread_state[0].tb_hits = 4;
  thread_state[2].tb_hits = 5;
  auto lines = report(1, 0, 5, 10, bound_exact, {"e2e4"});
  threads_in_search = saved;
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(" nodes 1230 nps 1230000 tbhits 9 pv "), std::string::npos) << lines[0];
}

TEST(NodesPerSecond, NodesOverTheTimeOfAtLeastAMillisecond) {
  struct Case {
    uint64_t nodes;
    double seconds;
    double nps;
  };
  const Case cases[] = {
      {3000000, 1.5, 2000000}, {2500, 0.25, 10000}, {21, 0.0, 21000},
      {21, 0.0004, 21000},     {0, 2.0, 0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(nodes_per_second(c.nodes, c.seconds), c.nps) << c.nodes;
}

struct DropCase {
  int thread;
  int line;
  int depth;
  int value;  // against a last value of 100
  bool dropped;
};

TEST_F(SearchReport, MainThreadValueDropClearsEasyMoveAndLimit) {
  const DropCase cases[] = {
      {0, 0, 3, 50, true},
      {0, 0, 3, 51, false},
      {0, 0, 3, -200, true},
      {0, 0, 1, -200, false},
      // A later MultiPV line is measured against the same last value.
      {0, 1, 3, -200, true},
      {0, 1, 3, 60, false},
      // A helper's result leaves the main thread's bookkeeping alone.
      {1, 0, 3, -200, false},
  };
  for (const DropCase& c : cases) {
    SetUp();
    search_limits.multipv = c.line;
    root_state_t& root = root_state[0];
    root.last_value = 100;
    root.easy_move = true;
    root.limit_reached = true;
    if (c.line > 0) report(c.thread, 0, c.depth, 100, bound_exact, {"d2d4"});
    report(c.thread, c.line, c.depth, c.value, bound_exact, {"e2e4"});
    EXPECT_EQ(root.value_dropped, c.dropped)
        << c.thread << " " << c.line << " " << c.depth << " " << c.value;
    EXPECT_EQ(root.easy_move, !c.dropped);
    EXPECT_EQ(root.limit_reached, !c.dropped);
  }
}

}  // namespace
