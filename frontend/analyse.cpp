#include "frontend/analyse.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "frontend/analyse_pool.h"
#include "frontend/analyse_search.h"
#include "frontend/annotate.h"
#include "frontend/eval_graph.h"
#include "frontend/mode.h"
#include "frontend/option.h"
#include "frontend/pgn.h"
#include "frontend/pgn_write.h"
#include "frontend/protocol.h"
#include "frontend/util.h"
#include "knowledge/probe.h"
#include "search/search.h"

// Progress on a terminal is redrawn at most this often (seconds).
constexpr double progress_interval = 0.25;
constexpr int progress_bar_width = 20;
// How long the pool waits for a worker's report before it redraws the
// progress anyway (milliseconds).
constexpr int pool_poll_ms = 250;
// Player names in graph file names are cut to this many characters.
constexpr size_t file_name_part_max = 32;
// The endgame tables' cache, as the engine's "Bitbases Cache Size" default.
constexpr int tables_cache_bytes = 16 << 20;

namespace {

// ---------------------------------------------------------------------------
// Arguments.

struct number_argument {
  const char* name;
  int min;
  int max;
  int analyse_settings::*field;
};

struct text_argument {
  const char* name;
  std::string analyse_settings::*field;
};

// "N", "N-M" (M >= N) or "N-".
bool parse_range(const char* text, analyse_settings* settings) {
  std::string range = text;
  size_t dash = range.find('-');
  std::string first = range.substr(0, dash);
  int low = 0, high = INT_MAX;
  if (!mode_number(first.c_str(), 1, INT_MAX, &low)) return false;
  if (dash == std::string::npos) {
    high = low;
  } else if (dash + 1 < range.size() &&
             !mode_number(range.c_str() + dash + 1, low, INT_MAX, &high)) {
    return false;
  }
  settings->first_game = low;
  settings->last_game = high;
  return true;
}

// ---------------------------------------------------------------------------
// Games in flight.

struct game_slot {
  pgn_game game;
  game_analysis analysis;
  int jobs_left;  // runs of positions not yet finished
  bool lost;      // a worker failed: the game is not written
  double started;
};

// A run of positions of one game: positions first .. first + count - 1.
struct job {
  game_slot* slot;
  int first;
  int count;
};

struct progress {
  bool terminal;
  double start;
  int games_total;       // -1 when unknown
  long positions_total;  // -1 when unknown
  int games_done;
  long positions_done;
  double last_draw;
  int drawn_width;  // characters of the bar on the screen, 0 when none
};

struct run_state {
  analyse_settings settings;
  const char* input_name;
  FILE* out;
  const char* out_name;
  pgn_reader reader;
  std::deque<std::unique_ptr<game_slot>> window;  // read, not yet written, in input order
  analysis_limits limits;
  std::deque<job> pending;  // not yet handed out
  analyse_pool pool;
  std::map<int, job> sent;  // out with a worker, by job number
  int jobs_sent;
  bool input_done;
  int games_selected;
  bool failed;
  progress bar;
};

std::string players_of(const pgn_game* game) {
  const std::string& w = pgn_tag_value(game, "White");
  const std::string& b = pgn_tag_value(game, "Black");
  return (w.empty() ? "?" : w) + " - " + (b.empty() ? "?" : b);
}

// The positions of a game to search: one more than its moves, none when a
// fault came before its first move (a bad FEN or variant tag, an illegal
// first move).
int positions_of(const pgn_game* game) {
  if (!game->complete && game->main.moves.empty()) return 0;
  return static_cast<int>(game->main.moves.size()) + 1;
}

// ---------------------------------------------------------------------------
// Progress.

void clear_progress(progress* bar) {
  if (!bar->terminal || bar->drawn_width == 0) return;
  fprintf(stderr, "\r%*s\r", bar->drawn_width, "");
  bar->drawn_width = 0;
}

void draw_progress(progress* bar, bool force) {
  if (!bar->terminal) return;
  double now = now_real();
  if (!force && now - bar->last_draw < progress_interval) return;
  bar->last_draw = now;
  double elapsed = now - bar->start;
  double rate = elapsed > 0.0 ? static_cast<double>(bar->positions_done) / elapsed : 0.0;
  char line[160];
  int filled = 0;
  if (bar->positions_total > 0) {
    filled = static_cast<int>(progress_bar_width * bar->positions_done / bar->positions_total);
    if (filled > progress_bar_width) filled = progress_bar_width;
  }
  char bar_text[progress_bar_width + 1];
  for (int i = 0; i < progress_bar_width; i++) bar_text[i] = i < filled ? '#' : '.';
  bar_text[progress_bar_width] = '\0';
  char games[32], positions[48], left[32] = "";
  if (bar->games_total >= 0) {
    snprintf(games, sizeof games, "%d/%d", bar->games_done, bar->games_total);
  } else {
    snprintf(games, sizeof games, "%d", bar->games_done);
  }
  if (bar->positions_total >= 0) {
    snprintf(positions, sizeof positions, "%ld/%ld", bar->positions_done, bar->positions_total);
    if (rate > 0.0) {
      long seconds =
          static_cast<long>(static_cast<double>(bar->positions_total - bar->positions_done) / rate);
      snprintf(left, sizeof left, "  %ld:%02ld left", seconds / 60, seconds % 60);
    }
  } else {
    snprintf(positions, sizeof positions, "%ld", bar->positions_done);
  }
  snprintf(line, sizeof line, "[%s] games %s  positions %s  %.1f/s%s", bar_text, games, positions,
           rate, left);
  // Blanks over what is left of a longer line drawn before.
  int width = static_cast<int>(strlen(line));
  fprintf(stderr, "\r%s%*s", line, bar->drawn_width > width ? bar->drawn_width - width : 0, "");
  if (width > bar->drawn_width) bar->drawn_width = width;
}

// A message on standard error, the progress bar kept below it.
void report(run_state* run, const std::string& message) {
  clear_progress(&run->bar);
  fprintf(stderr, "vesk analyse: %s\n", message.c_str());
  draw_progress(&run->bar, true);
}

// Games and positions of a regular input file, for the progress bar: the
// file is read once more up front (the reader is fast next to the search).
void count_input(run_state* run) {
  if (run->settings.input == "-") return;
  FILE* file = fopen(run->settings.input.c_str(), "rb");
  if (file == nullptr) return;
  auto reader = std::make_unique<pgn_reader>();
  pgn_reader_open(reader.get(), file);
  auto game = std::make_unique<pgn_game>();
  run->bar.games_total = 0;
  run->bar.positions_total = 0;
  while (pgn_read_game(reader.get(), game.get())) {
    if (game->number > run->settings.last_game) break;
    if (game->number < run->settings.first_game) continue;
    run->bar.games_total++;
    run->bar.positions_total += positions_of(game.get());
  }
  fclose(file);
}

// ---------------------------------------------------------------------------
// Reading games and handing out their positions.

void report_faults(run_state* run, const pgn_game* game) {
  for (const pgn_fault& fault : game->faults) {
    report(run, "game " + std::to_string(game->number) + " (" + players_of(game) + "), line " +
                    std::to_string(fault.line) + ": " + fault.message);
  }
}

// Reads the next game in the --games range into the window, with its jobs.
// False at the end of the input (or of the range).
bool read_next_game(run_state* run) {
  for (;;) {
    auto slot = std::make_unique<game_slot>();
    if (!pgn_read_game(&run->reader, &slot->game)) return false;
    pgn_game& game = slot->game;
    if (game.number > run->settings.last_game) return false;
    if (game.number < run->settings.first_game) continue;
    run->games_selected++;
    if (!game.faults.empty()) {
      run->failed = true;
      report_faults(run, &game);
    }
    int positions = positions_of(&game);
    slot->analysis.positions.assign(static_cast<size_t>(positions), position_eval{});
    slot->jobs_left = 0;
    for (int first = 0; first < positions; first += analyse_chunk_positions) {
      int count =
          positions - first < analyse_chunk_positions ? positions - first : analyse_chunk_positions;
      run->pending.push_back(job{slot.get(), first, count});
      slot->jobs_left++;
    }
    slot->started = now_real();
    run->window.push_back(std::move(slot));
    return true;
  }
}

// Keeps enough work read for every worker, and no more.
void read_ahead(run_state* run) {
  while (!run->input_done && !analyse_interrupted() &&
         run->pending.size() < static_cast<size_t>(run->settings.threads)) {
    if (!read_next_game(run)) run->input_done = true;
  }
}

// A job as the search takes it: the game's start and the moves that lead
// to its last position.
position_run run_of(const job& work) {
  const pgn_game& game = work.slot->game;
  position_run positions{game.start_fen, game.chess960, {}, work.first, work.count};
  for (int i = 0; i < work.first + work.count - 1; i++) {
    positions.moves.push_back(game.main.moves[static_cast<size_t>(i)].move);
  }
  return positions;
}

void position_done(run_state* run, game_slot* slot, int index, const position_eval& eval) {
  slot->analysis.positions[static_cast<size_t>(index)] = eval;
  run->bar.positions_done++;
  draw_progress(&run->bar, false);
}

// ---------------------------------------------------------------------------
// Writing finished games.

std::string file_name_part(const std::string& name) {
  std::string part;
  for (char c : name) {
    if (part.size() >= file_name_part_max) break;
    bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (plain) {
      part += c;
    } else if (!part.empty() && part.back() != '_') {
      part += '_';
    }
  }
  while (!part.empty() && part.back() == '_') part.pop_back();
  return part.empty() ? "unknown" : part;
}

void write_graph(run_state* run, const game_slot* slot) {
  const pgn_game* game = &slot->game;
  char number[16];
  snprintf(number, sizeof number, "%03d", game->number);
  std::string path = run->settings.svg_dir + "/" + number + "-" +
                     file_name_part(pgn_tag_value(game, "White")) + "-" +
                     file_name_part(pgn_tag_value(game, "Black")) + ".svg";
  std::string svg = eval_graph_svg(game, slot->analysis);
  FILE* file = fopen(path.c_str(), "wb");
  bool ok = file != nullptr && fwrite(svg.data(), 1, svg.size(), file) == svg.size();
  if (file != nullptr && fclose(file) != 0) ok = false;
  if (!ok) {
    report(run, "cannot write " + path + ": " + strerror(errno));
    run->failed = true;
  }
}

// Notes, after the last move kept, why the game's moves end there.
void note_cut(pgn_game* game) {
  if (game->complete || game->faults.empty()) return;
  std::string note = "Vesk could not read on from here: " + game->faults.back().message;
  if (game->main.moves.empty()) {
    game->main.comments.push_back(note);
  } else {
    game->main.moves.back().comments.push_back(note);
  }
}

// Whether anything of a game could be read: stray bytes between two games
// read as a "game" of nothing but its fault, which is reported, not written.
bool has_content(const pgn_game* game) {
  return !game->tags.empty() || !game->main.moves.empty() || !game->main.comments.empty();
}

void finish_game(run_state* run, game_slot* slot) {
  pgn_game* game = &slot->game;
  if (slot->lost || !has_content(game)) return;
  if (!slot->analysis.positions.empty()) {
    judge_game(game, &slot->analysis);
    annotate_game(game, slot->analysis, engine_id);
  }
  note_cut(game);
  std::string text;
  pgn_write_game(game, &text);
  if (fwrite(text.data(), 1, text.size(), run->out) != text.size() || fflush(run->out) != 0) {
    // Nothing more can be delivered: the run ends here, its workers too.
    clear_progress(&run->bar);
    fprintf(stderr, "vesk analyse: cannot write %s: %s\n", run->out_name, strerror(errno));
    for (const pool_worker& w : run->pool.workers) kill(w.pid, SIGTERM);
    exit(EXIT_FAILURE);
  }
  if (!run->settings.svg_dir.empty() && !slot->analysis.positions.empty()) write_graph(run, slot);
  run->bar.games_done++;
  if (!run->bar.terminal) {
    char line[128];
    snprintf(line, sizeof line, ": %zu positions in %.1f s", slot->analysis.positions.size(),
             now_real() - slot->started);
    fprintf(stderr, "vesk analyse: game %d (%s)%s\n", game->number, players_of(game).c_str(), line);
  }
  draw_progress(&run->bar, true);
}

// Writes the finished games at the front of the window, in order.
void write_finished(run_state* run) {
  while (!run->window.empty() && run->window.front()->jobs_left == 0) {
    finish_game(run, run->window.front().get());
    run->window.pop_front();
  }
}

// ---------------------------------------------------------------------------
// The run.

// Searches a job here, in this process.
void run_here(run_state* run, const job& work) {
  bool whole =
      search_run(run_of(work), run->limits, [run, &work](int index, const position_eval& eval) {
        position_done(run, work.slot, index, eval);
      });
  if (!whole) {
    if (!analyse_interrupted())
      report(run, "game " + std::to_string(work.slot->game.number) + ": its moves do not set up");
    work.slot->lost = true;
  }
  work.slot->jobs_left--;
}

void run_in_process(run_state* run) {
  for (;;) {
    read_ahead(run);
    if (analyse_interrupted()) return;
    write_finished(run);
    if (run->pending.empty()) return;
    job work = run->pending.front();
    run->pending.pop_front();
    run_here(run, work);
  }
}

// What the workers send back, for the games in flight.
pool_handlers handlers_of(run_state* run) {
  pool_handlers handlers;
  handlers.report = [run](int id, int index, const position_eval& eval) {
    position_done(run, run->sent.at(id).slot, index, eval);
  };
  handlers.ended = [run](int id, bool whole, const std::string& how) {
    job work = run->sent.at(id);
    run->sent.erase(id);
    if (!whole) {
      if (!analyse_interrupted()) {
        report(run, "game " + std::to_string(work.slot->game.number) + " (" +
                        players_of(&work.slot->game) + "): the worker searching its positions " +
                        std::to_string(work.first) + " to " +
                        std::to_string(work.first + work.count - 1) + " was " + how);
        run->failed = true;
      }
      work.slot->lost = true;
      // The game cannot be written: its other positions need no search.
      for (auto at = run->pending.begin(); at != run->pending.end();) {
        if (at->slot != work.slot) {
          ++at;
          continue;
        }
        at = run->pending.erase(at);
        work.slot->jobs_left--;
      }
    }
    work.slot->jobs_left--;
  };
  return handlers;
}

void run_with_workers(run_state* run) {
  pool_handlers handlers = handlers_of(run);
  pool_open(&run->pool, run->settings.threads, run->limits);
  for (;;) {
    read_ahead(run);
    if (analyse_interrupted()) break;
    write_finished(run);
    while (!run->pending.empty()) {
      int id = run->jobs_sent;
      if (!pool_send(&run->pool, id, run_of(run->pending.front()))) break;
      run->sent[id] = run->pending.front();
      run->pending.pop_front();
      run->jobs_sent++;
    }
    if (!pool_busy(&run->pool)) {
      if (run->pending.empty()) break;
      // No worker could be started (a limit of the system): the job is
      // searched here.
      job work = run->pending.front();
      run->pending.pop_front();
      run_here(run, work);
      continue;
    }
    pool_serve(&run->pool, pool_poll_ms, handlers);
    draw_progress(&run->bar, false);
  }
  pool_close(&run->pool, handlers);
}

// After an interruption: the games finished are written, in order; the
// others are named.
void write_after_interruption(run_state* run) {
  std::string unfinished;
  for (std::unique_ptr<game_slot>& slot : run->window) {
    if (slot->jobs_left == 0 && !slot->lost) {
      finish_game(run, slot.get());
    } else {
      if (!unfinished.empty()) unfinished += ", ";
      unfinished += std::to_string(slot->game.number);
    }
  }
  run->window.clear();
  report(run, "interrupted" +
                  (unfinished.empty() ? std::string() : "; not finished: game " + unfinished));
}

// Whether an output name is the open input file itself, which opening it for
// writing would empty before it is read.
bool names_input(const std::string& out, FILE* input) {
  if (out.empty() || out == "-") return false;
  struct stat out_info, in_info;
  if (stat(out.c_str(), &out_info) != 0 || fstat(fileno(input), &in_info) != 0) return false;
  return out_info.st_dev == in_info.st_dev && out_info.st_ino == in_info.st_ino;
}

bool make_directories(const std::string& path) {
  for (size_t at = 1; at <= path.size(); at++) {
    if (at < path.size() && path[at] != '/') continue;
    std::string prefix = path.substr(0, at);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The engine for the run: one thread per process, no book, no output of the
// search, the table size and the endgame tables asked for.
bool set_up_engine(const analyse_settings& settings) {
  if (settings.hash > 0) option_set(option_hash, std::to_string(settings.hash).c_str());
  mode_init_engine();
  send_set_enabled(false);
  if (settings.tables.empty()) return true;
  std::string path = settings.tables;
  if (path.back() != '/') path += '/';
  option_set(option_bitbases_path, path.c_str());
  egbb_loaded = LoadEgbbLibrary(path.c_str(), tables_cache_bytes);
  if (!egbb_loaded) {
    fprintf(stderr, "vesk analyse: no endgame tables could be loaded from %s\n",
            settings.tables.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool analyse_parse_arguments(int argc, char** argv, analyse_settings* settings) {
  *settings = analyse_settings{};
  const option_row* hash = option_find(option_hash);
  const number_argument numbers[] = {
      {"--movetime", 1, analyse_move_time_max, &analyse_settings::move_time},
      {"--depth", 1, depth_max, &analyse_settings::depth},
      {"--threads", 1, analyse_threads_max, &analyse_settings::threads},
      {"--hash", hash->min, hash->max, &analyse_settings::hash},
  };
  const text_argument texts[] = {
      {"--out", &analyse_settings::out},
      {"--svg", &analyse_settings::svg_dir},
      {"--tables", &analyse_settings::tables},
  };
  bool have_input = false;
  for (int i = 0; i < argc; i++) {
    const char* word = argv[i];
    bool is_option = word[0] == '-' && word[1] == '-';
    if (!is_option) {
      if (have_input || word[0] == '\0') return false;
      settings->input = word;
      have_input = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    bool known = false;
    for (const number_argument& row : numbers) {
      if (strcmp(word, row.name) != 0) continue;
      if (!mode_number(value, row.min, row.max, &(settings->*row.field))) return false;
      known = true;
    }
    for (const text_argument& row : texts) {
      if (strcmp(word, row.name) != 0) continue;
      if (value[0] == '\0') return false;
      settings->*row.field = value;
      known = true;
    }
    if (strcmp(word, "--games") == 0) {
      if (!parse_range(value, settings)) return false;
      known = true;
    }
    if (!known) return false;
  }
  return have_input;
}

int analyse_command(int argc, char** argv) {
  auto run = std::make_unique<run_state>();
  if (!analyse_parse_arguments(argc, argv, &run->settings)) return mode_usage(analyse_usage);
  const analyse_settings& settings = run->settings;

  FILE* input = settings.input == "-" ? stdin : fopen(settings.input.c_str(), "rb");
  run->input_name = settings.input == "-" ? "standard input" : settings.input.c_str();
  if (input == nullptr) {
    fprintf(stderr, "vesk analyse: cannot open %s: %s\n", settings.input.c_str(), strerror(errno));
    return EXIT_FAILURE;
  }
  if (!settings.svg_dir.empty() && !make_directories(settings.svg_dir)) {
    fprintf(stderr, "vesk analyse: cannot make the directory %s: %s\n", settings.svg_dir.c_str(),
            strerror(errno));
    return EXIT_FAILURE;
  }
  if (names_input(settings.out, input)) {
    fprintf(stderr, "vesk analyse: --out %s is the input file\n", settings.out.c_str());
    return EXIT_FAILURE;
  }
  if (!set_up_engine(settings)) return EXIT_FAILURE;
  run->out =
      settings.out.empty() || settings.out == "-" ? stdout : fopen(settings.out.c_str(), "wb");
  run->out_name =
      settings.out.empty() || settings.out == "-" ? "standard output" : settings.out.c_str();
  if (run->out == nullptr) {
    fprintf(stderr, "vesk analyse: cannot open %s: %s\n", settings.out.c_str(), strerror(errno));
    return EXIT_FAILURE;
  }

  run->bar = progress{isatty(STDERR_FILENO) != 0, now_real(), -1, -1, 0, 0, 0.0, 0};
  if (run->bar.terminal) count_input(run.get());
  pgn_reader_open(&run->reader, input);
  analyse_catch_interrupt();
  run->limits = analysis_limits{settings.move_time, settings.depth};
  if (settings.move_time == 0 && settings.depth == 0)
    run->limits.move_time = analyse_move_time_default;

  if (settings.threads > 1) {
    run_with_workers(run.get());
  } else {
    run_in_process(run.get());
  }
  if (analyse_interrupted()) {
    write_after_interruption(run.get());
    return analyse_interrupted_status;
  }
  write_finished(run.get());
  clear_progress(&run->bar);
  if (run->reader.read_errno != 0) {
    fprintf(stderr, "vesk analyse: error reading %s: %s\n", run->input_name,
            strerror(run->reader.read_errno));
    run->failed = true;
  }
  if (run->games_selected == 0) {
    fprintf(stderr, "vesk analyse: no game in %s%s\n", run->input_name,
            settings.first_game > 1 || settings.last_game < INT_MAX ? " within --games" : "");
    run->failed = true;
  }
  if (run->out != stdout && fclose(run->out) != 0) {
    fprintf(stderr, "vesk analyse: cannot write %s: %s\n", run->out_name, strerror(errno));
    run->failed = true;
  }
  return run->failed ? EXIT_FAILURE : EXIT_SUCCESS;
}
