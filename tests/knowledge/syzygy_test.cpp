// The bitbase library answering from Syzygy files, through its entry
// points: every shared table against libfathom's own probe (every piece
// code, both colours, both sides to move), the guard in front of the
// reader, probes from four threads right after a load, both formats in one
// directory, and directories that must not be used.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "egbb_library.h"
#include "knowledge/egbb/egbb_position.h"

namespace {

// libfathom's WDL probe as tbprobe.h declares it: occupancy of White, of
// Black, then kings, queens, rooks, bishops, knights, pawns, the en-passant
// square and whether White is to move. 0 loss .. 4 win, all bits set when
// the tables do not cover the position.
typedef unsigned (*fathom_wdl_fn)(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                                  uint64_t, uint64_t, unsigned, bool);
constexpr unsigned fathom_failed = 0xFFFFFFFFu;

enum answer_kind {
  kind_loss,
  kind_blessed,
  kind_draw,
  kind_cursed,
  kind_win,
  kind_unknown,
  kind_other
};

answer_kind kind_of_answer(int answer) {
  if (answer == 99999) return kind_unknown;
  if (answer == 0) return kind_draw;
  if (answer == 1) return kind_cursed;
  if (answer == -1) return kind_blessed;
  if (answer > 3000 && answer < 29744) return kind_win;
  if (answer < -3000 && answer > -29744) return kind_loss;
  return kind_other;
}

answer_kind kind_of_fathom(unsigned wdl) {
  return wdl == fathom_failed ? kind_unknown
         : wdl <= 4           ? static_cast<answer_kind>(wdl)
                              : kind_other;
}

class SyzygyLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string unavailable = syzygy_unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    ASSERT_TRUE(library.open());
    ASSERT_EQ(library.load(syzygy_dir()), 35);
  }
  void TearDown() override {
    library.close();
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
  }

  // The same reader the library loaded, called directly.
  unsigned fathom_probe(const egbb_args& a) const {
    auto wdl = reinterpret_cast<fathom_wdl_fn>(dlsym(library.library, "tb_probe_wdl_impl"));
    if (wdl == nullptr) return fathom_failed;
    uint64_t colour[2] = {0, 0}, kind[7] = {};
    auto put = [&](int code, int square) {
      uint64_t bit = uint64_t{1} << square;
      colour[code > 6] |= bit;
      kind[(code - 1) % 6 + 1] |= bit;
    };
    put(1, a.white_king);
    put(7, a.black_king);
    for (int i = 0; i < 3; i++) {
      if (a.pieces[i] != 0) put(a.pieces[i], a.squares[i]);
    }
    return wdl(colour[0], colour[1], kind[1], kind[2], kind[3], kind[4], kind[5], kind[6], 0,
               a.side == 0);
  }

  egbb_library_handle library;
  std::string scratch;
};

// Random positions of a table's material (or its colours swapped), in the
// engine's pair order or shuffled, that the library's guard accepts.
struct table_positions {
  std::string white, black;  // letters after the king, "QP" for KQPvK..
  std::mt19937 random;

  bool next(egbb_args* args) {
    for (int attempt = 0; attempt < 1000; attempt++) {
      egbb_args a = {static_cast<int>(random() % 2),
                     static_cast<int>(random() % 64),
                     static_cast<int>(random() % 64),
                     {0, 0, 0},
                     {0, 0, 0}};
      int pairs = 0;
      for (int colour = 0; colour < 2; colour++) {
        for (char letter : colour == 0 ? white : black) {
          int code = static_cast<int>(strchr(egbb_code_letters, letter) - egbb_code_letters) + 1;
          a.pieces[pairs] = colour == 0 ? code : code + 6;
          bool pawn = letter == 'P';
          a.squares[pairs] =
              pawn ? 8 + static_cast<int>(random() % 48) : static_cast<int>(random() % 64);
          pairs++;
        }
      }
      if (random() % 2 == 0 && pairs > 1) {
        std::swap(a.pieces[0], a.pieces[pairs - 1]);
        std::swap(a.squares[0], a.squares[pairs - 1]);
      }
      egbb_position position;
      if (egbb_position_read(a.side, a.white_king, a.black_king, a.pieces, a.squares, &position)) {
        *args = a;
        return true;
      }
    }
    return false;
  }
};

// Every table read from the shared directory, with its colours as named and
// swapped: the library's result kind is libfathom's own for every position.
TEST_F(SyzygyLibrary, AgreesWithFathomOnEveryTable) {
  std::set<int> codes_known;
  std::set<int> sides_known;
  int tables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(syzygy_dir())) {
    std::string name = entry.path().filename().string();
    if (name.size() < 5 || name.substr(name.size() - 5) != ".rtbw") continue;
    std::string stem = name.substr(0, name.size() - 5);
    std::string white = stem.substr(1, stem.find('v') - 1);
    std::string black = stem.substr(stem.find('v') + 2);
    tables++;
    for (int swapped = 0; swapped < 2; swapped++) {
      table_positions positions{swapped ? black : white, swapped ? white : black,
                                std::mt19937(static_cast<unsigned>(tables * 2 + swapped))};
      int known = 0;
      egbb_args a;
      for (int i = 0; i < 150 && positions.next(&a); i++) {
        answer_kind expected = kind_of_fathom(fathom_probe(a));
        ASSERT_NE(expected, kind_other) << name;
        int answer = library.probe(a);
        ASSERT_EQ(kind_of_answer(answer), expected)
            << name << (swapped ? " swapped" : "") << ": side " << a.side << " kings "
            << a.white_king << " " << a.black_king << " answer " << answer;
        if (expected == kind_unknown) continue;
        known++;
        sides_known.insert(a.side);
        for (int p = 0; p < 3; p++) codes_known.insert(a.pieces[p]);
      }
      EXPECT_GT(known, 100) << name << (swapped ? " swapped" : "");
    }
  }
  EXPECT_EQ(tables, 35);
  EXPECT_EQ(sides_known.size(), 2u);
  for (int code : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12}) EXPECT_EQ(codes_known.count(code), 1u) << code;
}

// Positions whose results are known: both sides to move, the mated side,
// a side in check, draws of every kind the 3- and 4-man tables hold.
TEST_F(SyzygyLibrary, HandCheckedPositions) {
  struct known_case {
    const char* position;
    answer_kind kind;
  };
  const known_case cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w", kind_win},  // K+R vs K
      {"4k3/8/8/8/8/8/8/4K2R b", kind_loss},
      {"4K3/8/8/8/8/8/8/4k2r b", kind_win},      // colours swapped
      {"k7/1Q6/1K6/8/8/8/8/8 b", kind_loss},     // Black is mated
      {"k7/8/1K6/8/8/8/8/Q7 b", kind_loss},      // Black in check, to move
      {"8/8/3k4/8/8/2r5/8/R3K3 w", kind_draw},   // rook against rook
      {"8/8/8/4k3/8/8/1p6/2B1K3 w", kind_draw},  // the bishop holds the pawn
      {"8/8/8/8/8/4k3/4P3/4K3 w", kind_draw},    // king and pawn against king
      {"4k3/8/4K3/4P3/8/8/8/8 w", kind_win},
      {"8/8/3k4/8/8/8/r7/KQ6 w", kind_win},      // the queen takes the rook
      {"k7/8/8/8/8/8/8/KQRN4 w", kind_unknown},  // five men: no such file here
  };
  for (const known_case& c : cases) {
    EXPECT_EQ(kind_of_answer(library.probe(c.position)), c.kind) << c.position;
  }
}

// Every input libfathom would trust, or abort on: answered "unknown" before
// it gets there. The valid neighbours of some cases are answered, so the
// guard is not simply refusing everything.
TEST_F(SyzygyLibrary, MalformedArgumentsAreUnknown) {
  const egbb_args malformed[] = {
      {2, 4, 60, {3, 0, 0}, {7, 0, 0}},  // side out of range
      {-1, 4, 60, {3, 0, 0}, {7, 0, 0}},
      {0, 64, 60, {3, 0, 0}, {7, 0, 0}},  // king off the board
      {0, 4, -1, {3, 0, 0}, {7, 0, 0}},
      {0, 4, 4, {3, 0, 0}, {7, 0, 0}},   // both kings on one square
      {0, 4, 60, {3, 3, 0}, {7, 7, 0}},  // two men on one square
      {0, 4, 60, {3, 0, 0}, {4, 0, 0}},  // a man on a king
      {0, 4, 60, {1, 0, 0}, {7, 0, 0}},  // a third king
      {0, 4, 60, {7, 0, 0}, {7, 0, 0}},
      {0, 4, 60, {13, 0, 0}, {7, 0, 0}},  // no such piece
      {0, 4, 60, {-2, 0, 0}, {7, 0, 0}},
      {0, 4, 60, {3, 0, 0}, {64, 0, 0}},  // a man off the board
      {0, 4, 60, {3, 0, 0}, {-8, 0, 0}},
      {0, 4, 60, {6, 0, 0}, {3, 0, 0}},    // White pawn on the first rank
      {0, 4, 60, {6, 0, 0}, {59, 0, 0}},   // White pawn on the last rank
      {0, 4, 60, {12, 0, 0}, {2, 0, 0}},   // Black pawn on the first rank
      {0, 4, 60, {12, 0, 0}, {62, 0, 0}},  // Black pawn on the last rank
      {0, 4, 60, {3, 0, 0}, {52, 0, 0}},   // Black in check, White to move
      {1, 4, 60, {9, 0, 0}, {12, 0, 0}},   // White in check, Black to move
      {0, 4, 12, {3, 0, 0}, {40, 0, 0}},   // the kings side by side
      {0, 4, 60, {12, 0, 0}, {11, 0, 0}},  // a Black pawn gives check, White to move: fine
  };
  constexpr int count = sizeof malformed / sizeof malformed[0];
  for (int i = 0; i < count - 1; i++) {
    EXPECT_EQ(library.probe(malformed[i]), 99999) << "case " << i;
  }
  EXPECT_NE(library.probe(malformed[count - 1]), 99999);
  // The valid side of the check cases: the side in check is to move.
  EXPECT_NE(library.probe(egbb_args{1, 4, 60, {3, 0, 0}, {52, 0, 0}}), 99999);
  EXPECT_NE(library.probe(egbb_args{0, 4, 60, {9, 0, 0}, {12, 0, 0}}), 99999);
  EXPECT_NE(library.probe(egbb_args{0, 4, 60, {6, 0, 0}, {11, 0, 0}}), 99999);
}

// Four threads start probing the moment a load returns, over every table,
// as the search threads do; each must get what a lone caller gets after a
// fresh load (which also empties the table of answers). The reader maps a
// table at its first probe without a lock, so the load has to have done
// that for all of them.
TEST_F(SyzygyLibrary, FourThreadsRightAfterALoad) {
  std::vector<egbb_args> positions;
  for (const auto& entry : std::filesystem::directory_iterator(syzygy_dir())) {
    std::string name = entry.path().filename().string();
    if (name.size() < 5 || name.substr(name.size() - 5) != ".rtbw") continue;
    std::string stem = name.substr(0, name.size() - 5);
    table_positions source{stem.substr(1, stem.find('v') - 1), stem.substr(stem.find('v') + 2),
                           std::mt19937(static_cast<unsigned>(positions.size()))};
    egbb_args a;
    for (int i = 0; i < 8 && source.next(&a); i++) positions.push_back(a);
  }
  const size_t n = positions.size();
  constexpr int thread_count = 4;
  for (int round = 0; round < 3; round++) {
    ASSERT_EQ(library.load(syzygy_dir()), 35);
    std::vector<std::vector<int>> answers(thread_count, std::vector<int>(n));
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; t++) {
      threads.emplace_back([&, t] {
        // Each thread starts at its own quarter, odd ones walking backwards.
        for (size_t i = 0; i < n; i++) {
          size_t step = t % 2 == 0 ? i : n - 1 - i;
          size_t at = (step + static_cast<size_t>(t) * n / thread_count) % n;
          answers[t][at] = library.probe(positions[at]);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_EQ(library.load(syzygy_dir()), 35);
    for (size_t i = 0; i < n; i++) {
      int alone = library.probe(positions[i]);
      for (int t = 0; t < thread_count; t++) {
        EXPECT_EQ(answers[t][i], alone)
            << "round " << round << " thread " << t << " position " << i;
      }
    }
  }
}

TEST_F(SyzygyLibrary, ReloadFollowsTheDirectory) {
  const char* krk = "4k3/8/8/8/8/8/8/4K2R w";
  EXPECT_EQ(kind_of_answer(library.probe(krk)), kind_win);
  scratch = make_scratch_dir("vesk_empty_");
  EXPECT_EQ(library.load(scratch), 0);
  EXPECT_EQ(library.probe(krk), 99999);
  if (egbb_reads_gaviota() && gaviota_files_present()) {
    EXPECT_EQ(library.load(gaviota_dir()), 35);
    EXPECT_EQ(library.probe(krk), 30000 - 21);
  }
  EXPECT_EQ(library.load(syzygy_dir()), 35);
  EXPECT_EQ(kind_of_answer(library.probe(krk)), kind_win);
}

// No table file, a cut-off one, paths far too long: nothing is used, every
// probe is "unknown", nothing crashes. A file longer than its header asks
// is still whole.
TEST_F(SyzygyLibrary, BadDirectoriesAreNotUsed) {
  const char* positions[] = {"4k3/8/8/8/8/8/8/4K2R w", "8/8/3k4/8/8/8/r7/KQ6 w",
                             "8/8/3k4/8/8/2r5/8/R3K3 w"};
  auto all_unknown = [&](const std::string& what) {
    for (const char* p : positions) EXPECT_EQ(library.probe(p), 99999) << what << ": " << p;
  };
  scratch = make_scratch_dir("vesk_bad_");
  EXPECT_EQ(library.load(scratch), 0);
  all_unknown("empty");

  std::string truncated = make_truncated_syzygy_dir();
  EXPECT_EQ(library.load(truncated), 0);
  all_unknown("truncated");

  for (size_t length : {300u, 5000u}) {
    std::string long_path = "/tmp/" + std::string(length - 6, 'x') + "/";
    EXPECT_EQ(library.load(long_path), 0);
    all_unknown(std::to_string(length) + " characters");
  }

  // Extra bytes after the last block (a multiple of 64, so that libfathom
  // takes the file too).
  std::string longer = make_scratch_dir("vesk_longer_");
  link_files(syzygy_dir(), longer, {"KRvK.rtbw"});
  write_truncated_copy(syzygy_dir() + "KRvK.rtbw", longer + "KRvK.rtbw", 1 << 20);
  {
    std::ofstream pad(longer + "KRvK.rtbw", std::ios::binary | std::ios::app);
    pad << std::string(64, '\0');
  }
  EXPECT_EQ(library.load(longer), 35);
  EXPECT_EQ(kind_of_answer(library.probe(positions[0])), kind_win);

  // Gaviota files beside a cut-off Syzygy set: only the Gaviota files.
  if (egbb_reads_gaviota() && gaviota_files_present()) {
    link_files(gaviota_dir(), truncated);
    EXPECT_EQ(library.load(truncated), 35);
    EXPECT_EQ(library.probe(positions[0]), 30000 - 21);
  }
  std::filesystem::remove_all(truncated);
  std::filesystem::remove_all(longer);
}

// Both formats in one directory: the Syzygy files say won, drawn or lost,
// the Gaviota files give a win or loss its exact mate distance; where one
// format lacks a table, the other answers alone.
TEST_F(SyzygyLibrary, BothFormatsSplitTheWork) {
  if (!egbb_reads_gaviota() || !gaviota_files_present())
    GTEST_SKIP() << "no Gaviota reader or files";
  const char* decisive[] = {
      "k7/8/1K6/8/8/8/7Q/8 w",   // K+Q vs K, mate in one
      "k7/1Q6/1K6/8/8/8/8/8 b",  // mated
      "8/8/3k4/8/8/8/r7/KQ6 w",  // K+Q vs K+R, whose Syzygy files are left out below
      "8/8/8/3k4/8/8/8/Q3K3 w",
  };
  ASSERT_EQ(library.load(gaviota_dir()), 35);
  std::vector<int> mates;
  for (const char* p : decisive) {
    mates.push_back(library.probe(p));
    ASSERT_GT(std::abs(mates.back()), 29744) << p;
  }

  scratch = make_scratch_dir("vesk_both_");
  link_files(syzygy_dir(), scratch, {"KQvKR.rtbw", "KQvKR.rtbz"});
  link_files(gaviota_dir(), scratch, {"krk.gtb.cp4"});
  ASSERT_EQ(library.load(scratch), 34 + 34);
  for (size_t i = 0; i < mates.size(); i++) {
    EXPECT_EQ(library.probe(decisive[i]), mates[i]) << decisive[i];
  }
  EXPECT_EQ(library.probe("8/8/3k4/8/8/2r5/8/R3K3 w"), 0);  // drawn
  EXPECT_EQ(library.probe("8/8/8/4k3/8/8/1p6/2B1K3 w"), 0);
  EXPECT_EQ(library.probe("k7/8/8/8/8/8/8/KQRN4 w"), 99999);  // five men: no file of either kind
  // K+R vs K has no Gaviota file here: a Syzygy win.
  EXPECT_EQ(kind_of_answer(library.probe("4k3/8/8/8/8/8/8/4K2R w")), kind_win);
}

}  // namespace
