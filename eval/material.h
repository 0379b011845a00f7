// Material table: everything that depends only on the piece counts (the
// material balance in opening and endgame terms, the game phase, each side's
// winning-chance scale, the endgame signature and a few flags), computed once
// per configuration and cached in a small per-thread table (eval/cache.h)
// probed with the board's material_key. Each search thread uses only its own
// table.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/cache.h"

// Endgame signatures (KxKy: White has king and x, Black king and y, nothing else).
constexpr int recog_none = 0;
constexpr int recog_kk = 1, recog_kbk = 2, recog_kkb = 3, recog_knk = 4, recog_kkn = 5;
constexpr int recog_kpk = 6, recog_kkp = 7, recog_kqkq = 8, recog_kqkp = 9, recog_kpkq = 10;
constexpr int recog_krkr = 11, recog_krkp = 12, recog_kpkr = 13, recog_kbkb = 14, recog_kbkp = 15;
constexpr int recog_kpkb = 16, recog_kbpk = 17, recog_kkbp = 18, recog_knkn = 19, recog_knkp = 20;
constexpr int recog_kpkn = 21, recog_knpk = 22, recog_kknp = 23, recog_krpkr = 24, recog_krkrp = 25;
constexpr int recog_kbpkb = 26, recog_kbkbp = 27;

// Winning-chance scale factors (mul), in sixteenths of the score.
constexpr int mul_full = 16;    // no reduction
constexpr int mul_drawish = 1;  // practically drawn
constexpr int mul_no_win = 0;   // this side cannot win

// The game phase runs from 0 (every piece on) to this (kings and pawns only).
constexpr int phase_endgame = 256;

// flags
constexpr int mat_flag_recog = 1;    // a draw recogniser knows this ending
constexpr int mat_flag_bishops = 2;  // one bishop each, no knight, rook or queen

// side_flags[colour]
constexpr int side_flag_pawns_bishops = 1;  // nothing but pawns and bishops, some pawns
constexpr int side_flag_single_bishop = 2;  // at most one bishop with pawns, opponent has pieces
constexpr int side_flag_knight_pawn = 4;    // exactly knight and pawn, opponent has pieces
constexpr int side_flag_king_danger = 8;    // opponent has a queen and another piece

struct material_entry_t {
  uint32_t lock;  // upper half of the material key; 0 in an unused slot
  uint8_t recog;
  uint8_t flags;
  uint8_t side_flags[2];
  uint8_t mul[2];   // winning-chance scale: mul_full .. mul_no_win
  int16_t phase;    // 0 all pieces on .. phase_endgame only kings and pawns
  int16_t opening;  // balance, White minus Black, weighted by "Material"
  int16_t endgame;
};
static_assert(sizeof(material_entry_t) == 16);

using material_table_t = cache_table_t<material_entry_t>;

constexpr int material_table_size = 1024;

extern cache_threads_t<material_entry_t> material_tables;

// Parameters read from the options by material_parameter.
extern int material_weight;
extern int opening_exchange_bonus;
extern int endgame_exchange_bonus;
extern bool general_stoichiometry;
extern bool special_stoichiometry;

void material_parameter();
void material_init();   // material_parameter, every thread's table empty
void material_alloc();  // one table for each thread of "Number of Threads"
void material_clear(int thread);
// Every thread's table emptied: its entries carry the material options' weights.
void material_clear_all();
void material_comp_info(material_entry_t* info, const board_t* board);

// Cached lookup: the slot of the key is used on a lock match, otherwise
// recomputed and replaced.
inline void material_get_info(material_entry_t* info, const board_t* board, int thread) {
  cache_get<material_entry_t, material_comp_info>(material_tables[thread], board->material_key,
                                                  info, board);
}
