#include "knowledge/egbb/egbb_answers.h"

#include <atomic>
#include <cstdint>

namespace {

// Answers lie within +-99999, so 24 bits hold them once offset; the other
// 40 bits of an entry check the key. The offset keeps a stored entry from
// ever being 0, the empty word.
constexpr int answer_bits = 24;
constexpr uint64_t answer_mask = (uint64_t{1} << answer_bits) - 1;
constexpr int answer_offset = 1 << (answer_bits - 1);

constexpr size_t entry_bytes = sizeof(uint64_t);
constexpr size_t min_entries = size_t{1} << 12;
constexpr size_t max_entries = size_t{1} << 27;

std::atomic<uint64_t>* entries = nullptr;
size_t index_mask = 0;

}  // namespace

void answers_release() {
  delete[] entries;
  entries = nullptr;
  index_mask = 0;
}

void answers_init(size_t bytes) {
  answers_release();
  size_t count = min_entries;
  while (count < max_entries && count * 2 * entry_bytes <= bytes) count *= 2;
  entries = new std::atomic<uint64_t>[count]();
  index_mask = count - 1;
}

bool answers_find(unsigned long long key, int* answer) {
  if (entries == nullptr) return false;
  uint64_t entry = entries[key & index_mask].load(std::memory_order_relaxed);
  if (entry == 0 || (entry ^ key) >> answer_bits != 0) return false;
  *answer = static_cast<int>(entry & answer_mask) - answer_offset;
  return true;
}

void answers_store(unsigned long long key, int answer) {
  if (entries == nullptr) return;
  uint64_t entry = (key & ~answer_mask) | static_cast<uint64_t>(answer + answer_offset);
  entries[key & index_mask].store(entry, std::memory_order_relaxed);
}
