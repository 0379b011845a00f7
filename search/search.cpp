#include "search/search.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include "board/list.h"
#include "board/move_evasion.h"
#include "board/move_legal.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/wdl.h"
#include "frontend/option.h"
#include "frontend/util.h"
#include "knowledge/book.h"
#include "knowledge/probe.h"
#include "search/display.h"
#include "search/search_full.h"
#include "search/search_state.h"
#include "search/sort.h"
#include "search/strength.h"
#include "search/trans.h"

// Iteration and time-control constants.
constexpr int easy_move_margin = 150;     // lead of the best root move at depth 1
constexpr double easy_move_factor = 0.2;  // of the soft limit, with an easy move
constexpr double stable_factor = 0.6;     // of the soft limit, when the best move held
constexpr int single_reply_depth = 4;     // the depth of a forced move's search
// A book move is shown as a finished search of this depth with a token score.
constexpr int book_move_depth = 1;
constexpr int book_move_value = 1;
// With a node limit every thread polls at least this often: about an eighth
// of the limit per thread, but not more often than every 64 nodes.
constexpr int node_check_share = 8;
constexpr int node_check_min = 64;

// The helper threads. A helper waits on helper_wake until the search
// generation moves past the last one it saw (or threads_exit is set), so a
// wake-up issued before it parks is not lost; it reports the end of its
// search through `done` under the same mutex and notifies helpers_done.
static std::mutex helper_mutex;
static std::condition_variable helper_wake;
static std::condition_variable helpers_done;
static std::vector<std::thread> helper_threads;  // by thread index, as many as were wanted
static uint64_t search_generation = 0;
static std::vector<uint64_t> helper_seen_generation;  // likewise, under helper_mutex
static int helpers_started = 0;                       // helpers 1..helpers_started exist
// The largest thread count for which the per-thread tables were made and
// the helpers started (some may have failed to start).
static int threads_prepared = 1;

static void display_reset() {
  std::lock_guard<std::mutex> lock(report_lock);
  display_clear(option_get_bool(option_uci_show_wdl), wdl_material(&search_limits.board));
}

// A block whose last change was not printed (a first iteration cut short
// before its last line, a main-thread line that did not become line 1) is
// printed once the search has ended, so that the last block before bestmove
// shows the final lines.
static void display_flush() {
  std::lock_guard<std::mutex> lock(report_lock);
  display_main_iteration(depth_max);
  if (display.unsent) display_send(search_limits.multipv + 1);
}

// The main thread's "info depth D" line, which lets a helper's line 1 of
// that depth, held back until now, be shown after it.
static void report_iteration_start(int depth) {
  std::lock_guard<std::mutex> lock(report_lock);
  if (send_enabled()) send("info depth %d", depth);
  if (display_main_iteration(depth)) display_send(search_limits.multipv + 1);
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
  eval_alloc();
  start_suspend_threads();
}

void search_tables_clear() {
  trans_clear(&transposition_table);
  for (int t = 0; t < threads_prepared; t++) {
    sort_reset(t);
    pawn_clear(t);
    material_clear(t);
    eval_clear(t);
  }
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

// A root the endgame tables cover: the tables rank its moves, counting the
// halfmove clock and the game's repetitions, and only the moves of the best
// rank are searched (like "searchmoves"), so that a win is kept within the
// fifty-move rule and a draw is never lost; the search chooses among them.
// libfathom's root probe must not run beside other probes: this runs on the
// main thread before the helpers are woken. Returns whether it ranked.
static bool rank_root_moves() {
  list_t& moves = search_limits.root_moves;
  int ranks[list_capacity];
  int scores[list_capacity];
  if (!bitbase_rank_root(&search_limits.board, &moves, ranks, scores)) return false;
  // The tables answered for the position after every root move.
  for (int i = 0; i < moves.size; i++) search_count_tbhit(0);
  int best = ranks[0];
  for (int i = 1; i < moves.size; i++) best = std::max(best, ranks[i]);
  list_t kept;
  list_clear(&kept);
  list_t& table = search_limits.table_moves;
  list_clear(&table);
  for (int i = 0; i < moves.size; i++) {
    if (ranks[i] != best) continue;
    kept.values[kept.size] = moves.values[i];
    list_add(&kept, moves.moves[i]);
    table.values[table.size] = static_cast<int16_t>(scores[i]);
    list_add(&table, moves.moves[i]);
  }
  list_copy(&moves, &kept);
  return true;
}

// Every thread polls every check_interval nodes; a node limit brings the
// polls closer, so that the search ends near the limit.
static void set_check_steps() {
  int step = check_interval;
  if (search_limits.nodes_are_limited) {
    uint64_t share =
        search_limits.node_limit / (static_cast<uint64_t>(node_check_share) * threads_in_search);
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
  for (int t = 0; t < thread_slots; t++) thread_state[t].multipv = 0;
  // Until the helpers are woken, the main thread searches (or answers) alone.
  set_threads_in_search(1);

  // Where the tables can rank the root, they decide rather than the book.
  if (option_get_bool(option_own_book) && !search_limits.infinite &&
      !bitbase_root_rankable(&search_limits.board)) {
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
      result.value = book_move_value;
      result.bound = bound_exact;
      result.depth = book_move_depth;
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
    // Both are exact outcomes: a loss, or a draw.
    bool mated = board_is_mate(&search_limits.board);
    const char* wdl = !display.show_wdl ? "" : mated ? " wdl 0 0 1000" : " wdl 0 1000 0";
    search_report("info depth 0 score %s%s", mated ? "mate 0" : "cp 0", wdl);
    return;
  }
  restrict_root_moves();
  bool ranked = rank_root_moves();
  if (ranked) {
    std::lock_guard<std::mutex> lock(report_lock);
    display.table_root = true;
  }
  int move_count = search_limits.root_moves.size;
  if (move_count <= search_limits.multipv) search_limits.multipv = move_count - 1;
  // A forced move needs no deep search, nor does the one move the tables
  // keep. A "searchmoves" list of one move is not forced: it asks for that
  // move's analysis.
  if (legal_count < 2 || (ranked && move_count < 2)) {
    search_limits.depth_is_limited = true;
    search_limits.depth_limit = single_reply_depth;
  }

  trans_set_date(&transposition_table, (transposition_table.date + 1) % trans_date_count);

  prepare_threads();
  set_threads_in_search(strength_prepare(usable_threads()));
  set_check_steps();
  resume_threads();
  search_smp(0);
  stop_and_wait_helpers();
  result_fallback();
  strength_finish();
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
    report_iteration_start(depth);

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
        const uint64_t nodes = search_node_sum();
        search_report("info depth %d seldepth %d time %.0f nodes %llu nps %.0f tbhits %llu", depth,
                      state.max_depth, state.time * 1000.0, static_cast<unsigned long long>(nodes),
                      nodes_per_second(nodes, state.time),
                      static_cast<unsigned long long>(search_tbhits_sum()));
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
      if (search_node_limit_reached()) root.limit_reached = true;
      if (search_limits.time_is_limited) {
        double limit = search_limits.time_limit_1;
        if (time >= limit && !root.value_dropped_before) root.limit_reached = true;
        if (time >= limit * easy_move_factor && root.easy_move) root.limit_reached = true;
        if (time >= limit * stable_factor && !root.value_dropped_before && !root.best_changed) {
          root.limit_reached = true;
        }
      }

      if (control.can_stop && (control.stop || (root.limit_reached && !search_limits.infinite))) {
        return;
      }
    }
  }
}

static void helper_iterations(int thread) {
  thread_state_t& state = thread_state[thread];
  for (int depth = 1; depth <= depth_max; depth++) {
    // A depth limit holds for the helpers too: what is shown and played for
    // "go depth N" is never deeper than N, however far ahead a helper could
    // run. While the search is infinite no limit applies, as for the main
    // thread.
    if (search_limits.depth_is_limited && depth > search_limits.depth_limit &&
        !search_limits.infinite) {
      return;
    }
    state.depth = depth;
    thread_control[thread].can_stop = true;
    // Every line the main thread searches, in its order: the lines after
    // the first fill the table for the main thread's passes over them (a
    // helper's own later lines are never shown). With the first line alone,
    // a helper would run ahead where that line is cheap (a mate found) and
    // sit idle once at the last depth while the main thread searched the
    // others.
    for (int k = 0; k <= search_limits.multipv; k++) {
      state.multipv = k;
      board_copy(&state.board, &search_limits.board);
      search_full_root(&root_state[thread].root_moves, &state.board, depth,
                       depth == 1 ? search_type_first : search_type_normal, thread);
    }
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

void search_reserve_threads(int threads) {
  search_state_reserve(threads);
  sort_reserve(threads);
  search_full_reserve(threads);
}

void start_suspend_threads() {
  int wanted = number_threads();
  if (wanted > threads_prepared) threads_prepared = wanted;
  search_reserve_threads(wanted);
  if (helper_threads.size() < static_cast<size_t>(wanted)) {
    helper_threads.resize(wanted);
    std::lock_guard<std::mutex> lock(helper_mutex);
    helper_seen_generation.resize(wanted);
  }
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
