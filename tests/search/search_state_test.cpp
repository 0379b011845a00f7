#include "search/search_state.h"

#include <gtest/gtest.h>

namespace {

// Every record of every thread slot, whatever a search left in it, is fresh
// after search_clear: the flags down, the counters and the results empty,
// the poll countdown full. (A slot outside the last search may still carry
// a stop flag or a result from an earlier one.)
TEST(SearchClear, EveryRecordOfEverySlotIsFresh) {
  search_state_reserve(5);
  for (int t = 0; t < thread_slots; t++) {
    thread_control_t& control = thread_control[t];
    control.can_stop = control.stop = control.done = true;
    control.check_count = 7;
    control.check_step = 64;
    control.last_stat_time = 3.5;
    thread_state_t& state = thread_state[t];
    state.max_depth = 40;
    state.depth = 12;
    state.multipv = 3;
    state.check_threshold = -3;
    state.node_count = 123456;
    state.tb_hits = 77;
    state.time = 2.0;
    state.cpu_usage = 0.9;
    root_state_t& root = root_state[t];
    root.root_moves.size = 20;
    root.depth = 12;
    root.current_move = 796;
    root.current_move_index = 5;
    root.move_count = 20;
    root.last_value = 35;
    root.value_dropped = root.value_dropped_before = root.best_changed = true;
    root.easy_move = root.limit_reached = true;
    for (search_result_t& result : search_result[t]) {
      result.move = 796;
      result.value = -50;
      result.bound = bound_exact;
      result.depth = 11;
      result.pv[0] = 796;
    }
  }
  search_limits.depth_is_limited = search_limits.time_is_limited = search_limits.nodes_are_limited =
      true;
  search_limits.infinite = true;

  search_clear();

  for (int t = 0; t < thread_slots; t++) {
    const thread_control_t& control = thread_control[t];
    EXPECT_FALSE(control.can_stop || control.stop || control.done) << t;
    EXPECT_EQ(control.check_count, check_interval) << t;
    EXPECT_EQ(control.check_step, check_interval) << t;
    EXPECT_EQ(control.last_stat_time, 0.0) << t;
    const thread_state_t& state = thread_state[t];
    EXPECT_EQ(state.max_depth + state.depth + state.multipv + state.check_threshold, 0) << t;
    EXPECT_EQ(state.node_count, 0u) << t;
    EXPECT_EQ(state.tb_hits, 0u) << t;
    EXPECT_EQ(state.time + state.cpu_usage, 0.0) << t;
    const root_state_t& root = root_state[t];
    EXPECT_EQ(root.root_moves.size, 0) << t;
    EXPECT_EQ(root.depth + root.current_move_index + root.move_count + root.last_value, 0) << t;
    EXPECT_EQ(root.current_move, no_move) << t;
    EXPECT_FALSE(root.value_dropped || root.value_dropped_before || root.best_changed ||
                 root.easy_move || root.limit_reached)
        << t;
    for (const search_result_t& result : search_result[t]) {
      EXPECT_EQ(result.move, no_move) << t;
      EXPECT_EQ(result.value + result.bound + result.depth, 0) << t;
      EXPECT_EQ(result.pv[0], no_move) << t;
    }
  }
  EXPECT_FALSE(search_limits.depth_is_limited || search_limits.time_is_limited ||
               search_limits.nodes_are_limited || search_limits.infinite);
}

}  // namespace

namespace {

// The records grow with the thread count: what the slots held stays, the
// new slots are fresh, and a smaller count takes nothing away.
TEST(SearchStateReserve, GrowsKeepingTheRecordsThere) {
  search_state_reserve(2);
  thread_state[1].node_count = 99;
  thread_control[1].check_count = 3;
  root_state[1].last_value = 7;
  search_result[1][multipv_max - 1].depth = 5;
  const int before = thread_slots;
  search_state_reserve(before + 3);
  ASSERT_EQ(thread_slots, before + 3);
  EXPECT_EQ(thread_state[1].node_count, 99u);
  EXPECT_EQ(thread_control[1].check_count, 3);
  EXPECT_EQ(root_state[1].last_value, 7);
  EXPECT_EQ(search_result[1][multipv_max - 1].depth, 5);
  for (int t = before; t < thread_slots; t++) {
    EXPECT_EQ(thread_state[t].node_count, 0u) << t;
    EXPECT_EQ(thread_control[t].check_count, check_interval) << t;
    EXPECT_FALSE(thread_control[t].stop) << t;
    EXPECT_EQ(root_state[t].last_value, 0) << t;
    EXPECT_EQ(search_result[t][multipv_max - 1].move, no_move) << t;
  }
  search_state_reserve(1);
  EXPECT_EQ(thread_slots, before + 3);
}

}  // namespace
