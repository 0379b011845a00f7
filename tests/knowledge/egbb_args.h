// The bitbase library's nine probe arguments built from a FEN-like text
// "placement side", the way the engine orders them: White's pieces, White's
// pawns, Black's pieces, Black's pawns (the library must not care).
#pragma once

#include <cstring>

// The library's piece codes, in the order of these letters.
constexpr const char* egbb_code_letters = "KQRBNPkqrbnp";

struct egbb_args {
  int side;
  int white_king, black_king;
  int pieces[3];
  int squares[3];
};

inline egbb_args args_from_text(const char* text) {
  egbb_args args = {0, -1, -1, {0, 0, 0}, {0, 0, 0}};
  int pairs = 0;
  int rank = 7, file = 0;
  const char* c = text;
  for (; *c != ' '; c++) {
    if (*c == '/') {
      rank--;
      file = 0;
    } else if (*c >= '1' && *c <= '8') {
      file += *c - '0';
    } else {
      int code = static_cast<int>(strchr(egbb_code_letters, *c) - egbb_code_letters) + 1;
      int square = rank * 8 + file;
      if (code == 1) {
        args.white_king = square;
      } else if (code == 7) {
        args.black_king = square;
      } else if (pairs < 3) {
        args.pieces[pairs] = code;
        args.squares[pairs] = square;
        pairs++;
      }
      file++;
    }
  }
  args.side = c[1] == 'w' ? 0 : 1;
  return args;
}
