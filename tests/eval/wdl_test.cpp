// The win/draw/loss chances: the material count, the exact outcomes, and
// the shape every score must keep (sums, bounds, monotony, symmetry) at
// every material.
#include "eval/wdl.h"

#include <gtest/gtest.h>

#include "board/fen.h"
#include "eval/value.h"
#include "tables_once.h"

namespace {

TEST(Wdl, MaterialCountsBothSidesWithoutKings) {
  struct Case {
    const char* fen;
    int material;
  };
  const Case cases[] = {
      {start_fen, 78},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      {"4k3/pp6/8/8/8/8/8/3QK3 b - - 0 1", 11},     // 9 + 2 pawns
      {"r3k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", 11},    // 5 + 3 + 3
      {"k7/8/8/8/8/8/QQQQQQQQ/K6Q b - - 0 1", 81},  // above the start's
  };
  init_tables_once();
  for (const Case& c : cases) {
    board_t board;
    board_from_fen(&board, c.fen);
    EXPECT_EQ(wdl_material(&board), c.material) << c.fen;
  }
}

TEST(Wdl, MatesAndKnownWinsAreExact) {
  struct Case {
    int value;
    wdl_t wdl;
  };
  const Case cases[] = {
      {value_mate - 1, {1000, 0, 0}},        // mate in one
      {value_mate_bound + 1, {1000, 0, 0}},  // the farthest mate
      {-(value_mate - 2), {0, 0, 1000}},     // mated in one
      {value_win_bound + 1, {1000, 0, 0}},   // a won table result
      {value_mate_bound - 1, {1000, 0, 0}}, {-(value_win_bound + 1), {0, 0, 1000}},
  };
  for (const Case& c : cases) {
    for (int material : {0, 6, 40, 78}) {
      wdl_t wdl = wdl_of_score(c.value, material);
      EXPECT_EQ(wdl.win, c.wdl.win) << c.value << " at " << material;
      EXPECT_EQ(wdl.draw, c.wdl.draw) << c.value << " at " << material;
      EXPECT_EQ(wdl.loss, c.wdl.loss) << c.value << " at " << material;
    }
  }
}

// Every centipawn score inside the known-win bound, at every material the
// board can have: the three chances are in range and add up, the win never
// falls and the loss never rises with the score, and the same score for the
// other side swaps win and loss.
TEST(Wdl, ChancesAddUpAndFollowTheScore) {
  for (int material = 0; material <= 90; material++) {
    wdl_t before = wdl_of_score(-value_win_bound, material);
    for (int value = -value_win_bound; value <= value_win_bound; value++) {
      wdl_t wdl = wdl_of_score(value, material);
      ASSERT_EQ(wdl.win + wdl.draw + wdl.loss, 1000) << value << " at " << material;
      ASSERT_GE(wdl.win, 0);
      ASSERT_GE(wdl.draw, 0) << value << " at " << material;
      ASSERT_GE(wdl.loss, 0);
      ASSERT_GE(wdl.win, before.win) << value << " at " << material;
      ASSERT_LE(wdl.loss, before.loss) << value << " at " << material;
      wdl_t other = wdl_of_score(-value, material);
      ASSERT_EQ(other.win, wdl.loss) << value << " at " << material;
      ASSERT_EQ(other.loss, wdl.win) << value << " at " << material;
      before = wdl;
    }
    // The band covers the whole scale: decided at its ends, open at 0.
    EXPECT_GE(wdl_of_score(value_win_bound, material).win, 990) << material;
    wdl_t even = wdl_of_score(0, material);
    EXPECT_EQ(even.win, even.loss) << material;
  }
}

// The engine's figures are the fitted model's: the points that
// bench/wdl_fit.py prints for the constants it found ("check: ...").
TEST(Wdl, FiguresAreTheFittedModels) {
  struct Case {
    int value;
    int material;
    wdl_t wdl;
  };
  const Case cases[] = {
      {0, 78, {318, 364, 318}},   {35, 78, {400, 354, 246}}, {100, 78, {557, 295, 148}},
      {-250, 60, {29, 122, 849}}, {100, 30, {509, 465, 26}}, {300, 12, {847, 153, 0}},
      {-60, 6, {5, 891, 104}},
  };
  for (const Case& c : cases) {
    wdl_t wdl = wdl_of_score(c.value, c.material);
    EXPECT_EQ(wdl.win, c.wdl.win) << c.value << " at " << c.material;
    EXPECT_EQ(wdl.draw, c.wdl.draw) << c.value << " at " << c.material;
    EXPECT_EQ(wdl.loss, c.wdl.loss) << c.value << " at " << c.material;
  }
}

}  // namespace
