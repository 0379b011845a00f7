#include "board/move.h"

#include <initializer_list>

int move_promote(move_t move) {
  static const int promote_piece[4] = {knight_flag, bishop_flag, rook_flag, queen_flag};
  int colour = square_rank(move_to(move)) == rank_8 ? white_flag : black_flag;
  return promote_piece[move_promote_code(move)] | colour;
}

bool move_is_tactical(move_t move, const board_t* board) {
  // A Chess960 castling king may go to its rook's square, or stay where it
  // stands: its destination is not empty, yet nothing is taken.
  return move_is_special(move) || (board->squares[move_to(move)] != empty && !move_is_castle(move));
}

bool move_to_string(move_t move, const board_t* board, char* buffer, int size) {
  if (size < 6) return false;
  if (move == null_move) {
    buffer[0] = 'n', buffer[1] = 'u', buffer[2] = 'l', buffer[3] = 'l', buffer[4] = '\0';
    return true;
  }
  int from = move_from(move), to = move_to(move);
  // Chess960 rules write castling as the king taking its own rook.
  if (move_is_castle(move) && board->chess960) to = board->castle_rook[move_castle_index(move)];
  buffer[0] = static_cast<char>(file_to_char(square_file(from)));
  buffer[1] = static_cast<char>(rank_to_char(square_rank(from)));
  buffer[2] = static_cast<char>(file_to_char(square_file(to)));
  buffer[3] = static_cast<char>(rank_to_char(square_rank(to)));
  buffer[4] = '\0';
  if (move_is_promote(move)) {
    buffer[4] = static_cast<char>(piece_to_char(move_promote(move)) | 0x20);
    buffer[5] = '\0';
  }
  return true;
}

// Under Chess960 rules the castling move a king's move onto the square reads
// as: the king taking its own rook there, while that rook's right is held;
// no_move when the square is no such rook's.
static move_t castle_taking_rook(const board_t* board, int colour, int square) {
  for (bool a_side : {false, true}) {
    int index = castle_index(colour, a_side);
    if ((board->castle_rights & (1 << index)) == 0 || board->castle_rook[index] != square) continue;
    int king = king_square(board, colour);
    return move_make_flags(king, square_make(castle_king_file(a_side), square_rank(king)),
                           move_castle);
  }
  return no_move;
}

static bool is_word_end(char c) {
  return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

move_t move_parse(const char* text, const board_t* board) {
  // Each character is checked before the next one is read, so a short word
  // never leads past the end of the text.
  for (int i = 0; i < 4; i++) {
    bool file = i % 2 == 0;
    char lo = file ? 'a' : '1', hi = file ? 'h' : '8';
    if (text[i] < lo || text[i] > hi) return no_move;
  }
  int from = square_make(file_from_char(text[0]), rank_from_char(text[1]));
  int to = square_make(file_from_char(text[2]), rank_from_char(text[3]));
  int move = move_make(from, to);

  if (!is_word_end(text[4])) {
    switch (text[4]) {
      case 'n': move |= promote_knight; break;
      case 'b': move |= promote_bishop; break;
      case 'r': move |= promote_rook; break;
      case 'q': move |= promote_queen; break;
      default: return no_move;
    }
  }

  int piece = board->squares[from];
  if (piece_is_pawn(piece) && to == board->ep_target) {
    move |= move_en_passant;
  } else if (piece_is_king(piece) && board->chess960) {
    // A word with a promotion letter is no castling.
    int castle = castle_taking_rook(board, piece_colour(piece), to);
    if (castle != no_move && move_kind(static_cast<move_t>(move)) == move_normal) move = castle;
  } else if (piece_is_king(piece) && (to - from == 2 || to - from == -2)) {
    move |= move_castle;
  }
  return static_cast<move_t>(move);
}
