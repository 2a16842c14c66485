#include "db/abrir_db.hpp"

#include <optional>
#include <system_error>

#include "app/ajustes.hpp"
#include "app/config_store.hpp"
#include "app/servicios.hpp"
#include "db/esquema.hpp"
#include "util/credencial.hpp"

namespace pos {

std::filesystem::path ruta_db(const std::filesystem::path& data_dir) { return data_dir / "zarquentovila-pos.db"; }

namespace {

// Columns added at opening time; on a database that has them each statement
// fails harmlessly with a duplicate-column error.
constexpr const char* kColumnasApertura[] = {
    "ALTER TABLE caja ADD COLUMN usuario_id INTEGER",
    "ALTER TABLE ventas ADD COLUMN usuario_id INTEGER",
    "ALTER TABLE ventas ADD COLUMN estado_sri TEXT NOT NULL DEFAULT 'NO_APLICA'",
    "ALTER TABLE ventas ADD COLUMN email_enviado INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE notas_credito ADD COLUMN numero_factura_nc TEXT",
    "ALTER TABLE productos ADD COLUMN destino_preparacion TEXT NOT NULL DEFAULT 'COCINA'",
    "ALTER TABLE notas_credito ADD COLUMN tipo_devolucion TEXT NOT NULL DEFAULT 'TOTAL'",
    "ALTER TABLE notas_credito ADD COLUMN monto_efectivo_devuelto REAL NOT NULL DEFAULT 0",
    "ALTER TABLE notas_credito ADD COLUMN monto_transfer_devuelto REAL NOT NULL DEFAULT 0",
    "ALTER TABLE notas_credito ADD COLUMN monto_credito_devuelto REAL NOT NULL DEFAULT 0",
    "ALTER TABLE notas_credito ADD COLUMN retiro_caja_id INTEGER",
    "ALTER TABLE notas_credito ADD COLUMN metodo_reembolso TEXT NOT NULL DEFAULT 'EFECTIVO'",
    "ALTER TABLE notas_credito ADD COLUMN fecha_autorizacion TEXT",
    "ALTER TABLE compras ADD COLUMN autorizacion TEXT",
    // The product's name and code as the line sold it; NULL on lines recorded
    // before, which show the product's current ones.
    "ALTER TABLE venta_detalles ADD COLUMN nombre_producto TEXT",
    "ALTER TABLE venta_detalles ADD COLUMN codigo_producto TEXT",
    // A sale line sold at a shelf price that includes VAT, whose VAT is
    // what the customer paid less the base.
    "ALTER TABLE venta_detalles ADD COLUMN iva_incluido INTEGER NOT NULL DEFAULT 0",
};

// The VAT a sale line charged, stored with its base by the lines whose own
// figures do not give it back as base x rate: a line at a shelf price with
// VAT, and a bill's part of a line. NULL on the lines stored before, whose
// readers work it out again from the line as the sale did then.
constexpr const char* kColumnaIvaDeLinea = "ALTER TABLE venta_detalles ADD COLUMN iva REAL";

constexpr const char* kColumnasPresentacion[] = {
    "ALTER TABLE compra_detalles ADD COLUMN presentacion_id INTEGER",
    "ALTER TABLE compra_detalles ADD COLUMN presentacion_nombre TEXT",
    "ALTER TABLE compra_detalles ADD COLUMN presentacion_factor REAL",
    "ALTER TABLE compra_detalles ADD COLUMN cantidad_presentacion REAL",
    "ALTER TABLE venta_detalles ADD COLUMN presentacion_id INTEGER",
    "ALTER TABLE venta_detalles ADD COLUMN presentacion_nombre TEXT",
    "ALTER TABLE venta_detalles ADD COLUMN presentacion_factor REAL",
    "ALTER TABLE venta_detalles ADD COLUMN cantidad_presentacion REAL",
};

}  // namespace

void crear_primer_admin(Conn& c, const std::string& pin) {
  std::optional<int64_t> n;
  try {
    n = c.scalar_i64("SELECT COUNT(*) FROM usuarios");
  } catch (const DbError&) {
  }
  if (n && *n > 0) return;
  auto cred = credencial_de_clave(pin);
  try {
    c.run("INSERT INTO usuarios (nombre, pin_hash, pin_salt, rol, activo) VALUES ('ADMINISTRADOR', ?1, ?2, 'ADMIN', 1)",
          cred.hash, cred.salt);
  } catch (const DbError&) {
  }
}

namespace {

// Older demonstration data carried withdrawals larger than the demo cash
// session could hold; replace them with the current amounts.
void corregir_demo(Conn& c) {
  if (!demo_activo(c)) return;
  int borradas = 0;
  try {
    borradas = c.run(R"(DELETE FROM retiros_caja WHERE caja_id = 1 AND (
        (monto = 200.00 AND motivo = 'Deposito banco al cierre del dia') OR
        (monto = 50.00 AND motivo = 'Pago a proveedor de pan') OR
        (monto = 150.00 AND motivo = 'Deposito en Pichincha')))");
  } catch (const DbError&) {
    return;
  }
  if (borradas <= 0) return;
  c.try_exec(R"(INSERT INTO retiros_caja (caja_id, monto, motivo, banco_id, referencia, usuario, estado, fecha) VALUES
      (1, 25.00, 'Deposito banco al cierre del dia', 1, 'DEP-2024001', 'Admin', 'DEPOSITADO', datetime('now', 'localtime', '-3 days')),
      (1, 15.00, 'Pago a proveedor de pan', NULL, NULL, 'Admin', 'SIN_DEPOSITO', datetime('now', 'localtime', '-2 days')),
      (1, 20.00, 'Deposito en Pichincha', 1, NULL, 'Admin', 'EN_TRANSITO', datetime('now', 'localtime', '-1 days')))");
  c.try_exec("UPDATE caja SET monto_esperado = monto_inicial WHERE id = 1");
}

}  // namespace

std::shared_ptr<Database> abrir_db(const std::filesystem::path& file, const OpcionesApertura& op) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

  auto db = Database::open(file);
  auto c = db->lock();
  c->exec(kAjustesDeConexion);
  // Every step of the pass commits on its own; on a new file that is
  // hundreds of synced commits for tables that hold nothing yet.
  std::optional<Transaction> nueva;
  if (c->scalar_i64("SELECT COUNT(*) FROM sqlite_master").value_or(0) == 0) nueva.emplace(*c);
  crear_esquema(*c, op.observar);

  for (const char* sql : kColumnasApertura) c->try_exec(sql);
  // An emptied e-mail relay address gets its seeded default back. The key
  // does not: an owner who blanked it turned the relay off, and a blank stays.
  try {
    ajustes::email_service_url.restablecer_si_vacio(*c);
  } catch (const DbError&) {
  }
  for (const char* sql : kColumnasPresentacion) c->try_exec(sql);
  c->try_exec(kColumnaIvaDeLinea);
  crear_primer_admin(*c, op.pin_admin_inicial);
  corregir_demo(*c);
  if (nueva) nueva->commit();
  return db;
}

}  // namespace pos
