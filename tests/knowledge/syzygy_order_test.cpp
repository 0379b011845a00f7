// How the bitbase library turns libfathom's result kinds into scores, and
// how it orders the wins the WDL files give without distances: progress
// through captures and pawn moves first, then how far the defending king
// has been driven.
#include <gtest/gtest.h>

#include <string>

#include "egbb_args.h"
#include "knowledge/egbb/egbb_score.h"
#include "knowledge/egbb/syzygy_order.h"

namespace {

egbb_position position_of(const char* text) {
  egbb_args a = args_from_text(text);
  egbb_position position{};
  bool valid =
      egbb_position_read(a.side, a.white_king, a.black_king, a.pieces, a.squares, &position);
  EXPECT_TRUE(valid) << text;
  return position;
}

TEST(SyzygyScore, ResultKindsGiveTheirBands) {
  struct score_case {
    unsigned wdl;
    int order;
    int score;
  };
  const score_case cases[] = {
      {wdl_win, 0, syzygy_win_base},
      {wdl_win, 1234, syzygy_win_base + 1234},
      {wdl_win, syzygy_order_max, syzygy_win_base + syzygy_order_max},
      {wdl_win, syzygy_order_max + 500, syzygy_win_base + syzygy_order_max},  // clamped
      {wdl_win, -40, syzygy_win_base},                                        // clamped
      {wdl_loss, 0, -syzygy_win_base},
      {wdl_loss, 1234, -syzygy_win_base - 1234},
      {wdl_cursed_win, 1234, 1},     // won, but drawn by the fifty-move rule
      {wdl_blessed_loss, 1234, -1},  // lost, but saved by it
      {wdl_draw, 1234, 0},
      {5, 0, 99999},            // no such kind
      {0xFFFFFFFFu, 0, 99999},  // libfathom's failed probe
  };
  for (const score_case& c : cases) {
    EXPECT_EQ(syzygy_score(c.wdl, c.order), c.score) << c.wdl << " " << c.order;
  }
}

// Every known win lies in the band the engine reads as "won without a
// distance": above 3000, below the mate scores.
TEST(SyzygyScore, WinsStayInTheKnownWinBand) {
  for (int order = -100; order <= syzygy_order_max + 100; order += 37) {
    int win = syzygy_score(wdl_win, order), loss = syzygy_score(wdl_loss, order);
    EXPECT_GT(win, 3000);
    EXPECT_LT(win, 29744);
    EXPECT_EQ(loss, -win);
  }
}

// A capture or a pawn move always raises the progress; a piece move never
// changes it.
TEST(SyzygyOrder, ZeroingMovesRaiseProgress) {
  struct move_case {
    const char* before;
    const char* after;
  };
  const move_case raised[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w", "4k3/8/8/8/8/4P3/8/4K3 b"},    // pawn push
      {"4k3/8/8/8/8/8/4P3/4K3 w", "4k3/8/8/8/4P3/8/8/4K3 b"},    // double push
      {"4k3/8/8/8/8/8/1p6/4K3 b", "4k3/8/8/8/8/8/8/1q2K3 w"},    // promotion
      {"2k5/4P3/8/8/8/8/8/4K3 w", "2k1Q3/8/8/8/8/8/8/4K3 b"},    // promotion, other side
      {"4k3/8/8/3r4/8/8/Q7/4K3 w", "4k3/8/8/3Q4/8/8/8/4K3 b"},   // a piece captured
      {"4k3/8/8/3p4/4P3/8/8/4K3 w", "4k3/8/8/3P4/8/8/8/4K3 b"},  // pawn takes pawn
      {"4k3/8/8/8/8/8/6p1/4K2R b", "4k3/8/8/8/8/8/8/4K2q w"},    // capture and promotion
      {"8/8/8/8/8/2k4N/1P6/7K b", "8/8/8/8/8/7N/1k6/7K w"},      // a pawn captured
  };
  for (const move_case& c : raised) {
    EXPECT_GT(syzygy_progress(position_of(c.after)), syzygy_progress(position_of(c.before)))
        << c.before << " -> " << c.after;
  }
  EXPECT_EQ(syzygy_progress(position_of("4k3/8/8/8/8/8/4P3/4K3 w")),
            syzygy_progress(position_of("3k4/8/8/8/8/8/4P3/3K4 w")));
  EXPECT_EQ(syzygy_progress(position_of("4k3/8/8/8/8/8/4PPP1/4K3 w")), 0);
  // Three men is as far as progress goes; a queen counts one more than a
  // rook, so that a pawn promotes to the piece that mates fastest.
  EXPECT_EQ(syzygy_progress(position_of("4k3/8/8/8/8/8/8/4K2Q w")), syzygy_progress_max);
  EXPECT_EQ(syzygy_progress(position_of("4k3/8/8/8/8/8/8/4K2R w")), syzygy_progress_max - 1);
}

// One step of progress outweighs any drive: the best-driven position
// scores below a worse-driven one a pawn step or a capture further on.
TEST(SyzygyOrder, ProgressOutweighsDrive) {
  struct stage_case {
    const char* before;
    const char* after;
    int steps;
  };
  const stage_case cases[] = {
      {"k7/8/1K6/8/8/8/4P3/8 w", "8/8/8/3k4/8/4P3/8/K7 w", 1},   // the pawn one rank on
      {"k7/1R6/2K5/8/8/8/8/4B3 b", "8/8/8/3k4/8/8/8/K6R b", 7},  // the bishop gone
  };
  for (const stage_case& c : cases) {
    egbb_position before = position_of(c.before), after = position_of(c.after);
    ASSERT_EQ(syzygy_progress(after), syzygy_progress(before) + c.steps) << c.after;
    EXPECT_LT(syzygy_drive(after, 0), syzygy_drive(before, 0)) << c.after;
    EXPECT_GT(syzygy_order(after, 0), syzygy_order(before, 0)) << c.after;
  }
}

// The defending king on the edge and in a corner, the attacking king close:
// higher; the same in colour-mirrored positions for the other winner.
TEST(SyzygyOrder, DriveRewardsCorneringTheKing) {
  const char* better_first[][2] = {
      {"k7/8/8/8/8/8/8/K6R w", "8/8/8/3k4/8/8/8/K6R w"},    // corner over centre
      {"3k4/8/8/8/8/8/8/K6R w", "8/8/8/3k4/8/8/8/K6R w"},   // edge over centre
      {"k7/8/8/8/8/8/8/K6R w", "3k4/8/8/8/8/8/8/K6R w"},    // corner over edge
      {"8/8/8/3k4/8/3K4/8/7R w", "8/8/8/3k4/8/8/8/K6R w"},  // kings nearer
  };
  for (const auto& pair : better_first) {
    EXPECT_GT(syzygy_drive(position_of(pair[0]), 0), syzygy_drive(position_of(pair[1]), 0))
        << pair[0] << " vs " << pair[1];
  }
  // Mirrored ranks, colours swapped, Black winning: the same drive.
  EXPECT_EQ(syzygy_order(position_of("k7/8/8/8/8/8/8/K6R w"), 0),
            syzygy_order(position_of("k6r/8/8/8/8/8/8/K7 b"), 1));
  EXPECT_EQ(syzygy_order(position_of("4k3/8/8/8/8/8/4P3/4K3 w"), 0),
            syzygy_order(position_of("4k3/4p3/8/8/8/8/8/4K3 b"), 1));
}

// Bishop and knight: the corner of the bishop's colour is the target, the
// other two corners are not, and the king walked along the edge from a
// wrong corner to a right one is pulled ever more.
TEST(SyzygyOrder, BishopAndKnightDriveToTheBishopsCorner) {
  // Dark-squared bishop on c1: a1 and h8 are the mating corners.
  const char* right = "7k/8/8/8/8/8/8/K1BN4 w";
  const char* wrong = "k7/8/8/8/8/8/8/K1BN4 w";
  EXPECT_GT(syzygy_drive(position_of(right), 0), syzygy_drive(position_of(wrong), 0));
  // With a light-squared bishop (d1) the corners swap.
  EXPECT_GT(syzygy_drive(position_of("k7/8/8/8/8/8/8/K1NB4 w"), 0),
            syzygy_drive(position_of("7k/8/8/8/8/8/8/K1NB4 w"), 0));
  // From a8 along the eighth rank to h8, the white king kept far: never
  // less on the way.
  const char* eighth_rank[] = {"k7", "1k6", "2k5", "3k4", "4k3", "5k2", "6k1", "7k"};
  int first = 0, last = 0;
  for (const char* rank : eighth_rank) {
    std::string text = std::string(rank) + "/8/8/8/8/8/8/K1BN4 w";
    int drive = syzygy_drive(position_of(text.c_str()), 0);
    if (rank == eighth_rank[0]) first = drive;
    EXPECT_GE(drive, last) << text;
    last = drive;
  }
  EXPECT_GT(last, first);
  // A lone rook and king do not mind the corner's colour.
  EXPECT_EQ(syzygy_drive(position_of("7k/8/8/8/8/8/8/K5R1 w"), 0),
            syzygy_drive(position_of("k7/8/8/8/8/8/8/1R5K w"), 0));
}

}  // namespace
