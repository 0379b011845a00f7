#include "board/move.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>

#include "board/move_gen.h"
#include "board_tables.h"

namespace {

class Move : public testing::Test {
 protected:
  void SetUp() override { init_tables_once(); }
  // Tests call this repeatedly on one board, so loading a position has to replace whatever the
  // previous one left.
  void set(const char* fen) { board_from_fen(board.get(), fen); }
  std::unique_ptr<board_t> board = std::make_unique<board_t>();
};

TEST_F(Move, EncodingAndText) {
  struct Case {
    move_t move;
    const char* text;
  };
  const Case cases[] = {
      {796, "e2e4"},      // 12 << 6 | 28
      {0xBC38, "a7a8q"},  // 0xB000 | 48 << 6 | 56
      {0x8000 | 48 << 6 | 56, "a7a8n"},
      {0x9000 | 48 << 6 | 56, "a7a8b"},
      {0xA000 | 8 << 6 | 0, "a2a1r"},
      {move_castle | 4 << 6 | 6, "e1g1"},  // castling prints as the king's move
      {move_en_passant | 36 << 6 | 43, "e5d6"},
      {null_move, "null"},
      {no_move, "a1a1"},
  };
  for (const Case& c : cases) {
    char buffer[6];
    ASSERT_TRUE(move_to_string(c.move, board.get(), buffer, sizeof buffer));
    EXPECT_STREQ(buffer, c.text);
  }
}

// The helpers against the layout written out by hand: squares in bits 0-5
// and 6-11, the promotion piece in 12-13, the kind in 14-15.
TEST_F(Move, HelpersReadTheBitLayout) {
  struct Kind {
    int bits;
    int promote_code;
    bool castle, promote, en_passant;
  };
  const Kind kinds[] = {
      {0x0000, 0, false, false, false}, {0x4000, 0, true, false, false},
      {0xC000, 0, false, false, true},  {0x8000, 0, false, true, false},
      {0x9000, 1, false, true, false},  {0xA000, 2, false, true, false},
      {0xB000, 3, false, true, false},
  };
  for (const Kind& k : kinds) {
    for (int from = 0; from < 64; from++) {
      for (int to = 0; to < 64; to++) {
        const move_t move = static_cast<move_t>(k.bits | from << 6 | to);
        SCOPED_TRACE(move);
        ASSERT_EQ(move_from_64(move), from);
        ASSERT_EQ(move_to_64(move), to);
        ASSERT_EQ(move_from(move), sq64_to_square[from]);
        ASSERT_EQ(move_to(move), sq64_to_square[to]);
        ASSERT_EQ(move_squares(move), from * 64 + to);
        ASSERT_EQ(move_promote_code(move), k.promote_code);
        ASSERT_EQ(move_is_castle(move), k.castle);
        ASSERT_EQ(move_is_promote(move), k.promote);
        ASSERT_EQ(move_is_en_passant(move), k.en_passant);
        ASSERT_EQ(move_is_special(move), k.promote || k.en_passant);
        ASSERT_EQ(move_make_64(from, to) | k.bits, move);
        ASSERT_EQ(move_make_flags(sq64_to_square[from], sq64_to_square[to], k.bits), move);
      }
    }
  }
  EXPECT_EQ(move_promote_code(promote_queen), promote_code_queen);
}

TEST_F(Move, ShortBufferIsRefusedUntouched) {
  char buffer[8];
  memset(buffer, 'x', sizeof buffer);
  EXPECT_FALSE(move_to_string(796, board.get(), buffer, 5));
  EXPECT_EQ(buffer[0], 'x');
}

TEST_F(Move, PromotedPieceTakesColourFromTheDestinationRank) {
  EXPECT_EQ(move_promote(0xBC38), white_queen);
  // Same origin as the line above (0xC00 is 48 << 6), but destination 0 instead of 56 turns the
  // queen black.
  EXPECT_EQ(move_promote(0xBC00), black_queen);
  EXPECT_EQ(move_promote(0x8000 | 48 << 6 | 56), white_knight);
  EXPECT_EQ(move_promote(0x9000 | 8 << 6 | 1), black_bishop);
  EXPECT_EQ(move_promote(0xA000 | 8 << 6 | 1), black_rook);
}

TEST_F(Move, ParseSetsKindsFromTheBoard) {
  struct Case {
    const char* fen;
    const char* text;
    move_t move;
  };
  const int e1g1 = 4 << 6 | 6, e5d6 = 36 << 6 | 43, e7e8 = 52 << 6 | 60;
  // Flags depend on the piece and the position: e1g1 by a rook stays plain, and e5d6 is en passant
  // only with d6 as the target square. Legality is not checked, as the king's e1d6 shows.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", move_castle | e1g1},
      {"4k3/4p3/8/8/8/8/8/4R2K w - - 0 1", "e1g1", e1g1},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1f1", 4 << 6 | 5},
      {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", move_castle | 60 << 6 | 58},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", move_en_passant | e5d6},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", e5d6},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e1d6", 4 << 6 | 43},
      {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7e8q", promote_queen | e7e8},
      {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7e8n", promote_knight | e7e8},
      {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7e8r moves", promote_rook | e7e8},
      {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7e8 q", e7e8},
      {start_fen, "e2e4", 796},
      {start_fen, "e2e4\n", 796},
      {start_fen, "e7e8Q", no_move},  // upper case is not a promotion letter
      {start_fen, "e7e8k", no_move},
      {start_fen, "e2e4x", no_move},
      {start_fen, "e9e4", no_move},
      {start_fen, "i2e4", no_move},
      {start_fen, "e2E4", no_move},
      {start_fen, "e2e", no_move},
      {start_fen, "e2", no_move},
      {start_fen, "", no_move},
  };
  for (const Case& c : cases) {
    set(c.fen);
    EXPECT_EQ(move_parse(c.text, board.get()), c.move) << c.fen << " | " << c.text;
  }
}

// By Chess960 rules castling is written and read as the king taking its own
// rook, from the standard start too; a king's two-square step is then no
// castling, and the king taking its rook's square reads as castling only
// while that rook's right is held.
TEST_F(Move, Chess960CastlingIsTheKingTakingItsRook) {
  struct Case {
    const char* fen;
    const char* text;
    const char* king_to;  // the castling king's destination, or nullptr: no castling
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "e1h1", "g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "e1a1", "c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b HAha - 0 1", "e8h8", "g8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "e1g1", nullptr},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Aha - 0 1", "e1h1", nullptr},
      {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", "g1"},   // the king stays on g1
      {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", "g1"},  // onto the rook's square
      {"4k3/8/8/8/8/8/8/1RK5 w B - 0 1", "c1b1", "c1"},  // the king stays on c1
      {"1r2k1r1/8/8/8/8/8/8/4K3 b gb - 0 1", "e8b8", "c8"},
      {"4k3/8/8/8/8/8/8/1RK5 w B - 0 1", "c1b1q", nullptr},
  };
  for (const Case& c : cases) {
    board_from_fen(board.get(), c.fen, true);
    move_t move = move_parse(c.text, board.get());
    if (c.king_to == nullptr) {
      EXPECT_FALSE(move_is_castle(move)) << c.fen << " | " << c.text;
      continue;
    }
    const char* king_from = c.text;  // the first two characters
    int from = square_make(file_from_char(king_from[0]), rank_from_char(king_from[1]));
    int to = square_make(file_from_char(c.king_to[0]), rank_from_char(c.king_to[1]));
    EXPECT_EQ(move, move_make_flags(from, to, move_castle)) << c.fen << " | " << c.text;
    char buffer[6];
    ASSERT_TRUE(move_to_string(move, board.get(), buffer, sizeof buffer));
    EXPECT_STREQ(buffer, c.text) << c.fen;
  }
  // The same castling on a board of the standard rules is the king's move.
  set("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  char buffer[6];
  ASSERT_TRUE(
      move_to_string(move_make_flags(e1, g1, move_castle), board.get(), buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "e1g1");
}

TEST_F(Move, TextRoundTripsForEverySquarePair) {
  set("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  for (int from = 0; from < 64; from++) {
    for (int to = 0; to < 64; to++) {
      // Skip the kings' squares, whose two-file moves read back as castling.
      if (from == 4 || from == 60) continue;
      for (int promotion : {0, promote_knight, promote_bishop, promote_rook, promote_queen}) {
        move_t move = static_cast<move_t>(promotion | from << 6 | to);
        if (move == null_move) continue;
        char buffer[6];
        ASSERT_TRUE(move_to_string(move, board.get(), buffer, sizeof buffer));
        EXPECT_EQ(move_parse(buffer, board.get()), move) << buffer;
      }
    }
  }
}

TEST_F(Move, TacticalMeansCapturePromotionOrEnPassant) {
  set("r3k3/1P6/8/3pP3/8/8/8/4K2R w K d6 0 1");
  struct Case {
    const char* text;
    bool tactical;
  };
  const Case cases[] = {
      {"e5d6", true},                    // en passant: the destination is empty
      {"b7a8q", true},                   // capture and promotion
      {"b7b8n", true},                   // promotion alone
      {"h1h8", false}, {"e1g1", false},  // castling
      {"e1d2", false},
  };
  for (const Case& c : cases) {
    move_t move = move_parse(c.text, board.get());
    EXPECT_EQ(move_is_tactical(move, board.get()), c.tactical) << c.text;
  }
  set("r3k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  EXPECT_TRUE(move_is_tactical(move_parse("a1a8", board.get()), board.get()));
  // A Chess960 castling king onto its rook's square, or staying where it is,
  // takes nothing either.
  for (const char* fen : {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "4k3/8/8/8/8/8/8/6KR w H - 0 1"}) {
    board_from_fen(board.get(), fen, true);
    list_t list;
    list.size = 0;
    add_castle_moves(&list, board.get());
    ASSERT_EQ(list.size, 1) << fen;
    EXPECT_FALSE(move_is_tactical(list.moves[0], board.get())) << fen;
  }
}

}  // namespace
