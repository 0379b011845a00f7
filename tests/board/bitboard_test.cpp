#include "board/bitboard.h"

#include <gtest/gtest.h>

#include "board/attack.h"
#include "move_fixtures.h"

namespace {

// The squares a walk of the 16x16 array visits from the square along the
// step before it leaves the board.
bitboard_t walked_ray(int square, int step) {
  // The starting square is not part of its own ray, and a square at the edge yields an empty set.
  bitboard_t ray = 0;
  for (int sq = square + step; square_is_ok(sq); sq += step) ray |= bb_of_square(sq);
  return ray;
}

TEST(Bitboard, RaysAndLeapersMatchTheArrayWalks) {
  init_tables_once();
  for (int sq64 = 0; sq64 < 64; sq64++) {
    int square = sq64_to_square[sq64];
    bitboard_t diagonals = 0, straights = 0;
    for (int direction = 0; direction < direction_count; direction++) {
      int step = queen_steps[direction];
      EXPECT_EQ(direction_steps[direction], step);
      // step_direction is the inverse of direction_steps; steps can be negative, so the index is
      // shifted by an offset.
      EXPECT_EQ(step_direction[step + step_direction_offset], direction);
      EXPECT_EQ(ray_bb[direction][sq64], walked_ray(square, step)) << sq64 << " " << step;
      (slider_of_step(step) == bishop_flag ? diagonals : straights) |= ray_bb[direction][sq64];
    }
    EXPECT_EQ(bishop_lines_bb[sq64], diagonals) << sq64;
    EXPECT_EQ(rook_lines_bb[sq64], straights) << sq64;
    bitboard_t knights = 0, kings = 0;
    for (int i = 0; knight_steps[i] != 0; i++) {
      // A jump over a side edge lands in the array's margin instead of wrapping onto the next
      // rank, so this one test is enough.
      if (square_is_ok(square + knight_steps[i])) knights |= bb_of_square(square + knight_steps[i]);
    }
    for (int i = 0; king_steps[i] != 0; i++) {
      if (square_is_ok(square + king_steps[i])) kings |= bb_of_square(square + king_steps[i]);
    }
    for (int to64 = 0; to64 < 64; to64++) {
      int step = line_step(square, sq64_to_square[to64]);
      // Pairs that share no line, and a square paired with itself, have step 0 and must give -1.
      int expected = step == 0 ? -1 : step_direction[step + step_direction_offset];
      EXPECT_EQ(direction_to(sq64, to64), expected) << sq64 << " " << to64;
    }
    EXPECT_EQ(knight_bb[sq64], knights) << sq64;
    EXPECT_EQ(king_bb[sq64], kings) << sq64;
  }
  EXPECT_EQ(step_direction[14 + step_direction_offset], -1);  // a knight jump
  EXPECT_EQ(step_direction[0 + step_direction_offset], -1);
  // Corner rays: a1 sees 7 squares up, right and diagonally, nothing down.
  EXPECT_EQ(__builtin_popcountll(ray_bb[6][0]), 7);
  EXPECT_EQ(ray_bb[1][0], 0u);
  // From a1 a knight reaches only b3 and c2; the king on e1 below has two neighbours beside it and
  // three in front.
  EXPECT_EQ(__builtin_popcountll(knight_bb[0]), 2);
  EXPECT_EQ(__builtin_popcountll(king_bb[square_to_sq64[e1]]), 5);
}

TEST(Bitboard, SetsAgreeWithTheSquaresAndFindPawnAttacksAndTheFirstManOnEveryRay) {
  int positions = 0;
  for_random_positions(3, 50, [&](board_t* board) {
    positions++;
    for (int sq64 = 0; sq64 < 64; sq64++) {
      int square = sq64_to_square[sq64];
      int piece = board->squares[square];
      for (int colour = white; colour <= black; colour++) {
        ASSERT_EQ(bb_has_sq64(board->colour_bb[colour], sq64),
                  piece != empty && piece_is_colour(piece, colour))
            << board_picture(board) << square;
      }
      for (int kind = 0; kind < kind_count_12; kind++) {
        ASSERT_EQ(bb_has_sq64(board->kind_bb[kind], sq64),
                  piece != empty && piece_kind12[piece] == kind)
            << board_picture(board) << square;
      }
      for (int colour = white; colour <= black; colour++) {
        int pawn = pawn_of_colour[colour], behind = square - pawn_step[colour];
        bool attacked = board->squares[behind - 1] == pawn || board->squares[behind + 1] == pawn;
        bitboard_t pawns = board->kind_bb[kind_make(type_pawn, colour)];
        ASSERT_EQ(bb_has_sq64(bb_pawn_attacks(pawns, colour), sq64), attacked)
            << board_picture(board) << square;
      }
      bitboard_t occupied = board->colour_bb[white] | board->colour_bb[black];
      for (int direction = 0; direction < direction_count; direction++) {
        int sq = square + direction_steps[direction];
        while (board->squares[sq] == empty) sq += direction_steps[direction];
        int expected = board->squares[sq] == edge ? -1 : square_to_sq64[sq];
        ASSERT_EQ(bb_first_on_ray(direction, sq64, occupied), expected)
            << board_picture(board) << square;
      }
    }
  });
  EXPECT_GT(positions, 500);
}

// The reach sets of a ray, a line, a bishop and a rook against the array
// walk: every square up to the first man, that man included, or up to the edge.
TEST(Bitboard, ReachOfEveryRayAndSliderMatchesTheArrayWalk) {
  int positions = 0;
  for_random_positions(3, 50, [&](board_t* board) {
    positions++;
    bitboard_t occupied = board->colour_bb[white] | board->colour_bb[black];
    for (int sq64 = 0; sq64 < 64; sq64++) {
      int square = sq64_to_square[sq64];
      bitboard_t diagonals = 0, straights = 0, walks[direction_count];
      for (int direction = 0; direction < direction_count; direction++) {
        int step = direction_steps[direction];
        bitboard_t& walked = walks[direction];
        walked = 0;
        for (int sq = square + step; board->squares[sq] != edge; sq += step) {
          walked |= bb_of_square(sq);
          if (board->squares[sq] != empty) break;
        }
        ASSERT_EQ(bb_ray_reach(direction, sq64, occupied), walked)
            << board_picture(board) << square << " " << step;
        (slider_of_step(step) == bishop_flag ? diagonals : straights) |= walked;
      }
      for (int line : {line_diagonal, line_file, line_antidiagonal}) {
        ASSERT_EQ(bb_line_reach(line, sq64, occupied),
                  walks[line] | walks[direction_count - 1 - line])
            << board_picture(board) << square << " " << line;
      }
      ASSERT_EQ(bb_rank_reach(sq64, occupied), walks[3] | walks[4])
          << board_picture(board) << square;
      ASSERT_EQ(bb_bishop_reach(sq64, occupied), diagonals) << board_picture(board) << square;
      ASSERT_EQ(bb_rook_reach(sq64, occupied), straights) << board_picture(board) << square;
    }
  });
  EXPECT_GT(positions, 500);
  // The corners, where the walk's end falls back on the board's last square.
  EXPECT_EQ(bb_ray_reach(6, 0, 0), ray_bb[6][0]);
  EXPECT_EQ(bb_ray_reach(1, 63, 0), ray_bb[1][63]);
  EXPECT_EQ(bb_ray_reach(6, 0, bb_of_sq64(8)), bb_of_sq64(8));
  EXPECT_EQ(bb_ray_reach(7, 0, bb_of_sq64(63)), ray_bb[7][0]);
  EXPECT_EQ(bb_count(bb_rook_reach(0, 0)), 14);
  EXPECT_EQ(bb_line_reach(line_diagonal, 0, ~bitboard_t{0}), bb_of_sq64(9));
  EXPECT_EQ(bb_rank_reach(7, bb_of_sq64(0)), rank_1_bb & ~bb_of_sq64(7));
}

// The reach of a slider walked square by square over the array, the men
// given as a square set.
bitboard_t walked_reach(int square, const int* steps, bitboard_t occupied) {
  bitboard_t reach = 0;
  for (const int* step = steps; *step != 0; step++) {
    for (int sq = square + *step; square_is_ok(sq); sq += *step) {
      reach |= bb_of_square(sq);
      if (bb_has_sq64(occupied, square_to_sq64[sq])) break;
    }
  }
  return reach;
}

// Every set of men on a slider's lines but their last squares, on every
// square, each with random men on the squares that cannot change the reach
// (the last square of each ray and those off the slider's lines): a table
// slot holding a wrong reach, or a square's table running into the next,
// shows here, as does a line form that goes wrong for some men. The tables
// are checked in either build wherever bitboard_init built them.
TEST(Bitboard, SliderReachMatchesTheWalkForEveryBlockerSet) {
  init_tables_once();
  struct slider_case {
    const char* name;
    const int* steps;
    bitboard_t (*reach)(int, bitboard_t);
    const slider_table_t* tables;
    int sets;  // summed over the squares: 2 to the power of the relevant squares
  };
  const slider_case cases[] = {
      {"bishop", bishop_steps, bb_bishop_reach, bishop_table, 5248},
      {"rook", rook_steps, bb_rook_reach, rook_table, 102400},
  };
  uint64_t random = 0x123456789ABCDEFull;
  auto next_random = [&random]() {
    random = random * 6364136223846793005ull + 1442695040888963407ull;
    return random ^ (random >> 29);
  };
  for (const slider_case& c : cases) {
    int sets = 0;
    for (int sq64 = 0; sq64 < 64; sq64++) {
      int square = sq64_to_square[sq64];
      bitboard_t relevant = 0;
      for (const int* step = c.steps; *step != 0; step++) {
        for (int sq = square + *step; square_is_ok(sq + *step); sq += *step)
          relevant |= bb_of_square(sq);
      }
      bitboard_t sub = 0;
      do {
        bitboard_t occupied = sub | (next_random() & ~relevant & ~bb_of_sq64(sq64));
        const bitboard_t walked = walked_reach(square, c.steps, occupied);
        ASSERT_EQ(c.reach(sq64, occupied), walked)
            << c.name << " " << sq64 << " " << std::hex << occupied;
        // The portable build's tables, where this processor has them.
        if (slider_tables_built) {
          ASSERT_EQ(slider_table_reach(c.tables[sq64], occupied), walked)
              << c.name << " " << sq64 << " " << std::hex << occupied;
        }
        sets++;
        sub = (sub - relevant) & relevant;
      } while (sub != 0);
    }
    EXPECT_EQ(sets, c.sets) << c.name;
  }
}

}  // namespace
