// Helpers shared by the evaluation tests; init_tables_once (tables_once.h)
// builds every table the evaluation reads.
#pragma once

#include <memory>
#include <string>

#include "board/attack.h"
#include "board/fen.h"
#include "board/hash.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "board/vector.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/pst.h"
#include "eval/value.h"
#include "frontend/option.h"
#include "frontend/startup.h"
#include "tables_once.h"

// A board on the heap (the record carries a 32 KB key stack).
inline std::unique_ptr<board_t> board_of(const char* fen) {
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), fen);
  return board;
}

// Sets options for one test and puts every default back (and re-reads the
// evaluation parameters) when it ends.
struct option_scope_t {
  option_scope_t() = default;
  option_scope_t(const option_scope_t&) = delete;
  option_scope_t& operator=(const option_scope_t&) = delete;
  void set(const char* name, const char* value) {
    option_set(name, value);
    reread_parameters();
  }
  ~option_scope_t() {
    option_init();
    reread_parameters();
  }
};

// The FEN of the colour-flipped mirror: ranks reversed, colours and side to
// move swapped, castling rights and en-passant square mirrored.
inline std::string mirror_fen(const board_t* board) {
  std::string fen;
  for (int rank = rank_8; rank >= rank_1; rank--) {
    int gap = 0;
    for (int file = file_a; file <= file_h; file++) {
      const int piece = board->squares[square_make(file, rank_1 + rank_8 - rank)];
      if (piece == empty) {
        gap++;
        continue;
      }
      if (gap > 0) fen += static_cast<char>('0' + gap), gap = 0;
      const int swapped = piece_from_char_table[piece_kind12[piece] ^ 1];
      fen += static_cast<char>(piece_to_char(swapped));
    }
    if (gap > 0) fen += static_cast<char>('0' + gap);
    if (rank > rank_1) fen += '/';
  }
  fen += board->side_to_move == white ? " b " : " w ";
  std::string castle;
  if (board->castle_rights & castle_black_king) castle += 'K';
  if (board->castle_rights & castle_black_queen) castle += 'Q';
  if (board->castle_rights & castle_white_king) castle += 'k';
  if (board->castle_rights & castle_white_queen) castle += 'q';
  fen += castle.empty() ? "-" : castle;
  fen += ' ';
  if (board->ep_target != 0) {
    const int ep = board->ep_target ^ 0xF0;
    fen += static_cast<char>(file_to_char(square_file(ep)));
    fen += static_cast<char>(rank_to_char(square_rank(ep)));
  } else {
    fen += '-';
  }
  fen += " 0 1";
  return fen;
}
