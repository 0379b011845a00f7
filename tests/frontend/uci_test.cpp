// The engine as a chess interface sees it: the built binary driven through
// its standard input, with its output, error text and exit status checked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct EngineRun {
  std::string out;  // standard output after the start-up lines
  std::string err;
  int status;
};

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs the engine on the given input. The three banner lines and the
// bitbase line of start-up are checked and cut off.
EngineRun run_engine(const std::string& input) {
  char dir[] = "/tmp/vesk_uci_XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  std::string base = dir;
  std::ofstream(base + "/in", std::ios::binary) << input;
  std::string command = std::string("cd ") + base + " && '" VESK_BINARY "' < in > out 2> err";
  int raw = system(command.c_str());
  EngineRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::string out = read_file(base + "/out");
  run.err = read_file(base + "/err");
  for (const char* name : {"/in", "/out", "/err"}) unlink((base + name).c_str());
  rmdir(dir);

  size_t at = 0;
  for (int line = 0; line < 3; line++) {
    size_t end = out.find('\n', at);
    EXPECT_NE(end, std::string::npos) << "banner line " << line;
    if (end == std::string::npos) return run;
    at = end + 1;
  }
  const std::string egbb = "EgbbProbe not Loaded!\n";
  EXPECT_EQ(out.compare(at, egbb.size(), egbb), 0) << "no bitbase library is installed here";
  run.out = out.substr(at + egbb.size());
  return run;
}

const char* const uci_answer_head = "id name Vesk 1.0\nid author the Vesk developers\n";

// The listing as an interface receives it; {MultiPV} and {BookFile} are the
// current values.
std::string option_listing(const std::string& multipv, const std::string& book_file) {
  return "option name Hash type spin default 16 min 4 max 65536\n"
         "option name Search Time type spin default 0 min 0 max 3600\n"
         "option name Search Depth type spin default 0 min 0 max 20\n"
         "option name Ponder type check default false\n"
         "option name OwnBook type check default true\n"
         "option name BookFile type string default " +
         book_file +
         "\n"
         "option name Bitbases Path type string default c:/egbb/\n"
         "option name Bitbases Cache Size type spin default 16 min 16 max 1024\n"
         "option name MultiPV type spin default " +
         multipv +
         " min 1 max 10\n"
         "option name NullMove Pruning type combo default Always var Always var Fail High var Never\n"
         "option name NullMove Reduction type spin default 3 min 1 max 6\n"
         "option name Verification Search type combo default Always var Always var Endgame var Never\n"
         "option name Verification Reduction type spin default 5 min 1 max 6\n"
         "option name History Pruning type check default true\n"
         "option name History Threshold type spin default 70 min 0 max 100\n"
         "option name Futility Pruning type check default true\n"
         "option name Futility Margin type spin default 55 min 0 max 500\n"
         "option name Delta Pruning type check default true\n"
         "option name Delta Margin type spin default 70 min 0 max 500\n"
         "option name Quiescence Check Plies type spin default 1 min 0 max 4\n"
         "option name Material type spin default 100 min 0 max 400\n"
         "option name Piece Activity type spin default 100 min 0 max 400\n"
         "option name Piece Square Activity type spin default 100 min 0 max 400\n"
         "option name King Safety type spin default 100 min 0 max 400\n"
         "option name Pawn Structure type spin default 100 min 0 max 400\n"
         "option name Passed Pawns type spin default 100 min 0 max 400\n"
         "option name General Stoichiometry type check default false\n"
         "option name Special Stoichiometry type check default true\n"
         "option name Opening Exchange Bonus type spin default 30 min 0 max 100\n"
         "option name Endgame Exchange Bonus type spin default 30 min 0 max 100\n"
         "option name Vesk Lazy Eval type check default true\n"
         "option name Vesk Lazy Eval Margin type spin default 200 min 0 max 900\n"
         "option name Vesk King Safety type check default true\n"
         "option name Vesk Extended History Pruning type check default false\n"
         "option name Number of Threads type spin default 2 min 1 max 256\n"
         // The rows for today's interfaces come after the original ones.
         "option name Move Overhead type spin default 0 min 0 max 5000\n"
         "option name Clear Hash type button\n"
         "option name SyzygyPath type string default <empty>\n"
         "option name UCI_Chess960 type check default false\n"
         "option name UCI_LimitStrength type check default false\n"
         "option name UCI_Elo type spin default 1700 min 1350 max 2200\n"
         "option name UCI_ShowWDL type check default false\n";
}

TEST(Uci, HandshakeAnswersExactly) {
  EngineRun run = run_engine("uci\nisready\nquit\n");
  EXPECT_EQ(run.out, uci_answer_head + option_listing("1", "performance.bin") + "uciok\nreadyok\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(Uci, ListingShowsValuesAfterSetoption) {
  EngineRun run = run_engine(
      "setoption name multipv value 3\n"
      "setoption name BookFile value my book.bin\n"
      "setoption name Vesk History Threshold value 10\n"
      "uci\n");
  EXPECT_EQ(run.out, uci_answer_head + option_listing("3", "my book.bin") + "uciok\n");
  EXPECT_EQ(run.status, 0);
}

TEST(Uci, EndOfInputEndsSilently) {
  struct Case {
    const char* input;
    const char* out;
  };
  const Case cases[] = {
      {"", ""},
      {"isready\n", "readyok\n"},
      {"isready", "readyok\n"},  // a last line without its newline still counts
  };
  for (const Case& c : cases) {
    EngineRun run = run_engine(c.input);
    EXPECT_EQ(run.out, c.out) << c.input;
    EXPECT_EQ(run.err, "") << c.input;
    EXPECT_EQ(run.status, 0) << c.input;
  }
}

TEST(Uci, UnknownAndMisspelledLinesAreIgnored) {
  EngineRun run = run_engine(
      "isready \n"  // whole-line commands take no trailing blank
      " isready\n"
      "ISREADY\n"
      "uci \n"
      "go\n"  // "go" needs its blank
      "position\n"
      "setoption\n"
      "hello world\n"
      "\n"
      "debug on\n"
      "stop\n"  // idle: nothing to stop
      "ponderhit\n"
      "ucinewgame\n"  // before the first isready: nothing to clear
      "setoption name No Such Option value 3\n"
      "setoption name Hash\n"
      "isready\n"
      "quit\n"
      "isready\n");  // never read
  EXPECT_EQ(run.out, "readyok\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(Uci, OverlongLinesArriveInPieces) {
  // The line buffer takes 65535 characters; the rest of a longer line is read
  // as the next line, so a command right after 65535 characters is seen and
  // one after 65534 is not.
  EngineRun run = run_engine(std::string(200000, 'y') + "\n" + std::string(65535, 'x') +
                             "isready\n" + std::string(65534, 'x') + "isready\nquit\n");
  EXPECT_EQ(run.out, "readyok\n");
  EXPECT_EQ(run.status, 0);
}

TEST(Uci, BitbaseOptionsReloadTheLibrary) {
  // No library is installed at these places, so every reload reports it;
  // a cache size far beyond the range must not overflow the byte count.
  EngineRun run = run_engine(
      "setoption name Bitbases Path value /nonexistent/\n"
      "setoption name bitbases cache size value 4096\n"
      "setoption name Bitbases Cache Size value -5\n"
      "setoption name Hash value 8\n"
      "isready\n");
  EXPECT_EQ(run.out,
            "EgbbProbe not Loaded!\nEgbbProbe not Loaded!\nEgbbProbe not Loaded!\nreadyok\n");
  EXPECT_EQ(run.status, 0);
}

// A notice that answers no command stands alone before "uci"; after it the
// interface expects protocol lines, so it comes as "info string". Emptying
// "SyzygyPath" unloads the tables without a word: nothing failed.
TEST(Uci, NoticesAfterUciAreInfoStrings) {
  EngineRun run = run_engine(
      "setoption name Bitbases Path value /nonexistent/\n"
      "uci\n"
      "setoption name Bitbases Path value /nonexistent/\n"
      "setoption name SyzygyPath value /nonexistent\n"
      "setoption name SyzygyPath value <empty>\n"
      "setoption name SyzygyPath value \n"
      "isready\n");
  std::string listing = option_listing("1", "performance.bin");
  const std::string path = "default c:/egbb/";
  listing.replace(listing.find(path), path.size(), "default /nonexistent/");
  EXPECT_EQ(run.out, "EgbbProbe not Loaded!\n" + std::string(uci_answer_head) + listing +
                         "uciok\n"
                         "info string EgbbProbe not Loaded!\n"
                         "info string EgbbProbe not Loaded!\n"
                         "readyok\n");
  EXPECT_EQ(run.status, 0);
}

// Drops the search's "info" lines, which depend on timing.
std::string without_info(const std::string& out) {
  std::string kept;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("info ", 0) != 0) kept += line + "\n";
  }
  return kept;
}

TEST(Uci, DelayedBestMoveHoldsTheCommandsBack) {
  // Black is stalemated, so the infinite search ends at once and its best
  // move waits. Until "stop", the position, go and setoption lines are
  // ignored; after it, the next go searches the stalemate again.
  EngineRun run = run_engine(
      "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\n"
      "go infinite\n"
      "isready\n"
      "position startpos\n"
      "go depth 1\n"
      "setoption name MultiPV value 4\n"
      "stop\n"
      "stop\n"
      "ponderhit\n"
      "go depth 1\n"
      "uci\n");
  EXPECT_EQ(without_info(run.out), "readyok\nbestmove 0000\nbestmove 0000\n" +
                                       std::string(uci_answer_head) +
                                       option_listing("1", "performance.bin") + "uciok\n");
  EXPECT_EQ(run.status, 0);
}

// A script's way to ask for one move: the commands, then the end of input
// (here the input is a file, so the end comes at the first read after the
// go line, while the search runs). A search with a limit runs to it and
// answers; one without (infinite, ponder) is stopped and answers; so does a
// best move held back for stop; the engine then ends with status 0. Before,
// the end of input met at the search's first input check ended the engine
// without a best move.
TEST(Uci, EndOfInputDuringASearchGetsItsBestMove) {
  const char* const go_lines[] = {
      "go depth 10",
      "go mate 4",
      "go nodes 300000",
      "go movetime 300",
      "go wtime 4000 btime 4000",
      "go infinite",
      "go ponder wtime 4000 btime 4000",
  };
  for (const char* go : go_lines) {
    for (const char* threads : {"1", "2"}) {
      std::string input = std::string("setoption name Number of Threads value ") + threads +
                          "\nposition startpos\n" + go + "\n";
      EngineRun run = run_engine(input);
      SCOPED_TRACE(input);
      std::string out = without_info(run.out);
      EXPECT_EQ(out.rfind("bestmove ", 0), 0u) << out;
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.status, 0);
    }
  }
  // Black is stalemated: the infinite search ends at once and its best move
  // waits for a stop that never comes.
  EngineRun run = run_engine("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\ngo infinite\n");
  EXPECT_EQ(without_info(run.out), "bestmove 0000\n");
  EXPECT_EQ(run.status, 0);
}

// With UCI_Chess960 on, positions are read by Chess960 rules and castling is
// read and written as the king taking its own rook: in the moves of a
// position, in searchmoves, in the principal variation and in bestmove.
TEST(Uci, Chess960CastlingIsTheKingTakingItsRook) {
  EngineRun run = run_engine(
      "setoption name UCI_Chess960 value true\n"
      "position fen 1r2k2r/pppppppp/8/8/8/8/PPPPPPPP/1R2K2R w HBhb - 0 1 moves e1g1\n"
      "go depth 2 searchmoves e1g1 e1b1\n"
      "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5\n"
      "go depth 1 searchmoves e1g1 e1h1\n"
      "setoption name UCI_Chess960 value false\n"
      "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5\n"
      "go depth 1 searchmoves e1h1 e1g1\n");
  // e1g1 is no castling by these rules, so the first position's moves stop
  // before it, and of its search moves only the king taking its b1 rook is
  // legal.
  // A depth-1 search has no ponder move to give: the move may end the line.
  auto has_bestmove = [&run](const std::string& move) {
    return run.out.find("bestmove " + move + " ") != std::string::npos ||
           run.out.find("bestmove " + move + "\n") != std::string::npos;
  };
  EXPECT_NE(run.out.find(" pv e1b1"), std::string::npos) << run.out;
  EXPECT_TRUE(has_bestmove("e1b1")) << run.out;
  EXPECT_TRUE(has_bestmove("e1h1")) << run.out;
  EXPECT_TRUE(has_bestmove("e1g1")) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(Uci, MalformedFenIsFatal) {
  EngineRun run = run_engine(
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1\nisready\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "board_from_fen(): bad FEN (pos=42)\n");
  EXPECT_EQ(run.status, 1);
}

TEST(Uci, PositionCommandsAnswerNothing) {
  EngineRun run = run_engine(
      "position startpos moves e2e4 e7e5 g1f3\n"
      "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4 zzzz e8d7\n"
      "position startpos moves e2e4 e2e4 e2e4\n"
      "ucinewgame\n"
      "isready\n");
  EXPECT_EQ(run.out, "readyok\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(Uci, GoKeywordWithoutArgumentIsFatal) {
  EngineRun run = run_engine("go depth\nisready\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "parse_go(): missing argument\n");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
