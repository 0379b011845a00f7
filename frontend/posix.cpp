#include "frontend/posix.h"

#include <poll.h>

#include <cerrno>
#include <cstdio>

// Characters that stdio has already taken from the descriptor but not yet
// handed out; poll() cannot see them.
static bool stdin_buffer_holds_data() {
#if defined(__GLIBC__)
  return stdin->_IO_read_ptr < stdin->_IO_read_end;
#else
  return false;  // standard input is unbuffered (util_init), so nothing waits there
#endif
}

bool input_available() {
  if (stdin_buffer_holds_data()) return true;
  pollfd fd = {0, POLLIN, 0};
  int ready = poll(&fd, 1, 0);
  if (ready < 0) return errno != EINTR;  // a broken descriptor: let the read report it
  // POLLIN, and also POLLHUP, POLLERR and POLLNVAL: the read will not block
  // and will deliver the data, the end of input or the error.
  return ready > 0;
}
