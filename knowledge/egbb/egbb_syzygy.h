// The Syzygy side of the bitbase library, over libfathom: result kinds from
// the WDL files (.rtbw), which libfathom may probe on every thread at once.
// The DTZ files (.rtbz) are not read during a search (see syzygy_order.h),
// only when a search starts, to rank the root moves. Loading and releasing
// happen while no probe runs.
#pragma once

#include "knowledge/egbb/egbb_position.h"
#include "knowledge/egbb/egbb_root.h"

// Points libfathom at the directories of path, once every table file of at
// most five men there has been found complete. Returns the number of WDL
// files in use: 0 (and nothing in use) when there is none or one of the
// files is incomplete.
int syzygy_load(const char* path);
// Gives the tables up; a load may follow.
void syzygy_release();
// Gives the tables and the reader's own memory up, when the library is
// unloaded; no load may follow in this process's copy of libfathom.
void syzygy_unload();

// The result kind (wdl_loss .. wdl_win) for the side to move, or -1 when no
// table covers the position.
int syzygy_wdl(const egbb_position& position);

// How a root was ranked.
constexpr int syzygy_ranked_by_dtz = 1;
constexpr int syzygy_ranked_by_wdl = 2;

// Ranks every move of the root with libfathom's root probe, which counts the
// halfmove clock and the repetition: by the DTZ files, or by the WDL files
// alone when a DTZ file is missing. A win kept within the fifty-move count
// scores as a known win ordered by the position after the move, a loss as
// its negative, anything the count turns into a draw 0. Returns how the
// root was ranked, or 0 when no table covers it. libfathom's root probe is
// not safe to run beside any other probe: the caller makes sure none runs.
int syzygy_rank_root(const egbb_root& root, int ranks[], int scores[]);
