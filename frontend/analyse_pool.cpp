#include "frontend/analyse_pool.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// What a job may hold: a FEN and the moves of a game (far more than any
// real game has; a worker refuses a larger header as a broken pipe).
constexpr int32_t job_fen_max = 4096;
constexpr int32_t job_moves_max = 1 << 20;
// A worker's exit status when Ctrl-C ended its job.
constexpr int worker_interrupted_status = 128 + SIGINT;

namespace {

struct job_header {
  int32_t chess960;
  int32_t first;
  int32_t count;
  int32_t fen_size;
  int32_t move_count;
};

struct verdict_message {
  int32_t index;
  position_eval eval;
};

// Whole writes and reads on a worker's socket. The parent writes with
// MSG_NOSIGNAL: a worker that died must not take the parent with it.
bool send_all(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

bool receive_all(int fd, void* data, size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    ssize_t got = recv(fd, bytes, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

// A worker's life: jobs in, verdicts out, until the parent closes its end.
[[noreturn]] void worker_main(int fd, const analysis_limits& limits) {
  for (;;) {
    job_header header;
    if (!receive_all(fd, &header, sizeof header)) _exit(EXIT_SUCCESS);
    if (header.fen_size < 0 || header.fen_size > job_fen_max || header.move_count < 0 ||
        header.move_count > job_moves_max) {
      _exit(EXIT_FAILURE);
    }
    position_run run;
    run.chess960 = header.chess960 != 0;
    run.first = header.first;
    run.count = header.count;
    run.fen.resize(static_cast<size_t>(header.fen_size));
    run.moves.resize(static_cast<size_t>(header.move_count));
    if (!receive_all(fd, run.fen.data(), run.fen.size()) ||
        !receive_all(fd, run.moves.data(), run.moves.size() * sizeof(move_t))) {
      _exit(EXIT_FAILURE);
    }
    bool whole = search_run(run, limits, [fd](int index, const position_eval& eval) {
      verdict_message message;
      memset(&message, 0, sizeof message);  // no stray bytes in the padding
      message.index = index;
      message.eval = eval;
      if (!send_all(fd, &message, sizeof message)) _exit(EXIT_FAILURE);
    });
    if (analyse_interrupted()) _exit(worker_interrupted_status);
    if (!whole) _exit(EXIT_FAILURE);
  }
}

bool start_worker(analyse_pool* pool) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return false;
  fflush(nullptr);  // a worker must not inherit output that is still buffered
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    // The other workers' ends stay with the parent alone, so that closing
    // one ends that worker.
    for (const pool_worker& other : pool->workers) close(other.fd);
    close(fds[0]);
    worker_main(fds[1], pool->limits);
  }
  close(fds[1]);
  pool->workers.push_back(pool_worker{pid, fds[0], -1, 0, 0, 0, {}});
  return true;
}

// How a worker ended, for a message.
std::string end_of(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) == worker_interrupted_status) return "interrupted";
  return "ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

void drop_worker(analyse_pool* pool, size_t i, const pool_handlers& handlers) {
  pool_worker w = pool->workers[i];
  pool->workers.erase(pool->workers.begin() + static_cast<long>(i));
  close(w.fd);
  std::string how = end_of(w.pid);
  if (w.job >= 0) handlers.ended(w.job, false, how);
}

// Takes the whole verdicts out of what a worker sent.
void take_verdicts(pool_worker* w, const pool_handlers& handlers) {
  size_t used = 0;
  while (w->received.size() - used >= sizeof(verdict_message)) {
    verdict_message message;
    memcpy(&message, w->received.data() + used, sizeof message);
    used += sizeof message;
    if (w->job < 0 || message.index < w->first || message.index >= w->first + w->count) continue;
    handlers.report(w->job, message.index, message.eval);
    if (++w->reports == w->count) {
      int job = w->job;
      w->job = -1;
      handlers.ended(job, true, "");
    }
  }
  w->received.erase(w->received.begin(), w->received.begin() + static_cast<long>(used));
}

}  // namespace

void pool_open(analyse_pool* pool, int size, const analysis_limits& limits) {
  pool->limits = limits;
  pool->size = size;
  pool->workers.clear();
}

bool pool_send(analyse_pool* pool, int job, const position_run& run) {
  for (;;) {
    pool_worker* idle = nullptr;
    for (pool_worker& w : pool->workers) {
      if (w.job < 0) {
        idle = &w;
        break;
      }
    }
    if (idle == nullptr) {
      if (static_cast<int>(pool->workers.size()) >= pool->size || !start_worker(pool)) return false;
      idle = &pool->workers.back();
    }
    job_header header{run.chess960 ? 1 : 0, run.first, run.count,
                      static_cast<int32_t>(run.fen.size()), static_cast<int32_t>(run.moves.size())};
    if (send_all(idle->fd, &header, sizeof header) &&
        send_all(idle->fd, run.fen.data(), run.fen.size()) &&
        send_all(idle->fd, run.moves.data(), run.moves.size() * sizeof(move_t))) {
      idle->job = job;
      idle->first = run.first;
      idle->count = run.count;
      idle->reports = 0;
      idle->received.clear();
      return true;
    }
    // The worker is gone: it is replaced, and the job goes to another.
    size_t i = static_cast<size_t>(idle - pool->workers.data());
    close(idle->fd);
    end_of(idle->pid);
    pool->workers.erase(pool->workers.begin() + static_cast<long>(i));
  }
}

bool pool_busy(const analyse_pool* pool) {
  for (const pool_worker& w : pool->workers) {
    if (w.job >= 0) return true;
  }
  return false;
}

void pool_serve(analyse_pool* pool, int timeout_ms, const pool_handlers& handlers) {
  std::vector<pollfd> fds;
  for (const pool_worker& w : pool->workers) fds.push_back(pollfd{w.fd, POLLIN, 0});
  if (poll(fds.data(), fds.size(), timeout_ms) <= 0) return;
  for (size_t i = fds.size(); i-- > 0;) {
    if (fds[i].revents == 0) continue;
    pool_worker& w = pool->workers[i];
    char buffer[1 << 14];
    ssize_t got = recv(w.fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) {
      w.received.insert(w.received.end(), buffer, buffer + got);
      take_verdicts(&w, handlers);
      continue;
    }
    drop_worker(pool, i, handlers);
  }
}

void pool_close(analyse_pool* pool, const pool_handlers& handlers) {
  if (analyse_interrupted()) {
    for (const pool_worker& w : pool->workers) kill(w.pid, SIGINT);
  }
  // A closed socket is the end of the worker's job loop.
  while (!pool->workers.empty()) drop_worker(pool, pool->workers.size() - 1, handlers);
}
