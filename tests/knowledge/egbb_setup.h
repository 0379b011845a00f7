// Where the tests find the bitbase library built beside the engine and the
// shared Gaviota files, and a scratch directory holding both, laid out as
// the engine expects under "Bitbases Path".
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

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

// A fresh directory (trailing slash included) under the system's temporary
// directory; removed by the caller.
inline std::string make_scratch_dir(const char* tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / tag).string() + "XXXXXX";
  char* made = mkdtemp(pattern.data());
  return made == nullptr ? std::string() : std::string(made) + "/";
}

// The library and every table file, linked into one scratch directory.
inline std::string make_bitbase_dir() {
  std::string dir = make_scratch_dir("vesk_egbb_");
  std::filesystem::create_symlink(egbb_built_library(), dir + egbb_library_name);
  for (const auto& file : std::filesystem::directory_iterator(gaviota_dir())) {
    std::filesystem::create_symlink(file.path(), dir + file.path().filename().string());
  }
  return dir;
}
