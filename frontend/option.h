// The option table: every tunable setting of the engine as one row with a
// name, a type, a default and a current value kept as text. The table is
// listed on "uci", changed by "setoption" and read by name by the modules
// that use a setting; each reader converts the text at each use, so a change
// takes effect the next time the reader runs.
#pragma once

struct option_row {
  const char* name;  // nullptr in the end row
  bool declare;      // whether option_list shows the row
  const char* default_text;
  const char* type;   // "spin", "check", "string" or "combo"
  const char* extra;  // range or choice text; nullptr for check and string rows
  char* value;        // current value, owned (my_malloc)
};

void option_init();
void option_list();
option_row* option_find(const char* name);
bool option_set(const char* name, const char* value);

// Readers; an unknown name is fatal ("option_get(): unknown option").
const char* option_get_string(const char* name);
int option_get_int(const char* name);
bool option_get_bool(const char* name);

// Readers for the settings whose consumers size fixed tables by them. The
// table stores whatever "setoption" sent; these keep a value outside the
// advertised range from reaching the consumers.
int option_get_multipv();  // "MultiPV", clamped to 1..10
int option_get_threads();  // "Number of Threads", clamped to 1..16
int option_get_hash();     // "Hash" in megabytes, at most 1024 (below 4 is left to trans_alloc)

// The parsing half of "setoption": finds "name " and "value ", cuts the line
// between them and stores the value. Returns the option name (pointing into
// the line) when the line had both parts in order, whether or not the name
// is known; nullptr when the line is ignored. parse_setoption in the protocol
// adds the immediate effects.
const char* option_setoption(char* line);
