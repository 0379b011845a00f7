#include "frontend/option.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/protocol.h"
#include "frontend/startup.h"
#include "frontend/util.h"
#include "search/trans.h"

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
  EXPECT_FALSE(option_get_bool("UCI_Chess960"));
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
      // A button is pressed by its name alone; another row needs a value.
      {"setoption name Clear Hash", "Clear Hash", "Hash", "16"},
      {"setoption name clear hash", "clear hash", "Hash", "16"},
      {"setoption name Clear Hash value x", "Clear Hash", "Hash", "16"},
      {"setoption name Clear Hash ", "<ignored>", "Hash", "16"},
      {"setoption name SyzygyPath", "<ignored>", "SyzygyPath", "<empty>"},
      {"setoption name SyzygyPath value /tb/a:/tb/b", "SyzygyPath", "SyzygyPath", "/tb/a:/tb/b"},
  };
  for (const Case& c : cases) {
    option_init();
    EXPECT_EQ(setoption(c.line), c.returned) << c.line;
    EXPECT_STREQ(option_get_string(c.option), c.value) << c.line;
  }
}

TEST_F(OptionTest, BoolAcceptsSixWordsAnyCase) {
  struct Case {
    const char* text;
    bool value;
  };
  const Case cases[] = {
      {"true", true}, {"TRUE", true},   {"yes", true},    {"Yes", true},
      {"1", true},    {"false", false}, {"no", false},    {"0", false},
      {"on", false},  {"", false},      {"true ", false}, {"2", false},
  };
  for (const Case& c : cases) {
    option_set("Ponder", c.text);
    EXPECT_EQ(option_get_bool("Ponder"), c.value) << '"' << c.text << '"';
  }
}

TEST_F(OptionTest, IntReadsLeadingDecimal) {
  // "Search Time" (0..3600) has room for every value parsed here but the
  // saturated ones, which then read as its ends.
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"32", 32},          {"  7", 7}, {"-3", 0}, {"+5", 5},
      {"12abc", 12},       {"abc", 0}, {"", 0},   {"99999999999", 3600},
      {"-99999999999", 0},
  };
  for (const Case& c : cases) {
    option_set("Search Time", c.text);
    EXPECT_EQ(option_get_int("Search Time"), c.value) << '"' << c.text << '"';
  }
}

// Every spin option reads within its declared range whatever was sent, so
// that no consumer multiplies or shifts a number it was not made for; the
// listing still shows the text as sent.
TEST_F(OptionTest, SpinOptionsReadWithinTheirDeclaredRange) {
  struct Case {
    const char* option;
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"Material", "10000000", 400},
      {"Material", "-1", 0},
      {"Piece Activity", "2147483647", 400},
      {"Piece Square Activity", "99999999999", 400},
      {"King Safety", "401", 400},
      {"Pawn Structure", "-2147483648", 0},
      {"Passed Pawns", "400", 400},
      {"History Threshold", "10000000", 100},
      {"Vesk History Threshold", "-7", 0},
      {"Futility Margin", "10000000", 500},
      {"Delta Margin", "-2147483648", 0},
      {"Vesk Lazy Eval Margin", "901", 900},
      {"Opening Exchange Bonus", "10000000", 100},
      {"Endgame Exchange Bonus", "-1", 0},
      {"NullMove Reduction", "0", 1},
      {"NullMove Reduction", "7", 6},
      {"Verification Reduction", "-2147483648", 1},
      {"Quiescence Check Plies", "-2147483648", 0},
      {"Quiescence Check Plies", "5", 4},
      {"Search Depth", "64", 20},
      {"Search Time", "-1", 0},
      {"Bitbases Cache Size", "1", 16},
      {"Bitbases Cache Size", "4096", 1024},
      {"Hash", "4096", 4096},
      {"Hash", "65537", 65536},
      {"MultiPV", "-4", 1},
      {"Number of Threads", "64", 64},
      {"Number of Threads", "257", 256},
      {"Number of Threads", "3", 3},
      {"Move Overhead", "-1", 0},
      {"Move Overhead", "5001", 5000},
  };
  for (const Case& c : cases) {
    option_set(c.option, c.text);
    EXPECT_EQ(option_get_int(c.option), c.value) << c.option << "=" << c.text;
    EXPECT_STREQ(option_get_string(c.option), c.text);
  }
  // Readers of rows that are not spins are not held to anything.
  option_set("BookFile", "12345678");
  EXPECT_EQ(option_get_int("BookFile"), 12345678);

  option_set("Material", "10000000");
  static std::string listing;
  listing.clear();
  option_list([](const char* line) { listing += std::string(line) + "\n"; });
  EXPECT_NE(listing.find("option name Material type spin default 10000000 min 0 max 400\n"),
            std::string::npos);
}

TEST_F(OptionTest, ClampedReadersKeepConsumersInRange) {
  struct Case {
    const char* option;
    const char* text;
    int (*reader)();
    int value;
  };
  const Case cases[] = {
      {"MultiPV", "0", option_get_multipv, 1},
      {"MultiPV", "3", option_get_multipv, 3},
      {"MultiPV", "11", option_get_multipv, 10},
      {"MultiPV", "-4", option_get_multipv, 1},
      {"Number of Threads", "0", option_get_threads, 1},
      {"Number of Threads", "256", option_get_threads, 256},
      {"Number of Threads", "1000", option_get_threads, 256},
      {"Hash", "100000", option_get_hash, 65536},
      {"Hash", "65536", option_get_hash, 65536},
      {"Hash", "4", option_get_hash, 4},
      // Below the minimum "Hash" sizes no table (the rule of the first
      // allocation and of a later setoption), rather than the smallest.
      {"Hash", "3", option_get_hash, hash_below_minimum},
      {"Hash", "2", option_get_hash, hash_below_minimum},
      {"Hash", "-2147483648", option_get_hash, hash_below_minimum},
  };
  for (const Case& c : cases) {
    option_set(c.option, c.text);
    EXPECT_EQ(c.reader(), c.value) << c.option << "=" << c.text;
    // The stored text stays as set: the listing shows what was sent.
    EXPECT_STREQ(option_get_string(c.option), c.text);
  }
}

// "Hash" after the once-only set-up: a value below the minimum leaves the
// table as it is (it is not read as the minimum), a value in range
// replaces it, one above the range is read as the maximum.
TEST(OptionHash, SetoptionAfterInitReplacesTheTableOnlyForAUsableSize) {
  startup_options();
  option_set("Number of Threads", "1");
  option_set("OwnBook", "false");
  option_set("Hash", "4");
  startup_tables();
  init();
  ASSERT_EQ(transposition_table.size, (1u << 18) + 3);
  // An entry written before each setoption survives unless the table was
  // made anew.
  const uint64_t key = 0x0123456789ABCDEFull;
  struct Case {
    const char* value;
    uint32_t entries;
    bool replaced;
  };
  const Case cases[] = {
      {"3", 1u << 18, false}, {"-2147483648", 1u << 18, false}, {"8", 1u << 19, true},
      {"1", 1u << 19, false}, {"abc", 1u << 19, false},         {"5", 1u << 18, true},
  };
  for (const Case& c : cases) {
    trans_write(&transposition_table, key, 796, 5, bound_exact, 10, 0);
    std::string line = std::string("setoption name Hash value ") + c.value;
    parse_setoption(line.data());
    EXPECT_EQ(transposition_table.size, c.entries + 3) << c.value;
    trans_hit hit;
    EXPECT_EQ(trans_probe(&transposition_table, key, &hit), !c.replaced) << c.value;
  }
  trans_free(&transposition_table);
  option_init();
}

TEST(OptionDeathTest, UnknownOptionIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(option_get_int("Nonexistent"), testing::ExitedWithCode(1),
              "^option_get\\(\\): unknown option \"Nonexistent\"\n$");
}

}  // namespace
