#include "eval/recog.h"

#include <cstdlib>

#include "board/attack.h"
#include "board/piece.h"
#include "board/square.h"
#include "board/vector.h"

namespace {

constexpr int a7 = square_make(file_a, rank_7), b7 = square_make(file_b, rank_7);
constexpr int c7 = square_make(file_c, rank_7), d7 = square_make(file_d, rank_7);
constexpr int e7 = square_make(file_e, rank_7), g7 = square_make(file_g, rank_7);
constexpr int h7 = square_make(file_h, rank_7);

inline int file_of(int sq) { return square_file(sq); }
inline int rank_of(int sq) { return square_rank(sq); }
inline int distance(int a, int b) { return square_distance(a, b); }
inline int promotion_square(int pawn) { return square_make(file_of(pawn), rank_8); }

// The defender's bishop covers the square along a diagonal; only its own
// king blocks the view (the attacker's men are about to move on).
bool bishop_covers(int bishop, int target, int blocker) {
  if (bishop == target) return true;
  const int step = line_step(bishop, target);
  if (step != 15 && step != -15 && step != 17 && step != -17) return false;
  for (int sq = bishop + step; sq != target; sq += step) {
    if (sq == blocker) return false;
  }
  return true;
}

// Normalised side to move: 0 when the pawn side is to move.
inline int pawn_side_to_move(const board_t* board, int side) {
  return board->side_to_move == side ? 0 : 1;
}

}  // namespace

void draw_init_list(int list[33], const board_t* board, int side) {
  const int other = colour_opp(side);
  int size = 0;
  auto add = [&](const int* slots, unsigned live) {
    for (; live != 0; live &= live - 1) list[size++] = slots[lowest_index(live)];
  };
  add(board->piece_list[side], board->piece_live[side]);
  add(board->pawn_list[side], board->pawn_live[side]);
  add(board->piece_list[other], board->piece_live[other]);
  add(board->pawn_list[other], board->pawn_live[other]);
  list[size] = 0;

  int flip = 0;
  const int pawn = first_pawn(board, side);
  if (pawn != 0 && file_of(pawn) >= file_e) flip ^= mirror_files;
  if (side == black) flip ^= mirror_ranks;
  for (int i = 0; i < size; i++) list[i] ^= flip;
}

// ---------------------------------------------------------------------------
// Signature rules. W is the pawn side, D the other; squares normalised.

bool draw_kpkq(const int list[], int side_to_move) {
  const int king = list[0], pawn = list[1], defending_king = list[2], queen = list[3];
  const bool w_to_move = side_to_move == 0;
  int n;

  if (pawn == a7) {
    // A rook pawn on the seventh holds when the king shields it.
    if (king == b7 || king == b8) {
      n = w_to_move ? 3 : 4;
    } else if (king == c7 || king == c8 || king == a8) {
      if (queen == a8) return false;
      if (!w_to_move && file_of(queen) != file_b) return false;
      n = 4;
    } else {
      return false;
    }
    return n < distance(defending_king, a8);
  }

  if (pawn == c7) {
    // A bishop pawn on the seventh: stalemate tricks around the corner.
    const bool behind = king - pawn == line_step(queen, pawn);
    if (king == a7 || king == a8) {
      if (queen == c8) return false;
      if (!w_to_move && file_of(queen) != file_b) return false;
      n = 3;
    } else if (king == b7 || king == b8) {
      n = behind ? 4 : 3;
      if (w_to_move) n--;
    } else if (king == d7 || king == d8) {
      n = behind ? 5 : 4;
      if (w_to_move) n--;
    } else if (king == c8) {
      n = w_to_move ? 4 : 5;
    } else if (king == e7 || king == e8) {
      if (queen == c8) return false;
      if (!w_to_move && file_of(queen) != file_d) return false;
      n = 4;
    } else {
      return false;
    }
    return n < distance(defending_king, c8);
  }

  return false;
}

bool draw_kpkr(const int list[], int side_to_move) {
  const int king = list[0], pawn = list[1], defending_king = list[2], rook = list[3];
  const bool w_to_move = side_to_move == 0;
  const int prom = promotion_square(pawn);

  // The king must be close enough to support the pawn.
  const int king_gap = distance(king, pawn);
  if (king_gap == 2) {
    if (std::abs(rank_of(king) - rank_of(pawn)) > 1) return false;
    if (!w_to_move && file_of(rook) != (file_of(king) + file_of(pawn)) / 2) return false;
  } else if (king_gap != 1) {
    return false;
  }

  // Tempi the pawn side needs to promote, against the defending king's walk.
  int n = distance(prom, king) + (king == prom ? 1 : 0) + distance(prom, pawn);
  if (king == pawn + 16) {
    if (file_of(pawn) == file_a) return false;
    n++;
  }
  if (file_of(rook) != file_of(pawn) && rank_of(rook) != rank_8) n--;
  if (w_to_move) n--;
  return distance(prom, defending_king) > n;
}

bool draw_kpkb(const int list[]) {
  const int pawn = list[1], defending_king = list[2], bishop = list[3];
  for (int sq = pawn + 16; rank_of(sq) <= rank_8; sq += 16) {
    if (bishop_covers(bishop, sq, defending_king)) return true;
  }
  return false;
}

bool draw_kpkn(const int list[]) {
  const int pawn = list[1], knight = list[3];
  // A knight cannot stop a rook pawn on its promotion square from the corner.
  const int last = file_of(pawn) == file_a ? rank_7 : rank_8;
  for (int sq = pawn + 16; rank_of(sq) <= last; sq += 16) {
    if (sq == knight || (attackers_of_delta(knight, sq) & knight_flag) != 0) return true;
  }
  return false;
}

bool draw_knpk(const int list[]) {
  const int pawn = list[2], defending_king = list[3];
  return pawn == a7 && distance(defending_king, a8) <= 1;
}

bool draw_krpkr(const int list[]) {
  const int king = list[0], rook = list[1], pawn = list[2], defending_king = list[3],
            defending_rook = list[4];
  const int file = file_of(pawn);
  const int prom = promotion_square(pawn);

  // The defending king on the queening square with its rook on the long side.
  if (defending_king == prom) return file_of(defending_rook) > file;
  if (file_of(defending_king) == file && rank_of(defending_king) > rank_of(pawn)) return true;
  if (rook == prom && rank_of(pawn) == rank_7 && (defending_king == g7 || defending_king == h7) &&
      file_of(defending_rook) == file) {
    return rank_of(defending_rook) < rank_4 ? distance(king, pawn) > 1 : distance(king, pawn) > 2;
  }
  return false;
}

bool draw_kbpkb(const int list[]) {
  const int bishop = list[1], pawn = list[2], defending_king = list[3], defending_bishop = list[4];
  if (square_colour(bishop) == square_colour(defending_bishop)) return false;
  for (int sq = pawn + 16; rank_of(sq) <= rank_8; sq += 16) {
    if (bishop_covers(defending_bishop, sq, defending_king)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------

namespace {

// The rules of eval_draw. Kept out of line so that eval_draw's quick return,
// taken by most positions, does not pay for saving the registers the rules use.
[[gnu::noinline]] void draw_rules(const board_t* board, const material_entry_t* mat_info,
                                  const pawn_entry_t* pawn_info, int mul[2]) {
  for (int me = white; me <= black; me++) {
    const int opp = colour_opp(me);
    const int flags = mat_info->side_flags[me];
    const int single = pawn_info->single_file[me];
    const int enemy_king = king_square(board, opp);

    // Rook pawns with the wrong bishop: the defending king holds the corner.
    if ((flags & side_flag_pawns_bishops) != 0 && single != 0) {
      const int file = single & 15;
      if (file == file_a || file == file_h) {
        const int prom = square_make(file, me == white ? rank_8 : rank_1);
        bool right_bishop = false;
        for (unsigned live = board->piece_live[me] & ~1u; live != 0; live &= live - 1) {
          if (square_colour(board->piece_list[me][lowest_index(live)]) == square_colour(prom))
            right_bishop = true;
        }
        if (distance(enemy_king, prom) <= 1 && !right_bishop) mul[me] = mul_no_win;
      }
    }

    // The defending king blockades the pawn file on a square the bishop cannot attack.
    if ((flags & side_flag_single_bishop) != 0 && single != 0) {
      const int file = single & 15;
      const int front = single >> 4;
      if (file_of(enemy_king) == file && square_rank_for(enemy_king, me) > front) {
        bool attacks_king_colour = false;
        for (unsigned live = board->piece_live[me] & ~1u; live != 0; live &= live - 1) {
          const int square = board->piece_list[me][lowest_index(live)];
          if (piece_is_bishop_like(board->squares[square]) &&
              square_colour(square) == square_colour(enemy_king)) {
            attacks_king_colour = true;
          }
        }
        if (!attacks_king_colour) mul[me] = mul_drawish;
      }
    }

    // Knight and pawn cannot drive a blockading king away in time.
    if ((flags & side_flag_knight_pawn) != 0) {
      const int pawn = first_pawn(board, me);
      if (file_of(enemy_king) == file_of(pawn) &&
          square_rank_for(enemy_king, me) > square_rank_for(pawn, me) &&
          square_rank_for(pawn, me) <= rank_6) {
        mul[me] = mul_drawish;
      }
    }
  }

  int pawn_side;
  bool (*rule_stm)(const int[], int) = nullptr;
  bool (*rule)(const int[]) = nullptr;
  switch (mat_info->recog) {
    case recog_kqkp: pawn_side = black, rule_stm = draw_kpkq; break;
    case recog_kpkq: pawn_side = white, rule_stm = draw_kpkq; break;
    case recog_krkp: pawn_side = black, rule_stm = draw_kpkr; break;
    case recog_kpkr: pawn_side = white, rule_stm = draw_kpkr; break;
    case recog_kbkp: pawn_side = black, rule = draw_kpkb; break;
    case recog_kpkb: pawn_side = white, rule = draw_kpkb; break;
    case recog_knkp: pawn_side = black, rule = draw_kpkn; break;
    case recog_kpkn: pawn_side = white, rule = draw_kpkn; break;
    case recog_knpk: pawn_side = white, rule = draw_knpk; break;
    case recog_kknp: pawn_side = black, rule = draw_knpk; break;
    case recog_krpkr: pawn_side = white, rule = draw_krpkr; break;
    case recog_krkrp: pawn_side = black, rule = draw_krpkr; break;
    case recog_kbpkb: pawn_side = white, rule = draw_kbpkb; break;
    case recog_kbkbp: pawn_side = black, rule = draw_kbpkb; break;
    default: return;
  }

  int list[33];
  draw_init_list(list, board, pawn_side);
  const bool drawn =
      rule_stm != nullptr ? rule_stm(list, pawn_side_to_move(board, pawn_side)) : rule(list);
  if (drawn) mul[white] = mul[black] = mul_drawish;
}

}  // namespace

void eval_draw(const board_t* board, const material_entry_t* mat_info,
               const pawn_entry_t* pawn_info, int mul[2]) {
  // Most positions meet no rule: no side has a flag the rules read and the
  // ending has no rule of its own (the switch at the end of the rules).
  constexpr int rule_flags =
      side_flag_pawns_bishops | side_flag_single_bishop | side_flag_knight_pawn;
  if (((mat_info->side_flags[white] | mat_info->side_flags[black]) & rule_flags) == 0 &&
      mat_info->recog == recog_none) {
    return;
  }
  draw_rules(board, mat_info, pawn_info, mul);
}

bool recog_draw(const board_t* board, int thread) {
  material_entry_t mat_info;
  material_get_info(&mat_info, board, thread);
  if ((mat_info.flags & mat_flag_recog) == 0) return false;

  int list[33];
  switch (mat_info.recog) {
    case recog_kk:
    case recog_kbk:
    case recog_kkb:
    case recog_knk:
    case recog_kkn: return true;
    case recog_kpk:
    case recog_kkp: {
      const int side = mat_info.recog == recog_kpk ? white : black;
      draw_init_list(list, board, side);  // king, pawn, defending king
      return kpk_draw(list[1], list[0], list[2], pawn_side_to_move(board, side));
    }
    case recog_kbkb:
      return square_colour(first_piece_after_king(board, white)) ==
             square_colour(first_piece_after_king(board, black));
    case recog_kbpk:
    case recog_kkbp: {
      const int side = mat_info.recog == recog_kbpk ? white : black;
      draw_init_list(list, board, side);  // king, bishop, pawn, defending king
      return kbpk_draw(list[2], list[1], list[3]);
    }
    default: return false;
  }
}

bool kpk_draw(int pawn, int king, int defending_king, int side_to_move) {
  const int r = rank_of(pawn);
  const bool w_to_move = side_to_move == 0;
  const bool king_behind = king == pawn - 15 || king == pawn - 17;
  const bool king_beside = king == pawn - 1 || king == pawn + 1;

  if (defending_king == pawn + 16) {
    if (r < rank_7) return true;
    if (w_to_move ? king_behind : !king_behind) return true;
  } else if (defending_king == pawn + 32) {
    if (r < rank_6 || !w_to_move || !king_beside) return true;
  } else if (king_beside) {
    if (defending_king == king + 32 && w_to_move) return true;
  } else if (king == pawn + 15 || king == pawn + 16 || king == pawn + 17) {
    if (r < rank_5 && defending_king == king + 32 && w_to_move) return true;
  }

  // Rook pawns: the defending king in the corner, or the attacking king
  // shut in on the rook file.
  if (file_of(pawn) == file_a) {
    if (distance(defending_king, a8) <= 1) return true;
    const int pawn_rank = r == rank_2 ? rank_3 : r;
    if (file_of(king) == file_a && file_of(defending_king) == file_c &&
        rank_of(defending_king) > pawn_rank) {
      return true;
    }
  }
  return false;
}

bool kbpk_draw(int pawn, int bishop, int defending_king) {
  return file_of(pawn) == file_a && distance(defending_king, a8) <= 1 &&
         square_colour(bishop) != square_colour(a8);
}
