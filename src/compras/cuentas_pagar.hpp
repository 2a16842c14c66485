#pragma once
// What the shop owes its suppliers: the open payables, the creditors, the
// overdue ones, the payments made on them; and the ledger of the money that
// went through the shop's bank accounts.
#include "app/registry.hpp"

namespace pos {

// resumen_acreedores, listar_cuentas_pagar, alertas_pagos_vencidos,
// registrar_pago_proveedor, historial_pagos_proveedor.
void register_cuentas_pagar(CommandRegistry& reg);

// listar_movimientos_bancarios, obtener_detalle_movimiento_bancario,
// obtener_comprobante_pago (the voucher picture of one payment).
void register_movimientos_bancarios(CommandRegistry& reg);

}  // namespace pos
