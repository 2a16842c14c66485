// The closing summary of a cash session through `obtener_resumen_caja`:
// figures by payment form, mixed parts, voided sales, which documents count,
// the session's period and the lists. Sessions, sales, notes, collections and
// movements are made through the commands; a session of an earlier day gets
// its hours afterwards, as no command dates in the past.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "printing/resumen_cierre_caja.hpp"
#include "support/planes_consulta.hpp"
#include "support/tienda.hpp"
#include "util/imagen.hpp"

namespace pos::test {
namespace {

class ResumenCaja : public TiendaTest {
 protected:
  ResumenCaja() {
    sesion_admin();
    configurar({{"nombre_negocio", "Bazar Ñandú"}});
    producto_ = producto_nuevo("Cola", 1, 10000, 1, {{"unidad_medida", "LT"}});
  }

  // The lines of a sale of `total` units of one dollar each.
  json de(double total) const { return json::array({linea(producto_, total, 1)}); }

  // The stored hour of a sale, of a session's opening and closing, or of
  // another row of this day (2025-03-01) or of another day.
  void a_las(int64_t venta_id, const std::string& cuando) {
    ajustar_venta(venta_id, "fecha = '" + cuando + "', created_at = '" + cuando + "'");
  }
  void sesion_de(int64_t caja_id, const std::string& apertura, const std::string& cierre = "") {
    ajustar("caja", caja_id,
            "fecha_apertura = '" + apertura + "'" +
                (cierre.empty() ? "" : ", fecha_cierre = '" + cierre + "', cerrada_at = '" + cierre + "'"));
  }

  json resumen(int64_t caja_id) { return ok("obtener_resumen_caja", {{"cajaId", caja_id}}); }

  // The rows the session's reports list, read from the database as a report
  // reads them while it prints: the sales, the expenses, every cash movement
  // in the order of time, and the collections.
  json filas_del_cierre(int64_t caja_id) {
    auto db = ctx_.db->lock();
    auto rep = impresion::construir_reporte_cierre_caja(*db, caja_id);
    EXPECT_TRUE(rep.has_value());
    json f = {{"ventas_lista", json::array()}, {"gastos_lista", json::array()}, {"retiros", json::array()},
              {"cobros_lista", json::array()}};
    if (!rep) return f;
    rep->filas->ventas([&](const VentaResumenCaja& v) { f["ventas_lista"].push_back(rec::write(v)); });
    rep->filas->gastos([&](const GastoResumenCaja& g) { f["gastos_lista"].push_back(rec::write(g)); });
    std::vector<json> movimientos;
    for (bool ingresos : {false, true})
      rep->filas->movimientos(ingresos, [&](const RetiroResumenCaja& m) { movimientos.push_back(rec::write(m)); });
    std::stable_sort(movimientos.begin(), movimientos.end(),
                     [](const json& a, const json& b) { return a["fecha"].get<std::string>() < b["fecha"].get<std::string>(); });
    f["retiros"] = movimientos;
    rep->filas->cobros([&](const CobroResumenCaja& c) { f["cobros_lista"].push_back(rec::write(c)); });
    return f;
  }

  int64_t producto_ = 0;
};

// Each form's figure is a cent amount, never a binary tail of one: sales
// of 0.10 and 0.20 on credit are 0.30 owed, not 0.30000000000000004.
TEST_F(ResumenCaja, CadaFormaSumaEnCentavos) {
  const int64_t caja = caja_abierta(0);
  const int64_t ana = cliente_con_credito("Ana Centavos", "1710034065");
  for (double total : {0.10, 0.20}) {
    json p = pedido(de(total), "FIADO");
    p["cliente_id"] = ana;
    vender(p);
    vender(pedido(de(total), "EFECTIVO", total));
  }
  auto r = resumen(caja);
  EXPECT_EQ(r["total_fiado"].get<double>(), 0.30);
  EXPECT_EQ(r["total_efectivo"].get<double>(), 0.30);
}

TEST_F(ResumenCaja, FigurasPorFormaDePagoSoloDeVentasReales) {
  const int64_t caja = caja_abierta(100);
  const int64_t ana = cliente_con_credito("Ana Cliente", "1710034065");
  std::vector<std::string> vendidas;  // the numbers of the sales, in order
  auto venta = [&](const json& p) {
    json r = vender(p);
    vendidas.push_back(r["venta"]["numero"].get<std::string>());
    return r["venta"]["id"].get<int64_t>();
  };
  venta(pedido(de(10), "EFECTIVO", 10));
  venta(pedido(de(5), "Tarjeta"));
  venta(pedido(de(7), "TRANSFERENCIA"));
  json factura = pedido(de(3), "FIADO");
  factura["tipo_documento"] = "FACTURA";
  factura["cliente_id"] = ana;
  venta(factura);
  venta(pedido(de(6), "CHEQUE"));
  venta(pedido(de(4), "VALE"));
  // Mixed, stored in lower case as an older version did: its parts count,
  // its own total does not.
  const int64_t m1 = venta(pedido_mixto(de(20), {{"EFECTIVO", 12}, {"tarjeta", 8}}));
  ajustar_venta(m1, "forma_pago = 'mixto'");
  // Two on-account parts: one sale on credit, not two.
  json m2 = pedido_mixto(de(9), {{"CREDITO", 2}, {"FIADO", 3}, {"TRANSFER", 4}});
  m2["cliente_id"] = ana;
  venta(m2);
  // Not sales of this session's cash: voided (with its cash part), quotation,
  // draft, guide, and a quotation an older version stored with a part.
  anular(venta(pedido_mixto(de(100), {{"EFECTIVO", 100}})));
  cotizacion_id(pedido(de(50)));
  borrador_id(pedido(de(30)));
  json guia = pedido(de(40));
  guia["cliente_id"] = ana;
  ok("guardar_guia_remision", {{"venta", guia}});
  parte_de_pago_antigua(cotizacion_id(pedido(de(60), "MIXTO")), "EFECTIVO", 60);

  auto r = resumen(caja);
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
  const json filas = filas_del_cierre(caja);
  std::vector<std::string> numeros;
  for (const auto& v : filas["ventas_lista"]) numeros.push_back(v["numero"]);
  EXPECT_EQ(numeros, vendidas);
  ASSERT_EQ(numeros.size(), 9u);
  EXPECT_EQ(filas["ventas_lista"][8]["anulada"], 1);
  EXPECT_EQ(filas["ventas_lista"][6]["desglose_pagos"], "EFECTIVO:$12.00 + tarjeta:$8.00");
  EXPECT_EQ(filas["ventas_lista"][7]["desglose_pagos"], "CREDITO:$2.00 + FIADO:$3.00 + TRANSFER:$4.00");
  EXPECT_TRUE(filas["ventas_lista"][0]["desglose_pagos"].is_null());
  EXPECT_EQ(filas["ventas_lista"][0]["usuario"], "ADMINISTRADOR");
  EXPECT_EQ(filas["ventas_lista"][0]["cliente_nombre"], "CONSUMIDOR FINAL");
}

TEST_F(ResumenCaja, UnaSesionCerradaCubreSoloSuPeriodo) {
  const int64_t ana = cliente_con_credito("Ana Cliente", "1710034065");
  const int64_t primera = caja_abierta(100);
  // A credit sale of the day before, collected during both sessions.
  const int64_t fiada = venta_fiada(de(50), ana);
  const int64_t v1 = vender_id(pedido(de(1), "EFECTIVO", 1));
  const int64_t v2 = vender_id(pedido(de(20), "EFECTIVO", 20));
  const int64_t v3 = vender_id(pedido(de(5), "TRANSFER"));
  const int64_t nc1 = devolver(v2, producto_, 3, "Cambio");
  cerrar(118, "Faltante de sencillo");
  const int64_t segunda = caja_abierta(118);
  const int64_t v4 = vender_id(pedido(de(40), "EFECTIVO", 40));
  const int64_t v5 = vender_id(pedido(de(8), "TARJETA"));
  const int64_t nc2 = devolver(v4, producto_, 4, "Cambio");
  const int64_t cuenta = cuenta_por_cobrar_de(fiada);
  cobrar(cuenta, 6);
  const int64_t cobro_6 = sql_int("SELECT MAX(id) FROM pagos_cuenta");
  cobrar(cuenta, 7);
  const int64_t cobro_7 = sql_int("SELECT MAX(id) FROM pagos_cuenta");
  // A cashier's transfer waits for its check.
  sesion_como(7, "CAJERA ANA", "CAJERO");
  cobrar(cuenta, 9, "TRANSFERENCIA");
  const int64_t cobro_9 = sql_int("SELECT MAX(id) FROM pagos_cuenta");
  sesion_admin();
  ASSERT_EQ(sql_text("SELECT estado FROM pagos_cuenta WHERE id = " + std::to_string(cobro_9)), "PENDIENTE");

  // The first session ran from 8:00 to 12:00 of 2025-03-01, the second from 12:30 on.
  sesion_de(primera, "2025-03-01 08:00:00", "2025-03-01 12:00:00");
  sesion_de(segunda, "2025-03-01 12:30:00");
  a_las(fiada, "2025-02-28 10:00:00");
  ajustar_venta(fiada, "caja_id = NULL");  // of no session, as an older version left it
  // A sale belongs to the drawer it was made in, whatever its hour: the
  // clock of the till that made it, or a sale in the second of a closing,
  // never moves it to another session.
  a_las(v1, "2025-03-01 07:59:59");  // before the opening
  a_las(v2, "2025-03-01 09:00:00");
  a_las(v3, "2025-03-01 12:00:00");  // at the closing second
  a_las(v4, "2025-03-01 13:00:00");
  a_las(v5, "2025-03-02 09:00:00");
  ajustar("notas_credito", nc1, "fecha = '2025-03-01 10:00:00'");
  ajustar("notas_credito", nc2, "fecha = '2025-03-01 14:00:00'");
  ajustar("pagos_cuenta", cobro_6, "fecha = '2025-03-01 11:00:00'");
  ajustar("pagos_cuenta", cobro_7, "fecha = '2025-03-01 15:00:00'");
  ajustar("pagos_cuenta", cobro_9, "fecha = '2025-03-01 11:30:00'");

  auto pasada = resumen(primera);
  EXPECT_DOUBLE_EQ(pasada["total_ventas"].get<double>(), 26);
  EXPECT_EQ(pasada["num_ventas"], 3);
  EXPECT_DOUBLE_EQ(pasada["total_efectivo"].get<double>(), 21);
  EXPECT_DOUBLE_EQ(pasada["total_transferencia"].get<double>(), 5);
  EXPECT_EQ(filas_del_cierre(primera)["ventas_lista"].size(), 3u);
  EXPECT_EQ(pasada["num_notas_credito"], 1);
  EXPECT_DOUBLE_EQ(pasada["total_notas_credito"].get<double>(), 3);
  EXPECT_DOUBLE_EQ(pasada["total_cobros_efectivo"].get<double>(), 6);
  EXPECT_DOUBLE_EQ(pasada["total_cobros_banco"].get<double>(), 0);  // pending collections do not count
  EXPECT_EQ(pasada["num_cobros"], 1);
  EXPECT_EQ(filas_del_cierre(primera)["cobros_lista"].size(), 1u);

  auto abierta = resumen(segunda);
  EXPECT_DOUBLE_EQ(abierta["total_ventas"].get<double>(), 48);  // the next day's too: no end while open
  EXPECT_EQ(abierta["num_ventas"], 2);
  EXPECT_EQ(abierta["num_notas_credito"], 1);
  EXPECT_DOUBLE_EQ(abierta["total_cobros_efectivo"].get<double>(), 7);
  EXPECT_EQ(abierta["caja_anterior_id"], primera);
  EXPECT_DOUBLE_EQ(abierta["monto_cierre_anterior"].get<double>(), 118);
}

TEST_F(ResumenCaja, MovimientosListasYFormaDelRegistro) {
  const int64_t pichincha = cuenta_banco_nueva("Banco Pichincha",
                                               {{"tipo_cuenta", "AHORROS"}, {"numero_cuenta", "123"}, {"titular", "Yo"}});
  const int64_t otro_banco = cuenta_banco_nueva("Banco Cerrado");
  const int64_t cola = producto_nuevo("Cola", 2.5, 100, 1, {{"categoria_id", categoria_nueva("Bebidas")}, {"unidad_medida", "LT"}});
  const int64_t pan = producto_nuevo("Pan", 1, 100);
  // An expense of no session.
  const int64_t otro_gasto = gasto_nuevo("Otra sesión", 50, {{"categoria", "X"}});

  const int64_t caja = caja_abierta(50);
  const json lineas = json::array({linea(cola, 3, 2.5), linea(pan, 4, 1)});
  const int64_t v = vender_id(pedido(lineas, "EFECTIVO", 11.5));
  // A line whose product an older version lost, with the sale and its quotation.
  linea_sin_producto_antigua(v);
  const int64_t cot = cotizacion_id(pedido(lineas));
  linea_sin_producto_antigua(cot);
  const int64_t cloro = gasto_nuevo("Cloro", 4.25);
  const int64_t transporte = gasto_nuevo("", 8.5, {{"categoria", "Transporte"}});
  const int64_t cambio = ingresar(10, "Cambio");
  // A cashier who may register deposits takes the cash to the bank.
  sesion_como(7, "ana", "CAJERO", R"({"confirmar_depositos":true})");
  const int64_t deposito = retirar(30, "Depósito", pichincha, "DEP-1");
  const int64_t sin_tipo = retirar(5, "Sin tipo");
  sesion_admin();
  const int64_t borrado = retirar(7, "Banco borrado", otro_banco);
  // Expected 50 + 11.50 + 10 - 4.25 - 8.50 - 42 = 16.75; 25 cents short.
  ok("cerrar_caja", {{"montoReal", 16.5}, {"motivoDescuadre", "Faltante"}, {"observacion", "Sin novedad"}});
  const int64_t siguiente = caja_abierta(16.5);
  const int64_t otro_retiro = retirar(9, "Otra sesión");

  // The session ran from 8:00 to 19:00 of 2025-03-01; the next opened at 20:00.
  sesion_de(caja, "2025-03-01 08:00:00", "2025-03-01 19:00:00");
  sesion_de(siguiente, "2025-03-01 20:00:00");
  ajustar_venta(v, "fecha = '2025-03-01 09:00:00', created_at = '2025-03-01 09:00:00'");
  ajustar_venta(cot, "fecha = '2025-03-01 09:30:00', created_at = '2025-03-01 09:30:00'");
  ajustar("gastos", cloro, "fecha = '2025-03-01 11:00:00'");
  ajustar("gastos", transporte, "fecha = '2025-03-01 12:00:00'");
  ajustar("gastos", otro_gasto, "fecha = '2025-03-01 12:00:00'");
  ajustar("retiros_caja", deposito, "fecha = '2025-03-01 12:00:00'");
  ajustar("retiros_caja", cambio, "fecha = '2025-03-01 13:00:00'");
  // Stored before withdrawals had a type.
  ajustar("retiros_caja", sin_tipo, "fecha = '2025-03-01 14:00:00', tipo = NULL");
  // Its bank account was deleted outright, as older versions did.
  ajustar("retiros_caja", borrado, "fecha = '2025-03-01 15:00:00', banco_id = 99");
  ajustar("retiros_caja", otro_retiro, "fecha = '2025-03-01 15:00:00'");
  for (const char* evento : {"APERTURA", "CIERRE"})
    ajustar("caja_eventos",
            sql_int("SELECT id FROM caja_eventos WHERE caja_id = " + std::to_string(caja) + " AND evento = '" + evento + "'"),
            std::string("timestamp = '2025-03-01 ") + (evento == std::string("APERTURA") ? "08" : "19") + ":00:00'");

  auto r = resumen(caja);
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
                        "num_ventas_transfer", "num_ventas_efectivo", "total_abonos_servicio", "total_abonos_mesa", "num_gastos", "num_retiros", "num_ingresos", "num_cobros"}));
  EXPECT_EQ(r["caja"]["id"], caja);
  EXPECT_EQ(r["caja"]["estado"], "CERRADA");
  EXPECT_EQ(r["caja"]["observacion"], "Sin novedad");
  EXPECT_EQ(r["nombre_negocio"], "Bazar Ñandú");
  EXPECT_EQ(r["ruc"], "");
  // The first opening of the shop: nothing to compare with, nothing it continues.
  EXPECT_TRUE(r["motivo_diferencia_apertura"].is_null());
  EXPECT_EQ(r["motivo_descuadre"], "Faltante");
  EXPECT_EQ(r["usuario_cierre"], "ADMINISTRADOR");
  EXPECT_TRUE(r["caja_anterior_id"].is_null());
  EXPECT_TRUE(r["monto_cierre_anterior"].is_null());

  EXPECT_DOUBLE_EQ(r["total_retiros"].get<double>(), 30 + 5 + 7);  // NULL tipo counts as a withdrawal
  EXPECT_DOUBLE_EQ(r["total_ingresos"].get<double>(), 10);
  const json filas = filas_del_cierre(caja);
  EXPECT_EQ(r["num_retiros"].get<int64_t>() + r["num_ingresos"].get<int64_t>(), 4);
  ASSERT_EQ(filas["retiros"].size(), 4u);
  EXPECT_EQ(filas["retiros"][1]["motivo"], "Cambio");
  EXPECT_EQ(filas["retiros"][0]["banco_nombre"], "Banco Pichincha");
  ASSERT_EQ(r["depositos"].size(), 2u);
  EXPECT_EQ(r["depositos"][0], (json{{"monto", 30.0}, {"banco_nombre", "Banco Pichincha"}, {"referencia", "DEP-1"},
                                     {"estado", "EN_TRANSITO"}, {"fecha", "2025-03-01 12:00:00"}}));
  EXPECT_TRUE(r["depositos"][1]["banco_nombre"].is_null());  // its bank account no longer exists

  EXPECT_DOUBLE_EQ(r["total_gastos"].get<double>(), 12.75);
  EXPECT_EQ(r["num_gastos"], 2);
  ASSERT_EQ(filas["gastos_lista"].size(), 2u);
  EXPECT_EQ(filas["gastos_lista"][0], (json{{"fecha", "2025-03-01 11:00:00"}, {"categoria", "Otros"}, {"descripcion", "Cloro"},
                                        {"monto", 4.25}, {"usuario", nullptr}}));

  ASSERT_EQ(r["eventos"].size(), 2u);
  EXPECT_EQ(r["eventos"][0]["evento"], "APERTURA");
  EXPECT_EQ(r["eventos"][0]["motivo"], nullptr);
  EXPECT_EQ(r["eventos"][1]["evento"], "CIERRE");
  EXPECT_EQ(r["eventos"][1]["motivo"], "Faltante");

  // Categories from completed sales only; lines without a product or category together.
  EXPECT_EQ(r["ventas_por_categoria"], (json::array({json::array({"Bebidas", 7.5}), json::array({"Sin categoria", 4.0})})));
  EXPECT_EQ(filas["ventas_lista"].size(), 1u);
}

TEST_F(ResumenCaja, SesionSinMovimientosYSesionInexistente) {
  const int64_t caja = caja_abierta(20);
  auto r = resumen(caja);
  for (const char* k : {"total_ventas", "total_efectivo", "total_gastos", "total_retiros", "total_otros"})
    EXPECT_EQ(r[k], 0.0) << k;
  for (const char* k : {"ventas_por_categoria", "depositos"}) EXPECT_EQ(r[k], json::array()) << k;
  for (const char* k : {"num_gastos", "num_retiros", "num_ingresos", "num_cobros"}) EXPECT_EQ(r[k], 0) << k;
  const json filas = filas_del_cierre(caja);
  for (const auto& [lista, leidas] : filas.items()) EXPECT_EQ(leidas, json::array()) << lista;
  // Only the opening.
  ASSERT_EQ(r["eventos"].size(), 1u);
  EXPECT_EQ(r["eventos"][0]["evento"], "APERTURA");
  EXPECT_EQ(r["caja"]["monto_inicial"], 20.0);
  EXPECT_EQ(err("obtener_resumen_caja", {{"cajaId", 999}}), "Caja no encontrada");
}

// A busy drawer holds more sales, expenses and movements than a page: the
// summary answers its figures and how many rows each list holds, never the
// rows; the expenses are read a page at a time, and the detailed closing
// report reads every row from the database as it prints.
TEST_F(ResumenCaja, UnaCajaConMasFilasQueUnaPaginaRespondeSusCifrasSinLasFilas) {
  constexpr int kFilas = 650;
  const int64_t caja = caja_abierta(100);
  sql(fmt::format(R"(BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO ventas (numero, fecha, subtotal_sin_iva, iva, total, forma_pago, monto_recibido, estado, tipo_documento,
                    usuario, caja_id)
SELECT 'L-' || i, datetime('now', 'localtime', '-' || (i % 300) || ' seconds'), 1.15, 0, 1.15, 'EFECTIVO', 1.15,
       'COMPLETADA', 'NOTA_VENTA', 'ADMINISTRADOR', {1} FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO gastos (descripcion, monto, categoria, fecha, caja_id)
SELECT 'Gasto ' || i, 0.05, 'Varios', datetime('now', 'localtime', '-' || (i % 300) || ' seconds'), {1} FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO retiros_caja (caja_id, monto, motivo, usuario, fecha, tipo)
SELECT {1}, 0.10, 'Retiro ' || i, 'ADMINISTRADOR', datetime('now', 'localtime', '-' || (i % 300) || ' seconds'),
       CASE WHEN i % 10 = 0 THEN 'INGRESO' ELSE 'RETIRO' END FROM n;
COMMIT;)",
                  kFilas, caja));
  const auto r = resumen(caja);
  // The figures are those of the one expected-cash rule, over every row
  // (the sums of stored amounts, as they were before the lists left).
  EXPECT_EQ(r["num_ventas"], kFilas);
  EXPECT_NEAR(r["total_ventas"].get<double>(), 747.5, 1e-6);
  EXPECT_NEAR(r["total_efectivo"].get<double>(), 747.5, 1e-6);
  EXPECT_EQ(r["num_gastos"], kFilas);
  EXPECT_NEAR(r["total_gastos"].get<double>(), 32.5, 1e-6);
  EXPECT_EQ(r["num_retiros"], kFilas - kFilas / 10);
  EXPECT_EQ(r["num_ingresos"], kFilas / 10);
  EXPECT_NEAR(r["total_retiros"].get<double>(), 58.5, 1e-6);
  EXPECT_NEAR(r["total_ingresos"].get<double>(), 6.5, 1e-6);
  EXPECT_NEAR(r["caja"]["monto_esperado"].get<double>(), 100 + 747.5 - 32.5 - 58.5 + 6.5, 1e-6);
  EXPECT_EQ(r["caja"]["monto_esperado"], ok("obtener_caja_abierta")["monto_esperado"]);
  // Bounded: no list of the reply grows with the session.
  EXPECT_LT(r.dump().size(), 4096u) << r.dump().size();
  for (const auto& [clave, valor] : r.items()) {
    if (valor.is_array()) {
      EXPECT_LE(valor.size(), 2u) << clave;
    }
  }

  // The expenses a page at a time, newest first, each once.
  std::set<int64_t> vistos;
  json args = {{"cajaId", caja}, {"limite", 1000}};
  for (int paginas = 0; paginas < 10; ++paginas) {
    const json pagina = ok("listar_gastos_caja", args);
    if (pagina.empty()) break;
    EXPECT_LE(pagina.size(), 500u);
    for (size_t i = 1; i < pagina.size(); ++i) EXPECT_GE(pagina[i - 1]["fecha"], pagina[i]["fecha"]);
    for (const auto& g : pagina) EXPECT_TRUE(vistos.insert(g["id"].get<int64_t>()).second);
    args["despuesFecha"] = pagina.back()["fecha"];
    args["despuesId"] = pagina.back()["id"];
  }
  EXPECT_EQ(vistos.size(), static_cast<size_t>(kFilas));
  // Through the drawer's index, never by walking every expense.
  for (const auto& sentencia : sentencias_de(*ctx_.db, [&] { ok("listar_gastos_caja", args); }))
    if (sentencia.find("FROM gastos") != std::string::npos) {
      const std::string plan = plan_de(*ctx_.db, sentencia);
      EXPECT_NE(plan.find("idx_pos_gastos_caja"), std::string::npos) << plan;
    }

  // The detailed ticket of the closed session lists every sale.
  cerrar(100 + 747.5 - 32.5 - 58.5 + 6.5);
  const json b64 = ok("obtener_reporte_caja", {{"cajaId", caja}, {"formato", "TICKET"}, {"detallado", true}});
  auto ticket = decodificar_base64(b64.get<std::string>());
  ASSERT_TRUE(ticket.has_value());
  for (int i = 1; i <= kFilas; ++i) EXPECT_NE(ticket->find("L-" + std::to_string(i) + " "), std::string::npos) << i;
  EXPECT_NE(ticket->find("Total Gastos (" + std::to_string(kFilas) + "):"), std::string::npos);
  EXPECT_NE(ticket->find("Gasto " + std::to_string(kFilas)), std::string::npos);
}

}  // namespace
}  // namespace pos::test
