// Piece-square tables: an opening and an endgame value for each of the
// twelve piece kinds on each of the 64 squares, White's point of view (Black's
// entries are negative), computed by rule from small shape tables and weights.
#pragma once

#include <cstdint>

constexpr int stage_opening = 0, stage_endgame = 1;

extern int16_t pst_table[12][64][2];

void pst_init();
void pst_parameter();
