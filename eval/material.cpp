#include "eval/material.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "board/piece.h"
#include "eval/value.h"
#include "frontend/option.h"

cache_threads_t<material_entry_t> material_tables = {nullptr, 0};

int material_weight;
int opening_exchange_bonus;
int endgame_exchange_bonus;
bool general_stoichiometry;
bool special_stoichiometry;

namespace {

// ---------------------------------------------------------------------------
// Weights and thresholds, term by term.

// Balance: the evaluation's own piece values in centipawns (not piece_value,
// which serves exchanges), and the bonuses on top.
constexpr int pawn_opening = 70, pawn_endgame = 90;
constexpr int minor_opening = 325, minor_endgame = 315;
constexpr int rook_opening = 500, rook_endgame = 500;
constexpr int queen_opening = 975, queen_endgame = 975;
constexpr int bishop_pair_opening = 50, bishop_pair_endgame = 70;  // two bishops or more
constexpr int stoichiometry_bonus = 30;  // each stoichiometry rule, both stages unless said
constexpr int stoichiometry_pawns =
    9;  // knights gain from this many pawns on the board, bishops below it

// Weight of the pieces in minor-piece units, for the winning chances and the
// phase; a full set (four minors, four rooks, two queens) weighs phase_full.
constexpr int minor_units = 1, rook_units = 2, queen_units = 4;
constexpr int phase_full = 24;

// Winning chances (mul, sixteenths) of a side from the counts alone.
constexpr int winning_edge = 2;         // minor units ahead that win without a pawn, or with one
constexpr int heavy_mating = 2;         // heavy() above this wins even without that edge
constexpr int mul_small_edge = 2;       // no pawn and less than the winning edge
constexpr int mul_bishops_knight = 8;   // no pawn, two bishops against a lone knight
constexpr int mul_pawn_lone_minor = 4;  // one pawn with a single minor or two knights
constexpr int mul_pawn_small_edge = 8;  // one pawn and less than the winning edge
constexpr int heavy_defender_discount = 2;  // a defender with no minor counts this many units less
constexpr int defender_discount = 1;        // a defender with minors, this many

// The two bishops of opposite colours draw more often when the pawn counts
// differ by at most this.
constexpr int opposite_bishops_pawn_gap = 2;

// Piece counts of one side.
struct side_count_t {
  int p, n, b, r, q;
  int t() const { return p + n + b + r + q; }  // every man but the king
  int m() const { return n + b; }              // minors
  int x() const { return r + q; }              // majors
  int w() const { return minor_units * (n + b) + rook_units * r + queen_units * q; }  // weight
  int heavy() const { return r + 2 * q; }  // rooks and queens, a queen counting two
};

side_count_t side_count(const board_t* board, int colour) {
  const int* k = board->kind_count;
  return {k[kind_white_pawn + colour], k[kind_white_knight + colour], k[kind_white_bishop + colour],
          k[kind_white_rook + colour], k[kind_white_queen + colour]};
}

// The small endgames the draw recognisers know, each matched exactly.
int signature(const side_count_t& w, const side_count_t& b) {
  const int wt = w.t(), bt = b.t();
  if (wt == 0 && bt == 0) return recog_kk;
  if (wt == 1 && bt == 0) {
    if (w.b == 1) return recog_kbk;
    if (w.n == 1) return recog_knk;
    if (w.p == 1) return recog_kpk;
    return recog_none;
  }
  if (wt == 0 && bt == 1) {
    if (b.b == 1) return recog_kkb;
    if (b.n == 1) return recog_kkn;
    if (b.p == 1) return recog_kkp;
    return recog_none;
  }
  if (wt == 1 && bt == 1) {
    if (w.q == 1 && b.q == 1) return recog_kqkq;
    if (w.q == 1 && b.p == 1) return recog_kqkp;
    if (w.p == 1 && b.q == 1) return recog_kpkq;
    if (w.r == 1 && b.r == 1) return recog_krkr;
    if (w.r == 1 && b.p == 1) return recog_krkp;
    if (w.p == 1 && b.r == 1) return recog_kpkr;
    if (w.b == 1 && b.b == 1) return recog_kbkb;
    if (w.b == 1 && b.p == 1) return recog_kbkp;
    if (w.p == 1 && b.b == 1) return recog_kpkb;
    if (w.n == 1 && b.n == 1) return recog_knkn;
    if (w.n == 1 && b.p == 1) return recog_knkp;
    if (w.p == 1 && b.n == 1) return recog_kpkn;
    return recog_none;
  }
  if (wt == 2 && bt == 0) {
    if (w.b == 1 && w.p == 1) return recog_kbpk;
    if (w.n == 1 && w.p == 1) return recog_knpk;
    return recog_none;
  }
  if (wt == 0 && bt == 2) {
    if (b.b == 1 && b.p == 1) return recog_kkbp;
    if (b.n == 1 && b.p == 1) return recog_kknp;
    return recog_none;
  }
  if (wt == 2 && bt == 1) {
    if (w.r == 1 && w.p == 1 && b.r == 1) return recog_krpkr;
    if (w.b == 1 && w.p == 1 && b.b == 1) return recog_kbpkb;
    return recog_none;
  }
  if (wt == 1 && bt == 2) {
    if (w.r == 1 && b.r == 1 && b.p == 1) return recog_krkrp;
    if (w.b == 1 && b.b == 1 && b.p == 1) return recog_kbkbp;
    return recog_none;
  }
  return recog_none;
}

// Winning chances of side s (in sixteenths) against o, from the counts alone.
int side_mul(const side_count_t& s, const side_count_t& o) {
  const int sw = s.w(), ow = o.w();
  // Without a pawn a small material edge does not win; heavy pieces still do.
  auto general = [&]() {
    return sw - ow < winning_edge ? (s.heavy() > heavy_mating ? mul_full : mul_small_edge)
                                  : mul_full;
  };

  if (s.p == 0) {
    if (sw == 1) return mul_no_win;  // a lone minor cannot mate
    if (sw == 2) {
      if (s.n == 2)
        return ow == 0 && o.p > 0 ? mul_drawish : mul_no_win;  // two knights mate only by luck
      if (s.b == 2 && ow == 1 && o.n == 1) return mul_bishops_knight;
    }
    return general();
  }
  if (s.p == 1) {
    if (o.m() == 0 && o.r == 0) return mul_full;
    // A defender with only heavy pieces counts less.
    const int d = o.m() == 0 ? heavy_defender_discount : defender_discount;
    if (sw == 1 || (sw == 2 && s.n == 2)) return mul_pawn_lone_minor;
    if (sw - (ow - d) < winning_edge)
      return s.heavy() > heavy_mating ? mul_full : mul_pawn_small_edge;
    return mul_full;
  }
  return mul_full;
}

int side_flags(const side_count_t& s, const side_count_t& o) {
  int flags = 0;
  if (s.t() == s.p + s.b) {
    if (s.p > 0) flags |= side_flag_pawns_bishops;
    if (s.b < 2 && s.p > 0 && o.t() > o.p) flags |= side_flag_single_bishop;
  }
  if (s.t() == 2 && s.n == 1 && s.p == 1 && o.t() > o.p) flags |= side_flag_knight_pawn;
  if (o.q > 0 && o.m() + o.x() > 1) flags |= side_flag_king_danger;
  return flags;
}

// Knights gain with many pawns on the board, bishops with few; the bonus
// goes to the side with more of them when both have the same minor count
// and some heavy piece of the kind named by `heavy`.
int stoichiometry(const side_count_t& w, const side_count_t& b, bool heavy) {
  if (!heavy || w.m() != b.m()) return 0;
  const int s = w.p + b.p;
  int bonus = 0;
  if (w.n > b.n && s >= stoichiometry_pawns) bonus += stoichiometry_bonus;
  if (b.n > w.n && s >= stoichiometry_pawns) bonus -= stoichiometry_bonus;
  if (w.b > b.b && s < stoichiometry_pawns) bonus += stoichiometry_bonus;
  if (b.b > w.b && s < stoichiometry_pawns) bonus -= stoichiometry_bonus;
  return bonus;
}

// The special stoichiometry rules for side s against o, as bonuses for s.
void special_stoichiometry_for(const side_count_t& s, const side_count_t& o, int* opening,
                               int* endgame) {
  // Bishop and knight against two knights, the majors equal and not none.
  if (s.q == o.q && s.r == o.r && s.b == 1 && s.n == 1 && o.n == 2 && o.b == 0 && s.x() > 0) {
    *opening += stoichiometry_bonus;
    *endgame += stoichiometry_bonus;
  }
  // Two rooks with bishop and knight against queen and two knights.
  if (s.q + o.b + o.r == 0 && s.r == 2 && o.q == 1 && s.b == 1 && s.n == 1 && o.n == 2) {
    *endgame += stoichiometry_bonus;
  }
  // Queen with bishop and knight against two rooks and two knights.
  if (s.r + o.b + o.q == 0 && s.q == 1 && o.r == 2 && s.b == 1 && s.n == 1 && o.n == 2) {
    *endgame += stoichiometry_bonus;
  }
}

// The stored balance is 16 bits wide; with "Material" above 100 % a board
// full of promoted queens exceeds it, and it must saturate rather than wrap
// into a score for the other side.
int16_t saturate_16(int value) {
  return static_cast<int16_t>(std::clamp(value, -INT16_MAX, INT16_MAX));
}

}  // namespace

void material_parameter() {
  material_weight = weight_from_percent(option_get_int(option_material));
  opening_exchange_bonus = option_get_int(option_opening_exchange_bonus);
  endgame_exchange_bonus = option_get_int(option_endgame_exchange_bonus);
  general_stoichiometry = option_get_bool(option_general_stoichiometry);
  special_stoichiometry = option_get_bool(option_special_stoichiometry);
}

void material_init() {
  material_parameter();
  cache_reset_all(&material_tables);
}

void material_alloc() {
  cache_alloc_threads(&material_tables, option_get_threads(), material_table_size);
}

void material_clear(int thread) { cache_clear(&material_tables[thread]); }

void material_clear_all() { cache_clear_all(&material_tables); }

void material_comp_info(material_entry_t* info, const board_t* board) {
  const side_count_t w = side_count(board, white);
  const side_count_t b = side_count(board, black);

  info->lock = 0;
  const int recog = signature(w, b);
  info->recog = static_cast<uint8_t>(recog);

  int flags = 0;
  if (w.p + w.r + w.q + b.p + b.r + b.q == 0) {
    if (w.m() + b.m() <= 1 || recog == recog_kbkb) flags |= mat_flag_recog;
  } else if (recog == recog_kpk || recog == recog_kkp || recog == recog_kbpk ||
             recog == recog_kkbp) {
    flags |= mat_flag_recog;
  }
  if (w.n + w.r + w.q + b.n + b.r + b.q == 0 && w.b == 1 && b.b == 1 &&
      std::abs(w.p - b.p) <= opposite_bishops_pawn_gap) {
    flags |= mat_flag_bishops;
  }
  info->flags = static_cast<uint8_t>(flags);

  int mul_white = side_mul(w, b);
  int mul_black = side_mul(b, w);
  info->side_flags[white] = static_cast<uint8_t>(side_flags(w, b));
  info->side_flags[black] = static_cast<uint8_t>(side_flags(b, w));
  if (recog == recog_krkr || recog == recog_kqkq) mul_white = mul_black = mul_no_win;
  info->mul[white] = static_cast<uint8_t>(mul_white);
  info->mul[black] = static_cast<uint8_t>(mul_black);

  // Rounded to the nearest step of 0..phase_endgame.
  const int p = std::max(0, phase_full - (w.w() + b.w()));
  info->phase = static_cast<int16_t>((p * phase_endgame + phase_full / 2) / phase_full);

  const int wo = minor_opening * w.m() + rook_opening * w.r + queen_opening * w.q;
  const int bo = minor_opening * b.m() + rook_opening * b.r + queen_opening * b.q;
  const int we = minor_endgame * w.m() + rook_endgame * w.r + queen_endgame * w.q;
  const int be = minor_endgame * b.m() + rook_endgame * b.r + queen_endgame * b.q;
  int opening = pawn_opening * (w.p - b.p) + wo - bo;
  int endgame = pawn_endgame * (w.p - b.p) + we - be;

  // Trading down helps the side ahead: with as many pieces on each side, the
  // one whose pieces are worth more gets the bonus.
  if (w.m() + w.x() == b.m() + b.x()) {
    if (wo > bo) {
      opening += opening_exchange_bonus;
    } else if (wo < bo) {
      opening -= opening_exchange_bonus;
    } else if (we > be) {
      endgame += endgame_exchange_bonus;
    } else if (we < be) {
      endgame -= endgame_exchange_bonus;
    }
  }
  // An extra minor with the majors balanced.
  if (w.x() == b.x()) {
    if (w.m() > b.m()) {
      opening += opening_exchange_bonus;
      endgame += endgame_exchange_bonus;
    } else if (w.m() < b.m()) {
      opening -= opening_exchange_bonus;
      endgame -= endgame_exchange_bonus;
    }
  }

  if (w.b >= 2) {
    opening += bishop_pair_opening;
    endgame += bishop_pair_endgame;
  }
  if (b.b >= 2) {
    opening -= bishop_pair_opening;
    endgame -= bishop_pair_endgame;
  }

  if (general_stoichiometry) {
    int bonus = 0;
    if (w.r + b.r == 0 && w.q == b.q) bonus += stoichiometry(w, b, w.q > 0);
    if (w.q + b.q == 0 && w.r == b.r) bonus += stoichiometry(w, b, w.r > 0);
    opening += bonus;
    endgame += bonus;
  }

  if (special_stoichiometry) {
    int op[2] = {0, 0}, eg[2] = {0, 0};
    special_stoichiometry_for(w, b, &op[white], &eg[white]);
    special_stoichiometry_for(b, w, &op[black], &eg[black]);
    opening += op[white] - op[black];
    endgame += eg[white] - eg[black];
  }

  info->opening = saturate_16(weight_apply(opening, material_weight));
  info->endgame = saturate_16(weight_apply(endgame, material_weight));
}
