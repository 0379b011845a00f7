#include "eval/recog.h"

#include <gtest/gtest.h>

#include "eval_setup.h"

namespace {

// The draw factors eval_draw leaves for a position, starting from full scale.
struct Muls {
  int white, black;
};
Muls draw_muls(const board_t* board) {
  material_entry_t mat_info;
  pawn_entry_t pawn_info;
  material_comp_info(&mat_info, board);
  pawn_comp_info(&pawn_info, board);
  int mul[2] = {16, 16};
  eval_draw(board, &mat_info, &pawn_info, mul);
  return {mul[white], mul[black]};
}

struct RecogCase {
  const char* name;
  const char* fen;
  bool draw;
};

const RecogCase recog_cases[] = {
    {"KK", "8/8/3k4/8/8/4K3/8/8 w - - 0 1", true},
    {"KNK", "8/8/3k4/8/8/4K3/8/6N1 b - - 0 1", true},
    {"KBPK wrong bishop", "k7/P7/1K6/2B5/8/8/8/8 w - - 0 1", true},
    {"KBPK right bishop", "k7/P7/1K6/8/8/8/8/5B2 w - - 0 1", false},
    {"KBPK h-file wrong bishop", "7k/7P/6K1/5B2/8/8/8/8 b - - 0 1", true},
    {"KPK king in front, White to move", "8/8/4k3/4P3/3K4/8/8/8 w - - 0 1", true},
    {"KPK king in front, Black to move", "8/8/4k3/4P3/3K4/8/8/8 b - - 0 1", true},
    {"KPK won with the king ahead", "3k4/8/3K4/3P4/8/8/8/8 w - - 0 1", false},
    {"KPK rook pawn, corner", "1k6/8/8/P7/8/8/8/6K1 w - - 0 1", true},
    {"KPK seventh rank, attacker to move", "3k4/3P4/2K5/8/8/8/8/8 w - - 0 1", true},
    {"KPK seventh rank, defender to move", "3k4/3P4/2K5/8/8/8/8/8 b - - 0 1", false},
    {"KBKB same colour", "4k3/8/8/4b3/8/8/8/2B1K3 w - - 0 1", true},
    {"KBKB opposite colour", "4k3/8/8/3b4/8/8/8/2B1K3 w - - 0 1", false},
    {"KRKR is not recognised", "4k3/8/8/8/8/8/8/R3K2r w - - 0 1", false},
};

TEST(Recog, RecognisedDrawsAndTheirMirrors) {
  init_tables_once();
  for (const RecogCase& c : recog_cases) {
    auto board = board_of(c.fen);
    EXPECT_EQ(recog_draw(board.get(), 0), c.draw) << c.name;
    auto mirror = board_of(mirror_fen(board.get()).c_str());
    EXPECT_EQ(recog_draw(mirror.get(), 0), c.draw) << c.name << " (mirror)";
  }
}

struct DrawCase {
  const char* name;
  const char* fen;
  int mul_white, mul_black;
};

const DrawCase draw_cases[] = {
    // Rook pawn with the wrong bishop: White cannot win.
    {"KBPK wrong bishop", "k7/P7/1K6/2B5/8/8/8/8 w - - 0 1", 0, 16},
    {"KBPPK wrong bishop", "k7/P7/PK6/2B5/8/8/8/8 w - - 0 1", 0, 16},
    {"KBPK right bishop", "k7/P7/1K6/8/8/8/8/5B2 w - - 0 1", 16, 16},
    // Defending king on the queening square, rook on the long side.
    {"KRPKR long side", "2k5/8/1KP5/8/8/8/8/3R3r w - - 0 1", 1, 1},
    {"KRPKR short side", "2k5/8/1KP5/8/8/8/8/r2R4 w - - 0 1", 16, 16},
    // The defending king blockades the pawn on a square the bishop cannot attack.
    {"KBPKN blockade", "8/8/4k3/8/4P3/8/3B1K2/6n1 w - - 0 1", 1, 16},
    {"KBPKN bishop attacks the king's colour", "8/8/4k3/8/4P3/8/2B2K2/6n1 w - - 0 1", 16, 16},
    // Knight and pawn against a blockading king and a piece.
    {"KNPKB blockade", "8/8/4k3/8/4P3/8/3N1K2/6b1 w - - 0 1", 1, 16},
    // Queen against a bishop pawn on the seventh with its king beside it: the
    // stalemate defence holds when the attacking king is far away.
    {"KQKP c-pawn, king near", "8/8/8/8/8/8/1kp1K3/7Q b - - 0 1", 16, 16},
    {"KQKP c-pawn, king far", "7K/8/8/8/6Q1/8/1kp5/8 b - - 0 1", 1, 1},
    // A knight that reaches the pawn's path stops it, but not a rook pawn in the corner.
    {"KNKP rook pawn", "8/8/8/8/4k3/8/p7/1N3K2 w - - 0 1", 16, 16},
    {"KNKP on the path", "8/8/8/8/4k3/1p1N4/8/7K w - - 0 1", 1, 1},
    // A bishop covering the path; the attacker's king does not block it.
    {"KBKP on the path", "8/8/8/4B3/4k3/8/p7/5K2 w - - 0 1", 1, 1},
    {"KBKP off the path", "8/8/8/2B5/4k3/8/p7/5K2 w - - 0 1", 16, 16},
    // Opposite bishops with the defender's bishop on the path's diagonal.
    {"KBPKB", "8/8/4k3/8/4P3/1b6/3B1K2/8 w - - 0 1", 1, 1},
};

TEST(Recog, EvalDrawFactorsAndTheirMirrors) {
  init_tables_once();
  for (const DrawCase& c : draw_cases) {
    auto board = board_of(c.fen);
    const Muls muls = draw_muls(board.get());
    EXPECT_EQ(muls.white, c.mul_white) << c.name;
    EXPECT_EQ(muls.black, c.mul_black) << c.name;
    auto mirror = board_of(mirror_fen(board.get()).c_str());
    const Muls mirrored = draw_muls(mirror.get());
    EXPECT_EQ(mirrored.white, c.mul_black) << c.name << " (mirror)";
    EXPECT_EQ(mirrored.black, c.mul_white) << c.name << " (mirror)";
  }
}

TEST(Recog, KpkRules) {
  init_tables_once();
  auto sq = [](const char* name) {
    return square_make(file_from_char(name[0]), rank_from_char(name[1]));
  };
  struct Case {
    const char* pawn;
    const char* king;
    const char* defender;
    int side_to_move;
    bool draw;
  };
  const Case cases[] = {
      {"d5", "c4", "d6", 0, true},  {"d5", "c4", "d6", 1, true},   // blockade below the seventh
      {"d7", "c6", "d8", 0, true},  {"d7", "c6", "d8", 1, false},  // stalemate or zugzwang
      {"d5", "d6", "d8", 0, false}, {"d5", "d6", "d8", 1, false},  // king ahead with opposition
      {"d4", "d5", "d7", 0, true},  {"d4", "d5", "d7", 1, false},  // opposition decides
      {"a4", "b4", "a8", 0, true},  {"a2", "a5", "c6", 1, true},   // rook pawn tricks
      {"c2", "c3", "c4", 1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kpk_draw(sq(c.pawn), sq(c.king), sq(c.defender), c.side_to_move), c.draw)
        << c.pawn << " " << c.king << " " << c.defender << " " << c.side_to_move;
  }
  EXPECT_TRUE(kbpk_draw(sq("a6"), sq("c5"), sq("b8")));
  EXPECT_FALSE(kbpk_draw(sq("a6"), sq("d5"), sq("b8")));
  EXPECT_FALSE(kbpk_draw(sq("a6"), sq("c5"), sq("c7")));
}

TEST(Recog, NormalisedListPutsThePawnSideUpOnTheQueenSide) {
  init_tables_once();
  auto sq = [](const char* name) {
    return square_make(file_from_char(name[0]), rank_from_char(name[1]));
  };
  // Black's h-pawn: mirrored left-right and top-bottom.
  auto board = board_of("8/8/8/8/8/6k1/7p/1R3K2 w - - 0 1");
  int list[33];
  draw_init_list(list, board.get(), black);
  EXPECT_EQ(list[0], sq("b6"));  // black king g3
  EXPECT_EQ(list[1], sq("a7"));  // black pawn h2
  EXPECT_EQ(list[2], sq("c8"));  // white king f1
  EXPECT_EQ(list[3], sq("g8"));  // white rook b1
  EXPECT_EQ(list[4], 0);
}

}  // namespace
