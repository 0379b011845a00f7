/*
 * Prepares the engine to run inside a fuzzing process and checks that a board's incrementally kept
 * data matches a rebuild from scratch. fuzz_setup must come first: it replaces standard input with
 * a pipe, discards standard output and turns fatal errors into fuzz_fatal exceptions.
 * fuzz_check_board relies on that handler. A failed check aborts instead of throwing, so it cannot
 * pass for input the engine merely rejected.
 */
#include "fuzz/fuzz_common.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/list.h"
#include "board/move_do.h"
#include "board/move_legal.h"
#include "frontend/option.h"
#include "frontend/startup.h"
#include "frontend/util.h"
#include "search/search.h"

static int input_writer = -1;

[[noreturn]] static void throw_fatal(const char*) { throw fuzz_fatal{}; }

bool fuzz_setup() {
  startup_utilities();
  int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
  int fds[2];
  if (pipe(fds) != 0) abort();
  dup2(fds[0], STDIN_FILENO);
  // The write end stays open, so a read from an empty pipe waits instead of reporting end of file.
  input_writer = fds[1];
  startup_options();
  // Set after startup_options, which would otherwise put the defaults back.
  option_set(option_threads, "1");
  option_set(option_hash, "4");
  option_set(option_own_book, "false");
  startup_tables();
  board_from_fen(&search_limits.board, start_fen);
  // Installed last, so a fatal error during the set-up itself still ends the process.
  my_fatal_set_handler(throw_fatal);
  return true;
}

int fuzz_input_writer() { return input_writer; }

std::string fuzz_text(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // Cuts at the first zero byte, as C string code would see the text: the bytes g, o, 0, x give
  // "go".
  return text.substr(0, strlen(text.c_str()));
}

static void expect(bool condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "board inconsistency: %s\n", what);
  abort();
}

// The slot and stack checks look at `a` alone, so the board under test goes first. Piece lists are
// not compared slot by slot, so two boards may hold the same pieces in different slots.
static void compare_derived(const board_t* a, const board_t* b) {
  expect(memcmp(a->squares, b->squares, sizeof a->squares) == 0, "squares");
  expect(a->key == b->key, "key");
  expect(a->pawn_key == b->pawn_key, "pawn_key");
  expect(a->material_key == b->material_key, "material_key");
  expect(memcmp(a->material_sum, b->material_sum, sizeof a->material_sum) == 0, "material_sum");
  expect(memcmp(a->piece_count, b->piece_count, sizeof a->piece_count) == 0, "piece_count");
  expect(memcmp(a->pawn_count, b->pawn_count, sizeof a->pawn_count) == 0, "pawn_count");
  expect(memcmp(a->kind_count, b->kind_count, sizeof a->kind_count) == 0, "kind_count");
  expect(memcmp(a->pawn_ranks, b->pawn_ranks, sizeof a->pawn_ranks) == 0, "pawn_ranks");
  expect(a->total_pieces == b->total_pieces, "total_pieces");
  expect(a->pst_opening == b->pst_opening && a->pst_endgame == b->pst_endgame, "pst sums");
  expect(a->stack_size >= a->halfmove_clock, "stack_size below halfmove_clock");
  expect(a->stack_size <= key_stack_size, "stack_size beyond the key stack");
  for (int colour = 0; colour < colour_count; colour++) {
    expect(__builtin_popcount(a->piece_live[colour]) == a->piece_count[colour], "piece slots");
    expect(__builtin_popcount(a->pawn_live[colour]) == a->pawn_count[colour], "pawn slots");
    // live &= live - 1 clears the lowest set bit: 1011 visits slots 0, 1 and 3. Each live slot
    // must name a square whose list_index points back to it.
    for (unsigned live = a->piece_live[colour]; live != 0; live &= live - 1) {
      int square = a->piece_list[colour][lowest_index(live)];
      expect(square_is_ok(square) && a->list_index[square] == lowest_index(live),
             "piece list index");
    }
    for (unsigned live = a->pawn_live[colour]; live != 0; live &= live - 1) {
      int square = a->pawn_list[colour][lowest_index(live)];
      expect(square_is_ok(square) && a->list_index[square] == lowest_index(live),
             "pawn list index");
    }
  }
}

void fuzz_check_board(const board_t* board) {
  // Static buffers are reused by every call, so two threads must not run this at once.
  static board_t rebuilt, played;
  board_copy(&rebuilt, board);
  try {
    board_init_list(&rebuilt);
  } catch (const fuzz_fatal&) {
    expect(false, "the board no longer passes its own consistency rebuild");
  }
  compare_derived(board, &rebuilt);

  list_t legal;
  board_copy(&played, board);
  gen_legal_moves(&legal, &played);
  for (int i = 0; i < legal.size; i++) {
    undo_record undo;
    move_do(&played, legal.moves[i], &undo);
    move_undo(&played, legal.moves[i], &undo);
    // Compared after each undo, so a mismatch is caught at the move that caused it, before the
    // next one builds on it.
    compare_derived(&played, board);
  }
}
