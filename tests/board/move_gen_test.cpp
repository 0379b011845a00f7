#include "board/move_gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "board/move_legal.h"
#include "move_fixtures.h"

namespace {

using texts = std::vector<std::string>;

TEST(MoveGen, StartPositionOrder) {
  auto board = board_of(start_fen);
  list_t list;
  gen_moves(&list, board.get());
  const texts expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3",
                          "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                          "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
  EXPECT_EQ(list_texts(&list, board.get()), expected);
}

TEST(MoveGen, GeneratorsInOrder) {
  enum Generator { all_moves, captures, quiet_moves, castles, ep_captures, legal_moves };
  struct Case {
    const char* name;
    const char* fen;
    Generator generator;
    texts expected;
  };
  const Case cases[] = {
      {"promotions, captures first",
       "r6k/1P6/8/8/8/8/8/K7 w - - 0 1",
       captures,
       {"b7a8q", "b7a8n", "b7a8r", "b7a8b", "b7b8q", "b7b8n", "b7b8r", "b7b8b"}},
      {"promotions among all moves",
       "r6k/1P6/8/8/8/8/8/7K w - - 0 1",
       all_moves,
       {"h1g1", "h1g2", "h1h2", "b7a8q", "b7a8n", "b7a8r", "b7a8b", "b7b8q", "b7b8n", "b7b8r",
        "b7b8b"}},
      {"no quiet pawn move on the seventh",
       "r6k/1P6/8/8/8/8/8/7K w - - 0 1",
       quiet_moves,
       {"h1g1", "h1g2", "h1h2"}},
      {"rook ray ends with the capture",
       "k7/r7/8/8/8/8/8/R6K w - - 0 1",
       all_moves,
       {"h1g1", "h1g2", "h1h2", "a1b1", "a1c1", "a1d1", "a1e1", "a1f1", "a1g1", "a1a2", "a1a3",
        "a1a4", "a1a5", "a1a6", "a1a7"}},
      {"captures only", "k7/r7/8/8/8/8/8/R6K w - - 0 1", captures, {"a1a7"}},
      {"black pawns",
       "k7/8/8/8/8/3K4/1p5p/6N1 b - - 0 1",
       all_moves,
       {"a8a7", "a8b7", "a8b8", "b2b1q", "b2b1n", "b2b1r", "b2b1b", "h2g1q", "h2g1n", "h2g1r",
        "h2g1b", "h2h1q", "h2h1n", "h2h1r", "h2h1b"}},
      {"double steps",
       "4k3/8/8/8/8/4p3/P3P3/4K3 w - - 0 1",
       quiet_moves,
       {"e1d1", "e1f1", "e1d2", "e1f2", "a2a3", "a2a4"}},
      {"en passant, higher file first",
       "4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1",
       ep_captures,
       {"e5d6", "c5d6"}},
      {"castling, king side first",
       "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
       castles,
       {"e1g1", "e1c1"}},
      {"castling, black", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", castles, {"e8g8", "e8c8"}},
      {"f1 attacked: no king side", "4k3/8/8/8/8/8/6b1/R3K2R w KQ - 0 1", castles, {"e1c1"}},
      {"b1 occupied: no queen side", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", castles, {"e1g1"}},
      {"b1 attacked does not matter",
       "1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
       castles,
       {"e1g1", "e1c1"}},
      {"c1 attacked: generated", "2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", castles, {"e1g1", "e1c1"}},
      {"rights missing", "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", castles, {"e1g1"}},
      {"g1 attacked: generated", "4k3/8/8/8/8/8/7b/4K2R w K - 0 1", castles, {"e1g1"}},
      {"g1 attacked: not legal",
       "4k3/8/8/8/8/8/7b/4K2R w K - 0 1",
       legal_moves,
       {"e1d1", "e1f1", "e1d2", "e1e2", "e1f2", "h1g1", "h1f1", "h1h2"}},
  };
  for (const Case& c : cases) {
    auto board = board_of(c.fen);
    list_t list;
    list.size = 0;
    switch (c.generator) {
      case all_moves: gen_moves(&list, board.get()); break;
      case captures: add_captures(&list, board.get()); break;
      case quiet_moves: add_quiet_moves(&list, board.get()); break;
      case castles: add_castle_moves(&list, board.get()); break;
      case ep_captures: add_ep_captures(&list, board.get(), board->ep_target); break;
      case legal_moves: gen_legal_moves(&list, board.get()); break;
    }
    EXPECT_EQ(list_texts(&list, board.get()), c.expected) << c.name;
  }
}

// Castling by Chess960 rules, written as the king taking its rook: only the
// legal castling moves are made, the king's destination tested with the rook
// lifted.
TEST(MoveGen, Chess960CastlingMoves) {
  struct Case {
    const char* name;
    const char* fen;
    texts expected;
  };
  const Case cases[] = {
      {"standard squares", "r3k2r/8/8/8/8/8/8/R3K2R b HAha - 0 1", {"e8h8", "e8a8"}},
      {"a queen behind the a-side rook, a rook behind the h-side one",
       "Qr1k2rR/8/8/8/8/8/8/qR1K2Rr w GBgb - 0 1",
       {}},
      {"a rook behind, the king going next to it", "4k3/8/8/8/8/8/8/4K1Rr w G - 0 1", {}},
      {"king and rook swap; c1 attacked", "rkr4R/8/8/8/8/8/8/R4KR1 w GAca - 0 1", {"f1g1"}},
      {"the king stays on g1", "4k3/8/8/8/8/8/8/6KR w H - 0 1", {"g1h1"}},
      {"the rook crosses the king", "4k3/8/8/8/8/8/8/RK6 w A - 0 1", {"b1a1"}},
      {"a passed square attacked", "r3k1r1/8/8/8/2b5/8/8/R3K1R1 w GAga - 0 1", {"e1a1"}},
      {"the rook's path blocked", "4k3/8/8/8/8/8/8/RN2K2R w HA - 0 1", {"e1h1"}},
      {"the destination attacked", "4k3/8/8/8/8/8/6q1/4KR2 w F - 0 1", {}},
  };
  for (const Case& c : cases) {
    auto board = board_of(c.fen, true);
    list_t list;
    list.size = 0;
    add_castle_moves(&list, board.get());
    EXPECT_EQ(list_texts(&list, board.get()), c.expected) << c.name;
  }
}

// The castling moves by Chess960 rules, as the rules state them square by
// square: for each right held, the squares between the king and its
// destination and between the rook and its destination empty but for the
// two, and none of the king's squares, start and destination included,
// attacked once the rook is lifted (an attack seen by a walk of each enemy
// man over the array). The side to move is not in check.
void plain_castles_960(list_t* list, const board_t* board) {
  int me = board->side_to_move;
  int king = king_square(board, me);
  auto scratch = std::make_unique<board_t>();
  for (bool a_side : {false, true}) {
    int index = castle_index(me, a_side);
    if ((board->castle_rights & (1 << index)) == 0) continue;
    int rook = board->castle_rook[index];
    int rank = square_rank(king);
    int king_to = square_make(a_side ? file_c : file_g, rank),
        rook_to = square_make(a_side ? file_d : file_f, rank);
    auto clear_between = [&](int from, int to) {
      for (int sq = std::min(from, to); sq <= std::max(from, to); sq++) {
        if (sq != king && sq != rook && board->squares[sq] != empty) return false;
      }
      return true;
    };
    if (!clear_between(king, king_to) || !clear_between(rook, rook_to)) continue;
    board_copy(scratch.get(), board);
    scratch->squares[rook] = empty;
    bool attacked = false;
    for (int sq = std::min(king, king_to); sq <= std::max(king, king_to); sq++) {
      for (int from = 0; from < square_count; from++) {
        int piece = scratch->squares[from];
        if (square_is_ok(from) && piece != empty && piece_is_colour(piece, colour_opp(me)) &&
            naive_attacks(scratch.get(), from, sq)) {
          attacked = true;
        }
      }
    }
    if (!attacked) list_add(list, move_make_flags(king, king_to, move_castle));
  }
}

TEST(MoveGen, Chess960CastlingMatchesThePlainRule) {
  int castles = 0;
  for_random_positions(6, 80, [&castles](board_t* board) {
    if (!board->chess960 || own_king_attacked(board, board->side_to_move)) return;
    list_t list, expected;
    list.size = expected.size = 0;
    add_castle_moves(&list, board);
    plain_castles_960(&expected, board);
    ASSERT_EQ(list_texts(&list, board), list_texts(&expected, board)) << board_picture(board);
    castles += list.size;
  });
  EXPECT_GT(castles, 50);
}

TEST(MoveGen, InCheckLegalMovesAreEvasionsWithoutCastling) {
  // The king on e1 is checked by the rook on e8: castling would be pseudo-legal.
  auto board = board_of("4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1");
  list_t list;
  gen_legal_moves(&list, board.get());
  const texts expected = {"e1d1", "e1f1", "e1d2", "e1f2"};
  EXPECT_EQ(list_texts(&list, board.get()), expected);
}

TEST(MoveGen, StagesTogetherGiveAllMoves) {
  for_random_positions(6, 80, [](board_t* board) {
    list_t all, staged;
    gen_moves(&all, board);
    staged.size = 0;
    gen_tactical(&staged, board);
    int tactical = staged.size;
    for (int i = 0; i < tactical; i++) ASSERT_TRUE(move_is_tactical(staged.moves[i], board));
    gen_quiet(&staged, board);
    for (int i = tactical; i < staged.size; i++)
      ASSERT_FALSE(move_is_tactical(staged.moves[i], board));
    ASSERT_EQ(sorted_moves(&staged), sorted_moves(&all));
  });
}

// The scored tactical stage makes gen_tactical's moves in the same order (the
// sort keeps that order among equal scores), each scored from the board: the
// victim's and the attacker's types, a promotion without capture by its piece.
// The portable build's sliders take the tables' reach where the processor
// has them, else the rays: each form is checked.
TEST(MoveGen, ScoredTacticalMovesMatchTheStageAndTheBoard) {
  for_each_slider_form([] {
    int promotions = 0, en_passant = 0;
    for_random_positions(6, 80, [&](board_t* board) {
      list_t plain, scored;
      plain.size = 0;
      scored.size = 0;
      gen_tactical(&plain, board);
      gen_tactical_scored(&scored, board);
      ASSERT_EQ(list_texts(&scored, board), list_texts(&plain, board)) << board_picture(board);
      for (int i = 0; i < scored.size; i++) {
        move_t move = scored.moves[i];
        int victim = board->squares[move_to(move)];
        int expected =
            move_is_en_passant(move) ? mvv_lva_score(type_pawn, type_pawn)
            : victim != empty
                ? mvv_lva_score(piece_type6[victim], piece_type6[board->squares[move_from(move)]])
                : promotion_score(piece_type6[move_promote(move)]);
        ASSERT_EQ(scored.values[i], expected) << move_text(move, board) << "\n"
                                              << board_picture(board);
        promotions += move_is_promote(move);
        en_passant += move_is_en_passant(move);
      }
    });
    EXPECT_GT(promotions, 0);
    EXPECT_GT(en_passant, 0);
  });
}

TEST(MoveGen, LegalMovesMatchPlayAndLook) {
  for_random_positions(6, 80, [](board_t* board) {
    list_t legal, expected;
    gen_legal_moves(&legal, board);
    oracle_legal_moves(&expected, board);
    if (own_king_attacked(board, board->side_to_move)) {
      ASSERT_EQ(sorted_moves(&legal), sorted_moves(&expected));
    } else {
      // Out of check the legal list is the generated list filtered in order.
      ASSERT_EQ(list_texts(&legal, board), list_texts(&expected, board));
    }
  });
}

// The count of the square sets is the legal list's size, in check or not,
// with pins, en passant, promotions and both kinds of castling; and in
// positions made for its corners: pinned pawns pushing, capturing the pinner
// or promoting along the pin, a pinned queen on both kinds of line, en
// passant that would uncover the king, checks by one and two men.
TEST(MoveGen, LegalMoveCountIsTheListSize) {
  int positions = 0;
  for_random_positions(6, 80, [&](board_t* board) {
    list_t legal;
    gen_legal_moves(&legal, board);
    ASSERT_EQ(legal_move_count(board), legal.size) << board_picture(board);
    positions++;
  });
  EXPECT_GT(positions, 5000);
  const char* fens[] = {
      "4k3/8/8/8/4r3/8/4P3/4K3 w - - 0 1",     // pawn pinned on its file: pushes only
      "4k3/8/8/8/7b/8/5P2/4K3 w - - 0 1",      // pawn pinned on a diagonal: none
      "4k3/8/8/8/8/6b1/5P2/4K3 w - - 0 1",     // ... but it takes the pinner
      "3rk3/2P5/8/8/8/8/8/1K1B4 w - - 0 1",    // promotion by capture
      "1b2k3/2P5/3K4/8/8/8/8/8 w - - 0 1",     // a pinned pawn promotes by taking the pinner
      "4k3/8/8/8/r2QK3/8/6b1/8 w - - 0 1",     // queen pinned on a rank; bishop attacks
      "4k3/8/8/8/8/2q5/3Q4/4K3 w - - 0 1",     // queen pinned on a diagonal
      "8/8/8/K2pP2q/8/8/8/7k w - d6 0 1",      // en passant would uncover the king
      "4k3/8/8/2KPp2r/8/8/8/8 w - e6 0 1",     // the same, the king on the other side
      "4k3/8/8/8/8/4n3/8/4K2R w K - 0 1",      // no castling over the attacked f1
      "4k3/8/8/8/8/5n2/8/R3K2R w KQ - 0 1",    // in check by a knight
      "4k3/8/8/8/1b6/8/8/r3K2R w K - 0 1",     // in check twice
      "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",  // both castlings, Black
  };
  for (const char* fen : fens) {
    auto board = board_of(fen);
    list_t legal;
    gen_legal_moves(&legal, board.get());
    EXPECT_EQ(legal_move_count(board.get()), legal.size) << fen;
  }
}

TEST(MoveGen, PseudoIsLegalMatchesPlayAndLook) {
  for_random_positions(6, 80, [](board_t* board) {
    if (own_king_attacked(board, board->side_to_move)) return;
    list_t all;
    gen_moves(&all, board);
    for (int i = 0; i < all.size; i++) {
      ASSERT_EQ(pseudo_is_legal(all.moves[i], board), oracle_is_legal(board, all.moves[i]))
          << move_text(all.moves[i], board);
    }
  });
}

TEST(MoveGen, PseudoIsLegalOnPins) {
  struct Case {
    const char* move;
    bool legal;
  };
  const Case cases[] = {
      {"e2e5", true}, {"e2e8", true}, {"e2e3", true}, {"e2d2", false}, {"e2a2", false}};
  auto board = board_of("4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1");
  for (const Case& c : cases) {
    move_t move = move_parse(c.move, board.get());
    EXPECT_EQ(pseudo_is_legal(move, board.get()), c.legal) << c.move;
  }
  // En passant that would bare the king along the rank.
  auto ep = board_of("8/8/8/K1pP3r/8/8/8/7k w - c6 0 1");
  EXPECT_FALSE(pseudo_is_legal(move_parse("d5c6", ep.get()), ep.get()));
}

TEST(MoveGen, PlayableMatchesGeneratedMoves) {
  std::mt19937 random(7);
  for_random_positions(1, 40, [&random](board_t* board) {
    list_t all;
    gen_moves(&all, board);
    // Every normal-kind code, with and without stray promotion bits, and a
    // sample of the special kinds.
    for (int code = 0; code < 0x4000; code++) {
      ASSERT_EQ(move_is_playable(static_cast<move_t>(code), board),
                list_contain(&all, static_cast<move_t>(code)))
          << std::hex << code;
    }
    for (int i = 0; i < 300; i++) {
      move_t code = static_cast<move_t>(0x4000 + random() % 0xC000);
      ASSERT_EQ(move_is_playable(code, board), list_contain(&all, code)) << std::hex << code;
    }
    for (int i = 0; i < all.size; i++) ASSERT_TRUE(move_is_playable(all.moves[i], board));
  });
}

TEST(MoveGen, PlayableRejectsStaleCodes) {
  auto board = board_of("4k3/P7/8/8/8/8/8/2B1K3 w - - 0 1");
  EXPECT_FALSE(
      move_is_playable(move_parse("a7a8", board.get()), board.get()));  // no promotion bits
  EXPECT_TRUE(move_is_playable(move_parse("a7a8q", board.get()), board.get()));
  EXPECT_FALSE(move_is_playable(move_parse("c1d3", board.get()),
                                board.get()));  // a knight's move, a bishop there
  EXPECT_TRUE(move_is_playable(move_parse("c1h6", board.get()), board.get()));
  EXPECT_FALSE(move_is_playable(no_move, board.get()));
  EXPECT_FALSE(move_is_playable(null_move, board.get()));
}

// Whether any en-passant capture is legal: a pinned capturer does not
// count, a capture that takes the checking pawn does, one that leaves
// another check standing does not.
TEST(MoveGen, BoardHasLegalEnPassant) {
  struct Case {
    const char* fen;
    bool legal;
  };
  const Case cases[] = {
      {"7K/8/1k6/3Pp3/8/8/8/8 w - e6 0 1", true},
      {"7K/8/1k6/3Pp3/8/8/8/8 w - - 0 1", false},    // no en-passant square
      {"8/2k5/8/K2Pp2r/8/8/8/8 w - e6 0 1", false},  // both pawns leave the rank
      {"K6k/8/8/3Pp3/8/5b2/8/8 w - e6 0 1", false},  // d5 pinned on the diagonal
      {"K6k/8/8/3PpP2/8/5b2/8/8 w - e6 0 1", true},  // f5 may take
      {"7k/8/8/3pP3/4K3/8/8/8 w - d6 0 1", true},    // takes the checking pawn
      {"r6k/8/8/3pP3/8/8/8/K7 w - d6 0 1", false},   // the rook's check stays
      {"8/8/8/8/3pP3/8/1K6/7k b - e3 0 1", true},
  };
  for (const Case& c : cases) {
    auto board = board_of(c.fen);
    const uint64_t key = board->key;
    EXPECT_EQ(board_has_legal_en_passant(board.get()), c.legal) << c.fen;
    EXPECT_EQ(board->key, key) << c.fen;
  }
}

}  // namespace
