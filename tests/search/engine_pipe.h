// The built engine as a child process behind two pipes, driven line by line:
// the tests write commands and wait for given answers, the way a chess
// interface does. Waits have a generous safety deadline so that a hung
// engine fails the test instead of blocking the suite; no test depends on
// how fast the engine is.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

class EnginePipe {
 public:
  static constexpr int safety_ms = 120000;

  // Starts the engine in a fresh temporary directory (no book file there).
  EnginePipe() {
    char dir[] = "/tmp/vesk_search_XXXXXX";
    if (mkdtemp(dir) != nullptr) dir_ = dir;
    err_path_ = dir_ + "/err";
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) dup2(err, 2);
      close(to_child[1]);
      close(from_child[0]);
      if (chdir(dir_.c_str()) != 0) _exit(127);
      execl(VESK_BINARY, VESK_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
    signal(SIGPIPE, SIG_IGN);
  }

  ~EnginePipe() {
    if (in_ >= 0) close(in_);
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    unlink(err_path_.c_str());
    rmdir(dir_.c_str());
  }

  EnginePipe(const EnginePipe&) = delete;
  EnginePipe& operator=(const EnginePipe&) = delete;

  void send(const std::string& line) { send_raw(line + "\n"); }

  // Bytes as they are, no newline added: part of a line, or several.
  void send_raw(const std::string& text) {
    if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) broken_ = true;
  }

  // The next output line, or false at end of output or after the deadline.
  bool read_line(std::string* line, int timeout_ms = safety_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        *line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        lines_.push_back(*line);
        return true;
      }
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count());
      if (left <= 0) return false;
      pollfd poll_fd{out_, POLLIN, 0};
      if (poll(&poll_fd, 1, left) <= 0) return false;
      char chunk[4096];
      ssize_t got = read(out_, chunk, sizeof chunk);
      if (got <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(got));
    }
  }

  // Reads until a line satisfies the test; that line, or "" when the output
  // ended or the deadline passed first. The deadline holds for the whole
  // wait, so an engine that keeps printing without ever answering fails too.
  std::string wait_for(const std::function<bool(const std::string&)>& test,
                       int timeout_ms = safety_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string line;
    for (;;) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count());
      if (left <= 0 || !read_line(&line, left)) return "";
      if (test(line)) return line;
    }
  }

  std::string wait_for_prefix(const std::string& prefix, int timeout_ms = safety_ms) {
    return wait_for([&](const std::string& line) { return line.rfind(prefix, 0) == 0; },
                    timeout_ms);
  }

  // Closes the input and collects the exit status (-1 when killed or hung).
  int finish() {
    if (in_ >= 0) close(in_);
    in_ = -1;
    std::string line;
    while (read_line(&line)) {}
    int raw = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(safety_ms);
    while (waitpid(pid_, &raw, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      usleep(10000);
    }
    waited_ = true;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  // Everything the engine wrote to standard error (read after finish).
  std::string error_text() const {
    std::string text;
    FILE* file = fopen(err_path_.c_str(), "rb");
    if (file == nullptr) return text;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    fclose(file);
    return text;
  }

  // The engine's working directory (a book file placed here is found).
  const std::string& directory() const { return dir_; }

  // The engine's process id (its /proc entry tells its memory).
  pid_t pid() const { return pid_; }

  // Every line read so far, in order.
  const std::vector<std::string>& lines() const { return lines_; }
  bool broken() const { return broken_; }

 private:
  std::string dir_;
  std::string err_path_;
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  bool waited_ = false;
  bool broken_ = false;
  std::string buffer_;
  std::vector<std::string> lines_;
};
