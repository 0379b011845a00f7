#include "frontend/pgn_write.h"

#include <cctype>
#include <memory>
#include <vector>

#include "board/move_do.h"
#include "board/san.h"

namespace {

// The seven tags every exported game carries, in their order, with the value
// written when the record has none.
struct roster_tag {
  const char* name;
  const char* unknown;
};
constexpr roster_tag roster[] = {
    {"Event", "?"}, {"Site", "?"},  {"Date", "????.??.??"}, {"Round", "?"},
    {"White", "?"}, {"Black", "?"}, {"Result", "*"},
};

bool in_roster(const std::string& name) {
  for (const roster_tag& tag : roster) {
    if (name == tag.name) return true;
  }
  return false;
}

void write_tag(const std::string& name, const std::string& value, std::string* out) {
  *out += "[" + name + " \"" + pgn_escape_tag_value(value) + "\"]\n";
}

// Words put on lines of at most pgn_line_width characters; a longer word
// gets a line of its own.
struct wrapper {
  std::string* out;
  int column = 0;
  std::string prefix;  // goes before the next word, on its line ("( ")

  void word(const std::string& word_text) {
    std::string text = prefix + word_text;
    prefix.clear();
    int length = static_cast<int>(text.size());
    if (column > 0 && column + 1 + length > pgn_line_width) {
      *out += '\n';
      column = 0;
    }
    if (column > 0) {
      *out += ' ';
      column++;
    }
    *out += text;
    column += length;
  }
  void end() {
    if (column > 0) *out += '\n';
    column = 0;
  }
};

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Whether a word of a comment must not begin a line: there "%" would make
// the line an escape line, and "[Name" the start of a tag pair, which the
// reader takes as the sign of a comment left open.
bool must_not_begin_line(const std::string& word) {
  if (word[0] == '%') return true;
  return word[0] == '[' && word.size() > 1 &&
         (isalnum(static_cast<unsigned char>(word[1])) || word[1] == '_');
}

// A comment as words between braces: its blanks and line ends fold into
// single blanks, except inside a "[%...]" command, which stays on one line
// so that the readers that look for "[%eval 0.35]" find it whole; the braces
// keep to the first and last words, and a word that must not begin a line
// keeps to the word before it. A "}" cannot stand inside a brace comment
// and is dropped. Nothing for a comment of blanks only.
void write_comment(const std::string& text, wrapper* w) {
  std::vector<std::string> words(1);
  bool in_command = false;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (c == '}') continue;
    if (c == '[' && i + 1 < text.size() && text[i + 1] == '%') in_command = true;
    if (c == ']') in_command = false;
    if (is_blank(c) && !in_command) {
      if (!words.back().empty()) words.emplace_back();
      continue;
    }
    words.back() += is_blank(c) ? ' ' : c;
  }
  if (words.back().empty()) words.pop_back();
  std::vector<std::string> units;
  for (const std::string& word : words) {
    if (!units.empty() && must_not_begin_line(word)) {
      units.back() += " " + word;
    } else {
      units.push_back(word);
    }
  }
  for (size_t i = 0; i < units.size(); i++) {
    w->word((i == 0 ? "{ " : "") + units[i] + (i + 1 == units.size() ? " }" : ""));
  }
}

struct game_writer {
  const pgn_game* game;
  wrapper w;

  // The moves of a line from the position on board (played on it), the
  // ply-th half-move of the game; `number` asks for the move number of a
  // Black first move.
  void line(const pgn_line& moves, board_t* board, int ply) {
    bool number = true;
    for (const std::string& comment : moves.comments) write_comment(comment, &w);
    for (const pgn_move& played : moves.moves) {
      // The number stays on the line of its move.
      char san[san_size];
      san_write(played.move, board, san, sizeof san);
      bool white_to_move = board->side_to_move == white;
      if (white_to_move || number) {
        w.word(pgn_move_number_text(game->start_move_number, game->start_side, ply) + " " + san);
      } else {
        w.word(san);
      }
      for (int nag : played.nags) w.word("$" + std::to_string(nag));
      for (const std::string& comment : played.comments) write_comment(comment, &w);
      for (const pgn_line& variation : played.variations) {
        auto before = std::make_unique<board_t>();
        board_copy(before.get(), board);
        w.prefix = "( ";
        line(variation, before.get(), ply);
        w.word(")");
      }
      number = !played.comments.empty() || !played.variations.empty();
      undo_record undo;
      move_do(board, played.move, &undo);
      ply++;
    }
  }
};

}  // namespace

std::string pgn_escape_tag_value(const std::string& value) {
  std::string text;
  for (char c : value) {
    if (c == '\\' || c == '"') text += '\\';
    text += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  }
  return text;
}

void pgn_write_game(const pgn_game* game, std::string* out) {
  const std::string& result_tag = pgn_tag_value(game, "Result");
  std::string result = pgn_is_result(result_tag)     ? result_tag
                       : pgn_is_result(game->result) ? game->result
                                                     : "*";
  for (const roster_tag& tag : roster) {
    const std::string& value = pgn_tag_value(game, tag.name);
    bool is_result = std::string(tag.name) == "Result";
    write_tag(tag.name, is_result ? result : value.empty() ? tag.unknown : value, out);
  }
  for (const pgn_tag& tag : game->tags) {
    if (in_roster(tag.name) || tag.name == "SetUp") continue;
    if (tag.name == "FEN") {
      if (tag.value.empty()) continue;  // read as the standard start
      write_tag("SetUp", "1", out);
    }
    write_tag(tag.name, tag.value, out);
  }
  *out += '\n';

  auto board = std::make_unique<board_t>();
  std::string message;
  game_writer writer{game, wrapper{out, 0, ""}};
  // A game whose start position could not be set up has no moves either.
  if (pgn_start_board(game, board.get(), &message)) writer.line(game->main, board.get(), 0);
  writer.w.word(result);
  writer.w.end();
  *out += '\n';
}
