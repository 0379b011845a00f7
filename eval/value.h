// Piece values and the score scale: centipawns from the side to move's point
// of view, mate 30000 (mated at height h scores h - 30000). The scale's bands,
// declared here once: beyond +-value_mate_bound mate scores; between
// +-value_win_bound and the mate bound known wins and losses (a bitbase result
// without a distance); the static evaluation inside +-value_eval_inf, which is
// the mate bound, so that no static score reads as a mate.
#pragma once

constexpr int value_pawn = 100;
constexpr int value_knight = 325;
constexpr int value_bishop = 325;
constexpr int value_rook = 500;
constexpr int value_queen = 1000;
constexpr int value_king = 10000;

constexpr int value_none = -32767;  // no value yet; below every score
constexpr int value_draw = 0;
constexpr int value_mate = 30000;
constexpr int value_inf = value_mate;
constexpr int value_mate_bound = value_mate - 256;  // 29744: beyond it, mate scores
constexpr int value_eval_inf = value_mate_bound;    // largest static score
constexpr int value_win_bound = 3000;               // beyond it, up to the mate bound: known wins
constexpr int value_win_step = 40;                  // a known win loses this much per ply of height

// A mate score, given or received.
constexpr bool value_is_mate(int value) {
  return value > value_mate_bound || value < -value_mate_bound;
}
// A known win or loss: inside the known-win band on either side.
constexpr bool value_is_known_win(int value) {
  return (value > value_win_bound && value < value_mate_bound) ||
         (value < -value_win_bound && value > -value_mate_bound);
}

// Mate scores and known wins between node form (seen from the root) and table
// form (seen from the node that stores them, at this height above the root),
// for the transposition table and the bitbases. Mates travel as distances
// from the stored node; known wins lose value_win_step per ply of height so
// that nearer wins score higher. Other values are the same in both forms.
int value_for_table(int value, int height);
int value_from_table(int value, int height);

// Percentage options of the evaluation become weights in 1/256 units
// (100 % = 256); a term scaled by a weight truncates toward zero, so a term
// and its colour mirror stay exact opposites.
constexpr int weight_from_percent(int percent) { return (percent * 256 + 50) / 100; }
constexpr int weight_apply(int term, int weight) { return term * weight / 256; }
// The same rounded to the nearest unit, for terms that are never negative.
constexpr int weight_apply_rounded(int term, int weight) { return (term * weight + 128) / 256; }

extern int piece_value[256];

void value_init();
