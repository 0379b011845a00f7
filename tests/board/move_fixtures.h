// Shared helpers of the move-machinery tests: boards from FEN, move texts,
// brute-force oracles that play a move and look, and a stream of positions
// reached by seeded random play from positions rich in castling, en passant,
// promotions and pins.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/move_gen.h"
#include "board/move_legal.h"
#include "board_tables.h"

inline std::unique_ptr<board_t> board_of(const char* fen, bool chess960 = false) {
  init_tables_once();
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), fen, chess960);
  return board;
}

// Runs the body once for each way of reading a slider's reach that this
// build and processor have: the native build has one; the portable build
// walks the lines and, where the slider tables are built, also reads the
// tables' reach (in the capture generator and the exchange evaluator).
template <typename Body>
void for_each_slider_form(Body body) {
#if VESK_SLIDER_TABLES
  body();
#else
  init_tables_once();  // which sets slider_tables_built
  const bool built = slider_tables_built;
  for (bool tables : {false, true}) {
    if (tables && !built) continue;
    slider_tables_built = tables;
    body();
  }
  slider_tables_built = built;
#endif
}

// The move's text as the board's rules write it.
inline std::string move_text(move_t move, const board_t* board) {
  char text[6];
  move_to_string(move, board, text, sizeof text);
  return text;
}

// The board as eight lines of piece letters, rank 8 first, for failure messages.
inline std::string board_picture(const board_t* board) {
  std::string text;
  for (int rank = rank_8; rank >= rank_1; rank--) {
    for (int file = file_a; file <= file_h; file++) {
      int piece = board->squares[square_make(file, rank)];
      text += piece == empty ? '.' : static_cast<char>(piece_to_char(piece));
    }
    text += '\n';
  }
  text += board->side_to_move == white ? "white" : "black";
  text += " to move, ep " + std::to_string(board->ep_target) + "\n";
  return text;
}

inline std::vector<std::string> list_texts(const list_t* list, const board_t* board) {
  std::vector<std::string> texts;
  for (int i = 0; i < list->size; i++) texts.push_back(move_text(list->moves[i], board));
  return texts;
}

inline std::vector<move_t> sorted_moves(const list_t* list) {
  std::vector<move_t> moves(list->moves, list->moves + list->size);
  std::sort(moves.begin(), moves.end());
  return moves;
}

inline bool own_king_attacked(const board_t* board, int colour) {
  return is_attacked(board, king_square(board, colour), colour_opp(colour));
}

// Attack by plain geometry, square by square, for comparison.
inline bool naive_attacks(const board_t* board, int from, int to) {
  int piece = board->squares[from];
  int dx = square_file(to) - square_file(from);
  int dy = square_rank(to) - square_rank(from);
  int ax = std::abs(dx), ay = std::abs(dy);
  if (piece_is_pawn(piece)) return ax == 1 && dy == (piece == white_pawn ? 1 : -1);
  if (piece_is_king(piece)) return (ax | ay) != 0 && ax <= 1 && ay <= 1;
  if (piece_is_knight(piece)) return (ax == 1 && ay == 2) || (ax == 2 && ay == 1);
  bool diagonal = ax == ay && ax != 0;
  bool straight = (ax == 0) != (ay == 0);
  if (!((diagonal && piece_is_bishop_like(piece)) || (straight && piece_is_rook_like(piece))))
    return false;
  int step = 16 * ((dy > 0) - (dy < 0)) + ((dx > 0) - (dx < 0));
  for (int sq = from + step; sq != to; sq += step) {
    if (board->squares[sq] != empty) return false;
  }
  return true;
}

// Play the move and look: is the mover's king safe afterwards? A king in
// check may not castle.
inline bool oracle_is_legal(board_t* board, move_t move) {
  int me = board->side_to_move;
  if (move_is_castle(move) && own_king_attacked(board, me)) return false;
  undo_record undo;
  move_do(board, move, &undo);
  bool legal = !own_king_attacked(board, me);
  move_undo(board, move, &undo);
  return legal;
}

// Play the move and look: is the other king attacked afterwards?
inline bool oracle_gives_check(board_t* board, move_t move) {
  int me = board->side_to_move;
  undo_record undo;
  move_do(board, move, &undo);
  bool check = own_king_attacked(board, colour_opp(me));
  move_undo(board, move, &undo);
  return check;
}

inline void oracle_legal_moves(list_t* legal, board_t* board) {
  list_t all;
  gen_moves(&all, board);
  legal->size = 0;
  for (int i = 0; i < all.size; i++) {
    if (oracle_is_legal(board, all.moves[i])) list_add(legal, all.moves[i]);
  }
}

struct play_start {
  const char* fen;
  bool chess960;  // read and played by Chess960 rules
};

inline const play_start random_play_starts[] = {
    {start_fen, false},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", false},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", false},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", false},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", false},
    {"4k3/1P4p1/8/2pP4/8/8/1p4P1/4K3 w - c6 0 1", false},
    // Chess960: a start, middle games with every right held, and castling
    // where a king and its rook stand next to each other, on each other's
    // destinations or with an enemy rook or queen behind the rook.
    {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1", true},
    {"br2knrb/1qpp2p1/p1n1p2p/1pQ2p2/8/PP4P1/1NPPPP1P/BR2KNR1 w GBgb - 0 8", true},
    {"nnrkq2r/1pp1p1bp/3p4/3b1p2/2P3p1/N4P1Q/PP1PPBPP/N1RK1B1R b HChc - 4 7", true},
    {"1qrkr1bn/1pn1p3/2pp2pb/Q4p2/2PP1PPp/1N5P/PP2P3/2RKRBBN b ECec - 3 10", true},
    {"Qr1k2rR/8/8/8/8/8/8/qR1K2Rr w GBgb - 0 1", true},
    {"rkr4R/8/8/8/8/8/8/R4KR1 w GAca - 0 1", true},
};

// Calls visit(board) on every position of seeded random games (legal moves
// only) from each start; visit must leave the board as it found it.
template <typename Visit>
void for_random_positions(int games_per_start, int plies, Visit visit) {
  init_tables_once();
  std::mt19937 random(20261222);
  auto board = std::make_unique<board_t>();
  for (const play_start& start : random_play_starts) {
    for (int game = 0; game < games_per_start; game++) {
      board_from_fen(board.get(), start.fen, start.chess960);
      for (int ply = 0; ply < plies; ply++) {
        visit(board.get());
        if (testing::Test::HasFatalFailure()) return;
        list_t legal;
        gen_legal_moves(&legal, board.get());
        if (legal.size == 0) break;
        move_t move = legal.moves[random() % legal.size];
        undo_record undo;
        move_do(board.get(), move, &undo);
      }
    }
  }
}
