#include "search/search.h"

// Placeholder until the real search lands: no search runs.
search_limits_t search_limits;
thread_state_t thread_state[thread_max];
thread_control_t thread_control[thread_max];
root_state_t root_state[thread_max];
search_result_t search_result[thread_max][multipv_max];
display_line_t display_table[multipv_max];
std::mutex report_lock;

void search_clear() {
  search_limits.infinite = false;
  search_limits.depth_is_limited = false;
  search_limits.depth_limit = 0;
  search_limits.time_is_limited = false;
  search_limits.time_limit_1 = 0.0;
  search_limits.time_limit_2 = 0.0;
}
void search() {}
void search_smp(int) {}
void search_check(int) {}
void search_send_stat(int) {}
void search_update_current(int) {}
void search_update_root(int) {}
void search_update_best(int) {}
void send_best_move() {}
int number_threads() { return 1; }
void search_stop_all() {}
void start_suspend_threads() {}
void resume_threads() {}
void search_thread(int) {}
