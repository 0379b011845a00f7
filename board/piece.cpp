/*
 * Builds the lookup tables that turn a sparse piece code into its 12-kind index, its type and its
 * step list, and converts codes to and from letters. piece_init must run before the tables or
 * piece_to_char are used; piece_from_char reads constant data only.
 */
#include "board/piece.h"

int piece_kind12[256];
int piece_type6[256];
const int* piece_steps[256];

// Step lists end with 0. Their order is the order in which generators and
// attack walks visit the directions.
const int knight_steps[9] = {-33, -31, -18, -14, 14, 18, 31, 33, 0};
const int bishop_steps[5] = {-17, -15, 15, 17, 0};
const int rook_steps[5] = {-16, -1, 1, 16, 0};
const int queen_steps[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};
const int king_steps[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};

static const char piece_letters[] = "PpNnBbRrQqKk";

// Codes in the order of piece_letters, which is also the 12-kind order.
const int piece_from_char_table[12] = {
    white_pawn, black_pawn, white_knight, black_knight, white_bishop, black_bishop,
    white_rook, black_rook, white_queen,  black_queen,  white_king,   black_king,
};

void piece_init() {
  for (int piece = 0; piece < 256; piece++) {
    piece_kind12[piece] = -1;
    piece_type6[piece] = -1;
    piece_steps[piece] = nullptr;
  }
  for (int kind = 0; kind < kind_count_12; kind++) {
    int piece = piece_from_char_table[kind];
    piece_kind12[piece] = kind;
    // Each type holds two neighbouring kinds, white then black, so halving drops the colour: black
    // rook 7 gives 3, type_rook.
    piece_type6[piece] = kind / 2;
  }
  // Pawns get no list, so their piece_steps entries stay null, like those of empty and edge.
  for (int colour = white; colour <= black; colour++) {
    int flag = colour_flag(colour);
    piece_steps[knight_flag | flag] = knight_steps;
    piece_steps[bishop_flag | flag] = bishop_steps;
    piece_steps[rook_flag | flag] = rook_steps;
    piece_steps[queen_flag | flag] = queen_steps;
    piece_steps[king_flag | flag] = king_steps;
  }
}

int piece_to_char(int piece) { return piece_letters[piece_kind12[piece]]; }

int piece_from_char(int c) {
  // Stopping at 12 keeps the string's terminating zero from matching a zero character.
  for (int kind = 0; kind < kind_count_12; kind++) {
    if (piece_letters[kind] == c) return piece_from_char_table[kind];
  }
  return 0;
}
