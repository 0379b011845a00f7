// A table of final answers shared by every probing thread. The search asks
// about the same endgame positions over and over (its probe comes before
// its own transposition table), and a Syzygy probe decompresses a block
// while a Gaviota probe waits for the reader's lock; an answer found here
// costs neither. Lock-free: each entry is one 64-bit word holding the high
// bits of the position key above the answer, so a reader sees a whole entry
// or another position's, never half of one.
#pragma once

#include <cstddef>

// Sets aside about bytes (at least a small minimum) for the table, empty.
void answers_init(size_t bytes);
void answers_release();

// The stored answer for the key, if any.
bool answers_find(unsigned long long key, int* answer);
void answers_store(unsigned long long key, int answer);
