#pragma once
// The authority's identification-type code of the other party of an
// accounting document (the supplier withheld, the seller of a purchase
// settlement, the customer of a debit note).
#include <optional>
#include <string>
#include <string_view>

namespace pos {

// "04" for RUC, "05" for CEDULA (or CÉDULA), "06" for PASAPORTE, compared
// without regard to letter case or surrounding blanks. Without a type (NULL
// or blank) the number decides: 13 characters "04", 10 "05", any other "06".
// Nothing for any other type: a document must not go out as if its party
// were another kind of taxpayer.
std::optional<std::string> codigo_identificacion_sujeto(const std::optional<std::string>& tipo,
                                                        std::string_view identificacion);

// The refusal of a party whose type is not one of the three, naming the type
// as stored and saying where to correct it (`ficha`: "del proveedor" ...).
std::string texto_tipo_identificacion_desconocido(std::string_view tipo, std::string_view ficha);

}  // namespace pos
