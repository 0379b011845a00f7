// King distance by square delta: delta_distance[to - from + delta_offset] is
// max(|file difference|, |rank difference|), -1 for the slots that no pair of
// playable squares can produce.
#pragma once

#include "board/square.h"

extern int delta_distance[delta_count];

void vector_init();

inline int square_distance(int from, int to) { return delta_distance[to - from + delta_offset]; }
