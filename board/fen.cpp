#include "board/fen.h"

#include <cstring>

#include "frontend/util.h"

[[noreturn]] static void bad_fen(int pos) { my_fatal("board_from_fen(): bad FEN (pos=%d)\n", pos); }

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A castling letter grants its right only when king and rook are at home.
static int castle_right_if_home(const board_t* board, int right, int king, int king_square,
                                int rook, int rook_square) {
  bool home = board->squares[king_square] == king && board->squares[rook_square] == rook;
  return home ? right : 0;
}

void board_from_fen(board_t* board, const char* fen) {
  // Start from a clean record so that unused list slots and stack entries are
  // all zero: two boards set up from the same text are then identical.
  memset(board, 0, sizeof(board_t));
  for (int square = 0; square < square_count; square++) board->squares[square] = edge;
  for (int i = 0; i < 64; i++) board->squares[sq64_to_square[i]] = empty;

  int pos = 0;

  // Piece placement, rank 8 down to rank 1, files a to h. The end of the text
  // is a bad character like any other (piece_from_char('\0') is 0).
  for (int rank = rank_8; rank >= rank_1; rank--) {
    int file = file_a;
    while (file <= file_h) {
      char c = fen[pos];
      if (c >= '1' && c <= '8') {
        int run = c - '0';
        if (file + run - 1 > file_h) bad_fen(pos);
        file += run;
      } else {
        int piece = piece_from_char(c);
        if (piece == 0) bad_fen(pos);
        board->squares[square_make(file, rank)] = piece;
        file++;
      }
      pos++;
    }
    if (fen[pos] != (rank > rank_1 ? '/' : ' ')) bad_fen(pos);
    pos++;
  }

  // Side to move.
  if (fen[pos] == 'w') {
    board->side_to_move = white;
  } else if (fen[pos] == 'b') {
    board->side_to_move = black;
  } else {
    bad_fen(pos);
  }
  pos++;
  if (fen[pos] != ' ') bad_fen(pos);
  pos++;

  // Castling: the letters K, Q, k, q, each optional, in this order only.
  if (fen[pos] == '-') {
    pos++;
  } else {
    if (fen[pos] == 'K') {
      board->castle_rights |= castle_right_if_home(board, castle_white_king, white_king, e1, white_rook, h1);
      pos++;
    }
    if (fen[pos] == 'Q') {
      board->castle_rights |= castle_right_if_home(board, castle_white_queen, white_king, e1, white_rook, a1);
      pos++;
    }
    if (fen[pos] == 'k') {
      board->castle_rights |= castle_right_if_home(board, castle_black_king, black_king, e8, black_rook, h8);
      pos++;
    }
    if (fen[pos] == 'q') {
      board->castle_rights |= castle_right_if_home(board, castle_black_queen, black_king, e8, black_rook, a8);
      pos++;
    }
  }
  if (fen[pos] != ' ') bad_fen(pos);
  pos++;

  // En passant: kept only when a pawn of the side to move can actually take
  // (that is when the key includes it), otherwise dropped without complaint.
  if (fen[pos] == '-') {
    pos++;
  } else {
    if (fen[pos] < 'a' || fen[pos] > 'h') bad_fen(pos);
    int file = file_from_char(fen[pos]);
    pos++;
    int me = board->side_to_move;
    if (fen[pos] != (me == white ? '6' : '3')) bad_fen(pos);
    int target = square_make(file, rank_from_char(fen[pos]));
    pos++;
    int pushed = target - pawn_step[me];  // the pawn that has just advanced two squares
    int mine = pawn_of_colour[me];
    if (board->squares[target] == empty && board->squares[pushed] == pawn_of_colour[colour_opp(me)] &&
        (board->squares[pushed - 1] == mine || board->squares[pushed + 1] == mine)) {
      board->ep_target = target;
    }
  }

  // Halfmove clock, when present; the full-move number is ignored. Digits
  // beyond the clamp are read but cannot overflow.
  if (fen[pos] == ' ' && is_digit(fen[pos + 1])) {
    int clock = 0;
    for (pos++; is_digit(fen[pos]); pos++) {
      clock = clock * 10 + (fen[pos] - '0');
      if (clock > halfmove_clock_max) clock = halfmove_clock_max;
    }
    board->halfmove_clock = clock;
  }

  board_init_list(board);
}
