/*
 * Counts legal move paths by playing and undoing moves on one shared board. perft_command reads
 * the arguments and sets up the position, then perft_divide plays each root move, gets the count
 * below it from the recursive perft and prints it. Each move is undone before the next is tried.
 */
#include "frontend/perft.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/list.h"
#include "board/move_do.h"
#include "board/move_gen.h"
#include "board/move_legal.h"
#include "frontend/mode.h"
#include "frontend/util.h"

static_assert(perft_depth_max == 64, "perft_usage states the depth range");

uint64_t perft(board_t* board, int depth) {
  // The recursion stops at depth 1, so 0 comes only from a caller: perft_divide at depth 1 counts
  // 1 per root move.
  if (depth == 0) return 1;
  // The last ply is counted, not played, nor even listed.
  if (depth == 1) return static_cast<uint64_t>(legal_move_count(board));
  list_t list;
  gen_legal_moves(&list, board);
  uint64_t count = 0;
  for (int i = 0; i < list.size; i++) {
    undo_record undo;
    move_do(board, list.moves[i], &undo);
    count += perft(board, depth - 1);
    move_undo(board, list.moves[i], &undo);
  }
  return count;
}

void perft_divide(board_t* board, int depth) {
  double start = now_real();
  list_t list;
  gen_legal_moves(&list, board);
  uint64_t total = 0;
  for (int i = 0; i < list.size; i++) {
    move_t move = list.moves[i];
    undo_record undo;
    move_do(board, move, &undo);
    uint64_t count = perft(board, depth - 1);
    move_undo(board, move, &undo);
    total += count;
    char text[6];
    // The move is undone by now, so its text is made with the board it is played from.
    move_to_string(move, board, text, sizeof text);
    printf("%s: %" PRIu64 "\n", text, count);
  }
  double elapsed = now_real() - start;

  printf("\nNodes searched: %" PRIu64 "\n", total);
  printf("Time: %.3f s\n", elapsed);
  printf("Speed: %.0f nodes/s\n", elapsed > 0.0 ? static_cast<double>(total) / elapsed : 0.0);
}

int perft_command(int argc, char** argv) {
  bool chess960 = argc >= 1 && strcmp(argv[0], perft_chess960_word) == 0;
  // After this shift DEPTH is argv[0] and the FEN starts at index 1, with or without the word.
  if (chess960) argc--, argv++;
  int depth = 0;
  if (argc < 1 || !mode_number(argv[0], 1, perft_depth_max, &depth)) return mode_usage(perft_usage);
  const std::string fen = mode_fen(argc, argv, 1);

  static board_t board;  // too large for a comfortable stack frame
  board_from_fen(&board, fen.c_str(), chess960);
  perft_divide(&board, depth);
  return 0;
}
