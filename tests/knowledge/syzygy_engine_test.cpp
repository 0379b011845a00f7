// Syzygy tables seen through the engine's pipes, the way a user sets them
// up: "Bitbases Path" names the directory of table files, which holds no
// library file, and the library built beside the engine is loaded. Wins are
// known wins and are converted into mates within the fifty-move rule,
// draws score 0, four threads probe at once, bad directories are a failed
// load and nothing worse, and with Gaviota files beside them the mate
// distances are exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../board/board_tables.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/move_gen.h"
#include "board/move_legal.h"
#include "egbb_setup.h"
#include "engine_text.h"
#include "search/engine_pipe.h"

namespace {

const std::string not_loaded = "EgbbProbe not Loaded!";

int count_lines(const EnginePipe& engine, const std::string& text) {
  int count = 0;
  for (const std::string& line : engine.lines()) count += line == text;
  return count;
}

class SyzygyEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string unavailable = syzygy_unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    init_tables_once();
  }
  void TearDown() override {
    for (const std::string& dir : scratch) std::filesystem::remove_all(dir);
  }

  // Sets the options and waits until the engine has taken them.
  static void configure(EnginePipe* engine, const std::string& path, int threads = 1) {
    engine->send("setoption name Bitbases Path value " + path);
    engine->send("setoption name Number of Threads value " + std::to_string(threads));
    engine->send("isready");
    ASSERT_EQ(engine->wait_for_prefix("readyok"), "readyok");
  }

  // The score text ("cp 0", "mate 11") of the last info line before the
  // best move.
  static std::string score_of(EnginePipe* engine, const std::string& fen, const std::string& go) {
    engine->send("position fen " + fen);
    engine->send(go);
    std::string score;
    std::string line = engine->wait_for([&](const std::string& l) {
      size_t at = l.find(" score ");
      if (at != std::string::npos) {
        size_t second = l.find(' ', l.find(' ', at + 7) + 1);
        score = l.substr(at + 7, second - at - 7);
      }
      return starts_with(l, "bestmove ");
    });
    EXPECT_TRUE(starts_with(line, "bestmove ")) << fen;
    return score;
  }

  static int centipawns(const std::string& score) {
    return starts_with(score, "cp ") ? std::atoi(score.c_str() + 3) : 0;
  }

  std::vector<std::string> scratch;
};

TEST_F(SyzygyEngine, TableDirectoryAloneIsEnough) {
  ASSERT_FALSE(std::filesystem::exists(syzygy_dir() + egbb_library_name));
  for (int threads : {1, 4}) {
    EnginePipe engine;
    configure(&engine, syzygy_dir(), threads);
    // Only the start-up attempt (the default path) failed.
    EXPECT_EQ(count_lines(engine, not_loaded), 1) << threads << " threads";

    // K+R vs K: a known win, far beyond what eight plies see.
    std::string won = score_of(&engine, "4k3/8/8/8/8/8/8/4K2R w - - 0 1", "go depth 8");
    EXPECT_TRUE(starts_with(won, "cp ")) << won;
    EXPECT_GT(centipawns(won), 3000) << won;
    EXPECT_LT(centipawns(won), 29744) << won;
    std::string lost = score_of(&engine, "4k3/8/8/8/8/8/8/4K2R b - - 0 1", "go depth 8");
    EXPECT_LT(centipawns(lost), -3000) << lost;
    // K+R vs K+R and K+B vs K+P: drawn.
    EXPECT_EQ(score_of(&engine, "8/8/3k4/8/8/2r5/8/R3K3 w - - 0 1", "go depth 8"), "cp 0");
    EXPECT_EQ(score_of(&engine, "8/8/8/4k3/8/8/1p6/2B1K3 w - - 0 1", "go depth 8"), "cp 0");
    EXPECT_EQ(engine.finish(), 0);
  }
}

// "SyzygyPath", which interfaces set from their own tablebase setting,
// loads the tables as "Bitbases Path" does: with or without the trailing
// slash, and from a list of directories separated by ':'. Empty or "<empty>"
// unloads them without a word, and whichever path option was set last is
// the one a new cache size reloads from.
TEST_F(SyzygyEngine, SyzygyPathIsASecondNameForTheDirectory) {
  const std::string krk = "4k3/8/8/8/8/8/8/4K2R w - - 0 1";
  std::string no_slash = syzygy_dir();
  no_slash.pop_back();
  scratch.push_back(make_scratch_dir("vesk_none_"));
  struct Step {
    std::string setoption;  // the option and its value
    bool known_win;         // K+R vs K then scores as a known win
    int messages;           // "EgbbProbe not Loaded!" lines so far
  };
  const Step steps[] = {
      {"SyzygyPath value " + no_slash, true, 1},
      {"SyzygyPath value <empty>", false, 1},
      {"SyzygyPath value /nonexistent/:" + syzygy_dir(), true, 1},
      {"SyzygyPath value ", false, 1},
      {"SyzygyPath value " + syzygy_dir(), true, 1},
      {"Bitbases Path value " + scratch[0], false, 2},
      {"Bitbases Cache Size value 32", false, 3},
      {"SyzygyPath value " + syzygy_dir(), true, 3},
      {"Bitbases Cache Size value 16", true, 3},
      {"SyzygyPath value " + scratch[0], false, 4},
      // An empty SyzygyPath (an interface sending every default) keeps the
      // tables that "Bitbases Path" loaded.
      {"Bitbases Path value " + syzygy_dir(), true, 4},
      {"SyzygyPath value <empty>", true, 4},
      {"SyzygyPath value ", true, 4},
  };
  EnginePipe engine;
  engine.send("setoption name Number of Threads value 1");
  for (const Step& step : steps) {
    engine.send("setoption name " + step.setoption);
    std::string score = score_of(&engine, krk, "go depth 8");
    EXPECT_EQ(starts_with(score, "cp ") && centipawns(score) > 3000, step.known_win)
        << step.setoption << ": " << score;
    EXPECT_EQ(count_lines(engine, not_loaded), step.messages) << step.setoption;
  }
  EXPECT_EQ(engine.finish(), 0);
  EXPECT_EQ(engine.error_text(), "");
}

// "tbhits" in every line that shows nodes: the table answers of all threads
// in this search, never falling within it, above 0 once the tables have
// answered; 0 in every line of a search that cannot reach them.
TEST_F(SyzygyEngine, TableHitsAreCountedInTheInfoLines) {
  auto tbhits_of = [](const std::string& line) -> long long {
    size_t at = line.find(" tbhits ");
    return at == std::string::npos ? -1 : std::atoll(line.c_str() + at + 8);
  };
  for (int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    EnginePipe engine;
    configure(&engine, syzygy_dir(), threads);
    for (const char* fen : {"4k3/8/8/8/8/8/8/4K2R w - - 0 1",
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}) {
      size_t from = engine.lines().size();
      score_of(&engine, fen, "go depth 8");
      const bool endgame = fen[0] == '4';
      long long last = 0;
      int shown = 0;
      for (size_t i = from; i < engine.lines().size(); i++) {
        const std::string& line = engine.lines()[i];
        if (line.find(" nodes ") == std::string::npos) continue;
        long long hits = tbhits_of(line);
        ASSERT_GE(hits, 0) << "no tbhits in " << line;
        if (!endgame) {
          EXPECT_EQ(hits, 0) << line;
        }
        // Lines of different threads may come in any order; the statistics
        // lines, from the main thread, never fall.
        if (starts_with(line, "info time ")) {
          EXPECT_GE(hits, last) << line;
          last = hits;
        }
        shown++;
      }
      EXPECT_GE(shown, 3) << fen;
      if (endgame) {
        EXPECT_GT(last, 0) << fen;
      }
    }
    EXPECT_EQ(engine.finish(), 0);
  }
}

// A directory without table files, one with a cut-off table, a path of
// 300 characters: each a failed load with the message; the engine goes on
// without bitbases.
TEST_F(SyzygyEngine, BadDirectoriesFailToLoad) {
  scratch.push_back(make_scratch_dir("vesk_none_"));
  scratch.push_back(make_truncated_syzygy_dir());
  std::string long_path = "/tmp/" + std::string(294, 'x') + "/";
  EnginePipe engine;
  engine.send("isready");
  ASSERT_EQ(engine.wait_for_prefix("readyok"), "readyok");
  int messages = count_lines(engine, not_loaded);  // the start-up attempt
  for (const std::string& path : {scratch[0], scratch[1], long_path}) {
    configure(&engine, path);
    EXPECT_EQ(count_lines(engine, not_loaded), ++messages) << path;
    std::string score = score_of(&engine, "8/8/3k4/8/8/8/r7/KQ6 w - - 0 1", "go depth 6");
    EXPECT_TRUE(starts_with(score, "cp ") || starts_with(score, "mate ")) << score;
  }
  configure(&engine, syzygy_dir());
  EXPECT_EQ(count_lines(engine, not_loaded), messages);
  EXPECT_EQ(engine.finish(), 0);
  EXPECT_EQ(engine.error_text(), "");
}

// Gaviota files beside the Syzygy ones: the mate distance is exact.
TEST_F(SyzygyEngine, GaviotaFilesBesideGiveMateDistances) {
  if (!egbb_reads_gaviota() || !gaviota_files_present())
    GTEST_SKIP() << "no Gaviota reader or files";
  scratch.push_back(make_scratch_dir("vesk_both_"));
  link_files(syzygy_dir(), scratch[0]);
  link_files(gaviota_dir(), scratch[0]);
  EnginePipe engine;
  configure(&engine, scratch[0]);
  EXPECT_EQ(count_lines(engine, not_loaded), 1);
  EXPECT_EQ(score_of(&engine, "4k3/8/8/8/8/8/8/4K2R w - - 0 1", "go depth 6"), "mate 11");
  EXPECT_EQ(score_of(&engine, "8/8/3k4/8/8/2r5/8/R3K3 w - - 0 1", "go depth 6"), "cp 0");
  EXPECT_EQ(engine.finish(), 0);
}

// A root the tables cover shows the tables' result for the chosen move,
// at depth 1 too, where the search itself sees nothing of the tables: a
// known win, a known loss, 0 for a draw and for a win the halfmove clock
// leaves no time for; a position in check with one legal move shows the
// result after that move.
TEST_F(SyzygyEngine, RankedRootShowsTheTablesResult) {
  enum shown { known_win, known_loss, draw };
  struct score_case {
    std::string fen;
    const char* go;
    shown score;
  };
  const std::string forced = "2Q5/8/8/8/8/1k6/8/2K2r2 w - - ";  // in check: Kd2, then 24 plies
                                                                // to the capture
  const score_case cases[] = {
      {"8/8/8/8/3k4/8/8/K6Q w - - 0 1", "go depth 1", known_win},
      {"8/8/8/8/3k4/8/8/K6Q b - - 0 1", "go depth 1", known_loss},
      {"8/8/8/8/3k4/8/8/K6Q w - - 95 1", "go depth 1", draw},
      {"8/8/8/8/3k4/8/8/K6Q w - - 95 1", "go depth 10", draw},
      {"8/8/8/7B/4kr2/8/8/K7 w - - 0 1", "go depth 1", draw},
      {"8/8/8/7B/4kr2/8/8/K7 w - - 0 1", "go depth 10", draw},
      {forced + "0 1", "go depth 1", known_win},
      {forced + "75 1", "go depth 1", known_win},
      {forced + "76 1", "go depth 1", draw},
      {forced + "76 1", "go depth 10", draw},
  };
  EnginePipe engine;
  configure(&engine, syzygy_dir());
  for (const score_case& c : cases) {
    std::string score = score_of(&engine, c.fen, c.go);
    std::string what = c.fen + ", " + c.go + ": " + score;
    ASSERT_TRUE(starts_with(score, "cp ")) << what;
    int cp = centipawns(score);
    switch (c.score) {
      case known_win: EXPECT_TRUE(cp > 3000 && cp < 29744) << what; break;
      case known_loss: EXPECT_TRUE(cp < -3000 && cp > -29744) << what; break;
      case draw: EXPECT_EQ(cp, 0) << what; break;
    }
  }
  EXPECT_EQ(engine.finish(), 0);
}

// The ranking's answers count as table hits, one for the position after
// each root move: the first line of a depth-1 search of K+Q vs K (23 legal
// moves), shown after one root move is searched, already counts them all.
TEST_F(SyzygyEngine, RankedRootCountsItsTableHits) {
  EnginePipe engine;
  configure(&engine, syzygy_dir());
  engine.send("position fen 8/8/8/8/3k4/8/8/K6Q w - - 0 1");
  engine.send("go depth 1");
  std::string first = engine.wait_for_prefix("info multipv 1 depth 1 ");
  size_t at = first.find(" tbhits ");
  ASSERT_NE(at, std::string::npos) << first;
  EXPECT_GE(std::atoll(first.c_str() + at + 8), 23) << first;
  EXPECT_TRUE(starts_with(engine.wait_for_prefix("bestmove "), "bestmove "));
  EXPECT_EQ(engine.finish(), 0);
}

// With the clock at 85 only two moves of K+Q vs K keep the win (the two
// that reach the next capture fastest): every line shown and the move
// played start with one of them, with one thread and with four, which
// start from the ranked root together.
TEST_F(SyzygyEngine, OnlyRankedMovesAreSearchedByOneOrFourThreads) {
  const std::string fen = "8/8/8/8/3k4/8/8/K6Q w - - 85 1";
  const std::vector<std::string> kept = {"h1e1", "h1h5"};
  auto is_kept = [&](const std::string& move) {
    return std::find(kept.begin(), kept.end(), move) != kept.end();
  };
  for (int threads : {1, 4}) {
    EnginePipe engine;
    configure(&engine, syzygy_dir(), threads);
    for (const char* go : {"go depth 1", "go depth 12"}) {
      engine.send("position fen " + fen);
      engine.send(go);
      std::string best = engine.wait_for([&](const std::string& line) {
        size_t pv = line.find(" pv ");
        if (pv != std::string::npos) {
          std::string first = line.substr(pv + 4, line.find(' ', pv + 4) - pv - 4);
          EXPECT_TRUE(is_kept(first)) << threads << " threads, " << go << ": " << line;
        }
        return starts_with(line, "bestmove ");
      });
      ASSERT_TRUE(starts_with(best, "bestmove ")) << go;
      std::string move = best.substr(9, best.find(' ', 9) - 9);
      EXPECT_TRUE(is_kept(move)) << threads << " threads, " << go << ": " << best;
    }
    EXPECT_EQ(engine.finish(), 0) << threads << " threads";
    EXPECT_EQ(engine.error_text(), "") << threads << " threads";
  }
}

// The engine plays both sides at 0.1 s a move from a won position with the
// Syzygy files alone, and must give mate before the fifty-move rule draws:
// a constant "won" would let it shuffle.
struct conversion_case {
  const char* name;
  const char* fen;
  int nodes;  // per move: a fixed budget, so that the game is the same on every machine
};

void PrintTo(const conversion_case& c, std::ostream* out) { *out << c.fen; }

class SyzygyConversion : public SyzygyEngine,
                         public ::testing::WithParamInterface<conversion_case> {};

TEST_P(SyzygyConversion, MatesWithinTheFiftyMoveRule) {
  const conversion_case& c = GetParam();
  EnginePipe engine;
  configure(&engine, syzygy_dir(), 1);
  board_t board;
  board_from_fen(&board, c.fen);
  undo_record undo;
  std::string moves;
  for (;;) {
    list_t legal;
    gen_legal_moves(&legal, &board);
    if (legal.size == 0) {
      EXPECT_TRUE(board_in_check(&board)) << "stalemate after" << moves;
      break;
    }
    ASSERT_LT(board.halfmove_clock, 100) << "no mate within the fifty-move rule:" << moves;
    engine.send(std::string("position fen ") + c.fen + (moves.empty() ? "" : " moves" + moves));
    engine.send("go nodes " + std::to_string(c.nodes));
    std::string best = engine.wait_for_prefix("bestmove ");
    ASSERT_FALSE(best.empty()) << "no best move after" << moves;
    std::string text = best.substr(9, best.find(' ', 9) - 9);
    move_t move = move_parse(text.c_str(), &board);
    ASSERT_NE(move, no_move) << text << " after" << moves;
    move_do(&board, move, &undo);
    moves += " " + text;
  }
  EXPECT_EQ(engine.finish(), 0);
}

// One thread and a fixed node budget per move make each game the same on
// every machine, however loaded (0.1 s a move is several times the budget
// on a release build). K+R and K+Q against a king in the middle; bishop and
// knight with the white king and knight far from the defending king, which
// stands beside a corner of the bishop's colour, and from one of the
// longest mates of the ending (65 plies, the defending king near the wrong
// corner): the fifty-move rule leaves room for only a few wasted moves
// there, so the order of wins has to lead straight to the mate.
const conversion_case conversions[] = {
    {"RookAgainstKing", "8/8/8/4k3/8/8/8/K6R w - - 0 1", 20000},
    {"QueenAgainstKing", "8/8/8/8/3k4/8/8/K6Q w - - 0 1", 20000},
    {"BishopAndKnightAgainstKing", "1k2B2K/N7/8/8/8/8/8/8 w - - 0 1", 20000},
    {"BishopAndKnightLongestMate", "8/8/7N/8/8/8/8/K1k1B3 w - - 0 1", 20000},
};

INSTANTIATE_TEST_SUITE_P(Endings, SyzygyConversion, ::testing::ValuesIn(conversions),
                         [](const ::testing::TestParamInfo<conversion_case>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
