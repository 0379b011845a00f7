#include "board/move_gen.h"

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/move_evasion.h"
#include "board/move_legal.h"

namespace {

// Rank of a pawn square as seen from its own side.
bool on_second_rank(int square, int colour) { return square_rank_for(square, colour) == rank_2; }
bool on_seventh_rank(int square, int colour) { return square_rank_for(square, colour) == rank_7; }

// The directions of a slider's step list, in its order (bishop -17, -15, 15,
// 17; rook -16, -1, 1, 16; queen all eight), as indexes of direction_steps.
constexpr int bishop_directions[] = {0, 2, 5, 7};
constexpr int rook_directions[] = {1, 3, 4, 6};
constexpr int queen_directions[] = {0, 1, 2, 3, 4, 5, 6, 7};

// One move from the origin to every member of the set, lowest square first.
// For a knight or a king that is the order of its step list, whose steps
// grow from the most negative to the most positive.
void add_moves_to_set(list_t* list, int from64, bitboard_t targets) {
  for (; targets != 0; targets = bb_without_lowest(targets)) list_add(list, move_make_64(from64, bb_lowest(targets)));
}

// The capture at the end of each direction, in the given direction order:
// the first man on the ray, when it is an enemy.
template <int count>
void add_ray_captures(list_t* list, int from64, const int (&directions)[count], bitboard_t occupied,
                      bitboard_t enemy) {
  for (int direction : directions) {
    if ((ray_bb[direction][from64] & enemy) == 0) continue;  // nothing to take that way
    int to64 = bb_first_on_ray(direction, from64, occupied);
    if (bb_has_sq64(enemy, to64)) list_add(list, move_make_64(from64, to64));
  }
}

void add_piece_captures(list_t* list, int from64, int piece, bitboard_t occupied, bitboard_t enemy) {
  switch (piece_type6[piece]) {
    case type_knight: add_moves_to_set(list, from64, knight_bb[from64] & enemy); break;
    case type_king: add_moves_to_set(list, from64, king_bb[from64] & enemy); break;
    case type_bishop:
      if (bishop_lines_bb[from64] & enemy) add_ray_captures(list, from64, bishop_directions, occupied, enemy);
      break;
    case type_rook:
      if (rook_lines_bb[from64] & enemy) add_ray_captures(list, from64, rook_directions, occupied, enemy);
      break;
    default:  // queen
      add_ray_captures(list, from64, queen_directions, occupied, enemy);
      break;
  }
}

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

  // The same moves, in the same order, as walking each step of each piece to
  // its first man; the square sets skip the walks over empty squares.
  bitboard_t enemy = board->colour_bb[colour_opp(me)];
  bitboard_t occupied = enemy | board->colour_bb[me];
  for (const int* p = board->piece_list[me]; *p != 0; p++) {
    add_piece_captures(list, square_to_sq64[*p], squares[*p], occupied, enemy);
  }

  // Most positions have no pawn capture and no pawn about to promote.
  bitboard_t pawns = board->kind_bb[kind_make(type_pawn, me)];
  if ((bb_pawn_attacks(pawns, me) & enemy) == 0 && (pawns & seventh_rank_bb[me]) == 0) return;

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

  // The verdicts of pseudo_is_legal, with the pins found once for the whole
  // list instead of once per move.
  int me = board->side_to_move;
  int opp = colour_opp(me);
  int king = king_square(board, me);
  bitboard_t pinned = pinned_men(board, me);
  int kept = 0;
  for (int i = 0; i < list->size; i++) {
    move_t move = list->moves[i];
    int from = move_from(move);
    bool legal;
    if (move_is_en_passant(move)) {
      legal = pseudo_is_legal(move, board);
    } else if (from == king) {
      legal = !is_attacked(board, move_to(move), opp);
    } else {
      // A pinned man may only move along the pin line (taking the pinner included).
      legal = !bb_has_sq64(pinned, square_to_sq64[from]) || line_step(move_to(move), king) == line_step(from, king);
    }
    if (legal) list->moves[kept++] = move;  // generated lists carry no values yet
  }
  list->size = kept;
}
