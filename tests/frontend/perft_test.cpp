/*
 * Compares counts of legal move sequences with known figures. The table tests load each FEN into a
 * board and call perft in this process, after init_tables_once; the command tests start the built
 * program through run and search its printed report. They match fragments instead of the whole
 * text, because the time and speed differ from run to run.
 */
#include "frontend/perft.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "board/board_tables.h"

namespace {

// counts[depth - 1] belongs to depth. As 0 marks a gap, a position whose true count is 0 cannot be
// listed.
struct PerftCase {
  const char* fen;
  uint64_t counts[5];  // depths 1..5, 0 where not tested here
};

// Published counts; the deeper ones are checked by bench/perft.sh.
const PerftCase perft_cases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281, 4865609}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     {48, 2039, 97862, 4085603, 0}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333, 0}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487, 0}},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
     {46, 2079, 89890, 3894594, 0}},
};

TEST(Perft, PublishedCounts) {
  init_tables_once();
  static board_t board;
  for (const PerftCase& c : perft_cases) {
    board_from_fen(&board, c.fen);
    // The board is loaded once for all depths, so perft has to leave it as it found it; a move not
    // taken back would spoil the next depth.
    for (int depth = 1; depth <= 5; depth++) {
      if (c.counts[depth - 1] == 0) continue;
      EXPECT_EQ(perft(&board, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
    }
  }
}

// Chess960 positions, counted by Chess960 rules; the figures agree with
// Stockfish's and python-chess's counts (bench/chess960_perft.py checks
// deeper ones against both).
const PerftCase chess960_cases[] = {
    {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
     {20, 400, 9006, 201143, 4975808}},  // start 0
    {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFca - 0 1",
     {20, 400, 9014, 202136, 5023155}},  // double form
    {"br2knrb/1qpp2p1/p1n1p2p/1pQ2p2/8/PP4P1/1NPPPP1P/BR2KNR1 w GBgb - 0 8",
     {39, 973, 37260, 993278, 0}},
    {"nnrkq2r/1pp1p1bp/3p4/3b1p2/2P3p1/N4P1Q/PP1PPBPP/N1RK1B1R b HChc - 4 7",
     {43, 1576, 64327, 2313410, 0}},
    // Enemy rooks and queens behind both castling rooks.
    {"Qr1k2rR/8/8/8/8/8/8/qR1K2Rr w GBgb - 0 1", {33, 995, 34246, 1162825, 42173377}},
    // King and rook on each other's squares, a rook crossing the king.
    {"rkr4R/8/8/8/8/8/8/R4KR1 w GAca - 0 1", {36, 483, 14925, 290545, 9215258}},
};

TEST(Perft, Chess960Counts) {
  init_tables_once();
  static board_t board;
  for (const PerftCase& c : chess960_cases) {
    // true has the castling field read by Chess960 rules, where letters such as HFhf name the
    // files of the castling rooks.
    board_from_fen(&board, c.fen, true);
    for (int depth = 1; depth <= 5; depth++) {
      if (c.counts[depth - 1] == 0) continue;
      EXPECT_EQ(perft(&board, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
    }
  }
}

// Leaves the raw wait status in *status: 0 means a normal exit with 0, and another value needs
// WIFEXITED and WEXITSTATUS before it is compared with an exit code.
std::string run(const std::string& arguments, int* status) {
  std::string output;
  FILE* pipe = popen((std::string(VESK_BINARY) + " perft " + arguments + " 2>&1").c_str(), "r");
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  *status = pclose(pipe);
  return output;
}

TEST(Perft, CommandPrintsTheDivideFormat) {
  int status = 0;
  std::string output = run("3", &status);
  EXPECT_EQ(status, 0);
  // At depth 3 the number after each first move counts the two-move continuations behind it, and
  // these numbers add up to the total of 8902.
  EXPECT_EQ(output.rfind("b1a3: 400\nb1c3: 440\n", 0), 0u) << output;
  EXPECT_NE(output.find("\ne2e4: 600\n"), std::string::npos) << output;
  EXPECT_NE(output.find("h2h4: 420\n\nNodes searched: 8902\nTime: "), std::string::npos) << output;
  EXPECT_NE(output.find("\nSpeed: "), std::string::npos) << output;

  // The FEN may come as separate words or as one.
  output = run("2 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(output.find("Nodes searched: 191\n"), std::string::npos) << output;
  output = run("1 '4k3/8/8/8/8/8/8/4K3 b - - 0 1'", &status);
  EXPECT_NE(output.find("e8d7: 1\ne8e7: 1\ne8f7: 1\ne8d8: 1\ne8f8: 1\n\nNodes searched: 5\n"),
            std::string::npos)
      << output;
}

// --chess960 reads the castling field by Chess960 rules and writes castling
// as the king taking its rook; without it the same field is a bad FEN.
TEST(Perft, CommandCountsByChess960Rules) {
  int status = 0;
  std::string output = run("--chess960 2 '4k3/8/8/8/8/8/8/6KR w H - 0 1'", &status);
  EXPECT_EQ(status, 0);
  // With the king already on g1, castling only brings the rook from h1 to f1. That bars f7 and f8
  // to the black king and leaves d7, d8 and e7: 3 replies.
  EXPECT_NE(output.find("\ng1h1: 3\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Nodes searched: 53\n"), std::string::npos) << output;
  output = run("--chess960 3", &status);
  EXPECT_NE(output.find("Nodes searched: 8902\n"), std::string::npos) << output;
  output = run("2 '4k3/8/8/8/8/8/8/6KR w H - 0 1'", &status);
  // pos counts from 0 within the FEN: 22 is the H, after 19 characters of board, a space, the w
  // and another space.
  EXPECT_NE(output.find("board_from_fen(): bad FEN (pos=22)"), std::string::npos) << output;
  output = run("--chess960", &status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << output;
}

TEST(Perft, CommandRejectsABadDepth) {
  for (const char* arguments : {"", "0", "x", "3x", "65", "-2"}) {
    int status = 0;
    std::string output = run(arguments, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << arguments;
    EXPECT_NE(output.find("usage: vesk perft [--chess960] DEPTH [FEN]"), std::string::npos)
        << arguments;
  }
  int status = 0;
  std::string output = run("1 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1'", &status);
  // A bad FEN is held only to a nonzero status here, while a bad depth must give exactly 2.
  EXPECT_NE(status, 0);
  EXPECT_NE(output.find("board_from_fen(): bad FEN (pos=42)"), std::string::npos) << output;
}

}  // namespace
