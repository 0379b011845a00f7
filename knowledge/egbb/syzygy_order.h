// How far a won position has got, to order the Syzygy wins. The WDL files
// say only won, drawn or lost, and a constant "won" would let the engine
// shuffle until the fifty-move rule ends the game. The distances to zeroing
// of the DTZ files are no way out during a search: libfathom reads them only
// through its root probe, which looks at every legal move and costs a
// hundred WDL probes or more, and asked at the nodes where the engine probes
// it took the search from 5.4 million to a quarter million nodes a second
// in K+R vs K, and made 100 ms moves take 450 ms in K+B+N vs K.
//
// The order instead is, first, irreversible progress: seven per man gone,
// per pawn the ranks it has advanced less seven, and one per queen. Every
// capture and every pawn move raises it and nothing else changes it, so the
// moves that restart the fifty-move count always score above staying put,
// and the count restarts as long as the win goes on; a pawn promotes to a
// queen rather than to a piece that wins as well but more slowly. Within one
// stage of progress it is how far the win has got: for king, bishop and
// knight against king the exact distance to mate, which the library works
// out itself when it loads (kbnk_table.h), since no rule of thumb carried
// that mate far enough; otherwise how far the defending king has been
// driven, towards the edge and a corner and the attacking king, which is
// the way the other mates are forced.
//
// The engine takes 40 points a ply off a known win, as it takes one off a
// mate, so the exact distances count 40 points a ply: a line one ply longer
// to a position one ply nearer the mate scores the same, and a position met
// again at another height, or searched by a thread one iteration deeper,
// comes back from the transposition table with a value that still fits.
// That needs a wider stage for the four men without a pawn or a queen, the
// one stage bishop and knight against king can be in; the other stages
// keep their narrow width, which is what the rule of thumb was tuned for.
#pragma once

#include "knowledge/egbb/egbb_position.h"
#include "knowledge/egbb/egbb_score.h"
#include "knowledge/egbb/kbnk_table.h"

constexpr int syzygy_progress_max = 36;
constexpr int syzygy_progress_step = 128;

// Bishop and knight with the table: points per ply nearer the mate, in a
// stage of its own width.
constexpr int syzygy_mate_ply_weight = 40;
constexpr int syzygy_mate_stage = 28;  // four men, no pawn, no queen
constexpr int syzygy_mate_stage_width = syzygy_mate_ply_weight * (kbnk_longest_mate + 1);

// Otherwise the defending king's pull: per step from the centre towards the
// edge (0..6) in general; with bishop and knight, the plies its nearness to
// a corner of the bishop's colour saves (0..28) plus its steps towards the
// edge.
constexpr int syzygy_edge_weight = 16;
constexpr int syzygy_bishop_corner_weight = 3;
constexpr int syzygy_pull_max = 6 * syzygy_edge_weight;
constexpr int syzygy_bishop_pull_max = syzygy_bishop_corner_weight * (28 + 6);
// Per step the attacking king stands nearer the defending one (0..6).
constexpr int syzygy_king_weight = 4;
constexpr int syzygy_drive_max =
    (syzygy_pull_max > syzygy_bishop_pull_max ? syzygy_pull_max : syzygy_bishop_pull_max) +
    6 * syzygy_king_weight;

// Where each stage of progress starts, and its width.
constexpr int syzygy_stage_start(int progress) {
  return progress * syzygy_progress_step +
         (progress > syzygy_mate_stage ? syzygy_mate_stage_width - syzygy_progress_step : 0);
}
constexpr int syzygy_stage_width(int progress) {
  return progress == syzygy_mate_stage ? syzygy_mate_stage_width : syzygy_progress_step;
}

static_assert(syzygy_drive_max < syzygy_progress_step);
static_assert(syzygy_mate_ply_weight * kbnk_longest_mate < syzygy_mate_stage_width);
static_assert(syzygy_stage_start(syzygy_progress_max) + syzygy_progress_step - 1 <=
              syzygy_order_max);

// Irreversible progress of the position, 0..syzygy_progress_max.
int syzygy_progress(const egbb_position& position);

// How far the side winner (0 White, 1 Black) has got within its stage of
// progress, below the stage's width.
int syzygy_drive(const egbb_position& position, int winner);

// The start of the position's stage plus its drive: the order syzygy_score
// takes.
int syzygy_order(const egbb_position& position, int winner);
