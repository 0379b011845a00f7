// Make and unmake: move_do plays a pseudo-legal move and updates every derived
// field of the board incrementally; move_undo takes it back exactly from the
// undo_record that move_do filled. The null move (a pass) has its own pair.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/hash.h"
#include "board/move.h"
#include "board/piece.h"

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

// The position key that move_do gives the board for a move of the normal
// kind (not castling, a promotion or en passant), worked out without
// playing the move; the move's origin must hold a man. For the other kinds
// the key is only close. That is good enough for what this is for: the
// search starts loading a child's table cluster long before it makes the
// move. Oracle: board->key after move_do
// (MoveKeyAfter.NormalMovesGiveTheKeyOfMoveDo).
inline uint64_t move_key_after(const board_t* board, move_t move) {
  const int from = move_from(move);
  const int to = move_to(move);
  const int piece = board->squares[from];
  const int kind = piece_kind12[piece];
  uint64_t key = board->key ^ hash_turn_key() ^ hash_kind_key(kind, move_from_64(move)) ^
                 hash_kind_key(kind, move_to_64(move));
  const int victim = board->squares[to];
  if (victim != empty) key ^= hash_kind_key(piece_kind12[victim], move_to_64(move));
  if (board->castle_rights != 0) {
    int rights = board->castle_rights & board->castle_keep[move_from_64(move)] &
                 board->castle_keep[move_to_64(move)];
    key ^= castle_key_table[board->castle_rights ^ rights];
  }
  if (board->ep_target != square_none) key ^= hash_ep_key(board->ep_target);
  if (piece_is_pawn(piece) && (to - from == 32 || to - from == -32)) {
    const int enemy_pawn = pawn_of_colour[colour_opp(board->side_to_move)];
    if (board->squares[to - 1] == enemy_pawn || board->squares[to + 1] == enemy_pawn) {
      key ^= hash_ep_key(to);
    }
  }
  return key;
}
