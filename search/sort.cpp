#include "search/sort.h"

#include <cstring>
#include <new>

#include "board/move_check.h"
#include "board/move_evasion.h"
#include "board/move_gen.h"
#include "board/move_legal.h"
#include "board/see.h"
#include "eval/pawn.h"
#include "eval/value.h"

// The stage sequences, each ended by stage_end and known by its start index.
// Only ever read, so every thread may walk it without further care.
const sort_stage stage_sequence[256] = {
    // clang-format off
    // 0: evasions
    stage_evasions, stage_end,
    // 2: position not in check
    stage_trans, stage_good_captures, stage_killers, stage_quiet, stage_bad_captures, stage_end,
    // 8: quiescence in check
    stage_qs_evasions, stage_end,
    // 10: quiescence with checks
    stage_qs_captures, stage_qs_checks, stage_end,
    // 13: quiescence captures only
    stage_qs_captures, stage_end,
    // clang-format on
};

move_t (*killer_table)[height_max][2] = nullptr;
uint16_t (*history_table)[history_size] = nullptr;
uint16_t (*hist_hit_table)[history_size] = nullptr;
uint16_t (*hist_tot_table)[history_size] = nullptr;
static int sort_slots = 0;

namespace {

// Slot boundaries fall on cache-line boundaries, so threads updating their
// own slots do not share lines.
constexpr std::align_val_t slot_alignment{64};
static_assert(sizeof killer_table[0] % 64 == 0 && sizeof history_table[0] % 64 == 0);

// `table` (of `old_count` slots of slot_t) replaced by `count` slots on a
// cache-line boundary, the old slots copied first.
template <typename slot_t>
void grow_slots(slot_t*& table, int old_count, int count) {
  auto* grown = static_cast<slot_t*>(::operator new[](sizeof(slot_t) * count, slot_alignment));
  if (old_count > 0) memcpy(grown, table, sizeof(slot_t) * old_count);
  if (table != nullptr) ::operator delete[](table, slot_alignment);
  table = grown;
}

}  // namespace

void sort_reserve(int slots) {
  if (slots <= sort_slots) return;
  grow_slots(killer_table, sort_slots, slots);
  grow_slots(history_table, sort_slots, slots);
  grow_slots(hist_hit_table, sort_slots, slots);
  grow_slots(hist_tot_table, sort_slots, slots);
  for (int t = sort_slots; t < slots; t++) sort_reset(t);
  sort_slots = slots;
}

namespace {

// Ordering values of a node's moves, by batch.
constexpr int value_trans_move = 32766;
constexpr int value_killer_1 = 4;
constexpr int value_killer_2 = 2;
constexpr int value_quiet_base = -24000;  // quiet moves: history - 24000
constexpr int good_capture_bonus = 4000;
constexpr int bad_capture_malus = -28000;
// History counters start here, so that a hit ratio never divides by zero.
constexpr uint16_t history_count_start = 1;

// A history score or counter halved when the table fills, rounded up so that
// a counter never falls back to zero.
int halved(int count) { return (count + 1) / 2; }

bool move_is_underpromotion(move_t move) {
  return move_is_promote(move) && move_promote_code(move) != promote_code_queen;
}

bool castle_is_available(move_t move, const board_t* board) {
  list_t castles;
  list_clear(&castles);
  add_castle_moves(&castles, board);
  return list_contain(&castles, move);
}

// Filter of the killer stage: a killer comes from another position at the
// same height, so it is played only if it is still a quiet move here.
bool killer_is_playable(move_t move, board_t* board) {
  if (move_is_castle(move)) return castle_is_available(move, board);
  if (move_is_special(move)) return false;
  if (board->squares[move_to(move)] != empty) return false;
  return move_is_playable(move, board);
}

// ---- Code-shaping helpers -------------------------------------------------
// The functions of this block exist for the generated code alone: each is a
// piece of a function split off to keep a rare path out of its hot one
// (noinline), or a form of one written into its hot callers (always_inline).
// The function each serves says what it means; none changes a result.

// capture_is_good for a promotion or an en-passant capture, out of line:
// they are rare.
[[gnu::noinline]] bool special_capture_is_good(move_t move, const board_t* board) {
  if (move_is_en_passant(move)) return true;
  if (move_is_underpromotion(move)) return false;
  if (board->squares[move_to(move)] == empty)
    return see_at_least(move, board, 0);  // queen promotion
  return true;
}

// capture_is_good, inlined into the stages that test every capture: a man
// taking one worth at least as much needs no exchange evaluation.
[[gnu::always_inline]] inline bool capture_is_good_here(move_t move, const board_t* board) {
  if (move_is_special(move)) [[unlikely]]
    return special_capture_is_good(move, board);
  int victim = board->squares[move_to(move)];
  if (victim != empty && piece_value[victim] >= piece_value[board->squares[move_from(move)]])
    return true;
  return see_at_least(move, board, 0);
}
// The test of pawn_move_is_passed for a pawn, out of line: most moves are
// not pawn moves, and the test of the mover is all they need.
[[gnu::noinline]] bool pawn_is_passed_after(move_t move, int piece, const board_t* board) {
  int me = piece_colour(piece);
  int opp = colour_opp(me);
  int to = move_to(move);
  int file = square_file(to);
  int ahead = rank_bits_above[square_rank_for(to, me)];
  if ((ahead & board->pawn_ranks[me][file]) != 0) return false;
  for (int f = file - 1; f <= file + 1; f++) {
    if ((ahead & rank_bits_reverse[board->pawn_ranks[opp][f]]) != 0) return false;
  }
  return true;
}
// ---- End of the code-shaping helpers --------------------------------------

// A quiet move that a pruning node still searches: a check or a passed
// pawn's move.
bool quiet_is_forcing(const sort_state* sort, move_t move) {
  return sort_gives_check(sort, move) || pawn_move_is_passed(move, sort->board);
}

// Drops from the quiet batch, from index `from` on, every move that is not
// forcing, keeping the order of the others.
void keep_forcing_quiets(sort_state* sort, int from) {
  list_t* list = &sort->list;
  int kept = from;
  for (int i = from; i < list->size; i++) {
    if (quiet_is_forcing(sort, list->moves[i])) list->moves[kept++] = list->moves[i];
  }
  list->size = kept;
}

void history_halve(uint16_t* table) {
  for (int i = 0; i < history_size; i++) table[i] = static_cast<uint16_t>(halved(table[i]));
}

// Builds the next batch of the position sequence; false at its end.
bool next_batch(sort_state* sort, int thread) {
  sort_stage stage = stage_sequence[sort->stage_index];
  if (stage == stage_end) return false;  // stay on the end mark
  sort->stage_index++;
  list_t* list = &sort->list;
  list_clear(list);
  sort->pos = 0;
  // Only the quiet batch's moves set it, as they are handed out.
  sort->last_quiet = no_move;

  switch (stage) {
    case stage_trans:
      if (sort->trans_move != no_move) list_add(list, sort->trans_move);
      sort->filter = filter_trans;
      return true;
    case stage_good_captures:
      gen_tactical_scored(list, sort->board);
      list_sort_desc(list);
      list_clear(&sort->bad_list);
      sort->filter = filter_good_captures;
      return true;
    case stage_killers:
      if (sort->killer_1 != no_move) list_add(list, sort->killer_1);
      if (sort->killer_2 != no_move) list_add(list, sort->killer_2);
      sort->filter = filter_killers;
      return true;
    case stage_quiet: {
      // Ordered by history score: the scores (below history_max, so 16 bits)
      // go straight above the moves into sort keys, the batch's ordering
      // values are not needed afterwards. Moves without a score, the lowest
      // there is, end the batch in generation order as a stable sort leaves
      // them, so only the scored ones are sorted; they are often a minority,
      // and the unscored ones among them would make most of the shifts.
      // The split has no branch on the score: each move is written to the
      // next free place of both arrays (as a key and as a move), then
      // exactly one of the two counters moves on, so the copy that stays is
      // the one in its own array and the other is overwritten by the next
      // move. Test oracle: std::stable_sort by history score in
      // tests/search/sort_test.cpp (SortTest.QuietMovesAreStablySortedByHistory).
      gen_quiet(list, sort->board);
      check_squares_set(&sort->checks, sort->board);
      sort->filter = filter_quiet;  // sort_gives_check reads it
      if (sort->forcing_quiets_only) keep_forcing_quiets(sort, 0);
      uint32_t keys[list_capacity + 1];
      move_t unscored[list_capacity];
      int scored = 0, unscored_count = 0;
      for (int i = 0; i < list->size; i++) {
        move_t move = list->moves[i];
        uint32_t score = history_table[thread][history_index(move, sort->board)];
        keys[scored] = (score << 16) | move;
        unscored[unscored_count] = move;
        scored += score != 0;
        unscored_count += score == 0;
      }
      list_sort_keys(keys, scored);
      for (int i = 0; i < scored; i++) list->moves[i] = static_cast<move_t>(keys[i]);
      for (int i = 0; i < unscored_count; i++) list->moves[scored + i] = unscored[i];
      return true;
    }
    case stage_bad_captures:
      list_copy(list, &sort->bad_list);
      sort->filter = filter_bad_captures;
      return true;
    // Not stages of the full-width sequences: evasions are made whole by
    // sort_init, the others belong to the quiescence search.
    case stage_none:
    case stage_evasions:
    case stage_qs_evasions:
    case stage_qs_captures:
    case stage_qs_checks:
    case stage_end: return false;
  }
  return false;
}

// The quiescence search's quiet checks. Out of line: only the nodes that
// still have check plies make this batch, and inlined into the quiescence
// search its move lists would widen every quiescence frame.
[[gnu::noinline]] void make_qs_checks_batch(list_t* list, board_t* board) {
  add_quiet_checks(list, board);
  list_t castles;
  list_clear(&castles);
  add_castle_moves(&castles, board);
  for (int i = 0; i < castles.size; i++) {
    if (move_is_check(castles.moves[i], board)) list_add(list, castles.moves[i]);
  }
}

// The quiescence search's evasions, tactical ones first by MVV/LVA. Out of
// line: few quiescence nodes are in check.
[[gnu::noinline]] void make_qs_evasions_batch(list_t* list, board_t* board,
                                              const attack_info* attack) {
  gen_evasions(list, board, attack);
  for (int i = 0; i < list->size; i++) {
    move_t move = list->moves[i];
    list->values[i] = static_cast<int16_t>(move_is_tactical(move, board) ? mvv_lva(move, board)
                                                                         : value_quiet_base);
  }
  list_sort_desc(list);
}

bool next_batch_qs(qs_sort_state* sort) {
  sort_stage stage = stage_sequence[sort->stage_index];
  if (stage == stage_end) return false;
  sort->stage_index++;
  list_t* list = &sort->list;
  list_clear(list);
  sort->pos = 0;

  switch (stage) {
    case stage_qs_evasions:
      sort->filter = filter_qs_evasions;
      make_qs_evasions_batch(list, sort->board, sort->attack);
      return true;
    case stage_qs_captures:
      sort->filter = filter_qs_captures;
      gen_tactical_scored(list, sort->board);
      list_sort_desc(list);
      return true;
    case stage_qs_checks:
      sort->filter = filter_qs_checks;
      make_qs_checks_batch(list, sort->board);
      return true;
    // The full-width search's stages never appear in a quiescence sequence.
    case stage_none:
    case stage_evasions:
    case stage_trans:
    case stage_good_captures:
    case stage_bad_captures:
    case stage_killers:
    case stage_quiet:
    case stage_end: return false;
  }
  return false;
}

}  // namespace

void sort_reset(int thread) {
  for (int height = 0; height < height_max; height++) {
    killer_table[thread][height][0] = no_move;
    killer_table[thread][height][1] = no_move;
  }
  for (int i = 0; i < history_size; i++) {
    history_table[thread][i] = 0;
    hist_hit_table[thread][i] = history_count_start;
    hist_tot_table[thread][i] = history_count_start;
  }
}

void sort_init(sort_state* sort, board_t* board, const attack_info* attack, int depth, int height,
               move_t trans_move, int thread) {
  sort->depth = depth;
  sort->height = height;
  sort->trans_move = trans_move;
  sort->killer_1 = killer_table[thread][height][0];
  sort->killer_2 = killer_table[thread][height][1];
  sort->board = board;
  sort->attack = attack;
  sort->last_quiet = no_move;
  sort->forcing_quiets_only = false;
  sort->pos = 0;
  list_clear(&sort->bad_list);

  if (attack->size == 0) {
    // The sequence's first batch, the table move, is made here at once
    // rather than by next_batch on the first call.
    list_clear(&sort->list);
    if (trans_move != no_move) list_add(&sort->list, trans_move);
    sort->filter = filter_trans;
    sort->stage_index = sequence_position + 1;
  } else {
    // In check every legal evasion is generated at once and ordered whole.
    gen_legal_evasions(&sort->list, board, attack);
    note_moves(&sort->list, board, height, trans_move, thread);
    list_sort_desc(&sort->list);
    sort->filter = filter_evasions;
    sort->stage_index = sequence_evasion + 1;
  }
}

move_t sort_next_candidate(sort_state* sort, int thread) {
  board_t* board = sort->board;
  do {
    while (sort->pos < sort->list.size) {
      move_t move = sort->list.moves[sort->pos++];
      switch (sort->filter) {
        case filter_evasions: return move;
        case filter_trans:
          if (move_is_playable(move, board) && pseudo_is_legal(move, board)) return move;
          break;
        case filter_good_captures:
          if (move == sort->trans_move) break;
          if (!capture_is_good_here(move, board)) {
            list_add(&sort->bad_list, move);
            break;
          }
          if (pseudo_is_legal(move, board)) return move;
          break;
        case filter_bad_captures:
          if (pseudo_is_legal(move, board)) return move;
          break;
        case filter_killers:
          if (move == sort->trans_move) break;
          if (killer_is_playable(move, board) && pseudo_is_legal(move, board)) return move;
          break;
        case filter_quiet:
          // The legality test waits for sort_candidate_is_legal.
          if (move == sort->trans_move || move == sort->killer_1 || move == sort->killer_2) break;
          sort->last_quiet = move;
          return move;
        case filter_none:
        case filter_qs_evasions:
        case filter_qs_captures:
        case filter_qs_checks: break;  // not a full-width batch
      }
    }
  } while (next_batch(sort, thread));
  return no_move;
}

void sort_forcing_quiets_only(sort_state* sort) {
  if (sort->forcing_quiets_only) return;
  sort->forcing_quiets_only = true;
  // In the quiet batch: the moves not yet handed out.
  if (sort->filter == filter_quiet) keep_forcing_quiets(sort, sort->pos);
}

bool pawn_move_is_passed(move_t move, const board_t* board) {
  int piece = board->squares[move_from(move)];
  return piece_is_pawn(piece) && pawn_is_passed_after(move, piece, board);
}

bool sort_candidate_is_legal(const sort_state* sort, move_t move) {
  return sort->filter != filter_quiet || pseudo_is_legal(move, sort->board);
}

bool sort_gives_check(const sort_state* sort, move_t move) {
  if (sort->filter == filter_quiet && move_kind(move) == move_normal)
    return normal_move_is_check(&sort->checks, move, sort->board);
  return move_is_check(move, sort->board);
}

move_t sort_next(sort_state* sort, int thread) {
  while (move_t move = sort_next_candidate(sort, thread)) {
    if (sort_candidate_is_legal(sort, move)) return move;
  }
  return no_move;
}

int sort_hist_value(const sort_state* sort, int thread) {
  if (sort->last_quiet == no_move) return history_ratio_max;
  return history_ratio(sort->last_quiet, sort->board, thread);
}

bool sort_hist_value_below(const sort_state* sort, int bound, int thread) {
  if (sort->last_quiet == no_move) return history_ratio_max < bound;
  int index = history_index(sort->last_quiet, sort->board);
  return hist_hit_table[thread][index] * history_ratio_max < bound * hist_tot_table[thread][index];
}

void sort_init_qs(qs_sort_state* sort, board_t* board, const attack_info* attack, bool checks) {
  sort->board = board;
  sort->attack = attack;
  sort->pos = 0;
  list_clear(&sort->list);
  sort->filter = filter_none;
  if (attack->size != 0) {
    sort->stage_index = sequence_qs_in_check;
  } else {
    sort->stage_index = checks ? sequence_qs_checks : sequence_qs_captures;
  }
}

move_t sort_next_qs_candidate(qs_sort_state* sort) {
  do {
    if (sort->pos < sort->list.size) return sort->list.moves[sort->pos++];
  } while (next_batch_qs(sort));
  return no_move;
}

bool sort_qs_accepts(const qs_sort_state* sort, move_t move) {
  board_t* board = sort->board;
  switch (sort->filter) {
    case filter_qs_evasions: return pseudo_is_legal(move, board);
    case filter_qs_captures:
      // Losing captures and under-promotions are dropped, not deferred.
      return capture_is_good_here(move, board) && pseudo_is_legal(move, board);
    case filter_qs_checks: return see_at_least(move, board, 0) && pseudo_is_legal(move, board);
    case filter_none:
    case filter_evasions:
    case filter_trans:
    case filter_good_captures:
    case filter_bad_captures:
    case filter_killers:
    case filter_quiet: break;  // not a quiescence batch
  }
  return false;
}

move_t sort_next_qs(qs_sort_state* sort) {
  while (move_t move = sort_next_qs_candidate(sort)) {
    if (sort_qs_accepts(sort, move)) return move;
  }
  return no_move;
}

// MVV/LVA: most valuable victim first, then least valuable attacker.
int mvv_lva(move_t move, const board_t* board) {
  if (move_is_en_passant(move)) return mvv_lva_score(type_pawn, type_pawn);
  int victim = board->squares[move_to(move)];
  if (victim != empty)
    return mvv_lva_score(piece_type6[victim], piece_type6[board->squares[move_from(move)]]);
  return promotion_score(piece_type6[move_promote(move)]);
}

bool capture_is_good(move_t move, const board_t* board) {
  return capture_is_good_here(move, board);
}

int capture_value(move_t move, const board_t* board) {
  return mvv_lva(move, board) +
         (capture_is_good(move, board) ? good_capture_bonus : bad_capture_malus);
}

void note_moves(list_t* list, const board_t* board, int height, move_t trans_move, int thread) {
  move_t killer_1 = killer_table[thread][height][0];
  move_t killer_2 = killer_table[thread][height][1];
  for (int i = 0; i < list->size; i++) {
    move_t move = list->moves[i];
    int value;
    if (move == trans_move) {
      value = value_trans_move;
    } else if (move_is_tactical(move, board)) {
      value = capture_value(move, board);
    } else if (move == killer_1) {
      value = value_killer_1;
    } else if (move == killer_2) {
      value = value_killer_2;
    } else {
      value = history_table[thread][history_index(move, board)] + value_quiet_base;
    }
    list->values[i] = static_cast<int16_t>(value);
  }
}

bool move_is_quiet(move_t move, const board_t* board) {
  return !move_is_special(move) && board->squares[move_to(move)] == empty;
}

int history_index(move_t move, const board_t* board) {
  return piece_kind12[board->squares[move_from(move)]] * 64 + move_to_64(move);
}

int history_ratio(move_t move, const board_t* board, int thread) {
  int index = history_index(move, board);
  return hist_hit_table[thread][index] * history_ratio_max / hist_tot_table[thread][index];
}

void history_reward(move_t move, const board_t* board, int depth, int height, int thread) {
  if (!move_is_quiet(move, board)) return;
  move_t* killers = killer_table[thread][height];
  if (move != killers[0]) {
    killers[1] = killers[0];
    killers[0] = move;
  }
  uint16_t* history = history_table[thread];
  int index = history_index(move, board);
  history[index] = static_cast<uint16_t>(history[index] + depth * depth);
  if (history[index] >= history_max) history_halve(history);
}

namespace {

// One more try of a quiet move in its hit-ratio counters, counted as a hit
// when hit_step is 1; at the counters' top both are halved together, which
// keeps the ratio.
void history_count(move_t move, const board_t* board, int thread, int hit_step) {
  if (!move_is_quiet(move, board)) return;
  int index = history_index(move, board);
  int hit = hist_hit_table[thread][index] + hit_step;
  int tot = hist_tot_table[thread][index] + 1;
  if (tot >= history_max) {
    hit = halved(hit);
    tot = halved(tot);
  }
  hist_hit_table[thread][index] = static_cast<uint16_t>(hit);
  hist_tot_table[thread][index] = static_cast<uint16_t>(tot);
}

}  // namespace

void history_hit(move_t move, const board_t* board, int thread) {
  history_count(move, board, thread, 1);
}

void history_bad(move_t move, const board_t* board, int thread) {
  history_count(move, board, thread, 0);
}
