#include "board/move_gen.h"

#include <initializer_list>

#include "board/attack.h"
#include "board/bitboard.h"

namespace {

// Rank of a pawn square as seen from its own side.
bool on_second_rank(int square, int colour) { return square_rank_for(square, colour) == rank_2; }
bool on_seventh_rank(int square, int colour) { return square_rank_for(square, colour) == rank_7; }

// Most piece generators below take the squares a move may go to as a set:
// every square not holding one of our men (all moves), the enemy's men
// (captures), the empty squares (quiet moves), maybe narrowed to a pin line.
// Walking the 16x16 array gives the same moves in the same order; the sets
// skip the walks where that pays: for knights and kings always, for sliders
// when only captures are wanted. A slider's walk over empty squares costs
// no more than the set operations when each square visited is a move.

// One move from the origin to every member of the set, lowest square first.
// For a knight or a king that is the order of its step list, whose steps
// grow from the most negative to the most positive.
void add_moves_to_set(list_t* list, int from64, bitboard_t targets) {
  for (; targets != 0; targets = bb_without_lowest(targets))
    list_add(list, move_make_64(from64, bb_lowest(targets)));
}

// A tactical move, with its MVV/LVA score when the generator scores.
template <bool scored>
void add_tactical(list_t* list, move_t move, int score) {
  if (scored) list->values[list->size] = static_cast<int16_t>(score);
  list_add(list, move);
}

// The captures of one man of the given type on every member of the set,
// lowest square first, as add_moves_to_set.
template <bool scored>
void add_captures_to_set(list_t* list, const uint8_t* squares, int from64, int attacker_type,
                         bitboard_t targets) {
  for (; targets != 0; targets = bb_without_lowest(targets)) {
    int to64 = bb_lowest(targets);
    int score =
        scored ? mvv_lva_score(piece_type6[squares[sq64_to_square[to64]]], attacker_type) : 0;
    add_tactical<scored>(list, move_make_64(from64, to64), score);
  }
}

// For each direction in the given order, the squares a slider's walk visits,
// up to and including the first man, that are allowed, nearest first.
template <int count>
void add_slider_moves(list_t* list, int from64, const int (&directions)[count], bitboard_t occupied,
                      bitboard_t allowed) {
  for (int direction : directions) {
    bitboard_t ray = ray_bb[direction][from64];
    if ((ray & allowed) == 0) continue;
    bitboard_t met = ray & occupied;
    if (direction_is_up(direction)) {
      if (met != 0)
        ray &= ~ray_bb[direction][bb_lowest(met)];  // drop the squares beyond the first man
      add_moves_to_set(list, from64, ray & allowed);
    } else {
      if (met != 0) ray &= ~ray_bb[direction][bb_highest(met)];
      // Walking down the board, the nearest square is the highest.
      for (bitboard_t targets = ray & allowed; targets != 0;
           targets ^= bb_of_sq64(bb_highest(targets))) {
        list_add(list, move_make_64(from64, bb_highest(targets)));
      }
    }
  }
}

// Every move of one piece (king included, no pawn) to an allowed square.
void add_piece_moves(list_t* list, int from64, int piece, bitboard_t occupied, bitboard_t allowed) {
  switch (piece_type6[piece]) {
    case type_knight: add_moves_to_set(list, from64, knight_bb[from64] & allowed); break;
    case type_king: add_moves_to_set(list, from64, king_bb[from64] & allowed); break;
    case type_bishop:
      if (bishop_lines_bb[from64] & allowed)
        add_slider_moves(list, from64, bishop_directions, occupied, allowed);
      break;
    case type_rook:
      if (rook_lines_bb[from64] & allowed)
        add_slider_moves(list, from64, rook_directions, occupied, allowed);
      break;
    default:  // queen
      add_slider_moves(list, from64, queen_directions, occupied, allowed);
      break;
  }
}

// A slider's moves by walking the array along each step: the empty squares,
// then the first man if it is an enemy and captures are wanted.
template <bool with_captures>
void add_slider_walk(list_t* list, const uint8_t* squares, int from, int opp_flag) {
  for (const int* step = piece_steps[squares[from]]; *step != 0; step++) {
    int to = from + *step;
    for (; squares[to] == empty; to += *step) list_add(list, move_make(from, to));
    if (with_captures && (squares[to] & opp_flag)) list_add(list, move_make(from, to));
  }
}

// The capture at the end of each direction, in the given direction order:
// the first man on the ray, when it is an enemy. The capture stage runs at
// nearly every node, so it has this leaner form of add_slider_moves.
template <bool scored, int count>
[[gnu::always_inline]] inline void add_ray_captures(list_t* list, const uint8_t* squares,
                                                    int from64, int attacker_type,
                                                    const int (&directions)[count],
                                                    bitboard_t occupied, bitboard_t enemy) {
  for (int direction : directions) {
    if ((ray_bb[direction][from64] & enemy) == 0) continue;  // nothing to take that way
    int to64 = bb_first_on_ray(direction, from64, occupied);
    if (bb_has_sq64(enemy, to64)) {
      int score =
          scored ? mvv_lva_score(piece_type6[squares[sq64_to_square[to64]]], attacker_type) : 0;
      add_tactical<scored>(list, move_make_64(from64, to64), score);
    }
  }
}

// The same captures as add_ray_captures, in its order, from the square set
// of the enemy men the slider reaches (each ray reaches one at most): a lone
// target is the common case and needs no look at the directions; several
// are taken ray by ray in the given direction order. Only the scored stage
// of a build that reads reach from the slider tables takes this form (the
// line forms of the reach cost more than the rays); the unscored stage keeps
// the rays, and is its test oracle
// (MoveGen.ScoredTacticalMovesMatchTheStageAndTheBoard).
template <bool scored, int count>
[[gnu::always_inline]] inline void add_reach_captures(list_t* list, const uint8_t* squares,
                                                      int from64, int attacker_type,
                                                      const int (&directions)[count],
                                                      bitboard_t targets) {
  auto add = [&](int to64) {
    int score =
        scored ? mvv_lva_score(piece_type6[squares[sq64_to_square[to64]]], attacker_type) : 0;
    add_tactical<scored>(list, move_make_64(from64, to64), score);
  };
  if (targets == 0) return;
  if (bb_without_lowest(targets) == 0) {
    add(bb_lowest(targets));
    return;
  }
  for (int direction : directions) {
    bitboard_t on_ray = ray_bb[direction][from64] & targets;
    if (on_ray != 0) add(bb_lowest(on_ray));
  }
}

// The captures of every piece of the side in list order. The list holds the
// king, then the queens, rooks, bishops and knights, as many of each as
// kind_count says, so each group is walked knowing its type. Sliders take
// their captures from the tables' reach when the stage scores and the tables
// are there to read (VESK_SLIDER_TABLES, or gathered), else from the rays.
template <bool scored, bool gathered = false>
[[gnu::always_inline]] inline void add_piece_captures(list_t* list, const board_t* board, int me,
                                                      bitboard_t occupied, bitboard_t enemy) {
  constexpr bool from_tables = scored && (VESK_SLIDER_TABLES || gathered);
  const uint8_t* squares = board->squares;
  const int* slots = board->piece_list[me];
  unsigned live = board->piece_live[me];
  auto next64 = [slots, &live]() {
    int square = slots[lowest_index(live)];
    live &= live - 1;
    return square_to_sq64[square];
  };
  int king64 = next64();
  add_captures_to_set<scored>(list, squares, king64, type_king, king_bb[king64] & enemy);
  for (int n = board->kind_count[kind_make(type_queen, me)]; n > 0; n--) {
    int from64 = next64();
    if (from_tables) {
      bitboard_t reach = bb_bishop_reach_of<gathered>(from64, occupied) |
                         bb_rook_reach_of<gathered>(from64, occupied);
      add_reach_captures<scored>(list, squares, from64, type_queen, queen_directions,
                                 reach & enemy);
    } else if ((bishop_lines_bb[from64] | rook_lines_bb[from64]) & enemy) {
      add_ray_captures<scored>(list, squares, from64, type_queen, queen_directions, occupied,
                               enemy);
    }
  }
  for (int n = board->kind_count[kind_make(type_rook, me)]; n > 0; n--) {
    int from64 = next64();
    if (from_tables) {
      add_reach_captures<scored>(list, squares, from64, type_rook, rook_directions,
                                 bb_rook_reach_of<gathered>(from64, occupied) & enemy);
    } else if (rook_lines_bb[from64] & enemy) {
      add_ray_captures<scored>(list, squares, from64, type_rook, rook_directions, occupied, enemy);
    }
  }
  for (int n = board->kind_count[kind_make(type_bishop, me)]; n > 0; n--) {
    int from64 = next64();
    if (from_tables) {
      add_reach_captures<scored>(list, squares, from64, type_bishop, bishop_directions,
                                 bb_bishop_reach_of<gathered>(from64, occupied) & enemy);
    } else if (bishop_lines_bb[from64] & enemy) {
      add_ray_captures<scored>(list, squares, from64, type_bishop, bishop_directions, occupied,
                               enemy);
    }
  }
  for (int n = board->kind_count[kind_make(type_knight, me)]; n > 0; n--) {
    int from64 = next64();
    add_captures_to_set<scored>(list, squares, from64, type_knight, knight_bb[from64] & enemy);
  }
}

// The pawns of the colour that can capture one of the enemy men or push onto
// the last rank (occupied: every man). One rank is 8 bits: a pawn of the
// a-file has no capture towards lower files, one of the h-file none towards
// higher files.
bitboard_t pawn_tactical_movers(bitboard_t pawns, int colour, bitboard_t enemy,
                                bitboard_t occupied) {
  bitboard_t to_lower_file = pawns & ~file_a_bb, to_higher_file = pawns & ~file_h_bb;
  bitboard_t on_seventh = pawns & seventh_rank_bb[colour];
  if (colour == white) {
    return (to_lower_file & (enemy >> 7)) | (to_higher_file & (enemy >> 9)) |
           (on_seventh & ~(occupied >> 8));
  }
  return (to_lower_file & (enemy << 9)) | (to_higher_file & (enemy << 7)) |
         (on_seventh & ~(occupied << 8));
}

// A pawn's move to to that captures the victim, or with victim empty its
// push onto the last rank: the four promotions there, else the plain capture.
template <bool scored>
void add_pawn_tactical(list_t* list, int from, int to, int victim) {
  int capture_score = scored ? mvv_lva_score(piece_type6[victim], type_pawn) : 0;
  if (!promotion_rank[to]) {
    add_tactical<scored>(list, move_make(from, to), capture_score);
    return;
  }
  const int flags[] = {promote_queen, promote_knight, promote_rook, promote_bishop};
  const int types[] = {type_queen, type_knight, type_rook, type_bishop};
  for (int i = 0; i < 4; i++) {
    int score = !scored ? 0 : victim != empty ? capture_score : promotion_score(types[i]);
    add_tactical<scored>(list, move_make_flags(from, to, flags[i]), score);
  }
}

// add_captures, scoring when asked (gathered: as add_piece_captures).
template <bool scored, bool gathered = false>
[[gnu::always_inline]] inline void add_captures_of(list_t* list, const board_t* board) {
  int me = board->side_to_move;
  int opp_flag = colour_flag(colour_opp(me));
  const uint8_t* squares = board->squares;

  bitboard_t enemy = board->colour_bb[colour_opp(me)];
  bitboard_t occupied = enemy | board->colour_bb[me];
  add_piece_captures<scored, gathered>(list, board, me, occupied, enemy);

  // The pawns with a capture or a push onto the last rank, found on the sets:
  // most positions have none, many one, whose moves need no walk of the list.
  bitboard_t pawns = board_men(board, type_pawn, me);
  bitboard_t movers = pawn_tactical_movers(pawns, me, enemy, occupied);
  if (movers == 0) return;
  int forward = pawn_step[me];
  auto add_pawn = [&](int from) {
    int to = from + forward;
    if (squares[to - 1] & opp_flag) add_pawn_tactical<scored>(list, from, to - 1, squares[to - 1]);
    if (squares[to + 1] & opp_flag) add_pawn_tactical<scored>(list, from, to + 1, squares[to + 1]);
    if (on_seventh_rank(from, me) && squares[to] == empty)
      add_pawn_tactical<scored>(list, from, to, empty);
  };
  if (bb_without_lowest(movers) == 0) {
    add_pawn(sq64_to_square[bb_lowest(movers)]);
    return;
  }
  // Several: in the order of the pawn list.
  for (unsigned live = board->pawn_live[me]; live != 0; live &= live - 1) {
    int from = board->pawn_list[me][lowest_index(live)];
    if (bb_has_sq64(movers, square_to_sq64[from])) add_pawn(from);
  }
}

// The line a man pinned against the king may still move on: from the king
// through the man to the board edge (the pinner included).
bitboard_t pin_line(int king, int square) {
  int king64 = square_to_sq64[king];
  return ray_bb[direction_to(king64, square_to_sq64[square])][king64];
}

// All moves of add_moves, or with legal = true exactly those of them that
// pseudo_is_legal accepts (the side to move not in check, pinned holding the
// pinned men): a king step only to an unattacked square, a pinned man only
// along its pin line.
template <bool legal>
void add_moves_of(list_t* list, const board_t* board, bitboard_t pinned) {
  int me = board->side_to_move;
  int opp = colour_opp(me);
  int opp_flag = colour_flag(opp);
  const uint8_t* squares = board->squares;
  bitboard_t own = board->colour_bb[me];
  bitboard_t occupied = own | board->colour_bb[opp];
  int king = king_square(board, me);

  for (unsigned live = board->piece_live[me]; live != 0; live &= live - 1) {
    int from = board->piece_list[me][lowest_index(live)];
    int from64 = square_to_sq64[from];
    bitboard_t allowed = ~own;
    if (legal && from == king) {
      for (bitboard_t targets = king_bb[from64] & allowed; targets != 0;
           targets = bb_without_lowest(targets)) {
        int to64 = bb_lowest(targets);
        if (!is_attacked(board, sq64_to_square[to64], opp))
          list_add(list, move_make_64(from64, to64));
      }
      continue;
    }
    if (legal && bb_has_sq64(pinned, from64)) {
      allowed &= pin_line(king, from);
    } else if (piece_is_slider(squares[from])) {
      add_slider_walk<true>(list, squares, from, opp_flag);
      continue;
    }
    add_piece_moves(list, from64, squares[from], occupied, allowed);
  }

  int forward = pawn_step[me];
  for (unsigned live = board->pawn_live[me]; live != 0; live &= live - 1) {
    int from = board->pawn_list[me][lowest_index(live)];
    int to = from + forward;
    bitboard_t allowed = ~bitboard_t{0};
    if (legal && bb_has_sq64(pinned, square_to_sq64[from])) allowed = pin_line(king, from);
    auto may_go = [&](int target) {
      return !legal || bb_has_sq64(allowed, square_to_sq64[target]);
    };
    if ((squares[to - 1] & opp_flag) && may_go(to - 1)) add_pawn_move(list, from, to - 1);
    if ((squares[to + 1] & opp_flag) && may_go(to + 1)) add_pawn_move(list, from, to + 1);
    if (squares[to] == empty && may_go(to)) {
      add_pawn_move(list, from, to);
      if (on_second_rank(from, me) && squares[to + forward] == empty) {
        list_add(list, move_make(from, to + forward));
      }
    }
  }
}

}  // namespace

void add_moves(list_t* list, const board_t* board) { add_moves_of<false>(list, board, 0); }

void add_legal_moves(list_t* list, const board_t* board, bitboard_t pinned) {
  add_moves_of<true>(list, board, pinned);
}

void add_captures(list_t* list, const board_t* board) { add_captures_of<false>(list, board); }

void add_quiet_moves(list_t* list, const board_t* board) {
  int me = board->side_to_move;
  const uint8_t* squares = board->squares;

  bitboard_t occupied = board_occupied(board);
  for (unsigned live = board->piece_live[me]; live != 0; live &= live - 1) {
    int from = board->piece_list[me][lowest_index(live)];
    if (piece_is_slider(squares[from])) {
      add_slider_walk<false>(list, squares, from, 0);
    } else {
      add_piece_moves(list, square_to_sq64[from], squares[from], occupied, ~occupied);
    }
  }

  int forward = pawn_step[me];
  for (unsigned live = board->pawn_live[me]; live != 0; live &= live - 1) {
    int from = board->pawn_list[me][lowest_index(live)];
    if (on_seventh_rank(from, me)) continue;  // its pushes are promotions
    int to = from + forward;
    if (squares[to] != empty) continue;
    list_add(list, move_make(from, to));
    if (on_second_rank(from, me) && squares[to + forward] == empty) {
      list_add(list, move_make(from, to + forward));
    }
  }
}

void add_ep_captures(list_t* list, const board_t* board, int target) {
  int me = board->side_to_move;
  int pawn = pawn_of_colour[me];
  int behind = target - pawn_step[me];
  if (board->squares[behind + 1] == pawn)
    list_add(list, move_make_flags(behind + 1, target, move_en_passant));
  if (board->squares[behind - 1] == pawn)
    list_add(list, move_make_flags(behind - 1, target, move_en_passant));
}

namespace {

// Castling by Chess960 rules, for any first squares of king and rook (the
// standard ones included): the squares of castle_empty empty, and none of
// castle_king_path attacked once the rook has left its square (an enemy
// rook or queen behind it on the rank would give check). Every move made
// here is legal: a rook next to the king's destination on the far side
// hides it from the legality test of king moves, which looks with the rook
// still in place. Out of line, so that the standard generator below saves
// no registers for it, and cold, so that the compiler places it away from
// the hot generators: in between them it moved their code enough to make a
// perft of the start position 9 % slower.
[[gnu::noinline, gnu::cold]] void add_castle_moves_960(list_t* list, const board_t* board) {
  int me = board->side_to_move;
  int opp = colour_opp(me);
  int king = king_square(board, me);
  bitboard_t occupied = board_occupied(board);
  for (bool a_side : {false, true}) {
    int index = castle_index(me, a_side);
    if ((board->castle_rights & (1 << index)) == 0 || (occupied & board->castle_empty[index]) != 0)
      continue;
    bitboard_t lifted = occupied & ~bb_of_square(board->castle_rook[index]);
    bool attacked = false;
    for (bitboard_t path = board->castle_king_path[index]; path != 0 && !attacked;
         path = bb_without_lowest(path)) {
      attacked = is_attacked_through(board, bb_lowest(path), opp, lifted);
    }
    if (!attacked) {
      int king_to = square_make(castle_king_file(a_side), square_rank(king));
      list_add(list, move_make_flags(king, king_to, move_castle));
    }
  }
}

}  // namespace

void add_castle_moves(list_t* list, const board_t* board) {
  if (board->chess960) [[unlikely]] {
    add_castle_moves_960(list, board);
    return;
  }
  // The standard rules: a held right implies king and rook on their first
  // squares (make-move clears it otherwise); the king's square is not
  // tested (callers are not in check) and its destination is left to the
  // legality test of king moves. add_castle_moves_960 gives the same moves
  // on these squares, less those whose destination is attacked.
  const uint8_t* squares = board->squares;
  int rights = board->castle_rights;
  if (board->side_to_move == white) {
    if ((rights & castle_white_king) && squares[f1] == empty && squares[g1] == empty &&
        !is_attacked(board, f1, black)) {
      list_add(list, move_make_flags(e1, g1, move_castle));
    }
    if ((rights & castle_white_queen) && squares[d1] == empty && squares[c1] == empty &&
        squares[b1] == empty && !is_attacked(board, d1, black)) {
      list_add(list, move_make_flags(e1, c1, move_castle));
    }
  } else {
    if ((rights & castle_black_king) && squares[f8] == empty && squares[g8] == empty &&
        !is_attacked(board, f8, white)) {
      list_add(list, move_make_flags(e8, g8, move_castle));
    }
    if ((rights & castle_black_queen) && squares[d8] == empty && squares[c8] == empty &&
        squares[b8] == empty && !is_attacked(board, d8, white)) {
      list_add(list, move_make_flags(e8, c8, move_castle));
    }
  }
}

void gen_moves(list_t* list, const board_t* board) {
  list->size = 0;
  add_moves(list, board);
  if (board->ep_target != 0) add_ep_captures(list, board, board->ep_target);
  add_castle_moves(list, board);
}

void gen_tactical(list_t* list, const board_t* board) {
  add_captures(list, board);
  if (board->ep_target != 0) add_ep_captures(list, board, board->ep_target);
}

#if !VESK_SLIDER_TABLES
namespace {

// The portable build's scored captures from the slider tables, compiled for
// VESK_GATHER_TARGET apart (each reach one gather and one load instead of the rays' walks).
[[gnu::target(VESK_GATHER_TARGET), gnu::noinline]] void add_captures_gathered(
    list_t* list, const board_t* board) {
  add_captures_of<true, true>(list, board);
}

}  // namespace
#endif

void gen_tactical_scored(list_t* list, const board_t* board) {
#if VESK_SLIDER_TABLES
  add_captures_of<true>(list, board);
#else
  if (slider_tables_built) {
    add_captures_gathered(list, board);
  } else {
    add_captures_of<true>(list, board);
  }
#endif
  if (board->ep_target != 0) {
    int first = list->size;
    add_ep_captures(list, board, board->ep_target);
    for (int i = first; i < list->size; i++)
      list->values[i] = static_cast<int16_t>(mvv_lva_score(type_pawn, type_pawn));
  }
}

void gen_quiet(list_t* list, const board_t* board) {
  add_quiet_moves(list, board);
  add_castle_moves(list, board);
}
