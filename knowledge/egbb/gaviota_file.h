// Checks Gaviota table files (*.gtb.cp4) before libgaviotatb is handed
// them. The reader trusts a file's header: it reads as many block offsets
// as the header's size field says, finds a position's block from its own
// index of the material without comparing it with that count, and reads
// the bytes between two offsets into a buffer of its own (about 128 KB). A
// file that is empty, cut short or of random bytes gives it offsets of
// garbage, and the process dies in the first probe of that material.
//
// The layout, little-endian, as the valid files show it:
//    0  u64  0
//    8  u64  the block size: 16384 bytes, one byte per position
//   16  u64  bytes in the last block of the white-to-move half (0: full)
//   24  u64  the same for the black-to-move half
//   32  u32  the header size, 40 + 4 x (blocks + 1)
//   36  u32  the compression scheme, 4 for cp4
//   40  u32  x (blocks + 1): each block's offset in the file, then its end
// The white-to-move half comes first, each half as many positions as the
// material's index has, in blocks of 16384; a block is a small header and
// an LZMA stream, which the reader checks itself (a damaged stream makes
// the probe answer "unknown").
#pragma once

#include <cstddef>
#include <cstdint>

// What a table file's name says: "kqkr.gtb.cp4" is king and queen against
// king and rook. The letters are kept as named (without the kings).
struct gaviota_table_name {
  char white[5];  // the strong side's men other than the king, e.g. "q"
  char black[5];
  int men;  // kings included, 3 to 5
};

// Reads a file name; false when it is not the name of a table of three to
// five men.
bool gaviota_name_read(const char* name, gaviota_table_name* table);

// The positions of one side to move that the reader indexes for the
// material: the two kings on 462 squares pairs (one king in a triangle of
// the board) or, with pawns, on 64 x 64 squares, times 64 squares per
// other man, C(64, k) for k men of one kind and colour; with pawns the
// leading pawns take 24 squares (one), 576 (two), 8648 (three) and the
// other side's pawns 48 each (47 beside two leading pawns). These are the
// counts of the files of three and four men, and for five men what the
// reader's block numbers of each material show.
uint64_t gaviota_index_size(const gaviota_table_name& table);

// Whether the first bytes of a file of file_size bytes (size of them given,
// at least the header) are a header the reader can use for a material of
// index_size positions a side: block size, scheme, the block count of both
// halves and their last blocks, and offsets that start after the header,
// grow by at most max_block_bytes each and end at the end of the file.
bool gaviota_header_valid(const unsigned char* data, size_t size, uint64_t file_size,
                          uint64_t index_size);

// The header size a valid file of the material has.
size_t gaviota_header_size(uint64_t index_size);

// Whether the table file at path, named name, is a regular file with a
// valid header.
bool gaviota_file_valid(const char* path, const gaviota_table_name& name);
