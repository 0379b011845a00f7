#include "eval/eval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "board/list.h"
#include "board/move_legal.h"
#include "eval_setup.h"

namespace {

constexpr int full = value_inf;

int full_eval(const board_t* board) { return eval(board, -full, full, 0); }

TEST(Eval, StartPositionIsTheMoveRight) {
  init_tables_once();
  EXPECT_EQ(full_eval(board_of(start_fen).get()), 20);
  EXPECT_EQ(full_eval(board_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1").get()),
            20);
  EXPECT_EQ(
      full_eval(
          board_of("r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R b KQkq - 4 4").get()),
      20);
}

TEST(Eval, NoWinningChancesIsAnExactDraw) {
  init_tables_once();
  const char* fens[] = {
      "8/8/8/3k4/8/8/3K4/r6R w - - 0 1",  // KRKR
      "8/8/8/3k4/8/q7/3K4/7Q b - - 0 1",  // KQKQ
      "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1",  // KBK: the bishop cannot win, the king gets 2/16 of
                                          // nothing
  };
  for (const char* fen : fens) EXPECT_EQ(full_eval(board_of(fen).get()), 0) << fen;
}

TEST(Eval, OppositeBishopsHalveFullScale) {
  init_tables_once();
  struct Case {
    const char* fen;
    int mul;
  };
  const Case cases[] = {
      {"4k3/pp3b2/8/8/8/8/PPP5/2B1K3 w - - 0 1", 8},   // c1 dark, f7 light
      {"4k3/pp4b1/8/8/8/8/PPP2B2/4K3 w - - 0 1", 16},  // f2 and g7: both dark
      {"4k3/pp5b/8/8/8/8/PPP2B2/4K3 w - - 0 1", 8},    // f2 dark, h7 light
  };
  for (const Case& c : cases) {
    auto board = board_of(c.fen);
    eval_breakdown_t b;
    const int score = eval_breakdown(board.get(), 0, &b);
    EXPECT_EQ(b.mul[white], c.mul) << c.fen;
    EXPECT_EQ(b.mul[black], c.mul) << c.fen;
    EXPECT_EQ(score, b.blended * c.mul / 16) << c.fen;
    EXPECT_EQ(score, full_eval(board.get())) << c.fen;
  }
}

TEST(Eval, ClampsToTheStaticBand) {
  init_tables_once();
  option_scope_t options;
  options.set("Material", "400");
  // Six queens, rooks, bishops and knights against a bare king: beyond 29744.
  auto strong = board_of("7k/8/8/8/8/8/Q1QQRRBB/1QQQNNK1 w - - 0 1");
  EXPECT_EQ(full_eval(strong.get()), value_eval_inf);
  auto mirror = board_of(mirror_fen(strong.get()).c_str());
  EXPECT_EQ(full_eval(mirror.get()), value_eval_inf);
  // The same with the weak side to move (its king in check is fine for the
  // evaluation): the band holds on the negative side.
  auto weak = board_of("7k/8/8/8/8/8/Q1QQRRBB/1QQQNNK1 b - - 0 1");
  EXPECT_EQ(full_eval(weak.get()), -value_eval_inf);
}

TEST(Eval, LazyExitSkipsThePieceTerms) {
  init_tables_once();
  auto board = board_of("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  eval_breakdown_t b;
  const int exact = eval_breakdown(board.get(), 0, &b);
  const int o = b.material[0] + b.pst[0] + b.pawns[0] + b.move_right[0] + b.patterns[0];
  const int e = b.material[1] + b.pst[1] + b.pawns[1] + b.move_right[1] + b.patterns[1];
  const int lazy = (e * b.phase + o * (256 - b.phase)) / 256;
  ASSERT_NE(lazy, exact);
  EXPECT_EQ(eval(board.get(), lazy + 200, lazy + 201, 0), lazy);   // fail low by the margin
  EXPECT_EQ(eval(board.get(), lazy - 201, lazy - 200, 0), lazy);   // fail high by the margin
  EXPECT_EQ(eval(board.get(), lazy - 100, lazy + 100, 0), exact);  // inside the margin

  option_scope_t options;
  options.set("Vesk Lazy Eval", "false");
  EXPECT_EQ(eval(board.get(), lazy + 200, lazy + 201, 0), exact);
}

TEST(Eval, NoLazyExitWithThreePiecesOrFewer) {
  init_tables_once();
  // Black has king, rook and knight: three piece-list entries.
  auto board = board_of("r3k3/pppn4/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1");
  const int exact = full_eval(board.get());
  EXPECT_EQ(eval(board.get(), 10000, 10001, 0), exact);
  EXPECT_EQ(eval(board.get(), -10001, -10000, 0), exact);
}

TEST(Eval, BreakdownAddsUpToTheBlend) {
  init_tables_once();
  const char* fens[] = {
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
      "8/5pk1/6p1/2P5/1P6/6P1/5PK1/8 b - - 0 40",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
  };
  for (const char* fen : fens) {
    auto board = board_of(fen);
    eval_breakdown_t b;
    const int score = eval_breakdown(board.get(), 0, &b);
    const int* terms[] = {b.material, b.pst,    b.pawns, b.move_right,
                          b.patterns, b.pieces, b.king,  b.passers};
    int o = 0, e = 0;
    for (const int* t : terms) o += t[0], e += t[1];
    EXPECT_EQ(b.blended, (e * b.phase + o * (256 - b.phase)) / 256) << fen;
    EXPECT_EQ(score, full_eval(board.get())) << fen;
  }
}

// The FEN of men named for White on one wing ("Ba7 pb6": capitals are the
// side's own men, small letters the other side's), as `me` sees them on the
// wing named or on the other one (files reversed); `me` is to move. Without
// a king of their own the sides get one on e1 and e8 (d1 and d8 mirrored).
std::string corner_fen(const std::string& men, int me, bool other_wing) {
  char squares[8][8];
  for (auto& rank : squares) std::fill(std::begin(rank), std::end(rank), '.');
  auto place = [&](char piece, int file, int rank) {
    if (other_wing) file = 7 - file;
    if (me == black)
      rank = 7 - rank, piece = std::islower(piece) ? std::toupper(piece) : std::tolower(piece);
    squares[rank][file] = piece;
  };
  for (size_t i = 0; i + 2 < men.size(); i += 4) place(men[i], men[i + 1] - 'a', men[i + 2] - '1');
  if (men.find('K') == std::string::npos) place('K', 4, 0);
  if (men.find('k') == std::string::npos) place('k', 4, 7);
  std::string fen;
  for (int rank = 7; rank >= 0; rank--) {
    int gap = 0;
    for (int file = 0; file < 8; file++) {
      if (squares[rank][file] == '.') {
        gap++;
        continue;
      }
      if (gap > 0) fen += static_cast<char>('0' + gap), gap = 0;
      fen += squares[rank][file];
    }
    if (gap > 0) fen += static_cast<char>('0' + gap);
    if (rank > 0) fen += '/';
  }
  return fen + (me == white ? " w - - 0 1" : " b - - 0 1");
}

// The four corners of men named for White on one wing, each with the sign
// of a score for the side they name, White minus Black.
struct corner_t {
  std::string fen;
  int sign;
};
std::vector<corner_t> corners_of(const std::string& men) {
  std::vector<corner_t> corners;
  for (int me = white; me <= black; me++) {
    for (const bool other_wing : {false, true}) {
      corners.push_back({corner_fen(men, me, other_wing), me == white ? 1 : -1});
    }
  }
  return corners;
}

// Each fixed pattern, written for White's queen side, in all four corners:
// a penalty for the side it names, White minus Black.
TEST(Eval, PatternsInEveryCorner) {
  init_tables_once();
  struct Case {
    const char* men;
    int opening, endgame;
  };
  const Case cases[] = {
      {"Ba7 pb6", 100, 100},
      {"Bb8 pc7", 100, 100},
      {"Ba7 pb6 Bb8 pc7", 100, 100},  // one trapped-bishop penalty per wing
      {"Ba6 pb5", 50, 50},
      {"Ba7 pb6 Ba6 pb5", 150, 150},
      {"Ba7 Pb6", 0, 0},  // its own pawn does not trap it
      {"Ba7", 0, 0},
      {"Pd2 Nd3 Bc1", 50, 0},
      {"Pd2 pd3 Bc1", 50, 0},  // any man blocks
      {"Pd2 Bc1", 0, 0},
      {"Pd2 Nd3 Bb2", 0, 0},
      {"Kb1 Ra1", 50, 0},
      {"Kc1 Ra2", 50, 0},
      {"Kc1 Rb1", 50, 0},
      {"Kd1 Ra1", 0, 0},
      {"Kb1 Ra3", 0, 0},
  };
  for (const Case& c : cases) {
    for (const corner_t& corner : corners_of(c.men)) {
      eval_breakdown_t b;
      eval_breakdown(board_of(corner.fen.c_str()).get(), 0, &b);
      EXPECT_EQ(b.patterns[0], -corner.sign * c.opening) << corner.fen;
      EXPECT_EQ(b.patterns[1], -corner.sign * c.endgame) << corner.fen;
    }
  }
}

// The sheltered-castle pattern, written for White's king side, in all four
// corners: with it a complete shelter costs nothing, without it the shelter
// is scored; the attackers (queen d5, rook h8) count either way.
TEST(Eval, CastleShelterInEveryCorner) {
  init_tables_once();
  struct Case {
    const char* men;
    int with_pattern, without_pattern;
  };
  const Case cases[] = {
      // clang-format off
      {"Pf2 Pg2 Ph3 Nf3", 60, 71},
      {"Pf2 Pg2 Ph3 Ng4", 60, 71},
      {"Pf2 Pg2 Ph3 Re1 Pe4", 0, 11},
      {"Pf2 Pg3 Ph4 Bg2", 0, 42},
      {"Pf2 Pg3 Ph2 Bg2", 60, 82},
      {"Pf2 Pg2 Ph2 Ne3", 60, 71},
      {"Pf4 Pg2 Ph2 Rf1", 60, 80},
      {"Pf2 Pg2 Ph2", 71, 71},  // no piece completes these three
      {"Pf2 Pg2 Ph3", 71, 71},
      {"Pf2 Pg3 Ph2 Bf1", 82, 82},
      // clang-format on
  };
  option_scope_t options;
  for (const bool enabled : {true, false}) {
    options.set("Vesk King Safety", enabled ? "true" : "false");
    for (const Case& c : cases) {
      for (const corner_t& corner : corners_of(std::string(c.men) + " Kg1 ke8 qd5 rh8")) {
        eval_breakdown_t b;
        eval_breakdown(board_of(corner.fen.c_str()).get(), 0, &b);
        EXPECT_EQ(b.king[0], -corner.sign * (enabled ? c.with_pattern : c.without_pattern))
            << corner.fen;
      }
    }
  }
}

// Known terms in small positions, so a wrong sign or weight shows.
TEST(Eval, TermValues) {
  init_tables_once();
  eval_breakdown_t b;

  // A bishop trapped on a7 by b6.
  eval_breakdown(board_of("4k3/8/Bp6/8/8/8/8/4K3 w - - 0 1").get(), 0, &b);
  EXPECT_EQ(b.patterns[0], 0);
  eval_breakdown(board_of("4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1").get(), 0, &b);
  EXPECT_EQ(b.patterns[0], -100);
  EXPECT_EQ(b.patterns[1], -100);

  // Knight on e5 guarded by d4 and f4: outpost 10 twice; mobility 8 - 4 = 4.
  eval_breakdown(board_of("4k3/8/8/4N3/3P1P2/8/8/4K3 w - - 0 1").get(), 0, &b);
  EXPECT_EQ(b.pieces[0],
            16 + 20 + 2);  // mobility, outposts, one piece of weight 1 in the enemy half
  EXPECT_EQ(b.pieces[1], 16);

  // Rook on an open file: 14 squares - 7 = 7 mobility, +10 open file.
  eval_breakdown(board_of("4k3/8/8/8/8/8/8/R3K3 w - - 0 1").get(), 0, &b);
  EXPECT_EQ(b.pieces[0], 2 * (10 - 7) + 10);  // a1 rook: 7 up, 3 right to the king
  EXPECT_EQ(b.pieces[1], 4 * (10 - 7) + 10);
}

// A rook on a file without own pawns gains 10 in the opening when it stands
// within one file of a king under threat (the other side has a queen and
// more), and 20 more on the king's own file. The queen's own term is the same
// in opening and endgame, so removing it changes opening minus endgame only
// by the rook's king-file bonus.
TEST(Eval, RookNearAThreatenedKingFile) {
  init_tables_once();
  struct Case {
    const char* with_queen;
    const char* without_queen;
    int bonus;
  };
  const Case cases[] = {
      {"6k1/6p1/8/8/8/8/8/1Q2K1R1 w - - 0 1", "6k1/6p1/8/8/8/8/8/4K1R1 w - - 0 1", 30},
      {"7k/6p1/8/8/8/8/8/1Q2K1R1 w - - 0 1", "7k/6p1/8/8/8/8/8/4K1R1 w - - 0 1", 10},
      {"5k2/6p1/8/8/8/8/8/1Q2K1R1 w - - 0 1", "5k2/6p1/8/8/8/8/8/4K1R1 w - - 0 1", 10},
      {"3k4/6p1/8/8/8/8/8/1Q2K1R1 w - - 0 1", "3k4/6p1/8/8/8/8/8/4K1R1 w - - 0 1", 0},
  };
  for (const Case& c : cases) {
    eval_breakdown_t with, without;
    eval_breakdown(board_of(c.with_queen).get(), 0, &with);
    eval_breakdown(board_of(c.without_queen).get(), 0, &without);
    const int gained = (with.pieces[0] - with.pieces[1]) - (without.pieces[0] - without.pieces[1]);
    EXPECT_EQ(gained, c.bonus) << c.with_queen;
  }
}

TEST(Eval, PassedPawnValues) {
  init_tables_once();
  struct Case {
    const char* name;
    const char* fen;
    int opening, endgame;
  };
  const Case cases[] = {
      // e2 against a bare king: 10 + 0; base 180 - 5 * 2 + 20 * 5 = 270 at bonus 0.
      {"second rank", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 10, 20},
      // e6 wins the race: 920 - 5 * 6 + 20 * 3 = 950 at bonus 154.
      {"unstoppable", "7k/8/4P3/8/8/8/8/K7 w - - 0 1", 46, 20 + 571},
      // With Black to move the king catches it: 180 - 30 + 60 = 210.
      {"caught", "7k/8/4P3/8/8/8/8/K7 b - - 0 1", 46, 20 + 126},
  };
  for (const Case& c : cases) {
    eval_breakdown_t b;
    eval_breakdown(board_of(c.fen).get(), 0, &b);
    EXPECT_EQ(b.passers[0], c.opening) << c.name;
    EXPECT_EQ(b.passers[1], c.endgame) << c.name;
  }
}

TEST(Eval, KingSafetyValues) {
  init_tables_once();
  struct Case {
    const char* name;
    const char* fen;
    int opening;
  };
  const Case cases[] = {
      // Intact shelter (11); the queen is one attacker, which counts nothing, and
      // the knight in the far corner does not reach the king.
      {"one attacker", "n3k3/8/8/8/6q1/8/5PPP/6K1 w - - 0 1", -11},
      // A lone queen puts no king in danger.
      {"lone queen", "4k3/8/8/8/6q1/8/5PPP/6K1 w - - 0 1", 0},
      // Queen and rook reach the king zone: 20 * 6 * 128 / 256 = 60 more.
      {"queen and rook", "4k2r/8/8/8/6q1/8/5PPP/6K1 w - - 0 1", -71},
      // The knight on f3 completes the sheltered-castle pattern: no shelter term.
      {"castle pattern", "4k2r/8/8/8/6q1/5N2/5PPP/6K1 w - - 0 1", -60},
      // King on e1, no pawn on d or e (72 + 36 + 0 = 108); castling short is
      // still allowed and its shelter is intact (11): (108 + 11) / 2.
      {"castling right", "qr2k3/pppp4/8/8/8/8/5PPP/4K2R w K - 0 1", -59},
      {"no castling right", "qr2k3/pppp4/8/8/8/8/5PPP/4K2R w - - 0 1", -108},
      // A Black pawn on e3 storms the king's file (30): inside the shelter
      // score and once more, (138 + 11) / 2 + 30.
      {"pawn storm", "qr2k3/pppp4/8/8/8/4p3/5PPP/4K2R w K - 0 1", -104},
      // Without the queen the white king is not in danger at all.
      {"no queen", "4k2r/8/8/8/6r1/8/5PPP/6K1 w - - 0 1", 0},
  };
  for (const Case& c : cases) {
    eval_breakdown_t b;
    eval_breakdown(board_of(c.fen).get(), 0, &b);
    EXPECT_EQ(b.king[0], c.opening) << c.name;
    EXPECT_EQ(b.king[1], 0) << c.name;
  }

  option_scope_t options;
  options.set("Vesk King Safety", "false");
  eval_breakdown_t b;
  eval_breakdown(board_of("4k2r/8/8/8/6q1/5N2/5PPP/6K1 w - - 0 1").get(), 0, &b);
  EXPECT_EQ(b.king[0], -71);
  options.set("King Safety", "50");
  eval_breakdown(board_of("4k2r/8/8/8/6q1/5N2/5PPP/6K1 w - - 0 1").get(), 0, &b);
  EXPECT_EQ(b.king[0], -35);
}

// A position and its colour-flipped mirror evaluate the same for the side to move.
TEST(Eval, ColourSymmetryOverRandomGames) {
  init_tables_once();
  const char* starts[] = {
      start_fen,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
  };
  std::mt19937 random(20261222);
  auto board = std::make_unique<board_t>();
  int positions = 0;
  for (int game = 0; game < 40; game++) {
    board_from_fen(board.get(), starts[game % 4]);
    for (int ply = 0; ply < 120; ply++) {
      auto mirror = board_of(mirror_fen(board.get()).c_str());
      // The mirror's sums are computed from scratch, the game's kept by make/unmake.
      ASSERT_EQ(board->pst_opening, -mirror->pst_opening);
      ASSERT_EQ(board->pst_endgame, -mirror->pst_endgame);
      const int window = static_cast<int>(random() % 600) - 300;
      ASSERT_EQ(full_eval(board.get()), full_eval(mirror.get())) << mirror_fen(mirror.get());
      ASSERT_EQ(eval(board.get(), window, window + 1, 0), eval(mirror.get(), window, window + 1, 0))
          << mirror_fen(mirror.get());
      positions++;
      list_t list;
      gen_legal_moves(&list, board.get());
      if (list.size == 0 || board->halfmove_clock >= 100) break;
      undo_record undo;
      move_do(board.get(), list.moves[random() % list.size], &undo);
    }
  }
  EXPECT_GT(positions, 2000);
}

// The cached evaluation answers every window as the evaluation worked out
// afresh does, whatever windows asked for the position before: windows
// around the lazy estimate's margin take the exit on one side and the full
// terms on the other, so a slot goes from estimate only to both values, is
// replaced by other keys and found again along the game.
TEST(Eval, CacheAnswersAsTheUncachedEvaluation) {
  init_tables_once();
  eval_clear(0);
  const char* starts[] = {
      start_fen,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  std::mt19937 random(20270103);
  auto board = std::make_unique<board_t>();
  int answers = 0, lazy_answers = 0, full_answers = 0;
  for (int game = 0; game < 60; game++) {
    board_from_fen(board.get(), starts[game % 4]);
    for (int ply = 0; ply < 100; ply++) {
      const int exact = eval_uncached(board.get(), -full, full, 0);
      for (int ask = 0; ask < 6; ask++) {
        // Null windows within 400 of the full score, and now and then a full one.
        const int alpha = ask == 5 ? -full : exact + static_cast<int>(random() % 800) - 400;
        const int beta = ask == 5 ? full : alpha + 1;
        const int expected = eval_uncached(board.get(), alpha, beta, 0);
        ASSERT_EQ(eval(board.get(), alpha, beta, 0), expected)
            << mirror_fen(board.get()) << " (mirrored), window " << alpha << " " << beta;
        answers++;
        (expected == exact ? full_answers : lazy_answers)++;
      }
      list_t list;
      gen_legal_moves(&list, board.get());
      if (list.size == 0 || board->halfmove_clock >= 100) break;
      const move_t move = list.moves[random() % list.size];
      undo_record undo;
      move_do(board.get(), move, &undo);
      // Back now and then, so that positions met before are asked again.
      if (random() % 4 == 0) move_undo(board.get(), move, &undo);
    }
  }
  EXPECT_GT(answers, 20000);
  EXPECT_GT(lazy_answers, 1000);
  EXPECT_GT(full_answers, 1000);
}

// The weights and bonuses that options set, sent far beyond their declared
// range, evaluate exactly as at the range's ends: they are read within the
// range, so no term is scaled by a number it was not made for (before,
// "Material" 10000000 overflowed the weight product, which the sanitizer
// build stops on).
TEST(Eval, WeightOptionsBeyondTheirRangeEvaluateAsTheirEnds) {
  init_tables_once();
  struct Option {
    const char* name;
    const char* max;
  };
  const Option options[] = {
      {"Material", "400"},
      {"Piece Activity", "400"},
      {"Piece Square Activity", "400"},
      {"King Safety", "400"},
      {"Pawn Structure", "400"},
      {"Passed Pawns", "400"},
      {"Opening Exchange Bonus", "100"},
      {"Endgame Exchange Bonus", "100"},
      {"Vesk Lazy Eval Margin", "900"},
  };
  const char* fens[] = {
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/5pk1/6p1/2P5/1P6/6P1/5PK1/8 b - - 0 40",
      "2r3k1/1b3ppp/pq6/1p1P4/8/1B3N2/PP3PPP/2RQ2K1 b - - 0 1",  // a passed pawn, pieces on both
                                                                 // sides
  };
  // Every option at one text, or each at its end, then the breakdown of
  // every position, recomputed (the material and pawn caches hold weighted
  // terms).
  auto evaluate = [&](const char* text) {
    option_scope_t scope;
    for (const Option& o : options) scope.set(o.name, text != nullptr ? text : o.max);
    std::vector<int> scores;
    for (const char* fen : fens) {
      material_clear(0);
      pawn_clear(0);
      eval_breakdown_t b;
      scores.push_back(eval_breakdown(board_of(fen).get(), 0, &b));
      scores.push_back(b.blended);
    }
    material_clear(0);
    pawn_clear(0);
    return scores;
  };
  EXPECT_EQ(evaluate("2147483647"), evaluate(nullptr));
  EXPECT_EQ(evaluate("10000000"), evaluate(nullptr));
  EXPECT_EQ(evaluate("-2147483648"), evaluate("0"));
}

}  // namespace
