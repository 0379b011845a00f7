#include "frontend/posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/util.h"

namespace {

// Each scenario runs in a child process whose standard input is replaced by
// a pipe the child writes itself (or a file); a failed check ends the child
// with a message on standard error and status 1.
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

void stdin_from_file(const std::string& text) {
  FILE* file = tmpfile();
  check(file != nullptr, "tmpfile");
  check(fwrite(text.data(), 1, text.size(), file) == text.size(), "fwrite");
  check(fflush(file) == 0 && lseek(fileno(file), 0, SEEK_SET) == 0, "rewind");
  check(dup2(fileno(file), 0) == 0, "dup2");
}

void write_text(int writer, const char* text) {
  check(write(writer, text, strlen(text)) == static_cast<ssize_t>(strlen(text)), "write");
}

bool read_is(const char* expected) {
  static char line[input_line_max + 1];
  return input_read_line(line, sizeof line) && strcmp(line, expected) == 0;
}

void pipe_scenario() {
  int writer = stdin_from_pipe();
  check(!input_available(), "empty pipe is not available");
  write_text(writer, "isready\n");
  check(input_available(), "a waiting line is available");
  check(read_is("isready"), "read line");
  check(!input_available(), "nothing left after the line");
  close(writer);
  check(input_available(), "end of input is available");
  char line[input_line_max + 1];
  check(!input_read_line(line, sizeof line), "end of input reads as false");
  exit(0);
}

// Lines read in one go wait in the buffer while the pipe itself is empty;
// they can be looked for without being taken.
void held_lines_scenario() {
  int writer = stdin_from_pipe();
  write_text(writer, "stop\nquit\n");
  check(read_is("stop"), "first line");
  check(input_available(), "a line held in the buffer is available");
  check(input_line_waiting("quit"), "quit is seen waiting");
  check(!input_line_waiting("stop"), "a line handed out is no longer waiting");
  check(!input_line_waiting("qui"), "only whole lines match");
  check(read_is("quit"), "second line");
  check(!input_available(), "nothing left");
  exit(0);
}

// A line without its newline is held back, not waited for, until the rest
// comes; then it is handed out whole.
void partial_line_scenario() {
  int writer = stdin_from_pipe();
  write_text(writer, "go depth 1\nisrea");
  check(read_is("go depth 1"), "the complete line");
  check(!input_available(), "a partial line is not available");
  check(!input_line_waiting("isrea"), "nor seen as a line");
  write_text(writer, "dy\nqu");
  check(input_available(), "completed by the rest");
  check(read_is("isready"), "the joined line");
  check(!input_available(), "the next partial line waits");
  close(writer);
  check(input_available(), "at the end of input");
  check(read_is("qu"), "the partial line is the last line");
  exit(0);
}

// A zero byte ends the text of a line, as for every command.
void zero_byte_scenario() {
  int writer = stdin_from_pipe();
  check(write(writer, "quit\0x\n", 7) == 7, "write");
  check(input_available(), "available");
  check(input_line_waiting("quit"), "quit up to the zero byte");
  check(read_is("quit"), "read as quit");
  exit(0);
}

// Lines longer than input_line_max arrive in pieces of that length (a line
// of exactly that length is followed by an empty one, as a fixed-size line
// read gives); the last line needs no newline. Standard input is a file.
void long_lines_scenario() {
  std::string longer(input_line_max + 10, 'a');
  std::string exact(input_line_max, 'b');
  stdin_from_file(longer + "\n" + exact + "\nlast");
  check(input_available(), "a file is available");
  check(read_is(std::string(input_line_max, 'a').c_str()), "first piece");
  check(read_is(std::string(10, 'a').c_str()), "rest of the long line");
  check(read_is(exact.c_str()), "line of the largest length");
  check(read_is(""), "then its newline alone");
  check(read_is("last"), "last line without newline");
  char line[input_line_max + 1];
  check(!input_read_line(line, sizeof line), "then the end");
  exit(0);
}

// A standard input that cannot be read is fatal, with the message of the
// line reader.
void read_error_scenario() {
  close(0);
  check(input_available(), "a broken input is available");
  char line[input_line_max + 1];
  input_read_line(line, sizeof line);
  exit(3);
}

TEST(PosixDeathTest, InputAvailableOnAPipe) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(pipe_scenario(), testing::ExitedWithCode(0), "^$");
}

TEST(PosixDeathTest, LinesHeldInTheBufferAreAvailable) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(held_lines_scenario(), testing::ExitedWithCode(0), "^$");
}

TEST(PosixDeathTest, PartialLineWaitsForItsEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(partial_line_scenario(), testing::ExitedWithCode(0), "^$");
  EXPECT_EXIT(zero_byte_scenario(), testing::ExitedWithCode(0), "^$");
}

TEST(PosixDeathTest, LongLinesComeInPiecesAndTheLastNeedsNoNewline) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(long_lines_scenario(), testing::ExitedWithCode(0), "^$");
}

TEST(PosixDeathTest, ReadErrorIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(read_error_scenario(), testing::ExitedWithCode(1),
              "^my_file_read_line\\(\\): fgets\\(\\): Bad file descriptor\n$");
}

}  // namespace
