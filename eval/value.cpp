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
