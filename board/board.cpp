#include "board/board.h"

#include <cstring>
#include <initializer_list>

#include "board/attack.h"
#include "board/hash.h"
#include "eval/pst.h"
#include "eval/value.h"
#include "frontend/util.h"

[[noreturn]] static void illegal_position() { my_fatal("board_init_list(): illegal position\n"); }

void board_init_list(board_t* board) {
  for (int square = 0; square < square_count; square++) board->list_index[square] = -1;
  board->total_pieces = 0;
  for (int kind = 0; kind < kind_count_12; kind++) board->kind_count[kind] = 0;

  for (int colour = white; colour <= black; colour++) {
    board->material_sum[colour] = 0;

    int count = 0;
    for (int sq64 = 0; sq64 < 64; sq64++) {
      int square = sq64_to_square[sq64];
      int piece = board->squares[square];
      if (piece == empty) continue;
      if (static_cast<unsigned>(piece) > 255 || piece_kind12[piece] < 0) illegal_position();
      if (!piece_is_colour(piece, colour) || piece_is_pawn(piece)) continue;
      if (count >= 16) illegal_position();
      board->piece_list[colour][count] = square;
      board->list_index[square] = count;
      count++;
      board->total_pieces++;
      board->kind_count[piece_kind12[piece]]++;
      if (!piece_is_king(piece)) board->material_sum[colour] += piece_value[piece];
    }
    if (board->kind_count[kind_white_king + colour] != 1) illegal_position();
    board->piece_list[colour][count] = square_none;
    board->piece_count[colour] = count;

    // Stable insertion sort by type, largest first: king, queens, rooks,
    // bishops, knights, each type in scan order. Generators and the
    // evaluation rely on this order, and make/unmake preserve it.
    int* list = board->piece_list[colour];
    for (int i = 1; i < count; i++) {
      int square = list[i];
      int type = piece_type6[board->squares[square]];
      int j = i;
      for (; j > 0 && piece_type6[board->squares[list[j - 1]]] < type; j--) {
        list[j] = list[j - 1];
        board->list_index[list[j]] = j;
      }
      list[j] = square;
      board->list_index[square] = j;
    }

    for (int file = 0; file < 16; file++) board->pawn_ranks[colour][file] = 0;
    int pawns = 0;
    int pawn = pawn_of_colour[colour];
    for (int sq64 = 0; sq64 < 64; sq64++) {
      int square = sq64_to_square[sq64];
      if (board->squares[square] != pawn) continue;
      if (pawns >= 8 || promotion_rank[square]) illegal_position();
      board->pawn_list[colour][pawns] = square;
      board->list_index[square] = pawns;
      pawns++;
      board->total_pieces++;
      board->kind_count[piece_kind12[pawn]]++;
      board->pawn_ranks[colour][square_file(square)] |= pawn_rank_bit(square, colour);
      board->material_sum[colour] += piece_value[pawn];
    }
    board->pawn_list[colour][pawns] = square_none;
    board->pawn_count[colour] = pawns;
    if (count + pawns > 16) illegal_position();
  }

  board->last_tactical_to = square_none;
  board->last_mover = empty;

  for (int colour = white; colour <= black; colour++) board->colour_bb[colour] = 0;
  for (int kind = 0; kind < kind_count_12; kind++) board->kind_bb[kind] = 0;
  for (int colour = white; colour <= black; colour++) {
    for (const int* list : {board->piece_list[colour], board->pawn_list[colour]}) {
      for (const int* p = list; *p != square_none; p++) {
        board->colour_bb[colour] |= bb_of_square(*p);
        board->kind_bb[piece_kind12[board->squares[*p]]] |= bb_of_square(*p);
      }
    }
  }

  board->pst_opening = 0;
  board->pst_endgame = 0;
  for (int colour = white; colour <= black; colour++) {
    for (const int* list : {board->piece_list[colour], board->pawn_list[colour]}) {
      for (const int* p = list; *p != square_none; p++) {
        int kind = piece_kind12[board->squares[*p]];
        board->pst_opening += pst_table[kind][square_to_sq64[*p]][stage_opening];
        board->pst_endgame += pst_table[kind][square_to_sq64[*p]][stage_endgame];
      }
    }
  }

  // The plies before the position are unknown: zero keys never match a real
  // key. The clock is clamped so that these entries always fit the stack
  // with room to spare for the game and the search.
  if (board->halfmove_clock < 0) board->halfmove_clock = 0;
  if (board->halfmove_clock > halfmove_clock_max) board->halfmove_clock = halfmove_clock_max;
  board->stack_size = board->halfmove_clock;
  for (int i = 0; i < board->stack_size; i++) board->key_stack[i] = 0;

  board->key = hash_key(board);
  board->pawn_key = hash_pawn_key(board);
  board->material_key = hash_material_key(board);

  // The side that has just moved cannot have left its king in check.
  int me = board->side_to_move;
  if (is_attacked(board, king_square(board, colour_opp(me)), me)) illegal_position();
}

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
