// The UCI command loop: reads standard input line by line and dispatches on
// the first word, both while idle and from inside a running search (the
// loop installs event() as the search's input hook, through which the
// search polls the input). Also the "uci" answer and the "position", "go"
// and "setoption" commands. Every line the engine prints leaves through
// send() (frontend/util.h).
//
// Data: the four protocol flags (init done, searching, infinite, delayed
// best move), kept here; the game board is search_limits.board.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/list.h"
#include "board/piece.h"

// The engine's name and version: the "id name" line, the banner and
// "vesk --version" print it.
constexpr const char* engine_id = "Vesk 1.0";

// Runs the command loop until "quit" or the end of input; start-up
// (frontend/startup.h) must have run.
[[noreturn]] void loop();
void loop_step();
// The once-only expensive set-up (init_engine); later calls do nothing.
void init();
void event();  // runs the complete input lines waiting, from inside the search

// Asked first about every line read while no search runs, when installed
// (the program installs frontend/terminal's commands): true when it has
// answered the line, which the loop then leaves alone.
typedef bool (*terminal_hook_t)(char* line);
extern terminal_hook_t terminal_hook;

void parse_position(char* line);
// The full-move number of the game position (search_limits.board, which
// keeps none): that of the last "position" FEN, counted on by the moves
// played after it. Setting it is for a caller that puts an earlier game
// position back.
int game_fullmove();
void game_set_fullmove(int fullmove);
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

bool string_equal(const char* a, const char* b);
