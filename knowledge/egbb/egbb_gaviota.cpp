#include "knowledge/egbb/egbb_gaviota.h"

#include <dirent.h>
#include <gtb-probe.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "knowledge/egbb/egbb_score.h"
#include "knowledge/egbb/egbb_symbols.h"

namespace {

constexpr const char* file_suffix = ".gtb.cp4";

// The reader's own piece types, indexed by egbb kind.
constexpr unsigned char reader_kind[egbb_kind_count + 1] = {
    tb_NOPIECE, tb_KING, tb_QUEEN, tb_ROOK, tb_BISHOP, tb_KNIGHT, tb_PAWN,
};

// Share of the cache given to win/draw/loss data; only distance probes are
// made, so it stays small.
constexpr int wdl_fraction = 8;  // of 128

// libgaviotatb's own tb_init (see egbb_symbols.h).
typedef char* (*gaviota_init_fn)(int verbosity, int compression, const char** paths);
gaviota_init_fn gaviota_init() {
  return reinterpret_cast<gaviota_init_fn>(
      reader_symbol(reinterpret_cast<const void*>(&tb_probe_hard), "tb_init"));
}

std::mutex reader_lock;
const char** reader_paths = nullptr;

void release_reader() {
  if (tbcache_is_on()) tbcache_done();
  if (tb_is_initialized()) tb_done();
  if (reader_paths != nullptr) reader_paths = tbpaths_done(reader_paths);
}

int table_files_in(const char* path) {
  DIR* listing = opendir(path);
  if (listing == nullptr) return 0;
  int files = 0;
  const size_t suffix_length = strlen(file_suffix);
  while (dirent* entry = readdir(listing)) {
    size_t length = strlen(entry->d_name);
    if (length > suffix_length &&
        strcmp(entry->d_name + length - suffix_length, file_suffix) == 0) {
      files++;
    }
  }
  closedir(listing);
  return files;
}

// The directories of a path, separated by ':' as for the Syzygy reader;
// empty ones are left out.
std::vector<std::string> directories_of(const char* path) {
  std::vector<std::string> directories;
  std::string paths(path);
  size_t start = 0;
  while (start <= paths.size()) {
    size_t end = paths.find(':', start);
    if (end == std::string::npos) end = paths.size();
    if (end > start) directories.push_back(paths.substr(start, end - start));
    start = end + 1;
  }
  return directories;
}

}  // namespace

void gaviota_release() {
  std::lock_guard<std::mutex> guard(reader_lock);
  release_reader();
}

int gaviota_load(const char* path, size_t cache_bytes) {
  std::lock_guard<std::mutex> guard(reader_lock);
  release_reader();
  const std::vector<std::string> directories = directories_of(path);
  int files = 0;
  for (const std::string& directory : directories) files += table_files_in(directory.c_str());
  if (files == 0) return 0;
  gaviota_init_fn init = gaviota_init();
  if (init == nullptr) return 0;
  reader_paths = tbpaths_init();
  for (const std::string& directory : directories) {
    reader_paths = tbpaths_add(reader_paths, directory.c_str());
  }
  init(0, tb_CP4, reader_paths);
  tbcache_init(cache_bytes, wdl_fraction);
  if (tb_availability() == 0) {
    release_reader();
    return 0;
  }
  return files;
}

int gaviota_probe(const egbb_position& position) {
  // Each side's list starts with its king and ends with the reader's
  // terminators.
  unsigned squares[2][egbb_max_men + 1];
  unsigned char kinds[2][egbb_max_men + 1];
  int sizes[2] = {0, 0};
  for (int i = 0; i < position.men; i++) {
    int colour = egbb_code_colour(position.codes[i]);
    squares[colour][sizes[colour]] = static_cast<unsigned>(position.squares[i]);
    kinds[colour][sizes[colour]++] = reader_kind[egbb_code_kind(position.codes[i])];
  }
  for (int colour = 0; colour < 2; colour++) {
    squares[colour][sizes[colour]] = tb_NOSQUARE;
    kinds[colour][sizes[colour]] = tb_NOPIECE;
  }

  unsigned info = tb_UNKNOWN;
  unsigned plies = 0;
  int found;
  {
    std::lock_guard<std::mutex> guard(reader_lock);
    if (!tb_is_initialized()) return score_unknown;
    found = tb_probe_hard(position.side == 0 ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE, tb_NOSQUARE,
                          tb_NOCASTLE, squares[0], squares[1], kinds[0], kinds[1], &info, &plies);
  }
  if (!found) return score_unknown;
  switch (info) {
    case tb_DRAW: return score_draw;
    case tb_WMATE: return gaviota_mate_score(position.side == 0, static_cast<int>(plies));
    case tb_BMATE: return gaviota_mate_score(position.side == 1, static_cast<int>(plies));
    default: return score_unknown;
  }
}
