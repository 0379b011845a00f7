// The check of Gaviota table files before libgaviotatb is handed them
// (gaviota_file.h), on the shared table files and on damaged copies of
// them; then the bitbase library with damaged files in its directory,
// where the first probe of such a material used to crash the process.
#include "knowledge/egbb/gaviota_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "egbb_library.h"
#include "egbb_setup.h"

namespace {

std::vector<unsigned char> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

gaviota_table_name name_of(const char* text) {
  gaviota_table_name table;
  EXPECT_TRUE(gaviota_name_read(text, &table)) << text;
  return table;
}

bool bytes_valid(const std::vector<unsigned char>& bytes, const char* name) {
  return gaviota_header_valid(bytes.data(), bytes.size(), bytes.size(),
                              gaviota_index_size(name_of(name)));
}

void put_u32(std::vector<unsigned char>* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; i++) (*bytes)[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t get_u32(const std::vector<unsigned char>& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; i--) value = value << 8 | bytes[at + i];
  return value;
}

TEST(GaviotaNames, TablesOfThreeToFiveMen) {
  struct Case {
    const char* name;
    bool valid;
    int men;
  };
  const Case cases[] = {
      {"kqk.gtb.cp4", true, 3},     {"kqkr.gtb.cp4", true, 4},      {"kbnk.gtb.cp4", true, 4},
      {"kpppk.gtb.cp4", true, 5},   {"kqrkb.gtb.cp4", true, 5},     {"kk.gtb.cp4", false, 0},
      {"kqqqqk.gtb.cp4", false, 0}, {"kqkx.gtb.cp4", false, 0},     {"KQK.gtb.cp4", false, 0},
      {"kqk.gtb", false, 0},        {"kqk.gtb.cp4.part", false, 0}, {"qkk.gtb.cp4", false, 0},
      {"kqk.rtbw", false, 0},       {".gtb.cp4", false, 0},
  };
  for (const Case& c : cases) {
    gaviota_table_name table;
    EXPECT_EQ(gaviota_name_read(c.name, &table), c.valid) << c.name;
    if (c.valid) {
      EXPECT_EQ(table.men, c.men) << c.name;
    }
  }
}

// Five-man index sizes, as the reader's block numbers show them: a file
// whose header declares many blocks, probed at random positions, tells the
// last block the reader uses for White to move and the first for Black.
TEST(GaviotaNames, FiveMenIndexSizes) {
  struct Case {
    const char* name;
    uint64_t size;
  };
  const Case cases[] = {
      {"kqqqk.gtb.cp4", 462ull * 41664},         {"kqrkb.gtb.cp4", 462ull * 64 * 64 * 64},
      {"kqqkr.gtb.cp4", 462ull * 2016 * 64},     {"kpppk.gtb.cp4", 8648ull * 64 * 64},
      {"kppkp.gtb.cp4", 576ull * 47 * 64 * 64},  {"kqpkp.gtb.cp4", 24ull * 48 * 64 * 64 * 64},
      {"kqqkp.gtb.cp4", 24ull * 2016 * 64 * 64}, {"kppkq.gtb.cp4", 576ull * 64 * 64 * 64},
  };
  for (const Case& c : cases) EXPECT_EQ(gaviota_index_size(name_of(c.name)), c.size) << c.name;
}

class GaviotaFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gaviota_files_present()) GTEST_SKIP() << "no Gaviota files in " << gaviota_dir();
  }
};

// Every shared file, three and four men: its header declares exactly the
// blocks of its material's index, so the index sizes are right for them.
TEST_F(GaviotaFiles, EveryValidFileFitsItsIndex) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(gaviota_dir())) {
    std::string name = entry.path().filename().string();
    gaviota_table_name table;
    if (!gaviota_name_read(name.c_str(), &table)) continue;
    files++;
    std::vector<unsigned char> bytes = read_bytes(entry.path().string());
    EXPECT_TRUE(bytes_valid(bytes, name.c_str())) << name;
    EXPECT_TRUE(gaviota_file_valid(entry.path().c_str(), table)) << name;
  }
  EXPECT_EQ(files, 35);
}

// Empty files, random bytes, files cut short anywhere, headers with one
// field wrong and a file under another material's name are all refused.
TEST_F(GaviotaFiles, DamagedFilesAreRefused) {
  const char* const names[] = {"kqk.gtb.cp4", "kpk.gtb.cp4", "kqkr.gtb.cp4", "kpkp.gtb.cp4"};
  std::mt19937 random(19);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::vector<unsigned char> good = read_bytes(gaviota_dir() + name);
    ASSERT_TRUE(bytes_valid(good, name));
    const size_t header = gaviota_header_size(gaviota_index_size(name_of(name)));

    EXPECT_FALSE(gaviota_header_valid(good.data(), 0, 0, gaviota_index_size(name_of(name))));
    std::vector<unsigned char> noise(5000);
    for (unsigned char& byte : noise) byte = static_cast<unsigned char>(random());
    EXPECT_FALSE(bytes_valid(noise, name));

    for (size_t cut : {size_t{1}, size_t{8}, size_t{39}, size_t{40}, header - 1, header, header + 1,
                       good.size() / 2, good.size() - 1}) {
      std::vector<unsigned char> part(good.begin(), good.begin() + static_cast<long>(cut));
      EXPECT_FALSE(bytes_valid(part, name)) << "cut at " << cut;
    }

    struct Change {
      const char* what;
      size_t at;
      uint32_t value;
    };
    const uint32_t first = get_u32(good, 40);
    const Change changes[] = {
        {"block size", 8, 8192},
        {"last block of White", 16, get_u32(good, 16) + 1},
        {"last block of Black", 24, get_u32(good, 24) + 1},
        {"header size larger", 32, static_cast<uint32_t>(header + 4)},
        {"header size smaller", 32, static_cast<uint32_t>(header - 4)},
        {"scheme", 36, 3},
        {"first offset", 40, first + 1},
        {"second offset before the first", 44, first},
        {"a block past the reader's buffer", 44, first + 40000},
        {"last offset past the end", static_cast<size_t>(header - 4),
         static_cast<uint32_t>(good.size() + 1)},
    };
    for (const Change& change : changes) {
      std::vector<unsigned char> bytes = good;
      put_u32(&bytes, change.at, change.value);
      EXPECT_FALSE(bytes_valid(bytes, name)) << change.what;
    }
  }
  // Another material's file under this name: its blocks do not fit.
  EXPECT_FALSE(bytes_valid(read_bytes(gaviota_dir() + "kpk.gtb.cp4"), "kqk.gtb.cp4"));
  EXPECT_FALSE(bytes_valid(read_bytes(gaviota_dir() + "kqk.gtb.cp4"), "kpk.gtb.cp4"));
  EXPECT_FALSE(bytes_valid(read_bytes(gaviota_dir() + "kqkr.gtb.cp4"), "kqqk.gtb.cp4"));

  // The same on disk; a directory is not a table either.
  std::string dir = make_scratch_dir("vesk_gaviota_file_");
  write_bytes(dir + "kqk.gtb.cp4", {});
  write_truncated_copy(gaviota_dir() + "kqkr.gtb.cp4", dir + "kqkr.gtb.cp4", 500000);
  std::filesystem::create_directory(dir + "krk.gtb.cp4");
  for (const char* name : {"kqk.gtb.cp4", "kqkr.gtb.cp4", "krk.gtb.cp4"}) {
    EXPECT_FALSE(gaviota_file_valid((dir + name).c_str(), name_of(name))) << name;
  }
  std::filesystem::remove_all(dir);
}

// A position of each material the damaged directory holds.
struct MaterialCase {
  const char* file;
  const char* position;
};

const MaterialCase damaged_cases[] = {
    {"kqk.gtb.cp4", "8/8/8/4k3/8/8/2KQ4/8 w"},    {"krk.gtb.cp4", "8/8/8/4k3/8/8/2KR4/8 w"},
    {"kpk.gtb.cp4", "8/8/8/4k3/8/8/2KP4/8 w"},    {"kqkr.gtb.cp4", "8/8/8/2k1r3/8/8/2KQ4/8 w"},
    {"kpkp.gtb.cp4", "8/5p2/8/2k5/8/8/2KP4/8 w"},
};

class GaviotaDamaged : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!egbb_library_built()) GTEST_SKIP() << "bitbase library not built";
    if (!egbb_reads_gaviota()) GTEST_SKIP() << "bitbase library built without libgaviotatb";
    if (!gaviota_files_present()) GTEST_SKIP() << "no Gaviota files in " << gaviota_dir();
    ASSERT_TRUE(library.open());
  }
  void TearDown() override { library.close(); }

  egbb_library_handle library;
};

// The files: empty kqk, krk and kpk, kqkr cut short, 5,000 random
// bytes as kpkp, beside the other 30 good files. The damaged materials
// answer "unknown" and the good ones still answer; before, the first probe
// of a damaged material crashed inside libgaviotatb. A directory with
// nothing but damaged files is a failed load.
TEST_F(GaviotaDamaged, DamagedFilesAreLeftOut) {
  std::string dir = make_scratch_dir("vesk_gaviota_damaged_");
  std::vector<std::string> damaged;
  for (const MaterialCase& c : damaged_cases) damaged.push_back(c.file);
  link_files(gaviota_dir(), dir, damaged);
  write_bytes(dir + "kqk.gtb.cp4", {});
  write_bytes(dir + "krk.gtb.cp4", {});
  write_bytes(dir + "kpk.gtb.cp4", {});
  write_truncated_copy(gaviota_dir() + "kqkr.gtb.cp4", dir + "kqkr.gtb.cp4", 600000);
  std::mt19937 random(7);
  std::vector<unsigned char> noise(5000);
  for (unsigned char& byte : noise) byte = static_cast<unsigned char>(random());
  write_bytes(dir + "kpkp.gtb.cp4", noise);

  EXPECT_EQ(library.load(dir), 30);
  typedef int (*refused_fn)();
  auto refused = reinterpret_cast<refused_fn>(dlsym(library.library, "egbb_tables_refused"));
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused(), 5);
  for (const MaterialCase& c : damaged_cases) EXPECT_EQ(library.probe(c.position), 99999) << c.file;
  EXPECT_NE(library.probe("8/8/3k4/8/8/2N5/2B5/4K3 b"), 99999) << "a good file still answers";
  EXPECT_EQ(library.probe("k7/8/1K6/8/8/8/8/7R w"), 99999);  // krk

  // The good files of a later directory fill in for the damaged ones.
  EXPECT_EQ(library.load(dir + ":" + gaviota_dir()), 35);
  EXPECT_EQ(library.probe("k7/8/1K6/8/8/8/8/7R w"), 29999);

  std::string only_damaged = make_scratch_dir("vesk_gaviota_only_damaged_");
  write_bytes(only_damaged + "kqk.gtb.cp4", {});
  EXPECT_EQ(library.load(only_damaged), 0);
  EXPECT_EQ(library.probe("8/8/8/4k3/8/8/2KQ4/8 w"), 99999);
  std::filesystem::remove_all(only_damaged);
  std::filesystem::remove_all(dir);
}

}  // namespace
