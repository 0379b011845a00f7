// Checks Syzygy table files before libfathom may open them. libfathom maps
// a file and follows the offsets its header gives without comparing them
// with the file's length (it only checks that length modulo 64), so a file
// cut short makes it read beyond its mapping and the process dies. Here the
// header is read the way the reader lays the file out (piece order,
// compression parameters of every sub-table, the distance maps of DTZ files,
// then the index, block-length and block areas, each in sub-table order) and
// the end of the last block is compared with the file's size.
//
// Only tables of at most five men are looked at: the library never probes
// more, and libfathom opens a table only when a probe needs it.
#pragma once

#include <cstddef>
#include <vector>

#include "knowledge/egbb/egbb_position.h"

constexpr int syzygy_max_men = 5;

// What a table file's name says: "KQPvKR.rtbw" is a WDL table of five men,
// three White (king, queen, pawn) and two Black.
struct syzygy_table_name {
  bool wdl;          // .rtbw (true) or .rtbz
  int men;           // kings included
  int counts[2][6];  // [colour][kind - 1], kinds as the egbb codes number them
};

// Reads a file name; false when it is not a Syzygy table's name.
bool syzygy_name_read(const char* name, syzygy_table_name* table);

// The table's material numbered as egbb_material numbers a position's.
int syzygy_table_material(const syzygy_table_name& table);

// The number of bytes from the start of the file to the end of its last
// compressed block, as the header of the table named by name describes it;
// -1 when the header is malformed or itself runs past the size bytes given.
long long syzygy_table_extent(const unsigned char* data, size_t size,
                              const syzygy_table_name& name);

// Whether the table file at path (named name) is complete: readable and at
// least as long as its header's extent.
bool syzygy_file_complete(const char* path, const syzygy_table_name& name);

// Scans the directories of path (separated by ':', as libfathom splits it)
// for tables of at most syzygy_max_men men: -1 when one of them is
// incomplete, otherwise the number of WDL (.rtbw) files found, whose names
// go to *wdl_tables.
int syzygy_directory_scan(const char* path, std::vector<syzygy_table_name>* wdl_tables);

// A position with the table's men, White to move, in which no man attacks
// a man of the other side: a probe of it reads that very table (a capture
// would make the reader look at a smaller one first). False only for a
// name without two kings.
bool syzygy_sample_position(const syzygy_table_name& table, egbb_position* position);
