/*
 * Evaluation command that ignores its arguments, reports on stderr and returns 1.
 */
#include "eval/eval_report.h"

#include <cstdio>

int eval_command(int, char**) {
  fprintf(stderr, "eval: not available yet\n");
  return 1;
}
