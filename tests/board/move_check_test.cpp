#include "board/move_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "board/move_evasion.h"
#include "board/move_legal.h"
#include "board/vector.h"
#include "listed_men.h"
#include "move_fixtures.h"

namespace {

using texts = std::vector<std::string>;

texts quiet_check_texts(board_t* board) {
  list_t list;
  list.size = 0;
  add_quiet_checks(&list, board);
  return list_texts(&list, board);
}

// The pseudo-legal moves a search node is handed: the evasions in check,
// every move otherwise.
void gen_pseudo_legal(list_t* moves, board_t* board) {
  attack_info attack;
  attack_set(&attack, board);
  if (attack.size != 0) {
    gen_evasions(moves, board, &attack);
  } else {
    gen_moves(moves, board);
  }
}

TEST(MoveCheck, QuietChecksInOrder) {
  struct Case {
    const char* name;
    const char* fen;
    texts expected;
  };
  const Case cases[] = {
      {"discovered by the knight",
       "8/8/8/6k1/8/8/3N4/2B1K3 w - - 0 1",
       {"d2b1", "d2f1", "d2b3", "d2f3", "d2c4", "d2e4"}},
      {"king off the diagonal: no candidate", "8/8/8/7k/8/8/3N4/2B1K3 w - - 0 1", {}},
      {"rook moves, then castling", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", {"h1f1", "h1h8", "e1g1"}},
      {"pawn pushes and double steps", "8/8/8/3k4/8/8/2P1P3/4K3 w - - 0 1", {"e2e4", "c2c4"}},
      {"black double steps", "4k3/2p1p3/8/8/3K4/8/8/8 b - - 0 1", {"e7e5", "c7c5"}},
  };
  for (const Case& c : cases) {
    auto board = board_of(c.fen);
    EXPECT_EQ(quiet_check_texts(board.get()), c.expected) << c.name;
  }
}

TEST(MoveCheck, PromotionAndCastlingChecksArePlayedOut) {
  struct Case {
    const char* fen;
    const char* move;
    bool check;
  };
  const Case cases[] = {
      {"8/4P3/3k4/8/8/8/8/4K3 w - - 0 1", "e7e8n", true},
      {"8/4P3/5k2/8/8/8/8/4K3 w - - 0 1", "e7e8n", true},
      {"8/4P3/3k4/8/8/8/8/4K3 w - - 0 1", "e7e8q", false},
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
      {"6k1/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false},
      // Castling's rook checks along the rank the king left, up a file
      // past the square the rook left, or not through a man.
      {"8/8/8/8/8/8/8/1k2K2R w K - 0 1", "e1g1", true},
      {"8/8/8/8/8/8/8/1kN1K2R w K - 0 1", "e1g1", false},
      {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},
      {"3k4/8/8/8/8/8/3P4/R3K3 w Q - 0 1", "e1c1", false},
      {"2k5/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", false},
      {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "e8c8", true},
      {"4k2r/8/8/8/8/8/8/5K2 b k - 0 1", "e8g8", true},
      {"4k2r/8/8/8/8/8/8/6K1 b k - 0 1", "e8g8", false},
      {"4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", "e5d6", false},
      {"8/8/8/K1pP3k/8/8/8/8 w - c6 0 1", "d5c6", false},
      {"8/8/k7/2pP4/8/8/8/4K3 w - c6 0 1", "d5c6", false},
      {"8/2k5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", true},  // the pawn checks from d6
  };
  for (const Case& c : cases) {
    auto board = board_of(c.fen);
    move_t move = move_parse(c.move, board.get());
    EXPECT_EQ(move_is_check(move, board.get()), c.check) << c.fen << " " << c.move;
  }
}

TEST(MoveCheck, MoveIsCheckMatchesPlayAndLook) {
  for_random_positions(8, 80, [](board_t* board) {
    list_t moves;
    gen_pseudo_legal(&moves, board);
    for (int i = 0; i < moves.size; i++) {
      ASSERT_EQ(move_is_check(moves.moves[i], board), oracle_gives_check(board, moves.moves[i]))
          << move_text(moves.moves[i], board);
    }
  });
}

// The check-square record answers as move_is_check for every pseudo-legal
// move of the normal kind, legal or not, in or out of check, discovered
// checks and king steps next to the other king included.
TEST(MoveCheck, CheckSquaresAnswerAsMoveIsCheck) {
  int checks = 0, discovered = 0;
  for_random_positions(8, 80, [&](board_t* board) {
    list_t moves;
    gen_pseudo_legal(&moves, board);
    check_squares record;
    check_squares_set(&record, board);
    for (int i = 0; i < moves.size; i++) {
      move_t move = moves.moves[i];
      if (move_kind(move) != move_normal) continue;
      bool check = move_is_check(move, board);
      ASSERT_EQ(normal_move_is_check(&record, move, board), check)
          << board_picture(board) << move_text(move, board);
      checks += check;
      discovered += check && bb_has_sq64(record.blockers, move_from_64(move));
    }
  });
  EXPECT_GT(checks, 1000);
  EXPECT_GT(discovered, 20);
}

// The search hands a child node its parent's answer instead of asking
// attack_set there: after every legal move of positions reached by play,
// the checkers' record is empty exactly when move_is_check said no.
TEST(MoveCheck, MoveIsCheckMatchesTheCheckersAfterTheMove) {
  int checks = 0, quiet = 0;
  for_random_positions(8, 80, [&](board_t* board) {
    list_t moves;
    gen_legal_moves(&moves, board);
    for (int i = 0; i < moves.size; i++) {
      move_t move = moves.moves[i];
      const bool check = move_is_check(move, board);
      undo_record undo;
      move_do(board, move, &undo);
      attack_info attack;
      attack_set(&attack, board);
      const bool checked = attack.size > 0;
      move_undo(board, move, &undo);
      ASSERT_EQ(check, checked) << move_text(move, board) << "\n" << board_picture(board);
      (check ? checks : quiet)++;
    }
  });
  EXPECT_GT(checks, 500);
  EXPECT_GT(quiet, 10000);
}

// Out of check, in positions reached by play, the quiet-check generator
// yields exactly the quiet moves (castling included) that give check, each
// once, except one kind it leaves out by design: a king stepping next to the
// other king (always illegal, though the oracle counts it as a check). Its
// other blind spots need our side to be giving check already, which play
// cannot reach.
TEST(MoveCheck, QuietChecksAreExactlyTheCheckingQuietMoves) {
  // Counts checks over all positions, so that the test cannot pass merely because hardly any
  // position had one.
  int found = 0;
  for_random_positions(8, 80, [&found](board_t* board) {
    if (own_king_attacked(board, board->side_to_move)) return;
    list_t quiet, checks, expected;
    quiet.size = checks.size = expected.size = 0;
    gen_quiet(&quiet, board);
    int enemy_king = king_square(board, colour_opp(board->side_to_move));
    for (int i = 0; i < quiet.size; i++) {
      move_t move = quiet.moves[i];
      bool king_next_to_king = move_from(move) == king_square(board, board->side_to_move) &&
                               square_distance(move_to(move), enemy_king) == 1;
      if (!king_next_to_king) add_check(&expected, move, board);
    }
    add_quiet_checks(&checks, board);
    // Sorting drops the order, which the last test covers, and brings equal moves together, so a
    // move listed twice shows as a pair of equal neighbours.
    std::vector<move_t> moves = sorted_moves(&checks);
    ASSERT_TRUE(std::adjacent_find(moves.begin(), moves.end()) == moves.end());
    ASSERT_EQ(moves, sorted_moves(&expected)) << board_picture(board);
    found += checks.size;
  });
  EXPECT_GT(found, 1000);
}

// The quiet-check generator written the plain way, walking the array: the
// discovered-check candidates' moves first (in the order of the sliders
// behind them), then each other piece's checking squares in step and walking
// order, the pawn pushes, and castling.
bool walk_reaches(const board_t* board, int from, int step, int target) {
  // The target is tested before emptiness, so it may be occupied, as the king's square is. An edge
  // square is not empty and stops a walk that misses the target.
  int sq = from + step;
  while (sq != target && board->squares[sq] == empty) sq += step;
  return sq == target;
}

void reference_quiet_checks(list_t* list, board_t* board) {
  const uint8_t* squares = board->squares;
  int me = board->side_to_move;
  int king = king_square(board, colour_opp(me));
  std::vector<int> candidates;
  for (int man : listed_pieces_but_king(board, me)) {
    int piece = squares[man];
    if (!piece_is_slider(piece) || (attackers_of_delta(man, king) & piece) == 0) continue;
    int step = line_step(man, king);
    int sq = man + step;
    while (squares[sq] == empty) sq += step;
    if (piece_is_colour(squares[sq], me) && walk_reaches(board, sq, step, king))
      candidates.push_back(sq);
  }
  for (int from : candidates) {
    int piece = squares[from];
    int line = line_step(from, king);
    if (piece_is_pawn(piece)) {
      int to = from + pawn_step[me];
      if (square_rank_for(from, me) == rank_7 || squares[to] != empty ||
          line_step(to, king) == line)
        continue;
      list_add(list, move_make(from, to));
      if (square_rank_for(from, me) == rank_2 && squares[to + pawn_step[me]] == empty) {
        list_add(list, move_make(from, to + pawn_step[me]));
      }
      continue;
    }
    for (const int* step = piece_steps[piece]; *step != 0; step++) {
      for (int to = from + *step; squares[to] == empty; to += *step) {
        if (piece_is_slider(piece) || line_step(to, king) != line)
          list_add(list, move_make(from, to));
        if (!piece_is_slider(piece)) break;
      }
    }
  }
  for (int man : listed_pieces_but_king(board, me)) {
    if (std::find(candidates.begin(), candidates.end(), man) != candidates.end()) continue;
    int piece = squares[man];
    for (const int* step = piece_steps[piece]; *step != 0; step++) {
      for (int to = man + *step; squares[to] == empty; to += *step) {
        bool attacks = (attackers_of_delta(to, king) & piece) != 0;
        if (attacks &&
            (!piece_is_slider(piece) || walk_reaches(board, to, any_step(to, king), king))) {
          list_add(list, move_make(man, to));
        }
        if (!piece_is_slider(piece)) break;
      }
    }
  }
  int forward = pawn_step[me], pawn = pawn_of_colour[me];
  for (int side : {+1, -1}) {
    int to = king - forward + side;
    if (squares[to] != empty) continue;
    if (squares[to - forward] == pawn) list_add(list, move_make(to - forward, to));
    int twice = to - 2 * forward;
    if (squares[to - forward] == empty && squares[twice] == pawn &&
        square_rank_for(twice, me) == rank_2) {
      list_add(list, move_make(twice, to));
    }
  }
  list_t castles;
  castles.size = 0;
  add_castle_moves(&castles, board);
  for (int i = 0; i < castles.size; i++) add_check(list, castles.moves[i], board);
}

// The exact list, order included: the quiescence search plays the checks in
// this order.
TEST(MoveCheck, QuietChecksComeInThePlainWalkOrder) {
  int found = 0;
  for_random_positions(8, 80, [&found](board_t* board) {
    if (own_king_attacked(board, board->side_to_move)) return;
    list_t checks, expected;
    checks.size = expected.size = 0;
    add_quiet_checks(&checks, board);
    reference_quiet_checks(&expected, board);
    ASSERT_EQ(list_texts(&checks, board), list_texts(&expected, board)) << board_picture(board);
    found += checks.size;
  });
  EXPECT_GT(found, 1000);
}

}  // namespace
