/*
 * Keeps the engine's options in one static table, each value stored as text and turned into a
 * number or a truth value when it is read. option_init copies the defaults in, option_setoption
 * splits a line from the interface and stores its value through option_set, and the getters look
 * the row up by name on each call. Storing does not check a value; ranges are applied on reading,
 * so whoever wants a usable number goes through a getter. The table ends at the row with a null
 * name, which stops every walk over it.
 */
#include "frontend/option.h"

#include <cstdio>
#include <cstring>

#include "frontend/util.h"

// The rows in listing order. Row "Vesk History Threshold" is hidden from the
// interface but is otherwise an ordinary row. A spin row's range is given
// here once: the listing prints it and option_get_int holds values to it.
// The rows from "Move Overhead" on come after the original table, so that
// an interface that knows the original rows by position still finds them.
static option_row option_table[] = {
    // clang-format off
    // name                                listed default            type     min          max  choices                               value
    {option_hash,                          true,  "16",              "spin",    4,       65536, nullptr,                              nullptr},
    {option_search_time,                   true,  "0",               "spin",    0,        3600, nullptr,                              nullptr},
    {option_search_depth,                  true,  "0",               "spin",    0,          20, nullptr,                              nullptr},
    {option_ponder,                        true,  "false",           "check",   0,           0, nullptr,                              nullptr},
    {option_own_book,                      true,  "true",            "check",   0,           0, nullptr,                              nullptr},
    {option_book_file,                     true,  "performance.bin", "string",  0,           0, nullptr,                              nullptr},
    {option_bitbases_path,                 true,  "c:/egbb/",        "string",  0,           0, nullptr,                              nullptr},
    {option_bitbases_cache_size,           true,  "16",              "spin",   16,        1024, nullptr,                              nullptr},
    {option_multipv,                       true,  "1",               "spin",    1, multipv_max, nullptr,                              nullptr},
    {option_null_move_pruning,             true,  "Always",          "combo",   0,           0, "var Always var Fail High var Never", nullptr},
    {option_null_move_reduction,           true,  "3",               "spin",    1,           6, nullptr,                              nullptr},
    {option_verification_search,           true,  "Always",          "combo",   0,           0, "var Always var Endgame var Never",   nullptr},
    {option_verification_reduction,        true,  "5",               "spin",    1,           6, nullptr,                              nullptr},
    {option_history_pruning,               true,  "true",            "check",   0,           0, nullptr,                              nullptr},
    {option_history_threshold,             true,  "70",              "spin",    0,         100, nullptr,                              nullptr},
    {option_futility_pruning,              true,  "true",            "check",   0,           0, nullptr,                              nullptr},
    {option_futility_margin,               true,  "55",              "spin",    0,         500, nullptr,                              nullptr},
    {option_delta_pruning,                 true,  "true",            "check",   0,           0, nullptr,                              nullptr},
    {option_delta_margin,                  true,  "70",              "spin",    0,         500, nullptr,                              nullptr},
    {option_quiescence_check_plies,        true,  "1",               "spin",    0,           4, nullptr,                              nullptr},
    {option_material,                      true,  "100",             "spin",    0,         400, nullptr,                              nullptr},
    {option_piece_activity,                true,  "100",             "spin",    0,         400, nullptr,                              nullptr},
    {option_piece_square_activity,         true,  "100",             "spin",    0,         400, nullptr,                              nullptr},
    {option_king_safety,                   true,  "100",             "spin",    0,         400, nullptr,                              nullptr},
    {option_pawn_structure,                true,  "100",             "spin",    0,         400, nullptr,                              nullptr},
    {option_passed_pawns,                  true,  "100",             "spin",    0,         400, nullptr,                              nullptr},
    {option_general_stoichiometry,         true,  "false",           "check",   0,           0, nullptr,                              nullptr},
    {option_special_stoichiometry,         true,  "true",            "check",   0,           0, nullptr,                              nullptr},
    {option_opening_exchange_bonus,        true,  "30",              "spin",    0,         100, nullptr,                              nullptr},
    {option_endgame_exchange_bonus,        true,  "30",              "spin",    0,         100, nullptr,                              nullptr},
    {option_vesk_lazy_eval,                true,  "true",            "check",   0,           0, nullptr,                              nullptr},
    {option_vesk_lazy_eval_margin,         true,  "200",             "spin",    0,         900, nullptr,                              nullptr},
    {option_vesk_king_safety,              true,  "true",            "check",   0,           0, nullptr,                              nullptr},
    {option_vesk_extended_history_pruning, true,  "false",           "check",   0,           0, nullptr,                              nullptr},
    {option_vesk_history_threshold,        false, "40",              "spin",    0,         100, nullptr,                              nullptr},
    {option_threads,                       true,  "2",               "spin",    1,  thread_max, nullptr,                              nullptr},
    {option_move_overhead,                 true,  "0",               "spin",    0,        5000, nullptr,                              nullptr},
    {option_clear_hash,                    true,  "",                "button",  0,           0, nullptr,                              nullptr},
    {option_syzygy_path,                   true,  option_empty_text, "string",  0,           0, nullptr,                              nullptr},
    // Chess960 rules for the positions that follow (board_from_fen), with
    // castling written as the king taking its own rook.
    {option_uci_chess960,                  true,  "false",           "check",   0,           0, nullptr,                              nullptr},
    {option_uci_limit_strength,            true,  "false",           "check",   0,           0, nullptr,                              nullptr},
    {option_uci_elo,                       true,  "1700",            "spin", strength_elo_min, strength_elo_max, nullptr,             nullptr},
    {option_uci_show_wdl,                  true,  "false",           "check",   0,           0, nullptr,                              nullptr},
    {nullptr,                              false, nullptr,           nullptr,   0,           0, nullptr,                              nullptr},
    // clang-format on
};

// Goes through option_set so that each row owns a heap copy of its default, which a later
// option_set can free. Calling it again puts every option back to its default.
void option_init() {
  for (option_row* row = option_table; row->name != nullptr; row++) {
    option_set(row->name, row->default_text);
  }
}

// Tells apart the rows whose min and max mean something; in the other rows both are 0.
static bool row_is_spin(const option_row* row) { return strcmp(row->type, "spin") == 0; }

static bool row_is_button(const option_row* row) { return strcmp(row->type, "button") == 0; }

// Hands over one finished line per declared row. The buffer is reused for the next row, so the
// callback must use or copy the text before it returns. The rows' values are read directly, so
// option_init has to have run.
void option_list(void (*line)(const char* text)) {
  // The size of send()'s line: a longer value is cut at the same place.
  char text[4096];
  for (const option_row* row = option_table; row->name != nullptr; row++) {
    // A hidden row is left out of the listing alone; it can still be set and read by name.
    if (!row->declare) continue;
    if (row_is_button(row)) {
      // A button has no value to show.
      snprintf(text, sizeof text, "option name %s type %s", row->name, row->type);
    } else if (row_is_spin(row)) {
      // The word "default" is followed by the current value, which equals the default until the
      // option is set. The text is shown as stored, without the range applied to it.
      snprintf(text, sizeof text, "option name %s type %s default %s min %d max %d", row->name,
               row->type, row->value, row->min, row->max);
    } else if (row->choices != nullptr && row->choices[0] != '\0') {
      // The choices already carry their "var" words and are appended as they stand.
      snprintf(text, sizeof text, "option name %s type %s default %s %s", row->name, row->type,
               row->value, row->choices);
    } else {
      snprintf(text, sizeof text, "option name %s type %s default %s", row->name, row->type,
               row->value);
    }
    line(text);
  }
}

// The row returned is the live one in the table, so a change through the pointer changes the
// option. An unknown name gives nullptr, which suits names that come from outside; names fixed in
// the code go through option_row_of.
option_row* option_find(const char* name) {
  for (option_row* row = option_table; row->name != nullptr; row++) {
    if (my_string_equal(row->name, name)) return row;
  }
  return nullptr;
}

// Stores a private copy, so the caller's text may change or vanish afterwards. An unknown name
// returns false and changes nothing. The value itself is not judged here: a spin takes "abc" as
// readily as "12".
bool option_set(const char* name, const char* value) {
  option_row* row = option_find(name);
  if (row == nullptr) return false;
  size_t size = strlen(value) + 1;
  // The copy is made before the old value is freed, so `value` may point into the row's own
  // current text.
  char* copy = static_cast<char*>(my_malloc(size));
  memcpy(copy, value, size);
  my_free(row->value);
  row->value = copy;
  return true;
}

// For names written in the code, where a miss is a programming error and is reported as fatal. The
// getters therefore use the row without testing it.
const option_row* option_row_of(const char* name) {
  const option_row* row = option_find(name);
  if (row == nullptr) my_fatal("option_get(): unknown option \"%s\"\n", name);
  return row;
}

// Before option_init (a unit test reading its module's parameters) the
// default is the value.
static const char* row_value(const option_row* row) {
  return row->value != nullptr ? row->value : row->default_text;
}

// The text belongs to the row: the pointer is good until the option is set again, so a caller that
// keeps it longer needs its own copy.
const char* option_get_string(const char* name) { return row_value(option_row_of(name)); }

// Text read as a number of the row: within its declared range for a spin.
static int row_number(const option_row* row, const char* text) {
  int value = my_atoi(text);
  // Other types are returned as read, since their range of 0 to 0 would force every number to 0.
  // For a spin, "900" in a row with the range 0 to 500 reads as 500, and "0" in the threads row
  // reads as 1.
  if (!row_is_spin(row)) return value;
  return value < row->min ? row->min : value > row->max ? row->max : value;
}

int option_get_int(const char* name) {
  const option_row* row = option_row_of(name);
  return row_number(row, row_value(row));
}

// Three spellings count as true. Everything else is false, an empty text or "on" included.
bool option_get_bool(const char* name) {
  const char* value = option_get_string(name);
  return my_string_equal(value, "true") || my_string_equal(value, "yes") ||
         my_string_equal(value, "1");
}

// Ignores what has been set and reads the declared default, under the same range as
// option_get_int.
int option_default_int(const char* name) {
  const option_row* row = option_row_of(name);
  return row_number(row, row->default_text);
}

int option_get_multipv() { return option_get_int(option_multipv); }

// Never below 1 or above thread_max, whatever text was set, because the row's range is applied.
int option_get_threads() { return option_get_int(option_threads); }

int option_get_hash() {
  const option_row* row = option_row_of(option_hash);
  // The stored text is compared before the range is applied: option_get_int would raise a 2 to the
  // minimum of 4, and the caller could not tell that less had been asked for. A size above the
  // maximum is simply cut, so 100000 gives 65536.
  if (my_atoi(row_value(row)) < row->min) return hash_below_minimum;
  return option_get_int(option_hash);
}

// Splits the line in place and returns the option's name, a pointer into the caller's line that
// lives as long as that line does. With "setoption name Move Overhead value 50" the name becomes
// "Move Overhead" and the value "50". The result is nullptr when the line has no name, has its
// value before the name, or gives no value for an option that is not a button.
const char* option_setoption(char* line) {
  char* name = strstr(line, "name ");
  char* value = strstr(line, "value ");
  if (name == nullptr) return nullptr;
  if (value == nullptr) {
    // A button is pressed without a value: the rest of the line names it.
    name += strlen("name ");
    // Nothing is stored for a button; returning its name is what tells the caller that it was
    // pressed. Any other option without a value is refused and keeps the one it has.
    const option_row* row = option_find(name);
    return row != nullptr && row_is_button(row) ? name : nullptr;
  }
  // Tested before the name pointer moves on, to refuse a line in which the value comes first.
  if (value < name) return nullptr;
  name += strlen("name ");
  // "setoption name value x": the name would have to end before it starts.
  if (value <= name) return nullptr;
  // Overwrites the character before "value ", normally the blank after the name, and so ends the
  // name there. The test above guarantees that this character lies at or after the start of the
  // name.
  value[-1] = '\0';
  value += strlen("value ");
  // The result is not looked at, so an unknown name is returned just like a known one, though
  // nothing was stored for it. A non-null return therefore means that the line was well formed,
  // not that the option exists.
  option_set(name, value);
  return name;
}
