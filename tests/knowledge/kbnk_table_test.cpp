// The bishop-and-knight mate table the bitbase library works out at load:
// checked against the engine's own move generator (every distance is one
// more than the best move's, or the defender's most stubborn one), against
// the Gaviota files' exact distances, and on positions whose answer is
// known by heart.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/move_gen.h"
#include "board/move_legal.h"
#include "egbb_board.h"
#include "egbb_library.h"
#include "knowledge/egbb/kbnk_table.h"

namespace {

// Random legal positions with king, bishop and knight for one side (either
// colour) against the other king, either side to move; the winner's colour
// goes to *winner.
struct kbnk_positions {
  std::mt19937 random{20240614};

  egbb_position next(int* winner) {
    for (;;) {
      *winner = static_cast<int>(random() % 2);
      int squares[3] = {static_cast<int>(random() % 64), static_cast<int>(random() % 64), 0};
      int codes[3] = {egbb_bishop + egbb_kind_count * *winner,
                      egbb_knight + egbb_kind_count * *winner, 0};
      egbb_position position;
      if (egbb_position_read(static_cast<int>(random() % 2), static_cast<int>(random() % 64),
                             static_cast<int>(random() % 64), codes, squares, &position)) {
        return position;
      }
    }
  }
};

class KbnkTable : public ::testing::Test {
 protected:
  void SetUp() override {
    init_tables_once();
    ASSERT_TRUE(kbnk_build());
  }
};

// The distance after a move, from the board: -1 when the move gave up a
// man (no longer this ending) or the table does not count the position won.
int plies_after(board_t* board, int winner) {
  egbb_position child;
  if (!egbb_position_of_board(board, &child) || child.men != 4) return -1;
  return kbnk_mate_plies(child, winner);
}

// Each position's distance is what its moves give: with the winner to move,
// one more than the quickest win among them (none won: not won); with the
// other side to move, one more than the slowest loss, not won when some
// move escapes, mated when in check without a move, drawn when stalemated.
TEST_F(KbnkTable, EveryDistanceFollowsFromTheMoves) {
  kbnk_positions positions;
  int won = 0;
  for (int n = 0; n < 20000; n++) {
    int winner;
    egbb_position position = positions.next(&winner);
    std::string fen = fen_of_position(position);
    board_t board;
    board_from_fen(&board, fen.c_str());
    list_t moves;
    gen_legal_moves(&moves, &board);
    bool winner_to_move = position.side == winner;
    int best = winner_to_move ? 1000 : -1;
    bool escape = false;
    for (int i = 0; i < moves.size; i++) {
      undo_record undo;
      move_do(&board, moves.moves[i], &undo);
      int after = plies_after(&board, winner);
      move_undo(&board, moves.moves[i], &undo);
      if (winner_to_move && after >= 0 && after < best) best = after;
      if (!winner_to_move) {
        escape = escape || after < 0;
        if (after > best) best = after;
      }
    }
    int expected;
    if (winner_to_move) {
      expected = best == 1000 ? -1 : best + 1;
    } else if (moves.size == 0) {
      expected = board_in_check(&board) ? 0 : -1;
    } else {
      expected = escape ? -1 : best + 1;
    }
    ASSERT_EQ(kbnk_mate_plies(position, winner), expected) << fen;
    won += expected >= 0;
  }
  // Nearly all of them are won; the rest lose a man at once.
  EXPECT_GT(won, 15000);
}

// Mated, mate in one, the longest mates (65 plies with the winner to move,
// 66 with the other side to move), stalemate, a knight the king takes, and
// the longest mate mirrored (a light-squared bishop) and with the colours
// swapped on the board turned over.
TEST_F(KbnkTable, KnownPositions) {
  struct known_case {
    const char* fen;
    int winner;
    int plies;
  };
  const known_case cases[] = {
      {"7k/4N3/6K1/4B3/8/8/8/8 b", 0, 0},   // mated in a corner of the bishop's colour
      {"7k/4N3/6K1/8/5B2/8/8/8 w", 0, 1},   // Bf4-e5 mate
      {"8/8/7N/8/8/8/8/K1k1B3 w", 0, 65},   // the longest with the winner to move
      {"8/8/7N/8/8/8/8/K1k1B3 b", 0, 66},   // and with the other side to move
      {"k7/2K5/2N5/8/8/8/8/4B3 b", 0, -1},  // no move, not in check: stalemate
      {"8/8/8/8/8/2kN4/8/K6B b", 0, -1},    // the king takes the knight
      {"8/8/N7/8/8/8/8/3B1k1K w", 0, 65},   // mirrored: the bishop on a light square
      {"k1K1b3/8/8/8/8/7n/8/8 b", 1, 65},   // Black's bishop and knight
      {"8/8/7N/8/8/8/8/K1k1B3 w", 1, -1},   // asked for the side without them
  };
  for (const known_case& c : cases) {
    egbb_args a = args_from_text(c.fen);
    egbb_position position;
    ASSERT_TRUE(
        egbb_position_read(a.side, a.white_king, a.black_king, a.pieces, a.squares, &position))
        << c.fen;
    EXPECT_EQ(kbnk_mate_plies(position, c.winner), c.plies) << c.fen;
  }
}

// Without the table there is no answer; a build brings it back.
TEST_F(KbnkTable, AbsentTableAnswersNothing) {
  egbb_args a = args_from_text("8/8/7N/8/8/8/8/K1k1B3 w");
  egbb_position position;
  ASSERT_TRUE(
      egbb_position_read(a.side, a.white_king, a.black_king, a.pieces, a.squares, &position));
  kbnk_release();
  EXPECT_FALSE(kbnk_ready());
  EXPECT_EQ(kbnk_mate_plies(position, 0), -1);
  ASSERT_TRUE(kbnk_build());
  EXPECT_TRUE(kbnk_ready());
  EXPECT_EQ(kbnk_mate_plies(position, 0), 65);
}

// The Gaviota files give exact mate distances for the same ending: the
// table agrees on every position asked (both colours, both sides to move,
// bishops of both colours).
TEST_F(KbnkTable, AgreesWithTheGaviotaFiles) {
  if (!egbb_library_built() || !egbb_reads_gaviota() || !gaviota_files_present()) {
    GTEST_SKIP() << "no Gaviota reader or files";
  }
  egbb_library_handle library;
  ASSERT_TRUE(library.open());
  ASSERT_GT(library.load(gaviota_dir()), 0);
  kbnk_positions positions;
  for (int n = 0; n < 5000; n++) {
    int winner;
    egbb_position position = positions.next(&winner);
    std::string fen = fen_of_position(position);
    int answer = library.probe(fen.c_str());
    int plies = kbnk_mate_plies(position, winner);
    if (plies < 0) {
      EXPECT_EQ(answer, 0) << fen;
    } else {
      EXPECT_EQ(answer, position.side == winner ? 30000 - plies : plies - 30000) << fen;
    }
  }
  library.close();
}

}  // namespace
