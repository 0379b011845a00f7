// Exact distances to mate for king, bishop and knight against a lone king,
// worked out by the library itself when it loads.
//
// The WDL files only say that nearly every such position is won, and the
// mate is a long, exact manoeuvre: the defending king has to be driven to
// a corner of the bishop's colour, usually along the edge from a corner of
// the other colour. No cheap rule of thumb told the search that way well
// enough (measured: a heuristic over both kings and the pieces' distances
// mated in only about 98 of 100 random positions at 30000 nodes a move, and
// one over (attacking king, defending king, knight), averaged over the
// bishop's squares, mated in all of them but needs a quarter-million-entry
// table). The ending is small, though: backwards from the mates, move by
// move, the whole table takes a fraction of a second at load.
//
// Data: one byte per position, for both sides to move, with the bishop on a
// dark square (a light-squared bishop is mirrored across the files) and the
// attacking king in a fifth of the board (the four symmetries that keep the
// square colours map every other placement there): 2 x 20 x 32 x 64 x 64
// bytes, about 5 MB. A byte holds 1 + the plies to mate for the attacking
// side, 0 for a position that is not won (a man can be taken, stalemate) or
// not legal.
//
// Building and releasing happen on the loading thread while no probe runs;
// afterwards the table is only read, by any number of threads.
#pragma once

#include "knowledge/egbb/egbb_position.h"

// Longest mate in the ending, in plies (the defending side to move).
constexpr int kbnk_longest_mate = 66;

// Works the table out; false when the memory is not there (the table then
// stays absent). A table already built is kept.
bool kbnk_build();
void kbnk_release();
bool kbnk_ready();

// Plies to mate for the side winner (0 White, 1 Black), which has king,
// bishop and knight against the other king, or -1 when the table is absent
// or the position is not won.
int kbnk_mate_plies(const egbb_position& position, int winner);
