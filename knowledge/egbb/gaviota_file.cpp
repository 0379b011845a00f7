/*
 * Decides from a file's name and header alone whether a table can be handed to the reader; the
 * compressed blocks are not opened. The name gives the men of both sides, the men give the number
 * of positions, and that number fixes the block count, the header size and the last block's
 * length. The header read from disk must then agree with those values. The struct passed to the
 * later steps must come from a successful gaviota_name_read.
 */
#include "knowledge/egbb/gaviota_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

constexpr const char* file_suffix = ".gtb.cp4";
constexpr const char* piece_letters = "qrbnp";
constexpr int min_men = 3;
constexpr int max_men = 5;

constexpr uint64_t block_size = 16384;
constexpr uint32_t scheme_cp4 = 4;
constexpr size_t fixed_header_bytes = 40;
constexpr size_t offset_bytes = 4;
// A block holds a header of its own (a 2-byte flag, 5 bytes of LZMA
// properties, an 8-byte length) before its stream; and the LZMA stream of
// 16384 bytes, however incompressible, stays far below twice that, which
// in turn stays far below the reader's buffer.
constexpr uint64_t min_block_bytes = 16;
constexpr uint64_t max_block_bytes = 2 * block_size;

// Index factors (see gaviota_index_size).
constexpr uint64_t king_pairs = 462;
constexpr uint64_t squares = 64;
constexpr uint64_t lead_pawns[] = {1, 24, 576, 8648};  // by count of leading pawns
constexpr uint64_t other_pawn_squares = 48;
constexpr uint64_t beside_pawn_pair_squares = 47;

// Multiplying before dividing keeps each division exact, as the result after step i is itself a
// binomial: for n = 64 and k = 2 it goes 63, then 63 * 64 / 2 = 2016.
uint64_t binomial(uint64_t n, int k) {
  uint64_t result = 1;
  for (int i = 1; i <= k; i++) result = result * (n - k + i) / i;
  return result;
}

// Reads the letters of one side after its 'k'; the number read, or -1.
int side_read(const char* text, size_t length, char* letters) {
  // Three letters and the terminator fit the five-character arrays, and two kings with three men
  // already make max_men.
  if (length > 3) return -1;
  for (size_t i = 0; i < length; i++) {
    // strchr also finds the terminator of piece_letters, hence the separate test for '\0'. A third
    // 'k' is refused here too.
    if (strchr(piece_letters, text[i]) == nullptr || text[i] == '\0') return -1;
    letters[i] = text[i];
  }
  letters[length] = '\0';
  return static_cast<int>(length);
}

int count_of(const char* letters, char letter) {
  int count = 0;
  for (const char* c = letters; *c != '\0'; c++) count += *c == letter ? 1 : 0;
  return count;
}

uint64_t read_u64(const unsigned char* data) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; i--) value = value << 8 | data[i];
  return value;
}

// The casts come before the shifts so that a high top byte does not shift into the sign bit of an
// int.
uint32_t read_u32(const unsigned char* data) {
  return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
         static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

uint64_t blocks_of_half(uint64_t index_size) { return (index_size + block_size - 1) / block_size; }

}  // namespace

// For "kqkr.gtb.cp4" the stem has 4 letters and the second king is at index 2, so each side has
// one letter and men is 4. On false the table may be partly written.
bool gaviota_name_read(const char* name, gaviota_table_name* table) {
  size_t length = strlen(name);
  size_t suffix_length = strlen(file_suffix);
  if (length <= suffix_length || strcmp(name + length - suffix_length, file_suffix) != 0) {
    return false;
  }
  length -= suffix_length;
  if (length < 2 || name[0] != 'k') return false;
  const char* second_king = static_cast<const char*>(memchr(name + 1, 'k', length - 1));
  if (second_king == nullptr) return false;
  size_t white_length = static_cast<size_t>(second_king - name) - 1;
  size_t black_length = length - white_length - 2;
  int white = side_read(name + 1, white_length, table->white);
  int black = side_read(second_king + 1, black_length, table->black);
  if (white < 0 || black < 0) return false;
  table->men = 2 + white + black;
  return table->men >= min_men && table->men <= max_men;
}

uint64_t gaviota_index_size(const gaviota_table_name& table) {
  uint64_t size = 1;
  for (const char* side : {table.white, table.black}) {
    // Stops at 'p', so the pawn must stay last in piece_letters.
    for (const char* letter = piece_letters; *letter != 'p'; letter++) {
      int count = count_of(side, *letter);
      if (count > 0) size *= binomial(squares, count);
    }
  }
  int white_pawns = count_of(table.white, 'p');
  int black_pawns = count_of(table.black, 'p');
  if (white_pawns + black_pawns == 0) return king_pairs * size;
  // The pawns of the side that has some, White first, lead; the other
  // side's pawns follow them.
  int leading = white_pawns > 0 ? white_pawns : black_pawns;
  int following = white_pawns > 0 ? black_pawns : 0;
  // At most three men besides the kings keep this index within lead_pawns.
  size *= lead_pawns[leading];
  if (following > 0) {
    uint64_t following_squares = leading == 2 ? beside_pawn_pair_squares : other_pawn_squares;
    size *= following == 1 ? following_squares : binomial(following_squares, following);
  }
  return size * squares * squares;
}

// A king and pawn against a king has 24 * 4096 = 98304 positions, 6 blocks a half, so 40 + 4 * 13
// = 92 bytes.
size_t gaviota_header_size(uint64_t index_size) {
  return fixed_header_bytes + offset_bytes * (2 * blocks_of_half(index_size) + 1);
}

bool gaviota_header_valid(const unsigned char* data, size_t size, uint64_t file_size,
                          uint64_t index_size) {
  const size_t header_size = gaviota_header_size(index_size);
  // Comes before any read: the last offset read below ends exactly at header_size.
  if (index_size == 0 || size < header_size || file_size < header_size) return false;
  const uint64_t last_block = index_size % block_size;
  if (read_u64(data + 8) != block_size || read_u64(data + 16) != last_block ||
      read_u64(data + 24) != last_block || read_u32(data + 32) != header_size ||
      read_u32(data + 36) != scheme_cp4) {
    return false;
  }
  const uint64_t blocks = 2 * blocks_of_half(index_size);
  uint64_t offset = read_u32(data + fixed_header_bytes);
  if (offset != header_size) return false;
  for (uint64_t i = 1; i <= blocks; i++) {
    uint64_t next = read_u32(data + fixed_header_bytes + offset_bytes * i);
    // The first test also keeps next - offset from wrapping below zero.
    if (next < offset + min_block_bytes || next - offset > max_block_bytes) return false;
    offset = next;
  }
  return offset == file_size;
}

bool gaviota_file_valid(const char* path, const gaviota_table_name& name) {
  const uint64_t index_size = gaviota_index_size(name);
  const size_t header_size = gaviota_header_size(index_size);
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; S_ISREG then refuses it.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  bool valid = false;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<uint64_t>(status.st_size) >= header_size) {
    std::vector<unsigned char> header(header_size);
    size_t got = 0;
    // pread may return fewer bytes than asked; an error or early end leaves got short, and the
    // file is refused.
    while (got < header_size) {
      ssize_t n = pread(fd, header.data() + got, header_size - got, static_cast<off_t>(got));
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    valid = got == header_size &&
            gaviota_header_valid(header.data(), header_size, static_cast<uint64_t>(status.st_size),
                                 index_size);
  }
  close(fd);
  return valid;
}
