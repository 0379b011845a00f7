#include "eval/value.h"

#include <gtest/gtest.h>

namespace {

// The bands of the score scale at their edges. A bound belongs to no band
// beyond it: the known-win bound is an ordinary score, and the mate bound,
// the largest static score, is neither a mate nor a known win.
TEST(Value, BandsAtTheirEdges) {
  struct Case {
    int value;
    bool mate;
    bool known_win;
  };
  const Case cases[] = {
      {value_win_bound, false, false},     {value_win_bound + 1, false, true},
      {value_mate_bound - 1, false, true}, {value_mate_bound, false, false},
      {value_mate_bound + 1, true, false}, {value_mate, true, false},
      {value_eval_inf, false, false},
  };
  for (const Case& c : cases) {
    for (int value : {c.value, -c.value}) {
      EXPECT_EQ(value_is_mate(value), c.mate) << value;
      EXPECT_EQ(value_is_known_win(value), c.known_win) << value;
    }
  }
  EXPECT_FALSE(value_is_mate(0) || value_is_known_win(0));
  EXPECT_TRUE(value_is_mate(value_none));
}

TEST(Value, ConversionsToAndFromTableForm) {
  struct Case {
    int value;
    int height;
    int stored;
  };
  const Case to_table[] = {
      // clang-format off
      {29990, 5, 29995},   {-29990, 5, -29995},  // mate: distance from the node
      {3500, 4, 3660},     {-3500, 4, -3660},    // known win: 40 per ply
      {29744, 9, 29744},   {-29744, 9, -29744},  // the bounds themselves stay
      {3000, 9, 3000},     {-3000, 9, -3000},    {0, 100, 0},
      {29000, 100, 29743}, {-29000, 100, -29743},  // kept inside the known-win band
      {value_none, 200, value_none},               // kept inside 16 bits
      // clang-format on
  };
  for (const Case& c : to_table) EXPECT_EQ(value_for_table(c.value, c.height), c.stored) << c.value;

  const Case from_table[] = {
      {29995, 2, 29993}, {-29995, 2, -29993}, {3660, 4, 3500},
      {-3660, 4, -3500}, {29744, 9, 29744},   {2999, 50, 2999},
  };
  for (const Case& c : from_table)
    EXPECT_EQ(value_from_table(c.value, c.height), c.stored) << c.value;
}

}  // namespace
