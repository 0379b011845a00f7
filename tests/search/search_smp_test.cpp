// The helper threads inside this process: many short searches in a row with
// four threads (each one wakes the parked helpers and waits for all of
// them, so a lost wake-up hangs the test and a race shows under the thread
// sanitizer), and the choice of the thread that bestmove reports.
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_legal.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "frontend/option.h"
#include "frontend/protocol.h"
#include "frontend/startup.h"
#include "search/search.h"
#include "search/sort.h"
#include "search/trans.h"

namespace {

class SearchSmp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    startup_options();
    option_set("Number of Threads", "4");
    option_set("OwnBook", "false");
    startup_tables();
    init();
  }

  // Later suites rebuild the static tables, which forgets the table memory.
  static void TearDownTestSuite() {
    trans_free(&transposition_table);
    option_init();
  }

  // One silent depth-limited search of the position.
  static void search_to_depth(const char* fen, int depth) {
    send_set_enabled(false);
    search_clear();
    board_from_fen(&search_limits.board, fen);
    search_limits.depth_is_limited = true;
    search_limits.depth_limit = depth;
    search();
    send_set_enabled(true);
  }

  static bool is_legal(const char* fen, move_t move) {
    board_t board;
    board_from_fen(&board, fen);
    list_t list;
    gen_legal_moves(&list, &board);
    return list_contain(&list, move);
  }
};

const char* const positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

TEST_F(SearchSmp, RepeatedSearchesWithFourThreads) {
  for (int round = 0; round < 10; round++) {
    const char* fen = positions[round % 3];
    search_to_depth(fen, 1 + round % 5);
    for (int t = 1; t < 4; t++) EXPECT_TRUE(thread_control[t].done) << "helper " << t;
    EXPECT_TRUE(is_legal(fen, static_cast<move_t>(search_result[0][0].move))) << fen;
    EXPECT_GT(thread_state[0].node_count, 0u);
  }
}

TEST_F(SearchSmp, FewerThreadsUseOnlyTheirSlots) {
  option_set("Number of Threads", "2");
  search_to_depth(positions[1], 4);
  EXPECT_TRUE(thread_control[1].done);
  EXPECT_FALSE(thread_control[2].done);
  EXPECT_EQ(thread_state[3].node_count, 0u);
  option_set("Number of Threads", "4");
}

// With several lines asked for, the helpers search each of them as the main
// thread does, every line a move of its own: left to the first line, they
// would race ahead where it is cheap (a mate) and then sit idle. Each
// helper's later lines are searched (and so fill the table), never shown.
// A helper stopped early in a pass holds lines of two depths, whose moves
// may repeat (the new best move of the unfinished first line can be an
// older second line's); lines of one depth never share a move.
TEST_F(SearchSmp, HelpersSearchEveryMultiPvLine) {
  option_set("MultiPV", "3");
  const char* fens[] = {
      positions[1],
      // Black mates in three; the other lines are ordinary.
      "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1",
  };
  for (const char* fen : fens) {
    search_to_depth(fen, 7);
    for (int t = 1; t < 4; t++) {
      for (int k = 0; k < 3; k++) {
        const move_t move = static_cast<move_t>(search_result[t][k].move);
        EXPECT_TRUE(is_legal(fen, move)) << fen << " helper " << t << " line " << k + 1;
        EXPECT_GE(search_result[t][k].depth, 1) << fen << " helper " << t << " line " << k + 1;
        for (int j = 0; j < k; j++) {
          if (search_result[t][j].depth != search_result[t][k].depth) continue;
          EXPECT_NE(search_result[t][j].move, move)
              << fen << " helper " << t << " lines " << j + 1 << " and " << k + 1 << " at depth "
              << search_result[t][k].depth;
        }
      }
    }
  }
  option_set("MultiPV", "1");
}

// "go nodes N": every thread polls the node total every N / (8 x threads)
// nodes, at least every 64 and at most every 10000, so that all threads
// together stop near N. A step not divided among the threads stayed within
// the overshoot the end-to-end test allows.
TEST_F(SearchSmp, NodeLimitDividesThePollAmongTheThreads) {
  struct Case {
    const char* threads;
    uint64_t nodes;
    int step;
  };
  const Case cases[] = {
      {"4", 80000, 2500},
      {"2", 80000, 5000},
      {"4", 1000, 64},
      {"4", 10000000, 10000},
  };
  for (const Case& c : cases) {
    option_set("Number of Threads", c.threads);
    send_set_enabled(false);
    search_clear();
    board_from_fen(&search_limits.board, positions[1]);
    search_limits.nodes_are_limited = true;
    search_limits.node_limit = c.nodes;
    search_limits.depth_is_limited = true;
    search_limits.depth_limit = 3;
    search();
    send_set_enabled(true);
    for (int t = 0; t < std::stoi(c.threads); t++) {
      EXPECT_EQ(thread_control[t].check_step, c.step) << c.threads << " threads, " << c.nodes;
    }
  }
  option_set("Number of Threads", "4");
}

// "Clear Hash" after a search of four threads: the transposition table and
// every thread's pawn, material, killer and history tables are as new.
TEST_F(SearchSmp, ClearingTheTablesEmptiesEveryThreadsTables) {
  search_to_depth(positions[1], 5);
  auto used_slots = [](const auto& table) {
    int used = 0;
    for (uint32_t i = 0; i < table.size; i++) used += table.table[i].lock != 0;
    return used;
  };
  auto history_touched = [](int t) {
    int touched = 0;
    for (int i = 0; i < history_size; i++) {
      touched += history_table[t][i] != 0 || hist_tot_table[t][i] != 1 || hist_hit_table[t][i] != 1;
    }
    for (int height = 0; height < height_max; height++)
      touched += killer_table[t][height][0] != no_move;
    return touched;
  };
  trans_hit hit;
  const uint64_t root_key = search_limits.board.key;
  ASSERT_TRUE(trans_probe(&transposition_table, root_key, &hit));
  for (int t = 0; t < 4; t++) {
    ASSERT_GT(used_slots(pawn_tables[t]), 0) << t;
    ASSERT_GT(used_slots(material_tables[t]), 0) << t;
    ASSERT_GT(used_slots(eval_tables[t]), 0) << t;
    ASSERT_GT(history_touched(t), 0) << t;
  }
  search_tables_clear();
  EXPECT_FALSE(trans_probe(&transposition_table, root_key, &hit));
  for (int t = 0; t < 4; t++) {
    EXPECT_EQ(used_slots(pawn_tables[t]), 0) << t;
    EXPECT_EQ(used_slots(material_tables[t]), 0) << t;
    EXPECT_EQ(used_slots(eval_tables[t]), 0) << t;
    EXPECT_EQ(history_touched(t), 0) << t;
  }
}

TEST_F(SearchSmp, BestMoveComesFromTheDeepestThread) {
  const char* fen = positions[0];
  search_to_depth(fen, 3);
  board_t board;
  board_from_fen(&board, fen);
  // A helper's first line that is deeper than every other wins; at equal
  // depth the higher value wins, the lower thread on a tie.
  struct Case {
    int depth, value;
    const char* expected;
  };
  ASSERT_NE(search_result[0][0].move, move_parse("h2h3", &board)) << "pick another move";
  const int main_depth = search_result[0][0].depth;
  const int main_value = search_result[0][0].value;
  const Case cases[] = {
      {main_depth + 1, main_value - 500, "bestmove h2h3 ponder a7a6"},
      {main_depth, main_value + 1, "bestmove h2h3 ponder a7a6"},
  };
  for (const Case& c : cases) {
    for (int t = 1; t < 4; t++) search_result[t][0].depth = 0;  // out of the way
    search_result_t& result = search_result[2][0];
    result.move = move_parse("h2h3", &board);
    result.depth = c.depth;
    result.value = c.value;
    result.pv[0] = static_cast<move_t>(result.move);
    result.pv[1] = move_parse("a7a6", &board);
    result.pv[2] = no_move;
    testing::internal::CaptureStdout();
    send_best_move();
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(out.rfind("bestmove "), std::string::npos);
    EXPECT_EQ(out.substr(out.rfind("bestmove ")), std::string(c.expected) + "\n");
  }
  // As deep and as good as the main thread's: the main thread keeps it.
  search_result[2][0].depth = main_depth;
  search_result[2][0].value = main_value;
  testing::internal::CaptureStdout();
  send_best_move();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("bestmove h2h3"), std::string::npos) << out;
}

}  // namespace
