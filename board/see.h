// Static exchange evaluation: the material balance, in centipawns, of the
// capture sequence on one square that a move starts, both sides recapturing
// with their cheapest attacker and stopping when going on would lose. The
// board is only read; nothing is played.
//
// The order of the captures is fixed in every detail, because the search's
// decisions depend on the values: each side takes with its lowest piece
// code first; among men of one code the one that joined the exchange last
// goes first, where the men join in this order: the slider uncovered behind
// the moving man (and, for en passant, behind the captured pawn), then the
// direct attackers in piece-list order followed by the pawn on the higher
// and the one on the lower file, then every slider uncovered behind a man
// that has captured, as it is uncovered. A side holds at most fifteen
// attackers; when more bear on the square its most valuable one is dropped.
//
// see.cpp has two forms of the evaluation. The square-set form answers
// nearly every call; the list form, sorted attacker lists, answers when more
// men could join than a side's list holds (alist_capacity), which takes at
// least two knights among the direct attackers. Both are checked against a
// plain walk of the piece lists in tests/board/see_test.cpp
// (See.MatchesThePlainWalkOnRandomPositions; the crowded boards of
// See.MatchesThePlainWalkOnCrowdedRandomBoards reach the list form).
#pragma once

#include "board/board.h"
#include "board/move.h"

constexpr int alist_capacity = 15;

int see_move(move_t move, const board_t* board);
// see_move(move, board) >= threshold, answered without playing the exchange
// out when its first recapture already decides it.
bool see_at_least(move_t move, const board_t* board, int threshold);
