// The 16-bit move: bits 0-5 destination, 6-11 origin (64-square indexes),
// 12-13 promotion piece (knight, bishop, rook, queen), 14-15 kind.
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

inline int move_from(move_t move) { return sq64_to_square[(move >> 6) & 63]; }
inline int move_to(move_t move) { return sq64_to_square[move & 63]; }
// The same squares as 64-square indexes.
inline int move_from_64(move_t move) { return (move >> 6) & 63; }
inline int move_to_64(move_t move) { return move & 63; }
inline int move_kind(move_t move) { return move & move_kind_mask; }
inline bool move_is_castle(move_t move) { return move_kind(move) == move_castle; }
inline bool move_is_promote(move_t move) { return move_kind(move) == move_promote_flag; }
inline bool move_is_en_passant(move_t move) { return move_kind(move) == move_en_passant; }
// A promotion or an en-passant capture.
inline bool move_is_special(move_t move) { return (move & 0x8000) != 0; }
inline move_t move_make(int from, int to) {
  return static_cast<move_t>((square_to_sq64[from] << 6) | square_to_sq64[to]);
}
// From 64-square indexes, as the square sets of bitboard.h give them.
inline move_t move_make_64(int from64, int to64) {
  return static_cast<move_t>((from64 << 6) | to64);
}
inline move_t move_make_flags(int from, int to, int flags) {
  return static_cast<move_t>((square_to_sq64[from] << 6) | square_to_sq64[to] | flags);
}

int move_promote(move_t move);
bool move_is_tactical(move_t move, const board_t* board);
bool move_to_string(move_t move, char* buffer, int size);
move_t move_parse(const char* text, const board_t* board);
