#include "eval/eval.h"

#include <algorithm>
#include <cstdlib>

#include "board/attack.h"
#include "board/move.h"
#include "board/piece.h"
#include "board/see.h"
#include "board/square.h"
#include "board/vector.h"
#include "eval/pst.h"
#include "eval/recog.h"
#include "eval/value.h"
#include "frontend/option.h"

int piece_activity_weight;
int king_safety_weight;
int passed_pawn_weight;
bool lazy_eval_enabled;
int lazy_eval_margin;
bool castle_pattern_enabled;
int eval_piece_form;

int mobility_target[2][256];
int king_attack_weight[256];

cache_threads_t<eval_entry_t> eval_tables = {nullptr, 0};

namespace {

// ---------------------------------------------------------------------------
// Weights and thresholds, term by term, in centipawns unless said otherwise;
// "opening" and "endgame" name the stage a weight counts in. The piece,
// king and passer weights count before their option's weight is applied.

// Move right: the side to move gains.
constexpr int move_right_opening = 20, move_right_endgame = 10;

// Fixed patterns, per side and wing, as penalties (named for the queen side).
constexpr int trapped_bishop = 100;      // bishop a7 with enemy pawn b6, or b8 with c7: both stages
constexpr int trapped_bishop_a6 = 50;    // bishop a6 with enemy pawn b5: both stages
constexpr int blocked_centre_pawn = 50;  // pawn d2, d3 occupied, bishop c1: opening
constexpr int shut_in_rook = 50;         // king b1 or c1 and rook a1, a2 or b1: opening

// Piece activity. Mobility is (squares reached - offset) x factor; a square
// counts when it is empty or holds an enemy man.
constexpr int knight_mobility_offset = 4, knight_mobility = 4;  // the knight's steps; both stages
constexpr int bishop_mobility_offset = 6,
              bishop_mobility = 5;       // along the four diagonals; both stages
constexpr int rook_mobility_offset = 7;  // along the four lines
constexpr int rook_mobility_opening = 2, rook_mobility_endgame = 4;
constexpr int rook_own_pawn_file = 10;  // penalty, both stages: an own pawn on the rook's file
constexpr int rook_open_file = 10;      // both stages: no pawn at all on the rook's file
constexpr int rook_king_file_near =
    10;                             // opening: no own pawn, within one file of an endangered king
constexpr int rook_king_file = 20;  // opening, on top: on that king's own file
constexpr int rook_seventh_opening = 20, rook_seventh_endgame = 40;  // see seventh_target
constexpr int queen_closeness =
    10;  // both stages: this less the file and rank gaps to the enemy king
constexpr int queen_seventh_opening = 10, queen_seventh_endgame = 20;  // see seventh_target
// Pieces in the enemy half: the opening gains their total weight times
// enemy_half_bonus[their number].
constexpr int knight_advanced_weight = 1, bishop_advanced_weight = 1;
constexpr int rook_advanced_weight = 2, queen_advanced_weight = 4;

// King safety, opening only, as penalties. The shelter of a king square on
// file x scores shelter_file - shelter_file_factor x d(x)^2 and
// shelter_neighbour - d(y)^2 for each neighbouring file y, where d(y) is how
// far the side's lowest pawn on y, level with the king or ahead, stands from
// the eighth rank (0 without one).
constexpr int shelter_file = 72, shelter_file_factor = 2, shelter_neighbour = 36;
constexpr int shelter_intact = 11;  // a shelter that scores 0 still counts this much
// The storm on a file, by the enemy's most advanced pawn there, counted from its side.
constexpr int storm_rank_4 = 10, storm_rank_5 = 20, storm_rank_6 = 30;
// Attackers: an enemy piece counts when it reaches a square this close to
// the king; the penalty is king_attack_factor x their total weight x
// king_attack_scale[their number] / 256.
constexpr int king_zone_distance = 2;
constexpr int king_attack_factor = 20;
constexpr int knight_attack_weight = 1, bishop_attack_weight = 1;
constexpr int rook_attack_weight = 2, queen_attack_weight = 4;

// Passed pawns, scaled by b = pawn_rank_bonus[the pawn's rank] (1/256).
constexpr int passer_opening = 10, passer_opening_rank = 60;  // opening: 10 + 60 x b, rounded
constexpr int passer_endgame = 20;  // endgame, and v x b on top when v > 0
// v = base - passer_own_king x d(own king) + passer_enemy_king x d(enemy king),
// king distances to the square in front of the pawn.
constexpr int passer_unstoppable = 920;  // base: the bare enemy king cannot catch it
constexpr int passer_free = 180;         // base: the square in front is empty and safe to step on
constexpr int passer_blocked = 120;      // base: otherwise
constexpr int passer_own_king = 5, passer_enemy_king = 20;

// The whole score.
constexpr int lazy_piece_count =
    3;  // the lazy exit needs more pieces than this (king included) a side
constexpr int opposite_bishops_mul =
    8;  // what a full scale factor becomes with opposite-coloured bishops

// ---------------------------------------------------------------------------
// Tables.

// Count-indexed tables end at this count: larger counts read the last entry.
constexpr int count_last = 15;

// Knight outposts for White by 64-square index, rank 1 first (a1 .. h1 on the
// first line); Black reads the square mirrored across the middle.
constexpr int knight_outpost_white[64] = {
    0, 0, 0, 0,  0,  0, 0, 0,  // rank 1
    0, 0, 0, 0,  0,  0, 0, 0,  // rank 2
    0, 0, 0, 0,  0,  0, 0, 0,  // rank 3
    0, 2, 5, 10, 10, 5, 2, 0,  // rank 4
    0, 2, 5, 10, 10, 5, 2, 0,  // rank 5
    0, 0, 4, 5,  5,  4, 0, 0,  // rank 6
    0, 0, 0, 0,  0,  0, 0, 0,  // rank 7
    0, 0, 0, 0,  0,  0, 0, 0,  // rank 8
};

// Bonus per unit of weight by the number of pieces in the enemy half.
constexpr int enemy_half_bonus[count_last + 1] = {0,  2,  5,  8,  12, 15, 20, 20,
                                                  20, 20, 20, 20, 20, 20, 20, 20};

// Share (1/256) of the attackers' weight that counts, by number of attackers.
constexpr int king_attack_scale[count_last + 1] = {0,   0,   128, 192, 224, 240, 248, 252,
                                                   254, 255, 256, 256, 256, 256, 256, 256};
// king_attackers relies on a lone attacker counting nothing.
static_assert(king_attack_scale[0] == 0 && king_attack_scale[1] == 0);

// queen_closeness less the file and rank gaps between a queen and the enemy
// king, by their offset on the 16x16 board (queen - king + delta_offset),
// which fixes both gaps; built when compiling.
struct closeness_table_t {
  int8_t value[delta_count];
};
constexpr closeness_table_t queen_closeness_make() {
  closeness_table_t table{};
  for (int rank_gap = -7; rank_gap <= 7; rank_gap++) {
    for (int file_gap = -7; file_gap <= 7; file_gap++) {
      const int distance =
          (rank_gap < 0 ? -rank_gap : rank_gap) + (file_gap < 0 ? -file_gap : file_gap);
      table.value[rank_gap * 16 + file_gap + delta_offset] =
          static_cast<int8_t>(queen_closeness - distance);
    }
  }
  return table;
}
constexpr closeness_table_t queen_closeness_by_delta = queen_closeness_make();

// The king's zone: the squares within king_zone_distance of each square, by
// 64-square index, built when compiling.
struct king_zone_t {
  bitboard_t squares[64];
};
constexpr king_zone_t king_zone_make() {
  king_zone_t table{};
  for (int king = 0; king < 64; king++) {
    for (int sq = 0; sq < 64; sq++) {
      const int file_gap = king % 8 > sq % 8 ? king % 8 - sq % 8 : sq % 8 - king % 8;
      const int rank_gap = king / 8 > sq / 8 ? king / 8 - sq / 8 : sq / 8 - king / 8;
      if (file_gap <= king_zone_distance && rank_gap <= king_zone_distance) {
        table.squares[king] |= bitboard_t{1} << sq;
      }
    }
  }
  return table;
}
constexpr king_zone_t king_zone = king_zone_make();

// What the king-safety term reads of approach_list, by the attacker's kind
// (approach_knight .. approach_queen) and the king's and the attacker's
// 64-square indexes, built by eval_init: for a knight, nonzero when one of
// its listed jumps stays on the board; for a slider, bit d for each listed
// line (by direction_steps) whose ray from the attacker meets the king's
// zone at all, as a line that misses it cannot reach it.
uint8_t approach_lines[approach_kinds][64][64];
// By the king's square and the kind, the attacker squares whose entry above
// is not 0: a knight there reaches the zone, a slider there may.
bitboard_t approach_from[64][approach_kinds];

void approach_lines_init() {
  for (auto& sets : approach_from) {
    for (bitboard_t& set : sets) set = 0;
  }
  for (int kind = 0; kind < approach_kinds; kind++) {
    for (int king64 = 0; king64 < 64; king64++) {
      for (int from64 = 0; from64 < 64; from64++) {
        const int king = sq64_to_square[king64], from = sq64_to_square[from64];
        unsigned lines = 0;
        for (const int* d = approach_list[kind][king - from + delta_offset]; *d != 0; d++) {
          if (kind == approach_knight) {
            if (square_is_ok(from + *d)) lines = 1;
            continue;
          }
          const int direction =
              step_direction[delta_line_step[*d + delta_offset] + step_direction_offset];
          if ((ray_bb[direction][from64] & king_zone.squares[king64]) != 0)
            lines |= 1u << direction;
        }
        approach_lines[kind][king64][from64] = static_cast<uint8_t>(lines);
        if (lines != 0) approach_from[king64][kind] |= bb_of_sq64(from64);
      }
    }
  }
}

// Shelter and storm facts of one file by its 8-bit rank mask (pawn_ranks,
// bit k = a pawn on the side's rank k + 1), built when compiling: the square
// of d, how far the lowest pawn stands from the eighth rank (0 without a
// pawn), and the storm penalty of the most advanced pawn, by its rank.
struct pawn_file_facts_t {
  uint8_t depth_squared[256];
  uint8_t storm[256];
};
constexpr pawn_file_facts_t pawn_file_facts_make() {
  pawn_file_facts_t table{};
  for (int mask = 1; mask < 256; mask++) {
    int lowest = 0, highest = 0;
    while ((mask & (1 << lowest)) == 0) lowest++;
    for (int k = 0; k < 8; k++) {
      if ((mask & (1 << k)) != 0) highest = k;
    }
    const int d = rank_8 - (rank_1 + lowest);
    table.depth_squared[mask] = static_cast<uint8_t>(d * d);
    const int advanced = rank_1 + highest;
    table.storm[mask] = advanced == rank_4   ? storm_rank_4
                        : advanced == rank_5 ? storm_rank_5
                        : advanced == rank_6 ? storm_rank_6
                                             : 0;
  }
  return table;
}
constexpr pawn_file_facts_t pawn_file_facts = pawn_file_facts_make();

// ---------------------------------------------------------------------------
// The board seen from one corner.

// A rule about one corner is written once, for White on one wing; the view
// of a side on a wing renames every square through the mirrors, ranks
// reversed for Black and files reversed for the other wing, so the one rule
// reads all four corners.
constexpr int view_flip(int me, bool other_wing) {
  return (me == white ? 0 : mirror_ranks) ^ (other_wing ? mirror_files : 0);
}

struct board_view_t {
  const board_t* board;
  int flip;  // view_flip of the side and wing
  int at(int file, int rank) const { return board->squares[square_make(file, rank) ^ flip]; }
};

// The one-square set of a square of the view, as a constant for square-set tests.
constexpr bitboard_t view_square_bb(int flip, int file, int rank) {
  const int square = square_make(file, rank) ^ flip;
  return bitboard_t{1} << ((square_rank(square) - rank_1) * 8 + square_file(square) - file_a);
}

// ---------------------------------------------------------------------------
// Fixed patterns.

// The one-square set of a square as one wing of a side sees it, as a
// constant for square-set tests.
template <int me, bool other_wing>
constexpr bitboard_t wing_view(int file, int rank) {
  return view_square_bb(view_flip(me, other_wing), file, rank);
}

// Each pattern of corner_patterns needs two men in place that the square
// sets show at once: a bishop on a7, b8 or a6 (then an enemy pawn beside it),
// a pawn on d2 and a bishop on c1 (then any man on d3, shown as well), or the
// king on b1 or c1 and a rook on a1, a2 or b1. Most corners have none of
// them and score nothing.
template <int me, bool other_wing>
bool corner_may_score(const board_t* board) {
  constexpr auto at = wing_view<me, other_wing>;
  const bitboard_t bishops = board_men(board, type_bishop, me);
  return (bishops & (at(file_a, rank_7) | at(file_b, rank_8) | at(file_a, rank_6))) != 0 ||
         ((bishops & at(file_c, rank_1)) != 0 &&
          (board_men(board, type_pawn, me) & at(file_d, rank_2)) != 0 &&
          (board_occupied(board) & at(file_d, rank_3)) != 0) ||
         ((board_men(board, type_king, me) & (at(file_b, rank_1) | at(file_c, rank_1))) != 0 &&
          (board_men(board, type_rook, me) &
           (at(file_a, rank_1) | at(file_a, rank_2) | at(file_b, rank_1))) != 0);
}

// One side's patterns on one wing, written for White's queen side (files
// a..d), each a penalty for that side. Side and wing are template arguments
// so that every square and man is a constant, as if written out four times.
template <int me, bool other_wing>
void corner_patterns(const board_t* board, int* opening, int* endgame) {
  const board_view_t v{board, view_flip(me, other_wing)};
  constexpr int pawn = pawn_of_colour[me], enemy_pawn = pawn_of_colour[colour_opp(me)];
  constexpr int bishop = bishop_flag | colour_flag(me);
  constexpr int rook = rook_flag | colour_flag(me);
  constexpr int king = king_flag | colour_flag(me);
  constexpr int sign = me == white ? -1 : +1;  // a penalty for White lowers White minus Black

  if (!corner_may_score<me, other_wing>(board)) return;

  // A bishop that took a rook-side pawn is shut in by one pawn step.
  if ((v.at(file_a, rank_7) == bishop && v.at(file_b, rank_6) == enemy_pawn) ||
      (v.at(file_b, rank_8) == bishop && v.at(file_c, rank_7) == enemy_pawn)) {
    *opening += sign * trapped_bishop, *endgame += sign * trapped_bishop;
  }
  if (v.at(file_a, rank_6) == bishop && v.at(file_b, rank_5) == enemy_pawn) {
    *opening += sign * trapped_bishop_a6, *endgame += sign * trapped_bishop_a6;
  }

  // A centre pawn on its home square, blocked, with the bishop behind it.
  if (v.at(file_d, rank_2) == pawn && v.at(file_d, rank_3) != empty &&
      v.at(file_c, rank_1) == bishop) {
    *opening += sign * blocked_centre_pawn;
  }

  // The king walked towards the corner without castling and traps its rook.
  if ((v.at(file_b, rank_1) == king || v.at(file_c, rank_1) == king) &&
      (v.at(file_a, rank_1) == rook || v.at(file_a, rank_2) == rook ||
       v.at(file_b, rank_1) == rook)) {
    *opening += sign * shut_in_rook;
  }
}

// Trapped bishops, blocked centre pawns, rooks shut in by their own king.
void pattern_terms(const board_t* board, int* opening, int* endgame) {
  corner_patterns<white, false>(board, opening, endgame);
  corner_patterns<white, true>(board, opening, endgame);
  corner_patterns<black, false>(board, opening, endgame);
  corner_patterns<black, true>(board, opening, endgame);
}

// ---------------------------------------------------------------------------
// Piece activity.

// Mobility counts the squares a piece reaches up to the first obstacle on
// each line, the obstacle included when it is an enemy man: the reach sets of
// bitboard.h hold every square up to and including the first man, so the
// count is the size of the reach without the own men (mobility_target, the
// walk's weight of a square, is 1 exactly for the squares outside them).
//
// No piece that counts mobility reaches more than 14 squares (a rook on an
// empty board; a bishop 13, a knight 8), so without a population-count
// instruction the count stops one step short of bb_count's: after the pair
// and nibble steps every nibble holds the count of its four squares, and as
// the whole sum, hence every partial sum, stays below 16, one multiplication
// collects the nibbles into the top one without a carry.
//
// counted: by the population-count instruction. Every function from here to
// eval_piece is inlined into its caller (always_inline), so that the counted
// form is compiled only inside the function built for that instruction.
constexpr int mobility_reach_max = 14;
static_assert(mobility_reach_max < 16, "a mobility count must fit a nibble");
template <bool counted>
[[gnu::always_inline]] inline int mobility(bitboard_t reach, bitboard_t own) {
  bitboard_t set = reach & ~own;
  if constexpr (counted) {
    return __builtin_popcountll(set);
  } else {
    set = set - ((set >> 1) & 0x5555555555555555ull);
    set = (set & 0x3333333333333333ull) + ((set >> 2) & 0x3333333333333333ull);
    return static_cast<int>((set * 0x1111111111111111ull) >> 60);
  }
}

// A piece's 64-square index and rank index, seen from its own side (rank_1
// is the side's first rank), as square_rank_for gives it for a square.
inline int sq64_for(int sq64, int me) { return me == white ? sq64 : sq64 ^ sq64_mirror_ranks; }
inline int rank_for(int sq64, int me) { return rank_1 + sq64_for(sq64, me) / 8; }
inline bool in_enemy_half(int sq64, int me) { return rank_for(sq64, me) >= rank_5; }
inline bool on_seventh(int sq64, int me) { return rank_for(sq64, me) == rank_7; }

// The piece terms of one side; each kind walks its own square set, which
// gives the same sums as the piece list in any order. Plain form, the test
// oracle: plain_piece_terms in tests/eval/eval_plain_test.cpp, walking every
// mobility ray square by square (EvalPlain.PieceTermsMatchThePlainWalks). Written out in
// eval_piece for each side, whose frame then serves both: as two calls each
// saved and restored the registers the walks use.
template <bool counted, bool gathered>
[[gnu::always_inline]] inline void piece_terms(const board_t* board,
                                               const material_entry_t* mat_info,
                                               const pawn_entry_t* pawn_info, int me, int* opening,
                                               int* endgame) {
  const int opp = colour_opp(me);
  const uint8_t* squares = board->squares;
  const bitboard_t occupied = board_occupied(board);
  const bitboard_t own = board->colour_bb[me];
  const int enemy_king = king_square(board, opp);
  const int forward = pawn_step[me];
  const int own_pawn = pawn_of_colour[me];
  const bool enemy_king_danger = (mat_info->side_flags[opp] & side_flag_king_danger) != 0;
  // Rooks and queens on the seventh rank count when enemy pawns stand on
  // their second rank or the enemy king is shut in on its first.
  const bool seventh_target = (pawn_info->flags[opp] & pawn_flag_second_rank) != 0 ||
                              square_rank_for(enemy_king, me) == rank_8;
  int op = 0, eg = 0;
  int advanced = 0, advanced_weight = 0;

  for (bitboard_t set = board_men(board, type_knight, me); set != 0; set = bb_without_lowest(set)) {
    const int sq64 = bb_lowest(set);
    const int sq = sq64_to_square[sq64];
    const int m = mobility<counted>(knight_bb[sq64], own) - knight_mobility_offset;
    op += knight_mobility * m;
    eg += knight_mobility * m;
    // Each pawn guarding the knight from behind makes the outpost count;
    // most knights stand where it is 0.
    const int outpost = knight_outpost_white[sq64_for(sq64, me)];
    if (outpost != 0) {
      if (squares[sq - forward - 1] == own_pawn) op += outpost;
      if (squares[sq - forward + 1] == own_pawn) op += outpost;
    }
    if (in_enemy_half(sq64, me)) advanced++, advanced_weight += knight_advanced_weight;
  }

  for (bitboard_t set = board_men(board, type_bishop, me); set != 0; set = bb_without_lowest(set)) {
    const int sq64 = bb_lowest(set);
    const bitboard_t reach = gathered ? slider_table_reach(bishop_table[sq64], occupied)
                                      : bb_bishop_reach(sq64, occupied);
    const int m = mobility<counted>(reach, own) - bishop_mobility_offset;
    op += bishop_mobility * m;
    eg += bishop_mobility * m;
    if (in_enemy_half(sq64, me)) advanced++, advanced_weight += bishop_advanced_weight;
  }

  for (bitboard_t set = board_men(board, type_rook, me); set != 0; set = bb_without_lowest(set)) {
    const int sq64 = bb_lowest(set);
    const bitboard_t reach =
        gathered ? slider_table_reach(rook_table[sq64], occupied) : bb_rook_reach(sq64, occupied);
    const int m = mobility<counted>(reach, own) - rook_mobility_offset;
    op += rook_mobility_opening * m;
    eg += rook_mobility_endgame * m;
    const int file = file_a + sq64 % 8;
    if (board->pawn_ranks[me][file] != 0) {
      op -= rook_own_pawn_file;
      eg -= rook_own_pawn_file;
    } else {
      if (board->pawn_ranks[opp][file] == 0) {
        op += rook_open_file;
        eg += rook_open_file;
      }
      if (enemy_king_danger) {
        // Both bonuses apply on the king's own file, which is also within
        // one file of it.
        const int file_gap = std::abs(file - square_file(enemy_king));
        if (file_gap <= 1) op += rook_king_file_near;
        if (file_gap == 0) op += rook_king_file;
      }
    }
    if (on_seventh(sq64, me) && seventh_target) {
      op += rook_seventh_opening;
      eg += rook_seventh_endgame;
    }
    if (in_enemy_half(sq64, me)) advanced++, advanced_weight += rook_advanced_weight;
  }

  for (bitboard_t set = board_men(board, type_queen, me); set != 0; set = bb_without_lowest(set)) {
    const int sq64 = bb_lowest(set);
    const int closeness =
        queen_closeness_by_delta.value[sq64_to_square[sq64] - enemy_king + delta_offset];
    op += closeness;
    eg += closeness;
    if (on_seventh(sq64, me) && seventh_target) {
      op += queen_seventh_opening;
      eg += queen_seventh_endgame;
    }
    if (in_enemy_half(sq64, me)) advanced++, advanced_weight += queen_advanced_weight;
  }

  op += advanced_weight * enemy_half_bonus[std::min(advanced, count_last)];
  *opening += op;
  *endgame += eg;
}

// ---------------------------------------------------------------------------
// King safety.

// The king on g1 behind an intact or well-defended pawn front, so the
// shelter needs no scoring; written for White's king side and read through
// the view of the side and wing (b1 on the queen side, g8 and b8 for Black),
// both constants as in corner_patterns.
template <int me, bool other_wing>
bool castle_sheltered(const board_t* board) {
  const board_view_t v{board, view_flip(me, other_wing)};
  constexpr int pawn = pawn_of_colour[me];
  constexpr int knight = knight_flag | colour_flag(me);
  constexpr int bishop = bishop_flag | colour_flag(me);
  constexpr int rook = rook_flag | colour_flag(me);
  if (v.at(file_g, rank_1) != (king_flag | colour_flag(me))) return false;

  const bool f2 = v.at(file_f, rank_2) == pawn, g2 = v.at(file_g, rank_2) == pawn;
  const bool h2 = v.at(file_h, rank_2) == pawn, h3 = v.at(file_h, rank_3) == pawn;
  const bool knight_guard = v.at(file_e, rank_3) == knight || v.at(file_f, rank_3) == knight ||
                            v.at(file_g, rank_3) == knight;

  if (f2 && g2 && h3 &&
      (knight_guard || v.at(file_g, rank_4) == knight ||
       (v.at(file_e, rank_1) == rook && v.at(file_e, rank_4) == pawn))) {
    return true;
  }
  if (f2 && v.at(file_g, rank_3) == pawn && (h2 || h3 || v.at(file_h, rank_4) == pawn) &&
      v.at(file_g, rank_2) == bishop) {
    return true;
  }
  if (f2 && g2 && h2 && knight_guard) return true;
  if (v.at(file_f, rank_4) == pawn && g2 && h2 && v.at(file_f, rank_1) == rook) return true;
  return false;
}

bool castle_sheltered(const board_t* board, int me, bool other_wing) {
  if (me == white) {
    return other_wing ? castle_sheltered<white, true>(board)
                      : castle_sheltered<white, false>(board);
  }
  return other_wing ? castle_sheltered<black, true>(board) : castle_sheltered<black, false>(board);
}

// Penalty for missing or advanced own pawns in front of a king on file x at
// relative rank r (larger = worse).
int shelter(const board_t* board, int me, int x, int r) {
  const int* ranks = board->pawn_ranks[me];
  const int from = rank_bits_from[r];
  int value = shelter_file - shelter_file_factor * pawn_file_facts.depth_squared[ranks[x] & from];
  if (x > file_a) value += shelter_neighbour - pawn_file_facts.depth_squared[ranks[x - 1] & from];
  if (x < file_h) value += shelter_neighbour - pawn_file_facts.depth_squared[ranks[x + 1] & from];
  return value == 0 ? shelter_intact : value;
}

// Penalty for enemy pawns advancing on file x and its neighbours. The files
// beside a and h read the always empty masks of the board's border files,
// which storm nothing.
int storm(const board_t* board, int me, int x) {
  const int* ranks = board->pawn_ranks[colour_opp(me)];
  return pawn_file_facts.storm[ranks[x - 1]] + pawn_file_facts.storm[ranks[x]] +
         pawn_file_facts.storm[ranks[x + 1]];
}

// An enemy piece counts as an attacker when it reaches the king's zone along
// one of the (at most two) lines that approach_list offers for its kind and
// its offset from the king: a knight when a listed jump stays on the board,
// a slider when a square of a listed line, up to and including the first man
// of either colour on it, lies in the zone. approach_lines has the part that
// depends on the two squares alone; what is left is the slider's walk, which
// bb_ray_reach is exactly (the walk tests each square for the zone before it
// tests it for a man).
bool slider_reaches(int kind, int from64, int king64, bitboard_t zone, bitboard_t occupied) {
  for (unsigned lines = approach_lines[kind][king64][from64]; lines != 0; lines &= lines - 1) {
    if ((bb_ray_reach(__builtin_ctz(lines), from64, occupied) & zone) != 0) return true;
  }
  return false;
}

// The number and total weight of the enemy pieces that reach the zone of the
// king. Plain form, the test oracle: plain_attack_penalty in
// tests/eval/eval_plain_test.cpp, walking each approach line square by square
// (EvalPlain.KingSafetyMatchesThePlainRules, which also checks shelter,
// storm and castle_sheltered against plain_shelter, plain_storm and
// plain_castle_sheltered).
void king_attackers(const board_t* board, int me, int* attackers, int* weight) {
  const int opp = colour_opp(me);
  const int king64 = square_to_sq64[king_square(board, me)];
  const bitboard_t zone = king_zone.squares[king64];
  const bitboard_t occupied = board_occupied(board);
  // Only the pieces on the squares approach_from marks need looking at.
  const bitboard_t* from = approach_from[king64];
  const bitboard_t knights = board_men(board, type_knight, opp) & from[approach_knight];
  const bitboard_t bishops = board_men(board, type_bishop, opp) & from[approach_bishop];
  const bitboard_t rooks = board_men(board, type_rook, opp) & from[approach_rook];
  const bitboard_t queens = board_men(board, type_queen, opp) & from[approach_queen];
  // Fewer than two attackers weigh nothing (king_attack_scale), so with at
  // most one piece to look at the walks need not be made.
  if (bb_without_lowest(knights | bishops | rooks | queens) == 0) return;
  for (bitboard_t set = knights; set != 0; set = bb_without_lowest(set)) {
    *attackers += 1, *weight += knight_attack_weight;
  }
  for (bitboard_t set = bishops; set != 0; set = bb_without_lowest(set)) {
    if (slider_reaches(approach_bishop, bb_lowest(set), king64, zone, occupied)) {
      *attackers += 1, *weight += bishop_attack_weight;
    }
  }
  for (bitboard_t set = rooks; set != 0; set = bb_without_lowest(set)) {
    if (slider_reaches(approach_rook, bb_lowest(set), king64, zone, occupied)) {
      *attackers += 1, *weight += rook_attack_weight;
    }
  }
  for (bitboard_t set = queens; set != 0; set = bb_without_lowest(set)) {
    if (slider_reaches(approach_queen, bb_lowest(set), king64, zone, occupied)) {
      *attackers += 1, *weight += queen_attack_weight;
    }
  }
}

int king_penalty(const board_t* board, int me) {
  const int king = king_square(board, me);
  const int file = square_file(king);
  const int king_storm = storm(board, me, file);
  const int king_side = view_flip(me, false), queen_side = view_flip(me, true);

  // Only a king on g1 as a wing's view sees it can be sheltered on that wing
  // (castle_sheltered's first test), so at most one wing needs looking at.
  bool sheltered = false;
  if (castle_pattern_enabled) {
    if (king == (g1 ^ king_side)) {
      sheltered = castle_sheltered(board, me, false);
    } else if (king == (g1 ^ queen_side)) {
      sheltered = castle_sheltered(board, me, true);
    }
  }

  int penalty = 0;
  if (!sheltered) {
    const int p1 = shelter(board, me, file, square_rank_for(king, me)) + king_storm;
    int p2 = p1;
    // A king that may still castle is judged by its best future shelter too.
    if ((board->castle_rights & (castle_white_king << (2 * me))) != 0) {
      p2 = std::min(p2, shelter(board, me, file_g, rank_1) + storm(board, me, file_g));
    }
    if ((board->castle_rights & (castle_white_queen << (2 * me))) != 0) {
      p2 = std::min(p2, shelter(board, me, file_b, rank_1) + storm(board, me, file_b));
    }
    penalty = (p1 + p2) / 2;
  }
  penalty += king_storm;

  // Enemy pieces that can reach the squares around the king.
  int attackers = 0, weight = 0;
  king_attackers(board, me, &attackers, &weight);
  penalty +=
      weight_apply(king_attack_factor * weight, king_attack_scale[std::min(attackers, count_last)]);
  return penalty;
}

// ---------------------------------------------------------------------------
// Passed pawns.

void passer_terms(const board_t* board, const pawn_entry_t* pawn_info, int me, int* opening,
                  int* endgame) {
  const int opp = colour_opp(me);
  const int forward = pawn_step[me];
  const int own_king = king_square(board, me);
  const int enemy_king = king_square(board, opp);
  const bool enemy_bare = board->piece_count[opp] == 1;

  for (int bits = pawn_info->passed_files[me]; bits != 0; bits &= bits - 1) {
    const int file = file_a + __builtin_ctz(bits);
    const int r = mask_last_rank[board->pawn_ranks[me][file]];  // the most advanced pawn
    const int sq = square_make(file, me == white ? r : r ^ 15);
    const int bonus = pawn_rank_bonus[r];
    const int front = sq + forward;
    const int prom = square_make(file, me == white ? rank_8 : rank_1);

    *opening += passer_opening + weight_apply_rounded(passer_opening_rank, bonus);
    *endgame += passer_endgame;
    // Below the ranks with a bonus, v x b rounds to 0 whatever v is, so the
    // race and the exchange on the square in front need not be worked out.
    if (bonus == 0) continue;

    bool unstoppable = false;
    if (enemy_bare) {
      bool path_free = true;
      for (int s = front;; s += forward) {
        if ((board->squares[s] & colour_flag(me)) != 0) path_free = false;
        if (s == prom) break;
      }
      int race = square_distance(prom, r == rank_2 ? front : sq);
      if (board->side_to_move == opp) race++;
      if (path_free && race < square_distance(enemy_king, prom)) unstoppable = true;
      // The own king escorts the pawn home, unless it blocks a rook pawn.
      if (square_distance(own_king, prom) <= 1 && square_distance(own_king, sq) <= 1 &&
          !(square_file(own_king) == file && (file == file_a || file == file_h))) {
        unstoppable = true;
      }
    }

    int base;
    if (unstoppable) {
      base = passer_unstoppable;
    } else if (board->squares[front] == empty && see_at_least(move_make(sq, front), board, 0)) {
      base = passer_free;
    } else {
      base = passer_blocked;
    }
    const int v = base - passer_own_king * square_distance(front, own_king) +
                  passer_enemy_king * square_distance(front, enemy_king);
    if (v > 0) *endgame += weight_apply_rounded(v, bonus);
  }
}

// ---------------------------------------------------------------------------

// Whether a lazy estimate is far enough outside the window to be the answer.
inline bool lazy_exit(int estimate, int alpha, int beta) {
  return estimate - lazy_eval_margin >= beta || estimate + lazy_eval_margin <= alpha;
}

inline int blend(int opening, int endgame, int phase) {
  return (endgame * phase + opening * (phase_endgame - phase)) / phase_endgame;
}

// The evaluation proper; the report mode records every term on the way and
// never takes the lazy exit. The search's instance has no report code at all.
// The search's instance also tells the caller the lazy estimate through
// *lazy (eval_unknown where the lazy exit cannot be taken: a drawn ending,
// few pieces, the exit off); whether the exit was taken follows from the
// estimate and the window.
template <bool report>
int eval_body(const board_t* board, int alpha, int beta, int thread, eval_breakdown_t* breakdown,
              int* lazy) {
  if constexpr (!report) *lazy = eval_unknown;
  material_entry_t mat_info;
  pawn_entry_t pawn_info;

  material_get_info(&mat_info, board, thread);
  int o = mat_info.opening + board->pst_opening;
  int e = mat_info.endgame + board->pst_endgame;
  if constexpr (report) {
    breakdown->material[0] = mat_info.opening, breakdown->material[1] = mat_info.endgame;
    breakdown->pst[0] = board->pst_opening, breakdown->pst[1] = board->pst_endgame;
    breakdown->phase = mat_info.phase;
  }

  pawn_get_info(&pawn_info, board, thread);
  o += pawn_info.opening;
  e += pawn_info.endgame;
  if constexpr (report)
    breakdown->pawns[0] = pawn_info.opening, breakdown->pawns[1] = pawn_info.endgame;

  int mul[2] = {mat_info.mul[white], mat_info.mul[black]};
  eval_draw(board, &mat_info, &pawn_info, mul);
  mul[white] = std::min(mul[white], static_cast<int>(mat_info.mul[white]));
  mul[black] = std::min(mul[black], static_cast<int>(mat_info.mul[black]));
  if constexpr (report) breakdown->mul[white] = mul[white], breakdown->mul[black] = mul[black];
  if (mul[white] == mul_no_win && mul[black] == mul_no_win) {
    if constexpr (report) breakdown->drawn = true;
    return value_draw;
  }

  const int sign = board->side_to_move == white ? 1 : -1;
  o += sign * move_right_opening;
  e += sign * move_right_endgame;
  if constexpr (report)
    breakdown->move_right[0] = sign * move_right_opening,
    breakdown->move_right[1] = sign * move_right_endgame;

  int o0 = o, e0 = e;
  eval_pattern(board, &o, &e);
  if constexpr (report) breakdown->patterns[0] = o - o0, breakdown->patterns[1] = e - e0;

  const int phase = mat_info.phase;
  if constexpr (!report) {
    if (lazy_eval_enabled && board->piece_count[white] > lazy_piece_count &&
        board->piece_count[black] > lazy_piece_count) {
      *lazy = sign * blend(o, e, phase);
      if (lazy_exit(*lazy, alpha, beta)) return *lazy;
    }
  } else {
    (void)alpha, (void)beta, (void)lazy;
  }

  o0 = o, e0 = e;
  eval_piece(board, &mat_info, &pawn_info, &o, &e);
  if constexpr (report) breakdown->pieces[0] = o - o0, breakdown->pieces[1] = e - e0;
  o0 = o, e0 = e;
  eval_king(board, &mat_info, &o, &e);
  if constexpr (report) breakdown->king[0] = o - o0, breakdown->king[1] = e - e0;
  o0 = o, e0 = e;
  eval_passer(board, &pawn_info, &o, &e);
  if constexpr (report) breakdown->passers[0] = o - o0, breakdown->passers[1] = e - e0;

  int s = blend(o, e, phase);
  if constexpr (report) breakdown->blended = s;

  // Opposite-coloured bishops draw more often than the material suggests.
  if ((mat_info.flags & mat_flag_bishops) != 0 &&
      square_colour(first_piece_after_king(board, white)) !=
          square_colour(first_piece_after_king(board, black))) {
    if (mul[white] == mul_full) mul[white] = opposite_bishops_mul;
    if (mul[black] == mul_full) mul[black] = opposite_bishops_mul;
  }
  if constexpr (report) breakdown->mul[white] = mul[white], breakdown->mul[black] = mul[black];

  if (s > 0) {
    s = s * mul[white] / mul_full;
  } else if (s < 0) {
    s = s * mul[black] / mul_full;
  }
  s = std::clamp(s, -value_eval_inf, value_eval_inf);
  return sign * s;
}

}  // namespace

void eval_parameter() {
  piece_activity_weight = weight_from_percent(option_get_int(option_piece_activity));
  king_safety_weight = weight_from_percent(option_get_int(option_king_safety));
  passed_pawn_weight = weight_from_percent(option_get_int(option_passed_pawns));
  lazy_eval_enabled = option_get_bool(option_vesk_lazy_eval);
  lazy_eval_margin = option_get_int(option_vesk_lazy_eval_margin);
  castle_pattern_enabled = option_get_bool(option_vesk_king_safety);
}

void eval_init() {
  eval_parameter();
  eval_piece_form = piece_form_shifted;
  if (__builtin_cpu_supports("popcnt"))
    eval_piece_form = slider_tables_built ? piece_form_gathered : piece_form_counted;

  for (int colour = white; colour <= black; colour++) {
    for (int piece = 0; piece < 256; piece++) mobility_target[colour][piece] = 0;
    mobility_target[colour][empty] = 1;
    const int enemy = colour_flag(colour_opp(colour));
    for (int kind = 0; kind < kind_count_12; kind++) {
      const int piece = piece_from_char_table[kind];
      if ((piece & enemy) != 0) mobility_target[colour][piece] = 1;
    }
  }

  approach_lines_init();
  for (int piece = 0; piece < 256; piece++) king_attack_weight[piece] = 0;
  for (int colour = white; colour <= black; colour++) {
    const int flag = colour_flag(colour);
    king_attack_weight[knight_flag | flag] = knight_attack_weight;
    king_attack_weight[bishop_flag | flag] = bishop_attack_weight;
    king_attack_weight[rook_flag | flag] = rook_attack_weight;
    king_attack_weight[queen_flag | flag] = queen_attack_weight;
  }
}

void eval_alloc() { cache_alloc_threads(&eval_tables, option_get_threads(), eval_table_size); }

void eval_clear(int thread) { cache_clear(&eval_tables[thread]); }

void eval_clear_all() { cache_clear_all(&eval_tables); }

int eval_uncached(const board_t* board, int alpha, int beta, int thread) {
  int lazy;
  return eval_body<false>(board, alpha, beta, thread, nullptr, &lazy);
}

namespace {

// Whether the slot holds the entry of the board's key. A lock of 0 is an
// unused slot's: such a key is never stored or found.
inline bool eval_entry_found(const eval_entry_t* entry, const board_t* board) {
  const uint32_t lock = static_cast<uint32_t>(board->key >> 32);
  return entry->lock == lock && lock != 0;
}

// ---- Code-shaping helper ---------------------------------------------------
// The part of eval that works the score out, for a slot without it: out of
// line, reached by a jump, so that an answer from the cache saves no
// registers and sets up no frame. It means what eval says.
[[gnu::noinline]] int eval_worked_out(const board_t* board, int alpha, int beta, int thread,
                                      eval_entry_t* entry) {
  const uint32_t lock = static_cast<uint32_t>(board->key >> 32);
  const bool found = eval_entry_found(entry, board);
  int lazy;
  const int value = eval_body<false>(board, alpha, beta, thread, nullptr, &lazy);
  // An estimate outside 16 bits (never seen: it would take some twenty
  // queens) is not kept; nor is a key of lock 0.
  if (lock == 0 || (lazy != eval_unknown && (lazy < -eval_cache_max || lazy > eval_cache_max)))
    return value;
  const bool lazy_taken = lazy != eval_unknown && lazy_exit(lazy, alpha, beta);
  if (!found) *entry = {lock, static_cast<int16_t>(lazy), eval_unknown};
  if (!lazy_taken) entry->full = static_cast<int16_t>(value);
  return value;
}
// ---- End of the code-shaping helper ----------------------------------------

}  // namespace

int eval(const board_t* board, int alpha, int beta, int thread) {
  const cache_table_t<eval_entry_t>& table = eval_tables[thread];
  eval_entry_t* entry = &table.table[static_cast<uint32_t>(board->key) & table.mask];
  if (eval_entry_found(entry, board)) {
    if (entry->lazy != eval_unknown && lazy_exit(entry->lazy, alpha, beta)) return entry->lazy;
    if (entry->full != eval_unknown) return entry->full;
  }
  return eval_worked_out(board, alpha, beta, thread, entry);
}

int eval_breakdown(const board_t* board, int thread, eval_breakdown_t* breakdown) {
  *breakdown = {};
  breakdown->score = eval_body<true>(board, -value_inf, value_inf, thread, breakdown, nullptr);
  return breakdown->score;
}

void eval_pattern(const board_t* board, int* opening, int* endgame) {
  pattern_terms(board, opening, endgame);
}

namespace {

template <bool counted, bool gathered>
[[gnu::always_inline]] inline void piece_sums(const board_t* board,
                                              const material_entry_t* mat_info,
                                              const pawn_entry_t* pawn_info, int* opening,
                                              int* endgame) {
  int op[2] = {0, 0}, eg[2] = {0, 0};
  piece_terms<counted, gathered>(board, mat_info, pawn_info, white, &op[white], &eg[white]);
  piece_terms<counted, gathered>(board, mat_info, pawn_info, black, &op[black], &eg[black]);
  *opening += weight_apply(op[white] - op[black], piece_activity_weight);
  *endgame += weight_apply(eg[white] - eg[black], piece_activity_weight);
}

#if !defined(__POPCNT__)
// The three forms, each a function of its own as eval_piece was, so that
// eval_piece is a test and a call.
[[gnu::target(VESK_GATHER_TARGET), gnu::noinline]] void piece_sums_gathered(
    const board_t* board, const material_entry_t* mat_info, const pawn_entry_t* pawn_info,
    int* opening, int* endgame) {
  piece_sums<true, true>(board, mat_info, pawn_info, opening, endgame);
}
[[gnu::target("popcnt"), gnu::noinline]] void piece_sums_counted(const board_t* board,
                                                                 const material_entry_t* mat_info,
                                                                 const pawn_entry_t* pawn_info,
                                                                 int* opening, int* endgame) {
  piece_sums<true, false>(board, mat_info, pawn_info, opening, endgame);
}
[[gnu::noinline]] void piece_sums_shifted(const board_t* board, const material_entry_t* mat_info,
                                          const pawn_entry_t* pawn_info, int* opening,
                                          int* endgame) {
  piece_sums<false, false>(board, mat_info, pawn_info, opening, endgame);
}
#endif

}  // namespace

void eval_piece(const board_t* board, const material_entry_t* mat_info,
                const pawn_entry_t* pawn_info, int* opening, int* endgame) {
#if defined(__POPCNT__)
  piece_sums<true, false>(board, mat_info, pawn_info, opening, endgame);
#else
  if (eval_piece_form == piece_form_gathered) {
    piece_sums_gathered(board, mat_info, pawn_info, opening, endgame);
  } else if (eval_piece_form == piece_form_counted) {
    piece_sums_counted(board, mat_info, pawn_info, opening, endgame);
  } else {
    piece_sums_shifted(board, mat_info, pawn_info, opening, endgame);
  }
#endif
}

void eval_king(const board_t* board, const material_entry_t* mat_info, int* opening,
               int* /*endgame*/) {
  int op[2] = {0, 0};
  for (int me = white; me <= black; me++) {
    if ((mat_info->side_flags[me] & side_flag_king_danger) != 0) op[me] -= king_penalty(board, me);
  }
  *opening += weight_apply(op[white] - op[black], king_safety_weight);
}

void eval_passer(const board_t* board, const pawn_entry_t* pawn_info, int* opening, int* endgame) {
  if ((pawn_info->passed_files[white] | pawn_info->passed_files[black]) == 0)
    return;  // most positions
  int op[2] = {0, 0}, eg[2] = {0, 0};
  passer_terms(board, pawn_info, white, &op[white], &eg[white]);
  passer_terms(board, pawn_info, black, &op[black], &eg[black]);
  *opening += weight_apply(op[white] - op[black], passed_pawn_weight);
  *endgame += weight_apply(eg[white] - eg[black], passed_pawn_weight);
}
