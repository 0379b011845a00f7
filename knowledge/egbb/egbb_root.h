// The root of a search as the bitbase library ranks it: the position, what
// the tables need to know beyond the probe arguments (the en-passant
// square, the halfmove clock, whether the game has repeated a position since
// its last capture or pawn move) and the legal moves, checked as they come
// from the engine; the position after each move; and the rules of the
// ranking by mate distance, which need no reader (the Gaviota side probes
// the positions after the moves, egbb_gaviota_root.h).
//
// A ranking gives every move a rank, higher meaning better for the side to
// move, and a score on the probe answers' scale for the side to move when
// it plays that move (egbb_score.h): the engine searches only the moves of
// the best rank and shows their score.
#pragma once

#include "knowledge/egbb/egbb_position.h"

constexpr int egbb_root_moves_max = 256;
constexpr int egbb_no_ep = -1;

// A move as the engine hands it over: from + 64 x to + 4096 x promotion,
// squares 0..63, promotion the egbb kind of the new piece (queen 2 ..
// knight 5) or 0. En passant and castling have no mark: a pawn that moves
// diagonally to an empty square takes en passant, and castling never
// reaches the tables (no castling rights).
constexpr int egbb_move_code(int from, int to, int promotion) {
  return from + egbb_square_count * to + egbb_square_count * egbb_square_count * promotion;
}

struct egbb_root_move {
  int from, to;
  int promotion;  // egbb kind, or 0
};

// Invariants after a successful read: the position passed the probe guard;
// ep_square is egbb_no_ep or a square behind a pawn of the other side that
// has just made a double step; 0 <= halfmove_clock; every move takes a man
// of the side to move to a square no man of that side stands on, with a
// promotion exactly when a pawn reaches the last rank.
struct egbb_root {
  egbb_position position;
  int ep_square;
  int halfmove_clock;
  bool repeated;
  int move_count;  // 1..egbb_root_moves_max
  egbb_root_move moves[egbb_root_moves_max];
};

// Fills *root from the export's arguments; false when they do not describe
// a root the tables may be asked about.
bool egbb_root_read(const egbb_position& position, int ep_square, int halfmove_clock, int repeated,
                    int move_count, const int move_codes[], egbb_root* root);

// The position after move index of the root (side to move switched), the
// en-passant square it leaves (egbb_no_ep unless the move is a double step
// next to a pawn of the other side) and whether the move restarts the
// fifty-move count (a capture or a pawn move). False when the position
// after it is not one the tables may be asked about (the move leaves its
// own king in check).
bool egbb_root_child(const egbb_root& root, int index, egbb_position* child, int* child_ep,
                     bool* zeroing);

// The ranking by distance to mate, from the answer for the position after
// a move (the other side to move: 30000 - n when it mates in n plies, n -
// 30000 when it is mated in n plies, 0 drawn; egbb_score.h). The tables know
// nothing of the fifty-move rule, so a mate counts as assured only when it
// falls before the count runs out: within 100 plies after a capture or pawn
// move, otherwise within 100 plies of the last such move (the halfmove
// clock). Assured wins rank above the others, each by the shorter mate;
// then draws; then losses that are not assured (the rule may save them),
// then assured ones, each by the longer mate.
struct egbb_ranked_move {
  int rank;
  int score;
  bool assured;  // a draw, or a win or loss within the fifty-move count
};
egbb_ranked_move egbb_mate_ranked(int child_answer, bool zeroing, int halfmove_clock);
