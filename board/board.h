// The position record: the 256-square array with piece and pawn lists per
// colour (king first), counts, pawn rank bits, the men as square sets per
// colour and per kind, game state, running piece-square and material sums,
// the three keys and the stack of earlier keys for repetition detection.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/piece.h"
#include "board/square.h"

constexpr int key_stack_size = 4096;

// A position set up with a larger halfmove clock gets this one: far above the
// 100 plies that decide a draw, far below the key stack, whose first
// halfmove_clock entries are filled when the position is set up.
constexpr int halfmove_clock_max = 1024;

struct board_t {
  int material_sum[colour_count];
  // A piece code (at most 130, edge and empty included) and a list index
  // (-1 off the lists, at most 31) fit a byte each: the two arrays take 8
  // cache lines rather than 32.
  uint8_t squares[square_count];
  int8_t list_index[square_count];
  // Each colour's men stand in slots: piece_list for the pieces (the king in
  // slot 0, then queens, rooks, bishops, knights), pawn_list for the pawns,
  // with a bit per live slot in piece_live / pawn_live. Walking the live
  // slots from the lowest up is the order every generator and the exchange
  // evaluator keep. A man taken off the board only clears its bit, and its
  // slot keeps its square and its place until the move is taken back, when
  // the bit is set again: no entry moves on a capture or its undo. Only a
  // promoted piece takes a new slot (the slots from its place up move one
  // place up, and back down on its undo). piece_slots counts the piece
  // slots in use, live or not: the pieces a side started with plus its
  // promotions since, so at most 16 (every promotion spends a pawn); the
  // slots above them hold square_none.
  int piece_list[colour_count][32];
  int piece_count[colour_count];
  unsigned piece_live[colour_count];
  int piece_slots[colour_count];
  int pawn_list[colour_count][16];
  int pawn_count[colour_count];
  unsigned pawn_live[colour_count];
  int total_pieces;
  int kind_count[kind_count_12];
  int pawn_ranks[colour_count][16];
  int stack_size;
  // The squares of each colour's men and of each 12-kind's men, as 64-bit
  // sets (bitboard.h); they always agree with squares.
  bitboard_t colour_bb[colour_count];
  bitboard_t kind_bb[kind_count_12];
  // The fields below, up to material_key, are what the undo record saves, in
  // its order, so that saving and restoring them are block copies.
  int side_to_move;
  int castle_rights;
  int ep_target;
  int halfmove_clock;
  int last_tactical_to;
  int last_mover;
  int pst_opening;
  int pst_endgame;
  uint64_t key;
  uint64_t pawn_key;
  uint64_t material_key;
  // Castling as the position was set up, fixed for the rest of the game
  // (board_from_fen sets it, nothing else writes it): per right, by its
  // index (the number of its bit in castle_rights), the rook's first square
  // (square_none for a right not held then), the squares that must be
  // empty (those the king and the rook cross and land on, but their own)
  // and the squares the king stands on, crosses and lands on, which must
  // not be attacked; per 64-square index, the rights that survive a move
  // from or to that square. chess960: set up by Chess960 rules, which also
  // write castling as the king taking its own rook.
  bool chess960;
  int castle_rook[4];
  bitboard_t castle_empty[4];
  bitboard_t castle_king_path[4];
  uint8_t castle_keep[64];
  uint64_t key_stack[key_stack_size];
};

// Castling rights bits, one per right. Index i of the castle_ arrays of the
// record is the right with bit 1 << i: White's h side (king side) 0, White's
// a side (queen side) 1, Black's h side 2, Black's a side 3.
constexpr int castle_white_king = 1, castle_white_queen = 2;
constexpr int castle_black_king = 4, castle_black_queen = 8;
constexpr int castle_right_count = 4;
constexpr int castle_index(int colour, bool a_side) { return 2 * colour + (a_side ? 1 : 0); }

// Where castling puts king and rook, whatever their first squares: on the h
// side the king on the g-file and the rook on the f-file, on the a side the
// king on the c-file and the rook on the d-file, on the colour's first rank.
constexpr int castle_king_file(bool a_side) { return a_side ? file_c : file_g; }
constexpr int castle_rook_file(bool a_side) { return a_side ? file_d : file_f; }

constexpr const char* start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Bit of a pawn on the square in pawn_ranks: its rank counted from the
// colour's own side, first rank = bit 0.
inline int pawn_rank_bit(int square, int colour) {
  return 1 << (square_rank_for(square, colour) - rank_1);
}

inline int king_square(const board_t* board, int colour) { return board->piece_list[colour][0]; }

// The lowest slot of a set of slot bits (or list indexes): walking a live
// mask with it, clearing each lowest bit after use, visits the men in order.
inline int lowest_index(unsigned indexes) { return __builtin_ctz(indexes); }

// The square of the colour's first pawn, and of its first piece after the
// king, in list order; square_none when there is none.
inline int first_pawn(const board_t* board, int colour) {
  unsigned live = board->pawn_live[colour];
  return live != 0 ? board->pawn_list[colour][lowest_index(live)] : square_none;
}
inline int first_piece_after_king(const board_t* board, int colour) {
  unsigned live = board->piece_live[colour] & ~1u;
  return live != 0 ? board->piece_list[colour][lowest_index(live)] : square_none;
}

// The square of the pawn that an en-passant capture onto the target takes:
// the pawn passed over the target, so it stands one rank nearer the middle
// (rank 6 to 5, rank 3 to 4), which flips the lowest bit of the row.
constexpr int en_passant_victim(int target) { return target ^ 16; }

inline bitboard_t board_occupied(const board_t* board) {
  return board->colour_bb[white] | board->colour_bb[black];
}
// The men of one type (type_pawn .. type_king) and colour.
inline bitboard_t board_men(const board_t* board, int type, int colour) {
  return board->kind_bb[kind_make(type, colour)];
}

// board_init_list, which derives every other field from the squares, is in
// board/fen.h: it needs the attack and key tables, which build on this record.
void board_copy(board_t* dst, const board_t* src);
bool board_repeats(const board_t* board);

// Called by make-move when key_stack is full (a game of thousands of plies):
// drops the older half of the keys so the push fits. A repetition of a
// position more than 2048 plies back is then no longer found.
void board_forget_old_keys(board_t* board);
