// The 16-bit move: bits 0-5 destination, 6-11 origin (64-square indexes),
// 12-13 promotion piece (knight, bishop, rook, queen), 14-15 kind. The
// layout is read and written only here: elsewhere a move's parts come from
// the helpers below.
#pragma once

#include <cstdint>

#include "board/board.h"

typedef uint16_t move_t;

constexpr move_t no_move = 0;
constexpr move_t null_move = 11;

constexpr int move_normal = 0x0000;
constexpr int move_castle = 0x4000;
constexpr int move_promote_flag = 0x8000;
constexpr int move_en_passant = 0xC000;
constexpr int move_kind_mask = 0xC000;

constexpr int promote_knight = 0x8000, promote_bishop = 0x9000;
constexpr int promote_rook = 0xA000, promote_queen = 0xB000;

constexpr int move_square_mask = 63;      // one square, bits 0-5 or 6-11
constexpr int move_origin_shift = 6;      // the origin's place
constexpr int move_squares_mask = 0xFFF;  // origin and destination
constexpr int move_promote_shift = 12;    // the promotion piece's place
constexpr int move_promote_mask = 3;      // the promotion piece, once shifted down

inline int move_from_64(move_t move) { return (move >> move_origin_shift) & move_square_mask; }
inline int move_to_64(move_t move) { return move & move_square_mask; }
inline int move_from(move_t move) { return sq64_to_square[move_from_64(move)]; }
inline int move_to(move_t move) { return sq64_to_square[move_to_64(move)]; }
// Origin and destination as one number, 64 x origin + destination: a fixed
// order of moves by their squares.
inline int move_squares(move_t move) { return move & move_squares_mask; }
// The promotion piece of a promotion: 0 knight, 1 bishop, 2 rook, 3 queen
// (the order of promote_knight to promote_queen). 0 in any other valid move.
inline int move_promote_code(move_t move) {
  return (move >> move_promote_shift) & move_promote_mask;
}
constexpr int promote_code_queen = (promote_queen >> move_promote_shift) & move_promote_mask;
inline int move_kind(move_t move) { return move & move_kind_mask; }
inline bool move_is_castle(move_t move) { return move_kind(move) == move_castle; }
inline bool move_is_promote(move_t move) { return move_kind(move) == move_promote_flag; }
inline bool move_is_en_passant(move_t move) { return move_kind(move) == move_en_passant; }
// A promotion or an en-passant capture: the two kinds with the top bit.
inline bool move_is_special(move_t move) { return (move & move_promote_flag) != 0; }
// The right a castling move uses (its index, board_t): the colour from the
// king's rank, the side from its destination, the c-file on the a side.
inline int move_castle_index(move_t move) {
  int to = move_to(move);
  return castle_index(square_rank(to) == rank_8 ? black : white, square_file(to) == file_c);
}
// From 64-square indexes, as the square sets of bitboard.h give them.
inline move_t move_make_64(int from64, int to64) {
  return static_cast<move_t>((from64 << move_origin_shift) | to64);
}
inline move_t move_make(int from, int to) {
  return move_make_64(square_to_sq64[from], square_to_sq64[to]);
}
inline move_t move_make_flags(int from, int to, int flags) {
  return static_cast<move_t>(move_make(from, to) | flags);
}

int move_promote(move_t move);
// Castling is never tactical, wherever its king goes.
bool move_is_tactical(move_t move, const board_t* board);
// The move's UCI text ("e2e4", "a7a8q", "null"); false, writing nothing,
// when size is below 6. Castling is the king's move to its destination
// ("e1g1"), or on a board set up by Chess960 rules the king taking its own
// rook ("e1h1"): the board says which (it may be any board of the game).
bool move_to_string(move_t move, const board_t* board, char* buffer, int size);
// One UCI move word read against the board: the kind bits come from the
// board (en passant, castling as move_to_string writes it); no_move for a
// malformed word. The move is not tested for legality.
move_t move_parse(const char* text, const board_t* board);
