#include "search/strength.h"

#include <cmath>
#include <utility>

#include "eval/value.h"
#include "frontend/option.h"
#include "search/search_state.h"

namespace {

// The measured anchors, by rating: between two of them the node budget is
// interpolated geometrically, the other figures linearly. The last anchor
// bounds the levels just below the top, which is full strength. The budgets and
// the noise were set by matches against a rated ladder at 10+0.1 (the
// README's calibration table and bench/strength.sh).
struct anchor_t {
  int elo;
  double nodes;
  int lines;
  int noise;
  int max_loss;
};

constexpr anchor_t anchors[] = {
    {strength_elo_min, 300, 3, 40, 80},
    {1700, 6000, 1, 0, 0},
    {2000, 80000, 1, 0, 0},
    {strength_elo_max, 1500000, 1, 0, 0},
};
constexpr int anchor_count = sizeof anchors / sizeof anchors[0];

int lerp(int low, int high, double t) {
  return static_cast<int>(std::lround(low + (high - low) * t));
}

std::mt19937_64& choice_random() {
  static std::mt19937_64 random{std::random_device{}()};
  return random;
}

}  // namespace

strength_level_t strength_level(int elo) {
  if (elo >= strength_elo_max) return strength_level_t{true, 0, 1, 0, 0};
  if (elo < anchors[0].elo) elo = anchors[0].elo;
  int i = 0;
  while (i + 2 < anchor_count && elo > anchors[i + 1].elo) i++;
  const anchor_t& low = anchors[i];
  const anchor_t& high = anchors[i + 1];
  double t = static_cast<double>(elo - low.elo) / (high.elo - low.elo);
  strength_level_t level;
  level.full = false;
  level.nodes =
      static_cast<uint64_t>(std::llround(low.nodes * std::pow(high.nodes / low.nodes, t)));
  level.lines = lerp(low.lines, high.lines, t);
  level.noise = lerp(low.noise, high.noise, t);
  level.max_loss = lerp(low.max_loss, high.max_loss, t);
  return level;
}

bool strength_is_limited() { return option_get_bool(option_uci_limit_strength); }

strength_level_t strength_current_level() { return strength_level(option_get_int(option_uci_elo)); }

int strength_choose(const int* values, int count, const strength_level_t& level,
                    std::mt19937_64& random) {
  if (count <= 1 || values[0] > value_mate_bound) return 0;
  std::normal_distribution<double> noise(0.0, level.noise > 0 ? level.noise : 1.0);
  int chosen = 0;
  double chosen_score = values[0] + (level.noise > 0 ? noise(random) : 0.0);
  for (int k = 1; k < count; k++) {
    if (values[0] - values[k] > level.max_loss) continue;
    double score = values[k] + (level.noise > 0 ? noise(random) : 0.0);
    if (score > chosen_score) {
      chosen = k;
      chosen_score = score;
    }
  }
  return chosen;
}

int strength_prepare(int threads) {
  if (!strength_is_limited()) return threads;
  strength_level_t level = strength_current_level();
  if (level.full) return threads;
  if (!search_limits.nodes_are_limited || search_limits.node_limit > level.nodes) {
    search_limits.nodes_are_limited = true;
    search_limits.node_limit = level.nodes;
  }
  int lines = level.lines < multipv_max ? level.lines : multipv_max;
  if (lines > search_limits.root_moves.size) lines = search_limits.root_moves.size;
  if (search_limits.multipv < lines - 1) search_limits.multipv = lines - 1;
  return 1;
}

void strength_finish() {
  if (!strength_is_limited()) return;
  strength_level_t level = strength_current_level();
  if (level.full) return;
  search_result_t* results = search_result[0];
  // The lines that have a move, without a move twice: a pass cut short can
  // leave line 0 of the new iteration on a move that a later line of the
  // iteration before also holds.
  int values[multipv_max];
  int index[multipv_max];
  int count = 0;
  for (int k = 0; k <= search_limits.multipv; k++) {
    if (results[k].move == no_move) continue;
    bool seen = false;
    for (int j = 0; j < count; j++) seen = seen || results[index[j]].move == results[k].move;
    if (seen) continue;
    values[count] = results[k].value;
    index[count++] = k;
  }
  if (count == 0) return;
  int chosen = index[strength_choose(values, count, level, choice_random())];
  if (chosen != 0) std::swap(results[0], results[chosen]);
}
