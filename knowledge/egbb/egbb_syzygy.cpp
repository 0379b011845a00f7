#include "knowledge/egbb/egbb_syzygy.h"

#include <fcntl.h>
#include <tbprobe.h>
#include <unistd.h>

#include <atomic>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "knowledge/egbb/egbb_score.h"
#include "knowledge/egbb/egbb_symbols.h"
#include "knowledge/egbb/kbnk_table.h"
#include "knowledge/egbb/syzygy_file.h"
#include "knowledge/egbb/syzygy_order.h"

namespace {

std::atomic<bool> tables_ready{false};
bool tables_initialised = false;

// The materials the loaded WDL files cover, as named (the colours swapped
// are looked up too). libfathom searches the captures of a position before
// it finds that the position's own table is missing, and the answer is
// then "unknown" anyway; this says so at once.
std::bitset<egbb_material_count> covered;

bool material_covered(const egbb_position& position) {
  return covered[egbb_material(position, false)] || covered[egbb_material(position, true)];
}

// King, bishop and knight against a lone king, either colour.
bool bishop_and_knight_table(const syzygy_table_name& table) {
  for (int colour = 0; colour < 2; colour++) {
    const int* strong = table.counts[colour];
    const int* bare = table.counts[1 - colour];
    if (table.men == 4 && strong[egbb_bishop - 1] == 1 && strong[egbb_knight - 1] == 1 &&
        bare[egbb_king - 1] == 1) {
      return true;
    }
  }
  return false;
}

// libfathom's own tb_init (see egbb_symbols.h).
typedef bool (*fathom_init_fn)(const char* path);
fathom_init_fn fathom_init() {
  return reinterpret_cast<fathom_init_fn>(
      reader_symbol(reinterpret_cast<const void*>(&tb_probe_wdl_impl), "tb_init"));
}

struct bitboards {
  uint64_t colour[2];
  uint64_t kind[egbb_kind_count + 1];  // indexed by egbb_kind
};

bitboards bitboards_of(const egbb_position& position) {
  bitboards boards{};
  for (int i = 0; i < position.men; i++) {
    uint64_t bit = uint64_t{1} << position.squares[i];
    boards.colour[egbb_code_colour(position.codes[i])] |= bit;
    boards.kind[egbb_code_kind(position.codes[i])] |= bit;
  }
  return boards;
}

unsigned probe_wdl(const egbb_position& position) {
  bitboards b = bitboards_of(position);
  return tb_probe_wdl(b.colour[0], b.colour[1], b.kind[egbb_king], b.kind[egbb_queen],
                      b.kind[egbb_rook], b.kind[egbb_bishop], b.kind[egbb_knight],
                      b.kind[egbb_pawn], 0, 0, 0, position.side == 0);
}

// libfathom's root scores: a win kept within the fifty-move count scores
// this much or more (a loss its negative); anything between is a draw, by
// the tables or by the count.
constexpr int fathom_win_score = TB_VALUE_MATE - TB_MAX_MATE_PLY - 1;

// libfathom's promotion codes are the egbb kinds less one (queen 1 ..
// knight 4).
constexpr unsigned fathom_promotion(int egbb_kind) {
  return egbb_kind == 0 ? TB_PROMOTES_NONE : static_cast<unsigned>(egbb_kind - 1);
}

// The record libfathom fills, about 100 KB: kept here rather than on the
// stack, which is safe as long as rankings never overlap (the root probe
// itself needs that too).
TbRootMoves root_moves;

int probe_root_moves(const egbb_root& root, bool by_dtz) {
  bitboards b = bitboards_of(root.position);
  unsigned ep = root.ep_square == egbb_no_ep ? 0 : static_cast<unsigned>(root.ep_square);
  unsigned clock = static_cast<unsigned>(root.halfmove_clock);
  bool white = root.position.side == 0;
  if (by_dtz) {
    return tb_probe_root_dtz(b.colour[0], b.colour[1], b.kind[egbb_king], b.kind[egbb_queen],
                             b.kind[egbb_rook], b.kind[egbb_bishop], b.kind[egbb_knight],
                             b.kind[egbb_pawn], clock, 0, ep, white, root.repeated, true,
                             &root_moves);
  }
  return tb_probe_root_wdl(b.colour[0], b.colour[1], b.kind[egbb_king], b.kind[egbb_queen],
                           b.kind[egbb_rook], b.kind[egbb_bishop], b.kind[egbb_knight],
                           b.kind[egbb_pawn], clock, 0, ep, white, true, &root_moves);
}

// The entry of root_moves for the move, or nullptr.
const TbRootMove* entry_of(const egbb_root_move& move) {
  for (unsigned i = 0; i < root_moves.size; i++) {
    TbMove m = root_moves.moves[i].move;
    if (static_cast<int>(TB_MOVE_FROM(m)) == move.from &&
        static_cast<int>(TB_MOVE_TO(m)) == move.to &&
        TB_MOVE_PROMOTES(m) == fathom_promotion(move.promotion)) {
      return &root_moves.moves[i];
    }
  }
  return nullptr;
}

// The score of a root move from libfathom's: a known win (or loss) is
// ordered by the position after the move, as the search orders it there.
int root_score(const egbb_root& root, int index, int fathom_score) {
  if (fathom_score > -fathom_win_score && fathom_score < fathom_win_score) return score_draw;
  egbb_position child;
  int child_ep;
  bool zeroing;
  if (!egbb_root_child(root, index, &child, &child_ep, &zeroing)) return score_unknown;
  bool wins = fathom_score > 0;
  int winner = wins ? root.position.side : 1 - root.position.side;
  return syzygy_score(wins ? wdl_win : wdl_loss, syzygy_order(child, winner));
}

// libfathom writes a line to standard error for each table it fails to
// unmap while it gives its tables up, and it fails on every table it never
// mapped; the engine keeps standard error for its own fatal messages. This
// runs on the protocol thread while no other thread writes.
template <typename Action>
void without_standard_error(Action action) {
  fflush(stderr);
  int saved = dup(STDERR_FILENO);
  int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  bool redirected = saved >= 0 && sink >= 0 && dup2(sink, STDERR_FILENO) >= 0;
  action();
  fflush(stderr);
  if (redirected) dup2(saved, STDERR_FILENO);
  if (sink >= 0) close(sink);
  if (saved >= 0) close(saved);
}

}  // namespace

// tb_free also frees two arrays that a later tb_init of the same reader
// uses again, so it only ends the reader for good (syzygy_unload); a release
// that a load may follow gives the tables up with tb_init("").
void syzygy_release() {
  tables_ready.store(false, std::memory_order_release);
  covered.reset();
  if (!tables_initialised) return;
  fathom_init_fn init = fathom_init();
  if (init != nullptr) without_standard_error([init] { init(""); });
  tables_initialised = false;
}

void syzygy_unload() {
  syzygy_release();
  kbnk_release();
  without_standard_error([] { tb_free(); });
}

int syzygy_load(const char* path) {
  syzygy_release();
  // An incomplete file would crash the reader when a probe reaches it, so
  // one such file keeps the whole set out.
  std::vector<syzygy_table_name> tables;
  int files = syzygy_directory_scan(path, &tables);
  fathom_init_fn init = files > 0 ? fathom_init() : nullptr;
  if (init != nullptr) tables_initialised = init(path);
  if (!tables_initialised || TB_LARGEST == 0) {
    kbnk_release();
    return 0;
  }
  // libfathom maps a table at its first probe, and Debian's build does so
  // without a lock: two threads meeting an unmapped table at once corrupt
  // it. One probe of every table here, before any search thread probes,
  // leaves the search nothing but reads.
  bool bishop_and_knight = false;
  for (const syzygy_table_name& table : tables) {
    egbb_position sample;
    if (syzygy_sample_position(table, &sample)) probe_wdl(sample);
    covered[syzygy_table_material(table)] = true;
    bishop_and_knight = bishop_and_knight || bishop_and_knight_table(table);
  }
  // The mate distances that order the bishop-and-knight wins (a build costs
  // a fraction of a second; a table built for an earlier load is kept).
  // Without the memory those wins are ordered by the rule of thumb.
  if (bishop_and_knight) {
    kbnk_build();
  } else {
    kbnk_release();
  }
  tables_ready.store(true, std::memory_order_release);
  return files;
}

int syzygy_wdl(const egbb_position& position) {
  if (!tables_ready.load(std::memory_order_acquire) || !material_covered(position)) return -1;
  unsigned result = probe_wdl(position);
  return result == TB_RESULT_FAILED || result > wdl_win ? -1 : static_cast<int>(result);
}

int syzygy_rank_root(const egbb_root& root, int ranks[], int scores[]) {
  if (!tables_ready.load(std::memory_order_acquire) || !material_covered(root.position)) return 0;
  int ranked_by = syzygy_ranked_by_dtz;
  if (probe_root_moves(root, true) == 0) {
    ranked_by = syzygy_ranked_by_wdl;
    if (probe_root_moves(root, false) == 0) return 0;
  }
  // libfathom lists the legal moves as it generates them: the same moves as
  // the engine's, or the ranking is not used.
  if (root_moves.size != static_cast<unsigned>(root.move_count)) return 0;
  for (int i = 0; i < root.move_count; i++) {
    const TbRootMove* entry = entry_of(root.moves[i]);
    if (entry == nullptr) return 0;
    ranks[i] = entry->tbRank;
    scores[i] = root_score(root, i, entry->tbScore);
    if (scores[i] == score_unknown) return 0;
  }
  return ranked_by;
}
