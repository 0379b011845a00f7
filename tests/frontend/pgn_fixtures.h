// Game files for the tests: the hand-made fixture files, and games read
// from text held in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frontend/pgn.h"
#include "pgn_fold.h"
#include "tables_once.h"

inline const std::string pgn_fixture_dir = VESK_SOURCE_DIR "/tests/frontend/pgn/";

inline std::string file_text(const std::string& path) {
  std::string text;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ADD_FAILURE() << "cannot open " << path;
    return text;
  }
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  fclose(file);
  return text;
}

inline std::vector<pgn_game> read_games(const std::string& text) {
  init_tables_once();
  std::vector<pgn_game> games;
  // fmemopen refuses a zero size: an empty text is an empty stream.
  FILE* stream = text.empty() ? fopen("/dev/null", "rb")
                              : fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (stream == nullptr) {
    ADD_FAILURE() << "no stream";
    return games;
  }
  auto reader = std::make_unique<pgn_reader>();
  pgn_reader_open(reader.get(), stream);
  pgn_game game;
  while (pgn_read_game(reader.get(), &game)) games.push_back(game);
  fclose(stream);
  return games;
}
