// Piece values and the score scale: centipawns from the side to move's point
// of view, mate 30000 (mated at height h scores h - 30000).
#pragma once

constexpr int value_pawn = 100;
constexpr int value_knight = 325;
constexpr int value_bishop = 325;
constexpr int value_rook = 500;
constexpr int value_queen = 1000;
constexpr int value_king = 10000;

constexpr int value_none = -32767;
constexpr int value_draw = 0;
constexpr int value_mate = 30000;
constexpr int value_inf = value_mate;
constexpr int value_eval_inf = value_mate - 256;  // 29744: largest static score

// Percentage options of the evaluation become weights in 1/256 units
// (100 % = 256); a term scaled by a weight truncates toward zero, so a term
// and its colour mirror stay exact opposites.
constexpr int weight_from_percent(int percent) { return (percent * 256 + 50) / 100; }
constexpr int weight_apply(int term, int weight) { return term * weight / 256; }
// The same rounded to the nearest unit, for terms that are never negative.
constexpr int weight_apply_rounded(int term, int weight) { return (term * weight + 128) / 256; }

extern int piece_value[256];

void value_init();
