// The check that keeps cut-off Syzygy files away from libfathom: the
// header is read as the reader lays the file out, so its extent must match
// every real table exactly, and any file cut short of it is refused, the
// lengths the reader's own check lets through included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "egbb_setup.h"
#include "knowledge/egbb/syzygy_file.h"

namespace {

std::vector<unsigned char> read_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

class SyzygyFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!syzygy_files_present()) GTEST_SKIP() << "no Syzygy files in " << syzygy_dir();
  }
  void TearDown() override {
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
  }
  std::string scratch;
};

TEST(SyzygyNames, NamesGiveTheMaterial) {
  struct name_case {
    const char* name;
    bool table;
    bool wdl;
    int men;
  };
  const name_case cases[] = {
      // clang-format off
      {"KRvK.rtbw", true, true, 3},      {"KQPvKR.rtbz", true, false, 5},
      {"KvK.rtbw", true, true, 2},       {"KBNNvKQR.rtbw", true, true, 7},
      {"KRvK.rtbw.part", false, false, 0}, {"KRvK.gtb.cp4", false, false, 0},
      {"krk.rtbw", false, false, 0},     {"KRKvK.rtbw", false, false, 0},
      {"RKvK.rtbw", false, false, 0},    {"KRvKvK.rtbw", false, false, 0},
      {"KRK.rtbw", false, false, 0},     {"vK.rtbw", false, false, 0},
      {"KXvK.rtbw", false, false, 0},    {"MD5SUMS", false, false, 0},
      // clang-format on
  };
  for (const name_case& c : cases) {
    syzygy_table_name name;
    ASSERT_EQ(syzygy_name_read(c.name, &name), c.table) << c.name;
    if (!c.table) continue;
    EXPECT_EQ(name.wdl, c.wdl) << c.name;
    EXPECT_EQ(name.men, c.men) << c.name;
  }
  syzygy_table_name name;
  ASSERT_TRUE(syzygy_name_read("KQPvKRP.rtbw", &name));
  EXPECT_EQ(name.counts[0][1], 1);  // White queen
  EXPECT_EQ(name.counts[0][5], 1);  // White pawn
  EXPECT_EQ(name.counts[1][2], 1);  // Black rook
  EXPECT_EQ(name.counts[1][5], 1);  // Black pawn
}

// Every shared table, WDL and DTZ, pawnless and with pawns on one side or
// both, one side to move or two: its blocks end where the file's last 16
// bytes begin, once aligned to 64 bytes, and the file counts as complete.
TEST_F(SyzygyFiles, ExtentMatchesEveryTable) {
  int tables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(syzygy_dir())) {
    syzygy_table_name name;
    std::string file_name = entry.path().filename().string();
    if (!syzygy_name_read(file_name.c_str(), &name)) continue;
    std::vector<unsigned char> bytes = read_bytes(entry.path().string());
    long long extent = syzygy_table_extent(bytes.data(), bytes.size(), name);
    ASSERT_GT(extent, 0) << file_name;
    EXPECT_EQ((extent + 63) / 64 * 64 + 16, static_cast<long long>(bytes.size())) << file_name;
    EXPECT_TRUE(syzygy_file_complete(entry.path().c_str(), name)) << file_name;
    tables++;
  }
  EXPECT_EQ(tables, 70);
}

// Cut at every length that matters: inside the magic, inside the piece
// bytes, inside the compression parameters, one byte short of the last
// block and at the lengths libfathom's own check accepts (16 more than a
// multiple of 64). The header's own bytes must never be read past the end.
TEST_F(SyzygyFiles, FilesCutShortAreRefused) {
  const char* names[] = {"KQvKR.rtbw", "KQvKR.rtbz", "KRvKR.rtbw", "KPvKP.rtbw",
                         "KPvKP.rtbz", "KBNvK.rtbz", "KBvK.rtbw",  "KRPvK.rtbw"};
  scratch = make_scratch_dir("vesk_cut_");
  for (const char* file_name : names) {
    syzygy_table_name name;
    ASSERT_TRUE(syzygy_name_read(file_name, &name));
    std::vector<unsigned char> bytes = read_bytes(syzygy_dir() + file_name);
    long long extent = syzygy_table_extent(bytes.data(), bytes.size(), name);
    ASSERT_GT(extent, 0) << file_name;
    std::vector<size_t> lengths = {0, 3, 5, 8, 12, 20, 40, static_cast<size_t>(extent - 1)};
    for (size_t length = 16; length < static_cast<size_t>(extent); length += 64) {
      lengths.push_back(length);
    }
    for (size_t length : lengths) {
      // A copy of exactly that length, so that a read past it is caught.
      std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
      long long cut_extent = syzygy_table_extent(cut.data(), cut.size(), name);
      EXPECT_TRUE(cut_extent < 0 || cut_extent > static_cast<long long>(length))
          << file_name << " cut to " << length;
    }
    // And the same through a file on disk.
    std::string path = scratch + file_name;
    write_truncated_copy(syzygy_dir() + file_name, path, static_cast<size_t>(extent - 1));
    EXPECT_FALSE(syzygy_file_complete(path.c_str(), name)) << file_name;
    write_truncated_copy(syzygy_dir() + file_name, path, bytes.size());
    EXPECT_TRUE(syzygy_file_complete(path.c_str(), name)) << file_name;
  }
}

// A file of one table under the name of another does not pass either: the
// header's flags must fit the material the name gives.
TEST_F(SyzygyFiles, HeaderMustFitTheName) {
  struct swap_case {
    const char* file;
    const char* named;
  };
  const swap_case cases[] = {
      {"KRvKR.rtbw", "KQvKR.rtbw"},  // one side to move under a two-sided name
      {"KQvKR.rtbw", "KRvKR.rtbw"},  // and the other way round
      {"KPvK.rtbw", "KRvK.rtbw"},    // pawns under a pawnless name
      {"KRvK.rtbz", "KRvK.rtbw"},    // a DTZ file under a WDL name
  };
  for (const swap_case& c : cases) {
    syzygy_table_name name;
    ASSERT_TRUE(syzygy_name_read(c.named, &name));
    std::vector<unsigned char> bytes = read_bytes(syzygy_dir() + c.file);
    EXPECT_LT(syzygy_table_extent(bytes.data(), bytes.size(), name), 0) << c.file;
  }
}

TEST_F(SyzygyFiles, DirectoryScanCountsOrRefuses) {
  std::vector<syzygy_table_name> tables;
  EXPECT_EQ(syzygy_directory_scan(syzygy_dir().c_str(), &tables), 35);
  EXPECT_EQ(tables.size(), 35u);
  // Both of libfathom's separators' halves are scanned.
  std::string twice = syzygy_dir() + ":" + gaviota_dir();
  EXPECT_EQ(syzygy_directory_scan(twice.c_str(), &tables), 35);

  scratch = make_truncated_syzygy_dir();
  EXPECT_EQ(syzygy_directory_scan(scratch.c_str(), &tables), -1);
  EXPECT_EQ(syzygy_directory_scan((syzygy_dir() + ":" + scratch).c_str(), &tables), -1);

  // Tables of more men than are ever probed are not looked at; other files
  // are not tables at all.
  std::filesystem::remove(scratch + "KQvKR.rtbw");
  std::filesystem::create_symlink(syzygy_dir() + "KQvKR.rtbw", scratch + "KQvKR.rtbw");
  write_truncated_copy(syzygy_dir() + "KQvKR.rtbw", scratch + "KQRvKQR.rtbw", 80);
  std::ofstream(scratch + "notes.txt") << "x";
  EXPECT_EQ(syzygy_directory_scan(scratch.c_str(), &tables), 35);

  EXPECT_EQ(syzygy_directory_scan("/nonexistent/", &tables), 0);
  EXPECT_EQ(syzygy_directory_scan(gaviota_dir().c_str(), &tables), 0);
}

// The position probed once per table at load: the table's men, nobody
// attacked, a position the library's guard accepts.
TEST_F(SyzygyFiles, SamplePositionsAreQuiet) {
  std::vector<syzygy_table_name> tables;
  ASSERT_EQ(syzygy_directory_scan(syzygy_dir().c_str(), &tables), 35);
  for (const syzygy_table_name& table : tables) {
    egbb_position sample;
    ASSERT_TRUE(syzygy_sample_position(table, &sample));
    ASSERT_EQ(sample.men, table.men);
    int counts[2][6] = {};
    for (int i = 0; i < sample.men; i++) {
      counts[egbb_code_colour(sample.codes[i])][egbb_code_kind(sample.codes[i]) - 1]++;
      int enemy = 1 - egbb_code_colour(sample.codes[i]);
      EXPECT_FALSE(egbb_square_attacked(sample, sample.squares[i], enemy)) << table.men;
    }
    for (int colour = 0; colour < 2; colour++) {
      for (int kind = 0; kind < 6; kind++)
        EXPECT_EQ(counts[colour][kind], table.counts[colour][kind]);
    }
    int codes[3] = {0, 0, 0}, squares[3] = {0, 0, 0};
    for (int i = 2; i < sample.men; i++) {
      codes[i - 2] = sample.codes[i];
      squares[i - 2] = sample.squares[i];
    }
    egbb_position read;
    EXPECT_TRUE(egbb_position_read(sample.side, sample.squares[0], sample.squares[1], codes,
                                   squares, &read));
  }
}

}  // namespace
