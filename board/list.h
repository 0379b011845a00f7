// A fixed-capacity move list with one 16-bit ordering value per move.
#pragma once

#include <cstdint>

#include "board/move.h"

constexpr int list_capacity = 256;

struct list_t {
  int size;
  move_t moves[list_capacity];
  int16_t values[list_capacity + 1];  // one more for the sort's sentinel
};

typedef bool (*move_test_t)(move_t move, board_t* board);

inline void list_clear(list_t* list) { list->size = 0; }
inline void list_add(list_t* list, move_t move) { list->moves[list->size++] = move; }

bool list_contain(const list_t* list, move_t move);
void list_copy(list_t* dst, const list_t* src);
void list_filter(list_t* list, board_t* board, move_test_t test, bool wanted);
void list_sort_desc(list_t* list);
// Sorts size keys by their upper 16 bits, greatest first, keeping keys with
// equal upper halves in their order: list_sort_desc for a caller that packs
// an unsigned ordering value above each move itself. keys[size] must exist
// (it is overwritten).
void list_sort_keys(uint32_t* keys, int size);
