#include "search/search.h"

#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "board/list.h"
#include "board/move_evasion.h"
#include "board/move_gen.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/value.h"
#include "frontend/option.h"
#include "frontend/protocol.h"
#include "knowledge/book.h"
#include "search/display.h"
#include "search/pv.h"
#include "search/search_full.h"
#include "search/sort.h"
#include "search/trans.h"

search_limits_t search_limits;
thread_state_t thread_state[thread_max];
thread_control_t thread_control[thread_max];
root_state_t root_state[thread_max];
search_result_t search_result[thread_max][multipv_max];
std::mutex report_lock;

bool search_interactive = true;

// Time control constants.
constexpr double stat_interval = 1.0;      // seconds between statistics pairs
constexpr double currmove_delay = 1.0;     // currmove lines only after this
constexpr int easy_move_margin = 150;      // lead of the best root move at depth 1
constexpr int value_drop_margin = 50;      // a best value this far below the last one drops
constexpr double easy_move_factor = 0.2;   // of the soft limit, with an easy move
constexpr double stable_factor = 0.6;      // of the soft limit, when the best move held
constexpr int single_reply_depth = 4;
// With a node limit every thread polls at least this often: about an eighth
// of the limit per thread, but not more often than every 64 nodes.
constexpr int node_check_share = 8;
constexpr int node_check_min = 64;
// A stop or a hard limit that comes during the first pass waits for that
// pass, which gives every root move its first value, but at most this many
// seconds; then the search ends at the next check with what it has. (A
// queen-dense position can make the first pass's quiescence search run
// for minutes.)
constexpr double first_pass_grace = 0.1;

// The helper threads. A helper waits on helper_wake until the search
// generation moves past the last one it saw (or threads_exit is set), so a
// wake-up issued before it parks is not lost; it reports the end of its
// search through `done` under the same mutex and notifies helpers_done.
static std::mutex helper_mutex;
static std::condition_variable helper_wake;
static std::condition_variable helpers_done;
static std::thread helper_threads[thread_max];
static uint64_t search_generation = 0;
static uint64_t helper_seen_generation[thread_max];
static int helpers_started = 0;  // helpers 1..helpers_started exist
// The largest thread count for which the per-thread tables were made and
// the helpers started (some may have failed to start).
static int threads_prepared = 1;
// Threads taking part in the current (or last) search, main thread included.
// Written by the main thread under helper_mutex, only between searches.
static int threads_in_search = 1;
// Seconds into the search at which the main thread first saw a stop or a
// hard limit during the first pass; negative before. Main thread only.
static double hard_stop_seen = -1.0;

static void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Protocol output of the search; the bench mode runs silently. The line is
// written under report_lock, so that it never falls inside a block of PV
// lines that a helper is printing. The caller must not hold the lock.
static void report(const char* format, ...) {
  if (!search_interactive) return;
  char buffer[4096];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(report_lock);
  send("%s", buffer);
}

static uint64_t node_sum() {
  uint64_t sum = 0;
  for (int i = 0; i < threads_in_search; i++) sum += thread_state[i].node_count.load(std::memory_order_relaxed);
  return sum;
}

static double speed_sum() {
  double sum = 0.0;
  for (int i = 0; i < threads_in_search; i++) sum += thread_state[i].speed.load(std::memory_order_relaxed);
  return sum;
}

// The node limit is hard: it ends the search wherever it is reached, like
// the hard time limit.
static bool node_limit_reached() {
  return search_limits.nodes_are_limited && node_sum() >= search_limits.node_limit;
}

static void move_text(move_t move, char* buffer, int size) {
  // The protocol's null move: what "bestmove" says when there is no legal move.
  if (move == no_move) {
    snprintf(buffer, size, "0000");
  } else if (!move_to_string(move, buffer, size)) {
    buffer[0] = '\0';
  }
}

static void result_clear(search_result_t* result) {
  result->move = no_move;
  result->value = 0;
  result->bound = 0;
  result->depth = 0;
  result->pv[0] = no_move;
}

void search_clear() {
  hard_stop_seen = -1.0;
  search_limits.infinite = false;
  search_limits.depth_is_limited = false;
  search_limits.depth_limit = 0;
  search_limits.time_is_limited = false;
  search_limits.time_limit_1 = 0.0;
  search_limits.time_limit_2 = 0.0;
  search_limits.nodes_are_limited = false;
  search_limits.node_limit = 0;
  search_limits.search_moves.size = 0;

  // Every slot, not only those of the current thread count: "stop" may have
  // flagged any of them, and a slot left out of this search must not bring
  // an old result into the choice of the next one.
  for (int t = 0; t < thread_max; t++) {
    thread_control_t& control = thread_control[t];
    control.can_stop = false;
    control.stop = false;
    control.done = false;
    control.check_count = check_interval;
    control.check_step = check_interval;
    control.last_stat_time = 0.0;

    for (int k = 0; k < multipv_max; k++) result_clear(&search_result[t][k]);

    thread_state_t& state = thread_state[t];
    state.max_depth = 0;
    state.node_count = 0;
    state.time = 0.0;
    state.speed = 0.0;
    state.cpu_usage = 0.0;

    root_state_t& root = root_state[t];
    root.depth = 0;
    root.current_move = no_move;
    root.current_move_index = 0;
    root.move_count = 0;
    root.last_value = 0;
    root.value_dropped = false;
    root.value_dropped_before = false;
    root.best_changed = false;
    root.easy_move = false;
    root.limit_reached = false;
  }
}

static void display_reset() {
  std::lock_guard<std::mutex> lock(report_lock);
  display_clear();
}

// A block whose last change was not printed (a first iteration cut short
// before its last line, a main-thread line that did not become line 1) is
// printed once the search has ended, so that the last block before bestmove
// shows the final lines.
static void display_flush() {
  std::lock_guard<std::mutex> lock(report_lock);
  if (display.unsent) display_send(search_limits.multipv + 1);
}

// Threads that can search now: the current "Number of Threads", but only
// slots whose helper was started (and whose per-thread tables exist).
static int usable_threads() {
  int wanted = number_threads();
  return wanted < helpers_started + 1 ? wanted : helpers_started + 1;
}

// "Number of Threads" raised since the helpers were started: the missing
// helpers and the pawn and material tables for them are made now, between
// two searches, when no thread uses the tables.
static void prepare_threads() {
  if (number_threads() <= threads_prepared) return;
  pawn_alloc();
  material_alloc();
  start_suspend_threads();
}

static void set_threads_in_search(int threads) {
  std::lock_guard<std::mutex> lock(helper_mutex);
  threads_in_search = threads;
}

static void stop_and_wait_helpers() {
  if (threads_in_search <= 1) return;
  for (int t = 1; t < threads_in_search; t++) thread_control[t].stop = true;
  std::unique_lock<std::mutex> lock(helper_mutex);
  helpers_done.wait(lock, [] {
    for (int t = 1; t < threads_in_search; t++) {
      if (!thread_control[t].done) return false;
    }
    return true;
  });
}

static bool root_move_allowed(move_t move) {
  const list_t& wanted = search_limits.search_moves;
  return wanted.size == 0 || list_contain(&wanted, move);
}

// "go searchmoves": only the listed moves are searched, in generation order.
static void restrict_root_moves() {
  if (search_limits.search_moves.size == 0) return;
  const list_t& legal = search_limits.root_moves;
  list_t kept;
  list_clear(&kept);
  for (int i = 0; i < legal.size; i++) {
    if (!root_move_allowed(legal.moves[i])) continue;
    kept.values[kept.size] = legal.values[i];
    list_add(&kept, legal.moves[i]);
  }
  if (kept.size > 0) list_copy(&search_limits.root_moves, &kept);
}

// Every thread polls every check_interval nodes; a node limit brings the
// polls closer, so that the search ends near the limit.
static void set_check_steps() {
  int step = check_interval;
  if (search_limits.nodes_are_limited) {
    uint64_t share = search_limits.node_limit / (node_check_share * threads_in_search);
    if (share < static_cast<uint64_t>(step)) {
      step = share < node_check_min ? node_check_min : static_cast<int>(share);
    }
  }
  for (int t = 0; t < threads_in_search; t++) {
    thread_control[t].check_step = step;
    thread_control[t].check_count = step;
  }
}

// A search that ended inside its first pass before any root move had a
// value (a stop or a hard limit, after the grace): the first move of the
// main thread's root order stands in, so that bestmove is a legal move.
static void result_fallback() {
  for (int t = 0; t < threads_in_search; t++) {
    if (search_result[t][0].move != no_move) return;
  }
  search_result_t& result = search_result[0][0];
  result.move = root_state[0].root_moves.moves[0];
  result.pv[0] = result.move;
  result.pv[1] = no_move;
}

void search() {
  display_reset();

  search_limits.multipv = option_get_multipv() - 1;
  for (int t = 0; t < thread_max; t++) thread_state[t].multipv = 0;
  // Until the helpers are woken, the main thread searches (or answers) alone.
  set_threads_in_search(1);

  if (option_get_bool("OwnBook") && !search_limits.infinite) {
    move_t move = book_move(&search_limits.board);
    if (move != no_move && root_move_allowed(move)) {
      // The book move is shown as a finished depth-1 search with a token
      // score, as line 1 alone whatever "MultiPV" says: the book has no
      // other lines to show.
      search_limits.multipv = 0;
      my_timer_reset(&thread_state[0].timer);
      my_timer_start(&thread_state[0].timer);
      search_result_t& result = search_result[0][0];
      result.move = move;
      result.value = 1;
      result.bound = bound_exact;
      result.depth = 1;
      result.pv[0] = move;
      result.pv[1] = no_move;
      search_update_best(0);
      return;
    }
  }

  gen_legal_moves(&search_limits.root_moves, &search_limits.board);
  int legal_count = search_limits.root_moves.size;
  // Mate or stalemate: nothing to search. The score of the position is all
  // there is to show; bestmove then says "0000".
  if (legal_count == 0) {
    search_limits.multipv = 0;
    my_timer_reset(&thread_state[0].timer);
    report("%s", board_is_mate(&search_limits.board) ? "info depth 0 score mate 0"
                                                     : "info depth 0 score cp 0");
    return;
  }
  restrict_root_moves();
  int move_count = search_limits.root_moves.size;
  if (move_count <= search_limits.multipv) search_limits.multipv = move_count - 1;
  // A forced move needs no deep search. A "searchmoves" list of one move is
  // not forced: it asks for that move's analysis.
  if (legal_count < 2) {
    search_limits.depth_is_limited = true;
    search_limits.depth_limit = single_reply_depth;
  }

  trans_set_date(&transposition_table, (transposition_table.date + 1) % trans_date_count);

  prepare_threads();
  set_threads_in_search(usable_threads());
  set_check_steps();
  resume_threads();
  search_smp(0);
  stop_and_wait_helpers();
  result_fallback();
  display_flush();
}

// A completed pass of the main thread lets its line count as searched in
// full: the block is printed when that changes it (with MultiPV 1 it never
// does), under the print rule of search_update_best.
static void report_pass_done(int k, int depth) {
  std::lock_guard<std::mutex> lock(report_lock);
  if (display_pass_done(k, depth, search_limits.multipv + 1) &&
      (depth > 1 || k == search_limits.multipv)) {
    display_send(search_limits.multipv + 1);
  }
}

static void main_iterations() {
  thread_state_t& state = thread_state[0];
  thread_control_t& control = thread_control[0];
  root_state_t& root = root_state[0];

  for (int depth = 1; depth <= depth_max; depth++) {
    state.multipv = 0;
    report("info depth %d", depth);

    for (int k = 0; k <= search_limits.multipv; k++) {
      state.multipv = k;
      state.depth = depth;
      root.value_dropped = false;
      root.best_changed = false;
      board_copy(&state.board, &search_limits.board);

      search_full_root(&root.root_moves, &state.board, depth,
                       depth == 1 ? search_type_first : search_type_normal, 0);
      report_pass_done(k, depth);

      search_update_current(0);
      if (k == search_limits.multipv) {
        report("info depth %d seldepth %d time %.0f nodes %llu nps %.0f", depth, state.max_depth,
               state.time * 1000.0, static_cast<unsigned long long>(node_sum()), speed_sum());
      }

      control.can_stop = true;

      if (depth == 1) {
        const list_t& list = root.root_moves;
        root.easy_move = list.size >= 2 && list.values[0] >= list.values[1] + easy_move_margin;
      } else {
        root.value_dropped_before = root.value_dropped;
        root.value_dropped = false;
      }

      root.last_value = search_result[0][0].value;

      double time = state.time;
      if (search_limits.depth_is_limited && k >= search_limits.multipv &&
          depth >= search_limits.depth_limit) {
        root.limit_reached = true;
      }
      if (node_limit_reached()) root.limit_reached = true;
      if (search_limits.time_is_limited) {
        double limit = search_limits.time_limit_1;
        if (time >= limit && !root.value_dropped_before) root.limit_reached = true;
        if (time >= limit * easy_move_factor && root.easy_move) root.limit_reached = true;
        if (time >= limit * stable_factor && !root.value_dropped_before && !root.best_changed) {
          root.limit_reached = true;
        }
      }

      if (control.can_stop &&
          (control.stop || (root.limit_reached && !search_limits.infinite))) {
        return;
      }
    }
  }
}

static void helper_iterations(int thread) {
  thread_state_t& state = thread_state[thread];
  for (int depth = 1; depth <= depth_max; depth++) {
    state.depth = depth;
    thread_control[thread].can_stop = true;
    board_copy(&state.board, &search_limits.board);
    search_full_root(&root_state[thread].root_moves, &state.board, depth,
                     depth == 1 ? search_type_first : search_type_normal, thread);
    search_update_current(thread);
  }
}

void search_smp(int thread) {
  thread_state_t& state = thread_state[thread];
  root_state_t& root = root_state[thread];
  try {
    list_copy(&root.root_moves, &search_limits.root_moves);
    board_copy(&state.board, &search_limits.board);
    my_timer_reset(&state.timer);
    my_timer_start(&state.timer);
    sort_reset(thread);
    search_full_init(&root.root_moves, &state.board, thread);
    if (thread == 0) {
      main_iterations();
    } else {
      helper_iterations(thread);
    }
  } catch (const search_abandoned&) {
    // The unfinished pass is lost; the recorded results stay.
  }
  search_update_current(thread);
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
    if (node_limit_reached() && !search_limits.infinite) throw search_abandoned{};
    return;
  }

  search_send_stat(0);
  if (search_interactive) event();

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
  if (node_limit_reached()) {
    root.limit_reached = true;
    hard_limit = hard_limit || !search_limits.infinite;
  }

  if (main_must_stop()) throw search_abandoned{};
  if ((thread_control[0].stop || hard_limit) && hard_stop_due(time)) throw search_abandoned{};
}

void search_send_stat(int thread) {
  search_update_current(thread);
  if (thread != 0) return;
  thread_state_t& state = thread_state[0];
  thread_control_t& control = thread_control[0];
  if (state.time < control.last_stat_time + stat_interval) return;
  control.last_stat_time = state.time;
  report("info time %.0f nodes %llu nps %.0f cpuload %.0f", state.time * 1000.0,
         static_cast<unsigned long long>(node_sum()), speed_sum(), state.cpu_usage * 1000.0);
  report("info hashfull %.0f", trans_hashfull(&transposition_table));
}

void search_update_current(int thread) {
  thread_state_t& state = thread_state[thread];
  double time = my_timer_elapsed_real(&state.timer);
  if (time < 0.0) time = 0.0;
  state.time = time;
  state.speed = time >= 1.0 ? static_cast<double>(state.node_count) / time : 0.0;
  state.cpu_usage = my_timer_cpu_usage(&state.timer);
}

void search_update_root(int thread) {
  if (thread != 0) return;
  search_update_current(0);
  if (thread_state[0].time < currmove_delay) return;
  const root_state_t& root = root_state[0];
  char text[16];
  move_text(root.current_move, text, sizeof text);
  report("info currmove %s currmovenumber %d", text, root.current_move_index + 1);
}

void search_update_best(int thread) {
  search_update_current(thread);
  int k = thread_state[thread].multipv;
  const search_result_t& result = search_result[thread][k];

  std::lock_guard<std::mutex> lock(report_lock);

  // First lines of all threads compete for line 1: the deepest wins, then
  // the best. A later line (main thread, MultiPV) is always shown: it is
  // this iteration's result for that line. The first iteration prints once
  // its last line has a result, when every line has one.
  bool shown = display_record(result, k, thread) || k > 0;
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

void send_best_move() {
  const thread_state_t& main_state = thread_state[0];
  report("info time %.0f nodes %llu nps %.0f cpuload %.0f", main_state.time * 1000.0,
         static_cast<unsigned long long>(node_sum()), speed_sum(), main_state.cpu_usage * 1000.0);
  report("info hashfull %.0f", trans_hashfull(&transposition_table));

  int chosen = 0;
  for (int t = 1; t < threads_in_search; t++) {
    const search_result_t& best = search_result[chosen][0];
    const search_result_t& candidate = search_result[t][0];
    if (candidate.depth > best.depth || (candidate.depth == best.depth && candidate.value > best.value)) {
      chosen = t;
    }
  }

  const search_result_t& result = search_result[chosen][0];
  move_t move = static_cast<move_t>(result.move);
  char move_string[16];
  move_text(move, move_string, sizeof move_string);
  move_t ponder = result.pv[0] == move && move != no_move ? result.pv[1] : no_move;
  if (ponder != no_move && ponder != null_move) {
    char ponder_string[16];
    move_text(ponder, ponder_string, sizeof ponder_string);
    report("bestmove %s ponder %s", move_string, ponder_string);
  } else {
    report("bestmove %s", move_string);
  }
}

int number_threads() { return option_get_threads(); }

void search_stop_all() {
  for (thread_control_t& control : thread_control) control.stop = true;
}

// Ends the helpers when the process ends ("quit", end of input, a fatal
// error): a std::thread still running at exit would abort the process.
static void end_helpers() {
  search_limits.threads_exit = true;
  search_stop_all();
  {
    std::lock_guard<std::mutex> lock(helper_mutex);
    search_generation++;
  }
  helper_wake.notify_all();
  for (int t = 1; t <= helpers_started; t++) {
    std::thread& helper = helper_threads[t];
    if (!helper.joinable()) continue;
    if (helper.get_id() == std::this_thread::get_id()) {
      helper.detach();  // a helper that called exit itself
    } else {
      helper.join();
    }
  }
}

void start_suspend_threads() {
  int wanted = number_threads();
  if (wanted > threads_prepared) threads_prepared = wanted;
  static bool end_registered = false;
  if (!end_registered && wanted > 1) {
    atexit(end_helpers);
    end_registered = true;
  }
  for (int t = helpers_started + 1; t < wanted; t++) {
    {
      std::lock_guard<std::mutex> lock(helper_mutex);
      helper_seen_generation[t] = search_generation;
    }
    try {
      helper_threads[t] = std::thread(search_thread, t);
    } catch (const std::system_error&) {
      break;  // searches use the helpers that did start
    }
    helpers_started = t;
  }
}

void resume_threads() {
  {
    std::lock_guard<std::mutex> lock(helper_mutex);
    search_generation++;
  }
  helper_wake.notify_all();
}

void search_thread(int thread) {
  std::unique_lock<std::mutex> lock(helper_mutex);
  for (;;) {
    helper_wake.wait(lock, [thread] {
      return search_limits.threads_exit || search_generation != helper_seen_generation[thread];
    });
    if (search_limits.threads_exit) return;
    helper_seen_generation[thread] = search_generation;
    if (thread >= threads_in_search) continue;  // not taking part in this search

    lock.unlock();
    search_smp(thread);
    lock.lock();
    thread_control[thread].done = true;
    helpers_done.notify_all();
  }
}
