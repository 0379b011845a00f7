/*
 * Prints the evaluation of one position term by term, or times the evaluation over a repeatable
 * set of positions. The report asks the evaluation for a filled breakdown and merely formats it,
 * adding up the total itself. The speed run first builds its positions by playing pseudo-random
 * games, then times whole evaluations and after that single terms, for which the material and pawn
 * entries are fetched beforehand. Both paths use thread 0's tables, so the engine set-up has to
 * come first.
 */
#include "frontend/eval_report.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/list.h"
#include "board/move_do.h"
#include "board/move_legal.h"
#include "eval/eval.h"
#include "eval/recog.h"
#include "eval/value.h"
#include "frontend/mode.h"
#include "frontend/util.h"

namespace {

static_assert(eval_speed_rounds_default == 2000 && eval_speed_rounds_max == 1000000,
              "eval_usage states the rounds");

// pair[0] is the opening value and pair[1] the endgame value, the order every term in the
// breakdown follows.
void print_row(const char* name, const int pair[2]) {
  printf("%-16s %8d %8d\n", name, pair[0], pair[1]);
}

void print_breakdown(const board_t* board, const eval_breakdown_t& b) {
  printf("%-16s %8s %8s   (White minus Black)\n", "Term", "Opening", "Endgame");
  print_row("Material", b.material);
  print_row("Piece-square", b.pst);
  print_row("Pawn structure", b.pawns);
  print_row("Move right", b.move_right);
  print_row("Patterns", b.patterns);
  print_row("Pieces", b.pieces);
  print_row("King safety", b.king);
  print_row("Passed pawns", b.passers);
  // The total is added up from this list, not read from the breakdown. A new term needs a row
  // above and a place here, or the printed rows no longer add up to the total.
  const int* terms[] = {b.material, b.pst,    b.pawns, b.move_right,
                        b.patterns, b.pieces, b.king,  b.passers};
  int total[2] = {0, 0};
  for (const int* t : terms) total[0] += t[0], total[1] += t[1];
  print_row("Total", total);
  printf("Phase: %d (0 = every piece on, 256 = kings and pawns only)\n", b.phase);
  printf("Scale factors: White %d/16, Black %d/16\n", b.mul[white], b.mul[black]);
  if (b.drawn) {
    printf("Neither side can win: the score is a draw\n");
  } else {
    printf("Blended: %d (White's point of view, before scaling)\n", b.blended);
  }
  printf("Side to move: %s\n", board->side_to_move == white ? "White" : "Black");
  printf("Evaluation: %d (side to move)\n", b.score);
}

// Positions for the speed run: a few fixed ones and the positions along
// deterministic pseudo-random games from them, so every term gets exercised.
std::vector<board_t> speed_positions() {
  static const char* const seeds[] = {
      start_fen,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "6k1/5ppp/8/3P4/8/8/5PPP/3R2K1 w - - 0 1",
      "8/8/4k3/8/1B6/8/P3K3/8 w - - 0 1",
  };
  std::vector<board_t> positions;
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same games on every
  // run, so timings of two builds are taken on the same positions.
  uint32_t random = 12345;
  static board_t board;
  for (const char* fen : seeds) {
    board_from_fen(&board, fen);
    for (int ply = 0; ply < 80; ply++) {
      // Stored before the moves are generated, so a final mate or stalemate position is part of
      // the set too. Each of the six seeds gives at most 80 positions, 480 in all.
      positions.push_back(board);
      list_t list;
      gen_legal_moves(&list, &board);
      if (list.size == 0) break;
      random = random * 1103515245u + 12345u;
      undo_record undo;
      // The upper half of the number picks the move, because the low bits of such a generator
      // repeat after very short cycles.
      move_do(&board, list.moves[(random >> 16) % list.size], &undo);
    }
  }
  return positions;
}

// Every result is added to `sum`, which is printed at the end; without that use the compiler could
// drop the timed work. The caller makes sure that there is at least one round, and each seed gives
// at least one position, so the averages have no zero divisor.
int speed_run(int rounds) {
  const std::vector<board_t> positions = speed_positions();
  long long sum = 0;
  auto measure = [&](const char* name, int alpha, int beta) {
    const double start = now_real();
    for (int round = 0; round < rounds; round++) {
      for (const board_t& board : positions) sum += eval(&board, alpha, beta, 0);
    }
    const double seconds = now_real() - start;
    const double count = static_cast<double>(rounds) * static_cast<double>(positions.size());
    printf("%-24s %10.0f evaluations in %6.3f s: %10.0f evaluations per second\n", name, count,
           seconds, seconds > 0 ? count / seconds : 0.0);
  };
  printf("%zu positions, %d rounds\n", positions.size(), rounds);
  measure("full window", -value_inf, value_inf);
  // No whole number lies between -1 and 0, so this window merely asks on which side of the bound
  // the score falls.
  measure("null window at 0 (lazy)", -1, 0);

  // The cost of each term alone, on entries already in the tables.
  std::vector<material_entry_t> mat_infos(positions.size());
  std::vector<pawn_entry_t> pawn_infos(positions.size());
  // Fetched outside the clock, so that the times below hold the terms' own work and no table
  // lookups made here.
  for (size_t i = 0; i < positions.size(); i++) {
    material_get_info(&mat_infos[i], &positions[i], 0);
    pawn_get_info(&pawn_infos[i], &positions[i], 0);
  }
  // Each term is wrapped in a lambda with the same five parameters and ignores those it has no use
  // for, so one timing loop serves all. As an example, 0.096 s for 2000 rounds over 480 positions
  // is 960000 calls, or 100 ns each.
  auto measure_term = [&](const char* name, auto term) {
    const double start = now_real();
    for (int round = 0; round < rounds; round++) {
      for (size_t i = 0; i < positions.size(); i++) {
        int opening = 0, endgame = 0;
        term(&positions[i], &mat_infos[i], &pawn_infos[i], &opening, &endgame);
        sum += opening + endgame;
      }
    }
    const double seconds = now_real() - start;
    printf("  %-22s %8.1f ns per position\n", name,
           1e9 * seconds / (static_cast<double>(rounds) * static_cast<double>(positions.size())));
  };
  measure_term("patterns", [](const board_t* b, const material_entry_t*, const pawn_entry_t*,
                              int* o, int* e) { eval_pattern(b, o, e); });
  measure_term("pieces", [](const board_t* b, const material_entry_t* m, const pawn_entry_t* p,
                            int* o, int* e) { eval_piece(b, m, p, o, e); });
  measure_term("king safety", [](const board_t* b, const material_entry_t* m, const pawn_entry_t*,
                                 int* o, int* e) { eval_king(b, m, o, e); });
  measure_term("passed pawns", [](const board_t* b, const material_entry_t*, const pawn_entry_t* p,
                                  int* o, int* e) { eval_passer(b, p, o, e); });
  // eval_draw works on the two scale factors instead of a score. They start at 16, the full 16/16,
  // and their sum goes out through the opening value so that it reaches the checksum.
  measure_term("draw knowledge", [](const board_t* b, const material_entry_t* m,
                                    const pawn_entry_t* p, int* o, int*) {
    int mul[2] = {16, 16};
    eval_draw(b, m, p, mul);
    *o += mul[0] + mul[1];
  });
  printf("checksum %lld\n", sum);
  return 0;
}

}  // namespace

// Just a first word "--speed" selects the timing; otherwise all the words go to mode_fen. The
// number of rounds is checked before the engine is set up.
int eval_command(int argc, char** argv) {
  if (argc >= 1 && strcmp(argv[0], "--speed") == 0) {
    int rounds = eval_speed_rounds_default;
    if (argc > 2 || (argc == 2 && !mode_number(argv[1], 1, eval_speed_rounds_max, &rounds))) {
      return mode_usage(eval_usage);
    }
    mode_init_engine();
    return speed_run(rounds);
  }
  mode_init_engine();

  const std::string fen = mode_fen(argc, argv, 0);

  static board_t board;  // too large for a comfortable stack frame
  board_from_fen(&board, fen.c_str());
  eval_report(&board, fen.c_str());
  return 0;
}

void eval_report(const board_t* board, const char* fen) {
  eval_breakdown_t breakdown;
  eval_breakdown(board, 0, &breakdown);
  printf("Position: %s\n", fen);
  print_breakdown(board, breakdown);
}
