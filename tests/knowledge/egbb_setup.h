// Where the tests find the bitbase library built beside the engine and the
// shared Gaviota and Syzygy files, which readers the library was built with,
// and scratch directories of links to them, laid out as the engine expects
// under "Bitbases Path".
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "knowledge/probe.h"

inline std::string egbb_build_dir() {
  return std::filesystem::path(VESK_BINARY).parent_path().string() + "/";
}

inline std::string egbb_built_library() { return egbb_build_dir() + egbb_library_name; }

inline std::string gaviota_dir() { return VESK_SHARED_DIR "/data/gaviota/"; }

inline bool egbb_library_built() { return std::filesystem::exists(egbb_built_library()); }

inline bool gaviota_files_present() {
  return std::filesystem::exists(gaviota_dir() + "kqk.gtb.cp4") &&
         std::filesystem::exists(gaviota_dir() + "krkp.gtb.cp4");
}

inline std::string syzygy_dir() { return VESK_SHARED_DIR "/data/syzygy/"; }

inline bool syzygy_files_present() {
  return std::filesystem::exists(syzygy_dir() + "KRvK.rtbw") &&
         std::filesystem::exists(syzygy_dir() + "KQvKR.rtbz") &&
         std::filesystem::exists(syzygy_dir() + "KPvKP.rtbw");
}

// Whether the built library reads a format: a symbol only that reader
// exports is found through the library's own dependencies.
inline bool egbb_library_reads(const char* reader_symbol) {
  if (!egbb_library_built()) return false;
  void* library = dlopen(egbb_built_library().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  bool found = dlsym(library, reader_symbol) != nullptr;
  dlclose(library);
  return found;
}
inline bool egbb_reads_syzygy() { return egbb_library_reads("tb_probe_wdl_impl"); }
inline bool egbb_reads_gaviota() { return egbb_library_reads("tb_probe_hard"); }

// Why the built library cannot answer from the shared Syzygy files, or ""
// when it can: the reason a test that needs them is skipped.
inline std::string syzygy_unavailable() {
  if (!egbb_library_built()) return "bitbase library not built";
  if (!egbb_reads_syzygy()) return "bitbase library built without libfathom";
  if (!syzygy_files_present()) return "no Syzygy files in " + syzygy_dir();
  return "";
}

// A fresh directory (trailing slash included) under the system's temporary
// directory; removed by the caller.
inline std::string make_scratch_dir(const char* tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / tag).string() + "XXXXXX";
  char* made = mkdtemp(pattern.data());
  return made == nullptr ? std::string() : std::string(made) + "/";
}

// Links every file of source_dir into dir, except those named in skip.
inline void link_files(const std::string& source_dir, const std::string& dir,
                       const std::vector<std::string>& skip = {}) {
  for (const auto& file : std::filesystem::directory_iterator(source_dir)) {
    std::string name = file.path().filename().string();
    bool skipped = false;
    for (const std::string& s : skip) skipped = skipped || s == name;
    if (!skipped) std::filesystem::create_symlink(file.path(), dir + name);
  }
}

// The library and every Gaviota file, linked into one scratch directory.
inline std::string make_bitbase_dir() {
  std::string dir = make_scratch_dir("vesk_egbb_");
  std::filesystem::create_symlink(egbb_built_library(), dir + egbb_library_name);
  link_files(gaviota_dir(), dir);
  return dir;
}

// Writes the first bytes of a file to another one (a table cut short).
inline void write_truncated_copy(const std::string& from, const std::string& to, size_t bytes) {
  std::ifstream in(from, std::ios::binary);
  std::vector<char> data(bytes);
  in.read(data.data(), static_cast<std::streamsize>(bytes));
  std::ofstream(to, std::ios::binary).write(data.data(), in.gcount());
}

// The Syzygy files with KQvKR.rtbw cut to its first 1040 bytes: a length
// the reader's own check (16 more than a multiple of 64) lets through, and
// far short of what its header describes.
constexpr size_t truncated_table_bytes = 1040;
inline std::string make_truncated_syzygy_dir() {
  std::string dir = make_scratch_dir("vesk_truncated_");
  link_files(syzygy_dir(), dir, {"KQvKR.rtbw"});
  write_truncated_copy(syzygy_dir() + "KQvKR.rtbw", dir + "KQvKR.rtbw", truncated_table_bytes);
  return dir;
}
