// The option table: every tunable setting of the engine as one row with a
// name, a type, a default and a current value kept as text. The table is
// listed on "uci", changed by "setoption" and read by name by the modules
// that use a setting; each reader converts the text at each use, so a change
// takes effect the next time the reader runs.
#pragma once

// The bounds of two settings that size what the search keeps: the search
// threads ("Number of Threads" is 1..thread_max; each thread's records are
// made when it is first used) and principal-variation lines per thread
// ("MultiPV" is 1..multipv_max, the lines a thread's record has room for).
// Their rows' ranges are these constants.
constexpr int thread_max = 256;
constexpr int multipv_max = 10;
// The range of "UCI_Elo": the ratings the strength levels were measured at
// (search/strength.h).
constexpr int strength_elo_min = 1350;
constexpr int strength_elo_max = 2200;

// The option names, as the table's rows and every reader in the code use
// them: a misspelt name is a build error instead of a fatal error at run time.
// clang-format off
constexpr const char* option_hash                          = "Hash";
constexpr const char* option_search_time                   = "Search Time";
constexpr const char* option_search_depth                  = "Search Depth";
constexpr const char* option_ponder                        = "Ponder";
constexpr const char* option_own_book                      = "OwnBook";
constexpr const char* option_book_file                     = "BookFile";
constexpr const char* option_bitbases_path                 = "Bitbases Path";
constexpr const char* option_bitbases_cache_size           = "Bitbases Cache Size";
constexpr const char* option_multipv                       = "MultiPV";
constexpr const char* option_null_move_pruning             = "NullMove Pruning";
constexpr const char* option_null_move_reduction           = "NullMove Reduction";
constexpr const char* option_verification_search           = "Verification Search";
constexpr const char* option_verification_reduction        = "Verification Reduction";
constexpr const char* option_history_pruning               = "History Pruning";
constexpr const char* option_history_threshold             = "History Threshold";
constexpr const char* option_futility_pruning              = "Futility Pruning";
constexpr const char* option_futility_margin               = "Futility Margin";
constexpr const char* option_delta_pruning                 = "Delta Pruning";
constexpr const char* option_delta_margin                  = "Delta Margin";
constexpr const char* option_quiescence_check_plies        = "Quiescence Check Plies";
constexpr const char* option_material                      = "Material";
constexpr const char* option_piece_activity                = "Piece Activity";
constexpr const char* option_piece_square_activity         = "Piece Square Activity";
constexpr const char* option_king_safety                   = "King Safety";
constexpr const char* option_pawn_structure                = "Pawn Structure";
constexpr const char* option_passed_pawns                  = "Passed Pawns";
constexpr const char* option_general_stoichiometry         = "General Stoichiometry";
constexpr const char* option_special_stoichiometry         = "Special Stoichiometry";
constexpr const char* option_opening_exchange_bonus        = "Opening Exchange Bonus";
constexpr const char* option_endgame_exchange_bonus        = "Endgame Exchange Bonus";
constexpr const char* option_vesk_lazy_eval                = "Vesk Lazy Eval";
constexpr const char* option_vesk_lazy_eval_margin         = "Vesk Lazy Eval Margin";
constexpr const char* option_vesk_king_safety              = "Vesk King Safety";
constexpr const char* option_vesk_extended_history_pruning = "Vesk Extended History Pruning";
constexpr const char* option_vesk_history_threshold        = "Vesk History Threshold";
constexpr const char* option_threads                       = "Number of Threads";
// Rows after the original table, for what current interfaces and scripts set.
constexpr const char* option_move_overhead                 = "Move Overhead";
constexpr const char* option_clear_hash                    = "Clear Hash";
constexpr const char* option_syzygy_path                   = "SyzygyPath";
constexpr const char* option_uci_chess960                  = "UCI_Chess960";
constexpr const char* option_uci_limit_strength            = "UCI_LimitStrength";
constexpr const char* option_uci_elo                       = "UCI_Elo";
constexpr const char* option_uci_show_wdl                  = "UCI_ShowWDL";
// clang-format on

// The value of a string row that stands for no text, as interfaces show it.
constexpr const char* option_empty_text = "<empty>";

struct option_row {
  const char* name;  // nullptr in the end row
  bool declare;      // whether option_list shows the row
  const char* default_text;
  const char* type;     // "spin", "check", "string", "combo" or "button"
  int min;              // spin rows: the declared range, listed as "min %d max %d";
  int max;              // 0 and 0 for the other rows
  const char* choices;  // combo rows: the "var ..." text; nullptr for the others
  char* value;          // current value, owned (my_malloc)
};

void option_init();
// Hands the declaration line of every listed row, in listing order, to
// `line` ("option name Ponder type check default false"): the
// option part of the "uci" answer.
void option_list(void (*line)(const char* text));
option_row* option_find(const char* name);
bool option_set(const char* name, const char* value);

// Readers; an unknown name is fatal ("option_get(): unknown option").
// The table stores whatever "setoption" sent (the listing shows it), but a
// spin option is read within its declared range: a value outside it reads
// as the nearer end, so no consumer sees a number it was not made for.
const char* option_get_string(const char* name);
int option_get_int(const char* name);
bool option_get_bool(const char* name);

// A row by name (fatal when there is none, as for the readers): for the
// reader that needs a spin row's declared range or default itself.
const option_row* option_row_of(const char* name);
// A row's default text read as option_get_int reads a value.
int option_default_int(const char* name);

// Readers for the settings whose consumers size tables by them.
int option_get_multipv();  // "MultiPV", 1..multipv_max (the display's lines)
int option_get_threads();  // "Number of Threads", 1..thread_max
// "Hash" in megabytes within its row's range, except that a value below
// the minimum is not raised to it but reads as hash_below_minimum, which
// sizes no table: the first allocation then makes the row's default size
// and a later "setoption" keeps the table there is.
constexpr int hash_below_minimum = 0;
int option_get_hash();

// The parsing half of "setoption": finds "name " and "value ", cuts the line
// between them and stores the value. Returns the option name (pointing into
// the line) when the line had both parts in order, whether or not the name
// is known; nullptr when the line is ignored. A line with "name " and no
// "value " names a button row being pressed ("setoption name Clear Hash"):
// that name is returned and nothing is stored. parse_setoption in the
// protocol adds the immediate effects.
const char* option_setoption(char* line);
