// The UCI command loop: reads standard input line by line and dispatches on
// the first word, both while idle and from inside a running search (the
// search polls the input through event()). Also the "position", "go" and
// "setoption" commands, and send(), through which every protocol line of the
// engine leaves.
//
// Data: the four protocol flags (init done, searching, infinite, delayed
// best move), kept here; the game board is search_limits.board.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/list.h"
#include "board/piece.h"

// The static tables of every module, in their dependency order; run once at
// start-up before the command loop (and by tests that need the tables).
void tables_init();

[[noreturn]] void loop();
void loop_step();
void init();  // the once-only expensive set-up; later calls do nothing
void event();  // runs the complete input lines waiting, from inside the search

void parse_position(char* line);
void parse_go(char* line);
void parse_setoption(char* line);

// The words of a "go" line. Times are seconds; -1 marks a word not given.
// A negative time, increment, depth, mate or node count counts as 0.
struct go_request {
  int depth;
  int mate;
  int moves_to_go;
  double move_time;
  double time[colour_count];       // by colour: "wtime", "btime"
  double increment[colour_count];  // by colour: "winc", "binc"
  int64_t nodes;
  bool infinite;
  bool ponder;
  list_t search_moves;  // legal and distinct; empty when none was given or none is legal
};

// Reads the words of a "go" line (modified in place) for the position
// `board`, against which the "searchmoves" words are read; a keyword that
// needs an argument but ends the line is fatal.
void go_parse(char* line, board_t* board, go_request* go);
// Turns a request into search_limits: depth, mate, nodes, the root moves and
// the time budget of the side to move, with the "Search Depth", "Search
// Time" and "Ponder" options.
void go_set_limits(const go_request* go, int side_to_move);

// One protocol line to standard output, a newline appended.
void send(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool string_equal(const char* a, const char* b);
