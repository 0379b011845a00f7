#include "search/search_state.h"

#include <cstdarg>
#include <cstdio>

#include "eval/value.h"
#include "frontend/option.h"
#include "frontend/util.h"
#include "search/display.h"
#include "search/trans.h"

search_limits_t search_limits;
thread_state_t* thread_state = nullptr;
thread_control_t* thread_control = nullptr;
root_state_t* root_state = nullptr;
search_result_t (*search_result)[multipv_max] = nullptr;
int thread_slots = 0;
std::mutex report_lock;
int threads_in_search = 1;
search_input_hook_t search_input_hook = nullptr;

// Time-control constants of the periodic check and the reports.
constexpr double stat_interval = 1.0;   // seconds between statistics pairs
constexpr double currmove_delay = 1.0;  // currmove lines only after this
constexpr int value_drop_margin = 50;   // a best value this far below the last one drops
// A stop or a hard limit that comes during the first pass waits for that
// pass, which gives every root move its first value, but at most this many
// seconds; then the search ends at the next check with what it has. (A
// queen-dense position can make the first pass's quiescence search run
// for minutes.)
constexpr double first_pass_grace = 0.1;

// Seconds into the search at which the main thread first saw a stop or a
// hard limit during the first pass; negative before. Main thread only.
static double hard_stop_seen = -1.0;

// A ponderhit came, when display.blocks_sent was blocks_at_ponderhit.
// Written under report_lock.
static bool ponderhit_seen = false;
static int blocks_at_ponderhit = 0;

void search_report(const char* format, ...) {
  if (!send_enabled()) return;
  std::lock_guard<std::mutex> lock(report_lock);
  va_list args;
  va_start(args, format);
  send_formatted(format, args);
  va_end(args);
}

uint64_t search_node_sum() {
  uint64_t sum = 0;
  for (int i = 0; i < threads_in_search; i++)
    sum += thread_state[i].node_count.load(std::memory_order_relaxed);
  return sum;
}

uint64_t search_tbhits_sum() {
  uint64_t sum = 0;
  for (int i = 0; i < threads_in_search; i++)
    sum += thread_state[i].tb_hits.load(std::memory_order_relaxed);
  return sum;
}

bool search_node_limit_reached() {
  return search_limits.nodes_are_limited && search_node_sum() >= search_limits.node_limit;
}

static void move_text(move_t move, char* buffer, int size) {
  // The protocol's null move: what "bestmove" says when there is no legal move.
  if (move == no_move) {
    snprintf(buffer, size, "0000");
  } else if (!move_to_string(move, &search_limits.board, buffer, size)) {
    buffer[0] = '\0';
  }
}

namespace {

// `records` (of `old_count`) replaced by an array of `count`: the old
// records first, fresh ones after.
template <typename record_t>
void grow(record_t*& records, int old_count, int count) {
  record_t* grown = new record_t[count]();
  for (int i = 0; i < old_count; i++) grown[i] = records[i];
  delete[] records;
  records = grown;
}

}  // namespace

void search_state_reserve(int slots) {
  if (slots <= thread_slots) return;
  grow(thread_state, thread_slots, slots);
  grow(thread_control, thread_slots, slots);
  grow(root_state, thread_slots, slots);
  using results_t = search_result_t[multipv_max];
  results_t* grown = new results_t[slots]();
  for (int i = 0; i < thread_slots; i++) {
    for (int k = 0; k < multipv_max; k++) grown[i][k] = search_result[i][k];
  }
  delete[] search_result;
  search_result = grown;
  thread_slots = slots;
}

void search_clear() {
  hard_stop_seen = -1.0;
  {
    std::lock_guard<std::mutex> lock(report_lock);
    ponderhit_seen = false;
  }
  search_limits.infinite = false;
  search_limits.depth_is_limited = false;
  search_limits.depth_limit = 0;
  search_limits.time_is_limited = false;
  search_limits.time_limit_1 = 0.0;
  search_limits.time_limit_2 = 0.0;
  search_limits.nodes_are_limited = false;
  search_limits.node_limit = 0;
  search_limits.search_moves.size = 0;
  search_limits.table_moves.size = 0;

  // Every slot, not only those of the current thread count: "stop" may have
  // flagged any of them, and a slot left out of this search must not bring
  // an old result into the choice of the next one.
  // The fresh records are static, so that the large ones (a thread's board)
  // are not built on the stack at every search.
  static const thread_control_t fresh_control{};
  static const thread_state_t fresh_state{};
  static const root_state_t fresh_root{};
  static const search_result_t fresh_result{};
  for (int t = 0; t < thread_slots; t++) {
    thread_control[t] = fresh_control;
    thread_state[t] = fresh_state;
    root_state[t] = fresh_root;
    for (search_result_t& result : search_result[t]) result = fresh_result;
  }
}

static bool main_must_stop() {
  const thread_control_t& control = thread_control[0];
  return control.can_stop &&
         (control.stop || (root_state[0].limit_reached && !search_limits.infinite));
}

// Called on the main thread while something that must end the search is in
// force (a stop, the hard time limit): whether the search may end now. After
// the first pass it may at once; during the first pass once first_pass_grace
// has passed since this was first seen.
static bool hard_stop_due(double time) {
  if (thread_control[0].can_stop) return true;
  if (hard_stop_seen < 0.0) hard_stop_seen = time;
  return time >= hard_stop_seen + first_pass_grace;
}

void search_check(int thread) {
  if (thread != 0) {
    if (thread_control[thread].stop) throw search_abandoned{};
    // A helper stops itself at the node limit, without waiting for the
    // main thread's next poll, so that all threads together stay near it.
    if (search_node_limit_reached() && !search_limits.infinite) throw search_abandoned{};
    return;
  }

  search_send_stat(0);
  if (search_input_hook != nullptr) search_input_hook();

  root_state_t& root = root_state[0];
  if (search_limits.depth_is_limited && root.depth > search_limits.depth_limit) {
    root.limit_reached = true;
  }
  double time = thread_state[0].time;
  bool hard_limit = false;
  if (search_limits.time_is_limited) {
    if (time >= search_limits.time_limit_2) {
      root.limit_reached = true;
      hard_limit = !search_limits.infinite;
    }
    if (time >= search_limits.time_limit_1 && !root.value_dropped && !root.value_dropped_before &&
        root.current_move_index == 0) {
      root.limit_reached = true;
    }
  }
  if (search_node_limit_reached()) {
    root.limit_reached = true;
    hard_limit = hard_limit || !search_limits.infinite;
  }

  if (main_must_stop()) throw search_abandoned{};
  if ((thread_control[0].stop || hard_limit) && hard_stop_due(time)) throw search_abandoned{};
}

// The statistics pair, on the main thread's clock: time, nodes, speed,
// table hits and processor load of the search so far, then the table's fill.
static void send_statistics() {
  const thread_state_t& state = thread_state[0];
  const uint64_t nodes = search_node_sum();
  search_report("info time %.0f nodes %llu nps %.0f tbhits %llu cpuload %.0f", state.time * 1000.0,
                static_cast<unsigned long long>(nodes), nodes_per_second(nodes, state.time),
                static_cast<unsigned long long>(search_tbhits_sum()), state.cpu_usage * 1000.0);
  search_report("info hashfull %.0f", trans_hashfull(&transposition_table));
}

void search_send_stat(int thread) {
  search_update_current(thread);
  if (thread != 0) return;
  thread_state_t& state = thread_state[0];
  thread_control_t& control = thread_control[0];
  if (state.time < control.last_stat_time + stat_interval) return;
  control.last_stat_time = state.time;
  send_statistics();
}

void search_update_current(int thread) {
  thread_state_t& state = thread_state[thread];
  double time = my_timer_elapsed_real(&state.timer);
  if (time < 0.0) time = 0.0;
  state.time = time;
  state.cpu_usage = my_timer_cpu_usage(&state.timer);
}

void search_update_root(int thread) {
  if (thread != 0) return;
  search_update_current(0);
  if (thread_state[0].time < currmove_delay) return;
  const root_state_t& root = root_state[0];
  char text[16];
  move_text(root.current_move, text, sizeof text);
  search_report("info currmove %s currmovenumber %d", text, root.current_move_index + 1);
}

// At a root ranked by the tables, a root move's value is the tables' score
// for it, whatever the search below saw (at depth 1 nothing, deeper the
// bitbase probes, which know nothing of the halfmove clock): a known win, a
// loss, 0 for a draw. Only a mate the search has found for the side the
// tables give the win keeps its distance.
static void take_table_score(search_result_t* result) {
  const list_t& table = search_limits.table_moves;
  for (int i = 0; i < table.size; i++) {
    if (table.moves[i] != result->move) continue;
    int score = table.values[i];
    bool mate_found = value_is_mate(result->value) && !value_is_mate(score) &&
                      score != value_draw && (result->value > 0) == (score > 0);
    if (!mate_found) {
      result->value = score;
      result->bound = bound_exact;
    }
    return;
  }
}

void search_update_best(int thread) {
  search_update_current(thread);
  int k = thread_state[thread].multipv;
  search_result_t& result = search_result[thread][k];
  take_table_score(&result);
  // A helper's later MultiPV lines only fill the table: the main thread's
  // own passes give the lines shown after line 1.
  if (thread != 0 && k > 0) return;

  std::lock_guard<std::mutex> lock(report_lock);

  // First lines of all threads compete for line 1: the deepest wins, then
  // the best. A later line (main thread, MultiPV) is always shown: it is
  // this iteration's result for that line. The first iteration prints once
  // its last line has a result, when every line has one.
  // The nodes shown are those of all threads together, as in the summary
  // lines: a thread's own count would make the figure jump back whenever
  // line 1 passes from one thread to another.
  const thread_state_t& state = thread_state[thread];
  bool shown = display_record(result, &search_limits.board, k, thread, state.max_depth, state.time,
                              search_node_sum(), search_tbhits_sum()) ||
               k > 0;
  if (shown && (result.depth > 1 || (result.depth == 1 && k == search_limits.multipv))) {
    display_send(search_limits.multipv + 1);
  } else if (shown || search_limits.multipv > 0) {
    display.unsent = true;
  }

  // A drop of the value buys time. Every line of the main thread counts,
  // later MultiPV lines too: such a line below the last best value keeps
  // the soft limit from ending the next pass of the first line early.
  if (thread == 0 && result.depth > 1) {
    root_state_t& root = root_state[0];
    if (result.value > root.last_value - value_drop_margin) {
      root.value_dropped = false;
    } else {
      root.value_dropped = true;
      root.easy_move = false;
      root.limit_reached = false;
    }
  }
}

void search_ponderhit() {
  search_limits.infinite = false;
  std::lock_guard<std::mutex> lock(report_lock);
  ponderhit_seen = true;
  blocks_at_ponderhit = display.blocks_sent;
}

void send_best_move() {
  {
    std::lock_guard<std::mutex> lock(report_lock);
    if (ponderhit_seen && display.blocks_sent == blocks_at_ponderhit) {
      display_send(search_limits.multipv + 1);
    }
    ponderhit_seen = false;
  }
  send_statistics();

  int chosen = 0;
  for (int t = 1; t < threads_in_search; t++) {
    const search_result_t& best = search_result[chosen][0];
    const search_result_t& candidate = search_result[t][0];
    if (candidate.depth > best.depth ||
        (candidate.depth == best.depth && candidate.value > best.value)) {
      chosen = t;
    }
  }

  const search_result_t& result = search_result[chosen][0];
  move_t move = result.move;
  char move_string[16];
  move_text(move, move_string, sizeof move_string);
  move_t ponder = result.pv[0] == move && move != no_move ? result.pv[1] : no_move;
  if (ponder != no_move && ponder != null_move) {
    char ponder_string[16];
    move_text(ponder, ponder_string, sizeof ponder_string);
    search_report("bestmove %s ponder %s", move_string, ponder_string);
  } else {
    search_report("bestmove %s", move_string);
  }
}

void search_stop_all() {
  for (int t = 0; t < thread_slots; t++) thread_control[t].stop = true;
}

int number_threads() { return option_get_threads(); }
