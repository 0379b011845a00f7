/*
 * Inverts the constant 64-square table and flags the end ranks; square_init must run before either
 * table is read, as both start zeroed.
 */
#include "board/square.h"

// 64-square index (a1 = 0 .. h8 = 63) to board square, one rank per line.
const int sq64_to_square[64] = {
    68,  69,  70,  71,  72,  73,  74,  75,   // rank 1
    84,  85,  86,  87,  88,  89,  90,  91,   // rank 2
    100, 101, 102, 103, 104, 105, 106, 107,  // rank 3
    116, 117, 118, 119, 120, 121, 122, 123,  // rank 4
    132, 133, 134, 135, 136, 137, 138, 139,  // rank 5
    148, 149, 150, 151, 152, 153, 154, 155,  // rank 6
    164, 165, 166, 167, 168, 169, 170, 171,  // rank 7
    180, 181, 182, 183, 184, 185, 186, 187,  // rank 8
};

int square_to_sq64[square_count];
uint8_t promotion_rank[square_count];

void square_init() {
  for (int square = 0; square < square_count; square++) {
    // -1 marks the border, since 0 is a1's index.
    square_to_sq64[square] = -1;
    promotion_rank[square] = 0;
  }
  for (int i = 0; i < 64; i++) {
    int square = sq64_to_square[i];
    square_to_sq64[square] = i;
    if (square_rank(square) == rank_1 || square_rank(square) == rank_8) promotion_rank[square] = 1;
  }
}

// 'c' gives 99 - 97 + 4 = 6; characters outside 'a' to 'h' give values outside 4 to 11.
int file_from_char(int c) { return c - 'a' + file_a; }
int rank_from_char(int c) { return c - '1' + rank_1; }
