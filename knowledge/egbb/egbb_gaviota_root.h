// The root ranked by mate distance from the Gaviota files, where no Syzygy
// file covers it: each move's position is probed (with its en-passant right,
// which the reader is not asked about: the capture is looked at one ply
// further) and ranked by egbb_mate_ranked.
#pragma once

#include "knowledge/egbb/egbb_root.h"

// Fills ranks and scores for every move of the root; false when the files
// do not cover a position after a move, or when the best result is a win or
// loss that the fifty-move count may turn into a draw (the tables cannot
// tell then, and the search is left to itself).
bool gaviota_rank_root(const egbb_root& root, int ranks[], int scores[]);
