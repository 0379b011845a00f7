#include "board/move_legal.h"

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/move_do.h"
#include "board/move_evasion.h"
#include "board/move_gen.h"

bool board_in_check(const board_t* board) {
  int me = board->side_to_move;
  return is_attacked(board, king_square(board, me), colour_opp(me));
}

// ---- Code-shaping helpers -------------------------------------------------
// The functions of this block exist for the generated code alone: each is a
// piece of a function split off to keep a rare path out of its hot one
// (noinline), or a form of one written into its hot callers (always_inline).
// The function each serves says what it means; none changes a result.

// En passant empties two squares of one rank: play it and look. Kept out of
// line (and marked cold) because it is rare, so that the common path of
// pseudo_is_legal needs no undo record and no saved registers.
[[gnu::noinline, gnu::cold]] static bool en_passant_is_legal(move_t move, board_t* board) {
  int me = board->side_to_move;
  undo_record undo;
  move_do(board, move, &undo);
  bool legal = !is_attacked(board, king_square(board, me), colour_opp(me));
  move_undo(board, move, &undo);
  return legal;
}

// A king step's test, out of line so that pseudo_is_legal reaches it by a
// jump and needs no registers saved for the call.
[[gnu::noinline]] static bool king_step_is_safe(const board_t* board, int to, int opp) {
  return !is_attacked(board, to, opp);
}
// ---- End of the code-shaping helpers --------------------------------------

bool pseudo_is_legal(move_t move, board_t* board) {
  if (move_is_en_passant(move)) return en_passant_is_legal(move, board);

  int me = board->side_to_move;
  int king64 = square_to_sq64[king_square(board, me)];
  int from64 = move_from_64(move);

  // Not in check, so no slider sees through the king's square: only the
  // destination matters (castling's passed square was tested when generated).
  if (from64 == king64) return king_step_is_safe(board, move_to(move), colour_opp(me));

  // Any other man is only at risk of being pinned: it is the first man on a
  // ray from the king, and the next one is an enemy slider moving along it.
  int direction = direction_to(king64, from64);
  if (direction < 0) return true;
  bitboard_t ray = ray_bb[direction][king64];
  int opp = colour_opp(me);
  int slider_type = direction_is_diagonal(direction) ? type_bishop : type_rook;
  bitboard_t pinners =
      ray & (board_men(board, slider_type, opp) | board_men(board, type_queen, opp));
  if (pinners == 0) return true;
  bitboard_t occupied = board_occupied(board);
  if (bb_first_on_ray(direction, king64, occupied) != from64) return true;
  // A pinner lies beyond the man, so the walk on from it meets one.
  if (!bb_has_sq64(pinners, bb_first_on_ray(direction, from64, occupied))) return true;
  // Pinned: it may stay on the ray, capturing the pinner included.
  return bb_has_sq64(ray, move_to_64(move));
}

bool board_has_legal_en_passant(board_t* board) {
  if (board->ep_target == square_none) return false;
  list_t list;
  list.size = 0;
  add_ep_captures(&list, board, board->ep_target);
  // The test of pseudo_is_legal plays an en-passant capture and looks at
  // the king, which holds in check as well.
  for (int i = 0; i < list.size; i++) {
    if (pseudo_is_legal(list.moves[i], board)) return true;
  }
  return false;
}

bool move_is_playable(move_t move, const board_t* board) {
  if (move_kind(move) != move_normal) {
    list_t list;
    gen_moves(&list, board);
    return list_contain(&list, move);
  }
  // A normal move carries no promotion piece; such a code was never generated.
  if (move_promote_code(move) != 0) return false;

  int me = board->side_to_move;
  int from = move_from(move);
  int to = move_to(move);
  int piece = board->squares[from];
  if (!piece_is_colour(piece, me) || piece_is_colour(board->squares[to], me)) return false;

  if (piece_is_pawn(piece)) {
    if (promotion_rank[to]) return false;  // a promotion needs its kind bits
    int forward = pawn_step[me];
    int delta = to - from;
    if (board->squares[to] != empty) return delta == forward - 1 || delta == forward + 1;
    if (delta == forward) return true;
    return delta == 2 * forward && square_rank_for(from, me) == rank_2 &&
           board->squares[from + forward] == empty;
  }

  return piece_attacks(board, piece, from, to);
}

void gen_legal_moves(list_t* list, board_t* board) {
  attack_info attack;
  attack_set(&attack, board);
  if (attack.size != 0) {
    gen_legal_evasions(list, board, &attack);
    return;
  }

  // gen_moves with pseudo_is_legal applied on the way, in the same order; the
  // pins are found once for the whole list instead of once per move.
  list->size = 0;
  add_legal_moves(list, board, pinned_men(board, board->side_to_move));
  int special = list->size;
  if (board->ep_target != 0) add_ep_captures(list, board, board->ep_target);
  add_castle_moves(list, board);
  // En passant is played and looked at; castling needs its destination safe.
  int kept = special;
  for (int i = special; i < list->size; i++) {
    if (pseudo_is_legal(list->moves[i], board)) list->moves[kept++] = list->moves[i];
  }
  list->size = kept;
}
