#pragma once
// EAN-13 symbols of the products' own barcodes (the numbers printed on
// retail packaging), for the price labels.
#include <string_view>
#include <vector>

namespace pos::pdf {

// True when `texto` is thirteen digits whose last is the check digit of the
// first twelve.
bool es_ean13_valido(std::string_view texto);

// The 95 modules of the symbol (guards, six left digits in the parity that
// the first digit selects, centre guard, six right digits, end guard), left
// to right, true dark. Empty when `texto` is not a valid EAN-13. The quiet
// zones are not included: 11 modules at the left and 7 at the right.
std::vector<bool> modulos_ean13(std::string_view texto);

}  // namespace pos::pdf
