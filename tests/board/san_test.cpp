// Standard algebraic notation: the canonical text of a move (piece letter,
// fewest origin letters, capture mark, promotion, check and mate), every
// form a game file may use to name a move, the refusals, and over random
// positions that every legal move's text reads back as that move.
#include "board/san.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>

#include "move_fixtures.h"

namespace {

std::string san_of(board_t* board, move_t move) {
  char text[san_size];
  EXPECT_TRUE(san_write(move, board, text, sizeof text));
  return text;
}

// The legal move of the position whose UCI text is `uci`.
move_t legal_move(board_t* board, const char* uci) {
  list_t legal;
  gen_legal_moves(&legal, board);
  for (int i = 0; i < legal.size; i++) {
    if (move_text(legal.moves[i], board) == uci) return legal.moves[i];
  }
  ADD_FAILURE() << uci << " is not legal in\n" << board_picture(board);
  return no_move;
}

constexpr const char* knights_b1_f3 = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
constexpr const char* rooks_a1_a5 = "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1";
constexpr const char* queens_a1_c1_a3 = "4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1";
constexpr const char* pinned_knight_b1 = "4k3/8/8/8/8/5N2/8/rN2K3 w - - 0 1";
constexpr const char* promotions = "3r2k1/4P3/8/8/8/8/8/4K3 w - - 0 1";
constexpr const char* castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";

TEST(San, WritesTheCanonicalText) {
  struct Case {
    const char* fen;
    const char* uci;
    const char* san;
  };
  const Case cases[] = {
      {start_fen, "e2e4", "e4"},
      {start_fen, "g1f3", "Nf3"},
      {knights_b1_f3, "b1d2", "Nbd2"},  // the file tells the knights apart
      {knights_b1_f3, "f3d2", "Nfd2"},
      {rooks_a1_a5, "a1a3", "R1a3"},  // the same file: the rank
      {rooks_a1_a5, "a5a3", "R5a3"},
      {queens_a1_c1_a3, "a1b2", "Qa1b2"},  // file and rank are each shared: both
      {queens_a1_c1_a3, "c1b2", "Qcb2"},
      {queens_a1_c1_a3, "a3b2", "Q3b2"},
      {pinned_knight_b1, "f3d2", "Nd2"},                      // the pinned knight cannot go there
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},  // en passant is a capture
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5e6", "e6"},
      {promotions, "e7d8q", "exd8=Q+"},
      {promotions, "e7d8n", "exd8=N"},
      {promotions, "e7e8q", "e8=Q+"},
      {promotions, "e7e8r", "e8=R+"},
      {promotions, "e7e8b", "e8=B"},
      {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1q", "a1=Q+"},
      {castles, "e1g1", "O-O"},
      {castles, "e1c1", "O-O-O"},
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", "O-O-O"},
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
      {"7k/6pp/8/8/8/8/8/R3K3 w Q - 0 1", "a1a8", "Ra8#"},
      {castles, "e1d1", "Kd1"},
      {castles, "h1h8", "Rxh8+"},
  };
  for (const Case& c : cases) {
    auto board = board_of(c.fen);
    move_t move = legal_move(board.get(), c.uci);
    EXPECT_EQ(san_of(board.get(), move), c.san) << c.fen << " " << c.uci;
  }
}

TEST(San, ShortBufferIsRefused) {
  auto board = board_of(start_fen);
  char text[san_size];
  text[0] = 'x';
  EXPECT_FALSE(san_write(legal_move(board.get(), "e2e4"), board.get(), text, san_size - 1));
  EXPECT_EQ(text[0], 'x');
}

TEST(San, ReadsEveryFormOfALegalMove) {
  struct Case {
    const char* fen;
    const char* text;
    const char* uci;
  };
  const Case cases[] = {
      {start_fen, "e4", "e2e4"},
      {start_fen, "Pe4", "e2e4"},
      {start_fen, "e2e4", "e2e4"},
      {start_fen, "e2-e4", "e2e4"},
      {start_fen, "e4+", "e2e4"},   // a wrong check mark is not held against it
      {start_fen, "e4!?", "e2e4"},  // suffix annotations
      {start_fen, "Nf3", "g1f3"},
      {start_fen, "Ngf3", "g1f3"},  // more origin than needed
      {start_fen, "N1f3", "g1f3"},
      {start_fen, "Ng1f3", "g1f3"},
      {start_fen, "Ng1-f3", "g1f3"},
      {start_fen, "Nxf3", "g1f3"},  // a capture mark on an empty square
      {knights_b1_f3, "Nbd2", "b1d2"},
      {knights_b1_f3, "N1d2", "b1d2"},
      {rooks_a1_a5, "R5a3", "a5a3"},
      {queens_a1_c1_a3, "Qa1b2", "a1b2"},
      {queens_a1_c1_a3, "Qa1xb2", "a1b2"},
      {pinned_knight_b1, "Nd2", "f3d2"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6"},
      {promotions, "exd8=Q+", "e7d8q"},
      {promotions, "exd8Q", "e7d8q"},
      {promotions, "exd8=n", "e7d8n"},
      {promotions, "e8N", "e7e8n"},
      {promotions, "e8=R", "e7e8r"},
      {castles, "O-O", "e1g1"},
      {castles, "0-0", "e1g1"},
      {castles, "O-O-O", "e1c1"},
      {castles, "0-0-0+", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "O-O", "e8g8"},
      {"7k/6pp/8/8/8/8/8/R3K3 w Q - 0 1", "Ra8#", "a1a8"},
  };
  for (const Case& c : cases) {
    auto board = board_of(c.fen);
    san_status status = san_ok;
    move_t move = san_parse(c.text, board.get(), &status);
    EXPECT_EQ(status, san_ok) << c.fen << " " << c.text;
    EXPECT_EQ(move_text(move, board.get()), c.uci) << c.fen << " " << c.text;
  }
}

TEST(San, RefusesTextsThatNameNoSingleLegalMove) {
  struct Case {
    const char* fen;
    const char* text;
    san_status status;
  };
  const Case cases[] = {
      {start_fen, "", san_unreadable},
      {start_fen, "+", san_unreadable},
      {start_fen, "N", san_unreadable},
      {start_fen, "Zf3", san_unreadable},
      {start_fen, "e9", san_unreadable},
      {start_fen, "i4", san_unreadable},
      {start_fen, "Qe8=Q", san_unreadable},  // only a pawn promotes
      {start_fen, "e4=K", san_unreadable},
      {start_fen, "O-O-O-O", san_unreadable},
      {start_fen, "Nf3Nf3Nf3Nf3Nf3Nf3Nf3Nf3Nf3", san_unreadable},
      {start_fen, "e5", san_illegal},
      {start_fen, "Nd2", san_illegal},  // occupied by a pawn
      {start_fen, "O-O", san_illegal},
      {start_fen, "Nh1f3", san_illegal},  // the origin letters disagree with the move
      {start_fen, "e4=Q", san_illegal},   // not on the last rank
      {castles, "Kg1", san_illegal},      // castling is only ever written as such
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6e.p.", san_unreadable},
      {knights_b1_f3, "Nd2", san_ambiguous},
      {rooks_a1_a5, "Raa3", san_ambiguous},  // both rooks stand on the a-file
      {queens_a1_c1_a3, "Qab2", san_ambiguous},
      {queens_a1_c1_a3, "Q1b2", san_ambiguous},
      {promotions, "e8", san_ambiguous},  // a pawn on the last rank must say what it becomes
      {pinned_knight_b1, "Nbd2", san_illegal},
  };
  for (const Case& c : cases) {
    auto board = board_of(c.fen);
    san_status status = san_ok;
    EXPECT_EQ(san_parse(c.text, board.get(), &status), no_move) << c.fen << " " << c.text;
    EXPECT_EQ(status, c.status) << c.fen << " \"" << c.text << "\"";
  }
}

// Every legal move of the position: its text is unique in the position,
// reads back as the move, carries "+" or "#" exactly when it checks or
// mates, and loses its meaning when any one origin letter is dropped (the
// letters are the fewest that tell the move apart). Returns the moves seen.
int check_every_move(board_t* board) {
  list_t legal;
  gen_legal_moves(&legal, board);
  std::set<std::string> texts;
  for (int i = 0; i < legal.size; i++) {
    move_t move = legal.moves[i];
    std::string text = san_of(board, move);
    EXPECT_TRUE(texts.insert(text).second) << text << " twice in\n" << board_picture(board);
    san_status status = san_unreadable;
    EXPECT_EQ(san_parse(text.c_str(), board, &status), move) << text << "\n"
                                                             << board_picture(board);

    bool checks = oracle_gives_check(board, move);
    char last = text.back();
    EXPECT_EQ(last == '+' || last == '#', checks) << text << "\n" << board_picture(board);
    if (last == '#') {
      undo_record undo;
      move_do(board, move, &undo);
      list_t replies;
      gen_legal_moves(&replies, board);
      move_undo(board, move, &undo);
      EXPECT_EQ(replies.size, 0) << text;
    }

    // A piece move's origin letters stand between the letter and the
    // destination (or the "x" before it).
    if (piece_is_pawn(board->squares[move_from(move)]) || move_is_castle(move)) continue;
    std::string core = text;
    while (core.back() == '+' || core.back() == '#') core.pop_back();
    size_t destination = core.size() - 2;
    size_t origin_end = core[destination - 1] == 'x' ? destination - 1 : destination;
    for (size_t drop = 1; drop < origin_end; drop++) {
      std::string shorter = core.substr(0, drop) + core.substr(drop + 1);
      san_status shorter_status = san_ok;
      EXPECT_EQ(san_parse(shorter.c_str(), board, &shorter_status), no_move)
          << shorter << " for " << text;
      EXPECT_EQ(shorter_status, san_ambiguous) << shorter << " for " << text;
    }
  }
  return legal.size;
}

// Positions reached by random play, from starts rich in castling, en
// passant, promotions and pins.
TEST(San, EveryLegalMoveRoundTripsWithTheFewestOriginLetters) {
  int moves_seen = 0;
  for_random_positions(12, 80, [&](board_t* board) {
    moves_seen += check_every_move(board);
    ASSERT_FALSE(HasFailure());
  });
  EXPECT_GT(moves_seen, 100000);
}

// Chess960: castling is "O-O" on the h side and "O-O-O" on the a side
// wherever the king starts, also when the king does not move or goes to
// the right, and it never reads as the king move to the same square.
TEST(San, Chess960Castling) {
  init_tables_once();
  struct Case {
    const char* fen;
    const char* uci;  // castling as the king taking its rook
    const char* san;
  };
  const Case cases[] = {
      {"rk3nqr/pppppppp/8/8/8/8/PPPPPPPP/RK3NQR w KQkq - 0 1", "b1a1",
       "O-O-O"},  // the king goes right
      {"rk3nqr/pppppppp/8/8/8/8/PPPPPPPP/RK3NQR w KQkq - 0 1", "b1c1", "Kc1"},
      {"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1", "f1g1", "O-O"},  // the two swap
      {"nrk1bqrn/pppppppp/8/8/8/8/PPPPPPPP/NRK1BQRN w GBgb - 0 1", "c1b1",
       "O-O-O"},  // only the rook
      {"nrk1bqrn/pppppppp/8/8/8/8/PPPPPPPP/NRK1BQRN w GBgb - 0 1", "c1d1", "Kd1"},
  };
  for (const Case& c : cases) {
    auto board = std::make_unique<board_t>();
    board_from_fen(board.get(), c.fen, true);
    move_t move = legal_move(board.get(), c.uci);
    EXPECT_EQ(san_of(board.get(), move), c.san) << c.fen << " " << c.uci;
    san_status status = san_unreadable;
    EXPECT_EQ(san_parse(c.san, board.get(), &status), move) << c.san;
    check_every_move(board.get());
  }

  // Random play from Chess960 starts.
  const char* const starts[] = {"rk3nqr/pppppppp/8/8/8/8/PPPPPPPP/RK3NQR w KQkq - 0 1",
                                "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1",
                                "nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w GBgb - 0 1",
                                "qrkbbnrn/8/8/8/8/8/8/QRKBBNRN w GBgb - 0 1"};
  std::mt19937 random(960);
  int castled = 0;
  for (const char* fen : starts) {
    for (int game = 0; game < 20; game++) {
      auto board = std::make_unique<board_t>();
      board_from_fen(board.get(), fen, true);
      for (int ply = 0; ply < 60; ply++) {
        check_every_move(board.get());
        ASSERT_FALSE(HasFailure()) << board_picture(board.get());
        list_t legal;
        gen_legal_moves(&legal, board.get());
        if (legal.size == 0) break;
        move_t move = legal.moves[random() % static_cast<unsigned>(legal.size)];
        for (int i = 0; i < legal.size; i++) {
          if (move_is_castle(legal.moves[i]) && random() % 2 == 0) move = legal.moves[i];
        }
        castled += move_is_castle(move);
        undo_record undo;
        move_do(board.get(), move, &undo);
      }
    }
  }
  EXPECT_GT(castled, 40);
}

}  // namespace
