// Writing a game record (frontend/pgn.h) in the PGN export form: the seven
// standard tags first in their order (missing ones as "?", the date as
// "????.??.??"), the other tags in the record's order, SetUp "1" beside a FEN
// tag, a blank line, the move text in lines of at most pgn_line_width
// characters, and a blank line after the result. Moves are canonical SAN
// (board/san.h), NAGs are written as "$N", every comment in braces, each
// variation in parentheses after the move it replaces; a Black move shows
// its number ("12...") at the start of a line of moves and after a comment
// or a variation. The text ends with the result of the Result tag, which the
// export form wants the move text to repeat ("*" when the tag holds none of
// the four results).
#pragma once

#include <string>

#include "frontend/pgn.h"

constexpr int pgn_line_width = 79;

// Appends the game to out. Every move of the record must be legal where it
// stands (the reader and the analysis only build such records).
void pgn_write_game(const pgn_game* game, std::string* out);

// The text of a tag value inside its quotes: backslashes and quotes escaped,
// line ends and other control characters as blanks.
std::string pgn_escape_tag_value(const std::string& value);
