#include "knowledge/egbb/syzygy_order.h"

namespace {

constexpr int men_weight = 7;        // progress per man gone
constexpr int pawn_weight = 7;       // progress a pawn takes along when it goes
constexpr int queen_weight = 1;      // progress per queen: a promotion to one is worth more
constexpr int progress_offset = 21;  // three unmoved pawns among five men: 0

constexpr int pawn_start_rank[2] = {1, 6};  // White's and Black's second rank

static_assert(men_weight * (egbb_max_men - 4) + progress_offset == syzygy_mate_stage,
              "four men without a pawn or a queen make the wide stage");

int file_of(int square) { return square % 8; }
int rank_of(int square) { return square / 8; }
int absolute(int x) { return x < 0 ? -x : x; }
int distance(int a, int b) {
  int files = absolute(file_of(a) - file_of(b)), ranks = absolute(rank_of(a) - rank_of(b));
  return files > ranks ? files : ranks;
}

// Steps from the centre along the file plus along the rank: 0 in the four
// centre squares, 6 in a corner.
int edge_pull(int square) {
  return (absolute(2 * file_of(square) - 7) - 1) / 2 + (absolute(2 * rank_of(square) - 7) - 1) / 2;
}

// Bishop and knight mate only in a corner of the bishop's colour. How much
// nearer the mate is for each step (counted along files and ranks) the
// defending king stands from such a corner: averaged over the placements of
// the other men in the tables, mates take 28 plies from the corner itself,
// 34 a step away, 41, 46, 49, then about 50 to 56 everywhere else, least
// on the edges and in the other two corners. The edge pull adds the last.
constexpr int bishop_corner_pull[15] = {28, 22, 16, 10, 6, 4, 2, 1, 0, 0, 0, 0, 0, 0, 0};

int bishop_and_knight_pull(int square, int bishop_square) {
  bool dark = (file_of(bishop_square) + rank_of(bishop_square)) % 2 == 0;
  const int corners[2][2] = {{7, 56}, {0, 63}};  // light h1 a8, dark a1 h8
  int nearest = 14;
  for (int corner : corners[dark]) {
    int steps =
        absolute(file_of(square) - file_of(corner)) + absolute(rank_of(square) - rank_of(corner));
    if (steps < nearest) nearest = steps;
  }
  return syzygy_bishop_corner_weight * (bishop_corner_pull[nearest] + edge_pull(square));
}

}  // namespace

int syzygy_progress(const egbb_position& position) {
  int pawns = 0, advanced = 0, queens = 0;
  for (int i = 0; i < position.men; i++) {
    queens += egbb_code_kind(position.codes[i]) == egbb_queen;
    if (egbb_code_kind(position.codes[i]) != egbb_pawn) continue;
    int colour = egbb_code_colour(position.codes[i]);
    int rank = rank_of(position.squares[i]);
    pawns++;
    advanced += colour == 0 ? rank - pawn_start_rank[0] : pawn_start_rank[1] - rank;
  }
  int progress = men_weight * (egbb_max_men - position.men) + advanced - pawn_weight * pawns +
                 queen_weight * queens + progress_offset;
  return progress < 0 ? 0 : progress > syzygy_progress_max ? syzygy_progress_max : progress;
}

int syzygy_drive(const egbb_position& position, int winner) {
  int attacking_king = position.squares[winner], defending_king = position.squares[1 - winner];
  // The winner's men besides the king, and whether the loser has any.
  int bishops = 0, knights = 0, others = 0, bishop_square = 0;
  bool loser_bare = true;
  for (int i = 2; i < position.men; i++) {
    int kind = egbb_code_kind(position.codes[i]);
    if (egbb_code_colour(position.codes[i]) != winner) {
      loser_bare = false;
    } else if (kind == egbb_bishop) {
      bishops++;
      bishop_square = position.squares[i];
    } else if (kind == egbb_knight) {
      knights++;
    } else {
      others++;
    }
  }
  bool bishop_and_knight = loser_bare && bishops == 1 && knights == 1 && others == 0;
  if (bishop_and_knight) {
    int plies = kbnk_mate_plies(position, winner);
    if (plies >= 0) return syzygy_mate_ply_weight * (kbnk_longest_mate - plies);
  }
  int pull = bishop_and_knight ? bishop_and_knight_pull(defending_king, bishop_square)
                               : syzygy_edge_weight * edge_pull(defending_king);
  int nearness = 7 - distance(attacking_king, defending_king);
  return pull + syzygy_king_weight * nearness;
}

int syzygy_order(const egbb_position& position, int winner) {
  return syzygy_stage_start(syzygy_progress(position)) + syzygy_drive(position, winner);
}
