// The constant table of 781 random 64-bit numbers that every position key is
// an XOR sum of: piece-on-square entries, castling rights, en-passant files
// and the side to move (see hash.h for how they combine).
#pragma once

#include <cstdint>

constexpr int random_table_size = 781;

constexpr int random_piece = 0;     // 64 x (kind12 ^ 1) + sq64
constexpr int random_castle = 768;  // one entry per castling-rights bit
constexpr int random_ep = 772;      // + file (a = 0 .. h = 7)
constexpr int random_turn = 780;    // included when White is to move

extern const uint64_t random_table[random_table_size];
