// What the command-line modes ("vesk perft", "vesk bench", "vesk eval")
// share: one reader for their numeric arguments, one way to refuse a bad
// command line, and the engine set-up of a mode that searches or evaluates.
// main dispatches on the mode word; start-up has run before any mode.
#pragma once

#include <string>

// Exit status of a command line that is refused.
constexpr int mode_usage_status = 2;

// A count or depth: true with *value set when the text is a whole decimal
// number (digits only, no sign, no blanks) from min to max.
bool mode_number(const char* text, int min, int max, int* value);

// The FEN a mode was given as its words from argv[first] on, joined by
// single blanks (a FEN may come as one quoted word or as several); the start
// position when there are none.
std::string mode_fen(int argc, char** argv, int first);

// Prints the one-line "usage: vesk <usage>" on standard error and returns
// mode_usage_status, for the mode to return.
int mode_usage(const char* usage);

// The engine's set-up for a mode: one thread and no book, so that nothing
// outside the search and the evaluation changes what they find, then
// init_engine.
void mode_init_engine();
