// The UCI command loop: reads standard input line by line and dispatches on
// the first word, in two situations: idle, and from inside a running search
// through event(). Also the "position" and "go" commands, and send(), through
// which every protocol line of the engine leaves.
#pragma once

#include <cstdarg>

// One protocol line to standard output, a newline appended.
void send(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool string_equal(const char* a, const char* b);
