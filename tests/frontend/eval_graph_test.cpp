// The evaluation graph: one point per position, scores clipped to the
// plot and mates at its edge, the marked moves as circles with their move
// and score, the move numbers on the axis, players and result in the title,
// and text that cannot break the XML.
#include "frontend/eval_graph.h"

#include <gtest/gtest.h>

#include <string>

#include "analysed_game.h"

namespace {

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

// The y of the plot's top edge and of the zero line, as the picture writes
// them.
std::string y_text(double pawns) {
  char text[32];
  double y = 72 + (graph_height - 44 - 72) * (graph_pawns_max - pawns) / (2.0 * graph_pawns_max);
  snprintf(text, sizeof text, "%.1f", y);
  return text;
}

TEST_F(ScholarsMate, GraphOfTheGame) {
  pgn_set_tag(&game, "White", "Tal & <Co>");
  pgn_set_tag(&game, "Event", "Riga \"open\"");
  analysis.positions[4].value = 900;  // beyond the plot: drawn at its edge
  std::string svg = eval_graph_svg(&game, analysis);
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");

  // Title: the players, escaped, and the result; the event below.
  EXPECT_NE(svg.find(">Tal &amp; &lt;Co&gt; \u2013 Botvinnik   1-0</text>"), std::string::npos)
      << svg;
  EXPECT_NE(svg.find(">Riga &quot;open&quot;</text>"), std::string::npos);

  // The curve: eight positions, the first at the left edge at +0.30; +9.00,
  // the mate in one and the mate given at the top edge.
  size_t at = svg.find("<polyline points=\"");
  ASSERT_NE(at, std::string::npos);
  std::string points = svg.substr(at + 18, svg.find('"', at + 18) - at - 18);
  EXPECT_EQ(count(points, ","), 8u) << points;
  EXPECT_EQ(points.rfind("56.0," + y_text(0.30), 0), 0u) << points;
  EXPECT_EQ(count(points + " ", "," + y_text(graph_pawns_max) + " "), 3u) << points;

  // The two marked moves, each a circle with its move and score.
  EXPECT_EQ(count(svg, "<title>"), 2u);
  EXPECT_NE(svg.find("<title>2... Nc6 (inaccuracy), 9.00</title>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("cy=\"" + y_text(graph_pawns_max) +
                     "\" r=\"5.0\" fill=\"#d32f2f\" stroke=\"#fff\" stroke-width=\"1\">"
                     "<title>3... Nf6 (blunder), #1</title>"),
            std::string::npos)
      << svg;

  // Move numbers 1 to 4 on the axis, pawns from -5 to +5 on the side.
  for (const char* label : {">1</text>", ">2</text>", ">3</text>", ">4</text>", ">+5</text>",
                            ">-5</text>", ">0</text>"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  EXPECT_EQ(svg.find(">5</text>"), std::string::npos);
}

TEST(EvalGraph, XmlEscape) {
  EXPECT_EQ(xml_escape("a&b<c>d\"e'f\x01g"), "a&amp;b&lt;c&gt;d&quot;e&apos;f g");
}

}  // namespace
