// Per-thread caches of entries computed from one 64-bit position key (the
// material and pawn tables): the key's low half, masked, picks the slot and
// its high half is the lock kept in the entry's first field, `uint32_t lock`.
// A slot holds the last entry stored there (always replacing); a lock of 0
// marks an unused slot, so a key whose high half is 0 is never found and
// simply recomputed (an unused slot would otherwise answer it with zeros).
// A thread reads and writes only its own table, so no slot needs a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "board/board.h"
#include "frontend/util.h"

template <typename entry_t>
struct cache_table_t {
  entry_t* table;  // null while the table is empty
  uint32_t size;   // entries, a power of two
  uint32_t mask;   // size - 1
};

// Frees the entries, if any, and leaves the table empty: a second
// initialisation (tests, a re-run set-up) must not leak the first tables.
template <typename entry_t>
void cache_reset(cache_table_t<entry_t>* t) {
  if (t->table != nullptr) my_free(t->table);
  *t = {nullptr, 0, 0};
}

// Every slot unused.
template <typename entry_t>
void cache_clear(cache_table_t<entry_t>* t) {
  memset(t->table, 0, t->size * sizeof(entry_t));
}

// Fresh, cleared entries for `size` slots (a power of two), replacing the old ones.
template <typename entry_t>
void cache_alloc(cache_table_t<entry_t>* t, uint32_t size) {
  if (t->table != nullptr) my_free(t->table);
  t->table = static_cast<entry_t*>(my_malloc(size * sizeof(entry_t)));
  t->size = size;
  t->mask = size - 1;
  cache_clear(t);
}

// The tables of the search threads, one per thread below `count`, in an
// array that grows with the threads.
template <typename entry_t>
struct cache_threads_t {
  cache_table_t<entry_t>* tables;  // null before the first allocation
  int count;
  cache_table_t<entry_t>& operator[](int thread) const { return tables[thread]; }
};

// Every table empty and the array freed.
template <typename entry_t>
void cache_reset_all(cache_threads_t<entry_t>* threads) {
  for (int thread = 0; thread < threads->count; thread++) cache_reset(&threads->tables[thread]);
  my_free(threads->tables);
  *threads = {nullptr, 0};
}

// Tables of `size` fresh slots for the threads below `count`; the array
// grows to hold them, and the tables of threads above keep theirs.
template <typename entry_t>
void cache_alloc_threads(cache_threads_t<entry_t>* threads, int count, uint32_t size) {
  if (count > threads->count) {
    const size_t bytes = count * sizeof(cache_table_t<entry_t>);
    auto* grown = static_cast<cache_table_t<entry_t>*>(my_malloc(bytes));
    memset(static_cast<void*>(grown), 0, bytes);  // empty tables
    if (threads->count > 0) {
      memcpy(static_cast<void*>(grown), threads->tables,
             threads->count * sizeof(cache_table_t<entry_t>));
    }
    my_free(threads->tables);
    *threads = {grown, count};
  }
  for (int thread = 0; thread < count; thread++) cache_alloc(&threads->tables[thread], size);
}

// The entry for `key`: the slot's copy on a lock match, otherwise computed
// from the board by `compute` and stored in the slot with the key's lock.
template <typename entry_t, void (*compute)(entry_t*, const board_t*)>
inline void cache_get(const cache_table_t<entry_t>& t, uint64_t key, entry_t* info,
                      const board_t* board) {
  entry_t* entry = &t.table[static_cast<uint32_t>(key) & t.mask];
  const uint32_t lock = static_cast<uint32_t>(key >> 32);
  if (entry->lock == lock && lock != 0) {
    *info = *entry;
    return;
  }
  compute(info, board);
  info->lock = lock;
  *entry = *info;
}

// Every slot of every table made so far unused: the entries were worked out
// under options that have changed.
template <typename entry_t>
void cache_clear_all(const cache_threads_t<entry_t>* threads) {
  for (int thread = 0; thread < threads->count; thread++) {
    if (threads->tables[thread].table != nullptr) cache_clear(&threads->tables[thread]);
  }
}
