#include "eval/cache.h"

#include <gtest/gtest.h>

namespace {

// A small entry whose value tells which computation filled it.
struct toy_entry_t {
  uint32_t lock;
  uint32_t value;
};

int computations = 0;

void toy_compute(toy_entry_t* entry, const board_t* /*board*/) {
  entry->lock = 0;
  entry->value = static_cast<uint32_t>(++computations);
}

uint32_t probe(const cache_table_t<toy_entry_t>& t, uint64_t key) {
  toy_entry_t info;
  cache_get<toy_entry_t, toy_compute>(t, key, &info, nullptr);
  return info.value;
}

constexpr uint64_t key_of(uint32_t lock, uint32_t low) {
  return (static_cast<uint64_t>(lock) << 32) | low;
}

struct CacheTest : ::testing::Test {
  cache_threads_t<toy_entry_t> tables = {nullptr, 0};
  void SetUp() override {
    computations = 0;
    cache_alloc_threads(&tables, 2, 8);
  }
  void TearDown() override { cache_reset_all(&tables); }
};

TEST_F(CacheTest, AllocatesOnlyTheThreadsAsked) {
  EXPECT_NE(tables[0].table, nullptr);
  EXPECT_NE(tables[1].table, nullptr);
  EXPECT_EQ(tables[1].size, 8u);
  EXPECT_EQ(tables[1].mask, 7u);
  EXPECT_EQ(tables.count, 2);

  // Every slot starts unused, also after a second allocation over a used table.
  probe(tables[0], key_of(5, 3));
  cache_alloc(&tables[0], 16);
  EXPECT_EQ(tables[0].mask, 15u);
  for (uint32_t i = 0; i < tables[0].size; i++) EXPECT_EQ(tables[0].table[i].lock, 0u) << i;

  // More threads: the array grows, and a table set up before keeps its
  // entries when it is not among the threads asked for.
  cache_alloc_threads(&tables, 3, 8);
  EXPECT_EQ(tables.count, 3);
  EXPECT_EQ(tables[2].size, 8u);
  probe(tables[1], key_of(9, 2));
  cache_alloc_threads(&tables, 1, 4);
  EXPECT_EQ(tables[0].size, 4u);
  EXPECT_EQ(tables[1].size, 8u);
  EXPECT_EQ(tables[1].table[2].lock, 9u);
  EXPECT_EQ(tables.count, 3);

  cache_reset_all(&tables);
  EXPECT_EQ(tables.tables, nullptr);
  EXPECT_EQ(tables.count, 0);
}

TEST_F(CacheTest, StoresUnderTheLowHalfWithTheHighHalfAsLock) {
  const uint64_t key = key_of(0xABCD1234, 8 * 100 + 5);  // slot 5 after the mask
  EXPECT_EQ(probe(tables[0], key), 1u);
  EXPECT_EQ(tables[0].table[5].lock, 0xABCD1234u);
  EXPECT_EQ(tables[0].table[5].value, 1u);
  // A hit copies the slot without computing again.
  EXPECT_EQ(probe(tables[0], key), 1u);
  EXPECT_EQ(computations, 1);
  // Another thread's table knows nothing of it.
  EXPECT_EQ(probe(tables[1], key), 2u);
}

TEST_F(CacheTest, ReplacesOnACollisionAndForgetsOnClear) {
  const uint64_t first = key_of(1, 2), second = key_of(2, 8 + 2);  // the same slot
  const uint64_t neighbour = key_of(1, 3);                         // the same lock, another slot
  EXPECT_EQ(probe(tables[0], first), 1u);
  EXPECT_EQ(probe(tables[0], neighbour), 2u);
  EXPECT_EQ(probe(tables[0], second), 3u);     // replaces the first
  EXPECT_EQ(probe(tables[0], first), 4u);      // so the first is computed again
  EXPECT_EQ(probe(tables[0], neighbour), 2u);  // untouched
  cache_clear(&tables[0]);
  EXPECT_EQ(probe(tables[0], neighbour), 5u);
}

// An unused slot holds zeros, lock included: a key whose high half is 0
// must not take them for its entry, in a fresh table or after a clear.
TEST_F(CacheTest, AKeyOfLockZeroIsAlwaysComputed) {
  const uint64_t zero_lock = key_of(0, 8 * 3 + 4);
  EXPECT_EQ(probe(tables[0], zero_lock), 1u);
  EXPECT_EQ(probe(tables[0], zero_lock), 2u);
  EXPECT_EQ(probe(tables[0], key_of(0, 6)), 3u);
  cache_clear(&tables[1]);
  EXPECT_EQ(probe(tables[1], zero_lock), 4u);
  EXPECT_EQ(computations, 4);
}

}  // namespace
