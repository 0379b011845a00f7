// The built bitbase library opened in the test process and called through
// its entry points, as the engine calls them.
#pragma once

#include <dlfcn.h>

#include <string>

#include "egbb_args.h"
#include "egbb_setup.h"

typedef void (*egbb_load_fn)(const char* path, int cache_size, int load_mode);
typedef int (*egbb_probe_fn)(int side, int white_king, int black_king, int piece_1, int square_1,
                             int piece_2, int square_2, int piece_3, int square_3);
typedef int (*egbb_count_fn)();

constexpr int egbb_test_cache = 16 << 20;

struct egbb_library_handle {
  void* library = nullptr;
  egbb_load_fn load_fn = nullptr;
  egbb_probe_fn probe_fn = nullptr;
  egbb_count_fn count_fn = nullptr;

  // False when the library does not open or lacks an entry point.
  bool open() {
    library = dlopen(egbb_built_library().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    load_fn = reinterpret_cast<egbb_load_fn>(dlsym(library, "load_egbb_5men"));
    probe_fn = reinterpret_cast<egbb_probe_fn>(dlsym(library, "probe_egbb_5men"));
    count_fn = reinterpret_cast<egbb_count_fn>(dlsym(library, "egbb_tables_found"));
    return load_fn != nullptr && probe_fn != nullptr && count_fn != nullptr;
  }
  void close() {
    if (library != nullptr) dlclose(library);
    library = nullptr;
  }

  // Loads the directory and returns how many table files the library found.
  int load(const std::string& dir, int cache = egbb_test_cache) const {
    load_fn(dir.c_str(), cache, 1);
    return count_fn();
  }
  int probe(const egbb_args& a) const {
    return probe_fn(a.side, a.white_king, a.black_king, a.pieces[0], a.squares[0], a.pieces[1],
                    a.squares[1], a.pieces[2], a.squares[2]);
  }
  int probe(const char* text) const { return probe(args_from_text(text)); }
};
