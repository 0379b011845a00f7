// Setting up a position: reading it from FEN text, and deriving every field
// of the record from its squares and game state. Malformed text ends the
// program with the offending character's index; a wrong en-passant square or
// castling letter whose king or rook is missing is dropped silently.
#pragma once

#include "board/board.h"

// Fills in the lists, counts, square sets, running sums and keys from
// squares[] and the game state, and clamps the halfmove clock. A position no
// game can reach (a missing or extra king, too many men, a pawn on its first
// or last rank, the side not to move in check, a code that is no piece) is
// fatal ("board_init_list(): illegal position").
void board_init_list(board_t* board);
// The piece-square sums added up afresh from the current tables, which the
// options that weight them rebuild (make and unmake keep the sums in step
// only with the tables they were made from).
void board_sum_pst(board_t* board);

// With chess960 the castling field is read by Chess960 rules: the letters
// K, Q, k, q (the outermost rook on that side of the king) and file letters
// (A-H for White, a-h for Black: the rook on that file), mixed, in any
// order. Either way a right whose king or rook is not where its letter says
// is dropped without complaint. The board keeps the rules it was set up by
// (board_t::chess960).
void board_from_fen(board_t* board, const char* fen, bool chess960 = false);

// The full-move number of a FEN text: its sixth field when that is a
// number of at least 1, else 1. (The board keeps no move number.)
int fen_fullmove(const char* fen);

// Room for the longest FEN text board_to_fen writes, the zero included.
constexpr int fen_size = 100;
// The board as FEN text, with the given full-move number. The en-passant
// square is the board's, set only when a capture there is possible.
void board_to_fen(const board_t* board, int fullmove, char text[fen_size]);
