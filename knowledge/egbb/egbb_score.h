// The answers of the bitbase library, for the side to move, whichever table
// format gives them: a mate found in the Gaviota files is 30000 - n when won
// in n plies and n - 30000 when lost; a Syzygy win is a known win between
// 3000 and 29744 ordered by how far the win has got (syzygy_order.h), a
// Syzygy loss its negative; a draw is 0; a win or loss that the fifty-move
// rule turns into a draw is +1 or -1; and score_unknown means the files know
// nothing.
//
// Header-only and free of the table libraries, so that the tests check the
// mapping without them.
#pragma once

constexpr int score_unknown = 99999;
constexpr int score_mate = 30000;
constexpr int score_draw = 0;

// Won or lost only by the tables' count, drawn under the fifty-move rule:
// the engine applies that rule itself, so a small value of the right sign.
constexpr int score_fifty_move_win = 1;

// The result kinds, with libfathom's numbering (tb_probe_wdl's answer).
constexpr unsigned wdl_loss = 0;
constexpr unsigned wdl_blessed_loss = 1;
constexpr unsigned wdl_draw = 2;
constexpr unsigned wdl_cursed_win = 3;
constexpr unsigned wdl_win = 4;

// Known wins: the base plus the position's order, 0..syzygy_order_max.
constexpr int syzygy_win_base = 12000;
constexpr int syzygy_order_max = 7300;
constexpr int known_win_floor = 3001;  // every known win stays above 3000
constexpr int known_win_ceiling = 29743;
static_assert(syzygy_win_base >= known_win_floor);
static_assert(syzygy_win_base + syzygy_order_max <= known_win_ceiling);

// The score of a position whose result kind libfathom gave as wdl; order
// (for a win or a loss) says how far the winning side has got, higher
// meaning further. Unknown kinds give score_unknown.
constexpr int syzygy_score(unsigned wdl, int order) {
  int clamped = order < 0 ? 0 : order > syzygy_order_max ? syzygy_order_max : order;
  int win = syzygy_win_base + clamped;
  switch (wdl) {
    case wdl_win: return win;
    case wdl_cursed_win: return score_fifty_move_win;
    case wdl_draw: return score_draw;
    case wdl_blessed_loss: return -score_fifty_move_win;
    case wdl_loss: return -win;
    default: return score_unknown;
  }
}

// Mate distances from the Gaviota files: plies until the mate, for the side
// that mates; the side to move wins when it is that side.
constexpr int gaviota_mate_score(bool side_to_move_mates, int plies) {
  return side_to_move_mates ? score_mate - plies : plies - score_mate;
}
