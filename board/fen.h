// Reading a position from FEN text. Malformed text ends the program with the
// offending character's index; a wrong en-passant square or castling letter
// whose king or rook is missing is dropped silently.
#pragma once

#include "board/board.h"

void board_from_fen(board_t* board, const char* fen);
