/*
 * Reads and refuses command-line arguments for the modes, and readies the engine by setting its
 * options before init_engine runs.
 */
#include "frontend/mode.h"

#include <cstdio>

#include "board/board.h"
#include "frontend/option.h"
#include "frontend/startup.h"

bool mode_number(const char* text, int min, int max, int* value) {
  if (text == nullptr || *text == '\0') return false;
  // Digits are added while the number is still within max, so that no
  // length of text can overflow it.
  long long number = 0;
  for (const char* c = text; *c != '\0'; c++) {
    if (*c < '0' || *c > '9') return false;
    number = number * 10 + (*c - '0');
    // Checking after each digit keeps number at or below max before the next multiplication: with
    // max 63, "640" is refused at 64, before its last digit is read.
    if (number > max) return false;
  }
  if (number < min) return false;
  *value = static_cast<int>(number);
  return true;
}

std::string mode_fen(int argc, char** argv, int first) {
  std::string fen;
  for (int i = first; i < argc; i++) {
    if (i > first) fen += ' ';
    fen += argv[i];
  }
  return fen.empty() ? start_fen : fen;
}

int mode_usage(const char* usage) {
  fprintf(stderr, "usage: vesk %s\n", usage);
  return mode_usage_status;
}

void mode_init_engine() {
  option_set(option_threads, "1");
  option_set(option_own_book, "false");
  init_engine();
}
