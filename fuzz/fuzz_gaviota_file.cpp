// The Gaviota file check on arbitrary bytes, read as the file of several
// materials (three and four men, with and without pawns, pairs of one
// kind): it must never read outside the bytes it is given, and a file it
// accepts must be refused when cut short. With libgaviotatb linked in, a
// file accepted as knk or kbk (the small tables, whose real files seed the
// run) is then handed to the reader and probed all over: whatever its
// blocks hold, the reader must not crash on a file the check let through.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "knowledge/egbb/gaviota_file.h"

#if FUZZ_WITH_GAVIOTA
#include <gtb-probe.h>
#endif

namespace {

const char* const materials[] = {"kqk.gtb.cp4",  "knk.gtb.cp4",  "kbk.gtb.cp4",  "kpk.gtb.cp4",
                                 "kqkr.gtb.cp4", "kqqk.gtb.cp4", "kpkp.gtb.cp4", "kppk.gtb.cp4",
                                 "kbnk.gtb.cp4", "kqkp.gtb.cp4"};

bool accepted(const std::vector<unsigned char>& bytes, uint64_t index_size) {
  return gaviota_header_valid(bytes.data(), bytes.size(), bytes.size(), index_size);
}

#if FUZZ_WITH_GAVIOTA
// Writes the file into a directory of its own and probes every placement
// of the three men (White to move and Black), through the reader.
void probe_with_reader(const std::vector<unsigned char>& bytes, const char* name, unsigned piece) {
  static std::string dir;
  if (dir.empty()) {
    char pattern[] = "/tmp/vesk-fuzz-gaviota-XXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    dir = pattern;
  }
  std::string file = dir + "/" + name;
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    abort();
  close(fd);
  const char** paths = tbpaths_init();
  paths = tbpaths_add(paths, dir.c_str());
  tb_init(0, tb_CP4, paths);
  tbcache_init(1 << 20, 8);
  for (unsigned side = 0; side < 2; side++) {
    for (unsigned king = 0; king < 64; king += 3) {
      for (unsigned man = 0; man < 64; man += 5) {
        for (unsigned other = 0; other < 64; other += 7) {
          if (king == man || king == other || man == other) continue;
          const unsigned white_squares[] = {king, man, tb_NOSQUARE};
          const unsigned black_squares[] = {other, tb_NOSQUARE};
          const unsigned char white_pieces[] = {tb_KING, static_cast<unsigned char>(piece),
                                                tb_NOPIECE};
          const unsigned char black_pieces[] = {tb_KING, tb_NOPIECE};
          unsigned info = 0, plies = 0;
          tb_probe_hard(side, tb_NOSQUARE, tb_NOCASTLE, white_squares, black_squares, white_pieces,
                        black_pieces, &info, &plies);
        }
      }
    }
  }
  tbcache_done();
  tb_done();
  tbpaths_done(paths);
  unlink(file.c_str());
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that any read past the end is caught.
  const std::vector<unsigned char> bytes(data, data + size);
  for (const char* material : materials) {
    gaviota_table_name name;
    if (!gaviota_name_read(material, &name)) abort();
    const uint64_t index_size = gaviota_index_size(name);
    if (!accepted(bytes, index_size)) continue;
    for (size_t cut : {bytes.size() - 1, bytes.size() / 2, gaviota_header_size(index_size) - 1}) {
      std::vector<unsigned char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
      if (accepted(part, index_size)) abort();
    }
#if FUZZ_WITH_GAVIOTA
    const std::string text = material;
    if (text == "knk.gtb.cp4") probe_with_reader(bytes, material, tb_KNIGHT);
    if (text == "kbk.gtb.cp4") probe_with_reader(bytes, material, tb_BISHOP);
#endif
  }
  return 0;
}
