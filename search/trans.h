// The transposition table: one process-wide hash table of search results,
// shared by every search thread without a lock. Entries sit in overlapping
// clusters of four starting at (low 32 bits of the key) & mask; each holds the
// whole 64-bit key, a move, a depth, the date of its last write, two bound
// flags and a value in table form. A new result for a stored key replaces
// that entry whatever its depth; otherwise replacement prefers old, then
// shallow, then loosely bounded entries. Values are stored in table form
// (value_for_table in eval/value.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "board/move.h"
#include "frontend/option.h"  // thread_max

// What a value found by the search is worth: two flags, kept so in the
// table's entries and in the search's results.
enum bound_t : int {
  bound_none = 0,   // no value yet
  bound_upper = 1,  // the true value is at most this value
  bound_lower = 2,  // the true value is at least this value
  bound_exact = bound_upper | bound_lower,
};

constexpr int trans_depth_cleared = 128;
constexpr int trans_depth_move_only = 129;  // written by pv_fill
constexpr int trans_date_count = 16;
constexpr int trans_cluster_size = 4;

// One entry, 16 bytes, two words. While a search runs, threads read and
// write them concurrently, always as relaxed atomic operations (through
// std::atomic_ref, trans.cpp), so there is no data race; between searches,
// when no thread searches, trans_clear writes them as plain memory, which
// lets the compiler clear the table with wide stores. The data word packs,
// from bit 0: move (16 bits), depth (8), date << 4 | flags (8), value (16,
// signed). The key word holds key ^ data: an entry torn between two writers
// then fails the key comparison instead of pairing one position's key with
// another position's result.
struct trans_entry {
  alignas(std::atomic_ref<uint64_t>::required_alignment) uint64_t key_word;
  uint64_t data_word;
};
static_assert(std::atomic_ref<uint64_t>::is_always_lock_free);

// One writer's count of the entries it stamped with the current date, on a
// cache line of its own. Most writes of a search stamp an entry, so one
// counter shared by all threads had them fight over its line at nearly
// every full-width node (8 threads: about a twentieth of their speed).
// Only its writer changes it, with a relaxed load and store; the display
// reads it.
struct alignas(64) trans_used_count {
  std::atomic<uint64_t> count;
};

// The writers of a table: the search threads, by thread slot.
constexpr int trans_writer_max = thread_max;

struct trans_table {
  trans_entry* entries;       // size entries, or null before allocation
  uint32_t size;              // N + 3: the last cluster runs past index N - 1
  uint32_t mask;              // N - 1, N a power of two
  int date;                   // 0..15, advanced once per search
  int age[trans_date_count];  // age[d] = (date - d) mod 16
  // Entries stamped with the current date since it was set, counted per
  // writer; their sum is trans_used.
  trans_used_count used[trans_writer_max];
};

// What a probe hands back on a hit; value is in table form.
struct trans_hit {
  move_t move;
  int depth;
  int flags;
  int value;
};

extern trans_table transposition_table;

void trans_init(trans_table* table);
void trans_alloc(trans_table* table);  // sized from option "Hash"
void trans_free(trans_table* table);
void trans_clear(trans_table* table);
void trans_set_date(trans_table* table, int date);

// Power-of-two entry count for a table of the given megabytes, read within
// the range of the "Hash" row: below its minimum as its default, above its
// maximum as the maximum.
uint64_t trans_entry_count(int megabytes);

bool trans_probe(const trans_table* table, uint64_t key, trans_hit* hit);

// Starts loading the key's cluster into the cache without waiting for it. A
// probe of a table larger than the caches misses nearly every time; asked
// for right after the move that leads to the position, the load overlaps
// with the work the child node does before its probe. A cluster may start
// anywhere in a cache line, so its last entry may lie in the next line.
inline void trans_prefetch(const trans_table* table, uint64_t key) {
  const trans_entry* cluster = table->entries + (static_cast<uint32_t>(key) & table->mask);
  __builtin_prefetch(cluster);
  __builtin_prefetch(cluster + trans_cluster_size - 1);
}
// Tables at least this large are searched with their clusters loaded a
// sibling's search ahead (trans_is_far). A smaller one stays mostly in the
// processor's shared last-level cache (32 MB on the machines this was
// measured on), where the load after the move arrives in time and the
// early one only costs its key: a fixed-depth middle-game search took
// 0.99 of the time with the early load at 16 MB, 0.98 at 32 MB, 0.97 at 64
// MB and 0.96 at 256 MB.
constexpr uint64_t trans_far_bytes = uint64_t{32} << 20;

// Whether the table is too large for the caches to hold (trans_far_bytes).
inline bool trans_is_far(const trans_table* table) {
  return (uint64_t{table->mask} + 1) * sizeof(trans_entry) >= trans_far_bytes;
}

// Stores a result; `writer` (0 .. trans_writer_max - 1) is the thread slot
// of the caller, whose count of stamped entries it bumps.
void trans_write(trans_table* table, uint64_t key, move_t move, int depth, int flags, int value,
                 int writer);

// Entries stamped with the current date since it was set, by every writer.
uint64_t trans_used(const trans_table* table);
double trans_hashfull(const trans_table* table);  // per mille
