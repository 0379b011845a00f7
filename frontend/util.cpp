/*
 * Wraps the C library for the rest of the engine: stream set-up, number parsing, allocation, line
 * output, fatal errors and timing. Two pieces of state are shared by callers: the output switch,
 * which is atomic because searching threads read it, and the fatal handler, a plain pointer.
 * Allocation and read failures both end in my_fatal, so callers of my_malloc and my_file_read_line
 * need no error path of their own.
 */
#include "frontend/util.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Must run before the first read or write, because setvbuf is only valid on an untouched stream.
// Unbuffered output reaches the interface without a flush after each line.
void util_init() {
  setvbuf(stdin, nullptr, _IONBF, 0);
  setvbuf(stdout, nullptr, _IONBF, 0);
}

void my_random_init() { srand(static_cast<unsigned>(time(nullptr))); }

uint64_t my_random(uint64_t n) {
  // rand() is reduced to the classic 15-bit range so that the draw keeps its
  // documented granularity whatever RAND_MAX the C library has. The factor
  // is at most 32767 / 32768, so the product stays below n (and in range of
  // the conversion) even for the largest n.
  int r = rand() & 0x7FFF;
  // With n = 100, r = 16384 gives 50 and the largest r, 32767, gives 99.99, cut to 99.
  return static_cast<uint64_t>(r / 32768.0 * static_cast<double>(n));
}

int64_t my_atoll(const char* text) {
  int64_t n = 0;
  if (sscanf(text, "%" SCNd64, &n) != 1) return 0;
  return n;
}

int my_atoi(const char* text) {
  while (isspace(static_cast<unsigned char>(*text))) text++;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  int64_t n = 0;
  while (isdigit(static_cast<unsigned char>(*text))) {
    // The last growth starts from at most 2147483647, so n stays below 2.2e10 and cannot overflow
    // 64 bits. "99999999999" stops at 9999999999 and comes out as INT32_MAX; the remaining digits
    // are still skipped.
    if (n <= INT32_MAX) n = n * 10 + (*text - '0');  // stop growing once saturated
    text++;
  }
  if (negative) n = -n;
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return static_cast<int>(n);
}

void* my_malloc(size_t size) {
  void* block = malloc(size);
  if (block == nullptr) my_fatal("my_malloc(): malloc(): %s\n", strerror(errno));
  return block;
}

void my_free(void* block) { free(block); }

// Switched between searches, read by every thread that reports.
static std::atomic<bool> send_on{true};

// Relaxed order is enough because the flag publishes no other data.
void send_set_enabled(bool enabled) { send_on.store(enabled, std::memory_order_relaxed); }

bool send_enabled() { return send_on.load(std::memory_order_relaxed); }

// Text beyond 4095 characters is cut, but the newline is still added. Text and newline go out in
// one printf call, so lines from different threads do not mix.
void send_formatted(const char* format, va_list args) {
  if (!send_enabled()) return;
  char buffer[4096];
  vsnprintf(buffer, sizeof buffer, format, args);
  printf("%s\n", buffer);
}

void send(const char* format, ...) {
  va_list args;
  va_start(args, format);
  send_formatted(format, args);
  va_end(args);
}

static fatal_handler_t fatal_handler = nullptr;

fatal_handler_t my_fatal_set_handler(fatal_handler_t handler) {
  fatal_handler_t previous = fatal_handler;
  fatal_handler = handler;
  return previous;
}

void my_fatal(const char* format, ...) {
  char message[4096];
  va_list ap;
  va_start(ap, format);
  vsnprintf(message, sizeof message, format, ap);
  va_end(ap);
  // The message lives in this stack frame, so a handler that throws must copy what it wants to
  // keep. A handler that returns falls through to the exit.
  if (fatal_handler != nullptr) fatal_handler(message);
  fputs(message, stderr);
  fflush(stderr);
  exit(EXIT_FAILURE);
}

// A line longer than size - 1 characters comes back in pieces over successive calls. A last line
// without a newline is still returned; false comes on the next call.
bool my_file_read_line(FILE* stream, char* buffer, int size) {
  if (fgets(buffer, size, stream) == nullptr) {
    if (feof(stream)) return false;
    my_fatal("my_file_read_line(): fgets(): %s\n", strerror(errno));
  }
  char* newline = strchr(buffer, '\n');
  if (newline != nullptr) *newline = '\0';
  return true;
}

bool my_string_equal(const char* a, const char* b) {
  while (true) {
    int ca = tolower(static_cast<unsigned char>(*a++));
    int cb = tolower(static_cast<unsigned char>(*b++));
    if (ca != cb) return false;
    // Strings of different length already differ at the shorter one's terminator, so neither is
    // read past its end.
    if (ca == '\0') return true;
  }
}

double now_real() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double now_cpu() { return static_cast<double>(clock()) / CLOCKS_PER_SEC; }

void my_timer_reset(timer* t) {
  t->start_real = 0.0;
  t->start_cpu = 0.0;
  t->elapsed_real = 0.0;
  t->elapsed_cpu = 0.0;
  t->running = false;
}

// Elapsed totals are kept, so start and stop pairs add up until a reset. Starting a running timer
// drops the interval since the previous start.
void my_timer_start(timer* t) {
  t->running = true;
  t->start_real = now_real();
  t->start_cpu = now_cpu();
}

void my_timer_stop(timer* t) {
  if (!t->running) return;
  t->elapsed_real += now_real() - t->start_real;
  t->elapsed_cpu += now_cpu() - t->start_cpu;
  t->start_real = 0.0;
  t->start_cpu = 0.0;
  t->running = false;
}

double my_timer_elapsed_real(const timer* t) {
  double elapsed = t->elapsed_real;
  if (t->running) elapsed += now_real() - t->start_real;
  return elapsed;
}

double my_timer_elapsed_cpu(const timer* t) {
  double elapsed = t->elapsed_cpu;
  if (t->running) elapsed += now_cpu() - t->start_cpu;
  return elapsed;
}

double my_timer_cpu_usage(const timer* t) {
  double real = my_timer_elapsed_real(t);
  if (real < 0.0) real = 0.0;
  double cpu = my_timer_elapsed_cpu(t);
  if (cpu < 0.0) cpu = 0.0;
  if (real <= 0.0 || cpu <= 0.0) return 0.0;
  double usage = cpu / real;
  // clock() adds up the processor time of all threads, so two busy threads over one second can
  // give about 1.8, reported as 1.0.
  return usage > 1.0 ? 1.0 : usage;
}
