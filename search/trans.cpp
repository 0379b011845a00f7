#include "search/trans.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "eval/value.h"
#include "frontend/option.h"
#include "frontend/util.h"

trans_table transposition_table;

namespace {

constexpr uint32_t entry_bytes = 16;
constexpr uint64_t entries_max = uint64_t{1} << 32;
// The table's memory starts on a boundary of this many bytes, the size of a
// large page on x86-64: the system can then back it with large pages, and
// a probe, which lands anywhere in the table, no longer misses the address
// translation cache as well as the data cache.
constexpr size_t table_alignment = size_t{2} << 20;
// Replacement score of an entry (the highest goes): its age counts above
// everything, then a shallower depth, then fewer bound flags.
constexpr int replace_age_weight = 1024;
constexpr int replace_depth_weight = 4;

// The unpacked fields of an entry's data word.
struct entry_data {
  move_t move;
  int depth;
  int date;
  int flags;
  int value;
};

uint64_t data_pack(move_t move, int depth, int date, int flags, int value) {
  return static_cast<uint64_t>(move) | static_cast<uint64_t>(depth & 0xFF) << 16 |
         static_cast<uint64_t>((date << 4 | flags) & 0xFF) << 24 |
         static_cast<uint64_t>(static_cast<uint16_t>(value)) << 32;
}

entry_data data_unpack(uint64_t data) {
  entry_data fields;
  fields.move = static_cast<move_t>(data & 0xFFFF);
  fields.depth = static_cast<int>((data >> 16) & 0xFF);
  fields.date = static_cast<int>((data >> 28) & 0xF);
  fields.flags = static_cast<int>((data >> 24) & 0x3);
  fields.value = static_cast<int16_t>(static_cast<uint16_t>(data >> 32));
  return fields;
}

// The relaxed atomic accesses of an entry word during a search.
uint64_t word_load(const uint64_t& word) {
  return std::atomic_ref<uint64_t>(const_cast<uint64_t&>(word)).load(std::memory_order_relaxed);
}

void word_store(uint64_t& word, uint64_t value) {
  std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed);
}

void entry_store(trans_entry* entry, uint64_t key, uint64_t data) {
  word_store(entry->data_word, data);
  word_store(entry->key_word, key ^ data);
}

trans_entry* cluster_of(const trans_table* table, uint64_t key) {
  return table->entries + (static_cast<uint32_t>(key) & table->mask);
}

// Memory for the entries, aligned to table_alignment, with the system asked
// for large pages where it offers them (a hint: without them the table
// works the same, only slower).
void* table_memory(size_t bytes) {
  void* block = nullptr;
  int error = posix_memalign(&block, table_alignment, bytes);
  if (error != 0) my_fatal("trans_alloc(): posix_memalign(): %s\n", strerror(error));
#ifdef MADV_HUGEPAGE
  madvise(block, bytes, MADV_HUGEPAGE);
#endif
  return block;
}

void used_bump(trans_table* table, int writer) {
  std::atomic<uint64_t>& count = table->used[writer].count;
  count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

}  // namespace

void trans_init(trans_table* table) {
  table->entries = nullptr;
  table->size = 0;
  table->mask = 0;
  trans_set_date(table, 0);
  trans_clear(table);
}

uint64_t trans_entry_count(int megabytes) {
  const option_row* hash = option_row_of(option_hash);
  if (megabytes < hash->min) megabytes = option_default_int(option_hash);
  if (megabytes > hash->max) megabytes = hash->max;
  uint64_t bytes = static_cast<uint64_t>(megabytes) << 20;
  uint64_t power = 1;
  while (power * 2 <= bytes) power *= 2;
  // A cluster starts at the key's low 32 bits, masked: more entries could
  // not be reached.
  return std::min(power / entry_bytes, entries_max);
}

void trans_alloc(trans_table* table) {
  uint64_t count = trans_entry_count(option_get_hash());
  table->size = count + trans_cluster_size - 1;
  table->mask = static_cast<uint32_t>(count - 1);
  table->entries = static_cast<trans_entry*>(
      table_memory(static_cast<size_t>(table->size) * sizeof(trans_entry)));
  trans_clear(table);
}

void trans_free(trans_table* table) {
  free(table->entries);
  table->entries = nullptr;
  table->size = 0;
  table->mask = 0;
}

void trans_clear(trans_table* table) {
  trans_set_date(table, 0);
  // Called only between searches (no other thread touches the table), so
  // plain stores, which the compiler widens, are enough.
  uint64_t cleared = data_pack(no_move, trans_depth_cleared, 0, 0, 0);
  const trans_entry fresh{cleared, cleared};  // key 0, so the key word is the data word
  for (uint64_t i = 0; i < table->size; i++) table->entries[i] = fresh;
}

void trans_set_date(trans_table* table, int date) {
  table->date = date;
  for (int d = 0; d < trans_date_count; d++) {
    int age = date - d;
    if (age < 0) age += trans_date_count;
    table->age[d] = age;
  }
  for (trans_used_count& used : table->used) used.count.store(0, std::memory_order_relaxed);
}

bool trans_probe(const trans_table* table, uint64_t key, trans_hit* hit) {
  const trans_entry* cluster = cluster_of(table, key);
  for (int i = 0; i < trans_cluster_size; i++) {
    uint64_t data = word_load(cluster[i].data_word);
    uint64_t key_word = word_load(cluster[i].key_word);
    if ((key_word ^ data) != key) continue;
    entry_data fields = data_unpack(data);
    hit->move = fields.move;
    hit->depth = fields.depth;
    hit->flags = fields.flags;
    hit->value = fields.value;
    return true;
  }
  return false;
}

void trans_write(trans_table* table, uint64_t key, move_t move, int depth, int flags, int value,
                 int writer) {
  trans_entry* cluster = cluster_of(table, key);

  for (int i = 0; i < trans_cluster_size; i++) {
    uint64_t data = word_load(cluster[i].data_word);
    if ((word_load(cluster[i].key_word) ^ data) != key) continue;
    entry_data old = data_unpack(data);
    if (old.date != table->date) used_bump(table, writer);
    // A search result for the position replaces the stored one, even a
    // deeper one or a move-only entry: the node was searched because the
    // stored entry did not decide it (no bound on the right side of the
    // window, or no bound at all), and keeping it would make every later
    // visit search the node again and lose what was found. Deeper entries
    // from helpers far ahead, from an earlier search, or move-only entries
    // along principal variations otherwise pile up until the tree explodes.
    // A move-only write never displaces the result of an existing entry; it
    // only fills in a missing move.
    uint64_t fresh;
    if (depth == trans_depth_move_only) {
      fresh = data_pack(old.move != no_move ? old.move : move, old.depth, table->date, old.flags,
                        old.value);
    } else {
      fresh = data_pack(move != no_move ? move : old.move, depth, table->date, flags, value);
    }
    // Threads that search the same node at the same time often store the
    // same result: then the entry already says it all. (The date is part of
    // the data, so an entry of an older search is always rewritten.) A store
    // would take the line from every other core that holds it, only for
    // them to fetch it back at their next probe.
    if (fresh != data) entry_store(&cluster[i], key, fresh);
    return;
  }

  // Older entries go first, then shallower ones, then those with fewer bounds.
  trans_entry* victim = nullptr;
  int victim_score = 0;
  int victim_date = 0;
  for (int i = 0; i < trans_cluster_size; i++) {
    entry_data fields = data_unpack(word_load(cluster[i].data_word));
    int score = replace_age_weight * table->age[fields.date] - replace_depth_weight * fields.depth -
                fields.flags;
    if (victim == nullptr || score > victim_score) {
      victim = &cluster[i];
      victim_score = score;
      victim_date = fields.date;
    }
  }
  if (victim_date != table->date) used_bump(table, writer);
  entry_store(victim, key, data_pack(move, depth, table->date, flags, value));
}

uint64_t trans_used(const trans_table* table) {
  uint64_t sum = 0;
  for (const trans_used_count& used : table->used)
    sum += used.count.load(std::memory_order_relaxed);
  return sum;
}

double trans_hashfull(const trans_table* table) {
  if (table->size == 0) return 0.0;
  return static_cast<double>(trans_used(table)) / table->size * 1000.0;
}
