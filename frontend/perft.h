// Command-line mode "vesk perft [--chess960] DEPTH [FEN]": the number of
// legal move paths of DEPTH plies, one line per legal root move in
// generation order ("e2e4: 13160"), then the total, the time and the speed.
// The divide format lets a user bisect a generation fault against any other
// engine.
#pragma once

#include <cstdint>

#include "board/board.h"

// Move paths of depth plies from the board (1 for depth 0). The board is
// restored before returning.
uint64_t perft(board_t* board, int depth);

// The divide report of the board at the given depth (1 or more): one line
// per legal root move in generation order, an empty line, the total, the
// time and the speed, each move written as the board's rules write it. The
// board is restored before returning. "vesk perft" and the protocol's
// "go perft" both print it.
void perft_divide(board_t* board, int depth);

constexpr int perft_depth_max = 64;
constexpr const char* perft_chess960_word = "--chess960";
constexpr const char* perft_usage =
    "perft [--chess960] DEPTH [FEN]  (DEPTH a whole number from 1 to 64)";

// argv holds DEPTH and then the FEN, in one or several words (the start
// position when there is none), after the word --chess960 when the
// position is to be read and played by Chess960 rules (castling in the
// divide lines then written as the king taking its own rook). A bad DEPTH
// is refused with the usage line and mode_usage_status.
int perft_command(int argc, char** argv);
