/*
 * Keeps the shop's bank accounts in cuentas_banco through four commands: three write on the
 * connection taken with lock(), and the listing reads through lectura(). The `activa` column ties
 * them together: deactivating sets it to 0, and the listing then leaves the row out. Nothing here
 * sets it back to 1.
 */
#include "bancos/cuentas_banco.hpp"

#include <vector>

#include "app/guards.hpp"
#include "db/consulta.hpp"
#include "db/filas.hpp"
#include "records/setup.hpp"

namespace pos {

namespace {

struct CrearCuentaBancoArgs {
  CuentaBanco cuenta{};
  POS_RECORD(CrearCuentaBancoArgs, POS_ALL, POS_REQ(cuenta))
};

// A new account is always active, whatever the record says.
Result<CuentaBanco> crear_cuenta_banco(Context& ctx, CrearCuentaBancoArgs a) {
  auto db = ctx.db->lock();
  db->run("INSERT INTO cuentas_banco (nombre, tipo_cuenta, numero_cuenta, titular) VALUES (?1, ?2, ?3, ?4)",
          a.cuenta.nombre, a.cuenta.tipo_cuenta, a.cuenta.numero_cuenta, a.cuenta.titular);
  // Read while the lock is still held: another insert on this connection would replace the last
  // id.
  a.cuenta.id = db->last_insert_id();
  // The INSERT leaves this column to the table's default, so the answer sets it here instead of
  // echoing the caller's value.
  a.cuenta.activa = true;
  return a.cuenta;
}

Result<std::vector<CuentaBanco>> listar_cuentas_banco(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  Consulta q(*db, R"(SELECT id, nombre, tipo_cuenta, numero_cuenta, titular, activa FROM cuentas_banco
                     WHERE activa = 1 ORDER BY nombre)");
  // With no active account this stays empty, which is a normal answer and not an error.
  std::vector<CuentaBanco> out;
  while (q.step()) out.push_back(filas::leer<CuentaBanco>(q.stmt(), filas::Rigor::TipadaEstricta));
  return out;
}

struct ActualizarCuentaBancoArgs {
  // This id picks the row; the one inside `cuenta` is ignored, so id 3 with cuenta.id 7 changes
  // row 3.
  int64_t id{};
  CuentaBanco cuenta{};
  POS_RECORD(ActualizarCuentaBancoArgs, POS_ALL, POS_REQ(id), POS_REQ(cuenta))
};

// Changes the texts only: an absent optional text clears the column, and the
// active flag is left as it is (an inactive account stays out of the list).
Result<std::nullptr_t> actualizar_cuenta_banco(Context& ctx, ActualizarCuentaBancoArgs a) {
  auto db = ctx.db->lock();
  db->run("UPDATE cuentas_banco SET nombre = ?1, tipo_cuenta = ?2, numero_cuenta = ?3, titular = ?4 WHERE id = ?5",
          a.cuenta.nombre, a.cuenta.tipo_cuenta, a.cuenta.numero_cuenta, a.cuenta.titular, a.id);
  return nullptr;
}

struct DesactivarCuentaBancoArgs {
  int64_t id{};
  POS_RECORD(DesactivarCuentaBancoArgs, POS_ALL, POS_REQ(id))
};

Result<std::nullptr_t> desactivar_cuenta_banco(Context& ctx, DesactivarCuentaBancoArgs a) {
  auto db = ctx.db->lock();
  // Only the flag changes, so a second call leaves the row as the first did.
  db->run("UPDATE cuentas_banco SET activa = 0 WHERE id = ?1", a.id);
  return nullptr;
}

}  // namespace

void register_cuentas_banco(CommandRegistry& reg) {
  reg.add(Declaracion{"crear_cuenta_banco", Modo::Sync, Area::CobrosBancosYGastos}.responde_registro("listar_cuentas_banco").solo_admin(),
          crear_cuenta_banco);
  // The only command here without solo_admin(); its body must stay free of writes to match
  // solo_lectura().
  reg.add(Declaracion{"listar_cuentas_banco", Modo::Sync, Area::CobrosBancosYGastos}.con_sesion().desde_red().solo_lectura(), listar_cuentas_banco);
  reg.add(Declaracion{"actualizar_cuenta_banco", Modo::Sync, Area::CobrosBancosYGastos}.solo_admin(),
          actualizar_cuenta_banco);
  reg.add(Declaracion{"desactivar_cuenta_banco", Modo::Sync, Area::CobrosBancosYGastos}.solo_admin(),
          desactivar_cuenta_banco);
}

}  // namespace pos
