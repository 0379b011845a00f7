// Positional evaluation: the static score of a position in centipawns for
// the side to move. Every term is an (opening, endgame) pair, White minus
// Black: material (material table), piece-square sums (kept in the board),
// pawn structure (pawn table), the move right, fixed patterns, piece
// activity, king safety and passed pawns. The pair is blended by the game
// phase, scaled by each side's winning chances (material table and draw
// knowledge) and clamped to +-value_eval_inf. A lazy exit skips the costly
// terms when the score is far outside the caller's window.
#pragma once

#include "board/board.h"
#include "eval/cache.h"
#include "eval/material.h"
#include "eval/pawn.h"

// Parameters read from the options by eval_parameter.
extern int piece_activity_weight;    // "Piece Activity", 1/256 units
extern int king_safety_weight;       // "King Safety"
extern int passed_pawn_weight;       // "Passed Pawns"
extern bool lazy_eval_enabled;       // "Vesk Lazy Eval"
extern int lazy_eval_margin;         // "Vesk Lazy Eval Margin", centipawns
extern bool castle_pattern_enabled;  // "Vesk King Safety"

// Built by eval_init: 1 where a piece of the colour may move to (an empty
// square or an enemy man), 0 for its own men and the edge; and the weight of
// each piece attacking the enemy king's zone. The terms count the same with
// square sets (a square outside the own men counts 1); these tables state the
// rules square by square, as the tests read them.
extern int mobility_target[2][256];
extern int king_attack_weight[256];

// Each term, White minus Black, at full window and without the lazy exit.
// Filled only for the report mode; the search never asks for it.
struct eval_breakdown_t {
  int material[2];  // [score_opening], [score_endgame]
  int pst[2];
  int pawns[2];
  int move_right[2];
  int patterns[2];
  int pieces[2];
  int king[2];
  int passers[2];
  int phase;
  int mul[2];   // after the draw rules and the opposite-bishop halving
  bool drawn;   // both sides cannot win: the score is 0 before any term
  int blended;  // the phase blend of the sum, White's point of view, before scaling
  int score;    // what eval returns, side to move's point of view
};

// Per-thread cache of evaluations (eval/cache.h), probed with the board's
// key. The lazy exit makes the answer depend on the window, so an entry
// keeps what any window's answer is made from: the lazy estimate (or
// eval_unknown where the exit cannot be taken) and the full evaluation
// (eval_unknown until a window asked for it). The entries depend on the
// evaluation's options: eval_clear_all empties them when those change.
constexpr int16_t eval_unknown = -32768;
constexpr int eval_cache_max = 32767;  // values kept in an entry's 16 bits
struct eval_entry_t {
  uint32_t lock;  // upper half of the key; 0 in an unused slot
  int16_t lazy;
  int16_t full;
};
static_assert(sizeof(eval_entry_t) == 8);
constexpr int eval_table_size = 16384;
extern cache_threads_t<eval_entry_t> eval_tables;

// Built for any x86-64 processor, the piece terms are still compiled for the
// instructions most processors have, and eval_piece takes the form that
// eval_init found this processor runs (the native build has one form, and
// does not read this). piece_form_counted counts mobility with the
// population-count instruction (nearly every processor since 2008; about a
// fiftieth of a search's instructions); piece_form_gathered also reads the
// bishops' and rooks' reach from the slider tables, where bitboard_init
// built them; piece_form_shifted counts by shifts and masks. Tests set each
// form the processor can run.
constexpr int piece_form_shifted = 0, piece_form_counted = 1, piece_form_gathered = 2;
extern int eval_piece_form;

void eval_parameter();
void eval_init();   // eval_parameter, then the mobility and king-attack tables
void eval_alloc();  // one table for each thread of "Number of Threads"
void eval_clear(int thread);
void eval_clear_all();  // every table made so far

// The static score for the side to move. Where the score is far outside
// the window [alpha, beta] (and the lazy exit is on), a cheaper estimate
// from the first terms. Answered from the thread's cache when it can be:
// the answer is eval_uncached's for the same board and window, always.
int eval(const board_t* board, int alpha, int beta, int thread);
// The same evaluation, worked out afresh: the test oracle of the cache.
int eval_uncached(const board_t* board, int alpha, int beta, int thread);

// The evaluation of eval with a full window, every term recorded.
int eval_breakdown(const board_t* board, int thread, eval_breakdown_t* breakdown);

// The terms: each adds its White-minus-Black pair to opening and endgame.
void eval_pattern(const board_t* board, int* opening, int* endgame);
void eval_piece(const board_t* board, const material_entry_t* mat_info,
                const pawn_entry_t* pawn_info, int* opening, int* endgame);
void eval_king(const board_t* board, const material_entry_t* mat_info, int* opening, int* endgame);
void eval_passer(const board_t* board, const pawn_entry_t* pawn_info, int* opening, int* endgame);
