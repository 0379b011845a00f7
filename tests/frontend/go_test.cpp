#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/move.h"
#include "frontend/option.h"
#include "frontend/protocol.h"
#include "frontend/startup.h"
#include "search/search.h"

namespace {

// One "go" line, the side and options it is read under, and the limits it must give. apply() reads
// only the first five fields; the rest are expectations for the caller to compare.
struct GoCase {
  const char* line;
  int side;
  // "0" leaves the decision to the "go" line: "go depth 5" gives 5 under "0" but 7 under "7". A
  // mate word beats both, so "go mate 2 depth 5" gives 3 even under "7".
  const char* search_depth;  // option values in force
  const char* search_time;
  const char* ponder;
  bool depth_is_limited;
  int depth_limit;
  bool time_is_limited;
  // Soft limit in seconds. With wtime 60000 the usable time is 60 * 0.95 - 1 = 56, shared over 30
  // moves. With movetime it is five times the hard limit, so 2000 gives 10.0.
  double limit_1;
  // Hard limit in seconds: half the total the share is taken from, at least the soft limit and at
  // most the usable time. For wtime 60000 winc 2000 the total is 56 + 29 * 2 = 114; half is 57,
  // held to 56.
  double limit_2;
  bool infinite;
};

// The start position, on which the "searchmoves" words are read.
board_t* start_board() {
  // Static, so the returned pointer stays valid and every caller shares one board, set up on the
  // first call only.
  static board_t board;
  static bool ready = false;
  if (!ready) {
    startup_tables();
    board_from_fen(&board, start_fen);
    ready = true;
  }
  return &board;
}

// Puts one row into effect, leaving the result in search_limits. The expected fields are not
// looked at, so tests with their own row type pass fillers for them.
void apply(const GoCase& c) {
  // Starts from the defaults so that nothing set by an earlier row reaches this one.
  option_init();
  option_set("Search Depth", c.search_depth);
  option_set("Search Time", c.search_time);
  option_set("Ponder", c.ponder);
  // The parser takes a writable buffer, and c.line points to a string literal, which must not be
  // modified.
  char line[256];
  snprintf(line, sizeof line, "%s", c.line);
  go_request go;
  go_parse(line, start_board(), &go);
  go_set_limits(&go, c.side);
}

TEST(Go, LimitsFromWordsAndOptions) {
  const GoCase cases[] = {
      // clang-format off
      // line                                   side   SD   ST   Ponder  depth?  d  time?  soft        hard   inf
      {"go wtime 60000 btime 60000",            white, "0", "0", "false", false, 0, true,  56.0 / 30,  28.0,  false},
      {"go wtime 60000 winc 0",                 white, "0", "0", "false", false, 0, true,  56.0 / 30,  28.0,  false},
      {"go movetime 2000",                      white, "0", "0", "false", false, 0, true,  10.0,       2.0,   false},
      {"go wtime 10000 movestogo 1",            white, "0", "0", "false", false, 0, true,  8.5,        8.5,   false},
      {"go wtime 500",                          white, "0", "0", "false", false, 0, true,  0.0,        0.0,   false},
      {"go btime 60000",                        white, "0", "0", "false", false, 0, false, 0.0,        0.0,   false},
      {"go wtime 1000 btime 60000",             black, "0", "0", "false", false, 0, true,  56.0 / 30,  28.0,  false},
      // The increment counts for the moves after this one; movestogo beyond 30 means 30.
      {"go wtime 60000 winc 2000 movestogo 40", white, "0", "0", "false", false, 0, true,  114.0 / 30, 56.0,  false},
      // A game at 10 s + 0.1 s: the soft limit is about (10 * 0.95 - 1) / 30 plus the increment.
      {"go wtime 10000 btime 10000 winc 100 binc 100", black, "0", "0", "false", false, 0, true, 11.4 / 30, 5.7, false},
      // A large increment on a short clock: both limits are held to the usable time.
      {"go wtime 2000 winc 1000",               white, "0", "0", "false", false, 0, true,  0.9,        0.9,   false},
      {"go wtime 60000 winc -500",              white, "0", "0", "false", false, 0, true,  56.0 / 30,  28.0,  false},
      // "Ponder" true stretches the share; the "ponder" word makes the search infinite.
      {"go ponder wtime 60000",                 white, "0", "0", "true",  false, 0, true,  70.0 / 30,  28.0,  true},
      {"go infinite",                           white, "0", "0", "false", false, 0, false, 0.0,        0.0,   true},
      // Option "Search Time" is seconds and replaces movetime; a clock of the
      // side to move caps it at the clock's hard limit (1.5 s left: 0.2125 s),
      // which with 60 s left is far above it.
      {"go movetime 2000 wtime 60000",          white, "0", "3", "false", false, 0, true,  15.0,       3.0,   false},
      {"go movetime 2000 wtime 60000",          white, "0", "0", "false", false, 0, true,  10.0,       2.0,   false},
      {"go wtime 1500 btime 1500",              white, "0", "3", "false", false, 0, true,  1.0625,     0.2125, false},
      {"go wtime 1500 btime 1500 movetime 500", black, "0", "3", "false", false, 0, true,  1.0625,     0.2125, false},
      {"go wtime 500",                          white, "0", "3", "false", false, 0, true,  0.0,        0.0,   false},
      {"go btime 1500",                         white, "0", "3", "false", false, 0, true,  15.0,       3.0,   false},
      {"go depth 1",                            white, "0", "3", "false", true,  1, true,  15.0,       3.0,   false},
      // Depth, "Search Depth" and mate.
      {"go depth 5",                            white, "0", "0", "false", true,  5, false, 0.0,        0.0,   false},
      {"go depth 5",                            white, "7", "0", "false", true,  7, false, 0.0,        0.0,   false},
      {"go depth 5 mate 2",                     white, "0", "0", "false", true,  3, false, 0.0,        0.0,   false},
      {"go mate 2 depth 5",                     white, "7", "0", "false", true,  3, false, 0.0,        0.0,   false},
      // "Search Depth" with a clock: both limits apply, the first reached ends.
      {"go depth 1 wtime 60000",                white, "20", "0", "false", true, 20, true,  56.0 / 30,  28.0,  false},
      {"go depth 0",                            white, "0", "0", "false", true,  0, false, 0.0,        0.0,   false},
      // Unknown words are skipped; searchmoves and nodes leave the other limits alone.
      {"go searchmoves e2e4 d2d4 nodes 5000 depth 4", white, "0", "0", "false", true, 4, false, 0.0, 0.0, false},
      {"go  depth   6  ",                        white, "0", "0", "false", true,  6, false, 0.0,        0.0,   false},
      {"go Depth 6",                            white, "0", "0", "false", false, 0, false, 0.0,        0.0,   false},
      {"go ",                                   white, "0", "0", "false", false, 0, false, 0.0,        0.0,   false},
      // clang-format on
  };
  for (const GoCase& c : cases) {
    apply(c);
    SCOPED_TRACE(c.line);
    EXPECT_EQ(search_limits.depth_is_limited, c.depth_is_limited);
    if (c.depth_is_limited) {
      EXPECT_EQ(search_limits.depth_limit, c.depth_limit);
    }
    EXPECT_EQ(search_limits.time_is_limited, c.time_is_limited);
    if (c.time_is_limited) {
      EXPECT_NEAR(search_limits.time_limit_1, c.limit_1, 1e-9);
      EXPECT_NEAR(search_limits.time_limit_2, c.limit_2, 1e-9);
    }
    EXPECT_EQ(search_limits.infinite.load(), c.infinite);
  }
  option_init();
}

// Negative numbers, from an interface that passes an overdrawn clock or a
// nonsense count, are 0: the smallest budget, not an unlimited search.
TEST(Go, NegativeNumbersCountAsZero) {
  // A mate count n becomes depth 2n - 1, so mate -2, read as 0, expects -1. A negative movetime
  // still takes precedence over the clock: with wtime 60000 beside it the budget is 0.
  const GoCase cases[] = {
      // clang-format off
      {"go wtime -100 btime -100",              white, "0", "0", "false", false, 0, true,  0.0,        0.0,   false},
      {"go wtime -100 btime -100",              black, "0", "0", "false", false, 0, true,  0.0,        0.0,   false},
      {"go movetime -5",                        white, "0", "0", "false", false, 0, true,  0.0,        0.0,   false},
      {"go movetime -5 wtime 60000",            white, "0", "0", "false", false, 0, true,  0.0,        0.0,   false},
      {"go depth -3",                           white, "0", "0", "false", true,  0, false, 0.0,        0.0,   false},
      {"go mate -2",                            white, "0", "0", "false", true, -1, false, 0.0,        0.0,   false},
      // Only the opponent's clock, overdrawn or not: no limit, as before.
      {"go btime -100",                         white, "0", "0", "false", false, 0, false, 0.0,        0.0,   false},
      // clang-format on
  };
  for (const GoCase& c : cases) {
    apply(c);
    // The same line occurs once for each side, so the trace needs the side to tell the rows apart.
    SCOPED_TRACE(std::string(c.line) + (c.side == white ? ", white" : ", black"));
    EXPECT_EQ(search_limits.depth_is_limited, c.depth_is_limited);
    if (c.depth_is_limited) {
      EXPECT_EQ(search_limits.depth_limit, c.depth_limit);
    }
    EXPECT_EQ(search_limits.time_is_limited, c.time_is_limited);
    // Compared even when time is not limited, so a row without a limit must leave 0.0 in both
    // fields.
    EXPECT_DOUBLE_EQ(search_limits.time_limit_1, c.limit_1);
    EXPECT_DOUBLE_EQ(search_limits.time_limit_2, c.limit_2);
  }
  option_init();
}

// "Move Overhead" comes off the clock before the budget is made: the limits
// are those of a clock that much shorter, an overhead beyond the clock
// leaves the smallest budget, and a move time or a missing clock is not
// touched.
TEST(Go, MoveOverheadShortensTheClock) {
  struct Case {
    const char* line;
    const char* overhead;
    const char* same_as;  // the line that gives the same limits without overhead
  };
  const Case cases[] = {
      {"go wtime 60000 btime 60000", "5000", "go wtime 55000 btime 60000"},
      {"go wtime 60000 winc 2000 movestogo 40", "100", "go wtime 59900 winc 2000 movestogo 40"},
      {"go wtime 3000", "5000", "go wtime 0"},
      {"go movetime 2000", "500", "go movetime 2000"},
      {"go btime 60000", "500", "go btime 60000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " with " + c.overhead);
    const GoCase plain{c.same_as, white, "0", "0", "false", false, 0, false, 0.0, 0.0, false};
    apply(plain);
    const bool limited = search_limits.time_is_limited;
    const double limit_1 = search_limits.time_limit_1, limit_2 = search_limits.time_limit_2;
    option_init();
    option_set("Move Overhead", c.overhead);
    char line[256];
    snprintf(line, sizeof line, "%s", c.line);
    go_request go;
    go_parse(line, start_board(), &go);
    go_set_limits(&go, white);
    EXPECT_EQ(search_limits.time_is_limited, limited);
    EXPECT_DOUBLE_EQ(search_limits.time_limit_1, limit_1);
    EXPECT_DOUBLE_EQ(search_limits.time_limit_2, limit_2);
  }
  option_init();
}

struct NodesCase {
  const char* line;
  bool limited;
  uint64_t limit;
};

TEST(Go, NodesSetAHardLimit) {
  const NodesCase cases[] = {
      {"go nodes 5000", true, 5000},
      {"go nodes 5000 depth 4 wtime 1000", true, 5000},
      {"go nodes 123456789012", true, 123456789012ull},  // beyond 32 bits
      {"go nodes -7", true, 0},
      {"go nodes 0", true, 0},
      {"go depth 4", false, 0},
  };
  for (const NodesCase& c : cases) {
    // Only the line, side and options matter here; the values after "false" are fillers.
    apply({c.line, white, "0", "0", "false", false, 0, false, 0.0, 0.0, false});
    SCOPED_TRACE(c.line);
    EXPECT_EQ(search_limits.nodes_are_limited, c.limited);
    EXPECT_EQ(search_limits.node_limit, c.limit);
  }
  option_init();
}

struct SearchMovesCase {
  const char* line;
  std::vector<const char*> moves;  // the root restriction, in the order given
  // Doubles as the flag: the test expects depth_is_limited exactly when this is 0 or more.
  int depth_limit;                 // -1: none
  bool infinite;
};

TEST(Go, SearchMovesKeepsLegalMovesUpToTheNextKeyword) {
  const SearchMovesCase cases[] = {
      {"go searchmoves e2e4", {"e2e4"}, -1, false},
      {"go searchmoves g1f3 e2e4 depth 3", {"g1f3", "e2e4"}, 3, false},
      // Unparsable and illegal words, repetitions and words with more after
      // the move are skipped.
      {"go searchmoves e2e5 xx e2e4 e2e4 a2a3extra a2a3q a1a1 b1c3 infinite",
       {"e2e4", "b1c3"},
       -1,
       true},
      // None legal: no restriction at all.
      {"go searchmoves e7e5 d7d5 depth 2", {}, 2, false},
      {"go depth 2 searchmoves", {}, 2, false},
      // Every keyword ends the list, the same one again too.
      {"go searchmoves a2a3 searchmoves h2h3 mate 1", {"a2a3", "h2h3"}, 1, false},
  };
  for (const SearchMovesCase& c : cases) {
    apply({c.line, white, "0", "0", "false", false, 0, false, 0.0, 0.0, false});
    SCOPED_TRACE(c.line);
    const list_t& moves = search_limits.search_moves;
    ASSERT_EQ(moves.size, static_cast<int>(c.moves.size()));
    for (int i = 0; i < moves.size; i++) {
      EXPECT_EQ(moves.moves[i], move_parse(c.moves[i], start_board())) << c.moves[i];
    }
    EXPECT_EQ(search_limits.depth_is_limited, c.depth_limit >= 0);
    if (c.depth_limit >= 0) {
      EXPECT_EQ(search_limits.depth_limit, c.depth_limit);
    }
    EXPECT_EQ(search_limits.infinite.load(), c.infinite);
  }
  option_init();
}

TEST(Go, LimitsOfAnEarlierGoDoNotLinger) {
  apply({"go depth 5 movetime 1000", white, "0", "0", "false", true, 5, true, 5.0, 1.0, false});
  apply({"go nodes 100 searchmoves e2e4", white, "0", "0", "false", false, 0, false, 0.0, 0.0,
         false});
  apply({"go", white, "0", "0", "false", false, 0, false, 0.0, 0.0, false});
  EXPECT_FALSE(search_limits.depth_is_limited);
  EXPECT_FALSE(search_limits.time_is_limited);
  EXPECT_FALSE(search_limits.nodes_are_limited);
  EXPECT_EQ(search_limits.search_moves.size, 0);
  option_init();
}

TEST(GoDeathTest, KeywordWithoutArgumentIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* lines[] = {"go binc",     "go btime", "go depth", "go mate",          "go movestogo",
                         "go movetime", "go nodes", "go winc",  "go infinite wtime"};
  for (const char* text : lines) {
    char line[64];
    snprintf(line, sizeof line, "%s", text);
    go_request go;
    board_t* board = start_board();
    EXPECT_EXIT(go_parse(line, board, &go), testing::ExitedWithCode(1),
                "^parse_go\\(\\): missing argument\n$")
        << text;
  }
}

}  // namespace
