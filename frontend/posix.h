// The operating-system side of the command loop: whether a line can be read
// from standard input without blocking, for a pipe and a terminal alike.
#pragma once

// True when a read of standard input would not block: characters wait in
// the stream's own buffer or on the descriptor, or the input has ended or
// failed (so that the following read reports it).
bool input_available();
