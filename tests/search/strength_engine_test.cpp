// The chance option as an interface sees it, through the built engine's
// pipes: "wdl" after every score when "UCI_ShowWDL" is on and nowhere when
// it is off, with exact figures for mates and for positions without a move.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "frontend/startup.h"
#include "search/engine_pipe.h"

namespace {

const char* const start_position = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const middlegame = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9";

bool starts_with(const std::string& line, const std::string& prefix) {
  return line.rfind(prefix, 0) == 0;
}

bool is_bestmove(const std::string& line) { return starts_with(line, "bestmove "); }

// The lines of one search, from its go line up to and including bestmove.
std::vector<std::string> search_lines(EnginePipe* engine, const std::vector<std::string>& options,
                                      const std::string& fen, const std::string& go) {
  for (const std::string& option : options) engine->send("setoption name " + option);
  engine->send("position fen " + fen);
  engine->send(go);
  std::vector<std::string> lines;
  std::string line;
  while (engine->read_line(&line)) {
    lines.push_back(line);
    if (is_bestmove(line)) break;
  }
  return lines;
}

std::string bestmove_of(const std::vector<std::string>& lines) {
  if (lines.empty() || !is_bestmove(lines.back())) return "";
  std::string best = lines.back().substr(9);
  return best.substr(0, best.find(' '));
}

// The score part of an info line and the chances after it.
const std::regex score_part(
    " score (cp|mate) (-?\\d+)( lowerbound| upperbound)?( wdl (\\d+) (\\d+) (\\d+))?( |$)");

struct ScoreSeen {
  bool mate;
  int value;
  bool has_wdl;
  int win, draw, loss;
};

bool score_of(const std::string& line, ScoreSeen* seen) {
  std::smatch match;
  if (!std::regex_search(line, match, score_part)) return false;
  seen->mate = match[1] == "mate";
  seen->value = std::stoi(match[2]);
  seen->has_wdl = match[4].matched;
  if (seen->has_wdl) {
    seen->win = std::stoi(match[5]);
    seen->draw = std::stoi(match[6]);
    seen->loss = std::stoi(match[7]);
  }
  return true;
}

class StrengthEngine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { startup_tables(); }
};

struct WdlCase {
  const char* name;
  const char* fen;
  const char* go;
  int multipv;
  const char* exact;  // the last score's chances, or nullptr
};

const WdlCase wdl_cases[] = {
    {"opening", start_position, "go depth 7", 1, nullptr},
    {"middlegame lines", middlegame, "go depth 6", 4, nullptr},
    {"ending lines", "8/5k2/8/3p4/3P1K2/8/5P2/8 w - - 0 1", "go depth 10", 3, nullptr},
    // Rh8 mates at once.
    {"mate in one", "k7/8/1K6/8/8/8/8/6R1 w - - 0 1", "go depth 5", 1, "1000 0 0"},
    // Black's only move Kb8 is met by Rh8 mate.
    {"mated in one", "k7/8/1K6/8/8/8/8/7R b - - 0 1", "go depth 5", 1, "0 0 1000"},
    {"checkmated", "1k5R/8/1K6/8/8/8/8/8 b - - 0 1", "go depth 5", 1, "0 0 1000"},
    {"stalemate", "k7/8/1Q6/8/8/8/8/7K b - - 0 1", "go depth 5", 1, "0 1000 0"},
};

// With the option on, every line with a score has the chances right after
// it (and after its bound word); they add up to 1000, mates and positions
// without a move are exact, and within one position (one material) a higher
// score never has a smaller win or a larger loss. With it off, none.
TEST_F(StrengthEngine, WdlFollowsEveryScoreOnlyWhenAsked) {
  for (const WdlCase& c : wdl_cases) {
    for (bool show : {true, false}) {
      EnginePipe engine;
      std::vector<std::string> lines =
          search_lines(&engine,
                       {"MultiPV value " + std::to_string(c.multipv),
                        std::string("UCI_ShowWDL value ") + (show ? "true" : "false")},
                       c.fen, c.go);
      ASSERT_FALSE(bestmove_of(lines).empty()) << c.name;
      int scored = 0;
      ScoreSeen last{};
      std::map<int, ScoreSeen> by_value;  // centipawn scores of this position
      for (const std::string& line : lines) {
        ScoreSeen seen;
        if (!score_of(line, &seen)) {
          EXPECT_EQ(line.find(" score "), std::string::npos) << c.name << ": " << line;
          EXPECT_EQ(line.find("wdl"), std::string::npos) << c.name << ": " << line;
          continue;
        }
        scored++;
        ASSERT_EQ(seen.has_wdl, show) << c.name << ": " << line;
        if (!show) continue;
        EXPECT_EQ(seen.win + seen.draw + seen.loss, 1000) << c.name << ": " << line;
        last = seen;
        if (seen.mate) {
          bool winning = seen.value > 0;
          EXPECT_EQ(seen.win, winning ? 1000 : 0) << c.name << ": " << line;
          EXPECT_EQ(seen.loss, winning ? 0 : 1000) << c.name << ": " << line;
        } else {
          by_value[seen.value] = seen;
        }
      }
      EXPECT_GT(scored, 0) << c.name;
      if (show && c.exact != nullptr) {
        std::string figures = std::to_string(last.win) + " " + std::to_string(last.draw) + " " +
                              std::to_string(last.loss);
        EXPECT_EQ(figures, c.exact) << c.name;
      }
      const ScoreSeen* lower = nullptr;
      for (const auto& [value, seen] : by_value) {
        if (lower != nullptr) {
          EXPECT_GE(seen.win, lower->win) << c.name << " at " << value;
          EXPECT_LE(seen.loss, lower->loss) << c.name << " at " << value;
        }
        lower = &seen;
      }
      engine.send("quit");
      EXPECT_EQ(engine.finish(), 0);
      EXPECT_EQ(engine.error_text(), "");
    }
  }
}

}  // namespace
