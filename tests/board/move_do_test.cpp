#include "board/move_do.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "board/attack.h"
#include "board/hash.h"
#include "board/move_evasion.h"
#include "board/move_gen.h"
#include "board/move_legal.h"
#include "board_tables.h"
#include "eval/pst.h"
#include "listed_men.h"
#include "move_fixtures.h"

namespace {

int sq(const char* name) { return square_make(file_from_char(name[0]), rank_from_char(name[1])); }

// The record up to and including the used part of key_stack: what make then
// unmake must leave exactly as it was.
bool same_record(const board_t* a, const board_t* b) {
  // The sizes must agree first, since one of them decides how much to compare. Entries at or above
  // stack_size are left out because making a move writes a key there and taking it back need not
  // erase it: with 12 keys in use, the first 96 bytes of the stack count.
  if (a->stack_size != b->stack_size) return false;
  size_t used = offsetof(board_t, key_stack) + a->stack_size * sizeof(uint64_t);
  return memcmp(a, b, used) == 0;
}

// The piece-square table is still all zero until the evaluation fills it,
// which would hide a wrong incremental sum; these tests put distinct values
// in and restore the table afterwards.
class MoveDo : public testing::Test {
 protected:
  void SetUp() override {
    init_tables_once();
    // Saved after the table setup, and the table is changed before a test loads its position,
    // because loading sums these values into the board.
    memcpy(saved_pst, pst_table, sizeof pst_table);
    for (int kind = 0; kind < 12; kind++) {
      for (int sq64 = 0; sq64 < 64; sq64++) {
        for (int stage = 0; stage < 2; stage++) {
          // Between 1 and 97, so no entry is zero, and negative for odd kinds. Kind 1, square 0,
          // stage 1: 131 + 7919 = 8050, remainder 96, plus 1, stored as -97.
          int value = (kind * 131 + sq64 * 17 + stage * 7919) % 97 + 1;
          pst_table[kind][sq64][stage] = static_cast<int16_t>(kind % 2 == 0 ? value : -value);
        }
      }
    }
  }
  // The table is global, so later tests in the same program would otherwise see these values.
  void TearDown() override { memcpy(pst_table, saved_pst, sizeof pst_table); }

  void set(const char* fen) { board_from_fen(board.get(), fen); }
  // The text is read against the current position, so parse has to come before the move is made. A
  // failed parse is recorded but does not stop the test.
  move_t parse(const char* text) {
    move_t move = move_parse(text, board.get());
    EXPECT_NE(move, no_move) << text;
    return move;
  }

  int16_t saved_pst[12][64][2];
  std::unique_ptr<board_t> board = std::make_unique<board_t>();
  std::unique_ptr<board_t> before = std::make_unique<board_t>();
  std::unique_ptr<board_t> scratch = std::make_unique<board_t>();
};

// Every field that board_init_list derives, compared with a from-scratch
// rebuild of a copy. The piece lists are compared as sets here: within one
// type their order is the order of play, which expected_lists below checks.
void expect_matches_scratch(const board_t* board, board_t* scratch, const char* context) {
  board_copy(scratch, board);
  board_init_list(scratch);
  for (int colour = white; colour <= black; colour++) {
    EXPECT_EQ(board->material_sum[colour], scratch->material_sum[colour]) << context;
    EXPECT_EQ(board->piece_count[colour], scratch->piece_count[colour]) << context;
    EXPECT_EQ(board->pawn_count[colour], scratch->pawn_count[colour]) << context;
    for (int file = 0; file < 16; file++) {
      EXPECT_EQ(board->pawn_ranks[colour][file], scratch->pawn_ranks[colour][file]) << context;
    }
    EXPECT_EQ(__builtin_popcount(board->piece_live[colour]), board->piece_count[colour]) << context;
    EXPECT_EQ(__builtin_popcount(board->pawn_live[colour]), board->pawn_count[colour]) << context;
    EXPECT_LE(board->piece_slots[colour], 16) << context;
    EXPECT_EQ(board->piece_live[colour] >> board->piece_slots[colour], 0u) << context;
    for (const int* slots : {board->piece_list[colour], board->pawn_list[colour]}) {
      unsigned live =
          slots == board->piece_list[colour] ? board->piece_live[colour] : board->pawn_live[colour];
      for (; live != 0; live &= live - 1) {
        int slot = lowest_index(live);
        EXPECT_EQ(board->list_index[slots[slot]], slot) << context;
        EXPECT_TRUE(piece_is_colour(board->squares[slots[slot]], colour)) << context;
      }
    }
    const std::vector<int> pieces = listed_pieces(board, colour);
    EXPECT_EQ(pieces[0], scratch->piece_list[colour][0]) << context << ": king first";
    for (size_t i = 1; i < pieces.size(); i++) {
      EXPECT_GE(piece_type6[board->squares[pieces[i - 1]]], piece_type6[board->squares[pieces[i]]])
          << context << ": pieces grouped by type";
    }
  }
  for (int square = 0; square < square_count; square++) {
    // Same squares listed (list_index is -1 exactly on the unlisted ones).
    EXPECT_EQ(board->list_index[square] < 0, scratch->list_index[square] < 0) << context;
  }
  EXPECT_EQ(board->total_pieces, scratch->total_pieces) << context;
  for (int kind = 0; kind < kind_count_12; kind++)
    EXPECT_EQ(board->kind_count[kind], scratch->kind_count[kind]) << context;
  EXPECT_EQ(board->pst_opening, scratch->pst_opening) << context;
  EXPECT_EQ(board->pst_endgame, scratch->pst_endgame) << context;
  EXPECT_EQ(board->key, scratch->key) << context;
  EXPECT_EQ(board->pawn_key, scratch->pawn_key) << context;
  EXPECT_EQ(board->material_key, scratch->material_key) << context;
  for (int colour = white; colour <= black; colour++) {
    EXPECT_EQ(board->colour_bb[colour], scratch->colour_bb[colour])
        << context << ": colour set " << colour;
  }
  for (int kind = 0; kind < kind_count_12; kind++) {
    EXPECT_EQ(board->kind_bb[kind], scratch->kind_bb[kind]) << context << ": kind set " << kind;
  }
}

TEST_F(MoveDo, CastlingMovesTheRookAndDropsBothRights) {
  set("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 9");
  move_t move = parse("e1g1");
  ASSERT_TRUE(move_is_castle(move));
  board_copy(before.get(), board.get());
  undo_record undo;
  move_do(board.get(), move, &undo);
  // 15 without the white bits 1 and 2.
  EXPECT_EQ(board->castle_rights, 12);
  EXPECT_EQ(board->squares[sq("f1")], white_rook);
  EXPECT_EQ(board->squares[sq("h1")], empty);
  EXPECT_EQ(board->squares[sq("g1")], white_king);
  EXPECT_EQ(board->halfmove_clock, 4);
  EXPECT_EQ(board->key, hash_key(board.get()));
  EXPECT_EQ(board->last_mover, white_king);
  expect_matches_scratch(board.get(), scratch.get(), "e1g1");
  move_undo(board.get(), move, &undo);
  EXPECT_TRUE(same_record(board.get(), before.get()));

  set("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  move_do(board.get(), parse("e8c8"), &undo);
  EXPECT_EQ(board->castle_rights, 3);
  EXPECT_EQ(board->squares[sq("d8")], black_rook);
  EXPECT_EQ(board->squares[sq("a8")], empty);
}

// Chess960 castling: the king ends on the g- or c-file, the rook on the f- or
// d-file, wherever they started, even on each other's squares; the side's
// rights go, the other side's stay; unmake restores the record exactly.
TEST_F(MoveDo, Chess960CastlingPutsKingAndRookOnTheirFiles) {
  struct Case {
    const char* fen;
    const char* move;  // the king taking its rook
    const char* king;
    const char* rook;
    int rights;  // afterwards
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/1R3KR1 w GBha - 0 1", "f1g1", "g1", "f1", 12},  // king and rook swap
      {"r3k2r/8/8/8/8/8/8/1R3KR1 w GBha - 0 1", "f1b1", "c1", "d1", 12},
      {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", "g1", "f1", 0},   // the king stays
      {"4k3/8/8/8/8/8/8/4KR2 w F - 0 1", "e1f1", "g1", "f1", 0},  // the rook stays
      {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", "b1a1", "c1", "d1", 0},   // the rook crosses the king
      {"2r3kr/8/8/8/8/8/8/2R3KR b HChc - 0 1", "g8h8", "g8", "f8", 3},
  };
  for (const Case& c : cases) {
    board_from_fen(board.get(), c.fen, true);
    board_copy(before.get(), board.get());
    move_t move = parse(c.move);
    ASSERT_TRUE(move_is_castle(move)) << c.fen << " " << c.move;
    int colour = board->side_to_move;
    undo_record undo;
    move_do(board.get(), move, &undo);
    EXPECT_EQ(king_square(board.get(), colour), sq(c.king)) << c.fen << " " << c.move;
    EXPECT_EQ(board->squares[sq(c.rook)], colour == white ? white_rook : black_rook)
        << c.fen << " " << c.move;
    EXPECT_EQ(board->castle_rights, c.rights) << c.fen << " " << c.move;
    EXPECT_EQ(undo.captured, false) << c.fen << " " << c.move;
    EXPECT_EQ(board->total_pieces, before->total_pieces) << c.fen << " " << c.move;
    expect_matches_scratch(board.get(), scratch.get(), c.move);
    move_undo(board.get(), move, &undo);
    EXPECT_TRUE(same_record(board.get(), before.get())) << c.fen << " " << c.move;
  }
}

TEST_F(MoveDo, CapturingARookTakesItsRight) {
  set("r3k2r/8/8/6N1/8/8/8/4K3 w kq - 0 1");
  undo_record undo;
  move_do(board.get(), parse("g5h7"), &undo);
  EXPECT_EQ(board->castle_rights, 12) << "a move elsewhere keeps the rights";
  set("r3k2r/8/6N1/8/8/8/8/4K3 w kq - 0 1");
  move_do(board.get(), parse("g6h8"), &undo);
  // The captured h8 rook takes bit 4 along: 12 - 4 = 8. The a8 rook is still there, so bit 8 stays
  // and Black keeps 500 of material.
  EXPECT_EQ(board->castle_rights, 8);
  EXPECT_TRUE(undo.captured);
  EXPECT_EQ(undo.captured_piece, black_rook);
  EXPECT_EQ(board->last_tactical_to, sq("h8"));
  EXPECT_EQ(board->material_sum[black], 500);
  expect_matches_scratch(board.get(), scratch.get(), "Nxh8");
}

TEST_F(MoveDo, EnPassantTakesThePawnBehindTheTarget) {
  set("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  board_copy(before.get(), board.get());
  move_t move = parse("e5d6");
  undo_record undo;
  move_do(board.get(), move, &undo);
  EXPECT_EQ(board->squares[sq("d5")], empty);
  EXPECT_EQ(board->squares[sq("d6")], white_pawn);
  // The captured pawn is not on the move's target square but one rank behind it, so the undo
  // record must hold its square separately.
  EXPECT_EQ(undo.captured_square, sq("d5"));
  EXPECT_EQ(board->last_tactical_to, sq("d6"));
  EXPECT_EQ(board->ep_target, 0);
  EXPECT_EQ(board->pawn_count[black], 0);
  expect_matches_scratch(board.get(), scratch.get(), "e5xd6");
  move_undo(board.get(), move, &undo);
  EXPECT_EQ(board->squares[sq("e5")], white_pawn);
  EXPECT_EQ(board->squares[sq("d5")], black_pawn);
  EXPECT_EQ(board->squares[sq("d6")], empty);
  EXPECT_TRUE(same_record(board.get(), before.get()));
}

TEST_F(MoveDo, PromotionCaptureInsertsTheQueenAfterTheQueens) {
  set("r3k3/1P6/8/8/8/8/8/1Q1QK2R w - - 0 1");
  board_copy(before.get(), board.get());
  int white_material = board->material_sum[white];
  move_t move = parse("b7a8q");
  undo_record undo;
  move_do(board.get(), move, &undo);
  EXPECT_EQ(board->material_sum[white], white_material + 1000 - 100);
  EXPECT_EQ(board->material_sum[black], 0);
  EXPECT_EQ(listed_pieces(board.get(), white),
            (std::vector<int>{sq("e1"), sq("b1"), sq("d1"), sq("a8"), sq("h1")}));
  EXPECT_EQ(board->pawn_count[white], 0);
  EXPECT_EQ(board->last_tactical_to, sq("a8"));
  EXPECT_EQ(board->last_mover, white_pawn);
  expect_matches_scratch(board.get(), scratch.get(), "bxa8=Q");
  move_undo(board.get(), move, &undo);
  EXPECT_TRUE(same_record(board.get(), before.get()));

  // An under-promotion goes after the pieces of higher code, before lower ones.
  set("4k3/1P6/8/8/8/8/8/NB1QK1R1 w - - 0 1");
  move_do(board.get(), parse("b7b8r"), &undo);
  EXPECT_EQ(listed_pieces(board.get(), white),
            (std::vector<int>{sq("e1"), sq("d1"), sq("g1"), sq("b8"), sq("b1"), sq("a1")}));
}

TEST_F(MoveDo, DoublePushSetsATargetOnlyNextToAnEnemyPawn) {
  set(start_fen);
  undo_record undo;
  move_do(board.get(), parse("e2e4"), &undo);
  // No black pawn stands on d4 or f4, so no target is set, and the key equals the published one
  // for the position after e4.
  EXPECT_EQ(board->ep_target, 0);
  EXPECT_EQ(board->key, 0x823C9B50FD114196ULL);
  set("4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1");
  move_do(board.get(), parse("e2e4"), &undo);
  EXPECT_EQ(board->ep_target, sq("e3"));
  EXPECT_EQ(board->key, hash_key(board.get()));
  move_do(board.get(), parse("e8d8"), &undo);
  EXPECT_EQ(board->ep_target, 0) << "the chance passes after one move";
  EXPECT_EQ(board->key, hash_key(board.get()));
}

TEST_F(MoveDo, NullMovePassesAndResetsTheClock) {
  set("4k3/8/8/8/3pP3/8/8/4K3 b - e3 12 40");
  board_copy(before.get(), board.get());
  null_undo_record undo;
  null_move_do(board.get(), &undo);
  EXPECT_EQ(board->side_to_move, white);
  EXPECT_EQ(board->ep_target, 0);
  EXPECT_EQ(board->halfmove_clock, 0);
  // The clock of 12 gave 12 filler entries, so the pass stores the old key in slot 12 and the
  // depth becomes 13, although the clock itself falls to 0.
  EXPECT_EQ(board->stack_size, 13);
  EXPECT_EQ(board->key_stack[12], before->key);
  EXPECT_EQ(board->key, hash_key(board.get()));
  null_move_undo(board.get(), &undo);
  EXPECT_TRUE(same_record(board.get(), before.get()));
}

TEST_F(MoveDo, RepetitionAfterFourKnightMovesButNotAcrossANullMove) {
  set(start_fen);
  const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  undo_record undo;
  for (int i = 0; i < 4; i++) {
    EXPECT_FALSE(board_repeats(board.get())) << i;
    move_do(board.get(), parse(moves[i]), &undo);
  }
  // The start position loads with an empty stack, so the first move puts its key in slot 0.
  EXPECT_EQ(board->key, board->key_stack[0]);
  EXPECT_TRUE(board_repeats(board.get()));

  // The same start key comes back, but a pass sits in between.
  set(start_fen);
  null_undo_record null_undo;
  move_do(board.get(), parse("g1f3"), &undo);
  move_do(board.get(), parse("g8f6"), &undo);
  move_do(board.get(), parse("f3g1"), &undo);
  null_move_do(board.get(), &null_undo);
  // Two passes give the turn back to Black, so that f6g8 completes the same position as before.
  // The passes put the clock at 0 and the last move makes it 1, so the earlier key, though still
  // stored, lies too far back to count.
  null_move_do(board.get(), &null_undo);
  move_do(board.get(), parse("f6g8"), &undo);
  EXPECT_EQ(board->key, board->key_stack[0]);
  EXPECT_FALSE(board_repeats(board.get()));
}

TEST_F(MoveDo, RepeatsNeedsAClockOfFour) {
  set("4k3/8/8/8/8/8/8/4K3 w - - 3 1");
  // All three stored keys are made equal to the current one, so a match is there to be found and
  // the clock alone must rule it out: a position with the same side to move cannot recur in fewer
  // than four halfmoves.
  for (int i = 0; i < 3; i++) board->key_stack[i] = board->key;
  EXPECT_FALSE(board_repeats(board.get()));
}

TEST_F(MoveDo, VeryLongGameStaysInsideTheKeyStack) {
  set("4k3/8/8/8/8/8/8/4K1N1 w - - 1000 1");
  const char* moves[] = {"g1f3", "e8d8", "f3g1", "d8e8"};
  undo_record undo;
  // Three times the capacity forces the stack to make room while the game goes on; the clock is
  // not cut back and passes the capacity.
  for (int ply = 0; ply < 3 * key_stack_size; ply++) {
    move_do(board.get(), parse(moves[ply % 4]), &undo);
    ASSERT_LE(board->stack_size, key_stack_size);
    ASSERT_EQ(board->key_stack[board->stack_size - 1], undo.saved_key);
    // After each fourth halfmove both men are home again and the position repeats, so the recent
    // keys must survive when room is made.
    if (ply % 4 == 3) {
      ASSERT_TRUE(board_repeats(board.get())) << ply;
    }
  }
  EXPECT_GT(board->halfmove_clock, key_stack_size);
  null_undo_record null_undo;
  for (int i = 0; i < key_stack_size + 10; i++) null_move_do(board.get(), &null_undo);
  EXPECT_LE(board->stack_size, key_stack_size);
}

// The list order make and unmake must keep, as plain lists: the lists of
// the position before the move (the board before) become those after it.
// The moved man keeps its place, a captured man's entry is closed up, a
// promoted piece goes after the last own piece whose code is at least its
// own.
void play_on_plain_lists(const board_t* before, move_t move, std::vector<int> pieces[2],
                         std::vector<int> pawns[2]) {
  int me = before->side_to_move;
  int from = move_from(move), to = move_to(move);
  if (move_is_castle(move)) {
    // King and rook keep their places in the list, whichever squares they
    // go to: under Chess960 rules one may land where the other stood.
    int rook_from = before->castle_rook[move_castle_index(move)];
    int rook_to = square_make(square_file(to) == file_g ? file_f : file_d, square_rank(to));
    for (int& square : pieces[me]) {
      if (square == from) {
        square = to;
      } else if (square == rook_from) {
        square = rook_to;
      }
    }
    return;
  }
  int captured_square = move_is_en_passant(move) ? to ^ 16 : to;
  auto erase = [](std::vector<int>& list, int square) {
    for (size_t i = 0; i < list.size(); i++) {
      if (list[i] == square) {
        list.erase(list.begin() + i);
        return;
      }
    }
    ADD_FAILURE() << "square not listed";
  };
  auto rename = [](std::vector<int>& list, int old_square, int new_square) {
    for (int& square : list) {
      if (square == old_square) square = new_square;
    }
  };
  int captured = before->squares[captured_square];
  if (captured != empty) {
    int colour = piece_colour(captured);
    erase(piece_is_pawn(captured) ? pawns[colour] : pieces[colour], captured_square);
  }
  if (move_is_promote(move)) {
    erase(pawns[me], from);
    int promoted = move_promote(move);
    size_t at = 0;
    while (at < pieces[me].size() && before->squares[pieces[me][at]] >= promoted) at++;
    pieces[me].insert(pieces[me].begin() + at, to);
    return;
  }
  rename(pieces[me], from, to);
  rename(pawns[me], from, to);
}

// The same, starting from the board's own lists before the move.
void expected_lists(const board_t* before, move_t move, std::vector<int> pieces[2],
                    std::vector<int> pawns[2]) {
  for (int colour = white; colour <= black; colour++) {
    pieces[colour] = listed_pieces(before, colour);
    pawns[colour] = listed_pawns(before, colour);
  }
  play_on_plain_lists(before, move, pieces, pawns);
}

void expect_lists(const board_t* board, const std::vector<int> pieces[2],
                  const std::vector<int> pawns[2], const char* context) {
  for (int colour = white; colour <= black; colour++) {
    EXPECT_EQ(listed_pieces(board, colour), pieces[colour]) << context;
    EXPECT_EQ(listed_pawns(board, colour), pawns[colour]) << context;
    // Each man's list index names its slot, which later moves update.
    for (unsigned live = board->piece_live[colour]; live != 0; live &= live - 1)
      EXPECT_EQ(board->list_index[board->piece_list[colour][lowest_index(live)]],
                lowest_index(live))
          << context;
    for (unsigned live = board->pawn_live[colour]; live != 0; live &= live - 1)
      EXPECT_EQ(board->list_index[board->pawn_list[colour][lowest_index(live)]], lowest_index(live))
          << context;
  }
}

// Pseudo-legal moves of the position: evasions when in check, otherwise all
// moves, so that moves leaving the own king attacked are made and unmade too.
void pseudo_moves(list_t* list, const board_t* board) {
  attack_info attack;
  attack_set(&attack, board);
  if (attack.size != 0) {
    gen_evasions(list, board, &attack);
  } else {
    list_clear(list);
    gen_moves(list, board);
  }
}

TEST_F(MoveDo, EveryMoveOfRandomGamesIsIncrementalAndUndoesExactly) {
  struct Start {
    const char* fen;
    bool chess960;
  };
  const Start starts[] = {
      {start_fen, false},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", false},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", false},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", false},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", false},
      {"4k3/P1P3P1/8/8/8/8/p1p3p1/4K3 w - - 0 1", false},      // promotions on both sides
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", false},  // en passant
      // Chess960 castling: kings next to their rooks, on their rooks'
      // destinations, staying where they stand, rooks crossing kings.
      {"r1k1r3/8/8/8/8/8/8/R1K1R3 w EAea - 0 1", true},
      {"1r3kr1/pppppppp/8/8/8/8/PPPPPPPP/1R3KR1 w GBgb - 0 1", true},
      {"rk4r1/8/8/8/8/8/8/RK4R1 w GAga - 0 1", true},
      {"2r3kr/8/8/8/8/8/8/2R3KR w HChc - 0 1", true},
  };
  const int games_per_start = 4, max_plies = 60;
  uint32_t seed = 20261222u;
  auto next_random = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };

  int checked_moves = 0, legal_checked = 0, promotions = 0, castles = 0, en_passants = 0;
  list_t list, legal;
  std::vector<int> pieces[2], pawns[2];
  int castles_960 = 0;
  for (const Start& start : starts) {
    for (int game = 0; game < games_per_start; game++) {
      board_from_fen(board.get(), start.fen, start.chess960);
      for (int ply = 0; ply < max_plies; ply++) {
        pseudo_moves(&list, board.get());
        list_clear(&legal);
        board_copy(before.get(), board.get());
        for (int i = 0; i < list.size; i++) {
          move_t move = list.moves[i];
          char text[6];
          move_to_string(move, board.get(), text, sizeof text);
          int me = board->side_to_move;
          int mover = board->squares[move_from(move)];
          bool tactical = move_is_tactical(move, board.get());
          expected_lists(before.get(), move, pieces, pawns);

          undo_record undo;
          move_do(board.get(), move, &undo);
          checked_moves++;
          expect_lists(board.get(), pieces, pawns, text);
          EXPECT_EQ(board->stack_size, before->stack_size + 1) << text;
          EXPECT_EQ(board->key_stack[before->stack_size], before->key) << text;
          EXPECT_EQ(board->last_mover, mover) << text;
          EXPECT_EQ(board->last_tactical_to, tactical ? move_to(move) : 0) << text;
          EXPECT_EQ(board->key, hash_key(board.get())) << text;
          if (!is_attacked(board.get(), king_square(board.get(), me), colour_opp(me))) {
            // Legal: the position can be rebuilt from scratch.
            expect_matches_scratch(board.get(), scratch.get(), text);
            list_add(&legal, move);
            legal_checked++;
            promotions += move_is_promote(move);
            castles += move_is_castle(move);
            castles_960 += move_is_castle(move) && start.chess960;
            en_passants += move_is_en_passant(move);
          }
          move_undo(board.get(), move, &undo);
          ASSERT_TRUE(same_record(board.get(), before.get()))
              << start.fen << " ply " << ply << " " << text;
        }

        if (!board_in_check(board.get())) {
          null_undo_record null_undo;
          null_move_do(board.get(), &null_undo);
          expect_matches_scratch(board.get(), scratch.get(), "null move");
          null_move_undo(board.get(), &null_undo);
          ASSERT_TRUE(same_record(board.get(), before.get())) << "null move";
        }

        if (legal.size == 0) break;
        undo_record undo;
        move_do(board.get(), legal.moves[next_random(legal.size)], &undo);
      }
    }
  }
  // The games must have exercised every kind of move.
  EXPECT_GT(checked_moves, 10000);
  EXPECT_GT(legal_checked, 5000);
  EXPECT_GT(promotions, 50);
  EXPECT_GT(castles, 20);
  EXPECT_GT(castles_960, 20);
  EXPECT_GT(en_passants, 5);
}

// Random lines that go forward and back many plies at a time, so that a
// capture is taken back after later captures and promotions on top of it
// were: after every make and every unmake the men walk in the order of
// plain lists kept beside the board (entries closed up on a capture, put
// back on its undo), and a line taken back to its start leaves the record
// as it was.
TEST_F(MoveDo, DeepLinesWalkTheMenInThePlainListOrder) {
  const char* starts[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "n1n1k1n1/PPP3PP/8/8/8/8/ppp3pp/N1N1K1N1 w - - 0 1",  // promotions among knights
      "4k3/P1P3P1/8/8/8/8/p1p3p1/4K3 w - - 0 1",
  };
  struct Ply {
    move_t move;
    undo_record undo;
    std::vector<int> pieces[2], pawns[2];  // the plain lists before the move
  };
  uint32_t seed = 20270103u;
  auto next_random = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  int undone_captures = 0, undone_promotions = 0;
  list_t list;
  for (const char* fen : starts) {
    set(fen);
    board_copy(before.get(), board.get());
    std::vector<int> pieces[2], pawns[2];
    for (int colour = white; colour <= black; colour++) {
      pieces[colour] = listed_pieces(board.get(), colour);
      pawns[colour] = listed_pawns(board.get(), colour);
    }
    std::vector<Ply> line;
    for (int step = 0; step < 400; step++) {
      gen_legal_moves(&list, board.get());
      // Forward most of the time, back a few plies at once now and then.
      if (list.size != 0 && (line.empty() || next_random(4) != 0) && line.size() < 40) {
        Ply ply;
        ply.move = list.moves[next_random(list.size)];
        for (int colour = white; colour <= black; colour++) {
          ply.pieces[colour] = pieces[colour];
          ply.pawns[colour] = pawns[colour];
        }
        play_on_plain_lists(board.get(), ply.move, pieces, pawns);
        move_do(board.get(), ply.move, &ply.undo);
        line.push_back(ply);
        expect_lists(board.get(), pieces, pawns, "after a move");
        continue;
      }
      for (int back = 1 + next_random(6); back > 0 && !line.empty(); back--) {
        Ply& ply = line.back();
        undone_captures += ply.undo.captured && line.size() > 1;
        undone_promotions += move_is_promote(ply.move) && line.size() > 1;
        move_undo(board.get(), ply.move, &ply.undo);
        for (int colour = white; colour <= black; colour++) {
          pieces[colour] = ply.pieces[colour];
          pawns[colour] = ply.pawns[colour];
        }
        line.pop_back();
        expect_lists(board.get(), pieces, pawns, "after an undo");
      }
    }
    while (!line.empty()) {
      move_undo(board.get(), line.back().move, &line.back().undo);
      line.pop_back();
    }
    EXPECT_TRUE(same_record(board.get(), before.get())) << fen;
  }
  EXPECT_GT(undone_captures, 100);
  EXPECT_GT(undone_promotions, 20);
}

}  // namespace

// The key of a move of the normal kind, worked out before the move, is the
// key move_do gives; the random games take rights away (king and rook moves,
// captures on a rook's first square) and make double steps that set or do
// not set an en-passant target, and start from positions that have one.
TEST(MoveKeyAfter, NormalMovesGiveTheKeyOfMoveDo) {
  int normal = 0, rights_lost = 0, targets_set = 0, targets_cleared = 0;
  for_random_positions(4, 80, [&](board_t* board) {
    list_t list;
    gen_legal_moves(&list, board);
    for (int i = 0; i < list.size; i++) {
      move_t move = list.moves[i];
      if (move_kind(move) != move_normal) continue;
      const uint64_t predicted = move_key_after(board, move);
      const int rights = board->castle_rights;
      const bool had_target = board->ep_target != square_none;
      undo_record undo;
      move_do(board, move, &undo);
      const uint64_t played = board->key;
      rights_lost += board->castle_rights != rights;
      targets_set += board->ep_target != square_none;
      move_undo(board, move, &undo);
      ASSERT_EQ(predicted, played) << move_text(move, board) << "\n" << board_picture(board);
      normal++;
      targets_cleared += had_target;
    }
  });
  EXPECT_GT(normal, 10000);
  EXPECT_GT(rights_lost, 100);
  EXPECT_GT(targets_set, 20);
  EXPECT_GT(targets_cleared, 20);
}
