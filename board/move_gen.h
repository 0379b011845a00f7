// Pseudo-legal move generation for the side to move, appended to a
// caller-owned list_t in a fixed order (king, queens, rooks, bishops, knights
// in list order and step order, then pawns), which stable sorting preserves
// for moves of equal value. Capacity is never checked: 256 always suffices.
#pragma once

#include "board/board.h"
#include "board/list.h"

// Everything except en-passant captures and castling.
void add_moves(list_t* list, const board_t* board);
// Exactly the moves of add_moves that keep the king safe, for a side to move
// not in check whose men pinned to its king are `pinned` (pinned_men): a
// king step only to an unattacked square, a pinned man only along its pin
// line.
void add_legal_moves(list_t* list, const board_t* board, bitboard_t pinned);
// Captures (king included) and every promotion; no en-passant captures.
void add_captures(list_t* list, const board_t* board);
// Non-capturing, non-promoting moves except castling.
void add_quiet_moves(list_t* list, const board_t* board);
// En-passant captures onto target, the pawn on the higher file first.
void add_ep_captures(list_t* list, const board_t* board, int target);
// Castling moves; the side to move must not be in check.
void add_castle_moves(list_t* list, const board_t* board);

// A pawn move to to: four promotions (queen, knight, rook, bishop) on the
// last rank, else the plain move. Shared with the evasion generator.
inline void add_promotions(list_t* list, int from, int to) {
  list_add(list, move_make_flags(from, to, promote_queen));
  list_add(list, move_make_flags(from, to, promote_knight));
  list_add(list, move_make_flags(from, to, promote_rook));
  list_add(list, move_make_flags(from, to, promote_bishop));
}
inline void add_pawn_move(list_t* list, int from, int to) {
  if (promotion_rank[to]) {
    add_promotions(list, from, to);
  } else {
    list_add(list, move_make(from, to));
  }
}

// MVV/LVA, the order of tactical moves: a capture scores mvv_weight x victim
// type - attacker type + mvv_base (types 0..5, pawn to king), so a more
// valuable victim always comes first whatever the attackers; a promotion
// without a capture scores its piece type - mvv_base, below every capture.
constexpr int mvv_weight = 6;
constexpr int mvv_base = 5;
constexpr int mvv_lva_score(int victim_type, int attacker_type) {
  return mvv_weight * victim_type - attacker_type + mvv_base;
}
constexpr int promotion_score(int promoted_type) { return promoted_type - mvv_base; }

// All pseudo-legal moves (side to move not in check).
void gen_moves(list_t* list, const board_t* board);
// Tactical stage: add_captures and en-passant captures, onto the list as it is.
void gen_tactical(list_t* list, const board_t* board);
// gen_tactical's moves in its order, each with its MVV/LVA score in values[]:
// the generator knows the attacker and finds the victim anyway, which saves
// the capture stages a pass that looks both up again.
void gen_tactical_scored(list_t* list, const board_t* board);
// Quiet stage: add_quiet_moves and castling, onto the list as it is.
void gen_quiet(list_t* list, const board_t* board);
// All legal moves: gen_legal_moves in board/move_legal.h.
