/*
 * Replays a game from its FEN and searches the wanted positions one by one. search_run plays the
 * moves on its own board and passes each position to search_position, which fills the process-wide
 * search_limits, runs search() and reads the answer from search_result. Because that state is
 * shared, searches in one process must follow one another. SIGINT only sets a flag: the search
 * polls it to stop, and search_run then drops the verdict that was cut short.
 */
#include "frontend/analyse_search.h"

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "board/list.h"
#include "board/move_do.h"
#include "board/move_legal.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/value.h"
#include "eval/wdl.h"
#include "frontend/pgn.h"
#include "frontend/protocol.h"
#include "search/search.h"
#include "search/trans.h"

namespace {

// Set by the signal handler, which may do nothing else; the search polls
// it through its input hook, the mode between two searches.
volatile sig_atomic_t interrupted = 0;

void on_interrupt(int) { interrupted = 1; }

void stop_search_if_interrupted() {
  if (interrupted) search_stop_all();
}

// Empties the keys of the positions since the last capture or pawn move that
// the game has had only once, this one counted: reaching one of them again
// is no draw yet (frontend/analyse_search.h).
void forget_single_positions(board_t* board) {
  // The clock may count more halfmoves than there are stored keys, as a FEN can start it above
  // zero; the smaller number keeps history inside the stack.
  int window =
      board->halfmove_clock < board->stack_size ? board->halfmove_clock : board->stack_size;
  uint64_t* history = board->key_stack + board->stack_size - window;
  std::vector<bool> twice(static_cast<size_t>(window), false);
  for (int i = 0; i < window; i++) {
    // The position on the board counts as an occurrence too. With stored keys 11, 12, 13, 14 and
    // 11 on the board, the first entry counts 2 and stays, while the other three become 0.
    int count = history[i] == board->key ? 2 : 1;
    for (int j = 0; j < window; j++) count += j != i && history[j] == history[i];
    twice[static_cast<size_t>(i)] = count >= 2;
  }
  for (int i = 0; i < window; i++) {
    if (!twice[static_cast<size_t>(i)]) history[i] = 0;
  }
}

}  // namespace

void analyse_catch_interrupt() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = on_interrupt;
  action.sa_flags = SA_RESETHAND;  // a second Ctrl-C ends the run at once
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  search_input_hook = stop_search_if_interrupted;
}

bool analyse_interrupted() { return interrupted != 0; }

void search_position(const board_t* board, const analysis_limits& limits, position_eval* eval) {
  *eval = position_eval{};
  eval->material = wdl_material(board);
  // Only the copy loses keys: search_run plays on with the caller's board, and later positions
  // need its full history to count repetitions anew.
  board_copy(&search_limits.board, board);
  forget_single_positions(&search_limits.board);
  list_t legal;
  gen_legal_moves(&legal, &search_limits.board);
  if (legal.size == 0) {
    eval->terminal = true;
    eval->value = board_in_check(&search_limits.board) ? -value_mate : value_draw;
    return;
  }
  if (limits.depth > 0) {
    trans_clear(&transposition_table);
    pawn_clear(0);
    material_clear(0);
  }

  char line[64] = "go";
  if (limits.depth > 0)
    snprintf(line + strlen(line), sizeof line - strlen(line), " depth %d", limits.depth);
  if (limits.move_time > 0) {
    snprintf(line + strlen(line), sizeof line - strlen(line), " movetime %d", limits.move_time);
  }
  go_request go;
  go_parse(line, &search_limits.board, &go);
  go_set_limits(&go, search_limits.board.side_to_move);
  search();

  const search_result_t& result = search_result[0][0];
  eval->value = result.value;
  eval->depth = result.depth;
  eval->nodes = thread_state[0].node_count;
  for (int i = 0; i < analysis_pv_max && result.pv[i] != no_move; i++)
    eval->pv[eval->pv_size++] = result.pv[i];
  // judge_game compares pv[0] with the move played, so a result without a line still supplies its
  // best move.
  if (eval->pv_size == 0 && result.move != no_move) eval->pv[eval->pv_size++] = result.move;
}

bool search_run(const position_run& run, const analysis_limits& limits,
                const std::function<void(int, const position_eval&)>& done) {
  auto board = std::make_unique<board_t>();
  std::string message;
  if (!pgn_board_from_fen(board.get(), run.fen.c_str(), run.chess960, &message)) return false;
  // index is the number of moves played. Positions before run.first are only passed through, to
  // build the history: with first 4 and count 2, five moves are played and positions 4 and 5
  // searched.
  for (int index = 0; index < run.first + run.count; index++) {
    if (index >= run.first) {
      position_eval eval;
      search_position(board.get(), limits, &eval);
      if (analyse_interrupted()) return false;
      done(index, eval);
    }
    if (index == run.first + run.count - 1) break;
    if (index >= static_cast<int>(run.moves.size())) return false;
    move_t move = run.moves[static_cast<size_t>(index)];
    list_t legal;
    gen_legal_moves(&legal, board.get());
    if (!list_contain(&legal, move)) return false;
    undo_record undo;
    move_do(board.get(), move, &undo);
  }
  return true;
}
