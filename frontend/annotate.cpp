/*
 * Turns the verdicts on a game's positions into marks, player summaries and PGN annotations.
 * judge_game compares the scores before and after each move and fills verdicts and players;
 * annotate_game then writes these into the game, so it has to run second. Both replay the main
 * line on a board of their own, with positions[i] standing before move i and positions[i + 1]
 * after it. Scores are for the side to move until eval_text turns them to White's view.
 */
#include "frontend/annotate.h"

#include <cstdio>
#include <memory>

#include "board/list.h"
#include "board/move_do.h"
#include "board/move_legal.h"
#include "eval/value.h"
#include "eval/wdl.h"

namespace {

constexpr const char* mark_names[4][2] = {
    {"", ""}, {"inaccuracy", "inaccuracies"}, {"mistake", "mistakes"}, {"blunder", "blunders"}};
// Indexed by move_mark like mark_names, so both tables must keep the order of its values.
constexpr int mark_nags[4] = {0, nag_inaccuracy, nag_mistake, nag_blunder};

// Two scores beyond the bound on the same side become equal, so a change between them costs
// nothing in the average.
int bounded(int value) {
  if (value > centipawn_loss_bound) return centipawn_loss_bound;
  if (value < -centipawn_loss_bound) return -centipawn_loss_bound;
  return value;
}

bool is_legal(move_t move, board_t* board) {
  list_t legal;
  gen_legal_moves(&legal, board);
  return list_contain(&legal, move);
}

// The comment text without its "[%eval ...]" commands.
std::string without_eval(const std::string& comment) {
  std::string text = comment;
  // The search resumes at the same place because erasing moves the rest of the text there. A
  // command without a closing bracket takes everything after it along.
  for (size_t at = text.find("[%eval"); at != std::string::npos; at = text.find("[%eval", at)) {
    size_t close = text.find(']', at);
    text.erase(at, close == std::string::npos ? std::string::npos : close + 1 - at);
  }
  return text;
}

bool has_quality_nag(const pgn_move& played) {
  for (int nag : played.nags) {
    if (nag >= 1 && nag <= 6) return true;
  }
  return false;
}

// The engine's line from a position, as far as its moves are legal there,
// cut to variation_plies_max, its last move carrying the line's score.
pgn_line better_line(const position_eval& before, board_t* board) {
  pgn_line line;
  auto walk = std::make_unique<board_t>();
  board_copy(walk.get(), board);
  int limit = before.pv_size < variation_plies_max ? before.pv_size : variation_plies_max;
  for (int i = 0; i < limit && is_legal(before.pv[i], walk.get()); i++) {
    pgn_move played;
    played.move = before.pv[i];
    line.moves.push_back(played);
    undo_record undo;
    move_do(walk.get(), before.pv[i], &undo);
  }
  if (!line.moves.empty()) {
    // The score belongs to the position the line starts from, so the side comes from board, which
    // has not moved, and not from walk.
    line.moves.back().comments.push_back("[%eval " + eval_text(before.value, board->side_to_move) +
                                         "]");
  }
  return line;
}

std::string player_text(const pgn_game* game, int colour, const player_summary& player) {
  const char* side = colour == white ? "White" : "Black";
  const std::string& name = pgn_tag_value(game, side);
  std::string text = name.empty() || name == "?" ? side : name + " (" + side + ")";
  text += ": average centipawn loss " + std::to_string(average_loss(player));
  for (int mark = mark_inaccuracy; mark <= mark_blunder; mark++) {
    int count = player.marks[mark];
    text += ", " + std::to_string(count) + " " + mark_names[mark][count == 1 ? 0 : 1];
  }
  return text;
}

}  // namespace

// A draw counts half, and the chances are in thousandths: win 400 and draw 500 give 0.65.
double expected_score(int value, int material) {
  wdl_t chances = wdl_of_score(value, material);
  return (chances.win + chances.draw / 2.0) / 1000.0;
}

move_mark mark_of_fall(double fall) {
  if (fall >= blunder_fall) return mark_blunder;
  if (fall >= mistake_fall) return mark_mistake;
  if (fall >= inaccuracy_fall) return mark_inaccuracy;
  return mark_none;
}

std::string eval_text(int value, int side) {
  char text[32];
  // A mate 5 plies away gives (5 + 1) / 2 = 3, written #3 for White and #-3 for Black. Being mated
  // in 4 plies gives -2 before the change of view, and a side already mated gives #0.
  if (value_is_mate(value)) {
    // Moves to mate for the side to move, as the search reports them (a
    // mate given in n plies is (n + 1) / 2 moves away), then seen from White.
    int moves = value > 0 ? (value_mate - value + 1) / 2 : -(value_mate + value) / 2;
    if (side == black) moves = -moves;
    snprintf(text, sizeof text, "#%d", moves);
  } else {
    // The sign is printed apart from the digits, since -5 / 100 is 0 and would lose it: -5 becomes
    // -0.05.
    int white_value = side == white ? value : -value;
    int magnitude = white_value < 0 ? -white_value : white_value;
    snprintf(text, sizeof text, "%s%d.%02d", white_value < 0 ? "-" : "", magnitude / 100,
             magnitude % 100);
  }
  return text;
}

// Rounds to the nearest whole number, halves upwards: a sum of 50 over 4 moves gives 52 / 4 = 13.
int average_loss(const player_summary& player) {
  if (player.moves == 0) return 0;
  return static_cast<int>((player.loss_sum + player.moves / 2) / player.moves);
}

void judge_game(const pgn_game* game, game_analysis* analysis) {
  const std::vector<pgn_move>& moves = game->main.moves;
  analysis->verdicts.assign(moves.size(), move_verdict{0, 0.0, mark_none});
  for (player_summary& player : analysis->players) player = player_summary{};
  auto board = std::make_unique<board_t>();
  std::string message;
  if (!pgn_start_board(game, board.get(), &message)) return;
  // A game of 40 moves needs 41 positions; if fewer were analysed, the remaining moves keep their
  // empty verdicts and do not count for the players.
  for (size_t i = 0; i < moves.size() && i + 1 < analysis->positions.size(); i++) {
    const position_eval& before = analysis->positions[i];
    const position_eval& after = analysis->positions[i + 1];
    int mover = board->side_to_move;
    // Both scores for the mover: the best it had, and what its move left.
    int best = before.value;
    // The position after the move is scored for the opponent, hence the minus sign. With 50 before
    // and 120 after, left is -120 and the loss 170, if the bound does not cut it.
    int left = -after.value;
    move_verdict& verdict = analysis->verdicts[i];
    // The engine's own choice costs nothing, even when the next search scores it lower, but it
    // still counts as a move in the average.
    bool engine_choice = before.pv_size > 0 && before.pv[0] == moves[i].move;
    if (!engine_choice) {
      int loss = bounded(best) - bounded(left);
      double fall = expected_score(best, before.material) - expected_score(left, after.material);
      verdict.loss = loss > 0 ? loss : 0;
      verdict.fall = fall > 0.0 ? fall : 0.0;
      verdict.mark = mark_of_fall(verdict.fall);
    }
    player_summary& player = analysis->players[mover];
    player.moves++;
    player.loss_sum += verdict.loss;
    player.marks[verdict.mark]++;
    undo_record undo;
    move_do(board.get(), moves[i].move, &undo);
  }
}

void annotate_game(pgn_game* game, const game_analysis& analysis, const char* annotator) {
  std::vector<pgn_move>& moves = game->main.moves;
  auto board = std::make_unique<board_t>();
  std::string message;
  if (!pgn_start_board(game, board.get(), &message)) return;
  for (size_t i = 0; i < moves.size() && i + 1 < analysis.positions.size(); i++) {
    pgn_move& played = moves[i];
    // Old evaluations must go before the new one is inserted, or it would be erased with them.
    for (std::string& comment : played.comments) comment = without_eval(comment);
    int after_side = colour_opp(board->side_to_move);
    const position_eval& after = analysis.positions[i + 1];
    played.comments.insert(played.comments.begin(),
                           "[%eval " + eval_text(after.value, after_side) + "]");
    if (i < analysis.verdicts.size() && analysis.verdicts[i].mark != mark_none) {
      if (!has_quality_nag(played))
        played.nags.insert(played.nags.begin(), mark_nags[analysis.verdicts[i].mark]);
      // The better line replaces the played move, so it must be built before move_do advances the
      // board.
      pgn_line line = better_line(analysis.positions[i], board.get());
      if (!line.moves.empty()) played.variations.insert(played.variations.begin(), line);
    }
    undo_record undo;
    move_do(board.get(), played.move, &undo);
  }
  std::vector<std::string>& opening = game->main.comments;
  // Each insertion goes to the front, so Black's summary is put in first to end up after White's.
  opening.insert(opening.begin(), player_text(game, black, analysis.players[black]));
  opening.insert(opening.begin(), player_text(game, white, analysis.players[white]));
  pgn_set_tag(game, "Annotator", annotator);
}
