#include "knowledge/book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "board/list.h"
#include "board/move_legal.h"
#include "frontend/option.h"
#include "frontend/util.h"

namespace {

FILE* book_file = nullptr;
int64_t book_entries = 0;

constexpr int entry_size = 16;

// Bits 0-11 of a book move: origin and destination. Anything in bits 12-15
// makes the entry unusable.
constexpr int move_square_bits = 0xFFF;

}  // namespace

void book_init() {
  book_file = nullptr;
  book_entries = 0;
}

void book_parameter() {
  if (book_file != nullptr) book_close();
  if (option_get_bool(option_own_book)) book_open(option_get_string(option_book_file));
}

// The book as a stream when the name is a regular file, else null. A FIFO,
// a terminal, a device or a directory is no book: a FIFO would block the
// open until a writer comes, /dev/stdin would take the protocol's input,
// and none of them has a size. The name is looked at before it is opened,
// so that no device is ever opened, and the open does not block, so that a
// name that became a FIFO in between cannot hold the engine up either.
static FILE* open_regular_file(const char* file_name) {
  struct stat status;
  if (stat(file_name, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  int fd = open(file_name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return nullptr;
  }
  // Reads from a regular file never wait anyway; the flag goes for form.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}

void book_open(const char* file_name) {
  book_entries = 0;
  book_file = open_regular_file(file_name);
  if (book_file == nullptr) return;
  if (fseeko(book_file, 0, SEEK_END) == -1) my_fatal("book_open(): fseek(): %s\n", strerror(errno));
  off_t size = ftello(book_file);
  if (size == -1) my_fatal("book_open(): ftell(): %s\n", strerror(errno));
  // A partial entry at the end is never read.
  book_entries = static_cast<int64_t>(size / entry_size);
}

void book_close() {
  if (fclose(book_file) == EOF) my_fatal("book_close(): fclose(): %s\n", strerror(errno));
  book_file = nullptr;
  book_entries = 0;
}

int64_t book_size() { return book_entries; }

uint64_t read_integer(FILE* file, int size) {
  uint64_t value = 0;
  for (int i = 0; i < size; i++) {
    int byte = fgetc(file);
    if (byte == EOF) {
      if (feof(file)) my_fatal("read_integer(): fgetc(): EOF reached\n");
      my_fatal("read_integer(): fgetc(): %s\n", strerror(errno));
    }
    value = (value << 8) | static_cast<uint64_t>(byte);
  }
  return value;
}

void read_entry(book_entry* entry, int64_t index) {
  if (fseeko(book_file, static_cast<off_t>(index) * entry_size, SEEK_SET) == -1) {
    my_fatal("read_entry(): fseek(): %s\n", strerror(errno));
  }
  entry->key = read_integer(book_file, 8);
  entry->move = static_cast<uint16_t>(read_integer(book_file, 2));
  entry->weight = static_cast<uint16_t>(read_integer(book_file, 2));
  entry->reserved_a = static_cast<uint16_t>(read_integer(book_file, 2));
  entry->reserved_b = static_cast<uint16_t>(read_integer(book_file, 2));
}

int64_t find_pos(uint64_t key) {
  // Lower bound: the first entry whose key is not below key. The midpoint
  // is taken as an offset from the left end, which cannot overflow.
  int64_t left = 0, right = book_entries - 1;
  book_entry entry;
  while (left < right) {
    int64_t mid = left + (right - left) / 2;
    read_entry(&entry, mid);
    if (key <= entry.key) {
      right = mid;
    } else {
      left = mid + 1;
    }
  }
  read_entry(&entry, left);
  return entry.key == key ? left : book_entries;
}

move_t book_move(const board_t* board) {
  if (book_file == nullptr || book_entries == 0) return no_move;
  // The book's lines are standard chess: in a Chess960 game its keys would
  // match only by accident and its castling is a different move.
  if (board->chess960) return no_move;

  int64_t index = find_pos(board->key);
  if (index >= book_entries) return no_move;

  // One pass of weighted reservoir sampling: after the scan every entry has
  // been kept with probability weight / total; weight 0 is never kept. The
  // total is 64 bits wide: 32 768 entries of the largest weight already
  // pass the range of an int.
  int best = 0;
  uint64_t total = 0;
  book_entry entry;
  for (; index < book_entries; index++) {
    read_entry(&entry, index);
    if (entry.key != board->key) break;
    total += entry.weight;
    if (my_random(total) < entry.weight) best = entry.move;
  }
  if (best == 0) return no_move;

  // The book knows only origin and destination; the legal move with the same
  // squares supplies the kind (castling as the king's two-square move, the
  // first promotion in generation order).
  board_t copy;
  board_copy(&copy, board);
  list_t legal;
  gen_legal_moves(&legal, &copy);
  for (int i = 0; i < legal.size; i++) {
    if ((legal.moves[i] & move_square_bits) == best) return legal.moves[i];
  }
  return no_move;
}
