#include "eval/pst.h"

#include <initializer_list>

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

// 64-square indexes (a1 = 0 .. h8 = 63), files and ranks counted from 0.
constexpr int sq(int file, int rank) { return rank * 8 + file; }
constexpr int file_of(int sq64) { return sq64 % 8; }
constexpr int rank_of(int sq64) { return sq64 / 8; }

// White's tables, term by term, in centipawns before the weights.

// Shape terms: on every square, the stage gains factor x shape[file] (or
// [rank]).
constexpr int along_file = 0, along_rank = 1;
struct shape_term_t {
  int kind, stage;
  const int* shape;
  int along, factor;
};
constexpr shape_term_t shape_terms[] = {
    {kind_white_pawn, score_opening, pawn_file_shape, along_file, 5},
    {kind_white_knight, score_opening, knight_line_shape, along_file, 5},
    {kind_white_knight, score_opening, knight_line_shape, along_rank, 5},
    {kind_white_knight, score_opening, knight_rank_shape, along_rank, 5},
    {kind_white_knight, score_endgame, knight_line_shape, along_file, 5},
    {kind_white_knight, score_endgame, knight_line_shape, along_rank, 5},
    {kind_white_bishop, score_opening, bishop_line_shape, along_file, 2},
    {kind_white_bishop, score_opening, bishop_line_shape, along_rank, 2},
    {kind_white_bishop, score_endgame, bishop_line_shape, along_file, 3},
    {kind_white_bishop, score_endgame, bishop_line_shape, along_rank, 3},
    {kind_white_rook, score_opening, rook_file_shape, along_file, 3},
    {kind_white_queen, score_endgame, queen_line_shape, along_file, 4},
    {kind_white_queen, score_endgame, queen_line_shape, along_rank, 4},
    {kind_white_king, score_opening, king_file_shape, along_file, 10},
    {kind_white_king, score_opening, king_rank_shape, along_rank, 10},
    {kind_white_king, score_endgame, king_line_shape, along_file, 12},
    {kind_white_king, score_endgame, king_line_shape, along_rank, 12},
};

// Square terms, opening only.
struct square_term_t {
  int kind, sq64, value;
};
constexpr square_term_t square_terms[] = {
    // Central pawns are worth more in the opening.
    {kind_white_pawn, sq(3, 2), 10},  // d3
    {kind_white_pawn, sq(4, 2), 10},  // e3
    {kind_white_pawn, sq(3, 3), 20},  // d4
    {kind_white_pawn, sq(4, 3), 20},  // e4
    {kind_white_pawn, sq(3, 4), 10},  // d5
    {kind_white_pawn, sq(4, 4), 10},  // e5
    // A knight in the enemy corner is trapped more often than not.
    {kind_white_knight, sq(0, 7), -100},  // a8
    {kind_white_knight, sq(7, 7), -100},  // h8
};

// Line terms, opening only, on each square of a line.
constexpr int bishop_back_rank = -10;    // the first rank: undeveloped
constexpr int bishop_long_diagonal = 4;  // a1-h8 and h1-a8: active
constexpr int queen_back_rank = -5;      // the first rank

void add(int kind, int stage, int sq64, int value) {
  pst_table[kind][sq64][stage] = static_cast<int16_t>(pst_table[kind][sq64][stage] + value);
}

void scale(int kind, int stage, int weight) {
  for (int s = 0; s < 64; s++) {
    pst_table[kind][s][stage] =
        static_cast<int16_t>(weight_apply(pst_table[kind][s][stage], weight));
  }
}

// White's tables at full weight.
void add_terms() {
  for (const shape_term_t& t : shape_terms) {
    for (int s = 0; s < 64; s++) {
      add(t.kind, t.stage, s, t.factor * t.shape[t.along == along_file ? file_of(s) : rank_of(s)]);
    }
  }
  for (const square_term_t& t : square_terms) add(t.kind, score_opening, t.sq64, t.value);
  for (int i = 0; i < 8; i++) {
    add(kind_white_bishop, score_opening, sq(i, 0), bishop_back_rank);
    add(kind_white_bishop, score_opening, sq(i, i), bishop_long_diagonal);
    add(kind_white_bishop, score_opening, sq(7 - i, i), bishop_long_diagonal);
    add(kind_white_queen, score_opening, sq(i, 0), queen_back_rank);
  }
}

// Each of White's tables scaled by its option: "Pawn Structure" for the
// pawn, "Piece Square Activity" for the pieces, and for the king "King
// Safety" in the opening (its shelter) and activity in the endgame.
void scale_terms() {
  for (int stage = score_opening; stage <= score_endgame; stage++) {
    scale(kind_white_pawn, stage, pst_pawn_weight);
    for (int kind : {kind_white_knight, kind_white_bishop, kind_white_rook, kind_white_queen}) {
      scale(kind, stage, pst_piece_weight);
    }
  }
  scale(kind_white_king, score_opening, pst_king_weight);
  scale(kind_white_king, score_endgame, pst_piece_weight);
}

}  // namespace

void pst_parameter() {
  pst_pawn_weight = weight_from_percent(option_get_int(option_pawn_structure));
  pst_piece_weight = weight_from_percent(option_get_int(option_piece_square_activity));
  pst_king_weight = weight_from_percent(option_get_int(option_king_safety));
}

void pst_init() {
  pst_parameter();

  for (int kind = 0; kind < kind_count_12; kind++) {
    for (int s = 0; s < 64; s++)
      pst_table[kind][s][score_opening] = pst_table[kind][s][score_endgame] = 0;
  }

  add_terms();
  scale_terms();

  // Black's tables are White's seen from the other side: ranks reversed
  // and negated, so every running sum is White minus Black.
  for (int white_kind = kind_white_pawn; white_kind < kind_count_12; white_kind += 2) {
    for (int s = 0; s < 64; s++) {
      for (int stage = 0; stage < 2; stage++) {
        pst_table[white_kind + 1][s][stage] =
            static_cast<int16_t>(-pst_table[white_kind][s ^ sq64_mirror_ranks][stage]);
      }
    }
  }
}
