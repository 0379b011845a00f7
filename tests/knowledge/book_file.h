// Book files for the end-to-end tests, in the 16-byte entry format the
// engine reads: 8-byte key, 2-byte move (origin and destination as 64-square
// indexes), 2-byte weight, 4 bytes unused, all big-endian.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A book of one entry: the move from `from64` to `to64` in the position of
// `key`, weight 1. False when the file cannot be written.
inline bool write_one_entry_book(const std::string& path, uint64_t key, int from64, int to64) {
  unsigned char entry[16] = {};
  for (int i = 0; i < 8; i++) entry[i] = static_cast<unsigned char>(key >> (56 - 8 * i));
  const int move = from64 << 6 | to64;
  entry[8] = static_cast<unsigned char>(move >> 8);
  entry[9] = static_cast<unsigned char>(move & 0xFF);
  entry[11] = 1;  // weight
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = fwrite(entry, 1, sizeof entry, file) == sizeof entry;
  return fclose(file) == 0 && written;
}
