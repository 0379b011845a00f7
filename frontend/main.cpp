// The program: start-up once, then the mode the command line names, or the
// UCI engine when it names none.
#include <cstdio>
#include <cstring>

#include "frontend/analyse.h"
#include "frontend/bench.h"
#include "frontend/eval_report.h"
#include "frontend/mode.h"
#include "frontend/perft.h"
#include "frontend/protocol.h"
#include "frontend/startup.h"
#include "frontend/terminal.h"
#include "frontend/util.h"
#include "knowledge/probe.h"

namespace {

// Serves both the help text and the refusal of an unknown mode. It is written by hand, so a mode
// added to the table below has to be added here as well.
constexpr const char* main_usage =
    "[perft [--chess960] DEPTH [FEN] | bench [DEPTH] | eval [FEN] | analyse [OPTIONS] FILE | --help |"
    " --version]";

// Help that was asked for goes to standard output with status 0, while a refused command line goes
// to standard error. The arguments are unnamed because extra words are ignored.
int help_command(int, char**) {
  printf("usage: vesk %s\n", main_usage);
  printf("Without arguments: the UCI engine, reading its commands from standard input.\n");
  printf("Modes:\n");
  printf("  vesk %s\n", perft_usage);
  printf(
      "      the move paths of DEPTH plies from FEN (default: the start position), per root move;\n");
  printf("      --chess960 reads and plays the position by Chess960 rules\n");
  printf("  vesk %s\n", bench_usage);
  printf(
      "      fixed-depth searches over fixed positions; the node total is the search's signature\n");
  printf("  vesk %s\n", eval_usage);
  printf("      the evaluation of FEN (default: the start position) term by term, or its speed\n");
  printf("  vesk %s\n", analyse_usage);
  printf(
      "      every game of a PGN file annotated with the engine's scores, marks and better lines\n");
  printf("  vesk --help      this text\n");
  printf("  vesk --version   the name and version\n");
  return 0;
}

int version_command(int, char**) {
  printf("%s\n", engine_id);
  return 0;
}

struct mode_entry {
  const char* word;
  int (*run)(int argc, char** argv);  // the arguments after the word
};

// Searched from the top for an exact match of the first word. Each function's return value becomes
// the exit status.
constexpr mode_entry modes[] = {
    {"perft", perft_command},     {"bench", bench_command}, {"eval", eval_command},
    {"analyse", analyse_command}, {"--help", help_command}, {"--version", version_command},
};

// Must not return: main goes straight on to read argv[1], which is not there when no mode was
// named. It relies on loop() never coming back.
[[noreturn]] void engine() {
  send("%s, a UCI chess engine", engine_id);
  send("Alpha-beta search over a 16x16 mailbox board, written in C++20");
  send("By the Vesk developers");
  // Start-up loads the bitbases from the fixed default place; the options
  // of the same name reload them when they are set.
  egbb_loaded = LoadEgbbLibrary("c:/egbb/", 16 << 20);
  // A failed load is reported and the engine carries on without the bitbases.
  if (!egbb_loaded) send("EgbbProbe not Loaded!");
  terminal_hook = terminal_command;
  loop();
}

}  // namespace

// Start-up runs before the arguments are looked at, even for "--help". A mode sees just the words
// after its own: "vesk bench 12" reaches bench_command with argc 1 and argv[0] "12".
int main(int argc, char** argv) {
  startup();
  if (argc < 2) engine();
  for (const mode_entry& mode : modes) {
    if (strcmp(argv[1], mode.word) == 0) return mode.run(argc - 2, argv + 2);
  }
  return mode_usage(main_usage);
}
