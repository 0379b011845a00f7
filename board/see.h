// Static exchange evaluation: the material balance, in centipawns, of the
// capture sequence on one square that a move starts, both sides recapturing
// with their cheapest attacker and stopping when going on would lose. The
// board is only read; nothing is played.
#pragma once

#include "board/board.h"
#include "board/move.h"

// Attackers of one colour, sorted by piece code in decreasing order so that
// the cheapest is last. Fifteen squares hold every attacker an ordinary game
// can produce; a hand-made position with more keeps the fifteen cheapest.
constexpr int alist_capacity = 15;

struct alist_t {
  int size;
  int squares[alist_capacity];
};

struct alists_t {
  alist_t list[2];
};

int see_move(move_t move, const board_t* board);
