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
