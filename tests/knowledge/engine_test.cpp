// The book and the bitbases seen through the engine's pipes: a book move is
// played at once as a depth-1 result, and bitbase scores reach the "info"
// lines, with one search thread and with four.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "egbb_setup.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs the engine in dir on the given input and returns its standard output.
std::string run_engine(const std::string& dir, const std::string& input) {
  std::ofstream(dir + "in", std::ios::binary) << input;
  std::string command = "cd '" + dir + "' && '" VESK_BINARY "' < in > out 2> err";
  int status = system(command.c_str());
  EXPECT_EQ(status, 0) << read_file(dir + "err");
  return read_file(dir + "out");
}

int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    count++;
  }
  return count;
}

// One book entry for the start position (key 0x463B96181691FC9C): g1h3,
// a move the search would not choose.
void write_start_book(const std::string& path) {
  const unsigned char entry[16] = {0x46, 0x3B, 0x96, 0x18, 0x16, 0x91, 0xFC, 0x9C,
                                   0x01, 0x97, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(entry), 16);
}

class EngineKnowledge : public ::testing::Test {
 protected:
  void SetUp() override { dir = make_scratch_dir("vesk_engine_"); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(EngineKnowledge, BookMoveIsPlayedWithoutSearch) {
  write_start_book(dir + "performance.bin");
  std::string out = run_engine(dir, "position startpos\ngo wtime 60000 btime 60000\nquit\n");
  // One result line, at depth 1 with score 1, and no iteration.
  EXPECT_EQ(count_of(out, " pv "), 1) << out;
  EXPECT_NE(out.find("info multipv 1 depth 1 "), std::string::npos) << out;
  EXPECT_NE(out.find(" score cp 1 "), std::string::npos) << out;
  EXPECT_NE(out.find(" pv g1h3\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("info depth "), std::string::npos) << out;
  EXPECT_NE(out.find("bestmove g1h3\n"), std::string::npos) << out;

  out =
      run_engine(dir, "setoption name OwnBook value false\nposition startpos\ngo depth 4\nquit\n");
  EXPECT_NE(out.find("info depth 4"), std::string::npos) << out;
  EXPECT_EQ(out.find("bestmove g1h3"), std::string::npos) << out;
}

// A Chess960 game leaves the book alone, even from the standard start.
TEST_F(EngineKnowledge, Chess960GamesLeaveTheBookAlone) {
  write_start_book(dir + "performance.bin");
  std::string out = run_engine(
      dir, "setoption name UCI_Chess960 value true\nposition startpos\ngo depth 4\nquit\n");
  EXPECT_NE(out.find("info depth 4"), std::string::npos) << out;
  EXPECT_EQ(out.find("bestmove g1h3"), std::string::npos) << out;
}

TEST_F(EngineKnowledge, BookFileOptionTakesEffectAtOnce) {
  write_start_book(dir + "other.bin");
  std::string out = run_engine(dir,
                               "isready\nsetoption name BookFile value other.bin\n"
                               "position startpos\ngo depth 4\nquit\n");
  EXPECT_NE(out.find("bestmove g1h3\n"), std::string::npos) << out;
}

TEST_F(EngineKnowledge, WithoutLibraryTheEngineSaysSoOnceAndSearches) {
  std::string out =
      run_engine(dir, "position fen 4k3/8/8/8/8/8/8/4K2R w - - 0 1\ngo depth 3\nquit\n");
  EXPECT_EQ(count_of(out, "EgbbProbe not Loaded!\n"), 1) << out;
  EXPECT_NE(out.find("bestmove "), std::string::npos) << out;
}

class EngineBitbases : public EngineKnowledge {
 protected:
  void SetUp() override {
    if (!egbb_library_built()) GTEST_SKIP() << "bitbase library not built";
    if (!egbb_reads_gaviota()) GTEST_SKIP() << "bitbase library built without libgaviotatb";
    if (!gaviota_files_present()) GTEST_SKIP() << "no Gaviota files in " << gaviota_dir();
    EngineKnowledge::SetUp();
    bitbases = make_bitbase_dir();
  }
  void TearDown() override {
    EngineKnowledge::TearDown();
    if (!bitbases.empty()) std::filesystem::remove_all(bitbases);
  }

  // The last score an "info" line gave. The options text goes first.
  std::string search(const std::string& fen, int depth, int threads = 1,
                     const std::string& options = "", int messages = 1) {
    std::string input = options + "setoption name Bitbases Path value " + bitbases + "\n" +
                        "setoption name Number of Threads value " + std::to_string(threads) +
                        "\nposition fen " + fen + "\ngo depth " + std::to_string(depth) +
                        "\nquit\n";
    std::string out = run_engine(dir, input);
    // Start-up fails to load from the default path; the setoption must not.
    EXPECT_EQ(count_of(out, "EgbbProbe not Loaded!\n"), messages) << out;
    EXPECT_NE(out.find("bestmove "), std::string::npos) << out;
    size_t at = out.rfind(" score ");
    if (at == std::string::npos) return "";
    size_t end = out.find(' ', out.find(' ', at + 7) + 1);
    return out.substr(at + 1, end - at - 1);
  }

  std::string bitbases;
};

// K+R vs K mated in 11 moves (21 plies, as the tables say), far beyond a
// six-ply search without the bitbases.
TEST_F(EngineBitbases, MateDistanceComesFromTheTables) {
  EXPECT_EQ(search("4k3/8/8/8/8/8/8/4K2R w - - 0 1", 6), "score mate 11");
}

TEST_F(EngineBitbases, ScoresHaveTheRightKind) {
  struct kind_case {
    const char* fen;
    const char* score;  // prefix of the score text
  };
  const kind_case cases[] = {
      {"8/8/3k4/8/8/2r5/8/R3K3 w - - 0 1", "score cp 0"},   // rook against rook
      {"8/8/8/8/1k6/8/6p1/R3K3 w - - 0 1", "score mate "},  // the rook stops the pawn
      {"K7/8/8/8/8/8/1kp5/7R w - - 0 1", "score cp 0"},     // the pawn is too far on
  };
  for (const kind_case& c : cases) {
    std::string score = search(c.fen, 6);
    EXPECT_EQ(score.rfind(c.score, 0), 0u) << c.fen << ": " << score;
  }
}

// With Gaviota files alone, a root they cover is ranked by the distance to
// mate: the mate's distance is shown at depth 1 already (K+Q vs K: mate in
// 8 with the best moves, mated in 9 for the other side), and a draw is 0.
TEST_F(EngineBitbases, RootIsRankedByMateDistance) {
  EXPECT_EQ(search("8/8/8/8/3k4/8/8/K6Q w - - 0 1", 1), "score mate 8");
  EXPECT_EQ(search("8/8/8/8/3k4/8/8/K6Q b - - 0 1", 1), "score mate -9");
  EXPECT_EQ(search("8/8/3k4/8/8/2r5/8/R3K3 w - - 0 1", 1), "score cp 0");
}

// A reload from a directory without the library fails and leaves no
// bitbases; loading from the right one again brings them back.
TEST_F(EngineBitbases, PathChangeReloads) {
  const std::string krk = "4k3/8/8/8/8/8/8/4K2R w - - 0 1";
  std::string good = "setoption name Bitbases Path value " + bitbases + "\n";
  std::string bad = "setoption name Bitbases Path value " + dir + "\n";
  EXPECT_EQ(search(krk, 6, 1, good + bad, 2), "score mate 11");
  std::string input = good + bad + "position fen " + krk + "\ngo depth 6\nquit\n";
  std::string out = run_engine(dir, input);
  EXPECT_EQ(count_of(out, "EgbbProbe not Loaded!\n"), 2) << out;
  EXPECT_EQ(out.find("score mate"), std::string::npos) << out;
}

// The reproduction: an empty kqk.gtb.cp4 crashed the engine at the
// first probe of K+Q against K. Alone in its directory it is now a failed
// load; beside the good files it is left out while they still answer.
TEST_F(EngineBitbases, DamagedGaviotaFileIsLeftOut) {
  const std::string kqk = "8/8/8/4k3/8/8/2KQ4/8 w - - 0 1";
  std::string only_damaged = make_scratch_dir("vesk_engine_damaged_");
  std::ofstream(only_damaged + "kqk.gtb.cp4").close();
  std::string input = "setoption name Bitbases Path value " + only_damaged + "\nisready\n" +
                      "position fen " + kqk + "\ngo depth 3\n";
  std::string out = run_engine(dir, input);
  EXPECT_EQ(count_of(out, "EgbbProbe not Loaded!\n"), 2) << out;
  EXPECT_EQ(count_of(out, "Bitbases: 1 damaged table file left out\n"), 1) << out;
  EXPECT_NE(out.find("bestmove "), std::string::npos) << out;
  std::filesystem::remove_all(only_damaged);

  std::filesystem::remove(bitbases + "kqk.gtb.cp4");
  std::ofstream(bitbases + "kqk.gtb.cp4").close();
  EXPECT_EQ(search("4k3/8/8/8/8/8/8/4K2R w - - 0 1", 6), "score mate 11");
  EXPECT_EQ(search(kqk, 3).find("score mate"), std::string::npos);  // searched, not probed
}

TEST_F(EngineBitbases, FourThreadsAgreeWithOne) {
  EXPECT_EQ(search("4k3/8/8/8/8/8/8/4K2R w - - 0 1", 6, 4), "score mate 11");
}

// With bitbases, the double step e7e5 (d7d5) looked like a mate for Black
// because the tables were asked about the position after it without the
// en-passant capture that saves White; the king move keeps the win.
TEST_F(EngineBitbases, DoubleStepIntoEnPassantIsNotTakenForAWin) {
  struct Case {
    const char* fen;
    const char* best;
  };
  const Case cases[] = {
      {"7K/4p3/1k6/3P4/8/8/8/8 b - - 0 1", "bestmove b6c5"},
      {"K7/3p4/6k1/4P3/8/8/8/8 b - - 0 1", "bestmove g6f5"},
  };
  for (const Case& c : cases) {
    std::string input = "setoption name Bitbases Path value " + bitbases +
                        "\nsetoption name Number of Threads value 1\nposition fen " + c.fen +
                        "\ngo depth 6\nquit\n";
    std::string out = run_engine(dir, input);
    EXPECT_NE(out.find(c.best), std::string::npos) << c.fen << "\n" << out;
    EXPECT_NE(out.find("score mate "), std::string::npos) << c.fen << "\n" << out;
    EXPECT_EQ(out.find("score mate -"), std::string::npos) << c.fen << "\n" << out;
  }
}

}  // namespace
