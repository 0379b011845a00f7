// A probe's nine arguments checked and held as one position. Both table
// readers trust what they are given (libfathom aborts the process on a
// position whose side not to move is in check), so every probe passes
// through egbb_position_read first and only a position a game can have
// reaches them: side 0 or 1, both kings, at most three other men with known
// codes, every man on its own square of the board, no pawn on the first or
// last rank, the side not to move not in check.
#pragma once

constexpr int egbb_max_men = 5;
constexpr int egbb_max_pairs = 3;
constexpr int egbb_square_count = 64;

// egbb piece codes: White king 1, queen 2, rook 3, bishop 4, knight 5,
// pawn 6; Black's the same plus 6; 0 marks an unused pair.
constexpr int egbb_white_king = 1;
constexpr int egbb_black_king = 7;
constexpr int egbb_kind_count = 6;
enum egbb_kind { egbb_king = 1, egbb_queen, egbb_rook, egbb_bishop, egbb_knight, egbb_pawn };

inline int egbb_code_kind(int code) { return (code - 1) % egbb_kind_count + 1; }
inline int egbb_code_colour(int code) { return code > egbb_kind_count ? 1 : 0; }

// Invariants after a successful read: men is 2..5, codes[0] and codes[1]
// are the White and Black kings, the others are the pairs in the order
// given, squares are 0..63 (a1 = 0, h8 = 63) and all different.
struct egbb_position {
  int side;  // 0 White to move, 1 Black
  int men;
  int codes[egbb_max_men];
  int squares[egbb_max_men];
};

// Fills *position and returns true when the arguments describe a position
// the tables may be asked about; false otherwise (the probe then answers
// "unknown"). Pairs with code 0 are skipped whatever their square.
bool egbb_position_read(int side, int white_king, int black_king, const int pair_codes[],
                        const int pair_squares[], egbb_position* position);

// Whether a man of colour attacks square (0..63) in the position.
bool egbb_square_attacked(const egbb_position& position, int square, int colour);

// Order-independent 64-bit key of the position and its side to move, for
// the table of answers: the same men in any order give the same key.
unsigned long long egbb_position_key(const egbb_position& position);

// The material of the position as a small number: per colour the count of
// each kind besides the king (0..3), two bits each; the colours swapped
// when other_way is set. Below egbb_material_count.
constexpr int egbb_material_count = 1 << 20;
int egbb_material(const egbb_position& position, bool other_way);
