#include "eval/pawn.h"

#include <gtest/gtest.h>

#include "eval_setup.h"

namespace {

TEST(PawnBits, RankTables) {
  init_tables_once();
  EXPECT_EQ(rank_bit[rank_1], 1);
  EXPECT_EQ(rank_bit[rank_8], 128);
  EXPECT_EQ(rank_bit[3], 0);
  EXPECT_EQ(rank_bits_below[rank_3], 0x03);
  EXPECT_EQ(rank_bits_upto[rank_3], 0x07);
  EXPECT_EQ(rank_bits_above[rank_3], 0xF8);
  EXPECT_EQ(rank_bits_from[rank_3], 0xFC);
  EXPECT_EQ(rank_bits_above[rank_8], 0);
  EXPECT_EQ(rank_bits_next1[rank_7], 0x80);
  EXPECT_EQ(rank_bits_next1[rank_8], 0);
  EXPECT_EQ(rank_bits_next2[rank_7], 0x80);
  EXPECT_EQ(rank_bits_next3[rank_2], 0x1C);
  EXPECT_EQ(rank_bits_next3[rank_6], 0xC0);
}

TEST(PawnBits, MaskTables) {
  init_tables_once();
  struct Case {
    int mask, first, last, count, reverse;
  };
  const Case cases[] = {
      {0x00, rank_8, rank_1, 0, 0x00}, {0x01, rank_1, rank_1, 1, 0x80},
      {0x80, rank_8, rank_8, 1, 0x01}, {0x12, rank_2, rank_5, 2, 0x48},
      {0xFF, rank_1, rank_8, 8, 0xFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mask_first_rank[c.mask], c.first) << c.mask;
    EXPECT_EQ(mask_last_rank[c.mask], c.last) << c.mask;
    EXPECT_EQ(mask_count[c.mask], c.count) << c.mask;
    EXPECT_EQ(rank_bits_reverse[c.mask], c.reverse) << c.mask;
  }
}

TEST(Pawn, RankBonus) {
  init_tables_once();
  const int expected[16] = {0, 0, 0, 0, 0, 0, 0, 26, 77, 154, 256, 0, 0, 0, 0, 0};
  for (int r = 0; r < 16; r++) EXPECT_EQ(pawn_rank_bonus[r], expected[r]) << r;
}

struct PawnCase {
  const char* name;
  const char* fen;
  int opening, endgame;
  int flags_white, flags_black;
  int passed_white, passed_black;
  int single_white, single_black;
};

const PawnCase pawn_cases[] = {
    {"start", start_fen, 0, 0, 1, 1, 0, 0, 0, 0},
    // a2 isolated behind a3 (-10 / -20); a3 doubled, isolated and open (-30 / -40), passed.
    {"a2 a3", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", -40, -60, 1, 0, 0x01, 0, rank_3 * 16 + file_a, 0},
    {"lone e4", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", -20, -20, 0, 0, 0x10, 0, rank_4 * 16 + file_e,
     0},
    // d4 is a candidate on the fourth rank (+10 / +20); c6 is isolated behind c4 (-10 / -20).
    {"candidate", "4k3/8/2p5/8/2PP4/8/8/4K3 w - - 0 1", 20, 40, 0, 0, 0, 0, 0, 0},
    // d2 is backward and open (-16 / -10): d3 is attacked by e4; c3 passes; e4 is isolated and
    // open.
    {"backward", "4k3/8/8/8/4p3/2P5/3P4/4K3 w - - 0 1", 4, 10, 1, 0, 0x04, 0, 0, 0},
    // d2 can reach e4's level only by a double step, and c5 watches d4: backward
    // and open (-16 / -10); e4 passes; c5 is isolated and open (-20 / -20).
    {"backward double step", "4k3/8/8/2p5/4P3/8/3P4/4K3 w - - 0 1", 4, 10, 1, 0, 0x10, 0, 0, 0},
    // With the enemy pawn on c6 instead, d2's double step is safe: not backward.
    {"double step safe", "4k3/8/2p5/8/4P3/8/3P4/4K3 w - - 0 1", 20, 20, 1, 0, 0x10, 0, 0, 0},
    // g5 stands beside White's pawn file ahead of h2, and h2, h3 ahead of g5 for
    // Black: neither side has a single file or a passer; all three are isolated.
    {"single blocked", "4k3/8/8/6p1/8/7P/7P/4K3 w - - 0 1", -20, -40, 1, 0, 0, 0, 0, 0},
    // Beside each other on the second rank nobody is ahead of anybody: both pass.
    {"single free", "4k3/8/8/8/8/7P/6pP/4K3 b - - 0 1", -20, -40, 1, 0, 0x80, 0x40,
     rank_3 * 16 + file_h, rank_7 * 16 + file_g},
};

TEST(Pawn, EntriesOfKnownStructures) {
  init_tables_once();
  for (const PawnCase& c : pawn_cases) {
    auto board = board_of(c.fen);
    pawn_entry_t info;
    pawn_comp_info(&info, board.get());
    EXPECT_EQ(info.opening, c.opening) << c.name;
    EXPECT_EQ(info.endgame, c.endgame) << c.name;
    EXPECT_EQ(info.flags[white], c.flags_white) << c.name;
    EXPECT_EQ(info.flags[black], c.flags_black) << c.name;
    EXPECT_EQ(info.passed_files[white], c.passed_white) << c.name;
    EXPECT_EQ(info.passed_files[black], c.passed_black) << c.name;
    EXPECT_EQ(info.single_file[white], c.single_white) << c.name;
    EXPECT_EQ(info.single_file[black], c.single_black) << c.name;
  }
}

TEST(Pawn, MirrorExchangesTheSides) {
  init_tables_once();
  for (const PawnCase& c : pawn_cases) {
    auto board = board_of(c.fen);
    auto mirror = board_of(mirror_fen(board.get()).c_str());
    pawn_entry_t a, b;
    pawn_comp_info(&a, board.get());
    pawn_comp_info(&b, mirror.get());
    EXPECT_EQ(a.opening, -b.opening) << c.name;
    EXPECT_EQ(a.endgame, -b.endgame) << c.name;
    for (int colour = white; colour <= black; colour++) {
      EXPECT_EQ(a.flags[colour], b.flags[colour ^ 1]) << c.name;
      EXPECT_EQ(a.passed_files[colour], b.passed_files[colour ^ 1]) << c.name;
      EXPECT_EQ(a.single_file[colour], b.single_file[colour ^ 1]) << c.name;
    }
  }
}

TEST(Pawn, ZeroWeightKeepsTheFacts) {
  init_tables_once();
  option_scope_t options;
  options.set("Pawn Structure", "0");
  auto board = board_of("4k3/8/8/8/8/P7/P7/4K3 w - - 0 1");
  pawn_entry_t info;
  pawn_comp_info(&info, board.get());
  EXPECT_EQ(info.opening, 0);
  EXPECT_EQ(info.endgame, 0);
  EXPECT_EQ(info.passed_files[white], 0x01);
  EXPECT_EQ(info.single_file[white], rank_3 * 16 + file_a);
}

TEST(Pawn, ProbeStoresUnderTheKey) {
  init_tables_once();
  pawn_clear(0);
  auto board = board_of("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1");
  pawn_entry_t info;
  pawn_get_info(&info, board.get(), 0);
  const pawn_entry_t& slot = pawn_tables[0].table[board->pawn_key & pawn_tables[0].mask];
  EXPECT_EQ(slot.lock, static_cast<uint32_t>(board->pawn_key >> 32));
  EXPECT_EQ(slot.passed_files[white], 0x10);
  EXPECT_EQ(info.single_file[white], slot.single_file[white]);
}

}  // namespace
