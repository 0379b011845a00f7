// The setoption command with arbitrary text: names and values with blanks,
// missing parts, parts in the wrong order. The bitbase options are left out
// because they load a library from the path given.
#include <cstring>

#include "frontend/option.h"
#include "frontend/protocol.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = fuzz_setup();
  (void)ready;
  std::string line = "setoption " + fuzz_text(data, size);
  if (strcasestr(line.c_str(), "bitbases") != nullptr) return 0;
  try {
    parse_setoption(line.data());
  } catch (const fuzz_fatal&) {
    return 0;
  }
  // Every reader of the fixed table must still work on whatever was stored.
  option_get_multipv();
  option_get_threads();
  option_get_hash();
  option_get_bool(option_ponder);
  return 0;
}
