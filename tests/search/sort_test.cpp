#include "search/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/fen.h"
#include "board/hash.h"
#include "board/move_do.h"
#include "board/move_gen.h"
#include "board/move_legal.h"
#include "board/piece.h"
#include "board/square.h"
#include "board/vector.h"
#include "eval/pst.h"
#include "eval/value.h"
#include "tables_once.h"

namespace {

constexpr int thread = 3;  // any slot but 0, so slot selection is exercised
constexpr int height = 5;

// White to move, not in check. Tactical moves by MVV/LVA: g4xh5 (pawn takes
// rook, 23), Rh1xh5 (20), Qd1xd5 (1, loses the queen to e6xd5), b8=Q (-1),
// b8=R, b8=B, b8=N (under-promotions, bad). White can castle short.
const char* const ordering_fen = "7k/1P6/4p3/3p3r/6P1/8/5P2/R2QK2R w KQ - 0 1";

class SortTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    init_tables_once();
    sort_reserve(thread + 1);
  }
  void SetUp() override {
    sort_reset(thread);
    load(ordering_fen);
  }

  void load(const char* fen) {
    board_from_fen(&board, fen);
    attack_set(&attack, &board);
  }
  move_t move(const char* text) {
    move_t m = move_parse(text, &board);
    EXPECT_NE(m, no_move) << text;
    return m;
  }
  std::string text(move_t m) {
    char buffer[8];
    move_to_string(m, &board, buffer, sizeof(buffer));
    return buffer;
  }

  // Every move the iterator hands out, in order, with its hist_value.
  std::vector<move_t> walk(move_t trans_move, std::vector<int>* hist_values = nullptr) {
    sort_state sort;
    sort_init(&sort, &board, &attack, 4, height, trans_move, thread);
    std::vector<move_t> moves;
    for (move_t m; (m = sort_next(&sort, thread)) != no_move;) {
      moves.push_back(m);
      if (hist_values != nullptr) hist_values->push_back(sort_hist_value(&sort, thread));
    }
    EXPECT_EQ(sort_next(&sort, thread), no_move);  // stays exhausted
    return moves;
  }
  std::vector<move_t> walk_qs(bool checks) {
    qs_sort_state sort;
    sort_init_qs(&sort, &board, &attack, checks);
    std::vector<move_t> moves;
    for (move_t m; (m = sort_next_qs(&sort)) != no_move;) moves.push_back(m);
    EXPECT_EQ(sort_next_qs(&sort), no_move);
    return moves;
  }
  std::vector<std::string> texts(const std::vector<move_t>& moves) {
    std::vector<std::string> result;
    for (move_t m : moves) result.push_back(text(m));
    return result;
  }
  // The iterator must hand out every legal move exactly once.
  void expect_all_legal_once(const std::vector<move_t>& moves) {
    list_t legal;
    gen_legal_moves(&legal, &board);
    std::vector<move_t> expected(legal.moves, legal.moves + legal.size);
    std::vector<move_t> got = moves;
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(texts(got), texts(expected));
  }
  void set_killers(move_t killer_1, move_t killer_2) {
    killer_table[thread][height][0] = killer_1;
    killer_table[thread][height][1] = killer_2;
  }

  board_t board;
  attack_info attack;
};

}  // namespace

TEST_F(SortTest, StagesComeInOrderWithTheirFilters) {
  move_t trans_move = move("d1d3");
  set_killers(move("a1b1"), move("g4h5"));  // the second killer is a capture here
  int qe2 = history_index(move("d1e2"), &board);
  history_table[thread][qe2] = 50;
  hist_hit_table[thread][qe2] = 3;
  hist_tot_table[thread][qe2] = 4;

  std::vector<int> hist_values;
  std::vector<move_t> moves = walk(trans_move, &hist_values);
  expect_all_legal_once(moves);
  std::vector<std::string> got = texts(moves);

  // Quiet moves: the one with history first, then generation order without
  // the moves already returned, castling last.
  list_t quiet;
  list_clear(&quiet);
  gen_quiet(&quiet, &board);
  std::vector<std::string> quiet_expected = {"d1e2"};
  for (int i = 0; i < quiet.size; i++) {
    std::string t = text(quiet.moves[i]);
    if (t != "d1e2" && t != "d1d3" && t != "a1b1") quiet_expected.push_back(t);
  }
  ASSERT_EQ(quiet_expected.back(), "e1g1");  // castling comes last

  std::vector<std::string> expected = {"d1d3", "g4h5", "h1h5", "b7b8q", "a1b1"};
  expected.insert(expected.end(), quiet_expected.begin(), quiet_expected.end());
  for (const char* bad : {"d1d5", "b7b8r", "b7b8b", "b7b8n"}) expected.push_back(bad);
  EXPECT_EQ(got, expected);

  // hist_value: the history ratio for moves of the quiet stage only.
  for (size_t i = 0; i < moves.size(); i++) {
    bool from_quiet_stage = i >= 5 && i < 5 + quiet_expected.size();
    int ratio = from_quiet_stage ? history_ratio(moves[i], &board, thread) : history_ratio_max;
    EXPECT_EQ(hist_values[i], ratio) << got[i];
  }
  EXPECT_EQ(hist_values[5], 12288);  // d1e2: 3 hits in 4
}

// History pruning compares without dividing; over random counters it must
// decide exactly as the ratio would, at the bounds next to the ratio too.
TEST_F(SortTest, HistoryBoundTestAgreesWithTheRatio) {
  std::mt19937 random(15);
  for (int round = 0; round < 200; round++) {
    for (int i = 0; i < history_size; i++) {
      int total = 1 + static_cast<int>(random() % (history_max - 1));
      hist_tot_table[thread][i] = static_cast<uint16_t>(total);
      hist_hit_table[thread][i] = static_cast<uint16_t>(1 + random() % total);
    }
    sort_state sort;
    sort_init(&sort, &board, &attack, 4, height, no_move, thread);
    while (sort_next(&sort, thread) != no_move) {
      int value = sort_hist_value(&sort, thread);
      int drawn = static_cast<int>(random() % (2 * history_ratio_max + 2));
      for (int bound :
           {0, 1, value - 1, value, value + 1, drawn, history_ratio_max, history_ratio_max + 1}) {
        ASSERT_EQ(sort_hist_value_below(&sort, bound, thread), value < bound)
            << value << " " << bound;
      }
    }
  }
}

TEST_F(SortTest, TransMoveIsReturnedOnceWhateverItIs) {
  struct Case {
    const char* trans;
    const char* killer;
  };
  const Case cases[] = {
      {"a1b1", "a1b1"},   // also killer 1
      {"g4h5", "a1b1"},   // a good capture
      {"d1d5", "a1b1"},   // a bad capture
      {"e1g1", "e1g1"},   // castling, also killer 1
      {"b7b8n", "f2f3"},  // an under-promotion
  };
  for (const Case& c : cases) {
    set_killers(move(c.killer), no_move);
    std::vector<move_t> moves = walk(move(c.trans));
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(text(moves[0]), c.trans);
    expect_all_legal_once(moves);
  }
}

TEST_F(SortTest, ImpossibleTransMovesAndKillersAreSkipped) {
  // Codes from other positions or torn table entries: no piece on the origin,
  // a rook moving diagonally, the pinned bishop leaving the pin, a rook
  // "promotion", garbage bits, the null move.
  load("4r1k1/8/8/8/8/8/4B3/R3K2R w KQ - 0 1");
  const move_t codes[] = {move("c3c4"),
                          move("a1b2"),
                          move("e2d3"),
                          move_make_flags(a1, a8, promote_queen),
                          static_cast<move_t>(0xFFFF),
                          null_move};
  for (move_t code : codes) {
    set_killers(code, move("e1c1"));
    std::vector<move_t> moves = walk(code);
    expect_all_legal_once(moves);
    ASSERT_FALSE(moves.empty());
    EXPECT_NE(moves[0], code) << text(code);
  }
}

// The two-step form: the candidates that pass their test are exactly the
// legal moves (oracle: gen_legal_moves), in sort_next's order; the ones that
// fail are quiet moves, in positions where pins and guarded squares make
// some quiet moves illegal.
TEST_F(SortTest, CandidatesThatPassTheirTestAreTheLegalMovesInOrder) {
  const char* const fens[] = {
      "4r1k1/8/8/8/8/8/4B3/R3K2R w KQ - 0 1",    // pinned bishop
      "k7/8/8/q7/8/2N5/8/4K2R w K - 0 1",        // pinned knight
      "3r2k1/8/8/8/8/8/8/R3K2R w KQ - 0 1",      // guarded king squares
      "1k6/4r3/8/8/2b5/8/4R1P1/4K2N w - - 0 1",  // pinned rook, guarded squares, a crowd
  };
  for (const char* fen : fens) {
    load(fen);
    set_killers(move_parse("e1f1", &board), no_move);
    const std::vector<move_t> expected = walk(no_move);
    expect_all_legal_once(expected);
    sort_state sort;
    sort_init(&sort, &board, &attack, 4, height, no_move, thread);
    std::vector<move_t> passed;
    int failed = 0;
    for (move_t m; (m = sort_next_candidate(&sort, thread)) != no_move;) {
      if (sort_candidate_is_legal(&sort, m)) {
        passed.push_back(m);
      } else {
        EXPECT_TRUE(move_is_quiet(m, &board)) << fen << " " << text(m);
        failed++;
      }
    }
    EXPECT_EQ(texts(passed), texts(expected)) << fen;
    EXPECT_GT(failed, 0) << fen;
  }
}

// Switched to forcing quiet moves after any number of moves handed out
// (before, within or after the quiet batch), the sort hands out the same
// moves as before the switch and afterwards the same sequence with the
// quiet batch's moves that neither check (oracle: move_is_check) nor make a
// passed pawn left out.
TEST_F(SortTest, ForcingQuietsAreTheQuietBatchFiltered) {
  const char* const fens[] = {
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "5k2/8/8/8/8/8/8/4K2R w K - 0 1",  // castling checks
      ordering_fen,
  };
  std::mt19937 random(77);
  int dropped = 0, kept = 0;
  for (const char* fen : fens) {
    load(fen);
    for (int i = 0; i < history_size; i++)
      history_table[thread][i] = static_cast<uint16_t>(random() % 3 == 0 ? random() % 500 : 0);
    list_t quiet;
    list_clear(&quiet);
    gen_quiet(&quiet, &board);
    set_killers(quiet.size > 3 ? quiet.moves[3] : no_move, no_move);
    struct handed {
      move_t move;
      bool quiet_batch;
    };
    auto walk_switching = [&](int switch_after) {
      sort_state sort;
      sort_init(&sort, &board, &attack, 4, height, no_move, thread);
      std::vector<handed> moves;
      for (move_t m;;) {
        if (static_cast<int>(moves.size()) == switch_after) sort_forcing_quiets_only(&sort);
        if ((m = sort_next(&sort, thread)) == no_move) break;
        moves.push_back({m, sort.filter == filter_quiet});
      }
      return moves;
    };
    const std::vector<handed> plain = walk_switching(-1);
    for (int k = 0; k <= static_cast<int>(plain.size()); k++) {
      std::vector<move_t> expected;
      for (int i = 0; i < static_cast<int>(plain.size()); i++) {
        move_t m = plain[i].move;
        bool forcing = move_is_check(m, &board) || pawn_move_is_passed(m, &board);
        if (i < k || !plain[i].quiet_batch || forcing) expected.push_back(m);
        if (i >= k && plain[i].quiet_batch) (forcing ? kept : dropped)++;
      }
      std::vector<move_t> got;
      for (const handed& h : walk_switching(k)) got.push_back(h.move);
      ASSERT_EQ(texts(got), texts(expected)) << fen << " switched after " << k;
    }
  }
  EXPECT_GT(dropped, 1000);
  EXPECT_GT(kept, 100);
}

// The search prefetches the child of the move sort_peek names, so that move
// must come from a batch made for this position (its origin holds a man of
// the side to move), never from the table move or a killer, which may name
// an empty square; and it is the next candidate wherever the batch does
// not skip one.
TEST_F(SortTest, PeekNamesTheNextCandidateOfABatchMadeHere) {
  struct Case {
    const char* fen;
    const char* trans;
    const char* killer_1;  // a quiet move here
    const char* killer_2;  // from an empty square here
  };
  const Case cases[] = {
      {ordering_fen, "d1d5", "d1d2", "a3a4"},
      {"4r1k1/8/8/8/8/8/4B3/R3K2R w KQ - 0 1", "e2b5", "a1a2", "c3c4"},
      {"1k6/4r3/8/8/2b5/8/4R1P1/4K2N w - - 0 1", "e2e7", "h1f2", "a2a3"},
      {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1d2", "e1f2", "b3b4"},  // evasions
  };
  int agreed = 0;
  for (const Case& c : cases) {
    load(c.fen);
    auto square_at = [](const char* text) {
      return square_make(file_from_char(text[0]), rank_from_char(text[1]));
    };
    set_killers(move(c.killer_1), move_make(square_at(c.killer_2), square_at(c.killer_2 + 2)));
    sort_state sort;
    sort_init(&sort, &board, &attack, 4, height, move(c.trans), thread);
    for (;;) {
      const move_t peeked = sort_peek(&sort);
      const move_t next = sort_next_candidate(&sort, thread);
      if (peeked != no_move) {
        const int piece = board.squares[move_from(peeked)];
        ASSERT_TRUE(piece != empty && piece_is_colour(piece, board.side_to_move))
            << c.fen << " " << text(peeked);
        agreed += peeked == next;
      }
      if (next == no_move) break;
    }
  }
  EXPECT_GT(agreed, 40);
}

TEST_F(SortTest, KillerStageReturnsOnlyQuietPlayableKillers) {
  // Killer 1 gives check from a position where it was quiet; here it is fine.
  // Killer 2 is a capture here and must come from the capture stage.
  set_killers(move("f2f4"), move("h1h5"));
  std::vector<std::string> got = texts(walk(no_move));
  ASSERT_GE(got.size(), 5u);
  EXPECT_EQ(got[0], "g4h5");
  EXPECT_EQ(got[1], "h1h5");
  EXPECT_EQ(got[2], "b7b8q");
  EXPECT_EQ(got[3], "f2f4");
  EXPECT_EQ(std::count(got.begin(), got.end(), "h1h5"), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), "f2f4"), 1);

  // Castling killer after castling rights are gone: not returned.
  load("7k/1P6/4p3/3p3r/6P1/8/5P2/R2QK2R w - - 0 1");
  move_t castle = move_make_flags(e1, g1, move_castle);
  set_killers(castle, no_move);
  std::vector<move_t> moves = walk(no_move);
  EXPECT_EQ(std::count(moves.begin(), moves.end(), castle), 0);
  expect_all_legal_once(moves);
}

TEST_F(SortTest, QuietMovesFollowGenerationOrderWithoutHistory) {
  load(start_fen);
  list_t quiet;
  list_clear(&quiet);
  gen_quiet(&quiet, &board);
  std::vector<move_t> moves = walk(no_move);
  EXPECT_EQ(moves, std::vector<move_t>(quiet.moves, quiet.moves + quiet.size));
}

// The quiet stage is a stable sort by history score whatever the scores:
// over random tables with many ties and many unscored moves (which the stage
// sets apart), its moves come exactly as std::stable_sort orders them.
TEST_F(SortTest, QuietMovesAreStablySortedByHistory) {
  load("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10");
  list_t quiet;
  list_clear(&quiet);
  gen_quiet(&quiet, &board);
  ASSERT_GT(quiet.size, 30);
  std::mt19937 random(2026);
  const int scores[] = {0, 0, 0, 1, 7, 7, 300, history_max - 1};
  for (int round = 0; round < 50; round++) {
    for (int i = 0; i < quiet.size; i++) {
      history_table[thread][history_index(quiet.moves[i], &board)] =
          static_cast<uint16_t>(scores[random() % 8]);
    }
    std::vector<move_t> expected(quiet.moves, quiet.moves + quiet.size);
    auto score = [&](move_t m) { return history_table[thread][history_index(m, &board)]; };
    std::stable_sort(expected.begin(), expected.end(),
                     [&](move_t a, move_t b) { return score(a) > score(b); });
    std::vector<move_t> got;
    for (move_t m : walk(no_move)) {
      if (!move_is_tactical(m, &board)) got.push_back(m);
    }
    ASSERT_EQ(texts(got), texts(expected)) << round;
  }
}

// The black rook on a1 checks along the first rank: the white king can step
// aside, the knight can block on b1 or d1, the rook on a5 can take the checker.
const char* const check_fen = "4k3/8/8/R7/8/2N5/8/r3K3 w - - 0 1";

TEST_F(SortTest, InCheckEvasionsOnlyOrderedWhole) {
  load(check_fen);
  ASSERT_GT(attack.size, 0);
  set_killers(move("c3d1"), no_move);
  std::vector<int> hist_values;
  std::vector<move_t> moves = walk(move("e1e2"), &hist_values);
  expect_all_legal_once(moves);
  std::vector<std::string> got = texts(moves);
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], "e1e2");  // transposition move
  EXPECT_EQ(got[1], "a5a1");  // good capture
  EXPECT_EQ(got[2], "c3d1");  // killer 1 before the other quiet evasions
  for (int value : hist_values) EXPECT_EQ(value, history_ratio_max);
}

TEST_F(SortTest, CaptureValueClassifiesGoodAndBad) {
  struct Case {
    const char* fen;
    const char* move;
    int value;
  };
  const Case cases[] = {
      {ordering_fen, "g4h5", 23 + 4000},    // pawn takes rook: good without exchange
      {ordering_fen, "h1h5", 20 + 4000},    // equal value
      {ordering_fen, "d1d5", 1 - 28000},    // queen takes a defended pawn
      {ordering_fen, "b7b8q", -1 + 4000},   // safe queen promotion
      {ordering_fen, "b7b8r", -2 - 28000},  // under-promotions are bad
      {ordering_fen, "b7b8n", -4 - 28000},
      {"r6k/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", -1 - 28000},  // promotion square lost
      {"r1n4k/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7c8q", 6 * 1 - 0 + 5 + 4000},  // capture-promotion
      {"7k/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 5 + 4000},                // en passant
      {"7k/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 1 + 4000},  // undefended pawn: exchange wins it
  };
  for (const Case& c : cases) {
    load(c.fen);
    EXPECT_EQ(capture_value(move(c.move), &board), c.value) << c.fen << " " << c.move;
  }
}

TEST_F(SortTest, NoteMovesValuesEveryKindOfMove) {
  set_killers(move("a1b1"), move("a1c1"));
  history_table[thread][history_index(move("f2f3"), &board)] = 300;
  list_t list;
  list.size = 0;
  for (const char* t : {"d1d3", "g4h5", "d1d5", "a1b1", "a1c1", "f2f3", "e1f1"})
    list_add(&list, move(t));
  note_moves(&list, &board, height, move("d1d3"), thread);
  const int expected[] = {32766, 4023, -27999, 4, 2, 300 - 24000, -24000};
  for (int i = 0; i < list.size; i++) EXPECT_EQ(list.values[i], expected[i]) << text(list.moves[i]);
}

TEST_F(SortTest, QuiescenceStages) {
  // Captures only: good tactical moves by MVV/LVA; losing captures and
  // under-promotions are dropped.
  EXPECT_EQ(texts(walk_qs(false)), (std::vector<std::string>{"g4h5", "h1h5", "b7b8q"}));

  // With checks: then the quiet checks that do not lose material, castling
  // included when it checks (O-O puts the rook on the king's file).
  auto contains = [](const std::vector<std::string>& moves, const char* move) {
    return std::find(moves.begin(), moves.end(), move) != moves.end();
  };
  load("5k2/8/8/8/8/8/8/4K2R w K - 0 1");
  std::vector<std::string> checks = texts(walk_qs(true));
  EXPECT_TRUE(contains(checks, "h1h8"));
  EXPECT_TRUE(contains(checks, "e1g1"));
  EXPECT_FALSE(contains(checks, "h1h2"));
  EXPECT_TRUE(texts(walk_qs(false)).empty());
  load("5k2/6b1/8/8/8/8/8/4K2R w K - 0 1");  // the bishop takes a rook on h8
  checks = texts(walk_qs(true));
  EXPECT_FALSE(contains(checks, "h1h8"));
  EXPECT_TRUE(contains(checks, "e1g1"));

  // In check: every legal evasion, captures first.
  load(check_fen);
  std::vector<move_t> evasions = walk_qs(true);
  expect_all_legal_once(evasions);
  ASSERT_FALSE(evasions.empty());
  EXPECT_EQ(text(evasions[0]), "a5a1");
}

TEST(SortHistory, RewardShiftsKillersAndHalvesOnOverflow) {
  init_tables_once();
  sort_reserve(3);  // the slots of threads 1 and 2
  board_t board;
  board_from_fen(&board, start_fen);
  sort_reset(1);
  sort_reset(2);
  move_t g1f3 = move_parse("g1f3", &board);
  move_t e2e4 = move_parse("e2e4", &board);
  move_t capture_like =
      move_make_flags(square_make(file_e, rank_2), square_make(file_e, rank_8), 0);

  history_reward(g1f3, &board, 3, 7, 1);
  history_reward(g1f3, &board, 2, 7, 1);  // the same move again: no duplicate
  EXPECT_EQ(killer_table[1][7][0], g1f3);
  EXPECT_EQ(killer_table[1][7][1], no_move);
  history_reward(e2e4, &board, 1, 7, 1);
  EXPECT_EQ(killer_table[1][7][0], e2e4);
  EXPECT_EQ(killer_table[1][7][1], g1f3);
  EXPECT_EQ(history_table[1][history_index(g1f3, &board)], 9 + 4);
  history_reward(capture_like, &board, 5, 7, 1);  // destination occupied: ignored
  EXPECT_EQ(killer_table[1][7][0], e2e4);

  int index = history_index(g1f3, &board);
  int other = history_index(e2e4, &board);
  history_table[1][index] = 16300;
  history_table[1][other] = 7;
  history_table[2][other] = 7;
  history_reward(g1f3, &board, 12, 9, 1);
  EXPECT_EQ(history_table[1][index], 8222);
  EXPECT_EQ(history_table[1][other], 4);
  EXPECT_EQ(history_table[2][other], 7);  // other threads keep theirs

  sort_reset(1);
  EXPECT_EQ(killer_table[1][7][0], no_move);
  EXPECT_EQ(history_table[1][index], 0);
  EXPECT_EQ(hist_hit_table[1][index], 1);
  EXPECT_EQ(hist_tot_table[1][index], 1);
}

TEST(SortHistory, HitAndTotalCountersHalveAtTheLimit) {
  init_tables_once();
  board_t board;
  board_from_fen(&board, start_fen);
  sort_reset(0);
  move_t move = move_parse("b1c3", &board);
  int index = history_index(move, &board);
  EXPECT_EQ(history_ratio(move, &board, 0), 16384);

  history_bad(move, &board, 0);
  history_bad(move, &board, 0);
  history_hit(move, &board, 0);
  EXPECT_EQ(hist_hit_table[0][index], 2);
  EXPECT_EQ(hist_tot_table[0][index], 4);
  EXPECT_EQ(history_ratio(move, &board, 0), 8192);

  hist_hit_table[0][index] = 5;
  hist_tot_table[0][index] = 16383;
  history_bad(move, &board, 0);
  EXPECT_EQ(hist_tot_table[0][index], 8192);
  EXPECT_EQ(hist_hit_table[0][index], 3);

  hist_hit_table[0][index] = 100;
  hist_tot_table[0][index] = 16383;
  history_hit(move, &board, 0);
  EXPECT_EQ(hist_hit_table[0][index], 51);
  EXPECT_EQ(hist_tot_table[0][index], 8192);

  // Not quiet: ignored.
  move_t promotion =
      move_make_flags(square_make(file_b, rank_7), square_make(file_b, rank_8), promote_queen);
  int promotion_index = history_index(promotion, &board);
  int before = hist_tot_table[0][promotion_index];
  history_bad(promotion, &board, 0);
  history_hit(promotion, &board, 0);
  EXPECT_EQ(hist_tot_table[0][promotion_index], before);
}

namespace {

// The ordering tables grow with the threads: a slot keeps what its thread
// learnt, a new slot starts reset, on a cache line of its own.
TEST(SortReserve, NewSlotsStartResetOldOnesKeepTheirCounts) {
  init_tables_once();
  sort_reserve(1);
  history_table[0][17] = 321;
  killer_table[0][4][1] = 796;
  sort_reserve(6);
  EXPECT_EQ(history_table[0][17], 321);
  EXPECT_EQ(killer_table[0][4][1], 796);
  for (int t = 1; t < 6; t++) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(history_table[t]) % 64, 0u) << t;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(killer_table[t]) % 64, 0u) << t;
    for (int i = 0; i < history_size; i++) {
      ASSERT_EQ(history_table[t][i], 0) << t;
      ASSERT_EQ(hist_hit_table[t][i], 1) << t;
      ASSERT_EQ(hist_tot_table[t][i], 1) << t;
    }
    for (int h = 0; h < height_max; h++) ASSERT_EQ(killer_table[t][h][0], no_move) << t;
  }
  sort_reset(0);
}

}  // namespace
