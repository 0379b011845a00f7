#include "frontend/posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/util.h"

namespace {

// Each scenario runs in a child process whose standard input is replaced by
// a pipe the child writes itself; a failed check ends the child with a
// message on standard error and status 1.
void check(bool condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "failed: %s\n", what);
    exit(1);
  }
}

int stdin_from_pipe() {
  int fds[2];
  check(pipe(fds) == 0, "pipe");
  check(dup2(fds[0], 0) == 0, "dup2");
  close(fds[0]);
  return fds[1];
}

void pipe_scenario() {
  util_init();
  int writer = stdin_from_pipe();
  char line[64];
  check(!input_available(), "empty pipe is not available");
  check(write(writer, "isready\n", 8) == 8, "write");
  check(input_available(), "a waiting line is available");
  check(my_file_read_line(stdin, line, sizeof line) && strcmp(line, "isready") == 0, "read line");
  check(!input_available(), "nothing left after the line");
  close(writer);
  check(input_available(), "end of input is available");
  check(!my_file_read_line(stdin, line, sizeof line), "end of input reads as false");
  exit(0);
}

// Without util_init the stream reads ahead: the second line sits in stdio's
// buffer while the pipe itself is empty.
void buffered_scenario() {
  int writer = stdin_from_pipe();
  check(write(writer, "stop\nquit\n", 10) == 10, "write");
  char line[64];
  check(my_file_read_line(stdin, line, sizeof line) && strcmp(line, "stop") == 0, "first line");
  check(input_available(), "a line held in the stream buffer is available");
  check(my_file_read_line(stdin, line, sizeof line) && strcmp(line, "quit") == 0, "second line");
  check(!input_available(), "nothing left");
  exit(0);
}

TEST(PosixDeathTest, InputAvailableOnAPipe) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(pipe_scenario(), testing::ExitedWithCode(0), "^$");
}

TEST(PosixDeathTest, InputAvailableSeesTheStreamBuffer) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(buffered_scenario(), testing::ExitedWithCode(0), "^$");
}

}  // namespace
