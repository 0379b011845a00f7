#include "eval/value.h"

#include "board/piece.h"

int piece_value[256];

namespace {

// The value of a code that is no piece at all: no exchange can ever read it.
constexpr int value_not_a_piece = -1;

}  // namespace

void value_init() {
  for (int piece = 0; piece < 256; piece++) piece_value[piece] = value_not_a_piece;
  piece_value[empty] = 0;
  piece_value[edge] = 0;
  piece_value[white_pawn] = piece_value[black_pawn] = value_pawn;
  piece_value[white_knight] = piece_value[black_knight] = value_knight;
  piece_value[white_bishop] = piece_value[black_bishop] = value_bishop;
  piece_value[white_rook] = piece_value[black_rook] = value_rook;
  piece_value[white_queen] = piece_value[black_queen] = value_queen;
  piece_value[white_king] = piece_value[black_king] = value_king;
}

// A known win far from the root could leave the 16-bit table field or cross
// into the mate band, so it is kept inside the known-win band. Only
// value_none lies beyond the mate band far enough to leave the 16-bit field;
// it is held at the field's edge.
int value_for_table(int value, int height) {
  if (value_is_mate(value)) {
    if (value > 0) return value + height;
    return value - height > value_none ? value - height : value_none;
  }
  if (value_is_known_win(value)) {
    int stored = value > 0 ? value + value_win_step * height : value - value_win_step * height;
    if (value > 0) return stored < value_mate_bound ? stored : value_mate_bound - 1;
    return stored > -value_mate_bound ? stored : -value_mate_bound + 1;
  }
  return value;
}

int value_from_table(int value, int height) {
  if (value_is_mate(value)) return value > 0 ? value - height : value + height;
  if (value_is_known_win(value)) {
    return value > 0 ? value - value_win_step * height : value + value_win_step * height;
  }
  return value;
}
