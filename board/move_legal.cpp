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

namespace {

// The pawn moves of legal_move_count for the pawns of the set, each to a
// square of `allowed`: pushes, double steps and captures, a move onto the
// last rank counting its four promotions (no en passant).
int pawn_move_count(bitboard_t pawns, int me, bitboard_t empty, bitboard_t enemy,
                    bitboard_t allowed) {
  constexpr bitboard_t last_ranks = rank_1_bb | (rank_1_bb << 56);
  const bitboard_t double_rank = me == white ? rank_1_bb << 16 : rank_1_bb << 40;
  const bitboard_t push = (me == white ? pawns << 8 : pawns >> 8) & empty;
  const bitboard_t twice = (me == white ? (push & double_rank) << 8 : (push & double_rank) >> 8);
  // Pushes and double steps end on different ranks, so one set holds both;
  // two pawns may take on the same square, one from each side.
  const bitboard_t steps = (push | (twice & empty)) & allowed;
  const bitboard_t lower = bb_pawn_attacks_lower(pawns, me) & enemy & allowed;
  const bitboard_t higher = bb_pawn_attacks_higher(pawns, me) & enemy & allowed;
  int count = bb_count(steps) + bb_count(lower) + bb_count(higher);
  if (((steps | lower | higher) & last_ranks) != 0) {
    count += 3 * (bb_count(steps & last_ranks) + bb_count(lower & last_ranks) +
                  bb_count(higher & last_ranks));
  }
  return count;
}

}  // namespace

int legal_move_count(board_t* board) {
  attack_info attack;
  attack_set(&attack, board);
  if (attack.size != 0) {
    list_t list;
    gen_legal_evasions(&list, board, &attack);
    return list.size;
  }

  const int me = board->side_to_move, opp = colour_opp(me);
  const int king = king_square(board, me);
  const int king64 = square_to_sq64[king];
  const bitboard_t own = board->colour_bb[me], enemy = board->colour_bb[opp];
  const bitboard_t occupied = own | enemy;
  const bitboard_t pinned = pinned_men(board, me);
  // A pinned man may still move along the line from its king through it.
  auto allowed_of = [&](int sq64) {
    return bb_has_sq64(pinned, sq64) ? ray_bb[direction_to(king64, sq64)][king64] & ~own : ~own;
  };

  int count = 0;
  for (bitboard_t steps = king_bb[king64] & ~own; steps != 0; steps = bb_without_lowest(steps)) {
    count += !is_attacked(board, sq64_to_square[bb_lowest(steps)], opp);
  }
  // A pinned knight never stays on its line.
  for (bitboard_t set = board_men(board, type_knight, me) & ~pinned; set != 0;
       set = bb_without_lowest(set)) {
    count += bb_count(knight_bb[bb_lowest(set)] & ~own);
  }
  const bitboard_t queens = board_men(board, type_queen, me);
  for (bitboard_t set = board_men(board, type_bishop, me) | queens; set != 0;
       set = bb_without_lowest(set)) {
    const int sq64 = bb_lowest(set);
    count += bb_count(bb_bishop_reach(sq64, occupied) & allowed_of(sq64));
  }
  for (bitboard_t set = board_men(board, type_rook, me) | queens; set != 0;
       set = bb_without_lowest(set)) {
    const int sq64 = bb_lowest(set);
    count += bb_count(bb_rook_reach(sq64, occupied) & allowed_of(sq64));
  }
  const bitboard_t pawns = board_men(board, type_pawn, me);
  count += pawn_move_count(pawns & ~pinned, me, ~occupied, enemy, ~bitboard_t{0});
  for (bitboard_t set = pawns & pinned; set != 0; set = bb_without_lowest(set)) {
    const int sq64 = bb_lowest(set);
    count += pawn_move_count(bb_of_sq64(sq64), me, ~occupied, enemy, allowed_of(sq64));
  }

  // En passant and castling as gen_legal_moves takes them.
  list_t special;
  special.size = 0;
  if (board->ep_target != 0) add_ep_captures(&special, board, board->ep_target);
  add_castle_moves(&special, board);
  for (int i = 0; i < special.size; i++) count += pseudo_is_legal(special.moves[i], board);
  return count;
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
