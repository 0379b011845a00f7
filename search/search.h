// One search from "go" to "bestmove": the search limits, iterative deepening,
// time control, reporting, and the helper threads that search beside the
// main thread.
#pragma once

#include <atomic>

#include "board/board.h"
#include "board/list.h"

constexpr int thread_max = 16;

struct search_limits_t {
  board_t board;
  list_t root_moves;
  std::atomic<bool> infinite;  // cleared by "ponderhit" while the search runs
  bool depth_is_limited;
  int depth_limit;
  int multipv;
  std::atomic<bool> threads_exit;
  bool time_is_limited;
  double time_limit_1;  // soft limit, seconds
  double time_limit_2;  // hard limit, seconds
};

extern search_limits_t search_limits;

void search_clear();
void search();
void search_update_current(int thread_id);
void send_best_move();

// Thread control seen from the command loop.
int number_threads();
void search_stop_all();  // sets the stop flag of every thread in use
void start_suspend_threads();
void resume_threads();
