// The state of a running search, shared by its driver (search/search.h), its
// tree search (search/search_full.h) and the display: the limits, the
// per-thread records, node counting with the main thread's periodic check
// (limits, stop, input), and the reports the search prints on the way.
//
// Data: search_limits (the game board and the limits of the running search),
// per thread slot (0 = main thread, the helpers from 1 on) a thread_state,
// thread_control, root_state and multipv_max search_results, in arrays of
// thread_slots records that grow as threads are added, threads_in_search,
// and report_lock, which guards what the interface is shown
// (search/display.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "board/board.h"
#include "board/list.h"
#include "board/move.h"
#include "frontend/option.h"  // multipv_max
#include "frontend/util.h"
#include "search/pv.h"

constexpr int depth_max = 63;  // last iteration depth
constexpr int check_interval =
    10000;  // nodes between two search_check calls (fewer under "go nodes")

// An atomic field of a record that is reset by assigning a fresh record:
// copying one copies its value. Records are reset between searches, while
// no other thread reads them, so a plain load and store is enough there.
template <typename T>
struct record_atomic : std::atomic<T> {
  constexpr record_atomic(T value = T{}) noexcept : std::atomic<T>(value) {}
  record_atomic(const record_atomic& other) noexcept : std::atomic<T>(other.load()) {}
  record_atomic& operator=(const record_atomic& other) noexcept {
    this->store(other.load());
    return *this;
  }
  using std::atomic<T>::operator=;
};

struct search_limits_t {
  board_t board;
  list_t root_moves;
  std::atomic<bool> infinite;  // cleared by "ponderhit" while the search runs
  bool depth_is_limited;
  int depth_limit;
  int multipv;  // number of principal variations minus 1
  std::atomic<bool> threads_exit;
  bool time_is_limited;
  double time_limit_1;  // soft limit, seconds
  double time_limit_2;  // hard limit, seconds
  bool nodes_are_limited;
  uint64_t node_limit;  // hard limit on the nodes of all threads together
  // The root moves the search is restricted to ("go searchmoves"), legal in
  // `board` and distinct; none means every legal move.
  list_t search_moves;
  // A root ranked by the endgame tables: the moves of the best rank, the
  // only ones searched, each with the tables' score for it (the value shown
  // for that move); none when the tables did not rank the root.
  list_t table_moves;
};

// The thread's working position and counters. node_count and tb_hits are
// read by the main thread for the reports while their own thread writes
// them.
// A fresh record (thread_state_t{}) is the state before a search. Each
// thread's record starts a cache line of its own, so that one thread's
// per-node writes never share a line with its neighbour's.
struct alignas(64) thread_state_t {
  board_t board;
  struct timer timer;
  int max_depth;  // greatest height reached, reported as seldepth
  int depth;      // depth of the current iteration
  int multipv;    // MultiPV line being searched, 0 for the first
  // Quiescence nodes whose depth is at least this try quiet checks; set
  // whenever the full-width search enters the quiescence search at a leaf.
  int check_threshold;
  // The nodes of node_count that the quiescence search took, and the most
  // it may take as last worked out (see quiescence_share in search_full.cpp).
  uint64_t quiescence_nodes;
  uint64_t quiescence_limit;
  record_atomic<uint64_t> node_count;
  record_atomic<uint64_t> tb_hits;  // table probes that gave an answer
  double time;                      // seconds, refreshed by search_update_current
  double cpu_usage;
};

// The flags that start and end a thread's search. stop, done and can_stop
// are written by one thread and read by another. A fresh record is the
// state before a search. One cache line per thread: check_count is written
// at every node, and records packed together would make the threads fight
// over shared lines (8 threads: about a sixth of their speed).
struct alignas(64) thread_control_t {
  record_atomic<bool> can_stop;
  record_atomic<bool> stop;
  record_atomic<bool> done;
  int check_count = check_interval;  // nodes left until the next search_check
  int check_step = check_interval;   // reload value of check_count
  double last_stat_time;
};

// The root moves of a thread and what the time control has learnt from
// them; a fresh record is the state before a search.
struct root_state_t {
  list_t root_moves;  // sorted by value by the root search
  int depth;
  move_t current_move;
  int current_move_index;
  int move_count;
  int last_value;
  bool value_dropped;
  bool value_dropped_before;
  bool best_changed;
  bool easy_move;
  bool limit_reached;
};

extern search_limits_t search_limits;
// The records of the thread slots below thread_slots: the main thread's
// from start-up on, a helper's from the search set-up that first needs it.
// Only slots that exist are ever touched.
extern thread_state_t* thread_state;
extern thread_control_t* thread_control;
extern root_state_t* root_state;
extern search_result_t (*search_result)[multipv_max];
extern int thread_slots;
extern std::mutex report_lock;
// Threads taking part in the current (or last) search, main thread included.
// Written by the main thread under the helpers' mutex (search.cpp), only
// between searches.
extern int threads_in_search;

// The command loop's re-entry from inside the search: the main thread's
// periodic check calls it to run the input lines waiting (stop, ponderhit,
// isready, ...). The loop installs it; while it is null (the bench mode, the
// tests that search in-process) the search reads no input. What the search
// prints goes through send(), whose sink a silent run switches off.
typedef void (*search_input_hook_t)();
extern search_input_hook_t search_input_hook;

// Thrown by search_check to abandon a thread's search; caught in search_smp.
// The tree search keeps no state that needs unwinding: boards and root lists
// are per thread and renewed by the next search.
struct search_abandoned {};

// Records for at least `slots` thread slots: the arrays grow (never
// shrink), the records there keep their contents and the new ones are
// fresh. Only while no search runs, since the records move.
void search_state_reserve(int slots);

// The limits and every thread slot's records, as before a search: each
// record is replaced by a fresh one.
void search_clear();
// The tree search's periodic poll, every check_interval nodes: the limits,
// a stop, and on the main thread the input lines waiting. Throws
// search_abandoned when the thread's search must end.
void search_check(int thread);
// The main thread's statistics lines (time, nodes, speed, load, hashfull),
// at most one pair every stat_interval.
void search_send_stat(int thread);
// Refreshes the thread's time, speed and processor load.
void search_update_current(int thread);
// The root search's report of the move it starts: on the main thread, once
// the search has run currmove_delay, an "info currmove" line.
void search_update_root(int thread);
// The root search's report of a new best line of the thread, shown when it
// is the deepest first line or a line of the main thread.
void search_update_best(int thread);
// The final statistics lines, then "bestmove" from the thread with the
// deepest (then best) first line, with "ponder" when its line has a reply.
void send_best_move();
// "ponderhit": the search obeys its limits from now on. One that is past
// them then ends at its next check, or has ended already and only waited
// for this: either way it prints no line after the ponderhit, and a client
// that reads the lines after it would get no score. send_best_move then
// shows the last block of lines again first.
void search_ponderhit();

// One protocol line of the search, nothing when the sink is off. Written
// under report_lock, so that it never falls inside a block of PV lines that
// a helper is printing; the caller must not hold the lock.
void search_report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The nodes and the table hits of the threads in the search, added up.
uint64_t search_node_sum();
uint64_t search_tbhits_sum();
// The node limit is hard: it ends the search wherever it is reached, like
// the hard time limit.
bool search_node_limit_reached();

// One node of the tree search: counts it and, every check_interval nodes,
// calls search_check (which may throw search_abandoned).
inline void search_count_node(int thread) {
  std::atomic<uint64_t>& count = thread_state[thread].node_count;
  // Only the owning thread writes the counter, so a relaxed load and store
  // (a plain increment on common hardware) is enough.
  count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  thread_control_t& control = thread_control[thread];
  if (--control.check_count <= 0) {
    control.check_count += control.check_step;
    search_check(thread);
  }
}

// An endgame table probe of the thread that gave an answer, for "tbhits":
// every probe whose answer the search uses, wherever it is made, counts.
inline void search_count_tbhit(int thread) {
  std::atomic<uint64_t>& hits = thread_state[thread].tb_hits;
  hits.store(hits.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

int number_threads();    // option "Number of Threads", read at every use
void search_stop_all();  // "stop": sets the stop flag of every thread slot
