// "vesk bench": the summary lines and the node count, which must not depend
// on anything but the search itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine_text.h"

namespace {

struct BenchRun {
  std::vector<std::string> lines;
  int status;
};

BenchRun run_bench(const std::string& arguments) {
  std::string command = "'" VESK_BINARY "' bench " + arguments + " 2>&1";
  BenchRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {{}, -1};
  char buffer[1024];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    run.lines.push_back(line);
  }
  int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

TEST(Bench, SummaryLinesAndRepeatableNodeCount) {
  BenchRun first = run_bench("3");
  BenchRun second = run_bench("3");
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(second.status, 0);
  ASSERT_GE(first.lines.size(), 3u);
  size_t n = first.lines.size();
  EXPECT_TRUE(starts_with(first.lines[n - 3], "Total time (ms): "));
  EXPECT_TRUE(starts_with(first.lines[n - 2], "Nodes searched: "));
  EXPECT_TRUE(starts_with(first.lines[n - 1], "Nodes/second: "));
  ASSERT_EQ(second.lines.size(), n);
  EXPECT_EQ(first.lines[n - 2], second.lines[n - 2]);
  // Every position reports its own count, and they add up to the total.
  unsigned long long sum = 0;
  int positions = 0;
  for (const std::string& line : first.lines) {
    size_t at = line.find("  nodes ");
    if (at == std::string::npos) continue;
    sum += std::stoull(line.substr(at + 8));
    positions++;
  }
  EXPECT_GE(positions, 25);
  EXPECT_EQ("Nodes searched: " + std::to_string(sum), first.lines[n - 2]);
}

TEST(Bench, RejectsABadDepth) {
  for (const char* arguments : {"0", "64", "x", "3 4", "2x", "-3", "+3"}) {
    BenchRun run = run_bench(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_TRUE(starts_with(run.lines[0], "usage: vesk bench")) << arguments;
  }
}

// The node total of the default bench is the search's signature, kept in
// bench/signature: a change that alters any search decision shows here and
// must update the file on purpose.
TEST(Bench, NodeTotalMatchesTheSignatureInTheTree) {
  std::ifstream file(VESK_SOURCE_DIR "/bench/signature");
  unsigned long long expected = 0;
  ASSERT_TRUE(file >> expected) << "bench/signature holds no number";
  BenchRun run = run_bench("");
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[run.lines.size() - 2], "Nodes searched: " + std::to_string(expected));
}

}  // namespace
