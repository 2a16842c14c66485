// What customers owe and what the shop owes its suppliers: open balances by
// debtor and creditor with their overdue part, and every account of one of
// them with the days it is overdue.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <tuple>
#include <vector>

#include "platform/data_dir.hpp"
#include "reportes/cuentas.hpp"
#include "support/planes_consulta.hpp"
#include "test_reportes_fixture.hpp"
#include "util/money.hpp"

namespace pos::test {
namespace {

class ReportesCuentas : public ReportesTest {
 protected:
  // A receivable of `total`, opened by a sale on credit to `cliente_id` (its
  // record allowing credit) made at `cuando`, due on `vence` (null: no due
  // date). Its id.
  int64_t cxc(int64_t cliente_id, double total, const json& vence, const std::string& cuando) {
    const int64_t cuenta = cuenta_por_cobrar_de(venta_fiada_el(cuando, total, cliente_id));
    // No command sets a receivable's due date; older versions did.
    if (!vence.is_null()) ajustar("cuentas_por_cobrar", cuenta, "fecha_vencimiento = '" + vence.get<std::string>() + "'");
    return cuenta;
  }
  // A payment of `monto` to receivable `cuenta_id` made at `cuando` by an
  // administrator (confirmed at once, whatever its form).
  void pago(int64_t cuenta_id, double monto, const std::string& cuando, const std::string& forma = "EFECTIVO") {
    a_las(cuando, [&] {
      como("ana");
      cobrar(cuenta_id, monto, forma);
    });
  }
  // Older versions marked a receivable paid in part, or overdue, in its state.
  void estado_antiguo(int64_t cuenta_id, const std::string& estado) {
    ajustar("cuentas_por_cobrar", cuenta_id, "estado = '" + estado + "'");
  }
  static std::vector<std::string> claves(const json& o) {
    std::vector<std::string> out;
    for (auto it = o.begin(); it != o.end(); ++it) out.push_back(it.key());
    return out;
  }
};

TEST_F(ReportesCuentas, SaldosPorClienteSoloDeCuentasAbiertas) {
  const std::string vendido = dia(-45) + " 08:00:00";
  int64_t ana = cliente_con_credito("Ana", "0912345675");
  int64_t beto = TiendaTest::cliente_con_credito("Beto", "", {{"telefono", "0991"}});
  int64_t caro = cliente_con_credito("Caro");
  // Ana: three open accounts (one due yesterday, one today, one without date),
  // one settled with a later payment. The latest payment shown is one of
  // those counted in what she paid: the confirmed 5.05 on an open account,
  // not the settled account's nor a transfer still awaiting confirmation.
  cxc(ana, 10.10, dia(-1), vendido);
  int64_t abonada = cxc(ana, 20.20, dia(), vendido);
  int64_t vencida = cxc(ana, 30.30, nullptr, vendido);
  int64_t pagada = cxc(ana, 40, dia(-30), vendido);
  pago(abonada, 5.05, dia(-44) + " 10:00:00");
  pago(pagada, 40, dia(-40) + " 10:00:00");
  // Older versions stored a payment of 0.00 too.
  ajustar("pagos_cuenta", pago_de_cuenta_sin_comprobar(pagada, 0, "CONFIRMADO"), "fecha = '" + dia(-45) + " 10:00:00'");
  a_las(dia(-35) + " 10:00:00", [&] {
    sesion_admin();
    const int64_t cajera = usuario_nuevo("Cajera", "5151", "CAJERO");
    sesion_como(cajera, "Cajera", "CAJERO");
    cobrar(abonada, 3, "TRANSFERENCIA");
  });
  EXPECT_EQ(sql_text("SELECT estado FROM pagos_cuenta WHERE cuenta_id = " + std::to_string(abonada) + " AND monto = 3"),
            "PENDIENTE");
  estado_antiguo(abonada, "ABONADA");
  estado_antiguo(vencida, "VENCIDA");
  // Caro owes 0.01 more after paying 1.00: no open balance, no row.
  // Beto: a balance of 0.02 counts; Caro's 0.01 does not.
  cxc(beto, 0.02, dia(5), vendido);
  pago(cxc(caro, 1.01, dia(-5), vendido), 1.00, dia(-44) + " 11:00:00");

  sesion_admin();
  json r = ok("reporte_cxc_por_cliente");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(claves(r[0]), (std::vector<std::string>{"cliente_id", "cliente_nombre", "identificacion", "monto_vencido",
                                                    "num_cuentas", "proximo_vencimiento", "saldo_pendiente", "telefono",
                                                    "total_facturado", "total_pagado", "ultimo_pago_fecha"}));
  EXPECT_EQ(r[0]["cliente_id"], ana);
  EXPECT_EQ(r[0]["num_cuentas"], 3);
  EXPECT_EQ(r[0]["total_facturado"].get<double>(), 60.6);
  EXPECT_EQ(r[0]["total_pagado"].get<double>(), 5.05);
  EXPECT_EQ(r[0]["saldo_pendiente"].get<double>(), 55.55);
  EXPECT_EQ(r[0]["monto_vencido"].get<double>(), 10.1);  // due yesterday; today's is not overdue yet
  EXPECT_EQ(r[0]["proximo_vencimiento"], dia(-1));
  EXPECT_EQ(r[0]["ultimo_pago_fecha"], dia(-44) + " 10:00:00");
  EXPECT_EQ(r[0]["identificacion"], "0912345675");
  EXPECT_TRUE(r[0]["telefono"].is_null());
  EXPECT_EQ(r[1]["cliente_id"], beto);
  EXPECT_EQ(r[1]["saldo_pendiente"].get<double>(), 0.02);
  EXPECT_EQ(r[1]["monto_vencido"].get<double>(), 0.0);
  EXPECT_TRUE(r[1]["identificacion"].is_null());
  EXPECT_EQ(r[1]["telefono"], "0991");
  EXPECT_TRUE(r[1]["ultimo_pago_fecha"].is_null());
  EXPECT_EQ(r[1]["total_pagado"].get<double>(), 0.0);
}

// Each customer's latest payment is read from that customer's receivables
// and their payments, never by stepping through every confirmed payment of
// the shop once per customer (on a shop of 5,000 customers owing and 45,000
// payments: 43 s, against 0.3 s).
TEST_F(ReportesCuentas, ElUltimoPagoDeCadaClienteSeLeeDeSusCuentas) {
  int64_t ana = cliente_con_credito("Ana", "0912345675");
  pago(cxc(ana, 10, nullptr, dia(-3) + " 08:00:00"), 1, dia(-2) + " 10:00:00");
  sesion_admin();
  const auto sentencias = test::sentencias_de(*ctx_.db, [&] { ok("reporte_cxc_por_cliente"); });
  size_t vistas = 0;
  for (const auto& s : sentencias) {
    if (s.find("ultimo_pago_fecha") == std::string::npos) continue;
    ++vistas;
    const std::string plan = test::plan_de(*ctx_.db, s);
    SCOPED_TRACE(plan);
    EXPECT_NE(plan.find("SEARCH c2 USING INDEX"), std::string::npos);
    EXPECT_NE(plan.find("(cliente_id=?"), std::string::npos);
    EXPECT_NE(plan.find("SEARCH pc USING INDEX idx_pos_pagos_cuenta_cuenta (cuenta_id=?)"), std::string::npos);
  }
  EXPECT_EQ(vistas, 1u);
}

TEST_F(ReportesCuentas, DetalleDeUnClienteConDiasDeAtraso) {
  const std::string vendido = dia(-45) + " 08:00:00";
  int64_t ana = cliente_con_credito("Ana");
  int64_t ayer = cxc(ana, 10, dia(-1), vendido);
  int64_t hoy = cxc(ana, 10, dia(), vendido);
  int64_t manana = cxc(ana, 10, dia(1), vendido);
  int64_t en_tres = cxc(ana, 10, dia(3), vendido);
  int64_t sin_fecha = cxc(ana, 10, nullptr, vendido);
  int64_t pagada = cxc(ana, 7, dia(-40), vendido);
  pago(pagada, 7, dia(-41) + " 10:00:00");
  int64_t abonada = cxc(ana, 9, dia(-2), vendido);
  pago(abonada, 4, dia(-41) + " 11:00:00");
  estado_antiguo(abonada, "ABONADA");

  sesion_admin();
  json r = ok("reporte_cxc_detalle_cliente", {{"clienteId", ana}});
  std::vector<int64_t> orden;
  for (const auto& f : r) orden.push_back(f["cuenta_id"].get<int64_t>());
  // By state descending, then due date, the one without date first.
  EXPECT_EQ(orden, (std::vector<int64_t>{sin_fecha, ayer, hoy, manana, en_tres, pagada, abonada}));
  auto fila_de = [&](int64_t id) {
    for (const auto& f : r)
      if (f["cuenta_id"] == id) return f;
    return json();
  };
  EXPECT_EQ(fila_de(ayer)["dias_atraso"], 1);
  EXPECT_EQ(fila_de(hoy)["dias_atraso"], 0);
  EXPECT_EQ(fila_de(manana)["dias_atraso"], 0);
  EXPECT_EQ(fila_de(en_tres)["dias_atraso"], -2);
  EXPECT_TRUE(fila_de(sin_fecha)["dias_atraso"].is_null());
  EXPECT_TRUE(fila_de(sin_fecha)["fecha_vencimiento"].is_null());
  const json p = fila_de(pagada);
  EXPECT_EQ(claves(p), (std::vector<std::string>{"cuenta_id", "dias_atraso", "estado", "fecha_vencimiento",
                                                 "monto_pagado", "monto_total", "saldo", "venta_fecha", "venta_id",
                                                 "venta_numero"}));
  EXPECT_EQ(p["saldo"].get<double>(), 0.0);
  EXPECT_EQ(p["estado"], "PAGADA");
  EXPECT_EQ(p["venta_numero"], sql_text("SELECT numero FROM ventas WHERE id = " + p["venta_id"].dump()));
  EXPECT_EQ(p["venta_fecha"], vendido);

  EXPECT_EQ(ok("reporte_cxc_detalle_cliente", {{"clienteId", 9999}}), json::array());
  EXPECT_EQ(err("reporte_cxc_detalle_cliente", json::object()),
            "Falta el campo «clienteId»");
  EXPECT_NE(err("reporte_cxc_detalle_cliente", {{"clienteId", "1"}}).find("«clienteId"), std::string::npos);
}

TEST_F(ReportesCuentas, PagosAProveedores) {
  int64_t acme = proveedor_nuevo("Acme", "1790000000001", {{"email", "a@acme.ec"}});
  int64_t bodega = proveedor_nuevo("Bodega");
  const int64_t insumo = producto("Insumo", 0, 1);
  // A purchase on credit made at `cuando` for `dias` days: the payable it
  // opens falls due that many days later, at the purchase's hour.
  const auto a_credito = [&](int64_t proveedor, double total, const std::string& cuando, const json& mas = json::object()) {
    return a_las(cuando, [&] {
      json extra = {{"es_credito", true}, {"forma_pago", "CREDITO"}, {"dias_credito", 30}};
      for (const auto& [k, v] : mas.items()) extra[k] = v;
      const int64_t compra = compra_nueva(proveedor, insumo, 1, total, extra);
      return std::pair{compra, sql_int("SELECT id FROM cuentas_por_pagar WHERE compra_id = " + std::to_string(compra))};
    });
  };
  const auto pagar = [&](int64_t cuenta, double monto, const std::string& cuando) {
    a_las(cuando, [&] { ok("registrar_pago_proveedor", {{"cuentaId", cuenta}, {"monto", monto}, {"formaPago", "EFECTIVO"}}); });
  };
  const std::string comprado = dia(-33) + " 10:00:00";
  const auto [compra, con_compra] = a_credito(acme, 50, comprado, {{"tipo_documento", "FACTURA"}, {"numero_factura", "001-001-000000045"}});
  // Older versions let a payable be entered by hand, with no purchase nor due date.
  int64_t suelta = cuenta_por_pagar_sin_compra(acme, 12.5);
  int64_t pagada = a_credito(acme, 8, dia(-39) + " 10:00:00").second;
  pagar(con_compra, 20, dia(-30) + " 09:00:00");
  pagar(pagada, 8, dia(-20) + " 09:00:00");
  a_credito(bodega, 0.01, dia(-31) + " 10:00:00");
  const int64_t anulada = a_credito(bodega, 100, dia(-31) + " 11:00:00").first;
  ok("anular_compra", {{"id", anulada}, {"motivo", "factura equivocada"}});

  // Read in the morning: the purchase of 10:00 fell due three whole days ago.
  sesion_admin();
  const auto leer = [&](const std::string& comando, const json& args = json::object()) {
    return a_las(dia() + " 08:00:00", [&] { return ok(comando, args); });
  };
  json r = leer("reporte_cxp_por_proveedor");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(claves(r[0]), (std::vector<std::string>{"email", "monto_vencido", "num_cuentas", "proveedor_id",
                                                    "proveedor_nombre", "proximo_vencimiento", "ruc", "saldo_pendiente",
                                                    "telefono", "total_facturado", "total_pagado", "ultimo_pago_fecha"}));
  EXPECT_EQ(r[0]["proveedor_id"], acme);
  EXPECT_EQ(r[0]["num_cuentas"], 2);
  EXPECT_EQ(r[0]["saldo_pendiente"].get<double>(), 42.5);
  EXPECT_EQ(r[0]["monto_vencido"].get<double>(), 30.0);
  EXPECT_EQ(r[0]["ruc"], "1790000000001");
  EXPECT_EQ(r[0]["email"], "a@acme.ec");
  EXPECT_TRUE(r[0]["telefono"].is_null());
  EXPECT_EQ(r[0]["ultimo_pago_fecha"], dia(-20) + " 09:00:00");

  json d = leer("reporte_cxp_detalle_proveedor", {{"proveedorId", acme}});
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0]["cuenta_id"], suelta);  // PENDIENTE without due date first
  EXPECT_TRUE(d[0]["compra_id"].is_null());
  EXPECT_TRUE(d[0]["compra_numero"].is_null());
  EXPECT_TRUE(d[0]["numero_factura"].is_null());
  EXPECT_TRUE(d[0]["compra_fecha"].is_null());
  EXPECT_TRUE(d[0]["dias_atraso"].is_null());
  EXPECT_EQ(d[1]["cuenta_id"], con_compra);
  EXPECT_EQ(d[1]["compra_id"], compra);
  EXPECT_EQ(d[1]["compra_numero"], sql_text("SELECT numero FROM compras WHERE id = " + std::to_string(compra)));
  EXPECT_EQ(d[1]["numero_factura"], "001-001-000000045");
  EXPECT_EQ(d[1]["compra_fecha"], comprado);
  EXPECT_EQ(d[1]["dias_atraso"], 3);
  EXPECT_EQ(d[1]["saldo"].get<double>(), 30.0);
  EXPECT_EQ(d[2]["cuenta_id"], pagada);
  EXPECT_EQ(ok("reporte_cxp_detalle_proveedor", {{"proveedorId", 424242}}), json::array());

  sesion_como(5, "Caja", "CAJERO");
  for (const char* comando : {"reporte_cxc_por_cliente", "reporte_cxp_por_proveedor"})
    EXPECT_EQ(err(comando), "No tiene permiso para ver reportes") << comando;
  EXPECT_EQ(err("reporte_cxp_detalle_proveedor", {{"proveedorId", acme}}), "No tiene permiso para ver reportes");
}

// A shop owing more suppliers than a page: balances that tie, awkward
// amounts, accounts paid, voided or left with a cent, states of older versions.
class CxpPaginada : public ReportesCuentas {
 protected:
  CxpPaginada() {
    sql(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 45)
      INSERT INTO proveedores (ruc, nombre, telefono) SELECT printf('179%010d', i),
        CASE WHEN i % 9 = 0 THEN 'Ferretería 50% ' || i ELSE 'Proveedor ' || (i % 7) END, '099' || i FROM n)");
    sql(R"(INSERT INTO cuentas_por_pagar (proveedor_id, monto_total, monto_pagado, saldo, estado, fecha_vencimiento)
      SELECT id, 10.005 * (id % 5 + 1), 0.005 * id, 10.005 * (id % 5 + 1) - 0.005 * id,
        CASE id % 4 WHEN 1 THEN 'ABONADA' WHEN 2 THEN 'VENCIDA' ELSE 'PENDIENTE' END,
        date('now', 'localtime', (id % 3 - 1) || ' day') FROM proveedores WHERE ruc LIKE '179%')");
    sql(R"(INSERT INTO cuentas_por_pagar (proveedor_id, monto_total, monto_pagado, saldo, estado)
      SELECT id, 2.675, 0, 2.675, 'PENDIENTE' FROM proveedores WHERE ruc LIKE '179%' AND id % 2 = 0)");
    // Neither a paid, a voided nor a cent's balance is owed.
    sql(R"(INSERT INTO cuentas_por_pagar (proveedor_id, monto_total, monto_pagado, saldo, estado)
      SELECT id, 5, 5, 0, 'PAGADA' FROM proveedores WHERE ruc LIKE '179%' AND id % 3 = 0
      UNION ALL SELECT id, 7, 0, 7, 'ANULADA' FROM proveedores WHERE ruc LIKE '179%' AND id % 5 = 0
      UNION ALL SELECT id, 1.01, 1, 0.01, 'PENDIENTE' FROM proveedores WHERE ruc LIKE '179%' AND id % 11 = 0)");
    sql(R"(INSERT INTO pagos_proveedor (cuenta_id, monto, forma_pago, fecha)
      SELECT id, 5, 'EFECTIVO', '2025-01-0' || (proveedor_id % 9 + 1) || ' 10:00:00' FROM cuentas_por_pagar
      WHERE estado = 'PAGADA')");
  }
};

// Pages read one after another are the list read whole, the largest balance
// first, for every search; the totals of a search add up every row of it in
// cents, and the reads go through the open payables' own index.
TEST_F(CxpPaginada, PaginasBusquedaYTotalesDeLaListaEntera) {
  for (const char* busqueda : {"", "proveedor 3", "1790000000004", "50%", "   ", "nadie"}) {
    SCOPED_TRACE(busqueda);
    const json filtro = std::string(busqueda).empty() ? json::object() : json{{"busqueda", busqueda}};
    json args = filtro;
    args["limite"] = 500;
    const json entera = ok("reporte_cxp_por_proveedor", args);
    args["limite"] = 4;
    std::vector<json> paginas;
    for (int vuelta = 0; vuelta < 100; ++vuelta) {
      const json pagina = ok("reporte_cxp_por_proveedor", args);
      EXPECT_LE(pagina.size(), 4u);
      if (pagina.empty()) break;
      for (const auto& f : pagina) paginas.push_back(f);
      args["despuesSaldo"] = pagina.back()["saldo_pendiente"];
      args["despuesNombre"] = pagina.back()["proveedor_nombre"];
      args["despuesId"] = pagina.back()["proveedor_id"];
    }
    ASSERT_EQ(paginas.size(), entera.size());
    int64_t saldo = 0, vencido = 0, facturado = 0, pagado = 0, cuentas = 0;
    for (size_t i = 0; i < paginas.size(); ++i) {
      EXPECT_EQ(paginas[i], entera[i]) << i;
      if (i > 0) {
        const auto clave = [](const json& f) {
          return std::tuple(-a_centavos(f["saldo_pendiente"].get<double>()), f["proveedor_nombre"].get<std::string>(),
                            f["proveedor_id"].get<int64_t>());
        };
        EXPECT_LT(clave(paginas[i - 1]), clave(paginas[i])) << i;
      }
      saldo += a_centavos(paginas[i]["saldo_pendiente"].get<double>());
      vencido += a_centavos(paginas[i]["monto_vencido"].get<double>());
      facturado += a_centavos(paginas[i]["total_facturado"].get<double>());
      pagado += a_centavos(paginas[i]["total_pagado"].get<double>());
      cuentas += paginas[i]["num_cuentas"].get<int64_t>();
    }
    const json t = ok("totales_cxp_por_proveedor", filtro);
    EXPECT_EQ(t["proveedores"].get<size_t>(), paginas.size());
    EXPECT_EQ(t["num_cuentas"].get<int64_t>(), cuentas);
    EXPECT_EQ(a_centavos(t["saldo_pendiente"].get<double>()), saldo);
    EXPECT_EQ(a_centavos(t["monto_vencido"].get<double>()), vencido);
    EXPECT_EQ(a_centavos(t["total_facturado"].get<double>()), facturado);
    EXPECT_EQ(a_centavos(t["total_pagado"].get<double>()), pagado);
  }
  // Whom a search finds: the name or the RUC, the % as itself.
  const auto nombres = [&](const std::string& q) {
    std::vector<std::string> v;
    for (const auto& f : ok("reporte_cxp_por_proveedor", {{"busqueda", q}, {"limite", 500}}))
      v.push_back(f["proveedor_nombre"]);
    return v;
  };
  for (const auto& n : nombres("50%")) EXPECT_EQ(n.rfind("Ferretería 50% ", 0), 0u) << n;
  EXPECT_EQ(nombres("50%").size(), 5u);
  EXPECT_EQ(nombres("1790000000004").size(), 1u);
  EXPECT_EQ(nombres("nadie").size(), 0u);
  // The whole list, every supplier owed more than a cent, of a page's most.
  EXPECT_EQ(ok("reporte_cxp_por_proveedor", {{"limite", 500}}).size(), 45u);
  EXPECT_EQ(ok("reporte_cxp_por_proveedor", {{"limite", 100000}}).size(), 45u);
  EXPECT_EQ(ok("reporte_cxp_por_proveedor", json::object()).size(), 45u);
  // A supplier whose accounts were paid shows its latest payment.
  const json todos = ok("reporte_cxp_por_proveedor", {{"busqueda", "1790000000003"}});
  ASSERT_EQ(todos.size(), 1u);
  EXPECT_EQ(todos[0]["ultimo_pago_fecha"], "2025-01-04 10:00:00");

  for (const bool busqueda : {false, true})
    for (const bool despues : {false, true}) {
      const std::string plan = plan_de(*ctx_.db, cuentas_sql::cxp_por_proveedor(busqueda, despues));
      EXPECT_NE(plan.find("idx_pos_cxp_abiertas"), std::string::npos) << plan;
      EXPECT_NE(plan.find("idx_pos_cxp_proveedor"), std::string::npos) << plan;
      for (const char* tabla : {"c2", "p", "pp"}) EXPECT_FALSE(recorre_entera(plan, tabla)) << tabla << "\n" << plan;
      EXPECT_EQ(plan.find("USE TEMP B-TREE FOR GROUP BY"), std::string::npos) << plan;
    }
}

// The export writes every supplier the search finds, in the list's order,
// and the search's totals last.
TEST_F(CxpPaginada, LaExportacionEscribeTodaLaBusqueda) {
  ok("exportar_cxp_por_proveedor", {{"ruta", "cxp.csv"}, {"formato", "csv"}, {"busqueda", "proveedor"}});
  std::ifstream f(carpeta_generados(ctx_.data_dir) / "cxp.csv", std::ios::binary);
  std::vector<std::string> lineas;
  for (std::string l; std::getline(f, l);) lineas.push_back(l);
  const json todas = ok("reporte_cxp_por_proveedor", {{"busqueda", "proveedor"}, {"limite", 500}});
  const json t = ok("totales_cxp_por_proveedor", {{"busqueda", "proveedor"}});
  ASSERT_GT(todas.size(), 30u);
  std::vector<std::string> filas;
  for (const auto& l : lineas)
    if (l.find("Proveedor ") != std::string::npos && l.find("179") != std::string::npos) filas.push_back(l);
  ASSERT_EQ(filas.size(), todas.size());
  for (size_t i = 0; i < todas.size(); ++i)
    EXPECT_NE(filas[i].find(todas[i]["ruc"].get<std::string>()), std::string::npos) << filas[i];
  EXPECT_EQ(lineas.back().rfind("TOTAL", 0) == 0 || lineas.back().find("TOTAL") != std::string::npos, true);
  EXPECT_NE(lineas.back().find(fmt::format("{:.2f}", t["saldo_pendiente"].get<double>())), std::string::npos)
      << lineas.back();
}

}  // namespace
}  // namespace pos::test
