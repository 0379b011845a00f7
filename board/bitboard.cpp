#include "board/bitboard.h"

#include "board/piece.h"

bitboard_t ray_bb[direction_count][64];
bitboard_t knight_bb[64];
bitboard_t king_bb[64];
bitboard_t bishop_lines_bb[64];
bitboard_t rook_lines_bb[64];
int step_direction[2 * step_direction_offset + 1];
int8_t direction_between[64][64];
bitboard_t line_bb[4][64];
uint8_t rank_reach_table[8][64];

namespace {

// Targets of single steps that stay on the board.
bitboard_t leaper_targets(int square, const int* steps) {
  bitboard_t targets = 0;
  for (int i = 0; steps[i] != 0; i++) {
    if (square_is_ok(square + steps[i])) targets |= bb_of_square(square + steps[i]);
  }
  return targets;
}

bool step_is_diagonal(int step) { return step == -17 || step == -15 || step == 15 || step == 17; }

// The slider tables' slots, 2^(relevant squares) per square summed over the
// board: bishops see 5 to 9 relevant squares, rooks 10 to 12.
constexpr int bishop_slot_count = 5248;
constexpr int rook_slot_count = 102400;
bitboard_t slider_slots[bishop_slot_count + rook_slot_count];

// The relevant squares of a slider on the square: each of its rays without
// the ray's last square.
bitboard_t relevant_squares(int sq64, const int (&directions)[4]) {
  bitboard_t mask = 0;
  for (int direction : directions) {
    bitboard_t ray = ray_bb[direction][sq64];
    if (ray == 0) continue;
    int last = direction_is_up(direction) ? bb_highest(ray) : bb_lowest(ray);
    mask |= ray & ~bb_of_sq64(last);
  }
  return mask;
}

// Fills one slider's tables from the first free slot on, square after
// square, and returns the next free slot: every set of men on a square's
// relevant squares (walked by the carry-rippler step, sub = (sub - mask) &
// mask) gets the reach that bb_ray_reach finds along the slider's rays.
#if VESK_SLIDER_TABLES
bitboard_t* slider_tables_init(slider_table_t* tables, const int (&directions)[4],
                               bitboard_t* slots) {
#else
[[gnu::target("bmi2")]] bitboard_t* slider_tables_init(slider_table_t* tables,
                                                       const int (&directions)[4],
                                                       bitboard_t* slots) {
#endif
  for (int sq64 = 0; sq64 < 64; sq64++) {
    slider_table_t& table = tables[sq64];
    table.mask = relevant_squares(sq64, directions);
    table.reach = slots;
    bitboard_t sub = 0;
    do {
      bitboard_t reach = 0;
      for (int direction : directions) reach |= bb_ray_reach(direction, sq64, sub);
      slots[_pext_u64(sub, table.mask)] = reach;
      sub = (sub - table.mask) & table.mask;
    } while (sub != 0);
    slots += bitboard_t{1} << bb_count(table.mask);
  }
  return slots;
}

}  // namespace

slider_table_t bishop_table[64];
slider_table_t rook_table[64];
#if !VESK_SLIDER_TABLES
bool slider_tables_built = false;
#endif

void bitboard_init() {
  for (int& entry : step_direction) entry = -1;
  for (int direction = 0; direction < direction_count; direction++) {
    step_direction[direction_steps[direction] + step_direction_offset] = direction;
  }

  for (int sq64 = 0; sq64 < 64; sq64++) {
    int square = sq64_to_square[sq64];
    bishop_lines_bb[sq64] = 0;
    rook_lines_bb[sq64] = 0;
    for (int direction = 0; direction < direction_count; direction++) {
      int step = direction_steps[direction];
      bitboard_t ray = 0;
      for (int sq = square + step; square_is_ok(sq); sq += step) ray |= bb_of_square(sq);
      ray_bb[direction][sq64] = ray;
      if (step_is_diagonal(step)) {
        bishop_lines_bb[sq64] |= ray;
      } else {
        rook_lines_bb[sq64] |= ray;
      }
    }
    for (int to64 = 0; to64 < 64; to64++) direction_between[sq64][to64] = -1;
    for (int direction = 0; direction < direction_count; direction++) {
      for (bitboard_t ray = ray_bb[direction][sq64]; ray != 0; ray = bb_without_lowest(ray)) {
        direction_between[sq64][bb_lowest(ray)] = static_cast<int8_t>(direction);
      }
    }
    for (int line = 0; line < 4; line++) {
      line_bb[line][sq64] = ray_bb[line][sq64] | ray_bb[direction_count - 1 - line][sq64];
    }
    knight_bb[sq64] = leaper_targets(square, knight_steps);
    king_bb[sq64] = leaper_targets(square, king_steps);
  }

  // A walk each way along the rank, up to the first man or the edge.
  for (int file = 0; file < 8; file++) {
    for (int inner = 0; inner < 64; inner++) {
      int men = inner << 1, reach = 0;
      for (int to = file + 1; to < 8; to++) {
        reach |= 1 << to;
        if ((men & (1 << to)) != 0) break;
      }
      for (int to = file - 1; to >= 0; to--) {
        reach |= 1 << to;
        if ((men & (1 << to)) != 0) break;
      }
      rank_reach_table[file][inner] = static_cast<uint8_t>(reach);
    }
  }

#if !VESK_SLIDER_TABLES
  slider_tables_built = __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("bmi") &&
                        __builtin_cpu_supports("popcnt") && !__builtin_cpu_is("znver1") &&
                        !__builtin_cpu_is("znver2");
  if (!slider_tables_built) return;
#endif
  bitboard_t* rook_slots = slider_tables_init(bishop_table, bishop_directions, slider_slots);
  slider_tables_init(rook_table, rook_directions, rook_slots);
}
