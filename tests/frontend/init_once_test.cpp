// The once-only set-up seen from outside: the first "isready" opens the book
// file (none is there yet); a book file that appears afterwards is not
// opened by a second "isready", because the set-up does not run again. Only
// a "setoption" re-reads the book options.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../search/engine_pipe.h"

namespace {

// One entry for the start position (key 0x463B96181691FC9C): g1h3, a move
// the search would not choose.
void write_start_book(const std::string& path) {
  const unsigned char entry[16] = {0x46, 0x3B, 0x96, 0x18, 0x16, 0x91, 0xFC, 0x9C,
                                   0x01, 0x97, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(entry), 16);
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
