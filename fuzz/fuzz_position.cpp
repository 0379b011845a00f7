// The position command with arbitrary text after "position ": whatever the
// move text, the game board stays consistent.
#include "board/fen.h"
#include "frontend/protocol.h"
#include "fuzz/fuzz_common.h"
#include "search/search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = fuzz_setup();
  (void)ready;
  std::string line = "position " + fuzz_text(data, size);
  try {
    parse_position(line.data());
  } catch (const fuzz_fatal&) {
    // A malformed FEN ends the engine; here the board is set up afresh.
    board_from_fen(&search_limits.board, start_fen);
    return 0;
  }
  fuzz_check_board(&search_limits.board);
  return 0;
}
