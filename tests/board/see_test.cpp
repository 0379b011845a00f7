#include "board/see.h"

#include <gtest/gtest.h>

#include "move_fixtures.h"

namespace {

struct SeeCase {
  const char* name;
  const char* fen;
  const char* move;
  int value;
};

const SeeCase see_cases[] = {
    {"undefended queen taken by a pawn", "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 1000},
    {"knight defended by a pawn, taken by a rook", "4k3/8/2p5/3n4/8/8/8/3RK3 w - - 0 1", "d1d5", -175},
    {"same with the other side to move", "4k3/8/2p5/3n4/8/8/8/3RK3 b - - 0 1", "d1d5", -175},
    {"only the king defends, we still attack", "8/8/4k3/3p4/4P3/8/8/3RK3 w - - 0 1", "e4d5", 100},
    {"king takes a defended pawn", "4k3/8/8/8/8/2p5/3p4/4K3 w - - 0 1", "e1d2", 100 - 10000},
    {"en passant, no defender", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
    {"promotion on an empty square", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 900},
    {"promotion to a knight", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", 225},
    {"defended promotion", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 900 - 1000},
    {"rook behind rook joins the exchange", "3rk3/8/8/3n4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 325},
    {"without the second rook", "3rk3/8/8/3n4/8/8/3R4/4K3 w - - 0 1", "d2d5", -175},
    {"rook behind the captured pawn of en passant", "3rk3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100 - 100},
    {"pawn recapture on the last rank promotes", "4k3/8/8/1R6/8/8/p7/1n2K3 w - - 0 1", "b5b1", 325 - 1400},
    {"quiet move onto a guarded square", "4k3/8/2p5/8/8/8/8/3RK3 w - - 0 1", "d1d5", -500},
    {"bishop behind the queen recaptures", "4k3/8/5p2/4n3/3Q4/2B5/8/4K3 w - - 0 1", "d4e5", 325 - (1000 - 100)},
};

TEST(See, WorkedValues) {
  for (const SeeCase& c : see_cases) {
    auto board = board_of(c.fen);
    move_t move = move_parse(c.move, board.get());
    ASSERT_NE(move, no_move) << c.name;
    EXPECT_EQ(see_move(move, board.get()), c.value) << c.name;
  }
}

// Sixteen white men bear on e5 once the rook behind d5 is counted: one more
// than a list holds. The most valuable (the king) is left out, and the
// exchange Rxe5 Nxe5 Pxe5 still comes out right.
TEST(See, MoreAttackersThanTheListHolds) {
  auto board = board_of("k7/3N1n2/2NBQBN1/2RRqR2/2NPKPN1/3N1N2/8/8 w - - 0 1");
  int attackers = 0;
  for (int i = 0; i < 64; i++) {
    int sq = sq64_to_square[i];
    if (piece_is_colour(board->squares[sq], white) && sq != square_make(file_c, rank_5)) {
      attackers += piece_attacks(board.get(), board->squares[sq], sq, square_make(file_e, rank_5));
    }
  }
  ASSERT_EQ(attackers, 15);  // plus the rook on c5 behind d5
  EXPECT_EQ(see_move(move_parse("d5e5", board.get()), board.get()), 1000 - (500 - 325));
  EXPECT_EQ(see_move(move_parse("d4e5", board.get()), board.get()), 1000);
}

}  // namespace
