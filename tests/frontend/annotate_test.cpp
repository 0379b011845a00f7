// The annotations of an analysed game: scores in the form GUIs read, the
// winning-chance curve and the marks it gives, the verdict on every move
// of a game whose searched scores are set by hand, and the annotated record
// (eval comments, NAGs, better lines, summaries) read back.
#include "frontend/annotate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysed_game.h"
#include "eval/value.h"
#include "frontend/pgn_write.h"

namespace {

TEST(Annotate, ScoresFromWhitesPointOfView) {
  struct Case {
    int value;
    int side;
    const char* text;
  };
  const Case cases[] = {
      {35, white, "0.35"},
      {35, black, "-0.35"},
      {0, white, "0.00"},
      {0, black, "0.00"},
      {-5, white, "-0.05"},
      {-120, black, "1.20"},
      {12345, white, "123.45"},
      {value_mate - 5, white, "#3"},  // mate given in five plies: three moves
      {value_mate - 5, black, "#-3"},
      {value_mate - 1, black, "#-1"},
      {-(value_mate - 4), white, "#-2"},  // mated in four plies: two moves
      {-(value_mate - 4), black, "#2"},
      {-value_mate, white, "#0"},  // the side to move is mated
      {-value_mate, black, "#0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eval_text(c.value, c.side), c.text) << c.value << " " << c.side;
}

constexpr int all_men = 78;  // the material of the start position, as the model counts it

TEST(Annotate, ExpectedScoreAndMarks) {
  for (int material : {all_men, 40, 10, 0}) {
    EXPECT_DOUBLE_EQ(expected_score(0, material), 0.5) << material;
    EXPECT_DOUBLE_EQ(expected_score(value_mate - 3, material), 1.0);
    EXPECT_DOUBLE_EQ(expected_score(-(value_mate - 2), material), 0.0);
    for (int value = -3000; value < 3000; value += 10) {
      ASSERT_LE(expected_score(value, material), expected_score(value + 10, material)) << value;
      ASSERT_NEAR(expected_score(value, material) + expected_score(-value, material), 1.0, 1e-9)
          << value;
    }
  }
  // The centipawns that the header gives for each mark, thrown away from a
  // level position with all the men on the board.
  struct Loss {
    int centipawns;
    move_mark mark;
  };
  const Loss losses[] = {{46, mark_none},    {47, mark_inaccuracy}, {97, mark_inaccuracy},
                         {98, mark_mistake}, {159, mark_mistake},   {160, mark_blunder}};
  for (const Loss& loss : losses) {
    double fall = expected_score(0, all_men) - expected_score(-loss.centipawns, all_men);
    EXPECT_EQ(mark_of_fall(fall), loss.mark) << loss.centipawns;
  }
  struct Case {
    double fall;
    move_mark mark;
  };
  const Case cases[] = {{0.0, mark_none},          {0.0999, mark_none},  {0.10, mark_inaccuracy},
                        {0.1999, mark_inaccuracy}, {0.20, mark_mistake}, {0.2999, mark_mistake},
                        {0.30, mark_blunder},      {1.0, mark_blunder}};
  for (const Case& c : cases) EXPECT_EQ(mark_of_fall(c.fall), c.mark) << c.fall;
}

TEST_F(ScholarsMate, VerdictsAndSummaries) {
  struct Expected {
    int loss;
    move_mark mark;
  };
  // Losses with both scores within the bound: 30 - 10, 10 - (-50); the mate
  // against Black counts as the bound: -50 - (-1000).
  const Expected expected[] = {{0, mark_none},        {0, mark_none}, {40, mark_none},
                               {60, mark_inaccuracy}, {0, mark_none}, {950, mark_blunder},
                               {0, mark_none}};
  ASSERT_EQ(analysis.verdicts.size(), 7u);
  for (size_t i = 0; i < 7; i++) {
    EXPECT_EQ(analysis.verdicts[i].loss, expected[i].loss) << "move " << i;
    EXPECT_EQ(analysis.verdicts[i].mark, expected[i].mark) << "move " << i;
  }
  EXPECT_NEAR(analysis.verdicts[5].fall, expected_score(-50, all_men), 1e-12);
  const player_summary& w = analysis.players[white];
  const player_summary& b = analysis.players[black];
  EXPECT_EQ(w.moves, 4);
  EXPECT_EQ(average_loss(w), 10);
  EXPECT_EQ(w.marks[mark_inaccuracy] + w.marks[mark_mistake] + w.marks[mark_blunder], 0);
  EXPECT_EQ(b.moves, 3);
  EXPECT_EQ(average_loss(b), 337);  // (0 + 60 + 950) / 3
  EXPECT_EQ(b.marks[mark_inaccuracy], 1);
  EXPECT_EQ(b.marks[mark_mistake], 0);
  EXPECT_EQ(b.marks[mark_blunder], 1);
}

TEST_F(ScholarsMate, AnnotatedGameReadsBack) {
  annotate_game(&game, analysis, "Vesk test");
  std::string text;
  pgn_write_game(&game, &text);
  std::vector<pgn_game> games = read_games(text);
  ASSERT_EQ(games.size(), 1u);
  const pgn_game& annotated = games[0];
  ASSERT_TRUE(annotated.faults.empty()) << annotated.faults[0].message << "\n" << text;
  EXPECT_EQ(pgn_tag_value(&annotated, "Annotator"), "Vesk test");
  ASSERT_EQ(annotated.main.comments.size(), 2u) << text;
  EXPECT_EQ(folded(annotated.main.comments[0]),
            "Tal (White): average centipawn loss 10, 0 inaccuracies, 0 mistakes, 0 blunders");
  EXPECT_EQ(folded(annotated.main.comments[1]),
            "Botvinnik (Black): average centipawn loss 337, 1 inaccuracy, 0 mistakes, 1 blunder");

  // The score after each move, from White's side: the next position's.
  const char* const evals[] = {"0.30", "0.30", "-0.10", "0.50", "0.50", "#1", "#0"};
  const std::vector<pgn_move>& moves = annotated.main.moves;
  ASSERT_EQ(moves.size(), 7u);
  for (size_t i = 0; i < 7; i++) {
    ASSERT_FALSE(moves[i].comments.empty()) << i;
    EXPECT_EQ(moves[i].comments[0], std::string("[%eval ") + evals[i] + "]") << i;
  }
  // The old score is gone from the old comment; the rest of it stays.
  ASSERT_EQ(moves[3].comments.size(), 2u);
  EXPECT_EQ(moves[3].comments[1].find("[%eval"), std::string::npos);
  EXPECT_NE(moves[3].comments[1].find("old"), std::string::npos);
  EXPECT_NE(moves[3].comments[1].find("note"), std::string::npos);
  // 2... Nc6 ?! with the better 2... Nf6; 3... Nf6 keeps its "!" and gets no
  // mark of ours, but gets the better line all the same.
  EXPECT_EQ(moves[3].nags, std::vector<int>{nag_inaccuracy});
  ASSERT_EQ(moves[3].variations.size(), 1u);
  ASSERT_EQ(moves[3].variations[0].moves.size(), 1u);
  EXPECT_EQ(moves[3].variations[0].moves[0].move, static_cast<move_t>((62 << 6) | 45));
  EXPECT_EQ(moves[3].variations[0].moves[0].comments, std::vector<std::string>{"[%eval -0.10]"});
  EXPECT_EQ(moves[5].nags, std::vector<int>{1});
  ASSERT_EQ(moves[5].variations.size(), 1u);
  EXPECT_EQ(moves[5].variations[0].moves[0].comments, std::vector<std::string>{"[%eval 0.50]"});
  for (size_t i : {0, 1, 2, 4, 6}) EXPECT_TRUE(moves[i].variations.empty()) << i;
}

}  // namespace
