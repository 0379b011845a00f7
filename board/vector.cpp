/*
 * Tabulates king distances once, so later lookups need only a subtraction.
 */
#include "board/vector.h"

int delta_distance[delta_count];

void vector_init() {
  for (int i = 0; i < delta_count; i++) delta_distance[i] = -1;
  for (int dy = -7; dy <= 7; dy++) {
    for (int dx = -7; dx <= 7; dx++) {
      int ax = dx < 0 ? -dx : dx;
      int ay = dy < 0 ? -dy : dy;
      // dy = dx = -7 gives slot 0, +7 slot 238.
      delta_distance[16 * dy + dx + delta_offset] = ax > ay ? ax : ay;
    }
  }
}
