#include "frontend/option.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/util.h"

namespace {

// Every test starts from the defaults, as the engine does after start-up.
class OptionTest : public testing::Test {
 protected:
  void SetUp() override { option_init(); }
  void TearDown() override { option_init(); }
};

// Runs the "setoption" parsing on a writable copy of the line.
std::string setoption(const char* line) {
  char buffer[256];
  snprintf(buffer, sizeof buffer, "%s", line);
  const char* name = option_setoption(buffer);
  return name == nullptr ? "<ignored>" : name;
}

TEST_F(OptionTest, DefaultsReadThroughTheTypedReaders) {
  EXPECT_EQ(option_get_int("Hash"), 16);
  EXPECT_EQ(option_get_int("Number of Threads"), 2);
  EXPECT_EQ(option_get_int("Vesk History Threshold"), 40);
  EXPECT_FALSE(option_get_bool("Ponder"));
  EXPECT_TRUE(option_get_bool("OwnBook"));
  EXPECT_STREQ(option_get_string("BookFile"), "performance.bin");
  EXPECT_STREQ(option_get_string("NullMove Pruning"), "Always");
  EXPECT_STREQ(option_get_string("Bitbases Path"), "c:/egbb/");
}

TEST_F(OptionTest, FindIsCaseInsensitiveAndExact) {
  ASSERT_NE(option_find("hash"), nullptr);
  EXPECT_STREQ(option_find("NUMBER OF THREADS")->name, "Number of Threads");
  EXPECT_EQ(option_find("Hash "), nullptr);
  EXPECT_EQ(option_find("Has"), nullptr);
  EXPECT_EQ(option_find(""), nullptr);
  EXPECT_FALSE(option_set("No Such Option", "1"));
}

TEST_F(OptionTest, SetoptionParsing) {
  struct Case {
    const char* line;
    const char* returned;  // the name handed back, or "<ignored>"
    const char* option;    // the row to read back
    const char* value;     // its value afterwards
  };
  const Case cases[] = {
      {"setoption name Hash value 32", "Hash", "Hash", "32"},
      {"setoption name hash value 64", "hash", "Hash", "64"},
      {"setoption name Number of Threads value 4", "Number of Threads", "Number of Threads", "4"},
      {"setoption name BookFile value my book.bin", "BookFile", "BookFile", "my book.bin"},
      {"setoption name BookFile value  lead ", "BookFile", "BookFile", " lead "},
      {"setoption name Vesk History Threshold value 55", "Vesk History Threshold",
       "Vesk History Threshold", "55"},
      {"setoption name NullMove Pruning value Fail High", "NullMove Pruning", "NullMove Pruning",
       "Fail High"},
      // Missing parts, wrong order and unknown names leave the table alone.
      {"setoption name Hash", "<ignored>", "Hash", "16"},
      {"setoption name Hash value", "<ignored>", "Hash", "16"},
      {"setoption value 32 name Hash", "<ignored>", "Hash", "16"},
      {"setoption Hash value 32", "<ignored>", "Hash", "16"},
      {"setoption name value 32", "<ignored>", "Hash", "16"},
      {"setoption name Hashes value 32", "Hashes", "Hash", "16"},
      // An empty value is a value.
      {"setoption name BookFile value ", "BookFile", "BookFile", ""},
  };
  for (const Case& c : cases) {
    option_init();
    EXPECT_EQ(setoption(c.line), c.returned) << c.line;
    EXPECT_STREQ(option_get_string(c.option), c.value) << c.line;
  }
}

TEST_F(OptionTest, BoolAcceptsSixWordsAnyCase) {
  struct Case { const char* text; bool value; };
  const Case cases[] = {
      {"true", true},   {"TRUE", true},  {"yes", true},    {"Yes", true}, {"1", true},
      {"false", false}, {"no", false},   {"0", false},     {"on", false}, {"", false},
      {"true ", false}, {"2", false},
  };
  for (const Case& c : cases) {
    option_set("Ponder", c.text);
    EXPECT_EQ(option_get_bool("Ponder"), c.value) << '"' << c.text << '"';
  }
}

TEST_F(OptionTest, IntReadsLeadingDecimal) {
  struct Case { const char* text; int value; };
  const Case cases[] = {
      {"32", 32},  {"  7", 7},   {"-3", -3}, {"+5", 5},  {"12abc", 12},
      {"abc", 0},  {"", 0},      {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    option_set("Hash", c.text);
    EXPECT_EQ(option_get_int("Hash"), c.value) << '"' << c.text << '"';
  }
}

TEST_F(OptionTest, ClampedReadersKeepConsumersInRange) {
  struct Case { const char* option; const char* text; int (*reader)(); int value; };
  const Case cases[] = {
      {"MultiPV", "0", option_get_multipv, 1},
      {"MultiPV", "3", option_get_multipv, 3},
      {"MultiPV", "11", option_get_multipv, 10},
      {"MultiPV", "-4", option_get_multipv, 1},
      {"Number of Threads", "0", option_get_threads, 1},
      {"Number of Threads", "16", option_get_threads, 16},
      {"Number of Threads", "64", option_get_threads, 16},
      {"Hash", "4096", option_get_hash, 1024},
      {"Hash", "1024", option_get_hash, 1024},
      {"Hash", "2", option_get_hash, 2},
  };
  for (const Case& c : cases) {
    option_set(c.option, c.text);
    EXPECT_EQ(c.reader(), c.value) << c.option << "=" << c.text;
    // The stored text stays as set: the listing shows what was sent.
    EXPECT_STREQ(option_get_string(c.option), c.text);
  }
}

TEST(OptionDeathTest, UnknownOptionIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(option_get_int("Nonexistent"), testing::ExitedWithCode(1),
              "^option_get\\(\\): unknown option \"Nonexistent\"\n$");
}

}  // namespace
