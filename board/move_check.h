// Checking moves: move_is_check tells whether a move gives check (table and
// square-set tests; make/unmake only for promotions, en passant and castling
// by Chess960 rules), and
// add_quiet_checks generates the non-capturing, non-promoting checking moves
// that the quiescence search tries: discovered checks, direct checks by
// pieces and pawn pushes, and castling that checks.
#pragma once

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "board/list.h"
#include "board/move.h"

// move_is_check without its first look: right for any move, and needed
// only for a move of another kind than the normal one, or for a normal move
// whose mover would attack the enemy king from its destination on an empty
// board, or whose origin shares a line with that king.
bool move_is_check_on_lines(move_t move, board_t* board);
// The board is restored before returning. Test oracle: playing the move and
// looking at the king (MoveCheck.MoveIsCheckMatchesPlayAndLook). Inline
// only the first look, which answers most moves: a normal move can give
// check only by attacking the king from its destination, or by leaving one
// of the king's lines.
inline bool move_is_check(move_t move, board_t* board) {
  if (move_kind(move) == move_normal) {
    const int enemy_king = king_square(board, colour_opp(board->side_to_move));
    const int from = move_from(move);
    if ((attackers_of_delta(move_to(move), enemy_king) & board->squares[from]) == 0 &&
        line_step(from, enemy_king) == 0) {
      return false;
    }
  }
  return move_is_check_on_lines(move, board);
}
// What decides whether a move of the normal kind gives check, worked out
// once for a position and then asked for many of its moves: for each piece
// type (pawn to king) the squares from which a man of that type, moved
// there, would attack the enemy king with the lines as they stand now (the
// mover's origin still counting as occupied, as move_is_check counts it),
// and our men standing alone between one of our sliders and the enemy king,
// whose leaving the line uncovers a check. Valid for the position it was
// worked out for only.
struct check_squares {
  bitboard_t direct[type_king + 1];
  bitboard_t blockers;
  int king64;
};
void check_squares_set(check_squares* checks, const board_t* board);
// move_is_check for a move of the normal kind (move_kind(move) ==
// move_normal) of the position the record was worked out for. Test oracle:
// move_is_check (MoveCheck.CheckSquaresAnswerAsMoveIsCheck).
inline bool normal_move_is_check(const check_squares* checks, move_t move, const board_t* board) {
  const int from64 = move_from_64(move), to64 = move_to_64(move);
  const int type = piece_type6[board->squares[sq64_to_square[from64]]];
  if (bb_has_sq64(checks->direct[type], to64)) return true;
  if (!bb_has_sq64(checks->blockers, from64)) return false;
  // A blocker uncovers the check unless it stays on the king's ray.
  const int king64 = checks->king64;
  return !bb_has_sq64(ray_bb[direction_to(king64, from64)][king64], to64);
}
// Appends the move if it gives check (make, test, unmake).
void add_check(list_t* list, move_t move, board_t* board);
// Appends to the list as it is. The side to move must not be in check. Test
// oracle: a plain walk of every quiet move through add_check, order included
// (MoveCheck.QuietChecksComeInThePlainWalkOrder).
void add_quiet_checks(list_t* list, board_t* board);
