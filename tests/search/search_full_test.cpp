#include "search/search_full.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "board/attack.h"
#include "board/fen.h"
#include "board/hash.h"
#include "board/move_do.h"
#include "board/move_gen.h"
#include "board/move_legal.h"
#include "board/piece.h"
#include "board/see.h"
#include "board/square.h"
#include "board/vector.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/pst.h"
#include "eval/value.h"
#include "frontend/option.h"
#include "frontend/startup.h"
#include "search/pv.h"
#include "search/search.h"
#include "search/sort.h"
#include "search/trans.h"

namespace {

constexpr int thread = 0;

void init_engine_tables() {
  static bool done = false;
  if (done) return;
  done = true;
  startup_options();
  option_set("Number of Threads", "1");
  option_set("Hash", "4");
  startup_tables();
  init_trans();
  init_eval();
}

// A fresh search of thread 0 on one position, with the default options
// unless a test changes them; search_check never runs.
class SearchFull : public ::testing::Test {
 protected:
  void SetUp() override {
    init_engine_tables();
    option_init();
    option_set("Number of Threads", "1");
    option_set("Hash", "4");
  }

  void start(const char* fen) {
    board_from_fen(&board, fen);
    gen_legal_moves(&root, &board);
    trans_clear(&transposition_table);
    search_clear();
    for (search_result_t& result : search_result[thread]) result = search_result_t{};
    search_limits.multipv = 0;
    thread_state_t& state = thread_state[thread];
    state.multipv = 0;
    state.depth = 1;
    state.max_depth = 0;
    state.node_count.store(0);
    my_timer_reset(&state.timer);
    my_timer_start(&state.timer);
    thread_control[thread].check_count = INT_MAX / 2;
    thread_control[thread].check_step = INT_MAX / 2;
    sort_reset(thread);
    search_full_init(&root, &board, thread);
  }

  // The iterations of the main thread for one line, up to depth.
  int deepen(int depth) {
    int value = value_none;
    for (int d = 1; d <= depth; d++) {
      thread_state[thread].depth = d;
      value = search_full_root(&root, &board, d, d == 1 ? search_type_first : search_type_normal,
                               thread);
    }
    return value;
  }

  uint64_t nodes() const { return thread_state[thread].node_count.load(); }

  move_t move(const char* text) { return move_parse(text, &board); }

  board_t board;
  list_t root;
  pv_line pv;
};

TEST_F(SearchFull, MateScoresCountPliesFromTheRoot) {
  struct Case {
    const char* fen;
    int depth;
    int value;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 1, value_mate - 1},  // Ra8 mates at once
      {"k7/8/6R1/7R/8/8/8/6K1 w - - 0 1", 4, value_mate - 3},       // Rh7 and Rg8
      {"7k/8/5K2/8/8/8/8/6Q1 b - - 0 1", 4, 2 - value_mate},        // Kh7 forced, then Qg7#
  };
  for (const Case& c : cases) {
    start(c.fen);
    EXPECT_EQ(deepen(c.depth), c.value) << c.fen;
    EXPECT_EQ(search_result[thread][0].value, c.value) << c.fen;
    EXPECT_EQ(search_result[thread][0].move, root.moves[0]) << c.fen;
  }
}

TEST_F(SearchFull, PositionsWithoutLegalMove) {
  struct Case {
    const char* fen;
    int height;
    int value;
  };
  const Case cases[] = {
      {"k7/8/1Q6/8/8/8/8/7K b - - 0 1", 3, value_draw},          // stalemate
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 3, 3 - value_mate},     // checkmate
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 100 80", 1, 1 - value_mate},  // mate on the 100th ply
      {"k7/8/1K6/8/8/8/8/1Q6 b - - 100 80", 1, value_draw},      // fifty moves, no mate
  };
  for (const Case& c : cases) {
    start(c.fen);
    EXPECT_EQ(full_search(&board, -value_mate, value_mate, 2, c.height, pv, node_pv, false, thread),
              c.value)
        << c.fen;
    EXPECT_TRUE(pv_is_empty(pv)) << c.fen;
    // Neither result is a search result worth keeping.
    trans_hit hit;
    EXPECT_FALSE(trans_probe(&transposition_table, board.key, &hit)) << c.fen;
  }
}

TEST_F(SearchFull, RootWithoutMovesReturnsNoValue) {
  start("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");
  ASSERT_EQ(root.size, 0);
  EXPECT_EQ(search_full_root(&root, &board, 1, search_type_first, thread), value_none);
  EXPECT_EQ(search_result[thread][0].move, no_move);
}

TEST_F(SearchFull, RepetitionIsADrawAtOnce) {
  start(start_fen);
  for (const char* text : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
    undo_record undo;
    move_do(&board, move(text), &undo);
  }
  uint64_t before = nodes();
  EXPECT_EQ(full_search(&board, -value_mate, value_mate, 5, 4, pv, node_pv, false, thread),
            value_draw);
  EXPECT_EQ(nodes(), before + 1);
}

TEST_F(SearchFull, QuiescenceTakesAHangingQueen) {
  start("4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1");
  int stand_pat = eval(&board, -value_mate, value_mate, thread);
  int value = full_quiescence(&board, -value_mate, value_mate, 0, 0, pv, thread);
  EXPECT_GT(value, stand_pat + 800);
  EXPECT_EQ(pv[0], move("d2d5"));
}

TEST_F(SearchFull, QuiescenceEdges) {
  struct Case {
    const char* fen;
    int height;
    int value;
  };
  const Case cases[] = {
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 7, 7 - value_mate},  // in check, no evasion
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 101 80", 7, value_draw},   // the clock comes first
      {"k7/8/1Q6/8/8/8/8/7K b - - 0 1", 2, value_draw},       // lone king stalemated in a corner
  };
  for (const Case& c : cases) {
    start(c.fen);
    EXPECT_EQ(full_quiescence(&board, -value_mate, value_mate, 0, c.height, pv, thread), c.value)
        << c.fen;
  }
}

TEST_F(SearchFull, StandPatAtOrAboveBetaReturnsWithoutMoves) {
  start("4k3/8/8/3q4/8/8/3R4/4K3 b - - 0 1");
  int stand_pat = eval(&board, -value_mate, value_mate, thread);
  uint64_t before = nodes();
  EXPECT_GE(full_quiescence(&board, stand_pat - 10, stand_pat, 0, 1, pv, thread), stand_pat);
  EXPECT_EQ(nodes(), before + 1);
  EXPECT_TRUE(pv_is_empty(pv));
}

// At a null-window node a capture that cannot lift the stand pat to alpha
// is not searched, unless it gives check or the capturing pawn reaches its
// seventh rank. Depth -1 is below the check threshold: captures only.
TEST_F(SearchFull, DeltaPruning) {
  struct Case {
    const char* fen;
    const char* delta;
    bool searched;
  };
  const Case cases[] = {
      {"4k3/8/8/p7/8/8/8/R3K3 w - - 0 1", "true", false},
      {"4k3/8/8/p7/8/8/8/R3K3 w - - 0 1", "false", true},
      {"8/8/8/p3k3/8/8/8/R3K3 w - - 0 1", "true", true},   // Rxa5 gives check
      {"4k3/p7/1P6/8/8/8/8/4K3 w - - 0 1", "true", true},  // bxa7 reaches the seventh rank
  };
  for (const Case& c : cases) {
    option_set("Delta Pruning", c.delta);
    start(c.fen);
    int alpha = eval(&board, -value_mate, value_mate, thread) + 400;
    uint64_t before = nodes();
    full_quiescence(&board, alpha, alpha + 1, -1, 1, pv, thread);
    EXPECT_EQ(nodes() - before > 1, c.searched) << c.fen << " delta " << c.delta;
  }
}

// The edge of delta pruning: with alpha exactly at stand pat + margin +
// victim the capture cannot raise the score above alpha and is not
// searched (the node answers that estimate); one point lower it is.
TEST_F(SearchFull, DeltaPruningAtItsEdge) {
  option_set("Delta Pruning", "true");
  start("4k3/8/8/p7/8/8/8/R3K3 w - - 0 1");  // Rxa5 is the only capture
  const int estimate = eval(&board, -value_mate, value_mate, thread) +
                       option_get_int("Delta Margin") +
                       piece_value[board.squares[first_pawn(&board, black)]];
  struct Case {
    int alpha;
    bool searched;
  };
  for (const Case& c : {Case{estimate, false}, Case{estimate - 1, true}}) {
    uint64_t before = nodes();
    int value = full_quiescence(&board, c.alpha, c.alpha + 1, -1, 1, pv, thread);
    EXPECT_EQ(nodes() - before > 1, c.searched) << "alpha " << c.alpha << ", estimate " << estimate;
    if (!c.searched) {
      EXPECT_EQ(value, estimate);
    }
  }
}

// Table hits cut only at non-PV nodes, only with a bound that decides the
// window, only from a deep enough entry unless it holds a mate score, and
// never with a value outside the score scale (a torn entry).
TEST_F(SearchFull, TableCutOffs) {
  struct Case {
    int stored_depth;
    int flags;
    int stored_value;
    int node_type;
    int alpha;
    bool cut;
    int value;
  };
  const Case cases[] = {
      {10, bound_exact, 123, node_cut, -50, true, 123},
      {10, bound_exact, 123, node_pv, -50, false, 0},
      {1, bound_lower, 29990, node_cut, 100, true, 29988},  // mate bound from a shallow entry
      {1, bound_upper, 50, node_cut, 100, false, 0},        // shallow, no mate
      {10, bound_upper, 50, node_all, 100, true, 50},
      {10, bound_lower, 50, node_cut, 100, false, 0},     // a lower bound below beta
      {10, bound_exact, 32000, node_cut, 100, false, 0},  // off the scale
  };
  const int height = 2;
  for (const Case& c : cases) {
    start(start_fen);
    trans_write(&transposition_table, board.key, no_move, c.stored_depth, c.flags, c.stored_value,
                0);
    uint64_t before = nodes();
    int beta = c.node_type == node_pv ? c.alpha + 200 : c.alpha + 1;
    int value = full_search(&board, c.alpha, beta, 3, height, pv, c.node_type, false, thread);
    EXPECT_EQ(nodes() == before + 1, c.cut) << c.stored_value << " flags " << c.flags;
    if (c.cut) {
      EXPECT_EQ(value, c.value) << c.stored_value;
    }
  }
}

// Futility pruning at a non-PV node: every move here is quiet and none gives
// check, so when the static evaluation plus the depth's margin cannot reach
// alpha the node searches nothing and returns that bound.
TEST_F(SearchFull, FutilityMarginByDepth) {
  const int margins[] = {0, 55, 110, 165, 165, 110, 55};  // "Futility Margin" 55
  option_set("NullMove Pruning", "Never");
  option_set("Vesk Lazy Eval", "false");
  for (int depth = 1; depth <= 6; depth++) {
    start("k7/7p/8/8/8/8/7B/6BK w - - 0 1");
    const int futility_value = eval(&board, -value_mate, value_mate, thread) + margins[depth];
    uint64_t before = nodes();
    EXPECT_EQ(full_search(&board, futility_value, futility_value + 1, depth, 1, pv, node_cut, false,
                          thread),
              futility_value)
        << depth;
    EXPECT_EQ(nodes(), before + 1) << depth;

    start("k7/7p/8/8/8/8/7B/6BK w - - 0 1");
    before = nodes();
    full_search(&board, futility_value - 1, futility_value, depth, 1, pv, node_cut, false, thread);
    EXPECT_GT(nodes(), before + 1) << depth;
  }
}

TEST_F(SearchFull, FindsAKnightFork) {
  start("q3k3/8/8/1N6/8/8/4P3/4K3 w - - 0 1");
  int value = deepen(4);
  EXPECT_EQ(search_result[thread][0].move, move("b5c7"));
  EXPECT_GT(value, 200);
}

// The null move is the only difference between "Always" and a tree without
// it at a depth-2 cut node whose window sits on the static evaluation (so
// razoring never fires): equal node counts mean no null move was tried.
TEST_F(SearchFull, NullMoveNotTriedInCheckOrWithOnlyPawns) {
  struct Case {
    const char* fen;
    bool null_tried;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/3q4/8/R3K3 w - - 0 1", true},    // pieces, not in check
      {"4k3/8/8/8/8/8/3q4/R3K3 w - - 0 1", false},   // in check
      {"4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1", false},  // king and pawns only
  };
  for (const Case& c : cases) {
    uint64_t counts[2];
    const char* modes[2] = {"Always", "Never"};
    for (int i = 0; i < 2; i++) {
      option_set("NullMove Pruning", modes[i]);
      option_set("Verification Search", "Never");
      start(c.fen);
      int beta = eval(&board, -value_mate, value_mate, thread);
      full_search(&board, beta - 1, beta, 2, 1, pv, node_cut, false, thread);
      counts[i] = nodes();
    }
    EXPECT_EQ(counts[0] != counts[1], c.null_tried) << c.fen;
  }
}

// With "Verification Search" "Endgame", a null-move fail-high is verified
// only when the side to move has at most three pieces, king included; an
// accepted cut-off costs the same nodes as with verification off.
TEST_F(SearchFull, NullMoveVerificationInEndgamesOnly) {
  struct Case {
    const char* fen;
    bool verified;
  };
  const Case cases[] = {
      {"r3k3/pppppppp/8/8/8/8/PPPPPPPP/RN2KB2 w - - 0 1", false},  // king, rook and two minors
      {"r3k3/pppppppp/8/8/8/8/PPPPPPPP/RN2K3 w - - 0 1", true},    // king, rook and a knight
  };
  for (const Case& c : cases) {
    uint64_t counts[2];
    const char* modes[2] = {"Endgame", "Never"};
    for (int i = 0; i < 2; i++) {
      option_set("NullMove Pruning", "Always");
      option_set("Verification Search", modes[i]);
      start(c.fen);
      int beta = eval(&board, -value_mate, value_mate, thread) - 600;
      EXPECT_GE(full_search(&board, beta - 1, beta, 6, 1, pv, node_cut, false, thread), beta);
      counts[i] = nodes();
    }
    EXPECT_EQ(counts[0] != counts[1], c.verified) << c.fen;
  }
}

TEST_F(SearchFull, OptionsBecomeParameters) {
  struct Case {
    const char* null_mode;
    const char* verify_mode;
    const char* threshold;
    const char* check_plies;
    bool use_null, null_eval_test, use_verification, verify_endgame_only;
    int history_threshold, check_threshold;
  };
  const Case cases[] = {
      {"Always", "Always", "70", "1", true, false, true, false, 11469, 0},
      {"Fail High", "Endgame", "0", "0", true, true, true, true, 0, 1},
      {"never", "NEVER", "100", "4", false, true, false, true, 16384, -3},
      {"Sometimes", "bogus", "50", "2", true, true, true, true, 8192, -1},
      // Beyond the declared ranges: read as the range's ends (no overflow).
      {"Always", "Always", "10000000", "-2147483648", true, false, true, false, 16384, 1},
      {"Always", "Always", "-2147483648", "2147483647", true, false, true, false, 0, -3},
  };
  for (const Case& c : cases) {
    option_set("NullMove Pruning", c.null_mode);
    option_set("Verification Search", c.verify_mode);
    option_set("History Threshold", c.threshold);
    option_set("Quiescence Check Plies", c.check_plies);
    start(start_fen);
    const search_params_t& p = search_params[thread];
    EXPECT_EQ(p.use_null, c.use_null) << c.null_mode;
    if (p.use_null) {
      EXPECT_EQ(p.null_eval_test, c.null_eval_test) << c.null_mode;
    }
    EXPECT_EQ(p.use_verification, c.use_verification) << c.verify_mode;
    if (p.use_verification) {
      EXPECT_EQ(p.verify_endgame_only, c.verify_endgame_only) << c.verify_mode;
    }
    EXPECT_EQ(p.history_threshold, c.history_threshold) << c.threshold;
    EXPECT_EQ(thread_state[thread].check_threshold, c.check_threshold) << c.check_plies;
  }

  // The same text for two reductions (1..6) and two margins (0..500).
  struct Reduction {
    const char* text;
    int reduction;
    int margin;
  };
  const Reduction reductions[] = {
      {"0", 1, 0}, {"4", 4, 4}, {"7", 6, 7}, {"-2147483648", 1, 0}, {"2147483647", 6, 500},
  };
  for (const Reduction& r : reductions) {
    option_set("NullMove Reduction", r.text);
    option_set("Verification Reduction", r.text);
    option_set("Futility Margin", r.text);
    option_set("Delta Margin", r.text);
    start(start_fen);
    const search_params_t& p = search_params[thread];
    EXPECT_EQ(p.null_reduction, r.reduction) << r.text;
    EXPECT_EQ(p.verification_reduction, r.reduction) << r.text;
    EXPECT_EQ(p.futility_margin, r.margin) << r.text;
    EXPECT_EQ(p.delta_margin, r.margin) << r.text;
  }
}

TEST_F(SearchFull, InitialRootOrder) {
  const char* fen = "4k3/8/8/3p4/4P3/8/P7/4K3 w - - 0 1";
  board_from_fen(&board, fen);
  trans_clear(&transposition_table);
  trans_write(&transposition_table, board.key, move("a2a4"), 3, bound_exact, 0, 0);
  gen_legal_moves(&root, &board);
  sort_reset(thread);
  search_full_init(&root, &board, thread);
  ASSERT_GE(root.size, 4);
  EXPECT_EQ(root.moves[0], move("a2a4"));  // the table's move
  EXPECT_EQ(root.moves[1], move("e4d5"));  // the good capture
  for (int i = 3; i < root.size; i++) {    // quiet moves by origin and destination
    EXPECT_LT(move_squares(root.moves[i - 1]), move_squares(root.moves[i])) << i;
  }
}

TEST_F(SearchFull, RootListValuesAfterAPass) {
  start("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  int best = deepen(1);
  // The first iteration gives every move its exact value, best first.
  EXPECT_EQ(root.values[0], best);
  for (int i = 1; i < root.size; i++) {
    EXPECT_GT(root.values[i], -value_mate) << i;
    EXPECT_GE(root.values[i - 1], root.values[i]) << i;
  }
  // Later passes: the moves that raised alpha in decreasing value, then the
  // ones that failed low, all at -30000.
  best = search_full_root(&root, &board, 2, search_type_normal, thread);
  EXPECT_EQ(root.values[0], best);
  EXPECT_EQ(root.values[root.size - 1], -value_mate);
  for (int i = 1; i < root.size; i++) EXPECT_GE(root.values[i - 1], root.values[i]) << i;
}

TEST_F(SearchFull, BestLineIsWrittenToTheTable) {
  start("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  deepen(4);
  const move_t* line = search_result[thread][0].pv;
  ASSERT_GE(pv_size(line), 2);
  board_t walk = board;
  for (int i = 0; line[i] != no_move; i++) {
    trans_hit hit;
    ASSERT_TRUE(trans_probe(&transposition_table, walk.key, &hit)) << i;
    EXPECT_EQ(hit.move, line[i]) << i;
    undo_record undo;
    move_do(&walk, line[i], &undo);
  }
}

// The root's exact score is the static evaluation at the end of its line,
// where the quiescence search stood pat: so the line is whole, move for
// move, down to that leaf. Lines are copied up only where they can reach
// the root (at open-window nodes), so a line cut short or taken from a node
// that was not on the principal variation ends on a position of another
// value.
TEST_F(SearchFull, RootLineEndsOnThePositionThatGivesItsScore) {
  struct line_case {
    const char* fen;
    int depth;
  };
  const line_case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 7},
      {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", 7},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 6},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 8},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 6},
      {"4k3/8/3p4/8/r2Q3n/8/8/4K3 w - - 0 1", 7},
      // Shallow searches whose lines end in runs of captures.
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
      {"1k3r2/4npB1/p3n2p/1pp1b3/2NrP1P1/2Kp1P1P/P6N/R6R w - - 2 36", 4},
      {"r1b1qb2/Np3p2/5k2/p1p2B1p/2P5/1P1pP3/P3N2P/R1Bn1KR1 w - - 0 28", 4},
      {"rnb1k2r/ppp2ppp/7n/2bPp1q1/2PN4/1P6/P2PKPPP/RNBQ1B1R b kq - 4 7", 4},
  };
  int checked = 0;
  for (const line_case& c : cases) {
    start(c.fen);
    deepen(c.depth);
    const search_result_t& result = search_result[thread][0];
    if (result.bound != bound_exact || value_is_mate(result.value) || result.value == value_draw) {
      continue;
    }
    checked++;
    board_t walk = board;
    int plies = 0;
    for (; result.pv[plies] != no_move; plies++) {
      list_t legal;
      gen_legal_moves(&legal, &walk);
      ASSERT_TRUE(list_contain(&legal, result.pv[plies])) << c.fen << " ply " << plies;
      undo_record undo;
      move_do(&walk, result.pv[plies], &undo);
    }
    EXPECT_GE(plies, c.depth - 1) << c.fen;
    int leaf = eval(&walk, -value_inf, value_inf, thread);
    EXPECT_EQ(plies % 2 == 0 ? leaf : -leaf, result.value) << c.fen << " line of " << plies;
  }
  EXPECT_GE(checked, 4);
}

TEST_F(SearchFull, MultiPvGivesDistinctMovesInValueOrder) {
  start("4k3/8/3p4/8/r2Q3n/8/8/4K3 w - - 0 1");
  const int lines = 3;
  search_limits.multipv = lines - 1;
  for (int depth = 1; depth <= 3; depth++) {
    thread_state[thread].depth = depth;
    for (int k = 0; k < lines; k++) {
      thread_state[thread].multipv = k;
      board_t pass = board;
      search_full_root(&root, &pass, depth, depth == 1 ? search_type_first : search_type_normal,
                       thread);
    }
  }
  for (int k = 0; k < lines; k++) {
    const search_result_t& r = search_result[thread][k];
    EXPECT_EQ(r.depth, 3) << k;
    EXPECT_EQ(r.pv[0], r.move) << k;
    for (int j = 0; j < k; j++) {
      EXPECT_NE(search_result[thread][j].move, r.move) << k;
      EXPECT_GE(search_result[thread][j].value, r.value) << k;
    }
  }
  EXPECT_GT(search_result[thread][0].value, 300);
}

// The depth a child of the last searched node was searched at, read from
// the entry the child wrote; 0 when it wrote none (it was a quiescence node,
// was pruned or never searched).
int child_depth(const board_t& parent, move_t move) {
  board_t child = parent;
  undo_record undo;
  move_do(&child, move, &undo);
  trans_hit hit;
  if (!trans_probe(&transposition_table, child.key, &hit)) return 0;
  return hit.depth;
}

// Extensions at depth 1: an extended move's child is a depth-1 full-width
// node and writes a table entry; an unextended one goes to the quiescence
// search, which writes none. Non-PV nodes are searched with a null window
// just above the static evaluation, where neither razoring nor a cut-off
// intervenes.
TEST_F(SearchFull, ExtensionsByNodeType) {
  struct Case {
    const char* fen;
    const char* move;
    int node_type;
    bool capture_extended;
    bool extended;
  };
  const char* bad_check = "4k3/7p/p7/8/8/8/7P/4KB2 w - - 0 1";   // Bb5+ loses the bishop
  const char* safe_check = "4k3/p6p/8/8/8/8/7P/4KB2 w - - 0 1";  // Bb5+ is safe
  const char* passer = "4k3/7p/8/8/3P4/8/7P/4K3 w - - 0 1";
  const char* blocked = "4k3/4p2p/8/8/3P4/8/7P/4K3 w - - 0 1";  // e7 guards d6
  const char* trade = "4k3/2p4p/3p4/4p3/3P4/8/5P1P/4K3 w - - 0 1";
  const char* simple = "4k3/8/8/3b4/8/8/8/3RK1N1 w - - 0 1";  // rook, knight against bishop
  const char* crowded = "4k3/8/8/3b4/8/8/8/3RK1Nn w - - 0 1";
  const char* one_reply = "8/p6p/8/8/8/2k5/7P/K6r w - - 0 1";  // Ka2 is the only move
  // d7+ loses the pawn to the king: an exchange of exactly -100, the floor
  // above which (inclusive) a check extends at non-PV nodes.
  const char* pawn_check = "4k3/7p/3P4/8/8/8/7P/4K3 w - - 0 1";
  const Case cases[] = {
      {pawn_check, "d6d7", node_cut, false, true}, {pawn_check, "d6d7", node_all, false, true},
      {bad_check, "f1b5", node_cut, false, false}, {bad_check, "f1b5", node_pv, false, true},
      {safe_check, "f1b5", node_cut, false, true}, {passer, "d4d5", node_pv, false, true},
      {passer, "d4d5", node_cut, false, false},    {blocked, "d4d5", node_pv, false, false},
      {bad_check, "e1d2", node_pv, false, false},  {trade, "d4e5", node_pv, false, true},
      {trade, "d4e5", node_pv, true, false},  // no second capture extension in a row
      {simple, "d1d5", node_pv, true, true},  // into a bare ending: extended all the same
      {crowded, "d1d5", node_pv, true, false},     {one_reply, "a1a2", node_pv, false, true},
  };
  option_set("Vesk Lazy Eval", "false");
  start(pawn_check);
  ASSERT_EQ(see_move(move("d6d7"), &board), -100);
  for (const Case& c : cases) {
    start(c.fen);
    int alpha = -value_mate;
    int beta = value_mate;
    if (c.node_type != node_pv) {
      beta = eval(&board, -value_mate, value_mate, thread) + 200;
      alpha = beta - 1;
    }
    full_search(&board, alpha, beta, 1, 1, pv, c.node_type, c.capture_extended, thread);
    EXPECT_EQ(child_depth(board, move(c.move)), c.extended ? 1 : 0)
        << c.fen << " " << c.move << " node type " << c.node_type;
  }

  // The recapture after an extended capture is not extended again.
  start(trade);
  full_search(&board, -value_mate, value_mate, 1, 1, pv, node_pv, false, thread);
  board_t after = board;
  undo_record undo;
  move_do(&after, move("d4e5"), &undo);
  EXPECT_EQ(child_depth(after, move_parse("d6e5", &after)), 0);
}

// A quiet pawn ending (no null move, no passed pawn, nothing to win): at a
// depth-3 node whose every move fails low, each move's child records the
// depth it was searched at.
class SearchFullQuietNode : public SearchFull {
 protected:
  static constexpr const char* fen = "4k3/pp3ppp/8/8/3P4/8/PP3PPP/4K3 w - - 0 1";

  void SetUp() override {
    SearchFull::SetUp();
    option_set("Vesk Lazy Eval", "false");
    option_set("Futility Pruning", "false");
  }

  // Orders the passed push d4d5 after every other quiet move and makes a2a3
  // the table move, so that the order of the first moves is known.
  void start_node() {
    start(fen);
    for (int i = 0; i < history_size; i++) history_table[thread][i] = 1000;
    history_table[thread][history_index(move("d4d5"), &board)] = 0;
    trans_write(&transposition_table, board.key, move("a2a3"), trans_depth_move_only, 0,
                -value_mate, 0);
  }

  // Searches the node at depth 3 and counts its children by the depth they
  // were searched at (index 0: not searched).
  void search_node(int node_type, int counts[4]) {
    int alpha = -value_mate;
    int beta = value_mate;
    if (node_type != node_pv) {
      alpha = eval(&board, -value_mate, value_mate, thread) + 150;
      beta = alpha + 1;
    }
    full_search(&board, alpha, beta, 3, 1, pv, node_type, false, thread);
    counts[0] = counts[1] = counts[2] = counts[3] = 0;
    list_t moves;
    gen_legal_moves(&moves, &board);
    for (int i = 0; i < moves.size; i++) counts[child_depth(board, moves.moves[i])]++;
  }
};

// Late-move reductions: past the third move searched (the sixth at PV
// nodes), once the leading run of tactical moves is over, quiet moves are
// searched a ply shallower; with "History Pruning" off none is. The passed
// d-pawn push, searched last, is never reduced (and is extended at PV nodes).
TEST_F(SearchFullQuietNode, LateMoveReductions) {
  struct Case {
    const char* reductions;
    int node_type;
    int full_depth_moves;
  };
  const Case cases[] = {
      {"true", node_all, 3}, {"true", node_pv, 6}, {"false", node_all, -1},  // every move
  };
  for (const Case& c : cases) {
    option_set("History Pruning", c.reductions);
    start_node();
    int counts[4];
    search_node(c.node_type, counts);
    const int legal = counts[0] + counts[1] + counts[2] + counts[3];
    const int passer_depth = c.node_type == node_pv ? 3 : 2;
    EXPECT_EQ(child_depth(board, move("d4d5")), passer_depth) << c.reductions << " " << c.node_type;
    EXPECT_EQ(counts[0], 0) << c.reductions;
    if (c.full_depth_moves < 0) {
      EXPECT_EQ(counts[1], 0) << c.reductions;
    } else {
      EXPECT_EQ(counts[2] + counts[3], c.full_depth_moves + 1)
          << c.reductions << " " << c.node_type;
      EXPECT_EQ(counts[1], legal - c.full_depth_moves - 1) << c.reductions << " " << c.node_type;
    }
  }
}

// History pruning: with every quiet move's hit ratio at 30% (below
// 2 x 11469 / 4 at depth 3) the moves after the fourth searched are
// skipped, except the passed pawn push searched last, even with reductions
// off.
TEST_F(SearchFullQuietNode, HistoryPruning) {
  struct Case {
    const char* threshold;
    int node_type;
    bool pruned;
  };
  const Case cases[] = {
      {"70", node_all, true},
      {"0", node_all, false},  // a threshold of 0 turns it off
      {"70", node_pv, false},  // never at PV nodes
  };
  option_set("History Pruning", "false");
  for (const Case& c : cases) {
    option_set("History Threshold", c.threshold);
    start_node();
    for (int i = 0; i < history_size; i++) {
      hist_hit_table[thread][i] = 3;
      hist_tot_table[thread][i] = 10;  // 3 x 16384 / 10 = 4915
    }
    int counts[4];
    search_node(c.node_type, counts);
    const int legal = counts[0] + counts[1] + counts[2] + counts[3];
    EXPECT_EQ(legal - counts[0], c.pruned ? 5 : legal) << c.threshold << " " << c.node_type;
    EXPECT_NE(child_depth(board, move("d4d5")), 0) << c.threshold;
  }
}

// Internal iterative deepening at a PV node without a table move: a search
// of the same node at min(depth / 2, depth - 2) (once more with the window
// opened below when it fails low) finds the move to search first. The
// search is stopped at the first node after that shallow search, whose
// node count a fresh shallow search gives; the table then holds the shallow
// search's own entry.
TEST_F(SearchFull, InternalIterativeDeepening) {
  const char* fen = "4k3/p6p/8/3q4/8/8/3R3P/4K3 w - - 0 1";
  struct Case {
    int depth;
    int alpha;
    int shallow_depth;
    bool searched_twice;
  };
  const Case cases[] = {
      {3, -value_mate, 1, false},
      {4, -value_mate, 2, false},
      {5, -value_mate, 2, false},
      {6, -value_mate, 3, false},
      {8, -value_mate, 4, false},
      {3, 2000, 1, true},  // the shallow search fails low and is repeated
  };
  // search_check must not read the test's standard input; restored however
  // the test ends.
  struct Quiet {
    Quiet() { send_set_enabled(false); }
    ~Quiet() { send_set_enabled(true); }
  } quiet;
  thread_control_t& control = thread_control[thread];
  for (const Case& c : cases) {
    start(fen);
    uint64_t before = nodes();
    full_search(&board, c.alpha, value_mate, c.shallow_depth, 1, pv, node_pv, false, thread);
    if (c.searched_twice) {
      full_search(&board, -value_mate, value_mate, c.shallow_depth, 1, pv, node_pv, false, thread);
    }
    const int shallow_nodes = static_cast<int>(nodes() - before);
    const move_t shallow_move = pv[0];
    ASSERT_NE(shallow_move, no_move);

    start(fen);
    control.last_stat_time = 1e9;  // no statistics line
    control.can_stop = true;
    control.stop = true;
    control.check_count = shallow_nodes + 2;  // the node itself, the shallow search, one more
    const uint64_t key = board.key;  // the abandoned search leaves a move made on the board
    EXPECT_THROW(full_search(&board, c.alpha, value_mate, c.depth, 1, pv, node_pv, false, thread),
                 search_abandoned);
    control.can_stop = false;
    control.stop = false;
    trans_hit hit;
    ASSERT_TRUE(trans_probe(&transposition_table, key, &hit)) << c.depth;
    EXPECT_EQ(hit.depth, c.shallow_depth) << c.depth;
    EXPECT_EQ(hit.move, shallow_move) << c.depth;
  }
}

// Razoring, only where the null move is not tried (off, or depth 1): a
// non-PV node more than 300 below beta returns its quiescence value, which
// here is the static evaluation, and writes no table entry.
TEST_F(SearchFull, Razoring) {
  struct Case {
    const char* null_mode;
    int depth;
    int beta_above_eval;
    bool razored;
  };
  const Case cases[] = {
      {"Always", 1, 301, true}, {"Always", 1, 300, false}, {"Always", 2, 301, false},
      {"Never", 3, 301, true},  {"Never", 4, 301, false},
  };
  option_set("Vesk Lazy Eval", "false");
  for (const Case& c : cases) {
    option_set("NullMove Pruning", c.null_mode);
    start(start_fen);
    const int static_value = eval(&board, -value_mate, value_mate, thread);
    const int beta = static_value + c.beta_above_eval;
    int value = full_search(&board, beta - 1, beta, c.depth, 1, pv, node_cut, false, thread);
    trans_hit hit;
    EXPECT_EQ(trans_probe(&transposition_table, board.key, &hit), !c.razored)
        << c.null_mode << " depth " << c.depth << " beta +" << c.beta_above_eval;
    if (c.razored) {
      EXPECT_EQ(value, static_value) << c.null_mode << " depth " << c.depth;
    }
  }
}

// A null-move fail-high with a mate score is returned and stored as the
// highest value that is not a mate: here White mates next move whatever
// Black does with the free move (futility pruning off, or it would skip
// Black's hopeless king moves before the mate is seen).
TEST_F(SearchFull, NullMoveMateIsCapped) {
  option_set("Futility Pruning", "false");
  option_set("NullMove Pruning", "Always");
  option_set("Verification Search", "Never");
  start("7k/8/5K2/8/8/8/8/6Q1 w - - 0 1");
  EXPECT_EQ(full_search(&board, 1999, 2000, 6, 1, pv, node_cut, false, thread), value_mate_bound);
  trans_hit hit;
  ASSERT_TRUE(trans_probe(&transposition_table, board.key, &hit));
  EXPECT_EQ(hit.value, value_mate_bound);
  EXPECT_EQ(hit.move, no_move);
  EXPECT_EQ(hit.flags, bound_lower);
}

// Every entry into the quiescence search at a leaf fixes the thread's
// check-ply threshold: one ply more of quiet checks below PV leaves.
TEST_F(SearchFull, LeafEntrySetsTheCheckThreshold) {
  struct Case {
    const char* check_plies;
    int node_type;
    int threshold;
  };
  const Case cases[] = {
      {"1", node_pv, -1}, {"1", node_cut, 0}, {"1", node_all, 0},
      {"0", node_pv, 0},  {"0", node_cut, 1}, {"4", node_pv, -4},
  };
  for (const Case& c : cases) {
    option_set("Quiescence Check Plies", c.check_plies);
    start(start_fen);
    full_search(&board, -value_mate, value_mate, 0, 1, pv, c.node_type, false, thread);
    EXPECT_EQ(thread_state[thread].check_threshold, c.threshold)
        << c.check_plies << " " << c.node_type;
  }
}

// The quiescence search tries quiet checks (here only Ra8+) at depths at
// or above the check-ply threshold, and nothing else in this position.
TEST_F(SearchFull, QuietChecksOnlyDownToTheThreshold) {
  struct Case {
    int threshold;
    int depth;
    bool checks_tried;
  };
  const Case cases[] = {{0, 0, true}, {0, -1, false}, {-1, -1, true}, {1, 0, false}};
  for (const Case& c : cases) {
    start("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    thread_state[thread].check_threshold = c.threshold;
    const int alpha = eval(&board, -value_mate, value_mate, thread) + 10;
    uint64_t before = nodes();
    full_quiescence(&board, alpha, alpha + 1, c.depth, 1, pv, thread);
    EXPECT_EQ(nodes() - before > 1, c.checks_tried) << c.threshold << " " << c.depth;
  }
}

// A root in check with one legal move searches it at the depth of the pass:
// the pass costs the root node plus a depth-1 search of the reply.
TEST_F(SearchFull, RootSingleReplyIsExtended) {
  const char* fen = "8/p6p/8/8/8/2k5/7P/K6r w - - 0 1";
  start(fen);
  ASSERT_EQ(root.size, 1);
  uint64_t before = nodes();
  deepen(1);
  const uint64_t pass = nodes() - before;

  start(fen);
  undo_record undo;
  move_do(&board, move("a1a2"), &undo);
  before = nodes();
  full_search(&board, -value_mate, value_mate, 1, 1, pv, node_pv, false, thread);
  EXPECT_EQ(pass, 1 + (nodes() - before));
}

// The end of a node updates killers and history for its quiet best move
// only: the killer and history bonus whenever it raised alpha, and on a
// cut-off also the hit counters, with every quiet move searched before it
// counted as a miss. A node that fails low changes nothing. At depth 1 the
// children are quiescence nodes, which leave the tables alone. Ra8 mates,
// a cut-off even with the window open, since the mate-distance bound at
// this height equals its value; the moves generated before it are searched
// first.
TEST_F(SearchFull, KillerAndHistoryAtTheEndOfANode) {
  struct Case {
    const char* fen;
    int alpha, beta;
    bool raised, cut;
  };
  const char* mate_in_one = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";
  const Case cases[] = {
      {start_fen, -value_mate, value_mate, true, false},  // exact: raised alpha, below beta
      {mate_in_one, -value_mate, value_mate, true, true},
      {start_fen, 5000, 5001, false, false},  // every move fails low
  };
  const int height = 1;
  for (const Case& c : cases) {
    start(c.fen);
    const board_t before = board;
    full_search(&board, c.alpha, c.beta, 1, height, pv, node_pv, false, thread);
    const move_t best = c.raised ? pv[0] : no_move;
    if (c.raised) {
      ASSERT_TRUE(move_is_quiet(best, &board)) << c.fen;
    }
    if (c.cut) {
      EXPECT_EQ(best, move("a1a8"));
    }
    int searched_before = 0;
    if (c.cut) {
      list_t quiet;
      list_clear(&quiet);
      gen_quiet(&quiet, &board);
      for (int i = 0; i < quiet.size && quiet.moves[i] != best; i++) {
        if (pseudo_is_legal(quiet.moves[i], &board)) searched_before++;
      }
      ASSERT_GT(searched_before, 0);
    }
    const int best_index = c.raised ? history_index(best, &before) : -1;

    EXPECT_EQ(killer_table[thread][height][0], best) << c.fen << " " << c.beta;
    int misses = 0;
    for (int i = 0; i < history_size; i++) {
      const bool is_best = i == best_index;
      EXPECT_EQ(history_table[thread][i], is_best ? 1 : 0) << i;
      EXPECT_EQ(hist_hit_table[thread][i], is_best && c.cut ? 2 : 1) << i;
      if (is_best) {
        EXPECT_EQ(hist_tot_table[thread][i], c.cut ? 2 : 1) << i;
      } else {
        misses += hist_tot_table[thread][i] - 1;
      }
    }
    EXPECT_EQ(misses, searched_before) << c.fen << " " << c.beta;
  }
}

// The entry a node writes bounds its value by how it ended: above the
// window a lower bound, below it an upper bound, inside it exact.
TEST_F(SearchFull, TableWriteBounds) {
  struct Case {
    int alpha, beta, flags;
  };
  const Case cases[] = {
      {-value_mate, value_mate, bound_exact},
      {-value_mate, -5000, bound_lower},
      {5000, 5001, bound_upper},
  };
  for (const Case& c : cases) {
    start(start_fen);
    int value = full_search(&board, c.alpha, c.beta, 2, 1, pv, node_pv, false, thread);
    trans_hit hit;
    ASSERT_TRUE(trans_probe(&transposition_table, board.key, &hit)) << c.beta;
    EXPECT_EQ(hit.flags, c.flags) << c.beta;
    EXPECT_EQ(hit.depth, 2) << c.beta;
    EXPECT_EQ(hit.value, value) << c.beta;
    EXPECT_EQ(hit.move, c.flags == bound_upper ? no_move : pv[0]) << c.beta;
  }
}

// "Fail High" tries the null move only where the static evaluation already
// reaches beta (above depth R + 1); "Always" tries it regardless. The null
// move's child (the same position, Black to move) is searched at depth
// 5 - 3 - 1 = 1 and writes a table entry.
TEST_F(SearchFull, NullMoveEvaluationTest) {
  struct Case {
    const char* mode;
    int beta_above_eval;
    bool null_tried;
  };
  const Case cases[] = {{"Fail High", 50, false}, {"Fail High", -50, true}, {"Always", 50, true}};
  option_set("Vesk Lazy Eval", "false");
  option_set("Verification Search", "Never");
  for (const Case& c : cases) {
    option_set("NullMove Pruning", c.mode);
    start("r3k3/pppppppp/8/8/8/8/PPPPPPPP/RN2KB2 w - - 0 1");
    const int beta = eval(&board, -value_mate, value_mate, thread) + c.beta_above_eval;
    full_search(&board, beta - 1, beta, 5, 1, pv, node_cut, false, thread);
    board_t passed = board;
    null_undo_record undo;
    null_move_do(&passed, &undo);
    trans_hit hit;
    EXPECT_EQ(trans_probe(&transposition_table, passed.key, &hit), c.null_tried)
        << c.mode << " " << c.beta_above_eval;
  }
}

}  // namespace
