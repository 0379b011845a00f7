#include "board/see.h"

#include "board/attack.h"
#include "board/bitboard.h"
#include "eval/value.h"

namespace {

// Among equal codes a new square goes after those already present. When the
// list is full the most valuable attacker is dropped (or the new one, if it
// is the most valuable): the exchange takes the cheapest first, so the
// dropped one would have been the last to capture.
void alist_insert(alist_t* alist, const board_t* board, int square) {
  int piece = board->squares[square];
  if (alist->size == alist_capacity) {
    if (piece >= board->squares[alist->squares[0]]) return;
    for (int i = 1; i < alist->size; i++) alist->squares[i - 1] = alist->squares[i];
    alist->size--;
  }
  int i = alist->size++;
  while (i > 0 && board->squares[alist->squares[i - 1]] < piece) {
    alist->squares[i] = alist->squares[i - 1];
    i--;
  }
  alist->squares[i] = square;
}

// The slider, of either colour, standing right behind a piece that has just
// captured on to joins the exchange.
void alists_hidden(alists_t* alists, const board_t* board, int from, int to) {
  int step = line_step(from, to);
  if (step == 0) return;
  int sq = from - step;
  while (board->squares[sq] == empty) sq -= step;
  int piece = board->squares[sq];
  if ((slider_of_step(step) & piece) != 0) alist_insert(&alists->list[piece_colour(piece)], board, sq);
}

// The attackers go in in piece-list order, then the pawn on the higher file
// and the one on the lower: the order in which equal codes end up in the
// list, which decides whose hidden slider joins first. The man on except
// (the one making the move, or square_none) is left out.
void alists_collect(alists_t* alists, const board_t* board, int colour, int to, int except) {
  alist_t* alist = &alists->list[colour];
  bitboard_t pieces = piece_attackers(board, to, colour);
  if (except != square_none) pieces &= ~bb_of_square(except);
  for (unsigned indexes = piece_list_indexes(board, pieces); indexes != 0; indexes &= indexes - 1) {
    alist_insert(alist, board, board->piece_list[colour][lowest_index(indexes)]);
  }
  int pawn = pawn_of_colour[colour];
  int behind = to - pawn_step[colour];
  if (board->squares[behind + 1] == pawn && behind + 1 != except) alist_insert(alist, board, behind + 1);
  if (board->squares[behind - 1] == pawn && behind - 1 != except) alist_insert(alist, board, behind - 1);
}

// Best gain, never negative, for colour capturing next on to, where a piece
// worth value stands.
int see_rec(alists_t* alists, const board_t* board, int colour, int to, int value) {
  alist_t* alist = &alists->list[colour];
  if (alist->size == 0) return 0;
  int from = alist->squares[--alist->size];

  alists_hidden(alists, board, from, to);

  // A king stands on to: its capture there was illegal, so taking it wins all.
  if (value == value_king) return value_king;

  int capturer = piece_value[board->squares[from]];
  if (capturer == value_pawn && promotion_rank[to]) {
    value += value_queen - value_pawn;
    capturer = value_queen;
  }
  int gain = value - see_rec(alists, board, colour_opp(colour), to, capturer);
  return gain > 0 ? gain : 0;
}

}  // namespace

int see_move(move_t move, const board_t* board) {
  int from = move_from(move);
  int to = move_to(move);
  int piece = board->squares[from];
  int me = piece_colour(piece);
  int opp = colour_opp(me);

  if (move_is_promote(move)) piece = move_promote(move);
  int value = piece_value[piece];  // what then stands on to

  alists_t alists;
  alists.list[white].size = 0;
  alists.list[black].size = 0;
  alists_hidden(&alists, board, from, to);

  int gain = piece_value[board->squares[to]];
  if (move_is_promote(move)) gain += value - value_pawn;
  if (move_is_en_passant(move)) {
    gain += value_pawn;
    alists_hidden(&alists, board, to ^ 16, to);
  }

  alists_collect(&alists, board, opp, to, square_none);
  if (alists.list[opp].size == 0) return gain;
  // The king took a defended man: an illegal move, whatever follows.
  if (value == value_king) return gain - value_king;

  // Ours, without the man that makes the move.
  alists_collect(&alists, board, me, to, from);

  alist_t* theirs = &alists.list[opp];
  int recapturer = theirs->squares[--theirs->size];
  alists_hidden(&alists, board, recapturer, to);

  int recapture_value = piece_value[board->squares[recapturer]];
  if (recapture_value == value_pawn && promotion_rank[to]) {
    value += value_queen - value_pawn;
    recapture_value = value_queen;
  }
  int loss = value - see_rec(&alists, board, me, to, recapture_value);
  return gain - (loss > 0 ? loss : 0);
}
