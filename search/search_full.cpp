#include "search/search_full.h"

#include <algorithm>

#include "board/attack.h"
#include "board/move_check.h"
#include "board/move_do.h"
#include "board/move_evasion.h"
#include "board/move_legal.h"
#include "board/see.h"
#include "eval/eval.h"
#include "eval/pawn.h"
#include "eval/recog.h"
#include "eval/value.h"
#include "frontend/option.h"
#include "frontend/util.h"
#include "knowledge/probe.h"
#include "search/pv.h"
#include "search/search_state.h"
#include "search/sort.h"
#include "search/trans.h"

search_params_t* search_params = nullptr;
static int search_params_slots = 0;

void search_full_reserve(int slots) {
  if (slots <= search_params_slots) return;
  auto* grown = new search_params_t[slots]();
  for (int t = 0; t < search_params_slots; t++) grown[t] = search_params[t];
  delete[] search_params;
  search_params = grown;
  search_params_slots = slots;
}

namespace {

constexpr int height_limit = 255;  // nodes this deep return the static evaluation
constexpr int root_alpha = -value_mate;
constexpr int root_beta = value_mate;
constexpr int fifty_move_plies = 100;  // a halfmove clock this high is a draw
constexpr int recog_men_max = 4;       // draw recognisers are asked with at most this many men

// Extensions: a check (off the principal variation) and a capture (on it)
// extend when the exchange evaluator gives at least this.
constexpr int extension_see_floor = -100;
// A capture into a simple ending extends on the principal variation: the
// pieces of both sides, kings included, total this (K+piece against K) ...
constexpr int simple_ending_total = 3;
// ... or the sides have these many (K+two pieces against K+piece).
constexpr int simple_ending_larger = 3;
constexpr int simple_ending_smaller = 2;

// Null move: tried from this depth on, with the reduction of "NullMove
// Reduction"; under "Fail High" only where the static evaluation reaches
// beta, which is asked only when the reduced search would be deeper than
// null_eval_test_depth.
constexpr int null_depth_min = 2;
constexpr int null_eval_test_depth = 1;
// Verification of a null-move cut: "Endgame" verifies only with at most
// this many pieces, king included.
constexpr int verify_endgame_pieces = 3;

// Razoring, where the null move is not tried: at this depth or below, a
// static score this far below beta trusts the quiescence search.
constexpr int razor_depth_max = 3;
constexpr int razor_margin = 300;

// Internal iterative deepening: from this depth on at a PV node without a
// table move, a search to half the depth, but at least this much shallower.
constexpr int iid_depth_min = 3;
constexpr int iid_reduction_min = 2;

// History and futility pruning apply at non-PV nodes at most this deep.
constexpr int prune_depth_max = 6;
// History pruning: a quiet move is skipped once more moves than the depth
// were played and its hit ratio is below this many times the threshold over
// the depth rounded up to even.
constexpr int history_prune_scale = 2;
// Futility margin: "Futility Margin" times the depth up to this depth, then
// times (futility_ramp_end - depth), falling off towards prune_depth_max.
constexpr int futility_ramp_depth = 3;
constexpr int futility_ramp_end = 7;

// Late-move reduction by one ply, from this depth on, after this many moves
// (this many at a PV node).
constexpr int lmr_reduction = 1;
constexpr int lmr_depth_min = 3;
constexpr int lmr_moves_min = 3;
constexpr int lmr_pv_moves_min = 6;

// Quiescence checks: below a PV leaf one ply more than "Quiescence Check
// Plies" tries quiet checks.
constexpr int qs_pv_check_plies_extra = 1;

// The quiescence search's share of a thread's search: its nodes may not
// pass quiescence_share times the thread's other nodes (full-width and root
// nodes) plus quiescence_reserve. Past that, quiescence nodes answer with
// the static evaluation, as nodes at the height limit do, until the
// full-width search has earned new credit.
//
// Captures and evasions are limited not by depth but only by the material
// they take off, so in a position full of queens a single quiescence search
// runs to billions of nodes (the orders of the queen trades are countless)
// and a first pass never ended. With the share a search costs at most
// quiescence_share + 1 nodes per full-width node, plus the reserve, plus
// one node per move still waiting on the quiescence stack when the credit
// runs out: a search of fixed depth costs a bounded multiple of its
// full-width tree, whatever the position (the first pass of 32 queens takes
// about 1.1 million nodes). Ordinary searches never come near it: over the
// bench at depths 5 to 13 the quiescence nodes stay within 9 times the
// others once those number 10,000, and within 64 times them plus 5,000
// before.
constexpr uint64_t quiescence_share = 64;
constexpr uint64_t quiescence_reserve = 1 << 20;

// Counts a quiescence node; true when the thread's quiescence nodes have
// used up their share. The share is worked out again only when the count
// passes the share last worked out, which the full-width nodes since then
// may have raised.
bool quiescence_share_spent(int thread) {
  thread_state_t& state = thread_state[thread];
  if (++state.quiescence_nodes <= state.quiescence_limit) return false;
  uint64_t others = state.node_count.load(std::memory_order_relaxed) - state.quiescence_nodes;
  state.quiescence_limit = quiescence_share * others + quiescence_reserve;
  return state.quiescence_nodes > state.quiescence_limit;
}

// Node bookkeeping shared by every search function: node count, the periodic
// search_check (which may throw search_abandoned), and the selective depth.
void node_enter(int height, int thread) {
  search_count_node(thread);
  thread_state_t& state = thread_state[thread];
  if (height > state.max_depth) state.max_depth = height;
}

// A node's caller often knows already that the side to move is not in
// check: the parent asked move_is_check of the move that led here (and it
// said no), or the node passed, or it searches its own position again. The
// flag `unchecked` carries that, and the node then skips attack_set, whose
// record would be empty. With the flag false the node finds out itself.
// Oracle: attack_set, whose record is empty exactly when move_is_check said
// no (MoveCheck.MoveIsCheckMatchesTheCheckersAfterTheMove).
void node_attack_set(attack_info* attack, const board_t* board, bool unchecked) {
  if (!unchecked) {
    attack_set(attack, board);
    return;
  }
  attack->size = 0;
  attack->squares[0] = 0;
  attack->steps[0] = 0;
}

// full_search and full_quiescence with the caller's knowledge of the check.
int search_child(board_t* board, int alpha, int beta, int depth, int height, move_t* pv,
                 int node_type, bool capture_extended, bool unchecked, int thread);
int quiescence(board_t* board, int alpha, int beta, int depth, int height, move_t* pv,
               bool unchecked, int thread);

// Draw by the fifty-move rule, except that a mate given on the hundredth
// ply still counts as a mate.
bool fifty_move_draw(board_t* board) {
  if (board->halfmove_clock < fifty_move_plies) return false;
  return board->halfmove_clock > fifty_move_plies || !board_is_mate(board);
}

// Mate-distance pruning: a node at this height can be mated no sooner than
// two plies on (here, if the side to move is mated already) and mate no
// sooner than the next ply. Narrows the window; true with *value set when the
// window closes.
bool mate_distance_prune(board_t* board, int height, int* alpha, int* beta, int* value) {
  int lower = height - (value_mate - 2);
  if (lower > *alpha) {
    if (board_is_mate(board)) lower = height - value_mate;
    if (lower > *alpha) {
      *alpha = lower;
      if (*alpha >= *beta) {
        *value = *alpha;
        return true;
      }
    }
  }
  int upper = (value_mate - 1) - height;
  if (upper < *beta) {
    *beta = upper;
    if (*alpha >= *beta) {
      *value = *beta;
      return true;
    }
  }
  return false;
}

// The capture of a piece that leaves at most a bare minor or rook ending:
// both sides together have three pieces (kings included), or one side three
// and the other two. Worth searching a ply deeper on the principal variation.
bool captures_into_simple_ending(move_t move, const board_t* board) {
  int victim = board->squares[move_to(move)];
  if (victim == empty || piece_is_pawn(victim) || move_is_en_passant(move)) return false;
  int white_pieces = board->piece_count[white];
  int black_pieces = board->piece_count[black];
  return white_pieces + black_pieces == simple_ending_total ||
         (white_pieces == simple_ending_larger && black_pieces == simple_ending_smaller) ||
         (white_pieces == simple_ending_smaller && black_pieces == simple_ending_larger);
}

// Accepts a table hit at a non-PV node when its bound and depth decide the
// node: a shallower entry may still cut with a mate score. The value read
// from a torn entry may be anything in 16 bits, so out-of-scale values are
// ignored.
bool trans_cut(const trans_hit& hit, int depth, int height, int alpha, int beta, int* value) {
  int flags = hit.flags;
  if (hit.depth < depth) {
    if (value_is_mate(hit.value) && hit.value > 0 && (flags & bound_lower) != 0) {
      flags = bound_lower;
    } else if (value_is_mate(hit.value) && hit.value < 0 && (flags & bound_upper) != 0) {
      flags = bound_upper;
    } else {
      return false;
    }
  }
  int v = value_from_table(hit.value, height);
  if (v < -value_mate || v > value_mate) return false;
  if (flags == bound_exact || ((flags & bound_lower) != 0 && v >= beta) ||
      ((flags & bound_upper) != 0 && v <= alpha)) {
    *value = v;
    return true;
  }
  return false;
}

void trans_store(const board_t* board, move_t move, int depth, int height, int value, int old_alpha,
                 int beta, int thread) {
  int flags = (value > old_alpha ? bound_lower : 0) | (value < beta ? bound_upper : 0);
  trans_write(&transposition_table, board->key, move, depth, flags, value_for_table(value, height),
              thread);
}

// Searches every move without a null move below the node; used only to
// verify a null-move fail-high, so it leaves the table, killers and history
// alone. In check it is never called, so no move at all means stalemate.
int full_no_null(board_t* board, int alpha, int beta, int depth, int height, move_t* pv,
                 move_t trans_move, move_t* best_move, int thread) {
  node_enter(height, thread);
  pv_clear(pv);
  *best_move = no_move;
  attack_info attack;
  attack_set(&attack, board);
  sort_state sort;
  sort_init(&sort, board, &attack, depth, height, trans_move, thread);

  int best_value = value_none;
  pv_line child_pv;
  while (move_t move = sort_next(&sort, thread)) {
    int new_depth = depth - 1;
    const bool gives_check = move_is_check(move, board);
    if (gives_check && see_at_least(move, board, extension_see_floor)) new_depth = depth;
    undo_record undo;
    move_do(board, move, &undo);
    int value = -search_child(board, -beta, -alpha, new_depth, height + 1, child_pv, node_all,
                              false, !gives_check, thread);
    move_undo(board, move, &undo);
    if (value > best_value) {
      best_value = value;
      pv_cat(pv, move, child_pv);
      if (value > alpha) {
        alpha = value;
        *best_move = move;
        if (value >= beta) return value;
      }
    }
  }
  return best_value == value_none ? value_draw : best_value;
}

// A lone king in a corner whose every step leads off the board, onto an own
// man or onto an attacked square. Asked only when the side to move is not in
// check and has nothing but its king, so true means stalemate.
bool simple_stalemate(const board_t* board, int side) {
  if (board->pawn_count[side] != 0) return false;
  int king = king_square(board, side);
  if (king != a1 && king != h1 && king != a8 && king != h8) return false;
  int opp = colour_opp(side);
  for (const int* step = king_steps; *step != 0; step++) {
    int to = king + *step;
    int piece = board->squares[to];
    if (piece == edge || (piece != empty && piece_is_colour(piece, side))) continue;
    if (!is_attacked(board, to, opp)) return false;
  }
  return true;
}

// Delta pruning exempts moves whose gain the margin cannot estimate: pawns
// reaching the seventh or eighth rank, captures of a queen and captures of a
// pawn about to promote.
bool delta_exempt(move_t move, const board_t* board) {
  int me = board->side_to_move;
  int to = move_to(move);
  int mover = board->squares[move_from(move)];
  int victim = board->squares[to];
  int rank = square_rank_for(to, me);
  if (piece_is_pawn(mover) && rank >= rank_7) return true;
  if (victim != empty && piece_is_queen(victim)) return true;
  if (victim != empty && piece_is_pawn(victim) && rank <= rank_2) return true;
  return false;
}

// The material a move can win at most. Promotions need no term of their
// own: a pawn reaching the last rank is exempt from delta pruning.
int delta_gain(move_t move, const board_t* board) {
  return move_is_en_passant(move) ? value_pawn : piece_value[board->squares[move_to(move)]];
}

}  // namespace

void search_full_init(list_t* list, board_t* board, int thread) {
  search_params_t& params = search_params[thread];

  const char* null_mode = option_get_string(option_null_move_pruning);
  params.use_null = !my_string_equal(null_mode, "Never");
  params.null_eval_test = !my_string_equal(null_mode, "Always");
  params.null_reduction = option_get_int(option_null_move_reduction);

  const char* verify_mode = option_get_string(option_verification_search);
  params.use_verification = !my_string_equal(verify_mode, "Never");
  params.verify_endgame_only = !my_string_equal(verify_mode, "Always");
  params.verification_reduction = option_get_int(option_verification_reduction);

  params.use_reductions = option_get_bool(option_history_pruning);
  params.history_threshold =
      (option_get_int(option_history_threshold) * history_ratio_max + 50) / 100;
  params.use_futility = option_get_bool(option_futility_pruning);
  params.futility_margin = option_get_int(option_futility_margin);
  params.use_delta = option_get_bool(option_delta_pruning);
  params.delta_margin = option_get_int(option_delta_margin);
  params.check_plies = option_get_int(option_quiescence_check_plies);
  thread_state[thread].check_threshold = qs_pv_check_plies_extra - params.check_plies;

  // Canonical order first (origin, destination, promotion piece), so that
  // equally valued moves keep a fixed order under the stable sort below.
  for (int i = 0; i < list->size; i++) {
    move_t move = list->moves[i];
    int promotion = move_is_promote(move) ? move_promote_code(move) : 0;
    list->values[i] = static_cast<int16_t>(-(move_squares(move) * 4 + promotion));
  }
  list_sort_desc(list);

  trans_hit hit;
  move_t trans_move = trans_probe(&transposition_table, board->key, &hit) ? hit.move : no_move;
  note_moves(list, board, 0, trans_move, thread);
  list_sort_desc(list);
}

int search_full_root(list_t* list, board_t* board, int depth, int search_type, int thread) {
  // The root counts as a node, but its countdown step never polls: the
  // first node below does, before anything has been searched.
  std::atomic<uint64_t>& node_count = thread_state[thread].node_count;
  node_count.store(node_count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  thread_control[thread].check_count--;

  const int line = thread_state[thread].multipv;
  root_state_t& root = root_state[thread];
  search_result_t& result = search_result[thread][line];

  // The first line of a pass scores every move afresh; a later MultiPV line
  // keeps the scores, which order the moves it has left.
  if (line == 0) {
    for (int i = 0; i < list->size; i++) list->values[i] = value_none;
  }
  int best = value_none;
  int alpha = root_alpha;

  attack_info attack;
  attack_set(&attack, board);
  const bool single_reply = attack.size > 0 && list->size == 1;

  pv_line child_pv;
  for (int i = 0; i < list->size; i++) {
    // A move that heads an earlier MultiPV line of this pass is not searched
    // for this one.
    move_t move = list->moves[i];
    bool taken_by_earlier_line = false;
    for (int k = 0; k < line; k++) {
      if (search_result[thread][k].move == move) taken_by_earlier_line = true;
    }
    if (taken_by_earlier_line) continue;

    root.depth = depth;
    root.current_move = move;
    root.current_move_index = i;
    root.move_count = list->size;
    search_update_root(thread);

    // Extensions, as at a PV node (Step 10); with no capture above the root,
    // a capture that does not lose material always extends.
    int new_depth = depth - 1;
    bool child_capture_extended = false;
    if (captures_into_simple_ending(move, board) || single_reply || move_is_check(move, board) ||
        pawn_move_is_passed(move, board)) {
      new_depth = depth;
    } else if (move_is_tactical(move, board) && see_at_least(move, board, extension_see_floor)) {
      new_depth = depth;
      child_capture_extended = true;
    }

    // The first iteration searches every move with the full window, later
    // ones the first move only; the others get a null window first, and one
    // that beats alpha is a new best move (the time control hears of it)
    // searched again with the full window.
    undo_record undo;
    move_do(board, move, &undo);
    int value;
    if (search_type == search_type_first || best == value_none) {
      value = -full_search(board, -root_beta, -alpha, new_depth, 1, child_pv, node_pv,
                           child_capture_extended, thread);
    } else {
      value = -full_search(board, -alpha - 1, -alpha, new_depth, 1, child_pv, node_cut,
                           child_capture_extended, thread);
      if (value > alpha) {
        root.best_changed = true;
        root.easy_move = false;
        root.limit_reached = false;
        search_update_root(thread);
        value = -full_search(board, -root_beta, -alpha, new_depth, 1, child_pv, node_pv,
                             child_capture_extended, thread);
      }
    }
    move_undo(board, move, &undo);

    // The move's place in the next pass's order: its score when it beat
    // alpha, last otherwise (a fail-low says only that it is worse).
    list->values[i] =
        static_cast<int16_t>(value > alpha ? std::min(value, value_mate) : -value_mate);

    if (value > best) {
      if (best == value_none || value > alpha) {
        result.move = move;
        result.value = value;
        result.bound = value <= alpha        ? bound_upper
                       : value >= value_mate ? bound_lower
                                             : bound_exact;
        result.depth = depth;
        pv_cat(result.pv, move, child_pv);
        search_update_best(thread);
      }
      best = value;
      if (value > alpha && search_type == search_type_normal) alpha = value;
    }
  }

  // Best first for the next pass; the line goes into the table, so that the
  // next iteration follows it first.
  list_sort_desc(list);
  if (best > -value_mate && best < value_mate) pv_fill(result.pv, board, thread);
  return best;
}

namespace {

// What the null-move step tells the node.
enum class null_answer {
  not_tried,  // not tried here, failed low, or refuted by the verification: search the moves
  cut,        // failed high and trusted as it is: the node fails high with *value
  verified,   // failed high and confirmed by a search without null moves: *value, *best_move
};

// The null move and its verification. The opponent moves twice: if a
// search reduced by "NullMove Reduction" still fails high, the node is very
// likely a cut node. Under "Fail High" the null move is tried only where the
// static evaluation already reaches beta (asked only when the reduced search
// is deep enough to be worth that evaluation). A fail-high deeper than
// "Verification Reduction" is trusted only once a search of the node's own
// moves without null moves, that much shallower, fails high too ("Endgame":
// only with few pieces, where zugzwang makes passing the best move); that
// search's line is left in line.
null_answer null_move_search(board_t* board, int alpha, int beta, int depth, int height,
                             int node_type, move_t trans_move, move_t* line, int* value,
                             move_t* best_move, int thread) {
  const search_params_t& params = search_params[thread];
  const int reduction = params.null_reduction;
  if (params.null_eval_test && depth - reduction > null_eval_test_depth &&
      eval(board, alpha, beta, thread) < beta) {
    return null_answer::not_tried;
  }
  null_undo_record null_undo;
  null_move_do(board, &null_undo);
  if (depth - reduction - 1 > 0) trans_prefetch(&transposition_table, board->key);
  // The side that passed was not in check, so the side that moves twice
  // cannot be.
  int null_value = -search_child(board, -beta, 1 - beta, depth - reduction - 1, height + 1, line,
                                 -node_type, false, true, thread);
  null_move_undo(board, &null_undo);
  if (null_value < beta) return null_answer::not_tried;

  const bool verify = params.use_verification && depth > params.verification_reduction &&
                      !(params.verify_endgame_only &&
                        board->piece_count[board->side_to_move] > verify_endgame_pieces);
  if (!verify) {
    // A mate found behind a null move is no proof of a mate here.
    *value = std::min(null_value, value_mate_bound);
    return null_answer::cut;
  }
  int verified_value = full_no_null(board, alpha, beta, depth - params.verification_reduction,
                                    height, line, trans_move, best_move, thread);
  if (verified_value < beta) return null_answer::not_tried;
  *value = verified_value;
  return null_answer::verified;
}

// A node's line after a new best move. Lines are read only at the root
// (the reported line, its ponder move, pv_fill), which takes a child's line
// only when the child came back inside its window. Such a child got that
// value from a search of its best move with an open window (at a PV node a
// null-window result above alpha is searched again with the full window),
// and so on down: a line that reaches the root runs through open-window
// nodes only, and a node searched with a null window can never return a
// value inside it. So the non-PV nodes of the full-width search and the
// null-window quiescence nodes below them keep their move alone and copy
// no child line (whole is false).
// Oracle: pv_cat at every node, whose root lines end on the position whose
// evaluation is the root's score
// (SearchFull.RootLineEndsOnThePositionThatGivesItsScore).
inline void node_line(move_t* pv, move_t move, const move_t* child_pv, bool whole) {
  if (whole) {
    pv_cat(pv, move, child_pv);
    return;
  }
  pv[0] = move;
  pv[1] = no_move;
}

// The end of a searched node: the history update for a quiet best move
// and the table store. Returns best_value. Inlined into both of its
// callers: as a call with ten arguments at every node it cost a tenth of a
// percent of the bench's instructions.
[[gnu::always_inline]] inline int node_end(const board_t* board, move_t best_move, int best_value,
                                           const move_t* played, int played_count, int depth,
                                           int height, int old_alpha, int beta, int thread) {
  if (best_move != no_move && move_is_quiet(best_move, board)) {
    history_reward(best_move, board, depth, height, thread);
    if (best_value >= beta) {
      for (int i = 0; i < played_count - 1; i++) history_bad(played[i], board, thread);
      history_hit(best_move, board, thread);
    }
  }
  trans_store(board, best_move, depth, height, best_value, old_alpha, beta, thread);
  return best_value;
}

// full_search at a depth above zero. Kept out of line, so that the many
// calls at depth zero, which only hand over to the quiescence search, do not
// pay for this frame (a few kilobytes, every callee-saved register).
[[gnu::noinline]] int full_search_node(board_t* board, int alpha, int beta, int depth, int height,
                                       move_t* pv, int node_type, bool capture_extended,
                                       bool unchecked, int thread) {
  const search_params_t& params = search_params[thread];

  node_enter(height, thread);
  pv_clear(pv);

  // Step 1. Draws by the fifty-move rule and by repetition end the node
  // first: nothing below can change them.
  if (fifty_move_draw(board) || board_repeats(board)) return value_draw;

  // Step 2. Known endings: a bitbase answer when the tables are loaded and
  // this node is worth a probe, then the draw recognisers for few men.
  int bitbase_value;
  if (probe_bitbases(board, height, thread_state[thread].depth, &bitbase_value)) {
    search_count_tbhit(thread);
    return bitbase_value;
  }
  if (board->total_pieces <= recog_men_max && recog_draw(board, thread)) return value_draw;

  // Step 3. Mate-distance pruning: no line from here can beat a shorter
  // mate already found above.
  int pruned_value;
  if (mate_distance_prune(board, height, &alpha, &beta, &pruned_value)) return pruned_value;

  // Step 4. The transposition table: its move is searched first, and at a
  // non-PV node an entry deep enough, with a bound that decides the window,
  // is the node's value. A PV node always searches, to keep its line whole.
  move_t trans_move = no_move;
  trans_hit hit;
  if (trans_probe(&transposition_table, board->key, &hit)) {
    trans_move = hit.move;
    int cut_value;
    if (node_type != node_pv && trans_cut(hit, depth, height, alpha, beta, &cut_value)) {
      return cut_value;
    }
  }

  // On a table too large for the caches, a child's cluster starts loading
  // long before the child probes it, since the load after move_do alone
  // would come too late: the table move's child's now, with the null move
  // and the rest of the node's set-up to arrive in, and each later
  // candidate's child's before the move ahead of it is searched. A child of
  // a node at depth 1 probes only when extended. A table move from another
  // position (a key clash) may start on an empty square: no key for it.
  const bool prefetch_ahead = depth > 1 && trans_is_far(&transposition_table);
  if (prefetch_ahead && trans_move != no_move && board->squares[move_from(trans_move)] != empty) {
    trans_prefetch(&transposition_table, move_key_after(board, trans_move));
  }

  // Step 5. A line this long ends with the static evaluation.
  if (height >= height_limit) return eval(board, alpha, beta, thread);

  const int old_alpha = alpha;
  const int me = board->side_to_move;
  attack_info attack;
  node_attack_set(&attack, board, unchecked);
  const bool in_check = attack.size > 0;

  int best_value = value_none;
  move_t best_move = no_move;
  move_t played[list_capacity];  // the moves searched, in order, for the history update
  int played_count = 0;
  pv_line child_pv;

  // Step 6. Null move with its verification (null_move_search). Not at PV
  // nodes, not in check, not with a mate score for beta and not with king
  // and pawns only, where passing may be the best move (zugzwang).
  const bool null_allowed = params.use_null && depth >= null_depth_min;
  if (null_allowed && node_type != node_pv && !in_check && !value_is_mate(beta) &&
      board->piece_count[me] > 1) {
    int null_value;
    move_t verified_move = no_move;
    switch (null_move_search(board, alpha, beta, depth, height, node_type, trans_move, child_pv,
                             &null_value, &verified_move, thread)) {
      case null_answer::cut:
        trans_store(board, no_move, depth, height, null_value, old_alpha, beta, thread);
        return null_value;
      case null_answer::verified:
        if (verified_move != no_move) played[played_count++] = verified_move;
        pv_copy(pv, child_pv);
        return node_end(board, verified_move, null_value, played, played_count, depth, height,
                        old_alpha, beta, thread);
      case null_answer::not_tried: break;
    }
  }

  // Step 7. Razoring, only where the null move is off or the node too
  // shallow for it: far below beta at a shallow node, trust the quiescence
  // search when it agrees.
  if (!null_allowed && node_type != node_pv && depth <= razor_depth_max &&
      eval(board, alpha, beta, thread) < beta - razor_margin) {
    int value = quiescence(board, alpha, beta, 0, height, pv, !in_check, thread);
    if (value < beta) return value;
  }

  // Step 8. Internal iterative deepening: a PV node without a table move
  // finds one with a shallower search first (again with a window open
  // below when that search fails low, so that it returns a move).
  if (node_type == node_pv && depth >= iid_depth_min && trans_move == no_move) {
    int iid_depth = std::min(depth / 2, depth - iid_reduction_min);
    pv_line iid_pv;
    int value = search_child(board, alpha, beta, iid_depth, height, iid_pv, node_type, false,
                             !in_check, thread);
    if (value <= alpha) {
      value = search_child(board, -value_mate, beta, iid_depth, height, iid_pv, node_type, false,
                           !in_check, thread);
    }
    trans_move = iid_pv[0];
  }

  // Step 9. The move loop. The moves come in stages (sort.h): table move,
  // good captures, killers, quiet moves by history, bad captures; or the
  // evasions in check. What the pruning steps need of the node is taken
  // once here: the history bound (a division) only where a move can be
  // prunable, the static evaluation for futility only when first asked.
  sort_state sort;
  sort_init(&sort, board, &attack, depth, height, trans_move, thread);
  const bool single_reply = in_check && sort.list.size == 1;
  bool futility_known = false;
  int futility_value = 0;
  bool tactical_streak = true;
  const bool may_prune = !in_check && depth <= prune_depth_max && node_type != node_pv;
  const int history_bound =
      may_prune ? history_prune_scale * params.history_threshold / (depth + depth % 2) : 0;

  // The quiet moves come untested for legality (sort_next_candidate): a
  // move pruned below without effect never needs the test, and every path
  // that acts on a move passes it first.
  while (move_t move = sort_next_candidate(&sort, thread)) {
    const bool gives_check = sort_gives_check(&sort, move);
    const bool passed = pawn_move_is_passed(move, board);
    bool known_legal = false;  // tested once, when first needed
    auto legal = [&] {
      return known_legal || (known_legal = sort_candidate_is_legal(&sort, move));
    };

    // Step 10. Extensions, one ply: on the principal variation a capture
    // into a simple ending, a passed pawn's move and a capture that does not
    // lose material (not twice in a row); everywhere the only reply to a
    // check, and a check that does not lose material (any check on the
    // principal variation).
    int new_depth = depth - 1;
    bool child_capture_extended = false;
    // The cases differ in why they extend, not in how: kept apart.
    // NOLINTNEXTLINE(bugprone-branch-clone)
    if ((node_type == node_pv && captures_into_simple_ending(move, board)) || single_reply) {
      new_depth = depth;
    } else if (gives_check) {
      if (node_type == node_pv || see_at_least(move, board, extension_see_floor)) new_depth = depth;
    } else if (node_type == node_pv && passed) {
      new_depth = depth;
    } else if (node_type == node_pv && !capture_extended && move_is_tactical(move, board) &&
               see_at_least(move, board, extension_see_floor)) {
      new_depth = depth;
      child_capture_extended = true;
    }

    // A move that is neither extended, a check nor a passed pawn's may be
    // pruned at a shallow non-PV node out of check.
    const bool prunable = may_prune && new_depth < depth && !passed && !gives_check;

    // Step 11. History pruning: once more moves than the depth were
    // searched, a late quiet move that rarely cuts here is skipped.
    if (prunable && played_count > depth && sort_hist_value_below(&sort, history_bound, thread)) {
      continue;
    }

    // Step 12. Futility pruning: a quiet move cannot lift a static score
    // this far below alpha within the remaining depth; the estimate still
    // counts as the node's best value, so a fail-low stays a bound.
    if (prunable && params.use_futility && move_is_quiet(move, board)) {
      if (!futility_known) {
        if (!legal()) continue;
        int margin = params.futility_margin *
                     (depth <= futility_ramp_depth ? depth : futility_ramp_end - depth);
        futility_value = eval(board, alpha, beta, thread) + margin;
        futility_known = true;
      }
      if (futility_value <= alpha && futility_value > best_value) {
        if (!legal()) continue;
        best_value = futility_value;
        pv_clear(pv);
      }
      if (futility_value <= alpha) {
        // Now every quiet move that neither checks nor makes a passed pawn
        // is pruned here without effect, for the rest of the node (alpha
        // and the best value only rise): the sort may drop them.
        sort_forcing_quiets_only(&sort);
        continue;
      }
    }
    if (!legal()) continue;

    // Step 13. Late-move reduction by one ply, out of check, for a move that
    // is not extended and not a passed pawn's, once the node has searched
    // a few moves (more at a PV node) and left its leading run of tactical
    // moves.
    bool reduced = false;
    if (params.use_reductions && !in_check && new_depth < depth && played_count >= lmr_moves_min &&
        depth >= lmr_depth_min && !passed) {
      if (tactical_streak) tactical_streak = move_is_tactical(move, board);
      if (!tactical_streak && (node_type != node_pv || played_count >= lmr_pv_moves_min)) {
        new_depth -= lmr_reduction;
        reduced = true;
      }
    }

    // Step 14. Search the move. At a PV node the first move gets the full
    // window and the others a null window first, searched again with the
    // full window when they beat alpha; elsewhere the window is the node's.
    // A reduced move that fails high is searched again at its full depth.
    if (prefetch_ahead) {
      const move_t next = sort_peek(&sort);
      if (next != no_move) trans_prefetch(&transposition_table, move_key_after(board, next));
    }
    undo_record undo;
    move_do(board, move, &undo);
    if (new_depth > 0) trans_prefetch(&transposition_table, board->key);
    int value;
    if (node_type != node_pv) {
      value = -search_child(board, -beta, -alpha, new_depth, height + 1, child_pv, -node_type,
                            child_capture_extended, !gives_check, thread);
    } else if (best_value == value_none) {
      value = -search_child(board, -beta, -alpha, new_depth, height + 1, child_pv, node_pv,
                            child_capture_extended, !gives_check, thread);
    } else {
      value = -search_child(board, -alpha - 1, -alpha, new_depth, height + 1, child_pv, node_cut,
                            child_capture_extended, !gives_check, thread);
      if (value > alpha) {
        value = -search_child(board, -beta, -alpha, new_depth, height + 1, child_pv, node_pv,
                              child_capture_extended, !gives_check, thread);
      }
    }
    if (reduced && value >= beta) {
      int child_type = node_type == node_pv ? node_pv : -node_type;
      value = -search_child(board, -beta, -alpha, new_depth + lmr_reduction, height + 1, child_pv,
                            child_type, child_capture_extended, !gives_check, thread);
    }
    move_undo(board, move, &undo);

    // Step 15. The best move so far: its line, a raised alpha, and the
    // cut-off at beta.
    played[played_count++] = move;
    if (value > best_value) {
      best_value = value;
      node_line(pv, move, child_pv, node_type == node_pv);
      if (value > alpha) {
        alpha = value;
        best_move = move;
        if (value >= beta) break;
      }
    }
    // A cut node whose first move failed low is most likely an all node.
    if (node_type == node_cut) node_type = node_all;
  }

  // Step 16. No move searched: mate or stalemate. (History pruning skips
  // moves only after others were searched, and futility pruning leaves its
  // estimate as the best value.)
  if (best_value == value_none) return in_check ? height - value_mate : value_draw;

  // Step 17. History (node_end): a quiet best move is rewarded at this
  // height; when it cut, the quiet moves searched before it count as misses
  // and it as a hit, which steers both the move order and history pruning.
  // Step 18. The table keeps the node's value, its bound against the
  // window and its best move, for the move order of the next visit.
  return node_end(board, best_move, best_value, played, played_count, depth, height, old_alpha,
                  beta, thread);
}

int search_child(board_t* board, int alpha, int beta, int depth, int height, move_t* pv,
                 int node_type, bool capture_extended, bool unchecked, int thread) {
  if (depth <= 0) {
    int plies =
        search_params[thread].check_plies + (node_type == node_pv ? qs_pv_check_plies_extra : 0);
    thread_state[thread].check_threshold = qs_pv_check_plies_extra - plies;
    return quiescence(board, alpha, beta, 0, height, pv, unchecked, thread);
  }
  return full_search_node(board, alpha, beta, depth, height, pv, node_type, capture_extended,
                          unchecked, thread);
}

int quiescence(board_t* board, int alpha, int beta, int depth, int height, move_t* pv,
               bool unchecked, int thread) {
  const search_params_t& params = search_params[thread];

  node_enter(height, thread);
  pv_clear(pv);
  // Taken before mate-distance pruning narrows the window (node_line).
  const bool null_window = beta == alpha + 1;

  // Step 19. Once the thread's quiescence nodes have used up their share
  // of its search (quiescence_share), the static evaluation answers, as at
  // the height limit, so that no position's captures outgrow the
  // full-width tree by more than that share.
  if (quiescence_share_spent(thread)) return eval(board, alpha, beta, thread);

  // Step 20. Draws and mate distance, as in the full-width node (Steps 1
  // to 3); the bitbases are not probed this close to the leaves.
  if (fifty_move_draw(board) || board_repeats(board)) return value_draw;
  if (board->total_pieces <= recog_men_max && recog_draw(board, thread)) return value_draw;

  int pruned_value;
  if (mate_distance_prune(board, height, &alpha, &beta, &pruned_value)) return pruned_value;

  // Step 21. A check is answered with every evasion, and does not use up a
  // ply of the quiet checks' budget (depth counts those plies down).
  attack_info attack;
  node_attack_set(&attack, board, unchecked);
  const bool in_check = attack.size > 0;
  if (in_check) depth++;

  if (height >= height_limit) return eval(board, alpha, beta, thread);

  const int old_alpha = alpha;
  const int me = board->side_to_move;
  int best = value_none;
  int delta_base = 0;
  // Step 22. Stand pat: out of check the side to move may decline every
  // capture, so the static evaluation is a lower bound on the node's value
  // and may cut at once. A lone king stalemated in a corner is a draw.
  if (!in_check) {
    if (board->piece_count[me] == 1 && simple_stalemate(board, me)) return value_draw;
    int value = eval(board, alpha, beta, thread);
    if (value > alpha) {
      alpha = value;
      if (value >= beta) return value;
    }
    best = value;
    delta_base = value + params.delta_margin;
  }

  // Delta pruning only at null-window nodes, where a fail low is all that is
  // asked for.
  const bool use_delta = params.use_delta && !in_check && beta == old_alpha + 1;

  // Step 23. The move loop: the evasions in check; otherwise the captures
  // and promotions, and the quiet checks while the check plies last.
  qs_sort_state sort;
  sort_init_qs(&sort, board, &attack, depth >= thread_state[thread].check_threshold);
  pv_line child_pv;
  while (move_t move = sort_next_qs_candidate(&sort)) {
    // Step 24. Delta pruning: a move that cannot lift the score to alpha
    // even with the margin is not searched; its estimate still counts for
    // the result. A checking move is never futile, so the quiet checks skip
    // the test.
    int estimate = 0;
    bool futile = false;
    if (use_delta && !sort_qs_checks_batch(&sort) && !delta_exempt(move, board)) {
      estimate = delta_base + delta_gain(move, board);
      futile = estimate <= alpha && !move_is_check(move, board);
    }
    // A futile move that cannot raise the best score changes nothing,
    // whether its stage's test (often an exchange evaluation) passes or not.
    if (futile && estimate <= best) continue;
    // Step 25. The stage's own test: the move must be legal (the stages
    // hand out pseudo-legal moves); a capture that loses material or an
    // under-promotion is dropped, and a quiet check that loses material.
    if (!sort_qs_accepts(&sort, move)) continue;
    if (futile) {
      best = estimate;
      pv_clear(pv);
      continue;
    }

    // Step 26. Search the move, and keep the best one; beta cuts.
    undo_record undo;
    move_do(board, move, &undo);
    int value = -quiescence(board, -beta, -alpha, depth - 1, height + 1, child_pv, false, thread);
    move_undo(board, move, &undo);

    if (value > best) {
      node_line(pv, move, child_pv, !null_window);
      if (value > alpha) {
        alpha = value;
        if (value >= beta) return value;
      }
      best = value;
    }
  }

  // Step 27. In check without a searched evasion: mated (every evasion is
  // generated, none is pruned). Nothing is stored in the table here.
  return best == value_none ? height - value_mate : best;
}

}  // namespace

int full_search(board_t* board, int alpha, int beta, int depth, int height, move_t* pv,
                int node_type, bool capture_extended, int thread) {
  return search_child(board, alpha, beta, depth, height, pv, node_type, capture_extended, false,
                      thread);
}

int full_quiescence(board_t* board, int alpha, int beta, int depth, int height, move_t* pv,
                    int thread) {
  return quiescence(board, alpha, beta, depth, height, pv, false, thread);
}

void pv_fill(const move_t* line, board_t* board, int thread) {
  move_t move = line[0];
  if (move == no_move || move == null_move) return;
  undo_record undo;
  move_do(board, move, &undo);
  pv_fill(line + 1, board, thread);
  move_undo(board, move, &undo);
  trans_write(&transposition_table, board->key, move, trans_depth_move_only, 0, -value_mate,
              thread);
}
