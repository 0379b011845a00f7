// Pawn structure table: everything that depends on the pawns alone (doubled,
// isolated and backward pawns, candidate passers, which files hold passed
// pawns, and a few facts for the draw rules), computed once per pawn
// configuration and cached in a per-thread table (eval/cache.h) probed with
// the board's pawn_key. The module also owns small bit tables over ranks: a rank
// mask has bit k set for a pawn on relative rank index 4 + k (rank index 4 is
// the side's own first rank, 11 its promotion rank).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/cache.h"

// Indexed by rank index (entries outside 4..11 are 0).
extern int rank_bit[16];
extern int rank_bits_below[16];
extern int rank_bits_upto[16];
extern int rank_bits_above[16];
extern int rank_bits_from[16];
extern int rank_bits_next1[16];
extern int rank_bits_next2[16];
extern int rank_bits_next3[16];

// Indexed by an 8-bit rank mask.
extern int mask_first_rank[256];  // lowest pawn's rank index, 11 for no pawn
extern int mask_last_rank[256];   // highest pawn's rank index, 4 for no pawn
extern int mask_count[256];
extern int rank_bits_reverse[256];  // the mask seen from the other side

// Progression of passer bonuses by relative rank index, in 1/256 units.
extern int pawn_rank_bonus[16];

extern int pawn_structure_weight;  // "Pawn Structure", 1/256 units

constexpr int pawn_flag_second_rank = 1;  // flags[colour]: a pawn on its second rank

struct pawn_entry_t {
  uint32_t lock;    // upper half of the pawn key; 0 in an unused slot
  int16_t opening;  // structure score, White minus Black, weighted
  int16_t endgame;
  uint8_t flags[2];
  uint8_t passed_files[2];  // bit k = passed pawn on file index 4 + k
  // All the side's pawns on one file with no enemy neighbour ahead of the
  // rearmost: most advanced pawn's relative rank index * 16 + file index.
  uint8_t single_file[2];
  uint8_t spare[2];
};
static_assert(sizeof(pawn_entry_t) == 16);

using pawn_table_t = cache_table_t<pawn_entry_t>;

constexpr int pawn_table_size = 8192;

extern cache_threads_t<pawn_entry_t> pawn_tables;

void pawn_init_bit();
void pawn_parameter();
void pawn_init();   // pawn_parameter, rank bonuses, every thread's table empty
void pawn_alloc();  // one table for each thread of "Number of Threads"
void pawn_clear(int thread);
// Every thread's table emptied: its entries carry the "Pawn Structure" weight.
void pawn_clear_all();
void pawn_comp_info(pawn_entry_t* info, const board_t* board);

// Cached lookup: the slot of the key is used on a lock match, otherwise
// recomputed and replaced.
inline void pawn_get_info(pawn_entry_t* info, const board_t* board, int thread) {
  cache_get<pawn_entry_t, pawn_comp_info>(pawn_tables[thread], board->pawn_key, info, board);
}
