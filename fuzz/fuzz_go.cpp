// The words of a go command and the time budget computed from them, for
// either side to move; a keyword without its argument is the fatal path.
#include <cmath>
#include <cstdlib>

#include "frontend/protocol.h"
#include "fuzz/fuzz_common.h"
#include "search/search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = fuzz_setup();
  (void)ready;
  std::string line = "go " + fuzz_text(data, size);
  go_request go;
  try {
    go_parse(line.data(), &go);
  } catch (const fuzz_fatal&) {
    return 0;
  }
  for (int side = 0; side < 2; side++) {
    go_set_limits(&go, side);
    if (search_limits.time_is_limited &&
        (std::isnan(search_limits.time_limit_1) || std::isnan(search_limits.time_limit_2))) {
      abort();
    }
  }
  return 0;
}
