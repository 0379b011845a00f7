// "vesk analyse" as a user runs it: every game of a file annotated and read
// back, the faulty files of the tests' fixtures (messages, the good games
// written, the exit status), the same output for any number of worker
// processes, --games, standard input, graphs, an output that would destroy
// its input, and Ctrl-C. Searches are limited by depth, never by time.
#include "frontend/analyse.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "eval/value.h"
#include "frontend/option.h"
#include "knowledge/egbb_setup.h"
#include "pgn_fixtures.h"

namespace {

struct AnalyseRun {
  std::string out;
  std::string err;
  int status;
};

std::string read_fd(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  return text;
}

// Runs the engine with the arguments, standard input from `input` (a path,
// or none), standard error to a file.
AnalyseRun run_analyse(const std::vector<std::string>& arguments,
                       const std::string& input = "/dev/null") {
  std::string err_path = testing::TempDir() + "analyse_err_" + std::to_string(getpid()) + ".txt";
  int out_pipe[2];
  if (pipe(out_pipe) != 0) return {"", "", -1};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], STDOUT_FILENO);
    close(out_pipe[0]);
    int in = open(input.c_str(), O_RDONLY);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0) _exit(99);
    dup2(in, STDIN_FILENO);
    dup2(err, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(VESK_BINARY), const_cast<char*>("analyse")};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(VESK_BINARY, argv.data());
    _exit(98);
  }
  close(out_pipe[1]);
  AnalyseRun run{read_fd(out_pipe[0]), "", -1};
  close(out_pipe[0]);
  int raw = 0;
  waitpid(pid, &raw, 0);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.err = file_text(err_path);
  std::remove(err_path.c_str());
  return run;
}

std::string temp_file(const std::string& name, const std::string& text) {
  std::string path = testing::TempDir() + name;
  FILE* file = fopen(path.c_str(), "wb");
  fwrite(text.data(), 1, text.size(), file);
  fclose(file);
  return path;
}

int lines_of(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// Every move of every game carries a score first; the moves are those of
// the input.
void expect_annotated(const std::vector<pgn_game>& annotated, const std::vector<pgn_game>& input) {
  ASSERT_EQ(annotated.size(), input.size());
  for (size_t g = 0; g < input.size(); g++) {
    EXPECT_TRUE(annotated[g].faults.empty()) << "game " << g + 1;
    EXPECT_EQ(pgn_tag_value(&annotated[g], "Annotator"), "Vesk 1.0");
    const std::vector<pgn_move>& moves = annotated[g].main.moves;
    ASSERT_EQ(moves.size(), input[g].main.moves.size()) << "game " << g + 1;
    for (size_t i = 0; i < moves.size(); i++) {
      EXPECT_EQ(moves[i].move, input[g].main.moves[i].move) << "game " << g + 1 << " move " << i;
      ASSERT_FALSE(moves[i].comments.empty());
      EXPECT_EQ(moves[i].comments[0].rfind("[%eval ", 0), 0u) << moves[i].comments[0];
    }
    EXPECT_EQ(annotated[g].main.comments.size(), input[g].main.comments.size() + 2)
        << "game " << g + 1;
  }
}

TEST(Analyse, EveryGameIsAnnotatedAndItsTextKept) {
  std::string path = pgn_fixture_dir + "awkward.pgn";
  AnalyseRun run = run_analyse({"--depth", "2", path});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<pgn_game> input = read_games(file_text(path));
  std::vector<pgn_game> annotated = read_games(run.out);
  expect_annotated(annotated, input);
  // The input's own comments, NAGs and variations stay.
  const pgn_move& h5 = annotated.at(0).main.moves.at(37);
  EXPECT_GE(h5.variations.size(), 2u);
  EXPECT_EQ(pgn_tag_value(&annotated[0], "ECO"), "C92");
  EXPECT_EQ(annotated[0].main.moves.at(9).nags.at(0), 1);
  // One line per game on standard error, which is not a terminal here.
  EXPECT_EQ(lines_of(run.err), 6) << run.err;
  EXPECT_NE(run.err.find("vesk analyse: game 3 (Pawn, P. - Pawn, Q.): 13 positions in "),
            std::string::npos)
      << run.err;
  // Chess960 games castle by their rules, in the moves read and written.
  path = pgn_fixture_dir + "chess960.pgn";
  run = run_analyse({"--depth", "2", path});
  EXPECT_EQ(run.status, 0) << run.err;
  expect_annotated(read_games(run.out), read_games(file_text(path)));
}

// A position that has stood on the board once before is no draw when it
// comes back, a third time is: the scores after the moves say so.
TEST(Analyse, RepetitionsCountAsTheRulesCountThem) {
  // After 3. Qd2 Black could bring back the position after 1... Kf7 (a
  // second time); after 4. Qd1 the start position (a third time).
  std::string path = temp_file("repetition.pgn",
                               "[FEN \"4k3/8/8/8/8/8/8/3QK3 w - - 0 1\"]\n\n"
                               "1. Qd2 Kf7 2. Qd1 Ke8 3. Qd2 Kf7 4. Qd1 *\n");
  AnalyseRun run = run_analyse({"--depth", "6", path});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<pgn_game> games = read_games(run.out);
  ASSERT_EQ(games.size(), 1u);
  const std::vector<pgn_move>& moves = games[0].main.moves;
  ASSERT_EQ(moves.size(), 7u);
  for (size_t i = 0; i < 6; i++) {
    const std::string& eval = moves[i].comments.at(0);
    EXPECT_TRUE(eval.rfind("[%eval #", 0) == 0 || atof(eval.c_str() + 7) > 5.0)
        << i << ": " << eval;
  }
  EXPECT_EQ(moves[6].comments.at(0), "[%eval 0.00]");
}

struct BadFile {
  const char* name;
  std::string path;
  // What standard error must say, and the games written with their moves.
  std::vector<std::string> messages;
  std::vector<size_t> moves;
};

TEST(Analyse, FaultyFilesAreReportedAndTheirGoodGamesWritten) {
  const std::string game = "[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 *\n\n";
  const char png[] = "\x89PNG\r\n\x1A\n\x00\x00\x00\rIHDR\xFF\xFE";  // zeros inside
  const std::string binary(png, sizeof png - 1);
  std::string line;
  while (line.size() < (10u << 20)) line += "[White \"One\"] [Black \"Line\"] 1. d4 d5 2. c4 e6 * ";
  const std::vector<BadFile> cases = {
      {"an illegal move in game 2 of 3",
       pgn_fixture_dir + "illegal_in_game2.pgn",
       {"vesk analyse: game 2 (Kasparov, Garry - Karpov, Anatoly), line 15: move 14... \"Nf3\" is illegal in the "
        "position\n"},
       {8, 27, 4}},
      {"an unterminated comment",
       pgn_fixture_dir + "unterminated_comment.pgn",
       {"vesk analyse: game 2 (C - D), line 13: a comment opened here is not closed\n"},
       {7, 3, 4}},
      {"a tag without its closing bracket",
       pgn_fixture_dir + "tag_without_bracket.pgn",
       {"vesk analyse: game 1 (Fischer, Robert - Spassky, Boris), line 2: tag White has no closing bracket\n",
        "vesk analyse: game 2 (Petrosian, Tigran - Spassky, Boris), line 9: tag White has no closing quote\n"},
       {4, 2}},
      {"a ten-megabyte word",
       temp_file("long_word.pgn", game + "1. e4 " + std::string(10u << 20, 'e') + " *\n\n" + game),
       {"vesk analyse: game 2 (? - ?), line 7: move 1... \"eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee...\" cannot be "
        "read\n"},
       {3, 1, 3}},
      {"binary bytes",
       temp_file("binary.pgn", game + binary + "\n" + game),
       {"vesk analyse: game 2 (? - ?), line 7: an unreadable character \"\\x89\" among the moves\n"},
       {3, 3}},
      {"an empty file", temp_file("empty.pgn", ""), {"vesk analyse: no game in "}, {}},
  };
  for (const BadFile& c : cases) {
    AnalyseRun run = run_analyse({"--depth", "1", c.path});
    EXPECT_EQ(run.status, 1) << c.name << "\n" << run.err;
    for (const std::string& message : c.messages)
      EXPECT_NE(run.err.find(message), std::string::npos) << c.name << "\n" << run.err;
    std::vector<pgn_game> written = read_games(run.out);
    ASSERT_EQ(written.size(), c.moves.size()) << c.name << "\n" << run.out.substr(0, 2000);
    for (size_t g = 0; g < written.size(); g++) {
      EXPECT_TRUE(written[g].faults.empty()) << c.name << ", game " << g + 1;
      EXPECT_EQ(written[g].main.moves.size(), c.moves[g]) << c.name << ", game " << g + 1;
    }
  }

  // A whole database on one line of ten megabytes is no fault at all.
  AnalyseRun run =
      run_analyse({"--depth", "1", "--games", "1000-1002", temp_file("one_line.pgn", line)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_games(run.out).size(), 3u);
}

// With a depth limit each position's verdict depends on nothing but the
// position, so the workers' share of the positions changes nothing.
TEST(Analyse, AnyNumberOfWorkersWritesTheSameText) {
  std::string path = pgn_fixture_dir + "awkward.pgn";
  AnalyseRun one = run_analyse({"--depth", "4", path});
  AnalyseRun three = run_analyse({"--depth", "4", "--threads", "3", "--hash", "4", path});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(three.status, 0);
  EXPECT_GT(one.out.size(), 1000u);
  EXPECT_EQ(one.out, three.out);
}

TEST(Analyse, GamesRangeFromStandardInputToAFile) {
  std::string out = testing::TempDir() + "range_out.pgn";
  AnalyseRun run = run_analyse({"--depth", "1", "--games", "2-3", "--out", out, "-"},
                               pgn_fixture_dir + "awkward.pgn");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  std::vector<pgn_game> written = read_games(file_text(out));
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(pgn_tag_value(&written[0], "Event"), "Three queens");
  EXPECT_EQ(pgn_tag_value(&written[1], "Event"), "Promotions");
  EXPECT_EQ(read_games(
                run_analyse({"--depth", "1", "--games", "5-", pgn_fixture_dir + "awkward.pgn"}).out)
                .size(),
            2u);

  run = run_analyse({"--depth", "1", "--games", "7", pgn_fixture_dir + "awkward.pgn"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no game in " + pgn_fixture_dir + "awkward.pgn within --games"),
            std::string::npos);
}

TEST(Analyse, OneGraphPerGame) {
  std::string dir = testing::TempDir() + "analyse_graphs/deeper";
  std::filesystem::remove_all(dir);
  AnalyseRun run =
      run_analyse({"--depth", "1", "--svg", dir, pgn_fixture_dir + "illegal_in_game2.pgn"});
  EXPECT_EQ(run.status, 1);
  for (const char* name :
       {"001-Steinitz_Wilhelm-Lasker_Emanuel.svg", "002-Kasparov_Garry-Karpov_Anatoly.svg",
        "003-Anand_Viswanathan-Carlsen_Magnus.svg"}) {
    std::string svg = file_text(dir + "/" + name);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u) << name;
    EXPECT_NE(svg.find("</svg>"), std::string::npos) << name;
  }
  std::filesystem::remove_all(testing::TempDir() + "analyse_graphs");
}

TEST(Analyse, AnOutputThatIsTheInputIsRefused) {
  std::string text = file_text(pgn_fixture_dir + "awkward.pgn");
  std::string path = temp_file("self.pgn", text);
  AnalyseRun run = run_analyse({"--depth", "1", "--out", path, path});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("is the input file"), std::string::npos) << run.err;
  EXPECT_EQ(file_text(path), text);
  EXPECT_EQ(run_analyse({"--depth", "1", testing::TempDir() + "no_such_file.pgn"}).status, 1);
}

// Ctrl-C once the first game is written: that game stays whole, the one in
// progress is dropped, the exit status says so. In process and with
// workers.
TEST(Analyse, InterruptKeepsTheGamesFinished) {
  std::string long_game = "[Event \"Long\"]\n\n";
  std::string moves =
      "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O "
      "9. h3 Nb8 10. d4 Nbd7 11. Nbd2 Bb7 12. Bc2 Re8 13. Nf1 Bf8 14. Ng3 g6 15. a4 c5 ";
  // Kings alone: searched to any depth at once.
  std::string short_game =
      "[Event \"Short\"]\n[FEN \"8/8/8/4k3/8/8/8/4K3 w - - 0 1\"]\n\n1. Kd2 Kd5 *\n\n";
  std::string path = temp_file("interrupt.pgn", short_game + long_game + moves + "*\n");
  for (const char* threads : {"1", "2"}) {
    int out_pipe[2], err_pipe[2];
    ASSERT_EQ(pipe(out_pipe), 0);
    ASSERT_EQ(pipe(err_pipe), 0);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(out_pipe[1], STDOUT_FILENO);
      dup2(err_pipe[1], STDERR_FILENO);
      close(out_pipe[0]);
      close(err_pipe[0]);
      execl(VESK_BINARY, VESK_BINARY, "analyse", "--depth", "12", "--threads", threads,
            path.c_str(), static_cast<char*>(nullptr));
      _exit(98);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    // Standard error says when the first game is done.
    std::string err;
    char c;
    while (err.find("game 1 (") == std::string::npos || err.back() != '\n') {
      ASSERT_EQ(read(err_pipe[0], &c, 1), 1) << err;
      err += c;
    }
    kill(pid, SIGINT);
    std::string out = read_fd(out_pipe[0]);
    err += read_fd(err_pipe[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    close(out_pipe[0]);
    close(err_pipe[0]);
    ASSERT_TRUE(WIFEXITED(raw)) << threads;
    EXPECT_EQ(WEXITSTATUS(raw), analyse_interrupted_status) << threads << "\n" << err;
    std::vector<pgn_game> written = read_games(out);
    ASSERT_EQ(written.size(), 1u) << threads;
    EXPECT_EQ(pgn_tag_value(&written[0], "Event"), "Short");
    EXPECT_EQ(written[0].main.moves.size(), 2u);
    EXPECT_NE(err.find("vesk analyse: interrupted; not finished: game 2\n"), std::string::npos)
        << err;
  }
}

// A worker that dies costs the game whose positions it held, and only that
// game: the others are written, the exit status is 1.
TEST(Analyse, AWorkerThatDiesCostsItsGame) {
  std::string moves =
      "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O ";
  std::string kings = "[FEN \"8/8/8/4k3/8/8/8/4K3 w - - 0 1\"]\n\n1. Kd2 Kd5 *\n\n";
  std::string path =
      temp_file("worker.pgn", "[Event \"Short\"]\n" + kings + "[Event \"Long\"]\n\n" + moves +
                                  "*\n\n[Event \"Last\"]\n" + kings);
  int err_pipe[2];
  ASSERT_EQ(pipe(err_pipe), 0);
  std::string out_path = testing::TempDir() + "worker_out.pgn";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(err_pipe[1], STDERR_FILENO);
    close(err_pipe[0]);
    execl(VESK_BINARY, VESK_BINARY, "analyse", "--depth", "12", "--threads", "2", "--out",
          out_path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(98);
  }
  close(err_pipe[1]);
  std::string err;
  char c;
  while (err.find("game 1 (") == std::string::npos || err.back() != '\n') {
    ASSERT_EQ(read(err_pipe[0], &c, 1), 1) << err;
    err += c;
  }
  // Both workers are busy with the long game now; one of them is killed.
  std::string children =
      file_text("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t worker = static_cast<pid_t>(atoi(children.c_str()));
  ASSERT_GT(worker, 0) << children;
  kill(worker, SIGKILL);
  err += read_fd(err_pipe[0]);
  int raw = 0;
  waitpid(pid, &raw, 0);
  close(err_pipe[0]);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1) << err;
  EXPECT_NE(err.find("vesk analyse: game 2 (? - ?): the worker searching its positions "),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(" was killed by signal 9\n"), std::string::npos) << err;
  std::vector<pgn_game> written = read_games(file_text(out_path));
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(pgn_tag_value(&written[0], "Event"), "Short");
  EXPECT_EQ(pgn_tag_value(&written[1], "Event"), "Last");
}

// --tables loads the endgame tables as "Bitbases Path" does: king and queen
// against king is then a known win from the first move; a directory without
// tables is refused before anything is searched.
TEST(Analyse, EndgameTables) {
  std::string path =
      temp_file("kqk.pgn", "[FEN \"8/8/8/4k3/8/8/8/3QK3 w - - 0 1\"]\n\n1. Qd2 Kf5 *\n");
  AnalyseRun refused =
      run_analyse({"--depth", "2", "--tables", testing::TempDir() + "no_tables_here", path});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("vesk analyse: no endgame tables could be loaded from "),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.out, "");

  if (!egbb_library_built()) GTEST_SKIP() << "bitbase library not built";
  if (!syzygy_files_present()) GTEST_SKIP() << "no Syzygy files in " << syzygy_dir();
  AnalyseRun run = run_analyse({"--depth", "2", "--tables", syzygy_dir(), path});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<pgn_game> games = read_games(run.out);
  ASSERT_EQ(games.size(), 1u);
  for (const pgn_move& played : games[0].main.moves) {
    const std::string& eval = played.comments.at(0);
    EXPECT_GT(atof(eval.c_str() + 7) * 100, value_win_bound)
        << eval;  // a known win, not a search's guess
  }
}

TEST(AnalyseArguments, EachOptionAndItsDefault) {
  init_tables_once();
  auto parse = [](std::vector<const char*> words, analyse_settings* settings) {
    return analyse_parse_arguments(static_cast<int>(words.size()), const_cast<char**>(words.data()),
                                   settings);
  };
  analyse_settings settings;
  ASSERT_TRUE(parse({"games.pgn"}, &settings));
  EXPECT_EQ(settings.input, "games.pgn");
  EXPECT_EQ(settings.move_time, 0);
  EXPECT_EQ(settings.depth, 0);
  EXPECT_EQ(settings.threads, 1);
  EXPECT_EQ(settings.first_game, 1);
  EXPECT_EQ(settings.last_game, INT_MAX);
  ASSERT_TRUE(parse({"--movetime", "150", "--depth", "9", "--threads", "4", "--hash", "64", "--out",
                     "o.pgn", "--svg", "graphs", "--games", "3-5", "--tables", "/tb", "-"},
                    &settings));
  EXPECT_EQ(settings.move_time, 150);
  EXPECT_EQ(settings.depth, 9);
  EXPECT_EQ(settings.threads, 4);
  EXPECT_EQ(settings.hash, 64);
  EXPECT_EQ(settings.out, "o.pgn");
  EXPECT_EQ(settings.svg_dir, "graphs");
  EXPECT_EQ(settings.first_game, 3);
  EXPECT_EQ(settings.last_game, 5);
  EXPECT_EQ(settings.tables, "/tb");
  EXPECT_EQ(settings.input, "-");
  ASSERT_TRUE(parse({"--games", "7", "x"}, &settings));
  EXPECT_EQ(settings.first_game, 7);
  EXPECT_EQ(settings.last_game, 7);
  ASSERT_TRUE(parse({"--games", "7-", "x"}, &settings));
  EXPECT_EQ(settings.last_game, INT_MAX);
  const std::string hash_above = std::to_string(option_find(option_hash)->max + 1);
  for (std::vector<const char*> bad :
       std::vector<std::vector<const char*>>{{},
                                             {"--depth", "3"},
                                             {"x", "y"},
                                             {"--svg", "", "x"},
                                             {"--games", "-3", "x"},
                                             {"--games", "3-x", "x"},
                                             {"--hash", hash_above.c_str(), "x"},
                                             {"--threads", "257", "x"},
                                             {"--movetime", "0", "x"},
                                             {"x", "--depth"}}) {
    EXPECT_FALSE(parse(bad, &settings)) << (bad.empty() ? "(none)" : bad[0]);
  }
}

}  // namespace
