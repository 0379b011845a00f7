#include "knowledge/egbb/egbb_root.h"

#include "knowledge/egbb/egbb_score.h"

namespace {

constexpr int white_side = 0;
constexpr int rank_length = 8;
constexpr int last_rank = 7;
// A halfmove clock beyond this is far past any fifty-move count and is
// refused rather than carried into the readers' arithmetic.
constexpr int halfmove_clock_limit = 1 << 16;
// Plies of the fifty-move count.
constexpr int fifty_move_plies = 100;
// Mate distances rank within bands this wide (5-man mates take well under
// 300 plies).
constexpr int mate_rank_band = 1000;

int file_of(int square) { return square % rank_length; }
int rank_of(int square) { return square / rank_length; }
bool on_board(int square) { return square >= 0 && square < egbb_square_count; }

// The index of the man on square, or -1.
int man_on(const egbb_position& position, int square) {
  for (int i = 0; i < position.men; i++) {
    if (position.squares[i] == square) return i;
  }
  return -1;
}

bool is_pawn_of(const egbb_position& position, int man, int colour) {
  return man >= 0 && egbb_code_kind(position.codes[man]) == egbb_pawn &&
         egbb_code_colour(position.codes[man]) == colour;
}

// The rank a side's pawns promote on, and the one its pawns land on after a
// double step, from the side's own first rank.
int promotion_rank(int colour) { return colour == white_side ? last_rank : 0; }
int relative_rank(int rank, int colour) { return colour == white_side ? rank : last_rank - rank; }

// A square a pawn of the side to move may take on en passant: on the
// sixth rank seen from that side, empty, with the other side's pawn just
// in front of it and the square it came from empty.
bool ep_square_fits(const egbb_position& position, int square) {
  int side = position.side;
  if (!on_board(square) || relative_rank(rank_of(square), side) != 5) return false;
  int forward = side == white_side ? rank_length : -rank_length;
  return man_on(position, square) < 0 && man_on(position, square + forward) < 0 &&
         is_pawn_of(position, man_on(position, square - forward), 1 - side);
}

// A move from a man of the side to move to a square without a man of its
// own or a king; a pawn moving to an empty square of another file takes en
// passant, so that square must be the en-passant square.
bool move_fits(const egbb_position& position, int ep_square, const egbb_root_move& move) {
  if (!on_board(move.from) || !on_board(move.to) || move.from == move.to) return false;
  int mover = man_on(position, move.from);
  if (mover < 0 || egbb_code_colour(position.codes[mover]) != position.side) return false;
  int target = man_on(position, move.to);
  if (target >= 0 && (egbb_code_colour(position.codes[target]) == position.side ||
                      egbb_code_kind(position.codes[target]) == egbb_king)) {
    return false;
  }
  bool pawn = egbb_code_kind(position.codes[mover]) == egbb_pawn;
  if (pawn && target < 0 && file_of(move.from) != file_of(move.to) && move.to != ep_square) {
    return false;
  }
  bool promotes = pawn && rank_of(move.to) == promotion_rank(position.side);
  if (!promotes) return move.promotion == 0;
  return move.promotion >= egbb_queen && move.promotion <= egbb_knight;
}

void remove_man(egbb_position* position, int man) {
  for (int i = man; i + 1 < position->men; i++) {
    position->codes[i] = position->codes[i + 1];
    position->squares[i] = position->squares[i + 1];
  }
  position->men--;
}

// The move played (it fits the position), the side to move switched. The
// kings keep their places at the head of the lists.
egbb_position played(const egbb_position& position, const egbb_root_move& move, bool* zeroing) {
  egbb_position after = position;
  int mover = man_on(after, move.from);
  bool pawn = egbb_code_kind(after.codes[mover]) == egbb_pawn;
  int victim = man_on(after, move.to);
  if (victim < 0 && pawn && file_of(move.from) != file_of(move.to)) {
    // En passant: the pawn taken stands beside the mover's square.
    victim = man_on(after, rank_of(move.from) * rank_length + file_of(move.to));
  }
  *zeroing = pawn || victim >= 0;
  if (victim >= 0) {
    remove_man(&after, victim);
    if (victim < mover) mover--;
  }
  after.squares[mover] = move.to;
  if (move.promotion != 0) {
    after.codes[mover] = move.promotion + (position.side == white_side ? 0 : egbb_kind_count);
  }
  after.side = 1 - position.side;
  return after;
}

// Whether the side that has just moved left its own king attacked.
bool mover_in_check(const egbb_position& after) {
  int mover = 1 - after.side;
  return egbb_square_attacked(after, after.squares[mover], after.side);
}

// After a double step, the square behind the pawn when a pawn of the other
// side can take it en passant without leaving its king in check.
int ep_square_after(const egbb_position& after, const egbb_root_move& move) {
  int mover = man_on(after, move.to);
  if (!is_pawn_of(after, mover, 1 - after.side)) return egbb_no_ep;
  int step = move.to - move.from;
  if (step != 2 * rank_length && step != -2 * rank_length) return egbb_no_ep;
  int ep_square = (move.from + move.to) / 2;
  for (int side_step = -1; side_step <= 1; side_step += 2) {
    if (file_of(move.to) + side_step < 0 || file_of(move.to) + side_step >= rank_length) continue;
    int square = move.to + side_step;
    if (!is_pawn_of(after, man_on(after, square), after.side)) continue;
    bool zeroing;
    egbb_position taken = played(after, egbb_root_move{square, ep_square, 0}, &zeroing);
    if (!mover_in_check(taken)) return ep_square;
  }
  return egbb_no_ep;
}

}  // namespace

bool egbb_root_read(const egbb_position& position, int ep_square, int halfmove_clock, int repeated,
                    int move_count, const int move_codes[], egbb_root* root) {
  if (ep_square != egbb_no_ep && !ep_square_fits(position, ep_square)) return false;
  if (halfmove_clock < 0 || halfmove_clock > halfmove_clock_limit) return false;
  if (move_count < 1 || move_count > egbb_root_moves_max || move_codes == nullptr) return false;
  root->position = position;
  root->ep_square = ep_square;
  root->halfmove_clock = halfmove_clock;
  root->repeated = repeated != 0;
  root->move_count = move_count;
  constexpr int squares_squared = egbb_square_count * egbb_square_count;
  for (int i = 0; i < move_count; i++) {
    int code = move_codes[i];
    if (code < 0) return false;
    egbb_root_move move{code % egbb_square_count, code / egbb_square_count % egbb_square_count,
                        code / squares_squared};
    if (!move_fits(position, ep_square, move)) return false;
    root->moves[i] = move;
  }
  return true;
}

bool egbb_root_child(const egbb_root& root, int index, egbb_position* child, int* child_ep,
                     bool* zeroing) {
  const egbb_root_move& move = root.moves[index];
  *child = played(root.position, move, zeroing);
  if (mover_in_check(*child)) return false;
  *child_ep = ep_square_after(*child, move);
  return true;
}

egbb_ranked_move egbb_mate_ranked(int child_answer, bool zeroing, int halfmove_clock) {
  if (child_answer == score_draw) return {0, score_draw, true};
  // Plies to the mate from the root: one more than from the position after
  // the move.
  bool wins = child_answer < 0;
  int plies = (wins ? child_answer + score_mate : score_mate - child_answer) + 1;
  if (plies >= mate_rank_band) plies = mate_rank_band - 1;
  int rest = zeroing ? plies - 1 : halfmove_clock + plies;
  bool assured = rest <= fifty_move_plies;
  if (wins) {
    return {(assured ? 2 * mate_rank_band : mate_rank_band) - plies, score_mate - plies, assured};
  }
  return {(assured ? -2 * mate_rank_band : -mate_rank_band) + plies, plies - score_mate, assured};
}
