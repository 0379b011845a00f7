/*
 * Checks the attack tables and the functions for attacks, pins and checks against two kinds of
 * expectation: hand-worked rows, and slower answers rebuilt man by man over random positions. The
 * table tests come first and index by square delta. The later ones set up a board from a FEN or
 * take one from for_random_positions, then compare is_attacked, piece_attackers, piece_attacks and
 * attack_set with naive_attacks, and pinned_men with is_pinned. Squares are numbered sixteen to a
 * rank, so a step up is 16 and a step right is 1.
 */
#include "board/attack.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "board/vector.h"
#include "listed_men.h"
#include "move_fixtures.h"

namespace {

// Shifts a signed delta into array range: -119 (h8 to a1) lands on slot 0, 0 on slot 119 and 119
// on slot 238.
int delta_index(int delta) { return delta + delta_offset; }

TEST(Vector, DistanceByDelta) {
  // This test may run alone or first, so it fills the tables itself before reading them.
  init_tables_once();
  EXPECT_EQ(delta_distance[delta_index(8)], -1);  // no square pair is 8 apart
  EXPECT_EQ(delta_distance[delta_index(-119)], 7);
  EXPECT_EQ(delta_distance[delta_index(0)], 0);
  // 33 is two ranks up and one file right; the distance is the larger of the two, 2.
  EXPECT_EQ(delta_distance[delta_index(33)], 2);
  EXPECT_EQ(delta_distance[delta_index(-15)], 1);
  // 239 slots for 15 x 15 pairs: the 14 slots with index 15 mod 16 stay unused.
  int unused = 0;
  // Files differ by at most 7, so a delta of 8 modulo 16 cannot occur. Delta 8 sits in slot 127,
  // and 127 mod 16 is 15; the same holds for slots 15, 31 and so on up to 223.
  for (int i = 0; i < delta_count; i++) {
    EXPECT_EQ(delta_distance[i] == -1, i % 16 == 15) << i;
    unused += delta_distance[i] == -1;
  }
  EXPECT_EQ(unused, 14);
  EXPECT_EQ(square_distance(a1, h8), 7);
  EXPECT_EQ(square_distance(e1, e8), 7);
}

TEST(Attack, DeltaTables) {
  init_tables_once();
  struct Row {
    int delta;
    int line_step;
    int any_step;
    int attackers;
  };
  // Deltas run from attacker to target, so 17 carries the white pawn's flag and -15 the black
  // pawn's. A long delta gives the single step along its line: 48 is three steps of 16, -119 is
  // seven of -17. A knight's jump has no line step, but its any_step is the jump itself.
  const Row rows[] = {
      {14, 0, 14, knight_flag},
      {48, 16, 16, rook_flag},
      {-119, -17, -17, bishop_flag},
      {17, 17, 17, bishop_flag | white_pawn_flag | king_flag},
      {-15, -15, -15, bishop_flag | black_pawn_flag | king_flag},
      {1, 1, 1, rook_flag | king_flag},
      {-112, -16, -16, rook_flag},
      {2 * 15 + 1, 0, 31, knight_flag},
      {35, 0, 0, 0},
      {0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(delta_line_step[delta_index(r.delta)], r.line_step) << r.delta;
    EXPECT_EQ(delta_any_step[delta_index(r.delta)], r.any_step) << r.delta;
    EXPECT_EQ(delta_attackers[delta_index(r.delta)], r.attackers) << r.delta;
  }
  // This function takes a bare step, not a table index; 14 is a knight's jump, which no slider
  // makes.
  EXPECT_EQ(slider_of_step(15), bishop_flag);
  EXPECT_EQ(slider_of_step(-16), rook_flag);
  EXPECT_EQ(slider_of_step(14), 0);
  EXPECT_EQ(approach_kind[black_queen], 3);
  EXPECT_EQ(approach_kind[white_knight], 0);
  // Kings and pawns have no approach list, so their -1 must not be used as an index into
  // approach_list.
  EXPECT_EQ(approach_kind[white_king], -1);
  EXPECT_EQ(approach_kind[white_pawn], -1);
}

TEST(Attack, KingApproachLists) {
  init_tables_once();
  const int expected_nonempty[approach_kinds] = {44, 125, 81, 177};
  for (int kind = 0; kind < approach_kinds; kind++) {
    int nonempty = 0;
    for (int d = 0; d < delta_count; d++) {
      const int* list = approach_list[kind][d];
      nonempty += list[0] != 0;
      // The third slot stays zero, so a walk that stops at zero ends after two entries at most.
      EXPECT_EQ(list[2], 0);
    }
    EXPECT_EQ(nonempty, expected_nonempty[kind]) << "kind " << kind;
  }
  struct Row {
    int kind;
    int delta;
    int first;
    int second;
  };
  // The entries are moves that leave the man beside the king. With the king 16 away, a rook's move
  // of 1 leaves it 15 away and one of 32 leaves it -16 away, both adjacent. A move of -1 would do
  // as well, but a list holds only two.
  const Row rows[] = {
      {2, 16, 1, 32}, {0, 16, 33, 31}, {3, 32, 16, 17}, {1, 17, 34, 0}, {0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    const int* list = approach_list[r.kind][delta_index(r.delta)];
    EXPECT_EQ(list[0], r.first) << r.kind << " " << r.delta;
    EXPECT_EQ(list[1], r.second) << r.kind << " " << r.delta;
  }
}

TEST(Attack, IsAttackedAgreesWithGeometry) {
  auto start = board_of(start_fen);
  // The pawns on d2 and f2 cover e3, while no white man reaches e4 from the start.
  EXPECT_TRUE(is_attacked(start.get(), square_make(file_e, rank_3), white));
  EXPECT_FALSE(is_attacked(start.get(), square_make(file_e, rank_4), white));
  EXPECT_TRUE(is_attacked(start.get(), square_make(file_f, rank_6), black));

  // A failing ASSERT inside the lambda returns from the lambda only, not from the test body.
  for_random_positions(3, 60, [](board_t* board) {
    for (int i = 0; i < 64; i++) {
      int to = sq64_to_square[i];
      for (int colour = 0; colour < colour_count; colour++) {
        bool expected = false;
        for (int j = 0; j < 64; j++) {
          int from = sq64_to_square[j];
          // The target may hold a man of the attacking colour, so defended squares count as
          // attacked.
          if (piece_is_colour(board->squares[from], colour) && naive_attacks(board, from, to))
            expected = true;
        }
        ASSERT_EQ(is_attacked(board, to, colour), expected)
            << "square " << to << " colour " << colour;

        // Pawns are left out of this set, while the king belongs to it.
        bitboard_t pieces = 0;
        for (int man : listed_pieces(board, colour)) {
          if (naive_attacks(board, man, to)) pieces |= bb_of_square(man);
        }
        ASSERT_EQ(piece_attackers(board, to, colour), pieces)
            << "square " << to << " colour " << colour;
      }
    }
    for (int colour = 0; colour < colour_count; colour++) {
      for (int man : listed_pieces(board, colour)) {
        for (int j = 0; j < 64; j++) {
          int to = sq64_to_square[j];
          if (to == man) continue;
          ASSERT_EQ(piece_attacks(board, board->squares[man], man, to),
                    naive_attacks(board, man, to));
        }
      }
    }
  });
}

TEST(Attack, IsPinned) {
  struct Case {
    const char* fen;
    int square;
    int colour;
    bool pinned;
  };
  // A man is pinned when the first man beyond it, on the line from its king, is an enemy slider
  // that moves along that line. A queen on a4 pins c2 to d1 along the diagonal; a rook there does
  // not. In the last row the queen attacks d5 along the file, but the king on a8 is not on that
  // line.
  const Case cases[] = {
      {"4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1", square_make(file_e, rank_2), white, true},
      {"4b2k/8/8/8/8/8/4B3/4K3 w - - 0 1", square_make(file_e, rank_2), white, false},
      {"7k/8/8/8/8/8/4B3/4K3 w - - 0 1", square_make(file_e, rank_2), white, false},  // edge behind
      {"4r2k/8/8/4N3/8/8/4B3/4K3 w - - 0 1", square_make(file_e, rank_2), white, false},  // two men
      {"4R3/7k/8/8/8/8/4B3/4K3 w - - 0 1", square_make(file_e, rank_2), white, false},  // own rook
      {"7k/8/8/8/q7/8/2N5/3K4 w - - 0 1", square_make(file_c, rank_2), white, true},
      {"7k/8/8/8/r7/8/2N5/3K4 w - - 0 1", square_make(file_c, rank_2), white, false},
      {"k7/8/8/3n4/8/8/8/3QK3 b - - 0 1", square_make(file_d, rank_5), black, false},
  };
  for (const Case& c : cases) {
    auto board = board_of(c.fen);
    EXPECT_EQ(is_pinned(board.get(), c.square, c.colour), c.pinned) << c.fen;
  }
}

TEST(Attack, PinnedMenAreThoseIsPinnedFinds) {
  int pins = 0;
  for_random_positions(4, 60, [&](board_t* board) {
    for (int colour = white; colour <= black; colour++) {
      bitboard_t pinned = pinned_men(board, colour);
      bitboard_t expected = 0;
      // The king is left out because pins are measured from it.
      for (const auto& men : {listed_pieces_but_king(board, colour), listed_pawns(board, colour)}) {
        for (int man : men) {
          if (is_pinned(board, man, colour)) expected |= bb_of_square(man);
        }
      }
      ASSERT_EQ(pinned, expected) << board_picture(board) << "colour " << colour;
      // Adds one for each side that has a pinned man, however many it has; the minimum below keeps
      // the test from passing on positions without pins.
      pins += expected != 0;
    }
  });
  EXPECT_GT(pins, 50);  // the starts are rich in pins
}

TEST(Attack, CheckersRecord) {
  struct Case {
    const char* fen;
    int size;
    int squares[2];
    // Steps lead from the king to the checker: 16 from e1 up to a rook on e8, -17 from e8 down to
    // a bishop on b5. Knights and pawns give 0.
    int steps[2];
  };
  const Case cases[] = {
      {start_fen, 0, {0, 0}, {0, 0}},
      // Knight f3 and rook e8 against the king on e1: pieces in list order, rook before knight.
      {"4r2k/8/8/8/8/5n2/8/4K3 w - - 0 1", 2, {e8, square_make(file_f, rank_3)}, {16, 0}},
      // Pawns first, the one on the higher file before the lower.
      {"7k/8/8/8/8/8/3p1p2/4K3 w - - 0 1",
       2,
       {square_make(file_f, rank_2), square_make(file_d, rank_2)},
       {0, 0}},
      {"4k3/8/8/1B6/8/8/8/4K3 b - - 0 1", 1, {square_make(file_b, rank_5)}, {-17}},
      // A bishop behind a blocker gives no check.
      {"4k3/8/2p5/1B6/8/8/8/4K3 b - - 0 1", 0, {0, 0}, {0, 0}},
      // Three checkers set up by hand: only two are recorded, the record stays in bounds.
      {"4r2k/8/8/8/8/5n2/3p4/4K3 w - - 0 1", 2, {square_make(file_d, rank_2), e8}, {0, 16}},
  };
  for (const Case& c : cases) {
    auto board = board_of(c.fen);
    // Starts uninitialised, so attack_set must itself write every value checked below, the closing
    // zeros included.
    attack_info attack;
    attack_set(&attack, board.get());
    ASSERT_EQ(attack.size, c.size) << c.fen;
    for (int i = 0; i < c.size; i++) {
      EXPECT_EQ(attack.squares[i], c.squares[i]) << c.fen;
      EXPECT_EQ(attack.steps[i], c.steps[i]) << c.fen;
    }
    // A zero follows the last checker in both arrays, so they need room for one entry more than
    // the two checkers recorded.
    EXPECT_EQ(attack.squares[c.size], 0);
    EXPECT_EQ(attack.steps[c.size], 0);
  }
}

TEST(Attack, CheckersMatchGeometryInPlay) {
  for_random_positions(3, 60, [](board_t* board) {
    int me = board->side_to_move;
    int king = king_square(board, me);
    attack_info attack;
    attack_set(&attack, board);
    int checkers = 0;
    for (int j = 0; j < 64; j++) {
      int from = sq64_to_square[j];
      if (piece_is_colour(board->squares[from], colour_opp(me)) && naive_attacks(board, from, king))
        checkers++;
    }
    // The record stops at two checkers, so the counts can agree only where no more than two men
    // give check, as in legal play.
    ASSERT_EQ(attack.size, checkers);
    ASSERT_EQ(attack.size != 0, own_king_attacked(board, me));
    for (int i = 0; i < attack.size; i++) {
      int sq = attack.squares[i];
      ASSERT_TRUE(naive_attacks(board, sq, king));
      int expected_step = piece_is_slider(board->squares[sq]) ? line_step(king, sq) : 0;
      ASSERT_EQ(attack.steps[i], expected_step);
    }
  });
}

}  // namespace
