#pragma once
// What the tax authority's ATS takes from the documents of others: the table
// of withholding codes (the income-tax concepts, its codRetAir, and the VAT
// withholding codes; a withholding line carries one of these, nothing else)
// and the authorisation numbers of suppliers' documents.
#include <string_view>

namespace pos::sri {

// Whether `codigo` (as entered, already trimmed) is a code of the authority's
// table for the withholding `tipo` ("RENTA" or "IVA", upper case).
bool codigo_retencion_valido(std::string_view tipo, std::string_view codigo);

// Whether `numero` is the authority's authorisation of a supplier's document
// as the ATS takes it: digits only, ten (a printed document's), 37 (an
// electronic one of the earlier scheme) or 49 (an access key), never a row of
// nines (sri/documento_proveedor.hpp).
bool autorizacion_de_comprobante_valida(std::string_view numero);

}  // namespace pos::sri
