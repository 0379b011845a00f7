/*
 * Computes the three keys from scratch, from a record whose square sets, kind counts and game
 * state are already filled in. hash_init must run before hash_key, which reads the castling table
 * it builds.
 */
#include "board/hash.h"

uint64_t castle_key_table[16];

void hash_init() {
  for (int rights = 0; rights < 16; rights++) {
    uint64_t key = 0;
    for (int bit = 0; bit < 4; bit++) {
      // Rights 5 (bits 0 and 2) combine two entries; no rights give 0.
      if (rights & (1 << bit)) key ^= random_table[random_castle + bit];
    }
    castle_key_table[rights] = key;
  }
}

uint64_t hash_key(const board_t* board) {
  uint64_t key = 0;
  for (int colour = white; colour <= black; colour++) {
    for (bitboard_t men = board->colour_bb[colour]; men != 0; men = bb_without_lowest(men)) {
      int square = sq64_to_square[bb_lowest(men)];
      key ^= hash_piece_key(board->squares[square], square);
    }
  }
  key ^= castle_key_table[board->castle_rights];
  // The target is only set when a pawn can take en passant, which is exactly
  // when the book format includes the file.
  if (board->ep_target != square_none) key ^= hash_ep_key(board->ep_target);
  if (board->side_to_move == white) key ^= hash_turn_key();
  return key;
}

// Uses the same terms as hash_key, so one pawn's term updates both keys.
uint64_t hash_pawn_key(const board_t* board) {
  uint64_t key = 0;
  for (int colour = white; colour <= black; colour++) {
    for (bitboard_t men = board_men(board, type_pawn, colour); men != 0;
         men = bb_without_lowest(men)) {
      int square = sq64_to_square[bb_lowest(men)];
      key ^= hash_piece_key(board->squares[square], square);
    }
  }
  return key;
}

uint64_t hash_material_key(const board_t* board) {
  uint64_t key = 0;
  for (int kind = 0; kind < kind_count_12; kind++) {
    // A term per man, since equal terms would cancel in pairs: going from 2 men to 1 removes term
    // 1 alone.
    for (int i = 0; i < board->kind_count[kind]; i++) key ^= hash_material_term(kind, i);
  }
  return key;
}
