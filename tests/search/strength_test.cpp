// The strength levels: the table of levels over the rating range, and the
// choice among the searched lines (mates always, nothing beyond the allowed
// loss, no noise at the top).
#include "search/strength.h"

#include <gtest/gtest.h>

#include <random>

#include "eval/value.h"

namespace {

TEST(Strength, LevelsGrowStrongerWithTheRating) {
  strength_level_t weakest = strength_level(strength_elo_min);
  strength_level_t before = weakest;
  // Starts one above the minimum because `before` already holds that level, and stops short of the
  // maximum, which is the one rating expected to be full. After the loop `before` is the level at
  // strength_elo_max - 1, and the checks below rely on that.
  for (int elo = strength_elo_min + 1; elo < strength_elo_max; elo++) {
    strength_level_t level = strength_level(elo);
    EXPECT_FALSE(level.full) << elo;
    // Neighbouring ratings may share a level, so each step only rules out a move in the wrong
    // direction.
    EXPECT_GE(level.nodes, before.nodes) << elo;
    EXPECT_LE(level.lines, before.lines) << elo;
    EXPECT_LE(level.noise, before.noise) << elo;
    EXPECT_LE(level.max_loss, before.max_loss) << elo;
    EXPECT_GE(level.lines, 1) << elo;
    before = level;
  }
  // The steps above would also accept a flat table; this demands real growth across the range.
  EXPECT_GT(before.nodes, 100 * weakest.nodes);
  // Just below the top the search's own best move is played; the top is
  // full strength.
  EXPECT_EQ(before.noise, 0);
  EXPECT_EQ(before.max_loss, 0);
  EXPECT_TRUE(strength_level(strength_elo_max).full);
  EXPECT_FALSE(weakest.full);
  EXPECT_GT(weakest.noise, 0);
  EXPECT_GT(weakest.lines, 1);
}

TEST(Strength, RatingsOutsideTheRangeReadAsItsEnds) {
  struct Case {
    int elo;
    int reads_as;
  };
  // Each end is tried one step outside and far outside.
  const Case cases[] = {{0, strength_elo_min},
                        {strength_elo_min - 1, strength_elo_min},
                        {strength_elo_max + 1, strength_elo_max},
                        {100000, strength_elo_max}};
  for (const Case& c : cases) {
    strength_level_t level = strength_level(c.elo);
    strength_level_t end = strength_level(c.reads_as);
    EXPECT_EQ(level.full, end.full) << c.elo;
    EXPECT_EQ(level.nodes, end.nodes) << c.elo;
    EXPECT_EQ(level.lines, end.lines) << c.elo;
    EXPECT_EQ(level.noise, end.noise) << c.elo;
    EXPECT_EQ(level.max_loss, end.max_loss) << c.elo;
  }
}

// Many draws of the noise for each case: which lines are ever played.
TEST(Strength, ChoiceKeepsToMatesAndTheAllowedLoss) {
  struct Case {
    const char* name;
    // The first value is the best in each case; values from index `count` on are padding.
    int values[4];
    int count;
    strength_level_t level;
    // Checked both ways: a true line must turn up at least once, a false one never.
    bool may_play[4];
  };
  // With a best value of 50 and a max_loss of 300, a line at -251 loses 301, one too many, though
  // noise of 400 is wide enough to cover that gap.
  const strength_level_t wild = {false, 1000, 4, 400, 300};
  const Case cases[] = {
      {"a mate is always played", {value_mate - 1, 0, 0, 0}, 4, wild, {true, false, false, false}},
      {"a distant mate too",
       {value_mate - 9, value_mate - 11, 0, 0},
       4,
       wild,
       {true, false, false, false}},
      {"lines beyond the loss are never played",
       {50, 40, -251, -2000},
       4,
       wild,
       {true, true, false, false}},
      {"being mated is beyond any loss",
       {0, -(value_mate - 2), -(value_mate - 4), 0},
       3,
       wild,
       {true, false, false, false}},
      {"close lines are all played", {10, 10, 10, 10}, 4, wild, {true, true, true, true}},
      {"no noise plays the best line",
       {10, 10, 10, 10},
       4,
       {false, 1000, 4, 0, 300},
       {true, false, false, false}},
      {"one line", {-500, 0, 0, 0}, 1, wild, {true, false, false, false}},
      {"just below the top",
       {20, 19, 18, 17},
       4,
       strength_level(strength_elo_max - 1),
       {true, false, false, false}},
  };
  // A fixed seed repeats the same draws on every run; the cases share the generator, so reordering
  // them changes their draws.
  std::mt19937_64 random(2027);
  for (const Case& c : cases) {
    bool played[4] = {false, false, false, false};
    // A line drawn once in a hundred times would be missed by all 2000 trials with a chance of
    // about 2 in a billion.
    for (int trial = 0; trial < 2000; trial++) {
      int k = strength_choose(c.values, c.count, c.level, random);
      // These must stop the test, since a bad k would index outside `played`.
      ASSERT_GE(k, 0) << c.name;
      ASSERT_LT(k, c.count) << c.name;
      played[k] = true;
    }
    for (int k = 0; k < 4; k++) EXPECT_EQ(played[k], c.may_play[k]) << c.name << ", line " << k;
  }
}

}  // namespace
