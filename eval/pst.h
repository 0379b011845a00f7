// Piece-square tables: an opening and an endgame value for each of the
// twelve piece kinds on each of the 64 squares, White's point of view (Black's
// entries are negative), computed by rule from small shape tables and three
// weights read from the options "Pawn Structure", "Piece Square Activity" and
// "King Safety".
#pragma once

#include <cstdint>

// The two values of a score pair, as the tables and the evaluation's
// breakdown index them: the value with all pieces on and the value in the
// ending, blended by the game phase.
constexpr int score_opening = 0, score_endgame = 1;

// A 64-square index XOR this is the square mirrored across the middle of the
// board (ranks reversed, files kept): where Black reads White's tables.
constexpr int sq64_mirror_ranks = 56;

extern int16_t pst_table[12][64][2];

// Weights in 1/256 units, set by pst_parameter.
extern int pst_pawn_weight;
extern int pst_piece_weight;
extern int pst_king_weight;

void pst_parameter();
void pst_init();  // pst_parameter, then rebuilds every table
