// The node limit of "go nodes" in search_check: a hard limit on the nodes of
// all threads together that the main thread obeys like the hard time limit
// (not before its first pass has completed, not while infinite), and that a
// helper obeys by itself. The node counters are set by hand.
#include <gtest/gtest.h>

#include "search/search.h"
#include "search_check_fixture.h"

namespace {

struct NodeCheckCase {
  const char* name;
  int thread;
  bool can_stop;
  bool infinite;
  bool limited;
  uint64_t limit;
  uint64_t main_nodes;  // the main thread's counter; the threads' total here
  bool abandons;
  bool limit_reached;  // main thread's flag afterwards
};

class SearchNodeLimit : public SearchCheckFixture {};

TEST_F(SearchNodeLimit, NodeLimitRulesOfThePoll) {
  const NodeCheckCase cases[] = {
      // name, thread, can_stop, infinite, limited, limit, nodes, abandons, limit
      {"limit reached", 0, true, false, true, 1000, 1000, true, true},
      {"limit passed", 0, true, false, true, 1000, 5000, true, true},
      {"below the limit", 0, true, false, true, 1000, 999, false, false},
      {"no node limit", 0, true, false, false, 0, 5000, false, false},
      {"a limit of 0", 0, true, false, true, 0, 1, true, true},
      {"first pass unfinished", 0, false, false, true, 1000, 5000, false, true},
      {"infinite ignores it", 0, true, true, true, 1000, 5000, false, true},
      {"helper stops by itself", 1, true, false, true, 1000, 1000, true, false},
      {"helper below the limit", 1, true, false, true, 1000, 999, false, false},
      {"helper while infinite", 1, true, true, true, 1000, 5000, false, false},
  };
  for (const NodeCheckCase& c : cases) {
    SetUp();
    search_limits.infinite = c.infinite;
    search_limits.nodes_are_limited = c.limited;
    search_limits.node_limit = c.limit;
    thread_control[c.thread].can_stop = c.can_stop;
    thread_state[0].node_count = c.main_nodes;

    EXPECT_EQ(search_check_abandons(c.thread), c.abandons) << c.name;
    EXPECT_EQ(root_state[0].limit_reached, c.limit_reached) << c.name;
  }
}

}  // namespace
