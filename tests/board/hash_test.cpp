/*
 * Pins the position hashing to fixed numbers and checks the rules its keys obey. Boards are set up
 * from FEN, in one test also played forward with move_do, and their stored keys are compared with
 * constants, with hash_key or with XORs of random_table entries. Tests that use a board or
 * castle_key_table call init_tables_once first.
 */
#include "board/hash.h"

#include <gtest/gtest.h>

#include <memory>

#include "board/move.h"
#include "board_tables.h"

namespace {

struct KeyCase {
  const char* name;
  const char* fen;
  // Unused entries are null and end the line early; four moves fill the array, and the loop then
  // stops at its end.
  const char* moves[4];
  uint64_t key;
};

// The published book keys: the start position, and positions without and with
// a possible en-passant capture.
const KeyCase key_cases[] = {
    {"start", start_fen, {}, 0x463B96181691FC9CULL},
    {"e4", start_fen, {"e2e4"}, 0x823C9B50FD114196ULL},
    {"e4 d5 e5 f5", start_fen, {"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22A48B5A8E47FF78ULL},
    {"same after FEN",
     "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
     {},
     0x22A48B5A8E47FF78ULL},
};

TEST(Hash, PublishedBookKeys) {
  init_tables_once();
  auto board = std::make_unique<board_t>();
  for (const KeyCase& c : key_cases) {
    board_from_fen(board.get(), c.fen);
    for (const char* text : c.moves) {
      if (text == nullptr) break;
      move_t move = move_parse(text, board.get());
      ASSERT_NE(move, no_move) << text;
      undo_record undo;
      move_do(board.get(), move, &undo);
      // Compares the key move_do keeps with a full recomputation after each move, so a failure
      // names the first move that broke it.
      EXPECT_EQ(board->key, hash_key(board.get())) << c.name << " " << text;
    }
    EXPECT_EQ(board->key, c.key) << c.name;
  }
}

TEST(Hash, StartMaterialKeyIsTheXorOfTheCountEntries) {
  init_tables_once();
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), start_fen);
  EXPECT_EQ(board->material_key, 0x1EA43784AF0788ABULL);
  uint64_t expected = 0;
  const int counts[kind_count_12] = {8, 8, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1};
  for (int kind = 0; kind < kind_count_12; kind++) {
    // A kind with n men contributes its first n entries: kind 2 with two men gives entries 32 and
    // 33.
    for (int i = 0; i < counts[kind]; i++) expected ^= random_table[16 * kind + i];
  }
  EXPECT_EQ(board->material_key, expected);
}

TEST(Hash, TableRowsAsPublished) {
  struct Row {
    int index;
    uint64_t value;
  };
  const Row rows[] = {
      {0, 0x9D39247E33776D41ULL},   {1, 0x2AF7398005AAA5C7ULL},   {2, 0x44DB015024623547ULL},
      {3, 0x9C15F73E62A76AE2ULL},   {64, 0x5355F900C2A82DC7ULL},  {768, 0x31D71DCE64B2C310ULL},
      {769, 0xF165B587DF898190ULL}, {770, 0xA57E6339DD2CF3A0ULL}, {771, 0x1EF6E6DBB1961EC9ULL},
      {772, 0x70CC73D90BC26E24ULL}, {779, 0x67A34DAC4356550BULL}, {780, 0xF8D626AAAF278509ULL},
  };
  for (const Row& row : rows) EXPECT_EQ(random_table[row.index], row.value) << row.index;
}

TEST(Hash, CastleKeysAreXorLinear) {
  init_tables_once();
  EXPECT_EQ(castle_key_table[0], 0u);
  EXPECT_EQ(castle_key_table[1], random_table[768]);
  EXPECT_EQ(castle_key_table[8], random_table[771]);
  // Rights sets combine by XOR of their masks: a = 3 and b = 1 must give entry 2.
  for (int a = 0; a < 16; a++) {
    for (int b = 0; b < 16; b++)
      EXPECT_EQ(castle_key_table[a] ^ castle_key_table[b], castle_key_table[a ^ b]);
  }
}

TEST(Hash, PawnKeyIgnoresPiecesAndMaterialKeyIgnoresPlaces) {
  init_tables_once();
  auto a = std::make_unique<board_t>();
  auto b = std::make_unique<board_t>();
  board_from_fen(a.get(), "4k3/pp6/8/8/8/8/PP6/R3K3 w - - 0 1");
  // Only the rook's square and the side to move differ from the first board.
  board_from_fen(b.get(), "4k3/pp6/8/8/8/8/PP6/4K2R b - - 0 1");
  EXPECT_EQ(a->pawn_key, b->pawn_key);
  EXPECT_EQ(a->material_key, b->material_key);
  EXPECT_NE(a->key, b->key);
  // The b7 pawn now stands on b6, which changes places but no counts.
  board_from_fen(b.get(), "4k3/p7/1p6/8/8/8/PP6/R3K3 w - - 0 1");
  EXPECT_NE(a->pawn_key, b->pawn_key);
  EXPECT_EQ(a->material_key, b->material_key);
}

}  // namespace
