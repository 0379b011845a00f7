// The bitbase library through its two entry points, as the engine calls
// them: argument order, piece codes, side to move, square numbering and the
// result conventions, checked against positions whose values are known.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "egbb_args.h"
#include "egbb_setup.h"

namespace {

typedef void (*load_fn_t)(const char* path, int cache_size, int load_mode);
typedef int (*probe_fn_t)(int side, int white_king, int black_king, int piece_1, int square_1,
                          int piece_2, int square_2, int piece_3, int square_3);

class EgbbLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!egbb_library_built()) GTEST_SKIP() << "bitbase library not built";
    if (!egbb_reads_gaviota()) GTEST_SKIP() << "bitbase library built without libgaviotatb";
    if (!gaviota_files_present()) GTEST_SKIP() << "no Gaviota files in " << gaviota_dir();
    library = dlopen(egbb_built_library().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    load = reinterpret_cast<load_fn_t>(dlsym(library, "load_egbb_5men"));
    probe_fn = reinterpret_cast<probe_fn_t>(dlsym(library, "probe_egbb_5men"));
    ASSERT_NE(load, nullptr);
    ASSERT_NE(probe_fn, nullptr);
    load(gaviota_dir().c_str(), 16 << 20, 1);
  }

  void TearDown() override {
    if (library != nullptr) dlclose(library);
  }

  int probe(const egbb_args& a) const {
    return probe_fn(a.side, a.white_king, a.black_king, a.pieces[0], a.squares[0], a.pieces[1],
                    a.squares[1], a.pieces[2], a.squares[2]);
  }
  int probe(const char* text) const { return probe(args_from_text(text)); }

  void* library = nullptr;
  load_fn_t load = nullptr;
  probe_fn_t probe_fn = nullptr;
};

// Positions checked by hand: mates in one and two, stalemate-free draws of
// lone minor pieces, the rook-pawn corner draw, and positions where the side
// not to move is in check (impossible, so unknown).
struct known_case {
  const char* position;
  int value;
};

constexpr known_case known_cases[] = {
    {"k7/8/1K6/8/8/8/7Q/8 w", 29999},      // Qh8 mates at once
    {"k7/1Q6/1K6/8/8/8/8/8 b", -30000},    // Black is mated
    {"k7/8/1K6/8/8/8/8/7R w", 29999},      // Rh8 mates at once
    {"k6R/8/1K6/8/8/8/8/8 b", -30000},     // Black is mated
    {"K7/8/1k6/8/8/8/8/7r w", -29998},     // Kb8 is forced, then Rh1-h8 mates
    {"K7/8/1k6/8/8/8/7q/8 b", 29999},      // colours swapped: Qh8 mates
    {"k7/8/1K6/8/8/8/8/7N w", 0},          // a lone knight cannot mate
    {"k7/8/1K6/8/8/8/8/6B1 w", 0},         // nor a lone bishop
    {"7k/8/8/8/8/8/7P/7K w", 0},           // rook pawn, defending king in the corner
    {"7k/8/8/8/8/8/8/RK5r w", 0},          // rook against rook
    {"k7/8/1K6/8/8/8/8/Q7 w", 99999},      // Black, not to move, is in check
    {"1k6/8/1K6/8/8/8/8/1r4NQ w", 99999},  // five men: no files for them
};

TEST_F(EgbbLibrary, KnownPositions) {
  for (const known_case& c : known_cases) {
    EXPECT_EQ(probe(c.position), c.value) << c.position;
  }
}

// Swapping the colours and mirroring the ranks, with the other side to
// move, must not change the answer: this ties every black piece code to its
// white counterpart and the square numbering to the ranks.
TEST_F(EgbbLibrary, ColourMirrorGivesSameValue) {
  struct mirror_case {
    const char* position;
    const char* mirrored;
  };
  const mirror_case cases[] = {
      {"8/8/8/8/8/8/k6P/7K w", "7k/K6p/8/8/8/8/8/8 b"},
      {"4k3/8/8/8/8/8/8/4K2R w", "4k2r/8/8/8/8/8/8/4K3 b"},
      {"8/8/3k4/8/8/2N5/2B5/4K3 b", "4k3/2b5/2n5/8/8/3K4/8/8 w"},
      {"8/3q4/8/8/3k4/8/8/R3K3 w", "r3k3/8/8/3K4/8/8/3Q4/8 b"},
      {"8/8/3n4/8/8/2K5/6k1/5B2 b", "5b2/6K1/2k5/8/8/3N4/8/8 w"},
  };
  for (const mirror_case& c : cases) {
    int value = probe(c.position);
    EXPECT_NE(value, 99999) << c.position;
    EXPECT_EQ(probe(c.mirrored), value) << c.position;
  }
}

// The reader's own probe, called directly on the same (already loaded)
// tablebase library, is the oracle for the argument mapping: every piece
// type of both colours, both sides to move.
TEST_F(EgbbLibrary, AgreesWithReaderForEveryPieceCode) {
  void* reader = dlopen("libgaviotatb.so.1", RTLD_NOW | RTLD_NOLOAD);
  if (reader == nullptr) GTEST_SKIP() << "tablebase reader not loadable on its own";
  typedef int (*reader_probe_t)(unsigned, unsigned, unsigned, const unsigned*, const unsigned*,
                                const unsigned char*, const unsigned char*, unsigned*, unsigned*);
  auto reader_probe = reinterpret_cast<reader_probe_t>(dlsym(reader, "tb_probe_hard"));
  ASSERT_NE(reader_probe, nullptr);

  // The reader's piece types by egbb code: 1 king 6, queen 5, rook 4,
  // bishop 3, knight 2, pawn 1.
  const unsigned char reader_type[13] = {0, 6, 5, 4, 3, 2, 1, 6, 5, 4, 3, 2, 1};
  const char* positions[] = {
      "8/8/2k5/8/4q3/8/1R6/5K2 w", "8/8/2k5/8/4q3/8/1R6/5K2 b", "6k1/8/8/3b4/8/8/1Q6/K7 w",
      "6k1/8/8/3b4/8/8/1Q6/K7 b",  "8/1p6/8/8/5k2/8/2B5/5K2 w", "8/1p6/8/8/5k2/8/2B5/5K2 b",
      "K7/8/8/3n4/8/5r2/8/6k1 w",  "K7/8/8/3n4/8/5r2/8/6k1 b",  "8/8/8/2N2k2/8/8/5P2/2K5 w",
      "8/8/8/2N2k2/8/8/5P2/2K5 b", "8/4p3/8/8/2k5/8/1P6/6K1 w", "8/4p3/8/8/2k5/8/1P6/6K1 b",
  };
  for (const char* position : positions) {
    egbb_args a = args_from_text(position);
    unsigned white_squares[5] = {static_cast<unsigned>(a.white_king)};
    unsigned black_squares[5] = {static_cast<unsigned>(a.black_king)};
    unsigned char white_types[5] = {6}, black_types[5] = {6};
    int white_size = 1, black_size = 1;
    for (int i = 0; i < 3 && a.pieces[i] != 0; i++) {
      if (a.pieces[i] <= 6) {
        white_squares[white_size] = a.squares[i];
        white_types[white_size++] = reader_type[a.pieces[i]];
      } else {
        black_squares[black_size] = a.squares[i];
        black_types[black_size++] = reader_type[a.pieces[i]];
      }
    }
    white_squares[white_size] = black_squares[black_size] = 64;  // no square
    white_types[white_size] = black_types[black_size] = 0;       // no piece
    unsigned info = 0, plies = 0;
    ASSERT_TRUE(reader_probe(a.side, 64, 0, white_squares, black_squares, white_types, black_types,
                             &info, &plies))
        << position;
    // Reader results: 0 draw, 1 White mates, 2 Black mates.
    int expected = 0;
    if (info == 1) expected = a.side == 0 ? 30000 - int(plies) : int(plies) - 30000;
    if (info == 2) expected = a.side == 1 ? 30000 - int(plies) : int(plies) - 30000;
    ASSERT_TRUE(info <= 2) << position;
    EXPECT_EQ(probe(a), expected) << position;
  }
  dlclose(reader);
}

TEST_F(EgbbLibrary, MalformedArgumentsAreUnknown) {
  const egbb_args cases[] = {
      {2, 0, 63, {2, 0, 0}, {10, 0, 0}},   // side out of range
      {0, 0, 64, {2, 0, 0}, {10, 0, 0}},   // king off the board
      {0, 0, 0, {2, 0, 0}, {10, 0, 0}},    // both kings on one square
      {0, 0, 63, {2, 3, 0}, {10, 10, 0}},  // two pieces on one square
      {0, 0, 63, {1, 0, 0}, {10, 0, 0}},   // a third king
      {0, 0, 63, {13, 0, 0}, {10, 0, 0}},  // no such piece
  };
  for (const egbb_args& a : cases) EXPECT_EQ(probe(a), 99999);
}

TEST_F(EgbbLibrary, ReloadFollowsTheNewDirectory) {
  ASSERT_EQ(probe("k7/8/1K6/8/8/8/8/7R w"), 29999);
  std::string empty_dir = make_scratch_dir("vesk_egbb_empty_");
  load(empty_dir.c_str(), 16 << 20, 1);
  EXPECT_EQ(probe("k7/8/1K6/8/8/8/8/7R w"), 99999);
  load(gaviota_dir().c_str(), 32 << 20, 1);
  EXPECT_EQ(probe("k7/8/1K6/8/8/8/8/7R w"), 29999);
  std::filesystem::remove_all(empty_dir);
}

// Every search thread probes at once; each must get the answers a lone
// caller gets.
TEST_F(EgbbLibrary, ThreadsProbingAtOnceAgree) {
  const char* positions[] = {
      "8/8/8/8/8/8/k6P/7K w",      "4k3/8/8/8/8/8/8/4K2R w",    "8/8/3k4/8/8/2N5/2B5/4K3 b",
      "8/3q4/8/8/3k4/8/8/R3K3 w",  "8/8/2k5/8/4q3/8/1R6/5K2 b", "7k/8/8/8/8/8/7P/7K w",
      "8/4p3/8/8/2k5/8/1P6/6K1 w", "K7/8/8/3n4/8/5r2/8/6k1 b",
  };
  constexpr int position_count = sizeof positions / sizeof positions[0];
  int expected[position_count];
  for (int i = 0; i < position_count; i++) expected[i] = probe(positions[i]);

  constexpr int thread_count = 4;
  int mismatches[thread_count] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; t++) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; round++) {
        int i = (round + t) % position_count;
        if (probe(positions[i]) != expected[i]) mismatches[t]++;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < thread_count; t++) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
