// Engine boards as the bitbase library's positions, and the other way
// round, so that the library's tables can be checked against the engine's
// own move generator: a board's men with the library's piece codes, and a
// FEN text of a library position.
#pragma once

#include <string>

#include "../board/board_tables.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/piece.h"
#include "board/square.h"
#include "knowledge/egbb/egbb_position.h"

inline int egbb_code_of_piece(int piece) {
  int code = piece_is_pawn(piece)          ? 6
             : piece_is_king(piece)        ? 1
             : piece_is_queen(piece)       ? 2
             : piece_is_rook_like(piece)   ? 3
             : piece_is_bishop_like(piece) ? 4
                                           : 5;
  return piece_colour(piece) == black ? code + egbb_kind_count : code;
}

// The board's position; false when the library's guard refuses it (more
// than five men, or the side not to move in check).
inline bool egbb_position_of_board(const board_t* board, egbb_position* position) {
  int kings[2] = {-1, -1}, codes[egbb_max_pairs] = {0, 0, 0}, squares[egbb_max_pairs] = {0, 0, 0};
  int pairs = 0;
  for (int sq64 = 0; sq64 < egbb_square_count; sq64++) {
    int piece = board->squares[sq64_to_square[sq64]];
    if (piece == empty) continue;
    if (piece_is_king(piece)) {
      kings[piece_colour(piece)] = sq64;
    } else if (pairs == egbb_max_pairs) {
      return false;
    } else {
      codes[pairs] = egbb_code_of_piece(piece);
      squares[pairs++] = sq64;
    }
  }
  return egbb_position_read(board->side_to_move, kings[0], kings[1], codes, squares, position);
}

// "placement side - - 0 1" of a library position.
inline std::string fen_of_position(const egbb_position& position) {
  const char* letters = "KQRBNPkqrbnp";
  char board[egbb_square_count] = {};
  for (int i = 0; i < position.men; i++)
    board[position.squares[i]] = letters[position.codes[i] - 1];
  std::string fen;
  for (int rank = 7; rank >= 0; rank--) {
    int gap = 0;
    for (int file = 0; file < 8; file++) {
      char c = board[rank * 8 + file];
      if (c == 0) {
        gap++;
        continue;
      }
      if (gap > 0) fen += static_cast<char>('0' + gap);
      gap = 0;
      fen += c;
    }
    if (gap > 0) fen += static_cast<char>('0' + gap);
    if (rank > 0) fen += '/';
  }
  return fen + (position.side == 0 ? " w - - 0 1" : " b - - 0 1");
}
