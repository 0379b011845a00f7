#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "frontend/option.h"
#include "frontend/protocol.h"
#include "frontend/startup.h"
#include "search/search.h"

namespace {

class PositionTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { startup_tables(); }

  // Runs a "position" line (on a writable copy) and compares the game board
  // with the position of the expected FEN.
  static void expect_position(const char* line, const char* fen) {
    char buffer[512];
    snprintf(buffer, sizeof buffer, "%s", line);
    parse_position(buffer);
    board_t expected;
    board_from_fen(&expected, fen);
    const board_t& board = search_limits.board;
    SCOPED_TRACE(line);
    EXPECT_EQ(memcmp(board.squares, expected.squares, sizeof board.squares), 0);
    EXPECT_EQ(board.side_to_move, expected.side_to_move);
    EXPECT_EQ(board.castle_rights, expected.castle_rights);
    EXPECT_EQ(board.halfmove_clock, expected.halfmove_clock);
    EXPECT_EQ(board.key, expected.key);  // covers the en-passant square as well
    EXPECT_EQ(board.pawn_key, expected.pawn_key);
    EXPECT_EQ(board.material_key, expected.material_key);
  }
};

const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
const char* const after_e4_e5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2";

TEST_F(PositionTest, MovesArePlayedFromTheStartOrTheFen) {
  struct Case {
    const char* line;
    const char* fen;
  };
  const Case cases[] = {
      {"position startpos", start},
      {"position startpos moves e2e4 e7e5", after_e4_e5},
      {"position moves e2e4", after_e4},  // no "fen " means the start position
      {"position startpos moves e2e4", after_e4},
      {"position startpos moves  e2e4   e7e5  ", after_e4_e5},
      {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"},
      {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4 e8d7",
       "8/3k4/8/8/4P3/8/8/4K3 w - - 1 2"},
      // Castling both ways.
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8",
       "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2"},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1c1 e8g8",
       "r4rk1/8/8/8/8/8/8/2KR3R w - - 2 2"},
      // En passant.
      {"position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6",
       "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
      // Promotion, to a queen and under.
      {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8q", "Q7/7k/8/8/8/8/8/K7 b - - 0 1"},
      {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8n h7g6",
       "N7/8/6k1/8/8/8/8/K7 w - - 1 2"},
      {"position fen 1r5k/P7/8/8/8/8/8/K7 w - - 0 1 moves a7b8r", "1R5k/8/8/8/8/8/8/K7 b - - 0 1"},
  };
  for (const Case& c : cases) expect_position(c.line, c.fen);
}

TEST_F(PositionTest, BadMoveWordEndsTheWalk) {
  struct Case {
    const char* line;
    const char* fen;
  };
  const Case cases[] = {
      {"position startpos moves e2e4 xyz e7e5", after_e4},
      {"position startpos moves e2e4 e7e5x g1f3", after_e4},  // bad promotion letter
      {"position startpos moves e2e4 e7e5 g1", after_e4_e5},  // short word at the end
      {"position startpos moves e2e4 e7e5 g", after_e4_e5},
      {"position startpos moves e2e4 e2e4", after_e4},          // origin now empty
      {"position startpos moves e7e5", start},                  // not the side to move
      {"position startpos moves e2e5", start},                  // no such pawn move
      {"position startpos moves g1g3", start},                  // no such knight move
      {"position startpos moves e1e2", start},                  // blocked by its own pawn
      {"position startpos moves e2e4 e7e5 e4e5", after_e4_e5},  // pawn cannot take straight on
      {"position startpos moves e2e4 e7e5 f1c4q",
       after_e4_e5},  // promotion letter on a bishop move
      {"position fen 4k3/8/8/8/8/8/3r4/4K3 w - - 0 1 moves e1e2 d2d1",
       "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1"},  // the king walks into the rook
      {"position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3",
       "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1"},  // a pinned bishop
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8",
       "4k3/P7/8/8/8/8/8/4K3 w - - 0 1"},  // promotion needs its piece
      {"position fen r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1 moves e1g1",
       "r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1"},  // castling through an attacked square
  };
  for (const Case& c : cases) expect_position(c.line, c.fen);
}

// Only the word after "position" chooses between the start position and a
// FEN; inside the move list "fen" and "startpos" are words that are not
// moves, so the list ends there and the game stays what it was.
TEST_F(PositionTest, FenOrStartposInsideTheMovesEndsTheList) {
  struct Case {
    const char* line;
    const char* fen;
  };
  const Case cases[] = {
      {"position startpos moves e2e4 fen e7e5", after_e4},
      {"position startpos moves e2e4 fen 8/8/8/4k3/8/8/2KQ4/8 w - - 0 1", after_e4},
      {"position startpos moves e2e4 startpos e7e5", after_e4},
      {"position startpos moves e2e4 moves e7e5", after_e4},
      {"position moves e2e4 fen 8/8/8/4k3/8/8/2KQ4/8 w - - 0 1 moves e7e5", after_e4},
      {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4 fen 8/8/8/4k3/8/8/2KQ4/8 w - - 0 1",
       "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1"},
      // A FEN after "startpos" is not the position either.
      {"position startpos fen 8/8/8/4k3/8/8/2KQ4/8 w - - 0 1 moves e2e4", after_e4},
  };
  for (const Case& c : cases) expect_position(c.line, c.fen);
}

// With UCI_Chess960 on, the FEN is read by Chess960 rules and castling is the
// king taking its own rook, from the standard start too; a king's two-square
// step is then no move and ends the walk.
TEST_F(PositionTest, Chess960RulesWithTheOption) {
  option_set(option_uci_chess960, "true");
  struct Case {
    const char* line;
    const char* fen;
  };
  const Case cases[] = {
      {"position fen r3k2r/8/8/8/8/8/8/1R3KR1 w GBha - 0 1 moves f1g1 e8a8",
       "2kr3r/8/8/8/8/8/8/1R3RK1 w - - 2 2"},
      {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1h1",
       "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4"},
      {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 e8h8",
       "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"},
  };
  for (const Case& c : cases) expect_position(c.line, c.fen);
  EXPECT_TRUE(search_limits.board.chess960);
  option_set(option_uci_chess960, "false");
  char line[] = "position startpos";
  parse_position(line);
  EXPECT_FALSE(search_limits.board.chess960);
}

TEST(PositionDeathTest, MalformedFenIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  startup_tables();
  char line[] = "position fen rnbqkbnr/pppppppp/8/8/8/8 w - - 0 1";
  EXPECT_EXIT(parse_position(line), testing::ExitedWithCode(1), "^board_from_fen\\(\\): bad FEN");
}

}  // namespace
