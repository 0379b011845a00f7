// Builds the static tables that boards and make/unmake read, once per test
// process, in the start-up order.
#pragma once

#include "board/attack.h"
#include "board/fen.h"
#include "board/hash.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "board/vector.h"
#include "eval/pst.h"
#include "eval/value.h"

inline void init_board_tables() {
  static bool done = false;
  if (done) return;
  done = true;
  square_init();
  piece_init();
  value_init();
  vector_init();
  attack_init();
  move_do_init();
  hash_init();
  pst_init();
}
