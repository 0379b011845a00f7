#include "board/board.h"

#include <cstring>

void board_copy(board_t* dst, const board_t* src) { memcpy(dst, src, sizeof(board_t)); }

bool board_repeats(const board_t* board) {
  // Only positions with the same side to move inside the current
  // irreversible stretch can repeat. The look-back is also bounded by the
  // stack, which board_forget_old_keys may have shortened.
  int limit = board->halfmove_clock < board->stack_size ? board->halfmove_clock : board->stack_size;
  for (int i = 4; i <= limit; i += 2) {
    if (board->key_stack[board->stack_size - i] == board->key) return true;
  }
  return false;
}

void board_forget_old_keys(board_t* board) {
  constexpr int kept = key_stack_size / 2;
  memmove(board->key_stack, board->key_stack + board->stack_size - kept, kept * sizeof(uint64_t));
  board->stack_size = kept;
}
