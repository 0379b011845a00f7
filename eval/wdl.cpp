#include "eval/wdl.h"

#include <cmath>

#include "eval/value.h"

namespace {

// Material weights of the model, by type (pawn .. queen; kings count 0).
constexpr int material_weight[] = {1, 3, 3, 5, 9, 0};
constexpr int material_full = 78;  // the start position's material

// Fitted by bench/wdl_fit.py on the summary in bench/wdl_data.txt: 42244
// positions of 347 self-play games at 40000 nodes a move (119 more games
// held out). With x = material / 78, the score of an even chance to win is
// a0 + a1 x + a2 x^2 and the curve's scale is b0 + b1 x + b2 x^2.
constexpr double wdl_a[] = {182.88, -176.14, 83.77};
constexpr double wdl_b[] = {18.18, 210.70, -93.75};
constexpr double wdl_b_min = 1.0;

constexpr double polynomial(const double* c, double x) { return c[0] + (c[1] + c[2] * x) * x; }

double logistic(double z) { return 1.0 / (1.0 + std::exp(-z)); }

}  // namespace

int wdl_material(const board_t* board) {
  int material = 0;
  for (int type = type_pawn; type <= type_queen; type++) {
    material += material_weight[type] * (board->kind_count[kind_make(type, white)] +
                                         board->kind_count[kind_make(type, black)]);
  }
  return material;
}

wdl_t wdl_of_score(int value, int material) {
  if (value_is_mate(value) || value_is_known_win(value)) {
    return value > 0 ? wdl_t{1000, 0, 0} : wdl_t{0, 0, 1000};
  }
  if (material > material_full) material = material_full;
  if (material < 0) material = 0;
  double x = static_cast<double>(material) / material_full;
  double a = polynomial(wdl_a, x);
  double b = polynomial(wdl_b, x);
  if (b < wdl_b_min) b = wdl_b_min;
  int win = static_cast<int>(std::lround(1000.0 * logistic((value - a) / b)));
  int loss = static_cast<int>(std::lround(1000.0 * logistic((-value - a) / b)));
  // With a midpoint below zero the two curves overlap: no draw is left, and
  // the loss takes what the win leaves (the same at both ends of a rounding).
  if (win + loss > 1000) loss = 1000 - win;
  return wdl_t{win, 1000 - win - loss, loss};
}
