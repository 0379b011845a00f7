#include "frontend/perft.h"

#include <cstdio>

int perft_command(int, char**) {
  fprintf(stderr, "perft: not available yet\n");
  return 1;
}
