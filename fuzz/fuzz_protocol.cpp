// Whole sequences of protocol lines fed to the command loop through its
// standard input, the search held to depth 1 on one thread. Lines that
// would end the process ("quit"), load a library or allocate large tables
// are left out; so are the words that lift the depth limit.
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "board/fen.h"
#include "frontend/option.h"
#include "frontend/posix.h"
#include "frontend/protocol.h"
#include "fuzz/fuzz_common.h"
#include "search/search.h"

static bool line_is_kept(const std::string& line) {
  if (line == "quit") return false;
  for (const char* word : {"ashes", "Hash", "hash", "HASH", "itbases", "hreads", "HREADS"}) {
    if (line.rfind("setoption", 0) == 0 && line.find(word) != std::string::npos) return false;
  }
  return true;
}

// The words that would let a go run past depth 1 become harmless ones.
static std::string tame_go(std::string line) {
  if (line.rfind("go ", 0) != 0) return line;
  for (const char* word : {"infinite", "ponder", "mate"}) {
    for (size_t at = line.find(word); at != std::string::npos; at = line.find(word, at)) {
      line.replace(at, strlen(word), std::string(strlen(word), 'x'));
    }
  }
  return line;
}

// The command loop's own input hook, so that a search reads the lines after
// its "go" from inside, as it does in the engine.
static bool protocol_setup() {
  fuzz_setup();
  search_input_hook = event;
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = protocol_setup();
  (void)ready;
  std::istringstream lines(fuzz_text(data, size));
  std::string line;
  try {
    while (std::getline(lines, line)) {
      if (!line_is_kept(line)) continue;
      line = tame_go(line) + "\n";
      if (write(fuzz_input_writer(), line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        abort();
      while (input_available()) {
        loop_step();
        option_set(option_search_depth, "1");
        option_set(option_search_time, "0");
      }
    }
  } catch (const fuzz_fatal&) {
    // Fatal input ends the engine; here the game board is set up afresh.
    board_from_fen(&search_limits.board, start_fen);
  }
  // The ends of lines that were too long for the loop's buffer.
  while (input_available()) {
    try {
      loop_step();
    } catch (const fuzz_fatal&) {
      board_from_fen(&search_limits.board, start_fen);
    }
  }
  fuzz_check_board(&search_limits.board);
  return 0;
}
