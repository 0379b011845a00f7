/*
 * Walks move lines up to their no_move mark; without one, pv_size and pv_copy would run past the
 * array.
 */
#include "search/pv.h"

#include <cstring>

int pv_size(const move_t* line) {
  int size = 0;
  while (line[size] != no_move) size++;
  return size;
}

void pv_copy(move_t* dst, const move_t* src) {
  int i = 0;
  while ((dst[i] = src[i]) != no_move) i++;
}

void pv_cat(move_t* dst, move_t move, const move_t* src) {
  dst[0] = move;
  int i = 0;
  // At most 254 moves follow the first, so the end mark lands at index 255 at the latest. Copying
  // forward would smear the line if src were dst.
  while (i < pv_length - 2 && src[i] != no_move) {
    dst[i + 1] = src[i];
    i++;
  }
  dst[i + 1] = no_move;
}

void pv_to_string(const move_t* line, const board_t* board, char* buffer, int size) {
  if (size <= 0) return;
  buffer[0] = '\0';
  int length = 0;
  for (int i = 0; line[i] != no_move; i++) {
    char text[8];
    move_to_string(line[i], board, text, sizeof(text));
    int separator = length > 0 ? 1 : 0;
    int text_length = static_cast<int>(strlen(text));
    // "e2e4 e7e5" needs 4 + 1 + 4 + 1 = 10 bytes; a move that doesn't fit is dropped whole.
    if (length + separator + text_length + 1 > size) break;
    if (separator) buffer[length++] = ' ';
    memcpy(buffer + length, text, text_length + 1);
    length += text_length;
  }
}
