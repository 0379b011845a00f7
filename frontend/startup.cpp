/*
 * Sequences the other modules' initialisers and keeps no state here: the results land in those
 * modules and in the globals transposition_table and search_limits. startup() prepares what needs
 * no option value, init_engine() then allocates what the options size, and reread_parameters()
 * refreshes weights once both have run.
 */
#include "frontend/startup.h"

#include "board/attack.h"
#include "board/hash.h"
#include "board/piece.h"
#include "board/square.h"
#include "board/vector.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/pst.h"
#include "eval/value.h"
#include "frontend/option.h"
#include "frontend/util.h"
#include "knowledge/book.h"
#include "search/search.h"
#include "search/trans.h"

void startup_utilities() {
  util_init();
  my_random_init();
}

void startup_options() { option_init(); }

void startup_tables() {
  square_init();
  piece_init();
  pawn_init_bit();
  value_init();
  vector_init();
  attack_init();
  hash_init();
  trans_init(&transposition_table);
  book_init();
  search_reserve_threads(1);
}

void startup() {
  startup_utilities();
  startup_options();
  startup_tables();
}

void init_book() { book_parameter(); }

void init_trans() { trans_alloc(&transposition_table); }

void init_eval() {
  pawn_init();
  pawn_alloc();
  material_init();
  material_alloc();
  pst_init();
  eval_init();
  eval_alloc();
}

void init_threads() {
  // Cleared before the helpers start, so that a new thread cannot see an exit request left from
  // before.
  search_limits.threads_exit = false;
  start_suspend_threads();
}

void init_engine() {
  init_book();
  init_trans();
  init_eval();
  init_threads();
}

// Repeats no allocation step and starts no thread.
void reread_parameters() {
  pawn_parameter();
  material_parameter();
  book_parameter();
  pst_init();
  eval_parameter();
  // The caches' entries were worked out under the old options.
  pawn_clear_all();
  material_clear_all();
  eval_clear_all();
}
