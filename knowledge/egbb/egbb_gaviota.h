// The Gaviota side of the bitbase library, over libgaviotatb: exact mate
// distances from the *.gtb.cp4 files. Whether the reader's probes may run in
// parallel depends on how the installed library was built, so every probe
// and every load takes one lock; a probe costs far more than taking it.
#pragma once

#include <cstddef>

#include "knowledge/egbb/egbb_position.h"

// Points the reader at the directories of path (one, or several separated
// by ':') and gives it a cache of cache_bytes. Every table file is checked
// first (gaviota_file.h): one the reader cannot use is left out, and its
// material answers score_unknown (or comes from a usable file of that name
// in a later directory); the reader is then given a directory of links to
// the usable files instead, removed again by the next load or the release.
// Returns the number of table files in use: 0 (and nothing in use) when
// the directories hold none that is usable; *refused is the number of
// files left out.
int gaviota_load(const char* path, size_t cache_bytes, int* refused);
void gaviota_release();
// Removes the directory of links, if the load made one, and leaves the
// reader as it is: for a process about to end (files the reader opens
// later are then missing, which it answers as unknown).
void gaviota_process_exit();

// Won in n plies 30000 - n, lost in n plies n - 30000, drawn 0;
// score_unknown when no file covers the position.
int gaviota_probe(const egbb_position& position);
