// Retrieval and listings of sales, drafts and quotations, drivers, and the
// row shapes of the credit-note, delivery-guide and transport listings.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <map>
#include <set>
#include <ctime>

#include <algorithm>
#include <limits>
#include <chrono>
#include <cstring>
#include <future>
#include <functional>

#include "app/paginas.hpp"
#include "pdf/salida.hpp"
#include "platform/retorno_oauth.hpp"
#include "red/offline_db.hpp"
#include "ventas/ventas_filas.hpp"
#include "db/filas_guias.hpp"
#include "support/argumentos_declarados.hpp"
#include "support/planes_consulta.hpp"
#include "test_ventas_fixture.hpp"
#include "util/money.hpp"

namespace pos::test {
namespace {

class ListadosVenta : public VentasTest {
 protected:
  ListadosVenta() { abrir_caja(); }
  void fecha(int64_t id, const std::string& f) {
    sql("UPDATE ventas SET fecha = '" + f + "' WHERE id = " + std::to_string(id));
  }
};

TEST_F(ListadosVenta, ObtenerVentaConLineasYCliente) {
  int64_t p = producto("Pan");
  int64_t borrado = producto("Efimero");
  int64_t ana = cliente_con_credito("Ana");
  int64_t banco = cuenta_banco_nueva("Banco Uno");
  auto v = pedido(json::array({linea(p, 2, 1.5), linea(borrado, 1, 3)}), "TRANSFERENCIA");
  v["cliente_id"] = ana;
  v["banco_id"] = banco;
  v["items"][0]["factor_unidad"] = 1;
  int64_t id = vender_id(v);
  sql("PRAGMA foreign_keys = OFF");
  sql("DELETE FROM productos WHERE id = " + std::to_string(borrado));
  sql("INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal) VALUES (" +
      std::to_string(id) + ", NULL, 1, 3, 3)");

  auto r = ok("obtener_venta", json{{"id", id}});
  const auto& h = r["venta"];
  EXPECT_EQ(h["numero"], "NV-000000001");
  EXPECT_EQ(h["cliente_id"], ana);
  EXPECT_EQ(r["cliente_nombre"], "Ana");
  EXPECT_TRUE(h["cliente_nombre"].is_null());  // only the outer record carries the name
  EXPECT_EQ(h["banco_nombre"], "Banco Uno");
  EXPECT_EQ(h["tipo_estado"], "COMPLETADA");
  EXPECT_EQ(h["anulada"], 0);
  EXPECT_EQ(h["caja_id"], sql_int("SELECT id FROM caja"));
  EXPECT_TRUE(h["fecha"].is_string());
  for (auto k : {"guia_placa", "guia_chofer", "guia_direccion_destino", "despacho_estado"}) EXPECT_TRUE(h[k].is_null());
  ASSERT_EQ(r["detalles"].size(), 3u);
  EXPECT_EQ(r["detalles"][0]["nombre_producto"], "Pan");
  EXPECT_TRUE(r["detalles"][0]["factor_unidad"].is_null());  // unit, lot and presentation are not read back
  EXPECT_EQ(r["detalles"][1]["producto_id"], borrado);  // its product was deleted
  EXPECT_EQ(r["detalles"][1]["nombre_producto"], "Efimero");  // the name it was sold under
  EXPECT_TRUE(r["detalles"][2]["producto_id"].is_null());
  EXPECT_TRUE(r["detalles"][2]["nombre_producto"].is_null());

  // A removed customer keeps the id and loses the name; a sale without customer has neither.
  sql("UPDATE ventas SET cliente_id = NULL WHERE id = " + std::to_string(id));
  r = ok("obtener_venta", json{{"id", id}});
  EXPECT_TRUE(r["venta"]["cliente_id"].is_null());
  EXPECT_TRUE(r["cliente_nombre"].is_null());
  sql("UPDATE ventas SET cliente_id = 4242 WHERE id = " + std::to_string(id));
  r = ok("obtener_venta", json{{"id", id}});
  EXPECT_EQ(r["venta"]["cliente_id"], 4242);
  EXPECT_TRUE(r["cliente_nombre"].is_null());

  EXPECT_EQ(err("obtener_venta", json{{"id", 999}}), "Venta no encontrada");
  // A sale without lines, as older versions let one be registered.
  int64_t vacia = vender_id(pedido(json::array({linea(producto("Servicio", 0, 0, {{"no_controla_stock", true}}), 1, 1)})));
  sql("DELETE FROM venta_detalles WHERE venta_id = " + std::to_string(vacia));
  EXPECT_EQ(ok("obtener_venta", json{{"id", vacia}})["detalles"], json::array());
  // A stored value of the wrong kind fails the whole answer.
  sql("UPDATE ventas SET total = 'mucho' WHERE id = " + std::to_string(vacia));
  EXPECT_EQ(err("obtener_venta", json{{"id", vacia}}), "Invalid column type Text at index: 8, name: total");
}

// The screens that mail an authorised invoice read the address from here.
TEST_F(ListadosVenta, ObtenerVentaDaElCorreoDeSuCliente) {
  const int64_t p = producto("Pan");
  struct Caso {
    const char* que;
    json extra;  // fields of the customer record; null: a sale without customer
    std::optional<std::string> email;
  };
  const Caso casos[] = {
      {"con correo", {{"email", "ana@correo.ec"}}, "ana@correo.ec"},
      {"correo con blancos alrededor", {{"email", "  luis@correo.ec "}}, "luis@correo.ec"},
      {"correo en blanco", {{"email", "   "}}, std::nullopt},
      {"sin correo", json::object(), std::nullopt},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    const int64_t cli = cliente_nuevo("Cliente " + std::to_string(++n), "", c.extra);
    auto v = pedido(json::array({linea(p, 1, 1)}));
    v["cliente_id"] = cli;
    const json r = ok("obtener_venta", json{{"id", vender_id(v)}});
    ASSERT_TRUE(r["cliente"].is_object()) << r["cliente"];
    EXPECT_EQ(r["cliente"]["id"], cli);
    if (c.email)
      EXPECT_EQ(r["cliente"]["email"], *c.email);
    else
      EXPECT_TRUE(r["cliente"]["email"].is_null()) << r["cliente"];
  }
  // A customer removed since, or none at all: no customer to write to.
  const int64_t id = vender_id(pedido(json::array({linea(p, 1, 1)})));
  sql("PRAGMA foreign_keys = OFF");
  sql("UPDATE ventas SET cliente_id = 4242 WHERE id = " + std::to_string(id));
  EXPECT_TRUE(ok("obtener_venta", json{{"id", id}})["cliente"].is_null());
  sql("UPDATE ventas SET cliente_id = NULL WHERE id = " + std::to_string(id));
  EXPECT_TRUE(ok("obtener_venta", json{{"id", id}})["cliente"].is_null());
}

TEST_F(ListadosVenta, VentasDelDiaConAnuladasAlFinal) {
  int64_t p = producto("Te");
  int64_t a = vender_id(pedido(json::array({linea(p, 1, 1)})));
  int64_t b = vender_id(pedido(json::array({linea(p, 1, 2)})));
  int64_t c = vender_id(pedido(json::array({linea(p, 1, 3)})));
  int64_t borrador = ok("guardar_borrador", json{{"venta", pedido(json::array({linea(p, 1, 4)}))}})["venta"]["id"];
  int64_t ayer = vender_id(pedido(json::array({linea(p, 1, 5)})));
  fecha(a, "2030-05-10 08:00:00");
  fecha(b, "2030-05-10 09:00:00");
  fecha(c, "2030-05-10 10:00:00");
  fecha(borrador, "2030-05-10 07:00:00");
  fecha(ayer, "2030-05-09 23:59:59");
  ok("anular_venta", json{{"ventaId", c}, {"motivo", "x"}});

  auto ids = [](const json& lista) {
    std::vector<int64_t> out;
    for (const auto& v : lista) out.push_back(v["id"].get<int64_t>());
    return out;
  };
  auto dia = ok("listar_ventas_dia", json{{"fecha", "2030-05-10"}});
  EXPECT_EQ(ids(dia), (std::vector<int64_t>{b, a, borrador, c}));
  EXPECT_EQ(ids(ok("listar_ventas_dia", json{{"fecha", "2030-05-10 18:30:00"}})), ids(dia));
  EXPECT_EQ(dia[3]["anulada"], 1);
  EXPECT_EQ(dia[2]["tipo_estado"], "BORRADOR");
  EXPECT_EQ(dia[0]["cliente_nombre"], "CONSUMIDOR FINAL");  // a sale without a chosen customer
  EXPECT_EQ(dia[0]["email_enviado"], 0);
  EXPECT_TRUE(dia[0]["comprobante_imagen"].is_null());
  EXPECT_TRUE(dia[0]["caja_id"].is_number_integer());
  EXPECT_EQ(ok("listar_ventas_dia", json{{"fecha", "ayer"}}), json::array());
}

// A period's list comes a page at a time, newest first: walking the pages
// gives every non-voided sale of the period once, in order, whatever the page
// size asked (many sales share one instant, the id cuts the tie); a caller
// that names no size gets a page, never the whole period; and each page reads
// through the date index.
TEST_F(ListadosVenta, VentasDelPeriodoPorPaginas) {
  sql(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1300)
         INSERT INTO ventas (numero, fecha, total, anulada)
         SELECT 'P-' || i, CASE WHEN i % 50 = 0 THEN '2030-06-01 00:00:00'
                                ELSE '2030-05-' || printf('%02d', 1 + i % 31) || ' ' || printf('%02d', i % 3 + 8) || ':00:00' END,
                i, CASE WHEN i % 97 = 0 THEN 1 ELSE 0 END FROM n)");
  std::vector<int64_t> esperado;
  {
    auto c = ctx_.db->lock();
    auto st = c->prepare(R"(SELECT id FROM ventas WHERE fecha >= '2030-05-01' AND fecha < '2030-06-01' AND anulada = 0
                            ORDER BY fecha DESC, id DESC)");
    while (st.step()) esperado.push_back(st.i64(0));
  }
  ASSERT_GT(esperado.size(), 1000u);
  const json periodo = {{"fechaInicio", "2030-05-01"}, {"fechaFin", "2030-05-31"}};

  struct Caso {
    std::optional<int64_t> limite;
    size_t por_pagina;  // the size each full page has
  };
  for (const auto& c : {Caso{std::nullopt, 100}, Caso{7, 7}, Caso{500, 500}, Caso{100000, 500}, Caso{0, 1}}) {
    SCOPED_TRACE(c.limite ? std::to_string(*c.limite) : "sin límite");
    std::vector<int64_t> leidos;
    json args = periodo;
    if (c.limite) args["limite"] = *c.limite;
    for (int vuelta = 0; vuelta < 2000; ++vuelta) {
      const json pagina = ok("listar_ventas_periodo", args);
      ASSERT_LE(pagina.size(), c.por_pagina);
      for (const auto& v : pagina) leidos.push_back(v["id"].get<int64_t>());
      if (pagina.size() < c.por_pagina) break;
      args["despuesFecha"] = pagina.back()["fecha"];
      args["despuesId"] = pagina.back()["id"];
      if (c.limite == 0 && leidos.size() >= 5) break;  // a page of one each time: the start is enough
    }
    if (c.limite == 0)
      EXPECT_EQ(leidos, std::vector<int64_t>(esperado.begin(), esperado.begin() + 5));
    else
      EXPECT_EQ(leidos, esperado);
  }

  // The first page and a later one read a range of the date index, in its
  // order, without sorting the period.
  const json pagina = ok("listar_ventas_periodo", periodo);
  json despues = periodo;
  despues["despuesFecha"] = pagina.back()["fecha"];
  despues["despuesId"] = pagina.back()["id"];
  for (const auto& args : {periodo, despues}) {
    const auto sentencias = sentencias_de(*ctx_.db, [&] { ok("listar_ventas_periodo", args); });
    const auto it = std::find_if(sentencias.begin(), sentencias.end(),
                                 [](const std::string& s) { return s.find("ORDER BY v.fecha DESC") != std::string::npos; });
    ASSERT_NE(it, sentencias.end());
    const std::string plan = plan_de(*ctx_.db, *it);
    EXPECT_FALSE(recorre_entera(plan, "v")) << plan;
    EXPECT_NE(plan.find("idx_ventas_fecha"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  }

  // A page deep in the period starts where the previous one ended: it does
  // about the work of the first page, not that of every page before it.
  // The steps the listing's own statement takes, its values bound as the command binds them.
  const auto pasos = [&](const json& args) {
    struct Cuenta {
      int pasos = -1;
    } cuenta;
    auto al_terminar = [](unsigned evento, void* ctx, void* p, void*) -> int {
      auto* st = static_cast<sqlite3_stmt*>(p);
      const char* sql = sqlite3_sql(st);
      if (!sql || !std::strstr(sql, "ORDER BY v.fecha DESC")) return 0;
      if (evento == SQLITE_TRACE_STMT) sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
      else static_cast<Cuenta*>(ctx)->pasos = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
      return 0;
    };
    sqlite3* lectura = ctx_.db->lectura()->raw();
    sqlite3_trace_v2(lectura, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, al_terminar, &cuenta);
    ok("listar_ventas_periodo", args);
    sqlite3_trace_v2(ctx_.db->lectura()->raw(), 0, nullptr, nullptr);
    return cuenta.pasos;
  };
  json honda = periodo;
  honda["despuesFecha"] = sql_text("SELECT fecha FROM ventas WHERE id = " + std::to_string(esperado[esperado.size() - 50]));
  honda["despuesId"] = esperado[esperado.size() - 50];
  const int primera = pasos(periodo), ultima = pasos(honda);
  ASSERT_GT(primera, 0);
  EXPECT_LT(ultima, 2 * primera) << "primera página " << primera << " pasos, última " << ultima;
}

// A day's list and the cash session's come a page at a time in the order the
// sales screen shows them (the day's standing sales newest first, then its
// voided ones; the session's standing ones newest first): walking the pages,
// each after the last sale of the one before, gives every sale once, in that
// order, whatever the page size asked (many sales share one instant, the id
// cuts the tie); a caller that names no size gets a page; and each page reads
// a range of the date index in its order, without sorting the day.
TEST_F(ListadosVenta, VentasDelDiaYDeLaSesionPorPaginas) {
  sql("UPDATE caja SET fecha_apertura = datetime('now', 'localtime', 'start of day')");
  sql(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1300)
         INSERT INTO ventas (numero, fecha, total, anulada)
         SELECT 'D-' || i, CASE WHEN i % 40 = 0 THEN date('now', 'localtime', '-1 day') || ' 23:59:59'
                                ELSE datetime('now', 'localtime', 'start of day', '+' || (i % 300) || ' seconds') END,
                i, CASE WHEN i % 9 = 0 THEN 1 ELSE 0 END FROM n)");
  const std::string hoy = sql_text("SELECT date('now', 'localtime')");
  auto ids_de = [&](const std::string& consulta) {
    std::vector<int64_t> out;
    auto c = ctx_.db->lock();
    auto st = c->prepare(consulta);
    while (st.step()) out.push_back(st.i64(0));
    return out;
  };
  const std::string del_dia = "SELECT id FROM ventas WHERE date(fecha) = '" + hoy + "'";
  struct Lista {
    const char* comando;
    json args;
    std::vector<int64_t> esperado;
    std::vector<const char*> cursor;  // the keys of the last row that the next page starts after
  };
  const std::vector<Lista> listas = {
      {"listar_ventas_dia", {{"fecha", hoy}},
       ids_de(del_dia + " ORDER BY COALESCE(anulada, 0) != 0, fecha DESC, id DESC"), {"anulada", "fecha", "id"}},
      {"listar_ventas_sesion_caja", json::object(),
       ids_de(del_dia + " AND COALESCE(anulada, 0) = 0 ORDER BY fecha DESC, id DESC"), {"fecha", "id"}},
  };
  struct Caso {
    std::optional<int64_t> limite;
    size_t por_pagina;  // the size each full page has
  };
  for (const auto& l : listas) {
    SCOPED_TRACE(l.comando);
    ASSERT_GT(l.esperado.size(), 1000u);
    for (const auto& c : {Caso{std::nullopt, 100}, Caso{7, 7}, Caso{500, 500}, Caso{100000, 500}, Caso{-1, 500}, Caso{0, 1}}) {
      SCOPED_TRACE(c.limite ? std::to_string(*c.limite) : "sin límite");
      std::vector<int64_t> leidos;
      json args = l.args;
      if (c.limite) args["limite"] = *c.limite;
      for (int vuelta = 0; vuelta < 2000; ++vuelta) {
        const json pagina = ok(l.comando, args);
        ASSERT_LE(pagina.size(), c.por_pagina);
        for (const auto& v : pagina) leidos.push_back(v["id"].get<int64_t>());
        if (pagina.size() < c.por_pagina) break;
        for (const char* k : l.cursor) args[std::string("despues") + char(std::toupper(k[0])) + (k + 1)] = pagina.back()[k];
        if (c.limite == 0 && leidos.size() >= 5) break;  // a page of one each time: the start is enough
      }
      if (c.limite == 0)
        EXPECT_EQ(leidos, std::vector<int64_t>(l.esperado.begin(), l.esperado.begin() + 5));
      else
        EXPECT_EQ(leidos, l.esperado);
    }
    // The first page, one among the standing sales and one among the voided.
    std::vector<json> paginas = {l.args};
    for (const size_t en : {size_t{10}, l.esperado.size() - 3}) {
      json a = l.args;
      const int64_t id = l.esperado[en];
      a["despuesFecha"] = sql_text("SELECT fecha FROM ventas WHERE id = " + std::to_string(id));
      a["despuesId"] = id;
      a["despuesAnulada"] = sql_int("SELECT COALESCE(anulada, 0) FROM ventas WHERE id = " + std::to_string(id));
      paginas.push_back(a);
    }
    for (const auto& args : paginas) {
      SCOPED_TRACE(args.dump());
      const auto sentencias = sentencias_de(*ctx_.db, [&] { ok(l.comando, args); });
      size_t leidas = 0;
      for (const auto& s : sentencias) {
        if (s.find("ORDER BY v.fecha DESC") == std::string::npos) continue;
        ++leidas;
        const std::string plan = plan_de(*ctx_.db, s);
        EXPECT_FALSE(recorre_entera(plan, "v")) << plan;
        EXPECT_NE(plan.find("idx_ventas_fecha"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
      }
      EXPECT_GT(leidas, 0u);
    }
  }
}

// The day's list (the phones ask for it often, and a busy day is long) reads
// through the reading connection: it answers while a sale holds the
// database, and the sale never waits for it.
TEST_F(ListadosVenta, VentasDelDiaNoEsperanAUnaVentaEnCurso) {
  int64_t p = producto("Te");
  int64_t a = vender_id(pedido(json::array({linea(p, 1, 1)})));
  fecha(a, "2030-05-10 08:00:00");
  std::future<Result<json>> lista;
  {
    auto ocupada = ctx_.db->lock();  // a sale being written
    lista = std::async(std::launch::async,
                       [&] { return reg_.invoke(ctx_, "listar_ventas_dia", json{{"fecha", "2030-05-10"}}); });
    ASSERT_EQ(lista.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "el listado del día esperó a la conexión de escritura";
  }
  auto r = lista.get();
  ASSERT_TRUE(r) << r.error().texto();
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ((*r)[0]["id"], a);
}

// The sales list shows each sale's customer and whether its invoice e-mail
// went out, in the day's list and in the cash session's alike.
TEST_F(ListadosVenta, ListadosLlevanClienteYCorreoEnviado) {
  int64_t p = producto("Agua");
  int64_t ana = cliente_con_credito("Ana");
  auto con_ana = pedido(json::array({linea(p, 1, 1)}));
  con_ana["cliente_id"] = ana;
  int64_t enviada = vender_id(con_ana);
  int64_t sin_envio = vender_id(con_ana);
  int64_t sin_cliente = vender_id(pedido(json::array({linea(p, 1, 2)})));
  int64_t cliente_borrado = vender_id(pedido(json::array({linea(p, 1, 3)})));
  sql("UPDATE ventas SET email_enviado = 1 WHERE id = " + std::to_string(enviada));
  sql("UPDATE ventas SET cliente_id = NULL WHERE id = " + std::to_string(sin_cliente));
  sql("PRAGMA foreign_keys = OFF");
  sql("UPDATE ventas SET cliente_id = 4242 WHERE id = " + std::to_string(cliente_borrado));

  struct Esperado {
    int64_t id;
    json cliente;
    int enviado;
  };
  const std::vector<Esperado> esperados = {
      {enviada, "Ana", 1}, {sin_envio, "Ana", 0}, {sin_cliente, nullptr, 0}, {cliente_borrado, nullptr, 0}};
  const std::string hoy = sql_text("SELECT date('now', 'localtime')");
  for (const auto& [comando, args] : {std::pair{"listar_ventas_dia", json{{"fecha", hoy}}},
                                      std::pair{"listar_ventas_sesion_caja", json::object()},
                                      std::pair{"listar_ventas_periodo", json{{"fechaInicio", hoy}, {"fechaFin", hoy}}}}) {
    SCOPED_TRACE(comando);
    auto lista = ok(comando, args);
    ASSERT_EQ(lista.size(), esperados.size());
    for (const auto& e : esperados) {
      auto it = std::find_if(lista.begin(), lista.end(), [&](const json& v) { return v["id"] == e.id; });
      ASSERT_NE(it, lista.end()) << e.id;
      EXPECT_EQ((*it)["cliente_nombre"], e.cliente) << e.id;
      EXPECT_EQ((*it)["email_enviado"], e.enviado) << e.id;
      // The keys the list always had are still there, in their place.
      EXPECT_EQ((*it)["numero"], sql_text("SELECT numero FROM ventas WHERE id = " + std::to_string(e.id)));
    }
  }
}

TEST_F(ListadosVenta, VentasDeLaSesionDeCaja) {
  int64_t p = producto("Cafe");
  int64_t ana = cliente_con_credito("Ana");
  sql("UPDATE caja SET fecha_apertura = datetime('now', 'localtime', 'start of day', '-1 day')");
  auto v = pedido(json::array({linea(p, 1, 1)}));
  v["cliente_id"] = ana;
  int64_t desde_apertura = vender_id(v);
  fecha(desde_apertura, sql_text("SELECT datetime('now', 'localtime', 'start of day', '-1 day', '+1 hour')"));
  // A cashier sells at the catalogue's price (2.00, a product of its own).
  int64_t p2 = producto_nuevo("Cafe doble", 2);
  sesion_como(8, "Otro", "CAJERO");
  int64_t de_otro = vender_id(pedido(json::array({linea(p2, 1, 2)})));
  sesion_admin();
  int64_t antes = vender_id(pedido(json::array({linea(p, 1, 3)})));
  fecha(antes, sql_text("SELECT datetime('now', 'localtime', '-3 day')"));
  int64_t anulada = vender_id(pedido(json::array({linea(p, 1, 4)})));
  ok("anular_venta", json{{"ventaId", anulada}, {"motivo", "x"}});

  auto lista = ok("listar_ventas_sesion_caja");
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0]["id"], de_otro);  // other users' sales count too
  EXPECT_EQ(lista[1]["id"], desde_apertura);
  EXPECT_EQ(lista[1]["cliente_nombre"], "Ana");
  EXPECT_TRUE(lista[0]["anulada"].is_null());

  // A user without a session open or opened today: today's sales.
  sesion_como(9, "Nuevo", "CAJERO");
  lista = ok("listar_ventas_sesion_caja");
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0]["id"], de_otro);
  sin_sesion();
  EXPECT_EQ(err("listar_ventas_sesion_caja"), "Debe iniciar sesión");
}

TEST_F(ListadosVenta, DocumentosRecientesYPagosDeUnaVenta) {
  int64_t p = producto("Miel");
  for (int i = 0; i < 17; ++i) vender_id(pedido(json::array({linea(p, 1, 1)})));
  auto cot = ok("guardar_cotizacion", json{{"venta", pedido(json::array({linea(p, 1, 2)}))}});
  auto r = ok("listar_documentos_recientes");
  ASSERT_EQ(r.size(), 15u);
  EXPECT_EQ(r[0].dump(), json({{"id", cot["venta"]["id"]},
                               {"numero", "COT-000001"},
                               {"tipo_estado", "COTIZACION"},
                               {"tipo_documento", "NOTA_VENTA"},
                               {"cliente_nombre", "CONSUMIDOR FINAL"},
                               {"total", 2.0},
                               {"fecha", sql_text("SELECT fecha FROM ventas WHERE numero = 'COT-000001'")},
                               {"acciones",
                                {{"cargar", true},
                                 {"eliminar", true},
                                 {"facturar", false},
                                 {"imprimir_guia", false},
                                 {"imprimir", true},
                                 {"ride", false}}}})
                             .dump());
  EXPECT_EQ(ok("listar_documentos_recientes", json{{"limite", 0}}), json::array());
  EXPECT_EQ(ok("listar_documentos_recientes", json{{"limite", -1}}).size(), 18u);
  EXPECT_EQ(ok("listar_documentos_recientes", json{{"limite", nullptr}}).size(), 15u);

  int64_t banco = cuenta_banco_nueva("Pichincha");
  auto v = pedido(json::array({linea(p, 1, 10)}), "MIXTO");
  v["pagos"] = json::array({json{{"forma_pago", "EFECTIVO"}, {"monto", 4}},
                            json{{"forma_pago", "TRANSFERENCIA"}, {"monto", 6}, {"banco_id", banco}, {"referencia", "T-9"}}});
  int64_t id = vender_id(v);
  auto pagos = ok("listar_pagos_venta", json{{"ventaId", id}});
  ASSERT_EQ(pagos.size(), 2u);
  EXPECT_EQ(pagos[1].dump(),
            R"({"banco_id":)" + std::to_string(banco) + R"(,"banco_nombre":"Pichincha","comprobante_imagen":null,"forma_pago":"TRANSFERENCIA","id":)" +
                std::to_string(pagos[1]["id"].get<int64_t>()) + R"(,"monto":6.0,"referencia":"T-9","tiene_comprobante":false})");
  EXPECT_EQ(ok("listar_pagos_venta", json{{"ventaId", 12345}}), json::array());
}

// Each of the latest documents carries what its state allows, and deleting
// accepts exactly the documents the list offers to delete.
TEST_F(ListadosVenta, DocumentosRecientesTraenSusAcciones) {
  int64_t p = producto("Cemento");
  int64_t cli = cliente("Ferretería Sur");
  auto sin_efectos = [&](const char* comando) {
    return ok(comando, json{{"venta", pedido(json::array({linea(p, 1, 5)}))}})["venta"]["id"].get<int64_t>();
  };
  auto guia = [&] {
    auto v = pedido(json::array({linea(p, 1, 5)}));
    v["cliente_id"] = cli;
    return ok("guardar_guia_remision", json{{"venta", v}})["venta"]["id"].get<int64_t>();
  };
  auto factura = [&](const char* estado_sri) {
    auto v = pedido(json::array({linea(p, 1, 5)}));
    v["tipo_documento"] = "FACTURA";
    int64_t id = vender_id(v);
    sql(fmt::format("UPDATE ventas SET estado_sri = '{}' WHERE id = {}", estado_sri, id));
    return id;
  };
  const int64_t cobrada = guia();
  sql("UPDATE ventas SET estado = 'FACTURADA' WHERE id = " + std::to_string(cobrada));
  //                    cargar eliminar facturar imprimir_guia imprimir ride
  const std::map<int64_t, std::array<bool, 6>> casos = {
      {sin_efectos("guardar_borrador"), {true, true, false, false, false, false}},
      {sin_efectos("guardar_cotizacion"), {true, true, false, false, true, false}},
      {vender_id(pedido(json::array({linea(p, 1, 5)}))), {false, false, false, false, true, false}},
      {factura("AUTORIZADA"), {false, false, false, false, true, true}},
      {factura("RECHAZADA"), {false, false, false, false, true, false}},
      {guia(), {false, false, true, true, false, false}},
      {cobrada, {false, false, false, true, false, false}},
  };
  const char* nombres[] = {"cargar", "eliminar", "facturar", "imprimir_guia", "imprimir", "ride"};
  for (const auto& d : ok("listar_documentos_recientes", json{{"limite", -1}})) {
    const auto c = casos.find(d["id"].get<int64_t>());
    ASSERT_NE(c, casos.end());
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(d["acciones"][nombres[i]], c->second[i]) << d["numero"] << " " << nombres[i];
  }
  for (const auto& [id, acc] : casos) {
    EXPECT_EQ(invoke("eliminar_borrador", json{{"id", id}}).has_value(), acc[1]) << id;
  }
}

TEST_F(ListadosVenta, BorradoresYCotizacionesSinEfectos) {
  int64_t p = producto("Tela", 40, 1, {{"precio_minimo", 1}});
  sql("UPDATE caja SET estado = 'CERRADA'");  // no cash session is needed
  auto v = pedido(json::array({linea(p, 2, 1.15, 15)}), "EFECTIVO", 99);
  v["tipo_estado"] = "COMPLETADA";  // ignored
  v["observacion"] = "para el lunes";
  auto r = ok("guardar_borrador", json{{"venta", v}});
  const auto& h = r["venta"];
  EXPECT_EQ(h["numero"], "BR-000001");
  EXPECT_EQ(h["tipo_estado"], "BORRADOR");
  EXPECT_EQ(h["estado"], "PENDIENTE");
  EXPECT_EQ(h["cliente_id"], 1);
  EXPECT_EQ(r["cliente_nombre"], "CONSUMIDOR FINAL");
  EXPECT_EQ(h["monto_recibido"], 0.0);
  EXPECT_EQ(h["subtotal_con_iva"].dump(), "2.3");
  // Rounded to cents as the sale rounds them: the quotation shows what the
  // sale made from it will charge.
  EXPECT_EQ(h["iva"].dump(), "0.35");
  EXPECT_EQ(h["total"].dump(), "2.65");
  EXPECT_EQ(sql_num("SELECT total FROM ventas WHERE numero = 'BR-000001'"), h["total"].get<double>());
  EXPECT_EQ(r["detalles"][0]["nombre_producto"], "Tela");
  EXPECT_DOUBLE_EQ(stock(p), 40);
  EXPECT_EQ(movimientos() + contar("pagos_venta") + contar("cuentas_por_cobrar"), 0);
  EXPECT_EQ(sql_int("SELECT secuencial FROM secuenciales WHERE tipo_documento = 'BORRADOR_SEQ' AND "
                    "establecimiento_codigo = '001' AND punto_emision_codigo = '001'"),
            2);

  config("terminal_establecimiento", "004");  // drafts always number at 001-001
  EXPECT_EQ(ok("guardar_cotizacion", json{{"venta", v}})["venta"]["numero"], "COT-000001");
  auto sin_lineas = ok("guardar_borrador", json{{"venta", pedido(json::array(), "EFECTIVO", 0, 0)}});
  EXPECT_EQ(sin_lineas["venta"]["numero"], "BR-000002");
  EXPECT_EQ(sin_lineas["detalles"], json::array());
  auto a_mano = ok("guardar_borrador", json{{"venta", pedido(json::array({json{{"cantidad", 1}, {"precio_unitario", 5}}}))}});
  // A line without a product keeps no name, as retrieving the draft answers.
  EXPECT_TRUE(a_mano["detalles"][0]["nombre_producto"].is_null());
  EXPECT_EQ(a_mano["detalles"], ok("obtener_venta", {{"id", a_mano["venta"]["id"]}})["detalles"]);
  sql("UPDATE secuenciales SET secuencial = 2345678 WHERE tipo_documento = 'COTIZACION_SEQ'");
  EXPECT_EQ(ok("guardar_cotizacion", json{{"venta", v}})["venta"]["numero"], "COT-2345678");

  // Refusals and failures take no number and leave no partial document.
  EXPECT_EQ(err("guardar_borrador", json{{"venta", pedido(json::array({linea(p, 1, 0.5)}))}}),
            "El precio mínimo de 'Tela' es 1.0000 y se intentó vender a 0.5000");
  int64_t docs = contar("ventas");
  EXPECT_EQ(err("guardar_borrador", json{{"venta", pedido(json::array({linea(p, 1, 2), linea(999, 1, 1)}))}}),
            "Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso.");
  EXPECT_EQ(contar("ventas"), docs);
  EXPECT_EQ(ok("guardar_borrador", json{{"venta", pedido(json::array({linea(p, 1, 2)}))}})["venta"]["numero"],
            "BR-000004");
  sin_sesion();
  EXPECT_EQ(err("guardar_cotizacion", json{{"venta", v}}), "Debe iniciar sesión");
}

TEST_F(ListadosVenta, EliminarSoloBorradoresYCotizaciones) {
  int64_t p = producto("Papel");
  int64_t venta = vender_id(pedido(json::array({linea(p, 1, 1)})));
  int64_t br1 = ok("guardar_borrador", json{{"venta", pedido(json::array({linea(p, 1, 1)}))}})["venta"]["id"];
  int64_t br2 = ok("guardar_borrador", json{{"venta", pedido(json::array({linea(p, 1, 1)}))}})["venta"]["id"];
  int64_t cot = ok("guardar_cotizacion", json{{"venta", pedido(json::array({linea(p, 1, 1)}))}})["venta"]["id"];
  // Deleting is any signed-in user's, not only the author's.
  sin_sesion();
  EXPECT_EQ(invoke("eliminar_borrador", json{{"id", cot}}).error().tipo, TipoError::SinSesion);
  sesion_como(7, "Caja", "CAJERO");
  EXPECT_EQ(err("eliminar_borrador", json{{"id", venta}}), "Solo se pueden eliminar borradores y cotizaciones");
  EXPECT_EQ(err("eliminar_borrador", json{{"id", 5555}}), "Documento no encontrado");
  EXPECT_TRUE(ok("eliminar_borrador", json{{"id", cot}}).is_null());
  EXPECT_TRUE(ok("eliminar_borrador", json{{"id", br2}}).is_null());
  EXPECT_EQ(contar("ventas", "id IN (" + std::to_string(cot) + ", " + std::to_string(br2) + ")"), 0);
  EXPECT_EQ(contar("venta_detalles", "venta_id = " + std::to_string(br2)), 0);
  EXPECT_EQ(contar("ventas", "id IN (" + std::to_string(venta) + ", " + std::to_string(br1) + ")"), 2);
  sesion_admin();
  // The deleted latest draft's number is not handed out again.
  EXPECT_EQ(ok("guardar_borrador", json{{"venta", pedido(json::array())}})["venta"]["numero"], "BR-000003");
}

TEST_F(ListadosVenta, Choferes) {
  sin_sesion();
  EXPECT_EQ(invoke("listar_choferes").error().tipo, TipoError::SinSesion);
  EXPECT_EQ(invoke("guardar_chofer", json{{"nombre", "Ana"}}).error().tipo, TipoError::SinSesion);
  sesion_como(7, "Caja", "CAJERO");
  EXPECT_EQ(ok("listar_choferes"), json::array());
  ok("guardar_chofer", json{{"nombre", " \tAna Pérez "}, {"placa", "  pbx-987 "}});
  ok("guardar_chofer", json{{"nombre", "bruno"}, {"placa", "AAA-1"}});
  ok("guardar_chofer", json{{"nombre", "Álvaro"}});
  ok("guardar_chofer", json{{"nombre", "\u00a0 "}});
  ok("guardar_chofer", json{{"nombre", "   "}, {"placa", nullptr}});
  int64_t antes = sql_int("SELECT id FROM choferes WHERE nombre = 'bruno'");
  ok("guardar_chofer", json{{"nombre", "bruno"}});
  auto l = ok("listar_choferes");
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0][1], "");
  EXPECT_EQ(l[1][1], "Ana Pérez");
  EXPECT_EQ(l[1][2], "pbx-987");
  EXPECT_EQ(l[2][1], "bruno");
  EXPECT_TRUE(l[2][2].is_null());  // saved again without plate: cleared
  EXPECT_GT(l[2][0].get<int64_t>(), antes);
  EXPECT_EQ(l[3][1], "Álvaro");
}

// --- Row shapes of the neighbouring listings, read from real tables.

class FilasListados : public VentasTest {
 protected:
  template <class F>
  json leer(const std::string& consulta, F&& fila) {
    auto db = ctx_.db->lock();
    Consulta q(*db, consulta);
    json out = json::array();
    while (q.step()) out.push_back(rec::write(fila(q)));
    return out;
  }
};

TEST_F(FilasListados, NotasDeCredito) {
  int64_t ana = cliente_con_credito("Ana");
  sql("INSERT INTO ventas (id, numero, cliente_id, numero_factura) VALUES (1, 'NV-000000001', 1, '001-001-000000007')");
  sql("INSERT INTO ventas (id, numero, cliente_id) VALUES (2, 'NV-000000002', 1)");
  sql("INSERT INTO notas_credito (id, numero, venta_id, cliente_id, fecha, motivo, total, estado_sri) VALUES "
      "(1, 'NC-1', 1, " + std::to_string(ana) + ", '2030-01-02 10:00:00', 'roto', 5, 'AUTORIZADA'), "
      "(2, 'NC-2', 2, 4242, '2030-01-02 11:00:00', 'tarde', 2.5, X'07')");
  std::string resumen = std::string("SELECT ") + kColumnasNotaCreditoResumen + " " + kDesdeNotaCredito +
                        " ORDER BY nc.fecha DESC";
  auto filas = leer(resumen, fila_nota_credito_resumen);
  ASSERT_EQ(filas.size(), 2u);
  EXPECT_EQ(filas[1].dump(),
            R"({"acciones":{"emitir_sri":false,"ride":true,"pdf_interno":false,"xml":false},)"
            R"("autorizacion_sri":null,"clave_acceso":null,"cliente_nombre":"Ana","estado_sri":"AUTORIZADA",)"
            R"("fecha":"2030-01-02 10:00:00","id":1,"metodo_reembolso":"EFECTIVO","monto_credito_devuelto":0.0,)"
            R"("monto_efectivo_devuelto":0.0,"monto_transfer_devuelto":0.0,"motivo":"roto","numero":"NC-1",)"
            R"("numero_factura_nc":null,"retiro_caja_id":null,"tipo_devolucion":"TOTAL","total":5.0,"venta_id":1,)"
            R"("venta_numero":"001-001-000000007"})");
  EXPECT_EQ(filas[0]["estado_sri"], "PENDIENTE");  // a value that is not text
  EXPECT_EQ(filas[0]["cliente_nombre"], "CONSUMIDOR FINAL");
  EXPECT_EQ(filas[0]["venta_numero"], "NV-000000002");

  auto periodo = leer(std::string("SELECT ") + kColumnasNotaCreditoPeriodo +
                          " FROM notas_credito nc JOIN ventas v ON nc.venta_id = v.id ORDER BY nc.fecha DESC",
                 [](const Consulta& q) { return rec::write(fila_nota_credito_periodo(q)); });
  ASSERT_EQ(periodo.size(), 2u);
  EXPECT_EQ(periodo[0].dump(),
            R"({"id":2,"numero":"NC-2","venta_id":2,"factura_numero":"NV-000000002","motivo":"tarde","total":2.5,)"
            R"("fecha":"2030-01-02 11:00:00","estado_sri":"PENDIENTE","autorizacion_sri":null,"clave_acceso":null,)"
            R"("numero_factura_nc":null,"acciones":{"emitir_sri":true,"ride":false,"pdf_interno":false,"xml":false}})");

  sql("INSERT INTO productos (id, nombre) VALUES (50, 'Vaso')");
  sql("INSERT INTO nota_credito_detalles (nota_credito_id, producto_id, cantidad, precio_unitario, subtotal) VALUES "
      "(1, 50, 2, 1.5, 3), (1, 51, 1, 1, 1)");
  auto items = leer(std::string("SELECT ") + kColumnasLineaNotaCredito +
                        " FROM nota_credito_detalles d JOIN productos p ON d.producto_id = p.id"
                        " WHERE d.nota_credito_id = 1 ORDER BY d.id",
                    fila_nota_credito_item);
  ASSERT_EQ(items.size(), 1u);  // the line whose product is gone is not listed
  EXPECT_EQ(items[0].dump(),
            R"({"cantidad":2.0,"descuento":0.0,"id":1,"iva_porcentaje":0.0,"nombre_producto":"Vaso",)"
            R"("precio_unitario":1.5,"producto_id":50,"subtotal":3.0})");

  // A credit note whose sale row is gone fails the summary list whole.
  sql("PRAGMA foreign_keys = OFF");
  sql("DELETE FROM ventas WHERE id = 2");
  EXPECT_THROW(leer(resumen, fila_nota_credito_resumen), DbError);
}

TEST_F(FilasListados, GuiasDeRemision) {
  sql("INSERT INTO ventas (id, numero, cliente_id, tipo_estado, estado, guia_placa, despacho_estado) VALUES "
      "(1, 'NE-1', NULL, 'GUIA_REMISION', 'PENDIENTE', 'PBX-1', 'EN_RUTA')");
  auto guias = leer(R"(SELECT v.id, v.numero, v.cliente_id, v.fecha, v.subtotal_sin_iva, v.subtotal_con_iva,
      v.descuento, v.iva, v.total, v.forma_pago, v.monto_recibido, v.cambio, v.estado, v.tipo_documento, v.estado_sri,
      v.autorizacion_sri, v.clave_acceso, v.observacion, v.numero_factura, v.establecimiento, v.punto_emision,
      v.banco_id, v.referencia_pago, cb.nombre as banco_nombre, v.tipo_estado, cl.nombre as cliente_nombre,
      v.despacho_estado FROM ventas v LEFT JOIN cuentas_banco cb ON v.banco_id = cb.id
      LEFT JOIN clientes cl ON v.cliente_id = cl.id WHERE v.tipo_estado = 'GUIA_REMISION' ORDER BY v.fecha DESC)",
                    [](const Consulta& q) { return rec::write(fila_guia_listado(q)); });
  ASSERT_EQ(guias.size(), 1u);
  EXPECT_EQ(guias[0]["estado_sri"], "NO_APLICA");
  EXPECT_TRUE(guias[0]["cliente_id"].is_null());
  EXPECT_TRUE(guias[0]["cliente_nombre"].is_null());
  EXPECT_TRUE(guias[0]["guia_placa"].is_null());  // never filled by the listing
  EXPECT_EQ(guias[0]["despacho_estado"], "EN_RUTA");
  EXPECT_EQ(guias[0]["tipo_estado"], "GUIA_REMISION");

  sql("INSERT INTO productos (id, nombre) VALUES (7, 'Saco')");
  sql("INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal, info_adicional) VALUES "
      "(1, 7, 3, 2, 6, 'frágil')");
  auto lineas = leer("SELECT producto_id, cantidad, precio_unitario, descuento, iva_porcentaje, info_adicional FROM "
                     "venta_detalles WHERE venta_id = 1",
                     [](const Consulta& q) {
                       auto l = fila_linea_guia_copia(q);
                       return json{l.producto_id, l.cantidad, l.info_adicional.value_or("-")};
                     });
  EXPECT_EQ(lineas.dump(), R"([[7,3.0,"frágil"]])");
  auto entrega = leer("SELECT id, producto_id, cantidad, precio_unitario, descuento FROM venta_detalles WHERE venta_id = 1",
                      [](const Consulta& q) { return fila_linea_guia_entrega(q).cantidad; });
  EXPECT_EQ(entrega.dump(), "[3.0]");

  // A guide line without product ends the reading with the database's text.
  sql("UPDATE venta_detalles SET producto_id = NULL");
  EXPECT_THROW(leer("SELECT id, producto_id, cantidad, precio_unitario, descuento FROM venta_detalles",
                    [](const Consulta& q) { return fila_linea_guia_entrega(q).id; }),
               DbError);
}

TEST_F(FilasListados, DireccionesVehiculosYSugerencias) {
  int64_t ana = cliente_con_credito("Ana");
  sql("INSERT INTO direcciones_cliente (cliente_id, direccion, etiqueta) VALUES (" + std::to_string(ana) +
      ", 'Av. Uno', 'Casa'), (" + std::to_string(ana) + ", 'Calle Dos', NULL)");
  auto dirs = leer("SELECT id, direccion, etiqueta, contacto_nombre, contacto_telefono, referencia FROM "
                   "direcciones_cliente WHERE cliente_id = " + std::to_string(ana) + " ORDER BY id DESC",
                   fila_direccion_cliente);
  ASSERT_EQ(dirs.size(), 2u);
  EXPECT_EQ(dirs[0]["direccion"], "Calle Dos");
  EXPECT_TRUE(dirs[0]["etiqueta"].is_null());
  EXPECT_EQ(dirs[1]["etiqueta"], "Casa");

  sql("INSERT INTO vehiculos_transporte (placa, descripcion) VALUES ('PBB-2', NULL), ('ABC-1', 'Camion')");
  auto veh = leer("SELECT id, placa, descripcion FROM vehiculos_transporte ORDER BY placa", [](const Consulta& q) {
    auto v = filas::leer_vehiculo(q.stmt(), filas::Rigor::TipadaEstricta);
    return std::make_tuple(v.id, v.placa, v.descripcion);
  });
  EXPECT_EQ(veh[0][1], "ABC-1");
  EXPECT_EQ(veh[1].size(), 3u);
  EXPECT_TRUE(veh[1][2].is_null());

  sql("INSERT INTO placa_chofer_asoc (placa, chofer, veces, ultima_vez) VALUES ('PBB-2', 'Luis', 3, '2030-01-01'), "
      "('PBB-3', 'Mario', 3, '2030-02-01'), ('PBB-4', 'Rosa', 5, '2029-01-01')");
  auto sug = leer("SELECT placa, chofer, transportista_ruc, transportista_nombre, veces FROM placa_chofer_asoc WHERE "
                  "placa LIKE 'PBB' || '%' ORDER BY veces DESC, ultima_vez DESC LIMIT 10",
                  [](const Consulta& q) {
                    return filas::leer_sugerencia_transporte(q.stmt(), filas::Rigor::TipadaEstricta);
                  });
  ASSERT_EQ(sug.size(), 3u);
  EXPECT_EQ(sug[0]["chofer"], "Rosa");
  EXPECT_EQ(sug[1]["chofer"], "Mario");
  EXPECT_EQ(sug[2].dump(),
            R"({"placa":"PBB-2","chofer":"Luis","transportista_ruc":null,"transportista_nombre":null,"veces":3})");
}


// ---------------------------------------------------------------- best sellers

class MasVendidos : public VentasTest {
 protected:
  MasVendidos() { abrir_caja(); }

  // The ids of the command's answer.
  std::vector<int64_t> rapida(int64_t limite) {
    std::vector<int64_t> ids;
    for (const auto& r : ok("productos_mas_vendidos", {{"limite", limite}})) ids.push_back(r["id"].get<int64_t>());
    return ids;
  }

  // The best sellers added up from every line of the history, in base
  // units, by the reports' rule of a sale that counts (never a quotation or
  // a draft, whatever its state says).
  std::vector<int64_t> directa(int64_t limite) {
    std::vector<int64_t> ids;
    auto c = ctx_.db->lock();
    auto st = c->prepare(R"(SELECT p.id
        FROM (SELECT vd.producto_id AS id,
                     SUM(CAST(ROUND(vd.cantidad * COALESCE(vd.factor_unidad, 1) * 1000000) AS INTEGER)) AS vendido
                FROM venta_detalles vd INNER JOIN ventas v ON v.id = vd.venta_id
               WHERE COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA'
                 AND COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA'
                 AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')
               GROUP BY vd.producto_id) s
        INNER JOIN productos p ON p.id = s.id
        LEFT JOIN categorias c ON p.categoria_id = c.id
        WHERE p.activo = 1
        ORDER BY s.vendido DESC, p.id LIMIT ?1)");
    st.bind(1, limite);
    while (st.step()) ids.push_back(st.i64(0));
    return ids;
  }

  // The kept totals (product, millionths, lines) beside the same figures
  // worked out from the lines: no row is left for a product with no line.
  std::pair<std::string, std::string> totales() {
    auto lista = [&](const char* q) {
      std::string out;
      auto c = ctx_.db->lock();
      auto st = c->prepare(q);
      while (st.step()) out += std::to_string(st.i64(0)) + ":" + std::to_string(st.i64(1)) + "/" +
                               std::to_string(st.i64(2)) + " ";
      return out;
    };
    return {lista("SELECT producto_id, vendido, lineas FROM pos_vendido_por_producto ORDER BY producto_id"),
            lista(R"(SELECT vd.producto_id, SUM(CAST(ROUND(vd.cantidad * COALESCE(vd.factor_unidad, 1) * 1000000) AS INTEGER)),
                            COUNT(*)
                       FROM venta_detalles vd JOIN ventas v ON v.id = vd.venta_id
                      WHERE vd.producto_id IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA'
                        AND COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA'
                        AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')
                      GROUP BY vd.producto_id ORDER BY vd.producto_id)")};
  }

  void comparar(const std::string& paso) {
    for (int64_t limite : {-1, 0, 1, 2, 3, 5, 100}) EXPECT_EQ(rapida(limite), directa(limite)) << paso << " " << limite;
    auto [kept, lines] = totales();
    EXPECT_EQ(kept, lines) << paso;
  }

  json anular(int64_t id) { return ok("anular_venta", json{{"ventaId", id}, {"motivo", "error"}}); }
};

// After each write of a sale the best sellers answer exactly what adding up
// every line answers, and the kept running totals stay in step with the lines.
TEST_F(MasVendidos, TotalesAlDiaDanLaMismaRespuestaQueLasLineas) {
  // Created first so that a tie at 0.1 puts it ahead of `decimal`.
  // Sold by weight: the ranking counts fractions of their unit.
  const json kGranel = {{"unidad_medida", "KG"}};
  int64_t empate = producto("Empate", 100, 1, kGranel);
  int64_t decimal = producto("Decimal", 100, 1, kGranel);
  int64_t pan = producto("Pan", 100, 1, kGranel), leche = producto("Leche", 100, 1, kGranel), queso = producto("Queso", 100, 1, kGranel), arroz = producto("Arroz", 100, 1, kGranel);
  int64_t inactivo = producto("Inactivo"), servicio = producto("Servicio", 0, 0, {{"es_servicio", true}});
  int64_t combo = producto("Combo", 0, 0, {{"tipo_producto", "COMBO_FIJO"}});
  componente(combo, pan, 2);
  sql("UPDATE productos SET activo = 0 WHERE id = " + std::to_string(inactivo));
  int64_t ana = cliente_con_credito("Ana");

  int64_t efectivo = 0, credito = 0, borrador = 0, cotizacion = 0, otra = 0;
  struct Paso {
    std::string nombre;
    std::function<void()> hacer;
  };
  const std::vector<Paso> pasos = {
      {"venta en efectivo",
       [&] { efectivo = vender_id(pedido(json::array({linea(pan, 3, 1), linea(leche, 1.5, 2), linea(inactivo, 50, 1)}))); }},
      {"venta a credito",
       [&] {
         auto v = pedido(json::array({linea(queso, 2.25, 4), linea(leche, 0.5, 2), linea(servicio, 4, 1)}), "CREDITO");
         v["es_fiado"] = true;
         v["cliente_id"] = ana;
         credito = vender_id(v);
       }},
      {"combo y lineas repetidas",
       [&] { otra = vender_id(pedido(json::array({linea(combo, 2, 3), linea(arroz, 1, 1), linea(arroz, 1.75, 1)}))); }},
      {"borrador y cotizacion",
       [&] {
         borrador = ok("guardar_borrador", json{{"venta", pedido(json::array({linea(arroz, 40, 1)}))}})["venta"]["id"];
         cotizacion = ok("guardar_cotizacion", json{{"venta", pedido(json::array({linea(queso, 30, 1)}))}})["venta"]["id"];
       }},
      {"decimales que empatan",
       [&] {
         vender_id(pedido(json::array({linea(empate, 0.1, 1), linea(decimal, 0.1, 1)})));
         anular(vender_id(pedido(json::array({linea(decimal, 0.2, 1)}))));
       }},
      {"paquetes de seis",
       [&] {
         auto seis = linea(leche, 3, 6);
         seis["factor_unidad"] = 6;
         vender_id(pedido(json::array({seis, linea(arroz, 10, 1)})));
       }},
      {"factor de unidad corregido",
       [&] { sql("UPDATE venta_detalles SET factor_unidad = 12 WHERE factor_unidad = 6"); }},
      {"venta guardada como cotizacion por una version anterior",
       [&] { sql("UPDATE ventas SET tipo_documento = 'COTIZACION' WHERE id = " + std::to_string(otra)); }},
      {"y vuelta a nota de venta",
       [&] { sql("UPDATE ventas SET tipo_documento = 'NOTA_VENTA' WHERE id = " + std::to_string(otra)); }},
      {"anulada en efectivo", [&] { anular(efectivo); }},
      {"anulada a credito", [&] { anular(credito); }},
      {"borrador completado", [&] { sql("UPDATE ventas SET tipo_estado = 'COMPLETADA' WHERE id = " + std::to_string(borrador)); }},
      {"venta convertida",
       [&] { sql("UPDATE ventas SET tipo_estado = 'CONVERTIDA' WHERE id = " + std::to_string(otra)); }},
      {"cotizacion convertida en venta",
       [&] { sql("UPDATE ventas SET tipo_estado = 'COMPLETADA', estado = 'COMPLETADA' WHERE id = " + std::to_string(cotizacion)); }},
      {"lineas corregidas",
       [&] {
         sql("UPDATE venta_detalles SET cantidad = cantidad + 100 WHERE venta_id = " + std::to_string(cotizacion));
         sql("UPDATE venta_detalles SET producto_id = " + std::to_string(pan) + " WHERE venta_id = " +
             std::to_string(borrador));
       }},
      {"linea pasada a otra venta",
       [&] {
         sql("UPDATE venta_detalles SET venta_id = " + std::to_string(efectivo) + " WHERE venta_id = " +
             std::to_string(cotizacion));
       }},
      {"venta borrada con sus lineas", [&] { sql("DELETE FROM ventas WHERE id = " + std::to_string(borrador)); }},
      {"anulacion deshecha a mano",
       [&] { sql("UPDATE ventas SET anulada = 0, estado = 'COMPLETADA' WHERE id = " + std::to_string(credito)); }},
      {"anulada solo por su estado",
       [&] { sql("UPDATE ventas SET estado = 'ANULADA' WHERE id = " + std::to_string(credito)); }},
      {"linea sin producto",
       [&] { sql("UPDATE venta_detalles SET producto_id = NULL WHERE producto_id = " + std::to_string(servicio)); }},
      {"lineas borradas", [&] { sql("DELETE FROM venta_detalles WHERE producto_id = " + std::to_string(arroz)); }},
      {"reinicio", [&] {
         reiniciar();
         sesion_admin();
       }},
  };
  for (const auto& p : pasos) {
    p.hacer();
    comparar(p.nombre);
  }
  // Decimal quantities tie exactly: a voided 0.2 leaves 0.1, not 0.1 and a bit.
  auto r = rapida(100);
  auto pos_de = [&](int64_t id) { return std::find(r.begin(), r.end(), id) - r.begin(); };
  EXPECT_EQ(pos_de(empate) + 1, pos_de(decimal));
}

// Totals that may have missed writes (a trigger gone or of an older
// version, the table missing or wrong) are filled again in one pass at the
// next start; until then the command adds up the lines and never leans on
// them, and after it reads them.
TEST_F(MasVendidos, ArranqueRellenaTotalesQueFaltan) {
  int64_t a = producto("A"), b = producto("B"), c = producto("C");
  vender_id(pedido(json::array({linea(a, 2, 1), linea(b, 5, 1)})));
  anular(vender_id(pedido(json::array({linea(c, 9, 1)}))));
  vender_id(pedido(json::array({linea(c, 3, 1)})));
  const std::vector<int64_t> esperado = {b, c, a};
  ASSERT_EQ(rapida(10), esperado);

  const char* casos[] = {
      "DROP TRIGGER trg_pos_vendido_linea_alta",
      "DROP TRIGGER trg_pos_vendido_venta_cambio; UPDATE pos_vendido_por_producto SET vendido = 0",
      // A trigger of before the totals counted base units.
      "DROP TRIGGER trg_pos_vendido_linea_alta; CREATE TRIGGER trg_pos_vendido_linea_alta AFTER INSERT ON "
      "venta_detalles BEGIN UPDATE pos_vendido_por_producto SET vendido = vendido + NEW.cantidad "
      "WHERE producto_id = NEW.producto_id; END",
      "DROP TRIGGER trg_pos_vendido_linea_alta; DROP TRIGGER trg_pos_vendido_linea_baja; "
      "DROP TRIGGER trg_pos_vendido_linea_cambio; DROP TRIGGER trg_pos_vendido_venta_cambio; "
      "DROP TRIGGER trg_pos_vendido_venta_baja; DROP TABLE pos_vendido_por_producto",
  };
  for (const char* caso : casos) {
    sql(caso);
    // Sold while the totals were not kept: the lines answer.
    vender_id(pedido(json::array({linea(a, 2, 1)})));
    EXPECT_EQ(rapida(10), directa(10)) << caso;
    reiniciar();
    sesion_admin();
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'trg_pos_vendido_%'"), 5)
        << caso;
    comparar(caso);
  }
  EXPECT_EQ(rapida(10), (std::vector<int64_t>{a, b, c}));
}


// A shop with more rows in each of its growing tables than any page holds:
// products, customers, suppliers, today's sales with their lines and their
// credit, expenses, stock movements, purchases and what is owed on them, and
// closed cash sessions.
class RespuestasQueCrecen : public VentasTest {
 protected:
  static constexpr int kFilas = 1200;
  RespuestasQueCrecen() {
    abrir_caja();
    const int64_t caja = sql_int("SELECT MAX(id) FROM caja");
    const int64_t cliente_base = sql_int("SELECT COALESCE(MAX(id), 0) FROM clientes");
    sql(fmt::format(R"(BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO productos (codigo, codigo_barras, nombre, descripcion, precio_costo, precio_venta, iva_porcentaje,
                       stock_actual, stock_minimo)
SELECT 'G' || i, '799' || printf('%010d', i), 'Producto de la tienda grande numero ' || i,
       'Descripcion larga del producto ' || i, 1, 2, 15, CASE WHEN i % 2 = 0 THEN -1 ELSE 0 END, 5 FROM n;
INSERT INTO cuentas_banco (nombre, tipo_cuenta, numero_cuenta, titular) VALUES ('Banco de la tienda', 'CORRIENTE', '1', 'Tienda');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO clientes (tipo_identificacion, identificacion, nombre, direccion, telefono, email, permite_credito,
                      limite_credito)
SELECT 'PASAPORTE', 'PAS' || printf('%08d', i), 'Cliente de la tienda grande ' || i, 'Calle ' || i, '099' || i,
       'c' || i || '@correo.ec', 1, 100000 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO proveedores (ruc, nombre, direccion, telefono, email)
SELECT printf('17%08d001', i), 'Proveedor grande ' || i, 'Av. ' || i, '02' || i, 'p' || i || '@correo.ec' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO ventas (numero, cliente_id, fecha, subtotal_sin_iva, iva, total, forma_pago, monto_recibido, estado,
                    tipo_documento, usuario, caja_id)
SELECT 'G-' || printf('%09d', i), {2} + i, datetime('now', 'localtime', '-' || (i % 600) || ' minutes'), 2, 0.3, 2.3,
       CASE WHEN i % 3 = 0 THEN 'CREDITO' ELSE 'EFECTIVO' END, 2.3, 'COMPLETADA',
       CASE WHEN i % 2 = 0 THEN 'FACTURA' ELSE 'NOTA_VENTA' END, 'ADMINISTRADOR', {1} FROM n;
-- One sale paid by a transfer to the shop's account, for the bank movement's detail.
UPDATE ventas SET forma_pago = 'TRANSFERENCIA', pago_estado = 'REGISTRADO', banco_id = (SELECT MAX(id) FROM cuentas_banco),
                  referencia_pago = 'T-1'
 WHERE id = (SELECT MIN(id) FROM ventas WHERE numero LIKE 'G-%' AND forma_pago = 'EFECTIVO');
INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, iva_porcentaje, subtotal, precio_costo)
SELECT v.id, p.id, 1, 2, 15, 2, 1 FROM ventas v JOIN productos p ON p.codigo = 'G' || substr(v.numero, 3) + 0
 WHERE v.numero LIKE 'G-%';
INSERT INTO cuentas_por_cobrar (cliente_id, venta_id, monto_total, monto_pagado, saldo, estado, fecha_vencimiento)
SELECT cliente_id, id, total, 0, total, 'PENDIENTE', date('now', 'localtime', '-2 days') FROM ventas
 WHERE numero LIKE 'G-%' AND forma_pago = 'CREDITO';
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO gastos (descripcion, monto, categoria, caja_id) SELECT 'Gasto del dia ' || i, 1, 'Varios', {1} FROM n;
INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, costo_unitario, motivo)
SELECT id, 'ENTRADA', 1, 0, 1, 1, 'Carga de la tienda grande' FROM productos WHERE codigo LIKE 'G%';
INSERT INTO compras (numero, proveedor_id, subtotal, total, es_credito, estado)
SELECT 'C-' || id, id, 10, 10, 1, 'REGISTRADA' FROM proveedores WHERE nombre LIKE 'Proveedor grande %';
INSERT INTO cuentas_por_pagar (proveedor_id, compra_id, monto_total, monto_pagado, saldo, estado, fecha_vencimiento)
SELECT proveedor_id, id, total, 0, total, 'PENDIENTE', date('now', 'localtime', '-2 days') FROM compras WHERE numero LIKE 'C-%';
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO caja (fecha_apertura, fecha_cierre, monto_inicial, monto_esperado, monto_real, diferencia, estado, usuario)
SELECT datetime('now', 'localtime', '-' || i || ' days'), datetime('now', 'localtime', '-' || i || ' days', '+8 hours'),
       0, 0, 0, 0, 'CERRADA', 'ADMINISTRADOR' FROM n;
COMMIT;)",
                    kFilas, caja, cliente_base));
    // Stocked products, each with a batch; transfers, half of them sales paid
    // by transfer and half the transfer part of a mixed sale, two to a minute
    // so that sales and payments share their dates; one customer's
    // receivables, pending, paid and part-paid, some without a due date; one
    // supplier's payables alike.
    const int64_t proveedor = sql_int("SELECT MIN(id) FROM proveedores WHERE nombre LIKE 'Proveedor grande %'");
    sql(fmt::format(R"(BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO productos (codigo, codigo_barras, nombre, precio_costo, precio_venta, iva_porcentaje, stock_actual, stock_minimo)
SELECT 'L' || i, '788' || printf('%010d', i), 'Producto con lote ' || (i % 400), 1.25, 2, 15, 5 + i % 3, 1 FROM n;
INSERT INTO lotes_caducidad (producto_id, lote, fecha_caducidad, cantidad, cantidad_inicial)
SELECT id, 'LT-' || id, date('now', 'localtime', ((id % 90) - 30) || ' days'), 5, 5 FROM productos WHERE codigo LIKE 'L%';
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {1})
INSERT INTO ventas (numero, cliente_id, fecha, subtotal_sin_iva, iva, total, forma_pago, monto_recibido, estado,
                    tipo_documento, usuario, caja_id, pago_estado, banco_id, referencia_pago)
SELECT 'T-' || printf('%09d', i), {3} + i, datetime('now', 'localtime', '-' || (i / 2) || ' minutes'), 2, 0.3, 2.3,
       CASE WHEN i % 2 = 0 THEN 'TRANSFERENCIA' ELSE 'MIXTO' END, 2.3, 'COMPLETADA', 'NOTA_VENTA', 'ADMINISTRADOR', {2},
       CASE WHEN i % 2 = 0 THEN 'REGISTRADO' ELSE 'NO_APLICA' END, (SELECT MAX(id) FROM cuentas_banco), 'TR-' || i FROM n;
INSERT INTO pagos_venta (venta_id, forma_pago, monto, banco_id, referencia, pago_estado)
SELECT id, 'TRANSFERENCIA', 2.3, banco_id, 'PTR-' || id, 'REGISTRADO' FROM ventas WHERE numero LIKE 'T-%' AND forma_pago = 'MIXTO';
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {1} + 120)
INSERT INTO ventas (numero, cliente_id, fecha, subtotal_sin_iva, iva, total, forma_pago, monto_recibido, estado,
                    tipo_documento, usuario, caja_id)
SELECT 'K-' || printf('%09d', i), {3} + 1, datetime('now', 'localtime', '-' || (i / 3) || ' minutes'), 2, 0.3, 2.3,
       'CREDITO', 0, 'COMPLETADA', 'NOTA_VENTA', 'ADMINISTRADOR', {2} FROM n;
INSERT INTO cuentas_por_cobrar (cliente_id, venta_id, monto_total, monto_pagado, saldo, estado, fecha_vencimiento, created_at)
SELECT cliente_id, id, total, CASE WHEN id % 6 = 0 THEN total WHEN id % 6 = 1 THEN 1 ELSE 0 END,
       CASE WHEN id % 6 = 0 THEN 0 WHEN id % 6 = 1 THEN total - 1 ELSE total END,
       CASE WHEN substr(numero, 3) + 0 > {1} THEN CASE WHEN id % 2 = 0 THEN 'PAGADA' ELSE 'ABONADA' END ELSE 'PENDIENTE' END,
       CASE WHEN id % 5 = 0 THEN NULL ELSE date('now', 'localtime', ((id % 7) - 3) || ' days') END, fecha
  FROM ventas WHERE numero LIKE 'K-%';
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {1} + 120)
INSERT INTO compras (numero, proveedor_id, subtotal, total, es_credito, estado)
SELECT 'CK-' || i, {4}, 10, 10, 1, 'REGISTRADA' FROM n;
INSERT INTO cuentas_por_pagar (proveedor_id, compra_id, monto_total, monto_pagado, saldo, estado, fecha_vencimiento)
SELECT proveedor_id, id, total, 0, total, CASE id % 3 WHEN 0 THEN 'PAGADA' WHEN 1 THEN 'ABONADA' ELSE 'PENDIENTE' END,
       CASE WHEN id % 5 = 0 THEN NULL ELSE date('now', 'localtime', ((id % 7) - 3) || ' days') END
  FROM compras WHERE numero LIKE 'CK-%';
COMMIT;)",
                    kFilas, kFilas / 2, caja, cliente_base, proveedor));
    // A till's own store: the products it keeps for when the server is away,
    // and what it did meanwhile, waiting to be sent or refused.
    tienda_de_la_caja_ = abrir_offline_db_en(dir_.path() / "offline.db");
    auto offline = tienda_de_la_caja_->lock();
    offline->exec(fmt::format(R"(BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO cache_productos (id, codigo, nombre, precio_venta) SELECT i, 'G' || i, 'Producto ' || i, 2 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO cola_operaciones (comando, params_json, estado, clave)
SELECT 'abrir_caja', '{{}}', CASE WHEN i % 4 = 0 THEN 'ERROR' ELSE 'PENDIENTE' END, printf('%032d', i) FROM n;
COMMIT;)",
                              kFilas));
  }

  // Arguments for one command from its declared fields: the widest period,
  // today where a single day is asked, the most rows a caller may name, the
  // first row where an id is asked, and nothing for what may be left out.
  static json argumentos(const std::vector<CampoDeclarado>& campos) {
    json a = json::object();
    const std::string hoy = hoy_local();
    for (const auto& c : campos) {
      std::string k = c.clave;
      std::transform(k.begin(), k.end(), k.begin(), [](unsigned char ch) { return std::tolower(ch); });
      const bool numero = c.tipo.starts_with("number");
      if (k == "limite") a[c.clave] = 1000000;
      else if (c.tipo.starts_with("string") && (k.find("inicio") != std::string::npos || k.find("desde") != std::string::npos))
        a[c.clave] = "2000-01-01";
      else if (c.tipo.starts_with("string") && (k.find("fin") != std::string::npos || k.find("hasta") != std::string::npos))
        a[c.clave] = "2100-12-31";
      else if (c.tipo.starts_with("string") && k.find("fecha") != std::string::npos) a[c.clave] = hoy;
      else if (c.opcional) continue;
      else if (numero) a[c.clave] = 1;
      else if (c.tipo.starts_with("boolean")) a[c.clave] = false;
      else if (c.tipo.starts_with("string")) a[c.clave] = "";
    }
    return a;
  }

  // The arguments of `nombre`: argumentos() of its fields, with what a
  // command needs that no field's name tells (a grouping, a row of the
  // fixture) put over them.
  json argumentos_de(const std::string& nombre, const std::vector<CampoDeclarado>& campos) {
    json a = argumentos(campos);
    const auto id_de = [&](const std::string& consulta) { return sql_int(consulta); };
    const std::map<std::string, std::function<json()>> propios = {
        {"listar_grupos_compras", [] { return json{{"agrupar", "proveedor"}}; }},
        {"listar_cuentas_pendientes",
         [&] { return json{{"clienteId", id_de("SELECT cliente_id FROM cuentas_por_cobrar GROUP BY cliente_id ORDER BY COUNT(*) DESC LIMIT 1")}}; }},
        {"reporte_cxc_detalle_cliente",
         [&] { return json{{"clienteId", id_de("SELECT cliente_id FROM cuentas_por_cobrar GROUP BY cliente_id ORDER BY COUNT(*) DESC LIMIT 1")}}; }},
        {"contabilidad_generar_ats",
         [&] {
           sql("UPDATE config SET value = '1790012344001' WHERE key = 'ruc'");
           return json{{"anio", std::stoi(hoy_local().substr(0, 4))}, {"mes", std::stoi(hoy_local().substr(5, 2))}};
         }},
        {"st_historial_filtrable", [] { return json{{"filtros", json::object()}}; }},
        {"obtener_detalle_movimiento_bancario",
         [&] { return json{{"tipo", "VENTA"}, {"origenId", id_de("SELECT MIN(id) FROM ventas WHERE forma_pago = 'TRANSFERENCIA'")}}; }},
    };
    if (auto it = propios.find(nombre); it != propios.end()) {
      const json encima = it->second();
      for (const auto& [k, v] : encima.items()) a[k] = v;
    }
    return a;
  }

  // The commands that read a till's own store, called with it open (the
  // window of a till that has it open is a till without its server).
  static bool lee_la_caja(const std::string& nombre) {
    return nombre == "buscar_productos_offline" || nombre == "listar_cola_offline";
  }
  Result<json> invocar(const std::string& nombre, const json& args) {
    if (lee_la_caja(nombre)) ctx_.offline = tienda_de_la_caja_;
    auto r = invoke(nombre, args);
    ctx_.offline = nullptr;
    return r;
  }
  std::shared_ptr<OfflineDb> tienda_de_la_caja_;

  static std::string hoy_local() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[16];
    std::strftime(b, sizeof b, "%Y-%m-%d", &tm);
    return b;
  }
};

// The longest list found anywhere in a reply.
size_t lista_mas_larga(const json& j) {
  size_t n = j.is_array() ? j.size() : 0;
  if (j.is_array() || j.is_object())
    for (const auto& v : j) n = std::max(n, lista_mas_larga(v));
  return n;
}

// Every command whose reply holds a list, called on a shop with more rows
// than a page holds, with the widest period and the most rows a caller may
// ask for: a command declared a page answers no list longer than its
// declared size, any other answers no list longer than a page could be (its
// list does not grow with the shop's data), and no reply reaches 1 MB. A
// command added later that lists a growing table whole fails here.
TEST_F(RespuestasQueCrecen, CadaListaQueCreceEsUnaPaginaConTope) {
  constexpr size_t kMaxBytes = 1 << 20;
  constexpr size_t kMaxFilasSinPagina = 500;
  const std::string ts = reg_.typescript();
  const auto campos = campos_de_comandos(ts);
  // Commands that wait on outside services, print or reach this machine's
  // devices stand outside the walk: none lists the shop's rows.
  const std::set<std::string> fuera = {"emitir_facturas_lote_sri", "refrescar_impresoras", "listar_impresoras",
                                       "listar_impresoras_cached"};
  size_t llamados = 0;
  for (const auto& nombre : comandos_con_lista(ts)) {
    if (fuera.contains(nombre)) continue;
    SCOPED_TRACE(nombre);
    // Its lists hold one document's lines, what the caller sent or a fixed
    // set, as its declaration says.
    if (!reg_.lista_acotada(nombre).empty()) {
      EXPECT_EQ(tope_de_pagina(nombre), 0);
      continue;
    }
    const int64_t tope = tope_de_pagina(nombre);
    sesion_admin();
    const json args = argumentos_de(nombre, campos.at(nombre));
    auto r = invocar(nombre, args);
    EXPECT_TRUE(r.has_value()) << "la recorrida no pudo llamar a " << nombre << " con " << args.dump() << ": "
                               << (r ? "" : r.error().texto());
    if (!r) continue;
    ++llamados;
    const std::string texto = r->dump();
    EXPECT_LT(texto.size(), kMaxBytes) << args.dump();
    const size_t filas = lista_mas_larga(*r);
    if (tope > 0) {
      EXPECT_LE(filas, static_cast<size_t>(tope)) << args.dump();
      // A size below 0, which some screens sent for "every row", is a page too.
      json todas = args;
      todas["limite"] = -1;
      auto r_todas = invocar(nombre, todas);
      ASSERT_TRUE(r_todas.has_value()) << r_todas.error().texto();
      EXPECT_LE(lista_mas_larga(*r_todas), static_cast<size_t>(tope));
    } else {
      EXPECT_LE(filas, kMaxFilasSinPagina) << "una lista que crece con los datos se declara paginada: " << args.dump();
    }
  }
  EXPECT_GT(llamados, 0u);
  // Each paged command is one of the registry's, and its lists are lists.
  const auto con_lista = comandos_con_lista(ts);
  for (const auto& p : kComandosPaginados) {
    EXPECT_TRUE(reg_.has(std::string(p.comando))) << p.comando;
    EXPECT_TRUE(std::find(con_lista.begin(), con_lista.end(), p.comando) != con_lista.end()) << p.comando;
  }
}

// Every list answered a page at a time after the row the previous page
// ended on, read page after page on the large shop: small pages and the
// largest pages give the same rows in the same order, each once, as many as
// the filter holds, and the figures a reply gives are those of the whole
// filter, never of its page.
TEST_F(RespuestasQueCrecen, PaginasSeguidasSonLaListaEntera) {
  sesion_admin();
  const int64_t cliente = sql_int("SELECT cliente_id FROM cuentas_por_cobrar GROUP BY cliente_id ORDER BY COUNT(*) DESC LIMIT 1");
  const int64_t proveedor = sql_int("SELECT proveedor_id FROM cuentas_por_pagar GROUP BY proveedor_id ORDER BY COUNT(*) DESC LIMIT 1");
  const std::string transferencia = "UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA')";
  const auto transferencias = [&](const std::string& estado) {
    return sql_int("SELECT COUNT(*) FROM ventas WHERE " + transferencia + " AND anulada = 0 AND pago_estado " + estado) +
           sql_int("SELECT COUNT(*) FROM pagos_venta p JOIN ventas v ON v.id = p.venta_id WHERE UPPER(p.forma_pago) IN "
                   "('TRANSFER', 'TRANSFERENCIA') AND v.anulada = 0 AND p.pago_estado " + estado);
  };
  const json periodo = {{"fechaDesde", "2000-01-01"}, {"fechaHasta", "2100-12-31"}};
  const json totales_banco = ok("totales_movimientos_bancarios", periodo);
  const json lotes = ok("listar_todos_lotes", json::object());
  const json alertas = ok("alertas_caducidad", json::object());
  const json valuacion = ok("reporte_valuacion_inventario", json::object());
  struct Caso {
    std::string comando;
    json args;
    std::function<json(const json&)> despues;  // the cursor after a row
    std::string lista;                         // the key of the rows; the reply itself when empty
    int64_t filas;                             // how many the filter holds
  };
  const auto cuenta_pendiente = [](const json& f) {
    return json{{"despuesNombre", f.at("cliente_nombre")}, {"despuesClienteId", f.at("cuenta").at("cliente_id")},
                {"despuesCreado", f.at("cuenta").at("created_at")}, {"despuesId", f.at("cuenta").at("id")}};
  };
  const auto cuenta_del_detalle = [](const json& f) {
    return json{{"despuesEstado", f.at("estado")}, {"despuesVencimiento", f.value("fecha_vencimiento", json())},
                {"despuesId", f.at("cuenta_id")}};
  };
  const auto lote = [](const json& f) { return json{{"despuesFecha", f.at("fecha_caducidad")}, {"despuesId", f.at("id")}}; };
  const std::vector<Caso> casos = {
      {"listar_cuentas_pendientes", {{"clienteId", cliente}}, cuenta_pendiente, "",
       sql_int(fmt::format("SELECT COUNT(*) FROM cuentas_por_cobrar WHERE estado = 'PENDIENTE' AND cliente_id = {}", cliente))},
      {"listar_cuentas_pendientes", json::object(), cuenta_pendiente, "",
       sql_int("SELECT COUNT(*) FROM cuentas_por_cobrar k JOIN ventas v ON v.id = k.venta_id WHERE k.estado = 'PENDIENTE'")},
      {"reporte_cxc_detalle_cliente", {{"clienteId", cliente}}, cuenta_del_detalle, "",
       sql_int(fmt::format("SELECT COUNT(*) FROM cuentas_por_cobrar WHERE cliente_id = {}", cliente))},
      {"reporte_cxp_detalle_proveedor", {{"proveedorId", proveedor}}, cuenta_del_detalle, "",
       sql_int(fmt::format("SELECT COUNT(*) FROM cuentas_por_pagar WHERE proveedor_id = {}", proveedor))},
      {"listar_transferencias_verificacion", json::object(),
       [](const json& f) { return json{{"despuesFecha", f.at("fecha")}, {"despuesOrigen", f.at("origen")}, {"despuesId", f.at("origen_id")}}; },
       "", transferencias("!= 'NO_APLICA'")},
      {"listar_transferencias_verificacion", {{"soloPendientes", true}},
       [](const json& f) { return json{{"despuesFecha", f.at("fecha")}, {"despuesOrigen", f.at("origen")}, {"despuesId", f.at("origen_id")}}; },
       "", transferencias("= 'REGISTRADO'")},
      {"detalle_transferencias_pendientes", json::object(),
       [](const json& f) { return json{{"despuesOrigen", f.at("origen")}, {"despuesFecha", f.at("fecha")}, {"despuesId", f.at("id")}}; },
       "", sql_int("SELECT COUNT(*) FROM ventas WHERE pago_estado = 'REGISTRADO' AND " + transferencia) +
               sql_int("SELECT COUNT(*) FROM pagos_venta WHERE pago_estado = 'REGISTRADO' AND " + transferencia)},
      {"listar_movimientos_bancarios", periodo,
       [](const json& f) { return json{{"despuesFecha", f.at("fecha")}, {"despuesTipo", f.at("tipo")}, {"despuesOrigenId", f.at("origen_id")}}; },
       "", totales_banco["cuenta"].get<int64_t>()},
      {"listar_todos_lotes", json::object(), lote, "lotes",
       lotes["vencidos"].get<int64_t>() + lotes["por_vencer"].get<int64_t>() + lotes["ok"].get<int64_t>()},
      {"alertas_caducidad", json::object(), lote, "lotes",
       alertas["vencidos"].get<int64_t>() + alertas["por_vencer"].get<int64_t>()},
      {"listar_cola_offline", json::object(), [](const json& f) { return json{{"despuesId", f.at("id")}}; }, "", kFilas},
      {"listar_cola_offline", {{"estado", "PENDIENTE"}}, [](const json& f) { return json{{"despuesId", f.at("id")}}; }, "",
       kFilas - kFilas / 4},
      {"reporte_valuacion_inventario", json::object(),
       [](const json& f) { return json{{"despuesNombre", f.at("nombre")}, {"despuesId", f.at("id")}}; }, "productos",
       valuacion["totales"]["items"].get<int64_t>()},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando + " " + c.args.dump());
    const auto leer_todo = [&](int64_t por_pagina) {
      std::vector<json> filas;
      json args = c.args;
      args["limite"] = por_pagina;
      for (int vuelta = 0; vuelta < 1000; ++vuelta) {
        auto leida = invocar(c.comando, args);
        if (!leida) {
          ADD_FAILURE() << leida.error().texto();
          break;
        }
        const json r = *leida;
        const json& pagina = c.lista.empty() ? r : r.at(c.lista);
        EXPECT_LE(pagina.size(), static_cast<size_t>(por_pagina));
        for (const auto& f : pagina) filas.push_back(f);
        const bool hay_mas = c.lista.empty() ? pagina.size() == static_cast<size_t>(por_pagina) : r.at("hay_mas").get<bool>();
        if (!hay_mas || pagina.empty()) break;
        const json cursor = c.despues(pagina.back());
        for (const auto& [k, v] : cursor.items()) args[k] = v;
      }
      return filas;
    };
    const auto chicas = leer_todo(37);
    const auto grandes = leer_todo(500);
    EXPECT_GT(c.filas, 500);
    EXPECT_EQ(static_cast<int64_t>(chicas.size()), c.filas);
    ASSERT_EQ(chicas.size(), grandes.size());
    std::set<std::string> vistas;
    for (size_t i = 0; i < chicas.size(); ++i) {
      EXPECT_EQ(chicas[i], grandes[i]) << i;
      EXPECT_TRUE(vistas.insert(chicas[i].dump()).second) << "repetida: " << chicas[i].dump();
    }
    // The bank's figures add up every movement of the period, whatever page is on view.
    if (c.comando == "listar_movimientos_bancarios") {
      int64_t ingresos = 0, egresos = 0, pendientes = 0;
      for (const auto& m : chicas) {
        const std::string estado = m["pago_estado"];
        if (estado == "RECHAZADO") continue;
        const int64_t v = a_centavos(m["monto"].get<double>());
        if (estado == "REGISTRADO" || estado == "EN_TRANSITO") pendientes += v;
        else if (v >= 0) ingresos += v;
        else egresos -= v;
      }
      EXPECT_GT(pendientes, 0);
      EXPECT_EQ(a_centavos(totales_banco["ingresos"].get<double>()), ingresos);
      EXPECT_EQ(a_centavos(totales_banco["egresos"].get<double>()), egresos);
      EXPECT_EQ(a_centavos(totales_banco["pendientes"].get<double>()), pendientes);
      EXPECT_EQ(a_centavos(totales_banco["neto"].get<double>()), ingresos - egresos);
    }
  }
}

// Every command declared to only read, called on the large shop: it reads
// through the reading connections and never asks for the writing one, which
// a till's sale waits on. A command declared so that takes it fails here.
TEST_F(RespuestasQueCrecen, CadaComandoDeSoloLecturaNoTomaLaConexionQueEscribe) {
  const auto campos = campos_de_comandos(reg_.typescript());
  size_t llamados = 0;
  for (const auto& nombre : reg_.names()) {
    if (!reg_.rasgos(nombre).solo_lectura) continue;
    SCOPED_TRACE(nombre);
    sesion_admin();
    const auto suyos = campos.find(nombre);
    const json args = argumentos_de(nombre, suyos == campos.end() ? std::vector<CampoDeclarado>{} : suyos->second);
    const uint64_t antes = ctx_.db->tomas_de_escritura();
    auto r = invoke(nombre, args);
    const uint64_t tomadas = ctx_.db->tomas_de_escritura() - antes;
    EXPECT_TRUE(r.has_value()) << "la recorrida no pudo llamar a " << nombre << " con " << args.dump() << ": "
                               << (r ? "" : r.error().texto());
    EXPECT_EQ(tomadas, 0u) << "un comando que solo lee tomó la conexión que escribe";
    ++llamados;
  }
  EXPECT_GT(llamados, 0u);
}

// What the name of a command says it does: its verb, the first word after
// the area's prefix (rest_, st_, app_, contabilidad_). A verb of these
// changes the shop's records, and a run that found nothing to change (the
// walk's arguments named no record, or one whose state refuses it) still
// took the writing connection to look.
bool nombre_de_escritor(std::string_view nombre) {
  static const std::set<std::string, std::less<>> verbos = {
      "abrir", "actualizar", "agregar", "ajustar", "anular", "aplicar", "asignar", "autorizar", "cambiar", "cancelar",
      "cerrar", "confirmar", "conectar", "crear", "desactivar", "desconectar", "editar", "eliminar", "emitir", "enviar",
      "establecer", "guardar", "importar", "marcar", "mover", "procesar", "rechazar", "registrar", "reparar", "reenviar",
      "restaurar", "revertir", "subir", "toggle", "verificar", "activar", "limpiar", "reintentar", "descartar"};
  std::string_view resto = nombre;
  for (std::string_view prefijo : {"rest_", "st_", "app_", "contabilidad_"})
    if (resto.starts_with(prefijo)) resto.remove_prefix(prefijo.size());
  const std::string_view verbo = resto.substr(0, resto.find('_'));
  return verbos.contains(verbo);
}

// Every command of the registry, called as the administrator on the large
// shop with the walk's arguments: one that answered, changed nothing and yet took the
// writing connection (the one a till's sale waits on) only read through it.
// It fails here unless its name says it writes (nombre_de_escritor) or it is
// one of the few below, each with why: a read declares solo_lectura() and
// reads through Database::lectura(). A read command added later that takes
// ctx.db->lock() fails here.
TEST_F(RespuestasQueCrecen, UnComandoQueSoloLeyoNoTomaLaConexionQueEscribe) {
  const auto campos = campos_de_comandos(reg_.typescript());
  // Commands whose name says no write verb that take the writing connection
  // for a reason of their own, and why this run changed nothing.
  const std::map<std::string, std::string> escriben = {
      {"rest_listar_mesas_con_estado", "cancela los pedidos olvidados antes de dar el mapa de mesas"},
      {"contar_transferencias_pendientes", "deja sin verificar las transferencias de ventas anuladas antes de contarlas"},
      {"obtener_secuenciales", "crea la fila del número que falta (numeracion::proximo_secuencial)"},
      {"obtener_sesion_actual", "restaura o borra la sesión guardada al preguntar por ella"},
      {"buscar_productos", "busca en la copia de los productos que guarda la conexión que escribe"},
      {"escanear_producto", "busca en la copia de los productos que guarda la conexión que escribe"},
      {"listar_productos_tactil", "busca en la copia de los productos que guarda la conexión que escribe"},
      {"listar_respaldos", "lee su carpeta con carpeta_respaldos, el paso que comparte con crear y restaurar un respaldo"},
      // Documents made and opened on this machine, and a sign-in page opened
      // in its browser: they read through the PDF and account helpers the
      // writing commands share.
      {"imprimir_ticket_pdf", "hace el PDF con los pasos que comparte con la emisión"},
      {"generar_cotizacion_pdf", "hace el PDF con los pasos que comparte con la emisión"},
      {"generar_nota_venta_pdf", "hace el PDF con los pasos que comparte con la emisión"},
      {"iniciar_oauth_email_gmail", "abre la página de acceso de la cuenta de correo y anota la conexión que espera"},
  };
  const auto cambios = [&] { return ctx_.db->lock()->scalar_i64("SELECT total_changes()").value_or(0); };
  // A document the walk prints or a sign-in page it asks for opens nowhere.
  pdf::fijar_abridor_documentos(ctx_, [](const std::string&) { return true; });
  ctx_.servicio<RetornosOAuth>().fijar_abridor([](const std::string&) { return true; });
  size_t llamados = 0;
  for (const auto& nombre : reg_.names()) {
    // An asynchronous command waits on the network or on a long job.
    if (reg_.modo(nombre) == Modo::Async) continue;
    SCOPED_TRACE(nombre);
    sesion_admin();
    const auto suyos = campos.find(nombre);
    const json args = argumentos_de(nombre, suyos == campos.end() ? std::vector<CampoDeclarado>{} : suyos->second);
    const int64_t cambios_antes = cambios();
    const uint64_t antes = ctx_.db->tomas_de_escritura();
    auto r = invocar(nombre, args);
    const uint64_t tomadas = ctx_.db->tomas_de_escritura() - antes;
    ++llamados;
    if (!r || tomadas == 0 || cambios() != cambios_antes) continue;
    if (nombre_de_escritor(nombre) || escriben.contains(nombre)) continue;
    ADD_FAILURE() << nombre << " respondió, no cambió nada y tomó la conexión que escribe: si solo lee, declárelo solo_lectura() y lea con lectura()";
  }
  pdf::fijar_abridor_documentos(ctx_, nullptr);
  EXPECT_GT(llamados, 0u);
}

// Every command a caller asks by page number, asked for a page far past the
// end: it answers as for any page past the end (its figures, no rows), never
// a page whose first row wrapped round to a number below 0, which read as the
// first page.
TEST_F(RespuestasQueCrecen, UnaPaginaMuyLejanaEstaMasAllaDelFinal) {
  const auto campos = campos_de_comandos(reg_.typescript());
  size_t llamados = 0;
  for (const auto& [nombre, suyos] : campos) {
    if (std::none_of(suyos.begin(), suyos.end(), [](const CampoDeclarado& c) { return c.clave == "pagina"; })) continue;
    SCOPED_TRACE(nombre);
    ++llamados;
    json args = argumentos(suyos);
    args["porPagina"] = 50;
    const auto sin_pagina = [&](int64_t pagina) {
      args["pagina"] = pagina;
      json r = ok(nombre, args);
      EXPECT_EQ(r["pagina"], pagina);
      r.erase("pagina");
      return r;
    };
    const json pasado_el_final = sin_pagina(1'000'000'000);
    EXPECT_NE(sin_pagina(1), pasado_el_final);
    for (int64_t lejos : {int64_t{1} << 62, std::numeric_limits<int64_t>::max()}) EXPECT_EQ(sin_pagina(lejos), pasado_el_final) << lejos;
  }
  EXPECT_GT(llamados, 0u);
}

}  // namespace
}  // namespace pos::test
