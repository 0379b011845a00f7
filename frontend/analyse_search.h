// The searches of the analyse mode: the engine's verdict on each position
// of a game's main line, from one search on this process's one search
// thread; and the interruption that Ctrl-C asks for.
//
// The search takes a position that recurs on its path as a draw, whether
// the first time was in its own tree or in the game: right for the moves it
// plays, but in a game's analysis a move that only allows a position of the
// game to come back once more would read as throwing the win away. So the
// game's positions that have stood on the board only once are not shown to
// the search as history; those that have stood there twice are (a third
// time is the draw by repetition), and repetitions inside the search's own
// tree are found as always.
//
// With a depth limit the tables are emptied before every search, so that a
// verdict depends on nothing but the position, its history and the depth:
// the same in any process and in any order. With a time limit alone the
// verdicts vary from run to run anyway, and the transposition table is kept
// from one position to the next (its date advances with every search): a
// game's positions share much of their trees, and a large table is not
// swept before every search.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"
#include "frontend/annotate.h"

struct analysis_limits {
  int move_time;  // milliseconds per position; 0 for none
  int depth;      // plies; 0 for none
};

// A run of consecutive positions of a game's main line: the start position,
// the moves that lead to the run's last position, and the run's first
// position (its number of moves played) and length.
struct position_run {
  std::string fen;
  bool chess960;  // the FEN and the moves by the Chess960 rules
  std::vector<move_t> moves;
  int first;
  int count;
};

// From now on SIGINT sets the interruption flag (a second one ends the
// process at once), and the search stops soon after it is set.
void analyse_catch_interrupt();
bool analyse_interrupted();

// The verdict on the position on the board, whose earlier positions are
// known to it. A position without a legal move is not searched: mated or
// stalemated is its exact value.
//
// The search's copy of the board keeps, of the positions since the last
// capture or pawn move, only the keys of those that the game (this position
// included) has had twice or more.
void search_position(const board_t* board, const analysis_limits& limits, position_eval* eval);

// Searches the positions of a run in order, handing each verdict to
// done(index, eval); false when interrupted before the run's end, or when
// its start or moves do not set up (which a run made from a game that was
// read cannot do).
bool search_run(const position_run& run, const analysis_limits& limits,
                const std::function<void(int, const position_eval&)>& done);
