// A comment as the game-file writer lays it out: its blanks and line ends
// folded into single blanks, none at the ends. Shared by the game-file tests
// and the sample tool, which includes no test framework.
#pragma once

#include <string>

inline std::string folded(const std::string& comment) {
  std::string text;
  for (char c : comment) {
    bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (blank && (text.empty() || text.back() == ' ')) continue;
    text += blank ? ' ' : c;
  }
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
