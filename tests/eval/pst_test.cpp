/*
 * Checks the piece-square tables, indexed by piece kind, square from 0 to 63 and game stage, and
 * the sums a board keeps from them. Fixed values come first, then colour symmetry, then the effect
 * of the options. Tables are read right after an option is set, so setting it must rebuild them.
 * Tests that expect full-weight values also need earlier option changes to be undone when their
 * scope ends.
 */
#include "eval/pst.h"

#include <gtest/gtest.h>

#include "eval_setup.h"

namespace {

// Maps a1 to 0, h1 to 7 and a8 to 56; e4 gives 3 * 8 + 4 = 28. The name must be a lower-case file
// letter and a rank digit, as nothing is checked.
int sq64(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

TEST(Pst, WorkedValuesAtFullWeight) {
  init_tables_once();
  struct Case {
    int kind;
    const char* square;
    int stage;
    int value;
  };
  const Case cases[] = {
      {kind_white_pawn, "e4", score_opening, 25},
      {kind_white_pawn, "e4", score_endgame, 0},
      {kind_white_knight, "a8", score_opening, -135},
      {kind_white_king, "g1", score_opening, 50},
      {kind_white_king, "g1", score_endgame, -48},
      {kind_black_pawn, "e5", score_opening, -25},
      {kind_white_pawn, "a2", score_opening, -15},
      {kind_white_knight, "d4", score_opening, 15},
      // bishop on a1: shape -6 - 6, first rank -10, long diagonal +4
      {kind_white_bishop, "a1", score_opening, -18},
      {kind_white_bishop, "a1", score_endgame, -18},
      {kind_white_rook, "d5", score_opening, 3},
      {kind_white_queen, "d1", score_opening, -5},
      {kind_white_queen, "d4", score_endgame, 8},
      {kind_black_knight, "a1", score_opening, 135},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pst_table[c.kind][sq64(c.square)][c.stage], c.value)
        << c.kind << " " << c.square << " " << c.stage;
  }
}

TEST(Pst, BlackTablesMirrorWhiteNegated) {
  init_tables_once();
  // White and black kinds alternate, so a step of 2 visits the white ones and kind + 1 is the
  // black counterpart.
  for (int kind = kind_white_pawn; kind < kind_count_12; kind += 2) {
    for (int s = 0; s < 64; s++) {
      for (int stage = 0; stage < 2; stage++) {
        // XOR with 56 flips the rank and keeps the file: e4 is 28, and 28 ^ 56 = 36 is e5.
        ASSERT_EQ(pst_table[kind + 1][s][stage], -pst_table[kind][s ^ 56][stage])
            << kind << " " << s;
      }
    }
  }
}

TEST(Pst, ScalingTruncatesTowardZero) {
  init_tables_once();
  option_scope_t options;
  options.set("Pawn Structure", "50");
  options.set("Piece Square Activity", "50");
  EXPECT_EQ(pst_pawn_weight, 128);
  // -15 * 128 / 256 is -7.5. Rounding down would give -8 here but 7 for Black, and the mirror
  // symmetry would break.
  EXPECT_EQ(pst_table[kind_white_pawn][sq64("a2")][score_opening], -7);     // raw -15
  EXPECT_EQ(pst_table[kind_black_pawn][sq64("a7")][score_opening], 7);      // its mirror
  EXPECT_EQ(pst_table[kind_white_knight][sq64("d4")][score_opening], 7);    // raw 15
  EXPECT_EQ(pst_table[kind_white_knight][sq64("a8")][score_opening], -67);  // raw -135
}

TEST(Pst, PercentConversion) {
  struct Case {
    int percent;
    int weight;
  };
  // Percentages become 256ths rounded to nearest: 1 % is 2.56 and gives 3, 33 % is 84.48 and gives
  // 84.
  const Case cases[] = {{100, 256}, {50, 128}, {0, 0}, {400, 1024}, {1, 3}, {33, 84}};
  for (const Case& c : cases) EXPECT_EQ(weight_from_percent(c.percent), c.weight) << c.percent;
}

TEST(Pst, ZeroActivityLeavesOnlyTheKingShelter) {
  init_tables_once();
  option_scope_t options;
  options.set("Piece Square Activity", "0");
  // Kings are checked apart, since their opening table keeps a part that this option does not
  // scale.
  const int pieces[] = {kind_white_knight, kind_black_knight, kind_white_bishop, kind_black_bishop,
                        kind_white_rook,   kind_black_rook,   kind_white_queen,  kind_black_queen};
  for (int kind : pieces) {
    for (int s = 0; s < 64; s++) {
      ASSERT_EQ(pst_table[kind][s][score_opening], 0);
      ASSERT_EQ(pst_table[kind][s][score_endgame], 0);
    }
  }
  for (int s = 0; s < 64; s++) ASSERT_EQ(pst_table[kind_white_king][s][score_endgame], 0);
  EXPECT_EQ(pst_table[kind_white_king][sq64("g1")][score_opening], 50);
  // Pawn tables follow Pawn Structure instead, so e4 keeps its full value.
  EXPECT_EQ(pst_table[kind_white_pawn][sq64("e4")][score_opening], 25);

  options.set("King Safety", "0");
  // Activity is still 0, so with King Safety at 0 as well nothing is left on g1.
  EXPECT_EQ(pst_table[kind_white_king][sq64("g1")][score_opening], 0);
}

TEST(Pst, ZeroPawnStructureClearsThePawnTables) {
  init_tables_once();
  option_scope_t options;
  options.set("Pawn Structure", "0");
  for (int s = 0; s < 64; s++) {
    ASSERT_EQ(pst_table[kind_white_pawn][s][score_opening], 0);
    ASSERT_EQ(pst_table[kind_black_pawn][s][score_opening], 0);
  }
  EXPECT_EQ(pst_table[kind_white_knight][sq64("a8")][score_opening], -135);
}

TEST(Pst, MirroredPlacementSumsToZero) {
  init_tables_once();
  // In both positions each white piece has a black twin on the square with the rank flipped, so
  // their values cancel.
  const char* fens[] = {start_fen,
                        "r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 4 4"};
  for (const char* fen : fens) {
    auto board = board_of(fen);
    EXPECT_EQ(board->pst_opening, 0) << fen;
    EXPECT_EQ(board->pst_endgame, 0) << fen;
  }
  // A lone white knight on d4 between mirrored kings shows its own values.
  auto board = board_of("4k3/8/8/8/3N4/8/8/4K3 w - - 0 1");
  EXPECT_EQ(board->pst_opening, 15);
  EXPECT_EQ(board->pst_endgame, 10);
}

}  // namespace
