#include "board/move_check.h"

#include <initializer_list>

#include "board/attack.h"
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

// Our men standing alone between one of our sliders and the enemy king:
// whatever they do off that line uncovers a check.
constexpr int max_candidates = 8;

int find_discovered_candidates(const board_t* board, int me, int enemy_king, int* candidates) {
  int count = 0;
  for (const int* p = board->piece_list[me] + 1; *p != 0; p++) {
    int from = *p;
    int piece = board->squares[from];
    if (!piece_is_slider(piece) || (attackers_of_delta(from, enemy_king) & piece) == 0) continue;
    int step = line_step(from, enemy_king);
    int sq = from + step;
    while (board->squares[sq] == empty) sq += step;
    if (!piece_is_colour(board->squares[sq], me)) continue;
    // Each line to the king holds at most one such man, so eight is the most.
    if (walk_reaches(board, sq, step, enemy_king) && count < max_candidates) candidates[count++] = sq;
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
  const int* squares = board->squares;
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
      for (int to = from + steps[i]; squares[to] == empty; to += steps[i]) list_add(list, move_make(from, to));
    }
    return;
  }

  for (int i = 0; steps[i] != 0; i++) {
    int to = from + steps[i];
    if (squares[to] == empty && line_step(to, enemy_king) != line) list_add(list, move_make(from, to));
  }
}

void add_direct_checks(list_t* list, const board_t* board, int from, int enemy_king) {
  const int* squares = board->squares;
  int piece = squares[from];
  const int* steps = piece_steps[piece];

  if (piece_is_slider(piece)) {
    for (int i = 0; steps[i] != 0; i++) {
      for (int to = from + steps[i]; squares[to] == empty; to += steps[i]) {
        if ((attackers_of_delta(to, enemy_king) & piece) != 0 &&
            walk_reaches(board, to, any_step(to, enemy_king), enemy_king)) {
          list_add(list, move_make(from, to));
        }
      }
    }
    return;
  }

  for (int i = 0; steps[i] != 0; i++) {
    int to = from + steps[i];
    if (squares[to] == empty && (attackers_of_delta(to, enemy_king) & knight_flag) != 0) {
      list_add(list, move_make(from, to));
    }
  }
}

void add_pawn_push_checks(list_t* list, const board_t* board, int me, int enemy_king) {
  const int* squares = board->squares;
  int pawn = pawn_of_colour[me];
  int forward = pawn_step[me];
  for (int side : {+1, -1}) {
    int to = enemy_king - forward + side;
    if (squares[to] != empty) continue;
    int single = to - forward;
    if (squares[single] == pawn) list_add(list, move_make(single, to));
    int twice = single - forward;
    if (squares[single] == empty && squares[twice] == pawn && square_rank_for(twice, me) == rank_2) {
      list_add(list, move_make(twice, to));
    }
  }
}

}  // namespace

bool move_is_check(move_t move, board_t* board) {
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

void add_check(list_t* list, move_t move, board_t* board) {
  if (gives_check_after(board, move)) list_add(list, move);
}

void add_quiet_checks(list_t* list, board_t* board) {
  int me = board->side_to_move;
  int enemy_king = king_square(board, colour_opp(me));

  int candidates[max_candidates];
  int count = find_discovered_candidates(board, me, enemy_king, candidates);
  for (int i = 0; i < count; i++) add_discovered_checks(list, board, me, enemy_king, candidates[i]);

  for (const int* p = board->piece_list[me] + 1; *p != 0; p++) {
    if (!is_candidate(candidates, count, *p)) add_direct_checks(list, board, *p, enemy_king);
  }

  add_pawn_push_checks(list, board, me, enemy_king);

  list_t castles;
  castles.size = 0;
  add_castle_moves(&castles, board);
  for (int i = 0; i < castles.size; i++) add_check(list, castles.moves[i], board);
}
