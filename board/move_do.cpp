#include "board/move_do.h"

#include <cstddef>
#include <cstring>

#include "board/hash.h"
#include "eval/pst.h"
#include "eval/value.h"

int castle_keep_mask[square_count];

void move_do_init() {
  for (int square = 0; square < square_count; square++) castle_keep_mask[square] = 15;
  castle_keep_mask[a1] = 15 & ~castle_white_queen;                        // 13
  castle_keep_mask[e1] = 15 & ~(castle_white_king | castle_white_queen);  // 12
  castle_keep_mask[h1] = 15 & ~castle_white_king;                         // 14
  castle_keep_mask[a8] = 15 & ~castle_black_queen;                        // 7
  castle_keep_mask[e8] = 15 & ~(castle_black_king | castle_black_queen);  // 3
  castle_keep_mask[h8] = 15 & ~castle_black_king;                         // 11
}

// The board's fields from side_to_move to material_key and the undo
// record's saved copies of them lie in the same order with the same gaps, so
// each side of the copy is one block of memory.
constexpr size_t saved_board_begin = offsetof(board_t, side_to_move);
constexpr size_t saved_undo_begin = offsetof(undo_record, saved_side);
constexpr size_t saved_size =
    offsetof(board_t, material_key) + sizeof(uint64_t) - saved_board_begin;
static constexpr bool saved_alike(size_t board_offset, size_t undo_offset) {
  return board_offset - saved_board_begin == undo_offset - saved_undo_begin;
}
static_assert(saved_alike(offsetof(board_t, castle_rights), offsetof(undo_record, saved_castle)));
static_assert(saved_alike(offsetof(board_t, ep_target), offsetof(undo_record, saved_ep)));
static_assert(saved_alike(offsetof(board_t, halfmove_clock), offsetof(undo_record, saved_clock)));
static_assert(saved_alike(offsetof(board_t, last_tactical_to),
                          offsetof(undo_record, saved_tactical_to)));
static_assert(saved_alike(offsetof(board_t, last_mover), offsetof(undo_record, saved_last_mover)));
static_assert(saved_alike(offsetof(board_t, pst_opening),
                          offsetof(undo_record, saved_pst_opening)));
static_assert(saved_alike(offsetof(board_t, pst_endgame),
                          offsetof(undo_record, saved_pst_endgame)));
static_assert(saved_alike(offsetof(board_t, key), offsetof(undo_record, saved_key)));
static_assert(saved_alike(offsetof(board_t, pawn_key), offsetof(undo_record, saved_pawn_key)));
static_assert(saved_alike(offsetof(board_t, material_key),
                          offsetof(undo_record, saved_material_key)));

static inline void save_state(undo_record* undo, const board_t* board) {
  std::memcpy(reinterpret_cast<char*>(undo) + saved_undo_begin,
              reinterpret_cast<const char*>(board) + saved_board_begin, saved_size);
}

static inline void restore_state(board_t* board, const undo_record* undo) {
  std::memcpy(reinterpret_cast<char*>(board) + saved_board_begin,
              reinterpret_cast<const char*>(undo) + saved_undo_begin, saved_size);
}

static inline int pst_of(int piece, int square, int stage) {
  return pst_table[piece_kind12[piece]][square_to_sq64[square]][stage];
}

// Flips the squares in the colour set and the kind set of the piece: a man
// leaving, arriving, or (both squares at once) moving.
static inline void toggle_man_bb(board_t* board, int piece, bitboard_t squares) {
  board->colour_bb[piece_colour(piece)] ^= squares;
  board->kind_bb[piece_kind12[piece]] ^= squares;
}

// The list and count a man of this colour belongs to. A pawn's rank bit is
// toggled on the way, because the caller is taking it off the square or
// putting it there.
static inline int* man_list(board_t* board, int square, int piece, int colour, int** count) {
  if (piece_is_pawn(piece)) {
    board->pawn_ranks[colour][square_file(square)] ^= pawn_rank_bit(square, colour);
    *count = &board->pawn_count[colour];
    return board->pawn_list[colour];
  }
  *count = &board->piece_count[colour];
  return board->piece_list[colour];
}

// Takes the man on the square off the board and out of its list. The later
// entries shift down one place rather than the last one filling the hole, so
// the list keeps its order (king first, then by type), which generation
// order depends on.
static inline void remove_man(board_t* board, int square) {
  int piece = board->squares[square];
  int colour = piece_colour(piece);
  int index = board->list_index[square];
  int* count;
  int* list = man_list(board, square, piece, colour, &count);
  board->squares[square] = empty;
  board->list_index[square] = -1;
  int last = *count - 1;
  for (int i = index; i < last; i++) {
    list[i] = list[i + 1];
    board->list_index[list[i]] = i;
  }
  list[last] = square_none;
  *count = last;
  board->total_pieces--;
  board->kind_count[piece_kind12[piece]]--;
  board->material_sum[colour] -= piece_value[piece];
  toggle_man_bb(board, piece, bb_of_square(square));
}

// remove_man plus the piece-square sums and the three keys: a capture, or
// the pawn that promotes. The material key loses the term of the man's
// kind at the count left after the removal.
static inline void remove_man_keyed(board_t* board, int square) {
  int piece = board->squares[square];
  int kind = piece_kind12[piece];
  remove_man(board, square);
  board->pst_opening -= pst_of(piece, square, score_opening);
  board->pst_endgame -= pst_of(piece, square, score_endgame);
  uint64_t piece_key = hash_piece_key(piece, square);
  board->key ^= piece_key;
  if (piece_is_pawn(piece)) board->pawn_key ^= piece_key;
  board->material_key ^= hash_material_term(kind, board->kind_count[kind]);
}

// Puts the piece on the square and into its list at the index, shifting the
// entries from there on up one place.
static inline void insert_man(board_t* board, int square, int piece, int index) {
  int colour = piece_colour(piece);
  int* count;
  int* list = man_list(board, square, piece, colour, &count);
  board->squares[square] = piece;
  int end = *count;
  list[end + 1] = square_none;
  for (int i = end; i > index; i--) {
    list[i] = list[i - 1];
    board->list_index[list[i]] = i;
  }
  list[index] = square;
  board->list_index[square] = index;
  *count = end + 1;
  board->total_pieces++;
  board->kind_count[piece_kind12[piece]]++;
  board->material_sum[colour] += piece_value[piece];
  toggle_man_bb(board, piece, bb_of_square(square));
}

// Moves a man to an empty square; its list entry stays at the same index.
static inline void move_man(board_t* board, int from, int to) {
  int piece = board->squares[from];
  int index = board->list_index[from];
  board->squares[from] = empty;
  board->squares[to] = piece;
  board->list_index[from] = -1;
  board->list_index[to] = index;
  toggle_man_bb(board, piece, bb_of_square(from) | bb_of_square(to));
  if (piece_is_pawn(piece)) {
    int colour = piece_colour(piece);
    board->pawn_list[colour][index] = to;
    board->pawn_ranks[colour][square_file(from)] ^= pawn_rank_bit(from, colour);
    board->pawn_ranks[colour][square_file(to)] ^= pawn_rank_bit(to, colour);
  } else {
    board->piece_list[piece_colour(piece)][index] = to;
  }
}

// move_man plus the piece-square sums and the keys. The kind and the
// 64-square indexes are read before the board changes: the tables are int
// arrays like the board, so after a store the compiler would read them again.
static inline void move_man_keyed(board_t* board, int from, int to) {
  int piece = board->squares[from];
  int kind = piece_kind12[piece];
  int from64 = square_to_sq64[from], to64 = square_to_sq64[to];
  move_man(board, from, to);
  board->pst_opening +=
      pst_table[kind][to64][score_opening] - pst_table[kind][from64][score_opening];
  board->pst_endgame +=
      pst_table[kind][to64][score_endgame] - pst_table[kind][from64][score_endgame];
  uint64_t delta = hash_kind_key(kind, from64) ^ hash_kind_key(kind, to64);
  board->key ^= delta;
  if (piece_is_pawn(piece)) board->pawn_key ^= delta;
}

// The rook's move implied by a castling king's destination.
static inline void castle_rook_squares(int king_to, int* rook_from, int* rook_to) {
  switch (king_to) {
    case g1: *rook_from = h1, *rook_to = f1; break;
    case c1: *rook_from = a1, *rook_to = d1; break;
    case g8: *rook_from = h8, *rook_to = f8; break;
    default: *rook_from = a8, *rook_to = d8; break;  // c8
  }
}

void move_do(board_t* board, move_t move, undo_record* undo) {
  int me = board->side_to_move;
  int opp = colour_opp(me);
  int from = move_from(move);
  int to = move_to(move);
  int piece = board->squares[from];

  undo->captured = false;
  save_state(undo, board);

  board->last_mover = piece;

  if (board->stack_size >= key_stack_size) [[unlikely]]
    board_forget_old_keys(board);
  board->key_stack[board->stack_size++] = board->key;

  board->side_to_move = opp;
  board->key ^= hash_turn_key();

  // Once both sides have lost every right (most of a game) there is nothing to update.
  if (board->castle_rights != 0) {
    int rights = board->castle_rights & castle_keep_mask[from] & castle_keep_mask[to];
    board->key ^= castle_key_table[board->castle_rights ^ rights];
    board->castle_rights = rights;
  }

  if (board->ep_target != square_none) {
    board->key ^= hash_ep_key(board->ep_target);
    board->ep_target = square_none;
  }

  if (piece_is_pawn(piece)) {
    // A target only when an enemy pawn stands ready to take: the key then
    // matches the book format's rule.
    int enemy_pawn = pawn_of_colour[opp];
    if ((to - from == 32 || to - from == -32) &&
        (board->squares[to - 1] == enemy_pawn || board->squares[to + 1] == enemy_pawn)) {
      board->ep_target = (from + to) / 2;
      board->key ^= hash_ep_key(to);
    }
    board->halfmove_clock = 0;
  } else {
    board->halfmove_clock++;
  }
  board->last_tactical_to = square_none;

  // En passant takes the pawn behind the target square.
  int capture_square = move_is_en_passant(move) ? en_passant_victim(to) : to;
  int captured = board->squares[capture_square];
  if (captured != empty) {
    undo->captured = true;
    undo->captured_square = capture_square;
    undo->captured_piece = captured;
    undo->captured_index = board->list_index[capture_square];
    remove_man_keyed(board, capture_square);
    board->halfmove_clock = 0;
    board->last_tactical_to = to;
  }

  if (move_is_promote(move)) {
    undo->promo_pawn_index = board->list_index[from];
    remove_man_keyed(board, from);

    // The new piece goes after the last piece whose code is at least its own
    // (a new queen after the queens, before the rooks), never before the king.
    int promoted = move_promote(move);
    const int* list = board->piece_list[me];
    int index = board->piece_count[me];
    while (promoted > board->squares[list[index - 1]]) index--;
    insert_man(board, to, promoted, index);
    int promoted_kind = piece_kind12[promoted];
    board->pst_opening += pst_of(promoted, to, score_opening);
    board->pst_endgame += pst_of(promoted, to, score_endgame);
    board->key ^= hash_piece_key(promoted, to);
    board->material_key ^= hash_material_term(promoted_kind, board->kind_count[promoted_kind] - 1);
    board->last_tactical_to = to;
    return;
  }

  move_man_keyed(board, from, to);

  if (move_is_castle(move)) {
    int rook_from, rook_to;
    castle_rook_squares(to, &rook_from, &rook_to);
    move_man_keyed(board, rook_from, rook_to);
  }
}

// Every move that is not a plain move without capture. Kept out of line so
// that the plain move, the most common, is taken back without saving the
// registers the list updates need.
[[gnu::noinline]] static void move_undo_special(board_t* board, move_t move,
                                                const undo_record* undo) {
  int me = undo->saved_side;
  int from = move_from(move);
  int to = move_to(move);

  if (move_is_castle(move)) {
    int rook_from, rook_to;
    castle_rook_squares(to, &rook_from, &rook_to);
    move_man(board, rook_to, rook_from);
  }

  if (move_is_promote(move)) {
    remove_man(board, to);
    insert_man(board, from, pawn_of_colour[me], undo->promo_pawn_index);
  } else {
    move_man(board, to, from);
  }

  // The mover is back first, so an en-passant capture gets both pawns back on
  // their own squares.
  if (undo->captured)
    insert_man(board, undo->captured_square, undo->captured_piece, undo->captured_index);

  restore_state(board, undo);
  board->stack_size--;
}

void move_undo(board_t* board, move_t move, const undo_record* undo) {
  if (move_kind(move) != move_normal || undo->captured) {
    move_undo_special(board, move, undo);
    return;
  }
  move_man(board, move_to(move), move_from(move));
  restore_state(board, undo);
  board->stack_size--;
}

void null_move_do(board_t* board, null_undo_record* undo) {
  undo->saved_side = board->side_to_move;
  undo->saved_ep = board->ep_target;
  undo->saved_clock = board->halfmove_clock;
  undo->saved_tactical_to = board->last_tactical_to;
  undo->saved_last_mover = board->last_mover;
  undo->saved_key = board->key;

  if (board->stack_size >= key_stack_size) [[unlikely]]
    board_forget_old_keys(board);
  board->key_stack[board->stack_size++] = board->key;

  board->key ^= hash_turn_key();
  board->side_to_move = colour_opp(board->side_to_move);
  if (board->ep_target != square_none) {
    board->key ^= hash_ep_key(board->ep_target);
    board->ep_target = square_none;
  }
  // A pass is irreversible for the repetition test: nothing before it counts.
  board->halfmove_clock = 0;
  board->last_tactical_to = square_none;
  board->last_mover = empty;
}

void null_move_undo(board_t* board, const null_undo_record* undo) {
  board->side_to_move = undo->saved_side;
  board->ep_target = undo->saved_ep;
  board->halfmove_clock = undo->saved_clock;
  board->last_tactical_to = undo->saved_tactical_to;
  board->last_mover = undo->saved_last_mover;
  board->key = undo->saved_key;
  board->stack_size--;
}
