// The bitbase library's root as the engine hands it over: the arguments it
// refuses, the position after each move (captures, en passant, promotions,
// the en-passant square a double step leaves) and the ranking by mate
// distance under the fifty-move count.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "egbb_args.h"
#include "egbb_board.h"
#include "knowledge/egbb/egbb_root.h"
#include "knowledge/egbb/egbb_score.h"

namespace {

// Squares as egbb numbers them.
int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

egbb_position position_of(const char* text) {
  egbb_args a = args_from_text(text);
  egbb_position position{};
  EXPECT_TRUE(
      egbb_position_read(a.side, a.white_king, a.black_king, a.pieces, a.squares, &position))
      << text;
  return position;
}

// "e2e4", "a7a8n": a move code as the engine writes it.
int code_of(const std::string& move) {
  int promotion = 0;
  if (move.size() == 5) promotion = static_cast<int>(std::string("?kqrbn").find(move[4]));
  return egbb_move_code(sq(move.c_str()), sq(move.c_str() + 2), promotion);
}

bool read_root(const char* text, int ep_square, int clock, const std::vector<std::string>& moves,
               egbb_root* root) {
  std::vector<int> codes;
  for (const std::string& move : moves) codes.push_back(code_of(move));
  return egbb_root_read(position_of(text), ep_square, clock, 0, static_cast<int>(codes.size()),
                        codes.data(), root);
}

// Arguments that do not describe a root are refused; each case breaks one
// rule, next to the same root read correctly.
TEST(EgbbRoot, ReadRefusesWhatIsNotARoot) {
  struct read_case {
    const char* position;
    int ep_square;
    int clock;
    std::vector<std::string> moves;
    bool read;
    const char* why;
  };
  const char* pawns = "8/8/8/8/Pp6/8/8/K1k5 b";  // Black may take on a3 en passant
  const read_case cases[] = {
      {pawns, sq("a3"), 0, {"b4a3", "b4b3", "c1c2"}, true, "a correct root"},
      {pawns, egbb_no_ep, 0, {"b4b3"}, true, "no en-passant square"},
      {pawns, sq("a3"), 1 << 16, {"b4b3"}, true, "the largest clock"},
      {pawns, sq("b3"), 0, {"b4b3"}, false, "no pawn came past the square"},
      {pawns, sq("a6"), 0, {"b4b3"}, false, "the square of the other side"},
      {"8/8/8/8/Pp6/8/8/K1k5 w", sq("a3"), 0, {"a1a2"}, false, "the side to move has the pawn"},
      {pawns, egbb_no_ep, 0, {"b4a3"}, false, "en passant without the square"},
      {pawns, sq("a3"), -1, {"b4b3"}, false, "a negative clock"},
      {pawns, sq("a3"), (1 << 16) + 1, {"b4b3"}, false, "a clock beyond any count"},
      {pawns, sq("a3"), 0, {}, false, "no move"},
      {pawns, sq("a3"), 0, {"d4d3"}, false, "no man on the origin"},
      {pawns, sq("a3"), 0, {"a4a5"}, false, "the other side's man"},
      {"8/8/8/8/1p6/8/2k5/K7 b", egbb_no_ep, 0, {"c2b3"}, true, "a king move"},
      {"8/8/8/8/1p6/8/2k5/K7 b", egbb_no_ep, 0, {"c2b4"}, false, "onto its own man"},
      {"8/8/8/8/1p6/8/2k5/K7 b", egbb_no_ep, 0, {"c2a1"}, false, "taking the king"},
      {"8/8/8/8/8/8/1p6/2k4K b", egbb_no_ep, 0, {"b2b1q", "b2b1n"}, true, "promotions"},
      {"8/8/8/8/8/8/1p6/2k4K b", egbb_no_ep, 0, {"b2b1"}, false, "a promotion without a piece"},
      {"8/8/8/8/8/1p6/8/K1k5 b", egbb_no_ep, 0, {"b3b2q"}, false, "a piece without a promotion"},
  };
  for (const read_case& c : cases) {
    egbb_root root;
    EXPECT_EQ(read_root(c.position, c.ep_square, c.clock, c.moves, &root), c.read) << c.why;
  }
  std::vector<int> many(egbb_root_moves_max + 1, code_of("b4b3"));
  egbb_root root;
  EXPECT_FALSE(egbb_root_read(position_of(pawns), egbb_no_ep, 0, 0, static_cast<int>(many.size()),
                              many.data(), &root));
  EXPECT_TRUE(egbb_root_read(position_of(pawns), egbb_no_ep, 0, 1, egbb_root_moves_max, many.data(),
                             &root));
  EXPECT_TRUE(root.repeated);
  EXPECT_EQ(root.moves[0].from, sq("b4"));
  EXPECT_EQ(root.moves[0].to, sq("b3"));
}

// The position after each kind of move, the en-passant square it leaves
// and whether it restarts the fifty-move count.
TEST(EgbbRoot, ChildFollowsTheMove) {
  struct child_case {
    const char* position;
    int ep_square;
    const char* move;
    const char* child;  // FEN placement and side; nullptr: refused
    int child_ep;
    bool zeroing;
  };
  const child_case cases[] = {
      {"8/8/8/8/3k4/8/8/K6Q w", egbb_no_ep, "h1h5", "8/8/8/7Q/3k4/8/8/K7 b", egbb_no_ep, false},
      {"8/8/3k4/8/8/2r5/8/Q3K3 w", egbb_no_ep, "a1c3", "8/8/3k4/8/8/2Q5/8/4K3 b", egbb_no_ep, true},
      {"8/8/8/8/Pp6/8/8/K1k5 b", sq("a3"), "b4a3", "8/8/8/8/8/p7/8/K1k5 w", egbb_no_ep, true},
      {"8/8/8/8/8/8/1p6/2k4K b", egbb_no_ep, "b2b1n", "8/8/8/8/8/8/8/1nk4K w", egbb_no_ep, true},
      // A double step beside a pawn of the other side leaves the square...
      {"8/8/8/8/1p6/8/P7/K1k5 w", egbb_no_ep, "a2a4", "8/8/8/8/Pp6/8/8/K1k5 b", sq("a3"), true},
      // ...but not when that pawn may not take (it shields its king from
      // the rook on the file, or with the pawn taken from the rank), nor
      // when no pawn stands beside it.
      {"1k6/8/8/8/1p6/8/P7/KR6 w", egbb_no_ep, "a2a4", "1k6/8/8/8/Pp6/8/8/KR6 b", egbb_no_ep, true},
      {"8/8/8/8/k1p4R/8/3P4/K7 w", egbb_no_ep, "d2d4", "8/8/8/8/k1pP3R/8/8/K7 b", egbb_no_ep, true},
      {"8/8/8/8/8/1p6/P7/K1k5 w", egbb_no_ep, "a2a4", "8/8/8/8/P7/1p6/8/K1k5 b", egbb_no_ep, true},
      // A move that leaves the own king attacked.
      {"8/8/8/8/k7/8/KR5r/8 w", egbb_no_ep, "b2b5", nullptr, egbb_no_ep, false},
  };
  for (const child_case& c : cases) {
    egbb_root root;
    ASSERT_TRUE(read_root(c.position, c.ep_square, 0, {c.move}, &root))
        << c.position << " " << c.move;
    egbb_position child;
    int child_ep = 0;
    bool zeroing = false;
    bool played = egbb_root_child(root, 0, &child, &child_ep, &zeroing);
    ASSERT_EQ(played, c.child != nullptr) << c.position << " " << c.move;
    if (!played) continue;
    std::string fen = fen_of_position(child);
    EXPECT_EQ(fen.substr(0, fen.size() - 8), c.child) << c.position << " " << c.move;
    EXPECT_EQ(child_ep, c.child_ep) << c.position << " " << c.move;
    EXPECT_EQ(zeroing, c.zeroing) << c.position << " " << c.move;
  }
}

// Mate distances under the fifty-move count: the root's score is one ply
// further than the answer after the move, and a mate counts as assured only
// when it falls within the count: 100 plies after a capture or pawn move,
// otherwise 100 plies from the last one.
TEST(EgbbRoot, MateRankingCountsTheFiftyMoveRule) {
  struct mate_case {
    int child_answer;
    bool zeroing;
    int clock;
    int score;
    bool assured;
  };
  const mate_case cases[] = {
      {gaviota_mate_score(false, 0), false, 99, score_mate - 1, true},    // mates at once
      {gaviota_mate_score(false, 0), false, 100, score_mate - 1, false},  // after the count
      {gaviota_mate_score(false, 20), false, 79, score_mate - 21, true},  // on ply 100
      {gaviota_mate_score(false, 20), false, 80, score_mate - 21, false},
      {gaviota_mate_score(false, 100), true, 90, score_mate - 101, true},  // the count restarts
      {gaviota_mate_score(false, 101), true, 0, score_mate - 102, false},
      {score_draw, false, 500, score_draw, true},
      {gaviota_mate_score(true, 30), false, 0, 31 - score_mate, true},  // lost in 31 plies
      {gaviota_mate_score(true, 30), false, 70, 31 - score_mate, false},
  };
  for (const mate_case& c : cases) {
    egbb_ranked_move ranked = egbb_mate_ranked(c.child_answer, c.zeroing, c.clock);
    EXPECT_EQ(ranked.score, c.score) << c.child_answer << " clock " << c.clock;
    EXPECT_EQ(ranked.assured, c.assured) << c.child_answer << " clock " << c.clock;
  }

  // From best to worst for the side to move, at clock 60: assured wins by
  // the shorter mate, a win the count may not reach, the draw, a loss the
  // count may save, then assured losses by the longer mate.
  const int best_to_worst[] = {
      gaviota_mate_score(false, 4),  gaviota_mate_score(false, 30),
      gaviota_mate_score(false, 50), score_draw,
      gaviota_mate_score(true, 60),  gaviota_mate_score(true, 30),
      gaviota_mate_score(true, 2),
  };
  int previous = 0;
  for (size_t i = 0; i < std::size(best_to_worst); i++) {
    int rank = egbb_mate_ranked(best_to_worst[i], false, 60).rank;
    if (i > 0) {
      EXPECT_LT(rank, previous) << "answer " << best_to_worst[i];
    }
    previous = rank;
  }
}

}  // namespace
