// Shared set-up of the fuzz targets: the engine's tables and options, fatal
// errors turned into an exception so that one input cannot end the run, and
// a consistency check of a board against a from-scratch rebuild.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/board.h"

struct fuzz_fatal {};

// Runs the engine's start-up once: options, static tables, standard output
// to /dev/null, standard input from an empty pipe whose writing end the
// protocol target uses. Returns true.
bool fuzz_setup();
int fuzz_input_writer();

// The input as a C string (an embedded zero ends it, as it would a line).
std::string fuzz_text(const uint8_t* data, size_t size);

// Aborts when any derived field of the board differs from what a rebuild
// from its squares and state computes, or when a legal move fails to play
// and take back exactly.
void fuzz_check_board(const board_t* board);
