#pragma once
// The documents of a period the authority has not settled: sent and in
// process (or a reply that never came), or registered and never sent. The
// month's ATS and VAT report count only what the authority authorised, so
// each lists these as warnings: an invoice the authority holds as authorised
// is never left out of a month without a word.
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"

namespace pos::reglas {

struct DocumentoSinDecidir {
  std::string nombre;  // "factura", "nota de crédito", ... (reglas/ciclo_documento)
  std::string numero;  // its number, or its internal one when it has none yet
  std::string fecha;   // "dd/mm/yyyy"
  bool enviado = false;  // its signed XML went to the authority
};

// The invoices, credit and debit notes, purchase settlements and withholding
// vouchers dated from `desde` to `hasta` ("yyyy-mm-dd", both included), not
// voided, whose state is PENDIENTE, in the order of the kinds and then of
// their dates. Reads through the date indexes of each table. Throws DbError.
std::vector<DocumentoSinDecidir> documentos_sin_decidir(Conn& c, std::string_view desde, std::string_view hasta);

// The warning a report gives of `d`: what it is, and that it is left out
// until the authority settles it.
std::string aviso_documento_sin_decidir(const DocumentoSinDecidir& d);

}  // namespace pos::reglas
