// Builds the static tables that boards and make/unmake read, once per test
// process, through the engine's own start-up order.
#pragma once

#include "board/fen.h"
#include "board/move_do.h"
#include "eval/pst.h"
#include "frontend/protocol.h"

inline void init_board_tables() {
  static bool done = false;
  if (done) return;
  done = true;
  tables_init();
  pst_init();
}
