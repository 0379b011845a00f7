#include "frontend/posix.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontend/util.h"

namespace {

// Room for one longest line and the start of the next, and for the
// complete lines that pile up while a stopped search ends.
constexpr int input_buffer_size = 2 * (input_line_max + 1);

char buffer[input_buffer_size];
int buffer_start = 0;  // first character not yet handed out
int buffer_end = 0;    // one past the last character read
bool input_ended = false;
int read_error = 0;  // errno of a failed read, 0 while none failed

// The complete line that starts at from: its length and where the next one
// starts. False when the characters from there are only part of a line.
bool line_at(int from, int* length, int* next) {
  int available = buffer_end - from;
  int scan = available < input_line_max ? available : input_line_max;
  const void* newline = memchr(buffer + from, '\n', scan);
  if (newline != nullptr) {
    *length = static_cast<int>(static_cast<const char*>(newline) - (buffer + from));
    *next = from + *length + 1;
    return true;
  }
  // A line too long for the buffer of the caller comes in pieces; at the
  // end of input the rest is the last line.
  if (available >= input_line_max || (input_ended && available > 0)) {
    *length = scan;
    *next = from + scan;
    return true;
  }
  return false;
}

bool line_ready() {
  int length, next;
  return line_at(buffer_start, &length, &next);
}

// Reads what standard input has, waiting for it only when asked to. Does
// nothing once the input has ended or failed, or while the buffer is full
// (it then holds a complete line).
void take_input(bool wait) {
  if (input_ended || read_error != 0) return;
  if (buffer_start > 0) {
    memmove(buffer, buffer + buffer_start, buffer_end - buffer_start);
    buffer_end -= buffer_start;
    buffer_start = 0;
  }
  if (buffer_end == input_buffer_size) return;

  pollfd fd = {0, POLLIN, 0};
  int ready = poll(&fd, 1, wait ? -1 : 0);
  if (ready < 0) {
    if (errno != EINTR) read_error = errno;  // a broken descriptor: report it as a read error
    return;
  }
  // POLLIN, and also POLLHUP, POLLERR and POLLNVAL: the read does not wait
  // and delivers the data, the end of input or the error.
  if (ready == 0) return;
  ssize_t got = read(0, buffer + buffer_end, input_buffer_size - buffer_end);
  if (got > 0) {
    buffer_end += static_cast<int>(got);
  } else if (got == 0) {
    input_ended = true;
  } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
    read_error = errno;
  }
}

}  // namespace

bool input_available() {
  take_input(false);
  return line_ready() || input_ended || read_error != 0;
}

bool input_read_line(char* line, int size) {
  for (;;) {
    int length, next;
    if (line_at(buffer_start, &length, &next)) {
      if (length > size - 1) length = size - 1;
      memcpy(line, buffer + buffer_start, length);
      line[length] = '\0';
      buffer_start = next;
      return true;
    }
    if (read_error != 0) my_fatal("my_file_read_line(): fgets(): %s\n", strerror(read_error));
    if (input_ended) return false;
    take_input(true);
  }
}

bool input_line_waiting(const char* text) {
  size_t text_length = strlen(text);
  int length, next;
  for (int from = buffer_start; line_at(from, &length, &next); from = next) {
    // Compared as the command loop will see the line: up to a zero byte in it.
    size_t line_length = strnlen(buffer + from, length);
    if (line_length == text_length && memcmp(buffer + from, text, text_length) == 0) return true;
  }
  return false;
}
