// Colours and piece codes. A piece code is a bit set: colour flag (white 1,
// black 2), pawn (white 4, black 8), knight 16, bishop 32, rook 64, king 128;
// a queen is bishop + rook.
#pragma once

constexpr int white = 0, black = 1;
constexpr int colour_count = 2;

constexpr int white_flag = 1, black_flag = 2;
// Maps colour 0 to bit 1 and colour 1 to bit 2, so a code's low two bits tell its colour.
constexpr int colour_flag(int colour) { return colour + 1; }
constexpr int colour_opp(int colour) { return colour ^ 1; }

constexpr int empty = 0;
// Shares its value with knight_flag; a real knight also carries a colour bit, making it 17 or 18.
constexpr int edge = 16;  // off-board marker: no colour bit

constexpr int white_pawn_flag = 4, black_pawn_flag = 8;
constexpr int knight_flag = 16, bishop_flag = 32, rook_flag = 64, king_flag = 128;
// Holding both slider bits lets a queen pass the bishop-like and the rook-like test without a case
// of its own.
constexpr int queen_flag = bishop_flag | rook_flag;
constexpr int pawn_flags = white_pawn_flag | black_pawn_flag;
constexpr int slider_flags = queen_flag;

constexpr int white_pawn = white_pawn_flag | white_flag;  // 5
constexpr int black_pawn = black_pawn_flag | black_flag;  // 10
constexpr int white_knight = knight_flag | white_flag;    // 17
constexpr int black_knight = knight_flag | black_flag;    // 18
constexpr int white_bishop = bishop_flag | white_flag;    // 33
constexpr int black_bishop = bishop_flag | black_flag;    // 34
constexpr int white_rook = rook_flag | white_flag;        // 65
constexpr int black_rook = rook_flag | black_flag;        // 66
constexpr int white_queen = queen_flag | white_flag;      // 97
constexpr int black_queen = queen_flag | black_flag;      // 98
constexpr int white_king = king_flag | white_flag;        // 129
constexpr int black_king = king_flag | black_flag;        // 130

// 12-kind indexes (white pawn 0 .. black king 11).
constexpr int kind_white_pawn = 0, kind_black_pawn = 1;
// Even kinds are white and odd ones black, so kind ^ 1 is the same type in the other colour.
constexpr int kind_white_knight = 2, kind_black_knight = 3;
constexpr int kind_white_bishop = 4, kind_black_bishop = 5;
constexpr int kind_white_rook = 6, kind_black_rook = 7;
constexpr int kind_white_queen = 8, kind_black_queen = 9;
constexpr int kind_white_king = 10, kind_black_king = 11;
constexpr int kind_count_12 = 12;
// The 12-kind index of a type (below) and colour.
constexpr int kind_make(int type, int colour) { return 2 * type + colour; }

// Type indexes (both colours).
constexpr int type_pawn = 0, type_knight = 1, type_bishop = 2;
// The order matters: capture scores rank victims by it, and SAN reading takes the range knight to
// queen as the promotion choices.
constexpr int type_rook = 3, type_queen = 4, type_king = 5;

// White knight 17 gives 0 and black knight 18 gives 1; empty and edge give -1, so test for a piece
// before using the result as an index.
constexpr int piece_colour(int piece) { return (piece & 3) - 1; }
// False for both colours on empty and edge, which lets a destination test reject own men with this
// one check.
constexpr bool piece_is_colour(int piece, int colour) { return (piece & colour_flag(colour)) != 0; }
constexpr bool piece_is_pawn(int piece) { return (piece & pawn_flags) != 0; }
constexpr bool piece_is_knight(int piece) { return (piece & knight_flag) != 0 && piece != edge; }
constexpr bool piece_is_slider(int piece) { return (piece & slider_flags) != 0; }
constexpr bool piece_is_bishop_like(int piece) { return (piece & bishop_flag) != 0; }
constexpr bool piece_is_rook_like(int piece) { return (piece & rook_flag) != 0; }
// Compares with the full mask because a bishop or a rook alone already makes the masked value
// nonzero.
constexpr bool piece_is_queen(int piece) { return (piece & queen_flag) == queen_flag; }
constexpr bool piece_is_king(int piece) { return (piece & king_flag) != 0; }

constexpr int pawn_of_colour[colour_count] = {white_pawn, black_pawn};
// One rank forward for each colour; captures land one square to either side of that, at +15 and
// +17 for White.
constexpr int pawn_step[colour_count] = {+16, -16};

// Until piece_init runs these are zero, and a zero kind or type reads as a pawn rather than as no
// piece.
extern int piece_kind12[256];
extern int piece_type6[256];
extern const int* piece_steps[256];

// Walks over a step list end at its 0, so the last element must stay 0.
extern const int knight_steps[9];
extern const int bishop_steps[5];
extern const int rook_steps[5];
extern const int queen_steps[9];
extern const int king_steps[9];

extern const int piece_from_char_table[12];

void piece_init();
int piece_to_char(int piece);
int piece_from_char(int c);  // 0 when c is not one of "PpNnBbRrQqKk"
