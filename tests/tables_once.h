// Every table that boards, make/unmake (the piece-square sums), move
// ordering and the evaluation read, built once per test process through the
// engine's own start-up and set-up steps, with every option at its default
// (pawn and material tables for the default "Number of Threads").
#pragma once

#include "frontend/startup.h"

inline void init_tables_once() {
  static const bool done = [] {
    startup_options();
    startup_tables();
    init_eval();
    return true;
  }();
  (void)done;
}
