// Game files in Portable Game Notation (PGN): the game record and the
// reader. A file holds any number of games, each a tag section
// ([Name "value"] lines) and a move text: SAN moves with move numbers,
// comments in braces or after ";", NAGs ("$1") and suffix annotations
// ("!?"), variations in parentheses (nested), and a result ("1-0", "0-1",
// "1/2-1/2", "*"). A byte-order mark, Windows line ends and escape lines
// ("%" in the first column) are taken as they come.
//
// The reader takes real files as they are: it never reads past its buffer,
// whatever the bytes (binary data, lines of any length, a file cut short),
// and one faulty game costs only that game. A fault in the tag section (a
// tag without its closing bracket or quote) is noted and reading goes on; a
// fault in the move text (a move that is unreadable, illegal or ambiguous,
// a character that belongs to no token, an unterminated comment or
// variation) ends the game's moves there: the game keeps what was read
// before it, and the reader skips to the end of the game (its result, or
// the next tag section) and goes on with the next one. A brace comment that
// runs into a line that starts like a tag ("[Event ") is taken as
// unterminated there, so that a missing "}" does not swallow the games after
// it.
//
// Games tagged [Variant "chess960"] (or "Chess 960", "fischerandom" as Cute
// Chess writes it, "fischerrandom", "fischer random") are read by the
// Chess960 rules: their FEN's castling field in any of its forms, castling
// as "O-O" and "O-O-O" whatever the king's file. Other variants are refused
// (noted as a fault, no moves read). A [FEN "..."] tag sets the start
// position, also without [SetUp "1"].
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"

// Bounds that keep a hostile file from costing unbounded time or stack.
constexpr int pgn_symbol_max = 255;          // longest move text or tag name kept
constexpr int pgn_tag_value_max = 65536;     // longest tag value kept
constexpr int pgn_variation_depth_max = 64;  // variations inside variations

struct pgn_line;

// One move with what follows it in the text: its NAGs (suffix annotations
// as their NAG numbers: "!" 1, "?" 2, "!!" 3, "??" 4, "!?" 5, "?!" 6), the
// comments after it, and the variations that replace it (each starts from
// the position before this move).
struct pgn_move {
  move_t move = no_move;
  std::vector<int> nags;
  std::vector<std::string> comments;
  std::vector<pgn_line> variations;
};

// A sequence of moves from a position, with the comments before its first
// move. Comments are kept without the blanks at their ends; empty ones are
// dropped.
struct pgn_line {
  std::vector<std::string> comments;
  std::vector<pgn_move> moves;
};

struct pgn_tag {
  std::string name;
  std::string value;
};

// A fault found in a game: what is wrong, at which line of the input.
struct pgn_fault {
  int line;
  std::string message;
};

// A fresh record is a game of standard chess from the start position with
// no tags and no moves.
struct pgn_game {
  int number = 0;  // 1 for the first game of the input
  int first_line = 0;
  std::vector<pgn_tag> tags;
  std::string start_fen = ::start_fen;  // the FEN tag, or the standard start position
  int start_move_number = 1;            // the FEN's full-move number (1 without one)
  int start_side = white;
  bool chess960 = false;  // read by the Chess960 rules
  pgn_line main;          // the moves played
  std::string result;     // the result token, or "" when the text had none
  std::vector<pgn_fault> faults;
  bool complete = false;  // false when a fault ended the moves before the game's end
};

// A token of the text: its kind (private to the reader), its text, where
// it stands, and what the reader found wrong with it.
struct pgn_token {
  int kind = 0;
  std::string text;
  int line = 0;
  int nag = 0;
  bool too_long = false;      // the text was cut at its bound
  bool unterminated = false;  // a comment or string that lacks its end
};

// The reader's state over one input stream, read in blocks.
struct pgn_reader {
  FILE* file;
  std::vector<char> buffer;
  size_t begin;     // next byte to look at
  size_t end;       // bytes in the buffer
  bool at_eof;      // the stream has no more bytes
  int read_errno;   // the errno of a failed read, 0 while reading works
  int line;         // line of the next byte, from 1
  bool line_start;  // the next byte begins a line
  int games;        // games read so far
  pgn_token next;   // the token after the last game read, which begins the next
};

void pgn_reader_open(pgn_reader* reader, FILE* file);

// Reads the next game; false when the input holds no more (only blanks, or
// nothing). A game is returned with its faults whatever they are.
bool pgn_read_game(pgn_reader* reader, pgn_game* game);

// The value of a tag, or "" when the game has none of that name.
const std::string& pgn_tag_value(const pgn_game* game, const char* name);
// Sets a tag, replacing the value of one of the same name or adding it last.
void pgn_set_tag(pgn_game* game, const char* name, const std::string& value);

// The game's start position. Returns false with *message set when the FEN
// cannot be set up (a reader that accepted the game has checked it).
bool pgn_start_board(const pgn_game* game, board_t* board, std::string* message);

// Sets the board from FEN text, by the Chess960 rules or not, without
// ending the program on a bad one: false with *message set (the FEN
// reader's own message) instead.
bool pgn_board_from_fen(board_t* board, const char* fen, bool chess960, std::string* message);

// The moves of a line played on the board from where it stands; true when
// they all could be (the reader has checked them, so only a line built by
// hand can fail).
bool pgn_play_line(board_t* board, const pgn_line* line);

// The move number and side as the text shows them: "14." for White's 14th
// move, "14..." for Black's, for the ply-th half-move (from 0) of a game
// starting at start_move_number with start_side to move.
std::string pgn_move_number_text(int start_move_number, int start_side, int ply);

// Whether a text is one of the four results.
bool pgn_is_result(const std::string& text);
