#include "knowledge/probe.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "board/move_legal.h"
#include "board/piece.h"
#include "board/square.h"
#include "eval/value.h"

namespace {

typedef void (*egbb_load_fn_t)(const char* path, int cache_size, int load_mode);
typedef int (*egbb_probe_fn_t)(int side, int white_king, int black_king, int piece_1, int square_1,
                               int piece_2, int square_2, int piece_3, int square_3);
typedef int (*egbb_count_fn_t)();

void* egbb_library = nullptr;
egbb_probe_fn_t egbb_probe_fn = nullptr;

constexpr int egbb_name_size = 256;
constexpr int egbb_max_men = 5;
constexpr int egbb_max_pairs = 3;

// The library's piece codes: White king 1, queen 2, rook 3, bishop 4,
// knight 5, pawn 6; Black adds 6.
int egbb_piece_code(int piece) {
  int code;
  if (piece_is_pawn(piece)) {
    code = 6;
  } else if (piece_is_king(piece)) {
    code = 1;
  } else if (piece_is_queen(piece)) {
    code = 2;
  } else if (piece_is_rook_like(piece)) {
    code = 3;
  } else if (piece_is_bishop_like(piece)) {
    code = 4;
  } else {
    code = 5;
  }
  return piece_colour(piece) == black ? code + 6 : code;
}

// The library file to load: path + egbb_library_name when a file stands
// there, otherwise the library the build put beside the running binary.
// False when the name to try does not fit in the buffer.
bool egbb_library_file(const char* path, char file_name[egbb_name_size]) {
  int length = snprintf(file_name, egbb_name_size, "%s%s", path, egbb_library_name);
  if (length < 0 || length >= egbb_name_size) return false;
  if (access(file_name, F_OK) == 0) return true;

  char binary[egbb_name_size];
  ssize_t binary_length = readlink("/proc/self/exe", binary, sizeof binary - 1);
  if (binary_length <= 0 || binary_length >= egbb_name_size - 1) return false;
  binary[binary_length] = '\0';
  char* slash = strrchr(binary, '/');
  if (slash == nullptr) return false;
  slash[1] = '\0';
  length = snprintf(file_name, egbb_name_size, "%s%s", binary, egbb_library_name);
  return length >= 0 && length < egbb_name_size;
}

void release_library() {
  egbb_loaded.store(false, std::memory_order_relaxed);
  if (egbb_library != nullptr) dlclose(egbb_library);
  egbb_library = nullptr;
  egbb_probe_fn = nullptr;
}

}  // namespace

std::atomic<bool> egbb_loaded{false};

// The library answers as the table stores: from the probed node. Nearer wins
// then score higher and nearer losses lower, as for values read back from
// the transposition table.
int bitbase_value(int raw, int height) { return value_from_table(raw, height); }

bool LoadEgbbLibrary(const char* path, int cache_size) {
  // A failed reload must leave no bitbases, so the old library goes first.
  release_library();

  char file_name[egbb_name_size];
  if (!egbb_library_file(path, file_name)) return false;

  void* library = dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;

  auto load_fn = reinterpret_cast<egbb_load_fn_t>(dlsym(library, "load_egbb_5men"));
  auto probe_fn = reinterpret_cast<egbb_probe_fn_t>(dlsym(library, "probe_egbb_5men"));
  if (load_fn == nullptr || probe_fn == nullptr) {
    dlclose(library);
    return false;
  }

  load_fn(path, cache_size, 1);
  // A library that can say how many table files it found (ours can) and
  // found none holds no bitbases: a failed load. Others are taken on trust.
  auto count_fn = reinterpret_cast<egbb_count_fn_t>(dlsym(library, "egbb_tables_found"));
  if (count_fn != nullptr && count_fn() <= 0) {
    dlclose(library);
    return false;
  }

  egbb_library = library;
  egbb_probe_fn = probe_fn;
  egbb_loaded.store(true, std::memory_order_relaxed);
  return true;
}

void egbb_unload() { release_library(); }

int egbb_probe(const board_t* board) {
  // The pairs list White's pieces (piece-list order, king skipped), White's
  // pawns, then the same for Black; unused pairs stay (0, 0).
  int pieces[egbb_max_pairs] = {0, 0, 0};
  int squares[egbb_max_pairs] = {0, 0, 0};
  int pairs = 0;
  for (int colour = white; colour <= black; colour++) {
    for (int i = 1; i < board->piece_count[colour] && pairs < egbb_max_pairs; i++) {
      int square = board->piece_list[colour][i];
      pieces[pairs] = egbb_piece_code(board->squares[square]);
      squares[pairs] = square_to_sq64[square];
      pairs++;
    }
    for (int i = 0; i < board->pawn_count[colour] && pairs < egbb_max_pairs; i++) {
      int square = board->pawn_list[colour][i];
      pieces[pairs] = egbb_piece_code(board->squares[square]);
      squares[pairs] = square_to_sq64[square];
      pairs++;
    }
  }
  return egbb_probe_fn(board->side_to_move, square_to_sq64[king_square(board, white)],
                       square_to_sq64[king_square(board, black)], pieces[0], squares[0], pieces[1],
                       squares[1], pieces[2], squares[2]);
}

bool bitbase_probe_wanted(const board_t* board, int height, int iteration_depth) {
  int men = board->total_pieces;
  if (men > egbb_max_men) return false;
  // Probing costs more than searching a few plies, so only nodes at about
  // two thirds of the iteration depth are probed, or nodes right after a
  // capture, promotion or pawn move, where the material just changed.
  int probe_height = (2 * iteration_depth) / 3;
  bool material_changed = board->last_tactical_to != 0 || piece_is_pawn(board->last_mover);
  if (men == egbb_max_men) {
    return height <= probe_height && (height == probe_height || material_changed);
  }
  return height >= probe_height || material_changed;
}

bool probe_bitbases(board_t* board, int height, int iteration_depth, int* value) {
  if (!egbb_loaded.load(std::memory_order_relaxed)) return false;
  if (!bitbase_probe_wanted(board, height, iteration_depth)) return false;
  // The library answers for the position without the en-passant right,
  // which is wrong when the capture is what saves or wins: right after a
  // double step the search has to look. (Only with at most five men and
  // an en-passant square set: the test plays the capture.)
  if (board->ep_target != square_none && board_has_legal_en_passant(board)) return false;
  int raw = egbb_probe(board);
  if (raw == egbb_no_info) return false;
  *value = bitbase_value(raw, height);
  return true;
}
