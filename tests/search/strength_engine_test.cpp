// The strength and chance options as an interface sees them, through the
// built engine's pipes: "wdl" after every score when "UCI_ShowWDL" is on and
// nowhere when it is off, with exact figures for mates and for positions
// without a move; and the levels of "UCI_LimitStrength" answering legal
// moves on their clock, within their node budget, and taking a mate in one
// at the lowest level.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/move_evasion.h"
#include "board/move_legal.h"
#include "frontend/startup.h"
#include "knowledge/egbb_setup.h"
#include "search/engine_pipe.h"
#include "search/strength.h"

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

bool is_legal(const std::string& fen, const std::string& move) {
  board_t board;
  board_from_fen(&board, fen.c_str());
  list_t list;
  gen_legal_moves(&list, &board);
  move_t parsed = move_parse(move.c_str(), &board);
  return parsed != no_move && list_contain(&list, parsed);
}

bool mates(const std::string& fen, const std::string& move) {
  if (!is_legal(fen, move)) return false;
  board_t board;
  board_from_fen(&board, fen.c_str());
  undo_record undo;
  move_do(&board, move_parse(move.c_str(), &board), &undo);
  return board_is_mate(&board);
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

// At a root the endgame tables cover, every line shows their outcome: a
// won ending 1000 0 0 whatever its distance to mate, a drawn one 0 1000 0,
// which a score of 0 alone would not give.
TEST_F(StrengthEngine, WdlOfATableRootIsItsOutcome) {
  std::string missing = syzygy_unavailable();
  if (!missing.empty()) GTEST_SKIP() << missing;
  struct Case {
    const char* name;
    const char* fen;
    const char* wdl;
  };
  const Case cases[] = {
      {"bishop and knight win", "8/8/8/4k3/8/8/8/KBN5 w - - 0 1", "1000 0 0"},
      {"bishop and knight lose", "8/8/8/4k3/8/8/8/KBN5 b - - 0 1", "0 0 1000"},
      {"rook against rook", "8/8/8/4k3/8/2r5/8/KR6 w - - 0 1", "0 1000 0"},
  };
  for (const Case& c : cases) {
    EnginePipe engine;
    std::vector<std::string> lines =
        search_lines(&engine, {"SyzygyPath value " + syzygy_dir(), "UCI_ShowWDL value true"}, c.fen,
                     "go depth 4");
    ASSERT_FALSE(bestmove_of(lines).empty()) << c.name;
    int scored = 0;
    for (const std::string& line : lines) {
      ScoreSeen seen;
      if (!score_of(line, &seen)) continue;
      scored++;
      ASSERT_TRUE(seen.has_wdl) << c.name << ": " << line;
      std::string figures = std::to_string(seen.win) + " " + std::to_string(seen.draw) + " " +
                            std::to_string(seen.loss);
      EXPECT_EQ(figures, c.wdl) << c.name << ": " << line;
    }
    EXPECT_GT(scored, 0) << c.name;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
  }
}

// Each level over a few moves of a game on a short clock: a legal move
// every time, each answer well inside the time left, and the weak levels
// within their node budget (plus the poll step and the first pass, which
// always completes).
TEST_F(StrengthEngine, LevelsAnswerLegalMovesOnTheirClock) {
  const int elos[] = {strength_elo_min, 1700, 2000, strength_elo_max};
  const char* const positions[] = {start_position, middlegame,
                                   "8/5k2/8/3p4/3P1K2/8/5P2/8 w - - 0 1"};
  const int clock_ms = 10000;
  for (int elo : elos) {
    EnginePipe engine;
    engine.send("setoption name UCI_LimitStrength value true");
    engine.send("setoption name UCI_Elo value " + std::to_string(elo));
    for (const char* fen : positions) {
      auto begin = std::chrono::steady_clock::now();
      std::vector<std::string> lines =
          search_lines(&engine, {}, fen,
                       "go wtime " + std::to_string(clock_ms) + " btime " +
                           std::to_string(clock_ms) + " winc 100 binc 100");
      auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - begin)
                         .count();
      std::string move = bestmove_of(lines);
      EXPECT_TRUE(is_legal(fen, move)) << elo << " " << fen << ": " << move;
      EXPECT_LT(elapsed, clock_ms) << elo << " " << fen;
      // The statistics line before bestmove has the search's node total.
      ASSERT_GE(lines.size(), 3u);
      std::smatch match;
      const std::string& stats = lines[lines.size() - 3];
      ASSERT_TRUE(std::regex_search(stats, match, std::regex("^info time \\d+ nodes (\\d+) ")))
          << stats;
      uint64_t nodes = std::stoull(match[1]);
      uint64_t budget = strength_level(elo).nodes;
      if (elo < strength_elo_max) {
        EXPECT_LE(nodes, budget + budget / 4 + 2000) << elo << " " << fen;
      }
    }
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_EQ(engine.error_text(), "");
  }
}

// The noise of the lowest level is drawn anew at every search, so each
// position is played several times.
TEST_F(StrengthEngine, LowestLevelTakesAMateInOne) {
  const char* const positions[] = {
      "k7/8/1K6/8/8/8/8/6R1 w - - 0 1",                                     // Rg8
      "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",  // Qxf7
      "6k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 1",                              // Rb8
      "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2",      // Qh4
  };
  EnginePipe engine;
  engine.send("setoption name UCI_LimitStrength value true");
  engine.send("setoption name UCI_Elo value " + std::to_string(strength_elo_min));
  for (const char* fen : positions) {
    for (int trial = 0; trial < 8; trial++) {
      std::vector<std::string> lines =
          search_lines(&engine, {}, fen, "go wtime 60000 btime 60000 winc 1000 binc 1000");
      std::string move = bestmove_of(lines);
      EXPECT_TRUE(mates(fen, move)) << fen << ": " << move;
    }
  }
  engine.send("quit");
  EXPECT_EQ(engine.finish(), 0);
}

}  // namespace
