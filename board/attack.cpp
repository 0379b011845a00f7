#include "board/attack.h"

#include "board/bitboard.h"
#include "board/vector.h"

int delta_line_step[delta_count];
int delta_any_step[delta_count];
int delta_attackers[delta_count];
int step_sliders[2 * step_slider_offset + 1];
int approach_kind[256];
int approach_list[approach_kinds][delta_count][3];

namespace {

void add_line_steps(const int* steps, int slider_bit) {
  for (int i = 0; steps[i] != 0; i++) {
    int step = steps[i];
    step_sliders[step + step_slider_offset] |= slider_bit;
    for (int k = 1; k <= 7; k++) {
      int index = k * step + delta_offset;
      delta_line_step[index] = step;
      delta_any_step[index] = step;
      delta_attackers[index] |= slider_bit;
    }
  }
}

// A list keeps the first two distinct displacements offered to it.
void approach_offer(int* list, int displacement) {
  int size = 0;
  while (size < 2 && list[size] != 0) {
    if (list[size] == displacement) return;
    size++;
  }
  if (size < 2) list[size] = displacement;
}

bool next_to_king(int king, int square) { return square_distance(square, king) == 1; }

void approach_offer_slider(int kind, const int* steps, int king, int piece) {
  int* list = approach_list[kind][king - piece + delta_offset];
  for (int i = 0; steps[i] != 0; i++) {
    for (int sq = piece + steps[i]; square_is_ok(sq); sq += steps[i]) {
      if (next_to_king(king, sq)) {
        approach_offer(list, sq - piece);
        break;
      }
    }
  }
}

// Every list is collected over all (king, piece) pairs with the same delta,
// kings and pieces both scanned in increasing square order; the first two
// distinct offers win, so the scan order is part of the result.
void approach_init() {
  for (int piece = 0; piece < 256; piece++) approach_kind[piece] = -1;
  approach_kind[white_knight] = approach_kind[black_knight] = approach_knight;
  approach_kind[white_bishop] = approach_kind[black_bishop] = approach_bishop;
  approach_kind[white_rook] = approach_kind[black_rook] = approach_rook;
  approach_kind[white_queen] = approach_kind[black_queen] = approach_queen;

  for (int kind = 0; kind < approach_kinds; kind++) {
    for (int d = 0; d < delta_count; d++) {
      for (int i = 0; i < 3; i++) approach_list[kind][d][i] = 0;
    }
  }

  for (int king = 0; king < square_count; king++) {
    if (!square_is_ok(king)) continue;
    for (int piece = 0; piece < square_count; piece++) {
      if (!square_is_ok(piece)) continue;
      int* knight_list = approach_list[approach_knight][king - piece + delta_offset];
      for (int i = 0; knight_steps[i] != 0; i++) {
        int sq = piece + knight_steps[i];
        if (square_is_ok(sq) && next_to_king(king, sq))
          approach_offer(knight_list, knight_steps[i]);
      }
      approach_offer_slider(approach_bishop, bishop_steps, king, piece);
      approach_offer_slider(approach_rook, rook_steps, king, piece);
      approach_offer_slider(approach_queen, queen_steps, king, piece);
    }
  }
}

}  // namespace

void attack_init() {
  for (int i = 0; i < delta_count; i++) {
    delta_line_step[i] = 0;
    delta_any_step[i] = 0;
    delta_attackers[i] = 0;
  }
  for (int& entry : step_sliders) entry = 0;

  delta_attackers[-17 + delta_offset] |= black_pawn_flag;
  delta_attackers[-15 + delta_offset] |= black_pawn_flag;
  delta_attackers[+15 + delta_offset] |= white_pawn_flag;
  delta_attackers[+17 + delta_offset] |= white_pawn_flag;

  for (int i = 0; knight_steps[i] != 0; i++) {
    delta_any_step[knight_steps[i] + delta_offset] = knight_steps[i];
    delta_attackers[knight_steps[i] + delta_offset] |= knight_flag;
  }

  add_line_steps(bishop_steps, bishop_flag);
  add_line_steps(rook_steps, rook_flag);

  for (int i = 0; king_steps[i] != 0; i++)
    delta_attackers[king_steps[i] + delta_offset] |= king_flag;

  approach_init();
  bitboard_init();
}

bool is_attacked(const board_t* board, int to, int colour) {
  // Pawns first: two direct square reads are cheaper than the piece sets.
  int pawn = pawn_of_colour[colour];
  int behind = to - pawn_step[colour];
  if (board->squares[behind + 1] == pawn || board->squares[behind - 1] == pawn) return true;
  return piece_attackers(board, to, colour) != 0;
}

namespace {

// attack_set when an enemy man might give check: pawns and pieces looked at
// one by one, the sliders along their lines.
[[gnu::noinline]] void attack_set_lines(attack_info* attack, const board_t* board) {
  int me = board->side_to_move;
  int opp = colour_opp(me);
  int king = king_square(board, me);
  int size = 0;

  // Only two checkers fit (and matter: with two, only king moves help). A
  // position set up by hand may show more; the rest are left unrecorded.
  auto record = [&](int square, int step) {
    if (size == 2) return;
    attack->squares[size] = square;
    attack->steps[size] = step;
    size++;
  };

  int pawn = pawn_of_colour[opp];
  int behind = king - pawn_step[opp];
  if (board->squares[behind + 1] == pawn) record(behind + 1, 0);
  if (board->squares[behind - 1] == pawn) record(behind - 1, 0);

  // The pieces in piece-list order, through their list indexes (at most 16).
  // The enemy king cannot give check.
  bitboard_t checkers = piece_attackers(board, king, opp) & ~board_men(board, type_king, opp);
  for (unsigned indexes = piece_list_indexes(board, checkers); indexes != 0;
       indexes &= indexes - 1) {
    int from = board->piece_list[opp][lowest_index(indexes)];
    record(from, piece_is_slider(board->squares[from]) ? line_step(king, from) : 0);
  }

  attack->size = size;
  attack->squares[size] = 0;
  attack->steps[size] = 0;
}

}  // namespace

// Most positions have no enemy man a pawn's capture, a knight's jump or a
// line away from the king: then nothing gives check and the record is empty
// at once. Otherwise attack_set_lines looks along the lines (kept out of
// line, so that this test needs no saved registers).
void attack_set(attack_info* attack, const board_t* board) {
  int me = board->side_to_move;
  int opp = colour_opp(me);
  int king = king_square(board, me);
  int king64 = square_to_sq64[king];
  int pawn = pawn_of_colour[opp];
  int behind = king - pawn_step[opp];
  bitboard_t queens = board_men(board, type_queen, opp);
  bitboard_t near = (knight_bb[king64] & board_men(board, type_knight, opp)) |
                    (bishop_lines_bb[king64] & (board_men(board, type_bishop, opp) | queens)) |
                    (rook_lines_bb[king64] & (board_men(board, type_rook, opp) | queens));
  if (near != 0 || board->squares[behind + 1] == pawn || board->squares[behind - 1] == pawn) {
    attack_set_lines(attack, board);
    return;
  }
  attack->size = 0;
  attack->squares[0] = 0;
  attack->steps[0] = 0;
}

bool is_pinned(const board_t* board, int square, int colour) {
  int king = king_square(board, colour);
  int step = line_step(square, king);
  if (step == 0) return false;

  int sq = square + step;
  while (board->squares[sq] == empty) sq += step;
  if (sq != king) return false;

  sq = square - step;
  while (board->squares[sq] == empty) sq -= step;
  int piece = board->squares[sq];
  return piece_is_colour(piece, colour_opp(colour)) && (slider_of_step(step) & piece) != 0;
}
