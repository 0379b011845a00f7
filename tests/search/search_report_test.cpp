// The PV lines of search_update_best: their exact format, the mate
// distance, the bound words, the entry test that merges the threads' first
// lines, the ordering of MultiPV lines, and the main thread's value-drop
// bookkeeping. Results are written by hand into the thread records, the way
// the root search leaves them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/move.h"
#include "frontend/protocol.h"
#include "search/search.h"

namespace {

class SearchReport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tables_init();
    board_from_fen(&start_board, start_fen);
  }

  void SetUp() override {
    search_clear();
    for (display_line_t& line : display_table) line = display_line_t{};
    search_limits.multipv = 0;
    for (int t = 0; t < thread_max; t++) {
      thread_state[t].multipv = 0;
      my_timer_reset(&thread_state[t].timer);  // time 0 in every line
    }
  }

  static move_t move(const char* text) { return move_parse(text, &start_board); }

  // Stores a result for line k of the thread and reports it; returns the
  // lines printed.
  static std::vector<std::string> report(int thread, int k, int depth, int value, int bound,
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
  int bound;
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
                            " time 0 nodes 1234 pv e2e4 e7e5 g1f3");
  }
}

TEST_F(SearchReport, FirstIterationPrintsOnlyAtTheLastLine) {
  search_limits.multipv = 1;
  EXPECT_TRUE(report(0, 0, 1, 20, bound_exact, {"e2e4"}).empty());
  auto lines = report(0, 1, 1, 10, bound_exact, {"d2d4"});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "info multipv 1 depth 1 seldepth 0 score cp 20 time 0 nodes 0 pv e2e4");
  EXPECT_EQ(lines[1], "info multipv 2 depth 1 seldepth 0 score cp 10 time 0 nodes 0 pv d2d4");
}

TEST_F(SearchReport, LaterLinesAreInsertedByValue) {
  search_limits.multipv = 2;
  report(0, 0, 3, 50, bound_exact, {"e2e4"});
  report(0, 1, 3, 30, bound_exact, {"d2d4"});
  auto lines = report(0, 2, 3, 40, bound_exact, {"g1f3"});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "info multipv 1 depth 3 seldepth 0 score cp 50 time 0 nodes 0 pv e2e4");
  EXPECT_EQ(lines[1], "info multipv 2 depth 3 seldepth 0 score cp 40 time 0 nodes 0 pv g1f3");
  EXPECT_EQ(lines[2], "info multipv 3 depth 3 seldepth 0 score cp 30 time 0 nodes 0 pv d2d4");
}

// A helper's first line is shown only when it is deeper than the displayed
// one, or as deep and better.
struct EntryCase {
  int depth;
  int value;
  bool shown;
};

TEST_F(SearchReport, HelperFirstLineEntersOnlyWhenDeeperOrBetter) {
  const EntryCase cases[] = {
      {4, 90, false}, {5, 10, false}, {5, 11, true}, {6, -50, true},
  };
  for (const EntryCase& c : cases) {
    SetUp();
    report(0, 0, 5, 10, bound_exact, {"e2e4"});
    auto lines = report(3, 0, c.depth, c.value, bound_exact, {"d2d4"});
    EXPECT_EQ(lines.size(), c.shown ? 1u : 0u) << c.depth << " " << c.value;
    EXPECT_EQ(display_table[0].depth, c.shown ? c.depth : 5);
  }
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
      {0, 0, 3, 50, true}, {0, 0, 3, 51, false}, {0, 0, 3, -200, true}, {0, 0, 1, -200, false},
      // A later MultiPV line is measured against the same last value.
      {0, 1, 3, -200, true}, {0, 1, 3, 60, false},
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
