// A tool of the game-file tests, beside python-chess (tests/frontend/
// pgn_oracle.py): it makes game files with the engine itself and shows how
// the engine reads one, so that both directions of the notation can be
// checked against an independent reader and writer.
//
//   pgn_sample generate COUNT SEED   COUNT games on standard output: half of
//                                    them self-play at depth 1 to 3 with a
//                                    share of random moves (real-looking
//                                    games), half random legal moves from
//                                    positions rich in castling, en passant
//                                    and promotions; with random comments,
//                                    NAGs and variations
//   pgn_sample read FILE             one line per game of FILE: its faults,
//                                    then its moves as a tree in UCI text
//                                    ("e2e4 $1 {text} ( d2d4 ) e7e5 ...")
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../frontend/pgn_fold.h"  // beside the tests, not in the engine
#include "board/fen.h"
#include "board/list.h"
#include "board/move_do.h"
#include "board/move_legal.h"
#include "frontend/mode.h"
#include "frontend/pgn.h"
#include "frontend/pgn_write.h"
#include "frontend/protocol.h"
#include "frontend/startup.h"
#include "frontend/util.h"
#include "search/search.h"

namespace {

constexpr int plies_max = 300;

const char* const starts[] = {
    start_fen,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/1P4p1/8/2pP4/8/8/1p4P1/4K3 w - c6 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 30",
    "8/PPPk4/8/8/8/8/4Kppp/8 w - - 0 50",
};

std::mt19937 random_source;

int pick(int n) { return static_cast<int>(random_source() % static_cast<unsigned>(n)); }

// The move's UCI text as the boards of its game write it (castling by the
// Chess960 rules as the king taking its rook).
std::string uci(move_t move, const board_t* board) {
  char text[6];
  move_to_string(move, board, text, sizeof text);
  return text;
}

// The engine's move at a small depth in the game so far (the board holds
// its history), found through the protocol's own "go".
move_t engine_move(const board_t* board, int depth) {
  board_copy(&search_limits.board, board);
  char go[32];
  snprintf(go, sizeof go, "go depth %d", depth);
  parse_go(go);
  return static_cast<move_t>(search_result[0][0].move);
}

// A random line of up to `plies` moves, played on the board.
void random_line(pgn_line* line, board_t* board, int plies) {
  for (int ply = 0; ply < plies; ply++) {
    list_t legal;
    gen_legal_moves(&legal, board);
    if (legal.size == 0) return;
    pgn_move played;
    played.move = legal.moves[pick(legal.size)];
    line->moves.push_back(played);
    undo_record undo;
    move_do(board, played.move, &undo);
  }
}

// Comments, NAGs and now and then a variation on a move about to be played
// from the board.
void decorate(pgn_move* played, const board_t* board, const list_t& legal) {
  if (pick(12) == 0) played->nags.push_back(1 + pick(6));
  if (pick(30) == 0) played->nags.push_back(10 + pick(130));
  if (pick(10) == 0) {
    static const char* const words[] = {
        "a", "quiet", "move;", "the", "centre", "[%eval 0.31]", "(sharp)", "!?", "\"x\""};
    std::string comment;
    for (int n = 1 + pick(12); n > 0; n--)
      comment += std::string(comment.empty() ? "" : " ") + words[pick(9)];
    played->comments.push_back(comment);
  }
  if (pick(12) == 0 && legal.size > 1) {
    auto before = std::make_unique<board_t>();
    board_copy(before.get(), board);
    pgn_line variation;
    if (pick(4) == 0) variation.comments.push_back("instead");
    move_t other = legal.moves[pick(legal.size)];
    if (other == played->move) return;
    pgn_move first;
    first.move = other;
    variation.moves.push_back(first);
    undo_record undo;
    move_do(before.get(), other, &undo);
    random_line(&variation, before.get(), pick(8));
    played->variations.push_back(variation);
  }
}

// The game's end as the rules (or the length bound) give it.
std::string result_of(board_t* board, int plies) {
  list_t legal;
  gen_legal_moves(&legal, board);
  if (legal.size == 0) {
    if (!board_in_check(board)) return "1/2-1/2";
    return board->side_to_move == white ? "0-1" : "1-0";
  }
  if (board->halfmove_clock >= 100 || board_repeats(board) || board->total_pieces == 2)
    return "1/2-1/2";
  return plies >= plies_max ? "*" : "";
}

pgn_game make_game(int number, bool self_play) {
  pgn_game game;
  game.number = number;
  game.start_fen = self_play && pick(4) != 0 ? start_fen : starts[pick(7)];
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), game.start_fen.c_str());
  game.start_side = board->side_to_move;
  game.start_move_number = atoi(game.start_fen.c_str() + game.start_fen.rfind(' ') + 1);
  pgn_set_tag(&game, "Event",
              std::string(self_play ? "Self-play " : "Random ") + std::to_string(number));
  pgn_set_tag(&game, "White", self_play ? "Vesk" : "Random");
  pgn_set_tag(&game, "Black", self_play ? "Vesk" : "Random");
  if (game.start_fen != start_fen) pgn_set_tag(&game, "FEN", game.start_fen);
  if (pick(5) == 0) game.main.comments.push_back("from position " + std::to_string(pick(100)));

  // Self-play: the engine's move at depth 1 to 3, a random one a fifth of
  // the time (captures and promotions first), so that games differ.
  std::string result;
  int depth = 1 + pick(3);
  for (int ply = 0; (result = result_of(board.get(), ply)).empty(); ply++) {
    list_t legal;
    gen_legal_moves(&legal, board.get());
    move_t move = legal.moves[pick(legal.size)];
    if (self_play && pick(5) != 0) move = engine_move(board.get(), depth);
    pgn_move entry;
    entry.move = move;
    decorate(&entry, board.get(), legal);
    game.main.moves.push_back(entry);
    undo_record undo;
    move_do(board.get(), move, &undo);
  }
  pgn_set_tag(&game, "Result", result);
  game.result = result;
  return game;
}

int generate(int count, unsigned seed) {
  random_source.seed(seed);
  mode_init_engine();
  send_set_enabled(false);
  for (int i = 0; i < count; i++) {
    pgn_game game = make_game(i + 1, i % 2 == 0);
    std::string text;
    pgn_write_game(&game, &text);
    fwrite(text.data(), 1, text.size(), stdout);
  }
  return 0;
}

std::string tree(const pgn_line& line, const board_t* board) {
  std::string text;
  for (const std::string& comment : line.comments) text += "{" + folded(comment) + "} ";
  for (const pgn_move& played : line.moves) {
    text += uci(played.move, board);
    for (int nag : std::set<int>(played.nags.begin(), played.nags.end()))
      text += " $" + std::to_string(nag);
    for (const std::string& comment : played.comments) text += " {" + folded(comment) + "}";
    for (const pgn_line& variation : played.variations)
      text += " ( " + tree(variation, board) + ")";
    text += " ";
  }
  return text;
}

int read(const char* path) {
  FILE* file = fopen(path, "rb");
  if (file == nullptr) {
    perror(path);
    return 1;
  }
  auto reader = std::make_unique<pgn_reader>();
  pgn_reader_open(reader.get(), file);
  auto game = std::make_unique<pgn_game>();
  auto board = std::make_unique<board_t>();
  while (pgn_read_game(reader.get(), game.get())) {
    std::string message;
    if (!pgn_start_board(game.get(), board.get(), &message)) board_from_fen(board.get(), start_fen);
    printf("%zu faults: %s\n", game->faults.size(), tree(game->main, board.get()).c_str());
  }
  fclose(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  startup();
  if (argc == 4 && strcmp(argv[1], "generate") == 0)
    return generate(atoi(argv[2]), static_cast<unsigned>(atoi(argv[3])));
  if (argc == 3 && strcmp(argv[1], "read") == 0) return read(argv[2]);
  fprintf(stderr, "usage: pgn_sample generate COUNT SEED | read FILE\n");
  return 2;
}
