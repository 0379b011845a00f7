#include "board/move_evasion.h"

#include <initializer_list>

#include "board/move_gen.h"

namespace {

bool on_fourth_rank(int square, int colour) { return square_rank_for(square, colour) == rank_4; }

// Capturing the checking pawn en passant empties its square. A position set
// up by FEN may hide an enemy bishop or queen right behind it on the king's
// diagonal (play cannot produce that, the slider would have given check
// before the double step); the capture would then uncover a check.
bool uncovers_through(const board_t* board, int king, int captured, int opp) {
  int step = line_step(king, captured);
  int sq = captured + step;
  while (board->squares[sq] == empty) sq += step;
  int piece = board->squares[sq];
  return piece_is_colour(piece, opp) && (slider_of_step(step) & piece) != 0;
}

// Does an enemy slider stand on the far side of the king, on the line of a
// king step? Then the step's square stays attacked once the king is there.
bool slider_behind(const board_t* board, int king, int step, int opp) {
  int sq = king - step;
  while (board->squares[sq] == empty) sq -= step;
  int piece = board->squares[sq];
  return piece_is_colour(piece, opp) && (slider_of_step(step) & piece) != 0;
}

}  // namespace

bool add_evasions(list_t* list, const board_t* board, const attack_info* attack, bool legal, bool stop) {
  int me = board->side_to_move;
  int opp = colour_opp(me);
  int opp_flag = colour_flag(opp);
  const int* squares = board->squares;
  int king = king_square(board, me);

  list->size = 0;

  // King steps. The square right behind the king on a checking slider's line
  // still looks safe while the king stands in the way; it never is. The
  // record holds two checkers; a hand-made position with a third one needs
  // the line behind the king looked at directly.
  bool unrecorded_checkers = legal && attack->size == 2;
  for (int i = 0; king_steps[i] != 0; i++) {
    int step = king_steps[i];
    if (step == -attack->steps[0] || step == -attack->steps[1]) continue;
    int to = king + step;
    if (squares[to] != empty && !(squares[to] & opp_flag)) continue;
    if (legal && is_attacked(board, to, opp)) continue;
    if (unrecorded_checkers && slider_behind(board, king, step, opp)) continue;
    if (stop) return true;
    list_add(list, move_make(king, to));
  }

  if (attack->size == 2) return false;

  int checker = attack->squares[0];
  int pawn = pawn_of_colour[me];
  int forward = pawn_step[me];

  // Pawn captures of the checker, the pawn on the higher file first.
  int behind = checker - forward;
  for (int from : {behind + 1, behind - 1}) {
    if (squares[from] != pawn || (legal && is_pinned(board, from, me))) continue;
    if (stop) return true;
    add_pawn_move(list, from, checker);
  }

  // En passant, when the checker is the pawn that has just advanced two squares.
  int target = board->ep_target;
  if (target != 0 && checker == (target ^ 16) && !(legal && uncovers_through(board, king, checker, opp))) {
    int ep_behind = target - forward;
    for (int from : {ep_behind + 1, ep_behind - 1}) {
      if (squares[from] != pawn || (legal && is_pinned(board, from, me))) continue;
      if (stop) return true;
      list_add(list, move_make_flags(from, target, move_en_passant));
    }
  }

  // Piece captures of the checker.
  for (const int* p = board->piece_list[me] + 1; *p != 0; p++) {
    int from = *p;
    if (!piece_attacks(board, squares[from], from, checker)) continue;
    if (legal && is_pinned(board, from, me)) continue;
    if (stop) return true;
    list_add(list, move_make(from, checker));
  }

  // Interpositions on the squares between the king and a checking slider.
  int step = attack->steps[0];
  if (step == 0) return false;
  for (int to = king + step; to != checker; to += step) {
    int from = to - forward;
    if (squares[from] == pawn) {
      if (!(legal && is_pinned(board, from, me))) {
        if (stop) return true;
        add_pawn_move(list, from, to);
      }
    } else if (squares[from] == empty && on_fourth_rank(to, me) && squares[from - forward] == pawn &&
               !(legal && is_pinned(board, from - forward, me))) {
      if (stop) return true;
      list_add(list, move_make(from - forward, to));
    }

    for (const int* p = board->piece_list[me] + 1; *p != 0; p++) {
      int piece_from = *p;
      if (!piece_attacks(board, squares[piece_from], piece_from, to)) continue;
      if (legal && is_pinned(board, piece_from, me)) continue;
      if (stop) return true;
      list_add(list, move_make(piece_from, to));
    }
  }
  return false;
}

void gen_evasions(list_t* list, const board_t* board, const attack_info* attack) {
  add_evasions(list, board, attack, false, false);
}

void gen_legal_evasions(list_t* list, const board_t* board, const attack_info* attack) {
  add_evasions(list, board, attack, true, false);
}

bool board_is_mate(const board_t* board) {
  attack_info attack;
  attack_set(&attack, board);
  if (attack.size == 0) return false;
  list_t list;
  return !add_evasions(&list, board, &attack, true, true);
}
