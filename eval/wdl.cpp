#include "eval/wdl.h"

#include <cmath>

#include "eval/value.h"

namespace {

// Material weights of the model, by type (pawn .. queen; kings count 0).
constexpr int material_weight[] = {1, 3, 3, 5, 9, 0};
constexpr int material_full = 78;  // the start position's material

// Fitted by bench/wdl_fit.py on the summary in bench/wdl_data.txt: 71520
// positions of 4470 self-play games at 40000 nodes a move, at most 16 a
// game (23856 positions of 1491 more games held out). With x = material /
// 78, the score s enters as t = sign(s) |s|^k with k = k0 + k1 x; the t of
// an even chance to win is a0 + a1 x + a2 x^2 and the curve's scale is
// b0 + b1 x + b2 x^2.
constexpr double wdl_k[] = {0.6616, 0.3122};
constexpr double wdl_a[] = {42.9048, -45.6705, 71.0607};
constexpr double wdl_b[] = {11.1853, -11.9074, 90.2345};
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
  double score = static_cast<double>(value);
  double t = std::copysign(std::pow(std::fabs(score), wdl_k[0] + wdl_k[1] * x), score);
  double a = polynomial(wdl_a, x);
  double b = polynomial(wdl_b, x);
  if (b < wdl_b_min) b = wdl_b_min;
  int win = static_cast<int>(std::lround(1000.0 * logistic((t - a) / b)));
  int loss = static_cast<int>(std::lround(1000.0 * logistic((-t - a) / b)));
  // With a midpoint below zero the two curves overlap: no draw is left, and
  // the loss takes what the win leaves (the same at both ends of a rounding).
  if (win + loss > 1000) loss = 1000 - win;
  return wdl_t{win, 1000 - win - loss, loss};
}
