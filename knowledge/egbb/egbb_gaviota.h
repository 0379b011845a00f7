// The Gaviota side of the bitbase library, over libgaviotatb: exact mate
// distances from the *.gtb.cp4 files. Whether the reader's probes may run in
// parallel depends on how the installed library was built, so every probe
// and every load takes one lock; a probe costs far more than taking it.
#pragma once

#include <cstddef>

#include "knowledge/egbb/egbb_position.h"

// Points the reader at the directories of path (one, or several separated
// by ':') and gives it a cache of cache_bytes. Returns the number of table
// files in use: 0 (and nothing in use) when the directories hold none.
int gaviota_load(const char* path, size_t cache_bytes);
void gaviota_release();

// Won in n plies 30000 - n, lost in n plies n - 30000, drawn 0;
// score_unknown when no file covers the position.
int gaviota_probe(const egbb_position& position);
