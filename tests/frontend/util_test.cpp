/*
 * Pins down the small helpers the engine shares: random numbers, string comparison, number
 * parsing, the timer, line reading and the fatal exit. Each test calls a helper directly and
 * builds its own input, so none depends on another. A timer is reset before its first use, then
 * started, stopped and read.
 */
#include "frontend/util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

TEST(Util, RandomStaysInRange) {
  for (int i = 0; i < 1000; i++) {
    // The bound is exclusive, so a bound of 1 leaves 0 as the only result.
    EXPECT_EQ(my_random(1), 0);
    int r = my_random(7);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 7);
  }
}

TEST(Util, StringEqualIgnoresCaseButNotLength) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"Hash", "HASH", true}, {"Hash", "hash", true}, {"Hash", "Hash ", false},
      {"Hash", "Has", false}, {"", "", true},         {"MultiPV", "multipv", true},
  };
  for (const Case& c : cases) EXPECT_EQ(my_string_equal(c.a, c.b), c.equal) << c.a << "|" << c.b;
}

TEST(Util, AtollReadsSignedDecimals) {
  EXPECT_EQ(my_atoll("123"), 123);
  EXPECT_EQ(my_atoll("-45 rest"), -45);
  // Too large for 32 bits, so a result cut to an int would fail here.
  EXPECT_EQ(my_atoll("9000000000"), 9000000000LL);
}

// The conversion behind option_get_int and the go arguments: leading
// blanks, a sign, the digits up to the first other character, saturation.
TEST(Util, AtoiReadsLeadingDecimalAndSaturates) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      // clang-format off
      {"32", 32},  {"  7", 7},   {"-3", -3}, {"+5", 5},  {"12abc", 12},
      {"abc", 0},  {"", 0},      {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(my_atoi(c.text), c.value) << '"' << c.text << '"';
}

TEST(Util, TimerNeverStartedHasNoCpuUsage) {
  timer t;
  my_timer_reset(&t);
  // No time has elapsed, so a plain ratio would be 0/0; the result must still be 0.0.
  EXPECT_EQ(my_timer_cpu_usage(&t), 0.0);
  EXPECT_EQ(my_timer_elapsed_real(&t), 0.0);
}

TEST(Util, TimerAccumulatesAcrossStops) {
  timer t;
  my_timer_reset(&t);
  my_timer_start(&t);
  // volatile keeps the compiler from removing the loop, which must take measurable time.
  volatile double x = 0;
  for (int i = 0; i < 2000000; i++) x = x + i;
  my_timer_stop(&t);
  double first = my_timer_elapsed_real(&t);
  EXPECT_GT(first, 0.0);
  EXPECT_FALSE(t.running);
  my_timer_start(&t);
  // Read while running: the total must still include the first run.
  EXPECT_GE(my_timer_elapsed_real(&t), first);
  double usage = my_timer_cpu_usage(&t);
  EXPECT_GE(usage, 0.0);
  EXPECT_LE(usage, 1.0);
}

TEST(Util, ReadLineWithoutFinalNewline) {
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  fputs("first\nlast", f);
  rewind(f);
  char buffer[64];
  ASSERT_TRUE(my_file_read_line(f, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "first");
  ASSERT_TRUE(my_file_read_line(f, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "last");
  EXPECT_FALSE(my_file_read_line(f, buffer, sizeof buffer));
  fclose(f);
}

TEST(Util, FatalWritesOneLineToStderrAndExitsWithOne) {
  // The exit happens in a child process, so the test program itself carries on.
  EXPECT_EXIT(my_fatal("board_from_fen(): bad FEN (pos=%d)\n", 3), testing::ExitedWithCode(1),
              "^board_from_fen\\(\\): bad FEN \\(pos=3\\)\n$");
}
