#pragma once
// Withholding vouchers the business issues as a withholding agent on its
// registered purchases: recorded with their lines (creation lowers the
// purchase's payable by the amount withheld), listed, opened and voided;
// emitted to the tax authority and printed as their RIDE.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/registry.hpp"
#include "contabilidad/documentos_contables.hpp"
#include "records/record.hpp"

namespace pos {

// One withholding line: income tax ("RENTA") or VAT ("IVA"), the authority's
// code, base, percentage and amount withheld as the caller computed them.
struct ItemRetencionEmitida {
  std::string tipo;
  std::string codigo_sri;
  double base_imponible = 0;
  double porcentaje = 0;
  double valor = 0;
  POS_RECORD(ItemRetencionEmitida, POS_ALL, POS_REQ(tipo), POS_REQ(codigo_sri), POS_REQ(base_imponible),
             POS_REQ(porcentaje), POS_REQ(valor))
};

struct NuevaRetencionEmitida {
  int64_t compra_id = 0;
  std::optional<std::string> numero_documento_referencia;  // the supplier invoice's number
  std::optional<std::string> fecha_documento_referencia;   // absent: the purchase's invoice date, as the ATS has it
  std::vector<ItemRetencionEmitida> items;
  std::optional<std::string> observacion;
  std::optional<std::string> establecimiento;
  std::optional<std::string> punto_emision;
  std::optional<std::string> secuencial;
  POS_RECORD(NuevaRetencionEmitida, POS_ALL, POS_REQ(compra_id), POS_OPT(numero_documento_referencia),
             POS_OPT(fecha_documento_referencia), POS_REQ(items), POS_OPT(observacion), POS_OPT(establecimiento),
             POS_OPT(punto_emision), POS_OPT(secuencial))
};

struct RetencionCreada {
  int64_t id = 0;
  std::string numero;  // RET-000001
  double total = 0;
  double subtotal_renta = 0;
  double subtotal_iva = 0;
  POS_RECORD(RetencionCreada, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_REQ(total), POS_REQ(subtotal_renta),
             POS_REQ(subtotal_iva))
};

struct RetencionEmitida {
  int64_t id = 0;
  std::string numero;
  std::string fecha_emision;
  int64_t compra_id = 0;
  std::string compra_numero;
  int64_t proveedor_id = 0;
  std::string proveedor_nombre;
  std::optional<std::string> proveedor_ruc;
  std::optional<std::string> numero_documento_referencia;
  std::optional<std::string> fecha_documento_referencia;
  double subtotal_renta = 0;
  double subtotal_iva = 0;
  double total = 0;
  std::string estado_sri;
  bool anulada = false;
  std::optional<std::string> observacion;
  std::vector<ItemRetencionEmitida> items;  // VAT lines first, each kind in the order entered
  POS_RECORD(RetencionEmitida, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_REQ(fecha_emision), POS_REQ(compra_id),
             POS_REQ(compra_numero), POS_REQ(proveedor_id), POS_REQ(proveedor_nombre), POS_OPT(proveedor_ruc),
             POS_OPT(numero_documento_referencia), POS_OPT(fecha_documento_referencia), POS_REQ(subtotal_renta),
             POS_REQ(subtotal_iva), POS_REQ(total), POS_REQ(estado_sri), POS_REQ(anulada), POS_OPT(observacion),
             POS_REQ(items))
};

struct RetencionEmitidaResumen {
  int64_t id = 0;
  std::string numero;
  std::string fecha_emision;
  std::string proveedor_nombre;
  std::optional<std::string> proveedor_ruc;
  std::optional<std::string> numero_documento_referencia;
  double total = 0;
  std::string estado_sri;
  bool anulada = false;
  contabilidad::AccionesDocumentoContable acciones;  // as for debit notes and settlements
  POS_RECORD(RetencionEmitidaResumen, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_REQ(fecha_emision),
             POS_REQ(proveedor_nombre), POS_OPT(proveedor_ruc), POS_OPT(numero_documento_referencia), POS_REQ(total),
             POS_REQ(estado_sri), POS_REQ(anulada), POS_REQ(acciones))
};

// The permission that creating, voiding and emitting a voucher needs.
inline constexpr std::string_view kPermisoRetenciones = "gestionar_compras";

// The 15 digits of a supporting document's number: its ASCII digits alone,
// padded on the left with zeros to 15, or the last 15 of a longer run
// ("001-002-123" gives "000000001002123").
std::string normalizar_num_doc_sustento(std::string_view numero);

// SQL on `retenciones_emitidas re` joined with its purchase `compras c`: the
// number of the supplier's document the voucher withholds on. The number
// typed on the voucher, else the supplier's own number the purchase stores;
// NULL when neither is there (the purchase's internal number is no document
// of the supplier's: such a voucher is refused, kSinDocumentoSustento).
#define POS_SQL_DOCUMENTO_SUSTENTO \
  "COALESCE(NULLIF(TRIM(re.numero_documento_referencia), ''), NULLIF(TRIM(c.numero_factura), ''))"

// The refusal of a voucher without the number of the supplier's invoice it
// withholds on.
inline constexpr std::string_view kSinDocumentoSustento =
    "Ingrese el número de la factura del proveedor (por ejemplo 001-001-000000123) sobre la que se retiene: la "
    "compra no lo tiene registrado y la retención no puede declararse sin él.";

// Every command of the withholding vouchers: creation, voiding, retrieval,
// listing, emission and RIDE.
void register_retenciones_emitidas(CommandRegistry& reg);

// The emission and RIDE commands (registered by register_retenciones_emitidas).
void agregar_emision_retenciones(CommandRegistry& reg);
void agregar_ride_retenciones(CommandRegistry& reg);

inline constexpr const char* kRetencionNoEncontrada = "Retención no encontrada";

}  // namespace pos
