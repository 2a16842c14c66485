/*
 * Keeps a credit sale's receivable in step with what has been paid: a row starts fully owed, is
 * recomputed from the stored payments and withholdings, and goes away together with its payments.
 * No function here opens a transaction, so related writes hold together only inside the caller's.
 */
#include "commands/cuentas_cobrar.hpp"

#include <algorithm>

#include "util/money.hpp"

namespace pos {

int64_t crear_cuenta_por_cobrar(Conn& c, int64_t cliente_id, int64_t venta_id, double monto) {
  c.run(R"(INSERT INTO cuentas_por_cobrar (cliente_id, venta_id, monto_total, saldo, estado)
           VALUES (?1, ?2, ?3, ?3, 'PENDIENTE'))",
        cliente_id, venta_id, exigir_importe("El monto por cobrar", monto));
  return c.last_insert_id();
}

void eliminar_cuentas_de_venta(Conn& c, int64_t venta_id) {
  try {
    // Payments go first: the subquery finds them through the receivables that the next delete
    // removes.
    c.run("DELETE FROM pagos_cuenta WHERE cuenta_id IN (SELECT id FROM cuentas_por_cobrar WHERE venta_id = ?1)",
          venta_id);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  try {
    c.run("DELETE FROM cuentas_por_cobrar WHERE venta_id = ?1", venta_id);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
}

void recalcular_cuenta_por_cobrar(Conn& c, int64_t venta_id) {
  int64_t cuenta_id = 0;
  double monto_total = 0;
  {
    auto st = c.prepare("SELECT id, monto_total FROM cuentas_por_cobrar WHERE venta_id = ?1 AND estado != 'ANULADA' LIMIT 1");
    st.bind(1, venta_id);
    if (!st.step()) return;
    cuenta_id = st.i64(0);
    monto_total = st.num(1);
  }
  // A payment in any state other than CONFIRMADO leaves the balance as it was.
  const double pagado =
      c.scalar_num("SELECT COALESCE(SUM(monto), 0) FROM pagos_cuenta WHERE cuenta_id = ?1 AND estado = 'CONFIRMADO'",
                   cuenta_id)
          .value_or(0.0);
  const double retenido =
      c.scalar_num("SELECT COALESCE(SUM(valor), 0) FROM retenciones_recibidas WHERE venta_id = ?1", venta_id)
          .value_or(0.0);
  const double saldo = std::max(monto_total - pagado - retenido, 0.0);
  // Withholdings lower saldo but not monto_pagado: 100 owed, 60 paid and 30 withheld stores 60, 10
  // and PENDIENTE.
  c.run(R"(UPDATE cuentas_por_cobrar SET monto_pagado = ?1, saldo = ?2, estado = ?3,
           updated_at = datetime('now','localtime') WHERE id = ?4)",
        pagado, saldo, saldo <= 0.01 ? "PAGADA" : "PENDIENTE", cuenta_id);
}

}  // namespace pos
