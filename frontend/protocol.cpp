#include "frontend/protocol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/move_legal.h"
#include "frontend/option.h"
#include "frontend/posix.h"
#include "frontend/startup.h"
#include "frontend/util.h"
#include "knowledge/probe.h"
#include "search/search.h"
#include "search/trans.h"

static bool init_done;
static bool uci_seen;  // "uci" has come: notices go out as "info string"
static bool searching;
static bool infinite;    // the search may not report its best move on its own
static bool delay;       // the search ended; its best move waits for stop/ponderhit
static bool input_over;  // standard input ended while a search ran

static constexpr int line_size = input_line_max + 1;

static int fullmove = 1;  // of search_limits.board

terminal_hook_t terminal_hook = nullptr;

static bool is_free() { return !searching && !delay; }

static bool string_start_with(const char* text, const char* prefix) {
  return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Ends the process at once. Helper threads may be parked or still searching;
// they are not waited for and no static destructor runs under them.
[[noreturn]] static void end_process() {
  fflush(stdout);
  egbb_process_exit();
  _Exit(EXIT_SUCCESS);
}

[[noreturn]] void loop() {
  search_input_hook = event;
  init_done = false;
  searching = false;
  infinite = false;
  delay = false;
  search_clear();
  board_from_fen(&search_limits.board, start_fen);
  for (;;) loop_step();
}

void init() {
  if (init_done) return;
  init_done = true;
  init_engine();
}

[[noreturn]] static void command_quit() {
  search_limits.threads_exit = true;
  resume_threads();
  end_process();
}

void event() {
  while (!input_over && input_available()) {
    if (thread_control[0].stop.load(std::memory_order_relaxed)) {
      // The stopped search ends within moments; the lines after the stop
      // wait for the loop after it, in order (a GUI's stop, position, go
      // still works). Only "quit" acts at once. The end of input, too, is
      // met after the search, which then prints the best move asked for.
      if (input_line_waiting("quit")) command_quit();
      return;
    }
    loop_step();
  }
}

static void send_text(const char* text) { send("%s", text); }

// A line for the user that answers no command. Once the interface has said
// "uci" it expects protocol lines only, so the text goes out as "info
// string"; before that (a script, a terminal) it stands alone.
static void send_notice(const char* text) {
  if (uci_seen) {
    send("info string %s", text);
  } else {
    send("%s", text);
  }
}

static void command_uci() {
  uci_seen = true;
  send("id name %s", engine_id);
  send("id author the Vesk developers");
  option_list(send_text);
  send("uciok");
}

static void command_stop_or_ponderhit(bool is_stop) {
  if (searching) {
    if (is_stop) {
      search_stop_all();
    } else {
      search_ponderhit();
    }
    infinite = false;
  } else if (delay) {
    if (!is_stop) search_ponderhit();
    send_best_move();
    delay = false;
  }
}

// Nothing more will come, but the search asked for answers first: one with
// a limit runs to it, one without (infinite, ponder) is stopped as by
// "stop", and the loop meets the end again once the best move is out. A
// best move held back for stop or ponderhit goes out before the end.
static void command_end_of_input() {
  if (searching) {
    input_over = true;
    if (infinite) command_stop_or_ponderhit(true);
    return;
  }
  if (delay) command_stop_or_ponderhit(true);
  end_process();
}

void loop_step() {
  char line[line_size];
  if (!input_read_line(line, line_size)) {
    command_end_of_input();
    return;
  }
  if (is_free() && terminal_hook != nullptr && terminal_hook(line)) return;

  if (string_start_with(line, "debug ")) {
    // nothing to do: there is no debug output
  } else if (string_start_with(line, "go ")) {
    if (is_free()) {
      init();
      parse_go(line);
    }
  } else if (string_equal(line, "isready")) {
    if (is_free()) init();
    send("readyok");
  } else if (string_equal(line, "ponderhit")) {
    command_stop_or_ponderhit(false);
  } else if (string_start_with(line, "position ")) {
    if (is_free()) {
      init();
      parse_position(line);
    }
  } else if (string_equal(line, "quit")) {
    command_quit();
  } else if (string_start_with(line, "setoption ")) {
    if (is_free()) {
      parse_setoption(line);
      reread_parameters();
      // The game board's piece-square sums come from the tables as they were.
      board_sum_pst(&search_limits.board);
    }
  } else if (string_equal(line, "stop")) {
    command_stop_or_ponderhit(true);
  } else if (string_equal(line, "uci")) {
    command_uci();
  } else if (string_equal(line, "ucinewgame")) {
    // The transposition table is the only thing a new game clears.
    if (is_free() && init_done) trans_clear(&transposition_table);
  }
}

// The interface is trusted with the rules only as far as they cannot hurt:
// a move outside the legal list would break the board's invariants.
static bool position_move_is_legal(move_t move, board_t* board) {
  list_t legal;
  gen_legal_moves(&legal, board);
  return list_contain(&legal, move);
}

static char* skip_blanks(char* text) {
  while (*text == ' ') text++;
  return text;
}

// Whether the word at text is `word`, ended by a blank or the end of the line.
static bool word_is(const char* text, const char* word) {
  size_t length = strlen(word);
  return strncmp(text, word, length) == 0 && (text[length] == ' ' || text[length] == '\0');
}

// The first word "moves" at or after text (at a word start), or nullptr.
static char* find_moves_word(char* text) {
  for (text = skip_blanks(text); *text != '\0'; text = skip_blanks(text)) {
    if (word_is(text, "moves")) return text;
    while (*text != ' ' && *text != '\0') text++;
  }
  return nullptr;
}

// Only the word after "position" chooses the position: "fen" and the FEN up
// to the word "moves", or the start position for anything else ("startpos",
// or no word at all before "moves"). Only a "moves" word after that choice
// starts the list, so a "fen" or "startpos" among the moves is a word that
// is not a move and ends the list like any other.
void parse_position(char* line) {
  board_t* board = &search_limits.board;
  char* text = skip_blanks(line + strlen("position"));
  char* moves;
  bool chess960 = option_get_bool(option_uci_chess960);
  if (word_is(text, "fen")) {
    char* fen = skip_blanks(text + strlen("fen"));
    moves = find_moves_word(fen);
    if (moves != nullptr) moves[-1] = '\0';
    board_from_fen(board, fen, chess960);
    fullmove = fen_fullmove(fen);
  } else {
    board_from_fen(board, start_fen, chess960);
    fullmove = 1;
    if (word_is(text, "startpos")) text += strlen("startpos");
    moves = find_moves_word(text);
  }
  if (moves == nullptr) return;

  // The walk ends at the first word that is not a legal move here: the moves
  // before it stay played and nothing after it is applied.
  const char* walk = skip_blanks(moves + strlen("moves"));
  while (*walk != '\0') {
    move_t move = move_parse(walk, board);
    if (move == no_move || !position_move_is_legal(move, board)) return;
    undo_record undo;
    move_do(board, move, &undo);
    if (board->side_to_move == white) fullmove++;
    walk += (walk[4] == ' ' || walk[4] == '\0') ? 4 : 5;
    while (*walk == ' ') walk++;
  }
}

// The directory the bitbases come from: "Bitbases Path" or "SyzygyPath",
// whichever was set last (start-up loads from the first one's default).
static const char* bitbase_path_option = option_bitbases_path;

// Interfaces send SyzygyPath empty, or as their word for empty, to say that
// there are no tables.
static bool path_is_empty(const char* path) {
  return path[0] == '\0' || string_equal(path, option_empty_text);
}

static void reload_bitbases() {
  const char* path = option_get_string(bitbase_path_option);
  if (bitbase_path_option == option_syzygy_path && path_is_empty(path)) {
    egbb_unload();
    return;
  }
  // Read within its declared range, the size in bytes fits an int.
  int megabytes = option_get_int(option_bitbases_cache_size);
  egbb_loaded = LoadEgbbLibrary(path, megabytes << 20);
  int refused = egbb_refused_files();
  if (refused > 0) {
    char text[80];
    snprintf(text, sizeof text, "Bitbases: %d damaged table file%s left out", refused,
             refused == 1 ? "" : "s");
    send_notice(text);
  }
  if (!egbb_loaded) send_notice("EgbbProbe not Loaded!");
}

int game_fullmove() { return fullmove; }

void game_set_fullmove(int number) { fullmove = number; }

void parse_setoption(char* line) {
  const char* name = option_setoption(line);
  if (name == nullptr) return;
  bool reload = my_string_equal(name, option_bitbases_cache_size);
  if (my_string_equal(name, option_bitbases_path)) {
    bitbase_path_option = option_bitbases_path;
    reload = true;
  }
  // An empty SyzygyPath takes away only the tables it gave: interfaces that
  // send every option's default after the user's "Bitbases Path" would
  // otherwise unload the tables that path loaded.
  if (my_string_equal(name, option_syzygy_path) &&
      !(bitbase_path_option == option_bitbases_path &&
        path_is_empty(option_get_string(option_syzygy_path)))) {
    bitbase_path_option = option_syzygy_path;
    reload = true;
  }
  if (reload) reload_bitbases();
  // Before the set-up the tables are empty anyway.
  if (init_done && my_string_equal(name, option_clear_hash)) search_tables_clear();
  // A size below the minimum keeps the old table.
  if (init_done && my_string_equal(name, option_hash) && option_get_hash() != hash_below_minimum) {
    trans_free(&transposition_table);
    trans_alloc(&transposition_table);
  }
}

// The argument after a keyword, or the fatal error when the line ends there.
static const char* go_argument(char** save) {
  const char* word = strtok_r(nullptr, " ", save);
  if (word == nullptr) my_fatal("parse_go(): missing argument\n");
  return word;
}

// The keywords of a "go" line; a "searchmoves" list ends at the next one.
static bool is_go_keyword(const char* word) {
  static const char* const keywords[] = {"binc",   "btime",       "depth",    "infinite",
                                         "mate",   "movestogo",   "movetime", "nodes",
                                         "ponder", "searchmoves", "winc",     "wtime"};
  for (const char* keyword : keywords) {
    if (string_equal(word, keyword)) return true;
  }
  return false;
}

// A count that cannot be negative: a GUI that sends one (an overdrawn
// clock) gets the smallest budget rather than none at all.
static int go_count(char** save) {
  int value = my_atoi(go_argument(save));
  return value < 0 ? 0 : value;
}

static double go_seconds(char** save) { return go_count(save) / 1000.0; }

// The words after "searchmoves" up to the next keyword: each legal move is
// kept once; anything else is skipped. Returns the keyword that ended the
// list, or nullptr at the end of the line.
static const char* go_search_moves(char** save, board_t* board, list_t* moves) {
  list_t legal;
  gen_legal_moves(&legal, board);
  for (const char* word; (word = strtok_r(nullptr, " ", save)) != nullptr;) {
    if (is_go_keyword(word)) return word;
    size_t length = strlen(word);
    if (length != 4 && length != 5) continue;
    move_t move = move_parse(word, board);
    if (move == no_move || !list_contain(&legal, move) || list_contain(moves, move)) continue;
    moves->values[moves->size] = 0;
    list_add(moves, move);
  }
  return nullptr;
}

void go_parse(char* line, board_t* board, go_request* go) {
  go->depth = -1;
  go->mate = -1;
  go->moves_to_go = -1;
  go->move_time = -1.0;
  go->time[white] = go->time[black] = -1.0;
  go->increment[white] = go->increment[black] = -1.0;
  go->nodes = -1;
  go->infinite = false;
  go->ponder = false;
  list_clear(&go->search_moves);

  char* save = nullptr;
  strtok_r(line, " ", &save);  // "go"
  const char* word = strtok_r(nullptr, " ", &save);
  while (word != nullptr) {
    if (string_equal(word, "binc")) {
      go->increment[black] = go_seconds(&save);
    } else if (string_equal(word, "btime")) {
      go->time[black] = go_seconds(&save);
    } else if (string_equal(word, "depth")) {
      go->depth = go_count(&save);
    } else if (string_equal(word, "infinite")) {
      go->infinite = true;
    } else if (string_equal(word, "mate")) {
      go->mate = go_count(&save);
    } else if (string_equal(word, "movestogo")) {
      go->moves_to_go = my_atoi(go_argument(&save));  // 0 or less means the default
    } else if (string_equal(word, "movetime")) {
      go->move_time = go_seconds(&save);
    } else if (string_equal(word, "nodes")) {
      int64_t nodes = my_atoll(go_argument(&save));
      go->nodes = nodes < 0 ? 0 : nodes;
    } else if (string_equal(word, "ponder")) {
      go->ponder = true;
    } else if (string_equal(word, "searchmoves")) {
      word = go_search_moves(&save, board, &go->search_moves);
      continue;
    } else if (string_equal(word, "winc")) {
      go->increment[white] = go_seconds(&save);
    } else if (string_equal(word, "wtime")) {
      go->time[white] = go_seconds(&save);
    }
    // Anything else is skipped.
    word = strtok_r(nullptr, " ", &save);
  }
}

void go_set_limits(const go_request* go, int side_to_move) {
  search_clear();

  int depth = go->depth;
  if (option_get_int(option_search_depth) > 0) depth = option_get_int(option_search_depth);
  if (depth >= 0) {
    search_limits.depth_is_limited = true;
    search_limits.depth_limit = depth;
  }
  if (go->mate >= 0) {
    // A mate in n moves is found within 2n - 1 plies; the guard keeps a
    // huge n from overflowing.
    search_limits.depth_is_limited = true;
    search_limits.depth_limit = go->mate > 1000 ? 1999 : 2 * go->mate - 1;
  }

  double time = go->time[side_to_move];
  // What the interface loses in transmission comes off the clock before
  // the budget is made from it.
  if (time >= 0.0) {
    time -= option_get_int(option_move_overhead) / 1000.0;
    if (time < 0.0) time = 0.0;
  }
  double increment = go->increment[side_to_move];
  int moves_to_go = go->moves_to_go;
  if (moves_to_go <= 0 || moves_to_go > 30) moves_to_go = 30;
  if (increment < 0.0) increment = 0.0;

  // The clock's budget: a soft limit (no new iteration after it) of the
  // share of the time left for this move, and a hard limit of about half
  // the time left.
  double clock_limit_1 = 0.0;
  double clock_limit_2 = 0.0;
  if (time >= 0.0) {
    double usable = time * 0.95 - 1.0;
    if (usable < 0.0) usable = 0.0;
    double total = usable + increment * (moves_to_go - 1);
    double share = total / moves_to_go;
    if (option_get_bool(option_ponder)) share *= 1.25;
    clock_limit_1 = share < usable ? share : usable;
    clock_limit_2 = total * 0.5 > clock_limit_1 ? total * 0.5 : clock_limit_1;
    if (clock_limit_2 > usable) clock_limit_2 = usable;
  }

  double move_time = go->move_time;
  if (option_get_int(option_search_time) > 0) {
    // The fixed time replaces any "movetime", but never takes the engine
    // past the hard limit of a clock given on the line.
    move_time = option_get_int(option_search_time);
    if (time >= 0.0 && move_time > clock_limit_2) move_time = clock_limit_2;
  }

  if (move_time >= 0.0) {
    // The hard limit is the move time; the soft limit is five times larger
    // so that the search normally uses the whole move time.
    search_limits.time_is_limited = true;
    search_limits.time_limit_1 = 5.0 * move_time;
    search_limits.time_limit_2 = move_time;
  } else if (time >= 0.0) {
    search_limits.time_is_limited = true;
    search_limits.time_limit_1 = clock_limit_1;
    search_limits.time_limit_2 = clock_limit_2;
  }

  if (go->nodes >= 0) {
    search_limits.nodes_are_limited = true;
    search_limits.node_limit = static_cast<uint64_t>(go->nodes);
  }
  list_copy(&search_limits.search_moves, &go->search_moves);

  if (go->infinite || go->ponder) search_limits.infinite = true;
}

void parse_go(char* line) {
  go_request go;
  go_parse(line, &search_limits.board, &go);
  go_set_limits(&go, search_limits.board.side_to_move);

  searching = true;
  infinite = go.infinite || go.ponder;
  delay = false;

  search();
  for (int thread = 0; thread < threads_in_search; thread++) search_update_current(thread);

  searching = false;
  delay = infinite;
  if (!delay) send_best_move();
}

bool string_equal(const char* a, const char* b) { return strcmp(a, b) == 0; }
