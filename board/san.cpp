#include "board/san.h"

#include <cstring>

#include "board/list.h"
#include "board/move_do.h"
#include "board/move_legal.h"

// The longest text worth reading: the longest SAN plus a few suffix marks.
// Anything longer is unreadable without looking further.
constexpr int san_read_max = 24;

namespace {

// What a SAN text says about the move it names. A field left at its "any"
// value was not written.
struct san_form {
  bool castle;
  bool castle_king_side;
  int type;       // type_pawn .. type_king
  int from_file;  // file_a .. file_h, or -1
  int from_rank;  // rank_1 .. rank_8, or -1
  int to;         // destination square
  int promote;    // type_knight .. type_queen, or -1 for none
};

// The letter of each type, pawn to king, as SAN writes it.
constexpr char type_letters[] = "PNBRQK";

bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank(char c) { return c >= '1' && c <= '8'; }
bool is_mark(char c) { return c == '+' || c == '#' || c == '!' || c == '?'; }

// The type a piece letter names, or -1. Only upper case: a lower-case "b" is
// the b-file.
int type_of_letter(char c) {
  switch (c) {
    case 'P': return type_pawn;
    case 'N': return type_knight;
    case 'B': return type_bishop;
    case 'R': return type_rook;
    case 'Q': return type_queen;
    case 'K': return type_king;
    default: return -1;
  }
}

// The piece a promotion may choose, from its letter in either case, or -1.
int promotion_of_letter(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  int type = type_of_letter(c);
  return type >= type_knight && type <= type_queen ? type : -1;
}

bool read_castle(const char* text, san_form* form) {
  if (strcmp(text, "O-O") == 0 || strcmp(text, "0-0") == 0) {
    form->castle = true;
    form->castle_king_side = true;
    return true;
  }
  if (strcmp(text, "O-O-O") == 0 || strcmp(text, "0-0-0") == 0) {
    form->castle = true;
    form->castle_king_side = false;
    return true;
  }
  return false;
}

// Reads a text without its marks: [piece] [file] [rank] [x|-] file rank
// [[=]promotion]. Every character is looked at once, left to right, and the
// length is known, so nothing past the text is read.
bool read_form(const char* text, int length, san_form* form) {
  form->castle = false;
  form->from_file = form->from_rank = form->promote = -1;
  if (read_castle(text, form)) return true;

  int at = 0;
  form->type = type_of_letter(text[0]);
  if (form->type >= 0) {
    at = 1;
  } else {
    form->type = type_pawn;
  }

  // The promotion, at the end: "=Q", or the letter alone ("Q"), in either
  // case (after a rank digit a letter can mean nothing else).
  int end = length;
  if (end - at >= 3 && text[end - 2] == '=') {
    form->promote = promotion_of_letter(text[end - 1]);
    if (form->promote < 0) return false;
    end -= 2;
  } else if (end - at >= 3 && is_rank(text[end - 2])) {
    form->promote = promotion_of_letter(text[end - 1]);
    if (form->promote < 0) return false;
    end -= 1;
  }
  if (form->promote >= 0 && form->type != type_pawn) return false;

  // The destination, then what stands before it.
  if (end - at < 2 || !is_file(text[end - 2]) || !is_rank(text[end - 1])) return false;
  form->to = square_make(file_from_char(text[end - 2]), rank_from_char(text[end - 1]));
  end -= 2;
  if (end > at && (text[end - 1] == 'x' || text[end - 1] == '-')) end--;
  if (at < end && is_file(text[at])) form->from_file = file_from_char(text[at++]);
  if (at < end && is_rank(text[at])) form->from_rank = rank_from_char(text[at++]);
  return at == end;
}

// Whether a castling move is on the king's h-file side ("O-O") rather than
// its a-file side ("O-O-O"): the right it uses says, on a Chess960 board
// too, where the king may start on any file and castle either way.
bool castles_king_side(move_t move) { return move_castle_index(move) % 2 == 0; }

bool fits(move_t move, const board_t* board, const san_form& form) {
  if (form.castle) {
    return move_is_castle(move) && castles_king_side(move) == form.castle_king_side;
  }
  if (move_is_castle(move)) return false;  // castling is only ever written as such
  int from = move_from(move);
  if (piece_type6[board->squares[from]] != form.type || move_to(move) != form.to) return false;
  if (form.from_file >= 0 && square_file(from) != form.from_file) return false;
  if (form.from_rank >= 0 && square_rank(from) != form.from_rank) return false;
  // A promotion without its piece fits all four, so that it reads as
  // ambiguous rather than as a queen.
  if (move_is_promote(move))
    return form.promote < 0 || piece_type6[move_promote(move)] == form.promote;
  return form.promote < 0;
}

bool is_capture(move_t move, const board_t* board) {
  return move_is_en_passant(move) ||
         (!move_is_castle(move) && board->squares[move_to(move)] != empty);
}

// The origin letters a piece move needs: none when no other piece of its kind
// can go to the same square, else the file when that tells them apart, else
// the rank, else both.
void origin_letters(move_t move, const board_t* board, const list_t* legal, bool* file,
                    bool* rank) {
  int from = move_from(move), to = move_to(move);
  int piece = board->squares[from];
  bool others = false, same_file = false, same_rank = false;
  for (int i = 0; i < legal->size; i++) {
    move_t other = legal->moves[i];
    int other_from = move_from(other);
    if (other_from == from || move_to(other) != to || move_is_castle(other)) continue;
    if (board->squares[other_from] != piece) continue;
    others = true;
    if (square_file(other_from) == square_file(from)) same_file = true;
    if (square_rank(other_from) == square_rank(from)) same_rank = true;
  }
  *file = others && (!same_file || same_rank);
  *rank = others && same_file;
}

}  // namespace

move_t san_parse(const char* text, board_t* board, san_status* status) {
  *status = san_unreadable;
  int length = 0;
  while (length <= san_read_max && text[length] != '\0') length++;
  if (length > san_read_max) return no_move;
  while (length > 0 && is_mark(text[length - 1])) length--;
  if (length == 0) return no_move;
  char core[san_read_max + 1];
  memcpy(core, text, static_cast<size_t>(length));
  core[length] = '\0';

  san_form form;
  if (!read_form(core, length, &form)) return no_move;

  list_t legal;
  gen_legal_moves(&legal, board);
  move_t found = no_move;
  int count = 0;
  for (int i = 0; i < legal.size; i++) {
    if (!fits(legal.moves[i], board, form)) continue;
    found = legal.moves[i];
    count++;
  }
  if (count == 0) {
    *status = san_illegal;
    return no_move;
  }
  if (count > 1) {
    *status = san_ambiguous;
    return no_move;
  }
  *status = san_ok;
  return found;
}

bool san_write(move_t move, board_t* board, char* buffer, int size) {
  if (size < san_size) return false;
  int n = 0;
  auto put = [&](char c) { buffer[n++] = c; };

  if (move_is_castle(move)) {
    const char* text = castles_king_side(move) ? "O-O" : "O-O-O";
    for (const char* c = text; *c != '\0'; c++) put(*c);
  } else {
    int from = move_from(move), to = move_to(move);
    int piece = board->squares[from];
    bool capture = is_capture(move, board);
    if (piece_is_pawn(piece)) {
      if (capture) put(static_cast<char>(file_to_char(square_file(from))));
    } else {
      put(type_letters[piece_type6[piece]]);
      list_t legal;
      gen_legal_moves(&legal, board);
      bool file = false, rank = false;
      origin_letters(move, board, &legal, &file, &rank);
      if (file) put(static_cast<char>(file_to_char(square_file(from))));
      if (rank) put(static_cast<char>(rank_to_char(square_rank(from))));
    }
    if (capture) put('x');
    put(static_cast<char>(file_to_char(square_file(to))));
    put(static_cast<char>(rank_to_char(square_rank(to))));
    if (move_is_promote(move)) {
      put('=');
      put(type_letters[piece_type6[move_promote(move)]]);
    }
  }

  undo_record undo;
  move_do(board, move, &undo);
  if (board_in_check(board)) {
    list_t replies;
    gen_legal_moves(&replies, board);
    put(replies.size == 0 ? '#' : '+');
  }
  move_undo(board, move, &undo);
  buffer[n] = '\0';
  return true;
}
