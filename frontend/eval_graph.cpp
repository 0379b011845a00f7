/*
 * Draws an analysed game as SVG text, built by appending elements to one string. The drawing order
 * is the stacking order: background, title, grid and legend first, then the filled area, the curve
 * and last the circles of the marked moves. Scores pass through pawns_of, which turns them to
 * White's side and cuts them to the plot, then y_of; position indices pass through x_of, so that
 * curve, axis and circles share one scale. For the tooltips the game is replayed on a board, as a
 * move's notation depends on the position it is played from.
 */
#include "frontend/eval_graph.h"

#include <cstdio>
#include <memory>

#include "board/move_do.h"
#include "board/san.h"
#include "eval/value.h"

// The plot inside the picture, in pixels.
constexpr int plot_left = 56;
// With the picture at 800 by 360 the plot runs from x 56 to 776 and from y 72 to 316, that is 720
// by 244 pixels. The margins hold the title above, the pawn labels at the left and the move
// numbers below.
constexpr int plot_right = graph_width - 24;
constexpr int plot_top = 72;
constexpr int plot_bottom = graph_height - 44;
// At most this many move numbers on the axis.
constexpr int axis_labels_max = 16;

namespace {

// Indexed by move_mark, so the rows must keep the order of that enum. The row for mark_none is a
// placeholder: unmarked moves are skipped before a style is looked up, and the legend stops above
// it.
struct mark_style {
  const char* colour;
  double radius;
  const char* name;
};
constexpr mark_style mark_styles[4] = {
    {"", 0.0, ""},
    {"#e6b800", 3.5, "inaccuracy"},
    {"#f57c00", 4.0, "mistake"},
    {"#d32f2f", 5.0, "blunder"},
};

// One decimal is a tenth of a pixel, fine enough for the picture, and keeps the long list of curve
// points short.
std::string number(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Index 0 is the position before the first move and index `last` the one after the final move.
// With last 40, index 10 lies at 56 + 720 * 0.25 = 236. A lone position (last 0) sits at the left
// edge, without a division by zero.
double x_of(int index, int last) {
  return plot_left +
         (plot_right - plot_left) * (last > 0 ? static_cast<double>(index) / last : 0.0);
}

// White's score in pawns, within the plot's range; mates at its edges.
double pawns_of(const position_eval& position, int side) {
  // Stored values are for the side to move, so they change sign when Black is to move: 150 with
  // Black to move becomes -1.5 pawns. A mate is tested before the division, since its value is not
  // a count of centipawns.
  int value = side == white ? position.value : -position.value;
  if (value_is_mate(value)) return value > 0 ? graph_pawns_max : -graph_pawns_max;
  double pawns = value / 100.0;
  if (pawns > graph_pawns_max) return graph_pawns_max;
  if (pawns < -graph_pawns_max) return -graph_pawns_max;
  return pawns;
}

// Pixels grow downwards in SVG, hence the maximum minus the score: +5 lies at 72, 0 at 194 and -5
// at 316.
double y_of(double pawns) {
  return plot_top + (plot_bottom - plot_top) * (graph_pawns_max - pawns) / (2.0 * graph_pawns_max);
}

// The text is escaped here, so callers pass it raw. `extra` goes into the tag as it is and must be
// ready-made attributes that begin with a blank.
void text_at(std::string* svg, double x, double y, const char* anchor, int size,
             const std::string& text, const char* extra = "") {
  *svg += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor +
          "\" font-size=\"" + std::to_string(size) + "\"" + extra + ">" + xml_escape(text) +
          "</text>\n";
}

void line_at(std::string* svg, double x1, double y1, double x2, double y2, const char* colour,
             double width) {
  *svg += "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
          "\" y2=\"" + number(y2) + "\" stroke=\"" + colour + "\" stroke-width=\"" + number(width) +
          "\"/>\n";
}

std::string known(const pgn_game* game, const char* name) {
  const std::string& value = pgn_tag_value(game, name);
  return value.empty() || value.find_first_not_of("?.") == std::string::npos ? "" : value;
}

// Unknown players are shown by their colour, and the result is left out when it is "*" or no valid
// result. The second line joins the known tags with commas and is not drawn when none is known.
void title(std::string* svg, const pgn_game* game) {
  std::string white_name = known(game, "White"), black_name = known(game, "Black");
  std::string heading = (white_name.empty() ? "White" : white_name) + " \u2013 " +
                        (black_name.empty() ? "Black" : black_name);
  std::string result = pgn_tag_value(game, "Result");
  if (pgn_is_result(result) && result != "*") heading += "   " + result;
  text_at(svg, graph_width / 2.0, 28, "middle", 18, heading, " font-weight=\"bold\"");
  std::string about;
  for (const char* name : {"Event", "Site", "Date", "Round"}) {
    std::string value = known(game, name);
    if (value.empty()) continue;
    if (!about.empty()) about += ", ";
    about += std::string(name) == "Round" ? "round " + value : value;
  }
  if (!about.empty()) text_at(svg, graph_width / 2.0, 50, "middle", 13, about, " fill=\"#555\"");
}

void grid(std::string* svg, int last, const pgn_game* game) {
  for (int pawns = -graph_pawns_max; pawns <= graph_pawns_max; pawns++) {
    double y = y_of(pawns);
    line_at(svg, plot_left, y, plot_right, y, pawns == 0 ? "#888" : "#e4e4e4", 1);
    std::string label = pawns > 0 ? "+" + std::to_string(pawns) : std::to_string(pawns);
    text_at(svg, plot_left - 8, y + 4, "end", 11, label, " fill=\"#555\"");
  }
  // Move numbers at White's moves, every `step` moves.
  int moves = (last + game->start_side + 1) / 2;
  int step = 1;
  // Takes the first step that leaves fewer than 16 whole steps in the game. For 40 moves the
  // quotients are 40, 20 and 8, so every fifth move gets a label.
  for (int candidate : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 10000}) {
    step = candidate;
    if (moves / candidate < axis_labels_max) break;
  }
  int first = game->start_move_number;
  for (int move = first; move <= first + moves; move++) {
    if (move % step != 0 && !(step == 1)) continue;
    // The index of the position in which White is to play this move: move 10 of a game begun by
    // White at move 1 is index 18. When Black begins, White's half of the first move gives -1 and
    // is skipped; the loop's extra move at the end is dropped by the same test.
    int index = 2 * (move - first) - game->start_side;
    if (index < 0 || index > last) continue;
    double x = x_of(index, last);
    line_at(svg, x, plot_bottom, x, plot_bottom + 5, "#888", 1);
    text_at(svg, x, plot_bottom + 18, "middle", 11, std::to_string(move), " fill=\"#555\"");
  }
  text_at(svg, (plot_left + plot_right) / 2.0, graph_height - 8, "middle", 11, "move",
          " fill=\"#555\"");
}

// Counts down from blunders to inaccuracies, 85 pixels apart from x 526, and ends before
// mark_none.
void legend(std::string* svg) {
  double x = plot_right - 250;
  for (int mark = mark_blunder; mark >= mark_inaccuracy; mark--) {
    const mark_style& style = mark_styles[mark];
    *svg += "<circle cx=\"" + number(x) + "\" cy=\"" + number(plot_top - 10) + "\" r=\"" +
            number(style.radius) + "\" fill=\"" + style.colour + "\"/>\n";
    text_at(svg, x + 8, plot_top - 6, "start", 11, style.name, " fill=\"#555\"");
    x += 85;
  }
}

}  // namespace

// Works byte by byte. The cast to unsigned char matters for UTF-8: its bytes from 0x80 up would be
// negative where char is signed, and would be taken for control characters. Tabs and newlines
// become blanks as well.
std::string xml_escape(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default:
        // Control characters are not allowed in XML 1.0 at all.
        escaped += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
  }
  return escaped;
}

std::string eval_graph_svg(const pgn_game* game, const game_analysis& analysis) {
  // The size is made an int before the subtraction, so an analysis without positions gives -1, not
  // a huge unsigned number.
  const int last = static_cast<int>(analysis.positions.size()) - 1;
  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(graph_width) +
         "\" height=\"" + std::to_string(graph_height) + "\" viewBox=\"0 0 " +
         std::to_string(graph_width) + " " + std::to_string(graph_height) +
         "\" font-family=\"sans-serif\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  title(&svg, game);
  // At least 1 is passed so that a game without moves still gets a numbered axis.
  grid(&svg, last > 0 ? last : 1, game);
  legend(&svg);
  if (last < 0) {
    svg += "</svg>\n";
    return svg;
  }

  std::string points;
  for (int index = 0; index <= last; index++) {
    // Sides alternate from the one that starts the game, so the index alone tells who is to move.
    int side = (game->start_side + index) % 2;
    if (!points.empty()) points += ' ';
    points +=
        number(x_of(index, last)) + "," + number(y_of(pawns_of(analysis.positions[index], side)));
  }
  std::string zero = number(y_of(0));
  // The outline starts on the zero line at the left, follows the curve and returns to the zero
  // line at the right, so the fill covers the area between the curve and a level score.
  svg += "<polygon points=\"" + number(x_of(0, last)) + "," + zero + " " + points + " " +
         number(x_of(last, last)) + "," + zero + "\" fill=\"#cfd8dc\" fill-opacity=\"0.7\"/>\n";
  svg += "<polyline points=\"" + points +
         "\" fill=\"none\" stroke=\"#37474f\" stroke-width=\"1.8\"/>\n";

  // The marked moves, on the point of the position each one led to.
  auto board = std::make_unique<board_t>();
  std::string message;
  // Without a start board the moves cannot be named, so the picture ends here with its curve but
  // no marks.
  if (!pgn_start_board(game, board.get(), &message)) {
    svg += "</svg>\n";
    return svg;
  }
  const std::vector<pgn_move>& moves = game->main.moves;
  // Move i needs its verdict and also position i + 1, the one it led to; the bound by `last`
  // guards that second access.
  for (size_t i = 0; i < moves.size() && i < analysis.verdicts.size() && static_cast<int>(i) < last;
       i++) {
    char san[san_size];
    // The notation and the mover are taken before move_do, which changes both the position and the
    // side to move. Each move is played even when it has no mark, or the board would fall out of
    // step with the list; nothing is undone, as the board is dropped afterwards.
    san_write(moves[i].move, board.get(), san, sizeof san);
    int mover = board->side_to_move;
    undo_record undo;
    move_do(board.get(), moves[i].move, &undo);
    move_mark mark = analysis.verdicts[i].mark;
    if (mark == mark_none) continue;
    const position_eval& after = analysis.positions[i + 1];
    const mark_style& style = mark_styles[mark];
    // The score shown is that of the position after the move, where the opponent is to move, so
    // the opponent is the side handed to eval_text and pawns_of.
    std::string label =
        pgn_move_number_text(game->start_move_number, game->start_side, static_cast<int>(i)) + " " +
        san + " (" + style.name + "), " + eval_text(after.value, colour_opp(mover));
    int index = static_cast<int>(i) + 1;
    svg += "<circle cx=\"" + number(x_of(index, last)) + "\" cy=\"" +
           number(y_of(pawns_of(after, colour_opp(mover)))) + "\" r=\"" + number(style.radius) +
           "\" fill=\"" + style.colour + "\" stroke=\"#fff\" stroke-width=\"1\"><title>" +
           xml_escape(label) + "</title></circle>\n";
  }
  svg += "</svg>\n";
  return svg;
}
