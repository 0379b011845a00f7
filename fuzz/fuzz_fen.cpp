// The FEN reader on arbitrary text: a malformed text is reported through the
// fatal path; anything it accepts must be a consistent board.
#include "board/fen.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = fuzz_setup();
  (void)ready;
  static board_t board;
  std::string text = fuzz_text(data, size);
  try {
    board_from_fen(&board, text.c_str());
  } catch (const fuzz_fatal&) {
    return 0;
  }
  fuzz_check_board(&board);
  return 0;
}
