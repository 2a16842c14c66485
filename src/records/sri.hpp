#pragma once
// Transfer records of the electronic-document commands: the result of one
// emission, of a batch of invoices, of an accounting document, and of the
// check of a supplier's access key. Written only, never read back.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/json.hpp"
#include "records/consulta_clave.hpp"
#include "records/record.hpp"

namespace pos {

// One emission of an invoice, a credit note or a delivery guide. `estado_sri`
// is the authority's word ("AUTORIZADO", "EN_PROCESO" ...), not the stored
// state; readers decide success by `exito`.
struct ResultadoEmisionSri {
  bool exito = false;
  std::string estado_sri;
  std::optional<std::string> clave_acceso;
  std::optional<std::string> numero_autorizacion;
  std::optional<std::string> fecha_autorizacion;
  std::string mensaje;
  std::optional<std::string> numero_factura;  // 001-001-000000123
  POS_RECORD(ResultadoEmisionSri, POS_ALL, POS_REQ(exito), POS_REQ(estado_sri), POS_OPT(clave_acceso),
             POS_OPT(numero_autorizacion), POS_OPT(fecha_autorizacion), POS_REQ(mensaje), POS_OPT(numero_factura))
};

// One sale of a batch.
struct DetalleLoteSri {
  int64_t venta_id = 0;
  std::string numero;
  bool exito = false;
  std::string mensaje;
  std::optional<std::string> clave_acceso;
  POS_RECORD(DetalleLoteSri, POS_ALL, POS_REQ(venta_id), POS_REQ(numero), POS_REQ(exito), POS_REQ(mensaje),
             POS_OPT(clave_acceso))
};

// A batch of invoice emissions; exitosas + fallidas + pendientes = total.
struct ResultadoLoteSri {
  uint32_t total = 0;
  uint32_t exitosas = 0;
  uint32_t fallidas = 0;
  uint32_t pendientes = 0;
  std::vector<DetalleLoteSri> detalles;
  POS_RECORD(ResultadoLoteSri, POS_ALL, POS_REQ(total), POS_REQ(exitosas), POS_REQ(fallidas), POS_REQ(pendientes),
             POS_REQ(detalles))
};

// One emission of a withholding voucher, a purchase settlement or a debit note.
struct ResultadoEmisionDocumento {
  bool exito = false;
  std::string estado_sri;
  std::optional<std::string> clave_acceso;
  std::optional<std::string> numero_autorizacion;
  std::optional<std::string> fecha_autorizacion;
  std::optional<std::string> numero_comprobante;
  std::string mensaje;
  POS_RECORD(ResultadoEmisionDocumento, POS_ALL, POS_REQ(exito), POS_REQ(estado_sri), POS_OPT(clave_acceso),
             POS_OPT(numero_autorizacion), POS_OPT(fecha_autorizacion), POS_OPT(numero_comprobante),
             POS_REQ(mensaje))
};

// The record as compact JSON text, absent values as null; a malformed UTF-8
// byte in a text is written as U+FFFD, so writing never fails.
std::string serializar_resultado_emision_sri(const ResultadoEmisionSri& r);
std::string serializar_resultado_lote(const ResultadoLoteSri& r);

// Adds one sale's outcome to a batch: an error text counts as failed (its
// text as message, no key); a success as successful; any other result as
// pending when its message, lower-cased, holds "pendiente", "proceso" or
// "procesamiento" (the words of an outcome still with the authority), else
// as failed. `total` is left to the caller (the number of sales requested).
void anotar_en_lote(ResultadoLoteSri& lote, int64_t venta_id, std::string numero,
                    const Result<ResultadoEmisionSri>& resultado);

}  // namespace pos
