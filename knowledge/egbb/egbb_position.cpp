/*
 * Turns raw probe arguments into a checked position and derives two numbers from it: a hash key
 * and a material index. Reading fills the list of men first, then rejects shared squares, and last
 * asks the attack test whether the king of the side not to move could be taken. That test scans
 * the list of men for blockers, so no board array is kept. The key and the index assume a position
 * that has passed the read, with the kings in the first two slots.
 */
#include "knowledge/egbb/egbb_position.h"

namespace {

constexpr int first_rank = 0;
constexpr int last_rank = 7;

int file_of(int square) { return square % 8; }
int rank_of(int square) { return square / 8; }
int sign(int x) { return (x > 0) - (x < 0); }
int distance(int a, int b) {
  int files = file_of(a) - file_of(b), ranks = rank_of(a) - rank_of(b);
  files = files < 0 ? -files : files;
  ranks = ranks < 0 ? -ranks : ranks;
  return files > ranks ? files : ranks;
}

bool on_board(int square) { return square >= 0 && square < egbb_square_count; }

// Codes 1 and 7 both reduce to the king kind and are refused, since the kings come in through
// their own arguments.
bool valid_pair_code(int code) {
  return code >= 1 && code <= 2 * egbb_kind_count && egbb_code_kind(code) != egbb_king;
}

// Whether the squares strictly between from and to (on one line) are empty.
bool line_is_clear(const egbb_position& position, int from, int to) {
  int file_step = sign(file_of(to) - file_of(from));
  int rank_step = sign(rank_of(to) - rank_of(from));
  // From a1 (0) to h8 (63) the step is 8 + 1 = 9. The walk ends only by landing on the target, so
  // callers must first establish that both squares share a line.
  int step = rank_step * 8 + file_step;
  for (int square = from + step; square != to; square += step) {
    for (int i = 0; i < position.men; i++) {
      if (position.squares[i] == square) return false;
    }
  }
  return true;
}

bool man_attacks(const egbb_position& position, int man, int target) {
  int from = position.squares[man];
  int files = file_of(target) - file_of(from);
  int ranks = rank_of(target) - rank_of(from);
  bool straight = (files == 0) != (ranks == 0);
  bool diagonal = files != 0 && (files == ranks || files == -ranks);
  switch (egbb_code_kind(position.codes[man])) {
    case egbb_king: return distance(from, target) == 1;
    // Among whole numbers only 1 and 2, in either order, have squares adding up to 5.
    case egbb_knight: return files * files + ranks * ranks == 5;
    case egbb_pawn:
      return (files == 1 || files == -1) &&
             ranks == (egbb_code_colour(position.codes[man]) == 0 ? 1 : -1);
    case egbb_rook: return straight && line_is_clear(position, from, target);
    case egbb_bishop: return diagonal && line_is_clear(position, from, target);
    default:  // queen
      return (straight || diagonal) && line_is_clear(position, from, target);
  }
}

unsigned long long mix(unsigned long long x) {
  // A fixed 64-bit finaliser: every input bit changes about half the output.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

constexpr unsigned long long side_salt = 0x2545F4914F6CDD1Dull;

}  // namespace

bool egbb_square_attacked(const egbb_position& position, int square, int colour) {
  for (int i = 0; i < position.men; i++) {
    if (egbb_code_colour(position.codes[i]) != colour || position.squares[i] == square) continue;
    if (man_attacks(position, i, square)) return true;
  }
  return false;
}

bool egbb_position_read(int side, int white_king, int black_king, const int pair_codes[],
                        const int pair_squares[], egbb_position* position) {
  if (side != 0 && side != 1) return false;
  if (!on_board(white_king) || !on_board(black_king)) return false;
  // Filling starts before the remaining checks, so after a false return the position may be partly
  // written.
  position->side = side;
  position->men = 2;
  position->codes[0] = egbb_white_king;
  position->squares[0] = white_king;
  position->codes[1] = egbb_black_king;
  position->squares[1] = black_king;
  for (int pair = 0; pair < egbb_max_pairs; pair++) {
    int code = pair_codes[pair], square = pair_squares[pair];
    if (code == 0) continue;
    if (!valid_pair_code(code) || !on_board(square)) return false;
    if (egbb_code_kind(code) == egbb_pawn &&
        (rank_of(square) == first_rank || rank_of(square) == last_rank)) {
      return false;
    }
    position->codes[position->men] = code;
    position->squares[position->men] = square;
    position->men++;
  }
  for (int i = 0; i < position->men; i++) {
    for (int j = i + 1; j < position->men; j++) {
      if (position->squares[i] == position->squares[j]) return false;
    }
  }
  // The side to move must not be able to take the other king.
  int other = 1 - side;
  // Adjacent kings are refused here too, because a king counts as attacking its neighbouring
  // squares. The side to move may itself be in check.
  return !egbb_square_attacked(*position, position->squares[other], side);
}

unsigned long long egbb_position_key(const egbb_position& position) {
  unsigned long long key = mix(side_salt + static_cast<unsigned long long>(position.side));
  for (int i = 0; i < position.men; i++) {
    // Code times 64 plus square is different for every man and square, and XOR makes the order
    // irrelevant. No two terms cancel, as the squares are all different.
    key ^= mix(static_cast<unsigned long long>(position.codes[i]) * egbb_square_count +
               static_cast<unsigned long long>(position.squares[i]));
  }
  return key;
}

int egbb_material(const egbb_position& position, bool other_way) {
  int material = 0;
  for (int i = 2; i < position.men; i++) {
    int colour = egbb_code_colour(position.codes[i]) ^ (other_way ? 1 : 0);
    // White's queen to pawn take shifts 0 to 8, Black's 10 to 18. A white queen against a black
    // rook gives 1 + 4096 = 4097, or 1024 + 4 = 1028 with colours swapped. At most three men
    // besides the kings means a two-bit count cannot overflow into the next.
    int shift = 2 * (colour * (egbb_kind_count - 1) + egbb_code_kind(position.codes[i]) - 2);
    material += 1 << shift;
  }
  return material;
}
