// The legal move list and the legality tests: pseudo_is_legal decides
// whether a pseudo-legal move of a side that is not in check keeps its king
// safe (table tests, make/unmake only for en passant); move_is_playable decides whether a stored
// move code (transposition table, killers) is a pseudo-legal move of this position.
#pragma once

#include "board/board.h"
#include "board/list.h"
#include "board/move.h"

// All legal moves, in or out of check, in the order of gen_moves (in check:
// of gen_legal_evasions).
void gen_legal_moves(list_t* list, board_t* board);
// The number of moves gen_legal_moves would list, counted on the square sets
// without writing the moves (perft's last ply). Test oracle: the size of
// gen_legal_moves' list (MoveGen.LegalMoveCountIsTheListSize).
int legal_move_count(board_t* board);

bool board_in_check(const board_t* board);
// The board is restored before returning.
bool pseudo_is_legal(move_t move, board_t* board);
// Whether the side to move has a legal en-passant capture, in check or
// not. The board is restored before returning.
bool board_has_legal_en_passant(board_t* board);
bool move_is_playable(move_t move, const board_t* board);
