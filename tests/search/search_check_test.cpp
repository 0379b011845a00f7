// The limit rules of search_check, the poll the tree search makes every
// 10000 nodes: when the main thread abandons its pass (hard limit, soft limit
// on the first root move without a value drop, depth beyond the limit, stop),
// when it may not (before its first pass, while infinite), and that a helper
// obeys only its stop flag. The clock is made irrelevant by limits of 0
// (always reached) or 1e9 seconds (never reached).
#include <gtest/gtest.h>

#include "search/search.h"
#include "search_check_fixture.h"

namespace {

constexpr double never = 1e9;

struct CheckCase {
  const char* name;
  int thread;
  bool can_stop;
  bool stop;
  bool infinite;
  bool depth_is_limited;
  int depth_limit;
  int pass_depth;  // root_state.depth of the pass in progress
  bool time_is_limited;
  double soft;
  double hard;
  bool value_dropped;
  bool value_dropped_before;
  int current_move_index;
  bool abandons;
  bool limit_reached;  // main thread's flag afterwards
};

class SearchCheck : public SearchCheckFixture {};

TEST_F(SearchCheck, LimitRulesOfThePoll) {
  const CheckCase cases[] = {
      // name, thread, can_stop, stop, infinite, depth limited, limit, pass depth,
      // time limited, soft, hard, dropped, dropped before, move index, abandons, limit
      {"hard limit", 0, true, false, false, false, 0, 5, true, never, 0.0, true, true, 3, true,
       true},
      {"soft limit on the first move", 0, true, false, false, false, 0, 5, true, 0.0, never, false,
       false, 0, true, true},
      {"soft limit on a later move", 0, true, false, false, false, 0, 5, true, 0.0, never, false,
       false, 1, false, false},
      {"soft limit after a drop", 0, true, false, false, false, 0, 5, true, 0.0, never, true, false,
       0, false, false},
      {"soft limit after an earlier drop", 0, true, false, false, false, 0, 5, true, 0.0, never,
       false, true, 0, false, false},
      {"limits without time limiting", 0, true, false, false, false, 0, 5, false, 0.0, 0.0, false,
       false, 0, false, false},
      {"pass deeper than the limit", 0, true, false, false, true, 4, 5, false, 0.0, 0.0, false,
       false, 3, true, true},
      {"pass at the limit", 0, true, false, false, true, 4, 4, false, 0.0, 0.0, false, false, 3,
       false, false},
      {"first pass unfinished", 0, false, true, false, false, 0, 1, true, 0.0, 0.0, false, false, 0,
       false, true},
      {"infinite ignores limits", 0, true, false, true, false, 0, 5, true, 0.0, 0.0, false, false,
       0, false, true},
      {"infinite obeys stop", 0, true, true, true, false, 0, 5, false, 0.0, 0.0, false, false, 0,
       true, false},
      {"helper ignores limits", 1, true, false, false, true, 1, 5, true, 0.0, 0.0, false, false, 0,
       false, false},
      {"helper obeys stop", 1, false, true, false, false, 0, 1, false, 0.0, 0.0, false, false, 0,
       true, false},
  };
  for (const CheckCase& c : cases) {
    SetUp();
    search_limits.infinite = c.infinite;
    search_limits.depth_is_limited = c.depth_is_limited;
    search_limits.depth_limit = c.depth_limit;
    search_limits.time_is_limited = c.time_is_limited;
    search_limits.time_limit_1 = c.soft;
    search_limits.time_limit_2 = c.hard;
    thread_control[c.thread].can_stop = c.can_stop;
    thread_control[c.thread].stop = c.stop;
    root_state_t& root = root_state[c.thread];
    root.depth = c.pass_depth;
    root.value_dropped = c.value_dropped;
    root.value_dropped_before = c.value_dropped_before;
    root.current_move_index = c.current_move_index;

    EXPECT_EQ(search_check_abandons(c.thread), c.abandons) << c.name;
    EXPECT_EQ(root_state[0].limit_reached, c.limit_reached) << c.name;
  }
}

// During the first pass a stop or the hard limit is waited out for a short
// grace only, counted from the check that first saw it; the soft limit and,
// while infinite, the hard limit still wait for the whole pass. The clock is
// set by moving the main thread's timer start: each check sees the elapsed
// time given, whenever it runs.
TEST_F(SearchCheck, FirstPassEndsAGraceAfterAStopOrTheHardLimit) {
  struct GraceCase {
    const char* name;
    bool stop;
    bool infinite;
    double soft;
    double hard;
    bool abandons;  // at a check 0.5 s after the first one
  };
  const GraceCase cases[] = {
      {"stop", true, false, never, never, true},
      {"hard limit", false, false, never, 0.0, true},
      {"stop while infinite", true, true, never, never, true},
      {"hard limit while infinite", false, true, never, 0.0, false},
      {"soft limit", false, false, 0.0, never, false},
      {"no limit", false, false, never, never, false},
  };
  auto check_abandons = [](double elapsed) {
    thread_state[0].timer.start_real = now_real() - elapsed;
    return search_check_abandons(0);
  };
  for (const GraceCase& c : cases) {
    SetUp();
    search_limits.infinite = c.infinite;
    search_limits.time_is_limited = true;
    search_limits.time_limit_1 = c.soft;
    search_limits.time_limit_2 = c.hard;
    thread_control[0].can_stop = false;
    thread_control[0].stop = c.stop;
    root_state[0].depth = 1;
    EXPECT_FALSE(check_abandons(5.0)) << c.name << ": at the first sight";
    EXPECT_FALSE(check_abandons(5.03)) << c.name << ": within the grace";
    EXPECT_EQ(check_abandons(5.5), c.abandons) << c.name << ": past the grace";
  }
}

}  // namespace
