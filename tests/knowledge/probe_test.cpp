// The engine's side of the bitbases: finding and loading the library, when
// a node is probed, how the arguments are built from a board, and how the
// answer becomes a node value.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../board/board_tables.h"
#include "board/attack.h"
#include "board/fen.h"
#include "board/hash.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "board/vector.h"
#include "egbb_setup.h"
#include "eval/value.h"
#include "knowledge/probe.h"

namespace {

constexpr int cache_bytes = 16 << 20;

class BitbaseLoader : public ::testing::Test {
 protected:
  void SetUp() override { dir = make_scratch_dir("vesk_loader_"); }
  void TearDown() override {
    LoadEgbbLibrary("/nonexistent/", cache_bytes);  // releases whatever is held
    std::filesystem::remove_all(dir);
  }

  // A directory of table files the built library reads, or "" (the test
  // is then skipped).
  static std::string readable_tables() {
    if (!egbb_library_built()) return "";
    if (egbb_reads_syzygy() && syzygy_files_present()) return syzygy_dir();
    if (egbb_reads_gaviota() && gaviota_files_present()) return gaviota_dir();
    return "";
  }
  static bool built_library_in_use() {
    void* library = dlopen(egbb_built_library().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr) dlclose(library);
    return library != nullptr;
  }

  std::string dir;
};

TEST_F(BitbaseLoader, MissingLibraryFails) {
  EXPECT_FALSE(LoadEgbbLibrary(dir.c_str(), cache_bytes));
  EXPECT_FALSE(LoadEgbbLibrary("c:/egbb/", cache_bytes));
  EXPECT_FALSE(egbb_loaded);
}

// A directory of tables and no library: the one built beside the binary
// (the test binary's neighbour is the engine's) is loaded and handed it.
TEST_F(BitbaseLoader, TablesAloneLoadTheBuiltLibrary) {
  std::string tables = readable_tables();
  if (tables.empty()) GTEST_SKIP() << "no library or no tables it reads";
  EXPECT_TRUE(LoadEgbbLibrary(tables.c_str(), cache_bytes));
  EXPECT_TRUE(egbb_loaded);
  EXPECT_TRUE(built_library_in_use());
  // A failed reload must not leave the old library in use.
  EXPECT_FALSE(LoadEgbbLibrary(dir.c_str(), cache_bytes));
  EXPECT_FALSE(egbb_loaded);
  EXPECT_FALSE(built_library_in_use());
}

// Our library says how many table files it found: none is a failed load,
// wherever the library came from.
TEST_F(BitbaseLoader, LibraryThatFindsNoTablesFails) {
  if (!egbb_library_built()) GTEST_SKIP() << "bitbase library not built";
  std::filesystem::create_symlink(egbb_built_library(), dir + egbb_library_name);
  EXPECT_FALSE(LoadEgbbLibrary(dir.c_str(), cache_bytes));
  EXPECT_FALSE(egbb_loaded);
  EXPECT_FALSE(built_library_in_use());
}

// A library with only the two entry points, as other bitbase libraries
// are, is used as before: it cannot say what it found.
TEST_F(BitbaseLoader, OtherLibrariesAreTakenOnTrust) {
  std::filesystem::create_symlink(VESK_EGBB_STUB, dir + egbb_library_name);
  EXPECT_TRUE(LoadEgbbLibrary(dir.c_str(), cache_bytes));
  EXPECT_TRUE(egbb_loaded);
  init_tables_once();
  board_t board;
  board_from_fen(&board, "4k3/8/8/8/8/8/8/4K2R w - - 0 1");
  EXPECT_EQ(egbb_probe(&board), 1234);
}

// The path and the file name share a 256-byte buffer, terminator included:
// 255 characters load, 256 do not, even though the file and the tables are
// there (and the built library is not tried instead).
TEST_F(BitbaseLoader, NameMustFitIn256Bytes) {
  std::string tables = readable_tables();
  if (tables.empty()) GTEST_SKIP() << "no library or no tables it reads";
  const int name_length = static_cast<int>(std::string(egbb_library_name).size());
  for (int total : {255, 256}) {
    int padding = total - name_length - static_cast<int>(dir.size()) - 1;
    ASSERT_GT(padding, 0);
    std::string deep = dir + std::string(padding, 'd') + "/";
    ASSERT_EQ(static_cast<int>(deep.size()) + name_length, total);
    std::filesystem::create_directory(deep);
    std::filesystem::create_symlink(egbb_built_library(), deep + egbb_library_name);
    link_files(tables, deep);
    EXPECT_EQ(LoadEgbbLibrary(deep.c_str(), cache_bytes), total == 255) << total;
  }
  // Far longer: a failed load all the same.
  std::string very_long = "/tmp/" + std::string(300, 'x') + "/";
  EXPECT_FALSE(LoadEgbbLibrary(very_long.c_str(), cache_bytes));
  EXPECT_FALSE(egbb_loaded);
}

// A file that stands under the library's name is the one used, even when
// it is no bitbase library: the built one does not stand in for it.
TEST_F(BitbaseLoader, LibraryWithoutEntryPointsFails) {
  // Any shared library that is not a bitbase library will do.
  void* handle = dlopen("libz.so.1", RTLD_NOW);
  if (handle == nullptr) GTEST_SKIP() << "no libz to stand in";
  Dl_info info;
  bool found = dladdr(dlsym(handle, "zlibVersion"), &info) != 0;
  std::string other = found ? info.dli_fname : "";
  dlclose(handle);
  if (other.empty()) GTEST_SKIP() << "cannot locate libz";
  std::filesystem::create_symlink(other, dir + egbb_library_name);
  std::string tables = readable_tables();
  if (!tables.empty()) link_files(tables, dir);
  EXPECT_FALSE(LoadEgbbLibrary(dir.c_str(), cache_bytes));
  EXPECT_FALSE(egbb_loaded);
}

TEST(BitbaseValue, NearerResultsScoreHigher) {
  struct value_case {
    int raw;
    int height;
    int value;
  };
  const value_case cases[] = {
      {29800, 3, 29797}, {-29800, 3, -29797}, {29744, 3, 29744},  {-29744, 3, -29744},
      {3100, 3, 2980},   {-3100, 3, -2980},   {3000, 3, 3000},    {-3000, 3, -3000},
      {0, 7, 0},         {29999, 0, 29999},   {29999, 10, 29989}, {-30000, 4, -29996},
      {29743, 1, 29703}, {-29743, 1, -29703},
  };
  for (const value_case& c : cases) {
    EXPECT_EQ(bitbase_value(c.raw, c.height), c.value) << c.raw << " at " << c.height;
  }
}

class BitbaseBoard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { init_tables_once(); }

  static board_t* board_at(const char* fen, int last_mover = 0, int last_tactical_to = 0) {
    static board_t board;
    board_from_fen(&board, fen);
    board.last_mover = last_mover;
    board.last_tactical_to = last_tactical_to;
    return &board;
  }
};

// L = 2 x iteration depth / 3. Five men: at L, or above L right after a
// capture, promotion or pawn move. Fewer: from L on, or after such a move.
TEST_F(BitbaseBoard, ProbeRules) {
  const char* six = "4k3/8/8/8/8/8/PP6/RN2K3 w - - 0 1";
  const char* five = "4k3/8/8/8/8/8/P7/RN2K3 w - - 0 1";
  const char* four = "4k3/8/8/8/8/8/8/RN2K3 w - - 0 1";
  struct rule_case {
    const char* fen;
    int last_mover;
    int last_tactical_to;
    int height;
    int depth;
    bool wanted;
  };
  const rule_case cases[] = {
      // clang-format off
      {six, 0, 0, 6, 9, false},           {six, white_pawn, e1, 6, 9, false},
      {five, 0, 0, 6, 9, true},           {five, 0, 0, 5, 9, false},
      {five, 0, 0, 7, 9, false},          {five, white_knight, 0, 5, 9, false},
      {five, black_pawn, 0, 5, 9, true},  {five, white_rook, a8, 5, 9, true},
      {five, white_pawn, 0, 7, 9, false}, {five, 0, 0, 6, 10, true},  // 20 / 3 = 6
      {four, 0, 0, 6, 9, true},           {four, 0, 0, 7, 9, true},
      {four, 0, 0, 5, 9, false},          {four, white_king, 0, 5, 9, false},
      {four, black_pawn, 0, 1, 9, true},  {four, white_queen, square_make(file_d, rank_5), 1, 9, true},
      {four, 0, 0, 0, 1, true},
      // clang-format on
  };
  for (const rule_case& c : cases) {
    const board_t* board = board_at(c.fen, c.last_mover, c.last_tactical_to);
    EXPECT_EQ(bitbase_probe_wanted(board, c.height, c.depth), c.wanted)
        << c.fen << " mover " << c.last_mover << " h " << c.height << " d " << c.depth;
  }
}

class BitbaseProbe : public BitbaseBoard {
 protected:
  void SetUp() override {
    if (!egbb_library_built()) GTEST_SKIP() << "bitbase library not built";
    if (!egbb_reads_gaviota()) GTEST_SKIP() << "bitbase library built without libgaviotatb";
    if (!gaviota_files_present()) GTEST_SKIP() << "no Gaviota files in " << gaviota_dir();
    dir = make_bitbase_dir();
    ASSERT_TRUE(LoadEgbbLibrary(dir.c_str(), cache_bytes));
  }
  void TearDown() override {
    if (dir.empty()) return;
    LoadEgbbLibrary("/nonexistent/", cache_bytes);
    std::filesystem::remove_all(dir);
  }
  std::string dir;
};

// The engine's argument list (side, kings, then pairs: White's pieces, its
// pawns, Black's pieces, its pawns, unused (0, 0)) against the library
// called with arguments written out by hand.
TEST_F(BitbaseProbe, ArgumentsFollowTheBoard) {
  void* library = dlopen((dir + egbb_library_name).c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  typedef int (*probe_fn_t)(int, int, int, int, int, int, int, int, int);
  auto direct = reinterpret_cast<probe_fn_t>(dlsym(library, "probe_egbb_5men"));
  ASSERT_NE(direct, nullptr);

  struct argument_case {
    const char* fen;
    int args[9];
  };
  const argument_case cases[] = {
      {"k7/8/1K6/8/8/8/8/7R w - - 0 1", {0, 41, 56, 3, 7, 0, 0, 0, 0}},
      {"K7/8/1k6/8/8/8/7q/8 b - - 0 1", {1, 56, 41, 8, 15, 0, 0, 0, 0}},
      {"8/4p3/8/8/2k5/8/1P6/6K1 w - - 0 1", {0, 6, 26, 6, 9, 12, 52, 0, 0}},
      {"8/4p3/8/8/2k5/8/1P6/6K1 b - - 0 1", {1, 6, 26, 6, 9, 12, 52, 0, 0}},
      {"8/8/3k4/8/8/2N5/2B5/4K3 b - - 0 1", {1, 4, 43, 4, 10, 5, 18, 0, 0}},
      {"K7/8/8/3n4/8/5r2/8/6k1 w - - 0 1", {0, 56, 6, 9, 21, 11, 35, 0, 0}},
      {"6k1/8/8/3b4/8/8/1Q6/K7 b - - 0 1", {1, 0, 62, 2, 9, 10, 35, 0, 0}},
  };
  for (const argument_case& c : cases) {
    const int* a = c.args;
    int expected = direct(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    EXPECT_NE(expected, egbb_no_info) << c.fen;
    EXPECT_EQ(egbb_probe(board_at(c.fen)), expected) << c.fen;
  }
  dlclose(library);
}

TEST_F(BitbaseProbe, ProbeGivesNodeValue) {
  struct node_case {
    const char* fen;
    int height;
    bool known;
    int value;
  };
  const node_case cases[] = {
      {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 6, true, 29993},   // mate in one, 6 plies down
      {"k6R/8/1K6/8/8/8/8/8 b - - 0 1", 6, true, -29994},  // mated here
      {"7k/8/8/8/8/8/7P/7K w - - 0 1", 6, true, 0},        // the corner draw
      {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 5, false, 0},      // above L: no probe
      {"1k6/8/1K6/8/8/8/8/1r4NQ w - - 0 1", 6, false, 0},  // five men: unknown
  };
  for (const node_case& c : cases) {
    int value = 12345;
    EXPECT_EQ(probe_bitbases(board_at(c.fen), c.height, 9, &value), c.known) << c.fen;
    if (c.known) {
      EXPECT_EQ(value, c.value) << c.fen;
    }
  }
  // Not loaded: never probed.
  egbb_loaded = false;
  int value = 0;
  EXPECT_FALSE(probe_bitbases(board_at(cases[0].fen), 6, 9, &value));
}

// The library has no en-passant square: right after a double step that may
// be taken en passant it would answer for the position without the capture
// (here a win for Black, where d5xe6 saves White). Such a position is not
// probed; the same men without the right are.
TEST_F(BitbaseProbe, NoProbeWhereEnPassantIsLegal) {
  struct Case {
    const char* fen;
    bool probed;
  };
  const Case cases[] = {
      {"7K/8/1k6/3Pp3/8/8/8/8 w - e6 0 1", false},
      {"7K/8/1k6/3Pp3/8/8/8/8 w - - 0 1", true},
      {"K7/8/6k1/3pP3/8/8/8/8 w - d6 0 1", false},
      {"K7/8/6k1/3pP3/8/8/8/8 w - - 0 1", true},
  };
  for (const Case& c : cases) {
    board_t* board = board_at(c.fen);
    const uint64_t key = board->key;
    int value = 0;
    EXPECT_EQ(probe_bitbases(board, 6, 9, &value), c.probed) << c.fen;
    EXPECT_EQ(board->key, key) << c.fen;
  }
}

}  // namespace
