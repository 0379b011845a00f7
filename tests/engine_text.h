// Text helpers of the tests that read what the engine prints: a prefix
// test, the words of a line, and the legal moves of a position written as
// the engine writes moves (the set a bestmove or a pv move must be in).
#pragma once

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_legal.h"

inline bool starts_with(const std::string& line, const std::string& prefix) {
  return line.rfind(prefix, 0) == 0;
}

inline std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The tables must be set up (startup_tables or init_tables_once).
inline std::set<std::string> legal_moves(const std::string& fen) {
  board_t board;
  board_from_fen(&board, fen.c_str());
  list_t list;
  gen_legal_moves(&list, &board);
  std::set<std::string> moves;
  for (int i = 0; i < list.size; i++) {
    char text[8];
    move_to_string(list.moves[i], &board, text, sizeof text);
    moves.insert(text);
  }
  return moves;
}
