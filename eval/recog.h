// Draw and endgame knowledge: rules that tell when a side cannot win
// although it has more material. eval_draw lowers the evaluation's
// winning-chance factors (sixteenths: 0 = cannot win, 1 = practically drawn);
// recog_draw declares small endings drawn outright for the search.
//
// The rules work on normalised squares: the side with the pawn plays up the
// board with its (first) pawn on files a..d, and a side-to-move flag of 0
// means the pawn side is to move.
#pragma once

#include "board/board.h"
#include "eval/material.h"
#include "eval/pawn.h"

// Square geometry of the 16x16 board shared by the rules here and the
// evaluation. A square XOR a mirror is its image; the colour of a square is
// 0 or 1, the same for squares of one colour.
constexpr int mirror_files = 0x0F;  // a <-> h, b <-> g, c <-> f, d <-> e
constexpr int mirror_ranks = 0xF0;  // rank 1 <-> rank 8, 2 <-> 7, 3 <-> 6, 4 <-> 5
constexpr int square_colour(int sq) { return (sq ^ (sq >> 4)) & 1; }

// The men of a small ending, normalised for `side` (the pawn side): side's
// pieces (king first), side's pawns, the other side's pieces (king first),
// the other side's pawns, then 0. At most 32 men and the end mark.
void draw_init_list(int list[33], const board_t* board, int side);

// Lowers mul[White], mul[Black] where the rules know the ending is drawn.
void eval_draw(const board_t* board, const material_entry_t* mat_info,
               const pawn_entry_t* pawn_info, int mul[2]);

// True for the endings the search may score as an exact draw.
bool recog_draw(const board_t* board, int thread);

bool kpk_draw(int pawn, int king, int defending_king, int side_to_move);
bool kbpk_draw(int pawn, int bishop, int defending_king);

// Signature rules on a normalised list; true when the ending is drawn.
bool draw_kpkq(const int list[], int side_to_move);
bool draw_kpkr(const int list[], int side_to_move);
bool draw_kpkb(const int list[]);
bool draw_kpkn(const int list[]);
bool draw_knpk(const int list[]);
bool draw_krpkr(const int list[]);
bool draw_kbpkb(const int list[]);
