#include "knowledge/egbb/egbb_gaviota.h"

#include <dirent.h>
#include <gtb-probe.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "knowledge/egbb/egbb_score.h"
#include "knowledge/egbb/egbb_symbols.h"
#include "knowledge/egbb/gaviota_file.h"

namespace {

// The reader's own piece types, indexed by egbb kind.
constexpr unsigned char reader_kind[egbb_kind_count + 1] = {
    tb_NOPIECE, tb_KING, tb_QUEEN, tb_ROOK, tb_BISHOP, tb_KNIGHT, tb_PAWN,
};

// Share of the cache given to win/draw/loss data; only distance probes are
// made, so it stays small.
constexpr int wdl_fraction = 8;  // of 128

// libgaviotatb's own tb_init (see egbb_symbols.h).
typedef char* (*gaviota_init_fn)(int verbosity, int compression, const char** paths);
// A null result makes gaviota_load report 0 files before any reader state is set up.
gaviota_init_fn gaviota_init() {
  return reinterpret_cast<gaviota_init_fn>(
      reader_symbol(reinterpret_cast<const void*>(&tb_probe_hard), "tb_init"));
}

std::mutex reader_lock;
const char** reader_paths = nullptr;

void remove_farm();

void release_reader() {
  if (tbcache_is_on()) tbcache_done();
  if (tb_is_initialized()) tb_done();
  if (reader_paths != nullptr) reader_paths = tbpaths_done(reader_paths);
  remove_farm();
}

// The farm of links to the usable files, when some file the reader would
// have taken is not usable (see gaviota_load); empty when none is made.
std::string farm;
std::vector<std::string> farm_links;

void remove_farm() {
  for (const std::string& link : farm_links) unlink(link.c_str());
  farm_links.clear();
  if (!farm.empty()) rmdir(farm.c_str());
  farm.clear();
}

// The files the reader is to be given: by table name, the first usable
// file in the directories' order. A name whose first file (the one the
// reader would open) is not usable means that the reader needs a farm.
struct table_choice {
  std::vector<std::string> names;
  std::vector<std::string> files;  // full names of the chosen files
  bool needs_farm = false;
  int refused = 0;  // files left out
};

table_choice choose_tables(const std::vector<std::string>& directories) {
  table_choice choice;
  for (const std::string& directory : directories) {
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) continue;
    while (dirent* entry = readdir(listing)) {
      gaviota_table_name table;
      if (!gaviota_name_read(entry->d_name, &table)) continue;
      std::string name = entry->d_name;
      bool chosen = false;
      for (const std::string& known : choice.names) chosen = chosen || known == name;
      if (chosen) continue;
      std::string file = directory;
      file += '/';
      file += name;
      if (!gaviota_file_valid(file.c_str(), table)) {
        choice.needs_farm = true;
        choice.refused++;
        continue;
      }
      choice.names.push_back(name);
      choice.files.push_back(file);
    }
    closedir(listing);
  }
  return choice;
}

// A directory of its own holding a link to each chosen file under its
// table name: the reader opens files by name, so this is how an unusable
// file is kept from it while the others stay in use.
bool make_farm(const table_choice& choice) {
  const char* base = getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/vesk-gaviota-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) return false;
  farm = name.data();
  for (size_t i = 0; i < choice.files.size(); i++) {
    char* target = realpath(choice.files[i].c_str(), nullptr);
    if (target == nullptr) continue;
    std::string link = farm;
    link += '/';
    link += choice.names[i];
    if (symlink(target, link.c_str()) == 0) farm_links.push_back(link);
    free(target);
  }
  return true;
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

void gaviota_process_exit() {
  std::lock_guard<std::mutex> guard(reader_lock);
  remove_farm();
}

int gaviota_load(const char* path, size_t cache_bytes, int* refused) {
  std::lock_guard<std::mutex> guard(reader_lock);
  release_reader();
  std::vector<std::string> directories = directories_of(path);
  const table_choice choice = choose_tables(directories);
  *refused = choice.refused;
  const int files = static_cast<int>(choice.files.size());
  if (files == 0) return 0;
  gaviota_init_fn init = gaviota_init();
  if (init == nullptr) return 0;
  if (choice.needs_farm) {
    if (!make_farm(choice)) return 0;
    directories.assign(1, farm);
  }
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
