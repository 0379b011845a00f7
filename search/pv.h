// Principal-variation lines: a node's line is its best move followed by the
// line returned by the child, ended by no_move. An empty line is a lone
// no_move; a line holds at most pv_length entries including the end mark.
// Also the search result, a line with its score.
#pragma once

#include "board/move.h"
#include "search/trans.h"  // bound_t

constexpr int pv_length = 256;

typedef move_t pv_line[pv_length];

// The best line found so far for one principal variation of one thread.
struct search_result_t {
  move_t move;
  int value;
  bound_t bound;
  int depth;
  pv_line pv;  // its first move is `move`
};

inline void pv_clear(move_t* line) { line[0] = no_move; }
inline bool pv_is_empty(const move_t* line) { return line[0] == no_move; }

int pv_size(const move_t* line);
// Copies the moves up to and including the end mark.
void pv_copy(move_t* dst, const move_t* src);
// dst = move followed by src, cut to fit pv_length.
void pv_cat(move_t* dst, move_t move, const move_t* src);
// The moves' texts separated by single blanks, as move_to_string writes them
// for a board of the game; a move goes in only while its text and the
// terminating zero still fit in size bytes.
void pv_to_string(const move_t* line, const board_t* board, char* buffer, int size);
