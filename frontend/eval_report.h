// Command-line mode "vesk eval [FEN]": the evaluation of one position (the
// start position when no FEN is given) broken down by term, opening and
// endgame, White minus Black, ending with the line
// "Evaluation: N (side to move)". The hidden form "vesk eval --speed [N]"
// times the evaluation over a fixed set of positions (N rounds, default 2000)
// and prints evaluations per second.
#pragma once

#include "board/board.h"

constexpr int eval_speed_rounds_default = 2000;
constexpr int eval_speed_rounds_max = 1000000;
constexpr const char* eval_usage =
    "eval [FEN] | eval --speed [ROUNDS]  (ROUNDS a whole number from 1 to 1000000, default 2000)";

int eval_command(int argc, char** argv);

// The term-by-term report of the board, headed "Position: " and the FEN
// text: what "vesk eval" and the protocol's "eval" print. The evaluation's
// tables must be set up; thread 0's pawn and material tables are used.
void eval_report(const board_t* board, const char* fen);
