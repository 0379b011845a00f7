// Position keys. `key` identifies the whole position and is bit-for-bit the
// opening-book key; `pawn_key` covers the pawns only; `material_key` only the
// number of men of each kind. All are XOR sums of random_table entries, so
// make/unmake updates them one term at a time.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/random.h"

// castle_key_table[r] is the XOR of the entries of the rights bits set in r.
extern uint64_t castle_key_table[16];

void hash_init();

uint64_t hash_key(const board_t* board);
uint64_t hash_pawn_key(const board_t* board);
uint64_t hash_material_key(const board_t* board);

// The book orders kinds black before white, hence the XOR 1.
inline uint64_t hash_kind_key(int kind, int sq64) {
  return random_table[random_piece + 64 * (kind ^ 1) + sq64];
}
inline uint64_t hash_piece_key(int piece, int square) {
  return hash_kind_key(piece_kind12[piece], square_to_sq64[square]);
}
// The i-th man (from 0) of a 12-kind index in the material key.
inline uint64_t hash_material_term(int kind, int i) { return random_table[16 * kind + i]; }
inline uint64_t hash_ep_key(int square) {
  return random_table[random_ep + square_file(square) - file_a];
}
inline uint64_t hash_turn_key() { return random_table[random_turn]; }
