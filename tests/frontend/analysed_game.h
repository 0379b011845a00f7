// A small analysed game for the tests of the annotations and the graph:
// 1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# with its searched scores set by
// hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/move_do.h"
#include "eval/value.h"
#include "eval/wdl.h"
#include "frontend/annotate.h"
#include "frontend/pgn.h"
#include "pgn_fixtures.h"

inline move_t move_of(const pgn_game& game, size_t index) { return game.main.moves.at(index).move; }

// 1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7#, with scores set by hand: White's
// 2. Qh5 gives away 40 centipawns from a level game (no mark), Black's
// 2... Nc6 60 (an inaccuracy), 3... Nf6 walks into mate (a blunder).
struct ScholarsMate : testing::Test {
  void SetUp() override {
    std::vector<pgn_game> games = read_games(
        "[White \"Tal\"]\n[Black \"Botvinnik\"]\n[Result \"1-0\"]\n\n"
        "1. e4 e5 2. Qh5 Nc6 {old [%eval 9.99] note} 3. Bc4 Nf6! 4. Qxf7# 1-0\n");
    ASSERT_EQ(games.size(), 1u);
    game = games[0];
    ASSERT_EQ(game.main.moves.size(), 7u);
    // Best lines: the move played where it was the engine's choice.
    struct Row {
      int value;
      move_t best;
    };
    auto board = std::make_unique<board_t>();
    std::string message;
    ASSERT_TRUE(pgn_start_board(&game, board.get(), &message));
    const move_t qe7 = static_cast<move_t>((59 << 6) | 52);  // d8e7
    const move_t nf6 = static_cast<move_t>((62 << 6) | 45);  // g8f6
    const Row rows[] = {
        {30, move_of(game, 0)},
        {-30, move_of(game, 1)},
        {30, static_cast<move_t>((6 << 6) | 21)},  // g1f3
        {10, nf6},
        {50, move_of(game, 4)},
        {-50, qe7},
        {value_mate - 1, move_of(game, 6)},
    };
    for (const Row& row : rows) {
      position_eval eval{};
      eval.value = row.value;
      eval.material = wdl_material(board.get());
      eval.depth = 5;
      eval.pv[eval.pv_size++] = row.best;
      analysis.positions.push_back(eval);
      undo_record undo;
      move_do(board.get(), move_of(game, analysis.positions.size() - 1), &undo);
    }
    position_eval mated{};
    mated.terminal = true;
    mated.value = -value_mate;
    mated.material = wdl_material(board.get());
    analysis.positions.push_back(mated);
    judge_game(&game, &analysis);
  }
  pgn_game game;
  game_analysis analysis;
};
