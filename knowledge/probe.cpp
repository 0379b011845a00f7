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
typedef int (*egbb_rank_fn_t)(int side, int white_king, int black_king, int piece_1, int square_1,
                              int piece_2, int square_2, int piece_3, int square_3, int ep_square,
                              int halfmove_clock, int repeated, int move_count, const int* moves,
                              int* ranks, int* scores);

void* egbb_library = nullptr;
egbb_probe_fn_t egbb_probe_fn = nullptr;
egbb_rank_fn_t egbb_rank_fn = nullptr;  // optional: no root ranking without it
int egbb_refused = 0;                   // files the last load left out

constexpr int egbb_name_size = 256;
constexpr int egbb_max_men = 5;
constexpr int egbb_max_pairs = 3;
constexpr int egbb_no_square = -1;  // the ranking's "no en-passant square"
constexpr int egbb_squares = 64;
// A promotion's piece in a ranked move, by the move's promotion bits
// (knight, bishop, rook, queen): the library's kinds knight 5 .. queen 2.
constexpr int egbb_promotion_kind[4] = {5, 4, 3, 2};

// The position as the library's arguments: side, kings, three pairs.
struct egbb_arguments {
  int side, white_king, black_king;
  int pieces[egbb_max_pairs];
  int squares[egbb_max_pairs];
};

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
  egbb_rank_fn = nullptr;
}

egbb_arguments egbb_arguments_of(const board_t* board) {
  // The pairs list White's pieces (piece-list order, king skipped), White's
  // pawns, then the same for Black; unused pairs stay (0, 0).
  egbb_arguments args = {board->side_to_move,
                         square_to_sq64[king_square(board, white)],
                         square_to_sq64[king_square(board, black)],
                         {0, 0, 0},
                         {0, 0, 0}};
  int pairs = 0;
  auto add = [&](int square) {
    if (pairs == egbb_max_pairs) return;
    args.pieces[pairs] = egbb_piece_code(board->squares[square]);
    args.squares[pairs] = square_to_sq64[square];
    pairs++;
  };
  for (int colour = white; colour <= black; colour++) {
    for (unsigned live = board->piece_live[colour] & ~1u; live != 0; live &= live - 1)
      add(board->piece_list[colour][lowest_index(live)]);
    for (unsigned live = board->pawn_live[colour]; live != 0; live &= live - 1)
      add(board->pawn_list[colour][lowest_index(live)]);
  }
  return args;
}

int egbb_move_code(move_t move) {
  int promotion = move_is_promote(move) ? egbb_promotion_kind[(move >> 12) & 3] : 0;
  return move_from_64(move) + egbb_squares * (move_to_64(move) + egbb_squares * promotion);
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
  egbb_refused = 0;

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
  auto refused_fn = reinterpret_cast<egbb_count_fn_t>(dlsym(library, "egbb_tables_refused"));
  egbb_refused = refused_fn != nullptr ? refused_fn() : 0;
  // A library that can say how many table files it found (ours can) and
  // found none holds no bitbases: a failed load. Others are taken on trust.
  auto count_fn = reinterpret_cast<egbb_count_fn_t>(dlsym(library, "egbb_tables_found"));
  if (count_fn != nullptr && count_fn() <= 0) {
    dlclose(library);
    return false;
  }

  egbb_library = library;
  egbb_probe_fn = probe_fn;
  egbb_rank_fn = reinterpret_cast<egbb_rank_fn_t>(dlsym(library, "egbb_rank_root"));
  egbb_loaded.store(true, std::memory_order_relaxed);
  return true;
}

void egbb_unload() { release_library(); }

int egbb_refused_files() { return egbb_refused; }

void egbb_process_exit() {
  if (egbb_library == nullptr) return;
  typedef void (*egbb_exit_fn_t)();
  auto exit_fn = reinterpret_cast<egbb_exit_fn_t>(dlsym(egbb_library, "egbb_process_exit"));
  if (exit_fn != nullptr) exit_fn();
}

int egbb_probe(const board_t* board) {
  egbb_arguments a = egbb_arguments_of(board);
  return egbb_probe_fn(a.side, a.white_king, a.black_king, a.pieces[0], a.squares[0], a.pieces[1],
                       a.squares[1], a.pieces[2], a.squares[2]);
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

bool game_has_repeated(const board_t* board) {
  // The positions since the last capture or pawn move, newest first: the
  // board's own key, then the stack's. Keys of plies before the position
  // was set up are 0 and match nothing.
  int window =
      board->halfmove_clock < board->stack_size ? board->halfmove_clock : board->stack_size;
  auto key_at = [board](int plies_ago) {
    return plies_ago == 0 ? board->key : board->key_stack[board->stack_size - plies_ago];
  };
  for (int i = 0; i <= window; i++) {
    uint64_t key = key_at(i);
    if (key == 0) continue;
    for (int j = i + 4; j <= window; j += 2) {
      if (key_at(j) == key) return true;
    }
  }
  return false;
}

bool bitbase_root_rankable(const board_t* board) {
  return egbb_loaded.load(std::memory_order_relaxed) && egbb_rank_fn != nullptr &&
         board->total_pieces <= egbb_max_men && board->castle_rights == 0;
}

bool bitbase_rank_root(board_t* board, const list_t* moves, int ranks[], int scores[]) {
  if (!bitbase_root_rankable(board) || moves->size == 0) return false;
  int codes[list_capacity];
  for (int i = 0; i < moves->size; i++) codes[i] = egbb_move_code(moves->moves[i]);
  // The tables take the en-passant square only when the capture can be
  // played (board_has_legal_en_passant plays it and takes it back).
  bool en_passant = board->ep_target != square_none && board_has_legal_en_passant(board);
  int ep_square = en_passant ? square_to_sq64[board->ep_target] : egbb_no_square;
  egbb_arguments a = egbb_arguments_of(board);
  return egbb_rank_fn(a.side, a.white_king, a.black_king, a.pieces[0], a.squares[0], a.pieces[1],
                      a.squares[1], a.pieces[2], a.squares[2], ep_square, board->halfmove_clock,
                      game_has_repeated(board), moves->size, codes, ranks, scores) > 0;
}
