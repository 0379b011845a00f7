// Moves out of check, generated directly from the attack record (the one
// attack_set computed for this board, showing the side to move in check):
// king steps, captures of a single checker, interpositions against a single
// slider. With legal = true only legal moves are produced (pinned men are
// left out: in check they can never help), without make/unmake.
#pragma once

#include "board/attack.h"
#include "board/board.h"
#include "board/list.h"

// Empties the list, then appends the evasions. With stop = true it appends
// nothing and returns true at the first move it finds; otherwise it returns
// false.
bool add_evasions(list_t* list, const board_t* board, const attack_info* attack, bool legal,
                  bool stop);
// Pseudo-legal evasions (the caller tests each move itself). Test oracle of
// add_evasions, order included: reference_evasions in
// tests/board/move_evasion_test.cpp (Evasion.ComeInThePlainOrder).
void gen_evasions(list_t* list, const board_t* board, const attack_info* attack);
// Exactly the legal evasions.
void gen_legal_evasions(list_t* list, const board_t* board, const attack_info* attack);

// In check with no legal evasion. Stalemate is not detected here.
bool board_is_mate(const board_t* board);
