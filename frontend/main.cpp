#include <cstring>

#include "eval/eval_report.h"
#include "frontend/perft.h"
#include "frontend/util.h"
#include "search/bench.h"

int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "perft") == 0) return perft_command(argc - 2, argv + 2);
  if (argc >= 2 && strcmp(argv[1], "bench") == 0) return bench_command(argc - 2, argv + 2);
  if (argc >= 2 && strcmp(argv[1], "eval") == 0) return eval_command(argc - 2, argv + 2);

  util_init();
  return 0;
}
