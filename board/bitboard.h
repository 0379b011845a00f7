// Square sets as 64-bit masks over the 64-square index (a1 = bit 0 .. h8 =
// bit 63), and the geometry tables that turn a walk along a line into a few
// mask operations: the ray of every direction from every square, the knight
// and king targets, and the lines a bishop or rook sees on an empty board.
//
// The board keeps one mask per colour and one per 12-kind (board_t), so a
// question like "which men stand on this ray" is one AND. The walks of the
// 16x16 array stay the reference; the masks only answer the same questions
// faster, and the generators still emit moves in the array's walk order.
//
// The tables are written once by bitboard_init (called from attack_init) and
// only read afterwards.
#pragma once

#include <immintrin.h>  // _pext_u64

#include <cstdint>

#include "board/piece.h"
#include "board/square.h"

typedef uint64_t bitboard_t;

// Directions in the order of queen_steps (and of king_steps): the first four
// walk towards lower squares, the last four towards higher ones.
constexpr int direction_count = 8;
constexpr int direction_steps[direction_count] = {-17, -16, -15, -1, 1, 15, 16, 17};
constexpr bool direction_is_up(int direction) { return direction >= 4; }
// Steps -17, -15, 15 and 17: directions 0, 2, 5 and 7, the bits of 0xA5.
constexpr bool direction_is_diagonal(int direction) { return ((0xA5 >> direction) & 1) != 0; }
// The directions of a slider's step list, in its order (bishop -17, -15, 15,
// 17; rook -16, -1, 1, 16; queen all eight), as indexes of direction_steps.
constexpr int bishop_directions[] = {0, 2, 5, 7};
constexpr int rook_directions[] = {1, 3, 4, 6};
constexpr int queen_directions[] = {0, 1, 2, 3, 4, 5, 6, 7};

// Squares from the square (excluded) to the board edge along the direction.
extern bitboard_t ray_bb[direction_count][64];
// Knight and king targets of a square.
extern bitboard_t knight_bb[64];
extern bitboard_t king_bb[64];
// Every square a bishop (diagonals) or a rook (rank and file) on the square
// sees on an empty board.
extern bitboard_t bishop_lines_bb[64];
extern bitboard_t rook_lines_bb[64];
// Direction index of a unit step, indexed by step + step_direction_offset;
// -1 for anything that is not one of the eight unit steps.
constexpr int step_direction_offset = 17;
extern int step_direction[2 * step_direction_offset + 1];

// The direction leading from the first square to the second, by 64-square
// indexes, when they share a rank, file or diagonal; -1 otherwise (and for
// a square and itself).
extern int8_t direction_between[64][64];
inline int direction_to(int from64, int to64) { return direction_between[from64][to64]; }

void bitboard_init();

inline bitboard_t bb_of_sq64(int sq64) { return bitboard_t{1} << sq64; }
inline bitboard_t bb_of_square(int square) { return bb_of_sq64(square_to_sq64[square]); }
inline bool bb_has_sq64(bitboard_t set, int sq64) { return ((set >> sq64) & 1) != 0; }

// Lowest and highest member; the set must not be empty (both builtins are
// undefined on 0).
inline int bb_lowest(bitboard_t set) { return __builtin_ctzll(set); }
inline int bb_highest(bitboard_t set) { return 63 - __builtin_clzll(set); }
inline bitboard_t bb_without_lowest(bitboard_t set) { return set & (set - 1); }
// Members of a set. Built for a processor with a population-count
// instruction, the builtin is that instruction; for the baseline x86-64 the
// compiler makes it a call into its support library, through the dynamic
// linker's table, slower than the dozen steps below done in place: count the
// bits in pairs, then in fours, then in bytes, and sum the bytes with one
// multiplication, whose top byte collects them.
inline int bb_count(bitboard_t set) {
#if defined(__POPCNT__)
  return __builtin_popcountll(set);
#else
  set = set - ((set >> 1) & 0x5555555555555555ull);
  set = (set & 0x3333333333333333ull) + ((set >> 2) & 0x3333333333333333ull);
  set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((set * 0x0101010101010101ull) >> 56);
#endif
}

constexpr bitboard_t file_a_bb = 0x0101010101010101ull;
constexpr bitboard_t file_h_bb = file_a_bb << 7;
constexpr bitboard_t rank_1_bb = 0xFFull;
// Each colour's seventh rank, where its pawns stand before promoting.
constexpr bitboard_t seventh_rank_bb[colour_count] = {rank_1_bb << 48, rank_1_bb << 8};

// The squares the pawns of the colour attack (diagonally forward), towards
// the lower files and towards the higher files. One rank is 8 bits; a pawn on
// the a-file has no capture towards lower files, one on the h-file none
// towards higher files.
inline bitboard_t bb_pawn_attacks_lower(bitboard_t pawns, int colour) {
  return colour == white ? (pawns & ~file_a_bb) << 7 : (pawns & ~file_a_bb) >> 9;
}
inline bitboard_t bb_pawn_attacks_higher(bitboard_t pawns, int colour) {
  return colour == white ? (pawns & ~file_h_bb) << 9 : (pawns & ~file_h_bb) >> 7;
}
// Both, the union of the two above, with one test of the colour (the form
// its callers compile to the fewest instructions).
inline bitboard_t bb_pawn_attacks(bitboard_t pawns, int colour) {
  if (colour == white) return ((pawns & ~file_a_bb) << 7) | ((pawns & ~file_h_bb) << 9);
  return ((pawns & ~file_a_bb) >> 9) | ((pawns & ~file_h_bb) >> 7);
}

// The first man met walking from the square along the direction, as a
// 64-square index, or -1 when the walk reaches the edge. Walking up, the
// nearest man is the lowest member of the ray; walking down, the highest.
inline int bb_first_on_ray(int direction, int sq64, bitboard_t occupied) {
  bitboard_t met = ray_bb[direction][sq64] & occupied;
  if (met == 0) return -1;
  return direction_is_up(direction) ? bb_lowest(met) : bb_highest(met);
}

// The squares a slider on the square reaches along the direction: every
// square of the walk up to the first man met, that man's square included,
// or up to the edge without one. Branch-free: without a man the walk is taken
// to end on the board's last square on that side (h8 walking up, a1 walking
// down), whose ray in the same direction is empty, so the XOR keeps the
// whole ray; with one, it removes the part of the ray beyond the man. Test
// oracle: the walk over the 16x16 array
// (Bitboard.ReachOfEveryRayAndSliderMatchesTheArrayWalk).
inline bitboard_t bb_ray_reach(int direction, int sq64, bitboard_t occupied) {
  bitboard_t ray = ray_bb[direction][sq64];
  bitboard_t met = ray & occupied;
  int end = direction_is_up(direction) ? bb_lowest(met | bb_of_sq64(63))
                                       : bb_highest(met | bb_of_sq64(0));
  return ray ^ ray_bb[direction][end];
}

// The lines through a square, each without the square: the two rays of
// opposite directions d and 7 - d of direction_steps, by line index
// min(d, 7 - d): line_diagonal (steps -17, +17), line_file (-16, +16),
// line_antidiagonal (-15, +15), line_rank (-1, +1).
constexpr int line_diagonal = 0, line_file = 1, line_antidiagonal = 2, line_rank = 3;
extern bitboard_t line_bb[4][64];
// What a slider on file f reaches along its rank, by f and the men on the
// six inner squares of the rank (files b to g as bits 0 to 5): the men on
// the a- and h-files end a walk either way, so they need not be known.
extern uint8_t rank_reach_table[8][64];

// The reach along a file or a diagonal through the square, both ways at once.
// Subtracting the square's bit from the men on the line borrows through the
// empty squares above it and stops at the first man, so the bits that change
// are the squares up to that man, and it; the byte swap reverses the ranks,
// which on a line with one square per rank reverses the line, so the same
// subtraction there finds the squares below. The men the two walks never
// reach are unchanged in both and cancel out in the XOR. A rank has all its
// squares in one byte, which the swap leaves in order: ranks take the table.
inline bitboard_t bb_line_reach(int line, int sq64, bitboard_t occupied) {
  bitboard_t mask = line_bb[line][sq64];
  bitboard_t men = occupied & mask;
  bitboard_t up = men - bb_of_sq64(sq64);
  bitboard_t down = __builtin_bswap64(men) - __builtin_bswap64(bb_of_sq64(sq64));
  return (up ^ __builtin_bswap64(down)) & mask;
}
inline bitboard_t bb_rank_reach(int sq64, bitboard_t occupied) {
  int shift = sq64 & ~7;  // the rank's first square
  return bitboard_t{rank_reach_table[sq64 & 7][(occupied >> (shift + 1)) & 63]} << shift;
}

// What a bishop or a rook on the square reaches along its four rays: the same
// squares as bb_ray_reach in each of its directions. Test oracle: the walk
// over the 16x16 array (Bitboard.ReachOfEveryRayAndSliderMatchesTheArrayWalk,
// Bitboard.SliderReachMatchesTheWalkForEveryBlockerSet).
//
// With a fast bit-gather instruction (BMI2, microcoded on the first two Zen
// generations and so not taken there), each square has a table of reaches
// with a slot per set of men on its relevant squares: the lines of the piece
// without the last square of each ray, as a man there ends no walk that would
// go on. The instruction gathers those men's bits into the slot's index. The
// tables hold 107,648 reaches of 8 bytes (861 KB), built once by
// bitboard_init and shared by all threads. The native build for such a
// processor reads every reach from them. Elsewhere the line forms above
// answer, and the portable build still builds the tables when the processor
// has the instruction (slider_tables_built), for the code compiled for it
// (the piece terms of the evaluation, the scored capture stage and the
// exchange evaluator's direct attackers). The same table form with a
// multiplication in place of the gather searched fewer instructions but took
// longer, its multiplication and table reads being slower than the byte
// swaps.
struct slider_table_t {
  bitboard_t mask;          // the relevant squares
  const bitboard_t* reach;  // the square's first slot
};
extern slider_table_t bishop_table[64];
extern slider_table_t rook_table[64];

#if defined(__BMI2__) && !defined(__znver1__) && !defined(__znver2__)
#define VESK_SLIDER_TABLES 1
constexpr bool slider_tables_built = true;
inline bitboard_t slider_table_reach(const slider_table_t& table, bitboard_t occupied) {
  return table.reach[_pext_u64(occupied, table.mask)];
}
inline bitboard_t bb_bishop_reach(int sq64, bitboard_t occupied) {
  return slider_table_reach(bishop_table[sq64], occupied);
}
inline bitboard_t bb_rook_reach(int sq64, bitboard_t occupied) {
  return slider_table_reach(rook_table[sq64], occupied);
}
#else
#define VESK_SLIDER_TABLES 0
// Built only where the processor has the gather instruction and the bit
// count and bit scan instructions of the same generation (every processor
// with the first has the others), so that code reading the tables is
// compiled for them all.
#define VESK_GATHER_TARGET "popcnt,bmi,bmi2"
extern bool slider_tables_built;
// Only for code compiled for VESK_GATHER_TARGET, and only once
// slider_tables_built.
[[gnu::target(VESK_GATHER_TARGET)]] inline bitboard_t slider_table_reach(
    const slider_table_t& table, bitboard_t occupied) {
  return table.reach[_pext_u64(occupied, table.mask)];
}
inline bitboard_t bb_bishop_reach(int sq64, bitboard_t occupied) {
  return bb_line_reach(line_diagonal, sq64, occupied) |
         bb_line_reach(line_antidiagonal, sq64, occupied);
}
inline bitboard_t bb_rook_reach(int sq64, bitboard_t occupied) {
  return bb_line_reach(line_file, sq64, occupied) | bb_rank_reach(sq64, occupied);
}
#endif

// A hot function of the portable build may have a copy compiled for
// VESK_GATHER_TARGET, called only once slider_tables_built, that reads its
// reaches from the tables: that copy instantiates these with gathered = true.
// Elsewhere they are bb_bishop_reach and bb_rook_reach.
template <bool gathered>
[[gnu::always_inline]] inline bitboard_t bb_bishop_reach_of(int sq64, bitboard_t occupied) {
  if constexpr (gathered) return slider_table_reach(bishop_table[sq64], occupied);
  return bb_bishop_reach(sq64, occupied);
}
template <bool gathered>
[[gnu::always_inline]] inline bitboard_t bb_rook_reach_of(int sq64, bitboard_t occupied) {
  if constexpr (gathered) return slider_table_reach(rook_table[sq64], occupied);
  return bb_rook_reach(sq64, occupied);
}
