#include "frontend/protocol.h"

#include <cstdio>
#include <cstring>

void send(const char* format, ...) {
  char buffer[4096];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buffer, sizeof buffer, format, ap);
  va_end(ap);
  printf("%s\n", buffer);
}

bool string_equal(const char* a, const char* b) { return strcmp(a, b) == 0; }
