#include "knowledge/egbb/egbb_symbols.h"

#include <dlfcn.h>

void* reader_symbol(const void* anchor, const char* name) {
  Dl_info info;
  if (dladdr(anchor, &info) == 0 || info.dli_fname == nullptr) return nullptr;
  // Already loaded as a dependency of this library: only a new reference.
  void* reader = dlopen(info.dli_fname, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (reader == nullptr) return nullptr;
  void* symbol = dlsym(reader, name);
  dlclose(reader);
  return symbol;
}
