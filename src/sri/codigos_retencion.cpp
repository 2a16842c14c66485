/*
 * Answers whether a withholding code belongs to the table of its tax, and whether a supplier's
 * authorisation number is acceptable. The code check picks one of two fixed tables by tax type and
 * searches it; the number check is delegated to sri/documento_proveedor.hpp. Nothing here keeps
 * state.
 */
#include "sri/codigos_retencion.hpp"

#include "sri/documento_proveedor.hpp"

#include <algorithm>
#include <array>

namespace pos::sri {

namespace {

// Income-tax withholding concepts, in the authority's order.
constexpr std::array<std::string_view, 141> kRenta = {
    "303",  "303A", "304",  "304A", "304B", "304C", "304D", "304E", "307",  "308",  "309",  "310",  "311",
    "312",  "312A", "312B", "312C", "314A", "314B", "314C", "314D", "319",  "320",  "322",  "323",  "323A",
    "323B1", "323E", "323E2", "323F", "323G", "323H", "323I", "323M", "323N", "323O", "323P", "323Q", "323R",
    "323S", "323T", "323U", "324A", "324B", "324C", "325",  "325A", "326",  "327",  "328",  "329",  "330",
    "331",  "332",  "332A", "332B", "332C", "332D", "332E", "332F", "332G", "332H", "332I", "333",  "334",
    "335",  "336",  "337",  "338",  "339",  "340",  "341",  "342",  "342A", "342B", "343",  "343A", "343B",
    "343C", "344",  "344A", "344B", "345",  "346",  "346A", "346B", "346C", "347",  "348",  "349",  "350",
    "3440", "3480", "3481", "3482", "500",  "501",  "501A", "502",  "503",  "503A", "504",  "504A", "504B",
    "504C", "504D", "504E", "504F", "504G", "504H", "504I", "505",  "505A", "505B", "505C", "505D", "505E",
    "505F", "509",  "509A", "510",  "511",  "512",  "513",  "513A", "514",  "515",  "516",  "517",  "518",
    "519",  "520",  "520A", "520B", "520D", "520E", "520F", "520G", "521",  "523A", "525",
};

// VAT withholding: the electronic voucher's codes (10 %, 20 %, 30 %, 50 %,
// 70 %, 100 %, 0 %, not applicable) and the return's boxes by percentage
// (721 10 % to 731 100 %), and the two the accounting screen offers.
constexpr std::array<std::string_view, 15> kIva = {"1",   "2",   "3",   "7",   "8",   "9",   "10",  "11",
                                                   "721", "723", "725", "726", "727", "729", "731"};

// Exact, case-sensitive comparison over the whole table: "303A" is found, "303a" is not.
bool en(const auto& tabla, std::string_view codigo) {
  return std::find(tabla.begin(), tabla.end(), codigo) != tabla.end();
}

}  // namespace

// The tables are never mixed: "303" is valid for "RENTA" but not for "IVA", and "721" the other
// way round. An unknown type, lower case included, gives false rather than an error.
bool codigo_retencion_valido(std::string_view tipo, std::string_view codigo) {
  if (tipo == "RENTA") return en(kRenta, codigo);
  if (tipo == "IVA") return en(kIva, codigo);
  return false;
}

// The called function returns a value when the number is invalid, so an empty result means it is
// accepted.
bool autorizacion_de_comprobante_valida(std::string_view numero) {
  return !autorizacion_de_proveedor_invalida(numero).has_value();
}

}  // namespace pos::sri
