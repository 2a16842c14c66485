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

// Rounds to `decimals` places (0 to 9), halves away from zero, on the
// decimal amount the double stands for: the value is first read to 15
// significant digits, which drops the representation error of what a person
// typed or of a product of such amounts (1.005, 8.50 x 0.15 = 1.2749999... read
// as 1.275), and that decimal is rounded. Amounts beyond a shop's range are
// rounded on the binary value, where no cent is in doubt.
double round_to(double v, int decimals);

// round_to(v, 2): an amount to the cent. Every step the business rounds uses it.
inline double round_cents(double v) { return round_to(v, 2); }

// An amount in whole cents, rounded as round_cents rounds it, and back:
// sums kept in cents add up to the cent with no binary drift.
int64_t a_centavos(double v);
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

// An amount as a person reads it in a message, a ticket, a report or a PDF:
// "$" and two decimals, the minus before the "$" ("-$1234.56", "$0.19"), and
// no sign on an amount that rounds to zero cents ("$0.00" for -0.001). Every
// amount of money the back end writes for a person goes through here.
std::string dinero(double v);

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

// The tolerance of a comparison of two amounts or quantities held as
// doubles: far below a cent or a thousandth of a unit, far above the
// representation error of a sum of them.
inline constexpr double kEps = 1e-9;

}  // namespace pos
