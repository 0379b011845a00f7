/*
 * Tests joining, copying, clearing and printing move lines, which are fixed arrays ended by
 * no_move. The fixture sets up the square and piece tables before each test and supplies two
 * sample moves. A null_move inside a line is an ordinary entry: it counts towards the size and
 * prints as "null".
 */
#include "search/pv.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/piece.h"
#include "board/square.h"

namespace {

class PvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    square_init();
    piece_init();
  }
  static move_t e2e4() {
    return move_make(square_make(file_e, rank_2), square_make(file_e, rank_4));
  }
  static move_t e7e5() {
    return move_make(square_make(file_e, rank_7), square_make(file_e, rank_5));
  }
  // A board of standard rules: its squares do not matter to these moves' texts.
  static inline const board_t standard_board{};
};

}  // namespace

TEST_F(PvTest, CopyAndCatKeepTheEndMark) {
  pv_line child = {e7e5(), null_move, no_move, e2e4()};  // garbage after the end mark
  pv_line line;
  pv_cat(line, e2e4(), child);
  EXPECT_EQ(pv_size(line), 3);
  EXPECT_EQ(line[0], e2e4());
  EXPECT_EQ(line[1], e7e5());
  EXPECT_EQ(line[2], null_move);
  EXPECT_EQ(line[3], no_move);

  pv_line copy;
  // A stale entry that the copy must overwrite.
  copy[1] = 12345;
  pv_copy(copy, line);
  EXPECT_EQ(0, memcmp(copy, line, 4 * sizeof(move_t)));

  pv_clear(copy);
  EXPECT_TRUE(pv_is_empty(copy));
  pv_cat(line, e2e4(), copy);
  EXPECT_EQ(pv_size(line), 1);
}

// The child already holds pv_length - 1 moves, so putting one in front must drop its last move to
// leave room for the end mark.
TEST_F(PvTest, CatOfAFullChildStaysInsideTheLine) {
  pv_line child;
  for (int i = 0; i < pv_length - 1; i++) child[i] = e7e5();
  child[pv_length - 1] = no_move;
  pv_line line;
  line[pv_length - 1] = 777;
  pv_cat(line, e2e4(), child);
  EXPECT_EQ(pv_size(line), pv_length - 1);
  EXPECT_EQ(line[pv_length - 1], no_move);
}

TEST_F(PvTest, TextListsMovesThatFit) {
  pv_line line = {e2e4(), e7e5(), null_move, no_move};
  struct Case {
    int size;
    const char* text;
  };
  // Sizes include the terminating zero: the full text has 14 characters, so 15 fits it and 14
  // drops the whole last move.
  const Case cases[] = {
      {512, "e2e4 e7e5 null"},
      {15, "e2e4 e7e5 null"},
      {14, "e2e4 e7e5"},
      {10, "e2e4 e7e5"},
      {9, "e2e4"},
      {4, ""},
  };
  for (const Case& c : cases) {
    char buffer[512];
    // The filler has no zero, so the terminator must come from pv_to_string.
    memset(buffer, 'x', sizeof(buffer));
    pv_to_string(line, &standard_board, buffer, c.size);
    EXPECT_STREQ(buffer, c.text) << c.size;
  }
  pv_line empty_line = {no_move};
  char buffer[16];
  pv_to_string(empty_line, &standard_board, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "");
}
