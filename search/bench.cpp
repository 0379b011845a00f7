/*
 * Ignores its arguments, prints one line to stderr, returns 1.
 */
#include "search/bench.h"

#include <cstdio>

int bench_command(int, char**) {
  fprintf(stderr, "bench: not available yet\n");
  return 1;
}
