#include "board/see.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eval/value.h"
#include "listed_men.h"
#include "move_fixtures.h"

namespace {

// The thresholds the search and the evaluation ask about, and the edges
// around the values exchanges take.
void expect_threshold_answers(move_t move, const board_t* board, const std::string& where) {
  int value = see_move(move, board);
  for (int threshold : {-value_king, -1000, -325, -101, -100, -99, -1, 0, 1, 99, 100, 101, 325,
                        1000, value - 1, value, value + 1}) {
    ASSERT_EQ(see_at_least(move, board, threshold), value >= threshold)
        << where << " " << move_text(move, board) << " " << threshold;
  }
}

struct SeeCase {
  const char* name;
  const char* fen;
  const char* move;
  int value;
};

const SeeCase see_cases[] = {
    {"undefended queen taken by a pawn", "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 1000},
    {"knight defended by a pawn, taken by a rook", "4k3/8/2p5/3n4/8/8/8/3RK3 w - - 0 1", "d1d5",
     -175},
    {"same with the other side to move", "4k3/8/2p5/3n4/8/8/8/3RK3 b - - 0 1", "d1d5", -175},
    {"only the king defends, we still attack", "8/8/4k3/3p4/4P3/8/8/3RK3 w - - 0 1", "e4d5", 100},
    {"king takes a defended pawn", "4k3/8/8/8/8/2p5/3p4/4K3 w - - 0 1", "e1d2", 100 - 10000},
    {"en passant, no defender", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
    {"promotion on an empty square", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 900},
    {"promotion to a knight", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", 225},
    {"defended promotion", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 900 - 1000},
    {"rook behind rook joins the exchange", "3rk3/8/8/3n4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 325},
    {"without the second rook", "3rk3/8/8/3n4/8/8/3R4/4K3 w - - 0 1", "d2d5", -175},
    {"rook behind the captured pawn of en passant", "3rk3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6",
     100 - 100},
    {"pawn recapture on the last rank promotes", "4k3/8/8/1R6/8/8/p7/1n2K3 w - - 0 1", "b5b1",
     325 - 1400},
    {"quiet move onto a guarded square", "4k3/8/2p5/8/8/8/8/3RK3 w - - 0 1", "d1d5", -500},
    {"bishop behind the queen recaptures", "4k3/8/5p2/4n3/3Q4/2B5/8/4K3 w - - 0 1", "d4e5",
     325 - (1000 - 100)},
    // Two queens join before any capture, d4 (behind the pawn taken en
    // passant) after f4 (behind the mover), so d4 takes first and uncovers
    // the rook on d3 for Black: Bxd6 Qd4xd6 Rxd6 Qxd6 Kxd6. Taking with f4
    // first would make it 100.
    {"en passant: of two queens the one that joined last takes first",
     "1b6/8/2k5/3pP3/3Q1Q2/3r4/8/7K w - d6 0 1", "e5d6", 100 - 100},
};

TEST(See, WorkedValues) {
  for (const SeeCase& c : see_cases) {
    auto board = board_of(c.fen);
    move_t move = move_parse(c.move, board.get());
    ASSERT_NE(move, no_move) << c.name;
    EXPECT_EQ(see_move(move, board.get()), c.value) << c.name;
    expect_threshold_answers(move, board.get(), c.name);
  }
}

// Sixteen white men bear on e5 once the rook behind d5 is counted: one more
// than a list holds. The most valuable (the king) is left out, and the
// exchange Rxe5 Nxe5 Pxe5 still comes out right.
TEST(See, MoreAttackersThanTheListHolds) {
  auto board = board_of("k7/3N1n2/2NBQBN1/2RRqR2/2NPKPN1/3N1N2/8/8 w - - 0 1");
  int attackers = 0;
  for (int i = 0; i < 64; i++) {
    int sq = sq64_to_square[i];
    if (piece_is_colour(board->squares[sq], white) && sq != square_make(file_c, rank_5)) {
      attackers += piece_attacks(board.get(), board->squares[sq], sq, square_make(file_e, rank_5));
    }
  }
  ASSERT_EQ(attackers, 15);  // plus the rook on c5 behind d5
  EXPECT_EQ(see_move(move_parse("d5e5", board.get()), board.get()), 1000 - (500 - 325));
  EXPECT_EQ(see_move(move_parse("d4e5", board.get()), board.get()), 1000);
  // The threshold test, which bounds the exchange before looking at the
  // mover's side, agrees with the list form's values.
  for (const char* text : {"d5e5", "d4e5", "c6e5", "e6e5"}) {
    move_t move = move_parse(text, board.get());
    ASSERT_NE(move, no_move) << text;
    expect_threshold_answers(move, board.get(), text);
  }
}

// The exchange evaluation written the plain way, walking the piece lists
// and the lines square by square: attackers of equal code join in piece-list
// order, then the pawns on the higher and the lower file, and each capture
// uncovers the slider behind it.
struct ReferenceLists {
  std::vector<int> squares[2];
};

void reference_insert(ReferenceLists* lists, const board_t* board, int square) {
  std::vector<int>& list = lists->squares[piece_colour(board->squares[square])];
  size_t i = list.size();
  while (i > 0 && board->squares[list[i - 1]] < board->squares[square]) i--;
  list.insert(list.begin() + static_cast<long>(i), square);
}

void reference_hidden(ReferenceLists* lists, const board_t* board, int from, int to) {
  int step = line_step(from, to);
  if (step == 0) return;
  int sq = from - step;
  while (board->squares[sq] == empty) sq -= step;
  if (slider_of_step(step) & board->squares[sq]) reference_insert(lists, board, sq);
}

void reference_collect(ReferenceLists* lists, const board_t* board, int colour, int to) {
  for (int man : listed_pieces(board, colour)) {
    if (naive_attacks(board, man, to)) reference_insert(lists, board, man);
  }
  int behind = to - pawn_step[colour];
  for (int sq : {behind + 1, behind - 1}) {
    if (board->squares[sq] == pawn_of_colour[colour]) reference_insert(lists, board, sq);
  }
}

int reference_rec(ReferenceLists* lists, const board_t* board, int colour, int to, int value) {
  std::vector<int>& list = lists->squares[colour];
  if (list.empty()) return 0;
  int from = list.back();
  list.pop_back();
  reference_hidden(lists, board, from, to);
  if (value == value_king) return value_king;
  int capturer = piece_value[board->squares[from]];
  if (capturer == value_pawn && promotion_rank[to]) {
    value += value_queen - value_pawn;
    capturer = value_queen;
  }
  return std::max(0, value - reference_rec(lists, board, colour_opp(colour), to, capturer));
}

int reference_see(move_t move, const board_t* board) {
  int from = move_from(move), to = move_to(move);
  int piece = board->squares[from];
  int me = piece_colour(piece), opp = colour_opp(me);
  if (move_is_promote(move)) piece = move_promote(move);
  int value = piece_value[piece];
  ReferenceLists lists;
  reference_hidden(&lists, board, from, to);
  // Castling takes nothing, though a Chess960 king may go onto its rook.
  int gain = move_is_castle(move) ? 0 : piece_value[board->squares[to]];
  if (move_is_promote(move)) gain += value - value_pawn;
  if (move_is_en_passant(move)) {
    gain += value_pawn;
    reference_hidden(&lists, board, to ^ 16, to);
  }
  reference_collect(&lists, board, opp, to);
  if (lists.squares[opp].empty()) return gain;
  reference_collect(&lists, board, me, to);
  std::vector<int>& mine = lists.squares[me];
  // A push or a castling king does not attack its destination.
  auto mover = std::find(mine.begin(), mine.end(), from);
  if (mover != mine.end()) mine.erase(mover);
  int recapturer = lists.squares[opp].back();
  lists.squares[opp].pop_back();
  reference_hidden(&lists, board, recapturer, to);
  if (value == value_king) return gain - value_king;
  int recapture_value = piece_value[board->squares[recapturer]];
  if (recapture_value == value_pawn && promotion_rank[to]) {
    value += value_queen - value_pawn;
    recapture_value = value_queen;
  }
  return gain - std::max(0, value - reference_rec(&lists, board, me, to, recapture_value));
}

// Every pseudo-legal move of positions from random play (quiet moves too:
// the quiescence search asks about quiet checks). Collecting equal attackers
// in another order than the piece list's already shows here.
TEST(See, MatchesThePlainWalkOnRandomPositions) {
  for_each_slider_form([] {
    int moves = 0;
    for_random_positions(4, 60, [&](board_t* board) {
      list_t list;
      gen_moves(&list, board);
      for (int i = 0; i < list.size; i++) {
        ASSERT_EQ(see_move(list.moves[i], board), reference_see(list.moves[i], board))
            << board_picture(board) << move_text(list.moves[i], board);
        expect_threshold_answers(list.moves[i], board, board_picture(board));
        moves++;
      }
    });
    EXPECT_GT(moves, 20000);
  });
}

// Random boards crowded with sliders: every square is fought over by several
// men of one kind, with sliders of both colours lined up behind them, which
// random play seldom shows. The ties between men of one code, decided by the
// order they joined in, and the sliders uncovered for the other side are what
// this exercises; a square where more men bear than a list holds is answered
// by the list form and also shows up here now and then.
std::string crowded_fen(std::mt19937* random) {
  static const char pieces[] = "QQRRBBBNPPPP";
  std::string grid(64, '.');
  auto place = [&](char man, bool pawn) {
    for (;;) {
      int sq = static_cast<int>((*random)() % 64);
      if (grid[sq] != '.' || (pawn && (sq < 8 || sq >= 56))) continue;
      grid[sq] = man;
      return;
    }
  };
  place('K', false);
  place('k', false);
  for (int colour = white; colour <= black; colour++) {
    int men = 6 + static_cast<int>((*random)() % 10);
    int pawns = 0;
    for (int i = 0; i < men; i++) {
      char man = pieces[(*random)() % (sizeof pieces - 1)];
      if (man == 'P' && ++pawns > 8) man = 'N';
      place(colour == white ? man : static_cast<char>(man - 'A' + 'a'), man == 'P');
    }
  }
  std::string fen;
  for (int rank = 7; rank >= 0; rank--) {
    int gap = 0;
    for (int file = 0; file < 8; file++) {
      char man = grid[rank * 8 + file];
      if (man == '.') {
        gap++;
        continue;
      }
      if (gap > 0) fen += static_cast<char>('0' + gap);
      gap = 0;
      fen += man;
    }
    if (gap > 0) fen += static_cast<char>('0' + gap);
    if (rank > 0) fen += '/';
  }
  return fen + ((*random)() % 2 == 0 ? " w - - 0 1" : " b - - 0 1");
}

// Whether the side not to move stands in check, by plain geometry: such a
// position cannot be set up.
bool other_king_attacked(const std::string& fen) {
  // The board record of an empty position holds the 16x16 frame; only its
  // squares are filled in, for naive_attacks.
  auto board = board_of("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  int rank = rank_8, file = file_a;
  size_t i = 0;
  for (; fen[i] != ' '; i++) {
    char c = fen[i];
    if (c == '/') {
      rank--;
      file = file_a;
    } else if (c >= '1' && c <= '8') {
      for (int k = 0; k < c - '0'; k++) board->squares[square_make(file++, rank)] = empty;
    } else {
      board->squares[square_make(file++, rank)] = piece_from_char(c);
    }
  }
  int mover = fen[i + 1] == 'w' ? white : black;
  int king = kind_make(type_king, colour_opp(mover));
  int king_square = square_none;
  for (int sq64 = 0; sq64 < 64; sq64++) {
    if (piece_kind12[board->squares[sq64_to_square[sq64]]] == king)
      king_square = sq64_to_square[sq64];
  }
  for (int sq64 = 0; sq64 < 64; sq64++) {
    int from = sq64_to_square[sq64];
    if (piece_is_colour(board->squares[from], mover) &&
        naive_attacks(board.get(), from, king_square))
      return true;
  }
  return false;
}

TEST(See, MatchesThePlainWalkOnCrowdedRandomBoards) {
  for_each_slider_form([] {
    std::mt19937 random(20260115);
    int boards = 0;
    int exchanges = 0;
    while (boards < 3000) {
      std::string fen = crowded_fen(&random);
      if (other_king_attacked(fen)) continue;
      boards++;
      auto board = board_of(fen.c_str());
      list_t list;
      gen_moves(&list, board.get());
      for (int i = 0; i < list.size; i++) {
        move_t move = list.moves[i];
        ASSERT_EQ(see_move(move, board.get()), reference_see(move, board.get()))
            << fen << " " << move_text(move, board.get());
        expect_threshold_answers(move, board.get(), fen);
        exchanges += board->squares[move_to(move)] != empty;
      }
    }
    EXPECT_GT(exchanges, 20000);
  });
}

}  // namespace
