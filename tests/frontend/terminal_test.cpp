// The commands for a person at a terminal, typed into the running engine:
// "d", "eval", "bench [DEPTH]" and "go perft DEPTH" answer with what the
// command-line modes print for the game position, leave the game and the
// options as they were, are ignored during a search, and a malformed one
// starts nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "engine_text.h"
#include "frontend/startup.h"
#include "search/engine_pipe.h"

namespace {

// What "vesk ARGUMENTS" prints, line by line.
std::vector<std::string> mode_lines(const std::string& arguments) {
  std::vector<std::string> lines;
  FILE* pipe = popen(("'" VESK_BINARY "' " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return lines;
  char buffer[1024];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  pclose(pipe);
  return lines;
}

// Lines whose figures depend on the machine's speed.
bool is_timing(const std::string& line) {
  return starts_with(line, "Time: ") || starts_with(line, "Speed: ") ||
         starts_with(line, "Total time (ms): ") || starts_with(line, "Nodes/second: ");
}

// A bench line without its time and speed: "N/30  nodes X ... bestmove M FEN".
std::string without_time(const std::string& line) {
  size_t time = line.find("  time ");
  size_t best = line.find("  bestmove ");
  if (time == std::string::npos || best == std::string::npos) return line;
  return line.substr(0, time) + line.substr(best);
}

class Terminal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { startup_tables(); }

  void SetUp() override {
    engine.send("isready");
    ASSERT_EQ(engine.wait_for_prefix("readyok"), "readyok");
  }

  // The lines the engine prints for the command, up to the answer to an
  // "isready" sent after it.
  std::vector<std::string> answer(const std::string& command) {
    size_t from = engine.lines().size();
    engine.send(command);
    engine.send("isready");
    EXPECT_EQ(engine.wait_for_prefix("readyok"), "readyok") << command;
    std::vector<std::string> lines(engine.lines().begin() + static_cast<long>(from),
                                   engine.lines().end());
    if (!lines.empty()) lines.pop_back();  // readyok
    return lines;
  }

  void end() {
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_EQ(engine.error_text(), "");
  }

  EnginePipe engine;
};

// "go perft 4" in the start position: the divide lines and the total of
// "vesk perft 4", and no search (so no bestmove).
TEST_F(Terminal, GoPerftPrintsTheDivideLinesWithoutABestMove) {
  engine.send("position startpos");
  std::vector<std::string> lines = answer("go perft 4");
  std::vector<std::string> mode = mode_lines("perft 4");
  std::vector<std::string> counted, expected;
  for (const std::string& line : lines) {
    if (!is_timing(line)) counted.push_back(line);
  }
  for (const std::string& line : mode) {
    if (!is_timing(line)) expected.push_back(line);
  }
  EXPECT_EQ(counted, expected);
  ASSERT_EQ(counted.size(), 22u);
  EXPECT_EQ(counted[0], "b1a3: 8885");
  EXPECT_EQ(counted[20], "");
  EXPECT_EQ(counted[21], "Nodes searched: 197281");
  for (const std::string& line : engine.lines())
    EXPECT_FALSE(starts_with(line, "bestmove")) << line;

  // The position the moves lead to, not the start position.
  engine.send("position startpos moves e2e4 e7e5");
  lines = answer("go perft 1");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[lines.size() - 3], "Nodes searched: 29");
  end();
}

// With UCI_Chess960 on, "go perft" counts the game position by Chess960
// rules, castling in its lines as the king taking its rook: the lines of
// "vesk perft --chess960".
TEST_F(Terminal, GoPerftCountsByChess960RulesWithTheOption) {
  const std::string fen = "rkr4R/8/8/8/8/8/8/R4KR1 w GAca - 0 1";
  engine.send("setoption name UCI_Chess960 value true");
  engine.send("position fen " + fen);
  std::vector<std::string> counted, expected;
  for (const std::string& line : answer("go perft 3")) {
    if (!is_timing(line)) counted.push_back(line);
  }
  for (const std::string& line : mode_lines("perft --chess960 3 '" + fen + "'")) {
    if (!is_timing(line)) expected.push_back(line);
  }
  EXPECT_EQ(counted, expected);
  EXPECT_NE(std::find(counted.begin(), counted.end(), "f1g1: 436"), counted.end());
  EXPECT_NE(std::find(counted.begin(), counted.end(), "Nodes searched: 14925"), counted.end());
  end();
}

// "bench" in the engine: the lines of "vesk bench" (time and speed aside)
// and the signature total, with the engine's options and game position as
// they were before it.
TEST_F(Terminal, BenchGivesTheModesLinesAndLeavesTheGameAlone) {
  engine.send("setoption name Number of Threads value 3");
  engine.send("position startpos moves e2e4");
  std::vector<std::string> lines = answer("bench 5");
  std::vector<std::string> mode = mode_lines("bench 5");
  ASSERT_EQ(lines.size(), mode.size());
  for (size_t i = 0; i < lines.size(); i++) {
    if (is_timing(lines[i])) continue;
    EXPECT_EQ(without_time(lines[i]), without_time(mode[i])) << i;
  }

  std::ifstream file(VESK_SOURCE_DIR "/bench/signature");
  uint64_t signature = 0;
  ASSERT_TRUE(file >> signature);
  lines = answer("bench");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Nodes searched: " + std::to_string(signature));

  lines = answer("d");
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Fen: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"),
            lines.end());
  lines = answer("uci");
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "option name Number of Threads type spin default 3 min 1 max 256"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "option name OwnBook type check default true"),
            lines.end());
  end();
}

// "d": the diagram, then the FEN (the full-move number counted on by the
// moves played), the position key, the side to move and the checkers.
TEST_F(Terminal, DShowsThePositionAndItsFacts) {
  struct Case {
    const char* position;  // after "position "
    const char* fen;       // the FEN line's text
    const char* checkers;
    const char* rank_8;  // the diagram's first row
  };
  const Case cases[] = {
      {"startpos moves e2e4 e7e5 g1f3",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2", "none",
       " 8  r n b q k b n r"},
      {"fen 4k3/8/8/8/1b6/8/4r3/4K3 w - - 7 41", "4k3/8/8/8/1b6/8/4r3/4K3 w - - 7 41", "e2 b4",
       " 8  . . . . k . . ."},
      // The en-passant square is shown where the capture is possible.
      {"fen rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 3 moves e2e4",
       "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3", "none",
       " 8  r n b q k b n r"},
      {"fen r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", "none",
       " 8  r . . . k . . r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    engine.send(std::string("position ") + c.position);
    std::vector<std::string> lines = answer("d");
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], c.rank_8);
    EXPECT_EQ(lines[8], "    a b c d e f g h");
    EXPECT_EQ(lines[9], std::string("Fen: ") + c.fen);
    board_t board;
    board_from_fen(&board, c.fen);
    char key[32];
    snprintf(key, sizeof key, "Key: %016" PRIX64, board.key);
    EXPECT_EQ(lines[10], key);
    EXPECT_EQ(lines[11],
              board.side_to_move == white ? "Side to move: White" : "Side to move: Black");
    EXPECT_EQ(lines[12], std::string("Checkers: ") + c.checkers);
  }
  end();
}

// "eval": the report of "vesk eval" for the game position.
TEST_F(Terminal, EvalPrintsTheModesReport) {
  const std::string fen = "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3";
  engine.send("position fen " + fen);
  EXPECT_EQ(answer("eval"), mode_lines("eval '" + fen + "'"));
  end();
}

// An evaluation option changed after an evaluation: the next one is that of
// an engine given the new value before the position. The pawn and material
// tables keep entries weighted by these options, and the game board its
// piece-square sums: neither may answer with the old weights.
TEST(TerminalOptions, EvalFollowsAnEvaluationOptionChanged) {
  const std::string fen = "4k3/pp3ppp/8/3P4/8/2N5/PP3PPP/R3K3 w - - 0 1";
  const char* const changes[] = {
      "Material value 50",
      "Pawn Structure value 0",
      "Piece Square Activity value 50",
  };
  auto eval_lines = [](EnginePipe* engine) {
    size_t from = engine->lines().size();
    engine->send("eval");
    engine->send("isready");
    EXPECT_EQ(engine->wait_for_prefix("readyok"), "readyok");
    return std::vector<std::string>(engine->lines().begin() + static_cast<long>(from),
                                    engine->lines().end() - 1);
  };
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    EnginePipe changed;
    changed.send("position fen " + fen);
    std::vector<std::string> before = eval_lines(&changed);
    changed.send(std::string("setoption name ") + change);
    std::vector<std::string> after = eval_lines(&changed);
    EnginePipe fresh;
    fresh.send(std::string("setoption name ") + change);
    fresh.send("position fen " + fen);
    fresh.send("isready");  // the banner comes before
    ASSERT_EQ(fresh.wait_for_prefix("readyok"), "readyok");
    EXPECT_NE(after, before) << "the option changes nothing here: a weak case";
    EXPECT_EQ(after, eval_lines(&fresh));
    for (EnginePipe* engine : {&changed, &fresh}) {
      engine->send("quit");
      EXPECT_EQ(engine->finish(), 0);
    }
  }
}

// During a search the commands are ignored, as "position" is; a malformed
// one is ignored at any time and never starts a search.
TEST_F(Terminal, IgnoredDuringASearchAndWhenMalformed) {
  engine.send("go infinite");
  ASSERT_EQ(engine.wait_for_prefix("info depth 2"), "info depth 2");
  size_t from = engine.lines().size();
  for (const char* command : {"d", "eval", "bench 1", "go perft 2"}) engine.send(command);
  engine.send("stop");
  ASSERT_FALSE(engine.wait_for_prefix("bestmove ").empty());
  std::vector<std::string> during(engine.lines().begin() + static_cast<long>(from),
                                  engine.lines().end());
  for (const std::string& line : during) {
    EXPECT_TRUE(starts_with(line, "info ") || starts_with(line, "bestmove ")) << line;
  }

  for (const char* command : {"go perft", "go perft 0", "go perft x", "go perft 65", "bench 0",
                              "bench x", "bench 3 4", "d ", "eval "}) {
    EXPECT_TRUE(answer(command).empty()) << command;
  }
  end();
}

}  // namespace
