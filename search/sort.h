// Move ordering: the staged iterator that hands a node its moves best
// candidates first (transposition move, good captures, killers, quiet moves
// by history, bad captures; in check the sorted legal evasions), generating
// each batch only when the previous ones did not cut. The quiescence search
// walks its own stage sequences with sort_init_qs/sort_next_qs.
//
// Per-thread ordering memory, one slot per search thread: two killers per
// height, a history score per (piece kind, destination) and the hit/total
// counters whose ratio drives history pruning, in arrays of one slot per
// thread that grow with the threads (sort_reserve). Each thread touches only
// its own slot; sort_reset clears it at every search start.
#pragma once

#include <cstdint>

#include "board/attack.h"
#include "board/board.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_check.h"

constexpr int height_max = 256;
constexpr int history_size = 12 * 64;     // piece_kind12 * 64 + destination
constexpr int history_max = 16384;        // a score or count reaching this halves
constexpr int history_ratio_max = 16384;  // hist_value of a move that always cut

// The batches a node's moves come in. A node walks one of the sequences of
// stage_sequence from its start index up to stage_end.
enum sort_stage : int {
  stage_none = 0,
  stage_evasions = 1,
  stage_trans = 2,
  stage_good_captures = 3,
  stage_bad_captures = 4,
  stage_killers = 5,
  stage_quiet = 6,
  stage_qs_evasions = 7,
  stage_qs_captures = 8,
  stage_qs_checks = 9,
  stage_end = 10,
};

// Start indexes of the sequences in stage_sequence.
constexpr int sequence_evasion = 0;
constexpr int sequence_position = 2;
constexpr int sequence_qs_in_check = 8;
constexpr int sequence_qs_checks = 10;
constexpr int sequence_qs_captures = 13;

extern const sort_stage stage_sequence[256];

// What a batch's moves must pass before a node gets them: the test that
// belongs to the stage that made the batch. Only the names count: the
// values index nothing and are never compared for order, so they are dense.
enum sort_filter : int {
  filter_none = 0,
  filter_evasions,
  filter_trans,
  filter_good_captures,
  filter_bad_captures,
  filter_killers,
  filter_quiet,
  filter_qs_evasions,
  filter_qs_captures,
  filter_qs_checks,
};

struct sort_state {
  int depth;
  int height;
  move_t trans_move;
  move_t killer_1;
  move_t killer_2;
  int stage_index;
  sort_filter filter;
  int pos;
  // Set by sort_forcing_quiets_only: the quiet batch holds only forcing moves.
  bool forcing_quiets_only;
  // The move last returned when it came from the quiet stage, else no_move:
  // its history ratio is worked out only if history pruning asks for it.
  move_t last_quiet;
  board_t* board;
  const attack_info* attack;
  // Worked out when the quiet batch is made, for sort_gives_check.
  check_squares checks;
  list_t list;
  list_t bad_list;
};

// The quiescence search's state: one batch at a time and no deferred
// losing captures (they are dropped), so no second list. The search keeps
// one of these on the stack per quiescence node, the deepest part of a line.
struct qs_sort_state {
  int stage_index;
  sort_filter filter;
  int pos;
  board_t* board;
  const attack_info* attack;
  list_t list;
};

extern move_t (*killer_table)[height_max][2];
extern uint16_t (*history_table)[history_size];
extern uint16_t (*hist_hit_table)[history_size];
extern uint16_t (*hist_tot_table)[history_size];

// Slots for at least `slots` threads: the tables grow (never shrink), the
// slots there keep their contents and the new ones are reset. Only while no
// search runs, since the slots move.
void sort_reserve(int slots);

void sort_reset(int thread);

void sort_init(sort_state* sort, board_t* board, const attack_info* attack, int depth, int height,
               move_t trans_move, int thread);
move_t sort_next(sort_state* sort, int thread);  // no_move when exhausted
// sort_next in two steps, for a node that rules out most of its quiet moves
// (pruning) before it would play them: the next candidate in order (no_move
// when exhausted), and whether that candidate is legal. The quiet batch's
// candidates come before their legality test, the dearest part of their
// filter, which a move ruled out without effect never needs; the other
// batches' come tested. A candidate must be tested before anything is done
// with it (and before the next one is asked for) unless it is dropped.
move_t sort_next_candidate(sort_state* sort, int thread);
bool sort_candidate_is_legal(const sort_state* sort, move_t move);

// From now on the quiet batch hands out, in their order, only its moves that
// give check or make a passed pawn (pawn_move_is_passed), for a node that
// prunes every other quiet move without effect from here on. Test oracle:
// the batch filtered as it is handed out
// (SortTest.ForcingQuietsAreTheQuietBatchFiltered).
void sort_forcing_quiets_only(sort_state* sort);
// A pawn move after which the pawn, judged on its destination, has no own
// pawn ahead of it on its file and no enemy pawn ahead of it on its file or
// the two neighbouring files.
bool pawn_move_is_passed(move_t move, const board_t* board);

// The move that sort_next_candidate looks at next, if the current batch has
// one and was generated for this position (evasions, captures, quiet
// moves); else no_move (a batch's end, the table move and the killers,
// which come from elsewhere). A hint only: the move may yet be skipped or
// fail its stage's test. Its origin always holds a man of the side to move.
inline move_t sort_peek(const sort_state* sort) {
  if (sort->pos >= sort->list.size) return no_move;
  switch (sort->filter) {
    case filter_evasions:
    case filter_good_captures:
    case filter_bad_captures:
    case filter_quiet: return sort->list.moves[sort->pos];
    default: return no_move;
  }
}

// move_is_check for the move sort_next (or sort_next_candidate) returned
// last: the quiet batch answers from the check squares it worked out once.
bool sort_gives_check(const sort_state* sort, move_t move);

// The history value of the move sort_next (or sort_next_candidate) returned
// last: its history ratio when it came from the quiet stage, else
// history_ratio_max. Valid until the history tables change.
int sort_hist_value(const sort_state* sort, int thread);
// sort_hist_value(sort, thread) < bound, without dividing: the ratio is
// hit * history_ratio_max / total rounded down, which is below an integer
// bound exactly when hit * history_ratio_max < bound * total.
bool sort_hist_value_below(const sort_state* sort, int bound, int thread);

// Quiescence: in check every legal evasion; otherwise tactical moves that do
// not lose material, then (when checks is true) quiet checking moves. The
// state then serves the quiescence calls below only.
void sort_init_qs(qs_sort_state* sort, board_t* board, const attack_info* attack, bool checks);
move_t sort_next_qs(qs_sort_state* sort);
// sort_next_qs in two steps, for a caller that can rule a move out more
// cheaply than its stage's test (an exchange evaluation, a legality test):
// the next candidate in order, unfiltered (no_move when exhausted), and
// whether that candidate passes the test of its stage. A candidate must be
// tested before the next one is asked for.
move_t sort_next_qs_candidate(qs_sort_state* sort);
bool sort_qs_accepts(const qs_sort_state* sort, move_t move);
// Whether the candidates now handed out come from the quiet-check batch,
// every one of which gives check.
inline bool sort_qs_checks_batch(const qs_sort_state* sort) {
  return sort->filter == filter_qs_checks;
}

void note_moves(list_t* list, const board_t* board, int height, move_t trans_move, int thread);
int capture_value(move_t move, const board_t* board);
int mvv_lva(move_t move, const board_t* board);
bool capture_is_good(move_t move, const board_t* board);

// A quiet move: neither promotion nor en passant, to an empty square.
bool move_is_quiet(move_t move, const board_t* board);
int history_index(move_t move, const board_t* board);
int history_ratio(move_t move, const board_t* board, int thread);

void history_reward(move_t move, const board_t* board, int depth, int height, int thread);
void history_hit(move_t move, const board_t* board, int thread);
void history_bad(move_t move, const board_t* board, int thread);
