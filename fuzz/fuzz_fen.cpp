// The FEN reader on arbitrary text: a malformed text is reported through the
// fatal path; anything it accepts must be a consistent board.
#include <initializer_list>

#include "board/fen.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = fuzz_setup();
  (void)ready;
  static board_t board;
  std::string text = fuzz_text(data, size);
  // The same text by the standard rules and by Chess960 rules.
  for (bool chess960 : {false, true}) {
    try {
      board_from_fen(&board, text.c_str(), chess960);
    } catch (const fuzz_fatal&) {
      continue;
    }
    fuzz_check_board(&board);
  }
  return 0;
}
