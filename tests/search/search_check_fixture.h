// For the tests that drive search_check by hand: records for the main
// thread and one helper, every search record cleared, nothing printed (and,
// with no input hook, nothing read), the two threads' timers running; the
// records cleared again afterwards.
// search_check_abandons makes one check and tells whether it abandoned.
#pragma once

#include <gtest/gtest.h>

#include "search/search.h"

class SearchCheckFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    send_set_enabled(false);
    search_reserve_threads(2);
    search_clear();
    for (int t = 0; t < 2; t++) {
      my_timer_reset(&thread_state[t].timer);
      my_timer_start(&thread_state[t].timer);
    }
  }
  void TearDown() override {
    search_clear();
    send_set_enabled(true);
  }

  // Whether one search_check of the thread abandons the search (throws
  // search_abandoned, as the search does when a limit or a stop is due).
  static bool search_check_abandons(int thread) {
    try {
      search_check(thread);
    } catch (const search_abandoned&) {
      return true;
    }
    return false;
  }
};
