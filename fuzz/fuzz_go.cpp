// The words of a go command and the time budget computed from them, for
// either side to move; a keyword without its argument is the fatal path.
// The "searchmoves" list must hold only legal moves, each once.
#include <cmath>
#include <cstdlib>

#include "board/fen.h"
#include "board/list.h"
#include "board/move_legal.h"
#include "frontend/protocol.h"
#include "fuzz/fuzz_common.h"
#include "search/search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = fuzz_setup();
  (void)ready;
  std::string line = "go " + fuzz_text(data, size);
  static board_t board;
  board_from_fen(&board, start_fen);
  go_request go;
  try {
    go_parse(line.data(), &board, &go);
  } catch (const fuzz_fatal&) {
    return 0;
  }
  list_t legal;
  gen_legal_moves(&legal, &board);
  for (int i = 0; i < go.search_moves.size; i++) {
    if (!list_contain(&legal, go.search_moves.moves[i])) abort();
    for (int j = 0; j < i; j++) {
      if (go.search_moves.moves[j] == go.search_moves.moves[i]) abort();
    }
  }
  for (int side = 0; side < 2; side++) {
    go_set_limits(&go, side);
    if (search_limits.time_is_limited &&
        (std::isnan(search_limits.time_limit_1) || std::isnan(search_limits.time_limit_2))) {
      abort();
    }
  }
  return 0;
}
