// What customers owe and what the shop owes its suppliers: open balances by
// debtor and creditor with their overdue part, and every account of one of
// them with the days it is overdue.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "test_reportes_fixture.hpp"

namespace pos::test {
namespace {

class ReportesCuentas : public ReportesTest {
 protected:
  int64_t cxc(int64_t cliente_id, double total, double pagado, const std::string& estado, const json& vence,
              int64_t venta_id = 0) {
    if (!venta_id) venta_id = venta(dia() + " 08:00:00", total, "ana", {{"cliente_id", cliente_id}});
    return fila("cuentas_por_cobrar", {{"cliente_id", cliente_id}, {"venta_id", venta_id}, {"monto_total", total},
                                       {"monto_pagado", pagado}, {"saldo", total - pagado}, {"estado", estado},
                                       {"fecha_vencimiento", vence}});
  }
  int64_t cxp(int64_t proveedor_id, const json& compra_id, double total, double pagado, const std::string& estado,
              const json& vence) {
    return fila("cuentas_por_pagar", {{"proveedor_id", proveedor_id}, {"compra_id", compra_id}, {"monto_total", total},
                                      {"monto_pagado", pagado}, {"saldo", total - pagado}, {"estado", estado},
                                      {"fecha_vencimiento", vence}});
  }
  static std::vector<std::string> claves(const json& o) {
    std::vector<std::string> out;
    for (auto it = o.begin(); it != o.end(); ++it) out.push_back(it.key());
    return out;
  }
};

TEST_F(ReportesCuentas, SaldosPorClienteSoloDeCuentasAbiertas) {
  int64_t ana = cliente("Ana", "0912345675"), beto = cliente("Beto"), caro = cliente("Caro");
  sql("UPDATE clientes SET telefono = '0991', identificacion = NULL WHERE id = " + std::to_string(beto));
  // Ana: three open accounts (one due yesterday, one today, one without date),
  // one settled with a later payment. The latest payment shown is one of
  // those counted in what she paid: the confirmed 5.05 on an open account,
  // not the settled account's nor a transfer still awaiting confirmation.
  cxc(ana, 10.10, 0, "PENDIENTE", dia(-1));
  int64_t abonada = cxc(ana, 20.20, 5.05, "ABONADA", dia());
  cxc(ana, 30.30, 0, "VENCIDA", nullptr);
  int64_t pagada = cxc(ana, 40, 40, "PAGADA", dia(-30));
  fila("pagos_cuenta", {{"cuenta_id", pagada}, {"monto", 40}, {"fecha", "2026-02-01 10:00:00"}});
  fila("pagos_cuenta", {{"cuenta_id", pagada}, {"monto", 0}, {"fecha", "2026-01-01 10:00:00"}});
  fila("pagos_cuenta", {{"cuenta_id", abonada}, {"monto", 5.05}, {"fecha", "2026-01-15 10:00:00"}});
  fila("pagos_cuenta", {{"cuenta_id", abonada}, {"monto", 3}, {"fecha", "2026-03-01 10:00:00"}, {"estado", "PENDIENTE"}});
  // Caro owes 0.01 more after paying 1.00: no open balance, no row.
  // Beto: a balance of 0.02 counts; Caro's 0.01 does not.
  cxc(beto, 0.02, 0, "PENDIENTE", dia(5));
  cxc(caro, 1.01, 1.00, "PENDIENTE", dia(-5));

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
  EXPECT_EQ(r[0]["ultimo_pago_fecha"], "2026-01-15 10:00:00");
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

TEST_F(ReportesCuentas, DetalleDeUnClienteConDiasDeAtraso) {
  int64_t ana = cliente("Ana");
  int64_t ayer = cxc(ana, 10, 0, "PENDIENTE", dia(-1));
  int64_t hoy = cxc(ana, 10, 0, "PENDIENTE", dia());
  int64_t manana = cxc(ana, 10, 0, "PENDIENTE", dia(1));
  int64_t en_tres = cxc(ana, 10, 0, "PENDIENTE", dia(3));
  int64_t sin_fecha = cxc(ana, 10, 0, "PENDIENTE", nullptr);
  int64_t pagada = cxc(ana, 7, 7, "PAGADA", dia(-40));
  int64_t abonada = cxc(ana, 9, 4, "ABONADA", dia(-2));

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
  EXPECT_EQ(p["venta_fecha"], dia() + " 08:00:00");

  EXPECT_EQ(ok("reporte_cxc_detalle_cliente", {{"clienteId", 9999}}), json::array());
  EXPECT_EQ(err("reporte_cxc_detalle_cliente", json::object()),
            "invalid args `clienteId` for command `reporte_cxc_detalle_cliente`: command reporte_cxc_detalle_cliente "
            "missing required key clienteId");
  EXPECT_NE(err("reporte_cxc_detalle_cliente", {{"clienteId", "1"}}).find("invalid args `clienteId`"), std::string::npos);
}

TEST_F(ReportesCuentas, PagosAProveedores) {
  int64_t acme = proveedor_nuevo("Acme", "1790000000001", {{"email", "a@acme.ec"}});
  int64_t bodega = proveedor_nuevo("Bodega");
  int64_t compra = fila("compras", {{"numero", "C-7"}, {"proveedor_id", acme}, {"numero_factura", "001-001-000000045"},
                                    {"fecha", "2026-03-02 10:00:00"}, {"total", 50}});
  int64_t con_compra = cxp(acme, compra, 50, 20, "PENDIENTE", dia(-3));
  int64_t suelta = cxp(acme, nullptr, 12.5, 0, "PENDIENTE", nullptr);
  int64_t pagada = cxp(acme, nullptr, 8, 8, "PAGADA", dia(-9));
  fila("pagos_proveedor", {{"cuenta_id", pagada}, {"monto", 8}, {"fecha", "2026-03-09 09:00:00"}});
  fila("pagos_proveedor", {{"cuenta_id", con_compra}, {"monto", 20}, {"fecha", "2026-03-05 09:00:00"}});
  cxp(bodega, nullptr, 0.01, 0, "PENDIENTE", dia(-1));
  cxp(bodega, nullptr, 100, 0, "ANULADA", dia(-1));

  json r = ok("reporte_cxp_por_proveedor");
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
  EXPECT_EQ(r[0]["ultimo_pago_fecha"], "2026-03-09 09:00:00");

  json d = ok("reporte_cxp_detalle_proveedor", {{"proveedorId", acme}});
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0]["cuenta_id"], suelta);  // PENDIENTE without due date first
  EXPECT_TRUE(d[0]["compra_id"].is_null());
  EXPECT_TRUE(d[0]["compra_numero"].is_null());
  EXPECT_TRUE(d[0]["numero_factura"].is_null());
  EXPECT_TRUE(d[0]["compra_fecha"].is_null());
  EXPECT_TRUE(d[0]["dias_atraso"].is_null());
  EXPECT_EQ(d[1]["cuenta_id"], con_compra);
  EXPECT_EQ(d[1]["compra_id"], compra);
  EXPECT_EQ(d[1]["compra_numero"], "C-7");
  EXPECT_EQ(d[1]["numero_factura"], "001-001-000000045");
  EXPECT_EQ(d[1]["compra_fecha"], "2026-03-02 10:00:00");
  EXPECT_EQ(d[1]["dias_atraso"], 3);
  EXPECT_EQ(d[1]["saldo"].get<double>(), 30.0);
  EXPECT_EQ(d[2]["cuenta_id"], pagada);
  EXPECT_EQ(ok("reporte_cxp_detalle_proveedor", {{"proveedorId", 424242}}), json::array());

  sesion_como(5, "Caja", "CAJERO");
  for (const char* comando : {"reporte_cxc_por_cliente", "reporte_cxp_por_proveedor"})
    EXPECT_EQ(err(comando), "No tiene permiso para ver reportes") << comando;
  EXPECT_EQ(err("reporte_cxp_detalle_proveedor", {{"proveedorId", acme}}), "No tiene permiso para ver reportes");
}

}  // namespace
}  // namespace pos::test
