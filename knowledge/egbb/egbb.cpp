// The bitbase library loaded by the engine at run time: the two egbb entry
// points, answered from Syzygy files through libfathom and from Gaviota
// files (cp4 compression) through libgaviotatb, each where the library was
// built with that reader.
//
// load_egbb_5men(path, cache size in bytes, load mode) looks at the
// directory for both kinds of files and puts each kind it finds into use;
// the load mode is accepted and ignored, since the readers decide for
// themselves what to keep in memory. egbb_tables_found() then says how many
// table files the load put into use, so that the engine can treat a
// directory without any as a failed load, and egbb_tables_refused() how
// many it left out as damaged.
//
// probe_egbb_5men(side, white king, black king, 3 x (piece, square))
// answers for the side to move (see egbb_score.h). With both kinds of files
// the Syzygy files give the result kind, the Gaviota files the exact mate
// distance of a win or loss; where the Gaviota files have nothing, the win
// is ordered as with Syzygy files alone (syzygy_order.h). Anything the
// files do not cover, and any position a game cannot have, is 99999.
//
// egbb_rank_root(side, white king, black king, 3 x (piece, square),
// en-passant square, halfmove clock, repeated, move count, moves, ranks,
// scores) ranks the legal moves of a search's root (egbb_root.h): by the
// Syzygy DTZ files (or their WDL files alone), else by the Gaviota mate
// distances. It returns how the root was ranked (egbb_ranked_by_*), or 0
// when the tables cannot rank it; it must not run beside a probe.
#include <cstring>
#include <mutex>

#include "knowledge/egbb/egbb_answers.h"
#include "knowledge/egbb/egbb_position.h"
#include "knowledge/egbb/egbb_root.h"
#include "knowledge/egbb/egbb_score.h"
#if EGBB_WITH_GAVIOTA
#include "knowledge/egbb/egbb_gaviota.h"
#include "knowledge/egbb/egbb_gaviota_root.h"
#endif
#if EGBB_WITH_SYZYGY
#include "knowledge/egbb/egbb_syzygy.h"
#include "knowledge/egbb/syzygy_order.h"
#endif

#define EGBB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The engine hands at most 243 characters; a longer text is not a directory
// the readers are asked about (libgaviotatb keeps file names in a fixed
// buffer of about 4 KB).
constexpr size_t max_path_length = 1024;

// Share of the cache size kept for the table of answers; the Gaviota
// reader's cache gets the rest.
constexpr size_t answer_share = 4;

int tables_found = 0;
int tables_refused = 0;

void release_all() {
#if EGBB_WITH_GAVIOTA
  gaviota_release();
#endif
#if EGBB_WITH_SYZYGY
  syzygy_release();
#endif
  answers_release();
  tables_found = 0;
  tables_refused = 0;
}

// The engine releases the library with dlclose before a reload; the
// readers' memory and mappings go with it.
__attribute__((destructor)) void unload() {
  release_all();
#if EGBB_WITH_SYZYGY
  syzygy_unload();
#endif
}

// A decisive Gaviota answer is used when it agrees with the Syzygy kind.
[[maybe_unused]] bool agrees(int gaviota, unsigned wdl) {
  return wdl == wdl_win ? gaviota > 0 && gaviota != score_unknown : gaviota < 0;
}

}  // namespace

EGBB_EXPORT void load_egbb_5men(const char* path, int cache_size, int load_mode) {
  (void)load_mode;
  release_all();
  if (path == nullptr || strnlen(path, max_path_length + 1) > max_path_length) return;
  size_t cache_bytes = cache_size > 0 ? static_cast<size_t>(cache_size) : 0;
  answers_init(cache_bytes / answer_share);
#if EGBB_WITH_GAVIOTA
  tables_found += gaviota_load(path, cache_bytes - cache_bytes / answer_share, &tables_refused);
#endif
#if EGBB_WITH_SYZYGY
  tables_found += syzygy_load(path);
#endif
}

EGBB_EXPORT int egbb_tables_found() { return tables_found; }

// The table files the load left out because their reader could not use
// them (damaged Gaviota files).
EGBB_EXPORT int egbb_tables_refused() { return tables_refused; }

// The process is about to end without unloading the library (its threads
// may still probe): whatever the load made on disk goes now.
EGBB_EXPORT void egbb_process_exit() {
#if EGBB_WITH_GAVIOTA
  gaviota_process_exit();
#endif
}

namespace {

// The answer from the readers, for a position the guard let through.
int answer_of(const egbb_position& position) {
#if EGBB_WITH_SYZYGY
  int wdl = syzygy_wdl(position);
  if (wdl >= 0) {
    unsigned kind = static_cast<unsigned>(wdl);
    if (kind != wdl_win && kind != wdl_loss) return syzygy_score(kind, 0);
#if EGBB_WITH_GAVIOTA
    int mate = gaviota_probe(position);
    if (agrees(mate, kind)) return mate;
#endif
    int winner = kind == wdl_win ? position.side : 1 - position.side;
    return syzygy_score(kind, syzygy_order(position, winner));
  }
#endif
#if EGBB_WITH_GAVIOTA
  return gaviota_probe(position);
#else
  return score_unknown;
#endif
}

}  // namespace

EGBB_EXPORT int probe_egbb_5men(int side, int white_king, int black_king, int piece_1, int square_1,
                                int piece_2, int square_2, int piece_3, int square_3) {
  const int codes[egbb_max_pairs] = {piece_1, piece_2, piece_3};
  const int squares[egbb_max_pairs] = {square_1, square_2, square_3};
  egbb_position position;
  if (!egbb_position_read(side, white_king, black_king, codes, squares, &position)) {
    return score_unknown;
  }
  unsigned long long key = egbb_position_key(position);
  int answer;
  if (answers_find(key, &answer)) return answer;
  answer = answer_of(position);
  answers_store(key, answer);
  return answer;
}

namespace {

// What egbb_rank_root answers: the Syzygy ways first, then mate distances.
constexpr int egbb_ranked_by_dtz = 1;
constexpr int egbb_ranked_by_wdl = 2;
constexpr int egbb_ranked_by_mate = 3;
#if EGBB_WITH_SYZYGY
static_assert(syzygy_ranked_by_dtz == egbb_ranked_by_dtz &&
              syzygy_ranked_by_wdl == egbb_ranked_by_wdl);
#endif

// Rankings one at a time (libfathom's root probe keeps state of its own);
// the root record is large, so it is kept here.
std::mutex rank_lock;
egbb_root rank_root;

}  // namespace

EGBB_EXPORT int egbb_rank_root(int side, int white_king, int black_king, int piece_1, int square_1,
                               int piece_2, int square_2, int piece_3, int square_3, int ep_square,
                               int halfmove_clock, int repeated, int move_count, const int* moves,
                               int* ranks, int* scores) {
  const int codes[egbb_max_pairs] = {piece_1, piece_2, piece_3};
  const int squares[egbb_max_pairs] = {square_1, square_2, square_3};
  egbb_position position;
  if (ranks == nullptr || scores == nullptr ||
      !egbb_position_read(side, white_king, black_king, codes, squares, &position)) {
    return 0;
  }
  std::lock_guard<std::mutex> guard(rank_lock);
  if (!egbb_root_read(position, ep_square, halfmove_clock, repeated, move_count, moves,
                      &rank_root)) {
    return 0;
  }
#if EGBB_WITH_SYZYGY
  int ranked_by = syzygy_rank_root(rank_root, ranks, scores);
  if (ranked_by != 0) return ranked_by;
#endif
#if EGBB_WITH_GAVIOTA
  if (gaviota_rank_root(rank_root, ranks, scores)) return egbb_ranked_by_mate;
#endif
  return 0;
}
