// Playing at a chosen rating ("UCI_LimitStrength", "UCI_Elo"): a level is a
// node budget per move and a choice among several root lines, with noise
// on their scores that grows as the rating falls. The top of the range is
// the engine at full strength: no budget, its own threads and clock.
//
// Below the top the limits are counted in nodes, not seconds, so a level plays the same
// moves on a fast machine as on a slow one and keeps its rating when the
// search gets faster; the clock still applies on top, so a level never
// loses on time. A weak level answers as soon as its budget is spent.
//
// Invariants of the choice: a line that mates is always played (a mate in
// one at every level); a line more than the level's max_loss below the best
// is never played, and the strongest levels have no noise at all.
//
// Functions: strength_level gives the level of a rating; strength_choose
// picks the line to play; strength_prepare and strength_finish apply the
// current level to a search, before and after it.
#pragma once

#include <cstdint>
#include <random>

#include "frontend/option.h"  // strength_elo_min, strength_elo_max

struct strength_level_t {
  bool full;       // the top of the range: nothing below is used
  uint64_t nodes;  // node budget of one move
  int lines;       // root lines searched, the candidates for the move
  int noise;       // spread of the noise added to each line's score, centipawns
  int max_loss;    // a line at most this far below the best may be played
};

// The level of a rating, interpolated between measured anchors; a rating
// outside the range reads as its nearer end.
strength_level_t strength_level(int elo);

// Whether "UCI_LimitStrength" is on, and the level of "UCI_Elo".
bool strength_is_limited();
strength_level_t strength_current_level();

// The lines' values (best first, `count` of them, count >= 1), as the
// search found them: the index of the line to play. Line 0 when its value
// is a mate; otherwise the line whose value plus noise is highest among
// those within max_loss of line 0.
int strength_choose(const int* values, int count, const strength_level_t& level,
                    std::mt19937_64& random);

// With the limit on, before the root is searched: the node budget (the
// smaller of it and a "go nodes" limit) and at least the level's number of
// lines, as far as there are root moves. Returns the number of threads the
// search may use: one for a level below the top (a level must not depend
// on the machine's cores), else `threads`.
int strength_prepare(int threads);

// With the limit on, after the search: the main thread's chosen line
// becomes its first line, the one bestmove names.
void strength_finish();
