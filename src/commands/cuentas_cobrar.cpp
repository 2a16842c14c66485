#include "commands/cuentas_cobrar.hpp"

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

}  // namespace pos
