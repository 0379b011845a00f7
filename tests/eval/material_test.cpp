/*
 * Checks the material entries that the evaluation computes for a position against numbers worked
 * out by hand. One table of configurations drives two tests: the first compares every field, the
 * second repeats each row with colours swapped. The stoichiometry and weight tests change engine
 * options and compute again on the same board, so they also rely on an option change taking effect
 * at once. The last test goes through the cached lookup instead of the direct computation. Each
 * test calls init_tables_once before it builds a board.
 */
#include "eval/material.h"

#include <gtest/gtest.h>

#include "eval_setup.h"

namespace {

// Keeps the rows short. In the KQRKQ row White has queen and rook against a lone queen and the
// flag stands on Black, so it belongs to the side under pressure, not the stronger one.
constexpr int danger = side_flag_king_danger;

struct MaterialCase {
  const char* name;
  const char* fen;
  // The mul fields are winning chances on a scale where 16 is full and 0 means the side cannot
  // win. Opening and endgame are seen from White, so the lone black knight of KKN gives -355 and
  // -345.
  int recog, flags, side_white, side_black, mul_white, mul_black, phase, opening, endgame;
};

// The phase runs from 0 in the start position to 256 with bare kings. The rows fit a count of 1
// per minor, 2 per rook and 4 per queen out of 24, rounded to nearest: KBBKN has three units, 256
// * 21 / 24 = 224, and KRPKRB has five, 202.67, stored as 203. Pawns do not count, as KPK keeps
// 256.
const MaterialCase material_cases[] = {
    {"start", start_fen, 0, 0, danger, danger, 16, 16, 0, 0, 0},
    {"KRKR", "4k3/8/8/8/8/8/8/R3K2r w - - 0 1", recog_krkr, 0, 0, 0, 0, 0, 213, 0, 0},
    {"KQKQ", "3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", recog_kqkq, 0, 0, 0, 0, 0, 171, 0, 0},
    // Two bishops against a knight: 650 - 325 + 30 (extra minor) + 50 (pair).
    {"KBBKN", "4k3/8/8/8/6n1/8/8/2B1KB2 w - - 0 1", 0, 0, 0, 0, 8, 0, 224, 405, 415},
    {"KNNK", "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 0, 0, 0, 0, 0, 2, 235, 680, 660},
    {"KNNKP", "4k3/4p3/8/8/8/8/8/1N2K1N1 w - - 0 1", 0, 0, 0,
     side_flag_pawns_bishops | side_flag_single_bishop, 1, 8, 235, 610, 570},
    {"KBK", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", recog_kbk, mat_flag_recog, 0, 0, 0, 2, 245, 355,
     345},
    {"KKN", "4k3/8/8/2n5/8/8/8/4K3 w - - 0 1", recog_kkn, mat_flag_recog, 0, 0, 2, 0, 245, -355,
     -345},
    {"KK", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", recog_kk, mat_flag_recog, 0, 0, 2, 2, 256, 0, 0},
    // Rook and pawn against rook: d = 2, 2 - (2 - 2) is not below 2.
    {"KRPKR", "4k3/r7/8/8/8/8/4P3/R3K3 w - - 0 1", recog_krpkr, 0, 0, 0, 16, 2, 213, 70, 90},
    {"KRPKB", "4k3/b7/8/8/8/8/4P3/R3K3 w - - 0 1", 0, 0, 0, 0, 16, 0, 224, 275, 275},
    {"KRPKRB", "4k3/rb6/8/8/8/8/4P3/R3K3 w - - 0 1", 0, 0, 0, 0, 8, 2, 203, -285, -255},
    // A rook against two minors: different piece counts, different majors: no exchange bonus.
    {"KRKBN", "4k3/8/8/8/8/8/2bn4/R3K3 w - - 0 1", 0, 0, 0, 0, 2, 2, 213, -150, -130},
    // Queen against rook, one piece each: the opening exchange bonus.
    {"KQKR", "4k3/8/8/8/8/8/r7/Q3K3 w - - 0 1", 0, 0, 0, 0, 16, 2, 192, 505, 475},
    {"KPK", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", recog_kpk, mat_flag_recog, side_flag_pawns_bishops,
     0, 16, 2, 256, 70, 90},
    {"KBPK", "4k3/8/8/8/8/8/4P3/2B1K3 w - - 0 1", recog_kbpk, mat_flag_recog,
     side_flag_pawns_bishops, 0, 16, 2, 245, 425, 435},
    {"KBPKB", "4k3/5b2/8/8/8/8/4P3/2B1K3 w - - 0 1", recog_kbpkb, mat_flag_bishops,
     side_flag_pawns_bishops | side_flag_single_bishop, 0, 4, 0, 235, 70, 90},
    {"KNPKB", "4k3/5b2/8/8/8/8/4P3/1N2K3 w - - 0 1", 0, 0, side_flag_knight_pawn, 0, 4, 0, 235, 70,
     90},
    {"KQRKQ", "3qk3/8/8/8/8/8/8/R2QK3 w - - 0 1", 0, 0, 0, danger, 16, 2, 149, 500, 500},
};

TEST(Material, EntriesOfKnownConfigurations) {
  init_tables_once();
  for (const MaterialCase& c : material_cases) {
    auto board = board_of(c.fen);
    material_entry_t info;
    material_comp_info(&info, board.get());
    // EXPECT rather than ASSERT lets the remaining fields and rows still report after a mismatch;
    // the streamed name tells which row failed.
    EXPECT_EQ(info.recog, c.recog) << c.name;
    EXPECT_EQ(info.flags, c.flags) << c.name;
    EXPECT_EQ(info.side_flags[white], c.side_white) << c.name;
    EXPECT_EQ(info.side_flags[black], c.side_black) << c.name;
    EXPECT_EQ(info.mul[white], c.mul_white) << c.name;
    EXPECT_EQ(info.mul[black], c.mul_black) << c.name;
    EXPECT_EQ(info.phase, c.phase) << c.name;
    EXPECT_EQ(info.opening, c.opening) << c.name;
    EXPECT_EQ(info.endgame, c.endgame) << c.name;
  }
}

// Every entry equals the one of its colour mirror with the sides exchanged.
TEST(Material, MirrorExchangesTheSides) {
  init_tables_once();
  for (const MaterialCase& c : material_cases) {
    auto board = board_of(c.fen);
    auto mirror = board_of(mirror_fen(board.get()).c_str());
    material_entry_t a, b;
    material_comp_info(&a, board.get());
    material_comp_info(&b, mirror.get());
    // Per-side fields swap places, while flags and phase belong to the position as a whole and
    // must stay equal. The recog field is not compared here.
    EXPECT_EQ(a.mul[white], b.mul[black]) << c.name;
    EXPECT_EQ(a.mul[black], b.mul[white]) << c.name;
    EXPECT_EQ(a.side_flags[white], b.side_flags[black]) << c.name;
    EXPECT_EQ(a.side_flags[black], b.side_flags[white]) << c.name;
    EXPECT_EQ(a.flags, b.flags) << c.name;
    EXPECT_EQ(a.phase, b.phase) << c.name;
    // Scores are seen from White, so the swap flips their sign: -150 for KRKBN becomes 150.
    EXPECT_EQ(a.opening, -b.opening) << c.name;
    EXPECT_EQ(a.endgame, -b.endgame) << c.name;
  }
}

TEST(Material, StoichiometryOptions) {
  init_tables_once();
  // Queens, and bishop + knight against two knights: the special rule.
  auto special = board_of("3qk3/pppppppp/2n2n2/8/8/2B2N2/PPPPPPPP/3QK3 w - - 0 1");
  material_entry_t info;
  material_comp_info(&info, special.get());
  // Queens, pawns and the two minors on each side balance out, so the whole 30 comes from the
  // special rule, which is on by default.
  EXPECT_EQ(info.opening, 30);
  EXPECT_EQ(info.endgame, 30);

  // Changes must not outlive this object: the cache test at the end expects the default 505
  // although the test before it leaves Material at 400.
  option_scope_t options;
  options.set("Special Stoichiometry", "false");
  material_comp_info(&info, special.get());
  EXPECT_EQ(info.opening, 0);

  // With many pawns the side with more knights gains (general rule).
  options.set("General Stoichiometry", "true");
  // The special rule is still off from the step above, so -30 is the general rule alone: Black has
  // two knights against one.
  material_comp_info(&info, special.get());
  EXPECT_EQ(info.opening, -30);
  EXPECT_EQ(info.endgame, -30);
}

// Each special stoichiometry rule, for White and (in the mirror) for Black:
// what the rule adds over the balance without it.
TEST(Material, SpecialStoichiometryRules) {
  init_tables_once();
  struct Case {
    const char* name;
    const char* fen;
    int opening, endgame;
  };
  // The rows come in pairs: a position where the rule applies, then a near miss that must add
  // nothing because the queens are gone, Black has an extra bishop or White an extra rook.
  const Case cases[] = {
      {"bishop, knight against two knights",
       "3qk3/pppppppp/2n2n2/8/8/2B2N2/PPPPPPPP/3QK3 w - - 0 1", 30, 30},
      {"no major piece", "4k3/pppppppp/2n2n2/8/8/2B2N2/PPPPPPPP/4K3 w - - 0 1", 0, 0},
      {"two rooks, bishop, knight against queen, knights",
       "3qk3/8/2n2n2/8/8/2B2N2/8/R3K2R w - - 0 1", 0, 30},
      {"the same against a bishop too", "3qk3/3b4/2n2n2/8/8/2B2N2/8/R3K2R w - - 0 1", 0, 0},
      {"queen, bishop, knight against rooks, knights", "r3k2r/8/2n2n2/8/8/2B2N2/8/3QK3 w - - 0 1",
       0, 30},
      {"the same with a rook more", "r3k2r/8/2n2n2/8/8/2B2N2/8/R2QK3 w - - 0 1", 0, 0},
  };
  option_scope_t options;
  for (const Case& c : cases) {
    auto board = board_of(c.fen);
    auto mirror = board_of(mirror_fen(board.get()).c_str());
    // The index is the side that profits from the rule: white for the board as written, black for
    // its mirror.
    material_entry_t with[2], without[2];
    // Must be set again on each pass, because the previous one ended with the option off.
    options.set("Special Stoichiometry", "true");
    material_comp_info(&with[white], board.get());
    material_comp_info(&with[black], mirror.get());
    options.set("Special Stoichiometry", "false");
    material_comp_info(&without[white], board.get());
    material_comp_info(&without[black], mirror.get());
    // Subtracting cancels plain material and the other bonuses, such as queen against two rooks,
    // and leaves just what the rule adds.
    EXPECT_EQ(with[white].opening - without[white].opening, c.opening) << c.name;
    EXPECT_EQ(with[white].endgame - without[white].endgame, c.endgame) << c.name;
    EXPECT_EQ(with[black].opening - without[black].opening, -c.opening) << c.name;
    EXPECT_EQ(with[black].endgame - without[black].endgame, -c.endgame) << c.name;
  }
}

TEST(Material, WeightScalesAndSaturates) {
  init_tables_once();
  option_scope_t options;
  options.set("Material", "50");
  auto board = board_of("4k3/8/8/8/8/8/r7/Q3K3 w - - 0 1");
  material_entry_t info;
  material_comp_info(&info, board.get());
  EXPECT_EQ(info.opening, 252);  // 505 * 128 / 256 truncated
  // From the 475 of the KQKR row: 475 * 128 / 256 = 237.5, truncated as well.
  EXPECT_EQ(info.endgame, 237);

  // Nine queens at 400 % exceed 16 bits: the stored balance saturates.
  options.set("Material", "400");
  // Black is to move because the queen on h8 already checks the king on h1 down the open file.
  auto queens = board_of("QQQQQQQQ/Q7/8/8/8/8/8/K6k b - - 0 1");
  material_comp_info(&info, queens.get());
  EXPECT_EQ(info.opening, 32767);
  auto mirrored = board_of(mirror_fen(queens.get()).c_str());
  material_comp_info(&info, mirrored.get());
  // The lower limit is -32767 and not -32768, so the mirror stays exact and a stored balance can
  // be negated within 16 bits.
  EXPECT_EQ(info.opening, -32767);
}

TEST(Material, ProbeCachesAndReplaces) {
  init_tables_once();
  // Empties table 0 first, so that an entry left by earlier work cannot answer the first probe.
  material_clear(0);
  auto board = board_of("4k3/8/8/8/8/8/r7/Q3K3 w - - 0 1");
  material_entry_t info;
  material_get_info(&info, board.get(), 0);
  // The low key bits chosen by the mask give the slot, and the upper 32 bits are kept as the lock
  // that tells apart positions sharing it.
  const material_entry_t& slot =
      material_tables[0].table[board->material_key & material_tables[0].mask];
  EXPECT_EQ(slot.lock, static_cast<uint32_t>(board->material_key >> 32));
  EXPECT_EQ(info.opening, 505);

  // A stale entry under the same lock is returned as it is: the cache is trusted.
  material_tables[0].table[board->material_key & material_tables[0].mask].opening = 1234;
  material_get_info(&info, board.get(), 0);
  // A recomputation would give 505 again, so 1234 proves that the second probe was a hit.
  EXPECT_EQ(info.opening, 1234);
  // A hit skips the computation, so the altered balance would keep coming back until the table is
  // cleared.
  material_clear(0);
  material_get_info(&info, board.get(), 0);
  EXPECT_EQ(info.opening, 505);
}

}  // namespace
