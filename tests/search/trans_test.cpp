#include "search/trans.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "eval/value.h"
#include "frontend/option.h"

namespace {

// Keys whose low 32 bits are the same share a cluster; the tag in the high
// bits tells them apart.
uint64_t key_at(uint32_t index, uint32_t tag) { return static_cast<uint64_t>(tag) << 32 | index; }

class TransTest : public ::testing::Test {
 protected:
  void SetUp() override {
    option_init();
    option_set("Hash", "4");
    trans_init(&table);
    trans_alloc(&table);
  }
  void TearDown() override { trans_free(&table); }

  bool present(uint64_t key) {
    trans_hit hit;
    return trans_probe(&table, key, &hit);
  }
  trans_hit probe(uint64_t key) {
    trans_hit hit{};
    EXPECT_TRUE(trans_probe(&table, key, &hit)) << std::hex << key;
    return hit;
  }

  trans_table table;
};

// The same small table, written and probed by several threads at once.
using TransThreads = TransTest;

}  // namespace

TEST(TransSize, EntryCountIsPowerOfTwoFromHash) {
  struct Case {
    int megabytes;
    uint64_t entries;
  };
  const uint64_t one = 1;
  const Case cases[] = {
      // clang-format off
      {16, one << 20},    {100, one << 22},   {4, one << 18},      {1024, one << 26},
      {4096, one << 28},  {65535, one << 31}, {65536, one << 32},  // 64 GB: every 32-bit index
      {1, one << 20},     {3, one << 20},     {-7, one << 20},     // below the minimum: as 16
      {65537, one << 32}, {1 << 30, one << 32},                    // above the maximum: as 65536
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(trans_entry_count(c.megabytes), c.entries) << c.megabytes;
}

// Only tables of 32 MB and more are loaded ahead: "Hash" 16 and 31 give
// 16 MB, 32 and 63 give 32 MB. The decision rests on the entry count
// alone, so a table need not be allocated to be judged.
TEST(TransSize, OnlyTablesBeyondTheCachesCountAsFar) {
  struct Case {
    int megabytes;
    bool far;
  };
  const Case cases[] = {{4, false}, {16, false}, {31, false},  {32, true},
                        {63, true}, {64, true},  {1024, true}, {65536, true}};
  for (const Case& c : cases) {
    trans_table sized{};
    sized.mask = static_cast<uint32_t>(trans_entry_count(c.megabytes) - 1);
    EXPECT_EQ(trans_is_far(&sized), c.far) << c.megabytes;
  }
}

TEST(TransSize, AllocFollowsHashOption) {
  option_init();
  struct Case {
    const char* hash;
    uint32_t entries;
  };
  const Case cases[] = {{"16", 1u << 20}, {"3", 1u << 20}, {"1", 1u << 20}, {"8", 1u << 19}};
  for (const Case& c : cases) {
    option_set("Hash", c.hash);
    trans_table table;
    trans_init(&table);
    EXPECT_EQ(table.size, 0u);
    trans_alloc(&table);
    EXPECT_EQ(table.size, c.entries + 3) << c.hash;
    EXPECT_EQ(table.mask, c.entries - 1) << c.hash;
    trans_free(&table);
    EXPECT_EQ(table.entries, nullptr);
    EXPECT_EQ(table.size, 0u);
  }
}

TEST_F(TransTest, ProbeReturnsWhatWasWritten) {
  uint64_t key = 0x123456789ABCDEF0ull;
  EXPECT_FALSE(present(key));
  trans_write(&table, key, 796, 7, bound_lower, -1234, 0);
  trans_hit hit = probe(key);
  EXPECT_EQ(hit.move, 796);
  EXPECT_EQ(hit.depth, 7);
  EXPECT_EQ(hit.flags, bound_lower);
  EXPECT_EQ(hit.value, -1234);
  // Same cluster, other key: no hit.
  EXPECT_FALSE(present(key ^ (1ull << 40)));
}

TEST_F(TransTest, KeyZeroMatchesAClearedEntry) {
  trans_hit hit = probe(0);
  EXPECT_EQ(hit.move, no_move);
  EXPECT_EQ(hit.flags, 0);
  EXPECT_EQ(hit.depth, trans_depth_cleared);
}

// A result for a stored position replaces the entry even when the entry is
// deeper: the node was searched because the entry did not decide it, and a
// kept entry made every later visit search it again (a K+Q against K search
// then ran for minutes). Without a move of its own it keeps the old move.
TEST_F(TransTest, ShallowerRewriteReplacesDeeperResultAndKeepsMissingMove) {
  uint64_t key = key_at(100, 1);
  trans_set_date(&table, 1);
  trans_write(&table, key, 796, 10, bound_exact, 55, 0);
  trans_set_date(&table, 2);
  trans_write(&table, key, no_move, 5, bound_upper, -70, 0);
  EXPECT_EQ(trans_used(&table), 1u);  // the entry moved to the current date
  trans_hit hit = probe(key);
  EXPECT_EQ(hit.move, 796);
  EXPECT_EQ(hit.depth, 5);
  EXPECT_EQ(hit.flags, bound_upper);
  EXPECT_EQ(hit.value, -70);
  // In the same search, too.
  trans_write(&table, key, 1000, 12, bound_lower, 300, 0);
  trans_write(&table, key, 1200, 3, bound_exact, 20, 0);
  hit = probe(key);
  EXPECT_EQ(hit.move, 1200);
  EXPECT_EQ(hit.depth, 3);
  EXPECT_EQ(hit.flags, bound_exact);
  EXPECT_EQ(hit.value, 20);

  // The date was refreshed: shallower current entries beside it are evicted
  // before it.
  trans_write(&table, key, 1200, 10, bound_exact, 20, 0);
  for (uint32_t tag = 2; tag <= 4; tag++) trans_write(&table, key_at(100, tag), 1, 1, 0, 0, 0);
  trans_write(&table, key_at(100, 5), 1, 1, 0, 0, 0);
  EXPECT_TRUE(present(key));
  EXPECT_TRUE(present(key_at(100, 5)));
}

TEST_F(TransTest, DeeperRewriteReplacesResultButKeepsMoveWhenNoneGiven) {
  uint64_t key = key_at(200, 1);
  trans_write(&table, key, 796, 3, bound_upper, -20, 0);
  trans_write(&table, key, no_move, 6, bound_lower, 300, 0);
  trans_hit hit = probe(key);
  EXPECT_EQ(hit.move, 796);
  EXPECT_EQ(hit.depth, 6);
  EXPECT_EQ(hit.flags, bound_lower);
  EXPECT_EQ(hit.value, 300);

  trans_write(&table, key, 1000, 6, bound_exact, 10, 0);  // equal depth replaces too
  hit = probe(key);
  EXPECT_EQ(hit.move, 1000);
  EXPECT_EQ(hit.flags, bound_exact);
  EXPECT_EQ(hit.value, 10);
}

TEST_F(TransTest, MoveOnlyEntryKeepsResultOfExistingEntry) {
  uint64_t key = key_at(300, 1);
  trans_write(&table, key, no_move, 9, bound_exact, 40, 0);
  trans_write(&table, key, 796, trans_depth_move_only, 0, -30000, 0);
  trans_hit hit = probe(key);
  EXPECT_EQ(hit.move, 796);
  EXPECT_EQ(hit.depth, 9);
  EXPECT_EQ(hit.flags, bound_exact);
  EXPECT_EQ(hit.value, 40);
  trans_write(&table, key, 1000, trans_depth_move_only, 0, -30000, 0);  // has a move: kept
  EXPECT_EQ(probe(key).move, 796);
  // A later search result for that position replaces a move-only entry (it
  // carries no bound, so it never decides a node), keeping its move when
  // the result has none.
  uint64_t pv_key = key_at(301, 1);
  trans_write(&table, pv_key, 796, trans_depth_move_only, 0, -30000, 0);
  trans_write(&table, pv_key, no_move, 2, bound_lower, 500, 0);
  hit = probe(pv_key);
  EXPECT_EQ(hit.move, 796);
  EXPECT_EQ(hit.depth, 2);
  EXPECT_EQ(hit.flags, bound_lower);
  EXPECT_EQ(hit.value, 500);
}

TEST_F(TransTest, ReplacementOrderInACurrentCluster) {
  // Four current entries {depth, flags}; the fifth key evicts the expected one.
  struct Case {
    int depth[4];
    int flags[4];
    int victim;
  };
  const Case cases[] = {
      {{5, 3, 7, 4}, {3, 3, 3, 3}, 1},  // smallest depth
      {{5, 5, 5, 5}, {3, 1, 2, 3}, 1},  // equal depths: fewer bound flags
      {{5, 5, 5, 5}, {2, 0, 1, 0}, 1},  // ... the first of the fewest
      {{5, 5, 5, 5}, {3, 3, 3, 3}, 0},  // everything equal: the first
      {{2, 3, 1, 1}, {0, 0, 3, 0}, 3},  // depth counts four times a flag
  };
  // The cluster layout is easiest to control from a fresh table: cleared
  // entries (depth 128, current date) are the last victims, so the first four
  // writes into a cluster land in its four slots in order.
  for (const Case& c : cases) {
    trans_clear(&table);
    trans_set_date(&table, 1);
    for (int i = 0; i < 4; i++)
      trans_write(&table, key_at(5000, 10 + i), 1, c.depth[i], c.flags[i], 0, 0);
    for (int i = 0; i < 4; i++) ASSERT_TRUE(present(key_at(5000, 10 + i)));
    trans_write(&table, key_at(5000, 99), 1, 1, 0, 0, 0);
    EXPECT_TRUE(present(key_at(5000, 99)));
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(present(key_at(5000, 10 + i)), i != c.victim) << "slot " << i;
  }
}

// Clusters overlap: the one at index 11 shares three slots with the one at
// 10. A key alone at 10 and four equal keys written at 11 all stay, because
// a tie goes to the first slot of the tied ones: the key at 10 takes slot
// 10, outside the next cluster, and the four take slots 11 to 14 in turn.
// Sent to the last tied slot instead, the key at 10 would sit in slot 13
// and the fourth key at 11 would evict the first.
TEST_F(TransTest, TiesInOverlappingClustersKeepEveryKey) {
  trans_clear(&table);
  trans_set_date(&table, 1);
  const uint64_t alone = key_at(10, 1);
  trans_write(&table, alone, 1, 5, bound_exact, 0, 0);
  for (uint32_t tag = 1; tag <= 4; tag++)
    trans_write(&table, key_at(11, tag), 1, 5, bound_exact, 0, 0);
  EXPECT_TRUE(present(alone));
  for (uint32_t tag = 1; tag <= 4; tag++) EXPECT_TRUE(present(key_at(11, tag))) << tag;
}

TEST_F(TransTest, OldEntriesGoFirstRegardlessOfDepth) {
  trans_set_date(&table, 1);
  trans_write(&table, key_at(700, 1), 1, 63, bound_exact, 0, 0);  // deep
  for (uint32_t tag = 2; tag <= 4; tag++) trans_write(&table, key_at(700, tag), 1, 1, 0, 0, 0);
  trans_set_date(&table, 0);  // (1 + 15) mod 16: the first entry is now 15 searches old
  EXPECT_EQ(table.age[1], 15);
  for (uint32_t tag = 2; tag <= 4; tag++) trans_write(&table, key_at(700, tag), 1, 1, 0, 0, 0);
  trans_write(&table, key_at(700, 5), 1, 1, 0, 0, 0);
  EXPECT_FALSE(present(key_at(700, 1)));
  for (uint32_t tag = 2; tag <= 5; tag++) EXPECT_TRUE(present(key_at(700, tag)));
}

TEST_F(TransTest, DateWrapsAndSixteenSearchesAgoIsCurrent) {
  trans_set_date(&table, 5);
  trans_write(&table, key_at(800, 1), 1, 1, 0, 0, 0);
  for (int search = 1; search <= 16; search++) trans_set_date(&table, (table.date + 1) % 16);
  EXPECT_EQ(table.date, 5);
  for (int d = 0; d < 16; d++) EXPECT_EQ(table.age[d], (5 - d + 16) % 16) << d;
  // Rewriting the entry now does not count as a newly used one.
  trans_write(&table, key_at(800, 1), 2, 2, 0, 0, 0);
  EXPECT_EQ(trans_used(&table), 0u);
}

TEST_F(TransTest, HashfullCountsEntriesOfThisSearch) {
  trans_set_date(&table, 1);
  EXPECT_EQ(trans_hashfull(&table), 0.0);
  uint32_t count = table.mask + 1;
  // Every writer's count adds up, the last slot's too.
  for (uint32_t i = 0; i < count; i++) {
    int writer = i % 3 == 0 ? trans_writer_max - 1 : static_cast<int>(i % 5);
    trans_write(&table, key_at(i, 7), 1, 4, bound_exact, 0, writer);
  }
  EXPECT_EQ(trans_used(&table), count);
  EXPECT_NEAR(trans_hashfull(&table), 1000.0 * count / (count + 3), 1e-9);
  EXPECT_GT(trans_hashfull(&table), 999.0);
  trans_set_date(&table, 2);
  EXPECT_EQ(trans_hashfull(&table), 0.0);
  trans_clear(&table);
  EXPECT_EQ(table.date, 0);
  EXPECT_FALSE(present(key_at(0, 7)));
}

TEST_F(TransTest, MateScoreSurvivesTheSixteenBitField) {
  uint64_t key = key_at(900, 3);
  trans_write(&table, key, 1, 8, bound_lower, value_for_table(-29990, 200), 0);
  EXPECT_EQ(value_from_table(probe(key).value, 200), -29990);
}

// Threads write and probe one small table at once. Every field written is a
// function of the key, so a hit that does not match its key would be a
// torn entry handed out as a real one.
TEST_F(TransThreads, ConcurrentWritersNeverYieldMismatchedEntries) {
  trans_set_date(&table, 1);

  constexpr int thread_count = 4;
  constexpr int rounds = 200000;
  std::vector<int> mismatches(thread_count, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; t++) {
    threads.emplace_back([this, &mismatches, t] {
      uint64_t state = 0x9E3779B97F4A7C15ull * (t + 1);
      for (int i = 0; i < rounds; i++) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        // 64 clusters, 16 keys each: plenty of collisions between threads.
        uint64_t key =
            key_at(static_cast<uint32_t>(state & 63), static_cast<uint32_t>((state >> 8) & 15) + 1);
        move_t move = static_cast<move_t>(key >> 32 | (key & 63) << 6);
        int value = static_cast<int>(key & 63) * 10 - static_cast<int>(key >> 32);
        if (i % 3 == 0) {
          trans_write(&table, key, move, static_cast<int>((state >> 20) % 63) + 1, bound_exact,
                      value, t);
        } else {
          trans_hit hit;
          if (trans_probe(&table, key, &hit) && (hit.move != move || hit.value != value))
            mismatches[t]++;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < thread_count; t++) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// Threads that each stamp their own entries at once: every stamp counts,
// none is lost to another thread's increment of the same counter.
TEST_F(TransThreads, WritersAtOnceCountEveryStampedEntry) {
  trans_set_date(&table, 1);

  constexpr uint32_t thread_count = 4;
  const uint32_t per_thread = (table.mask + 1) / thread_count;
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < thread_count; t++) {
    threads.emplace_back([this, per_thread, t] {
      for (uint32_t i = 0; i < per_thread; i++) {
        trans_write(&table, key_at(t * per_thread + i, 9), 1, 3, bound_exact, 0,
                    static_cast<int>(t));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(trans_used(&table), uint64_t{thread_count} * per_thread);
}
