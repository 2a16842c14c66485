#pragma once
// Money rounding: the business rounds amounts to cents, halves away from zero,
// at each step of a computation.
#include <cmath>

namespace pos {

// Rounds to 2 decimals, halves away from zero, on the binary value as it is
// (x * 100, round, / 100), the way every stored amount has been computed.
inline double round_cents(double v) { return std::round(v * 100.0) / 100.0 + 0.0; }

// Rounds to `decimals` places the same way.
inline double round_to(double v, int decimals) {
  double f = std::pow(10.0, decimals);
  return std::round(v * f) / f + 0.0;
}

// A cash difference counts only beyond one cent.
inline bool diferencia_significativa(double d) { return std::fabs(d) > 0.01; }

}  // namespace pos
