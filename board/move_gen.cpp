#include "board/move_gen.h"

#include "board/attack.h"
#include "board/move_evasion.h"
#include "board/move_legal.h"

namespace {

// Rank of a pawn square as seen from its own side.
bool on_second_rank(int square, int colour) { return square_rank_for(square, colour) == rank_2; }
bool on_seventh_rank(int square, int colour) { return square_rank_for(square, colour) == rank_7; }

}  // namespace

void add_promotions(list_t* list, int from, int to) {
  list_add(list, move_make_flags(from, to, promote_queen));
  list_add(list, move_make_flags(from, to, promote_knight));
  list_add(list, move_make_flags(from, to, promote_rook));
  list_add(list, move_make_flags(from, to, promote_bishop));
}

void add_pawn_move(list_t* list, int from, int to) {
  if (promotion_rank[to]) {
    add_promotions(list, from, to);
  } else {
    list_add(list, move_make(from, to));
  }
}

void add_moves(list_t* list, const board_t* board) {
  int me = board->side_to_move;
  int opp_flag = colour_flag(colour_opp(me));
  const int* squares = board->squares;

  for (const int* p = board->piece_list[me]; *p != 0; p++) {
    int from = *p;
    int piece = squares[from];
    const int* steps = piece_steps[piece];
    if (piece_is_slider(piece)) {
      for (int i = 0; steps[i] != 0; i++) {
        int to = from + steps[i];
        for (; squares[to] == empty; to += steps[i]) list_add(list, move_make(from, to));
        if (squares[to] & opp_flag) list_add(list, move_make(from, to));
      }
    } else {
      for (int i = 0; steps[i] != 0; i++) {
        int to = from + steps[i];
        if (squares[to] == empty || (squares[to] & opp_flag)) list_add(list, move_make(from, to));
      }
    }
  }

  int forward = pawn_step[me];
  for (const int* p = board->pawn_list[me]; *p != 0; p++) {
    int from = *p;
    int to = from + forward;
    if (squares[to - 1] & opp_flag) add_pawn_move(list, from, to - 1);
    if (squares[to + 1] & opp_flag) add_pawn_move(list, from, to + 1);
    if (squares[to] == empty) {
      add_pawn_move(list, from, to);
      if (on_second_rank(from, me) && squares[to + forward] == empty) {
        list_add(list, move_make(from, to + forward));
      }
    }
  }
}

void add_captures(list_t* list, const board_t* board) {
  int me = board->side_to_move;
  int opp_flag = colour_flag(colour_opp(me));
  const int* squares = board->squares;

  for (const int* p = board->piece_list[me]; *p != 0; p++) {
    int from = *p;
    int piece = squares[from];
    const int* steps = piece_steps[piece];
    bool slider = piece_is_slider(piece);
    for (int i = 0; steps[i] != 0; i++) {
      int to = from + steps[i];
      if (slider) {
        while (squares[to] == empty) to += steps[i];
      }
      if (squares[to] & opp_flag) list_add(list, move_make(from, to));
    }
  }

  int forward = pawn_step[me];
  for (const int* p = board->pawn_list[me]; *p != 0; p++) {
    int from = *p;
    int to = from + forward;
    if (squares[to - 1] & opp_flag) add_pawn_move(list, from, to - 1);
    if (squares[to + 1] & opp_flag) add_pawn_move(list, from, to + 1);
    if (on_seventh_rank(from, me) && squares[to] == empty) add_promotions(list, from, to);
  }
}

void add_quiet_moves(list_t* list, const board_t* board) {
  int me = board->side_to_move;
  const int* squares = board->squares;

  for (const int* p = board->piece_list[me]; *p != 0; p++) {
    int from = *p;
    int piece = squares[from];
    const int* steps = piece_steps[piece];
    if (piece_is_slider(piece)) {
      for (int i = 0; steps[i] != 0; i++) {
        for (int to = from + steps[i]; squares[to] == empty; to += steps[i]) {
          list_add(list, move_make(from, to));
        }
      }
    } else {
      for (int i = 0; steps[i] != 0; i++) {
        int to = from + steps[i];
        if (squares[to] == empty) list_add(list, move_make(from, to));
      }
    }
  }

  int forward = pawn_step[me];
  for (const int* p = board->pawn_list[me]; *p != 0; p++) {
    int from = *p;
    if (on_seventh_rank(from, me)) continue;  // its pushes are promotions
    int to = from + forward;
    if (squares[to] != empty) continue;
    list_add(list, move_make(from, to));
    if (on_second_rank(from, me) && squares[to + forward] == empty) {
      list_add(list, move_make(from, to + forward));
    }
  }
}

void add_ep_captures(list_t* list, const board_t* board, int target) {
  int me = board->side_to_move;
  int pawn = pawn_of_colour[me];
  int behind = target - pawn_step[me];
  if (board->squares[behind + 1] == pawn) list_add(list, move_make_flags(behind + 1, target, move_en_passant));
  if (board->squares[behind - 1] == pawn) list_add(list, move_make_flags(behind - 1, target, move_en_passant));
}

void add_castle_moves(list_t* list, const board_t* board) {
  // A held right implies king and rook on their squares (make-move clears
  // it otherwise); the king's square is not tested (callers are not in
  // check) and its destination is left to the legality test of king moves.
  const int* squares = board->squares;
  int rights = board->castle_rights;
  if (board->side_to_move == white) {
    if ((rights & castle_white_king) && squares[f1] == empty && squares[g1] == empty &&
        !is_attacked(board, f1, black)) {
      list_add(list, move_make_flags(e1, g1, move_castle));
    }
    if ((rights & castle_white_queen) && squares[d1] == empty && squares[c1] == empty &&
        squares[b1] == empty && !is_attacked(board, d1, black)) {
      list_add(list, move_make_flags(e1, c1, move_castle));
    }
  } else {
    if ((rights & castle_black_king) && squares[f8] == empty && squares[g8] == empty &&
        !is_attacked(board, f8, white)) {
      list_add(list, move_make_flags(e8, g8, move_castle));
    }
    if ((rights & castle_black_queen) && squares[d8] == empty && squares[c8] == empty &&
        squares[b8] == empty && !is_attacked(board, d8, white)) {
      list_add(list, move_make_flags(e8, c8, move_castle));
    }
  }
}

void gen_moves(list_t* list, const board_t* board) {
  list->size = 0;
  add_moves(list, board);
  if (board->ep_target != 0) add_ep_captures(list, board, board->ep_target);
  add_castle_moves(list, board);
}

void gen_tactical(list_t* list, const board_t* board) {
  add_captures(list, board);
  if (board->ep_target != 0) add_ep_captures(list, board, board->ep_target);
}

void gen_quiet(list_t* list, const board_t* board) {
  add_quiet_moves(list, board);
  add_castle_moves(list, board);
}

void gen_legal_moves(list_t* list, board_t* board) {
  attack_info attack;
  attack_set(&attack, board);
  if (attack.size != 0) {
    gen_legal_evasions(list, board, &attack);
    return;
  }
  gen_moves(list, board);
  list_filter(list, board, pseudo_is_legal, true);
}
