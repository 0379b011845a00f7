#include "board/see.h"

#include "board/attack.h"
#include "board/bitboard.h"
#include "eval/value.h"

// Two forms of one evaluation. The set form below answers nearly every
// call: the attackers are square sets and each capture picks the cheapest
// set member, so nothing is sorted. The list form keeps each side's
// attackers as a list sorted by piece code; it is the older, plainer
// statement of the capture order and still answers the rare square where
// more men bear than a list holds, so that its rule for dropping the extra
// ones stays exactly as it was. The test oracle of both is the plain walk
// of the piece lists in tests/board/see_test.cpp (reference_rec).

namespace {

// What a move puts at stake, as both forms below begin: its squares and
// sides, the value of the man that then stands on the destination, and what
// the move itself takes (a promotion's gain and the pawn taken en passant
// included).
struct exchange_move_t {
  int from, to;
  int me, opp;
  int value;
  int gain;
};

inline exchange_move_t exchange_move_of(move_t move, const board_t* board) {
  exchange_move_t m;
  m.from = move_from(move);
  m.to = move_to(move);
  int piece = board->squares[m.from];
  m.me = piece_colour(piece);
  m.opp = colour_opp(m.me);
  if (move_is_promote(move)) piece = move_promote(move);
  m.value = piece_value[piece];
  // A Chess960 castling king may land on its own rook, taking nothing.
  m.gain = move_is_castle(move) ? 0 : piece_value[board->squares[m.to]];
  if (move_is_promote(move)) m.gain += m.value - value_pawn;
  if (move_is_en_passant(move)) m.gain += value_pawn;
  return m;
}

// ---------------------------------------------------------------------------
// The list form.

// Attackers of one colour, sorted by piece code in decreasing order so that
// the cheapest is last.
struct alist_t {
  int size;
  int squares[alist_capacity];
};

struct alists_t {
  alist_t list[colour_count];
};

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
  if ((slider_of_step(step) & piece) != 0)
    alist_insert(&alists->list[piece_colour(piece)], board, sq);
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
  if (board->squares[behind + 1] == pawn && behind + 1 != except)
    alist_insert(alist, board, behind + 1);
  if (board->squares[behind - 1] == pawn && behind - 1 != except)
    alist_insert(alist, board, behind - 1);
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

int see_by_lists(move_t move, const board_t* board) {
  const exchange_move_t m = exchange_move_of(move, board);
  const int from = m.from, to = m.to, me = m.me, opp = m.opp;
  int value = m.value;  // what then stands on to
  int gain = m.gain;

  alists_t alists;
  alists.list[white].size = 0;
  alists.list[black].size = 0;
  alists_hidden(&alists, board, from, to);
  if (move_is_en_passant(move)) alists_hidden(&alists, board, en_passant_victim(to), to);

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

// ---------------------------------------------------------------------------
// The set form.

// Every man that can take part, both sides together; each capture removes
// one, so no exchange has more steps.
constexpr int exchange_steps_max = 32;

// The exchange on one square as square sets. A man is available from the
// moment it joins until it has captured. Men that joined as direct
// attackers are in direct; the sliders uncovered behind a capturer are
// listed in the order they were uncovered; the sliders uncovered before any
// capture (behind the moving man and behind a pawn taken en passant) are
// kept apart. Ties between men of one code are decided from these.
struct exchange_t {
  const board_t* board;
  int to64;
  bitboard_t occupied;          // the board as it is: nothing is played
  bitboard_t diagonal_sliders;  // bishops and queens of both colours
  bitboard_t straight_sliders;  // rooks and queens of both colours
  bitboard_t available[colour_count];
  bitboard_t direct;
  int uncovered_count;
  int uncovered[exchange_steps_max];
  int behind_mover64;  // -1 when none
  int behind_ep64;     // -1 when none
};

// The slider of either colour right behind the man on sq64, seen from the
// exchange square, or -1. Squares are never emptied, but every man behind
// sq64 on that line is still unused: it could only have joined through the
// men in front of it.
int slider_behind(const exchange_t* ex, int sq64) {
  int direction = direction_to(ex->to64, sq64);
  if (direction < 0) return -1;
  int behind64 = bb_first_on_ray(direction, sq64, ex->occupied);
  if (behind64 < 0) return -1;
  bitboard_t sliders =
      direction_is_diagonal(direction) ? ex->diagonal_sliders : ex->straight_sliders;
  return bb_has_sq64(sliders, behind64) ? behind64 : -1;
}

int colour_on(const exchange_t* ex, int sq64) {
  return bb_has_sq64(ex->board->colour_bb[white], sq64) ? white : black;
}

// Before any capture: the slider behind sq64 joins; returns its square or -1.
int join_behind(exchange_t* ex, int sq64) {
  int behind64 = slider_behind(ex, sq64);
  if (behind64 >= 0) ex->available[colour_on(ex, behind64)] |= bb_of_sq64(behind64);
  return behind64;
}

// After the man on sq64 has captured: the slider behind it joins, last of all.
void uncover_behind(exchange_t* ex, int sq64) {
  int behind64 = slider_behind(ex, sq64);
  if (behind64 < 0) return;
  ex->available[colour_on(ex, behind64)] |= bb_of_sq64(behind64);
  ex->uncovered[ex->uncovered_count++] = behind64;
}

// Every man of the colour that attacks the exchange square directly: a
// slider when it is the first man on its ray from the square. With the
// tables (VESK_SLIDER_TABLES, or gathered: see bb_bishop_reach_of), the
// square's reach ends on exactly those sliders; without them the line forms
// cost more than a walk to each of the few sliders on the square's lines.
template <bool gathered>
[[gnu::always_inline]] inline bitboard_t direct_attackers_of(const exchange_t* ex, int colour) {
  const bitboard_t* kinds = ex->board->kind_bb;
  int to64 = ex->to64;
  // A pawn attacks the square from where a pawn of the other colour on the
  // square would attack.
  bitboard_t attackers = (bb_pawn_attacks(bb_of_sq64(to64), colour_opp(colour)) &
                          kinds[kind_make(type_pawn, colour)]) |
                         (knight_bb[to64] & kinds[kind_make(type_knight, colour)]) |
                         (king_bb[to64] & kinds[kind_make(type_king, colour)]);
  const bitboard_t own = ex->board->colour_bb[colour];
  if constexpr (VESK_SLIDER_TABLES || gathered) {
    return attackers | (((bb_bishop_reach_of<gathered>(to64, ex->occupied) & ex->diagonal_sliders) |
                         (bb_rook_reach_of<gathered>(to64, ex->occupied) & ex->straight_sliders)) &
                        own);
  }
  bitboard_t sliders = ((bishop_lines_bb[to64] & ex->diagonal_sliders) |
                        (rook_lines_bb[to64] & ex->straight_sliders)) &
                       own;
  for (; sliders != 0; sliders = bb_without_lowest(sliders)) {
    int from64 = bb_lowest(sliders);
    if (bb_first_on_ray(direction_to(to64, from64), to64, ex->occupied) == from64)
      attackers |= bb_of_sq64(from64);
  }
  return attackers;
}

#if !VESK_SLIDER_TABLES
// The portable build's form from the tables, compiled apart for them.
[[gnu::target(VESK_GATHER_TARGET), gnu::noinline]] bitboard_t direct_attackers_gathered(
    const exchange_t* ex, int colour) {
  return direct_attackers_of<true>(ex, colour);
}
#endif

bitboard_t direct_attackers(const exchange_t* ex, int colour) {
#if !VESK_SLIDER_TABLES
  if (slider_tables_built) return direct_attackers_gathered(ex, colour);
#endif
  return direct_attackers_of<false>(ex, colour);
}

// Among several available men of one code, the one that joined last.
int latest_joined(const exchange_t* ex, bitboard_t tied, int type) {
  if ((tied & ~ex->direct) != 0) {
    for (int i = ex->uncovered_count - 1; i >= 0; i--) {
      if (bb_has_sq64(tied, ex->uncovered[i])) return ex->uncovered[i];
    }
    // The others joined before any capture, before the direct attackers;
    // behind the captured pawn after behind the mover.
    if ((tied & ex->direct) == 0) {
      return ex->behind_ep64 >= 0 && bb_has_sq64(tied, ex->behind_ep64) ? ex->behind_ep64
                                                                        : ex->behind_mover64;
    }
  }
  tied &= ex->direct;
  // Pawns join higher file first, so the one on the lower file is later.
  if (type == type_pawn) return bb_lowest(tied);
  // Pieces join in piece-list order.
  int latest64 = -1;
  int latest_index = -1;
  for (; tied != 0; tied = bb_without_lowest(tied)) {
    int sq64 = bb_lowest(tied);
    int index = ex->board->list_index[sq64_to_square[sq64]];
    if (index > latest_index) {
      latest_index = index;
      latest64 = sq64;
    }
  }
  return latest64;
}

// Takes the colour's next capturer out of the available men: the lowest
// code, ties to the man that joined last. -1 when the colour has none.
int next_capturer(exchange_t* ex, int colour) {
  bitboard_t mine = ex->available[colour];
  if (mine == 0) return -1;
  for (int type = type_pawn; type <= type_king; type++) {
    bitboard_t of_type = mine & board_men(ex->board, type, colour);
    if (of_type == 0) continue;
    int sq64 =
        bb_without_lowest(of_type) == 0 ? bb_lowest(of_type) : latest_joined(ex, of_type, type);
    ex->available[colour] ^= bb_of_sq64(sq64);
    return sq64;
  }
  return -1;  // not reached: every available man is of some type
}

// What the colour to capture next on the square can gain at best, never
// below zero, when a man worth value stands there: each side in turn takes
// with its next capturer or stops. The gains are folded from the last
// capture back to the first.
int exchange_gain(exchange_t* ex, int colour, int value) {
  int to = sq64_to_square[ex->to64];
  int worth[exchange_steps_max];  // what each capture takes
  int steps = 0;
  int tail = 0;  // the gain of the side after the last capture
  for (;;) {
    int from64 = next_capturer(ex, colour);
    if (from64 < 0) break;
    uncover_behind(ex, from64);
    // A king stands on the square: taking it wins all.
    if (value == value_king) {
      tail = value_king;
      break;
    }
    int capturer = piece_value[ex->board->squares[sq64_to_square[from64]]];
    if (capturer == value_pawn && promotion_rank[to]) {
      value += value_queen - value_pawn;
      capturer = value_queen;
    }
    worth[steps++] = value;
    value = capturer;
    colour = colour_opp(colour);
  }
  int gain = tail;
  while (steps > 0) {
    gain = worth[--steps] - gain;
    if (gain < 0) gain = 0;
  }
  return gain;
}

// The exchange as it stands after the opponent's first recapture.
struct exchange_open_t {
  int gain;             // what the move itself takes (promotion included)
  int value;            // what the recapture took: the man the move put there
  int recapture_value;  // what then stands on the square
  int side;             // the side to capture next: the mover's
  move_t move;
};

// Sets the exchange up as far as the opponent's side: the sliders joining
// behind the mover and the pawn taken en passant, the opponent's direct
// attackers, and the values the first recapture will leave, which its
// cheapest man decides whichever of them it is (exchange_recapture picks
// it). False, with *settled the exchange's value, when the value is decided
// before: no recapture or an illegal king capture.
bool exchange_begin(exchange_t* ex, move_t move, const board_t* board, exchange_open_t* open,
                    int* settled) {
  const exchange_move_t m = exchange_move_of(move, board);
  const int from = m.from, to = m.to, me = m.me, opp = m.opp;
  int value = m.value;  // what then stands on to
  const int gain = m.gain;

  ex->board = board;
  ex->to64 = square_to_sq64[to];
  ex->occupied = board_occupied(board);
  bitboard_t queens = board->kind_bb[kind_white_queen] | board->kind_bb[kind_black_queen];
  ex->diagonal_sliders =
      board->kind_bb[kind_white_bishop] | board->kind_bb[kind_black_bishop] | queens;
  ex->straight_sliders = board->kind_bb[kind_white_rook] | board->kind_bb[kind_black_rook] | queens;
  ex->available[white] = 0;
  ex->available[black] = 0;
  ex->uncovered_count = 0;
  ex->behind_mover64 = join_behind(ex, square_to_sq64[from]);
  ex->behind_ep64 = -1;

  if (move_is_en_passant(move))
    ex->behind_ep64 = join_behind(ex, square_to_sq64[en_passant_victim(to)]);

  ex->direct = direct_attackers(ex, opp);
  ex->available[opp] |= ex->direct;
  if (ex->available[opp] == 0) {
    *settled = gain;
    return false;
  }
  // The king took a defended man: an illegal move, whatever follows.
  if (value == value_king) {
    *settled = gain - value_king;
    return false;
  }

  // Any man of the cheapest type present tells the recapture's value.
  int recapture_type = type_pawn;
  while ((ex->available[opp] & board_men(board, recapture_type, opp)) == 0) recapture_type++;
  int one64 = bb_lowest(ex->available[opp] & board_men(board, recapture_type, opp));
  int recapture_value = piece_value[board->squares[sq64_to_square[one64]]];
  if (recapture_value == value_pawn && promotion_rank[to]) {
    value += value_queen - value_pawn;
    recapture_value = value_queen;
  }
  open->gain = gain;
  open->value = value;
  open->recapture_value = recapture_value;
  open->side = me;
  open->move = move;
  return true;
}

// Adds the mover's side and plays the first recapture. False, with *settled
// the exchange's value, when the square is so crowded that the list form
// answers.
bool exchange_recapture(exchange_t* ex, const exchange_open_t* open, int* settled) {
  int me = open->side;
  int from = move_from(open->move);
  // Ours without the man that makes the move: a push or a castling king
  // does not attack its destination, and a capturer has captured already.
  bitboard_t mine = direct_attackers(ex, me) & ~bb_of_square(from);
  ex->direct |= mine;
  ex->available[me] |= mine;
  // Each of the eight rays from the square brings at most one direct
  // attacker (its first man), and at most two sliders joined behind the
  // mover and the pawn taken en passant: ten, so only knights can push the
  // count past the lists' capacity (six of them at least): with one knight
  // or none there is nothing to count.
  const bitboard_t* kinds = ex->board->kind_bb;
  bitboard_t knights = ex->direct & (kinds[kind_white_knight] | kinds[kind_black_knight]);
  bool crowded = bb_without_lowest(knights) != 0 &&
                 bb_count(ex->available[white] | ex->available[black]) > alist_capacity;
  if (crowded) [[unlikely]] {
    *settled = see_by_lists(open->move, ex->board);
    return false;
  }
  uncover_behind(ex, next_capturer(ex, colour_opp(me)));
  return true;
}

// The exchange's value once the mover's side has won back what it could.
int exchange_result(const exchange_open_t* open, int won_back) {
  int loss = open->value - won_back;
  return open->gain - (loss > 0 ? loss : 0);
}

}  // namespace

int see_move(move_t move, const board_t* board) {
  exchange_t ex;
  exchange_open_t open;
  int settled;
  if (!exchange_begin(&ex, move, board, &open, &settled)) return settled;
  if (!exchange_recapture(&ex, &open, &settled)) return settled;
  return exchange_result(&open, exchange_gain(&ex, open.side, open.recapture_value));
}

bool see_at_least(move_t move, const board_t* board, int threshold) {
  exchange_t ex;
  exchange_open_t open;
  int settled;
  if (!exchange_begin(&ex, move, board, &open, &settled)) return settled >= threshold;
  // What the mover's side wins back lies between nothing and the man on the
  // square (a queen more if a pawn takes it on the last rank), and the
  // result grows with it: often one end already decides, before our men are
  // looked for. The list form of a crowded square keeps the same cheapest
  // recapturer and stays within the same bounds.
  int most_back =
      open.recapture_value + (promotion_rank[move_to(move)] ? value_queen - value_pawn : 0);
  if (exchange_result(&open, 0) >= threshold) return true;
  if (exchange_result(&open, most_back) < threshold) return false;
  if (!exchange_recapture(&ex, &open, &settled)) return settled >= threshold;
  return exchange_result(&open, exchange_gain(&ex, open.side, open.recapture_value)) >= threshold;
}
