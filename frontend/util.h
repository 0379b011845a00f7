// Small services used everywhere: fatal errors, checked allocation, line
// reading, case-insensitive comparison, number parsing, the book's random
// source, the search timer, and send(), the one sink through which every
// line the engine says to the interface leaves.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct timer {
  double start_real;
  double start_cpu;
  double elapsed_real;
  double elapsed_cpu;
  bool running;
};

void util_init();
void my_random_init();
// A draw in 0..n-1 (0 for n = 0), in steps of n / 32768.
uint64_t my_random(uint64_t n);
int64_t my_atoll(const char* text);
// Decimal text to int the way option values and "go" arguments are read:
// leading blanks skipped, optional sign, digits up to the first non-digit,
// 0 without digits; out-of-range values saturate instead of overflowing.
int my_atoi(const char* text);

void* my_malloc(size_t size);
void my_free(void* block);
[[noreturn]] void my_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Fuzzers that must survive a fatal error install a handler that does not
// return (it throws); so does a reader of game files around the FEN reader,
// for the span of one call, so that a bad FEN tag costs one game. The engine
// itself never sets one, so a fatal error ends the process. Returns the
// handler it replaces.
typedef void (*fatal_handler_t)(const char* message);
fatal_handler_t my_fatal_set_handler(fatal_handler_t handler);

// One protocol line to standard output, a newline appended. The sink is on
// from the start; a silent run (the bench mode, a test that searches
// in-process) switches it off, and every send is then dropped.
void send(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same from a va_list, for other senders' own printf-like functions.
void send_formatted(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
void send_set_enabled(bool enabled);
bool send_enabled();

bool my_file_read_line(FILE* stream, char* buffer, int size);
bool my_string_equal(const char* a, const char* b);

// Wall-clock seconds since an arbitrary fixed origin, and processor seconds.
double now_real();
double now_cpu();

void my_timer_reset(timer* t);
void my_timer_start(timer* t);
void my_timer_stop(timer* t);
double my_timer_elapsed_real(const timer* t);
double my_timer_elapsed_cpu(const timer* t);
double my_timer_cpu_usage(const timer* t);
