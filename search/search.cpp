#include "search/search.h"

// Placeholder until the real search lands: no search runs.
search_limits_t search_limits;

void search_clear() {
  search_limits.infinite = false;
  search_limits.depth_is_limited = false;
  search_limits.depth_limit = 0;
  search_limits.time_is_limited = false;
  search_limits.time_limit_1 = 0.0;
  search_limits.time_limit_2 = 0.0;
}
void search() {}
void search_update_current(int) {}
void send_best_move() {}
int number_threads() { return 1; }
void search_stop_all() {}
void start_suspend_threads() {}
void resume_threads() {}
