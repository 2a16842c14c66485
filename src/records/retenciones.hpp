#pragma once
// Transfer records of the withholdings customers apply to their invoices.
#include <cstdint>
#include <optional>
#include <string>

#include "records/record.hpp"

namespace pos {

// One withholding line of a customer's voucher, recorded against a sale.
struct RetencionRecibida {
  std::optional<int64_t> id;
  int64_t venta_id = 0;
  std::string tipo;
  std::string codigo_sri;
  double base_imponible = 0;
  double porcentaje = 0;
  double valor = 0;
  std::string numero_comprobante;
  std::string fecha_emision;
  std::optional<std::string> fecha_registro;
  std::optional<std::string> usuario;
  std::optional<std::string> observacion;
  POS_RECORD(RetencionRecibida, POS_ALL, POS_OPT(id), POS_REQ(venta_id), POS_REQ(tipo), POS_REQ(codigo_sri),
             POS_REQ(base_imponible), POS_REQ(porcentaje), POS_REQ(valor), POS_REQ(numero_comprobante),
             POS_REQ(fecha_emision), POS_OPT(fecha_registro), POS_OPT(usuario), POS_OPT(observacion))
};

// The withholdings of one sale, summed by tax.
struct TotalesRetenciones {
  double total_renta = 0;
  double total_iva = 0;
  double total = 0;
  int64_t cantidad = 0;
  POS_RECORD(TotalesRetenciones, POS_ALL, POS_REQ(total_renta), POS_REQ(total_iva), POS_REQ(total), POS_REQ(cantidad))
};

}  // namespace pos
