#include "board/move_evasion.h"

#include <gtest/gtest.h>

#include "move_fixtures.h"

namespace {

using texts = std::vector<std::string>;

texts evasion_texts(const board_t* board, bool legal) {
  attack_info attack;
  attack_set(&attack, board);
  list_t list;
  list.size = 99;  // the generator empties the list itself
  add_evasions(&list, board, &attack, legal, false);
  return list_texts(&list);
}

TEST(Evasion, GeneratedInOrder) {
  struct Case { const char* name; const char* fen; bool legal; texts expected; };
  const Case cases[] = {
      // c1d1 stays on the rook's line behind the king: never generated;
      // c1b1 is pseudo-legal but attacked.
      {"rook on the rank, pseudo", "4k3/8/8/8/8/8/8/r1K5 w - - 0 1", false, {"c1b1", "c1b2", "c1c2", "c1d2"}},
      {"rook on the rank, legal", "4k3/8/8/8/8/8/8/r1K5 w - - 0 1", true, {"c1b2", "c1c2", "c1d2"}},
      {"double check: king moves only", "4k3/8/8/8/1b1Q4/3n4/8/4K3 w - - 0 1", true, {"e1d1", "e1f1", "e1e2"}},
      {"en passant of the checking pawn", "4k3/8/8/2PpP3/4K3/8/8/8 w - d6 0 1", true,
       {"e4d3", "e4e3", "e4f3", "e4d4", "e4f4", "e4d5", "e4f5", "e5d6", "c5d6"}},
      {"the pinned pawn may not take en passant", "4r1k1/8/8/2PpP3/4K3/8/8/8 w - d6 0 1", true,
       {"e4d3", "e4e3", "e4f3", "e4d4", "e4f4", "e4d5", "e4f5", "c5d6"}},
      {"no en passant when a knight checks", "4k3/8/8/1nPpP3/8/2K5/8/8 w - d6 0 1", true,
       {"c3b2", "c3c2", "c3d2", "c3b3", "c3d3", "c3b4"}},
      {"capture on the last rank promotes", "r6K/1P6/8/8/8/8/8/k7 w - - 0 1", true,
       {"h8g7", "h8h7", "b7a8q", "b7a8n", "b7a8r", "b7a8b", "b7b8q", "b7b8n", "b7b8r", "b7b8b"}},
      {"blocks by push and double step", "4k3/8/8/8/r6K/4P3/2P5/8 w - - 0 1", true,
       {"h4g3", "h4h3", "h4g5", "h4h5", "e3e4", "c2c4"}},
      {"a piece captures, another blocks", "4k3/8/8/1r6/8/N2R4/8/1K6 w - - 0 1", true,
       {"b1a1", "b1c1", "b1a2", "b1c2", "a3b5", "d3b3"}},
  };
  for (const Case& c : cases) {
    auto board = board_of(c.fen);
    EXPECT_EQ(evasion_texts(board.get(), c.legal), c.expected) << c.name;
  }
}

TEST(Evasion, EnPassantThatUncoversTheKingIsLeftOut) {
  // Set up by hand: the bishop on c6 would have been checking before d7-d5.
  auto board = board_of("4k3/8/2b5/2PpP3/4K3/8/8/8 w - d6 0 1");
  texts moves = evasion_texts(board.get(), true);
  EXPECT_EQ(std::count(moves.begin(), moves.end(), "e5d6"), 0);
  EXPECT_EQ(std::count(moves.begin(), moves.end(), "c5d6"), 0);
  list_t expected;
  oracle_legal_moves(&expected, board.get());
  EXPECT_EQ(moves, list_texts(&expected));
}

TEST(Evasion, ThirdCheckerSetUpByHandIsStillRespected) {
  // Pawn d5 and rook e8 are recorded; the bishop on h7 is the third checker,
  // and d3 (behind the king on its diagonal) stays attacked.
  auto board = board_of("k3r3/7b/8/3p4/4K3/8/8/8 w - - 0 1");
  attack_info attack;
  attack_set(&attack, board.get());
  ASSERT_EQ(attack.size, 2);
  list_t legal, expected;
  gen_legal_moves(&legal, board.get());
  oracle_legal_moves(&expected, board.get());
  EXPECT_EQ(list_texts(&legal), list_texts(&expected));
  EXPECT_TRUE(board_is_mate(board.get()) == (expected.size == 0));
}

TEST(Evasion, AgreesWithPlayAndLook) {
  int checks = 0;
  for_random_positions(12, 80, [&checks](board_t* board) {
    attack_info attack;
    attack_set(&attack, board);
    if (attack.size == 0) {
      ASSERT_FALSE(board_is_mate(board));
      return;
    }
    checks++;
    list_t legal, pseudo, expected, all;
    gen_legal_evasions(&legal, board, &attack);
    gen_evasions(&pseudo, board, &attack);
    oracle_legal_moves(&expected, board);
    gen_moves(&all, board);
    ASSERT_EQ(sorted_moves(&legal), sorted_moves(&expected));
    // The pseudo-legal evasions: distinct, generated moves, and every legal one among them.
    std::vector<move_t> moves = sorted_moves(&pseudo);
    ASSERT_TRUE(std::adjacent_find(moves.begin(), moves.end()) == moves.end());
    for (move_t move : moves) ASSERT_TRUE(list_contain(&all, move)) << move_text(move);
    for (int i = 0; i < legal.size; i++) ASSERT_TRUE(list_contain(&pseudo, legal.moves[i]));
    ASSERT_EQ(board_is_mate(board), expected.size == 0);
  });
  EXPECT_GT(checks, 100);
}

TEST(Evasion, MateIsNotStalemate) {
  struct Case { const char* fen; bool mate; };
  const Case cases[] = {
      {"r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4", true},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false},  // stalemate
      {"6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1", true},  // smothered
      {"6rk/5N2/8/8/8/8/8/K7 b - - 0 1", false},  // h7 free
      {start_fen, false},
  };
  for (const Case& c : cases) {
    auto board = board_of(c.fen);
    EXPECT_EQ(board_is_mate(board.get()), c.mate) << c.fen;
  }
}

}  // namespace
