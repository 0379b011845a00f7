// One search from "go" to "bestmove": iterative deepening with its time
// control, and the helper threads that search beside the main thread. The
// state they share with the tree search is in search/search_state.h.
#pragma once

#include "search/search_state.h"

// Runs a whole search on the main thread: a book move, or the helpers woken
// and the main thread's iterations with their time control, until the
// search ends. The result is in search_result; the caller sends it
// (send_best_move).
void search();
// One thread's part of a search: its iterations, until the search ends or
// search_check abandons it.
void search_smp(int thread);

// "Clear Hash": the transposition table and every thread's killer, history,
// pawn and material tables emptied, so that the next search finds what a
// fresh engine would. Between searches only, after the set-up.
void search_tables_clear();

// The search records of `threads` thread slots: their states, ordering
// tables and search parameters (search_state_reserve, sort_reserve,
// search_full_reserve). Start-up makes the main thread's; the helpers' come
// with them, from start_suspend_threads. Only while no search runs.
void search_reserve_threads(int threads);

// From init, and from search when "Number of Threads" has risen: makes the
// records of the missing helpers and starts them, parked until
// resume_threads.
void start_suspend_threads();
void resume_threads();           // wakes the parked helpers (search start, quit)
void search_thread(int thread);  // a helper's body
