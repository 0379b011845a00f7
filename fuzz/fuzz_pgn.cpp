// The game-file reader on arbitrary bytes (zeros included): it must never
// read out of bounds or fail, and whatever it reads must survive the writer:
// each game written and read again has the same moves, variations, NAGs and
// comments, and no fault.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "frontend/pgn.h"
#include "frontend/pgn_write.h"
#include "fuzz/fuzz_common.h"

namespace {

std::string picture(const pgn_line& line) {
  std::string text;
  text += "{" + std::to_string(line.comments.size()) + "}";
  for (const pgn_move& played : line.moves) {
    text += std::to_string(played.move);
    for (int nag : played.nags) text += "$" + std::to_string(nag);
    text += "{" + std::to_string(played.comments.size()) + "}";
    for (const pgn_line& variation : played.variations) text += "(" + picture(variation) + ")";
    text += " ";
  }
  return text;
}

// Reads every game of the bytes, handing each to `visit`.
template <typename Visit>
void read_all(const char* data, size_t size, Visit visit) {
  FILE* stream =
      size == 0 ? fopen("/dev/null", "rb") : fmemopen(const_cast<char*>(data), size, "rb");
  if (stream == nullptr) abort();
  auto reader = std::make_unique<pgn_reader>();
  pgn_reader_open(reader.get(), stream);
  auto game = std::make_unique<pgn_game>();
  while (pgn_read_game(reader.get(), game.get())) visit(*game);
  fclose(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = fuzz_setup();
  (void)ready;
  read_all(reinterpret_cast<const char*>(data), size, [](const pgn_game& game) {
    std::string text;
    pgn_write_game(&game, &text);
    // A start the reader refused (a variant, a bad FEN) is refused again.
    bool start_refused = !game.complete && game.main.moves.empty() && !game.faults.empty();
    int games = 0;
    read_all(text.data(), text.size(), [&](const pgn_game& again) {
      games++;
      if (!again.faults.empty() && !start_refused) {
        fprintf(stderr, "the written game reads with a fault: %s\n%s",
                again.faults[0].message.c_str(), text.c_str());
        abort();
      }
      // Comments are laid out anew (blanks folded, "}" dropped): their count
      // is kept, not their text.
      if (picture(again.main) != picture(game.main)) {
        fprintf(stderr, "the written game reads differently:\n%s", text.c_str());
        abort();
      }
    });
    if (games != 1) {
      fprintf(stderr, "one game written, %d read:\n%s", games, text.c_str());
      abort();
    }
  });
  return 0;
}
