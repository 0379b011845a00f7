// The tree search of one thread: the root search (one pass over the root
// moves for one principal-variation line), the full-width principal-variation
// alpha-beta search below it, and the quiescence search at its leaves.
//
// Data: per thread slot, the search parameters read from the options at the
// start of every search (search_full_init); the quiescence search's check
// threshold is in the thread's state. Nothing else persists between calls; killers, history,
// counters and the transposition table belong to their own modules.
// Every search function takes the thread index last; search_check, reached
// through the node count, may abandon the search by throwing.
#pragma once

#include "board/board.h"
#include "board/list.h"
#include "board/move.h"

// Node types: a PV node is searched with an open window, a cut node is
// expected to fail high, an all node to fail low. Children of non-PV nodes
// get the negated type.
constexpr int node_pv = 0;
constexpr int node_cut = 1;
constexpr int node_all = -1;

// Search type of a root pass: the first iteration gives every root move an
// exact value; later passes search all but the first move with a null window.
constexpr int search_type_first = 1;
constexpr int search_type_normal = 0;

// The options as the search uses them, read-only during a search. Every
// thread writes its own copy at its search start, so threads never write
// memory another thread reads.
struct search_params_t {
  bool use_null;
  bool null_eval_test;
  int null_reduction;
  bool use_verification;
  bool verify_endgame_only;
  int verification_reduction;
  bool use_reductions;
  int history_threshold;  // hit ratio in 1/16384
  bool use_futility;
  int futility_margin;
  bool use_delta;
  int delta_margin;
  int check_plies;  // "Quiescence Check Plies"
};

// One per thread slot below the count of search_full_reserve.
extern search_params_t* search_params;
// Parameters for at least `slots` threads (the array grows, never shrinks;
// the new ones are filled by their thread's search_full_init). Only while no
// search runs.
void search_full_reserve(int slots);

// Reads the options into the thread's parameters and puts the root list into
// its initial order: transposition move, good tactical moves, quiet moves by
// origin and destination, bad tactical moves.
void search_full_init(list_t* list, board_t* board, int thread);

// One pass over the root list at the given depth for the line
// thread_state[thread].multipv; records new best lines in the thread's
// search_result and leaves the list sorted by value. Returns the line's best
// value.
int search_full_root(list_t* list, board_t* board, int depth, int search_type, int thread);

// Fail-soft principal-variation search; pv receives the node's line.
int full_search(board_t* board, int alpha, int beta, int depth, int height, move_t* pv,
                int node_type, bool capture_extended, int thread);

// Captures, promotions, quiet checks in the first plies and every evasion in
// check, with stand pat and delta pruning. Fail-soft. Its nodes are held to
// a share of the thread's other nodes, past which they answer with the
// static evaluation (quiescence_share in search_full.cpp).
int full_quiescence(board_t* board, int alpha, int beta, int depth, int height, move_t* pv,
                    int thread);

// Writes a move-only table entry for every position along the line, from its
// end back to its start, so that the next iteration searches it first; the
// writes count as the thread's.
void pv_fill(const move_t* line, board_t* board, int thread);
