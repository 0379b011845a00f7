#include "knowledge/egbb/egbb_gaviota_root.h"

#include "knowledge/egbb/egbb_gaviota.h"
#include "knowledge/egbb/egbb_score.h"

namespace {

// An answer one ply further from the mate, seen from the other side: the
// value for the side that moved into the position answered.
int one_ply_back(int answer) {
  if (answer == score_draw) return score_draw;
  bool mated = answer < 0;
  int plies = mated ? answer + score_mate : score_mate - answer;
  return gaviota_mate_score(mated, plies + 1);
}

// The answer for a position in which the side to move may also take en
// passant on ep_square: the better of the answer without that right and
// the captures' (answers order as the side to move prefers them).
int answer_with_ep(const egbb_position& position, int ep_square) {
  int answer = gaviota_probe(position);
  if (answer == score_unknown || ep_square == egbb_no_ep) return answer;
  egbb_root capture_root;
  capture_root.position = position;
  capture_root.ep_square = ep_square;
  capture_root.halfmove_clock = 0;
  capture_root.repeated = false;
  capture_root.move_count = 0;
  for (int i = 0; i < position.men; i++) {
    int from = position.squares[i];
    int file_gap = from % 8 - ep_square % 8;
    bool beside = (file_gap == 1 || file_gap == -1) &&
                  from / 8 == ep_square / 8 + (position.side == 0 ? -1 : 1);
    if (egbb_code_colour(position.codes[i]) != position.side ||
        egbb_code_kind(position.codes[i]) != egbb_pawn || !beside) {
      continue;
    }
    capture_root.moves[capture_root.move_count++] = egbb_root_move{from, ep_square, 0};
  }
  for (int i = 0; i < capture_root.move_count; i++) {
    egbb_position taken;
    int taken_ep;
    bool zeroing;
    if (!egbb_root_child(capture_root, i, &taken, &taken_ep, &zeroing)) continue;
    int after = gaviota_probe(taken);
    if (after == score_unknown) return score_unknown;
    int value = one_ply_back(after);
    if (value > answer) answer = value;
  }
  return answer;
}

}  // namespace

bool gaviota_rank_root(const egbb_root& root, int ranks[], int scores[]) {
  int best = 0;
  bool best_assured = false;
  for (int i = 0; i < root.move_count; i++) {
    egbb_position child;
    int child_ep;
    bool zeroing;
    if (!egbb_root_child(root, i, &child, &child_ep, &zeroing)) return false;
    int answer = answer_with_ep(child, child_ep);
    if (answer == score_unknown) return false;
    egbb_ranked_move ranked = egbb_mate_ranked(answer, zeroing, root.halfmove_clock);
    ranks[i] = ranked.rank;
    scores[i] = ranked.score;
    if (i == 0 || ranked.rank > best) {
      best = ranked.rank;
      best_assured = ranked.assured;
    }
  }
  return best_assured;
}
