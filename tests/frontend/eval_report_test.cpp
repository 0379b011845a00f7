/*
 * Runs the built binary's "eval" command through a shell and checks the text it prints. The
 * printed total is compared with what eval() returns inside the test process for the same FEN, so
 * the command and the linked evaluation must agree. The other tests cover the default position, a
 * malformed FEN and the speed mode.
 */
#include "frontend/eval_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "eval/eval_setup.h"

namespace {

// The shell splits the arguments, so a FEN meant as one word needs its own quotes. The status is
// pclose()'s raw wait status, not an exit code: compare it only with zero.
std::string run(const std::string& arguments, int* status) {
  const std::string command = std::string(VESK_BINARY) + " eval " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  *status = pclose(pipe);
  return output;
}

// Trailing newlines are skipped first: "a\nb\n" has end 2 and start 1, giving "b". Empty text
// gives an empty string, because the length wraps round to 0.
std::string last_line(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST(EvalReport, TotalMatchesEval) {
  // The child process shares no memory with the test, so the direct eval() call needs tables set
  // up here.
  init_tables_once();
  const char* fens[] = {
      start_fen,
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R b KQ - 0 8",
      "8/5pk1/6p1/2P5/1P6/6P1/5PK1/8 w - - 0 40",
      "8/8/8/3k4/8/8/3K4/r6R w - - 0 1",
      "4k3/pp3b2/8/8/8/8/PPP5/2B1K3 b - - 0 1",
  };
  for (const char* fen : fens) {
    int status = 0;
    const std::string output = run(std::string("\"") + fen + "\"", &status);
    ASSERT_EQ(status, 0) << output;
    const int expected = eval(board_of(fen).get(), -value_inf, value_inf, 0);
    EXPECT_EQ(last_line(output), "Evaluation: " + std::to_string(expected) + " (side to move)")
        << output;
    for (const char* row : {"Material", "Piece-square", "Pawn structure", "Patterns", "Pieces",
                            "King safety", "Passed pawns", "Phase", "Scale factors"}) {
      EXPECT_NE(output.find(row), std::string::npos) << row;
    }
  }
}

TEST(EvalReport, StartPositionByDefaultAndFenInPieces) {
  int status = 0;
  EXPECT_EQ(last_line(run("", &status)), "Evaluation: 20 (side to move)");
  EXPECT_EQ(status, 0);
  // The FEN may come as separate words.
  EXPECT_EQ(last_line(run("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", &status)),
            "Evaluation: 20 (side to move)");
}

TEST(EvalReport, BadFenIsFatal) {
  int status = 0;
  const std::string output = run("\"rnbqkbnr/ppppppp/8 w\"", &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(output.find("board_from_fen(): bad FEN"), std::string::npos) << output;
}

TEST(EvalReport, SpeedModeRuns) {
  int status = 0;
  // Only the units are checked, since the figures vary between runs.
  const std::string output = run("--speed 1", &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("evaluations per second"), std::string::npos) << output;
  EXPECT_NE(output.find("ns per position"), std::string::npos) << output;
}

}  // namespace
