// The closing summary of a cash session through `obtener_resumen_caja`:
// figures by payment form, mixed parts, voided sales, which documents count,
// the session's period and the lists, from sales and movements inserted
// directly in the database.
#include <gtest/gtest.h>

#include "support/fixture.hpp"

namespace pos::test {
namespace {

class ResumenCaja : public PosTest {
 protected:
  ResumenCaja() {
    sesion_admin();
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('nombre_negocio', 'Bazar Ñandú')");
  }

  void caja(int64_t id, const std::string& apertura, const std::string& cierre_sql, double inicial = 100,
            const std::string& extra_cols = "", const std::string& extra_vals = "") {
    sql("INSERT INTO caja (id, fecha_apertura, fecha_cierre, monto_inicial, monto_ventas, monto_esperado, estado, usuario" +
        extra_cols + ") VALUES (" + std::to_string(id) + ", '" + apertura + "', " + cierre_sql + ", " +
        std::to_string(inicial) + ", 0, " + std::to_string(inicial) + ", " +
        (cierre_sql == "NULL" ? "'ABIERTA'" : "'CERRADA'") + ", 'ana'" + extra_vals + ")");
  }

  // A sale created at `creada` (local time text) and returns its id.
  int64_t venta(const std::string& numero, const std::string& creada, double total, const std::string& forma,
                const std::string& tipo_documento = "NOTA_VENTA", const std::string& tipo_estado = "COMPLETADA",
                int anulada = 0) {
    sql("INSERT INTO ventas (numero, cliente_id, fecha, created_at, subtotal_sin_iva, total, forma_pago, tipo_documento, "
        "tipo_estado, anulada, usuario_id) VALUES ('" + numero + "', 1, '" + creada + "', '" + creada + "', " +
        std::to_string(total) + ", " + std::to_string(total) + ", '" + forma + "', '" + tipo_documento + "', '" +
        tipo_estado + "', " + std::to_string(anulada) + ", 1)");
    return sql_int("SELECT id FROM ventas WHERE numero = '" + numero + "'");
  }

  void parte(int64_t venta_id, const std::string& forma, double monto) {
    sql("INSERT INTO pagos_venta (venta_id, forma_pago, monto) VALUES (" + std::to_string(venta_id) + ", '" + forma +
        "', " + std::to_string(monto) + ")");
  }

  json resumen(int64_t caja_id) { return ok("obtener_resumen_caja", {{"cajaId", caja_id}}); }
};

TEST_F(ResumenCaja, FigurasPorFormaDePagoSoloDeVentasReales) {
  caja(1, "2025-03-01 08:00:00", "NULL");
  venta("V-1", "2025-03-01 09:00:00", 10, "EFECTIVO");
  venta("V-2", "2025-03-01 09:05:00", 5, "Tarjeta");
  venta("V-3", "2025-03-01 09:10:00", 7, "TRANSFERENCIA");
  venta("V-4", "2025-03-01 09:15:00", 3, "FIADO", "FACTURA");
  venta("V-5", "2025-03-01 09:20:00", 6, "CHEQUE");
  venta("V-6", "2025-03-01 09:25:00", 4, "VALE");
  // Mixed, stored in lower case: its parts count, its own total does not.
  auto m1 = venta("V-7", "2025-03-01 09:30:00", 20, "mixto");
  parte(m1, "EFECTIVO", 12);
  parte(m1, "tarjeta", 8);
  // Two on-account parts: one sale on credit, not two.
  auto m2 = venta("V-8", "2025-03-01 09:35:00", 9, "MIXTO");
  parte(m2, "CREDITO", 2);
  parte(m2, "FIADO", 3);
  parte(m2, "TRANSFER", 4);
  // Not sales of this session's cash: voided, quotation, draft, guide.
  auto anulada = venta("V-9", "2025-03-01 09:40:00", 100, "EFECTIVO", "NOTA_VENTA", "COMPLETADA", 1);
  venta("COT-1", "2025-03-01 09:45:00", 50, "EFECTIVO", "NOTA_VENTA", "COTIZACION");
  venta("BR-1", "2025-03-01 09:50:00", 30, "EFECTIVO", "BORRADOR", "BORRADOR");
  venta("GR-1", "2025-03-01 09:55:00", 40, "EFECTIVO", "NOTA_VENTA", "GUIA_REMISION");
  auto cot_mixta = venta("COT-2", "2025-03-01 10:00:00", 60, "MIXTO", "COTIZACION", "COTIZACION");
  parte(cot_mixta, "EFECTIVO", 60);
  parte(anulada, "EFECTIVO", 100);

  auto r = resumen(1);
  EXPECT_DOUBLE_EQ(r["total_ventas"].get<double>(), 10 + 5 + 7 + 3 + 6 + 4 + 20 + 9);
  EXPECT_EQ(r["num_ventas"], 8);
  EXPECT_DOUBLE_EQ(r["total_efectivo"].get<double>(), 10 + 12);
  EXPECT_DOUBLE_EQ(r["total_tarjeta"].get<double>(), 5 + 8);
  EXPECT_DOUBLE_EQ(r["total_transferencia"].get<double>(), 7 + 4);
  EXPECT_DOUBLE_EQ(r["total_fiado"].get<double>(), 3 + 2 + 3);
  EXPECT_EQ(r["total_credito"], r["total_fiado"]);
  EXPECT_DOUBLE_EQ(r["total_cheque"].get<double>(), 6);
  EXPECT_DOUBLE_EQ(r["total_otros"].get<double>(), 4);
  EXPECT_EQ(r["num_ventas_credito"], 2);   // V-4 and V-8
  EXPECT_EQ(r["num_ventas_transfer"], 2);  // V-3 and V-8
  // The groups add up to the sales.
  double formas = r["total_efectivo"].get<double>() + r["total_tarjeta"].get<double>() +
                  r["total_transferencia"].get<double>() + r["total_fiado"].get<double>() +
                  r["total_cheque"].get<double>() + r["total_otros"].get<double>();
  EXPECT_DOUBLE_EQ(formas, r["total_ventas"].get<double>());

  // The list shows the real sales, the voided one marked; the lower-case
  // mixed sale carries its breakdown.
  std::vector<std::string> numeros;
  for (const auto& v : r["ventas_lista"]) numeros.push_back(v["numero"]);
  EXPECT_EQ(numeros, (std::vector<std::string>{"V-1", "V-2", "V-3", "V-4", "V-5", "V-6", "V-7", "V-8", "V-9"}));
  EXPECT_EQ(r["ventas_lista"][8]["anulada"], 1);
  EXPECT_EQ(r["ventas_lista"][6]["desglose_pagos"], "EFECTIVO:$12.00 + tarjeta:$8.00");
  EXPECT_EQ(r["ventas_lista"][7]["desglose_pagos"], "CREDITO:$2.00 + FIADO:$3.00 + TRANSFER:$4.00");
  EXPECT_TRUE(r["ventas_lista"][0]["desglose_pagos"].is_null());
  EXPECT_EQ(r["ventas_lista"][0]["usuario"], "ADMINISTRADOR");
  EXPECT_EQ(r["ventas_lista"][0]["cliente_nombre"], "CONSUMIDOR FINAL");
}

TEST_F(ResumenCaja, UnaSesionCerradaCubreSoloSuPeriodo) {
  caja(1, "2025-03-01 08:00:00", "'2025-03-01 12:00:00'", 100, ", monto_real, diferencia", ", 118, -2");
  caja(2, "2025-03-01 12:30:00", "NULL", 118, ", caja_anterior_id", ", 1");
  venta("V-1", "2025-03-01 07:59:59", 1, "EFECTIVO");  // before the opening
  venta("V-2", "2025-03-01 09:00:00", 20, "EFECTIVO");
  venta("V-3", "2025-03-01 12:00:00", 5, "TRANSFER");  // at the closing second
  venta("V-4", "2025-03-01 13:00:00", 40, "EFECTIVO");
  venta("V-5", "2025-03-02 09:00:00", 8, "TARJETA");
  sql(R"(INSERT INTO notas_credito (numero, venta_id, cliente_id, fecha, motivo, total)
         VALUES ('NC-1', 2, 1, '2025-03-01 10:00:00', 'Cambio', 3), ('NC-2', 4, 1, '2025-03-01 14:00:00', 'Cambio', 4))");
  sql(R"(INSERT INTO cuentas_por_cobrar (id, cliente_id, venta_id, monto_total, saldo) VALUES (1, 1, 2, 50, 50);
         INSERT INTO pagos_cuenta (cuenta_id, monto, fecha, forma_pago, estado) VALUES
           (1, 6, '2025-03-01 11:00:00', 'EFECTIVO', 'CONFIRMADO'),
           (1, 7, '2025-03-01 15:00:00', 'EFECTIVO', 'CONFIRMADO'),
           (1, 9, '2025-03-01 11:30:00', 'TRANSFERENCIA', 'PENDIENTE'))");

  auto pasada = resumen(1);
  EXPECT_DOUBLE_EQ(pasada["total_ventas"].get<double>(), 25);
  EXPECT_EQ(pasada["num_ventas"], 2);
  EXPECT_DOUBLE_EQ(pasada["total_efectivo"].get<double>(), 20);
  EXPECT_DOUBLE_EQ(pasada["total_transferencia"].get<double>(), 5);
  EXPECT_EQ(pasada["ventas_lista"].size(), 2u);
  EXPECT_EQ(pasada["num_notas_credito"], 1);
  EXPECT_DOUBLE_EQ(pasada["total_notas_credito"].get<double>(), 3);
  EXPECT_DOUBLE_EQ(pasada["total_cobros_efectivo"].get<double>(), 6);
  EXPECT_DOUBLE_EQ(pasada["total_cobros_banco"].get<double>(), 0);  // pending collections do not count
  EXPECT_EQ(pasada["cobros_lista"].size(), 1u);

  auto abierta = resumen(2);
  EXPECT_DOUBLE_EQ(abierta["total_ventas"].get<double>(), 48);  // no end while open
  EXPECT_EQ(abierta["num_ventas"], 2);
  EXPECT_EQ(abierta["num_notas_credito"], 1);
  EXPECT_DOUBLE_EQ(abierta["total_cobros_efectivo"].get<double>(), 7);
  EXPECT_EQ(abierta["caja_anterior_id"], 1);
  EXPECT_DOUBLE_EQ(abierta["monto_cierre_anterior"].get<double>(), 118);
}

TEST_F(ResumenCaja, MovimientosListasYFormaDelRegistro) {
  caja(3, "2025-03-01 08:00:00", "'2025-03-01 19:00:00'", 50,
       ", motivo_diferencia_apertura, motivo_descuadre, usuario_cierre, observacion",
       ", 'Billete roto', 'Faltante', 'admin', 'Sin novedad'");
  caja(4, "2025-03-01 20:00:00", "NULL");
  sql(R"(INSERT INTO cuentas_banco (id, nombre, tipo_cuenta, numero_cuenta, titular) VALUES (1, 'Banco Pichincha', 'AHORROS', '123', 'Yo');
         INSERT INTO retiros_caja (caja_id, monto, motivo, banco_id, referencia, usuario, fecha, estado, tipo) VALUES
           (3, 30, 'Depósito', 1, 'DEP-1', 'ana', '2025-03-01 12:00:00', 'EN_TRANSITO', 'RETIRO'),
           (3, 10, 'Cambio', NULL, NULL, 'admin', '2025-03-01 13:00:00', 'CONFIRMADO', 'INGRESO'),
           (3, 5, 'Sin tipo', NULL, NULL, 'ana', '2025-03-01 14:00:00', 'SIN_DEPOSITO', NULL),
           (3, 7, 'Banco borrado', 99, '', 'ana', '2025-03-01 15:00:00', 'DEPOSITADO', 'RETIRO'),
           (4, 99, 'Otra sesión', NULL, NULL, 'ana', '2025-03-01 15:00:00', 'SIN_DEPOSITO', 'RETIRO');
         INSERT INTO gastos (descripcion, monto, categoria, fecha, caja_id) VALUES
           ('Cloro', 4.25, NULL, '2025-03-01 11:00:00', 3), ('', 8.5, 'Transporte', '2025-03-01 12:00:00', 3),
           ('Otra sesión', 50, 'X', '2025-03-01 12:00:00', NULL);
         INSERT INTO caja_eventos (caja_id, evento, usuario, motivo, timestamp) VALUES
           (3, 'CIERRE', 'admin', NULL, '2025-03-01 19:00:00'), (3, 'APERTURA', 'ana', 'Billete roto', '2025-03-01 08:00:00');
         INSERT INTO categorias (id, nombre) VALUES (1, 'Bebidas');
         INSERT INTO productos (id, nombre, precio_venta, categoria_id) VALUES (1, 'Cola', 1, 1), (2, 'Pan', 1, NULL);)");
  auto v = venta("V-1", "2025-03-01 09:00:00", 11.5, "EFECTIVO");
  auto cot = venta("COT-1", "2025-03-01 09:30:00", 99, "EFECTIVO", "NOTA_VENTA", "COTIZACION");
  for (auto id : {v, cot})
    sql("INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal) VALUES (" +
        std::to_string(id) + ", 1, 3, 2.5, 7.5), (" + std::to_string(id) + ", 2, 4, 1, 4), (" + std::to_string(id) +
        ", NULL, 1, 0, 0)");

  auto r = resumen(3);
  // Keys in their fixed order.
  std::vector<std::string> claves;
  for (auto it = r.begin(); it != r.end(); ++it) claves.push_back(it.key());
  EXPECT_EQ(claves, (std::vector<std::string>{
                        "caja", "total_ventas", "num_ventas", "total_efectivo", "total_transferencia", "total_fiado",
                        "total_gastos", "total_cobros_efectivo", "total_cobros_banco", "total_retiros",
                        "total_ingresos", "total_notas_credito", "num_notas_credito", "nombre_negocio", "ruc",
                        "direccion", "ventas_por_categoria", "motivo_diferencia_apertura", "motivo_descuadre",
                        "usuario_cierre", "caja_anterior_id", "monto_cierre_anterior", "eventos", "depositos",
                        "total_credito", "total_tarjeta", "total_cheque", "total_otros", "num_ventas_credito",
                        "num_ventas_transfer", "retiros", "ventas_lista", "gastos_lista", "cobros_lista"}));
  EXPECT_EQ(r["caja"]["id"], 3);
  EXPECT_EQ(r["caja"]["estado"], "CERRADA");
  EXPECT_EQ(r["caja"]["observacion"], "Sin novedad");
  EXPECT_EQ(r["nombre_negocio"], "Bazar Ñandú");
  EXPECT_EQ(r["ruc"], "");
  EXPECT_EQ(r["motivo_diferencia_apertura"], "Billete roto");
  EXPECT_EQ(r["motivo_descuadre"], "Faltante");
  EXPECT_EQ(r["usuario_cierre"], "admin");
  EXPECT_TRUE(r["caja_anterior_id"].is_null());
  EXPECT_TRUE(r["monto_cierre_anterior"].is_null());

  EXPECT_DOUBLE_EQ(r["total_retiros"].get<double>(), 30 + 5 + 7);  // NULL tipo counts as a withdrawal
  EXPECT_DOUBLE_EQ(r["total_ingresos"].get<double>(), 10);
  ASSERT_EQ(r["retiros"].size(), 4u);
  EXPECT_EQ(r["retiros"][1]["motivo"], "Cambio");
  EXPECT_EQ(r["retiros"][0]["banco_nombre"], "Banco Pichincha");
  ASSERT_EQ(r["depositos"].size(), 2u);
  EXPECT_EQ(r["depositos"][0], (json{{"monto", 30.0}, {"banco_nombre", "Banco Pichincha"}, {"referencia", "DEP-1"},
                                     {"estado", "EN_TRANSITO"}, {"fecha", "2025-03-01 12:00:00"}}));
  EXPECT_TRUE(r["depositos"][1]["banco_nombre"].is_null());  // its bank account no longer exists

  EXPECT_DOUBLE_EQ(r["total_gastos"].get<double>(), 12.75);
  ASSERT_EQ(r["gastos_lista"].size(), 2u);
  EXPECT_EQ(r["gastos_lista"][0], (json{{"fecha", "2025-03-01 11:00:00"}, {"categoria", "Otros"}, {"descripcion", "Cloro"},
                                        {"monto", 4.25}, {"usuario", nullptr}}));

  ASSERT_EQ(r["eventos"].size(), 2u);
  EXPECT_EQ(r["eventos"][0]["evento"], "APERTURA");
  EXPECT_EQ(r["eventos"][1]["motivo"], nullptr);

  // Categories from completed sales only; lines without a product or category together.
  EXPECT_EQ(r["ventas_por_categoria"], (json::array({json::array({"Bebidas", 7.5}), json::array({"Sin categoria", 4.0})})));
  EXPECT_EQ(r["ventas_lista"].size(), 1u);
}

TEST_F(ResumenCaja, SesionSinMovimientosYSesionInexistente) {
  caja(5, "2025-03-05 08:00:00", "NULL", 20);
  auto r = resumen(5);
  for (const char* k : {"total_ventas", "total_efectivo", "total_gastos", "total_retiros", "total_otros"})
    EXPECT_EQ(r[k], 0.0) << k;
  for (const char* k : {"ventas_por_categoria", "eventos", "depositos", "retiros", "ventas_lista", "gastos_lista",
                        "cobros_lista"})
    EXPECT_EQ(r[k], json::array()) << k;
  EXPECT_EQ(r["caja"]["monto_inicial"], 20.0);
  EXPECT_EQ(err("obtener_resumen_caja", {{"cajaId", 999}}), "Caja no encontrada: Query returned no rows");
}

}  // namespace
}  // namespace pos::test
