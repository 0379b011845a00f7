// The command line: every mode reads its numbers through one reader and
// refuses anything else with a one-line usage message and exit status 2;
// --help and --version answer and exit 0.
#include "frontend/mode.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// Tests argument handling at two levels: mode_number is called directly, while whole command lines
// go through a shell to the built program. run_vesk collects what the program prints and how it
// ended in a ModeRun, and the CommandLine tests compare both. A status of -1 stands for a run
// without an exit code, either because popen failed or because the shell was ended by a signal.
struct ModeRun {
  std::string out;  // standard output and standard error together
  int status;
};

// Both strings go into the shell command unescaped. The shell splits arguments into words, and
// input is a printf format inside single quotes, so it can hold neither a single quote nor a plain
// percent sign.
ModeRun run_vesk(const std::string& arguments, const std::string& input = "") {
  std::string command = "'" VESK_BINARY "' " + arguments + " 2>&1";
  // A pipeline ends with the status of its last command, so the status is still that of vesk and
  // not of printf.
  if (!input.empty()) command = "printf '" + input + "' | " + command;
  ModeRun run{"", -1};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[1024];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) run.out += buffer;
  int raw = pclose(pipe);
  // pclose returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

TEST(ModeNumber, OnlyAWholeDecimalNumberInItsRange) {
  struct Case {
    const char* text;
    bool accepted;
    int value;
  };
  const Case cases[] = {
      {"1", true, 1},    {"63", true, 63},   {"007", true, 7},
      {"0", false, 0},   {"64", false, 0},   {"2x", false, 0},
      {"x2", false, 0},  {"", false, 0},     {"-1", false, 0},
      {"+1", false, 0},  {" 1", false, 0},   {"1 ", false, 0},
      {"1.0", false, 0}, {"0x10", false, 0}, {"99999999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    // -5 lies outside 1 to 63, so finding it afterwards shows that a refused text left the output
    // alone.
    int value = -5;
    EXPECT_EQ(mode_number(c.text, 1, 63, &value), c.accepted) << '"' << c.text << '"';
    EXPECT_EQ(value, c.accepted ? c.value : -5) << '"' << c.text << '"';
  }
  int value = 0;
  EXPECT_FALSE(mode_number(nullptr, 1, 63, &value));
}

// Each refused command line: status 2 and exactly one line, the usage of
// the mode it named (or of the program when it named none).
TEST(CommandLine, BadArgumentsGetOneUsageLineAndStatus2) {
  struct Case {
    const char* arguments;
    const char* usage;
  };
  const Case cases[] = {
      {"bench 2x", "usage: vesk bench [DEPTH]"},
      {"bench 0", "usage: vesk bench [DEPTH]"},
      {"bench 1 2", "usage: vesk bench [DEPTH]"},
      {"perft", "usage: vesk perft [--chess960] DEPTH [FEN]"},
      {"perft 2x", "usage: vesk perft [--chess960] DEPTH [FEN]"},
      {"perft 65", "usage: vesk perft [--chess960] DEPTH [FEN]"},
      {"eval --speed 0", "usage: vesk eval [FEN] | eval --speed [ROUNDS]"},
      {"eval --speed 2x", "usage: vesk eval [FEN] | eval --speed [ROUNDS]"},
      {"eval --speed 1 2", "usage: vesk eval [FEN] | eval --speed [ROUNDS]"},
      {"analyse", "usage: vesk analyse [--movetime MS]"},
      {"analyse --depth 0 x.pgn", "usage: vesk analyse [--movetime MS]"},
      {"analyse --depth 64 x.pgn", "usage: vesk analyse [--movetime MS]"},
      {"analyse --movetime 2x x.pgn", "usage: vesk analyse [--movetime MS]"},
      {"analyse --threads 0 x.pgn", "usage: vesk analyse [--movetime MS]"},
      {"analyse --hash 3 x.pgn", "usage: vesk analyse [--movetime MS]"},
      {"analyse --games 5-3 x.pgn", "usage: vesk analyse [--movetime MS]"},
      {"analyse --games 0 x.pgn", "usage: vesk analyse [--movetime MS]"},
      {"analyse --games x x.pgn", "usage: vesk analyse [--movetime MS]"},
      {"analyse --out", "usage: vesk analyse [--movetime MS]"},
      {"analyse --frob 1 x.pgn", "usage: vesk analyse [--movetime MS]"},
      {"analyse a.pgn b.pgn", "usage: vesk analyse [--movetime MS]"},
      {"frobnicate",
       "usage: vesk [perft [--chess960] DEPTH [FEN] | bench [DEPTH] | eval [FEN] | analyse [OPTIONS] FILE | "
       "--help | --version]"},
  };
  for (const Case& c : cases) {
    ModeRun run = run_vesk(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.out.rfind(c.usage, 0), 0u) << c.arguments << ": " << run.out;
    // The first line end must be the last character. On empty output both sides are npos and
    // agree, so it is the prefix check above that catches silence.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << c.arguments << ": " << run.out;
  }
}

TEST(CommandLine, HelpListsEveryMode) {
  ModeRun run = run_vesk("--help");
  EXPECT_EQ(run.status, 0);
  for (const char* mode :
       {"vesk perft [--chess960] DEPTH [FEN]", "vesk bench [DEPTH]", "vesk eval [FEN]",
        "eval --speed [ROUNDS]", "vesk analyse [--movetime MS]", "vesk --help", "vesk --version"}) {
    EXPECT_NE(run.out.find(mode), std::string::npos) << mode << " in\n" << run.out;
  }
}

// The version is the text of the engine's "id name" line.
TEST(CommandLine, VersionIsTheIdName) {
  ModeRun version = run_vesk("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Vesk 1.0\n");
  ModeRun uci = run_vesk("", "uci\\nquit\\n");
  // version.out keeps its line end, so the name line must stop right after "Vesk 1.0"; the leading
  // line end means it must also begin a line.
  EXPECT_NE(uci.out.find("\nid name " + version.out), std::string::npos) << uci.out;
}

}  // namespace
