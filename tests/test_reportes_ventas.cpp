// The back office's sales figures: what a day, a range and the dashboard
// count, which documents never count, and a credit note's own signed XML.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "db/esquema.hpp"
#include "db/totales_cajero.hpp"
#include "db/totales_iva.hpp"
#include "db/totales_kardex.hpp"
#include "db/totales_libro.hpp"
#include "db/ventas_por_mes.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "reglas/ventas.hpp"
#include "support/planes_consulta.hpp"
#include "test_reportes_fixture.hpp"

namespace pos::test {
namespace {

// Runs the back office's report commands against sales written by the same test and checks the
// figures they answer. Small tests add the expected amounts by hand; the larger ones compare a
// report, or the kept per-day tables, with the same figures worked out from the sales' rows. For
// that, helpers come in pairs that write both sides as the same text, so one string comparison
// covers many fields. Others capture the statements a command runs and look in their query plans
// for the indexes. The usual order is cash box, products, sales, then report, and the database
// lock is taken after the commands have answered.
class ReportesVentas : public ReportesTest {
 protected:
  std::string hoy() { return dia(); }
  std::string ayer() { return dia(-1); }

  // The daily summary of one day, asked afresh on each call, so a test can compare the reply
  // before and after a write or under another user's session.
  json resumen(const std::string& fecha) { return ok("resumen_diario", json{{"fecha", fecha}}); }
};

// Today's figures must come from three sales: 5 in cash, 6 by transfer and 10 split, 21 in all.
// The amounts that must not count (7 voided, 20 quoted, 30 in draft, 40 on a delivery guide, 100
// of yesterday) all differ, so a wrong total hints at which row slipped in.
TEST_F(ReportesVentas, SoloCuentanLasVentasReales) {
  // The second argument is the stock and the third the cost. The cost matters to the gross profit
  // checked below; the stock of 100 is ample for what the test sells.
  int64_t pan = producto("Pan", 100, 0.4), leche = producto("Leche", 100, 1);
  // A sale of yesterday counts only for yesterday.
  venta_el(ayer() + " 10:00:00", pedido(json::array({linea(leche, 1, 100)})), "");
  vender(pedido(json::array({linea(pan, 5, 1)})));                          // 5, cash
  vender(pedido(json::array({linea(leche, 2, 3)}), "TRANSFER"));            // 6, transfer
  // A split sale carries its money in pagos, not in monto_recibido, which is 0 here. The parts 4
  // and 6 add up to the 10 of the line, and each must reach the figure of its own form instead of
  // leaving the 10 under MIXTO.
  vender(json{{"items", json::array({linea(pan, 10, 1)})},                  // 10, mixed 4 cash + 6 transfer
              {"forma_pago", "MIXTO"},
              {"monto_recibido", 0},
              {"descuento", 0},
              {"es_fiado", false},
              {"tipo_documento", "NOTA_VENTA"},
              {"pagos", json::array({{{"forma_pago", "EFECTIVO"}, {"monto", 4}},
                                     {{"forma_pago", "TRANSFERENCIA"}, {"monto", 6}}})}});
  // The sale is made first and voided afterwards, so the figures must lose an amount they had
  // already taken in. Its id is kept for the last check, which looks for it in the range list.
  int64_t anulada = vender_id(pedido(json::array({linea(pan, 7, 1)})));
  ok("anular_venta", json{{"ventaId", anulada}, {"motivo", "error"}, {"efectivoDevuelto", true}});
  // Rows the sales table also keeps and that are not sales.
  cotizacion_id(pedido(json::array({linea(pan, 20, 1)})));
  borrador_id(pedido(json::array({linea(pan, 30, 1)})));
  // The guide goes through its own command, which takes the order under the key venta, with a
  // named customer as its addressee. Its amount, 40 units at 1, would stand out in the totals.
  json guia = pedido(json::array({linea(leche, 40, 1)}));
  guia["cliente_id"] = cliente("Destinatario");
  ok("guardar_guia_remision", {{"venta", guia}});

  json r = resumen(hoy());
  // 21 is 5 + 6 + 10, from three sales: the split sale counts once, however many parts it has.
  EXPECT_DOUBLE_EQ(r["total_ventas"].get<double>(), 21);
  EXPECT_EQ(r["num_ventas"], 3);
  // Cash is the 5 of the first sale plus the 4 of the split one. Transfers are 6 + 6, where the
  // whole sale says TRANSFER and the part says TRANSFERENCIA: both spellings must land in the same
  // figure.
  EXPECT_DOUBLE_EQ(r["total_efectivo"].get<double>(), 9);
  EXPECT_DOUBLE_EQ(r["total_transferencia"].get<double>(), 12);
  // Pan costs 0.4 (15 sold for 15), leche 1 (2 sold for 6).
  EXPECT_NEAR(r["utilidad_bruta"].get<double>(), 15 - 6 + 6 - 2, 1e-9);
  EXPECT_DOUBLE_EQ(ok("resumen_diario_ayer", json::object())["total_ventas"].get<double>(), 100);

  // Both ends of the range count: 21 of today plus 100 of yesterday give 121 over 4 sales, an
  // average of 30.25.
  json p = ok("resumen_periodo", json{{"fechaInicio", ayer()}, {"fechaFin", hoy()}});
  EXPECT_DOUBLE_EQ(p["total_ventas"].get<double>(), 121);
  EXPECT_EQ(p["num_ventas"], 4);
  EXPECT_DOUBLE_EQ(p["promedio_por_venta"].get<double>(), 121.0 / 4);

  // One row per day, the earlier day first, so index 0 is yesterday and index 1 today.
  json dias = ok("ventas_por_dia", json{{"fechaInicio", ayer()}, {"fechaFin", hoy()}});
  ASSERT_EQ(dias.size(), 2u);
  EXPECT_EQ(dias[0]["fecha"], ayer());
  EXPECT_DOUBLE_EQ(dias[1]["total"].get<double>(), 21);
  EXPECT_EQ(dias[1]["num_ventas"], 3);

  // Pan adds the 5 units of the cash sale and the 10 of the split one. The range is today alone:
  // with yesterday in it, leche would show 3 units and 106 sold instead of 2 and 6.
  json top = ok("productos_mas_vendidos_reporte", json{{"fechaInicio", hoy()}, {"fechaFin", hoy()}, {"limite", 10}});
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0]["nombre"], "Pan");
  EXPECT_DOUBLE_EQ(top[0]["cantidad_total"].get<double>(), 15);
  EXPECT_DOUBLE_EQ(top[1]["total_vendido"].get<double>(), 6);

  // The newest come first, so the split sale of 10 leads. The voided sale, the quotation, the
  // draft and the guide were all written after it and must not take its place.
  json ultimas = ok("ultimas_ventas_dia", json{{"limite", 2}});
  ASSERT_EQ(ultimas.size(), 2u);
  EXPECT_DOUBLE_EQ(ultimas[0]["total"].get<double>(), 10);
  EXPECT_EQ(ultimas[0]["cliente_nombre"], "CONSUMIDOR FINAL");  // the seeded final consumer
  EXPECT_EQ(ultimas[0]["forma_pago"], "MIXTO");

  // The range list leaves out the voided sale and keeps the other rows for their tabs.
  json lista = ok("listar_ventas_periodo", json{{"fechaInicio", hoy()}, {"fechaFin", hoy()}});
  // Six rows: the three sales of today, the quotation, the draft and the guide.
  EXPECT_EQ(lista.size(), 6u);
  for (const auto& v : lista) EXPECT_NE(v["id"], anulada);
}

// Covers the credit given in a day, the credit still owed and the low stock alert. Only two of the
// four products are low: Saco, left at 2 of 5 by the sale, and Clavo, standing exactly at its
// minimum of 10. The product without a minimum and the service stay out although both have a stock
// of 0.
TEST_F(ReportesVentas, FiadosYStockBajo) {
  abrir_caja();
  int64_t c = cliente_con_credito("Ana");
  int64_t p = producto("Saco", 3, 1, {{"stock_minimo", 5}});
  producto("Clavo", 10, 1, {{"stock_minimo", 10}});
  producto("Sin minimo", 0);
  producto("Servicio", 0, 1, {{"es_servicio", true}, {"stock_minimo", 5}});
  // A credit sale needs three things together: the CREDITO form, the es_fiado mark and a customer,
  // here one created with credit.
  json venta = pedido(json::array({linea(p, 1, 30)}), "CREDITO");
  venta["es_fiado"] = true;
  venta["cliente_id"] = c;
  vender(venta);
  // One unit at 30, with nothing paid yet, so the credit given today and the balance still owed
  // are the same 30. A later payment would lower only the second.
  EXPECT_DOUBLE_EQ(resumen(hoy())["total_fiado"].get<double>(), 30);
  EXPECT_DOUBLE_EQ(ok("resumen_fiados_pendientes", json::object()).get<double>(), 30);

  json bajo = ok("alertas_stock_bajo", json::object());
  EXPECT_EQ(bajo["total"], 2);
  ASSERT_EQ(bajo["primeros"].size(), 2u);
  EXPECT_EQ(bajo["primeros"][0]["nombre"], "Saco");  // 2 of 5: the furthest below
  EXPECT_DOUBLE_EQ(bajo["primeros"][0]["stock_actual"].get<double>(), 2);
  EXPECT_EQ(bajo["primeros"][1]["nombre"], "Clavo");
}

// A shop with many products short of stock gets their counts, all and per
// class, and only the first few of each, the furthest below first, read
// through the index that holds only them.
TEST_F(ReportesVentas, StockBajoEsUnResumenAcotadoPorClase) {
  // The defaults describe an ordinary active product that keeps stock, so a case spells out only
  // what makes it special. The fields are filled by position: the flags must stay in the order
  // service, opts out, active.
  struct Caso {
    std::string nombre;
    double stock, minimo;
    bool es_servicio = false, no_controla = false, activo = true;
  };
  std::vector<Caso> casos;
  // Stock 0 down to -11 against a minimum of 5, so product i is 5 + i below it, from 5 to 16.
  // Agotado 0, with exactly 0, belongs to those without stock.
  for (int i = 0; i < 12; ++i) casos.push_back({"Agotado " + std::to_string(i), -static_cast<double>(i), 5});
  // Stock 1 against minimums of 2 to 16, so product i is 1 + i below, from 1 to 15. These
  // shortfalls overlap those of the products without stock, which makes the mixed order below
  // depend on the tie by name.
  for (int i = 0; i < 15; ++i) casos.push_back({"Escaso " + std::to_string(i), 1, 2 + static_cast<double>(i)});
  casos.push_back({"Justo", 3, 3});                      // at its minimum: low
  casos.push_back({"Suficiente", 4, 3});                 // above it: not low
  casos.push_back({"Sin minimo", 0, 0});                 // no minimum: never low
  casos.push_back({"Servicio", 0, 5, true});             // services keep no stock
  casos.push_back({"A granel", 0, 5, false, true});      // nor what opts out of it
  casos.push_back({"Retirado", 0, 5, false, false, false});
  // Inserted straight into the table, which lets a case start at a negative stock or already
  // retired. The names are spliced between quotes in the statement, so they must hold no quote of
  // their own.
  for (const auto& c : casos)
    sql(fmt::format("INSERT INTO productos (nombre, precio_venta, stock_actual, stock_minimo, es_servicio, "
                    "no_controla_stock, activo) VALUES ('{}', 1, {}, {}, {}, {}, {})",
                    c.nombre, c.stock, c.minimo, c.es_servicio ? 1 : 0, c.no_controla ? 1 : 0, c.activo ? 1 : 0));
  json r = ok("alertas_stock_bajo");
  // 28 is the 12 without stock plus the 16 that are low but still have some: the 15 called Escaso
  // and Justo. The two classes do not overlap, so their counts add up to the total.
  EXPECT_EQ(r["total"], 28);
  EXPECT_EQ(r["sin_stock"]["total"], 12);
  EXPECT_EQ(r["bajo"]["total"], 16);
  // Takes just the names of a list, in the order of the reply. The shortfalls of the eight
  // expected first are 16, 15, 15, 14, 14, 13, 13 and 12; at 15, Agotado 10 goes before Escaso 14
  // by name, and Escaso 11, also 12 below, is the first one cut off.
  auto nombres = [](const json& l) {
    std::vector<std::string> out;
    for (const auto& p : l) out.push_back(p["nombre"].get<std::string>());
    return out;
  };
  // The furthest below first (stock less minimum), then by name.
  EXPECT_EQ(nombres(r["primeros"]), (std::vector<std::string>{"Agotado 11", "Agotado 10", "Escaso 14", "Agotado 9",
                                                               "Escaso 13", "Agotado 8", "Escaso 12", "Agotado 7"}))
      << r["primeros"].dump();
  for (const auto& p : r["sin_stock"]["primeros"]) EXPECT_LE(p["stock_actual"].get<double>(), 0);
  // Twelve products qualify and eight are listed: the list is cut while the count beside it stays
  // whole.
  EXPECT_EQ(r["sin_stock"]["primeros"].size(), 8u);
  EXPECT_EQ(nombres(r["bajo"]["primeros"]).front(), "Escaso 14");
  EXPECT_EQ(r["bajo"]["primeros"].size(), 8u);
  // The counts and the first rows read the small index of these products alone.
  const auto sentencias = sentencias_de(*ctx_.db, [&] { ok("alertas_stock_bajo"); });
  // Counts the statements that read the products, because a loop that matched none would pass
  // without checking anything. A change in how many statements the command runs has to be
  // reflected in the expected 4.
  size_t leidas = 0;
  for (const auto& q : sentencias) {
    if (q.find("FROM productos") == std::string::npos) continue;
    ++leidas;
    const std::string plan = plan_de(*ctx_.db, q);
    EXPECT_NE(plan.find("idx_pos_productos_stock_bajo"), std::string::npos) << q << "\n" << plan;
    // SQLite reports a temporary b-tree when it has to sort. Its absence means the rows already
    // come out of the index in the order wanted, so a short list does not cost a sort of all the
    // low products.
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << q << "\n" << plan;
  }
  EXPECT_EQ(leidas, 4u);
}

// Every payment form a sale is taken in has its figure in every summary of
// sales: the list of forms is walked from its source, so a form added to it
// without its figure fails here.
TEST_F(ReportesVentas, CadaResumenListaCadaFormaDePago) {
  abrir_caja();
  int64_t p = producto("Caja de te", 1000, 1);
  // Keyed by the name of the summary's field, not by the form, so that it can be looked up
  // directly with the names the replies use.
  std::map<std::string, double> vendido;
  double total = 0, monto = 10;
  for (const auto& f : reglas::kFormasDeCobro) {
    // Each form gets its own amount, 29.97 for the first, 49.94 for the second and so on. With
    // equal amounts, two forms swapped between their fields would go unnoticed.
    monto += 19.97;
    json venta = pedido(json::array({linea(p, 1, monto)}), std::string(f.forma));
    // A reference goes with every form, so the loop needs no knowledge of which ones ask for it.
    venta["referencia_pago"] = "REF-" + std::string(f.forma);
    vender(venta);
    // The amount is assigned, not added, which is right as long as no two forms of the list share
    // a field. If two did, this would have to accumulate.
    vendido[std::string(f.campo)] = monto;
    total += monto;
  }
  const json rango = {{"fechaInicio", hoy()}, {"fechaFin", hoy()}};
  // The same sales are asked for as a day, as a period and as the session of the open cash box.
  // Since all were made now and in that box, the three replies must give the same figures.
  for (const auto& [comando, args] : std::vector<std::pair<std::string, json>>{
           {"resumen_diario", {{"fecha", hoy()}}}, {"resumen_periodo", rango}, {"resumen_sesion_caja", json::object()}}) {
    const json r = ok(comando, args);
    // The sum starts from the credit given, which has its own field outside the list of forms.
    // Credit plus forms must then equal the sales total, so an amount left out of the fields shows
    // up as a difference.
    double suma = r["total_fiado"].get<double>();
    for (const auto& f : reglas::kFormasDeCobro) {
      const std::string campo(f.campo);
      ASSERT_TRUE(r.contains(campo)) << comando << " no lista " << campo;
      EXPECT_DOUBLE_EQ(r[campo].get<double>(), vendido[campo]) << comando << " " << campo;
      suma += r[campo].get<double>();
    }
    EXPECT_NEAR(suma, r["total_ventas"].get<double>(), 1e-9) << comando;
    EXPECT_NEAR(r["total_ventas"].get<double>(), total, 1e-9) << comando;
  }
}

// A month that is over gives the same figures every time it is asked: a
// return made the next month on one of its credit sales is that month's
// credit note, and lowers neither the credit the sale gave nor its payment
// forms, which still add up to its sales.
TEST_F(ReportesVentas, UnMesCerradoNoCambiaConUnaDevolucionDelMesSiguiente) {
  const int64_t ana = cliente_con_credito("Ana");
  const int64_t saco = producto("Saco", 10, 1), clavo = producto("Clavo", 10, 0.5);
  // The credit sale is 148.65 + 2.70 = 151.35. The small line is the one returned in December, so
  // the figure that must stay and the one that must go down differ by 2.70.
  json fiado = pedido(json::array({linea(saco, 1, 148.65), linea(clavo, 1, 2.70)}), "CREDITO");
  fiado["es_fiado"] = true;
  fiado["cliente_id"] = ana;
  const int64_t venta = venta_el("2026-11-10 10:00:00", fiado);
  venta_de("2026-11-10 11:00:00", 317.42);
  venta_de("2026-11-12 11:00:00", 66.75, "ana", "TRANSFER");
  // The lambda is called on the spot to add the voucher reference to the card order before it is
  // passed on.
  venta_el("2026-11-20 11:00:00", [&] {
    json v = pedido(por(434.13), "TARJETA");
    v["referencia_pago"] = "VOUCHER-7";
    return v;
  }());
  // The month is asked for by its first and last day, both included. The replies for the month and
  // for the day of the credit sale are kept whole before the return, to be compared whole after
  // it.
  const json noviembre = {{"fechaInicio", "2026-11-01"}, {"fechaFin", "2026-11-30"}};
  const json antes = ok("resumen_periodo", noviembre);
  const json dia_antes = ok("resumen_diario", json{{"fecha", "2026-11-10"}});
  EXPECT_DOUBLE_EQ(antes["total_fiado"].get<double>(), 151.35);

  // The return runs as of 3 December. It needs an open cash box, so one is opened with 0 if the
  // sales left none open at that point.
  a_las("2026-12-03 09:00:00", [&] {
    if (ok("obtener_caja_abierta").is_null()) caja_abierta(0);
    return devolver(venta, clavo, 1);
  });
  const json despues = ok("resumen_periodo", noviembre);
  // Comparing the dumped replies covers each field they hold, including ones added later, rather
  // than just the figures named here.
  EXPECT_EQ(despues.dump(), antes.dump());
  EXPECT_EQ(ok("resumen_diario", json{{"fecha", "2026-11-10"}}).dump(), dia_antes.dump());
  // Credit and payment forms still add up to the month's sales: 151.35 + 317.42 + 66.75 + 434.13 =
  // 969.65.
  double formas = despues["total_fiado"].get<double>();
  for (const auto& f : reglas::kFormasDeCobro) formas += despues[std::string(f.campo)].get<double>();
  EXPECT_NEAR(formas, despues["total_ventas"].get<double>(), 1e-9);
  EXPECT_DOUBLE_EQ(despues["total_ventas"].get<double>(), 969.65);
  // December reports the return, and no credit given.
  const json diciembre = ok("resumen_periodo", json{{"fechaInicio", "2026-12-01"}, {"fechaFin", "2026-12-31"}});
  EXPECT_DOUBLE_EQ(diciembre["total_notas_credito"].get<double>(), 2.70);
  EXPECT_EQ(diciembre["num_notas_credito"], 1);
  EXPECT_DOUBLE_EQ(diciembre["total_fiado"].get<double>(), 0);
  // What the customer owes did go down.
  EXPECT_DOUBLE_EQ(ok("resumen_fiados_pendientes", json::object()).get<double>(), 148.65);
}

// The per-day totals the period reports read, row by row, beside the same
// totals worked out from the sales.
std::pair<std::string, std::string> totales_por_dia(Conn& c) {
  // One row per day and payment form, written as day|form:sales/total/without VAT. The figures are
  // read as 64-bit integers, so two sides that differ by one unit give different texts, with no
  // tolerance to hide it.
  auto lista = [&](const std::string& q) {
    std::string out;
    auto st = c.prepare(q);
    while (st.step())
      out += st.text(0) + "|" + st.text(1) + ":" + std::to_string(st.i64(2)) + "/" + std::to_string(st.i64(3)) + "/" +
             std::to_string(st.i64(4)) + " ";
    return out;
  };
  // One row per period and product followed by its five figures, columns 2 to 6. The period in
  // column 0 may be a day, a month or a week, so the three tables of sold lines share this one.
  auto lineas = [&](const std::string& q) {
    std::string out;
    auto st = c.prepare(q);
    while (st.step()) {
      out += st.text(0) + "|" + std::to_string(st.i64(1)) + ":";
      for (int i = 2; i < 7; ++i) out += std::to_string(st.i64(i)) + "/";
      out += " ";
    }
    return out;
  };
  // One row per day with two integers. The daily cost and the daily credit have the same shape, a
  // count and an amount, and both go through here.
  auto costos = [&](const std::string& q) {
    std::string out;
    auto st = c.prepare(q);
    while (st.step()) out += st.text(0) + ":" + std::to_string(st.i64(1)) + "/" + std::to_string(st.i64(2)) + " ";
    return out;
  };
  // One row per day and form of the split sales' parts: how many and how much.
  auto partes = [&](const std::string& q) {
    std::string out;
    auto st = c.prepare(q);
    while (st.step()) out += st.text(0) + "|" + st.text(1) + ":" + std::to_string(st.i64(2)) + "/" + std::to_string(st.i64(3)) + " ";
    return out;
  };
  // Every column of a row, as text, in the order of the statement.
  auto filas = [&](const std::string& q) {
    std::string out;
    auto st = c.prepare(q);
    while (st.step()) {
      // Goes on until a column has no name, so a column added to a table enters the comparison by
      // itself. NULL is written as a word, otherwise it would read the same as an empty text and
      // the two would be taken as equal.
      for (int i = 0; !st.column_name(i).empty(); ++i) out += (st.is_null(i) ? std::string("NULL") : st.text(i)) + "/";
      out += " ";
    }
    return out;
  };
  // The first text comes from the kept tables and the second from the statements that add up the
  // sales' rows. Both must list the same sections with the same labels, column order and sorting;
  // a table added to one side needs its counterpart in the other. The labels also show in a
  // failure which table differs, and the test below searches for two of them.
  return {lista("SELECT dia, forma, ventas, total, sin_iva FROM pos_ventas_dia ORDER BY dia, forma") +
              lineas("SELECT dia, producto_id, lineas, cantidad, ingreso, costo, sin_costo FROM pos_ventas_dia_producto "
                     "ORDER BY dia, producto_id") +
              costos("SELECT dia, lineas, costo FROM pos_ventas_dia_costo ORDER BY dia") + "fiado " +
              costos("SELECT dia, cuentas, credito FROM pos_fiado_dia ORDER BY dia") + "partes " +
              partes("SELECT dia, forma, partes, monto FROM pos_ventas_dia_partes ORDER BY dia, forma") + "filtro " +
              filas("SELECT * FROM pos_ventas_dia_filtro ORDER BY 1, 2, 3, 4") + "filtro partes " +
              filas("SELECT * FROM pos_ventas_dia_filtro_partes ORDER BY 1, 2, 3, 4, 5") + "cajero " +
              filas("SELECT * FROM pos_ventas_dia_cajero ORDER BY 1, 2") + "cajero producto " +
              filas("SELECT * FROM pos_ventas_dia_cajero_producto ORDER BY 1, 2, 3") + "cajero mes " +
              filas("SELECT * FROM pos_ventas_mes_cajero_producto ORDER BY 1, 2, 3") + "cajero anio " +
              filas("SELECT * FROM pos_ventas_anio_cajero_producto ORDER BY 1, 2, 3") + "iva " +
              filas("SELECT * FROM pos_ventas_dia_iva ORDER BY 1") + "iva tarifa " +
              filas("SELECT * FROM pos_ventas_dia_iva_tarifa ORDER BY 1, 2") + "libro " +
              filas("SELECT * FROM pos_ventas_dia_libro ORDER BY 1") + "kardex " +
              filas("SELECT * FROM pos_movimientos_dia ORDER BY 1") + "meses " +
              lineas("SELECT mes, producto_id, lineas, cantidad, ingreso, costo, sin_costo FROM pos_ventas_mes_producto "
                     "ORDER BY mes, producto_id") + "semanas " +
              lineas("SELECT semana, producto_id, lineas, cantidad, ingreso, costo, sin_costo FROM "
                     "pos_ventas_semana_producto ORDER BY semana, producto_id"),
          lista(std::string(POS_VENTAS_DIA_DE_LAS_FILAS) + " ORDER BY 1, 2") +
              lineas(std::string(POS_VENTAS_DIA_PRODUCTO_DE_LAS_FILAS) + " ORDER BY 1, 2") +
              costos(std::string(POS_VENTAS_DIA_COSTO_DE_LAS_FILAS) + " ORDER BY 1") + "fiado " +
              costos(std::string(POS_FIADO_DIA_DE_LAS_FILAS) + " ORDER BY 1") + "partes " +
              partes(std::string(POS_PARTES_DIA_DE_LAS_FILAS) + " ORDER BY 1, 2") + "filtro " +
              filas(std::string(POS_FILTRO_DIA_DE_LAS_FILAS) + " ORDER BY 1, 2, 3, 4") + "filtro partes " +
              filas(std::string(POS_FILTRO_PARTES_DIA_DE_LAS_FILAS) + " ORDER BY 1, 2, 3, 4, 5") + "cajero " +
              filas(std::string(POS_CAJERO_DIA_DE_LAS_FILAS) + " ORDER BY 1, 2") + "cajero producto " +
              filas(std::string(POS_CAJERO_PRODUCTO_DIA_DE_LAS_FILAS) + " ORDER BY 1, 2, 3") + "cajero mes " +
              filas(std::string(POS_CAJERO_PRODUCTO_MES_DE_LAS_FILAS) + " ORDER BY 1, 2, 3") + "cajero anio " +
              filas(std::string(POS_CAJERO_PRODUCTO_ANIO_DE_LAS_FILAS) + " ORDER BY 1, 2, 3") + "iva " +
              filas(std::string(POS_IVA_DIA_DE_LAS_FILAS) + " ORDER BY 1") + "iva tarifa " +
              filas(std::string(POS_IVA_TARIFA_DIA_DE_LAS_FILAS) + " ORDER BY 1, 2") + "libro " +
              filas(std::string(POS_LIBRO_DIA_DE_LAS_FILAS) + " ORDER BY 1") + "kardex " +
              filas(std::string(POS_KARDEX_DIA_DE_LAS_FILAS) + " ORDER BY 1") + "meses " +
              lineas(std::string(POS_VENTAS_MES_PRODUCTO_DE_LAS_FILAS) + " ORDER BY 1, 2") + "semanas " +
              lineas(std::string(POS_VENTAS_SEMANA_PRODUCTO_DE_LAS_FILAS) + " ORDER BY 1, 2")};
}

// What a period summary gave when it read the sales' rows: the credit given
// by the receivables born in it whose sale counts, and each payment form's
// whole sales and split sales' parts (an advance's part by its advances'
// forms), beside what the summary now answers from the days.
std::string cobrado_de_las_filas(const std::function<double(const std::string&)>& sql_num, const std::string& desde,
                                 const std::string& hasta) {
  // Both dates are included, compared with the day of the row. They are spliced into the statement
  // as text, so the caller passes plain dates as YYYY-MM-DD.
  const std::string rango = "'" + desde + "' AND '" + hasta + "'";
  std::string out = "fiado " + std::to_string(sql_num(
                                   "SELECT ROUND(TOTAL(" POS_CREDITO_OTORGADO("cc.") "), 2) FROM cuentas_por_cobrar cc JOIN ventas v "
                                   "ON v.id = cc.venta_id WHERE date(cc.created_at) BETWEEN " + rango + " AND " POS_VENTA_DEL_REPORTE("v.")));
  // Pairs each field of the summary with the forms it adds up, already quoted for an IN list.
  // Transfers go by two names in the rows and must share one field.
  const std::vector<std::pair<std::string, std::string>> formas = {{"total_efectivo", "'EFECTIVO'"},
                                                                   {"total_transferencia", "'TRANSFER', 'TRANSFERENCIA'"},
                                                                   {"total_tarjeta", "'TARJETA'"},
                                                                   {"total_cheque", "'CHEQUE'"}};
  for (const auto& [campo, lista] : formas) {
    // The macro joins string literals when compiling, so it cannot take the list from a variable.
    // It gets an @ instead, which the loop below replaces until none is left; that ends because no
    // list contains an @.
    const std::string parte = POS_PARTE_EN_FORMAS("pv.", "@");
    // Whole sales and parts are added before the single rounding. Rounding each half on its own
    // could move the result by a cent from the summary's.
    std::string sql = std::string("SELECT ROUND((SELECT TOTAL(total) FROM ventas WHERE date(fecha) BETWEEN ") + rango +
                      " AND UPPER(forma_pago) IN (" + lista + ") AND " POS_VENTA_DEL_REPORTE("") ") + (SELECT TOTAL(" +
                      parte + ") FROM ventas v JOIN pagos_venta pv ON pv.venta_id = v.id WHERE date(v.fecha) BETWEEN " +
                      rango + " AND UPPER(v.forma_pago) IN ('MIXTO', 'ABONO') AND " POS_VENTA_DEL_REPORTE("v.") "), 2)";
    // The macro names the list twice: once for the advances, once for the part.
    for (size_t i; (i = sql.find("@")) != std::string::npos;) sql.replace(i, 1, lista);
    out += " " + campo + " " + std::to_string(sql_num(sql));
  }
  return out;
}

// Writes the summary in the words and order of the function above. The list of fields must follow
// the same order there and here, or equal figures would compare as different texts.
std::string cobrado_del_resumen(const json& r) {
  std::string out = "fiado " + std::to_string(r["total_fiado"].get<double>());
  for (const char* campo : {"total_efectivo", "total_transferencia", "total_tarjeta", "total_cheque"})
    out += std::string(" ") + campo + " " + std::to_string(r[campo].get<double>());
  return out;
}

// What the cashiers' report gave when it read the sales' rows, cashier by
// cashier (the largest total first): how many sales, their total and VAT,
// what came in cash, by transfer, on credit and by card (a split sale's
// parts included, an advance's part by the forms the advance was paid in)
// and the rest, the invoices and the authorised ones, the first and last
// sale, the units and the top product (the one of most units, the first by
// name between equals).
std::string cajeros_de_las_filas(Conn& c, const std::string& desde, const std::string& hasta) {
  std::string out;
// Money that came in by some forms: the sales paid whole that way plus the matching parts of the
// split ones. It is a macro because the forms must be literals to be joined into the statement,
// and it is undefined right after its use. The parts are added in a subquery per sale, so a sale
// with two parts still counts once in the other columns.
#define POS_COBRADO_EN(entera, formas)                                                                         \
  "ROUND(TOTAL(CASE WHEN " entera " THEN total END) + TOTAL((SELECT TOTAL(" POS_PARTE_EN_FORMAS("pv.", formas) \
  ") FROM pagos_venta pv WHERE pv.venta_id = ventas.id AND UPPER(ventas.forma_pago) IN ('MIXTO', 'ABONO'))), 2)"
  auto st = c.prepare(
      "SELECT COALESCE(usuario, '(sin usuario)'), COUNT(*), ROUND(TOTAL(total), 2), ROUND(TOTAL(iva), 2), "
      POS_COBRADO_EN("forma_pago = 'EFECTIVO'", "'EFECTIVO'") ", "
      POS_COBRADO_EN("forma_pago IN ('TRANSFER', 'TRANSFERENCIA')", "'TRANSFER', 'TRANSFERENCIA'") ", "
      POS_COBRADO_EN("forma_pago IN ('CREDITO', 'FIADO')", "'CREDITO', 'FIADO'") ", "
      POS_COBRADO_EN("UPPER(forma_pago) = 'TARJETA'", "'TARJETA'") ", "
      "SUM(tipo_documento = 'FACTURA'), SUM(tipo_documento = 'FACTURA' AND estado_sri = "
      "'AUTORIZADA'), MIN(fecha), MAX(fecha) FROM ventas WHERE fecha >= date(?1) AND fecha < date(?2, '+1 day') AND "
      POS_VENTA_DEL_REPORTE("") " GROUP BY 1 ORDER BY 3 DESC, 1");
#undef POS_COBRADO_EN
  // The range runs from the start of the first day to just before the day after the last, so a
  // sale at 23:59:59 of the last day counts. Reversed bounds select nothing and the text comes out
  // empty.
  st.bind_all(desde, hasta);
  while (st.step()) {
    const std::string cajero = st.text(0);
    // What is left after cash, transfer, credit and card, rounded to cents. Subtracting doubles
    // can leave a tiny negative remainder that rounds to -0.0, which would print as -0.00; adding
    // 0.0 turns it into plain zero.
    const double otros = std::round((st.num(2) - st.num(4) - st.num(5) - st.num(6) - st.num(7)) * 100) / 100 + 0.0;
    out += cajero + ": " + std::to_string(st.i64(1)) + " " +
           fmt::format("{:.2f} {:.2f} {:.2f} {:.2f} {:.2f} {:.2f} {:.2f}", st.num(2), st.num(3), st.num(4), st.num(5),
                       st.num(6), st.num(7), otros) +
           " " + std::to_string(st.i64(8)) + "/" + std::to_string(st.i64(9)) + " " + st.text(10) + " " + st.text(11);
    // The units need a statement of their own: joining the lines to the one above would repeat
    // each sale once per line and inflate its total. TOTAL without grouping gives one row even
    // when there is nothing to add, so a single step is enough.
    auto u = c.prepare("SELECT TOTAL(vd.cantidad) FROM ventas v JOIN venta_detalles vd ON vd.venta_id = v.id WHERE "
                       "COALESCE(v.usuario, '(sin usuario)') = ?1 AND v.fecha >= date(?2) AND v.fecha < date(?3, '+1 day') AND "
                       POS_VENTA_DEL_REPORTE("v."));
    u.bind_all(cajero, desde, hasta);
    u.step();
    out += fmt::format(" {:.3f}", u.num(0));
    // The join with the products leaves out lines that have no product, although their units do
    // count in the sum above. A cashier with no line of a known product gets a dash.
    auto top = c.prepare("SELECT p.nombre, TOTAL(vd.cantidad) FROM ventas v JOIN venta_detalles vd ON vd.venta_id = "
                         "v.id JOIN productos p ON p.id = vd.producto_id WHERE COALESCE(v.usuario, '(sin usuario)') = ?1 "
                         "AND v.fecha >= date(?2) AND v.fecha < date(?3, '+1 day') AND " POS_VENTA_DEL_REPORTE("v.")
                         " GROUP BY vd.producto_id ORDER BY 2 DESC, 1 LIMIT 1");
    top.bind_all(cajero, desde, hasta);
    out += top.step() ? fmt::format(" {} {:.3f}", top.text(0), top.num(1)) : std::string(" -");
    out += "\n";
  }
  return out;
}

// The report's side of the comparison, in the same order and with the same decimals. Here a
// missing or null top product becomes the dash, and adding 0.0 removes a negative zero in the
// rest.
std::string cajeros_del_reporte(const json& r) {
  std::string out;
  for (const auto& f : r["cajeros"]) {
    out += f["cajero"].get<std::string>() + ": " + std::to_string(f["num_ventas"].get<int64_t>()) + " " +
           fmt::format("{:.2f} {:.2f} {:.2f} {:.2f} {:.2f} {:.2f} {:.2f}", f["total"].get<double>(),
                       f["iva_total"].get<double>(), f["total_efectivo"].get<double>(), f["total_transfer"].get<double>(),
                       f["total_credito"].get<double>(), f["total_tarjeta"].get<double>(),
                       f["total_otros"].get<double>() + 0.0) +
           " " + std::to_string(f["num_facturas"].get<int64_t>()) + "/" +
           std::to_string(f["num_facturas_autorizadas"].get<int64_t>()) + " " + f.value("primera_venta", "") + " " +
           f.value("ultima_venta", "") + fmt::format(" {:.3f}", f["unidades_vendidas"].get<double>());
    out += f.contains("top_producto") && !f["top_producto"].is_null()
               ? fmt::format(" {} {:.3f}", f["top_producto"].get<std::string>(), f["top_producto_unidades"].get<double>())
               : std::string(" -");
    out += "\n";
  }
  return out;
}

// What the monthly VAT report's sales side gave when it read the sales' rows
// (no debit notes here): the bases and VAT of the sales the authority knows,
// and each taxed rate's share, every document split over its lines' rates,
// the highest rate taking the cent that rounding leaves.
std::string iva_de_las_filas(Conn& c, const std::string& desde, const std::string& hasta) {
  // The three figures of the heading: base at 0, taxed base and VAT, each rounded after adding the
  // documents. They are the amounts the rates below must add up to again.
  auto st = c.prepare("SELECT ROUND(TOTAL(subtotal_sin_iva), 2), ROUND(TOTAL(subtotal_con_iva), 2), ROUND(TOTAL(iva), 2) "
                      "FROM ventas v WHERE v.fecha >= date(?1) AND v.fecha < date(?2, '+1 day') AND " POS_VENTA_DEL_IVA("v."));
  st.bind_all(desde, hasta);
  st.step();
  const double base_0 = st.num(0), base = st.num(1), iva = st.num(2);
  std::string out = fmt::format("{:.2f} {:.2f} {:.2f}", base_0, base, iva);
  // Adds each document's lines by rate, then shares the document's base by line amount and its VAT
  // by amount times rate. With 6.40 at 15 and 1.05 at 5 the weights are 96 and 5.25, so a VAT of
  // 1.01 splits into about 0.958 and 0.052, 0.96 and 0.05 once rounded. A document with one rate,
  // or with weights that add to 0, gives its whole amount instead, which avoids dividing by zero.
  auto t = c.prepare(R"(WITH l AS (
      SELECT v.id AS doc, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, v.subtotal_con_iva AS base_doc, v.iva AS iva_doc
        FROM ventas v CROSS JOIN venta_detalles d ON d.venta_id = v.id
       WHERE v.fecha >= date(?1) AND v.fecha < date(?2, '+1 day') AND )" POS_VENTA_DEL_IVA("v.") R"( AND d.iva_porcentaje > 0
       GROUP BY v.id, d.iva_porcentaje),
      s AS (SELECT t, b, base_doc, iva_doc, COUNT(*) OVER w AS n, SUM(b) OVER w AS bt, SUM(b * t) OVER w AS bxt
              FROM l WINDOW w AS (PARTITION BY doc))
      SELECT t, ROUND(TOTAL(CASE WHEN n = 1 OR bt = 0 THEN COALESCE(base_doc, b) ELSE COALESCE(base_doc, bt) * b / bt END), 2),
             ROUND(TOTAL(CASE WHEN n = 1 OR bxt = 0 THEN iva_doc ELSE iva_doc * b * t / bxt END), 2)
        FROM s GROUP BY t ORDER BY t DESC)");
  t.bind_all(desde, hasta);
  std::vector<std::array<double, 3>> tarifas;
  while (t.step()) tarifas.push_back({t.num(0), t.num(1), t.num(2)});
  // The rows come with the highest rate first, so index 0 is the one that absorbs the rounding: it
  // takes the total less the other rates. For a base of 10.00 whose other two rates give 3.33
  // each, it gets 3.34. With one rate it takes the whole; with none there is nothing to adjust.
  if (!tarifas.empty()) {
    double b = 0, i = 0;
    for (size_t k = 1; k < tarifas.size(); ++k) {
      b += tarifas[k][1];
      i += tarifas[k][2];
    }
    tarifas[0][1] = base - b;
    tarifas[0][2] = iva - i;
  }
  for (const auto& [tarifa, b, i] : tarifas) out += fmt::format(" | {:.0f}: {:.2f} {:.2f}", tarifa, b, i);
  return out + fmt::format(" | 0: {:.2f}", base_0);
}

// Writes the report like the function above. The taxed base is not a field of its own, so it is
// the total less the base at 0, and the 0 rate is printed without VAT because the other side has
// none for it. The entries keep the reply's order, which therefore must be from the highest rate
// down to 0.
std::string iva_del_reporte(const json& r) {
  std::string out = fmt::format("{:.2f} {:.2f} {:.2f}", r["ventas_0"].get<double>(),
                                r["total_ventas"].get<double>() - r["ventas_0"].get<double>(), r["iva_ventas"].get<double>());
  for (const auto& l : r["ventas_por_tarifa"])
    out += fmt::format(" | {:.0f}: {:.2f}", l["tarifa"].get<double>(), l["base"].get<double>()) +
           (l["tarifa"].get<double>() != 0 ? fmt::format(" {:.2f}", l["iva"].get<double>()) : std::string());
  return out;
}

// The sales report's filter lists as they were read from the sales' rows:
// the cashiers, payment forms and kinds of every document the list can show
// (voided ones included; no user is '(sin usuario)', a missing or empty form
// or kind left out), and the categories of the products the counted sales
// sold, each once and in byte order.
std::string filtros_de_las_filas(Conn& c, const std::string& desde, const std::string& hasta) {
  std::string out;
  // Runs one list with the two dates bound and writes it on its own line. The label is written
  // even when nothing is found, so an empty list is compared as well.
  const auto lista = [&](const std::string& nombre, const std::string& sql) {
    auto st = c.prepare(sql);
    st.bind_all(desde, hasta);
    out += nombre + ":";
    while (st.step()) out += " " + st.text(0);
    out += "\n";
  };
  const std::string rango = "FROM ventas WHERE fecha >= date(?1) AND fecha < date(?2, '+1 day') AND " POS_DOCUMENTO_DEL_REPORTE("");
  lista("cajeros", "SELECT DISTINCT COALESCE(usuario, '(sin usuario)') AS x " + rango + " ORDER BY x");
  lista("formas", "SELECT DISTINCT forma_pago AS x " + rango + " AND forma_pago IS NOT NULL AND forma_pago != '' ORDER BY x");
  lista("tipos", "SELECT DISTINCT tipo_documento AS x " + rango +
                     " AND tipo_documento IS NOT NULL AND tipo_documento != '' ORDER BY x");
  // The text shown is the id and the name, but the order is by name and then id. The two extra
  // columns are there to sort by; ordering by the text itself would put category 10 before
  // category 2.
  lista("categorias", "SELECT DISTINCT cat.id || ' ' || cat.nombre, cat.nombre, cat.id FROM ventas v "
                      "JOIN venta_detalles vd ON vd.venta_id = v.id JOIN productos p ON p.id = vd.producto_id "
                      "JOIN categorias cat ON cat.id = p.categoria_id WHERE v.fecha >= date(?1) AND "
                      "v.fecha < date(?2, '+1 day') AND " POS_VENTA_DEL_REPORTE("v.") " ORDER BY cat.nombre, cat.id");
  return out;
}

// The same four lines from the reply. The first three fields are plain texts, each paired with the
// shorter label the other function uses, while a category is an object written as its id and name.
std::string filtros_del_reporte(const json& r) {
  std::string out;
  for (const auto& [campo, nombre] : {std::pair{"cajeros", "cajeros"}, {"formas_pago", "formas"}, {"tipos_documento", "tipos"}}) {
    out += std::string(nombre) + ":";
    for (const auto& v : r[campo]) out += " " + v.get<std::string>();
    out += "\n";
  }
  out += "categorias:";
  for (const auto& cat : r["categorias"])
    out += " " + std::to_string(cat["id"].get<int64_t>()) + " " + cat["nombre"].get<std::string>();
  return out + "\n";
}

// After every kind of write that moves a sale in or out of the reports, or
// changes its day, form or amounts, the per-day totals equal the sales' own
// rows added up, and building them again from the rows changes nothing.
TEST_F(ReportesVentas, TotalesPorDiaIgualesALasFilasTrasCadaEscritura) {
  abrir_caja();
  const int64_t ana = cliente_con_credito("Ana");
  const int64_t p = producto("Cafe", 1000, 1), q = producto("Azucar", 1000, 0.5);
  // Two products with different VAT rates, so that one invoice can hold both and its amounts have
  // to be split between them.
  const int64_t g15 = producto("Queso", 1000, 3.2, {{"iva_porcentaje", 15}}),
                g5 = producto("Pan integral", 1000, 0.35, {{"iva_porcentaje", 5}});
  // Categories for the filter lists: one of two products, one of one, and
  // a product of none.
  const int64_t abarrotes = categoria_nueva("Abarrotes"), lacteos = categoria_nueva("Lácteos");
  sql("UPDATE productos SET categoria_id = " + std::to_string(abarrotes) + " WHERE id IN (" + std::to_string(p) + ", " +
      std::to_string(q) + ")");
  sql("UPDATE productos SET categoria_id = " + std::to_string(lacteos) + " WHERE id = " + std::to_string(g15));
  // Declared outside the steps because these capture them by reference: one step fills an id and
  // later ones change, void or delete that same sale. The steps therefore depend on their order
  // and cannot be run alone or moved about freely.
  int64_t efectivo = 0, fiada = 0, mixta = 0, borrador = 0, cotizacion = 0, tarjeta = 0, factura = 0, otra_factura = 0;
  struct Paso {
    std::string nombre;
    std::function<void()> hacer;
  };
  // Each step makes a change, and the loop below compares reports and tables after it. Many write
  // with plain SQL on purpose: they change rows in ways no command here does, and the totals must
  // follow the rows whoever writes them.
  const std::vector<Paso> pasos = {
      {"venta en efectivo", [&] { efectivo = vender_id(pedido(json::array({linea(p, 3, 1.15), linea(q, 1, 0.1)}))); }},
      {"venta con IVA y descuento",
       [&] { vender_id(pedido(json::array({linea(p, 2, 4.35, 0, 0.5)}), "TRANSFER", 0, 0.25)); }},
      {"venta a credito",
       [&] {
         json v = pedido(json::array({linea(p, 1, 30)}), "CREDITO");
         v["es_fiado"] = true;
         v["cliente_id"] = ana;
         fiada = vender_id(v);
       }},
      {"venta mixta", [&] { mixta = vender_id(pedido_mixto(json::array({linea(q, 10, 1)}), {{"EFECTIVO", 4}, {"TARJETA", 6}})); }},
      {"venta con tarjeta",
       [&] {
         json v = pedido(json::array({linea(p, 1, 9.99)}), "TARJETA");
         v["referencia_pago"] = "V-1";
         tarjeta = vender_id(v);
       }},
      {"borrador y cotizacion",
       [&] {
         // Neither may move a total now. Their ids are kept because the draft is deleted later,
         // and the quotation becomes a sale through a change of state alone.
         borrador = borrador_id(pedido(json::array({linea(p, 40, 1)})));
         cotizacion = cotizacion_id(pedido(json::array({linea(q, 30, 1)})));
       }},
      {"segunda venta a credito, abonada y devuelta en parte",
       [&] {
         // The sale gives 2 × 20 + 4 × 1 = 44 on credit. The payment of 5 and the returned unit
         // lower what is owed, while the credit given on its day must stay as it was.
         json v = pedido(json::array({linea(p, 2, 20), linea(q, 4, 1)}), "CREDITO");
         v["es_fiado"] = true;
         v["cliente_id"] = ana;
         const int64_t venta = vender_id(v);
         const int64_t cuenta = sql_int("SELECT id FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(venta));
         ok("registrar_pago_cuenta", {{"pago", {{"cuenta_id", cuenta}, {"monto", 5}, {"forma_pago", "EFECTIVO"}}}});
         devolver(venta, q, 1);
       }},
      {"cuenta de otro dia y con otro credito",
       [&] {
         // Moves the receivable alone, not its sale: the credit belongs to the day the receivable
         // was created, so it has to leave one day and enter another with the new amount.
         sql("UPDATE cuentas_por_cobrar SET created_at = datetime(created_at, '-3 days'), monto_otorgado = monto_otorgado + 1 "
             "WHERE id = (SELECT MAX(id) FROM cuentas_por_cobrar)");
       }},
      {"cuenta de antes del credito otorgado",
       [&] { sql("UPDATE cuentas_por_cobrar SET monto_otorgado = NULL WHERE id = (SELECT MAX(id) FROM cuentas_por_cobrar)"); }},
      {"anulada en efectivo", [&] { anular(efectivo); }},
      {"anulada a credito", [&] { anular(fiada); }},
      {"devolucion de una venta", [&] { devolver(mixta, q, 2); }},
      {"partes de una venta mixta cambiadas, una cubierta por abonos",
       [&] {
         // The card part of 6 becomes a transfer of 6.50, in lower case, and two parts are added.
         // The parts now come to 13.75 for a sale of 10, which does not matter here: each form
         // adds its parts as they are written.
         const std::string v = std::to_string(mixta);
         sql("UPDATE pagos_venta SET forma_pago = 'transfer', monto = monto + 0.5 WHERE venta_id = " + v +
             " AND forma_pago = 'TARJETA'");
         sql("INSERT INTO pagos_venta (venta_id, forma_pago, monto) VALUES (" + v + ", 'ABONO', 1.25), (" + v +
             ", 'CHEQUE', 2)");
       }},
      {"venta mixta escrita en minusculas, sin anticipos, y otra cubierta por un anticipo pagado por transferencia",
       [&] {
         // This sale has no advances; what sets it apart is that its form is then written as
         // Mixto. The statements over the rows compare in upper case, so its parts of 2.50 and
         // 3.50 must still be counted.
         const int64_t minusculas =
             vender_id(pedido_mixto(json::array({linea(p, 2, 3)}), {{"EFECTIVO", 2.5}, {"TRANSFER", 3.5}}));
         sql("UPDATE ventas SET forma_pago = 'Mixto' WHERE id = " + std::to_string(minusculas));
         // The 2.50 in cash turns into a part covered by advances, paid 1.50 by transfer and 1 in
         // cash. Reports must show that part under the forms of the advances, so cash gets 1 and
         // transfers 1.50.
         const int64_t anticipo =
             vender_id(pedido_mixto(json::array({linea(q, 4, 1)}), {{"TARJETA", 1.5}, {"EFECTIVO", 2.5}}));
         const std::string v = std::to_string(anticipo);
         sql("UPDATE pagos_venta SET forma_pago = 'ABONO' WHERE venta_id = " + v + " AND forma_pago = 'EFECTIVO'");
         // The advances need a service order and the order a customer, so both are created first.
         // Each MAX(id) then picks the row just inserted.
         sql("INSERT INTO clientes (nombre) VALUES ('Dueño del equipo')");
         sql("INSERT INTO ordenes_servicio (numero, cliente_id, equipo_descripcion, problema_reportado) VALUES "
             "('OS-CAJ-1', (SELECT MAX(id) FROM clientes), 'Laptop', 'No enciende')");
         sql("INSERT INTO st_abonos (orden_id, monto, forma_pago, estado, venta_id_aplicado) VALUES ((SELECT MAX(id) "
             "FROM ordenes_servicio), 1.5, 'TRANSFER', 'APLICADO', " + v + "), ((SELECT MAX(id) FROM ordenes_servicio), "
             "1, 'EFECTIVO', 'APLICADO', " + v + ")");
       }},
      {"venta mixta de otro dia", [&] { sql("UPDATE ventas SET fecha = datetime(fecha, '-2 days') WHERE id = " + std::to_string(mixta)); }},
      {"venta mixta pasada a una sola forma y de vuelta",
       [&] {
         // The parts' rows are not touched, yet they must leave the totals while the sale has a
         // single form and come back when it is split again, now in lower case.
         sql("UPDATE ventas SET forma_pago = 'EFECTIVO' WHERE id = " + std::to_string(mixta));
         sql("UPDATE ventas SET forma_pago = 'mixto' WHERE id = " + std::to_string(mixta));
       }},
      {"parte borrada y otra venta mixta anulada",
       [&] {
         sql("DELETE FROM pagos_venta WHERE id = (SELECT MIN(id) FROM pagos_venta WHERE venta_id = " + std::to_string(mixta) + ")");
         // Voiding a split sale has to take away its parts as well as its total.
         anular(vender_id(pedido_mixto(json::array({linea(q, 2, 1)}), {{"EFECTIVO", 1}, {"TRANSFER", 1}})));
       }},
      {"paquete de seis sin costo propio",
       [&] {
         // Two packs of six: the line says 2, with a factor of 6 units for each. Its cost is then
         // set to 0, which leaves the line without a cost of its own.
         auto seis = linea(q, 2, 3);
         seis["factor_unidad"] = 6;
         const int64_t v = vender_id(pedido(json::array({seis, linea(p, 1, 2)})));
         sql("UPDATE venta_detalles SET precio_costo = 0 WHERE venta_id = " + std::to_string(v) + " AND producto_id = " +
             std::to_string(q));
       }},
      {"lineas corregidas y pasadas a otra venta",
       [&] {
         sql("UPDATE venta_detalles SET cantidad = cantidad + 1, subtotal = subtotal + 1 WHERE venta_id = " +
             std::to_string(mixta));
         // The two sales are on different days, since the split one was moved two days back. The
         // line has to be taken from the day, form and cashier of one sale and added to those of
         // the other.
         sql("UPDATE venta_detalles SET venta_id = " + std::to_string(tarjeta) + " WHERE venta_id = " +
             std::to_string(mixta) + " AND producto_id = " + std::to_string(q));
       }},
      {"linea sin producto", [&] { sql("UPDATE venta_detalles SET producto_id = NULL WHERE venta_id = " + std::to_string(tarjeta)); }},
      {"linea borrada", [&] { sql("DELETE FROM venta_detalles WHERE id = (SELECT MAX(id) FROM venta_detalles)"); }},
      {"borrador eliminado", [&] { ok("eliminar_borrador", json{{"id", borrador}}); }},
      {"cotizacion convertida en venta",
       [&] { sql("UPDATE ventas SET tipo_estado = 'COMPLETADA', estado = 'COMPLETADA' WHERE id = " + std::to_string(cotizacion)); }},
      {"venta convertida en otra", [&] { sql("UPDATE ventas SET tipo_estado = 'CONVERTIDA' WHERE id = " + std::to_string(tarjeta)); }},
      {"convertida que vuelve a contar", [&] { sql("UPDATE ventas SET tipo_estado = 'COMPLETADA' WHERE id = " + std::to_string(tarjeta)); }},
      {"venta del ultimo instante de un mes y del primero del siguiente",
       [&] {
         // The last second of January and the first of February: a limit wrong by one second or
         // one day puts the sale in the other month. The second sale then crosses back, so its
         // month's rows have to change too.
         sql("UPDATE ventas SET fecha = '2026-01-31 23:59:59' WHERE id = " + std::to_string(tarjeta));
         const int64_t v = vender_id(pedido(json::array({linea(p, 2, 1.5), linea(q, 1, 0.75)})));
         sql("UPDATE ventas SET fecha = '2026-02-01 00:00:00' WHERE id = " + std::to_string(v));
         sql("UPDATE ventas SET fecha = '2026-01-31 08:00:00' WHERE id = " + std::to_string(v));
       }},
      {"venta de otro dia, otra forma y otro total",
       [&] {
         // Day, form and total change in a single statement. The old values must be taken from the
         // old day and form, and the new ones added to the new: from 31 January, 40 days back is
         // 22 December.
         sql("UPDATE ventas SET fecha = datetime(fecha, '-40 days'), forma_pago = 'cheque', total = total + 0.05 WHERE id = " +
             std::to_string(tarjeta));
       }},
      {"anulacion deshecha a mano", [&] { sql("UPDATE ventas SET anulada = 0, estado = 'COMPLETADA' WHERE id = " + std::to_string(fiada)); }},
      {"anulada solo por su estado", [&] { sql("UPDATE ventas SET estado = 'ANULADA' WHERE id = " + std::to_string(fiada)); }},
      {"venta borrada", [&] { sql("DELETE FROM ventas WHERE id = " + std::to_string(cotizacion)); }},
      {"cuenta borrada",
       [&] {
         // The payments go first because they point to the receivable.
         sql("DELETE FROM pagos_cuenta WHERE cuenta_id = (SELECT MAX(id) FROM cuentas_por_cobrar); "
             "DELETE FROM cuentas_por_cobrar WHERE id = (SELECT MAX(id) FROM cuentas_por_cobrar)");
       }},
      {"venta a credito que queda",
       [&] {
         // Leaves a credit sale that no later step removes, so the daily credit still has a row
         // when the end of the test checks that it is not empty.
         json v = pedido(json::array({linea(q, 3, 1.25)}), "CREDITO");
         v["es_fiado"] = true;
         v["cliente_id"] = ana;
         vender_id(v);
       }},
      {"ventas de seis dias de un mes pasado",
       [&] {
         // One sale on each of the first six days of the month two months ago, with growing
         // quantities and the two products taking turns. The ranges below start or end inside
         // these days, so a day too many or too few changes the figures.
         for (int i = 0; i < 6; ++i) {
           const int64_t v = vender_id(pedido(json::array({linea(i % 2 ? p : q, i + 1, i % 2 ? 1 : 0.5)})));
           sql("UPDATE ventas SET fecha = date('now', 'localtime', 'start of month', '-2 months', '+" + std::to_string(i) +
               " days') || ' 10:0" + std::to_string(i) + ":00' WHERE id = " + std::to_string(v));
         }
       }},
      {"factura con dos tarifas de IVA, pendiente",
       [&] {
         // The lines are 6.40 at 15, 1.05 at 5 and 0.50 at 0. It starts pending, so the VAT
         // figures have to change when a later step only updates its state.
         json v = pedido(json::array({linea(g15, 2, 3.2, 15), linea(g5, 3, 0.35, 5), linea(q, 1, 0.5, 0)}));
         v["tipo_documento"] = "FACTURA";
         factura = vender_id(v);
       }},
      {"factura autorizada", [&] { sql("UPDATE ventas SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(factura)); }},
      {"segunda factura autorizada con descuento de venta",
       [&] {
         // The discount falls on the whole sale: its lines add up to 23.45 before the 0.37, so the
         // document's base is no longer the sum of its lines and has to be shared between the
         // rates in proportion.
         json v = pedido(json::array({linea(g15, 7, 3.2, 15), linea(g5, 3, 0.35, 5)}), "EFECTIVO", 0, 0.37);
         v["tipo_documento"] = "FACTURA";
         otra_factura = vender_id(v);
         sql("UPDATE ventas SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(otra_factura));
       }},
      {"nota de credito de la factura",
       [&] {
         const json nc = ok("registrar_nota_credito",
                            json{{"nota", {{"venta_id", factura}, {"motivo", "roto"},
                                           {"items", json::array({{{"producto_id", g5}, {"cantidad", 1}}})}}}});
         sql("UPDATE notas_credito SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(nc["id"].get<int64_t>()));
       }},
      {"factura devuelta por el SRI", [&] { sql("UPDATE ventas SET estado_sri = 'DEVUELTA' WHERE id = " + std::to_string(otra_factura)); }},
      {"factura autorizada otra vez", [&] { sql("UPDATE ventas SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(otra_factura)); }},
      {"linea de la factura pasada a otra tarifa y otro precio",
       [&] {
         // The 5 rate leaves this invoice and 12 appears in its place, one cent higher, while the
         // amounts kept on the sale itself are not rewritten.
         sql("UPDATE venta_detalles SET iva_porcentaje = 12, subtotal = subtotal + 0.01 WHERE venta_id = " +
             std::to_string(factura) + " AND iva_porcentaje = 5");
       }},
      {"linea gravada agregada y otra quitada de la factura",
       [&] {
         // The first invoice gains a line at 8. The second loses its line at 5 and is left with a
         // single rate, which then takes the document's whole base and VAT.
         sql("INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal, iva_porcentaje) "
             "VALUES (" + std::to_string(factura) + ", " + std::to_string(g15) + ", 1, 4, 4, 8)");
         sql("DELETE FROM venta_detalles WHERE venta_id = " + std::to_string(otra_factura) + " AND iva_porcentaje = 5");
       }},
      {"iva de la factura corregido", [&] { sql("UPDATE ventas SET iva = iva + 0.01 WHERE id = " + std::to_string(factura)); }},
      {"factura de otro cajero y de otro mes",
       [&] {
         // Changes cashier and day at once. Going back 35 days lands in an earlier month whatever
         // today is, and the VAT report of that month is one of the two checked after each step.
         sql("UPDATE ventas SET usuario = 'maria', fecha = datetime(fecha, '-35 days') WHERE id = " +
             std::to_string(otra_factura));
       }},
      {"otra caja del mismo cajero",
       [&] {
         // Opens another box under the same name and moves the first invoice to it. The report is
         // by cashier, so sales from different boxes must join in one row for maria.
         sql("INSERT INTO caja (monto_inicial, estado, usuario) VALUES (10, 'ABIERTA', 'maria')");
         sql("UPDATE ventas SET caja_id = (SELECT MAX(id) FROM caja), usuario = 'maria' WHERE id = " +
             std::to_string(factura));
       }},
      {"factura autorizada anulada", [&] { sql("UPDATE ventas SET anulada = 1, estado = 'ANULADA' WHERE id = " + std::to_string(otra_factura)); }},
      {"factura pendiente borrada",
       [&] {
         json v = pedido(json::array({linea(g15, 1, 3.2, 15)}));
         v["tipo_documento"] = "FACTURA";
         const int64_t f = vender_id(v);
         // The lines are deleted first, while the sale is still there, and then the sale, already
         // without lines. Both deletions have to take off their share once and no more.
         sql("DELETE FROM venta_detalles WHERE venta_id = " + std::to_string(f) + "; DELETE FROM ventas WHERE id = " +
             std::to_string(f));
       }},
      {"venta sin usuario, con la forma de pago vacia y de otra categoria",
       [&] {
         const int64_t v = vender_id(pedido(json::array({linea(g15, 1, 3.2, 15)})));
         // The sale must appear under '(sin usuario)' in the cashiers and leave no blank entry in
         // the list of payment forms.
         sql("UPDATE ventas SET usuario = NULL, forma_pago = '' WHERE id = " + std::to_string(v));
       }},
      {"unica venta de una categoria anulada",
       [&] {
         // The category is sold by a voided sale alone, so it must stay out of the filter list,
         // while that sale's form, CHEQUE, must still be offered because the list can show voided
         // documents.
         const int64_t otra = categoria_nueva("Limpieza");
         const int64_t jabon = producto("Jabon", 1000, 1, {{"categoria_id", otra}});
         anular(vender_id(pedido(json::array({linea(jabon, 1, 1.5)}), "CHEQUE")));
       }},
      {"venta con otro total, pasada a credito, cambiada y de vuelta al contado",
       [&] {
         // The total goes from 5 to 5.30 in cash, moves to credit, rises there to 6.30 and comes
         // back to cash. If a change were charged to the wrong form, the last state would not
         // match the rows.
         const std::string v = std::to_string(vender_id(pedido(json::array({linea(p, 2, 2.5)}))));
         sql("UPDATE ventas SET total = total + 0.3 WHERE id = " + v);
         sql("UPDATE ventas SET forma_pago = 'CREDITO' WHERE id = " + v);
         sql("UPDATE ventas SET total = total + 1 WHERE id = " + v);
         sql("UPDATE ventas SET forma_pago = 'EFECTIVO' WHERE id = " + v);
       }},
      {"reinicio", [&] {
         // A restart must leave the kept totals as they were. The session is opened again because
         // the checks that follow run commands.
         reiniciar();
         sesion_admin();
       }},
  };
  for (const auto& paso : pasos) {
    // Adds the step's name to any failure inside the loop, which otherwise would point to the same
    // lines for all the steps.
    SCOPED_TRACE(paso.nombre);
    paso.hacer();
    // The whole history, and two parts of a past month: most of its days
    // that hold sales, and two of them; that month whole and less its first
    // day, from its middle to today, the two days either side of a month's
    // end, this week from its Monday, and reversed bounds.
    const std::string mes = sql_text("SELECT date('now', 'localtime', 'start of month', '-2 months')");
    // Builds a date of that month from its YYYY-MM- prefix, with the day in two digits as the
    // dates in the rows have it.
    const auto dia_del_mes = [&](int n) { return mes.substr(0, 8) + fmt::format("{:02}", n); };
    const std::string fin_del_mes = sql_text("SELECT date('" + mes + "', '+1 month', '-1 day')");
    // A range may be answered from whole years, months and days put together, so these start and
    // end at different points of each. For the week, going back 6 days and then forward to a
    // Monday gives this week's Monday: on a Sunday it lands on it directly, and on a Monday it
    // comes back to today.
    std::vector<std::pair<std::string, std::string>> rangos = {
        {"2000-01-01", "2999-12-31"}, {dia_del_mes(2), dia_del_mes(6)}, {dia_del_mes(1), dia_del_mes(2)},
        {mes, fin_del_mes}, {dia_del_mes(2), fin_del_mes}, {dia_del_mes(15), hoy()}, {"2026-01-31", "2026-02-01"},
        {sql_text("SELECT date('now', 'localtime', '-6 days', 'weekday 1')"), hoy()}, {hoy(), ayer()}};
    // The replies are collected before the lock is taken, and the rows are added up under it. The
    // commands and the direct reading of the database are kept apart in this way throughout the
    // loop.
    std::vector<json> cajeros;
    for (const auto& [desde, hasta] : rangos)
      cajeros.push_back(ok("reporte_ventas_por_cajero", {{"fechaDesde", desde}, {"fechaHasta", hasta}}));
    std::vector<std::pair<std::string, std::string>> ivas;  // the month, its report
    for (const std::string& dia : {hoy(), sql_text("SELECT date('now', 'localtime', '-35 days')")}) {
      const int anio = std::stoi(dia.substr(0, 4)), mes = std::stoi(dia.substr(5, 2));
      // Keeps the first day of the month next to its report; the last day is worked out from it
      // when the rows are read.
      ivas.emplace_back(dia.substr(0, 8) + "01", iva_del_reporte(ok("reporte_iva_mensual", {{"anio", anio}, {"mes", mes}})));
    }
    {
      auto c = ctx_.db->lock();
      // The rows are read with the same bounds, in the same order, as the replies gathered above,
      // so index i means the same range in both.
      for (size_t i = 0; i < rangos.size(); ++i)
        EXPECT_EQ(cajeros_del_reporte(cajeros[i]), cajeros_de_las_filas(*c, rangos[i].first, rangos[i].second))
            << rangos[i].first << " " << rangos[i].second;
      for (const auto& [desde, reporte] : ivas)
        EXPECT_EQ(reporte, iva_de_las_filas(*c, desde, *c->scalar_text("SELECT date(?1, '+1 month', '-1 day')", desde)))
            << desde;
    }
    // The filter lists over a day, a month, two months, the whole history
    // and reversed bounds, against the sales' rows.
    {
      const std::string mes_actual = hoy().substr(0, 8) + "01";
      const std::vector<std::pair<std::string, std::string>> rangos_filtros = {
          {hoy(), hoy()},
          {mes_actual, sql_text("SELECT date('" + mes_actual + "', '+1 month', '-1 day')")},
          {"2026-01-31", "2026-02-01"},
          {sql_text("SELECT date('now', 'localtime', '-45 days')"), hoy()},
          {"2000-01-01", "2999-12-31"},
          {hoy(), ayer()},
      };
      for (const auto& [desde, hasta] : rangos_filtros) {
        const json r = ok("reporte_ventas_filtros_disponibles", {{"fechaDesde", desde}, {"fechaHasta", hasta}});
        auto c = ctx_.db->lock();
        EXPECT_EQ(filtros_del_reporte(r), filtros_de_las_filas(*c, desde, hasta)) << desde << " " << hasta;
      }
    }
    // Over the whole history the summary must give the same credit and the same money by form as
    // the rows, with advances and oddly written forms among them.
    EXPECT_EQ(cobrado_del_resumen(ok("resumen_periodo", {{"fechaInicio", "2000-01-01"}, {"fechaFin", "2999-12-31"}})),
              cobrado_de_las_filas([&](const std::string& q) { return sql_num(q); }, "2000-01-01", "2999-12-31"));
    auto c = ctx_.db->lock();
    // Compares the tables themselves, not through a report, so a wrong total is caught even where
    // no report above reads it.
    const auto [guardados, filas] = totales_por_dia(*c);
    EXPECT_EQ(guardados, filas) << paso.nombre;
  }
  auto c = ctx_.db->lock();
  const auto antes = totales_por_dia(*c).first;
  EXPECT_NE(antes, "");
  // With no credit rows the two labels would stand side by side. Their not doing so shows that the
  // comparison had daily credit to compare.
  EXPECT_EQ(antes.find("fiado partes"), std::string::npos) << antes;
  EXPECT_NE(antes.substr(antes.find("partes ")), "partes ") << antes;
  // Rebuilds the tables from the rows and then asks each of the checks whether they are up to
  // date. The text taken before must come out the same, so the totals kept step by step and those
  // built at once agree.
  reconstruir_ventas_por_dia(*c);
  reconstruir_cobros_por_dia(*c);
  reconstruir_filtro_por_dia(*c);
  reconstruir_cajeros_por_dia(*c);
  reconstruir_iva_por_dia(*c);
  reconstruir_libro_por_dia(*c);
  reconstruir_kardex_por_dia(*c);
  EXPECT_TRUE(kardex_por_dia_al_dia(*c));
  EXPECT_TRUE(cajeros_por_dia_al_dia(*c));
  EXPECT_TRUE(iva_por_dia_al_dia(*c));
  EXPECT_TRUE(libro_por_dia_al_dia(*c));
  reconstruir_ventas_por_mes(*c);
  EXPECT_TRUE(ventas_por_dia_al_dia(*c));
  EXPECT_TRUE(ventas_por_mes_al_dia(*c));
  EXPECT_TRUE(ventas_por_semana_al_dia(*c));
  EXPECT_TRUE(filtro_por_dia_al_dia(*c));
  EXPECT_TRUE(cobros_por_dia_al_dia(*c));
  EXPECT_EQ(totales_por_dia(*c).first, antes);
}

// Totals that may have missed writes (a trigger gone, the table emptied or
// missing) are built again from the sales at the next start.
TEST_F(ReportesVentas, ArranqueReconstruyeLosTotalesPorDiaQueFaltan) {
  abrir_caja();
  int64_t p = producto("Cafe", 1000, 1);
  const int64_t ana = cliente_con_credito("Ana");
  vender_id(pedido(json::array({linea(p, 2, 1.5)})));
  // One credit order, sold again in each case, so that the daily credit is also missing something
  // when its triggers are gone.
  json fiada = pedido(json::array({linea(p, 1, 3.5)}), "CREDITO");
  fiada["es_fiado"] = true;
  fiada["cliente_id"] = ana;
  // Each case damages one group of tables in its own way: a trigger missing, its table emptied, or
  // both gone. Some drop a trigger and leave the rows intact, so the start cannot rely on the
  // table looking empty to know that it must rebuild.
  const char* casos[] = {
      "DROP TRIGGER trg_pos_ventas_dia_alta",
      "DROP TRIGGER trg_pos_ventas_dia_cambio; DELETE FROM pos_ventas_dia",
      "DROP TRIGGER trg_pos_ventas_dia_linea_alta; DELETE FROM pos_ventas_dia_producto",
      "DROP TRIGGER trg_pos_ventas_dia_alta; DROP TRIGGER trg_pos_ventas_dia_cambio; "
      "DROP TRIGGER trg_pos_ventas_dia_baja; DROP TRIGGER trg_pos_ventas_dia_linea_alta; "
      "DROP TRIGGER trg_pos_ventas_dia_linea_baja; DROP TRIGGER trg_pos_ventas_dia_linea_cambio; "
      "DROP TRIGGER trg_pos_ventas_dia_venta_cambio; DROP TRIGGER trg_pos_ventas_dia_venta_baja; "
      "DROP TABLE pos_ventas_dia; DROP TABLE pos_ventas_dia_producto; DROP TABLE pos_ventas_dia_costo",
      "DROP TRIGGER trg_pos_fiado_dia_alta; DELETE FROM pos_fiado_dia",
      "DROP TRIGGER trg_pos_ventas_mes_producto_cambio; DELETE FROM pos_ventas_mes_producto",
      "DROP TRIGGER trg_pos_ventas_mes_producto_alta; DROP TRIGGER trg_pos_ventas_mes_producto_cambio; "
      "DROP TRIGGER trg_pos_ventas_mes_producto_movida; DROP TRIGGER trg_pos_ventas_mes_producto_baja; "
      "DROP TABLE pos_ventas_mes_producto",
      "DROP TRIGGER trg_pos_ventas_semana_producto_alta; DELETE FROM pos_ventas_semana_producto",
      "DROP TRIGGER trg_pos_ventas_semana_producto_cambio; DELETE FROM pos_ventas_semana_producto",
      "DROP TRIGGER trg_pos_ventas_semana_producto_movida; DELETE FROM pos_ventas_semana_producto",
      "DROP TRIGGER trg_pos_ventas_semana_producto_baja; DELETE FROM pos_ventas_semana_producto",
      "DROP TRIGGER trg_pos_ventas_semana_producto_alta; DROP TRIGGER trg_pos_ventas_semana_producto_cambio; "
      "DROP TRIGGER trg_pos_ventas_semana_producto_movida; DROP TRIGGER trg_pos_ventas_semana_producto_baja; "
      "DROP TABLE pos_ventas_semana_producto",
      "DROP TRIGGER trg_pos_fiado_dia_alta; DROP TRIGGER trg_pos_fiado_dia_cambio; DROP TRIGGER trg_pos_fiado_dia_baja; "
      "DROP TRIGGER trg_pos_fiado_dia_venta_alta; DROP TRIGGER trg_pos_fiado_dia_venta_cambio; "
      "DROP TRIGGER trg_pos_fiado_dia_venta_baja; DROP TABLE pos_fiado_dia",
      "DROP TRIGGER trg_pos_cajero_dia_linea_alta; DELETE FROM pos_ventas_dia_cajero_producto",
      "DROP TRIGGER trg_pos_cajero_dia_alta; DELETE FROM pos_ventas_dia_cajero",
      "DROP TRIGGER trg_pos_iva_dia_alta; DELETE FROM pos_ventas_dia_iva",
      "DROP TRIGGER trg_pos_iva_dia_linea_alta; DELETE FROM pos_ventas_dia_iva_tarifa",
      "DROP TRIGGER trg_pos_libro_dia_alta; DELETE FROM pos_ventas_dia_libro",
      "DROP TRIGGER trg_pos_libro_dia_cambio",
      "DROP TRIGGER trg_pos_libro_dia_alta; DROP TRIGGER trg_pos_libro_dia_cambio; DROP TRIGGER trg_pos_libro_dia_baja; "
      "DROP TABLE pos_ventas_dia_libro",
      "DROP TRIGGER trg_pos_kardex_dia_alta; DELETE FROM pos_movimientos_dia",
      "DROP TRIGGER trg_pos_kardex_dia_baja",
      "DROP TRIGGER trg_pos_kardex_dia_alta; DROP TRIGGER trg_pos_kardex_dia_cambio; DROP TRIGGER trg_pos_kardex_dia_baja; "
      "DROP TABLE pos_movimientos_dia",
  };
  for (const char* caso : casos) {
    // The statements have no IF EXISTS, and SQLite refuses to drop a trigger that is not there.
    // Several cases drop the same one, so each restart must also have put back what an earlier
    // case removed.
    sql(caso);
    // Sold while the totals were not kept, paid and on credit.
    vender_id(pedido(json::array({linea(p, 1, 2.25)})));
    vender_id(fiada);
    reiniciar();
    sesion_admin();
    // Taken anew in each turn and released at its end, before the next case writes again.
    auto c = ctx_.db->lock();
    EXPECT_TRUE(ventas_por_dia_al_dia(*c)) << caso;
    EXPECT_TRUE(ventas_por_mes_al_dia(*c)) << caso;
    EXPECT_TRUE(ventas_por_semana_al_dia(*c)) << caso;
    EXPECT_TRUE(cobros_por_dia_al_dia(*c)) << caso;
    EXPECT_TRUE(cajeros_por_dia_al_dia(*c)) << caso;
    EXPECT_TRUE(iva_por_dia_al_dia(*c)) << caso;
    EXPECT_TRUE(libro_por_dia_al_dia(*c)) << caso;
    EXPECT_TRUE(kardex_por_dia_al_dia(*c)) << caso;
    const auto [guardados, filas] = totales_por_dia(*c);
    EXPECT_EQ(guardados, filas) << caso;
  }
}

// The sold lines per day of an older layout (a row id beside the key) are
// copied at the next start into the layout keyed by day and product alone,
// keeping every row and the triggers that keep them and their months.
TEST_F(ReportesVentas, LosTotalesPorDiaDeAntesPasanASuClaveConSusFilas) {
  abrir_caja();
  const int64_t p = producto("Cafe", 1000, 1), q = producto("Azucar", 1000, 0.5);
  vender_id(pedido(json::array({linea(p, 2, 1.5), linea(q, 1, 0.75)})));
  // The triggers' names and full text are saved because changing the table means dropping them and
  // creating them again exactly as they were. The search is by text, so it also finds triggers of
  // other tables that write to this one.
  std::vector<std::pair<std::string, std::string>> disparadores;
  {
    auto c = ctx_.db->lock();
    auto st = c->prepare("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND sql LIKE '%pos_ventas_dia_producto%'");
    while (st.step()) disparadores.emplace_back(st.text(0), st.text(1));
    ASSERT_FALSE(disparadores.empty());
  }
  for (const auto& d : disparadores) sql("DROP TRIGGER " + d.first);
  // The rows pass through a helper table while the old layout, with a plain primary key, takes the
  // place of the current one. SELECT * copies by position, so the columns must be declared in the
  // same order as before.
  sql("CREATE TABLE vieja AS SELECT * FROM pos_ventas_dia_producto; DROP TABLE pos_ventas_dia_producto; "
      "CREATE TABLE pos_ventas_dia_producto (dia TEXT NOT NULL, producto_id INTEGER NOT NULL, lineas INTEGER NOT NULL "
      "DEFAULT 0, cantidad INTEGER NOT NULL DEFAULT 0, ingreso INTEGER NOT NULL DEFAULT 0, costo INTEGER NOT NULL "
      "DEFAULT 0, sin_costo INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (dia, producto_id)); "
      "INSERT INTO pos_ventas_dia_producto SELECT * FROM vieja; DROP TABLE vieja; CREATE INDEX "
      "idx_pos_ventas_dia_producto_sin_costo ON pos_ventas_dia_producto(dia) WHERE sin_costo != 0");
  for (const auto& d : disparadores) sql(d.second);
  // Taken with the old layout in place, as the text the rows must still give after the restart.
  const std::string antes = sql_text("SELECT group_concat(dia || producto_id || ':' || lineas || '/' || cantidad, ' ') "
                                     "FROM pos_ventas_dia_producto");
  reiniciar();
  sesion_admin();
  // WITHOUT ROWID in the table's own definition is what tells that it was really changed to the
  // new layout and not just left alone.
  EXPECT_NE(sql_text("SELECT sql FROM sqlite_master WHERE name = 'pos_ventas_dia_producto'").find("WITHOUT ROWID"),
            std::string::npos);
  EXPECT_EQ(sql_text("SELECT group_concat(dia || producto_id || ':' || lineas || '/' || cantidad, ' ') "
                     "FROM pos_ventas_dia_producto"),
            antes);
  // A sale after the change shows that the triggers still work on the new table: without them the
  // totals would fall behind the rows here.
  vender_id(pedido(json::array({linea(q, 3, 0.75)})));
  auto c = ctx_.db->lock();
  EXPECT_TRUE(ventas_por_dia_al_dia(*c));
  EXPECT_TRUE(ventas_por_mes_al_dia(*c));
  EXPECT_TRUE(ventas_por_semana_al_dia(*c));
  const auto [guardados, filas] = totales_por_dia(*c);
  EXPECT_EQ(guardados, filas);
}

// The payment forms of a period read the parts of its split sales only,
// never every sale of the period. The session's summary reads them through
// two indexes alone, never from the rows: both hold what is summed. The
// reports read the parts of a named form from the days' totals, and only the
// parts advances cover from the rows, through their own index.
TEST_F(ReportesVentas, LasPartesDeLasVentasMixtasSeLeenPorSuIndice) {
  abrir_caja();
  const int64_t q = producto("Azucar", 1000, 0.5);
  // A sale paid whole stands beside the split one. It has no business in the reading of parts.
  vender_id(pedido(json::array({linea(q, 2, 1)})));
  vender_id(pedido_mixto(json::array({linea(q, 10, 1)}), {{"EFECTIVO", 4}, {"TARJETA", 6}}));
  const json rango = {{"fechaInicio", hoy()}, {"fechaFin", hoy()}};
  struct Caso {
    std::string comando;
    json args;
    std::vector<std::string> indices;
  };
  // COVERING means that SQLite takes the columns it needs from the index without going to the
  // table. A column added to the query but not to the index would lose that word and fail here.
  const std::vector<std::string> de_la_sesion = {"USING COVERING INDEX idx_pos_ventas_partidas",
                                                 "USING COVERING INDEX idx_pagos_venta_venta"};
  const std::vector<std::string> del_reporte = {"USING COVERING INDEX idx_pos_ventas_partidas",
                                                "USING COVERING INDEX idx_pos_pagos_venta_abono (venta_id=?)"};
  for (const auto& [comando, args, indices] : std::vector<Caso>{{"resumen_periodo", rango, del_reporte},
                                                                {"resumen_diario", {{"fecha", hoy()}}, del_reporte},
                                                                {"resumen_sesion_caja", json::object(), de_la_sesion}}) {
    // Two counts: statements that read parts from the rows, and statements that read them from the
    // days' totals. The first must be exactly one, so that the plan checks cannot pass for lack of
    // a statement.
    int partes = 0, de_los_dias = 0;
    for (const auto& sql : sentencias_de(*ctx_.db, [&] { ok(comando, args); })) {
      if (sql.find("pos_ventas_dia_partes") != std::string::npos) ++de_los_dias;
      // The voids of earlier months' sales read their parts from their own index.
      if (sql.find("pagos_venta pv") == std::string::npos || lee_anulaciones_en_su_dia(sql)) continue;
      ++partes;
      const std::string plan = plan_de(*ctx_.db, sql);
      for (const auto& indice : indices) EXPECT_NE(plan.find(indice), std::string::npos) << comando << ": " << plan;
    }
    EXPECT_EQ(partes, 1) << comando;
    // The expected list of indexes also tells the kind of command: the two reports read the days'
    // parts once, the session's summary not at all.
    EXPECT_EQ(de_los_dias, indices == del_reporte ? 1 : 0) << comando;
  }
}

// The cashiers' report and the monthly VAT's sales side read the days of
// their range and the few rows they still need through indexes: no
// statement they run reads a sales table, their lines or parts, or a table
// of days from end to end.
TEST_F(ReportesVentas, CajerosEIvaDelMesLeenSusDiasPorIndices) {
  abrir_caja();
  const int64_t g15 = producto("Queso", 1000, 3.2, {{"iva_porcentaje", 15}}), q = producto("Azucar", 1000, 0.5);
  json f = pedido(json::array({linea(g15, 2, 3.2, 15), linea(q, 1, 0.5)}));
  f["tipo_documento"] = "FACTURA";
  // The invoice is authorised by hand so that the VAT report has a sale to count.
  sql("UPDATE ventas SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(vender_id(f)));
  vender_id(pedido_mixto(json::array({linea(q, 10, 0.5)}), {{"EFECTIVO", 2}, {"TARJETA", 3}}));
  const int anio = std::stoi(hoy().substr(0, 4)), mes = std::stoi(hoy().substr(5, 2));
  struct Caso {
    std::string comando;
    json args;
  };
  // The cashiers' report is asked for with and without dates, since leaving out the range may lead
  // to other statements.
  const std::vector<Caso> casos = {
      {"reporte_ventas_por_cajero", {{"fechaDesde", hoy()}, {"fechaHasta", hoy()}}},
      {"reporte_ventas_por_cajero", json::object()},
      {"reporte_iva_mensual", {{"anio", anio}, {"mes", mes}}},
  };
  // A plan names a table by its alias when the query gives it one, so both the tables and the
  // aliases are listed. A query that uses a new alias for one of them needs it added here, or a
  // full reading would go unnoticed.
  const char* tablas[] = {"v", "ventas", "vd", "d", "venta_detalles", "pv", "x", "pagos_venta", "nc", "notas_credito",
                          "nd", "notas_debito", "pos_ventas_dia_filtro", "pos_ventas_dia_filtro_partes",
                          "pos_ventas_dia_cajero", "pos_ventas_dia_cajero_producto", "pos_ventas_dia_iva",
                          "pos_ventas_dia_iva_tarifa"};
  for (const auto& [comando, args] : casos) {
    const auto sentencias = sentencias_de(*ctx_.db, [&] { ok(comando, args); });
    // Without any captured statement the loop below would check nothing and still pass.
    EXPECT_FALSE(sentencias.empty()) << comando;
    for (const auto& s : sentencias) {
      // The purchases' side of the VAT is the purchases' own.
      if (s.find("compras") != std::string::npos || s.find("liquidaciones_compra") != std::string::npos) continue;
      const std::string plan = plan_de(*ctx_.db, s);
      for (const char* t : tablas) EXPECT_FALSE(recorre_entera(plan, t)) << comando << ": " << s << "\n" << plan;
    }
  }
}

// The cashiers' report reads a split sale's parts only for the few sales the
// days' parts leave out, each sale found by its id (those with a part an
// advance covers through that part's index, those of a form written in
// another case through the split sales' index), never the parts of every
// split sale of the range; and each cashier's units of a month or a day by
// both keys of the kept rows, never every cashier's rows of a stretch.
TEST_F(ReportesVentas, CajerosLeenLasPartesYLasUnidadesPorSusClaves) {
  abrir_caja();
  const int64_t q = producto("Azucar", 1000, 0.5);
  // Three split sales follow: an ordinary one, whose parts the days' totals already hold, one
  // written as Mixto and one with a part covered by an advance. The last two are the kinds the
  // report still has to look up in the rows.
  vender_id(pedido_mixto(json::array({linea(q, 10, 0.5)}), {{"EFECTIVO", 2}, {"TARJETA", 3}}));
  const int64_t minusculas = vender_id(pedido_mixto(json::array({linea(q, 5, 0.5)}), {{"EFECTIVO", 1}, {"TRANSFER", 1.5}}));
  sql("UPDATE ventas SET forma_pago = 'Mixto' WHERE id = " + std::to_string(minusculas));
  const int64_t abonada = vender_id(pedido_mixto(json::array({linea(q, 2, 1)}), {{"TARJETA", 1}, {"EFECTIVO", 1}}));
  sql("UPDATE pagos_venta SET forma_pago = 'ABONO' WHERE forma_pago = 'EFECTIVO' AND venta_id = " + std::to_string(abonada));
  // A sale of the month before, so that a range reads a month's rows and its days'.
  const int64_t pasada = vender_id(pedido(json::array({linea(q, 3, 1)})));
  // The second day of the previous month, which falls inside the range that starts on day 2 as
  // well as in the one that covers the month whole.
  sql("UPDATE ventas SET fecha = date('now', 'localtime', 'start of month', '-1 month', '+1 day') || ' 10:00:00' "
      "WHERE id = " + std::to_string(pasada));
  const std::string mes = sql_text("SELECT date('now', 'localtime', 'start of month', '-1 month')");
  struct Caso {
    json args;
    int partes;  // statements that read parts: those an advance covers, those of a form in another case
  };
  // The ranges that include today expect two readings of parts. The third ends with the previous
  // month, where the only sale was paid whole, so it expects none: with no such sales in the
  // range, those statements must not run.
  const std::vector<Caso> casos = {
      {{{"fechaDesde", hoy()}, {"fechaHasta", hoy()}}, 2},
      {{{"fechaDesde", mes}, {"fechaHasta", hoy()}}, 2},
      {{{"fechaDesde", mes.substr(0, 8) + "02"}, {"fechaHasta", sql_text("SELECT date('" + mes + "', '+1 month', '-1 day')")}}, 0},
      {json::object(), 2},
  };
  for (const auto& [args, partes] : casos) {
    SCOPED_TRACE(args.dump());
    int leidas = 0, unidades = 0;
    for (const auto& s : sentencias_de(*ctx_.db, [&] { ok("reporte_ventas_por_cajero", args); })) {
      if (solo_anulaciones_en_su_dia(s)) continue;  // the voids' own index
      const std::string plan = plan_de(*ctx_.db, s);
      // A plan that searches pv is how a reading of the parts is recognised. The sale must then be
      // found by its row id, one at a time, rather than by going through the sales of the range.
      if (plan.find("SEARCH pv ") != std::string::npos) {
        ++leidas;
        EXPECT_NE(plan.find("SEARCH v USING INTEGER PRIMARY KEY (rowid=?)"), std::string::npos) << s << "\n" << plan;
      }
      // The statements for the units are recognised by their exact text. If that text changes,
      // none is counted and the check after the loop fails, instead of the plans going unchecked.
      if (s.find("SELECT producto_id, cantidad, lineas FROM") != std::string::npos) {
        ++unidades;
        // Year, month or day rows may be used depending on the range, but in each case the cashier
        // must be part of the key searched, not a filter applied afterwards.
        EXPECT_TRUE(plan.find("(anio=? AND cajero=?)") != std::string::npos ||
                    plan.find("(mes=? AND cajero=?)") != std::string::npos ||
                    plan.find("(dia=? AND cajero=?)") != std::string::npos)
            << s << "\n" << plan;
      }
    }
    EXPECT_EQ(leidas, partes);
    EXPECT_GT(unidades, 0);
  }
}

// The invoice has its signed XML from the start and the credit note gets one later. This shows
// that the note's command answers with the note's document and never falls back on that of the
// invoice it belongs to.
TEST_F(ReportesVentas, ElXmlDeUnaNotaDeCreditoEsElSuyo) {
  abrir_caja();
  int64_t p = producto("Vaso");
  json venta = pedido(json::array({linea(p, 2, 5)}));
  venta["tipo_documento"] = "FACTURA";
  int64_t f = vender_id(venta);
  // What the tax authority's service answers to the emission (no service here).
  sql("UPDATE ventas SET estado_sri = 'AUTORIZADA', xml_firmado = '<factura/>' WHERE id = " + std::to_string(f));
  json nc = ok("registrar_nota_credito",
               json{{"nota", {{"venta_id", f}, {"motivo", "roto"}, {"items", json::array({{{"producto_id", p}, {"cantidad", 1}}})}}}});
  std::string id = std::to_string(nc["id"].get<int64_t>());
  // At this point only the invoice has a signed XML. The command must fail with its message, since
  // answering '<factura/>' would hand over another document as if it were the note.
  EXPECT_EQ(err("obtener_xml_firmado_nc", json{{"ncId", nc["id"]}}), "No se encontró el XML firmado de esta nota de crédito");
  // What the note's signed emission writes (no service here).
  sql("UPDATE notas_credito SET xml_firmado = '<notaCredito/>' WHERE id = " + id);
  EXPECT_EQ(ok("obtener_xml_firmado_nc", json{{"ncId", nc["id"]}}), "<notaCredito/>");
  // Storing the note's XML must not disturb the invoice's, so both are read at the end, each by
  // its own id.
  EXPECT_EQ(ok("obtener_xml_firmado", json{{"ventaId", f}}), "<factura/>");
}

// Every user's sales of a day or a range are the reports': a cashier without
// ver_reportes reads none of them (before, any signed-in user read the whole
// shop's year). The gross profit comes from costs: whoever may see reports
// but not costs reads it as 0, as a cost is read, and so does a cashier's
// own session summary.
TEST_F(ReportesVentas, LasVentasDeLaTiendaPidenReportesYLaUtilidadVerCostos) {
  // Sold at 2 with a cost of 0.50, so each unit leaves 1.50. The 4 units sold below give 8 of
  // sales, 2 of cost and 6 of profit.
  int64_t pan = producto_nuevo("Pan", 2, 100, 0.5);
  caja_abierta(0);
  vender(pedido(json::array({linea(pan, 4, 2)})));  // 8 sold, 2 of cost
  const json rango = {{"fechaInicio", hoy()}, {"fechaFin", hoy()}};
  // The commands that show the whole shop's sales. The list is walked twice: without the
  // permission each must be refused, and with it each must answer, so a command added here is
  // checked both ways.
  const std::vector<std::pair<const char*, json>> de_la_tienda = {
      {"resumen_diario", {{"fecha", hoy()}}},
      {"resumen_diario_ayer", json::object()},
      {"resumen_periodo", rango},
      {"listar_ventas_periodo", rango},
      {"ventas_por_dia", rango},
      {"productos_mas_vendidos_reporte", rango},
      {"ultimas_ventas_dia", json::object()},
      {"listar_notas_credito_dia", {{"fecha", hoy()}}},
  };
  sesion_como(5, "Caja", "CAJERO");
  for (const auto& [comando, args] : de_la_tienda) {
    SCOPED_TRACE(comando);
    // Called through invoke because the refusal itself is what is checked: its kind and the
    // message the user reads.
    auto r = invoke(comando, args);
    ASSERT_FALSE(r.has_value()) << r->dump();
    EXPECT_EQ(r.error().tipo, TipoError::Prohibido);
    EXPECT_EQ(r.error().texto(), "No tiene permiso para ver reportes");
  }
  // A hidden profit is absent from the reply, never a zero.
  const auto utilidad = [](const json& r) -> std::optional<double> {
    if (!r.contains("utilidad_bruta")) return std::nullopt;
    return r["utilidad_bruta"].get<double>();
  };
  struct Caso {
    const char* quien;
    std::string permisos;
    std::optional<double> utilidad;
  };
  // The same user with two sets of permissions. Without ver_costos the profit must be missing from
  // both summaries; with it, it is 8 - 2 = 6. The sales total is 8 either way.
  for (const Caso& c : {Caso{"reportes sin costos", R"({"ver_reportes":true})", std::nullopt},
                        Caso{"reportes y costos", R"({"ver_reportes":true,"ver_costos":true})", 6.0}}) {
    SCOPED_TRACE(c.quien);
    sesion_como(5, "Caja", "CAJERO", c.permisos);
    EXPECT_EQ(utilidad(resumen(hoy())), c.utilidad);
    EXPECT_EQ(utilidad(ok("resumen_periodo", rango)), c.utilidad);
    EXPECT_DOUBLE_EQ(resumen(hoy())["total_ventas"].get<double>(), 8);
    for (const auto& [comando, args] : de_la_tienda) ok(comando, args);
  }
  // A cashier's own session: its sales figures, its profit only with
  // ver_costos (every sale here is of bread, 2.00 for a cost of 0.50).
  struct Cajero {
    int64_t id;
    std::string permisos;
    std::optional<double> parte_de_utilidad;
  };
  for (const Cajero& c : {Cajero{5, "{}", std::nullopt}, Cajero{6, R"({"ver_costos":true})", 0.75}}) {
    SCOPED_TRACE(c.permisos);
    // Closes whatever box is open, so that the cashier of this turn opens one of their own and the
    // summary is of that session.
    sql("UPDATE caja SET estado = 'CERRADA' WHERE estado = 'ABIERTA'");
    sesion_como(c.id, "Cajero " + std::to_string(c.id), "CAJERO", c.permisos);
    ok("abrir_caja", {{"montoInicial", 0}});
    vender(pedido(json::array({linea(pan, 4, 2)})));
    const json s = ok("resumen_sesion_caja");
    const double total = s["total_ventas"].get<double>();
    // Checks that at least this session's sale of 8 is there. The profit is then compared as a
    // share of the total, so it holds however many sales of bread the session adds up: 8 gives 6,
    // and 16 would give 12.
    EXPECT_GE(total, 8);
    if (c.parte_de_utilidad) {
      ASSERT_TRUE(s.contains("utilidad_bruta")) << s.dump();
      EXPECT_DOUBLE_EQ(s["utilidad_bruta"].get<double>(), total * *c.parte_de_utilidad);
    } else {
      EXPECT_FALSE(s.contains("utilidad_bruta")) << s.dump();
    }
  }
}

}  // namespace
}  // namespace pos::test
