// Game files: the reader on hand-made files with each awkward form real
// files hold (the moves checked against python-chess's reading of the same
// files), on Windows line ends with a byte-order mark, on faulty and hostile
// input (each fault reported, the good games kept); the writer's exact form;
// and thousands of random games with comments, NAGs and variations through
// the writer and back.
#include "frontend/pgn.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/list.h"
#include "board/move_do.h"
#include "board/move_legal.h"
#include "frontend/pgn_write.h"
#include "pgn_fixtures.h"

namespace {

// A board of standard chess: castling is written as the king's move.
const board_t* standard_board() {
  static const std::unique_ptr<board_t> board = [] {
    init_tables_once();
    auto made = std::make_unique<board_t>();
    board_from_fen(made.get(), start_fen);
    return made;
  }();
  return board.get();
}

// The move's UCI text as the board of its game writes it (castling by the
// Chess960 rules as the king taking its rook).
std::string uci(move_t move, const board_t* board = standard_board()) {
  char text[6];
  move_to_string(move, board, text, sizeof text);
  return text;
}

std::string moves_of(const pgn_line& line, const board_t* board = standard_board()) {
  std::string text;
  for (const pgn_move& played : line.moves) {
    if (!text.empty()) text += ' ';
    text += uci(played.move, board);
  }
  return text;
}

// A line with everything attached, in one text: "e2e4 $1 {c} (d2d4 ...)".
std::string picture(const pgn_line& line, const board_t* board = standard_board()) {
  std::string text;
  for (const std::string& comment : line.comments) text += "{" + folded(comment) + "} ";
  for (const pgn_move& played : line.moves) {
    text += uci(played.move, board);
    for (int nag : played.nags) text += " $" + std::to_string(nag);
    for (const std::string& comment : played.comments) text += " {" + folded(comment) + "}";
    for (const pgn_line& variation : played.variations) {
      text += " (" + picture(variation, board) + ")";
    }
    text += " ";
  }
  return text;
}

std::string faults_of(const pgn_game& game) {
  std::string text;
  for (const pgn_fault& fault : game.faults)
    text += "line " + std::to_string(fault.line) + ": " + fault.message + "\n";
  return text;
}

// The moves python-chess reads from tests/frontend/pgn/awkward.pgn.
const char* const awkward_moves[] = {
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 c6b8 d2d4 b8d7 "
    "b1d2 c8b7 b3c2 f8e8 d2f1 e7f8 f1g3 g7g6 a2a4 c7c5 d4d5 c5c4 c1g5 h7h6 g5e3 d7c5 d1d2 h6h5 e3g5 f8e7 "
    "a1a3 f6d7 g5h6 e7f6 e1e3 d8c7 g3f1 c5b3 c2b3 c4b3 a3b3",
    "b8c8 h4e1 c8b8 e4e3 b8c8 h1f1 c8b8",
    "a7a8q g2g1q e1d2 h2h1q c7c8n g1d1 d2c3 h1h3 c3b4 d1b1 b4a5 h3a3",
    "d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e1c1 e8c8 f2f3 f7f6",
    "c2c4 c7c5 b1c3",
    "",
};

TEST(PgnReader, ReadsEachAwkwardFormAsPythonChessDoes) {
  std::vector<pgn_game> games = read_games(file_text(pgn_fixture_dir + "awkward.pgn"));
  ASSERT_EQ(games.size(), 6u);
  const char* const results[] = {"1-0", "*", "0-1", "1/2-1/2", "", "*"};
  for (size_t i = 0; i < games.size(); i++) {
    EXPECT_EQ(games[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(faults_of(games[i]), "") << "game " << i + 1;
    EXPECT_TRUE(games[i].complete) << "game " << i + 1;
    EXPECT_EQ(moves_of(games[i].main), awkward_moves[i]) << "game " << i + 1;
    EXPECT_EQ(games[i].result, results[i]) << "game " << i + 1;
  }

  const pgn_game& first = games[0];
  EXPECT_EQ(pgn_tag_value(&first, "Event"), "Awkward \"forms\" \\ test");
  EXPECT_EQ(pgn_tag_value(&first, "ECO"), "C92");
  ASSERT_EQ(first.main.comments.size(), 1u);
  EXPECT_EQ(first.main.comments[0], "A comment before the first move,\nover two lines.");
  const std::vector<pgn_move>& moves = first.main.moves;
  EXPECT_EQ(moves[9].nags, std::vector<int>{1});   // Be7!
  EXPECT_EQ(moves[13].nags, std::vector<int>{1});  // d6 $1
  EXPECT_EQ(moves[27].nags, std::vector<int>{5});  // g6!?
  EXPECT_EQ(moves[31].nags, std::vector<int>{6});  // c4 ?!
  EXPECT_EQ(moves[46].nags, std::vector<int>{4});  // Nf1??
  EXPECT_EQ(moves[19].comments, std::vector<std::string>{"The knight returns."});
  EXPECT_EQ(moves[34].comments,
            std::vector<std::string>{"a comment to the end of the line { with a brace"});
  // 19... h5 (19... Kh7 20. Nh2 (20. Ra3) 20... Ng8 $2) (19... Nh7)
  ASSERT_EQ(moves[37].variations.size(), 2u);
  const pgn_line& kh7 = moves[37].variations[0];
  EXPECT_EQ(moves_of(kh7), "g8h7 f3h2 f6g8");
  EXPECT_EQ(moves_of(kh7.moves[1].variations.at(0)), "a1a3");
  EXPECT_EQ(kh7.moves[2].nags, std::vector<int>{2});
  EXPECT_EQ(moves_of(moves[37].variations[1]), "f6h7");

  EXPECT_EQ(games[1].start_fen, "1k6/8/8/8/4Q2Q/8/K7/7Q b - - 0 23");
  EXPECT_EQ(games[1].start_move_number, 23);
  EXPECT_EQ(games[1].start_side, black);
  EXPECT_EQ(games[2].start_move_number, 40);  // a FEN tag without SetUp
}

// Chess960 games, with the variant named as GUIs and Cute Chess name it and
// the castling field in each of its forms; the moves as python-chess reads
// them (castling as the king taking its rook), and back through the writer.
TEST(PgnReader, Chess960GamesCastleByTheirRules) {
  const char* const moves[] = {
      "d2d4 d7d5 c1f4 c8f5 e2e3 e7e6 d1e2 d8e7 b1a1 b8a8 e1d3 e8d6",  // the king goes right
      "g2g3 g7g6 f1g1 f8g8 h2h4 h7h5",                                // king and rook swap
      "e2e3 e7e6 d1e2 d8e7 c1b1 c8b8 a2a3",                           // only the rook moves
  };
  std::vector<pgn_game> games = read_games(file_text(pgn_fixture_dir + "chess960.pgn"));
  ASSERT_EQ(games.size(), 3u);
  for (size_t i = 0; i < games.size(); i++) {
    EXPECT_EQ(faults_of(games[i]), "") << i;
    EXPECT_TRUE(games[i].chess960) << i;
    auto board = std::make_unique<board_t>();
    std::string message;
    ASSERT_TRUE(pgn_start_board(&games[i], board.get(), &message)) << message;
    EXPECT_EQ(moves_of(games[i].main, board.get()), moves[i]) << i;

    std::string text;
    pgn_write_game(&games[i], &text);
    EXPECT_NE(text.find(i == 1 ? " O-O " : " O-O-O "), std::string::npos) << text;
    std::vector<pgn_game> again = read_games(text);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(faults_of(again[0]), "");
    EXPECT_EQ(moves_of(again[0].main, board.get()), moves[i]) << text;
  }
  // The same text without its variant tag is standard chess, where these
  // castlings are illegal.
  std::string text = file_text(pgn_fixture_dir + "chess960.pgn");
  text.erase(text.find("[Variant \"fischerandom\"]"), strlen("[Variant \"fischerandom\"]"));
  games = read_games(text);
  ASSERT_EQ(games.size(), 3u);
  ASSERT_EQ(games[1].faults.size(), 1u);
  EXPECT_EQ(games[1].faults[0].message.rfind("the FEN tag", 0), 0u) << games[1].faults[0].message;
}

// The same games from a file with a byte-order mark and Windows line ends.
TEST(PgnReader, ByteOrderMarkAndWindowsLineEndsChangeNothing) {
  std::string text = file_text(pgn_fixture_dir + "awkward.pgn");
  std::string windows = "\xEF\xBB\xBF";
  for (char c : text) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::vector<pgn_game> plain = read_games(text), converted = read_games(windows);
  ASSERT_EQ(converted.size(), plain.size());
  for (size_t i = 0; i < plain.size(); i++) {
    EXPECT_EQ(faults_of(converted[i]), "");
    EXPECT_EQ(picture(converted[i].main), picture(plain[i].main)) << "game " << i + 1;
    EXPECT_EQ(converted[i].tags.size(), plain[i].tags.size());
  }
}

struct FaultCase {
  const char* name;
  std::string text;
  // Per game: the start of its first fault's message ("" for none), whether
  // its moves were read to its end, and the moves kept.
  struct Game {
    const char* fault;
    bool complete;
    size_t moves;
  };
  std::vector<Game> games;
};

std::vector<FaultCase> fault_cases() {
  const std::string good = "[Event \"x\"]\n\n1. e4 e5 2. Nf3 *\n\n";
  const char bytes[] = "\x01\x02\xFE\xFF\x00\x80garbage\x1B\x7F";  // a zero inside
  const std::string binary(bytes, sizeof bytes - 1);
  std::string deep = "[Event \"x\"]\n\n1. e4 ";
  for (int i = 0; i < pgn_variation_depth_max + 1; i++) deep += "( 1. d4 ";
  return {
      {"an illegal move in game 2 of 3",
       file_text(pgn_fixture_dir + "illegal_in_game2.pgn"),
       {{"", true, 8}, {"move 14... \"Nf3\" is illegal", false, 27}, {"", true, 4}}},
      {"an unterminated comment",
       file_text(pgn_fixture_dir + "unterminated_comment.pgn"),
       {{"", true, 7}, {"a comment opened here is not closed", false, 3}, {"", true, 4}}},
      {"tags without a closing bracket or quote",
       file_text(pgn_fixture_dir + "tag_without_bracket.pgn"),
       {{"tag White has no closing bracket", true, 4},
        {"tag White has no closing quote", true, 2}}},
      {"a tag without quotes",
       "[White Foo]\n[Black \"B\"]\n\n1. e4 *\n" + good,
       {{"tag White has no value in quotes", true, 1}, {"", true, 3}}},
      {"an ambiguous move",
       "[Event \"x\"]\n\n1. d4 d5 2. Nf3 Nf6 3. Nd2 *\n" + good,
       {{"move 3. \"Nd2\" is ambiguous", false, 4}, {"", true, 3}}},
      {"an unreadable move",
       "1. e4 Zz9 2. d4 *\n" + good,
       {{"move 1... \"Zz9\" cannot be read", false, 1}, {"", true, 3}}},
      {"a bad move inside a variation",
       "1. e4 (1. d4 Ke3) e5 *\n" + good,
       {{"move 1... \"Ke3\" (in a variation) is illegal", false, 1}, {"", true, 3}}},
      {"a variation never closed",
       "1. e4 (1. d4 d5\n" + good,
       {{"a variation is not closed before the next game", false, 1}, {"", true, 3}}},
      {"a variation at the end of the input",
       "1. e4 (1. d4 d5",
       {{"a variation is not closed", false, 1}}},
      {"a stray closing parenthesis",
       "1. e4 ) e5 *\n" + good,
       {{"\")\" without a variation", false, 1}, {"", true, 3}}},
      {"a variation before any move",
       "( 1. d4 ) 1. e4 *\n" + good,
       {{"a variation before the first move", false, 0}, {"", true, 3}}},
      {"variations nested too deep",
       deep + "\n" + good,
       {{"variations nested more than 64 deep", false, 1}, {"", true, 3}}},
      {"a bad FEN tag",
       "[FEN \"rnbqkbnr/pppppppp/8/8 w KQkq - 0 1\"]\n\n1. e4 *\n" + good,
       {{"the FEN tag \"rnbqkbnr/pppppppp/8/8 w KQkq - 0 1\" cannot be set up: board_from_fen(): bad FEN",
         false, 0},
        {"", true, 3}}},
      {"an impossible FEN position",
       "[FEN \"4k3/8/8/8/8/8/8/4K2q b - - 0 1\"]\n\n1... Kd7 *\n" + good,
       {{"the FEN tag \"4k3/8/8/8/8/8/8/4K2q b - - 0 1\" cannot be set up: board_init_list()",
         false, 0},
        {"", true, 3}}},
      {"a variant other than chess",
       "[Variant \"crazyhouse\"]\n\n1. e4 *\n" + good,
       {{"the variant \"crazyhouse\" is not supported", false, 0}, {"", true, 3}}},
      {"a NAG out of range",
       "1. e4 $300 e5 *\n" + good,
       {{"an unreadable character \"$\"", false, 1}, {"", true, 3}}},
      {"text in quotes among the moves",
       "1. e4 \"e5\" *\n" + good,
       {{"a quoted text \"e5\" among the moves", false, 1}, {"", true, 3}}},
      {"binary bytes between games",
       good + binary + "\n" + good,
       {{"", true, 3}, {"an unreadable character \"\\x01\"", false, 0}, {"", true, 3}}},
      {"blanks only", " \n\t\r\n ", {}},
      {"nothing at all", "", {}},
  };
}

TEST(PgnReader, EachFaultIsReportedAndCostsOnlyItsGame) {
  for (const FaultCase& c : fault_cases()) {
    std::vector<pgn_game> games = read_games(c.text);
    ASSERT_EQ(games.size(), c.games.size()) << c.name;
    for (size_t i = 0; i < games.size(); i++) {
      const FaultCase::Game& expected = c.games[i];
      std::string faults = faults_of(games[i]);
      if (expected.fault[0] == '\0') {
        EXPECT_EQ(faults, "") << c.name << ", game " << i + 1;
      } else {
        ASSERT_FALSE(games[i].faults.empty()) << c.name << ", game " << i + 1;
        EXPECT_EQ(games[i].faults[0].message.rfind(expected.fault, 0), 0u)
            << c.name << ", game " << i + 1 << ": " << faults;
      }
      EXPECT_EQ(games[i].complete, expected.complete) << c.name << ", game " << i + 1;
      EXPECT_EQ(games[i].main.moves.size(), expected.moves) << c.name << ", game " << i + 1;
    }
  }
}

TEST(PgnReader, FaultsNameTheirLines) {
  std::vector<pgn_game> games = read_games(file_text(pgn_fixture_dir + "illegal_in_game2.pgn"));
  ASSERT_EQ(games.size(), 3u);
  ASSERT_EQ(games[1].faults.size(), 1u);
  EXPECT_EQ(games[1].faults[0].line, 15);
  EXPECT_EQ(games[1].first_line, 8);
  games = read_games(file_text(pgn_fixture_dir + "unterminated_comment.pgn"));
  ASSERT_EQ(games[1].faults.size(), 1u);
  EXPECT_EQ(games[1].faults[0].line, 13);
  EXPECT_EQ(games[1].main.moves.back().comments.at(0),
            "this comment is never closed\n2... e6 3. Nc3 Nf6 *");
}

// A whole database on one line of ten megabytes, and a ten-megabyte word in
// a game's moves: the games are all read, the long word is one fault, cut
// short in its message.
TEST(PgnReader, TenMegabyteLines) {
  const std::string game =
      "[Event \"One line\"] [Result \"1-0\"] 1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0 ";
  std::string line;
  while (line.size() < (10u << 20)) line += game;
  std::vector<pgn_game> games = read_games(line);
  ASSERT_EQ(games.size(), (line.size() / game.size()));
  for (const pgn_game& g : games) ASSERT_EQ(moves_of(g.main), "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6");

  std::string word(10u << 20, 'x');
  games = read_games("1. e4 " + word + " e5 *\n[Event \"next\"]\n1. d4 *\n");
  ASSERT_EQ(games.size(), 2u);
  ASSERT_EQ(games[0].faults.size(), 1u);
  const std::string& message = games[0].faults[0].message;
  EXPECT_EQ(message.rfind("move 1... \"xxxx", 0), 0u) << message.substr(0, 80);
  EXPECT_LT(message.size(), 100u);
  EXPECT_EQ(moves_of(games[1].main), "d2d4");

  std::string comment = "1. e4 {" + std::string(10u << 20, 'c') + "} e5 *\n";
  games = read_games(comment);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(faults_of(games[0]), "");
  EXPECT_EQ(games[0].main.moves.at(0).comments.at(0).size(), 10u << 20);
}

TEST(PgnWriter, ExportForm) {
  std::vector<pgn_game> games = read_games(
      "[Black \"Black \\\"B\\\" Player\"]\n[White \"W\"]\n[Opening \"Italian\"]\n"
      "[FEN \"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3\"]\n\n"
      "{Start.} 3. Bc4 Bc5 4. c3 $1 {A quiet move; the\n   centre comes next.} 4... Nf6 (4... d6 5. d4) 5. d4 exd4 6. cxd4 Bb4+\n"
      "7. Bd2 Bxd2+ 8. Nbxd2 d5 9. exd5 Nxd5 10. Qb3 Nce7 11. O-O O-O 12. Rfe1 c6 13. a4 Qb6 14. Qxb6 axb6 *\n");
  ASSERT_EQ(games.size(), 1u);
  ASSERT_EQ(faults_of(games[0]), "");
  std::string text;
  pgn_write_game(&games[0], &text);
  EXPECT_EQ(text,
            "[Event \"?\"]\n"
            "[Site \"?\"]\n"
            "[Date \"????.??.??\"]\n"
            "[Round \"?\"]\n"
            "[White \"W\"]\n"
            "[Black \"Black \\\"B\\\" Player\"]\n"
            "[Result \"*\"]\n"
            "[Opening \"Italian\"]\n"
            "[SetUp \"1\"]\n"
            "[FEN \"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3\"]\n"
            "\n"
            "{ Start. } 3. Bc4 Bc5 4. c3 $1 { A quiet move; the centre comes next. }\n"
            "4... Nf6 ( 4... d6 5. d4 ) 5. d4 exd4 6. cxd4 Bb4+ 7. Bd2 Bxd2+ 8. Nbxd2 d5\n"
            "9. exd5 Nxd5 10. Qb3 Nce7 11. O-O O-O 12. Rfe1 c6 13. a4 Qb6 14. Qxb6 axb6 *\n"
            "\n");
}

// Random games (random legal moves from positions rich in castling, en
// passant, promotions and pins), with random comments, NAGs and variations,
// written and read back: the same record, and every line of the text within
// the width.
TEST(PgnWriter, RandomGamesRoundTrip) {
  init_tables_once();
  const char* const starts[] = {
      start_fen,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "4k3/1P4p1/8/2pP4/8/8/1p4P1/4K3 w - c6 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 7",
  };
  std::mt19937 random(20250105);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // A random line of up to `plies` moves from the board (played on it).
  std::function<void(pgn_line*, board_t*, int, int)> grow = [&](pgn_line* line, board_t* board,
                                                                int plies, int depth) {
    for (int ply = 0; ply < plies; ply++) {
      list_t legal;
      gen_legal_moves(&legal, board);
      if (legal.size == 0) return;
      pgn_move played;
      played.move = legal.moves[pick(legal.size)];
      if (pick(8) == 0) played.nags.push_back(1 + pick(139));
      if (pick(10) == 0)
        played.comments.push_back("note " + std::to_string(pick(1000)) + " [%eval 0.25]");
      if (depth < 3 && pick(12) == 0 && legal.size > 1) {
        auto before = std::make_unique<board_t>();
        board_copy(before.get(), board);
        pgn_line variation;
        if (pick(3) == 0) variation.comments.push_back("before");
        grow(&variation, before.get(), 1 + pick(6), depth + 1);
        played.variations.push_back(variation);
      }
      line->moves.push_back(played);
      undo_record undo;
      move_do(board, played.move, &undo);
    }
  };

  size_t moves = 0;
  std::string text;
  std::vector<pgn_game> written;
  for (int g = 0; g < 2000; g++) {
    pgn_game game;
    game.number = g + 1;
    game.start_fen = starts[g % 5];
    pgn_set_tag(&game, "Event", "Random " + std::to_string(g));
    if (game.start_fen != start_fen) pgn_set_tag(&game, "FEN", game.start_fen);
    auto board = std::make_unique<board_t>();
    board_from_fen(board.get(), game.start_fen.c_str());
    game.start_side = board->side_to_move;
    game.start_move_number = g % 5 == 4 ? 7 : 1;
    if (g % 5 == 4) pgn_set_tag(&game, "FEN", game.start_fen);
    if (pick(4) == 0) game.main.comments.push_back("a game");
    grow(&game.main, board.get(), 1 + pick(120), 0);
    moves += game.main.moves.size();
    pgn_write_game(&game, &text);
    written.push_back(game);
  }
  EXPECT_GT(moves, 100000u);

  size_t at = 0;
  for (size_t end = text.find('\n'); end != std::string::npos;
       at = end + 1, end = text.find('\n', at)) {
    std::string line = text.substr(at, end - at);
    if (line[0] == '[') continue;
    ASSERT_LE(line.size(), static_cast<size_t>(pgn_line_width)) << line;
  }
  std::vector<pgn_game> read = read_games(text);
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); i++) {
    ASSERT_EQ(faults_of(read[i]), "") << "game " << i + 1;
    ASSERT_EQ(picture(read[i].main), picture(written[i].main)) << "game " << i + 1;
    ASSERT_EQ(read[i].start_move_number, written[i].start_move_number);
  }
}

// A comment's "%" or "[Name" at the start of a line would read back as an
// escape line or as the next game's tags: the writer never puts them there,
// wherever the line breaks fall.
TEST(PgnWriter, CommentsNeverBeginAnEscapeOrTagLine) {
  for (int shift = 0; shift < 40; shift++) {
    std::string comment(static_cast<size_t>(shift), 'x');
    for (int i = 0; i < 30; i++) comment += " 50 % [Event \"x\"] [_y] [%eval 0.12]";
    std::vector<pgn_game> games = read_games("1. e4 {" + comment + "} e5 *\n");
    ASSERT_EQ(games.size(), 1u);
    std::string text;
    pgn_write_game(&games[0], &text);
    // Each line of the move text, after the blank line below the tags.
    for (size_t at = text.find("\n\n") + 2; at < text.size(); at = text.find('\n', at) + 1) {
      char first = text[at], second = at + 1 < text.size() ? text[at + 1] : '\0';
      ASSERT_NE(first, '%') << text;
      ASSERT_FALSE(first == '[' && (isalnum(static_cast<unsigned char>(second)) || second == '_'))
          << text;
    }
    std::vector<pgn_game> again = read_games(text);
    ASSERT_EQ(again.size(), 1u) << text;
    EXPECT_EQ(faults_of(again[0]), "") << text;
    EXPECT_EQ(picture(again[0].main), picture(games[0].main));
  }
}

TEST(PgnWriter, TagValuesAreEscaped) {
  EXPECT_EQ(pgn_escape_tag_value("a \"b\" \\ c\nd\te"), "a \\\"b\\\" \\\\ c d e");
}

TEST(Pgn, MoveNumberTexts) {
  EXPECT_EQ(pgn_move_number_text(1, white, 0), "1.");
  EXPECT_EQ(pgn_move_number_text(1, white, 1), "1...");
  EXPECT_EQ(pgn_move_number_text(1, white, 2), "2.");
  EXPECT_EQ(pgn_move_number_text(23, black, 0), "23...");
  EXPECT_EQ(pgn_move_number_text(23, black, 1), "24.");
}

}  // namespace
