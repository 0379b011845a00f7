// The chances of a win, a draw and a loss for the side to move, from a
// search score and the material on the board, in thousandths (the "wdl"
// part of an info line).
//
// The model was fitted on Vesk's own self-play games (bench/wdl_selfplay.py,
// bench/wdl_fit.py, summary in bench/wdl_data.txt): a logistic curve in a
// power of the score, whose power, midpoint and slope depend on the
// material.
//
// Invariants: win + draw + loss = 1000, each in 0..1000; win never falls and
// loss never rises as the score rises at the same material; a mate score or
// a known win gives the exact outcome (1000 0 0 or 0 0 1000).
#pragma once

#include "board/board.h"

struct wdl_t {
  int win;
  int draw;
  int loss;
};

// Material as the model counts it: pawns 1, knights and bishops 3, rooks 5,
// queens 9, both sides together (78 in the start position).
int wdl_material(const board_t* board);

// The chances for a score of the side to move (centipawns, or a mate or
// known-win score) with this much material.
wdl_t wdl_of_score(int value, int material);
