#include <cstdio>
#include <cstring>

#include "eval/eval_report.h"
#include "frontend/option.h"
#include "frontend/perft.h"
#include "frontend/protocol.h"
#include "frontend/util.h"
#include "knowledge/probe.h"
#include "search/bench.h"

int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "perft") == 0) return perft_command(argc - 2, argv + 2);
  if (argc >= 2 && strcmp(argv[1], "bench") == 0) return bench_command(argc - 2, argv + 2);
  if (argc >= 2 && strcmp(argv[1], "eval") == 0) return eval_command(argc - 2, argv + 2);

  util_init();
  my_random_init();
  printf("Vesk 1.0, a UCI chess engine\n");
  printf("Alpha-beta search over a 16x16 mailbox board, written in C++20\n");
  printf("By the Vesk developers\n");
  option_init();
  tables_init();

  // Start-up loads the bitbases from the fixed default place; the options
  // of the same name reload them when they are set.
  egbb_loaded = LoadEgbbLibrary("c:/egbb/", 16 << 20);
  if (!egbb_loaded) printf("EgbbProbe not Loaded!\n");

  loop();
}
