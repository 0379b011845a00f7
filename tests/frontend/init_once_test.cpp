// The once-only set-up seen from outside: the first "isready" opens the book
// file (none is there yet); a book file that appears afterwards is not
// opened by a second "isready", because the set-up does not run again. Only
// a "setoption" re-reads the book options.
#include <gtest/gtest.h>

#include <string>

#include "../search/engine_pipe.h"
#include "knowledge/book_file.h"

namespace {

// One entry for the start position (key 0x463B96181691FC9C): g1h3 (origin
// 6, destination 23), a move the search would not choose.
void write_start_book(const std::string& path) {
  ASSERT_TRUE(write_one_entry_book(path, 0x463B96181691FC9CULL, 6, 23));
}

TEST(InitOnce, SecondIsreadyDoesNotRunTheSetUpAgain) {
  EnginePipe engine;
  engine.send("isready");
  ASSERT_EQ(engine.wait_for_prefix("readyok"), "readyok");
  write_start_book(engine.directory() + "/performance.bin");
  engine.send("isready");
  ASSERT_EQ(engine.wait_for_prefix("readyok"), "readyok");
  engine.send("position startpos");
  engine.send("go depth 3");
  std::string best = engine.wait_for_prefix("bestmove");
  ASSERT_FALSE(best.empty());
  EXPECT_NE(best.rfind("bestmove g1h3", 0), 0u) << "the book was opened by the second isready";

  // The book options are re-read after every setoption: now the book plays.
  engine.send("setoption name OwnBook value true");
  engine.send("position startpos");
  engine.send("go depth 3");
  EXPECT_EQ(engine.wait_for_prefix("bestmove"), "bestmove g1h3");
  engine.send("quit");
}

}  // namespace
