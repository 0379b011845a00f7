/*
 * Runs a fixed-depth search over each built-in position and reports nodes, time and best move,
 * then the totals. Each position is turned into the text of a "position" and a "go depth" command
 * and handed to the protocol's parsers, and the outcome is read back from the global search state
 * of thread 0. Because that state and the protocol switches are shared with the rest of the
 * engine, the run saves the output switch and the input hook first and puts both back at the end.
 */
#include "frontend/bench.h"

#include <cstdio>

#include "board/move.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "frontend/mode.h"
#include "frontend/protocol.h"
#include "frontend/util.h"
#include "search/search.h"
#include "search/trans.h"

// Openings, middle games, endgames and tactical shots, so that every part of
// the search and the evaluation is exercised.
static const char* const bench_positions[] = {
    // openings
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 6",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP2BPPP/R1BQK2R b KQ - 3 6",
    "rnbqkbnr/ppp2ppp/4p3/3pP3/3P4/8/PPP2PPP/RNBQKBNR b KQkq - 0 3",
    // middle games
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - - 4 10",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r2q1rk1/pp2ppbp/2np1np1/8/3NP1b1/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9",
    "2r2rk1/1bqnbppp/pp1ppn2/8/2PNP3/1PN1BP2/P3B1PP/2RQ1RK1 w - - 0 14",
    "r4rk1/pp1b1ppp/1qn1pn2/3p4/1b1P4/2NBPN2/PPQ2PPP/R1B2RK1 w - - 0 10",
    "r1bqk2r/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq - 0 7",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    // tactics
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
    "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1",
    "5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1",
    "k7/8/8/2K5/8/8/8/7R w - - 0 1",
    // endgames
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",
    "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
    "6k1/5p2/6p1/8/7p/8/6PP/6K1 b - - 0 1",
    "8/8/8/8/5k2/8/3r4/KQ6 w - - 0 1",
    "8/5pk1/6p1/8/2B5/6P1/5PK1/4b3 w - - 0 1",
    "8/3k4/8/2n5/8/3K1N2/5P2/8 w - - 0 1",
    "8/8/p1p5/1p5p/1P5p/8/PPP2K1p/4R1rk w - - 0 1",
};

static_assert(depth_max == 63, "bench_usage states the depth range");

// Room for "position fen " and the longest FEN above.
constexpr int bench_line_size = 256;

// argc and argv hold just the words after "bench". No word leaves the default depth; one word must
// be a whole number from 1 to depth_max; a second word is refused. The check comes before the
// engine set-up, so a bad command line costs nothing but the usage line.
int bench_command(int argc, char** argv) {
  int depth = bench_depth_default;
  if (argc > 1 || (argc == 1 && !mode_number(argv[0], 1, depth_max, &depth))) {
    return mode_usage(bench_usage);
  }
  mode_init_engine();
  bench_run(depth);
  return 0;
}

// The report goes through printf, which the switch on send() does not touch, so it still appears
// while the protocol is silent. There is no early return between saving the two settings and
// restoring them; one added later would have to restore them too.
void bench_run(int depth) {
  // Nothing the protocol would print is shown, and the searches read no
  // input: a line typed meanwhile waits for the end of the run.
  const bool sending = send_enabled();
  send_set_enabled(false);
  const search_input_hook_t input_hook = search_input_hook;
  search_input_hook = nullptr;

  const int count = static_cast<int>(sizeof bench_positions / sizeof bench_positions[0]);
  uint64_t total_nodes = 0;
  double total_time = 0.0;
  for (int i = 0; i < count; i++) {
    char line[bench_line_size];
    snprintf(line, sizeof line, "position fen %s", bench_positions[i]);
    parse_position(line);
    // Every position starts from empty tables, so that its count does not
    // depend on the positions before it.
    trans_clear(&transposition_table);
    pawn_clear(0);
    material_clear(0);
    eval_clear(0);
    snprintf(line, sizeof line, "go depth %d", depth);
    parse_go(line);

    // The counters are thread 0's alone. In the command-line mode that is the whole search, since
    // the set-up there asks for one thread.
    uint64_t nodes = thread_state[0].node_count;
    double time = thread_state[0].time;
    total_nodes += nodes;
    total_time += time;
    // "0000", the protocol's null move, stays as the text when the search leaves no move.
    char best[16] = "0000";
    move_t move = static_cast<move_t>(search_result[0][0].move);
    if (move != no_move) move_to_string(move, &search_limits.board, best, sizeof best);
    // The time is kept in seconds and shown in milliseconds: 500000 nodes in 0.25 s print as 250
    // ms and 2000000 nps. A measured time of zero gives a speed of 0 instead of a division by
    // zero.
    printf("%2d/%d  nodes %12llu  time %8.0f ms  nps %10.0f  bestmove %-6s %s\n", i + 1, count,
           static_cast<unsigned long long>(nodes), time * 1000.0,
           time > 0.0 ? static_cast<double>(nodes) / time : 0.0, best, bench_positions[i]);
  }

  printf("\n");
  printf("Total time (ms): %.0f\n", total_time * 1000.0);
  printf("Nodes searched: %llu\n", static_cast<unsigned long long>(total_nodes));
  printf("Nodes/second: %.0f\n",
         total_time > 0.0 ? static_cast<double>(total_nodes) / total_time : 0.0);
  search_input_hook = input_hook;
  send_set_enabled(sending);
}
