// Standard algebraic notation (SAN), the move text of game files: reading
// every form a legal move is written in, and writing the one canonical form.
//
// Reading is lenient where no doubt can arise: a piece move may name more of
// its origin than needed ("Ngf3", "Ng1f3"), the capture mark and the check
// and mate marks are optional and not verified, a promotion may omit its "="
// and write its letter in either case ("e8Q", "e8=q"), castling may be written with zeros ("0-0"),
// a pawn may carry the letter "P", and suffix annotations ("!", "?!") are skipped. It is strict
// where a wrong move could result: the text must name exactly one legal move
// of the position, origin letters must agree with that move, and a pawn
// reaching the last rank must say what it becomes.
//
// Writing gives the piece letter (none for a pawn), the fewest origin letters
// that make the move unique among the legal moves (file first, then rank,
// then both), "x" for a capture (en passant included), the destination, "=Q"
// and the like for a promotion, then "+" for check or "#" for mate; castling
// is "O-O" on the h-file side and "O-O-O" on the a-file side, by Chess960
// rules too (a board set up by them says so; the king may stand anywhere
// between its rooks, or not move at all).
#pragma once

#include "board/board.h"
#include "board/move.h"

// Room for the longest SAN text ("Qh4xe1#", "exd8=Q#", "O-O-O+") and more.
constexpr int san_size = 16;

enum san_status {
  san_ok,
  san_unreadable,  // not a move text at all
  san_illegal,     // a move text, but no legal move of the position fits it
  san_ambiguous,   // several legal moves fit it
};

// The legal move that the text names in the position, or no_move with
// *status saying why. The text ends at its zero; the board is restored
// before returning.
move_t san_parse(const char* text, board_t* board, san_status* status);

// The canonical SAN of a legal move of the position into buffer; false when
// size is below san_size (nothing is written then). The board is restored
// before returning.
bool san_write(move_t move, board_t* board, char* buffer, int size);
