// The worker processes of "vesk analyse --threads N": N forks of this
// process, each with its own search (whose state is process-wide) on one
// thread and its own tables, kept for the whole run. A worker is handed one
// run of positions at a time (frontend/analyse_search.h) through a pipe and
// sends back each verdict as soon as it has it, so that the mode can show
// its progress and write each game as soon as its last position is done.
//
// Jobs go to idle workers; a worker that dies is replaced at the next job,
// and the job it held is reported as ended without all its verdicts.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/analyse_search.h"

struct pool_worker {
  pid_t pid;
  int fd;     // a socket: jobs to the worker, verdicts from it
  int job;    // the job it holds, or -1 when idle
  int first;  // the job's positions
  int count;
  int reports;                 // verdicts received for the job
  std::vector<char> received;  // bytes of a verdict not yet whole
};

struct analyse_pool {
  analysis_limits limits;
  int size;  // workers wanted
  std::vector<pool_worker> workers;
};

// The handlers of what comes back: a verdict of a job, and the end of a job,
// whole (every verdict came) or not (why in `how`).
struct pool_handlers {
  std::function<void(int job, int index, const position_eval& eval)> report;
  std::function<void(int job, bool whole, const std::string& how)> ended;
};

// Records the pool's size and limits; workers start as jobs need them.
void pool_open(analyse_pool* pool, int size, const analysis_limits& limits);

// Hands a job to an idle worker, starting one when there is room; false
// when no worker is idle and none could be started.
bool pool_send(analyse_pool* pool, int job, const position_run& run);

// Whether a job is out with a worker.
bool pool_busy(const analyse_pool* pool);

// Waits up to timeout_ms for what the workers send and hands it to the
// handlers.
void pool_serve(analyse_pool* pool, int timeout_ms, const pool_handlers& handlers);

// Ends the workers: after an interruption at once (each gets SIGINT), its
// jobs ended as not whole; otherwise once they are idle.
void pool_close(analyse_pool* pool, const pool_handlers& handlers);
