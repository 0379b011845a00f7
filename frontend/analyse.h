// Command-line mode "vesk analyse [OPTIONS] FILE": every game of a PGN file
// (standard input for "-") analysed position by position, written out
// annotated (frontend/annotate.h) in the PGN export form, with an
// evaluation graph per game on request (frontend/eval_graph.h).
//
// Each position of a game's main line, the last one included, gets one
// search of --movetime milliseconds or to --depth plies (both: whichever
// ends first; neither: analyse_move_time_default), with the game's earlier
// positions known for repetitions (frontend/analyse_search.h: with --depth
// every search starts from empty tables, so that the output is the same for
// any --threads).
//
// --threads N runs N worker processes, each searching with one thread
// (frontend/analyse_pool.h): the search is one per process (its state is
// process-wide), and at a fixed time per position N searches side by side
// finish a file N times sooner, where one search on N threads would only
// search each position deeper in the same time. Positions are handed out in
// runs of analyse_chunk_positions, so that the workers share even a single
// game: runs of two keep two neighbouring positions in one table, and are
// short enough that the workers finish a game close together. Each worker
// has its own transposition table of --hash megabytes.
//
// Games are written in the order of the input, each whole and flushed at
// once, so that the outputs of several runs can be concatenated. Faults of a
// game are reported on standard error (game number, players, line, move and
// text); the game is analysed and written as far as it could be read. On a
// terminal standard error shows a progress bar, otherwise one line per game.
// SIGINT (Ctrl-C) ends the run after writing the games already finished (a
// second one ends it at once). Exit status: 0 when every game was read
// without fault, 1 when one had a fault, when no game was found, or when the
// input or an output failed, 130 after SIGINT, 2 for a bad command line.
#pragma once

#include <climits>
#include <string>

constexpr const char* analyse_usage =
    "analyse [--movetime MS] [--depth N] [--threads N] [--hash MB] [--out FILE] [--svg DIR] "
    "[--games RANGE] [--tables DIR] FILE  (FILE - for standard input; RANGE N, N-M or N-)";

constexpr int analyse_move_time_default = 300;  // milliseconds per position
constexpr int analyse_move_time_max = 3600000;  // an hour
constexpr int analyse_threads_max = 256;
constexpr int analyse_chunk_positions = 2;
constexpr int analyse_interrupted_status = 130;  // 128 + SIGINT, as shells report it

struct analyse_settings {
  int move_time = 0;  // milliseconds; 0 when not given
  int depth = 0;      // 0 when not given
  int threads = 1;
  int hash = 0;     // megabytes; 0 for the "Hash" option's default
  std::string out;  // "" for standard output
  std::string svg_dir;
  int first_game = 1;
  int last_game = INT_MAX;
  std::string tables;
  std::string input;
};

// Reads the mode's arguments (those after "analyse"); false for a command
// line to refuse with the usage line.
bool analyse_parse_arguments(int argc, char** argv, analyse_settings* settings);

int analyse_command(int argc, char** argv);
