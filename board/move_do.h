// Make and unmake: move_do plays a pseudo-legal move and updates every derived
// field of the board incrementally; move_undo takes it back exactly from the
// undo_record that move_do filled. The null move (a pass) has its own pair.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/move.h"

// The saved fields come first, in the order of the board's fields and with
// the same gaps, so that saving and restoring them are each one block copy
// (move_do.cpp asserts the layout).
struct undo_record {
  int saved_side;
  int saved_castle;
  int saved_ep;
  int saved_clock;
  int saved_tactical_to;
  int saved_last_mover;
  int saved_pst_opening;
  int saved_pst_endgame;
  uint64_t saved_key;
  uint64_t saved_pawn_key;
  uint64_t saved_material_key;
  bool captured;
  int captured_square;
  int captured_piece;
  int captured_index;    // index in its colour's piece or pawn list before removal
  int promo_pawn_index;  // index of the promoting pawn in its pawn list
};

struct null_undo_record {
  int saved_side;
  int saved_ep;
  int saved_clock;
  int saved_tactical_to;
  int saved_last_mover;
  uint64_t saved_key;
};

// After every move castle_rights &= castle_keep[from] & castle_keep[to] (of
// the board, by 64-square index): a right goes when its king or rook leaves
// its first square or the rook is taken there.
void move_do(board_t* board, move_t move, undo_record* undo);
void move_undo(board_t* board, move_t move, const undo_record* undo);
void null_move_do(board_t* board, null_undo_record* undo);
void null_move_undo(board_t* board, const null_undo_record* undo);
