// The opening book: a file of 16-byte big-endian entries (key 8 bytes, move,
// weight and two reserved fields of 2 bytes each) sorted by position key.
// Entries are read straight from the open file on every probe; nothing is
// kept in memory. Only the protocol thread touches the book, between
// searches, because the file position is shared state.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "board/move.h"

struct book_entry {
  uint64_t key;
  uint16_t move;
  uint16_t weight;
  uint16_t reserved_a;
  uint16_t reserved_b;
};

// No book open, size 0. Called once at start-up.
void book_init();

// Closes any open book, then opens the file named by "BookFile" when
// "OwnBook" is true. Called at init and after every "setoption".
void book_parameter();

// A name that is not a regular file (missing, a directory, a FIFO, a
// terminal, a device) or that cannot be opened silently means no book.
void book_open(const char* file_name);
void book_close();

// Number of entries in the open book (0 when there is none). Entry counts
// and indexes are 64 bits wide: a book file may be larger than 32 GiB.
int64_t book_size();

uint64_t read_integer(FILE* file, int size);
void read_entry(book_entry* entry, int64_t index);
int64_t find_pos(uint64_t key);

// A legal move of the position taken from the book, or no_move (always on a
// board set up by Chess960 rules).
move_t book_move(const board_t* board);
