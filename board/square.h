// Squares of the 16x16 board: a1 = 68 .. h8 = 187, one rank up is +16, one
// file right is +1, with a four-square border of off-board markers.
#pragma once

#include <cstdint>

constexpr int square_none = 0;
constexpr int square_count = 256;
constexpr int delta_offset = 119;  // delta-indexed tables: delta + 119
constexpr int delta_count = 239;

constexpr int file_a = 4, file_b = 5, file_c = 6, file_d = 7;
constexpr int file_e = 8, file_f = 9, file_g = 10, file_h = 11;
constexpr int rank_1 = 4, rank_2 = 5, rank_3 = 6, rank_4 = 7;
constexpr int rank_5 = 8, rank_6 = 9, rank_7 = 10, rank_8 = 11;

constexpr int square_make(int file, int rank) { return (rank << 4) | file; }
constexpr int square_file(int square) { return square & 15; }
constexpr int square_rank(int square) { return square >> 4; }
constexpr bool square_is_ok(int square) { return ((square - 0x44) & ~0x77) == 0; }

// Rank as seen from the colour's own side (rank_1 is the colour's first rank).
constexpr int square_rank_for(int square, int colour) {
  return colour == 0 ? square_rank(square) : (rank_1 + rank_8) - square_rank(square);
}

constexpr int a1 = 68, b1 = 69, c1 = 70, d1 = 71, e1 = 72, f1 = 73, g1 = 74, h1 = 75;
constexpr int a8 = 180, b8 = 181, c8 = 182, d8 = 183, e8 = 184, f8 = 185, g8 = 186, h8 = 187;

extern const int sq64_to_square[64];
extern int square_to_sq64[square_count];
extern uint8_t promotion_rank[square_count];

void square_init();

int file_from_char(int c);
int rank_from_char(int c);
inline int file_to_char(int file) { return 'a' + (file - file_a); }
inline int rank_to_char(int rank) { return '1' + (rank - rank_1); }
