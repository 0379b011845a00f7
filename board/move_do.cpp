#include "board/move_do.h"

#include <cstddef>
#include <cstring>

#include "board/hash.h"
#include "eval/pst.h"
#include "eval/value.h"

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

// The slots, count and live mask a man of this colour belongs to. A pawn's
// rank bit is toggled on the way, because the caller is taking it off the
// square or putting it there.
struct man_slots {
  int* list;
  int* count;
  unsigned* live;
};
static inline man_slots man_list(board_t* board, int square, int piece, int colour) {
  if (piece_is_pawn(piece)) {
    board->pawn_ranks[colour][square_file(square)] ^= pawn_rank_bit(square, colour);
    return {board->pawn_list[colour], &board->pawn_count[colour], &board->pawn_live[colour]};
  }
  return {board->piece_list[colour], &board->piece_count[colour], &board->piece_live[colour]};
}

// The counts, material and square sets of a man arriving (+1) or leaving (-1).
static inline void count_man(board_t* board, int square, int piece, int sign) {
  board->total_pieces += sign;
  board->kind_count[piece_kind12[piece]] += sign;
  board->material_sum[piece_colour(piece)] += sign * piece_value[piece];
  toggle_man_bb(board, piece, bb_of_square(square));
}

// Takes the man on the square off the board and out of its list: its slot
// goes dead but keeps the square and its place, which is all the undo needs.
static inline void remove_man(board_t* board, int square) {
  int piece = board->squares[square];
  int index = board->list_index[square];
  man_slots slots = man_list(board, square, piece, piece_colour(piece));
  board->squares[square] = empty;
  board->list_index[square] = -1;
  *slots.live &= ~(1u << index);
  (*slots.count)--;
  count_man(board, square, piece, -1);
}

// remove_man plus the piece-square sums and the three keys: a capture, or
// the pawn that promotes. The material key loses the term of the man's
// kind at the count left after the removal. Inlined: since a removal no
// longer closes up a list, the call costs the capture more than its body.
[[gnu::always_inline]] static inline void remove_man_keyed(board_t* board, int square) {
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

// Puts a man taken off by remove_man back on its square and into the slot it
// had: the undo of a capture, or of the pawn's leaving when it promoted.
static inline void restore_man(board_t* board, int square, int piece, int index) {
  man_slots slots = man_list(board, square, piece, piece_colour(piece));
  board->squares[square] = piece;
  slots.list[index] = square;
  board->list_index[square] = static_cast<int8_t>(index);
  *slots.live |= 1u << index;
  (*slots.count)++;
  count_man(board, square, piece, +1);
}

// A promoted piece takes a new slot after the last live piece whose code is
// at least its own (a new queen after the queens, before the rooks, never
// before the king). The slots from there up, live or dead, move up one
// place: a dead slot may come alive again when an earlier capture is taken
// back, so none is reused.
static void insert_promoted(board_t* board, int square, int piece) {
  int colour = piece_colour(piece);
  int* list = board->piece_list[colour];
  unsigned live = board->piece_live[colour];
  int slot = 1;
  for (unsigned rest = live & ~1u; rest != 0; rest &= rest - 1) {
    int index = lowest_index(rest);
    if (board->squares[list[index]] < piece) break;
    slot = index + 1;
  }
  for (int index = board->piece_slots[colour]++; index > slot; index--) {
    list[index] = list[index - 1];
    if ((live >> (index - 1)) & 1) board->list_index[list[index]] = static_cast<int8_t>(index);
  }
  unsigned below = (1u << slot) - 1;
  board->piece_live[colour] = (live & below) | ((live & ~below) << 1) | (1u << slot);
  list[slot] = square;
  board->list_index[square] = static_cast<int8_t>(slot);
  board->piece_count[colour]++;
  board->squares[square] = piece;
  count_man(board, square, piece, +1);
}

// The undo of insert_promoted: the piece and its slot go, and the slots
// above it move back down one place.
static void delete_promoted(board_t* board, int square) {
  int piece = board->squares[square];
  int colour = piece_colour(piece);
  int* list = board->piece_list[colour];
  int slot = board->list_index[square];
  unsigned live = board->piece_live[colour];
  int end = --board->piece_slots[colour];
  for (int index = slot; index < end; index++) {
    list[index] = list[index + 1];
    if ((live >> (index + 1)) & 1) board->list_index[list[index]] = static_cast<int8_t>(index);
  }
  list[end] = square_none;  // as the slots beyond the used ones always are
  unsigned below = (1u << slot) - 1;
  board->piece_live[colour] = (live & below) | ((live >> 1) & ~below);
  board->piece_count[colour]--;
  board->squares[square] = empty;
  board->list_index[square] = -1;
  count_man(board, square, piece, -1);
}

// Moves a man to an empty square; its list entry stays at the same index.
static inline void move_man(board_t* board, int from, int to) {
  int piece = board->squares[from];
  int index = board->list_index[from];
  board->squares[from] = empty;
  board->squares[to] = piece;
  board->list_index[from] = -1;
  board->list_index[to] = static_cast<int8_t>(index);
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

// The rook's move of a castling move: from the square the position was set
// up with to the f-file (h side) or the d-file (a side) of the king's rank.
static inline void castle_rook_squares(const board_t* board, move_t move, int* rook_from,
                                       int* rook_to) {
  int index = move_castle_index(move);
  *rook_from = board->castle_rook[index];
  *rook_to = square_make(castle_rook_file((index & 1) != 0), square_rank(move_to(move)));
}

// Moves a castling king and its rook. Under Chess960 rules either may stand
// on the other's destination, or already on its own, so both leave their
// squares before either arrives. The king is first in its list. Inlined
// into make and unmake, where a call would cost castling more than its
// stores.
[[gnu::always_inline]] static inline void castle_men(board_t* board, int king_from, int king_to,
                                                     int rook_from, int rook_to) {
  int king = board->squares[king_from], rook = board->squares[rook_from];
  int colour = piece_colour(king);
  int rook_index = board->list_index[rook_from];
  board->squares[king_from] = empty;
  board->squares[rook_from] = empty;
  board->list_index[king_from] = -1;
  board->list_index[rook_from] = -1;
  board->squares[king_to] = king;
  board->squares[rook_to] = rook;
  board->list_index[king_to] = 0;
  board->list_index[rook_to] = static_cast<int8_t>(rook_index);
  board->piece_list[colour][0] = king_to;
  board->piece_list[colour][rook_index] = rook_to;
  toggle_man_bb(board, king, bb_of_square(king_from) ^ bb_of_square(king_to));
  toggle_man_bb(board, rook, bb_of_square(rook_from) ^ bb_of_square(rook_to));
}

// castle_men plus the piece-square sums and the position key.
static void castle_men_keyed(board_t* board, move_t move) {
  int king_from = move_from(move), king_to = move_to(move);
  int rook_from, rook_to;
  castle_rook_squares(board, move, &rook_from, &rook_to);
  int king = board->squares[king_from], rook = board->squares[rook_from];
  auto change = [&](int stage) {
    return pst_of(king, king_to, stage) - pst_of(king, king_from, stage) +
           pst_of(rook, rook_to, stage) - pst_of(rook, rook_from, stage);
  };
  board->pst_opening += change(score_opening);
  board->pst_endgame += change(score_endgame);
  board->key ^= hash_piece_key(king, king_from) ^ hash_piece_key(king, king_to) ^
                hash_piece_key(rook, rook_from) ^ hash_piece_key(rook, rook_to);
  castle_men(board, king_from, king_to, rook_from, rook_to);
}

// A capture: the man on the square goes, with its sums and keys, and the
// undo record keeps where it stood in its list. to is the move's destination
// (not the square for en passant).
static inline void take_man(board_t* board, undo_record* undo, int square, int to) {
  undo->captured = true;
  undo->captured_square = square;
  undo->captured_piece = board->squares[square];
  undo->captured_index = board->list_index[square];
  remove_man_keyed(board, square);
  board->halfmove_clock = 0;
  board->last_tactical_to = to;
}

// The men's part of make-move for castling, en passant and promotions.
[[gnu::noinline]] static void move_do_special(board_t* board, move_t move, undo_record* undo) {
  int from = move_from(move);
  int to = move_to(move);

  // Castling takes nothing, though under Chess960 rules its king's
  // destination may hold the rook (or the king itself).
  if (move_is_castle(move)) {
    castle_men_keyed(board, move);
    return;
  }

  // En passant takes the pawn behind the target square.
  if (move_is_en_passant(move)) {
    take_man(board, undo, en_passant_victim(to), to);
    move_man_keyed(board, from, to);
    return;
  }

  // A promotion, maybe capturing first.
  if (board->squares[to] != empty) take_man(board, undo, to, to);
  undo->promo_pawn_index = board->list_index[from];
  remove_man_keyed(board, from);

  int promoted = move_promote(move);
  insert_promoted(board, to, promoted);
  int promoted_kind = piece_kind12[promoted];
  board->pst_opening += pst_of(promoted, to, score_opening);
  board->pst_endgame += pst_of(promoted, to, score_endgame);
  board->key ^= hash_piece_key(promoted, to);
  board->material_key ^= hash_material_term(promoted_kind, board->kind_count[promoted_kind] - 1);
  board->last_tactical_to = to;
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
    int rights = board->castle_rights & board->castle_keep[move_from_64(move)] &
                 board->castle_keep[move_to_64(move)];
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

  // Castling, promotions and en passant are rare: out of line, so that the
  // moves of the normal kind, captures among them, are tested for none of
  // them.
  if (move_kind(move) != move_normal) [[unlikely]] {
    move_do_special(board, move, undo);
    return;
  }
  if (board->squares[to] != empty) take_man(board, undo, to, to);
  move_man_keyed(board, from, to);
}

// The undo of castling, promotions and en passant. Kept out of line so that
// the moves of the normal kind, captures among them, are taken back without
// saving the registers the promoted piece's slot moves need.
[[gnu::noinline]] static void move_undo_special(board_t* board, move_t move,
                                                const undo_record* undo) {
  int me = undo->saved_side;
  int from = move_from(move);
  int to = move_to(move);

  if (move_is_castle(move)) {
    int rook_from, rook_to;
    castle_rook_squares(board, move, &rook_from, &rook_to);
    castle_men(board, to, from, rook_to, rook_from);
  } else if (move_is_promote(move)) {
    delete_promoted(board, to);
    restore_man(board, from, pawn_of_colour[me], undo->promo_pawn_index);
  } else {
    move_man(board, to, from);
  }

  // The mover is back first, so an en-passant capture gets both pawns back on
  // their own squares.
  if (undo->captured)
    restore_man(board, undo->captured_square, undo->captured_piece, undo->captured_index);

  restore_state(board, undo);
  board->stack_size--;
}

// A capture's undo is inline: the captured man only goes back into the slot
// it kept.
void move_undo(board_t* board, move_t move, const undo_record* undo) {
  if (move_kind(move) != move_normal) [[unlikely]] {
    move_undo_special(board, move, undo);
    return;
  }
  move_man(board, move_to(move), move_from(move));
  if (undo->captured)
    restore_man(board, undo->captured_square, undo->captured_piece, undo->captured_index);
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
