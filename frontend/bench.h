// Command-line mode "vesk bench [DEPTH]": fixed-depth searches over a fixed
// set of positions; the total node count is the search's signature. Each
// search goes through the protocol's own "position" and "go" code, with the
// protocol output switched off and no input read.
#pragma once

constexpr int bench_depth_default = 9;
constexpr const char* bench_usage = "bench [DEPTH]  (DEPTH a whole number from 1 to 63, default 9)";

int bench_command(int argc, char** argv);

// The searches and their report, on the engine as it is set up now (the
// caller has run the set-up and chosen the options: "vesk bench" one thread
// and no book): the game board is replaced by each position in turn, the
// transposition table and thread 0's pawn and material tables are cleared
// before each, and the protocol's output and the searches' input are off
// until the end. Prints a line per position and the totals.
void bench_run(int depth);
