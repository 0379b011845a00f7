// The engine's start-up and set-up, as named steps in their one order, so
// that the engine, the command-line modes and the test fixtures all build
// the same state the same way.
//
// Start-up (main runs startup() once, before any mode): the utilities, the
// option table at its defaults, then the static tables, which read no
// option. Set-up (the protocol's init on the first isready/position/go, and
// each mode that searches or evaluates): the book, the transposition table
// and the evaluation's tables as the options say, then the helper threads,
// which use all of them. Each step assumes the steps before it have run.
#pragma once

// stdin and stdout unbuffered, the book's random source seeded.
void startup_utilities();
// Every option at its default.
void startup_options();
// The static tables of every module, in their dependency order: squares and
// pieces first (everything below reads their tables), then pawn rank bits,
// piece values, vectors, attacks, make-move, keys, the transposition table
// record (no entries yet), the book record (no file yet) and the main
// thread's search records.
void startup_tables();
// The three above, in that order.
void startup();

// The book file named by "OwnBook" and "BookFile".
void init_book();
// The transposition table's entries, sized by "Hash".
void init_trans();
// The evaluation: pawn and material tables (one per thread of the current
// "Number of Threads"), piece-square tables and the evaluation's own tables,
// each with the weights of the current options.
void init_eval();
// The helper threads of the current "Number of Threads", parked.
void init_threads();
// The four above, in that order.
void init_engine();

// After a "setoption": every module that keeps weights read from the options
// reads them again (pawns, material, book, piece-square tables, evaluation).
void reread_parameters();
