#include "frontend/terminal.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/attack.h"
#include "board/fen.h"
#include "board/piece.h"
#include "board/square.h"
#include "frontend/bench.h"
#include "frontend/eval_report.h"
#include "frontend/mode.h"
#include "frontend/option.h"
#include "frontend/perft.h"
#include "frontend/protocol.h"
#include "frontend/startup.h"
#include "search/search_state.h"

namespace {

// The number after a command word: the rest of the line after `prefix`,
// which must be a whole number in range and nothing else.
bool number_after(const char* line, const char* prefix, int min, int max, int* value) {
  return strncmp(line, prefix, strlen(prefix)) == 0 &&
         mode_number(line + strlen(prefix), min, max, value);
}

// Ranks 8 to 1 with the files below, a dot for an empty square; then the
// position's facts.
void command_d() {
  const board_t* board = &search_limits.board;
  for (int rank = rank_8; rank >= rank_1; rank--) {
    char row[2 * 8 + 1];
    int at = 0;
    for (int file = file_a; file <= file_h; file++) {
      int piece = board->squares[square_make(file, rank)];
      row[at++] = ' ';
      row[at++] = piece == empty ? '.' : static_cast<char>(piece_to_char(piece));
    }
    row[at] = '\0';
    printf(" %c %s\n", rank_to_char(rank), row);
  }
  printf("    a b c d e f g h\n");

  char fen[fen_size];
  board_to_fen(board, game_fullmove(), fen);
  printf("Fen: %s\n", fen);
  printf("Key: %016" PRIX64 "\n", board->key);
  printf("Side to move: %s\n", board->side_to_move == white ? "White" : "Black");
  attack_info attack;
  attack_set(&attack, board);
  std::string checkers;
  for (int i = 0; attack.squares[i] != square_none; i++) {
    checkers += ' ';
    checkers += static_cast<char>(file_to_char(square_file(attack.squares[i])));
    checkers += static_cast<char>(rank_to_char(square_rank(attack.squares[i])));
  }
  printf("Checkers:%s\n", checkers.empty() ? " none" : checkers.c_str());
}

void command_eval() {
  init();
  char fen[fen_size];
  board_to_fen(&search_limits.board, game_fullmove(), fen);
  eval_report(&search_limits.board, fen);
}

// The benchmark's own conditions, one thread and no book, for the run;
// then the options and the game position as they were. The other options
// stay as set, so the total is the signature when they are at their
// defaults.
void command_bench(int depth) {
  init();
  static board_t game;  // too large for a comfortable stack frame
  board_copy(&game, &search_limits.board);
  const int fullmove = game_fullmove();
  const std::string threads = option_get_string(option_threads);
  const std::string own_book = option_get_string(option_own_book);
  option_set(option_threads, "1");
  option_set(option_own_book, "false");
  reread_parameters();

  bench_run(depth);

  option_set(option_threads, threads.c_str());
  option_set(option_own_book, own_book.c_str());
  reread_parameters();
  board_copy(&search_limits.board, &game);
  game_set_fullmove(fullmove);
}

void command_perft(int depth) {
  static board_t board;  // the game position stays as it is
  board_copy(&board, &search_limits.board);
  perft_divide(&board, depth);
}

}  // namespace

bool terminal_command(char* line) {
  int depth = 0;
  if (strcmp(line, "d") == 0) {
    command_d();
  } else if (strcmp(line, "eval") == 0) {
    command_eval();
  } else if (strcmp(line, "bench") == 0) {
    command_bench(bench_depth_default);
  } else if (strncmp(line, "bench ", strlen("bench ")) == 0) {
    if (number_after(line, "bench ", 1, depth_max, &depth)) command_bench(depth);
  } else if (strcmp(line, "go perft") == 0 ||
             strncmp(line, "go perft ", strlen("go perft ")) == 0) {
    if (number_after(line, "go perft ", 1, perft_depth_max, &depth)) command_perft(depth);
  } else {
    return false;
  }
  return true;
}
