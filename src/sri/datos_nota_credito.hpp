#pragma once
// The data of a credit note's electronic document: the note, the invoice it
// modifies, the buyer and the lines as stored, and the document record the
// notaCredito writer (sri/comprobantes.hpp) takes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "app/json.hpp"
#include "sri/comprobantes.hpp"
#include "sri/datos_comprobante.hpp"
#include "sri/importes.hpp"

namespace pos {

// The note as its emission reads it.
struct NotaCreditoPorEmitir {
  std::string numero;
  int64_t venta_id = 0;
  std::string motivo;
  std::string fecha;
  int64_t cliente_id = 0;
  std::string estado_sri = "PENDIENTE";
  std::optional<std::string> clave_acceso;
  std::optional<std::string> xml_firmado;
  std::optional<std::string> numero_factura_nc;
};

// The invoice a note modifies: its electronic number (its own number when it
// has none) and its date as stored.
struct FacturaModificada {
  std::string numero;
  std::string fecha;
};

// The buyer, as the invoice emission reads it.
using CompradorNotaCredito = CompradorFactura;

// Readers; the caller holds the Database lock. Each throws DbError ("Query
// returned no rows" for a missing row, the column's error for a NULL where a
// value is required).
NotaCreditoPorEmitir leer_nota_credito_por_emitir(Conn& c, int64_t nc_id);
FacturaModificada leer_factura_modificada(Conn& c, int64_t venta_id);
CompradorNotaCredito leer_comprador_nota_credito(Conn& c, int64_t cliente_id);
// The note's lines whose product still exists, each at its own VAT rate and
// its stored amount before VAT.
std::vector<LineaComprobanteSri> leer_lineas_nota_credito(Conn& c, int64_t nc_id);

// The document record of the note. Each line is declared at its own VAT rate
// under that rate's code. `obligado` is obligado_contabilidad()'s "SI" or
// "NO". Fails for a line whose rate the authority has no code for, or a
// stored date that does not convert; nothing is written either way.
Result<NotaCreditoSri> construir_nota_credito_sri(const NotaCreditoPorEmitir& nota, const FacturaModificada& factura,
                                                  const CompradorNotaCredito& comprador,
                                                  const std::vector<LineaComprobanteSri>& lineas,
                                                  const ConfiguracionSri& cfg, const ValoresEmisionSri& emision,
                                                  const std::string& obligado);

}  // namespace pos
