// The position record: the 256-square array with piece and pawn lists per
// colour (king first), counts, pawn rank bits, game state, running
// piece-square and material sums, the three keys and the stack of earlier
// keys for repetition detection.
#pragma once

#include <cstdint>

#include "board/piece.h"
#include "board/square.h"

constexpr int key_stack_size = 4096;

struct board_t {
  int material_sum[colour_count];
  int squares[square_count];
  int list_index[square_count];
  int piece_list[colour_count][32];
  int piece_count[colour_count];
  int pawn_list[colour_count][16];
  int pawn_count[colour_count];
  int total_pieces;
  int kind_count[kind_count_12];
  int pawn_ranks[colour_count][16];
  int side_to_move;
  int castle_rights;
  int ep_target;
  int halfmove_clock;
  int stack_size;
  int last_tactical_to;
  int last_mover;
  int pst_opening;
  int pst_endgame;
  uint64_t key;
  uint64_t pawn_key;
  uint64_t material_key;
  uint64_t key_stack[key_stack_size];
};

// Castling rights bits.
constexpr int castle_white_king = 1, castle_white_queen = 2;
constexpr int castle_black_king = 4, castle_black_queen = 8;

constexpr const char* start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

inline int king_square(const board_t* board, int colour) { return board->piece_list[colour][0]; }

void board_init_list(board_t* board);
void board_copy(board_t* dst, const board_t* src);
bool board_repeats(const board_t* board);
