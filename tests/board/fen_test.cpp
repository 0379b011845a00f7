#include "board/fen.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "board_tables.h"

namespace {

class Fen : public testing::Test {
 protected:
  void SetUp() override {
    init_tables_once();
    // The threadsafe style starts the test program anew for a death test, so the child runs SetUp
    // again and has its tables filled before the fatal call.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  std::unique_ptr<board_t> board = std::make_unique<board_t>();
};

int sq(const char* name) { return square_make(file_from_char(name[0]), rank_from_char(name[1])); }

TEST_F(Fen, StartPosition) {
  board_from_fen(board.get(), start_fen);
  EXPECT_EQ(board->side_to_move, white);
  EXPECT_EQ(board->castle_rights, 15);
  EXPECT_EQ(board->ep_target, 0);
  EXPECT_EQ(board->halfmove_clock, 0);
  EXPECT_EQ(board->stack_size, 0);
  EXPECT_EQ(board->total_pieces, 32);

  // King, queen, rooks, bishops, knights; each type in a1..h8 scan order.
  const char* white_pieces[] = {"e1", "d1", "a1", "h1", "c1", "f1", "b1", "g1"};
  const char* black_pieces[] = {"e8", "d8", "a8", "h8", "c8", "f8", "b8", "g8"};
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(board->piece_list[white][i], sq(white_pieces[i])) << i;
    EXPECT_EQ(board->piece_list[black][i], sq(black_pieces[i])) << i;
    EXPECT_EQ(board->pawn_list[white][i], square_make(file_a + i, rank_2));
    EXPECT_EQ(board->pawn_list[black][i], square_make(file_a + i, rank_7));
  }
  for (int colour = white; colour <= black; colour++) {
    EXPECT_EQ(board->piece_live[colour], 0xffu);
    EXPECT_EQ(board->pawn_live[colour], 0xffu);
    EXPECT_EQ(board->piece_slots[colour], 8);
    EXPECT_EQ(board->piece_count[colour], 8);
    EXPECT_EQ(board->pawn_count[colour], 8);
    EXPECT_EQ(board->material_sum[colour], 8 * 100 + 2 * 325 + 2 * 325 + 2 * 500 + 1000);
    for (int file = file_a; file <= file_h; file++) {
      EXPECT_EQ(board->pawn_ranks[colour][file], 2) << "each side's pawns stand on its second rank";
    }
    EXPECT_EQ(board->pawn_ranks[colour][0], 0);
  }
  const int kinds[kind_count_12] = {8, 8, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1};
  for (int kind = 0; kind < kind_count_12; kind++) EXPECT_EQ(board->kind_count[kind], kinds[kind]);

  for (int square = 0; square < square_count; square++) {
    int piece = board->squares[square];
    if (!square_is_ok(square)) {
      EXPECT_EQ(piece, edge);
      EXPECT_EQ(board->list_index[square], -1);
    } else if (piece == empty) {
      EXPECT_EQ(board->list_index[square], -1);
    } else {
      int colour = piece_colour(piece);
      const int* list = piece_is_pawn(piece) ? board->pawn_list[colour] : board->piece_list[colour];
      EXPECT_EQ(list[board->list_index[square]], square);
    }
  }
}

// White's men must come out by type, king first, and not in square order; the two queens then keep
// scan order, d1 before g1. Black's a8, c8 and e8 come out fully reversed for the same reason.
TEST_F(Fen, ListsOrderedByTypeThenScanOrder) {
  board_from_fen(board.get(), "n1b1k3/8/8/8/8/8/8/NR1QK1QB w - - 0 1");
  const char* expected[] = {"e1", "d1", "g1", "b1", "h1", "a1"};
  for (int i = 0; i < 6; i++) EXPECT_EQ(board->piece_list[white][i], sq(expected[i])) << i;
  EXPECT_EQ(board->piece_list[white][6], 0);
  EXPECT_EQ(board->piece_list[black][0], sq("e8"));
  EXPECT_EQ(board->piece_list[black][1], sq("c8"));
  EXPECT_EQ(board->piece_list[black][2], sq("a8"));
}

struct FieldCase {
  const char* fen;
  // A bit set: K is 1, Q is 2, k is 4 and q is 8, so Kk gives 5 and Qq gives 10.
  int castle_rights;
  const char* ep_target;  // nullptr: none
  int halfmove_clock;
};

// A right survives only with king and rook both at home: with the a1 rook on b1, KQkq becomes 15 -
// 2 = 13, and with the king on f1 both white rights go, leaving 12. Target e3 likewise needs an
// empty e3, a white pawn on e4 and a black pawn on d4 or f4.
TEST_F(Fen, GameStateFields) {
  const FieldCase cases[] = {
      // The h1 rook is missing: its letter is accepted and ignored.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1", 14, nullptr, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kk - 0 1", 5, nullptr, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qq - 0 1", 10, nullptr, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w  - 5 1", 0, nullptr, 5},  // empty castling field
      {"r3k2r/8/8/8/8/8/8/1R2K2R b KQkq - 0 1", 13, nullptr, 0},
      {"r3k2r/8/8/8/8/8/8/R4K1R b KQkq - 0 1", 12, nullptr, 0},
      // En passant: kept only when a pawn of the side to move can take.
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", 0, "e3", 0},
      {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1", 0, "e3", 0},
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", 0, nullptr, 0},
      {"4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1", 0, nullptr, 0},
      {"4k3/8/8/8/3pP3/4N3/8/4K3 b - e3 0 1", 0, nullptr, 0},
      {"4k3/8/8/8/2p1P3/8/8/4K3 b - e3 0 1", 0, nullptr, 0},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 0, "d6", 0},
      {"4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1", 0, "a6", 0},
      {"4k3/8/8/Pp6/8/8/8/4K3 w - a6 0 1", 0, nullptr, 0},
      // Halfmove clock: optional, read only after a space.
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0, nullptr, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - ", 0, nullptr, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - -7", 0, nullptr, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 37 80", 0, nullptr, 37},
      {"4k3/8/8/8/8/8/8/4K3 w - - 37x", 0, nullptr, 37},
  };
  for (const FieldCase& c : cases) {
    board_from_fen(board.get(), c.fen);
    EXPECT_EQ(board->castle_rights, c.castle_rights) << c.fen;
    EXPECT_EQ(board->ep_target, c.ep_target ? sq(c.ep_target) : 0) << c.fen;
    EXPECT_EQ(board->halfmove_clock, c.halfmove_clock) << c.fen;
    EXPECT_EQ(board->stack_size, c.halfmove_clock) << c.fen;
  }
}

TEST_F(Fen, ClockFillsTheStackWithZeroKeys) {
  board_from_fen(board.get(), "4k3/8/8/8/8/8/8/4K3 w - - 37 80");
  EXPECT_EQ(board->stack_size, 37);
  for (int i = 0; i < 37; i++) EXPECT_EQ(board->key_stack[i], 0u) << i;
  EXPECT_FALSE(board_repeats(board.get()));
}

// The run of nines does not fit in 64 bits, so the limit has to hold while the digits are being
// read, not after the whole number is built.
TEST_F(Fen, HugeClockIsClampedInsideTheStack) {
  const char* texts[] = {
      "4k3/8/8/8/8/8/8/4K3 w - - 4096 1",
      "4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999999999 1",
  };
  for (const char* text : texts) {
    board_from_fen(board.get(), text);
    EXPECT_EQ(board->halfmove_clock, halfmove_clock_max) << text;
    EXPECT_EQ(board->stack_size, halfmove_clock_max) << text;
    EXPECT_LT(board->stack_size, key_stack_size);
  }
  board_from_fen(board.get(), "4k3/8/8/8/8/8/8/4K3 w - - 1024 1");
  EXPECT_EQ(board->halfmove_clock, 1024);
}

struct BadCase {
  const char* fen;
  // Counted from 0. A text that ends too early is reported at its end: rnbqkbnr/pppp has 13
  // characters, so 13. A digit running past file h is reported at the digit itself: for ppp6 in
  // the second row that is 9 + 3 = 12.
  int pos;
};

TEST_F(Fen, MalformedTextEndsTheProgramAtTheBadCharacter) {
  const BadCase cases[] = {
      {"", 0},
      {"rnbqkbnr/pppp", 13},  // text ends in the placement
      {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       17},  // ninth letter where '/' must be
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 18},
      {"rnbqkbnr/pppppppp/08/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 18},
      {"rnbqkbnr/ppp6/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 12},  // run past file h
      {"rnbqkbnx/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 7},
      {"rnbqkbnr pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq - 0 1",
       43},  // rank 1 must end with a space
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 43},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", 44},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR wKQkq - 0 1", 45},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 50},  // ends after the castling field
      {"r3k2r/8/8/8/8/8/8/R3K2R w kK - 0 1", 27},                  // letters out of order
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkqK - 0 1", 30},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq ", 51},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i6 0 1", 51},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1",
       52},  // White to move needs rank 6
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e6 0 1", 52},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e", 52},
  };
  for (const BadCase& c : cases) {
    std::string message =
        "^board_from_fen\\(\\): bad FEN \\(pos=" + std::to_string(c.pos) + "\\)\n$";
    EXPECT_EXIT(board_from_fen(board.get(), c.fen), testing::ExitedWithCode(1), message) << c.fen;
  }
}

TEST_F(Fen, IllegalPositionsEndTheProgram) {
  const char* cases[] = {
      "8/8/8/8/8/8/8/4K3 w - - 0 1",                // no black king
      "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",             // two white kings
      "4k2P/8/8/8/8/8/8/4K3 w - - 0 1",             // pawn on rank 8
      "4k3/8/8/8/8/8/8/4K2p b - - 0 1",             // pawn on rank 1
      "4k3/8/8/8/8/8/PPPPPPPP/P3K3 w - - 0 1",      // nine pawns
      "QQQQQQQQ/QQQQQQQQ/8/8/8/8/8/K6k b - - 0 1",  // seventeen pieces
      "QQQQQQQQ/QQQQQQQK/P7/8/8/8/8/7k b - - 0 1",  // seventeen men
      "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",            // side not to move in check
      "4k3/8/8/8/8/3n4/8/4K3 b - - 0 1",
  };
  for (const char* fen : cases) {
    EXPECT_EXIT(board_from_fen(board.get(), fen), testing::ExitedWithCode(1),
                "^board_init_list\\(\\): illegal position\n$")
        << fen;
  }
}

TEST_F(Fen, InvalidPieceCodeIsIllegal) {
  board_from_fen(board.get(), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  for (int code : {3, edge, 99, -5, 1000}) {
    board->squares[sq("d4")] = code;
    EXPECT_EXIT(board_init_list(board.get()), testing::ExitedWithCode(1),
                "^board_init_list\\(\\): illegal position\n$")
        << code;
  }
}

TEST_F(Fen, SideToMoveMayBeInCheck) {
  // The same placement with White to move is refused above, because then the king in check belongs
  // to the side that has just moved.
  board_from_fen(board.get(), "4k3/8/8/8/8/8/4R3/4K3 b - - 0 1");
  EXPECT_EQ(board->side_to_move, black);
}

// Ten bishops of one colour (eight promoted pawns and the two of the start)
// is a legal count: the position is set up and nothing is written to
// standard output, where a chess interface expects protocol lines only.
TEST_F(Fen, TenBishopsOfOneColourAreAcceptedWithoutOutput) {
  struct Case {
    const char* fen;
    int kind;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/BBBBBBBB/BBK5 w - - 0 1", kind_white_bishop},
      {"BBBBBBBB/BB6/8/8/8/8/8/K6k b - - 0 1", kind_white_bishop},
      {"bbk5/bbbbbbbb/8/8/8/8/8/4K3 b - - 0 1", kind_black_bishop},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    board_from_fen(board.get(), c.fen);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.fen;
    EXPECT_EQ(board->kind_count[c.kind], 10) << c.fen;
  }
}

// Chess960 castling fields: each right held with the rook it names (by its
// index: White h side, White a side, Black h side, Black a side; "-" for a
// right not held).
TEST_F(Fen, Chess960CastlingFieldNamesTheRooks) {
  struct Case {
    const char* fen;
    const char* rooks[castle_right_count];
  };
  const Case cases[] = {
      // Shredder-FEN: every rook by its file.
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", {"h1", "f1", "h8", "f8"}},
      {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1", {"c1", "a1", "c8", "a8"}},
      // X-FEN: K and Q the outermost rooks, in any order, mixed with files.
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", {"h1", "f1", "h8", "f8"}},
      {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w qkQK - 0 1", {"c1", "a1", "c8", "a8"}},
      {"1r2k1rr/8/8/8/8/8/8/RR2K1R1 w KQgb - 0 1", {"g1", "a1", "g8", "b8"}},
      {"1r2k1rr/8/8/8/8/8/8/RR2K1R1 w BGhk - 0 1", {"g1", "b1", "h8", "-"}},
      // The double form: the back ranks differ.
      {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFca - 0 1", {"h1", "f1", "c8", "a8"}},
      // The standard start reads the same either way.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", {"h1", "a1", "h8", "a8"}},
      {start_fen, {"h1", "a1", "h8", "a8"}},
      // A letter whose rook is not on its side of the king, or not there at
      // all, or whose king is off its first rank, grants nothing.
      {"4k3/8/8/8/8/8/8/2R1K3 w HC - 0 1", {"-", "c1", "-", "-"}},
      {"4k3/8/8/8/8/8/8/4KR2 w EQK - 0 1", {"f1", "-", "-", "-"}},
      {"r3k2r/8/8/8/8/8/4K3/R6R w HAha - 0 1", {"-", "-", "h8", "a8"}},
      {"r7/4k3/8/8/8/8/8/R3K3 w Aa - 0 1", {"-", "a1", "-", "-"}},
      // A second letter for a right already held changes nothing.
      {"4k3/8/8/8/8/8/8/4KRR1 w KF - 0 1", {"g1", "-", "-", "-"}},
  };
  for (const Case& c : cases) {
    board_from_fen(board.get(), c.fen, true);
    EXPECT_TRUE(board->chess960) << c.fen;
    int rights = 0;
    for (int index = 0; index < castle_right_count; index++) {
      bool held = c.rooks[index][0] != '-';
      if (held) rights |= 1 << index;
      EXPECT_EQ(board->castle_rook[index], held ? sq(c.rooks[index]) : square_none)
          << c.fen << " right " << index;
    }
    EXPECT_EQ(board->castle_rights, rights) << c.fen;
  }
}

// A standard FEN read by either rules gives the same position: rights,
// rooks and keys; only the rules flag differs. (Where the h1 rook is missing
// but another stands between it and the king, K names that one by Chess960
// rules.)
TEST_F(Fen, StandardFenReadsTheSameByChess960Rules) {
  auto other = std::make_unique<board_t>();
  for (const char* fen :
       {start_fen, "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1"}) {
    board_from_fen(board.get(), fen);
    board_from_fen(other.get(), fen, true);
    EXPECT_FALSE(board->chess960);
    EXPECT_EQ(board->castle_rights, other->castle_rights) << fen;
    EXPECT_EQ(board->key, other->key) << fen;
    for (int index = 0; index < castle_right_count; index++) {
      EXPECT_EQ(board->castle_rook[index], other->castle_rook[index]) << fen;
      EXPECT_EQ(board->castle_empty[index], other->castle_empty[index]) << fen;
    }
  }
}

// By the standard rules a Chess960 castling field is as malformed as ever.
TEST_F(Fen, Chess960FieldIsBadByStandardRules) {
  const BadCase cases[] = {
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", 46},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqA - 0 1", 50},
  };
  for (const BadCase& c : cases) {
    std::string message =
        "^board_from_fen\\(\\): bad FEN \\(pos=" + std::to_string(c.pos) + "\\)\n$";
    EXPECT_EXIT(board_from_fen(board.get(), c.fen), testing::ExitedWithCode(1), message) << c.fen;
  }
  // By Chess960 rules the letters after the field must still end in a space.
  EXPECT_EXIT(board_from_fen(board.get(),
                             "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf1 - 0 1", true),
              testing::ExitedWithCode(1), "^board_from_fen\\(\\): bad FEN \\(pos=50\\)\n$");
}

// What castling needs is worked out from the squares once: for the standard
// start the squares to be empty and the king's path, and the rights kept
// after a move from or to each square (13 on a1, 12 on e1, 14 on h1, 7 on
// a8, 3 on e8, 11 on h8, all four elsewhere).
TEST_F(Fen, CastlingSetUpOfTheStandardStart) {
  board_from_fen(board.get(), start_fen);
  auto squares = [](std::initializer_list<const char*> names) {
    bitboard_t set = 0;
    for (const char* name : names) set |= bb_of_square(sq(name));
    return set;
  };
  EXPECT_EQ(board->castle_empty[0], squares({"f1", "g1"}));
  EXPECT_EQ(board->castle_empty[1], squares({"b1", "c1", "d1"}));
  EXPECT_EQ(board->castle_empty[2], squares({"f8", "g8"}));
  EXPECT_EQ(board->castle_empty[3], squares({"b8", "c8", "d8"}));
  EXPECT_EQ(board->castle_king_path[0], squares({"e1", "f1", "g1"}));
  EXPECT_EQ(board->castle_king_path[3], squares({"c8", "d8", "e8"}));
  for (int sq64 = 0; sq64 < 64; sq64++) {
    int square = sq64_to_square[sq64];
    int keep = square == sq("a1")   ? 13
               : square == sq("e1") ? 12
               : square == sq("h1") ? 14
               : square == sq("a8") ? 7
               : square == sq("e8") ? 3
               : square == sq("h8") ? 11
                                    : 15;
    EXPECT_EQ(board->castle_keep[sq64], keep) << sq64;
  }
  // A Chess960 start: the king on b1 between rooks on a1 and c1, castling
  // h side onto g1 with the rook onto f1.
  board_from_fen(board.get(), "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1", true);
  EXPECT_EQ(board->castle_empty[0], squares({"d1", "e1", "f1", "g1"}));
  EXPECT_EQ(board->castle_king_path[0], squares({"b1", "c1", "d1", "e1", "f1", "g1"}));
  // The a side needs c1 empty, where the h-side rook stands.
  EXPECT_EQ(board->castle_empty[1], squares({"c1", "d1"}));
  EXPECT_EQ(board->castle_keep[square_to_sq64[sq("b1")]], 12);
  EXPECT_EQ(board->castle_keep[square_to_sq64[sq("c1")]], 14);
  EXPECT_EQ(board->castle_keep[square_to_sq64[sq("a1")]], 13);
}

TEST_F(Fen, SameTextGivesIdenticalRecords) {
  auto other = std::make_unique<board_t>();
  board_from_fen(other.get(), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  board_from_fen(other.get(), start_fen);
  board_from_fen(board.get(), start_fen);
  // The comparison takes in all bytes, unused list slots and stack entries included. The other
  // board held a castling position first, so whatever a reload fails to reset makes the records
  // differ.
  EXPECT_EQ(memcmp(board.get(), other.get(), sizeof(board_t)), 0);
}

}  // namespace

namespace {

// A FEN written from a board reads back as the same board, and is the text
// it was read from when that text was already in the writer's form (rights
// that hold, an en-passant square where the capture is possible).
TEST_F(Fen, WrittenTextReadsBackAsTheSameBoard) {
  const char* const texts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 12 40",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "8/8/8/8/4Pp2/8/8/4K2k b - e3 0 77",
      "7k/P7/8/8/8/8/8/K7 w - - 99 120",
  };
  for (const char* text : texts) {
    board_from_fen(board.get(), text);
    char written[fen_size];
    board_to_fen(board.get(), fen_fullmove(text), written);
    EXPECT_STREQ(written, text);
    auto again = std::make_unique<board_t>();
    board_from_fen(again.get(), written);
    EXPECT_EQ(again->key, board->key) << text;
  }
  // What the reader drops, the writer does not bring back: a right whose
  // rook has gone, an en-passant square no pawn can take on.
  board_from_fen(board.get(), "4k3/8/8/8/3P4/8/8/4K2R b Kq d3 0 9");
  char written[fen_size];
  board_to_fen(board.get(), 9, written);
  EXPECT_STREQ(written, "4k3/8/8/8/3P4/8/8/4K2R b K - 0 9");
}

TEST(FenFullmove, SixthFieldOrOne) {
  struct Case {
    const char* fen;
    int fullmove;
  };
  const Case cases[] = {
      {"8/8/8/8/8/8/8/K6k w - - 0 37", 37},
      {"8/8/8/8/8/8/8/K6k w - - 0", 1},
      {"8/8/8/8/8/8/8/K6k w - -", 1},
      {"8/8/8/8/8/8/8/K6k w - - 3 0", 1},
      {"8/8/8/8/8/8/8/K6k w - - 3 x", 1},
      {"8/8/8/8/8/8/8/K6k  w  -  -  3  12", 12},
      {"8/8/8/8/8/8/8/K6k w - - 0 99999999999999", 1000000},
  };
  for (const Case& c : cases) EXPECT_EQ(fen_fullmove(c.fen), c.fullmove) << c.fen;
}

}  // namespace
