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

void list_sort_desc(list_t* list) {
  // Insertion sort from the back with a sentinel past the end: equal values
  // keep their order, so a freshly generated list stays in generation order
  // within each value.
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
