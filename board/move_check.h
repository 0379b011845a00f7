// Checking moves: move_is_check tells whether a move gives check (table
// tests; make/unmake only for castling, promotions and en passant), and
// add_quiet_checks generates the non-capturing, non-promoting checking moves
// that the quiescence search tries: discovered checks, direct checks by
// pieces and pawn pushes, and castling that checks.
#pragma once

#include "board/board.h"
#include "board/list.h"
#include "board/move.h"

// The board is restored before returning. Test oracle: playing the move and
// looking at the king (MoveCheck.MoveIsCheckMatchesPlayAndLook).
bool move_is_check(move_t move, board_t* board);
// Appends the move if it gives check (make, test, unmake).
void add_check(list_t* list, move_t move, board_t* board);
// Appends to the list as it is. The side to move must not be in check. Test
// oracle: a plain walk of every quiet move through add_check, order included
// (MoveCheck.QuietChecksComeInThePlainWalkOrder).
void add_quiet_checks(list_t* list, board_t* board);
