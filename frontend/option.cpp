#include "frontend/option.h"

#include <cstring>

#include "frontend/protocol.h"
#include "frontend/util.h"

// The rows in listing order. Row "Vesk History Threshold" is hidden from the
// interface but is otherwise an ordinary row.
static option_row option_table[] = {
    // name                             listed default            type      extra
    {"Hash",                            true,  "16",              "spin",   "min 4 max 1024", nullptr},
    {"Search Time",                     true,  "0",               "spin",   "min 0 max 3600", nullptr},
    {"Search Depth",                    true,  "0",               "spin",   "min 0 max 20", nullptr},
    {"Ponder",                          true,  "false",           "check",  nullptr, nullptr},
    {"OwnBook",                         true,  "true",            "check",  nullptr, nullptr},
    {"BookFile",                        true,  "performance.bin", "string", nullptr, nullptr},
    {"Bitbases Path",                   true,  "c:/egbb/",        "string", nullptr, nullptr},
    {"Bitbases Cache Size",             true,  "16",              "spin",   "min 16 max 1024", nullptr},
    {"MultiPV",                         true,  "1",               "spin",   "min 1 max 10", nullptr},
    {"NullMove Pruning",                true,  "Always",          "combo",  "var Always var Fail High var Never", nullptr},
    {"NullMove Reduction",              true,  "3",               "spin",   "min 1 max 6", nullptr},
    {"Verification Search",             true,  "Always",          "combo",  "var Always var Endgame var Never", nullptr},
    {"Verification Reduction",          true,  "5",               "spin",   "min 1 max 6", nullptr},
    {"History Pruning",                 true,  "true",            "check",  nullptr, nullptr},
    {"History Threshold",               true,  "70",              "spin",   "min 0 max 100", nullptr},
    {"Futility Pruning",                true,  "true",            "check",  nullptr, nullptr},
    {"Futility Margin",                 true,  "55",              "spin",   "min 0 max 500", nullptr},
    {"Delta Pruning",                   true,  "true",            "check",  nullptr, nullptr},
    {"Delta Margin",                    true,  "70",              "spin",   "min 0 max 500", nullptr},
    {"Quiescence Check Plies",          true,  "1",               "spin",   "min 0 max 4", nullptr},
    {"Material",                        true,  "100",             "spin",   "min 0 max 400", nullptr},
    {"Piece Activity",                  true,  "100",             "spin",   "min 0 max 400", nullptr},
    {"Piece Square Activity",           true,  "100",             "spin",   "min 0 max 400", nullptr},
    {"King Safety",                     true,  "100",             "spin",   "min 0 max 400", nullptr},
    {"Pawn Structure",                  true,  "100",             "spin",   "min 0 max 400", nullptr},
    {"Passed Pawns",                    true,  "100",             "spin",   "min 0 max 400", nullptr},
    {"General Stoichiometry",           true,  "false",           "check",  nullptr, nullptr},
    {"Special Stoichiometry",           true,  "true",            "check",  nullptr, nullptr},
    {"Opening Exchange Bonus",          true,  "30",              "spin",   "min 0 max 100", nullptr},
    {"Endgame Exchange Bonus",          true,  "30",              "spin",   "min 0 max 100", nullptr},
    {"Vesk Lazy Eval",                  true,  "true",            "check",  nullptr, nullptr},
    {"Vesk Lazy Eval Margin",           true,  "200",             "spin",   "min 0 max 900", nullptr},
    {"Vesk King Safety",                true,  "true",            "check",  nullptr, nullptr},
    {"Vesk Extended History Pruning",   true,  "false",           "check",  nullptr, nullptr},
    {"Vesk History Threshold",          false, "40",              "spin",   "min 0 max 100", nullptr},
    {"Number of Threads",               true,  "2",               "spin",   "min 1 max 16", nullptr},
    {nullptr,                           false, nullptr,           nullptr,  nullptr, nullptr},
};

void option_init() {
  for (option_row* row = option_table; row->name != nullptr; row++) {
    option_set(row->name, row->default_text);
  }
}

void option_list() {
  for (const option_row* row = option_table; row->name != nullptr; row++) {
    if (!row->declare) continue;
    if (row->extra != nullptr && row->extra[0] != '\0') {
      send("option name %s type %s default %s %s", row->name, row->type, row->value, row->extra);
    } else {
      send("option name %s type %s default %s", row->name, row->type, row->value);
    }
  }
}

option_row* option_find(const char* name) {
  for (option_row* row = option_table; row->name != nullptr; row++) {
    if (my_string_equal(row->name, name)) return row;
  }
  return nullptr;
}

bool option_set(const char* name, const char* value) {
  option_row* row = option_find(name);
  if (row == nullptr) return false;
  size_t size = strlen(value) + 1;
  char* copy = static_cast<char*>(my_malloc(size));
  memcpy(copy, value, size);
  my_free(row->value);
  row->value = copy;
  return true;
}

const char* option_get_string(const char* name) {
  const option_row* row = option_find(name);
  if (row == nullptr) my_fatal("option_get(): unknown option \"%s\"\n", name);
  // Before option_init (a unit test reading its module's parameters) the
  // default is the value.
  return row->value != nullptr ? row->value : row->default_text;
}

int option_get_int(const char* name) { return my_atoi(option_get_string(name)); }

bool option_get_bool(const char* name) {
  const char* value = option_get_string(name);
  return my_string_equal(value, "true") || my_string_equal(value, "yes") ||
         my_string_equal(value, "1");
}

static int clamp(int value, int low, int high) {
  return value < low ? low : value > high ? high : value;
}

int option_get_multipv() { return clamp(option_get_int("MultiPV"), 1, 10); }

int option_get_threads() { return clamp(option_get_int("Number of Threads"), 1, 16); }

int option_get_hash() {
  int megabytes = option_get_int("Hash");
  return megabytes > 1024 ? 1024 : megabytes;
}

const char* option_setoption(char* line) {
  char* name = strstr(line, "name ");
  char* value = strstr(line, "value ");
  if (name == nullptr || value == nullptr || value < name) return nullptr;
  name += strlen("name ");
  // "setoption name value x": the name would have to end before it starts.
  if (value <= name) return nullptr;
  value[-1] = '\0';
  value += strlen("value ");
  option_set(name, value);
  return name;
}
