// Attack tables indexed by square delta (to - from + delta_offset) and the
// attack queries built on them: is a square attacked, which pieces give check
// (attack_info), is a man pinned. The tables are written once by attack_init
// (after piece_init and vector_init), which also builds the square-set tables
// of bitboard.h, and only read afterwards.
#pragma once

#include "board/bitboard.h"
#include "board/board.h"
#include "board/piece.h"
#include "board/square.h"

// Unit step s for delta k * s (s one of +-1, +-15, +-16, +-17, k = 1..7), else 0.
extern int delta_line_step[delta_count];
// As delta_line_step, plus every knight delta mapped to itself (one jump).
extern int delta_any_step[delta_count];
// Piece bits (pawn colour bits, knight, bishop, rook, king) of the pieces
// that can attack along the delta target - attacker.
extern int delta_attackers[delta_count];
// Indexed by step + step_slider_offset: the slider bit moving along that step.
constexpr int step_slider_offset = 17;
extern int step_sliders[2 * step_slider_offset + 1];

// King-approach lists read by the king-safety evaluation: for a knight,
// bishop, rook or queen (approach_kind) and D = king square - piece square,
// up to two displacements from the piece towards a square next to the king,
// ended by 0.
constexpr int approach_kinds = 4;
constexpr int approach_knight = 0, approach_bishop = 1, approach_rook = 2, approach_queen = 3;
extern int approach_kind[256];
extern int approach_list[approach_kinds][delta_count][3];

// The pieces giving check to the side to move: checker squares and, for a
// slider, the unit step from the king towards it (0 for pawns and knights).
// Both arrays are ended by 0. At most two checkers are recorded.
struct attack_info {
  int size;
  int squares[3];
  int steps[3];
};

void attack_init();

bool is_attacked(const board_t* board, int to, int colour);
void attack_set(attack_info* attack, const board_t* board);
bool is_pinned(const board_t* board, int square, int colour);

inline int line_step(int from, int to) { return delta_line_step[to - from + delta_offset]; }
inline int any_step(int from, int to) { return delta_any_step[to - from + delta_offset]; }
inline int attackers_of_delta(int from, int to) {
  return delta_attackers[to - from + delta_offset];
}
inline int slider_of_step(int step) { return step_sliders[step + step_slider_offset]; }

// Precondition: from and to lie on a common line.
inline bool line_is_clear(const board_t* board, int from, int to) {
  int step = line_step(from, to);
  for (int sq = from + step; sq != to; sq += step) {
    if (board->squares[sq] != empty) return false;
  }
  return true;
}

inline bool piece_attacks(const board_t* board, int piece, int from, int to) {
  if ((attackers_of_delta(from, to) & piece) == 0) return false;
  return !piece_is_slider(piece) || line_is_clear(board, from, to);
}

// The pieces (king included, pawns not) of the colour that attack the
// square directly, as a square set.
inline bitboard_t piece_attackers(const board_t* board, int to, int colour) {
  int to64 = square_to_sq64[to];
  bitboard_t queens = board_men(board, type_queen, colour);
  bitboard_t attackers = (knight_bb[to64] & board_men(board, type_knight, colour)) |
                         (king_bb[to64] & board_men(board, type_king, colour));
  // Sliders on a line through the square; each attacks it when it is the
  // first man on the ray from the square towards it.
  bitboard_t sliders = (bishop_lines_bb[to64] & (board_men(board, type_bishop, colour) | queens)) |
                       (rook_lines_bb[to64] & (board_men(board, type_rook, colour) | queens));
  if (sliders == 0) return attackers;
  bitboard_t occupied = board_occupied(board);
  for (; sliders != 0; sliders = bb_without_lowest(sliders)) {
    int from64 = bb_lowest(sliders);
    int direction = direction_to(to64, from64);
    if (bb_first_on_ray(direction, to64, occupied) == from64) attackers |= bb_of_sq64(from64);
  }
  return attackers;
}

// is_attacked for a square (64-square index) in a position where only the
// men of `occupied` block lines: the board with some of its men lifted, as
// castling lifts its rook. The attackers are the board's men of the colour.
// It agrees with is_attacked when `occupied` is the board's own set.
inline bool is_attacked_through(const board_t* board, int sq64, int colour, bitboard_t occupied) {
  bitboard_t queens = board_men(board, type_queen, colour);
  // A pawn of the colour attacks the square from where a pawn of the other
  // colour on the square would attack.
  bitboard_t pawns =
      bb_pawn_attacks(bb_of_sq64(sq64), colour_opp(colour)) & board_men(board, type_pawn, colour);
  bitboard_t leapers = (knight_bb[sq64] & board_men(board, type_knight, colour)) |
                       (king_bb[sq64] & board_men(board, type_king, colour));
  bitboard_t sliders =
      (bb_bishop_reach(sq64, occupied) & (board_men(board, type_bishop, colour) | queens)) |
      (bb_rook_reach(sq64, occupied) & (board_men(board, type_rook, colour) | queens));
  return (pawns | leapers | sliders) != 0;
}

// The list indexes of a set of pieces (no pawns) of one colour, as a mask:
// its bits from the lowest up visit the pieces in piece-list order, the order
// the generators and the exchange evaluator must keep. A list holds at most
// 16 pieces.
inline unsigned piece_list_indexes(const board_t* board, bitboard_t pieces) {
  unsigned indexes = 0;
  for (; pieces != 0; pieces = bb_without_lowest(pieces)) {
    indexes |= 1u << board->list_index[sq64_to_square[bb_lowest(pieces)]];
  }
  return indexes;
}

// The men of blocker_colour that stand alone on a line between the square
// king64 and a slider of slider_colour aimed along it at that square: with
// the enemy's sliders and the own king, the men pinned to their king; with
// the own sliders and the enemy king, the men whose leaving uncovers a check.
inline bitboard_t line_blockers(const board_t* board, int king64, int slider_colour,
                                int blocker_colour) {
  bitboard_t queens = board_men(board, type_queen, slider_colour);
  bitboard_t sliders =
      (bishop_lines_bb[king64] & (board_men(board, type_bishop, slider_colour) | queens)) |
      (rook_lines_bb[king64] & (board_men(board, type_rook, slider_colour) | queens));
  bitboard_t occupied = board_occupied(board);
  bitboard_t blockers = 0;
  // A man blocks when it is the first man from the king towards the slider
  // and the slider is the next.
  for (; sliders != 0; sliders = bb_without_lowest(sliders)) {
    int slider64 = bb_lowest(sliders);
    int direction = direction_to(king64, slider64);
    int first64 = bb_first_on_ray(direction, king64, occupied);
    if (first64 == slider64 || !bb_has_sq64(board->colour_bb[blocker_colour], first64)) continue;
    if (bb_first_on_ray(direction, first64, occupied) == slider64) blockers |= bb_of_sq64(first64);
  }
  return blockers;
}

// Every man of the colour that is_pinned would call pinned, as a square set.
inline bitboard_t pinned_men(const board_t* board, int colour) {
  int king64 = square_to_sq64[king_square(board, colour)];
  return line_blockers(board, king64, colour_opp(colour), colour);
}
