// The piece terms against plain versions of the same rules, written the
// direct way over the 16x16 array: every mobility walk square by square with
// mobility_target. The evaluation answers these questions with square sets;
// over many positions both must give the same numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "board/attack.h"
#include "board/list.h"
#include "board/move_gen.h"
#include "eval/recog.h"
#include "eval_setup.h"

namespace {

// ---------------------------------------------------------------------------
// Plain piece terms. The weights are the evaluation's own, restated here as
// the numbers the rules are built from (see the constants at the head of
// eval.cpp): the test must notice if the fast code reads a different one.

int walk_mobility(const board_t* board, int me, int from, int step) {
  int count = 0, to = from + step;
  for (; board->squares[to] == empty; to += step) count++;
  return count + mobility_target[me][board->squares[to]];
}

void plain_piece_terms(const board_t* board, const material_entry_t* mat_info, const pawn_entry_t* pawn_info,
                       int me, int* opening, int* endgame) {
  static const int outpost_white[64] = {
      0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0,  0,  0, 0, 0, 0, 2, 5, 10, 10, 5, 2, 0,
      0, 2, 5, 10, 10, 5, 2, 0, 0, 0, 4, 5,  5,  4, 0, 0, 0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0,  0,  0, 0, 0,
  };
  static const int enemy_half_bonus[16] = {0, 2, 5, 8, 12, 15, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
  const int opp = colour_opp(me);
  const int enemy_king = king_square(board, opp);
  const bool danger = (mat_info->side_flags[opp] & side_flag_king_danger) != 0;
  const bool seventh =
      (pawn_info->flags[opp] & pawn_flag_second_rank) != 0 || square_rank_for(enemy_king, me) == rank_8;
  int op = 0, eg = 0, advanced = 0, advanced_weight = 0;
  for (const int* p = &board->piece_list[me][1]; *p != 0; p++) {
    const int sq = *p, piece = board->squares[sq];
    const int rank = square_rank_for(sq, me);
    const bool half = rank >= rank_5;
    switch (piece_type6[piece]) {
      case type_knight: {
        int m = -4;
        for (const int* step = knight_steps; *step != 0; step++) m += mobility_target[me][board->squares[sq + *step]];
        op += 4 * m, eg += 4 * m;
        const int outpost = outpost_white[me == white ? square_to_sq64[sq] : square_to_sq64[sq] ^ 56];
        for (int side : {-1, +1}) {
          if (board->squares[sq - pawn_step[me] + side] == pawn_of_colour[me]) op += outpost;
        }
        if (half) advanced++, advanced_weight += 1;
        break;
      }
      case type_bishop: {
        int m = -6;
        for (const int* step = bishop_steps; *step != 0; step++) m += walk_mobility(board, me, sq, *step);
        op += 5 * m, eg += 5 * m;
        if (half) advanced++, advanced_weight += 1;
        break;
      }
      case type_rook: {
        int m = -7;
        for (const int* step = rook_steps; *step != 0; step++) m += walk_mobility(board, me, sq, *step);
        op += 2 * m, eg += 4 * m;
        const int file = square_file(sq);
        if (board->pawn_ranks[me][file] != 0) {
          op -= 10, eg -= 10;
        } else {
          if (board->pawn_ranks[opp][file] == 0) op += 10, eg += 10;
          const int gap = std::abs(file - square_file(enemy_king));
          if (danger && gap <= 1) op += 10;
          if (danger && gap == 0) op += 20;
        }
        if (rank == rank_7 && seventh) op += 20, eg += 40;
        if (half) advanced++, advanced_weight += 2;
        break;
      }
      case type_queen: {
        const int closeness = 10 - std::abs(square_file(sq) - square_file(enemy_king)) -
                              std::abs(square_rank(sq) - square_rank(enemy_king));
        op += closeness, eg += closeness;
        if (rank == rank_7 && seventh) op += 10, eg += 20;
        if (half) advanced++, advanced_weight += 4;
        break;
      }
      default: break;
    }
  }
  op += advanced_weight * enemy_half_bonus[std::min(advanced, 15)];
  *opening += op, *endgame += eg;
}

// ---------------------------------------------------------------------------

// Positions along seeded random games, half of them preferring captures and
// promotions so that thin endings and extra queens, rooks and knights come up.
template <typename Visit>
void for_eval_positions(Visit visit) {
  const char* starts[] = {
      start_fen,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "2r2rk1/1bqnbppp/pp1ppn2/8/2PNP3/1PN1BP2/P3B1PP/2RQ1RK1 w - - 0 14",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "QQ6/4k3/8/8/8/8/5PPP/q5K1 w - - 0 1",
      "1q3knn/PPP5/8/8/8/8/5ppp/NN1BK1QR w - - 0 1",
  };
  std::mt19937 random(20261224);
  auto board = std::make_unique<board_t>();
  for (int game = 0; game < 300; game++) {
    board_from_fen(board.get(), starts[game % 7]);
    const bool greedy = game % 2 == 1;
    for (int ply = 0; ply < 160; ply++) {
      visit(board.get());
      if (testing::Test::HasFatalFailure()) return;
      list_t list;
      gen_legal_moves(&list, board.get());
      if (list.size == 0) break;
      int pick = static_cast<int>(random() % list.size);
      for (int k = 0; greedy && k < list.size; k++) {
        const move_t move = list.moves[(pick + k) % list.size];
        if (board->squares[move_to(move)] != empty || move_is_promote(move)) {
          pick = (pick + k) % list.size;
          break;
        }
      }
      undo_record undo;
      move_do(board.get(), list.moves[pick], &undo);
    }
  }
}

std::string position_text(const board_t* board) { return mirror_fen(board) + " (the mirror of the position)"; }

TEST(EvalPlain, PieceTermsMatchThePlainWalks) {
  init_eval_tables();
  int positions = 0;
  for_eval_positions([&](const board_t* board) {
    material_entry_t mat_info;
    pawn_entry_t pawn_info;
    material_get_info(&mat_info, board, 0);
    pawn_get_info(&pawn_info, board, 0);
    int op[2] = {0, 0}, eg[2] = {0, 0};
    for (int me = white; me <= black; me++) plain_piece_terms(board, &mat_info, &pawn_info, me, &op[me], &eg[me]);
    int opening = 0, endgame = 0;
    eval_piece(board, &mat_info, &pawn_info, &opening, &endgame);
    ASSERT_EQ(opening, weight_apply(op[white] - op[black], piece_activity_weight)) << position_text(board);
    ASSERT_EQ(endgame, weight_apply(eg[white] - eg[black], piece_activity_weight)) << position_text(board);
    positions++;
  });
  EXPECT_GT(positions, 10000);
}

}  // namespace
