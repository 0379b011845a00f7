#include "eval/pst.h"

#include "board/piece.h"
#include "eval/value.h"
#include "frontend/option.h"

int16_t pst_table[12][64][2];

int pst_pawn_weight;
int pst_piece_weight;
int pst_king_weight;

namespace {

// Shapes indexed by file (a..h) or rank (1..8); a "line" shape is applied
// along both.
constexpr int pawn_file_shape[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int knight_line_shape[8] = {-4, -2, 0, 1, 1, 0, -2, -4};
constexpr int knight_rank_shape[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
constexpr int bishop_line_shape[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int rook_file_shape[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
constexpr int queen_line_shape[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int king_line_shape[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int king_file_shape[8] = {3, 4, 2, 0, 0, 2, 4, 3};
constexpr int king_rank_shape[8] = {1, 0, -2, -3, -4, -5, -6, -7};

// 64-square indexes (a1 = 0 .. h8 = 63).
constexpr int sq(int file, int rank) { return rank * 8 + file; }
constexpr int file_of(int sq64) { return sq64 % 8; }
constexpr int rank_of(int sq64) { return sq64 / 8; }

void add(int kind, int stage, int sq64, int value) {
  pst_table[kind][sq64][stage] = static_cast<int16_t>(pst_table[kind][sq64][stage] + value);
}

void scale(int kind, int stage, int weight) {
  for (int s = 0; s < 64; s++) {
    pst_table[kind][s][stage] = static_cast<int16_t>(weight_apply(pst_table[kind][s][stage], weight));
  }
}

void init_pawn() {
  const int kind = kind_white_pawn;
  for (int s = 0; s < 64; s++) add(kind, stage_opening, s, 5 * pawn_file_shape[file_of(s)]);
  // Central pawns are worth more in the opening.
  add(kind, stage_opening, sq(3, 2), 10);
  add(kind, stage_opening, sq(4, 2), 10);
  add(kind, stage_opening, sq(3, 3), 20);
  add(kind, stage_opening, sq(4, 3), 20);
  add(kind, stage_opening, sq(3, 4), 10);
  add(kind, stage_opening, sq(4, 4), 10);
  scale(kind, stage_opening, pst_pawn_weight);
  scale(kind, stage_endgame, pst_pawn_weight);
}

void init_knight() {
  const int kind = kind_white_knight;
  for (int s = 0; s < 64; s++) {
    add(kind, stage_opening, s, 5 * knight_line_shape[file_of(s)]);
    add(kind, stage_endgame, s, 5 * knight_line_shape[file_of(s)]);
    add(kind, stage_endgame, s, 5 * knight_line_shape[rank_of(s)]);
    add(kind, stage_opening, s, 5 * knight_line_shape[rank_of(s)]);
    add(kind, stage_opening, s, 5 * knight_rank_shape[rank_of(s)]);
  }
  // A knight in the enemy corner is trapped more often than not.
  add(kind, stage_opening, sq(0, 7), -100);
  add(kind, stage_opening, sq(7, 7), -100);
  scale(kind, stage_opening, pst_piece_weight);
  scale(kind, stage_endgame, pst_piece_weight);
}

void init_bishop() {
  const int kind = kind_white_bishop;
  for (int s = 0; s < 64; s++) {
    add(kind, stage_opening, s, 2 * bishop_line_shape[file_of(s)]);
    add(kind, stage_endgame, s, 3 * bishop_line_shape[file_of(s)]);
    add(kind, stage_endgame, s, 3 * bishop_line_shape[rank_of(s)]);
    add(kind, stage_opening, s, 2 * bishop_line_shape[rank_of(s)]);
  }
  // Undeveloped on the back rank; active on the long diagonals.
  for (int file = 0; file < 8; file++) add(kind, stage_opening, sq(file, 0), -10);
  for (int i = 0; i < 8; i++) {
    add(kind, stage_opening, sq(i, i), 4);
    add(kind, stage_opening, sq(7 - i, i), 4);
  }
  scale(kind, stage_opening, pst_piece_weight);
  scale(kind, stage_endgame, pst_piece_weight);
}

void init_rook() {
  const int kind = kind_white_rook;
  for (int s = 0; s < 64; s++) add(kind, stage_opening, s, 3 * rook_file_shape[file_of(s)]);
  scale(kind, stage_opening, pst_piece_weight);
  scale(kind, stage_endgame, pst_piece_weight);
}

void init_queen() {
  const int kind = kind_white_queen;
  for (int s = 0; s < 64; s++) {
    add(kind, stage_endgame, s, 4 * queen_line_shape[file_of(s)] + 4 * queen_line_shape[rank_of(s)]);
  }
  for (int file = 0; file < 8; file++) add(kind, stage_opening, sq(file, 0), -5);
  scale(kind, stage_opening, pst_piece_weight);
  scale(kind, stage_endgame, pst_piece_weight);
}

void init_king() {
  const int kind = kind_white_king;
  for (int s = 0; s < 64; s++) {
    add(kind, stage_endgame, s, 12 * king_line_shape[file_of(s)] + 12 * king_line_shape[rank_of(s)]);
    add(kind, stage_opening, s, 10 * king_file_shape[file_of(s)]);
    add(kind, stage_opening, s, 10 * king_rank_shape[rank_of(s)]);
  }
  // The opening half is the king's shelter, the endgame half its activity.
  scale(kind, stage_opening, pst_king_weight);
  scale(kind, stage_endgame, pst_piece_weight);
}

}  // namespace

void pst_parameter() {
  pst_pawn_weight = weight_from_percent(option_get_int("Pawn Structure"));
  pst_piece_weight = weight_from_percent(option_get_int("Piece Square Activity"));
  pst_king_weight = weight_from_percent(option_get_int("King Safety"));
}

void pst_init() {
  pst_parameter();

  for (int kind = 0; kind < kind_count_12; kind++) {
    for (int s = 0; s < 64; s++) pst_table[kind][s][stage_opening] = pst_table[kind][s][stage_endgame] = 0;
  }

  init_pawn();
  init_knight();
  init_bishop();
  init_rook();
  init_queen();
  init_king();

  // Black's tables are White's seen from the other side: ranks reversed
  // (square XOR 56) and negated, so every running sum is White minus Black.
  for (int white_kind = kind_white_pawn; white_kind < kind_count_12; white_kind += 2) {
    for (int s = 0; s < 64; s++) {
      for (int stage = 0; stage < 2; stage++) {
        pst_table[white_kind + 1][s][stage] = static_cast<int16_t>(-pst_table[white_kind][s ^ 56][stage]);
      }
    }
  }
}
