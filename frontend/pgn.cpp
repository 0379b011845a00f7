#include "frontend/pgn.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "board/fen.h"
#include "board/list.h"
#include "board/move_do.h"
#include "board/move_legal.h"
#include "board/san.h"
#include "frontend/util.h"

// Bytes asked of the stream at a time, and the most the tokenizer ever looks
// ahead of the byte it stands on (the test for a tag line inside a comment).
constexpr size_t pgn_block_size = 1 << 16;
constexpr size_t pgn_lookahead_max = 80;
// Move texts quoted in a fault message are cut to this many characters.
constexpr size_t pgn_quote_max = 40;

namespace {

// ---------------------------------------------------------------------------
// Bytes.

// Makes at least `want` bytes available from reader->begin, unless the
// stream ends first.
void fill(pgn_reader* reader, size_t want) {
  if (reader->end - reader->begin >= want || reader->at_eof) return;
  if (reader->begin > 0) {
    memmove(reader->buffer.data(), reader->buffer.data() + reader->begin,
            reader->end - reader->begin);
    reader->end -= reader->begin;
    reader->begin = 0;
  }
  if (reader->buffer.size() < want + pgn_block_size) reader->buffer.resize(want + pgn_block_size);
  while (reader->end < want && !reader->at_eof) {
    size_t room = reader->buffer.size() - reader->end;
    size_t got = fread(reader->buffer.data() + reader->end, 1, room, reader->file);
    reader->end += got;
    if (got < room) {
      if (ferror(reader->file)) reader->read_errno = errno != 0 ? errno : EIO;
      reader->at_eof = true;
    }
  }
}

// The byte `ahead` places after the current one, or -1 past the end.
int peek(pgn_reader* reader, size_t ahead = 0) {
  fill(reader, ahead + 1);
  if (reader->begin + ahead >= reader->end) return -1;
  return static_cast<unsigned char>(reader->buffer[reader->begin + ahead]);
}

// The current byte, consumed; -1 at the end.
int take(pgn_reader* reader) {
  int c = peek(reader);
  if (c < 0) return c;
  reader->begin++;
  reader->line_start = c == '\n';
  if (c == '\n') reader->line++;
  return c;
}

bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
bool is_alnum(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_symbol_char(int c) {
  return is_alnum(c) || c == '_' || c == '+' || c == '#' || c == '=' || c == ':' || c == '-' ||
         c == '/';
}

// The UTF-8 byte-order mark, skipped wherever blanks may stand (a file that
// is the concatenation of several has one at the start of each).
bool at_byte_order_mark(pgn_reader* reader) {
  return peek(reader) == 0xEF && peek(reader, 1) == 0xBB && peek(reader, 2) == 0xBF;
}

void skip_rest_of_line(pgn_reader* reader) {
  for (int c = peek(reader); c >= 0 && c != '\n'; c = peek(reader)) take(reader);
}

// Whether the bytes from the current one look like the start of a tag pair:
// "[", a name, blanks, a quote.
bool at_tag_line(pgn_reader* reader) {
  if (peek(reader) != '[') return false;
  size_t at = 1;
  while (at < pgn_lookahead_max && (is_alnum(peek(reader, at)) || peek(reader, at) == '_')) at++;
  if (at == 1) return false;
  size_t name_end = at;
  while (at < pgn_lookahead_max && (peek(reader, at) == ' ' || peek(reader, at) == '\t')) at++;
  return at > name_end && peek(reader, at) == '"';
}

// ---------------------------------------------------------------------------
// Tokens.

enum token_kind {
  token_end,
  token_tag_open,         // [
  token_tag_close,        // ]
  token_string,           // "..." (text without the quotes, escapes undone)
  token_symbol,           // a move, a move number, a result, a tag name
  token_period,           // .
  token_nag,              // $N, or a suffix annotation (nag holds its number)
  token_comment,          // {...} or ;... (text without the marks)
  token_variation_open,   // (
  token_variation_close,  // )
  token_bad,              // a byte that starts no token (text holds it)
};

typedef pgn_token token;

void read_string(pgn_reader* reader, token* t) {
  take(reader);  // the opening quote
  for (;;) {
    int c = peek(reader);
    if (c < 0 || c == '\n' || c == '\r') {
      t->unterminated = true;
      return;
    }
    take(reader);
    if (c == '"') return;
    if (c == '\\' && (peek(reader) == '"' || peek(reader) == '\\')) c = take(reader);
    if (t->text.size() < static_cast<size_t>(pgn_tag_value_max)) {
      t->text += static_cast<char>(c);
    } else {
      t->too_long = true;
    }
  }
}

void read_brace_comment(pgn_reader* reader, token* t) {
  take(reader);  // {
  for (;;) {
    int c = peek(reader);
    if (c < 0 || (reader->line_start && at_tag_line(reader))) {
      t->unterminated = true;
      return;
    }
    take(reader);
    if (c == '}') return;
    if (c != '\r') t->text += static_cast<char>(c);
  }
}

void read_symbol(pgn_reader* reader, token* t) {
  while (is_symbol_char(peek(reader))) {
    int c = take(reader);
    if (t->text.size() < static_cast<size_t>(pgn_symbol_max)) {
      t->text += static_cast<char>(c);
    } else {
      t->too_long = true;
    }
  }
}

// "!", "?", "!!", "??", "!?", "?!" as NAGs 1 to 6; 0 for another mix.
int annotation_nag(const std::string& text) {
  static const char* const annotations[] = {"!", "?", "!!", "??", "!?", "?!"};
  for (int i = 0; i < 6; i++) {
    if (text == annotations[i]) return i + 1;
  }
  return 0;
}

void read_nag(pgn_reader* reader, token* t) {
  take(reader);  // $
  int value = 0;
  int digits = 0;
  while (peek(reader) >= '0' && peek(reader) <= '9') {
    int c = take(reader);
    if (value <= 255) value = value * 10 + (c - '0');
    digits++;
  }
  if (digits == 0 || value > 255) {
    t->kind = token_bad;
    t->text = "$";
    return;
  }
  t->nag = value;
}

token next_token(pgn_reader* reader) {
  for (;;) {
    int c = peek(reader);
    if (is_blank(c)) {
      take(reader);
    } else if (c == 0xEF && at_byte_order_mark(reader)) {
      bool line_start = reader->line_start;  // the mark takes no room on its line
      for (int i = 0; i < 3; i++) take(reader);
      reader->line_start = line_start;
    } else if (c == '%' && reader->line_start) {
      skip_rest_of_line(reader);
    } else {
      break;
    }
  }

  token t;
  t.kind = token_end;
  t.line = reader->line;
  int c = peek(reader);
  if (c < 0) return t;
  switch (c) {
    case '[':
      t.kind = token_tag_open;
      take(reader);
      return t;
    case ']':
      t.kind = token_tag_close;
      take(reader);
      return t;
    case '(':
      t.kind = token_variation_open;
      take(reader);
      return t;
    case ')':
      t.kind = token_variation_close;
      take(reader);
      return t;
    case '.':
      t.kind = token_period;
      take(reader);
      return t;
    case '*':
      t.kind = token_symbol;
      t.text = "*";
      take(reader);
      return t;
    case '"':
      t.kind = token_string;
      read_string(reader, &t);
      return t;
    case '{':
      t.kind = token_comment;
      read_brace_comment(reader, &t);
      return t;
    case ';':
      t.kind = token_comment;
      take(reader);
      while (peek(reader) >= 0 && peek(reader) != '\n') {
        int d = take(reader);
        if (d != '\r') t.text += static_cast<char>(d);
      }
      return t;
    case '$':
      t.kind = token_nag;
      read_nag(reader, &t);
      return t;
    case '!':
    case '?':
      t.kind = token_nag;
      while (peek(reader) == '!' || peek(reader) == '?') t.text += static_cast<char>(take(reader));
      t.nag = annotation_nag(t.text);
      return t;
    default: break;
  }
  if (is_alnum(c)) {
    t.kind = token_symbol;
    read_symbol(reader, &t);
    return t;
  }
  t.kind = token_bad;
  t.text = static_cast<char>(take(reader));
  return t;
}

// ---------------------------------------------------------------------------
// Texts of fault messages.

// A text as a message can show it: printable ASCII as it is, other bytes as
// \xNN, cut to pgn_quote_max characters.
std::string quoted(const std::string& text, bool cut_before = false) {
  std::string shown;
  for (unsigned char c : text) {
    if (shown.size() >= pgn_quote_max) {
      cut_before = true;
      break;
    }
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  return "\"" + shown + (cut_before ? "...\"" : "\"");
}

// A comment's text without the blanks at its two ends.
std::string trimmed(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && is_blank(static_cast<unsigned char>(text[first]))) first++;
  while (last > first && is_blank(static_cast<unsigned char>(text[last - 1]))) last--;
  return text.substr(first, last - first);
}

bool all_digits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Games.

struct parser {
  pgn_reader* reader;
  pgn_game* game;
  token current;
  int fault_depth = 0;  // variation depth where the moves' fault was found

  void advance() { current = next_token(reader); }
  void fault(int line, const std::string& message) { game->faults.push_back({line, message}); }
};

// Drops what is left of a faulty tag's line, unless the parser has already
// gone past that line.
void skip_tag_line(parser* p, int line) {
  if (p->current.line != line) return;
  skip_rest_of_line(p->reader);
  p->advance();
}

// One tag pair, from its "[" on; leaves the parser on the token after it.
void read_tag(parser* p) {
  int line = p->current.line;
  p->advance();
  if (p->current.kind != token_symbol || p->current.line != line) {
    p->fault(line, "a tag without a name");
    skip_tag_line(p, line);
    return;
  }
  std::string name = p->current.text;
  if (p->current.too_long) {
    p->fault(line, "a tag name of more than " + std::to_string(pgn_symbol_max) + " characters");
    skip_tag_line(p, line);
    return;
  }
  p->advance();
  if (p->current.kind != token_string || p->current.line != line) {
    p->fault(line, "tag " + name + " has no value in quotes");
    skip_tag_line(p, line);
    return;
  }
  std::string value = p->current.text;
  bool closed_inside = false;
  if (p->current.too_long) {
    p->fault(line, "tag " + name + " has a value of more than " +
                       std::to_string(pgn_tag_value_max) + " characters");
  }
  if (p->current.unterminated) {
    // [Name "value] : the bracket went into the value.
    closed_inside = !value.empty() && value.back() == ']';
    if (closed_inside) value.pop_back();
    while (!value.empty() && is_blank(static_cast<unsigned char>(value.back()))) value.pop_back();
    p->fault(line, "tag " + name + " has no closing quote");
  }
  pgn_set_tag(p->game, name.c_str(), value);
  p->advance();
  if (closed_inside) return;
  if (p->current.kind == token_tag_close && p->current.line == line) {
    p->advance();
    return;
  }
  p->fault(line, "tag " + name + " has no closing bracket");
  skip_tag_line(p, line);
}

// Skips the rest of a game whose moves ended at a fault: up to its result
// (outside any variation), or the next tag section (a "[" has no place in
// move text, so it begins the next game even inside a variation never
// closed), or the end.
void skip_game(parser* p) {
  int depth = p->fault_depth;
  for (;;) {
    const token& t = p->current;
    if (t.kind == token_end || t.kind == token_tag_open) return;
    if (t.kind == token_variation_open) depth++;
    if (t.kind == token_variation_close && depth > 0) depth--;
    bool result = t.kind == token_symbol && pgn_is_result(t.text) && depth == 0;
    p->advance();
    if (result) {
      p->game->result = "";  // not the result of the moves kept
      return;
    }
  }
}

// The number and side of a move, as the fault messages show them.
std::string move_label(const pgn_game* game, int ply) {
  return pgn_move_number_text(game->start_move_number, game->start_side, ply);
}

// Reads the moves of a line, playing them on `board`, which stands at the
// position before the line's first move (its ply-th half-move). Returns
// false when a fault ended the game's moves.
bool read_line(parser* p, pgn_line* line, board_t* board, int ply, int depth) {
  undo_record last_undo;
  const char* where = depth > 0 ? " (in a variation)" : "";
  for (;;) {
    token& t = p->current;
    switch (t.kind) {
      case token_end:
        if (depth == 0) return true;
        p->fault(t.line, "a variation is not closed before the end of the input");
        p->fault_depth = depth;
        return false;
      case token_tag_open:
        if (depth == 0) return true;  // the next game; this one had no result
        p->fault(t.line, "a variation is not closed before the next game");
        return false;
      case token_variation_close:
        if (depth > 0) {
          p->advance();
          return true;
        }
        p->fault(t.line, "\")\" without a variation to close");
        return false;
      case token_variation_open: {
        if (line->moves.empty()) {
          p->fault(t.line, "a variation before the first move it could replace");
          p->fault_depth = depth;
          return false;
        }
        if (depth + 1 > pgn_variation_depth_max) {
          p->fault(t.line, "variations nested more than " +
                               std::to_string(pgn_variation_depth_max) + " deep");
          p->fault_depth = depth;
          return false;
        }
        p->advance();
        auto before = std::make_unique<board_t>();
        board_copy(before.get(), board);
        move_undo(before.get(), line->moves.back().move, &last_undo);
        pgn_line variation;
        bool ok = read_line(p, &variation, before.get(), ply - 1, depth + 1);
        line->moves.back().variations.push_back(std::move(variation));
        if (!ok) return false;
        continue;
      }
      case token_comment: {
        std::string text = trimmed(t.text);
        std::vector<std::string>& comments =
            line->moves.empty() ? line->comments : line->moves.back().comments;
        if (!text.empty()) comments.push_back(text);
        if (t.unterminated) {
          p->fault(t.line, "a comment opened here is not closed");
          p->fault_depth = depth;
          p->advance();
          return false;
        }
        p->advance();
        continue;
      }
      case token_nag:
        if (!line->moves.empty() && t.nag > 0) line->moves.back().nags.push_back(t.nag);
        p->advance();
        continue;
      case token_period: p->advance(); continue;
      case token_symbol: break;
      default: {
        std::string what = t.kind == token_string ? "a quoted text " + quoted(t.text)
                                                  : "an unreadable character " + quoted(t.text);
        p->fault(t.line, what + " among the moves" + where);
        p->fault_depth = depth;
        return false;
      }
    }

    // A symbol: a move number, a result or a move.
    if (all_digits(t.text) && !t.too_long) {
      p->advance();
      continue;
    }
    if (pgn_is_result(t.text)) {
      if (depth == 0) {
        p->game->result = t.text;
        p->advance();
        return true;
      }
      p->advance();  // some programs end variations with a result
      continue;
    }
    san_status status = san_unreadable;
    move_t move = t.too_long ? no_move : san_parse(t.text.c_str(), board, &status);
    if (move == no_move) {
      static const char* const reasons[] = {"", "cannot be read", "is illegal in the position",
                                            "is ambiguous"};
      p->fault(t.line, "move " + move_label(p->game, ply) + " " + quoted(t.text, t.too_long) +
                           where + " " + reasons[status]);
      p->fault_depth = depth;
      return false;
    }
    move_do(board, move, &last_undo);
    pgn_move played;
    played.move = move;
    line->moves.push_back(std::move(played));
    ply++;
    p->advance();
  }
}

std::string lower(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

// The variant tag: standard chess and Chess960 go on (the game records
// which); anything else is refused.
bool read_variant(parser* p) {
  static const char* const standard[] = {"", "standard", "chess", "normal"};
  static const char* const chess960[] = {"chess960", "chess 960", "fischerandom", "fischerrandom",
                                         "fischer random"};
  const std::string variant = lower(pgn_tag_value(p->game, "Variant"));
  for (const char* name : standard) {
    if (variant == name) return true;
  }
  for (const char* name : chess960) {
    if (variant == name) {
      p->game->chess960 = true;
      return true;
    }
  }
  p->fault(p->game->first_line,
           "the variant " + quoted(pgn_tag_value(p->game, "Variant")) + " is not supported");
  return false;
}

// The start position from the tags; false after a fault.
bool set_start(parser* p, board_t* board) {
  pgn_game* game = p->game;
  const std::string& fen = pgn_tag_value(game, "FEN");
  game->start_fen = fen.empty() ? start_fen : fen;
  std::string message;
  if (!pgn_board_from_fen(board, game->start_fen.c_str(), game->chess960, &message)) {
    p->fault(game->first_line, "the FEN tag " + quoted(fen) + " cannot be set up: " + message);
    return false;
  }
  game->start_move_number = fen.empty() ? 1 : fen_fullmove(fen.c_str());
  game->start_side = board->side_to_move;
  return true;
}

// One game from the parser's current token on; false when there is none.
// The parser is left on the token after the game.
bool read_game(parser* p) {
  pgn_game* game = p->game;
  if (p->current.kind == token_end) return false;
  game->number = ++p->reader->games;
  game->first_line = p->current.line;

  while (p->current.kind == token_tag_open) read_tag(p);

  auto board = std::make_unique<board_t>();
  if (!read_variant(p) || !set_start(p, board.get())) {
    skip_game(p);
    return true;
  }
  game->complete = read_line(p, &game->main, board.get(), 0, 0);
  if (!game->complete) skip_game(p);
  return true;
}

struct fen_refused {
  std::string message;
};

[[noreturn]] void refuse_fen(const char* message) { throw fen_refused{message}; }

}  // namespace

void pgn_reader_open(pgn_reader* reader, FILE* file) {
  reader->file = file;
  reader->buffer.assign(pgn_block_size, '\0');
  reader->begin = reader->end = 0;
  reader->at_eof = false;
  reader->read_errno = 0;
  reader->line = 1;
  reader->line_start = true;
  reader->games = 0;
  reader->next = next_token(reader);
}

bool pgn_read_game(pgn_reader* reader, pgn_game* game) {
  *game = pgn_game{};
  parser p{reader, game, std::move(reader->next)};
  bool found = read_game(&p);
  reader->next = std::move(p.current);
  return found;
}

const std::string& pgn_tag_value(const pgn_game* game, const char* name) {
  static const std::string none;
  for (const pgn_tag& tag : game->tags) {
    if (tag.name == name) return tag.value;
  }
  return none;
}

void pgn_set_tag(pgn_game* game, const char* name, const std::string& value) {
  for (pgn_tag& tag : game->tags) {
    if (tag.name == name) {
      tag.value = value;
      return;
    }
  }
  game->tags.push_back({name, value});
}

bool pgn_board_from_fen(board_t* board, const char* fen, bool chess960, std::string* message) {
  fatal_handler_t previous = my_fatal_set_handler(refuse_fen);
  try {
    board_from_fen(board, fen, chess960);
  } catch (const fen_refused& refused) {
    my_fatal_set_handler(previous);
    *message = refused.message;
    while (!message->empty() && is_blank(static_cast<unsigned char>(message->back())))
      message->pop_back();
    return false;
  }
  my_fatal_set_handler(previous);
  return true;
}

bool pgn_start_board(const pgn_game* game, board_t* board, std::string* message) {
  return pgn_board_from_fen(board, game->start_fen.c_str(), game->chess960, message);
}

bool pgn_play_line(board_t* board, const pgn_line* line) {
  for (const pgn_move& played : line->moves) {
    list_t legal;
    gen_legal_moves(&legal, board);
    if (!list_contain(&legal, played.move)) return false;
    undo_record undo;
    move_do(board, played.move, &undo);
  }
  return true;
}

std::string pgn_move_number_text(int start_move_number, int start_side, int ply) {
  int half = ply + start_side;  // half-moves since White's move of start_move_number
  std::string text = std::to_string(start_move_number + half / 2);
  return text + (half % 2 == 0 ? "." : "...");
}

bool pgn_is_result(const std::string& text) {
  return text == "1-0" || text == "0-1" || text == "1/2-1/2" || text == "*";
}
