#pragma once
// Transfer records of suppliers, the payables the shop owes them and the
// payments made on those payables.
#include <cstdint>
#include <optional>
#include <string>

#include "records/record.hpp"

namespace pos {

// A supplier: the argument of its creation and change, and the element of the
// supplier lists. `id` is ignored on input; the row id decides.
struct Proveedor {
  std::optional<int64_t> id;
  std::optional<std::string> ruc;
  std::string nombre;
  std::optional<std::string> direccion;
  std::optional<std::string> telefono;
  std::optional<std::string> email;
  std::optional<std::string> contacto;
  int64_t dias_credito = 0;
  bool activo = true;
  POS_RECORD(Proveedor, POS_ALL, POS_OPT(id), POS_OPT(ruc), POS_REQ(nombre), POS_OPT(direccion), POS_OPT(telefono),
             POS_OPT(email), POS_OPT(contacto), POS_REQ(dias_credito), POS_REQ(activo))
};

// One creditor: what the shop still owes a supplier over its open payables.
struct ResumenAcreedor {
  int64_t proveedor_id = 0;
  std::string proveedor_nombre;
  double total_deuda = 0;
  int64_t num_cuentas = 0;
  POS_RECORD(ResumenAcreedor, POS_ALL, POS_REQ(proveedor_id), POS_REQ(proveedor_nombre), POS_REQ(total_deuda),
             POS_REQ(num_cuentas))
};

// One payable with the supplier's name and the number of its purchase.
struct CuentaPorPagar {
  std::optional<int64_t> id;
  int64_t proveedor_id = 0;
  std::optional<int64_t> compra_id;
  double monto_total = 0;
  double monto_pagado = 0;
  double saldo = 0;
  std::string estado;
  std::optional<std::string> fecha_vencimiento;
  std::optional<std::string> observacion;
  std::optional<std::string> created_at;
  std::optional<std::string> proveedor_nombre;
  std::optional<std::string> compra_numero;
  POS_RECORD(CuentaPorPagar, POS_ALL, POS_OPT(id), POS_REQ(proveedor_id), POS_OPT(compra_id), POS_REQ(monto_total),
             POS_REQ(monto_pagado), POS_REQ(saldo), POS_REQ(estado), POS_OPT(fecha_vencimiento), POS_OPT(observacion),
             POS_OPT(created_at), POS_OPT(proveedor_nombre), POS_OPT(compra_numero))
};

// One payment of a payable, with the name of the bank account it left from.
struct PagoProveedor {
  std::optional<int64_t> id;
  int64_t cuenta_id = 0;
  double monto = 0;
  std::optional<std::string> fecha;
  std::string forma_pago;
  std::optional<std::string> numero_comprobante;
  std::optional<std::string> observacion;
  std::optional<int64_t> banco_id;
  std::optional<std::string> banco_nombre;
  POS_RECORD(PagoProveedor, POS_ALL, POS_OPT(id), POS_REQ(cuenta_id), POS_REQ(monto), POS_OPT(fecha),
             POS_REQ(forma_pago), POS_OPT(numero_comprobante), POS_OPT(observacion), POS_OPT(banco_id),
             POS_OPT(banco_nombre))
};

}  // namespace pos
