#include "board/list.h"

#include <cstring>

bool list_contain(const list_t* list, move_t move) {
  for (int i = 0; i < list->size; i++) {
    if (list->moves[i] == move) return true;
  }
  return false;
}

void list_copy(list_t* dst, const list_t* src) {
  dst->size = src->size;
  memcpy(dst->moves, src->moves, src->size * sizeof(move_t));
  memcpy(dst->values, src->values, src->size * sizeof(int16_t));
}

void list_filter(list_t* list, board_t* board, move_test_t test, bool wanted) {
  int kept = 0;
  for (int i = 0; i < list->size; i++) {
    move_t move = list->moves[i];
    if (test(move, board) == wanted) {
      list->moves[kept] = move;
      list->values[kept] = list->values[i];
      kept++;
    }
  }
  list->size = kept;
}

namespace {

// Lists this long or longer are sorted as packed keys; shorter ones in place.
constexpr int packed_sort_min = 16;

// Insertion sort from the back with a sentinel past the end: equal values
// keep their order, so a freshly generated list stays in generation order
// within each value.
void sort_in_place(list_t* list) {
  list->values[list->size] = -32768;
  for (int i = list->size - 2; i >= 0; i--) {
    move_t move = list->moves[i];
    int16_t value = list->values[i];
    int j = i;
    for (; list->values[j + 1] > value; j++) {
      list->moves[j] = list->moves[j + 1];
      list->values[j] = list->values[j + 1];
    }
    list->moves[j] = move;
    list->values[j] = value;
  }
}

// Packed into one 32-bit key per move, the value (offset to be unsigned)
// above the move, for list_sort_keys.
void sort_packed(list_t* list) {
  uint32_t keys[list_capacity + 1];
  int size = list->size;
  for (int i = 0; i < size; i++) {
    keys[i] = (static_cast<uint32_t>(static_cast<uint16_t>(list->values[i]) ^ 0x8000u) << 16) |
              list->moves[i];
  }
  list_sort_keys(keys, size);
  for (int i = 0; i < size; i++) {
    list->moves[i] = static_cast<move_t>(keys[i]);
    list->values[i] = static_cast<int16_t>((keys[i] >> 16) ^ 0x8000u);
  }
}

}  // namespace

// The insertion sort of sort_in_place on the keys, so that a shift moves one
// word instead of a move and a value. A key's upper half is greater than v's
// exactly when the key is above the highest key with upper half v, which
// keeps equal upper halves in their order; the sentinel key 0 is below every
// such bound. Worth the packing only for long lists, where a shift per pair
// out of order makes most of the work. Test oracle of both sorts:
// std::stable_sort in tests/board/list_test.cpp
// (List.SortMatchesAStableSortOnFullLists, on both sides of packed_sort_min).
void list_sort_keys(uint32_t* keys, int size) {
  keys[size] = 0;
  for (int i = size - 2; i >= 0; i--) {
    uint32_t key = keys[i];
    uint32_t bound = key | 0xFFFFu;
    int j = i;
    for (; keys[j + 1] > bound; j++) keys[j] = keys[j + 1];
    keys[j] = key;
  }
}

void list_sort_desc(list_t* list) {
  if (list->size >= packed_sort_min) {
    sort_packed(list);
  } else {
    sort_in_place(list);
  }
}
