#include "knowledge/egbb/syzygy_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr unsigned char wdl_magic[4] = {0x71, 0xE8, 0x23, 0x5D};
constexpr unsigned char dtz_magic[4] = {0xD7, 0x66, 0x0C, 0xA5};

// Header flags: byte 4 of the file, and the first byte of each sub-table.
constexpr unsigned file_split = 0x01;  // a WDL file holding both sides to move
constexpr unsigned file_pawns = 0x02;
constexpr unsigned table_mapped = 0x02;        // DTZ values go through a map
constexpr unsigned table_single_value = 0x80;  // the whole table is one value

constexpr int pawn_file_count = 4;  // pawn tables are split by the leading pawn's file a..d
constexpr int pawn_rank_count = 6;  // ranks 2..7
constexpr int pawn_squares = 48;
constexpr int lead_pawn_first_squares = 47;  // left for the other pawns, leader on a2
constexpr int max_sub_tables = 2 * pawn_file_count;

// Index sizes of the leading group of a pawnless table: two kings and a
// piece no other man of its colour and kind shares, or the two kings alone.
constexpr uint64_t unique_triangle_size = 31332;
constexpr uint64_t king_pair_size = 462;

// Area sizes per compressed sub-table.
constexpr uint64_t sparse_entry_bytes = 6;
constexpr uint64_t block_length_entry_bytes = 2;
constexpr uint64_t symbol_bytes = 3;
constexpr uint64_t block_alignment = 64;

constexpr int dtz_map_count = 4;
constexpr int max_block_bits = 31;
constexpr int max_span_bits = 40;
constexpr int max_symbol_bits = 64;

const char kind_letters[] = "KQRBNP";

uint64_t binomial(int n, int k) {
  if (k < 0 || k > n) return 0;
  uint64_t result = 1;
  for (int i = 1; i <= k; i++) result = result * static_cast<uint64_t>(n - k + i) / i;
  return result;
}

// The leading group of a pawn table: the leading pawn on the given file
// (a..d) and one of ranks 2..7, the rest of the group among the squares
// the encoding leaves them, 47 with the leader on a2 and two fewer for each
// square later in file-then-rank order (the square and its mirror image
// drop out).
uint64_t lead_pawn_size(int count, int file) {
  uint64_t size = 0;
  for (int rank = 0; rank < pawn_rank_count; rank++) {
    int squares_left = lead_pawn_first_squares - 2 * (pawn_rank_count * file + rank);
    size += binomial(squares_left, count - 1);
  }
  return size;
}

// Reads the header with every byte checked against the size.
struct reader {
  const unsigned char* data;
  uint64_t size;
  uint64_t at;
  bool ok;

  unsigned byte(uint64_t offset) {
    if (offset >= size) {
      ok = false;
      return 0;
    }
    return data[offset];
  }
  unsigned next() { return byte(at++); }
  unsigned u16(uint64_t offset) { return byte(offset) | byte(offset + 1) << 8; }
  uint64_t u32(uint64_t offset) {
    return static_cast<uint64_t>(u16(offset)) | static_cast<uint64_t>(u16(offset + 2)) << 16;
  }
  void align(uint64_t to) { at = (at + to - 1) / to * to; }
};

struct sub_table {
  int pieces[syzygy_max_men];
  uint64_t positions;  // size of the index
  unsigned flags;
  uint64_t sparse_bytes, block_length_bytes, block_bytes;
};

bool add_checked(uint64_t a, uint64_t b, uint64_t* sum) {
  return !__builtin_add_overflow(a, b, sum);
}

// The index size of a sub-table: the product of the index sizes of its
// groups of men. The men of a group stand next to each other in the file's
// piece order: the leading group first (two kings and a unique piece, or the
// kings alone, or the leading pawns), the other side's pawns next when both
// sides have pawns, then each run of equal pieces.
uint64_t index_size(const int pieces[], int men, bool pawns, bool both_pawns, bool unique,
                    int file) {
  int lengths[syzygy_max_men] = {1};
  int groups = 1;
  int first = pawns ? 0 : unique ? 3 : 2;
  for (int i = 1; i < men; i++) {
    if (--first > 0 || pieces[i] == pieces[i - 1]) {
      lengths[groups - 1]++;
    } else {
      lengths[groups++] = 1;
    }
  }
  uint64_t size;
  int used = lengths[0], next = 1;
  if (pawns) {
    size = lead_pawn_size(lengths[0], file);
    if (both_pawns) {
      if (groups < 2) return 0;
      size *= binomial(pawn_squares - lengths[0], lengths[1]);
      used += lengths[1];
      next = 2;
    }
  } else {
    size = unique ? unique_triangle_size : king_pair_size;
  }
  int free_squares = 64 - used;
  for (int group = next; group < groups; group++) {
    size *= binomial(free_squares, lengths[group]);
    free_squares -= lengths[group];
  }
  return size;
}

// The compression parameters of one sub-table, from the cursor on; sets the
// sizes of its three data areas.
void read_pairs(reader* in, sub_table* table) {
  uint64_t at = in->at;
  table->flags = in->byte(at);
  table->sparse_bytes = table->block_length_bytes = table->block_bytes = 0;
  if (table->flags & table_single_value) {
    in->at = at + 2;
    return;
  }
  unsigned block_bits = in->byte(at + 1);
  unsigned span_bits = in->byte(at + 2);
  unsigned padding = in->byte(at + 3);
  uint64_t blocks = in->u32(at + 4);
  unsigned longest = in->byte(at + 8), shortest = in->byte(at + 9);
  if (block_bits > max_block_bits || span_bits > max_span_bits || longest < shortest ||
      longest > max_symbol_bits) {
    in->ok = false;
    return;
  }
  uint64_t lengths = longest - shortest + 1;
  uint64_t symbols = in->u16(at + 10 + 2 * lengths);
  in->at = at + 12 + 2 * lengths + symbol_bytes * symbols + (symbols & 1);

  uint64_t span = uint64_t{1} << span_bits;
  uint64_t entries = table->positions / span + (table->positions % span != 0);
  table->sparse_bytes = sparse_entry_bytes * entries;
  table->block_length_bytes = block_length_entry_bytes * (blocks + padding);
  table->block_bytes = blocks << block_bits;
}

bool same_material(const syzygy_table_name& name) {
  for (int kind = 0; kind < 6; kind++) {
    if (name.counts[0][kind] != name.counts[1][kind]) return false;
  }
  return true;
}

// Whether some man is the only one of its colour and kind, kings aside.
bool has_unique_piece(const syzygy_table_name& name) {
  for (int colour = 0; colour < 2; colour++) {
    for (int kind = 1; kind < 6; kind++) {
      if (name.counts[colour][kind] == 1) return true;
    }
  }
  return false;
}

// Places men[from..] on free squares, trying them in the order given, so
// that no man attacks one of the other side and no pawn stands on the
// first or last rank; men[0..from) are placed already.
bool place_quietly(egbb_position* position, int from, const int order[2][64]) {
  if (from == position->men) return true;
  int code = position->codes[from];
  int colour = egbb_code_colour(code);
  for (int i = 0; i < 64; i++) {
    int square = order[colour][i];
    int rank = square / 8;
    if (egbb_code_kind(code) == egbb_pawn && (rank == 0 || rank == 7)) continue;
    bool taken = false;
    for (int m = 0; m < from; m++) taken = taken || position->squares[m] == square;
    if (taken) continue;
    position->squares[from] = square;
    // Check the men placed so far, this one included.
    egbb_position placed = *position;
    placed.men = from + 1;
    bool quiet = true;
    for (int m = 0; m <= from && quiet; m++) {
      quiet =
          !egbb_square_attacked(placed, placed.squares[m], 1 - egbb_code_colour(placed.codes[m]));
    }
    if (quiet && place_quietly(position, from + 1, order)) return true;
  }
  return false;
}

}  // namespace

bool syzygy_sample_position(const syzygy_table_name& table, egbb_position* position) {
  if (table.counts[0][0] != 1 || table.counts[1][0] != 1 || table.men > egbb_max_men) return false;
  position->side = 0;
  position->men = 2;
  position->codes[0] = egbb_white_king;
  position->codes[1] = egbb_black_king;
  for (int colour = 0; colour < 2; colour++) {
    for (int kind = 1; kind < 6; kind++) {
      for (int n = 0; n < table.counts[colour][kind]; n++) {
        position->codes[position->men++] = colour * egbb_kind_count + kind + 1;
      }
    }
  }
  // White from its own corner upwards, Black from the far one downwards.
  int order[2][64];
  for (int i = 0; i < 64; i++) {
    order[0][i] = i;
    order[1][i] = 63 - i;
  }
  return place_quietly(position, 0, order);
}

bool syzygy_name_read(const char* name, syzygy_table_name* table) {
  *table = syzygy_table_name{};
  const char* dot = strchr(name, '.');
  if (dot == nullptr) return false;
  if (strcmp(dot, ".rtbw") == 0) {
    table->wdl = true;
  } else if (strcmp(dot, ".rtbz") != 0) {
    return false;
  }
  int colour = 0;
  for (const char* c = name; c < dot; c++) {
    if (*c == 'v') {
      if (colour == 1 || c == name) return false;
      colour = 1;
      continue;
    }
    const char* letter = strchr(kind_letters, *c);
    if (letter == nullptr) return false;
    int kind = static_cast<int>(letter - kind_letters);
    // Each side's letters start with its king, and only there.
    bool side_start = c == name || c[-1] == 'v';
    if ((kind == 0) != side_start) return false;
    table->counts[colour][kind]++;
    table->men++;
  }
  return colour == 1 && table->counts[1][0] == 1;
}

int syzygy_table_material(const syzygy_table_name& table) {
  int material = 0;
  for (int colour = 0; colour < 2; colour++) {
    for (int kind = 1; kind < 6; kind++) {
      material += table.counts[colour][kind] << (2 * (colour * (egbb_kind_count - 1) + kind - 1));
    }
  }
  return material;
}

long long syzygy_table_extent(const unsigned char* data, size_t size,
                              const syzygy_table_name& name) {
  if (name.men < 2 || name.men > syzygy_max_men) return -1;
  reader in{data, size, 0, true};
  const unsigned char* magic = name.wdl ? wdl_magic : dtz_magic;
  for (int i = 0; i < 4; i++) {
    if (in.byte(i) != magic[i]) return -1;
  }
  const unsigned flags = in.byte(4);
  const bool pawns = name.counts[0][5] + name.counts[1][5] > 0;
  const bool symmetric = same_material(name);
  if (((flags & file_pawns) != 0) != pawns) return -1;
  if (name.wdl && ((flags & file_split) != 0) == symmetric) return -1;
  const bool both_pawns = name.counts[0][5] > 0 && name.counts[1][5] > 0;
  const bool unique = has_unique_piece(name);
  const int sides = name.wdl && !symmetric ? 2 : 1;
  const int files = pawns ? pawn_file_count : 1;

  sub_table tables[max_sub_tables];
  auto table = [&](int file, int side) -> sub_table& { return tables[file * 2 + side]; };

  // Per file: the order byte(s), then one byte per man holding the piece
  // for each side to move in its two halves.
  in.at = 5;
  for (int file = 0; file < files; file++) {
    in.at += 1 + both_pawns;
    for (int man = 0; man < name.men; man++) {
      unsigned pieces = in.next();
      for (int side = 0; side < sides; side++) {
        table(file, side).pieces[man] = static_cast<int>(side ? pieces >> 4 : pieces & 0x0F);
      }
    }
  }
  in.align(2);
  for (int file = 0; file < files; file++) {
    for (int side = 0; side < sides; side++) {
      sub_table& t = table(file, side);
      t.positions = index_size(t.pieces, name.men, pawns, both_pawns, unique, file);
      read_pairs(&in, &t);
    }
  }
  if (!name.wdl) {
    for (int file = 0; file < files; file++) {
      if (!(table(file, 0).flags & table_mapped)) continue;
      for (int map = 0; map < dtz_map_count; map++) in.at += 1 + in.byte(in.at);
    }
    in.align(2);
  }
  if (!in.ok) return -1;

  // The sparse indexes, the block lengths, then the 64-byte aligned blocks.
  uint64_t end = in.at;
  for (int area = 0; area < 3; area++) {
    for (int file = 0; file < files; file++) {
      for (int side = 0; side < sides; side++) {
        const sub_table& t = table(file, side);
        uint64_t bytes = area == 0   ? t.sparse_bytes
                         : area == 1 ? t.block_length_bytes
                                     : t.block_bytes;
        if (area == 2) end = (end + block_alignment - 1) / block_alignment * block_alignment;
        if (!add_checked(end, bytes, &end)) return -1;
      }
    }
  }
  return end > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<long long>(end);
}

bool syzygy_file_complete(const char* path, const syzygy_table_name& name) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool complete = false;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    size_t size = static_cast<size_t>(info.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      long long extent = syzygy_table_extent(static_cast<const unsigned char*>(map), size, name);
      complete = extent >= 0 && static_cast<unsigned long long>(extent) <= size;
      munmap(map, size);
    }
  }
  close(fd);
  return complete;
}

int syzygy_directory_scan(const char* path, std::vector<syzygy_table_name>* wdl_tables) {
  wdl_tables->clear();
  int wdl_files = 0;
  std::string paths(path);
  size_t start = 0;
  while (start <= paths.size()) {
    size_t end = paths.find(':', start);
    if (end == std::string::npos) end = paths.size();
    std::string directory = paths.substr(start, end - start);
    start = end + 1;
    if (directory.empty()) continue;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) continue;
    bool complete = true;
    while (dirent* entry = readdir(listing)) {
      syzygy_table_name name;
      if (!syzygy_name_read(entry->d_name, &name) || name.men > syzygy_max_men) continue;
      std::string file = directory + "/" + entry->d_name;
      if (!syzygy_file_complete(file.c_str(), name)) {
        complete = false;
        break;
      }
      if (name.wdl) {
        wdl_files++;
        wdl_tables->push_back(name);
      }
    }
    closedir(listing);
    if (!complete) return -1;
  }
  return wdl_files;
}
