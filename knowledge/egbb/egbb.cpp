// The bitbase library loaded by the engine at run time: the two egbb entry
// points, answered from Gaviota tablebase files (cp4 compression) through
// libgaviotatb.
//
// load_egbb_5men(path, cache size in bytes, load mode) points the tablebase
// reader at the directory and gives it a cache of that size; the load mode
// is accepted and ignored, since the reader decides for itself what to keep
// in memory.
//
// probe_egbb_5men(side, white king, black king, 3 x (piece, square)) answers
// for the side to move: won in n plies 30000 - n, lost in n plies n - 30000,
// drawn 0, and 99999 for anything the files do not cover (a missing file,
// more men than the files hold, an impossible position).
#include <gtb-probe.h>

#include <mutex>

namespace {

constexpr int no_info = 99999;
constexpr int mate = 30000;

constexpr int square_count = 64;
constexpr int max_pairs = 3;

// The reader's own piece types, indexed by egbb piece code (1..12): codes
// 1..6 are White's king, queen, rook, bishop, knight, pawn; 7..12 Black's.
constexpr unsigned char gaviota_piece[13] = {
    tb_NOPIECE,
    tb_KING, tb_QUEEN, tb_ROOK, tb_BISHOP, tb_KNIGHT, tb_PAWN,
    tb_KING, tb_QUEEN, tb_ROOK, tb_BISHOP, tb_KNIGHT, tb_PAWN,
};

// Share of the cache given to win/draw/loss data; only distance probes are
// made, so it stays small.
constexpr int wdl_fraction = 8;  // of 128

// Whether the reader's probes may run in parallel depends on how the
// installed library was built; one lock makes every probe safe, and a probe
// costs far more than taking it. Loading takes the same lock.
std::mutex reader_lock;
const char** reader_paths = nullptr;

void release_reader() {
  if (tbcache_is_on()) tbcache_done();
  if (tb_is_initialized()) tb_done();
  if (reader_paths != nullptr) reader_paths = tbpaths_done(reader_paths);
}

// The engine releases the library with dlclose before a reload; the
// reader's memory goes with it.
__attribute__((destructor)) void unload() {
  std::lock_guard<std::mutex> guard(reader_lock);
  release_reader();
}

bool square_ok(int square) { return square >= 0 && square < square_count; }

}  // namespace

extern "C" __attribute__((visibility("default"))) void load_egbb_5men(const char* path,
                                                                       int cache_size,
                                                                       int load_mode) {
  (void)load_mode;
  std::lock_guard<std::mutex> guard(reader_lock);
  release_reader();
  reader_paths = tbpaths_init();
  reader_paths = tbpaths_add(reader_paths, path);
  tb_init(0, tb_CP4, reader_paths);
  tbcache_init(cache_size > 0 ? static_cast<size_t>(cache_size) : 0, wdl_fraction);
}

extern "C" __attribute__((visibility("default"))) int probe_egbb_5men(
    int side, int white_king, int black_king, int piece_1, int square_1, int piece_2,
    int square_2, int piece_3, int square_3) {
  if ((side != 0 && side != 1) || !square_ok(white_king) || !square_ok(black_king)) {
    return no_info;
  }

  // Each side's list starts with its king and ends with the reader's
  // terminators.
  unsigned white_squares[max_pairs + 2], black_squares[max_pairs + 2];
  unsigned char white_pieces[max_pairs + 2], black_pieces[max_pairs + 2];
  int white_size = 0, black_size = 0;
  white_squares[white_size] = static_cast<unsigned>(white_king);
  white_pieces[white_size++] = tb_KING;
  black_squares[black_size] = static_cast<unsigned>(black_king);
  black_pieces[black_size++] = tb_KING;

  bool occupied[square_count] = {};
  occupied[white_king] = true;
  if (occupied[black_king]) return no_info;
  occupied[black_king] = true;

  const int pieces[max_pairs] = {piece_1, piece_2, piece_3};
  const int squares[max_pairs] = {square_1, square_2, square_3};
  for (int i = 0; i < max_pairs; i++) {
    int piece = pieces[i];
    if (piece == 0) continue;
    // Kings are given separately; a third king or an unknown code is not a
    // position the files describe.
    if (piece < 2 || piece > 12 || piece == 7 || !square_ok(squares[i])) return no_info;
    if (occupied[squares[i]]) return no_info;
    occupied[squares[i]] = true;
    if (piece <= 6) {
      white_squares[white_size] = static_cast<unsigned>(squares[i]);
      white_pieces[white_size++] = gaviota_piece[piece];
    } else {
      black_squares[black_size] = static_cast<unsigned>(squares[i]);
      black_pieces[black_size++] = gaviota_piece[piece];
    }
  }
  white_squares[white_size] = tb_NOSQUARE;
  white_pieces[white_size] = tb_NOPIECE;
  black_squares[black_size] = tb_NOSQUARE;
  black_pieces[black_size] = tb_NOPIECE;

  unsigned info = tb_UNKNOWN;
  unsigned plies = 0;
  int found;
  {
    std::lock_guard<std::mutex> guard(reader_lock);
    if (!tb_is_initialized()) return no_info;
    found = tb_probe_hard(side == 0 ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE, tb_NOSQUARE,
                          tb_NOCASTLE, white_squares, black_squares, white_pieces, black_pieces,
                          &info, &plies);
  }
  if (!found) return no_info;

  int distance = static_cast<int>(plies);
  switch (info) {
    case tb_DRAW:
      return 0;
    case tb_WMATE:
      return side == 0 ? mate - distance : distance - mate;
    case tb_BMATE:
      return side == 1 ? mate - distance : distance - mate;
    default:
      return no_info;
  }
}
