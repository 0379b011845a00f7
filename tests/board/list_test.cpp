#include "board/list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

list_t make_list(const std::vector<int>& values) {
  list_t list;
  list_clear(&list);
  for (size_t i = 0; i < values.size(); i++) {
    list_add(&list, static_cast<move_t>(i + 100));
    list.values[i] = static_cast<int16_t>(values[i]);
  }
  return list;
}

TEST(List, SortKeepsEqualValuesInListOrder) {
  list_t list = make_list({5, 9, 5, 9});  // A B C D
  list_sort_desc(&list);
  const move_t expected[] = {101, 103, 100, 102};  // B D A C
  for (int i = 0; i < 4; i++) EXPECT_EQ(list.moves[i], expected[i]) << i;
  EXPECT_EQ(list.size, 4);
}

TEST(List, SortMatchesAStableSortOnFullLists) {
  // Few distinct values, the extremes included, so that ties are common; the
  // full capacity checks that the sentinel slot is there. Short and long
  // lists take different sorts (in place, packed keys), both sizes are here.
  for (int size : {0, 1, 2, 15, 16, 17, 255, 256}) {
    std::vector<int> values;
    unsigned seed = 12345u + size;
    for (int i = 0; i < size; i++) {
      seed = seed * 1103515245u + 12345u;
      const int choices[] = {-32768, -1, 0, 3, 32767};
      values.push_back(choices[(seed >> 16) % 5]);
    }
    list_t list = make_list(values);
    list_sort_desc(&list);

    std::vector<int> order(size);
    for (int i = 0; i < size; i++) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return values[a] > values[b]; });
    ASSERT_EQ(list.size, size);
    for (int i = 0; i < size; i++) {
      EXPECT_EQ(list.moves[i], order[i] + 100) << size << " " << i;
      EXPECT_EQ(list.values[i], values[order[i]]) << size << " " << i;
    }
  }
}

bool is_even(move_t move, board_t*) { return move % 2 == 0; }

TEST(List, FilterKeepsOrderAndValues) {
  list_t list = make_list({10, 11, 12, 13, 14, 15});
  list_filter(&list, nullptr, is_even, false);
  ASSERT_EQ(list.size, 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(list.moves[i], 101 + 2 * i);
    EXPECT_EQ(list.values[i], 11 + 2 * i);
  }
  list_filter(&list, nullptr, is_even, true);
  EXPECT_EQ(list.size, 0);
}

TEST(List, CopyAndContain) {
  list_t list = make_list({1, 2, 3});
  list_t copy;
  list_copy(&copy, &list);
  ASSERT_EQ(copy.size, 3);
  EXPECT_TRUE(list_contain(&copy, 102));
  EXPECT_FALSE(list_contain(&copy, 103));
  EXPECT_EQ(copy.values[2], 3);
}

}  // namespace
