/*
 * Checks the moves generated for a side whose king is in check, and the mate test that goes with
 * them. Fixed positions pin down exact move lists, while random positions are compared both with
 * an oracle of legal moves and with a slow second generator written here. In each test the attack
 * record is filled from the board before a generator reads it, so the two must describe the same
 * position. Legal mode drops moves that leave the king attacked; pseudo-legal mode may keep them.
 */
#include "board/move_evasion.h"

#include <gtest/gtest.h>

#include "listed_men.h"
#include "move_fixtures.h"

namespace {

using texts = std::vector<std::string>;

// The texts keep the order of the list, so comparing them checks the generation order as well as
// the set of moves.
texts evasion_texts(const board_t* board, bool legal) {
  attack_info attack;
  attack_set(&attack, board);
  list_t list;
  list.size = 99;  // the generator empties the list itself
  add_evasions(&list, board, &attack, legal, false);
  return list_texts(&list, board);
}

// King moves come first, then captures of the checker, then blocks. With the king on b1 and a rook
// checking from b5, the knight's a3b5 therefore precedes the block d3b3.
TEST(Evasion, GeneratedInOrder) {
  struct Case {
    const char* name;
    const char* fen;
    bool legal;
    texts expected;
  };
  // In the double check the queen could take the knight on d3, but the bishop on b4 would still
  // give check, so no queen move is expected. Promotions come as queen, knight, rook, bishop, for
  // the capture on a8 and for the block on b8 alike.
  const Case cases[] = {
      // c1d1 stays on the rook's line behind the king: never generated;
      // c1b1 is pseudo-legal but attacked.
      {"rook on the rank, pseudo",
       "4k3/8/8/8/8/8/8/r1K5 w - - 0 1",
       false,
       {"c1b1", "c1b2", "c1c2", "c1d2"}},
      {"rook on the rank, legal", "4k3/8/8/8/8/8/8/r1K5 w - - 0 1", true, {"c1b2", "c1c2", "c1d2"}},
      {"double check: king moves only",
       "4k3/8/8/8/1b1Q4/3n4/8/4K3 w - - 0 1",
       true,
       {"e1d1", "e1f1", "e1e2"}},
      {"en passant of the checking pawn",
       "4k3/8/8/2PpP3/4K3/8/8/8 w - d6 0 1",
       true,
       {"e4d3", "e4e3", "e4f3", "e4d4", "e4f4", "e4d5", "e4f5", "e5d6", "c5d6"}},
      {"the pinned pawn may not take en passant",
       "4r1k1/8/8/2PpP3/4K3/8/8/8 w - d6 0 1",
       true,
       {"e4d3", "e4e3", "e4f3", "e4d4", "e4f4", "e4d5", "e4f5", "c5d6"}},
      {"no en passant when a knight checks",
       "4k3/8/8/1nPpP3/8/2K5/8/8 w - d6 0 1",
       true,
       {"c3b2", "c3c2", "c3d2", "c3b3", "c3d3", "c3b4"}},
      {"capture on the last rank promotes",
       "r6K/1P6/8/8/8/8/8/k7 w - - 0 1",
       true,
       {"h8g7", "h8h7", "b7a8q", "b7a8n", "b7a8r", "b7a8b", "b7b8q", "b7b8n", "b7b8r", "b7b8b"}},
      {"blocks by push and double step",
       "4k3/8/8/8/r6K/4P3/2P5/8 w - - 0 1",
       true,
       {"h4g3", "h4h3", "h4g5", "h4h5", "e3e4", "c2c4"}},
      {"a piece captures, another blocks",
       "4k3/8/8/1r6/8/N2R4/8/1K6 w - - 0 1",
       true,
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
  // Neither capturing pawn is pinned: it is the captured pawn on d5 that shields e4 from the
  // bishop, so a pin test on the moving man can't reject these moves.
  EXPECT_EQ(std::count(moves.begin(), moves.end(), "e5d6"), 0);
  EXPECT_EQ(std::count(moves.begin(), moves.end(), "c5d6"), 0);
  list_t expected;
  oracle_legal_moves(&expected, board.get());
  EXPECT_EQ(moves, list_texts(&expected, board.get()));
}

TEST(Evasion, ThirdCheckerSetUpByHandIsStillRespected) {
  // Pawn d5 and rook e8 are recorded; the bishop on h7 is the third checker,
  // and d3 (behind the king on its diagonal) stays attacked.
  auto board = board_of("k3r3/7b/8/3p4/4K3/8/8/8 w - - 0 1");
  attack_info attack;
  attack_set(&attack, board.get());
  // Three men attack e4 but the record holds two, so the generator has to find the bishop's line
  // by itself.
  ASSERT_EQ(attack.size, 2);
  list_t legal, expected;
  gen_legal_moves(&legal, board.get());
  oracle_legal_moves(&expected, board.get());
  EXPECT_EQ(list_texts(&legal, board.get()), list_texts(&expected, board.get()));
  EXPECT_TRUE(board_is_mate(board.get()) == (expected.size == 0));
}

TEST(Evasion, AgreesWithPlayAndLook) {
  int checks = 0;
  for_random_positions(12, 80, [&checks](board_t* board) {
    attack_info attack;
    attack_set(&attack, board);
    // A failed assertion in the lambda ends this callback, not the whole test.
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
    // Equal moves are neighbours only because the list was sorted first.
    ASSERT_TRUE(std::adjacent_find(moves.begin(), moves.end()) == moves.end());
    for (move_t move : moves) ASSERT_TRUE(list_contain(&all, move)) << move_text(move, board);
    for (int i = 0; i < legal.size; i++) ASSERT_TRUE(list_contain(&pseudo, legal.moves[i]));
    ASSERT_EQ(board_is_mate(board), expected.size == 0);
  });
  // Guards against passing with hardly any position in check.
  EXPECT_GT(checks, 100);
}

// The evasion generator written the plain way: every candidate man tested
// one by one, piece attacks by walking the array, pins by is_pinned.
void reference_evasions(list_t* list, const board_t* board, const attack_info* attack, bool legal) {
  const uint8_t* squares = board->squares;
  int me = board->side_to_move, opp = colour_opp(me);
  int king = king_square(board, me);
  list->size = 0;
  for (int i = 0; king_steps[i] != 0; i++) {
    int step = king_steps[i];
    // The steps point from the king to the checker, so the negated step flees along the same line.
    // With a rook on a1 and the king on c1, d1 is skipped in both modes.
    if (step == -attack->steps[0] || step == -attack->steps[1]) continue;
    int to = king + step;
    if (squares[to] != empty && !piece_is_colour(squares[to], opp)) continue;
    if (legal && is_attacked(board, to, opp)) continue;
    if (legal && attack->size == 2) {  // a third checker set up by hand, behind the king
      // The king still stands on its old square and hides the line behind it from is_attacked. For
      // e4 to d3 the walk goes f5, g6, h7 and meets the bishop. It has no edge test and relies on
      // squares off the board not reading as empty.
      int sq = king - step;
      while (squares[sq] == empty) sq -= step;
      if (piece_is_colour(squares[sq], opp) && (slider_of_step(step) & squares[sq])) continue;
    }
    list_add(list, move_make(king, to));
  }
  // No single capture or block answers two checkers.
  if (attack->size == 2) return;
  int checker = attack->squares[0];
  int pawn = pawn_of_colour[me], forward = pawn_step[me];
  auto free_to_move = [&](int from) { return !legal || !is_pinned(board, from, me); };
  for (int from : {checker - forward + 1, checker - forward - 1}) {
    if (squares[from] == pawn && free_to_move(from)) add_pawn_move(list, from, checker);
  }
  int target = board->ep_target;
  // Flipping this bit turns the target into the square of the pawn that just moved two, such as d6
  // into d5. If another man gives check, taking that pawn would not help.
  if (target != 0 && checker == (target ^ 16)) {
    int step = line_step(king, checker);
    bool uncovers = false;
    if (legal && step != 0) {
      // Looks past the pawn to be captured: with the king on e4 and the pawn on d5, a bishop on c6
      // would be uncovered.
      int sq = checker + step;
      while (squares[sq] == empty) sq += step;
      uncovers = piece_is_colour(squares[sq], opp) && (slider_of_step(step) & squares[sq]);
    }
    for (int from : {target - forward + 1, target - forward - 1}) {
      if (!uncovers && squares[from] == pawn && free_to_move(from)) {
        // Added directly, as this capture can't reach the last rank; add_pawn_move is kept for
        // moves that may promote.
        list_add(list, move_make_flags(from, target, move_en_passant));
      }
    }
  }
  for (int man : listed_pieces_but_king(board, me)) {
    if (naive_attacks(board, man, checker) && free_to_move(man))
      list_add(list, move_make(man, checker));
  }
  int step = attack->steps[0];
  if (step == 0) return;
  // Blocks are listed from the king outwards. With the king on h4 and a rook on a4, e3e4 therefore
  // comes before c2c4.
  for (int to = king + step; to != checker; to += step) {
    int from = to - forward;
    if (squares[from] == pawn) {
      if (free_to_move(from)) add_pawn_move(list, from, to);
    } else if (squares[from] == empty && square_rank_for(to, me) == rank_4 &&
               squares[from - forward] == pawn && free_to_move(from - forward)) {
      list_add(list, move_make(from - forward, to));
    }
    for (int man : listed_pieces_but_king(board, me)) {
      if (naive_attacks(board, man, to) && free_to_move(man)) list_add(list, move_make(man, to));
    }
  }
}

// The exact lists, order included, in both modes: the searches order the
// evasions by a stable sort, so the generation order decides among equals.
TEST(Evasion, ComeInThePlainOrder) {
  int checks = 0;
  for_random_positions(12, 80, [&checks](board_t* board) {
    attack_info attack;
    attack_set(&attack, board);
    if (attack.size == 0) return;
    checks++;
    for (bool legal : {false, true}) {
      list_t list, expected;
      add_evasions(&list, board, &attack, legal, false);
      reference_evasions(&expected, board, &attack, legal);
      ASSERT_EQ(list_texts(&list, board), list_texts(&expected, board))
          << board_picture(board) << "legal " << legal;
    }
  });
  EXPECT_GT(checks, 100);
}

TEST(Evasion, MateIsNotStalemate) {
  struct Case {
    const char* fen;
    bool mate;
  };
  // In the first case the bishop on c4 guards the queen on f7, so the king can't take it. In the
  // stalemate the king on h8 has no move but isn't attacked, so an empty move list alone must not
  // count as mate.
  const Case cases[] = {
      {"r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4", true},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false},   // stalemate
      {"6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1", true},  // smothered
      {"6rk/5N2/8/8/8/8/8/K7 b - - 0 1", false},   // h7 free
      {start_fen, false},
  };
  for (const Case& c : cases) {
    auto board = board_of(c.fen);
    EXPECT_EQ(board_is_mate(board.get()), c.mate) << c.fen;
  }
}

}  // namespace
