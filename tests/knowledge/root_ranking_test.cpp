// The root of a search ranked by the Syzygy tables through the engine's
// side (bitbase_rank_root on a board set up as "position ... moves" sets it
// up), against libfathom's own root probe called directly with the same
// halfmove clock, repetition and en-passant square: every legal move gets
// libfathom's rank, and a score of the kind libfathom's score says. Also
// which roots are not ranked, and the game's repetitions as the ranking
// reads them from the board's key stack.
#include <gtest/gtest.h>
// libfathom's own root probe, as its header declares it, when installed.
#if __has_include(<tbprobe.h>)
#include <tbprobe.h>
#define VESK_HAVE_FATHOM_HEADER 1
#endif

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/move_gen.h"
#include "board/move_legal.h"
#include "egbb_setup.h"
#include "eval/value.h"
#include "knowledge/probe.h"
#include "tables_once.h"

namespace {

constexpr int cache_bytes = 16 << 20;

// The board after the game's moves, as the position command plays them.
board_t board_after(const char* fen, const char* moves) {
  init_tables_once();
  board_t board;
  board_from_fen(&board, fen);
  std::istringstream words(moves);
  std::string text;
  while (words >> text) {
    move_t move = move_parse(text.c_str(), &board);
    EXPECT_NE(move, no_move) << text;
    undo_record undo;
    move_do(&board, move, &undo);
  }
  return board;
}

// The position's repetitions as the ranking reads them: only those since
// the last capture or pawn move, of the board's own position or one before
// it; plies before the position was set up count as unknown.
TEST(GameRepetition, StretchSinceTheLastZeroingMove) {
  struct repetition_case {
    const char* fen;
    const char* moves;
    bool repeated;
  };
  const char* kqk = "8/8/8/8/3k4/8/8/K6Q w - - 0 1";
  const repetition_case cases[] = {
      {start_fen, "", false},
      {start_fen, "g1f3 g8f6 f3g1", false},
      {start_fen, "g1f3 g8f6 f3g1 f6g8", true},            // back to the start
      {start_fen, "g1f3 g8f6 f3g1 f6g8 b1c3", true},       // the start repeated before
      {start_fen, "g1f3 g8f6 f3g1 f6g8 e2e4", false},      // a pawn move since
      {start_fen, "e2e4 g8f6 g1f3 f6g8 f3g1 g8f6", true},  // after a pawn move
      {kqk, "a1b1 d4d3 b1a1 d3d4 h1h2 d4d5", true},
      {"8/8/8/8/3k4/8/8/K6Q w - - 40 1", "", false},  // unknown plies match nothing
      {"8/8/8/8/3k4/8/8/K6Q w - - 40 1", "a1b1 d4d3", false},
  };
  for (const repetition_case& c : cases) {
    board_t board = board_after(c.fen, c.moves);
    EXPECT_EQ(game_has_repeated(&board), c.repeated) << c.fen << " moves " << c.moves;
  }
}

#if VESK_HAVE_FATHOM_HEADER

typedef decltype(&tb_probe_root_dtz) fathom_root_dtz_fn;
typedef decltype(&tb_probe_root_wdl) fathom_root_wdl_fn;

// libfathom's root score for a win kept within the fifty-move count (its
// negative for a loss); anything between is a draw.
constexpr int fathom_win = TB_VALUE_MATE - TB_MAX_MATE_PLY - 1;

enum score_kind { kind_loss, kind_draw, kind_win, kind_other };

score_kind kind_of_score(int score) {
  if (score == value_draw) return kind_draw;
  if (!value_is_known_win(score)) return kind_other;
  return score > 0 ? kind_win : kind_loss;
}

score_kind kind_of_fathom(int score) {
  return score >= fathom_win ? kind_win : score <= -fathom_win ? kind_loss : kind_draw;
}

class RootRanking : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string unavailable = syzygy_unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    init_tables_once();
  }
  void TearDown() override {
    LoadEgbbLibrary("/nonexistent/", cache_bytes);  // releases the library
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
  }

  // The libfathom that the loaded library uses.
  template <typename Fn>
  static Fn fathom(const char* name) {
    void* library = dlopen(egbb_built_library().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return nullptr;
    Fn fn = reinterpret_cast<Fn>(dlsym(library, name));
    dlclose(library);
    return fn;
  }

  // libfathom's ranking of the board, by DTZ or by WDL alone.
  static bool fathom_rank(board_t* board, bool by_dtz, bool repeated, TbRootMoves* moves) {
    auto men = [board](int type) {
      return board->kind_bb[kind_make(type, white)] | board->kind_bb[kind_make(type, black)];
    };
    bool ep_legal = board->ep_target != square_none && board_has_legal_en_passant(board);
    unsigned ep = ep_legal ? static_cast<unsigned>(square_to_sq64[board->ep_target]) : 0;
    unsigned clock = static_cast<unsigned>(board->halfmove_clock);
    bool turn = board->side_to_move == white;
    uint64_t w = board->colour_bb[white], b = board->colour_bb[black];
    if (by_dtz) {
      auto dtz = fathom<fathom_root_dtz_fn>("tb_probe_root_dtz");
      return dtz != nullptr &&
             dtz(w, b, men(type_king), men(type_queen), men(type_rook), men(type_bishop),
                 men(type_knight), men(type_pawn), clock, 0, ep, turn, repeated, true, moves) != 0;
    }
    auto wdl = fathom<fathom_root_wdl_fn>("tb_probe_root_wdl");
    return wdl != nullptr &&
           wdl(w, b, men(type_king), men(type_queen), men(type_rook), men(type_bishop),
               men(type_knight), men(type_pawn), clock, 0, ep, turn, true, moves) != 0;
  }

  // Ranks the board through the engine and checks every move against
  // libfathom's answer.
  static void expect_fathom_ranks(board_t* board, bool by_dtz, const std::string& what) {
    list_t legal;
    gen_legal_moves(&legal, board);
    int ranks[list_capacity], scores[list_capacity];
    ASSERT_TRUE(bitbase_rank_root(board, &legal, ranks, scores)) << what;
    static TbRootMoves expected;
    ASSERT_TRUE(fathom_rank(board, by_dtz, game_has_repeated(board), &expected)) << what;
    ASSERT_EQ(expected.size, static_cast<unsigned>(legal.size)) << what;
    for (int i = 0; i < legal.size; i++) {
      move_t move = legal.moves[i];
      const TbRootMove* entry = nullptr;
      for (unsigned j = 0; j < expected.size; j++) {
        TbMove m = expected.moves[j].move;
        unsigned promotion = move_is_promote(move) ? 4 - ((move >> 12) & 3) : 0;
        if (static_cast<int>(TB_MOVE_FROM(m)) == move_from_64(move) &&
            static_cast<int>(TB_MOVE_TO(m)) == move_to_64(move) &&
            TB_MOVE_PROMOTES(m) == promotion) {
          entry = &expected.moves[j];
        }
      }
      char text[8];
      move_to_string(move, board, text, sizeof text);
      ASSERT_NE(entry, nullptr) << what << " " << text;
      EXPECT_EQ(ranks[i], entry->tbRank) << what << " " << text;
      EXPECT_EQ(kind_of_score(scores[i]), kind_of_fathom(entry->tbScore))
          << what << " " << text << " score " << scores[i];
    }
  }

  std::string scratch;
};

// A won K+Q vs K+R (Black to move, 43 plies to its next capture) at the
// clocks of a fresh count, half of it gone, and the last plies, where the
// win turns into a draw by the rule; K+Q vs K at the clock where only the
// two fastest moves keep the win; the losing side; a repetition in the
// game's moves; an en-passant capture at the root.
TEST_F(RootRanking, AgreesWithFathomOnClockRepetitionAndEnPassant) {
  ASSERT_TRUE(LoadEgbbLibrary(syzygy_dir().c_str(), cache_bytes));
  struct rank_case {
    const char* fen;
    const char* moves;
    bool repeated;
  };
  const rank_case cases[] = {
      {"3K4/8/8/6R1/8/8/6k1/4q3 b - - 0 1", "", false},
      {"3K4/8/8/6R1/8/8/6k1/4q3 b - - 50 1", "", false},
      {"3K4/8/8/6R1/8/8/6k1/4q3 b - - 90 1", "", false},
      {"3K4/8/8/6R1/8/8/6k1/4q3 b - - 99 1", "", false},
      {"8/8/8/8/3k4/8/8/K6Q w - - 85 1", "", false},
      {"8/8/8/8/3k4/8/8/K6Q w - - 0 1", "a1b1 d4d3 b1a1 d3d4 h1h2 d4d5", true},
      {"8/8/8/8/3k4/8/8/K6Q b - - 90 1", "", false},
      {"8/8/8/8/1p6/8/P7/K1k5 w - - 0 1", "a2a4", false},
  };
  for (const rank_case& c : cases) {
    board_t board = board_after(c.fen, c.moves);
    ASSERT_EQ(game_has_repeated(&board), c.repeated) << c.fen;
    expect_fathom_ranks(&board, true, std::string(c.fen) + " moves " + c.moves);
  }
  // The en-passant capture is among the moves ranked.
  board_t board = board_after("8/8/8/8/1p6/8/P7/K1k5 w - - 0 1", "a2a4");
  list_t legal;
  gen_legal_moves(&legal, &board);
  EXPECT_TRUE(list_contain(&legal, move_parse("b4a3", &board)));
}

// The clock and the repetition change the ranks (a test that passed them
// wrongly would find that libfathom disagrees): K+Q vs K, where every
// winning move ranks alike with a fresh count and no repetition.
TEST_F(RootRanking, ClockAndRepetitionChangeTheRanks) {
  ASSERT_TRUE(LoadEgbbLibrary(syzygy_dir().c_str(), cache_bytes));
  auto moves_kept = [](board_t board) {
    list_t legal;
    gen_legal_moves(&legal, &board);
    int ranks[list_capacity], scores[list_capacity];
    EXPECT_TRUE(bitbase_rank_root(&board, &legal, ranks, scores));
    int best = ranks[0], kept = 0;
    for (int i = 0; i < legal.size; i++) best = std::max(best, ranks[i]);
    for (int i = 0; i < legal.size; i++) kept += ranks[i] == best;
    return kept;
  };
  EXPECT_EQ(moves_kept(board_after("8/8/8/8/3k4/8/8/K6Q w - - 0 1", "")), 21);
  EXPECT_EQ(moves_kept(board_after("8/8/8/8/3k4/8/8/K6Q w - - 85 1", "")), 2);
  EXPECT_EQ(moves_kept(board_after("8/8/8/8/3k4/8/8/K6Q w - - 0 1", "h1h2 d4d3 h2h1 d3d4")), 2);
}

// With the WDL files alone the ranking comes from them.
TEST_F(RootRanking, WdlFilesAloneRankByResult) {
  scratch = make_scratch_dir("vesk_wdl_only_");
  for (const auto& file : std::filesystem::directory_iterator(syzygy_dir())) {
    if (file.path().extension() == ".rtbw") {
      std::filesystem::create_symlink(file.path(), scratch + file.path().filename().string());
    }
  }
  ASSERT_TRUE(LoadEgbbLibrary(scratch.c_str(), cache_bytes));
  for (const char* fen : {"3K4/8/8/6R1/8/8/6k1/4q3 b - - 0 1", "8/8/8/8/3k4/8/8/K6Q w - - 90 1"}) {
    board_t board = board_after(fen, "");
    expect_fathom_ranks(&board, false, fen);
  }
}

// Roots the tables do not rank: castling rights, six men, five men with
// tables of four, a library without the ranking entry point.
TEST_F(RootRanking, RootsOutsideTheTablesAreNotRanked) {
  ASSERT_TRUE(LoadEgbbLibrary(syzygy_dir().c_str(), cache_bytes));
  for (const char* fen : {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "4k3/8/8/8/8/8/PPP5/R3K3 w - - 0 1",
                          "4k3/8/8/8/8/8/r7/R3K1Q1 w - - 0 1"}) {
    board_t board = board_after(fen, "");
    list_t legal;
    gen_legal_moves(&legal, &board);
    int ranks[list_capacity], scores[list_capacity];
    EXPECT_FALSE(bitbase_rank_root(&board, &legal, ranks, scores)) << fen;
  }
  scratch = make_scratch_dir("vesk_stub_");
  std::filesystem::create_symlink(VESK_EGBB_STUB, scratch + egbb_library_name);
  ASSERT_TRUE(LoadEgbbLibrary(scratch.c_str(), cache_bytes));
  board_t board = board_after("8/8/8/8/3k4/8/8/K6Q w - - 0 1", "");
  EXPECT_FALSE(bitbase_root_rankable(&board));
}
#endif

}  // namespace
