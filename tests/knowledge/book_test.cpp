// The opening book read straight from small files the tests write: the
// big-endian entry layout, the lower-bound search, the weighted choice, the
// legality match on origin and destination, and opening and closing through
// the two options.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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
#include "frontend/option.h"
#include "frontend/util.h"
#include "knowledge/book.h"

namespace {

struct test_entry {
  uint64_t key;
  uint16_t move;
  uint16_t weight;
};

void put_big_endian(std::string* bytes, uint64_t value, int size) {
  for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
    bytes->push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

// Moves in the book's encoding, from square names.
uint16_t book_move_code(const char* from, const char* to) {
  int from64 = (from[1] - '1') * 8 + (from[0] - 'a');
  int to64 = (to[1] - '1') * 8 + (to[0] - 'a');
  return static_cast<uint16_t>((from64 << 6) | to64);
}

class BookFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { init_tables_once(); }

  void SetUp() override {
    option_init();
    book_init();
    dir = make_scratch_dir("vesk_book_");
    ASSERT_FALSE(dir.empty());
  }

  void TearDown() override {
    if (book_size() > 0 || option_get_bool("OwnBook")) {
      option_set("OwnBook", "false");
      book_parameter();
    }
    std::filesystem::remove_all(dir);
  }

  // Writes the entries (reserved fields 0xA5A5 and 0x5A5A, which the reader
  // must ignore) followed by extra raw bytes, and returns the file's path.
  std::string write_book(const char* name, const std::vector<test_entry>& entries,
                         const std::string& tail = "") {
    std::string bytes;
    for (const test_entry& e : entries) {
      put_big_endian(&bytes, e.key, 8);
      put_big_endian(&bytes, e.move, 2);
      put_big_endian(&bytes, e.weight, 2);
      put_big_endian(&bytes, 0xA5A5, 2);
      put_big_endian(&bytes, 0x5A5A, 2);
    }
    bytes += tail;
    std::string path = dir + name;
    FILE* file = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return path;
  }

  void use_book(const std::string& path) {
    option_set("OwnBook", "true");
    option_set("BookFile", path.c_str());
    book_parameter();
  }

  static board_t* board_at(const char* fen) {
    static board_t board;
    board_from_fen(&board, fen);
    return &board;
  }

  std::string dir;
};

TEST_F(BookFile, EntriesAreBigEndian) {
  std::string bytes;
  for (int b = 1; b <= 16; b++) bytes.push_back(static_cast<char>(b));
  bytes += std::string("\xF0\xE1\xD2\xC3\xB4\xA5\x96\x87\x78\x69\x5A\x4B\x3C\x2D\x1E\x0F", 16);
  std::string path = dir + "raw.bin";
  FILE* file = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
  use_book(path);
  ASSERT_EQ(book_size(), 2);

  book_entry entry;
  read_entry(&entry, 0);
  EXPECT_EQ(entry.key, 0x0102030405060708ULL);
  EXPECT_EQ(entry.move, 0x090A);
  EXPECT_EQ(entry.weight, 0x0B0C);
  EXPECT_EQ(entry.reserved_a, 0x0D0E);
  EXPECT_EQ(entry.reserved_b, 0x0F10);
  // Keys are unsigned: the top bit set must not turn the key negative.
  read_entry(&entry, 1);
  EXPECT_EQ(entry.key, 0xF0E1D2C3B4A59687ULL);
  EXPECT_EQ(entry.move, 0x7869);
}

TEST_F(BookFile, FindPosIsALowerBound) {
  const uint64_t high = 0x8000000000000000ULL;
  use_book(write_book(
      "sorted.bin",
      {{1, 1, 1}, {5, 1, 1}, {5, 2, 1}, {5, 3, 1}, {9, 1, 1}, {high, 1, 1}, {high + 7, 1, 1}}));
  ASSERT_EQ(book_size(), 7);
  struct find_case {
    uint64_t key;
    int index;
  };
  const find_case cases[] = {
      {1, 0}, {5, 1}, {9, 4},  {high, 5},     {high + 7, 6},  // present: first of its run
      {0, 7}, {4, 7}, {10, 7}, {high + 8, 7},                 // absent: book size
  };
  for (const find_case& c : cases) EXPECT_EQ(find_pos(c.key), c.index) << c.key;
}

TEST_F(BookFile, OneEntryIsFoundDirectly) {
  use_book(write_book("one.bin", {{42, 1, 1}}));
  EXPECT_EQ(book_size(), 1);
  EXPECT_EQ(find_pos(42), 0);
  EXPECT_EQ(find_pos(41), 1);
}

TEST_F(BookFile, PartialTailIsIgnored) {
  board_t* board = board_at(start_fen);
  std::string path = write_book("tail.bin",
                                {{board->key - 1, book_move_code("d2", "d4"), 1},
                                 {board->key, book_move_code("e2", "e4"), 1}},
                                std::string(15, '\xFF'));
  use_book(path);
  EXPECT_EQ(book_size(), 2);
  EXPECT_EQ(book_move(board), book_move_code("e2", "e4"));
}

TEST_F(BookFile, StartPositionMoveIsPlayed) {
  board_t* board = board_at(start_fen);
  ASSERT_EQ(board->key, 0x463B96181691FC9CULL);
  use_book(write_book("start.bin", {{board->key, book_move_code("e2", "e4"), 10}}));
  EXPECT_EQ(book_move(board), book_move_code("e2", "e4"));
  // A position the book does not hold.
  EXPECT_EQ(book_move(board_at("4k3/8/8/8/8/8/8/4K3 w - - 0 1")), no_move);
}

TEST_F(BookFile, WeightZeroIsNeverChosen) {
  board_t* board = board_at(start_fen);
  use_book(write_book("zero.bin", {{board->key, book_move_code("g1", "f3"), 1},
                                   {board->key, book_move_code("e2", "e4"), 0}}));
  srand(7);
  for (int draw = 0; draw < 200; draw++) {
    ASSERT_EQ(book_move(board), book_move_code("g1", "f3"));
  }
  use_book(write_book("all_zero.bin", {{board->key, book_move_code("e2", "e4"), 0}}));
  EXPECT_EQ(book_move(board), no_move);
}

TEST_F(BookFile, WeightsSetTheOdds) {
  board_t* board = board_at(start_fen);
  use_book(write_book("odds.bin", {{board->key, book_move_code("d2", "d4"), 1},
                                   {board->key, book_move_code("e2", "e4"), 3}}));
  srand(12345);
  const int draws = 4000;
  int d4 = 0, e4 = 0;
  for (int draw = 0; draw < draws; draw++) {
    move_t move = book_move(board);
    if (move == book_move_code("d2", "d4")) d4++;
    if (move == book_move_code("e2", "e4")) e4++;
  }
  EXPECT_EQ(d4 + e4, draws);
  // Expected 1000 and 3000; the tolerance is many standard deviations.
  EXPECT_NEAR(d4, draws / 4, 200);
}

// Only origin and destination come from the book: the legal move supplies
// the rest, and an entry that is no legal move, or has any high bit set, is
// dead.
TEST_F(BookFile, EntryMustMatchALegalMove) {
  struct legality_case {
    const char* fen;
    uint16_t entry_move;
    move_t expected;
  };
  const char* castling_fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char* promotion_fen = "4k3/P7/8/8/8/8/8/4K3 w - - 0 1";
  const uint16_t e1g1 = book_move_code("e1", "g1");
  const uint16_t e1c1 = book_move_code("e1", "c1");
  const uint16_t a7a8 = book_move_code("a7", "a8");
  const legality_case cases[] = {
      {castling_fen, e1g1, static_cast<move_t>(move_castle | e1g1)},
      {castling_fen, e1c1, static_cast<move_t>(move_castle | e1c1)},
      {castling_fen, book_move_code("e1", "h1"), no_move},  // king takes rook: not castling
      {castling_fen, book_move_code("e1", "a1"), no_move},
      {start_fen, book_move_code("e2", "e5"), no_move},  // not a move of the position
      {start_fen, book_move_code("e7", "e5"), no_move},  // the other side's move
      {start_fen, static_cast<uint16_t>(0x1000 | book_move_code("e2", "e4")), no_move},
      {start_fen, static_cast<uint16_t>(0x8000 | book_move_code("e2", "e4")), no_move},
      // The first promotion in generation order.
      {promotion_fen, a7a8, static_cast<move_t>(promote_queen | a7a8)},
  };
  for (const legality_case& c : cases) {
    board_t* board = board_at(c.fen);
    use_book(write_book("legal.bin", {{board->key, c.entry_move, 1}}));
    EXPECT_EQ(book_move(board), c.expected) << c.fen << " " << c.entry_move;
  }
}

TEST_F(BookFile, EmptyFileMeansNoMove) {
  use_book(write_book("empty.bin", {}));
  EXPECT_EQ(book_size(), 0);
  EXPECT_EQ(book_move(board_at(start_fen)), no_move);
}

TEST_F(BookFile, MissingFileMeansNoBook) {
  use_book(dir + "does_not_exist.bin");
  EXPECT_EQ(book_size(), 0);
  EXPECT_EQ(book_move(board_at(start_fen)), no_move);
}

TEST_F(BookFile, OptionsReopenTheBook) {
  board_t* board = board_at(start_fen);
  std::string first = write_book("first.bin", {{board->key, book_move_code("e2", "e4"), 1}});
  std::string second = write_book("second.bin", {{board->key, book_move_code("c2", "c4"), 1},
                                                 {board->key, book_move_code("d2", "d4"), 0}});
  use_book(first);
  EXPECT_EQ(book_move(board), book_move_code("e2", "e4"));

  option_set("BookFile", second.c_str());
  book_parameter();
  EXPECT_EQ(book_size(), 2);
  EXPECT_EQ(book_move(board), book_move_code("c2", "c4"));

  option_set("OwnBook", "false");
  book_parameter();
  EXPECT_EQ(book_size(), 0);
  EXPECT_EQ(book_move(board), no_move);

  option_set("OwnBook", "true");
  book_parameter();
  EXPECT_EQ(book_move(board), book_move_code("c2", "c4"));
}

TEST_F(BookFile, DirectoryIsNoBook) {
  use_book(dir);
  EXPECT_EQ(book_size(), 0);
  EXPECT_EQ(book_move(board_at(start_fen)), no_move);
}

// Names that are not regular files mean no book, at once: before, a FIFO
// blocked the open until a writer came, and a pipe (/dev/stdin under a
// chess interface) failed the size and ended the engine. Each case runs in
// a child under an alarm, so that a blocking open fails the test.
TEST_F(BookFile, NamesThatAreNoRegularFileMeanNoBook) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string fifo = dir + "book.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string names[] = {fifo, "/dev/stdin", "/dev/null", "/dev/zero", dir};
  for (const std::string& name : names) {
    EXPECT_EXIT(
        {
          alarm(20);
          int ends[2];
          if (pipe(ends) != 0 || dup2(ends[0], 0) != 0) exit(2);  // standard input is a pipe
          use_book(name);
          bool no_book = book_size() == 0 && book_move(board_at(start_fen)) == no_move;
          std::filesystem::remove_all(dir);  // the child's own scratch directory
          exit(no_book ? 0 : 3);
        },
        testing::ExitedWithCode(0), "^$")
        << name;
  }
}

// Offsets past 2^31 entries (32 GiB): the entry count, the midpoint and the
// seek all need 64 bits. The file is sparse: only its last block is on disk.
TEST_F(BookFile, EntriesBeyondThirtyTwoGigabytesAreFound) {
  board_t* board = board_at(start_fen);
  std::string path = dir + "sparse.bin";
  const int64_t entries = (int64_t{1} << 31) + 3;  // the zero keys sort first
  {
    std::string last;
    put_big_endian(&last, board->key, 8);
    put_big_endian(&last, book_move_code("e2", "e4"), 2);
    put_big_endian(&last, 1, 2);
    put_big_endian(&last, 0, 4);
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(ftruncate(fileno(file), static_cast<off_t>((entries - 1) * 16)), 0);
    ASSERT_EQ(fseeko(file, static_cast<off_t>((entries - 1) * 16), SEEK_SET), 0);
    ASSERT_EQ(fwrite(last.data(), 1, last.size(), file), last.size());
    ASSERT_EQ(fclose(file), 0);
  }
  use_book(path);
  EXPECT_EQ(book_size(), entries);
  EXPECT_EQ(find_pos(board->key), entries - 1);
  EXPECT_EQ(find_pos(0), 0);
  EXPECT_EQ(find_pos(1), entries);
  EXPECT_EQ(book_move(board), book_move_code("e2", "e4"));
}

// The weights of one position add up past the range of an int: 32 770
// entries of weight 65 535. Every entry keeps its share; before, the total
// overflowed and the entries after that point were always taken.
TEST_F(BookFile, WeightTotalBeyondThirtyTwoBits) {
  board_t* board = board_at(start_fen);
  std::vector<test_entry> entries(32769, {board->key, book_move_code("d2", "d4"), 65535});
  entries.push_back({board->key, book_move_code("e2", "e4"), 65535});
  use_book(write_book("heavy.bin", entries));
  srand(99);
  for (int draw = 0; draw < 10; draw++) EXPECT_EQ(book_move(board), book_move_code("d2", "d4"));
}

TEST_F(BookFile, ReadPastEndIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string path = write_book("short.bin", {}, std::string(3, '\x01'));
  FILE* file = fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EXIT(read_integer(file, 8), testing::ExitedWithCode(1),
              "^read_integer\\(\\): fgetc\\(\\): EOF reached\n$");
  EXPECT_EQ(read_integer(file, 3), 0x010101u);
  fclose(file);
}

}  // namespace
