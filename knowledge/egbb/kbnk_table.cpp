#include "knowledge/egbb/kbnk_table.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace {

using bitboard = uint64_t;

constexpr int dark_square_count = 32;
constexpr int king_domain_size = 20;
// The pieces of the attacking side, as one placement: (king, bishop on a
// dark square, knight); the defending king's squares are a bitboard.
constexpr int placement_count = egbb_square_count * dark_square_count * egbb_square_count;
constexpr size_t entries_per_side =
    size_t{king_domain_size} * dark_square_count * egbb_square_count * egbb_square_count;

constexpr bitboard file_a = 0x0101010101010101ull;
constexpr bitboard file_h = 0x8080808080808080ull;

int file_of(int square) { return square & 7; }
int rank_of(int square) { return square >> 3; }
int square_at(int file, int rank) { return rank * 8 + file; }
bool on_board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
bool is_dark(int square) { return (file_of(square) + rank_of(square)) % 2 == 0; }
bitboard bit(int square) { return bitboard{1} << square; }

// The four symmetries of the board that keep each square's colour: the
// identity, the reflection in the a1-h8 diagonal, the half turn and the
// reflection in the a8-h1 diagonal.
enum symmetry { identity, diagonal, half_turn, antidiagonal };

int transformed(int square, symmetry s) {
  int f = file_of(square), r = rank_of(square);
  switch (s) {
    case diagonal: return square_at(r, f);
    case half_turn: return square_at(7 - f, 7 - r);
    case antidiagonal: return square_at(7 - r, 7 - f);
    default: return square;
  }
}

// The attacking king's domain: on or left of the a1-h8 diagonal and on or
// below the a8-h1 diagonal (files a-d, 20 squares). The symmetry that brings
// a king square there.
symmetry into_domain(int square) {
  int f = file_of(square), r = rank_of(square);
  if (f + r <= 7) return f <= r ? identity : diagonal;
  return f >= r ? half_turn : antidiagonal;
}

struct square_tables {
  int dark_index[egbb_square_count];  // -1 on light squares
  int dark_square[dark_square_count];
  int domain_index[egbb_square_count];  // -1 outside the domain
  bitboard king_attacks[egbb_square_count];
  bitboard knight_attacks[egbb_square_count];
};

square_tables make_square_tables() {
  square_tables t{};
  int dark = 0, domain = 0;
  for (int square = 0; square < egbb_square_count; square++) {
    t.dark_index[square] = is_dark(square) ? dark : -1;
    if (is_dark(square)) t.dark_square[dark++] = square;
    t.domain_index[square] = into_domain(square) == identity ? domain++ : -1;
    const int king_steps[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                  {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    const int knight_steps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                    {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (int i = 0; i < 8; i++) {
      int f = file_of(square), r = rank_of(square);
      if (on_board(f + king_steps[i][0], r + king_steps[i][1])) {
        t.king_attacks[square] |= bit(square_at(f + king_steps[i][0], r + king_steps[i][1]));
      }
      if (on_board(f + knight_steps[i][0], r + knight_steps[i][1])) {
        t.knight_attacks[square] |= bit(square_at(f + knight_steps[i][0], r + knight_steps[i][1]));
      }
    }
  }
  return t;
}

const square_tables& tables() {
  static const square_tables t = make_square_tables();
  return t;
}

constexpr int bishop_steps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

bitboard bishop_attacks(int square, bitboard blockers) {
  bitboard attacks = 0;
  for (const auto& step : bishop_steps) {
    int f = file_of(square) + step[0], r = rank_of(square) + step[1];
    for (; on_board(f, r); f += step[0], r += step[1]) {
      attacks |= bit(square_at(f, r));
      if ((blockers & bit(square_at(f, r))) != 0) break;
    }
  }
  return attacks;
}

// The squares next to some square of x.
bitboard neighbours(bitboard x) {
  bitboard east = (x << 1) & ~file_a, west = (x >> 1) & ~file_h;
  bitboard row = x | east | west;
  return east | west | (row << 8) | (row >> 8);
}

int placement(int king, int bishop_index, int knight) {
  return (king * dark_square_count + bishop_index) * egbb_square_count + knight;
}

size_t entry(bool attacker_to_move, int domain_king, int bishop_index, int knight, int defender) {
  size_t index =
      ((static_cast<size_t>(domain_king) * dark_square_count + bishop_index) * egbb_square_count +
       knight) *
          egbb_square_count +
      defender;
  return (attacker_to_move ? 0 : entries_per_side) + index;
}

std::atomic<const unsigned char*> published{nullptr};
unsigned char* owned = nullptr;

// The working sets of the build, per placement of the attacking men: where
// the defending king may stand with the defender to move, which squares the
// attacker covers (the defending king taken off), and the squares where the
// position is known won with the attacker to move, lost with the defender
// to move.
struct work_sets {
  bitboard legal[placement_count];
  bitboard covered[placement_count];
  bitboard won[placement_count];
  bitboard lost[placement_count];
};

void record(unsigned char* table, int king, int bishop_index, int knight, bool attacker_to_move,
            bitboard squares, int plies) {
  int domain = tables().domain_index[king];
  if (domain < 0) return;
  for (; squares != 0; squares &= squares - 1) {
    int defender = __builtin_ctzll(squares);
    table[entry(attacker_to_move, domain, bishop_index, knight, defender)] =
        static_cast<unsigned char>(plies + 1);
  }
}

void set_up(work_sets* sets, unsigned char* table) {
  const square_tables& t = tables();
  for (int king = 0; king < egbb_square_count; king++) {
    for (int b = 0; b < dark_square_count; b++) {
      for (int knight = 0; knight < egbb_square_count; knight++) {
        int p = placement(king, b, knight), bishop = t.dark_square[b];
        sets->won[p] = sets->lost[p] = 0;
        if (king == bishop || king == knight || bishop == knight) {
          sets->legal[p] = sets->covered[p] = 0;
          continue;
        }
        bitboard men = bit(king) | bit(bishop) | bit(knight);
        sets->covered[p] = t.king_attacks[king] | t.knight_attacks[knight] |
                           bishop_attacks(bishop, bit(king) | bit(knight));
        sets->legal[p] = ~men & ~t.king_attacks[king];
        // Mated: in check, and every square next to the king covered (a
        // man standing there unprotected could be taken).
        bitboard free = ~sets->covered[p] & ~bit(king);
        sets->lost[p] = sets->legal[p] & sets->covered[p] & ~neighbours(free);
        record(table, king, b, knight, false, sets->lost[p], 0);
      }
    }
  }
}

// Attacker to move: won in plies when some move reaches a position lost
// for the defender (within plies - 1). Returns whether anything was new.
bool attacker_step(work_sets* sets, unsigned char* table, int plies) {
  const square_tables& t = tables();
  bool found = false;
  for (int king = 0; king < egbb_square_count; king++) {
    for (int b = 0; b < dark_square_count; b++) {
      int bishop = t.dark_square[b];
      for (int knight = 0; knight < egbb_square_count; knight++) {
        int p = placement(king, b, knight);
        if (sets->legal[p] == 0) continue;
        bitboard reach = 0;
        bitboard own = bit(king) | bit(bishop) | bit(knight);
        for (bitboard to = t.king_attacks[king] & ~own; to != 0; to &= to - 1) {
          reach |= sets->lost[placement(__builtin_ctzll(to), b, knight)];
        }
        for (bitboard to = t.knight_attacks[knight] & ~own; to != 0; to &= to - 1) {
          reach |= sets->lost[placement(king, b, __builtin_ctzll(to))];
        }
        for (const auto& step : bishop_steps) {
          // The defending king on a square passed over blocks the move.
          bitboard passed = 0;
          int f = file_of(bishop) + step[0], r = rank_of(bishop) + step[1];
          for (; on_board(f, r); f += step[0], r += step[1]) {
            int to = square_at(f, r);
            if ((own & bit(to)) != 0) break;
            reach |= sets->lost[placement(king, t.dark_index[to], knight)] & ~passed;
            passed |= bit(to);
          }
        }
        bitboard fresh = reach & sets->legal[p] & ~sets->covered[p] & ~sets->won[p];
        if (fresh == 0) continue;
        sets->won[p] |= fresh;
        record(table, king, b, knight, true, fresh, plies);
        found = true;
      }
    }
  }
  return found;
}

// Defender to move: lost in plies when the king has a move and every move
// reaches a position won for the attacker (within plies - 1).
bool defender_step(work_sets* sets, unsigned char* table, int plies) {
  bool found = false;
  for (int king = 0; king < egbb_square_count; king++) {
    for (int b = 0; b < dark_square_count; b++) {
      for (int knight = 0; knight < egbb_square_count; knight++) {
        int p = placement(king, b, knight);
        if (sets->legal[p] == 0) continue;
        bitboard free = ~sets->covered[p] & ~bit(king);
        bitboard escapes = free & ~sets->won[p];
        bitboard fresh = sets->legal[p] & ~sets->lost[p] & ~neighbours(escapes) &
                         (neighbours(free) | sets->covered[p]);
        if (fresh == 0) continue;
        sets->lost[p] |= fresh;
        record(table, king, b, knight, false, fresh, plies);
        found = true;
      }
    }
  }
  return found;
}

}  // namespace

bool kbnk_build() {
  if (owned != nullptr) return true;
  unsigned char* table = new (std::nothrow) unsigned char[2 * entries_per_side]();
  work_sets* sets = new (std::nothrow) work_sets;
  if (table == nullptr || sets == nullptr) {
    delete[] table;
    delete sets;
    return false;
  }
  set_up(sets, table);
  for (int plies = 1;; plies += 2) {
    bool won = attacker_step(sets, table, plies);
    bool lost = defender_step(sets, table, plies + 1);
    if (!won && !lost) break;
  }
  delete sets;
  owned = table;
  published.store(table, std::memory_order_release);
  return true;
}

void kbnk_release() {
  published.store(nullptr, std::memory_order_release);
  delete[] owned;
  owned = nullptr;
}

bool kbnk_ready() { return published.load(std::memory_order_acquire) != nullptr; }

int kbnk_mate_plies(const egbb_position& position, int winner) {
  const unsigned char* table = published.load(std::memory_order_acquire);
  if (table == nullptr || position.men != 4) return -1;
  int attacker = position.squares[winner], defender = position.squares[1 - winner];
  int bishop = -1, knight = -1;
  for (int i = 2; i < position.men; i++) {
    if (egbb_code_colour(position.codes[i]) != winner) return -1;
    int kind = egbb_code_kind(position.codes[i]);
    if (kind == egbb_bishop) bishop = position.squares[i];
    if (kind == egbb_knight) knight = position.squares[i];
  }
  if (bishop < 0 || knight < 0) return -1;
  // A light-squared bishop: the mirror image across the files has it on a
  // dark square.
  int mirror = is_dark(bishop) ? 0 : 7;
  attacker ^= mirror, defender ^= mirror, bishop ^= mirror, knight ^= mirror;
  symmetry s = into_domain(attacker);
  const square_tables& t = tables();
  unsigned char plies = table[entry(
      position.side == winner, t.domain_index[transformed(attacker, s)],
      t.dark_index[transformed(bishop, s)], transformed(knight, s), transformed(defender, s))];
  return plies == 0 ? -1 : plies - 1;
}
