// How far a won position has got, to order the Syzygy wins. The WDL files
// say only won, drawn or lost, and a constant "won" would let the engine
// shuffle until the fifty-move rule ends the game. The distances to zeroing
// of the DTZ files are no way out during a search: libfathom reads them only
// through its root probe, which looks at every legal move and costs a
// hundred WDL probes or more, and asked at the nodes where the engine probes
// it took the search from 5.4 million to a quarter million nodes a second
// in K+R vs K, and made 100 ms moves take 450 ms in K+B+N vs K.
//
// The order instead is, first, irreversible progress: seven per man gone
// and, per pawn, the ranks it has advanced less seven. Every capture and
// every pawn move raises it and nothing else changes it, so the moves that
// restart the fifty-move count always score above staying put, and the
// count restarts as long as the win goes on. Within one stage of progress
// it is how far the defending king has been driven: towards the edge and a
// corner (a corner of the bishop's colour when bishop and knight mate) and
// how close the attacking king stands, which is the way such mates are
// forced.
#pragma once

#include "knowledge/egbb/egbb_position.h"
#include "knowledge/egbb/egbb_score.h"

constexpr int syzygy_progress_max = 35;
constexpr int syzygy_progress_step = 128;

// The defending king's pull: per step from the centre towards the edge
// (0..6) in general; with bishop and knight, the plies its nearness to a
// corner of the bishop's colour saves (0..28) plus its steps towards the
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

static_assert(syzygy_drive_max < syzygy_progress_step);
static_assert(syzygy_progress_max * syzygy_progress_step + syzygy_drive_max <= syzygy_order_max);

// Irreversible progress of the position, 0..syzygy_progress_max.
int syzygy_progress(const egbb_position& position);

// How far the side winner (0 White, 1 Black) has driven the other king,
// 0..syzygy_drive_max.
int syzygy_drive(const egbb_position& position, int winner);

// progress x syzygy_progress_step + drive: the order syzygy_score takes.
int syzygy_order(const egbb_position& position, int winner);
