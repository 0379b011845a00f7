// Endgame bitbases served by a shared library loaded at run time. The
// library file is the "Bitbases Path" text followed by egbb_library_name
// when such a file exists, otherwise the one the build put beside the
// running binary; either way it is handed the "Bitbases Path" directory. It
// must export "load_egbb_5men" and "probe_egbb_5men"; when it also exports
// "egbb_tables_found", a load that found no table file fails, and when it
// exports "egbb_rank_root" (ours does), the root of a search can be ranked
// by the tables. Loading happens on the protocol thread while no search
// runs; probes come from every search thread at once; a ranking comes from
// the main thread before the other threads search.
#pragma once

#include <atomic>

#include "board/board.h"
#include "board/list.h"

constexpr const char* egbb_library_name = "libegbbso.so";
constexpr int egbb_no_info = 99999;  // the library's "nothing known" answer

// True after a successful load; the search tests it before every probe.
// LoadEgbbLibrary keeps it in step with the library it holds (the protocol
// thread also stores its result here).
extern std::atomic<bool> egbb_loaded;

// Releases any loaded library, then loads path + egbb_library_name (or,
// when no file stands there, egbb_library_name beside the running binary)
// and hands it the path and the cache size in bytes. False when the file
// name to load does not fit in 256 bytes, the file does not load, either
// entry point is missing, or the library reports that it found no table
// file; no library is held then.
bool LoadEgbbLibrary(const char* path, int cache_size);
// Releases the loaded library, if any: no bitbases until the next load.
void egbb_unload();

// The table files that the last load left out as damaged (libraries that
// export "egbb_tables_refused", ours among them; 0 for others).
int egbb_refused_files();

// The process ends without unloading the library (search threads may still
// probe it): a library that exports "egbb_process_exit" (ours does) removes
// what its load made on disk.
void egbb_process_exit();

// Whether a full-width node is worth a probe: at most five men, and for
// five men only at about two thirds of the iteration depth (L = 2 x depth /
// 3): at height L, or above it right after a capture, promotion or pawn
// move; with fewer men at any height from L on, or after such a move.
bool bitbase_probe_wanted(const board_t* board, int height, int iteration_depth);

// A library answer seen from a node at this height: mates lose one point
// and known wins value_win_step per ply from the root, so nearer wins score
// higher (value_from_table, eval/value.h).
int bitbase_value(int raw, int height);

// The raw library answer for the position (egbb_no_info when unknown).
// Requires a loaded library and at most five men.
int egbb_probe(const board_t* board);

// The bitbase step at the top of a full-width node. iteration_depth is the
// thread's current iteration depth, height the node's distance from the
// root. Returns true with *value set to the node's value when the position
// was probed and the library knew it; false when no probe was made or the
// answer was "unknown" (the search then goes on as usual). The library has
// no en-passant square, so a position with a legal en-passant capture is
// never probed. The board is restored before returning.
bool probe_bitbases(board_t* board, int height, int iteration_depth, int* value);

// Whether the game has repeated a position since its last capture or pawn
// move: the board's position or one of the stack's (those of the moves
// played into it) appears twice in that stretch.
bool game_has_repeated(const board_t* board);

// Whether a ranking of the root may be asked for: the library is loaded
// and can rank, the position has at most five men and no castling rights.
bool bitbase_root_rankable(const board_t* board);

// The library's ranking of the root's moves: for each move of the list a
// rank (higher is better for the side to move) and a score on the probe
// answers' scale (the value of the root with that move played: a known
// win or loss, a mate score, 0 for a draw, also for a win or loss that the
// fifty-move rule turns into a draw). The ranking counts the halfmove
// clock, the en-passant capture and the game's repetitions (the board's key
// stack). False when no ranking may be asked for or the tables do not
// cover the root (ranks and scores mean nothing then). Must not run beside a probe: the main
// thread calls it before the search's other threads start. The board is
// restored before returning.
bool bitbase_rank_root(board_t* board, const list_t* moves, int ranks[], int scores[]);
