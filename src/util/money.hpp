#pragma once
// Money rounding: the business rounds amounts to cents, halves away from zero,
// at each step of a computation. And the range of what can be an amount at all.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace pos {

// Rounds to 2 decimals, halves away from zero, on the binary value as it is
// (x * 100, round, / 100), the way every stored amount has been computed.
inline double round_cents(double v) { return std::round(v * 100.0) / 100.0 + 0.0; }

// Rounds to `decimals` places the same way.
inline double round_to(double v, int decimals) {
  double f = std::pow(10.0, decimals);
  return std::round(v * f) / f + 0.0;
}

// An amount in whole cents, rounded as round_cents rounds it, and back:
// sums kept in cents add up to the cent with no binary drift.
inline int64_t a_centavos(double v) { return std::llround(round_cents(v) * 100.0); }
inline double de_centavos(int64_t centavos) { return static_cast<double>(centavos) / 100.0; }

// Fixed point with two decimals, '.' as separator, no grouping, a leading
// minus when negative ("2150.50", "-3.50", "-0.00" for -0.001). Printed
// documents show an amount this way.
std::string dos_decimales(double v);

// dos_decimales without the minus of an amount that rounds to zero ("0.00"
// for -0.001): the cash commands put amounts inside their reply texts, which
// the page splits and shows as they are, and a cash difference of "-0.00"
// would read as a shortfall that is not there.
std::string dos_decimales_sin_cero_negativo(double v);

// A cash difference counts only beyond one cent.
inline bool diferencia_significativa(double d) { return std::fabs(d) > 0.01; }

// No shop charges, counts or keeps a trillion of anything: a price, amount,
// quantity or stock beyond this (or not a number at all: an overflow, a
// typing slip) would poison every sum it enters, so it is refused before
// anything is written.
inline constexpr double kImporteMaximo = 1e12;

// True when `v` is a finite number no larger than kImporteMaximo in magnitude.
inline bool importe_valido(double v) { return std::isfinite(v) && std::fabs(v) <= kImporteMaximo; }

// The refusal of `v` as the value of `que` ("El precio unitario"), or nothing
// when it is a valid amount.
std::optional<std::string> importe_invalido(std::string_view que, double v);

// The refusal of the first of the (que, value) pairs whose value is not a
// valid amount, or nothing when all are.
std::optional<std::string> primer_importe_invalido(
    std::initializer_list<std::pair<std::string_view, double>> importes);

// The refusal of `v` as the value of `que` ("El precio de venta") when it is
// not a valid amount or is below zero: a price, quantity bought or returned,
// or credit limit that can only be 0 or more. Nothing when it is fine.
std::optional<std::string> importe_no_negativo_invalido(std::string_view que, double v);

// importe_no_negativo_invalido of the first pair that is refused, or nothing.
std::optional<std::string> primer_importe_no_negativo_invalido(
    std::initializer_list<std::pair<std::string_view, double>> importes);

// An amount computed deep inside a command that turned out of range; the
// dispatcher answers its text and the command's transaction rolls back.
class ImporteInvalido : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `v` itself when it is a valid amount; throws ImporteInvalido otherwise.
double exigir_importe(std::string_view que, double v);

}  // namespace pos
