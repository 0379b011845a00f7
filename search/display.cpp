#include "search/display.h"

#include <cstdio>
#include <cstring>

#include "eval/value.h"
#include "eval/wdl.h"
#include "frontend/util.h"
#include "search/pv.h"
#include "search/trans.h"

display_t display;

namespace {

// Moves to mate (negative when getting mated) for a mate score, else 0.
int mate_distance(int value) {
  if (!value_is_mate(value)) return 0;
  return value > 0 ? (value_mate - value + 1) / 2 : -(value_mate + value) / 2;
}

void line_clear(display_line_t* line) {
  line->move = no_move;
  line->mate = 0;
  line->depth = 0;
  line->seldepth = 0;
  line->value = 0;
  line->bound = bound_none;
  line->time_ms = 0.0;
  line->nodes = 0;
  line->tbhits = 0;
  line->pv_text[0] = '\0';
}

void line_fill(display_line_t* line, const search_result_t& result, const board_t* board,
               int seldepth, double time, uint64_t nodes, uint64_t tbhits) {
  line->move = result.move;
  pv_to_string(result.pv, board, line->pv_text, sizeof line->pv_text);
  line->mate = mate_distance(result.value);
  line->depth = result.depth;
  line->seldepth = seldepth;
  line->value = result.value;
  line->bound = result.bound;
  line->time_ms = time * 1000.0;
  line->nodes = nodes;
  line->tbhits = tbhits;
}

display_line_t* known_find(move_t move) {
  for (int i = 0; i < display.known_count; i++) {
    if (display.known[i].move == move) return &display.known[i];
  }
  return nullptr;
}

bool in_chain(move_t move) {
  for (int i = 0; i < display.chain_count; i++) {
    if (display.chain[i] == move) return true;
  }
  return false;
}

// A full table gives up its shallowest, then worst, line that is neither
// line 1 nor one of the main thread's current lines.
display_line_t* known_victim() {
  display_line_t* victim = nullptr;
  for (int i = 0; i < display.known_count; i++) {
    display_line_t* line = &display.known[i];
    if (line->move == display.first.move || in_chain(line->move)) continue;
    if (victim == nullptr || line->depth < victim->depth ||
        (line->depth == victim->depth && line->value < victim->value)) {
      victim = line;
    }
  }
  return victim;
}

// The latest line of a move replaces its older one unless that one is
// deeper (a helper's displaced first line may be ahead of the main thread).
void known_store(const display_line_t& line) {
  display_line_t* slot = known_find(line.move);
  if (slot != nullptr) {
    if (line.depth >= slot->depth) *slot = line;
    return;
  }
  if (display.known_count < display_known_max) {
    slot = &display.known[display.known_count++];
  } else {
    slot = known_victim();
  }
  if (slot != nullptr) *slot = line;
}

// A result for line k also says that the passes before it have completed.
void chain_store(move_t move, int k, int depth) {
  if (depth > display.chain_depth) {
    display.chain_depth = depth;
    display.chain_count = 0;
    display.chain_done = 0;
  }
  if (depth != display.chain_depth || k > display.chain_count || k >= multipv_max) return;
  display.chain[k] = move;
  display.chain_count = k + 1;
  if (display.chain_done < k) display.chain_done = k;
}

bool first_line_enters(const search_result_t& result, int thread) {
  const display_line_t& first = display.first;
  if (result.depth != first.depth) return result.depth > first.depth;
  if (result.value != first.value) return result.value > first.value;
  return thread < display.first_thread;
}

bool block_has(const display_line_t* const* block, int count, move_t move) {
  for (int i = 0; i < count; i++) {
    if (block[i]->move == move) return true;
  }
  return false;
}

// The lines of a block, in order (see the rule in display_send).
int block_build(const display_line_t** block, int lines) {
  int count = 0;
  if (display.first.move == no_move || lines <= 0) return 0;
  block[count++] = &display.first;

  // The main thread's completed lines of its current iteration, in line order.
  for (int i = 0; i < display.chain_done && count < lines; i++) {
    const display_line_t* line = known_find(display.chain[i]);
    if (line != nullptr && !block_has(block, count, line->move)) block[count++] = line;
  }

  // Then the rest of the current and the previous iteration, best first.
  while (count < lines) {
    const display_line_t* best = nullptr;
    for (int i = 0; i < display.known_count; i++) {
      const display_line_t* line = &display.known[i];
      if (line->depth < display.chain_depth - 1 || block_has(block, count, line->move)) continue;
      if (best == nullptr || line->value > best->value ||
          (line->value == best->value && line->depth > best->depth)) {
        best = line;
      }
    }
    if (best == nullptr) break;
    block[count++] = best;
  }
  return count;
}

}  // namespace

void display_clear(bool show_wdl, int material) {
  display.show_wdl = show_wdl;
  display.material = material;
  display.table_root = false;
  line_clear(&display.first);
  display.first_thread = thread_max;
  for (display_line_t& line : display.known) line_clear(&line);
  display.known_count = 0;
  display.chain_count = 0;
  display.chain_done = 0;
  display.chain_depth = 0;
  display.unsent = false;
  display.blocks_sent = 0;
  display.main_depth = 0;
  display.held = false;
}

bool display_record(const search_result_t& result, const board_t* board, int k, int thread,
                    int seldepth, double time, uint64_t nodes, uint64_t tbhits) {
  display_line_t line;
  line_fill(&line, result, board, seldepth, time, nodes, tbhits);
  bool enters = k == 0 && first_line_enters(result, thread);
  // A tie that hands line 1 to a lower thread index with the very line
  // already shown (the main thread reaching what a helper reported) changes
  // nothing the interface would see: it is recorded, not shown again.
  bool same_line = enters && line.move == display.first.move && line.depth == display.first.depth &&
                   line.value == display.first.value && line.bound == display.first.bound &&
                   strcmp(line.pv_text, display.first.pv_text) == 0;
  if (enters) {
    display.first = line;
    display.first_thread = thread;
  }
  // A helper's first line that is not shown is not known either: the
  // interface has never seen it, and the main thread's lines are enough.
  if (thread == 0 || enters) known_store(line);
  if (thread == 0) chain_store(line.move, k, line.depth);
  return enters && !same_line;
}

bool display_pass_done(int k, int depth, int lines) {
  if (depth != display.chain_depth || k >= display.chain_count || k < display.chain_done)
    return false;
  if (lines > multipv_max) lines = multipv_max;
  const display_line_t* before[multipv_max];
  const display_line_t* after[multipv_max];
  int count_before = block_build(before, lines);
  display.chain_done = k + 1;
  int count_after = block_build(after, lines);
  bool changed = count_before != count_after;
  for (int i = 0; i < count_after && !changed; i++) changed = before[i] != after[i];
  if (changed) display.unsent = true;
  return changed;
}

void display_score(char* text, int size, int value, bound_t bound, bool show_wdl, int material,
                   bool table_root) {
  int mate = mate_distance(value);
  const char* bound_text = bound == bound_lower   ? " lowerbound"
                           : bound == bound_upper ? " upperbound"
                                                  : "";
  int length = mate == 0 ? snprintf(text, size, "cp %d%s", value, bound_text)
                         : snprintf(text, size, "mate %d%s", mate, bound_text);
  if (!show_wdl || length < 0 || length >= size) return;
  wdl_t wdl = table_root && value == value_draw ? wdl_t{0, 1000, 0} : wdl_of_score(value, material);
  snprintf(text + length, size - length, " wdl %d %d %d", wdl.win, wdl.draw, wdl.loss);
}

// The block: line 1, then the main thread's lines of passes that have
// completed in its current iteration, in line order, then every other
// known line of that iteration or the one before, best value first.
//
// A line is never shown above the line before it: when its own value is
// higher, it is shown at that line's value. This is what the search has
// found: the line's move is no better than the line above. Every completed pass of an iteration
// searched all moves not taken by the lines before it and found none better
// than its own line, so a move of an older iteration, or one still to come
// in the running pass, whose old value is higher is bounded by the last
// completed line above it. Line 1 bounds everything in the same way: its
// pass found no other move better, and a move it has not reached yet would
// become line 1 itself once it was found better. The common case is an
// iteration whose line 1 scores below the previous iteration's line 2.
// Such a line carries no bound word, although its score is a bound: some
// interfaces drop every line with "upperbound" or "lowerbound", and would
// then keep an older line of that number, with a move shown twice.
bool display_main_iteration(int depth) {
  display.main_depth = depth;
  return display.held && display.first.depth <= depth;
}

void display_send(int lines) {
  if (display.first_thread != 0 && display.first.depth > display.main_depth) {
    display.unsent = true;
    display.held = true;
    return;
  }
  display.held = false;
  display.unsent = false;
  if (!send_enabled()) return;
  display.blocks_sent++;
  const display_line_t* block[multipv_max];
  if (lines > multipv_max) lines = multipv_max;
  int count = block_build(block, lines);
  int ceiling = 0;
  for (int i = 0; i < count; i++) {
    const display_line_t& line = *block[i];
    int value = line.value;
    bound_t bound = line.bound;
    if (i > 0 && value > ceiling) {
      value = ceiling;
      bound = bound_exact;
    }
    ceiling = value;
    char score[64];
    display_score(score, sizeof score, value, bound, display.show_wdl, display.material,
                  display.table_root);
    send(
        "info multipv %d depth %d seldepth %d score %s time %.0f nodes %llu nps %.0f tbhits %llu pv %s",
        i + 1, line.depth, line.seldepth, score, line.time_ms,
        static_cast<unsigned long long>(line.nodes),
        nodes_per_second(line.nodes, line.time_ms / 1000.0),
        static_cast<unsigned long long>(line.tbhits), line.pv_text);
  }
}

double nodes_per_second(uint64_t nodes, double seconds) {
  return static_cast<double>(nodes) / (seconds > nps_time_min ? seconds : nps_time_min);
}
