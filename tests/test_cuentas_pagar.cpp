// Payables through their commands: the creditors' summary, the open payables,
// the overdue ones, supplier payments (partial, exact, within and above the
// tolerance, refused) with their history; and the ledger of the bank
// accounts with the sign of each kind of movement and its detail.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <tuple>

#include "support/ids.hpp"
#include "support/planes_consulta.hpp"
#include "support/tienda.hpp"
#include "util/money.hpp"

namespace pos {
namespace {

using test::s;
std::string n(double v) { return json(v).dump(); }

class CuentasPagar : public test::TiendaTest {
 protected:
  CuentasPagar() { sesion_admin(); }

  int64_t proveedor(const std::string& nombre) {
    return proveedor_nuevo(nombre, "1790012344001", {{"dias_credito", 30}});
  }
  // A payable as a credit purchase leaves it: one unit of a product bought
  // on credit for `monto` (registrar_compra). `mas` sets further columns of
  // the payable afterwards, for what no command writes at test time (a due
  // date or creation date in the past).
  int64_t cuenta(int64_t proveedor_id, double monto, const std::string& mas = "") {
    if (!producto_) producto_ = producto_nuevo("Harina", 2, 0, 1);
    const int64_t compra = compra_nueva(proveedor_id, producto_, 1, monto, {{"es_credito", true}});
    const int64_t id = sql_int("SELECT id FROM cuentas_por_pagar WHERE compra_id = " + s(compra));
    if (!mas.empty()) ajustar("cuentas_por_pagar", id, mas);
    return id;
  }
  // A payable paid in full, and one whose purchase was voided.
  int64_t pagada(int64_t proveedor_id, double monto, const std::string& mas = "") {
    const int64_t id = cuenta(proveedor_id, monto, mas);
    pagar(id, monto);
    return id;
  }
  int64_t anulada(int64_t proveedor_id, double monto, const std::string& mas = "") {
    const int64_t id = cuenta(proveedor_id, monto, mas);
    ok("anular_compra", {{"id", compra_de(id)}, {"motivo", "error de digitación"}});
    return id;
  }
  int64_t compra_de(int64_t cuenta_id) {
    return sql_int("SELECT compra_id FROM cuentas_por_pagar WHERE id = " + s(cuenta_id));
  }
  std::string numero_compra(int64_t cuenta_id) {
    return sql_text("SELECT numero FROM compras WHERE id = " + s(compra_de(cuenta_id)));
  }
  int64_t banco(const std::string& nombre) { return cuenta_banco_nueva(nombre); }
  json pagar(int64_t cuenta_id, double monto, json mas = json::object()) {
    json a{{"cuentaId", cuenta_id}, {"monto", monto}, {"formaPago", "EFECTIVO"}};
    for (auto& [k, v] : mas.items()) a[k] = v;
    return ok("registrar_pago_proveedor", a);
  }
  std::string rechazo_pago(int64_t cuenta_id, double monto) {
    return err("registrar_pago_proveedor", {{"cuentaId", cuenta_id}, {"monto", monto}, {"formaPago", "EFECTIVO"}});
  }
  double col(int64_t cuenta_id, const std::string& c) {
    return sql_num("SELECT " + c + " FROM cuentas_por_pagar WHERE id = " + s(cuenta_id));
  }
  std::string estado(int64_t cuenta_id) {
    return sql_text("SELECT estado FROM cuentas_por_pagar WHERE id = " + s(cuenta_id));
  }

  int64_t producto_ = 0;
};

// A payment to a supplier, like a new supplier, records who made it.
TEST_F(CuentasPagar, ElPagoYElProveedorQuedanANombreDeQuienLosRegistra) {
  sesion_como(9, "Marta Compras", "CAJERO", R"({"gestionar_compras":true})");
  const int64_t p = sql_int("SELECT id FROM proveedores WHERE id = " +
                            s(ok("crear_proveedor", {{"proveedor", {{"nombre", "Molinos"}, {"dias_credito", 30},
                                                                     {"activo", true}}}})["id"].get<int64_t>()));
  EXPECT_EQ(sql_text("SELECT usuario || '|' || usuario_id FROM proveedores WHERE id = " + s(p)), "Marta Compras|9");
  sesion_admin();
  const int64_t id = cuenta(p, 40);
  sesion_como(9, "Marta Compras", "CAJERO", R"({"gestionar_compras":true})");
  pagar(id, 15);
  EXPECT_EQ(sql_text("SELECT usuario || '|' || usuario_id || '|' || monto FROM pagos_proveedor WHERE cuenta_id = " +
                     s(id)),
            "Marta Compras|9|15.0");
}

TEST_F(CuentasPagar, SinCuentasAbiertasLasTresListasEstanVacias) {
  int64_t p = proveedor("Pagado");
  pagada(p, 8);
  anulada(p, 5, "fecha_vencimiento = '2020-01-01'");
  EXPECT_EQ(ok("resumen_acreedores"), json::array());
  EXPECT_EQ(ok("listar_cuentas_pagar"), json::array());
  EXPECT_EQ(ok("alertas_pagos_vencidos"), json({{"pagos", json::array()}, {"total", 0}}));
}

TEST_F(CuentasPagar, ResumenDeAcreedoresSoloCuentaLasPendientes) {
  int64_t a = proveedor("Alfa");
  int64_t b = proveedor("Beta");
  cuenta(a, 10.50);
  cuenta(a, 5.25);
  pagada(a, 100);
  anulada(a, 50);
  cuenta(b, 30);
  // A payable whose supplier row is gone is owed to nobody the list can name.
  sql("PRAGMA foreign_keys = OFF");
  cuenta_por_pagar_sin_compra(777, 999);
  sql("PRAGMA foreign_keys = ON");
  json r = ok("resumen_acreedores");
  EXPECT_EQ(r.dump(), json::array({{{"proveedor_id", b}, {"proveedor_nombre", "Beta"}, {"total_deuda", 30.0},
                                    {"num_cuentas", 1}},
                                   {{"proveedor_id", a}, {"proveedor_nombre", "Alfa"}, {"total_deuda", 15.75},
                                    {"num_cuentas", 2}}})
                          .dump());
}

// A supplier with years of open bills is read a page at a time: page after
// page, each after the last payable of the one before, every open payable
// once, newest first within each supplier and the suppliers by name (two of
// one name kept apart by their id), for one supplier and for all.
TEST_F(CuentasPagar, CuentasAbiertasPorPaginas) {
  const int64_t beta = proveedor("Beta");
  const int64_t alfa = proveedor("Alfa");
  const int64_t alfa_2 = proveedor_nuevo("Alfa", "0990012344001", {{"dias_credito", 30}});
  cuenta(alfa, 1);
  cuenta(alfa_2, 2);
  cuenta(beta, 3);
  // Bills copied from one, several to a day so the id orders those of one instant.
  sql(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 330)
INSERT INTO cuentas_por_pagar (proveedor_id, compra_id, monto_total, monto_pagado, saldo, estado, fecha_vencimiento,
                               created_at)
SELECT CASE i % 3 WHEN 0 THEN )" + s(alfa) + " WHEN 1 THEN " + s(alfa_2) + " ELSE " + s(beta) + R"( END, NULL, 1, 0, 1,
       'PENDIENTE', date('now', '+30 days'), datetime('2026-01-01 08:00:00', '+' || (i / 4) || ' days') FROM n)");
  pagada(alfa, 9);

  // The order of the whole list, as the query gives it without pages.
  auto clave = [&](const json& c) {
    return std::make_tuple(c["proveedor_nombre"].get<std::string>(), c["proveedor_id"].get<int64_t>(),
                           c["created_at"].get<std::string>(), c["id"].get<int64_t>());
  };
  auto en_orden = [&](const std::vector<json>& l) {
    for (size_t i = 1; i < l.size(); ++i) {
      auto [n0, p0, f0, i0] = clave(l[i - 1]);
      auto [n1, p1, f1, i1] = clave(l[i]);
      if (std::tie(n0, p0) != std::tie(n1, p1)) {
        if (std::tie(n0, p0) > std::tie(n1, p1)) return false;
      } else if (std::tie(f0, i0) <= std::tie(f1, i1)) return false;
    }
    return true;
  };
  for (const std::optional<int64_t> de : {std::optional<int64_t>{}, std::optional<int64_t>{alfa_2}}) {
    SCOPED_TRACE(de ? "un proveedor" : "todos");
    json args = {{"limite", 40}};
    if (de) args["proveedorId"] = *de;
    std::vector<json> vistas;
    for (int vueltas = 0; vueltas < 50; ++vueltas) {
      auto pagina = ok("listar_cuentas_pagar", args);
      ASSERT_LE(pagina.size(), 40u);
      for (const auto& c : pagina) vistas.push_back(c);
      if (pagina.size() < 40u) break;
      args["despuesProveedor"] = pagina.back()["proveedor_nombre"];
      args["despuesFecha"] = pagina.back()["created_at"];
      args["despuesId"] = pagina.back()["id"];
    }
    const std::string donde = de ? " AND proveedor_id = " + s(*de) : "";
    EXPECT_EQ(static_cast<int64_t>(vistas.size()),
              sql_int("SELECT COUNT(*) FROM cuentas_por_pagar WHERE estado = 'PENDIENTE'" + donde));
    EXPECT_TRUE(en_orden(vistas));
    std::set<int64_t> ids;
    for (const auto& c : vistas) ids.insert(c["id"].get<int64_t>());
    EXPECT_EQ(ids.size(), vistas.size());
  }
  // Without a size a page holds 200; a size beyond the most is the most.
  EXPECT_EQ(ok("listar_cuentas_pagar").size(), 200u);
  EXPECT_EQ(ok("listar_cuentas_pagar", {{"limite", 100000}}).size(), 333u);
}

// The suppliers owed are read a page at a time, the largest debt first (two
// of one debt kept apart by their id): walking the pages, each after the last
// supplier of the one before, gives every supplier owed once, in order; the
// totals are the whole set's, added in cents, whatever page is on view.
TEST_F(CuentasPagar, AcreedoresPorPaginasConTotalesDeTodos) {
  sql(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700)
INSERT INTO proveedores (ruc, nombre) SELECT printf('17%08d001', i), 'Acreedor ' || i FROM n)");
  sql(R"(INSERT INTO cuentas_por_pagar (proveedor_id, monto_total, monto_pagado, saldo, estado, fecha_vencimiento)
SELECT id, 1, 0, 0.1 * (id % 13) + 0.01, 'PENDIENTE', date('now', '+30 days') FROM proveedores WHERE nombre LIKE 'Acreedor %'
UNION ALL SELECT id, 1, 0, 0.2, 'PENDIENTE', date('now', '+30 days') FROM proveedores WHERE nombre LIKE 'Acreedor %' AND id % 3 = 0)");
  pagada(proveedor("Pagado"), 9);
  std::vector<int64_t> esperado;
  {
    auto c = ctx_.db->lock();
    auto st = c->prepare(R"(SELECT proveedor_id FROM cuentas_por_pagar WHERE estado = 'PENDIENTE' GROUP BY proveedor_id
                            ORDER BY SUM(ROUND(saldo * 100)) DESC, proveedor_id)");
    while (st.step()) esperado.push_back(st.i64(0));
  }
  ASSERT_EQ(esperado.size(), 700u);
  for (const int64_t limite : {int64_t{7}, int64_t{100000}}) {
    SCOPED_TRACE(limite);
    json args = {{"limite", limite}};
    const size_t por_pagina = std::min<int64_t>(limite, 500);
    std::vector<int64_t> vistos;
    for (int vuelta = 0; vuelta < 200; ++vuelta) {
      auto pagina = ok("resumen_acreedores", args);
      ASSERT_LE(pagina.size(), por_pagina);
      for (const auto& a : pagina) vistos.push_back(a["proveedor_id"].get<int64_t>());
      if (pagina.size() < por_pagina) break;
      args["despuesDeuda"] = pagina.back()["total_deuda"];
      args["despuesId"] = pagina.back()["proveedor_id"];
    }
    EXPECT_EQ(vistos, esperado);
  }
  EXPECT_EQ(ok("resumen_acreedores").size(), 100u);
  EXPECT_EQ(ok("totales_acreedores"),
            (json{{"total_deuda", sql_num("SELECT SUM(ROUND(saldo * 100)) / 100.0 FROM cuentas_por_pagar WHERE estado = 'PENDIENTE'")},
                  {"num_cuentas", sql_int("SELECT COUNT(*) FROM cuentas_por_pagar WHERE estado = 'PENDIENTE'")},
                  {"num_proveedores", 700}}));
}

TEST_F(CuentasPagar, CuentasAbiertasPorProveedorYFecha) {
  int64_t beta = proveedor("Beta");
  int64_t alfa = proveedor("Alfa");
  int64_t a_vieja = cuenta(alfa, 10, "created_at = '2026-01-01 08:00:00'");
  int64_t c1 = compra_de(a_vieja);
  int64_t a_nueva = cuenta_por_pagar_sin_compra(alfa, 20);
  ajustar("cuentas_por_pagar", a_nueva, "created_at = '2026-02-01 08:00:00'");
  int64_t b_vieja = cuenta(beta, 30, "created_at = '2025-12-01 08:00:00'");
  int64_t b_nueva = cuenta(beta, 40, "created_at = '2026-03-01 08:00:00'");
  pagada(alfa, 50);

  auto ids = [](const json& l) {
    std::vector<int64_t> v;
    for (const auto& c : l) v.push_back(c["id"].get<int64_t>());
    return v;
  };
  EXPECT_EQ(ids(ok("listar_cuentas_pagar")), (std::vector<int64_t>{a_nueva, a_vieja, b_nueva, b_vieja}));
  EXPECT_EQ(ids(ok("listar_cuentas_pagar", {{"proveedorId", beta}})), (std::vector<int64_t>{b_nueva, b_vieja}));
  EXPECT_EQ(ids(ok("listar_cuentas_pagar", {{"proveedorId", nullptr}})).size(), 4u);
  EXPECT_EQ(ok("listar_cuentas_pagar", {{"proveedorId", 4242}}), json::array());

  json l = ok("listar_cuentas_pagar", {{"proveedorId", alfa}});
  EXPECT_EQ(l[1].dump(), json({{"id", a_vieja},
                               {"proveedor_id", alfa},
                               {"compra_id", c1},
                               {"monto_total", 10.0},
                               {"monto_pagado", 0.0},
                               {"saldo", 10.0},
                               {"estado", "PENDIENTE"},
                               {"fecha_vencimiento", nullptr},
                               {"observacion", nullptr},
                               {"created_at", "2026-01-01 08:00:00"},
                               {"proveedor_nombre", "Alfa"},
                               {"compra_numero", "COMP-000000001"}})
                             .dump());
  // Without a purchase, its number is null.
  EXPECT_TRUE(l[0]["compra_id"].is_null());
  EXPECT_TRUE(l[0]["compra_numero"].is_null());
}

TEST_F(CuentasPagar, AlertasDeLasVencidasDesdeElDiaSiguiente) {
  int64_t p = proveedor("Vencido");
  auto dia = [&](int desde_hoy) {
    return sql_text("SELECT date('now', 'localtime', '" + std::to_string(desde_hoy) + " days')");
  };
  // 12.50 bought, 2.50 of it paid.
  int64_t ayer_tarde = cuenta(p, 12.5, "fecha_vencimiento = '" + dia(-1) + " 14:00:00'");
  pagar(ayer_tarde, 2.5);
  int64_t ayer = cuenta_por_pagar_sin_compra(p, 20);
  ajustar("cuentas_por_pagar", ayer, "fecha_vencimiento = '" + dia(-1) + "'");
  int64_t hace_diez = cuenta(p, 30, "fecha_vencimiento = '" + dia(-10) + " 00:00:00'");
  cuenta(p, 40, "fecha_vencimiento = '" + dia(0) + " 09:00:00'");  // due today: not yet
  cuenta(p, 50, "fecha_vencimiento = '" + dia(5) + "'");
  cuenta(p, 60);                                                     // no due date: never
  pagada(p, 70, "fecha_vencimiento = '" + dia(-3) + "'");

  const json alerta = ok("alertas_pagos_vencidos");
  EXPECT_EQ(alerta["total"], 3);
  const json r = alerta["pagos"];
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0]["id"], hace_diez);
  EXPECT_EQ(r[1]["id"], ayer);
  EXPECT_EQ(r[2]["id"], ayer_tarde);
  EXPECT_DOUBLE_EQ(r[0]["dias_vencido"].get<double>(), 10.0);
  EXPECT_DOUBLE_EQ(r[1]["dias_vencido"].get<double>(), 1.0);
  EXPECT_NEAR(r[2]["dias_vencido"].get<double>(), 10.0 / 24.0, 1e-6);
  // Keys in byte order; `total` and `pagado` rather than the column names.
  EXPECT_EQ(r[2].dump(), json({{"dias_vencido", r[2]["dias_vencido"]},
                               {"fecha_vencimiento", dia(-1) + " 14:00:00"},
                               {"id", ayer_tarde},
                               {"numero_compra", numero_compra(ayer_tarde)},
                               {"pagado", 2.5},
                               {"proveedor_nombre", "Vencido"},
                               {"saldo", 10.0},
                               {"total", 12.5}})
                             .dump());
  EXPECT_TRUE(r[1]["numero_compra"].is_null());
}

// A shop months behind on its bills: the alert counts every overdue payable
// and names only the most overdue few.
TEST_F(CuentasPagar, AlertaDeVencidosCuentaTodosYNombraLosMasAtrasados) {
  const int64_t p = proveedor("Atrasado");
  cuenta(p, 1);
  sql(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900)
INSERT INTO cuentas_por_pagar (proveedor_id, compra_id, monto_total, monto_pagado, saldo, estado, fecha_vencimiento)
SELECT )" + s(p) + R"(, NULL, 1, 0, 1, 'PENDIENTE', date('now', 'localtime', '-' || (i + 1) || ' days') FROM n)");
  const json alerta = ok("alertas_pagos_vencidos");
  EXPECT_EQ(alerta["total"], 900);
  ASSERT_EQ(alerta["pagos"].size(), 10u);
  EXPECT_DOUBLE_EQ(alerta["pagos"][0]["dias_vencido"].get<double>(), 901.0);
  for (size_t i = 1; i < 10; ++i)
    EXPECT_GT(alerta["pagos"][i - 1]["dias_vencido"].get<double>(), alerta["pagos"][i]["dias_vencido"].get<double>());
}

TEST_F(CuentasPagar, PagosParcialExactoYSobreElSaldo) {
  int64_t p = proveedor("Acreedor");
  struct Caso {
    const char* nombre;
    double saldo, monto;
    std::string error;  // empty: accepted
    double saldo_nuevo;
    const char* estado;
  };
  const Caso casos[] = {
      {"parcial", 100, 30, "", 70, "PENDIENTE"},
      {"exacto", 100, 100, "", 0, "PAGADA"},
      {"un_centavo_de_mas", 100, 100.01, "", 0, "PAGADA"},
      {"dos_centavos_de_mas", 100, 100.02, "El monto ($100.02) excede el saldo pendiente ($100.00)", 100, "PENDIENTE"},
      {"muy_por_encima", 80.5, 500, "El monto ($500.00) excede el saldo pendiente ($80.50)", 80.5, "PENDIENTE"},
      {"resto_de_medio_centavo", 50, 49.995, "", 50 - 49.995, "PAGADA"},
      {"resto_apenas_sobre_un_centavo", 100, 99.99, "", 100 - 99.99, "PENDIENTE"},
      {"cero", 100, 0, "El monto debe ser mayor a 0", 100, "PENDIENTE"},
      {"negativo", 100, -5, "El monto debe ser mayor a 0", 100, "PENDIENTE"},
      {"fuera_de_rango", 100, 1e13,
       "El monto no es un número válido o supera el máximo permitido (un billón)", 100, "PENDIENTE"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Bought for one dollar more, of which one is paid already.
    int64_t id = cuenta(p, c.saldo + 1);
    pagar(id, 1);
    auto antes = sql_int("SELECT COUNT(*) FROM pagos_proveedor");
    if (c.error.empty()) {
      json r = pagar(id, c.monto);
      EXPECT_EQ(r["id"], id);
      EXPECT_DOUBLE_EQ(r["saldo"].get<double>(), c.saldo_nuevo);
      EXPECT_EQ(r["estado"], c.estado);
      EXPECT_DOUBLE_EQ(r["monto_pagado"].get<double>(), 1 + c.monto);  // the whole amount counts as paid
      EXPECT_EQ(r["proveedor_nombre"], "Acreedor");
      EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pagos_proveedor"), antes + 1);
      EXPECT_DOUBLE_EQ(sql_num("SELECT monto FROM pagos_proveedor WHERE id = (SELECT MAX(id) FROM pagos_proveedor)"),
                       c.monto);
    } else {
      EXPECT_EQ(rechazo_pago(id, c.monto), c.error);
      EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pagos_proveedor"), antes);
      EXPECT_DOUBLE_EQ(col(id, "monto_pagado"), 1);
    }
    EXPECT_DOUBLE_EQ(col(id, "saldo"), c.saldo_nuevo);
    EXPECT_EQ(estado(id), c.estado);
  }
}

TEST_F(CuentasPagar, UnaCuentaSaldadaOAnuladaNoAdmitePagos) {
  int64_t p = proveedor("Acreedor");
  int64_t id = cuenta(p, 60);
  pagar(id, 25);
  EXPECT_DOUBLE_EQ(col(id, "saldo"), 35);
  pagar(id, 35);
  EXPECT_EQ(estado(id), "PAGADA");
  // The payable is looked up first: a zero amount on a settled one is told as such.
  EXPECT_EQ(rechazo_pago(id, 1), "Cuenta no encontrada o ya pagada");
  EXPECT_EQ(rechazo_pago(id, 0), "Cuenta no encontrada o ya pagada");
  int64_t anulada_ = anulada(p, 10);
  EXPECT_EQ(rechazo_pago(anulada_, 5), "Cuenta no encontrada o ya pagada");
  EXPECT_EQ(rechazo_pago(4242, 5), "Cuenta no encontrada o ya pagada");
  EXPECT_DOUBLE_EQ(col(id, "monto_pagado"), 60);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pagos_proveedor"), 2);
}

// The payment row and the payable's balance are one change: when the payable
// cannot be updated, no payment stays behind.
TEST_F(CuentasPagar, UnPagoQueNoPuedeBajarLaCuentaNoQuedaGuardado) {
  int64_t id = cuenta(proveedor("Acreedor"), 100);
  sql(R"(CREATE TRIGGER falla_cxp BEFORE UPDATE ON cuentas_por_pagar
         BEGIN SELECT RAISE(ABORT, 'fallo inyectado'); END)");
  EXPECT_EQ(rechazo_pago(id, 40), "fallo inyectado");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pagos_proveedor"), 0);
  EXPECT_DOUBLE_EQ(col(id, "saldo"), 100);
  sql("DROP TRIGGER falla_cxp");
  EXPECT_DOUBLE_EQ(pagar(id, 40)["saldo"].get<double>(), 60);
}

TEST_F(CuentasPagar, HistorialDePagosDelMasNuevoAlMasViejo) {
  int64_t id = cuenta(proveedor("Acreedor"), 100);
  int64_t pichincha = banco("Pichincha");
  int64_t cerrado = banco("Cerrado");
  pagar(id, 10);
  pagar(id, 20, {{"formaPago", "TRANSFERENCIA"}, {"bancoId", pichincha}, {"numeroComprobante", "TR-1"},
                 {"observacion", "abono"}});
  pagar(id, 30, {{"formaPago", "TRANSFERENCIA"}, {"bancoId", cerrado}});
  sql("UPDATE pagos_proveedor SET fecha = '2026-03-0' || id || ' 10:00:00'");
  sql("DELETE FROM cuentas_banco WHERE id = " + s(cerrado));

  json h = ok("historial_pagos_proveedor", {{"cuentaId", id}});
  ASSERT_EQ(h.size(), 3u);
  EXPECT_DOUBLE_EQ(h[0]["monto"].get<double>(), 30);
  EXPECT_EQ(h[0]["banco_id"], cerrado);
  EXPECT_TRUE(h[0]["banco_nombre"].is_null());  // the account no longer exists
  EXPECT_EQ(h[1].dump(), json({{"id", h[1]["id"]},
                               {"cuenta_id", id},
                               {"monto", 20.0},
                               {"fecha", "2026-03-02 10:00:00"},
                               {"forma_pago", "TRANSFERENCIA"},
                               {"numero_comprobante", "TR-1"},
                               {"observacion", "abono"},
                               {"banco_id", pichincha},
                               {"banco_nombre", "Pichincha"}})
                             .dump());
  EXPECT_TRUE(h[2]["banco_id"].is_null());
  EXPECT_EQ(ok("historial_pagos_proveedor", {{"cuentaId", 4242}}), json::array());
}

// ---------------------------------------------------------------- bank ledger

class LibroBancos : public CuentasPagar {
 protected:
  LibroBancos() {
    pichincha_ = banco("Pichincha");
    guayaquil_ = banco("Guayaquil");
    ana_ = 50;
    cliente_guardado(ana_, "CEDULA", "0102030405", "Ana",
                     {{"telefono", "099"}, {"email", "a@x.ec"}, {"permite_credito", true}});
    caja_ = caja_abierta(100000);
  }

  // A sale as stored, in every form the ledger reads, older versions' ones
  // included ("TRANSFER", mixed case, a bank on a cash sale); `mas` sets
  // further columns.
  int64_t venta(const std::string& numero, double total, const std::string& forma, std::optional<int64_t> banco_id,
                const std::string& fecha, const std::string& mas = "") {
    int64_t id = venta_con_cifras("numero, total, forma_pago, banco_id, fecha",
                                  "'" + numero + "', " + n(total) + ", '" + forma + "', " +
                                      (banco_id ? s(*banco_id) : "NULL") + ", '" + fecha + "'");
    if (!mas.empty()) ajustar_venta(id, mas);
    return id;
  }
  int64_t pago_venta(int64_t venta_id, const std::string& forma, double monto, std::optional<int64_t> banco_id) {
    const int64_t id = parte_de_pago_antigua(venta_id, forma, monto);
    ajustar("pagos_venta", id, "banco_id = " + (banco_id ? s(*banco_id) : std::string("NULL")) + ", referencia = 'REF-PV'");
    return id;
  }
  // A withdrawal of the open session (to a bank when given), dated afterwards.
  int64_t deposito(double monto, std::optional<int64_t> banco_id, const std::string& fecha,
                   const char* referencia = "DEP-1") {
    const int64_t id = retirar(monto, "Depósito del día", banco_id, referencia ? referencia : "");
    ajustar("retiros_caja", id, "fecha = '" + fecha + "'");
    return id;
  }
  // A collection of a credit sale of 500 to Ana, with its form, bank and
  // state (a rejected one is a cashier's transfer the administrator
  // turned down), dated afterwards.
  int64_t cobro(double monto, const std::string& forma, std::optional<int64_t> banco_id, const std::string& fecha,
                const std::string& estado = "CONFIRMADO") {
    if (!harina_) harina_ = producto_nuevo("Harina", 2, 100000);
    const int64_t v = venta_fiada(json::array({linea(harina_, 250, 2)}), ana_);
    ajustar_venta(v, "fecha = '" + fecha + "'");
    const int64_t cc = cuenta_por_cobrar_de(v);
    json extra = {{"numero_comprobante", "COB-1"}};
    if (banco_id) extra["banco_id"] = *banco_id;
    if (estado == "RECHAZADO") sesion_como(7, "cajera", "CAJERO");
    cobrar(cc, monto, forma, extra);
    const int64_t pago = sql_int("SELECT MAX(id) FROM pagos_cuenta");
    sesion_admin();
    if (estado == "RECHAZADO") ok("rechazar_pago_cuenta", {{"pagoId", pago}, {"motivo", "no llegó"}});
    ajustar("pagos_cuenta", pago, "fecha = '" + fecha + "'");
    return pago;
  }
  // A supplier payment made through its command, dated afterwards.
  int64_t pago_proveedor(double monto, const std::string& forma, std::optional<int64_t> banco_id,
                         const std::string& fecha) {
    int64_t p = proveedor("Molinos del Sur");
    // Bought on credit against the supplier's invoice of 2026-03-01.
    if (!producto_) producto_ = producto_nuevo("Harina", 2, 0, 1);
    const int64_t compra = compra_nueva(p, producto_, 1, 1000,
                                        {{"es_credito", true},
                                         {"tipo_documento", "FACTURA"},
                                         {"numero_factura", "001-001-000000123"}});
    ajustar("compras", compra, "fecha = '2026-03-01 09:00:00'");
    const int64_t id = sql_int("SELECT id FROM cuentas_por_pagar WHERE compra_id = " + s(compra));
    json a{{"formaPago", forma}, {"numeroComprobante", "TRF-99"}};
    if (banco_id) a["bancoId"] = *banco_id;
    pagar(id, monto, a);
    int64_t pago = sql_int("SELECT MAX(id) FROM pagos_proveedor");
    sql("UPDATE pagos_proveedor SET fecha = '" + fecha + "' WHERE id = " + s(pago));
    return pago;
  }
  json libro(const std::string& desde, const std::string& hasta, std::optional<int64_t> banco_id = std::nullopt) {
    json a{{"fechaDesde", desde}, {"fechaHasta", hasta}};
    if (banco_id) a["bancoId"] = *banco_id;
    return ok("listar_movimientos_bancarios", a);
  }

  int64_t pichincha_ = 0, guayaquil_ = 0, ana_ = 0, caja_ = 0, harina_ = 0;
};

TEST_F(LibroBancos, IngresosPositivosPagosAProveedoresNegativosYSaldoCorrido) {
  const std::string d = "2026-03-10 ";
  venta("NV-1", 100, "TRANSFER", pichincha_, d + "08:00:00", "cliente_id = " + s(ana_));
  int64_t mixta = venta("NV-2", 90, "MIXTO", std::nullopt, d + "09:00:00");
  pago_venta(mixta, "EFECTIVO", 50, std::nullopt);
  pago_venta(mixta, "TRANSFERENCIA", 40, pichincha_);
  deposito(200, pichincha_, d + "10:00:00");
  cobro(20, "TRANSFERENCIA", pichincha_, d + "11:00:00");
  pago_proveedor(250, "TRANSFERENCIA", pichincha_, d + "12:00:00");

  json l = libro("2026-03-10", "2026-03-10");
  struct Esperado {
    const char* tipo;
    double monto, saldo;
  };
  // Oldest first, the balance of the account after each movement.
  const Esperado esperado[] = {{"VENTA", 100, 100},
                               {"PAGO_VENTA", 40, 140},
                               {"RETIRO_CAJA", 200, 340},
                               {"COBRO_CREDITO", 20, 360},
                               {"PAGO_PROVEEDOR", -250, 110}};
  ASSERT_EQ(l.size(), std::size(esperado));
  double saldo = 0;
  for (size_t i = 0; i < l.size(); ++i) {
    const json& m = l[l.size() - 1 - i];  // the list comes newest first
    SCOPED_TRACE(esperado[i].tipo);
    EXPECT_EQ(m["tipo"], esperado[i].tipo);
    EXPECT_DOUBLE_EQ(m["monto"].get<double>(), esperado[i].monto);
    saldo += m["monto"].get<double>();
    EXPECT_DOUBLE_EQ(saldo, esperado[i].saldo);
    EXPECT_EQ(m["banco_nombre"], "Pichincha");
    EXPECT_FALSE(m.contains("banco_id"));
  }
  // The supplier payment keeps its own amount; only the ledger shows it leaving.
  EXPECT_DOUBLE_EQ(sql_num("SELECT monto FROM pagos_proveedor"), 250);
}

// The screen's figures are the back end's, of every movement of the period
// (of one account when named): supplier payments leave, a transfer the bank
// rejected is listed but never reached the account, one still to verify and
// a deposit in transit are summed apart; all in cents.
TEST_F(LibroBancos, LasCifrasDelPeriodoSumanCadaMovimiento) {
  const std::string d = "2026-03-10 ";
  venta("NV-1", 100.005, "TRANSFER", pichincha_, d + "08:00:00", "pago_estado = 'RECHAZADO'");
  venta("NV-2", 30.10, "TRANSFERENCIA", pichincha_, d + "08:01:00", "pago_estado = 'REGISTRADO'");
  venta("NV-3", 47.20, "TRANSFERENCIA", guayaquil_, d + "08:02:00", "pago_estado = 'VERIFICADO'");
  int64_t mixta = venta("NV-4", 90, "MIXTO", std::nullopt, d + "09:00:00");
  pago_venta(mixta, "EFECTIVO", 50, std::nullopt);
  pago_venta(mixta, "TRANSFERENCIA", 40.15, pichincha_);
  deposito(50, pichincha_, d + "10:00:00");
  const int64_t en_camino = deposito(80.05, pichincha_, d + "10:30:00", "DEP-2");
  ajustar("retiros_caja", en_camino, "estado = 'EN_TRANSITO'");
  cobro(21, "TRANSFERENCIA", pichincha_, d + "11:00:00");
  cobro(20, "TRANSFERENCIA", pichincha_, d + "11:10:00", "RECHAZADO");
  pago_proveedor(250.01, "TRANSFERENCIA", pichincha_, d + "12:00:00");
  struct Caso {
    std::optional<int64_t> banco;
    int64_t cuenta;
    double ingresos, egresos, pendientes;
  };
  const Caso casos[] = {
      {std::nullopt, 9, 47.20 + 40.15 + 50 + 21, 250.01, 30.10 + 80.05},
      {pichincha_, 8, 40.15 + 50 + 21, 250.01, 30.10 + 80.05},
      {guayaquil_, 1, 47.20, 0, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.banco ? *c.banco : 0);
    json a{{"fechaDesde", "2026-03-10"}, {"fechaHasta", "2026-03-10"}};
    if (c.banco) a["bancoId"] = *c.banco;
    const json t = ok("totales_movimientos_bancarios", a);
    EXPECT_EQ(t["cuenta"], c.cuenta);
    EXPECT_EQ(static_cast<int64_t>(libro("2026-03-10", "2026-03-10", c.banco).size()), c.cuenta);
    EXPECT_EQ(a_centavos(t["ingresos"].get<double>()), a_centavos(c.ingresos));
    EXPECT_EQ(a_centavos(t["egresos"].get<double>()), a_centavos(c.egresos));
    EXPECT_EQ(a_centavos(t["pendientes"].get<double>()), a_centavos(c.pendientes));
    EXPECT_EQ(a_centavos(t["neto"].get<double>()), a_centavos(c.ingresos) - a_centavos(c.egresos));
  }
  const json fuera = ok("totales_movimientos_bancarios", {{"fechaDesde", "2026-03-11"}, {"fechaHasta", "2026-03-31"}});
  EXPECT_EQ(fuera, (json{{"cuenta", 0}, {"egresos", 0.0}, {"ingresos", 0.0}, {"neto", 0.0}, {"pendientes", 0.0}}));
}

TEST_F(LibroBancos, QueMovimientosEntranYComoSeMuestran) {
  const std::string d = "2026-03-10 ";
  int64_t v1 = venta("NV-10", 100, "Transferencia", pichincha_, d + "08:00:00", "comprobante_imagen = 'img.png'");
  venta("NV-11", 11, "TRANSFER", pichincha_, d + "08:01:00", "anulada = 1");
  venta("NV-12", 12, "TRANSFER", pichincha_, d + "08:02:00", "tipo_estado = 'COTIZACION'");
  venta("NV-13", 13, "TRANSFER", pichincha_, d + "08:03:00", "tipo_documento = 'GUIA_REMISION'");
  venta("NV-14", 14, "TRANSFER", std::nullopt, d + "08:04:00");
  venta("NV-15", 15, "EFECTIVO", pichincha_, d + "08:05:00");
  int64_t v6 = venta("FAC-16", 16, "TRANSFER", guayaquil_, d + "08:06:00",
                     "tipo_documento = 'FACTURA', cliente_id = " + s(ana_) + ", pago_estado = 'VERIFICADO'");
  int64_t mixta = venta("NV-17", 70, "MIXTO", std::nullopt, d + "09:00:00", "cliente_id = " + s(ana_));
  int64_t pv = pago_venta(mixta, "transfer", 30, guayaquil_);
  pago_venta(mixta, "TRANSFERENCIA", 40, std::nullopt);
  int64_t anulada = venta("NV-18", 70, "MIXTO", std::nullopt, d + "09:01:00", "anulada = 1");
  pago_venta(anulada, "TRANSFERENCIA", 70, guayaquil_);
  int64_t dep = deposito(200, pichincha_, d + "10:00:00", nullptr);
  deposito(300, std::nullopt, d + "10:01:00");
  int64_t rechazado = cobro(20, "TRANSFERENCIA", pichincha_, d + "11:00:00", "RECHAZADO");
  cobro(21, "Transferencia", pichincha_, d + "11:01:00");
  cobro(22, "TRANSFERENCIA", std::nullopt, d + "11:02:00");
  int64_t pp = pago_proveedor(250, "TRANSFERENCIA", guayaquil_, d + "12:00:00");
  pago_proveedor(251, "Transferencia", guayaquil_, d + "12:01:00");
  pago_proveedor(252, "TRANSFERENCIA", std::nullopt, d + "12:02:00");

  json l = libro("2026-03-10", "2026-03-10");
  std::map<std::string, json> por_tipo_y_origen;
  for (const auto& m : l) por_tipo_y_origen[m["tipo"].get<std::string>() + s(m["origen_id"].get<int64_t>())] = m;
  ASSERT_EQ(l.size(), 6u) << l.dump(1);

  EXPECT_EQ(por_tipo_y_origen["VENTA" + s(v1)].dump(), json({{"acciones", {{"rechazar", false}, {"verificar", false}}},
                                                             {"banco_nombre", "Pichincha"},
                                                             {"detalle", "Consumidor Final"},
                                                             {"fecha", d + "08:00:00"},
                                                             {"monto", 100.0},
                                                             {"origen_id", v1},
                                                             {"pago_estado", "NO_APLICA"},
                                                             {"referencia", "NV-10"},
                                                             {"tiene_comprobante", true},
                                                             {"tipo", "VENTA"}})
                                                           .dump());
  EXPECT_EQ(por_tipo_y_origen["VENTA" + s(v6)]["detalle"], "Ana");
  EXPECT_EQ(por_tipo_y_origen["VENTA" + s(v6)]["pago_estado"], "VERIFICADO");
  json m = por_tipo_y_origen["PAGO_VENTA" + s(pv)];
  EXPECT_EQ(m["detalle"], "Ana (mixto)");
  EXPECT_EQ(m["referencia"], "NV-17");
  EXPECT_EQ(m["fecha"], d + "09:00:00");
  EXPECT_EQ(m["tiene_comprobante"], false);
  m = por_tipo_y_origen["RETIRO_CAJA" + s(dep)];
  EXPECT_EQ(m["referencia"], "Depósito del día");  // without a reference, its reason
  EXPECT_EQ(m["detalle"], "Depósito del día");
  m = por_tipo_y_origen["COBRO_CREDITO" + s(rechazado)];  // a rejected transfer is still listed
  EXPECT_EQ(m["detalle"], "Ana");
  EXPECT_EQ(m["referencia"], "COB-1");
  EXPECT_EQ(m["pago_estado"], "RECHAZADO");  // marked, so that the figures leave it out
  m = por_tipo_y_origen["PAGO_PROVEEDOR" + s(pp)];
  EXPECT_DOUBLE_EQ(m["monto"].get<double>(), -250);
  EXPECT_EQ(m["detalle"], "Molinos del Sur");
  EXPECT_EQ(m["referencia"], "TRF-99");
  EXPECT_EQ(m["tiene_comprobante"], false);
  EXPECT_EQ(m["banco_nombre"], "Guayaquil");

  // Newest first.
  for (size_t i = 1; i < l.size(); ++i) EXPECT_GE(l[i - 1]["fecha"].get<std::string>(), l[i]["fecha"].get<std::string>());

  // One account only.
  json g = libro("2026-03-10", "2026-03-10", guayaquil_);
  ASSERT_EQ(g.size(), 3u);
  for (const auto& x : g) EXPECT_EQ(x["banco_nombre"], "Guayaquil");
}

// The sales' transfers of each period, with the split sales' parts found by
// their sale's date: transfer, card and cash parts, a split sale voided the
// same month (never in the ledger), one of February voided in March (in
// February as it came in, and going back out on the day of its void), a sale
// whose date was corrected after
// its parts were stored, and one of the last instant of a month.
TEST_F(LibroBancos, LasPartesDeCadaPeriodoSonLasDeSusVentas) {
  venta("NV-1", 100, "TRANSFER", pichincha_, "2026-03-05 08:00:00");
  const int64_t m1 = venta("NV-2", 90, "MIXTO", std::nullopt, "2026-03-06 09:00:00", "cliente_id = " + s(ana_));
  pago_venta(m1, "EFECTIVO", 20, std::nullopt);
  pago_venta(m1, "TARJETA", 30, pichincha_);
  pago_venta(m1, "TRANSFERENCIA", 40, pichincha_);
  const int64_t m2 = venta("NV-3", 50, "MIXTO", std::nullopt, "2026-03-07 10:00:00");
  pago_venta(m2, "transfer", 25, guayaquil_);
  pago_venta(m2, "TARJETA", 25, guayaquil_);
  const int64_t anulada = venta("NV-4", 60, "MIXTO", std::nullopt, "2026-03-08 11:00:00");
  pago_venta(anulada, "TRANSFERENCIA", 60, pichincha_);
  ajustar_venta(anulada, "anulada = 1, anulada_at = '2026-03-08 12:00:00'");
  const int64_t febrero = venta("NV-5", 70, "MIXTO", std::nullopt, "2026-02-20 10:00:00");
  pago_venta(febrero, "TRANSFERENCIA", 70, pichincha_);
  ajustar_venta(febrero, "anulada = 1, anulada_at = '2026-03-02 09:00:00'");
  const int64_t febrero_vale = venta("NV-6", 80, "MIXTO", std::nullopt, "2026-02-21 10:00:00");
  pago_venta(febrero_vale, "TRANSFERENCIA", 35, guayaquil_);
  pago_venta(febrero_vale, "EFECTIVO", 45, std::nullopt);
  const int64_t movida = venta("NV-7", 40, "MIXTO", std::nullopt, "2026-02-27 10:00:00");
  pago_venta(movida, "TRANSFERENCIA", 40, pichincha_);
  ajustar_venta(movida, "fecha = '2026-03-09 10:00:00'");
  const int64_t fin = venta("NV-8", 30, "MIXTO", std::nullopt, "2026-02-28 23:59:59");
  pago_venta(fin, "TRANSFERENCIA", 30, pichincha_);
  venta("NV-9", 15, "TARJETA", pichincha_, "2026-03-10 10:00:00");
  const int64_t credito = venta("NV-10", 55, "CREDITO", std::nullopt, "2026-03-11 10:00:00");
  pago_venta(credito, "TRANSFERENCIA", 55, guayaquil_);

  struct Caso {
    const char* desde;
    const char* hasta;
    std::optional<int64_t> banco;
    std::vector<std::string> movimientos;  // newest first: type, reference, amount
  };
  const Caso casos[] = {
      {"2026-03-01", "2026-03-31", std::nullopt,
       {"PAGO_VENTA NV-10 55", "PAGO_VENTA NV-7 40", "PAGO_VENTA NV-3 25", "PAGO_VENTA NV-2 40", "VENTA NV-1 100",
        "ANULACION_PAGO_VENTA NV-5 -70"}},
      {"2026-03-01", "2026-03-31", pichincha_,
       {"PAGO_VENTA NV-7 40", "PAGO_VENTA NV-2 40", "VENTA NV-1 100", "ANULACION_PAGO_VENTA NV-5 -70"}},
      {"2026-03-01", "2026-03-31", guayaquil_, {"PAGO_VENTA NV-10 55", "PAGO_VENTA NV-3 25"}},
      {"2026-02-01", "2026-02-28", std::nullopt, {"PAGO_VENTA NV-8 30", "PAGO_VENTA NV-6 35", "PAGO_VENTA NV-5 70"}},
      {"2026-02-28", "2026-02-28", std::nullopt, {"PAGO_VENTA NV-8 30"}},
      {"2026-03-01", "2026-03-01", std::nullopt, {}},
      {"2026-02-01", "2026-03-31", guayaquil_, {"PAGO_VENTA NV-10 55", "PAGO_VENTA NV-3 25", "PAGO_VENTA NV-6 35"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.desde) + " " + c.hasta + " " + (c.banco ? s(*c.banco) : "todos"));
    std::vector<std::string> vistos;
    for (const auto& m : libro(c.desde, c.hasta, c.banco))
      vistos.push_back(m["tipo"].get<std::string>() + " " + m["referencia"].get<std::string>() + " " +
                       fmt::format("{:g}", m["monto"].get<double>()));
    EXPECT_EQ(vistos, c.movimientos);
  }

  // A split sale registered today through its command: its transfer part
  // carries the day it was sold.
  json pedido = pedido_mixto(json::array({linea(producto_nuevo("Pan", 2, 100), 10, 2)}), {{"EFECTIVO", 5}, {"TRANSFER", 15}});
  pedido["pagos"][1]["banco_id"] = pichincha_;
  pedido["pagos"][1]["referencia"] = "TRF-HOY";
  const json vendida = vender(pedido);
  const std::string hoy = sql_text("SELECT date('now', 'localtime')");
  std::vector<std::string> de_hoy;
  for (const auto& m : libro(hoy, hoy)) de_hoy.push_back(m["tipo"].get<std::string>() + " " + m["referencia"].get<std::string>());
  EXPECT_EQ(de_hoy, (std::vector<std::string>{"PAGO_VENTA " + vendida["venta"]["numero"].get<std::string>()}));
}

TEST_F(LibroBancos, ElPeriodoIncluyeLosDiasEnterosDeAmbosExtremos) {
  deposito(1, pichincha_, "2026-03-09 23:59:59");
  deposito(2, pichincha_, "2026-03-10 00:00:00");
  deposito(3, pichincha_, "2026-03-10 23:59:59");
  deposito(4, pichincha_, "2026-03-11 00:00:00");
  deposito(5, pichincha_, "2026-03-12 12:00:00");
  auto montos = [&](const std::string& desde, const std::string& hasta) {
    std::vector<double> v;
    for (const auto& m : libro(desde, hasta)) v.push_back(m["monto"].get<double>());
    return v;
  };
  EXPECT_EQ(montos("2026-03-10", "2026-03-10"), (std::vector<double>{3, 2}));
  EXPECT_EQ(montos("2026-03-10 18:00:00", "2026-03-11 01:00:00"), (std::vector<double>{4, 3, 2}));
  EXPECT_EQ(montos("2026-03-01", "2026-03-31"), (std::vector<double>{5, 4, 3, 2, 1}));
  EXPECT_TRUE(montos("2026-03-11", "2026-03-10").empty());
  EXPECT_TRUE(montos("no es fecha", "2026-03-31").empty());
}

TEST_F(LibroBancos, DetalleDeCadaTipoDeMovimiento) {
  int64_t harina = producto_nuevo("Harina", 2, 0);
  harina_ = harina;
  int64_t v = venta("FAC-1", 11.5, "TRANSFER", pichincha_, "2026-03-10 08:00:00",
                    "cliente_id = " + s(ana_) + ", tipo_documento = 'FACTURA', verificado_por = 1, " +
                        "pago_estado = NULL, referencia_pago = 'REF-9', subtotal_sin_iva = 10, iva = 1.5");
  lineas_con_cifras(v, "producto_id, cantidad, precio_unitario, subtotal", {s(harina) + ", 5, 2, 10", "NULL, 1, 1.5, 1.5"});
  // Every type answers the same keys (those of the other types null), and a sale its lines.
  constexpr std::size_t kClaves = 48;
  json d = ok("obtener_detalle_movimiento_bancario", {{"tipo", "VENTA"}, {"origenId", v}});
  EXPECT_EQ(d.size(), kClaves);
  EXPECT_EQ(d["pago_estado"], "NO_APLICA");
  EXPECT_EQ(d["verificador_nombre"], sql_text("SELECT nombre FROM usuarios WHERE id = 1"));
  EXPECT_EQ(d["cliente_cedula"], "0102030405");
  EXPECT_EQ(d["banco_nombre"], "Pichincha");
  EXPECT_EQ(d["items"].dump(),
            json::array({{{"cantidad", 5.0}, {"nombre", "Harina"}, {"precio_unitario", 2.0}, {"subtotal", 10.0}}})
                .dump());
  std::vector<std::string> claves;
  for (auto& [k, x] : d.items()) claves.push_back(k);
  EXPECT_TRUE(std::is_sorted(claves.begin(), claves.end()));

  int64_t mixta = venta("NV-5", 70, "MIXTO", std::nullopt, "2026-03-10 09:00:00", "usuario = 'cajera'");
  int64_t pv = pago_venta(mixta, "TRANSFERENCIA", 30, guayaquil_);
  d = ok("obtener_detalle_movimiento_bancario", {{"tipo", "PAGO_VENTA"}, {"origenId", pv}});
  EXPECT_EQ(d.size(), kClaves);
  EXPECT_EQ(d["cajero"], "cajera");
  EXPECT_EQ(d["venta_numero"], "NV-5");
  EXPECT_EQ(d["referencia"], "REF-PV");
  EXPECT_TRUE(d["cliente_nombre"].is_null());

  int64_t dep = deposito(200, pichincha_, "2026-03-10 10:00:00");
  d = ok("obtener_detalle_movimiento_bancario", {{"tipo", "RETIRO_CAJA"}, {"origenId", dep}});
  EXPECT_EQ(d.size(), kClaves);
  EXPECT_EQ(d["estado"], "DEPOSITADO");  // an administrator's withdrawal to a bank
  EXPECT_EQ(d["caja_id"], caja_);

  int64_t cb = cobro(20, "TRANSFERENCIA", pichincha_, "2026-03-10 11:00:00");
  d = ok("obtener_detalle_movimiento_bancario", {{"tipo", "COBRO_CREDITO"}, {"origenId", cb}});
  EXPECT_EQ(d.size(), kClaves);
  EXPECT_DOUBLE_EQ(d["credito_total"].get<double>(), 500);
  EXPECT_DOUBLE_EQ(d["credito_saldo"].get<double>(), 480);
  EXPECT_EQ(d["cliente_nombre"], "Ana");

  int64_t pp = pago_proveedor(250, "TRANSFERENCIA", guayaquil_, "2026-03-10 12:00:00");
  d = ok("obtener_detalle_movimiento_bancario", {{"tipo", "PAGO_PROVEEDOR"}, {"origenId", pp}});
  EXPECT_EQ(d.size(), kClaves);
  EXPECT_DOUBLE_EQ(d["monto"].get<double>(), 250);  // the stored amount, not the ledger's sign
  EXPECT_EQ(d["proveedor_nombre"], "Molinos del Sur");
  EXPECT_EQ(d["proveedor_ruc"], "1790012344001");
  EXPECT_EQ(d["factura_numero"], "001-001-000000123");
  EXPECT_EQ(d["fecha_factura"], "2026-03-01 09:00:00");
  EXPECT_DOUBLE_EQ(d["factura_total"].get<double>(), 1000);

  // A sale whose lines name no product shows no items.
  int64_t sin_lineas = venta("NV-6", 5, "TRANSFER", pichincha_, "2026-03-10 13:00:00");
  EXPECT_EQ(ok("obtener_detalle_movimiento_bancario", {{"tipo", "VENTA"}, {"origenId", sin_lineas}})["items"],
            json::array());
}

TEST_F(LibroBancos, DetalleDeUnMovimientoQueNoExiste) {
  struct Caso {
    const char* tipo;
    std::string error;
  };
  const Caso casos[] = {
      {"VENTA", "Venta no encontrada: 4242"},
      {"PAGO_VENTA", "Pago no encontrado: 4242"},
      {"RETIRO_CAJA", "Retiro no encontrado: 4242"},
      {"COBRO_CREDITO", "Cobro no encontrado: 4242"},
      {"PAGO_PROVEEDOR", "Pago a proveedor no encontrado: 4242"},
      {"venta", "Tipo de movimiento no soportado: venta"},
      {"GASTO", "Tipo de movimiento no soportado: GASTO"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(err("obtener_detalle_movimiento_bancario", {{"tipo", c.tipo}, {"origenId", 4242}}), c.error) << c.tipo;
}

// A shop keeps a million sales: the ledger reads the rows of the period, and
// a payable's payments, through indexes, never a whole table of sales or
// payments; the open payables are walked only through the index that holds
// the open ones.
// A page of the ledger costs what a page holds, not what its period holds:
// the statements' work (the database's instructions, which count every row
// read) for the first page of a period of 3,600 movements is about that for
// one of 1,800, each page of 200 (of each kind, up to a page); the figures'
// command reads them all. Before, the page sorted every movement of the
// period first.
TEST_F(LibroBancos, UnaPaginaLeeLoQueTieneLaPagina) {
  // Ten sales a day from 2026-05-01, half by transfer into an account, half
  // split with two transfer parts: 15 movements a day, 1,800 in the first
  // 120 days, 3,600 in 240.
  sql(fmt::format(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2400)
INSERT INTO ventas (numero, fecha, total, forma_pago, banco_id, tipo_documento, anulada)
SELECT 'TB-' || i, datetime('2026-05-01 08:00:00', ((i - 1) / 10) || ' days', (i % 10) || ' hours'), 10,
       CASE WHEN i % 2 = 0 THEN 'TRANSFERENCIA' ELSE 'MIXTO' END, CASE WHEN i % 2 = 0 THEN {0} END, 'NOTA_VENTA', 0
  FROM n;
INSERT INTO pagos_venta (venta_id, forma_pago, monto, banco_id)
SELECT id, 'TRANSFERENCIA', 4, {0} FROM ventas WHERE numero LIKE 'TB-%' AND forma_pago = 'MIXTO';
INSERT INTO pagos_venta (venta_id, forma_pago, monto, banco_id)
SELECT id, 'TRANSFERENCIA', 6, {0} FROM ventas WHERE numero LIKE 'TB-%' AND forma_pago = 'MIXTO';)",
                  pichincha_));
  // The database's instructions run on every connection while `f` runs.
  const auto instrucciones = [&](const std::function<void()>& f) {
    uint64_t n = 0;
    const auto contar = [](void* p) -> int {
      ++*static_cast<uint64_t*>(p);
      return 0;
    };
    std::vector<sqlite3*> conexiones = {ctx_.db->lock()->raw()};
    for (size_t i = 0; i < 2 * Database::kLecturas; ++i) conexiones.push_back(ctx_.db->lectura()->raw());
    for (auto* c : conexiones) sqlite3_progress_handler(c, 1, contar, &n);
    f();
    for (auto* c : conexiones) sqlite3_progress_handler(c, 0, nullptr, nullptr);
    return n;
  };
  const auto pagina = [&](const char* hasta) {
    return instrucciones([&] {
      const json r = ok("listar_movimientos_bancarios", {{"fechaDesde", "2026-05-01"}, {"fechaHasta", hasta}});
      ASSERT_EQ(r.size(), 200u);
    });
  };
  const uint64_t ciento_veinte = pagina("2026-08-28"), doscientos_cuarenta = pagina("2026-12-26");
  EXPECT_LE(doscientos_cuarenta, ciento_veinte * 5 / 4) << ciento_veinte << " instrucciones en 120 días";
  const auto cifras = [&](const char* hasta) {
    return instrucciones([&] {
      EXPECT_GT(ok("totales_movimientos_bancarios", {{"fechaDesde", "2026-05-01"}, {"fechaHasta", hasta}})["cuenta"], 200);
    });
  };
  // The figures read every movement of the period.
  EXPECT_GT(cifras("2026-12-26"), cifras("2026-08-28") * 3 / 2);
}

TEST_F(LibroBancos, LasListasSeLeenPorIndices) {
  int64_t p = proveedor("Alfa");
  int64_t id = cuenta(p, 10);
  struct Caso {
    const char* comando;
    json args;
    std::vector<std::string> sin_recorrer;  // aliases of tables never read from end to end
    const char* indice;                     // an index the plan must use
  };
  const Caso casos[] = {
      {"listar_movimientos_bancarios",
       {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}},
       {"v", "pv", "r", "pp", "pc"},
       "idx_pos_ventas_banco"},
      {"listar_movimientos_bancarios",
       {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}, {"bancoId", pichincha_}},
       {"v", "pv", "r", "pp", "pc"},
       "idx_pos_pagos_proveedor_banco"},
      // A split sale's transfer parts are found by their sale's date, not
      // through every sale of the period.
      {"listar_movimientos_bancarios",
       {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}},
       {"v", "pv", "r", "pp", "pc"},
       "idx_pos_pagos_venta_banco_fecha"},
      {"listar_movimientos_bancarios",
       {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}, {"bancoId", pichincha_}},
       {"v", "pv", "r", "pp", "pc"},
       "idx_pos_pagos_venta_banco_fecha"},
      {"listar_cuentas_pagar", {{"proveedorId", p}}, {"cp"}, "idx_pos_cxp_pendientes"},
      {"listar_cuentas_pagar",
       {{"proveedorId", p}, {"despuesFecha", "2026-03-01 08:00:00"}, {"despuesId", id}},
       {"cp"},
       "idx_pos_cxp_pendientes"},
      {"alertas_pagos_vencidos", json::object(), {"cp"}, "idx_pos_cxp_vencimiento"},
      {"historial_pagos_proveedor", {{"cuentaId", id}}, {"pp"}, "idx_pos_pagos_proveedor_cuenta"},
      {"listar_cuentas_pagar", json::object(), {}, "idx_pos_cxp_"},
      {"resumen_acreedores", json::object(), {}, "idx_pos_cxp_"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.comando) + " " + c.args.dump());
    auto sentencias = test::sentencias_de(*ctx_.db, [&] { ok(c.comando, c.args); });
    ASSERT_EQ(sentencias.size(), 1u);
    std::string plan = test::plan_de(*ctx_.db, sentencias[0]);
    for (const auto& a : c.sin_recorrer) EXPECT_FALSE(test::recorre_entera(plan, a)) << a << "\n" << plan;
    EXPECT_EQ(plan.find("SCAN cp\n"), std::string::npos) << plan;
    EXPECT_NE(plan.find(c.indice), std::string::npos) << plan;
  }
}

}  // namespace
}  // namespace pos
