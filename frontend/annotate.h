// From the search's verdict on every position of a game to the annotations a
// player reads: the score after each move, the moves that threw away the
// most, marked and given the engine's better line, and a summary per player.
//
// A move is judged by how far it lowered its side's expected score (win 1,
// draw 1/2, loss 0): the expectation before it is that of the best score
// found in the position, the one after it that of the score of the position
// it led to (seen from the same side), each with the chances of a win, a
// draw and a loss that the engine's model gives a score at that much
// material (eval/wdl.h). So a pawn thrown away in a level position weighs
// more than a pawn thrown away when a rook up, where the game is won either
// way. A move that is the engine's own choice is never marked, whatever the
// scores say (the two searches' depths differ).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/move.h"
#include "frontend/pgn.h"

// The engine's best line kept per position; a better line shown as a
// variation is cut to variation_plies_max.
constexpr int analysis_pv_max = 32;
constexpr int variation_plies_max = 12;

// The falls of expected score that mark a move: a tenth, a fifth and three
// tenths of a game point. With all the men on the board and a level game
// they are about half a pawn, a pawn and a pawn and a half thrown away (47,
// 98 and 160 centipawns). With the game won (+5.00) the same falls take
// more: a pawn lost is no mark (0.02), a piece lost (+1.75, 0.17) an
// inaccuracy.
constexpr double inaccuracy_fall = 0.10;
constexpr double mistake_fall = 0.20;
constexpr double blunder_fall = 0.30;

// The centipawn loss of one move is counted with both scores cut to this
// bound (a mate counts as the bound), so that one lost mate does not drown
// the average of a whole game.
constexpr int centipawn_loss_bound = 1000;

// The NAGs of the three marks ("?!", "?", "??").
constexpr int nag_inaccuracy = 6, nag_mistake = 2, nag_blunder = 4;

// One searched position of the main line.
struct position_eval {
  bool terminal;  // no legal move: value is exact (mated -value_mate, stalemate 0)
  int value;      // for the side to move, in centipawns or a mate score (eval/value.h)
  int material;   // as the win/draw/loss model counts it (wdl_material)
  int depth;
  uint64_t nodes;
  int pv_size;
  move_t pv[analysis_pv_max];  // the best line, legal from the position
};

enum move_mark { mark_none, mark_inaccuracy, mark_mistake, mark_blunder };

struct move_verdict {
  int loss;     // centipawns, 0 or more
  double fall;  // of the mover's expected score, 0 or more
  move_mark mark;
};

struct player_summary {
  int moves;
  int64_t loss_sum;
  int marks[4];  // by move_mark
};

struct game_analysis {
  std::vector<position_eval> positions;  // one more than the moves: before each move, then the last
  std::vector<move_verdict> verdicts;    // one per move
  player_summary players[2];             // by colour
};

// The expected score, 0 to 1, of a score for the side to move with this
// much material (wdl_material): 1 for a mate it gives or a known win, 0 for
// a mate against it.
double expected_score(int value, int material);

// The mark of a fall of expected score.
move_mark mark_of_fall(double fall);

// A score of a position with `side` to move as the annotation shows it, from
// White's point of view: pawns with two decimals ("0.35", "-1.20") or moves
// to mate ("#3", "#-2"; "#0" for a mated side to move).
std::string eval_text(int value, int side);

// The average centipawn loss of a player (0 without moves), rounded.
int average_loss(const player_summary& player);

// Fills the verdicts and the summaries from the positions, for the game's
// main line (whose moves it replays from the start position).
void judge_game(const pgn_game* game, game_analysis* analysis);

// Adds the annotations to the game: an "[%eval ...]" comment first after
// every move (any such command already in its comments is dropped), the mark
// of a marked move as a NAG (unless the move has a move-quality NAG of its
// own, $1 to $6) with the engine's line as a variation, the summary of each
// player as a comment before the first move, and the Annotator tag.
void annotate_game(pgn_game* game, const game_analysis& analysis, const char* annotator);
