// The men of a colour in list order, for the tests: the squares of the live
// slots from the lowest up, which is the order the generators walk.
#pragma once

#include <vector>

#include "board/board.h"

inline std::vector<int> listed_slots(const int* slots, unsigned live) {
  std::vector<int> squares;
  for (; live != 0; live &= live - 1) squares.push_back(slots[lowest_index(live)]);
  return squares;
}
// King first, then queens, rooks, bishops and knights.
inline std::vector<int> listed_pieces(const board_t* board, int colour) {
  return listed_slots(board->piece_list[colour], board->piece_live[colour]);
}
inline std::vector<int> listed_pieces_but_king(const board_t* board, int colour) {
  return listed_slots(board->piece_list[colour], board->piece_live[colour] & ~1u);
}
inline std::vector<int> listed_pawns(const board_t* board, int colour) {
  return listed_slots(board->pawn_list[colour], board->pawn_live[colour]);
}
