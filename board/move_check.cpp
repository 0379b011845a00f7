#include "board/move_check.h"

#include <initializer_list>

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/move_do.h"
#include "board/move_gen.h"

namespace {

// Walks from from by step over empty squares; true when it reaches target.
bool walk_reaches(const board_t* board, int from, int step, int target) {
  int sq = from + step;
  while (sq != target && board->squares[sq] == empty) sq += step;
  return sq == target;
}

bool gives_check_after(board_t* board, move_t move) {
  int me = board->side_to_move;
  undo_record undo;
  move_do(board, move, &undo);
  bool check = is_attacked(board, king_square(board, colour_opp(me)), me);
  move_undo(board, move, &undo);
  return check;
}

// gives_check_after for castling by the standard rules, on the square sets:
// king and rook on their new squares (which no other man's move shares),
// is the enemy king attacked by any of our men? Castling moves only those
// two, so the other men's attacks are as they stand.
bool standard_castle_is_check(move_t move, const board_t* board) {
  int me = board->side_to_move;
  int to = move_to(move);
  bool a_side = square_file(to) == file_c;
  int rank = square_rank(to);
  int king_to64 = move_to_64(move);
  bitboard_t rook_move = bb_of_square(square_make(a_side ? file_a : file_h, rank)) |
                         bb_of_square(square_make(castle_rook_file(a_side), rank));
  bitboard_t occupied =
      board_occupied(board) ^ bb_of_sq64(move_from_64(move)) ^ bb_of_sq64(king_to64) ^ rook_move;
  int king64 = square_to_sq64[king_square(board, colour_opp(me))];
  bitboard_t queens = board_men(board, type_queen, me);
  bitboard_t rooks = board_men(board, type_rook, me) ^ rook_move;
  bitboard_t attackers =
      (bb_rook_reach(king64, occupied) & (rooks | queens)) |
      (bb_bishop_reach(king64, occupied) & (board_men(board, type_bishop, me) | queens)) |
      (knight_bb[king64] & board_men(board, type_knight, me)) |
      (king_bb[king64] & bb_of_sq64(king_to64)) |
      (bb_pawn_attacks(bb_of_sq64(king64), colour_opp(me)) & board_men(board, type_pawn, me));
  return attackers != 0;
}

// Our men standing alone between one of our sliders and the enemy king:
// whatever they do off that line uncovers a check. They are found in the
// piece-list order of the sliders behind them.
constexpr int max_candidates = 8;

int find_discovered_candidates(const board_t* board, int me, int enemy_king, int* candidates) {
  int king64 = square_to_sq64[enemy_king];
  bitboard_t queens = board_men(board, type_queen, me);
  bitboard_t aimed = (bishop_lines_bb[king64] & (board_men(board, type_bishop, me) | queens)) |
                     (rook_lines_bb[king64] & (board_men(board, type_rook, me) | queens));
  bitboard_t occupied = board_occupied(board);
  int count = 0;
  for (unsigned indexes = piece_list_indexes(board, aimed); indexes != 0; indexes &= indexes - 1) {
    int from = board->piece_list[me][lowest_index(indexes)];
    int from64 = square_to_sq64[from];
    int direction = direction_to(from64, king64);
    int first64 = bb_first_on_ray(direction, from64, occupied);
    if (!bb_has_sq64(board->colour_bb[me], first64)) continue;
    // Each line to the king holds at most one such man, so eight is the most.
    if (bb_first_on_ray(direction, first64, occupied) == king64 && count < max_candidates) {
      candidates[count++] = sq64_to_square[first64];
    }
  }
  return count;
}

bool is_candidate(const int* candidates, int count, int square) {
  for (int i = 0; i < count; i++) {
    if (candidates[i] == square) return true;
  }
  return false;
}

void add_discovered_checks(list_t* list, const board_t* board, int me, int enemy_king, int from) {
  const uint8_t* squares = board->squares;
  int piece = squares[from];
  int line = line_step(from, enemy_king);

  if (piece_is_pawn(piece)) {
    if (square_rank_for(from, me) == rank_7) return;  // its pushes are promotions
    int forward = pawn_step[me];
    int to = from + forward;
    if (squares[to] != empty || line_step(to, enemy_king) == line) return;
    list_add(list, move_make(from, to));
    if (square_rank_for(from, me) == rank_2 && squares[to + forward] == empty) {
      list_add(list, move_make(from, to + forward));
    }
    return;
  }

  const int* steps = piece_steps[piece];
  if (piece_is_slider(piece)) {
    // A slider moving along the line it blocks would be checking already.
    for (int i = 0; steps[i] != 0; i++) {
      for (int to = from + steps[i]; squares[to] == empty; to += steps[i])
        list_add(list, move_make(from, to));
    }
    return;
  }

  for (int i = 0; steps[i] != 0; i++) {
    int to = from + steps[i];
    if (squares[to] == empty && line_step(to, enemy_king) != line)
      list_add(list, move_make(from, to));
  }
}

// The squares from which a bishop (diagonal = true) or a rook would attack
// the king along a clear line: every square on the king's lines up to and
// including the first man.
bitboard_t checking_squares(int king64, bitboard_t occupied, bool diagonal) {
  static constexpr int diagonals[] = {0, 2, 5, 7}, straights[] = {1, 3, 4, 6};
  bitboard_t squares = 0;
  for (int direction : diagonal ? diagonals : straights) {
    bitboard_t ray = ray_bb[direction][king64];
    int first64 = bb_first_on_ray(direction, king64, occupied);
    if (first64 >= 0) ray &= ~ray_bb[direction][first64];
    squares |= ray;
  }
  return squares;
}

// Non-capturing moves of one piece to an empty square from which it attacks
// the king: a knight's targets in step order, a slider's squares along each
// step in walking order. checks[type] holds those squares for each type.
void add_direct_checks(list_t* list, const board_t* board, int from, const bitboard_t* checks) {
  int piece = board->squares[from];
  int from64 = square_to_sq64[from];
  bitboard_t empty_squares = ~board_occupied(board);
  bitboard_t targets = checks[piece_type6[piece]] & empty_squares;
  if (!piece_is_slider(piece)) {
    if (piece_is_knight(piece)) {
      for (targets &= knight_bb[from64]; targets != 0; targets = bb_without_lowest(targets)) {
        list_add(list, move_make_64(from64, bb_lowest(targets)));
      }
    }
    return;
  }
  // Most sliders have no checking square on any of their lines.
  bitboard_t lines = (piece_is_bishop_like(piece) ? bishop_lines_bb[from64] : 0) |
                     (piece_is_rook_like(piece) ? rook_lines_bb[from64] : 0);
  if ((lines & targets) == 0) return;
  for (const int* step = piece_steps[piece]; *step != 0; step++) {
    int direction = step_direction[*step + step_direction_offset];
    bitboard_t ray = ray_bb[direction][from64];
    if ((ray & targets) == 0) continue;
    int first64 = bb_first_on_ray(direction, from64, ~empty_squares);
    if (first64 >= 0) ray &= ~ray_bb[direction][first64];
    // The squares walked over, nearest first: lowest up the board, highest down.
    for (bitboard_t on_ray = ray & targets; on_ray != 0;) {
      int to64 = direction_is_up(direction) ? bb_lowest(on_ray) : bb_highest(on_ray);
      list_add(list, move_make_64(from64, to64));
      on_ray &= ~bb_of_sq64(to64);
    }
  }
}

void add_pawn_push_checks(list_t* list, const board_t* board, int me, int enemy_king) {
  const uint8_t* squares = board->squares;
  int pawn = pawn_of_colour[me];
  int forward = pawn_step[me];
  for (int side : {+1, -1}) {
    int to = enemy_king - forward + side;
    if (squares[to] != empty) continue;
    int single = to - forward;
    if (squares[single] == pawn) list_add(list, move_make(single, to));
    int twice = single - forward;
    if (squares[single] == empty && squares[twice] == pawn &&
        square_rank_for(twice, me) == rank_2) {
      list_add(list, move_make(twice, to));
    }
  }
}

}  // namespace

bool move_is_check_on_lines(move_t move, board_t* board) {
  if (move_is_castle(move) && !board->chess960) return standard_castle_is_check(move, board);
  if (move_kind(move) != move_normal) return gives_check_after(board, move);

  int me = board->side_to_move;
  int enemy_king = king_square(board, colour_opp(me));
  int from = move_from(move);
  int to = move_to(move);
  int piece = board->squares[from];

  // Direct check; the origin still counts as occupied, which only matters in
  // positions where the piece would already be giving check.
  if ((attackers_of_delta(to, enemy_king) & piece) != 0 &&
      walk_reaches(board, to, any_step(to, enemy_king), enemy_king)) {
    return true;
  }

  // Discovered check: the move leaves a line between one of our sliders and the king.
  int step = line_step(from, enemy_king);
  if (step == 0 || line_step(to, enemy_king) == step) return false;
  if (!walk_reaches(board, from, step, enemy_king)) return false;
  int sq = from - step;
  while (board->squares[sq] == empty) sq -= step;
  int behind = board->squares[sq];
  return piece_is_colour(behind, me) && (slider_of_step(step) & behind) != 0;
}

void check_squares_set(check_squares* checks, const board_t* board) {
  int me = board->side_to_move;
  int king64 = square_to_sq64[king_square(board, colour_opp(me))];
  bitboard_t occupied = board_occupied(board);
  checks->king64 = king64;
  // A pawn of ours attacks the king from where a pawn of the king's colour
  // on the king's square would attack.
  checks->direct[type_pawn] = bb_pawn_attacks(bb_of_sq64(king64), colour_opp(me));
  checks->direct[type_knight] = knight_bb[king64];
  checks->direct[type_bishop] = bb_bishop_reach(king64, occupied);
  checks->direct[type_rook] = bb_rook_reach(king64, occupied);
  checks->direct[type_queen] = checks->direct[type_bishop] | checks->direct[type_rook];
  // A king next to the other is never legal, but move_is_check calls it a
  // check, and so does the record.
  checks->direct[type_king] = king_bb[king64];
  // The same men as find_discovered_candidates, as a square set.
  checks->blockers = line_blockers(board, king64, me, me);
}

void add_check(list_t* list, move_t move, board_t* board) {
  if (gives_check_after(board, move)) list_add(list, move);
}

void add_quiet_checks(list_t* list, board_t* board) {
  int me = board->side_to_move;
  int enemy_king = king_square(board, colour_opp(me));

  int candidates[max_candidates];
  int count = find_discovered_candidates(board, me, enemy_king, candidates);
  for (int i = 0; i < count; i++) add_discovered_checks(list, board, me, enemy_king, candidates[i]);

  // The checking squares of each piece type around the enemy king, once.
  int king64 = square_to_sq64[enemy_king];
  bitboard_t occupied = board_occupied(board);
  bitboard_t checks[type_king + 1] = {};
  checks[type_knight] = knight_bb[king64];
  checks[type_bishop] = checking_squares(king64, occupied, true);
  checks[type_rook] = checking_squares(king64, occupied, false);
  checks[type_queen] = checks[type_bishop] | checks[type_rook];
  for (unsigned live = board->piece_live[me] & ~1u; live != 0; live &= live - 1) {
    int from = board->piece_list[me][lowest_index(live)];
    if (!is_candidate(candidates, count, from)) add_direct_checks(list, board, from, checks);
  }

  add_pawn_push_checks(list, board, me, enemy_king);

  list_t castles;
  castles.size = 0;
  add_castle_moves(&castles, board);
  for (int i = 0; i < castles.size; i++) {
    if (move_is_check(castles.moves[i], board)) list_add(list, castles.moves[i]);
  }
}
