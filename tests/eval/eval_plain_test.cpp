// The piece, king-safety and pawn-structure terms against plain versions of
// the same rules, written the direct way over the 16x16 array: every
// mobility walk square by square with mobility_target, every king attacker
// by walking its approach lines, shelter and storm from the rank masks, each
// pawn's structure rules from the rank masks of its file and its neighbours'. The evaluation
// answers these questions with square sets and tables; over many positions both must give the same
// numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "board/attack.h"
#include "board/list.h"
#include "board/move_gen.h"
#include "board/move_legal.h"
#include "eval/recog.h"
#include "eval_setup.h"
#include "listed_men.h"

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

void plain_piece_terms(const board_t* board, const material_entry_t* mat_info,
                       const pawn_entry_t* pawn_info, int me, int* opening, int* endgame) {
  static const int outpost_white[64] = {
      0, 0, 0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 2, 5, 10, 10, 5, 2, 0, 0, 2, 5, 10, 10, 5, 2, 0, 0, 0, 4, 5,
      5, 4, 0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0,  0,  0, 0, 0, 0, 0,
  };
  static const int enemy_half_bonus[16] = {0,  2,  5,  8,  12, 15, 20, 20,
                                           20, 20, 20, 20, 20, 20, 20, 20};
  const int opp = colour_opp(me);
  const int enemy_king = king_square(board, opp);
  const bool danger = (mat_info->side_flags[opp] & side_flag_king_danger) != 0;
  const bool seventh = (pawn_info->flags[opp] & pawn_flag_second_rank) != 0 ||
                       square_rank_for(enemy_king, me) == rank_8;
  int op = 0, eg = 0, advanced = 0, advanced_weight = 0;
  for (const int sq : listed_pieces_but_king(board, me)) {
    const int piece = board->squares[sq];
    const int rank = square_rank_for(sq, me);
    const bool half = rank >= rank_5;
    switch (piece_type6[piece]) {
      case type_knight: {
        int m = -4;
        for (const int* step = knight_steps; *step != 0; step++)
          m += mobility_target[me][board->squares[sq + *step]];
        op += 4 * m, eg += 4 * m;
        const int outpost =
            outpost_white[me == white ? square_to_sq64[sq] : square_to_sq64[sq] ^ 56];
        for (int side : {-1, +1}) {
          if (board->squares[sq - pawn_step[me] + side] == pawn_of_colour[me]) op += outpost;
        }
        if (half) advanced++, advanced_weight += 1;
        break;
      }
      case type_bishop: {
        int m = -6;
        for (const int* step = bishop_steps; *step != 0; step++)
          m += walk_mobility(board, me, sq, *step);
        op += 5 * m, eg += 5 * m;
        if (half) advanced++, advanced_weight += 1;
        break;
      }
      case type_rook: {
        int m = -7;
        for (const int* step = rook_steps; *step != 0; step++)
          m += walk_mobility(board, me, sq, *step);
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
// Plain king safety.

// The castle patterns of a king on g1, written for White's king side and read
// through `flip` (the square XOR the mirrors, as in recog.h).
bool plain_castle_sheltered(const board_t* board, int me, int flip) {
  auto at = [&](int file, int rank) { return board->squares[square_make(file, rank) ^ flip]; };
  const int flag = colour_flag(me), pawn = pawn_of_colour[me];
  const int knight = knight_flag | flag, bishop = bishop_flag | flag, rook = rook_flag | flag;
  if (at(file_g, rank_1) != (king_flag | flag)) return false;
  const bool f2 = at(file_f, rank_2) == pawn, g2 = at(file_g, rank_2) == pawn;
  const bool h2 = at(file_h, rank_2) == pawn, h3 = at(file_h, rank_3) == pawn;
  const bool guard =
      at(file_e, rank_3) == knight || at(file_f, rank_3) == knight || at(file_g, rank_3) == knight;
  return (f2 && g2 && h3 &&
          (guard || at(file_g, rank_4) == knight ||
           (at(file_e, rank_1) == rook && at(file_e, rank_4) == pawn))) ||
         (f2 && at(file_g, rank_3) == pawn && (h2 || h3 || at(file_h, rank_4) == pawn) &&
          at(file_g, rank_2) == bishop) ||
         (f2 && g2 && h2 && guard) ||
         (at(file_f, rank_4) == pawn && g2 && h2 && at(file_f, rank_1) == rook);
}

int plain_shelter(const board_t* board, int me, int x, int r) {
  auto d = [&](int y) {
    int lowest = rank_8;  // no pawn on or ahead of rank r: d = 0
    for (int rank = rank_8; rank >= r; rank--) {
      if ((board->pawn_ranks[me][y] & (1 << (rank - rank_1))) != 0) lowest = rank;
    }
    return rank_8 - lowest;
  };
  int value = 72 - 2 * d(x) * d(x);
  if (x > file_a) value += 36 - d(x - 1) * d(x - 1);
  if (x < file_h) value += 36 - d(x + 1) * d(x + 1);
  return value == 0 ? 11 : value;
}

int plain_storm(const board_t* board, int me, int x) {
  int value = 0;
  for (int y = std::max(x - 1, file_a); y <= std::min(x + 1, file_h); y++) {
    int advanced = rank_1;
    for (int rank = rank_1; rank <= rank_8; rank++) {
      if ((board->pawn_ranks[colour_opp(me)][y] & (1 << (rank - rank_1))) != 0) advanced = rank;
    }
    value += advanced == rank_4 ? 10 : advanced == rank_5 ? 20 : advanced == rank_6 ? 30 : 0;
  }
  return value;
}

// The enemy pieces whose approach lines reach a square within two of the king.
int plain_attack_penalty(const board_t* board, int me) {
  static const int scale[16] = {0,   0,   128, 192, 224, 240, 248, 252,
                                254, 255, 256, 256, 256, 256, 256, 256};
  const int king = king_square(board, me);
  int attackers = 0, weight = 0;
  for (const int from : listed_pieces_but_king(board, colour_opp(me))) {
    const int piece = board->squares[from];
    if (approach_kind[piece] < 0) continue;
    bool reaches = false;
    for (const int* d = approach_list[approach_kind[piece]][king - from + delta_offset]; *d != 0;
         d++) {
      if (piece_is_knight(piece)) {
        if (board->squares[from + *d] != edge) reaches = true;
        continue;
      }
      const int step = delta_line_step[*d + delta_offset];
      for (int to = from + step; board->squares[to] != edge; to += step) {
        if (square_distance(king, to) <= 2) reaches = true;
        if (board->squares[to] != empty) break;
      }
    }
    if (reaches) attackers++, weight += king_attack_weight[piece];
  }
  return weight_apply(20 * weight, scale[std::min(attackers, 15)]);
}

// The whole king penalty of the side.
int plain_king_penalty(const board_t* board, int me) {
  const int king = king_square(board, me);
  const int file = square_file(king);
  const int storm = plain_storm(board, me, file);
  const int rank_flip = me == white ? 0 : mirror_ranks;
  const bool sheltered =
      castle_pattern_enabled && (plain_castle_sheltered(board, me, rank_flip) ||
                                 plain_castle_sheltered(board, me, rank_flip ^ mirror_files));
  int penalty = storm + plain_attack_penalty(board, me);
  if (!sheltered) {
    const int p1 = plain_shelter(board, me, file, square_rank_for(king, me)) + storm;
    int p2 = p1;
    if ((board->castle_rights & (castle_white_king << (2 * me))) != 0) {
      p2 = std::min(p2, plain_shelter(board, me, file_g, rank_1) + plain_storm(board, me, file_g));
    }
    if ((board->castle_rights & (castle_white_queen << (2 * me))) != 0) {
      p2 = std::min(p2, plain_shelter(board, me, file_b, rank_1) + plain_storm(board, me, file_b));
    }
    penalty += (p1 + p2) / 2;
  }
  return penalty;
}

// ---------------------------------------------------------------------------
// Plain pawn structure: each rule for each pawn of the list, from the rank
// masks, with the weights of pawn.cpp restated (doubled 10/20; isolated
// 20 open, 10 otherwise /20; backward 16 open, 8 otherwise /10; candidates
// 5..55 and 10..110 by the rank bonus).

// Also counts the backward pawns and the candidates it finds.
pawn_entry_t plain_pawn_info(const board_t* board, int* backward_seen, int* candidates_seen) {
  pawn_entry_t info{};
  int opening[2] = {0, 0}, endgame[2] = {0, 0};
  for (int me = white; me <= black; me++) {
    const int opp = colour_opp(me);
    const int* own_ranks = board->pawn_ranks[me];
    const int* opp_ranks = board->pawn_ranks[opp];
    for (int man : listed_pawns(board, me)) {
      const int f = square_file(man), r = square_rank_for(man, me);
      if (r == rank_2) info.flags[me] |= pawn_flag_second_rank;
      const int own = own_ranks[f];
      const int own_left = own_ranks[f - 1], own_right = own_ranks[f + 1];
      const int opp_left = rank_bits_reverse[opp_ranks[f - 1]];
      const int opp_right = rank_bits_reverse[opp_ranks[f + 1]];
      const int adj = own_left | own_right, opp_adj = opp_left | opp_right;
      const int both = own | rank_bits_reverse[opp_ranks[f]];
      const bool doubled = (own & rank_bits_below[r]) != 0;
      const bool isolated = adj == 0;
      bool backward = false;
      if (!isolated && (adj & rank_bits_upto[r]) == 0) {
        if ((adj & rank_bits_next1[r]) != 0) {
          backward = (both & rank_bits_next1[r]) != 0 || (opp_adj & rank_bits_next2[r]) != 0;
        } else if (r == rank_2 && (adj & rank_bit[r + 2]) != 0) {
          backward = (both & rank_bits_next2[r]) != 0 || (opp_adj & rank_bits_next3[r]) != 0;
        } else {
          backward = true;
        }
      }
      const bool open = (both & rank_bits_above[r]) == 0;
      bool candidate = false;
      if (open && (opp_adj & rank_bits_above[r]) == 0) {
        info.passed_files[me] |= static_cast<uint8_t>(1 << (f - file_a));
      } else if (open) {
        const int helpers =
            mask_count[own_left & rank_bits_upto[r]] + mask_count[own_right & rank_bits_upto[r]];
        const int guards =
            mask_count[opp_left & rank_bits_above[r]] + mask_count[opp_right & rank_bits_above[r]];
        const int supporters =
            mask_count[own_left & rank_bit[r - 1]] + mask_count[own_right & rank_bit[r - 1]];
        const int attackers =
            mask_count[opp_left & rank_bit[r + 1]] + mask_count[opp_right & rank_bit[r + 1]];
        candidate = helpers >= guards && supporters >= attackers;
      }
      if (doubled) opening[me] -= 10, endgame[me] -= 20;
      if (isolated) opening[me] -= open ? 20 : 10, endgame[me] -= 20;
      if (backward) opening[me] -= open ? 16 : 8, endgame[me] -= 10, ++*backward_seen;
      if (candidate) {
        ++*candidates_seen;
        opening[me] += 5 + weight_apply_rounded(50, pawn_rank_bonus[r]);
        endgame[me] += 10 + weight_apply_rounded(100, pawn_rank_bonus[r]);
      }
    }
  }
  info.opening =
      static_cast<int16_t>(weight_apply(opening[white] - opening[black], pawn_structure_weight));
  info.endgame =
      static_cast<int16_t>(weight_apply(endgame[white] - endgame[black], pawn_structure_weight));
  return info;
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

std::string position_text(const board_t* board) {
  return mirror_fen(board) + " (the mirror of the position)";
}

// The piece terms of a board as the evaluation sums them and as the plain
// walks of both sides, weighted, give them: opening and endgame each.
struct piece_term_sums {
  int opening, endgame;
  int plain_opening, plain_endgame;
};

piece_term_sums piece_sums_of(const board_t* board) {
  material_entry_t mat_info;
  pawn_entry_t pawn_info;
  material_get_info(&mat_info, board, 0);
  pawn_get_info(&pawn_info, board, 0);
  int op[2] = {0, 0}, eg[2] = {0, 0};
  for (int me = white; me <= black; me++)
    plain_piece_terms(board, &mat_info, &pawn_info, me, &op[me], &eg[me]);
  piece_term_sums sums{0, 0, weight_apply(op[white] - op[black], piece_activity_weight),
                       weight_apply(eg[white] - eg[black], piece_activity_weight)};
  eval_piece(board, &mat_info, &pawn_info, &sums.opening, &sums.endgame);
  return sums;
}

// Every form of the portable build's piece terms that this processor runs:
// counting mobility by shifts and masks, by the population-count
// instruction, and that with the reach read from the slider tables.
TEST(EvalPlain, PieceTermsMatchThePlainWalks) {
  init_tables_once();
  const int form_used = eval_piece_form;
  const bool runs[] = {true, __builtin_cpu_supports("popcnt") != 0,
                       __builtin_cpu_supports("popcnt") != 0 && slider_tables_built};
  for (int form : {piece_form_shifted, piece_form_counted, piece_form_gathered}) {
    if (!runs[form]) continue;
    eval_piece_form = form;
    int positions = 0;
    for_eval_positions([&](const board_t* board) {
      piece_term_sums sums = piece_sums_of(board);
      ASSERT_EQ(sums.opening, sums.plain_opening) << form << " " << position_text(board);
      ASSERT_EQ(sums.endgame, sums.plain_endgame) << form << " " << position_text(board);
      positions++;
    });
    EXPECT_GT(positions, 10000);
  }
  eval_piece_form = form_used;
}

// The structure terms of the square sets against the plain rules, pawn by
// pawn (the lone-file facts of the draw rules are not structure terms and
// are left out), at the default weight and at another.
TEST(EvalPlain, PawnStructureMatchesThePlainRules) {
  init_tables_once();
  for (const char* weight : {"100", "37"}) {
    option_scope_t options;
    options.set("Pawn Structure", weight);
    int positions = 0, backward = 0, candidates = 0;
    for_eval_positions([&](const board_t* board) {
      pawn_entry_t info;
      pawn_comp_info(&info, board);
      const pawn_entry_t plain = plain_pawn_info(board, &backward, &candidates);
      ASSERT_EQ(info.opening, plain.opening) << position_text(board);
      ASSERT_EQ(info.endgame, plain.endgame) << position_text(board);
      for (int colour = white; colour <= black; colour++) {
        ASSERT_EQ(info.flags[colour], plain.flags[colour]) << position_text(board);
        ASSERT_EQ(info.passed_files[colour], plain.passed_files[colour]) << position_text(board);
      }
      positions++;
    });
    EXPECT_GT(positions, 10000);
    EXPECT_GT(backward, 1000);
    EXPECT_GT(candidates, 1000);
  }
}

// Pieces at their largest reach, where a count that overflowed its field
// would show: a rook on an empty board (14 squares), a bishop in the centre
// (13), a knight (8), and crowds of promoted pieces each reaching far, for
// both colours through the mirror.
TEST(EvalPlain, PieceTermsAtTheLargestReach) {
  init_tables_once();
  const char* fens[] = {
      "4k3/8/8/8/3R4/8/8/K7 w - - 0 1",
      "1k6/8/8/8/3B4/8/8/6K1 w - - 0 1",
      "1k6/8/8/3N4/3B4/8/8/R5K1 b - - 0 1",
      "7k/R7/1R6/2R5/3R4/4R3/5R2/K5R1 w - - 0 1",
      "k7/8/1B1B1B2/8/1B1B1B2/8/1B1B1B2/7K w - - 0 1",
      "7k/8/2N1N3/8/2N1N3/8/2N1N3/K7 w - - 0 1",
  };
  for (const char* fen : fens) {
    const auto original = board_of(fen);
    const auto mirrored = board_of(mirror_fen(original.get()).c_str());
    for (const board_t* board : {original.get(), mirrored.get()}) {
      piece_term_sums sums = piece_sums_of(board);
      EXPECT_EQ(sums.opening, sums.plain_opening) << fen;
      EXPECT_EQ(sums.endgame, sums.plain_endgame) << fen;
      EXPECT_NE(sums.endgame, 0) << fen;
    }
  }
}

// With the castle patterns on and off.
TEST(EvalPlain, KingSafetyMatchesThePlainRules) {
  init_tables_once();
  option_scope_t options;
  int positions = 0, in_danger = 0, attacked = 0, sheltered = 0;
  for (const char* castle_pattern : {"true", "false"}) {
    options.set("Vesk King Safety", castle_pattern);
    for_eval_positions([&](const board_t* board) {
      material_entry_t mat_info;
      material_get_info(&mat_info, board, 0);
      int op[2] = {0, 0};
      for (int me = white; me <= black; me++) {
        if ((mat_info.side_flags[me] & side_flag_king_danger) == 0) continue;
        op[me] -= plain_king_penalty(board, me);
        in_danger++;
        if (plain_attack_penalty(board, me) != 0) attacked++;
        const int rank_flip = me == white ? 0 : mirror_ranks;
        if (plain_castle_sheltered(board, me, rank_flip) ||
            plain_castle_sheltered(board, me, rank_flip ^ mirror_files)) {
          sheltered++;
        }
      }
      int opening = 0, endgame = 0;
      eval_king(board, &mat_info, &opening, &endgame);
      ASSERT_EQ(opening, weight_apply(op[white] - op[black], king_safety_weight))
          << position_text(board);
      ASSERT_EQ(endgame, 0);
      positions++;
    });
  }
  EXPECT_GT(positions, 20000);
  EXPECT_GT(in_danger, 2000);
  EXPECT_GT(attacked, 500);
  EXPECT_GT(sheltered, 50);
}

}  // namespace
