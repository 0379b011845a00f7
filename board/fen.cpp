#include "board/fen.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "board/attack.h"
#include "board/hash.h"
#include "eval/pst.h"
#include "eval/value.h"
#include "frontend/util.h"

[[noreturn]] static void illegal_position() { my_fatal("board_init_list(): illegal position\n"); }

void board_sum_pst(board_t* board) {
  board->pst_opening = 0;
  board->pst_endgame = 0;
  for (int colour = white; colour <= black; colour++) {
    for (bitboard_t men = board->colour_bb[colour]; men != 0; men = bb_without_lowest(men)) {
      int sq64 = bb_lowest(men);
      int kind = piece_kind12[board->squares[sq64_to_square[sq64]]];
      board->pst_opening += pst_table[kind][sq64][score_opening];
      board->pst_endgame += pst_table[kind][sq64][score_endgame];
    }
  }
}

void board_init_list(board_t* board) {
  for (int square = 0; square < square_count; square++) board->list_index[square] = -1;
  board->total_pieces = 0;
  for (int kind = 0; kind < kind_count_12; kind++) board->kind_count[kind] = 0;

  for (int colour = white; colour <= black; colour++) {
    board->material_sum[colour] = 0;

    int count = 0;
    for (int sq64 = 0; sq64 < 64; sq64++) {
      int square = sq64_to_square[sq64];
      int piece = board->squares[square];
      if (piece == empty) continue;
      if (static_cast<unsigned>(piece) > 255 || piece_kind12[piece] < 0) illegal_position();
      if (!piece_is_colour(piece, colour) || piece_is_pawn(piece)) continue;
      if (count >= 16) illegal_position();
      board->piece_list[colour][count] = square;
      board->list_index[square] = static_cast<int8_t>(count);
      count++;
      board->total_pieces++;
      board->kind_count[piece_kind12[piece]]++;
      if (!piece_is_king(piece)) board->material_sum[colour] += piece_value[piece];
    }
    if (board->kind_count[kind_white_king + colour] != 1) illegal_position();
    board->piece_list[colour][count] = square_none;
    board->piece_count[colour] = count;
    board->piece_live[colour] = (1u << count) - 1;
    board->piece_slots[colour] = count;

    // Stable insertion sort by type, largest first: king, queens, rooks,
    // bishops, knights, each type in scan order. Generators and the
    // evaluation rely on this order, and make/unmake preserve it.
    int* list = board->piece_list[colour];
    for (int i = 1; i < count; i++) {
      int square = list[i];
      int type = piece_type6[board->squares[square]];
      int j = i;
      for (; j > 0 && piece_type6[board->squares[list[j - 1]]] < type; j--) {
        list[j] = list[j - 1];
        board->list_index[list[j]] = static_cast<int8_t>(j);
      }
      list[j] = square;
      board->list_index[square] = static_cast<int8_t>(j);
    }

    for (int file = 0; file < 16; file++) board->pawn_ranks[colour][file] = 0;
    int pawns = 0;
    int pawn = pawn_of_colour[colour];
    for (int sq64 = 0; sq64 < 64; sq64++) {
      int square = sq64_to_square[sq64];
      if (board->squares[square] != pawn) continue;
      if (pawns >= 8 || promotion_rank[square]) illegal_position();
      board->pawn_list[colour][pawns] = square;
      board->list_index[square] = static_cast<int8_t>(pawns);
      pawns++;
      board->total_pieces++;
      board->kind_count[piece_kind12[pawn]]++;
      board->pawn_ranks[colour][square_file(square)] |= pawn_rank_bit(square, colour);
      board->material_sum[colour] += piece_value[pawn];
    }
    board->pawn_list[colour][pawns] = square_none;
    board->pawn_count[colour] = pawns;
    board->pawn_live[colour] = (1u << pawns) - 1;
    if (count + pawns > 16) illegal_position();
  }

  board->last_tactical_to = square_none;
  board->last_mover = empty;

  for (int colour = white; colour <= black; colour++) board->colour_bb[colour] = 0;
  for (int kind = 0; kind < kind_count_12; kind++) board->kind_bb[kind] = 0;
  for (int colour = white; colour <= black; colour++) {
    for (const int* list : {board->piece_list[colour], board->pawn_list[colour]}) {
      for (const int* p = list; *p != square_none; p++) {
        board->colour_bb[colour] |= bb_of_square(*p);
        board->kind_bb[piece_kind12[board->squares[*p]]] |= bb_of_square(*p);
      }
    }
  }

  board_sum_pst(board);

  // The plies before the position are unknown: zero keys never match a real
  // key. The clock is clamped so that these entries always fit the stack
  // with room to spare for the game and the search.
  if (board->halfmove_clock < 0) board->halfmove_clock = 0;
  if (board->halfmove_clock > halfmove_clock_max) board->halfmove_clock = halfmove_clock_max;
  board->stack_size = board->halfmove_clock;
  for (int i = 0; i < board->stack_size; i++) board->key_stack[i] = 0;

  board->key = hash_key(board);
  board->pawn_key = hash_pawn_key(board);
  board->material_key = hash_material_key(board);

  // The side that has just moved cannot have left its king in check.
  int me = board->side_to_move;
  if (is_attacked(board, king_square(board, colour_opp(me)), me)) illegal_position();
}

[[noreturn]] static void bad_fen(int pos) { my_fatal("board_from_fen(): bad FEN (pos=%d)\n", pos); }

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A full-move number read from a FEN is held below this, so that counting
// the moves played after it cannot overflow.
constexpr int fen_fullmove_max = 1000000;

// The castling letters of the standard rules in the one order they may come,
// each optional, with the right each grants when its king and rook stand on
// their first squares.
struct castle_letter {
  char letter;
  int index;  // of the right (board_t)
  int king, king_square;
  int rook, rook_square;
};
constexpr castle_letter castle_letters[] = {
    {'K', castle_index(white, false), white_king, e1, white_rook, h1},
    {'Q', castle_index(white, true), white_king, e1, white_rook, a1},
    {'k', castle_index(black, false), black_king, e8, black_rook, h8},
    {'q', castle_index(black, true), black_king, e8, black_rook, a8},
};

// Grants the right of that index with its rook on the square, unless an
// earlier letter granted it already.
static void grant_castle(board_t* board, int index, int rook_square) {
  if (board->castle_rights & (1 << index)) return;
  board->castle_rights |= 1 << index;
  board->castle_rook[index] = rook_square;
}

// The standard castling field: K, Q, k, q, each optional, in this order
// only. Returns the position after the letters.
static int read_castling(board_t* board, const char* fen, int pos) {
  for (const castle_letter& c : castle_letters) {
    if (fen[pos] != c.letter) continue;
    // A letter grants its right only when king and rook are at home.
    if (board->squares[c.king_square] == c.king && board->squares[c.rook_square] == c.rook) {
      grant_castle(board, c.index, c.rook_square);
    }
    pos++;
  }
  return pos;
}

static bool is_castling_letter_960(char c) {
  return c == 'K' || c == 'Q' || c == 'k' || c == 'q' || (c >= 'A' && c <= 'H') ||
         (c >= 'a' && c <= 'h');
}

// One letter of a Chess960 castling field, for White in upper case, for
// Black in lower case: K (or k) the outermost rook on the h side of the
// king, Q the outermost on the a side, a file letter the rook on that file
// (X-FEN writes an inner rook so, Shredder-FEN every rook). The king must
// stand on its first rank and the rook there too, on the side the letter
// names; otherwise the letter is accepted and ignored.
static void read_castling_letter_960(board_t* board, char letter) {
  int colour = letter >= 'a' ? black : white;
  int rank = colour == white ? rank_1 : rank_8;
  int king = colour == white ? white_king : black_king;
  int rook = colour == white ? white_rook : black_rook;
  int king_file = file_a;
  while (king_file <= file_h && board->squares[square_make(king_file, rank)] != king) king_file++;
  if (king_file > file_h) return;

  auto rook_on = [&](int file) { return board->squares[square_make(file, rank)] == rook; };
  char lower = static_cast<char>(letter | 0x20);
  int file = file_a - 1;  // none found
  if (lower == 'k') {
    for (int f = file_h; f > king_file && file < file_a; f--) {
      if (rook_on(f)) file = f;
    }
  } else if (lower == 'q') {
    for (int f = file_a; f < king_file && file < file_a; f++) {
      if (rook_on(f)) file = f;
    }
  } else {
    file = file_from_char(lower);
    if (file == king_file || !rook_on(file)) return;
  }
  if (file < file_a) return;
  grant_castle(board, castle_index(colour, file < king_file), square_make(file, rank));
}

// The Chess960 castling field: any of the letters above, in any order.
static int read_castling_960(board_t* board, const char* fen, int pos) {
  for (; is_castling_letter_960(fen[pos]); pos++) read_castling_letter_960(board, fen[pos]);
  return pos;
}

// The squares from one square to another on the same rank, both included.
static bitboard_t rank_span(int from, int to) {
  int low = from < to ? from : to, high = from < to ? to : from;
  bitboard_t span = 0;
  for (int square = low; square <= high; square++) span |= bb_of_square(square);
  return span;
}

// Everything castling needs to know of the rights held, worked out once
// from the king and rook squares (see board_t); the kings are listed by now.
static void castle_setup(board_t* board) {
  for (int sq64 = 0; sq64 < 64; sq64++) board->castle_keep[sq64] = 15;
  for (int index = 0; index < castle_right_count; index++) {
    board->castle_empty[index] = 0;
    board->castle_king_path[index] = 0;
    if ((board->castle_rights & (1 << index)) == 0) {
      board->castle_rook[index] = square_none;
      continue;
    }
    int colour = index / 2;
    bool a_side = (index & 1) != 0;
    int rank = colour == white ? rank_1 : rank_8;
    int king_from = king_square(board, colour), rook_from = board->castle_rook[index];
    int king_to = square_make(castle_king_file(a_side), rank);
    int rook_to = square_make(castle_rook_file(a_side), rank);
    bitboard_t own = bb_of_square(king_from) | bb_of_square(rook_from);
    board->castle_empty[index] =
        (rank_span(king_from, king_to) | rank_span(rook_from, rook_to)) & ~own;
    board->castle_king_path[index] = rank_span(king_from, king_to);
    // The king leaving its square loses both of its side's rights; the
    // rook leaving or taken on its square loses its own.
    board->castle_keep[square_to_sq64[king_from]] &= ~(3 << (2 * colour));
    board->castle_keep[square_to_sq64[rook_from]] &= ~(1 << index);
  }
}

void board_from_fen(board_t* board, const char* fen, bool chess960) {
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

  // Castling.
  if (fen[pos] == '-') {
    pos++;
  } else {
    pos = chess960 ? read_castling_960(board, fen, pos) : read_castling(board, fen, pos);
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
    if (board->squares[target] == empty &&
        board->squares[pushed] == pawn_of_colour[colour_opp(me)] &&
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
  board->chess960 = chess960;
  castle_setup(board);
}

int fen_fullmove(const char* fen) {
  // Past five fields and the blanks after each.
  const char* field = fen;
  for (int skipped = 0; skipped < 5; skipped++) {
    while (*field != ' ' && *field != '\0') field++;
    while (*field == ' ') field++;
  }
  int number = 0;
  for (; is_digit(*field); field++) {
    number = number * 10 + (*field - '0');
    if (number > fen_fullmove_max) number = fen_fullmove_max;
  }
  return number >= 1 ? number : 1;
}

void board_to_fen(const board_t* board, int fullmove, char text[fen_size]) {
  int at = 0;
  for (int rank = rank_8; rank >= rank_1; rank--) {
    int run = 0;
    for (int file = file_a; file <= file_h; file++) {
      int piece = board->squares[square_make(file, rank)];
      if (piece == empty) {
        run++;
        continue;
      }
      if (run > 0) text[at++] = static_cast<char>('0' + run);
      run = 0;
      text[at++] = static_cast<char>(piece_to_char(piece));
    }
    if (run > 0) text[at++] = static_cast<char>('0' + run);
    if (rank > rank_1) text[at++] = '/';
  }
  text[at++] = ' ';
  text[at++] = board->side_to_move == white ? 'w' : 'b';
  text[at++] = ' ';
  int rights_at = at;
  for (const castle_letter& c : castle_letters) {
    if ((board->castle_rights & (1 << c.index)) == 0) continue;
    if (board->chess960) {
      // By Chess960 rules the rook's file names the right (Shredder-FEN),
      // which reads back the same whatever other rooks stand there.
      int file = file_to_char(square_file(board->castle_rook[c.index]));
      text[at++] =
          static_cast<char>(c.index < castle_index(black, false) ? file - 'a' + 'A' : file);
    } else {
      text[at++] = c.letter;
    }
  }
  if (at == rights_at) text[at++] = '-';
  text[at++] = ' ';
  if (board->ep_target != square_none) {
    text[at++] = static_cast<char>(file_to_char(square_file(board->ep_target)));
    text[at++] = static_cast<char>(rank_to_char(square_rank(board->ep_target)));
  } else {
    text[at++] = '-';
  }
  snprintf(text + at, fen_size - at, " %d %d", board->halfmove_clock, fullmove);
}
