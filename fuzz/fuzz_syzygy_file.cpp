// The Syzygy header check on arbitrary bytes, read under the names of every
// layout (pawnless with one or two sides to move, pawns of one side or of
// both, WDL and DTZ): it must never read outside the bytes it is given, and
// a file cut anywhere short of the extent it reports must be refused, which
// is what keeps a cut-off table away from libfathom.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "knowledge/egbb/syzygy_file.h"

namespace {

const char* const layouts[] = {
    "KRvK.rtbw", "KQvKR.rtbw", "KRvKR.rtbw", "KPvK.rtbw",   "KPvKP.rtbw", "KRPvKR.rtbw",
    "KRvK.rtbz", "KQvKR.rtbz", "KPvKP.rtbz", "KPPvKP.rtbz", "KBNvK.rtbz", "KNNvK.rtbw",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that any read past the end is caught.
  std::vector<unsigned char> bytes(data, data + size);
  for (const char* layout : layouts) {
    syzygy_table_name name;
    if (!syzygy_name_read(layout, &name)) abort();
    long long extent = syzygy_table_extent(bytes.data(), bytes.size(), name);
    if (extent < 0) continue;
    // The same file cut one byte short of its extent, and cut in the middle.
    for (long long cut : {extent - 1, extent / 2}) {
      if (cut < 0 || cut >= static_cast<long long>(bytes.size())) continue;
      std::vector<unsigned char> part(bytes.begin(), bytes.begin() + cut);
      long long part_extent = syzygy_table_extent(part.data(), part.size(), name);
      if (part_extent >= 0 && part_extent <= cut) abort();
    }
  }
  return 0;
}
