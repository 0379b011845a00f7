#include "eval/pawn.h"

#include <algorithm>
#include <cstring>

#include "board/piece.h"
#include "board/square.h"
#include "eval/value.h"
#include "frontend/option.h"

int rank_bit[16];
int rank_bits_below[16];
int rank_bits_upto[16];
int rank_bits_above[16];
int rank_bits_from[16];
int rank_bits_next1[16];
int rank_bits_next2[16];
int rank_bits_next3[16];

int mask_first_rank[256];
int mask_last_rank[256];
int mask_count[256];
int rank_bits_reverse[256];

int pawn_rank_bonus[16];
int pawn_structure_weight;

cache_threads_t<pawn_entry_t> pawn_tables = {nullptr, 0};

namespace {

// Structure scores per pawn in centipawns, before the "Pawn Structure"
// weight: penalties, except the candidate's bonus. "Open" means no pawn of
// either side stands ahead of it on its file.
constexpr int doubled_opening = 10, doubled_endgame = 20;
constexpr int isolated_open_opening = 20, isolated_opening = 10, isolated_endgame = 20;
constexpr int backward_open_opening = 16, backward_opening = 8, backward_endgame = 10;
// A candidate passer gains min + (max - min) x pawn_rank_bonus, rounded: min
// below its fourth rank, max on its seventh.
constexpr int candidate_opening_min = 5, candidate_opening_max = 55;
constexpr int candidate_endgame_min = 10, candidate_endgame_max = 110;

// Progression of candidate and passed-pawn bonuses, 1/256 of the full bonus
// on the seventh rank; 0 on the other ranks.
constexpr int rank_bonus_4 = 26, rank_bonus_5 = 77, rank_bonus_6 = 154, rank_bonus_7 = 256;

// Bit of rank index r, or nothing beyond the promotion rank.
int bit_of(int r) { return r >= rank_1 && r <= rank_8 ? 1 << (r - rank_1) : 0; }

}  // namespace

void pawn_init_bit() {
  for (int r = 0; r < 16; r++) {
    rank_bit[r] = rank_bits_below[r] = rank_bits_upto[r] = rank_bits_above[r] = 0;
    rank_bits_from[r] = rank_bits_next1[r] = rank_bits_next2[r] = rank_bits_next3[r] = 0;
    if (r < rank_1 || r > rank_8) continue;
    rank_bit[r] = bit_of(r);
    for (int k = rank_1; k <= rank_8; k++) {
      if (k < r) rank_bits_below[r] |= bit_of(k);
      if (k <= r) rank_bits_upto[r] |= bit_of(k);
      if (k > r) rank_bits_above[r] |= bit_of(k);
      if (k >= r) rank_bits_from[r] |= bit_of(k);
    }
    rank_bits_next1[r] = bit_of(r + 1);
    rank_bits_next2[r] = bit_of(r + 1) | bit_of(r + 2);
    rank_bits_next3[r] = bit_of(r + 1) | bit_of(r + 2) | bit_of(r + 3);
  }

  for (int m = 0; m < 256; m++) {
    mask_first_rank[m] = rank_8;
    mask_last_rank[m] = rank_1;
    mask_count[m] = 0;
    rank_bits_reverse[m] = 0;
    for (int k = 7; k >= 0; k--) {
      if ((m & (1 << k)) == 0) continue;
      mask_first_rank[m] = rank_1 + k;  // the last one found is the lowest
      mask_count[m]++;
      rank_bits_reverse[m] |= 1 << (7 - k);
    }
    for (int k = 0; k < 8; k++) {
      if ((m & (1 << k)) != 0) mask_last_rank[m] = rank_1 + k;
    }
  }
}

void pawn_parameter() {
  pawn_structure_weight = weight_from_percent(option_get_int(option_pawn_structure));
}

void pawn_init() {
  pawn_parameter();

  for (int& bonus : pawn_rank_bonus) bonus = 0;
  pawn_rank_bonus[rank_4] = rank_bonus_4;
  pawn_rank_bonus[rank_5] = rank_bonus_5;
  pawn_rank_bonus[rank_6] = rank_bonus_6;
  pawn_rank_bonus[rank_7] = rank_bonus_7;

  cache_reset_all(&pawn_tables);
}

void pawn_alloc() { cache_alloc_threads(&pawn_tables, option_get_threads(), pawn_table_size); }

void pawn_clear(int thread) { cache_clear(&pawn_tables[thread]); }

void pawn_clear_all() { cache_clear_all(&pawn_tables); }

namespace {

// Square sets of one side's pawns seen from that side: White's as they are,
// Black's with the ranks reversed (a byte swap), so that "ahead" is always
// towards higher squares and one set of rules serves both.
bitboard_t pawns_seen_by(const board_t* board, int colour, int me) {
  const bitboard_t pawns = board_men(board, type_pawn, colour);
  return me == white ? pawns : __builtin_bswap64(pawns);
}

// Every square of the set and every square above it on its file (north),
// or below it (south).
bitboard_t fill_north(bitboard_t set) {
  set |= set << 8, set |= set << 16, set |= set << 32;
  return set;
}
bitboard_t fill_south(bitboard_t set) {
  set |= set >> 8, set |= set >> 16, set |= set >> 32;
  return set;
}
// The squares beside the members on their ranks.
bitboard_t beside(bitboard_t set) { return ((set & ~file_a_bb) >> 1) | ((set & ~file_h_bb) << 1); }

// Backward, for a pawn with neighbours but none level with it or behind:
// the square in front is unsafe to reach (an enemy pawn guards or blocks
// it), or the neighbours are too far ahead to catch up with it.
bool backward_ahead(int adj, int both, int opp_adj, int r) {
  if ((adj & rank_bits_next1[r]) != 0) {
    return (both & rank_bits_next1[r]) != 0 || (opp_adj & rank_bits_next2[r]) != 0;
  }
  if (r == rank_2 && (adj & rank_bit[r + 2]) != 0) {
    // A double step would reach the neighbour's level.
    return (both & rank_bits_next2[r]) != 0 || (opp_adj & rank_bits_next3[r]) != 0;
  }
  return true;
}

// An open pawn with enemy neighbours ahead is a candidate passer when it has
// enough helpers to force a passer through them.
bool candidate_passer(int own_left, int own_right, int opp_left, int opp_right, int r) {
  const int helpers =
      mask_count[own_left & rank_bits_upto[r]] + mask_count[own_right & rank_bits_upto[r]];
  const int guards =
      mask_count[opp_left & rank_bits_above[r]] + mask_count[opp_right & rank_bits_above[r]];
  const int supporters =
      mask_count[own_left & rank_bit[r - 1]] + mask_count[own_right & rank_bit[r - 1]];
  const int attackers =
      mask_count[opp_left & rank_bit[r + 1]] + mask_count[opp_right & rank_bit[r + 1]];
  return helpers - guards >= 0 && supporters - attackers >= 0;
}

}  // namespace

// The structure terms by square sets, one side at a time, as seen from that
// side: doubled, isolated, open and passed pawns are sets; backward pawns
// and candidates, rare, go through their rules pawn by pawn. Plain form, the
// test oracle: plain_pawn_info in tests/eval/pawn_test.cpp, each rule for
// each pawn of the list (Pawn.SquareSetsMatchThePlainRules).
void pawn_comp_info(pawn_entry_t* info, const board_t* board) {
  int opening[2] = {0, 0};
  int endgame[2] = {0, 0};
  int file_bits[2] = {0, 0};

  memset(info, 0, sizeof(*info));

  for (int me = white; me <= black; me++) {
    const int opp = colour_opp(me);
    const int* own_ranks = board->pawn_ranks[me];
    const int* opp_ranks = board->pawn_ranks[opp];
    // The files with a pawn of the side (bit k = file index 4 + k): the
    // ranks of its set folded onto one.
    bitboard_t files = board_men(board, type_pawn, me);
    files |= files >> 32, files |= files >> 16, files |= files >> 8;
    file_bits[me] = static_cast<int>(files & 0xFF);
    // A pawn on the side's second rank, the opponent's seventh: one test of the set.
    if ((board_men(board, type_pawn, me) & seventh_rank_bb[opp]) != 0)
      info->flags[me] |= pawn_flag_second_rank;

    const bitboard_t own = pawns_seen_by(board, me, me);
    if (own == 0) continue;
    const bitboard_t enemy = pawns_seen_by(board, opp, me);
    const bitboard_t own_files = fill_north(fill_south(own));
    // An own pawn behind on the file; no own pawn on a neighbouring file; no
    // pawn at all ahead on the file; and, for a passer, no enemy pawn ahead
    // on a neighbouring file either.
    const bitboard_t doubled = own & fill_north(own << 8);
    const bitboard_t isolated = own & ~beside(own_files);
    const bitboard_t open = own & ~fill_south((own | enemy) >> 8);
    const bitboard_t passed = open & ~fill_south(beside(enemy) >> 8);
    // Neighbours, but none level or behind: backward unless the rules below
    // find the pawn can catch up.
    const bitboard_t may_be_backward = own & ~isolated & ~fill_north(beside(own));

    const int doubled_count = bb_count(doubled);
    opening[me] -= doubled_count * doubled_opening;
    endgame[me] -= doubled_count * doubled_endgame;
    const int isolated_open = bb_count(isolated & open);
    const int isolated_closed = bb_count(isolated & ~open);
    opening[me] -= isolated_open * isolated_open_opening + isolated_closed * isolated_opening;
    endgame[me] -= (isolated_open + isolated_closed) * isolated_endgame;

    bitboard_t passed_files = passed;
    passed_files |= passed_files >> 32, passed_files |= passed_files >> 16,
        passed_files |= passed_files >> 8;
    info->passed_files[me] = static_cast<uint8_t>(passed_files & 0xFF);

    for (bitboard_t set = may_be_backward | (open & ~passed); set != 0;
         set = bb_without_lowest(set)) {
      const int sq64 = bb_lowest(set);
      const int f = file_a + sq64 % 8;
      const int r = rank_1 + sq64 / 8;  // the side's own rank
      const int own_left = own_ranks[f - 1], own_right = own_ranks[f + 1];
      const int opp_left = rank_bits_reverse[opp_ranks[f - 1]];
      const int opp_right = rank_bits_reverse[opp_ranks[f + 1]];
      const bool is_open = bb_has_sq64(open, sq64);
      if (bb_has_sq64(may_be_backward, sq64) &&
          backward_ahead(own_left | own_right, own_ranks[f] | rank_bits_reverse[opp_ranks[f]],
                         opp_left | opp_right, r)) {
        opening[me] -= is_open ? backward_open_opening : backward_opening;
        endgame[me] -= backward_endgame;
      }
      if (is_open && !bb_has_sq64(passed, sq64) &&
          candidate_passer(own_left, own_right, opp_left, opp_right, r)) {
        const int bonus = pawn_rank_bonus[r];
        opening[me] += candidate_opening_min +
                       weight_apply_rounded(candidate_opening_max - candidate_opening_min, bonus);
        endgame[me] += candidate_endgame_min +
                       weight_apply_rounded(candidate_endgame_max - candidate_endgame_min, bonus);
      }
    }
  }

  info->opening =
      static_cast<int16_t>(weight_apply(opening[white] - opening[black], pawn_structure_weight));
  info->endgame =
      static_cast<int16_t>(weight_apply(endgame[white] - endgame[black], pawn_structure_weight));

  // A lone pawn file with no enemy neighbour ahead of its rearmost pawn:
  // the draw rules look at where that file promotes.
  for (int me = white; me <= black; me++) {
    const int bits = file_bits[me];
    if (bits == 0 || (bits & (bits - 1)) != 0) continue;
    int f = file_a;
    while ((bits & (1 << (f - file_a))) == 0) f++;
    const int opp = colour_opp(me);
    const int m = board->pawn_ranks[me][f];
    const int rear = mask_first_rank[m];
    const int opp_adj = rank_bits_reverse[board->pawn_ranks[opp][f - 1]] |
                        rank_bits_reverse[board->pawn_ranks[opp][f + 1]];
    if ((opp_adj & rank_bits_above[rear]) != 0) continue;
    info->single_file[me] = static_cast<uint8_t>(mask_last_rank[m] * 16 + f);
  }
}
