#include "board/move_evasion.h"

#include <initializer_list>

#include "board/bitboard.h"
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

bool add_evasions(list_t* list, const board_t* board, const attack_info* attack, bool legal,
                  bool stop) {
  int me = board->side_to_move;
  int opp = colour_opp(me);
  const uint8_t* squares = board->squares;
  int king = king_square(board, me);

  list->size = 0;

  // King steps. The square right behind the king on a checking slider's line
  // still looks safe while the king stands in the way; it never is. The
  // record holds two checkers; a hand-made position with a third one needs
  // the line behind the king looked at directly.
  // The king's targets as a set, lowest first: the order of king_steps,
  // whose steps grow from -17 to 17.
  bool unrecorded_checkers = legal && attack->size == 2;
  int king64 = square_to_sq64[king];
  bitboard_t targets = king_bb[king64] & ~board->colour_bb[me];
  for (int i = 0; i < attack->size; i++) {
    int behind = king - attack->steps[i];
    if (attack->steps[i] != 0 && square_is_ok(behind)) targets &= ~bb_of_square(behind);
  }
  for (; targets != 0; targets = bb_without_lowest(targets)) {
    int to64 = bb_lowest(targets);
    int to = sq64_to_square[to64];
    if (legal && is_attacked(board, to, opp)) continue;
    if (unrecorded_checkers && slider_behind(board, king, to - king, opp)) continue;
    if (stop) return true;
    list_add(list, move_make_64(king64, to64));
  }

  if (attack->size == 2) return false;

  int checker = attack->squares[0];
  int pawn = pawn_of_colour[me];
  int forward = pawn_step[me];
  // The pinned men, found once; none count as pinned for pseudo-legal evasions.
  bitboard_t pinned = legal ? pinned_men(board, me) : 0;
  auto free_to_move = [pinned](int from) { return !bb_has_sq64(pinned, square_to_sq64[from]); };
  bitboard_t own_king = board_men(board, type_king, me);

  // Pawn captures of the checker, the pawn on the higher file first.
  int behind = checker - forward;
  for (int from : {behind + 1, behind - 1}) {
    if (squares[from] != pawn || !free_to_move(from)) continue;
    if (stop) return true;
    add_pawn_move(list, from, checker);
  }

  // En passant, when the checker is the pawn that has just advanced two squares.
  int target = board->ep_target;
  if (target != 0 && checker == en_passant_victim(target) &&
      !(legal && uncovers_through(board, king, checker, opp))) {
    int ep_behind = target - forward;
    for (int from : {ep_behind + 1, ep_behind - 1}) {
      if (squares[from] != pawn || !free_to_move(from)) continue;
      if (stop) return true;
      list_add(list, move_make_flags(from, target, move_en_passant));
    }
  }

  // Piece captures of the checker, in piece-list order.
  bitboard_t capturers = piece_attackers(board, checker, me) & ~own_king & ~pinned;
  for (unsigned indexes = piece_list_indexes(board, capturers); indexes != 0;
       indexes &= indexes - 1) {
    if (stop) return true;
    list_add(list, move_make(board->piece_list[me][lowest_index(indexes)], checker));
  }

  // Interpositions on the squares between the king and a checking slider.
  int step = attack->steps[0];
  if (step == 0) return false;
  for (int to = king + step; to != checker; to += step) {
    int from = to - forward;
    if (squares[from] == pawn) {
      if (free_to_move(from)) {
        if (stop) return true;
        add_pawn_move(list, from, to);
      }
    } else if (squares[from] == empty && on_fourth_rank(to, me) &&
               squares[from - forward] == pawn && free_to_move(from - forward)) {
      if (stop) return true;
      list_add(list, move_make(from - forward, to));
    }

    // The square is empty, so a piece that attacks it can move there.
    bitboard_t blockers = piece_attackers(board, to, me) & ~own_king & ~pinned;
    for (unsigned indexes = piece_list_indexes(board, blockers); indexes != 0;
         indexes &= indexes - 1) {
      if (stop) return true;
      list_add(list, move_make(board->piece_list[me][lowest_index(indexes)], to));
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
