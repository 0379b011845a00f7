// The evaluation graph of an analysed game as a stand-alone SVG picture
// (lines, circles and text, no script, no style sheet), which any browser
// shows: the score from White's point of view after every move, White's
// advantage up; scores beyond graph_pawns_max pawns are drawn at the edge,
// as are mates (a mate for White at the top, for Black at the bottom). The
// marked moves are circles on the curve (red blunders, orange mistakes,
// yellow inaccuracies), each with its move and score as a tooltip; the axis
// below counts the moves; the title names the players and the result, the
// line under it the event and the date.
#pragma once

#include <string>

#include "frontend/annotate.h"
#include "frontend/pgn.h"

constexpr int graph_width = 800;
constexpr int graph_height = 360;
constexpr int graph_pawns_max = 5;

std::string eval_graph_svg(const pgn_game* game, const game_analysis& analysis);

// Text as it may stand in XML character data or an attribute value.
std::string xml_escape(const std::string& text);
