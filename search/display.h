// The principal variations the interface is shown: one block of "info
// multipv" lines, printed whenever a search result changes what is known.
//
// Data (one instance, guarded by report_lock): the merged first line (the
// deepest, then best, first-line result of any thread), the latest known
// line of each root move that has been a result, and the main thread's
// lines of its current iteration in line order.
//
// Invariants of every printed block: line 1 is the merged first line; the
// other lines hold distinct root moves, none of them line 1's; no line is
// without a move; scores never rise from one line to the next; the block
// has as many lines as there are known moves, up to MultiPV, and that
// number never falls during a search, so an interface that keeps old lines
// until they are overwritten never shows a move twice.
//
// Every function here expects the caller to hold report_lock.
#pragma once

#include <cstdint>

#include "board/move.h"
#include "frontend/option.h"  // multipv_max, thread_max
#include "search/pv.h"

// Known lines kept: two more than can be shown, so that the merged first
// line and a line dropped from the block still leave a full block.
constexpr int display_known_max = multipv_max + 2;

struct display_line_t {
  move_t move;  // first move of the line; no_move in an empty entry
  int mate;     // moves to mate, negative when getting mated, 0 for other values
  int depth;
  int seldepth;
  int value;
  bound_t bound;
  double time_ms;
  uint64_t nodes;
  uint64_t tbhits;
  char pv_text[512];
};

struct display_t {
  display_line_t first;                     // line 1
  int first_thread;                         // the thread whose result line 1 is
  display_line_t known[display_known_max];  // the latest (deepest) line per root move
  int known_count;
  // The main thread's lines of its iteration chain_depth, by line index,
  // and how many of their passes have completed.
  move_t chain[multipv_max];
  int chain_count;
  int chain_done;
  int chain_depth;
  bool unsent;      // a change that no printed block shows yet
  int blocks_sent;  // blocks printed in this search
  // The iteration the main thread has announced last ("info depth D"). A
  // block whose line 1 is deeper (a helper ahead of the main thread) is
  // held back until the main thread announces that depth or the search
  // ends, so that the depths shown never go back.
  int main_depth;
  bool held;
  // "UCI_ShowWDL": every score is followed by its win, draw and loss
  // chances, from the score and the searched position's material.
  bool show_wdl;
  int material;
  // The endgame tables ranked the root: every score shown is theirs (or a
  // mate found), so a 0 is their draw, as exact as their wins.
  bool table_root;
};

extern display_t display;

// Empties everything at the start of a search of a position with this
// much material (eval/wdl.h), with or without the chances after the scores.
void display_clear(bool show_wdl, int material);

// The score part of an info line ("cp 31", "mate -2", with " lowerbound"
// or " upperbound" for a bound), followed by " wdl W D L" when asked; at a
// root the tables ranked, a score of 0 is the exact draw 0 1000 0.
void display_score(char* text, int size, int value, bound_t bound, bool show_wdl, int material,
                   bool table_root);

// Records the thread's new result for line k, with the figures shown beside
// it: the thread's selective depth and time in seconds, and the nodes and
// table hits of the search.
// The moves are written as the board's rules write them (the game board).
// Returns true when it became
// line 1, which a first-line result does when it is deeper than line 1, or
// as deep and better, or as deep and as good and from a lower thread index
// (the order in which send_best_move chooses among the threads).
bool display_record(const search_result_t& result, const board_t* board, int k, int thread,
                    int seldepth, double time, uint64_t nodes, uint64_t tbhits);

// The main thread has completed its pass for line k of iteration `depth`.
// Returns true when that changes the block of up to `lines` lines, which is
// then marked unsent.
bool display_pass_done(int k, int depth, int lines);

// Prints the block of up to `lines` lines and marks everything as sent,
// unless line 1 is deeper than the main thread's iteration: then the block
// is held back.
void display_send(int lines);

// The main thread announces iteration `depth`. True when a block held back
// may be printed now.
bool display_main_iteration(int depth);

// The "nps" of a line that shows these nodes after this many seconds: their
// quotient, the time taken as at least nps_time_min, so that the first lines
// of a search show a speed and not 0 or an absurd figure.
constexpr double nps_time_min = 0.001;
double nodes_per_second(uint64_t nodes, double seconds);
