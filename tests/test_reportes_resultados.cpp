// The results of a period as the reports screen asks for them: the profit
// statement, the balance, the profit per product, the month's VAT, the book
// of money movements and the category list; which documents never count,
// cents, who may ask, and that a large shop's period is read through indexes.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <pugixml.hpp>

#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "db/ventas_por_mes.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "support/planes_consulta.hpp"
#include "util/fecha_local.hpp"
#include "util/money.hpp"
#include "test_reportes_fixture.hpp"

namespace pos::test {
namespace {

class ReportesResultados : public ReportesTest {
 protected:
  // The sales rows of the month's ATS that `filtro` (an XPath condition on
  // a row) picks: their taxed base, their VAT and how many documents.
  struct FilasAts {
    double base = 0, iva = 0, base_0 = 0;
    int documentos = 0;
  };
  FilasAts ventas_del_ats(int anio, int mes, const std::string& filtro) {
    pugi::xml_document d;
    d.load_string(ok("contabilidad_generar_ats", {{"anio", anio}, {"mes", mes}})["xml"].get<std::string>().c_str());
    FilasAts out;
    for (auto f : d.select_nodes(("/iva/ventas/detalleVentas[" + filtro + "]").c_str())) {
      out.base += std::stod(f.node().child_value("baseImpGrav"));
      out.iva += std::stod(f.node().child_value("montoIva"));
      out.base_0 += std::stod(f.node().child_value("baseImponible"));
      out.documentos += std::stoi(f.node().child_value("numeroComprobantes"));
    }
    return out;
  }
  // The purchase rows of the month's ATS, a supplier's credit note (04)
  // taking off: their untaxed and taxed bases and their VAT.
  FilasAts compras_del_ats(int anio, int mes) {
    pugi::xml_document d;
    d.load_string(ok("contabilidad_generar_ats", {{"anio", anio}, {"mes", mes}})["xml"].get<std::string>().c_str());
    FilasAts out;
    for (auto f : d.select_nodes("/iva/compras/detalleCompras")) {
      const double signo = std::string(f.node().child_value("tipoComprobante")) == "04" ? -1 : 1;
      out.base_0 += signo * std::stod(f.node().child_value("baseImponible"));
      out.base += signo * std::stod(f.node().child_value("baseImpGrav"));
      out.iva += signo * std::stod(f.node().child_value("montoIva"));
      ++out.documentos;
    }
    return out;
  }
  // A sale of `pedido` made by the signed-in administrator at `fecha`, in
  // the window's drawer; the first one opens it then, with a float that
  // covers the period's expenses and withdrawals.
  int64_t vendida(const std::string& fecha, const json& pedido) {
    return a_las(fecha, [&] {
      if (ok("obtener_caja_abierta").is_null()) caja_abierta(500);
      return vender_id(pedido);
    });
  }
  // A sale of `items` paid in `forma` with `descuento` off its total, made at
  // `fecha`; `mas` more fields of the request (e.g. its document type).
  int64_t venta(json items, const std::string& fecha, const std::string& forma = "EFECTIVO", double descuento = 0,
                const json& mas = json::object()) {
    json p = pedido(std::move(items), forma, 0, descuento);
    for (const auto& [k, v] : mas.items()) p[k] = v;
    return vendida(fecha, p);
  }
  int64_t categoria(const std::string& nombre, bool activa = true) {
    return ok("crear_categoria", {{"categoria", {{"nombre", nombre}, {"activo", activa}}}}).get<int64_t>();
  }
  // An expense (crear_gasto) made at `fecha`, without category when `categoria` is empty.
  void gasto(const std::string& descripcion, double monto, const std::string& categoria, const std::string& fecha) {
    a_las(fecha, [&] { gasto_nuevo(descripcion, monto, categoria.empty() ? json::object() : json{{"categoria", categoria}}); });
  }
  // A credit note (crear_devolucion_interna) made at `fecha` for `items` of
  // sale `venta_id` ({producto, cantidad} each): the money goes back to the
  // customer, the goods back to the shelf only when `al_estante`. Its id.
  int64_t nota_credito(int64_t venta_id, const std::string& fecha, const std::vector<std::pair<int64_t, double>>& items,
                       bool al_estante = false) {
    json lista = json::array();
    for (const auto& [producto, cantidad] : items)
      lista.push_back({{"producto_id", producto}, {"cantidad", cantidad}, {"devolver_stock", al_estante}});
    return a_las(fecha, [&] {
      return ok("crear_devolucion_interna", {{"ventaId", venta_id}, {"motivo", "Producto roto"}, {"items", lista}})["id"]
          .get<int64_t>();
    });
  }
  std::string numero_de_nota(int64_t id) {
    return sql_text("SELECT numero FROM notas_credito WHERE id = " + std::to_string(id));
  }
  // The rows that are kept in the sales table and are not sales: a voided
  // sale, a quotation, a draft, a delivery note and a converted document,
  // each of `precio` dated `fecha`.
  void no_ventas(int64_t producto, double precio, const std::string& fecha, bool con_convertida = true) {
    // At the product's own VAT rate, as its screen sends it.
    const double iva = sql_num("SELECT iva_porcentaje FROM productos WHERE id = " + std::to_string(producto));
    const json items = json::array({linea(producto, 1, precio, iva)});
    int64_t anulada = venta(items, fecha);
    a_las(fecha, [&] {
      ok("anular_venta", json{{"ventaId", anulada}, {"motivo", "error"}, {"efectivoDevuelto", true}});
      cotizacion_id(pedido(items));
      borrador_id(pedido(items));
      json guia = pedido(items);
      guia["cliente_id"] = destinatario();
      ok("guardar_guia_remision", {{"venta", guia}});
      // What an older version left of a quotation it converted: the row
      // kept, marked converted; the sale it became is another row.
      if (con_convertida) ajustar_venta(cotizacion_id(pedido(items)), "tipo_estado = 'CONVERTIDA'");
    });
  }
  // A payment of `monto` to receivable `cuenta_id` made at `fecha` and left
  // in `estado`: confirmed at once when an administrator takes it, waiting
  // when a cashier takes a transfer, refused when an administrator then
  // refuses that transfer. `extra` more fields of the payment.
  void pago(int64_t cuenta_id, double monto, const std::string& estado, const std::string& fecha,
            const std::string& forma = "EFECTIVO", const json& extra = json::object()) {
    a_las(fecha, [&] {
      if (estado == "CONFIRMADO") {
        cobrar(cuenta_id, monto, forma, extra);
        return;
      }
      if (!cajera_) cajera_ = usuario_nuevo("Cajera", "5151", "CAJERO");
      sesion_como(cajera_, "Cajera", "CAJERO");
      cobrar(cuenta_id, monto, forma == "EFECTIVO" ? "TRANSFERENCIA" : forma, extra);
      const int64_t id = sql_int("SELECT MAX(id) FROM pagos_cuenta");
      sesion_admin();
      if (estado == "RECHAZADO") ok("rechazar_pago_cuenta", {{"pagoId", id}, {"motivo", "no llegó"}});
    });
  }
  int64_t cajera_ = 0;
  // A purchase from "Mayorista" (registrar_compra) made at `fecha`, paid in
  // cash: one line of `lineas` per {precio, iva} pair, of one unit each, with
  // the supplier's invoice, or informal (no document) when not `con_factura`.
  // Its id.
  int64_t compra(const std::string& fecha, const std::vector<std::pair<double, double>>& lineas,
                 bool con_factura = true) {
    if (!mayorista_) mayorista_ = proveedor_nuevo("Mayorista", "1790011111001");
    if (!insumo_) insumo_ = producto("Insumo", 0, 1);
    json items = json::array();
    for (const auto& [precio, iva] : lineas)
      items.push_back({{"producto_id", insumo_}, {"cantidad", 1}, {"precio_unitario", precio}, {"iva_porcentaje", iva}});
    json extra = {{"items", items}};
    if (con_factura) {
      extra["tipo_documento"] = "FACTURA";
      extra["numero_factura"] = fmt::format("001-002-{:09}", ++facturas_);
      extra["autorizacion"] = "1234567890";
    }
    return a_las(fecha, [&] { return compra_nueva(mayorista_, insumo_, 1, 0, extra); });
  }
  void anular_compra(int64_t compra_id, const std::string& fecha) {
    a_las(fecha, [&] { ok("anular_compra", {{"id", compra_id}, {"motivo", "factura equivocada"}}); });
  }
  int64_t mayorista_ = 0, insumo_ = 0, facturas_ = 0;
  // The customer a delivery note goes to.
  int64_t destinatario() {
    if (!destinatario_) destinatario_ = cliente("Destinatario");
    return destinatario_;
  }
  int64_t destinatario_ = 0;
  static json rango(const std::string& desde, const std::string& hasta) {
    return json{{"fechaInicio", desde}, {"fechaHasta", hasta}};
  }
};

// ------------------------------------------------------------------ profit statement

TEST_F(ReportesResultados, EstadoDeResultadosCuentaSoloVentasRealesSinIva) {
  int64_t panaderia = categoria("Panadería");
  int64_t pan = producto("Pan", 100, 0.5, {{"categoria_id", panaderia}, {"iva_porcentaje", 15.0}});
  int64_t leche = producto("Leche", 100, 3);
  gasto("Luz", 3, "Servicios", "2025-03-05 08:00:00");
  gasto("Cinta", 2, "", "2025-03-06 08:00:00");
  const int64_t panes = venta(json::array({linea(pan, 10, 2, 15)}), "2025-03-10 09:00:00");  // 20 + 3.00 VAT
  no_ventas(pan, 50, "2025-03-11 10:00:00");
  // 2.00 back, its VAT was never income; money only, the bread stays with the customer.
  nota_credito(panes, "2025-03-11 12:00:00", {{pan, 1}});
  venta(json::array({linea(leche, 5, 4)}), "2025-03-12 23:59:59");               // 20, the last day counts
  venta(json::array({linea(leche, 1, 100)}), "2025-03-13 00:00:00");             // outside
  gasto("Fuera", 99, "Servicios", "2025-04-01 08:00:00");

  json r = ok("reporte_utilidad", rango("2025-03-01", "2025-03-12"));
  EXPECT_DOUBLE_EQ(r["ventas_brutas"].get<double>(), 40);
  EXPECT_DOUBLE_EQ(r["costo_ventas"].get<double>(), 20);  // 10 x 0.50 + 5 x 3
  // The credit note's 2.00 comes off the gross profit (no goods came back).
  EXPECT_DOUBLE_EQ(r["utilidad_bruta"].get<double>(), 18);
  EXPECT_DOUBLE_EQ(r["margen_bruto"].get<double>(), 45);
  EXPECT_DOUBLE_EQ(r["total_gastos"].get<double>(), 5);
  EXPECT_DOUBLE_EQ(r["total_devoluciones"].get<double>(), 2);
  EXPECT_DOUBLE_EQ(r["utilidad_neta"].get<double>(), 13);
  EXPECT_DOUBLE_EQ(r["margen_neto"].get<double>(), 32.5);
  EXPECT_EQ(r["num_ventas"], 2);
  EXPECT_DOUBLE_EQ(r["promedio_por_venta"].get<double>(), 20);
  EXPECT_EQ(r["por_categoria"], json::parse(R"([{"categoria": "Panadería", "ventas": 20.0, "costo": 5.0, "utilidad": 15.0},
      {"categoria": "Sin categoría", "ventas": 20.0, "costo": 15.0, "utilidad": 5.0}])"));
  EXPECT_EQ(r["gastos_por_categoria"],
            json::parse(R"([{"categoria": "Servicios", "monto": 3.0}, {"categoria": "Sin categoría", "monto": 2.0}])"));
}

// One gross profit for a period, whichever report shows it: the sales
// without VAT after line and sale discounts, less the credit notes without
// VAT, less the cost of what was sold, plus the cost of what came back.
TEST_F(ReportesResultados, UnaSolaUtilidadBrutaConDescuentosYNotasDeCredito) {
  int64_t p = producto("Taza", 100, 4);   // costs 4.00
  int64_t q = producto("Plato", 100, 6);  // costs 6.00
  const std::string dia = "2025-06-10";
  // 3 cups at 10 with 1.50 off the line, and 2 plates at 20 with 5.00 off the
  // sale's total (no VAT): 28.50 + 40 - 5 = 63.50.
  gasto("Luz", 7, "Servicios", dia + " 08:00:00");
  int64_t v = venta(json::array({linea(p, 3, 10, 0, 1.5), linea(q, 2, 20)}), dia + " 10:00:00", "EFECTIVO", 5);
  ASSERT_NEAR(sql_num("SELECT total FROM ventas WHERE id = " + std::to_string(v)), 63.5, 1e-9);
  // A credit note gives back one plate: its 20.00 less its share of the
  // sale's discount (20 x 63.50 / 68.50 = 18.54) without VAT, and the plate
  // (cost 6.00) returns to the shelf.
  nota_credito(v, dia + " 12:00:00", {{q, 1}}, true);

  const double esperada = 63.5 - 18.54 - (3 * 4 + 2 * 6) + 6;
  json utilidad = ok("reporte_utilidad", rango(dia, dia));
  EXPECT_NEAR(utilidad["ventas_brutas"].get<double>(), 63.5, 1e-9);
  EXPECT_NEAR(utilidad["total_devoluciones"].get<double>(), 18.54, 1e-9);
  EXPECT_NEAR(utilidad["utilidad_bruta"].get<double>(), esperada, 1e-9);
  // The credit note comes off once: in the gross profit, not again after it.
  EXPECT_NEAR(utilidad["utilidad_neta"].get<double>(), esperada - 7, 1e-9);
  json periodo = ok("resumen_periodo", json{{"fechaInicio", dia}, {"fechaFin", dia}});
  EXPECT_NEAR(periodo["utilidad_bruta"].get<double>(), esperada, 1e-9);
  json diario = ok("resumen_diario", json{{"fecha", dia}});
  EXPECT_NEAR(diario["utilidad_bruta"].get<double>(), esperada, 1e-9);
}

TEST_F(ReportesResultados, UnPeriodoVacioDaCerosSinDividirPorCero) {
  gasto("Arriendo", 300, "Local", "2025-03-01 08:00:00");
  json r = ok("reporte_utilidad", rango("2025-03-01", "2025-03-31"));
  EXPECT_DOUBLE_EQ(r["ventas_brutas"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(r["utilidad_neta"].get<double>(), -300);
  EXPECT_DOUBLE_EQ(r["margen_bruto"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(r["margen_neto"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(r["promedio_por_venta"].get<double>(), 0);
  EXPECT_EQ(r["por_categoria"], json::array());
  // A start after the end, or a text that is no date, matches nothing.
  for (const auto& [desde, hasta] : {std::pair{"2025-03-31", "2025-03-01"}, std::pair{"ayer", "hoy"}}) {
    json v = ok("reporte_utilidad", rango(desde, hasta));
    EXPECT_DOUBLE_EQ(v["total_gastos"].get<double>(), 0) << desde;
    EXPECT_EQ(v["gastos_por_categoria"], json::array()) << desde;
  }
}

TEST_F(ReportesResultados, LosImportesQuedanEnCentavos) {
  int64_t p = producto("Clavo", 1000, 0.1);
  // Three sales of 0.10, 0.20 and 0.40 add up to 0.7000000000000001 in binary.
  for (double precio : {0.1, 0.2, 0.4}) venta(json::array({linea(p, 1, precio)}), "2025-03-10 10:00:00");
  json r = ok("reporte_utilidad", rango("2025-03-10", "2025-03-10"));
  EXPECT_EQ(r["ventas_brutas"].get<double>(), 0.7);
  EXPECT_EQ(r["costo_ventas"].get<double>(), 0.3);
  EXPECT_EQ(r["utilidad_bruta"].get<double>(), 0.4);
  EXPECT_EQ(r["promedio_por_venta"].get<double>(), 0.23);  // 0.7 / 3
  EXPECT_EQ(r["margen_bruto"].get<double>(), 57.14);
  json top = ok("reporte_productos_rentabilidad", json{{"fechaInicio", "2025-03-10"}, {"fechaHasta", "2025-03-10"}, {"limite", 5}});
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]["ingreso"].get<double>(), 0.7);
  EXPECT_EQ(top[0]["utilidad"].get<double>(), 0.4);
}

TEST_F(ReportesResultados, PorCategoriaSoloLasDiezQueMasVenden) {
  for (int i = 1; i <= 11; ++i) {
    int64_t cat = categoria("Cat " + std::to_string(100 + i));
    int64_t p = producto("P" + std::to_string(i), 100, 0, {{"categoria_id", cat}});
    venta(json::array({linea(p, 1, i)}), "2025-03-10 10:00:00");
  }
  json r = ok("reporte_utilidad", rango("2025-03-10", "2025-03-10"));
  ASSERT_EQ(r["por_categoria"].size(), 10u);
  EXPECT_EQ(r["por_categoria"][0]["categoria"], "Cat 111");
  EXPECT_EQ(r["por_categoria"][9]["categoria"], "Cat 102");
}

// ------------------------------------------------------------------ profit per product

TEST_F(ReportesResultados, RentabilidadPorProducto) {
  int64_t bebidas = categoria("Bebidas");
  int64_t cola = producto("Cola", 100, 0.6, {{"categoria_id", bebidas}});
  int64_t agua = producto("Agua", 100, 0.5);
  int64_t remate = producto("Remate", 100, 5);
  int64_t regalo = producto("Regalo", 100, 1);
  venta(json::array({linea(cola, 10, 1), linea(agua, 4, 1), linea(remate, 2, 3), linea(regalo, 1, 0)}),
        "2025-03-10 10:00:00");
  no_ventas(cola, 100, "2025-03-10 11:00:00");
  // The cost the lines recorded stands, whatever the product costs now.
  producto_actualizado(cola, {{"precio_costo", 0.9}});

  const json args{{"fechaInicio", "2025-03-10"}, {"fechaHasta", "2025-03-10"}, {"limite", 10}};
  json r = ok("reporte_productos_rentabilidad", args);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], json::parse(R"({"nombre": "Cola", "categoria": "Bebidas", "cantidad": 10.0, "ingreso": 10.0,
      "costo": 6.0, "utilidad": 4.0, "margen": 40.0})"));
  EXPECT_EQ(r[1]["nombre"], "Agua");
  EXPECT_EQ(r[1]["categoria"], "Sin categoría");
  EXPECT_DOUBLE_EQ(r[1]["margen"].get<double>(), 50);
  // A free item: nothing sold, its margin 0; a loss comes last.
  EXPECT_EQ(r[2]["nombre"], "Regalo");
  EXPECT_DOUBLE_EQ(r[2]["ingreso"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(r[2]["margen"].get<double>(), 0);
  EXPECT_EQ(r[3]["nombre"], "Remate");
  EXPECT_DOUBLE_EQ(r[3]["utilidad"].get<double>(), -4);
  EXPECT_DOUBLE_EQ(r[3]["margen"].get<double>(), -66.67);

  json uno = args;
  uno["limite"] = 1;
  EXPECT_EQ(ok("reporte_productos_rentabilidad", uno).size(), 1u);
  uno["limite"] = -1;
  EXPECT_EQ(ok("reporte_productos_rentabilidad", uno).size(), 4u);
  EXPECT_EQ(err("reporte_productos_rentabilidad", json{{"fechaInicio", "2025-03-10"}, {"fechaHasta", "2025-03-10"}}),
            "Falta el campo «limite»");
  EXPECT_NE(err("reporte_productos_rentabilidad", json{{"fechaInicio", "2025-03-10"}, {"fechaHasta", "2025-03-10"}, {"limite", "10"}})
                .find("«limite"),
            std::string::npos);
}

// The product reports read a period's whole months from the totals per
// month and its other days from the totals per day: after every kind of
// write, for periods that start and end on a month's edge or inside one,
// each figure is the one the sale lines themselves add up to.
TEST_F(ReportesResultados, LosReportesDeProductosPorMesesSonLosDeLasFilas) {
  const int64_t bebidas = categoria("Bebidas");
  const int64_t cola = producto("Cola", 1000, 0.4, {{"categoria_id", bebidas}});
  const int64_t pan = producto("Pan", 1000, 1.25);
  const int64_t sal = producto("Sal", 1000, 0.1);
  std::map<std::string, int64_t> v;
  struct Paso {
    std::string nombre;
    std::function<void()> hacer;
  };
  const std::vector<Paso> pasos = {
      {"ventas a ambos lados de cada fin de mes",
       [&] {
         v["ene31"] = venta(json::array({linea(cola, 3, 1.5), linea(pan, 1, 2)}), "2026-01-31 23:59:59");
         v["feb01"] = venta(json::array({linea(cola, 1, 1.5), linea(sal, 4, 0.25)}), "2026-02-01 00:00:00");
         v["feb15"] = venta(json::array({linea(pan, 6, 2), linea(sal, 1, 0.25)}), "2026-02-15 12:00:00");
         v["feb28"] = venta(json::array({linea(cola, 2, 1.5)}), "2026-02-28 18:00:00");
         v["mar01"] = venta(json::array({linea(pan, 2, 2), linea(cola, 5, 1.5)}), "2026-03-01 08:00:00");
         v["mar31"] = venta(json::array({linea(sal, 10, 0.25)}), "2026-03-31 20:00:00");
         v["abr01"] = venta(json::array({linea(cola, 7, 1.5), linea(pan, 1, 2)}), "2026-04-01 09:00:00");
       }},
      {"venta anulada", [&] { a_las("2026-02-15 13:00:00", [&] { anular(v["feb15"]); }); }},
      {"nota de credito", [&] { nota_credito(v["mar01"], "2026-03-02 10:00:00", {{cola, 2}}, true); }},
      {"paquete, linea sin costo propio y costo del producto cambiado",
       [&] {
         auto seis = linea(sal, 2, 1.2);
         seis["factor_unidad"] = 6;
         v["feb20"] = venta(json::array({seis}), "2026-02-20 10:00:00");
         sql("UPDATE venta_detalles SET precio_costo = 0 WHERE venta_id = " + std::to_string(v["feb20"]));
         producto_actualizado(sal, {{"precio_costo", 0.15}});
       }},
      {"lineas corregidas", [&] {
         sql("UPDATE venta_detalles SET cantidad = cantidad + 2, subtotal = subtotal + 3 WHERE venta_id = " +
             std::to_string(v["feb28"]));
       }},
      {"venta llevada a otro mes y a otro dia del mismo",
       [&] {
         sql("UPDATE ventas SET fecha = '2026-03-15 10:00:00' WHERE id = " + std::to_string(v["feb01"]));
         sql("UPDATE ventas SET fecha = '2026-03-31 23:00:00' WHERE id = " + std::to_string(v["mar01"]));
       }},
      {"linea sin producto", [&] {
         sql("UPDATE venta_detalles SET producto_id = NULL WHERE venta_id = " + std::to_string(v["abr01"]) +
             " AND producto_id = " + std::to_string(pan));
       }},
      {"linea borrada y venta borrada",
       [&] {
         sql("DELETE FROM venta_detalles WHERE venta_id = " + std::to_string(v["ene31"]) + " AND producto_id = " +
             std::to_string(pan));
         sql("DELETE FROM ventas WHERE id = " + std::to_string(v["mar31"]));
       }},
  };
  const std::vector<std::pair<std::string, std::string>> periodos = {
      {"2026-02-01", "2026-02-28"}, {"2026-01-31", "2026-03-01"}, {"2026-02-15", "2026-03-31"},
      {"2026-02-01", "2026-03-15"}, {"2026-02-10", "2026-02-20"}, {"2026-01-01", "2026-04-30"},
      {"2026-03-01", "2026-03-01"}, {"2026-03-31", "2026-02-01"}, {"2000-01-01", "2999-12-31"},
      // Started and ended mid-week and mid-month: a week mostly inside read
      // whole less its other days (some of them with sales), whole weeks, a
      // week cut at its month's end, a single weekday, and a stretch over a
      // month's end with no whole month.
      {"2026-02-11", "2026-02-24"}, {"2026-02-09", "2026-02-14"}, {"2026-02-16", "2026-03-03"},
      {"2026-02-17", "2026-02-28"}, {"2026-02-20", "2026-02-20"}, {"2026-02-25", "2026-03-20"},
      {"2026-01-27", "2026-03-31"},
  };
  // What the lines of the sales that count, dated in the period, add up to.
  const auto de_las_filas = [&](const std::string& columnas, const std::string& agrupar, const std::string& orden,
                                const std::string& desde, const std::string& hasta) {
    return sql_text("SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT " + columnas +
                    " AS x FROM ventas v JOIN venta_detalles vd ON vd.venta_id = v.id "
                    "LEFT JOIN productos p ON p.id = vd.producto_id LEFT JOIN categorias cat ON cat.id = p.categoria_id "
                    "WHERE " POS_VENTA_DEL_DIA("v.") " AND date(v.fecha) >= date('" + desde +
                    "') AND date(v.fecha) <= date('" + hasta + "') GROUP BY " + agrupar + " ORDER BY " + orden + ")");
  };
  const std::string cantidad = "SUM(vd.cantidad * COALESCE(vd.factor_unidad, 1))";
  // Each line at the unit cost it kept when it was sold (one that kept none
  // costs nothing), whatever its product costs now.
  const std::string costo = "SUM(COALESCE(vd.precio_costo, 0) * vd.cantidad * COALESCE(vd.factor_unidad, 1))";
  for (const auto& paso : pasos) {
    paso.hacer();
    for (const auto& [desde, hasta] : periodos) {
      SCOPED_TRACE(paso.nombre + " " + desde + " " + hasta);
      std::string mas_vendidos;
      for (const auto& f : ok("productos_mas_vendidos_reporte", {{"fechaInicio", desde}, {"fechaFin", hasta}, {"limite", -1}}))
        mas_vendidos += fmt::format("{}{}|{:.6f}|{:.2f}", mas_vendidos.empty() ? "" : " ", f["nombre"].get<std::string>(),
                                    f["cantidad_total"].get<double>(), f["total_vendido"].get<double>());
      EXPECT_EQ(mas_vendidos, de_las_filas("printf('%s|%.6f|%.2f', p.nombre, " + cantidad + ", SUM(vd.subtotal))",
                                           "p.id HAVING p.id IS NOT NULL", cantidad + " DESC, p.nombre", desde, hasta));
      std::vector<std::string> rentables;
      for (const auto& f : ok("reporte_productos_rentabilidad", {{"fechaInicio", desde}, {"fechaHasta", hasta}, {"limite", -1}}))
        rentables.push_back(fmt::format("{}|{}|{:.6f}|{:.2f}|{:.2f}", f["nombre"].get<std::string>(),
                                        f["categoria"].get<std::string>(), f["cantidad"].get<double>(),
                                        f["ingreso"].get<double>(), f["costo"].get<double>()));
      std::sort(rentables.begin(), rentables.end());
      std::string rentabilidad;
      for (const auto& r : rentables) rentabilidad += (rentabilidad.empty() ? "" : " ") + r;
      EXPECT_EQ(rentabilidad, de_las_filas("printf('%s|%s|%.6f|%.2f|%.2f', p.nombre, COALESCE(cat.nombre, 'Sin categoría'), " +
                                               cantidad + ", SUM(vd.subtotal), " + costo + ")",
                                           "p.id HAVING p.id IS NOT NULL", "p.nombre", desde, hasta));
      const json u = ok("reporte_utilidad", {{"fechaInicio", desde}, {"fechaHasta", hasta}});
      std::string categorias;
      for (const auto& f : u["por_categoria"])
        categorias += fmt::format("{}{}|{:.2f}|{:.2f}", categorias.empty() ? "" : " ", f["categoria"].get<std::string>(),
                                  f["ventas"].get<double>(), f["costo"].get<double>());
      const std::string categoria_de = "COALESCE(cat.nombre, 'Sin categoría')";
      EXPECT_EQ(categorias, de_las_filas("printf('%s|%.2f|%.2f', " + categoria_de + ", SUM(vd.subtotal), " + costo + ")",
                                         categoria_de, "SUM(vd.subtotal) DESC, " + categoria_de, desde, hasta));
      EXPECT_EQ(fmt::format("{:.2f}", u["costo_ventas"].get<double>()),
                de_las_filas("printf('%.2f', " + costo + ")", "'todo'", "1", desde, hasta).empty()
                    ? "0.00"
                    : de_las_filas("printf('%.2f', " + costo + ")", "'todo'", "1", desde, hasta));
    }
  }
  // A day's row moved to another day or product, or deleted (no write of
  // the day's totals does it, a repair by hand might), moves its figures
  // between months or takes them off.
  const std::string meses =
      "SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT mes || '|' || producto_id || ':' || lineas || '/' || "
      "cantidad || '/' || ingreso || '/' || costo || '/' || sin_costo AS x FROM (";
  const auto guardados = [&] { return sql_text(meses + "SELECT * FROM pos_ventas_mes_producto) ORDER BY x)"); };
  const auto de_los_dias = [&] {
    return sql_text(meses + "SELECT date(dia, 'start of month') AS mes, producto_id, SUM(lineas) AS lineas, "
                    "SUM(cantidad) AS cantidad, SUM(ingreso) AS ingreso, SUM(costo) AS costo, SUM(sin_costo) AS "
                    "sin_costo FROM pos_ventas_dia_producto GROUP BY 1, 2) ORDER BY x)");
  };
  // The same of the weeks.
  const std::string semanas =
      "SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT semana || '|' || producto_id || ':' || lineas || '/' || "
      "cantidad || '/' || ingreso || '/' || costo || '/' || sin_costo AS x FROM (";
  const auto guardadas = [&] { return sql_text(semanas + "SELECT * FROM pos_ventas_semana_producto) ORDER BY x)"); };
  const auto semanas_de_los_dias = [&] {
    return sql_text(semanas + "SELECT " POS_SEMANA_DEL_DIA("dia") " AS semana, producto_id, SUM(lineas) AS lineas, "
                    "SUM(cantidad) AS cantidad, SUM(ingreso) AS ingreso, SUM(costo) AS costo, SUM(sin_costo) AS "
                    "sin_costo FROM pos_ventas_dia_producto GROUP BY 1, 2) ORDER BY x)");
  };
  for (const char* cambio : {"UPDATE pos_ventas_dia_producto SET dia = '2026-05-02' WHERE dia = '2026-02-28'",
                             "UPDATE pos_ventas_dia_producto SET dia = '2026-03-04' WHERE dia = '2026-03-02'",
                             "UPDATE pos_ventas_dia_producto SET producto_id = 999 WHERE dia = '2026-02-20'",
                             "DELETE FROM pos_ventas_dia_producto WHERE dia = '2026-05-02'"}) {
    sql(cambio);
    EXPECT_EQ(guardados(), de_los_dias()) << cambio;
    EXPECT_EQ(guardadas(), semanas_de_los_dias()) << cambio;
  }
  EXPECT_NE(guardados(), "");
  EXPECT_NE(guardadas(), "");
}

// A period cut into months, weeks and days counts each of its days once and
// no other day, over every start and length of a few months (mid-week,
// mid-month, a single day, weeks cut at a month's end), its months and weeks
// begin where the tables' keys do, and a few are read as shown (the whole
// history, reversed bounds).
TEST_F(ReportesResultados, UnPeriodoSeCortaEnMesesSemanasYDiasSinContarDosVecesUnDia) {
  using std::chrono::days;
  using std::chrono::sys_days;
  const auto dia = [](const std::string& t) {
    return sys_days{std::chrono::year{std::stoi(t.substr(0, 4))} / std::stoi(t.substr(5, 2)) / std::stoi(t.substr(8, 2))};
  };
  const auto texto = [](sys_days d) {
    const std::chrono::year_month_day f{d};
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(f.year()), static_cast<unsigned>(f.month()),
                       static_cast<unsigned>(f.day()));
  };
  std::map<std::string, std::string> semana_de, mes_de;
  const auto clave = [&](std::map<std::string, std::string>& vistas, const std::string& sql_de, const std::string& d) {
    auto [it, nueva] = vistas.try_emplace(d);
    if (nueva) it->second = sql_text("SELECT " + sql_de + " FROM (SELECT '" + d + "' AS dia)");
    return it->second;
  };
  const auto comprobar = [&](const std::string& inicio, const std::string& fin) {
    SCOPED_TRACE(inicio + " " + fin);
    std::map<std::string, int> veces;
    for (const auto& t : tramos_del_periodo(inicio, fin)) {
      ASSERT_LT(t.desde, t.hasta);
      if (t.tabla == TablaDeLineas::mes) {
        EXPECT_EQ(t.signo, 1);
        for (const auto& b : {t.desde, t.hasta}) EXPECT_EQ(clave(mes_de, "date(dia, 'start of month')", b), b);
      } else if (t.tabla == TablaDeLineas::semana) {
        EXPECT_EQ(t.signo, 1);
        for (const auto& b : {t.desde, t.hasta}) EXPECT_EQ(clave(semana_de, POS_SEMANA_DEL_DIA("dia"), b), b);
      }
      for (sys_days d = dia(t.desde); d < dia(t.hasta); d += days{1}) veces[texto(d)] += t.signo;
    }
    std::map<std::string, int> esperadas;
    if (inicio < fin)
      for (sys_days d = dia(inicio); d < dia(fin); d += days{1}) esperadas[texto(d)] = 1;
    std::erase_if(veces, [](const auto& x) { return x.second == 0; });
    EXPECT_EQ(veces, esperadas);
  };
  for (sys_days d = dia("2026-01-20"); d < dia("2026-04-05"); d += days{1})
    for (int n = 0; n <= 70; ++n) comprobar(texto(d), texto(d + days{n}));
  comprobar("2026-03-10", "2026-03-02");

  // What is read for a few of them.
  using T = TramoDelPeriodo;
  const auto dias = TablaDeLineas::dia;
  const auto semana = TablaDeLineas::semana;
  const auto mes = TablaDeLineas::mes;
  const std::vector<std::tuple<std::string, std::string, std::vector<T>>> casos = {
      // Wednesday to Thursday: the first week less its Monday and Tuesday, the next one's days.
      {"2026-08-19", "2026-08-28",
       {{semana, "2026-08-17", "2026-08-24", 1}, {dias, "2026-08-17", "2026-08-19", -1}, {dias, "2026-08-24", "2026-08-28", 1}}},
      {"2026-02-20", "2026-02-21", {{dias, "2026-02-20", "2026-02-21", 1}}},
      // The week of a month's end is two weeks, one in each month.
      {"2026-02-23", "2026-03-02", {{semana, "2026-02-23", "2026-03-02", 1}}},
      {"2026-01-27", "2026-04-01",
       {{semana, "2026-01-26", "2026-02-01", 1}, {dias, "2026-01-26", "2026-01-27", -1}, {mes, "2026-02-01", "2026-04-01", 1}}},
      {"2026-01-26", "2026-04-03",
       {{semana, "2026-01-26", "2026-02-01", 1}, {mes, "2026-02-01", "2026-04-01", 1}, {dias, "2026-04-01", "2026-04-03", 1}}},
      {"2026-03-05", "2026-03-01", {}},
      {"2026-03-05", "2026-03-05", {}},
      {"ayer", "2026-03-05", {}},
      {"0000-01-01", "9999-12-31",
       {{mes, "0000-01-01", "9999-12-01", 1}, {semana, "9999-12-01", "9999-12-27", 1}, {dias, "9999-12-27", "9999-12-31", 1}}},
  };
  for (const auto& [inicio, fin, esperados] : casos) EXPECT_EQ(tramos_del_periodo(inicio, fin), esperados) << inicio << " " << fin;
}

// ------------------------------------------------------------------ balance

TEST_F(ReportesResultados, BalanceDelDineroQueEntroYSalio) {
  int64_t p = producto("Saco", 4, 10, {{"unidad_medida", "KG"}});  // 4 x 10 in stock
  // The taxed sack, worth nothing in stock, so the stock's value is the sacks'.
  int64_t p15 = producto("Saco con IVA", 1, 0, {{"iva_porcentaje", 15.0}, {"unidad_medida", "KG"}});
  producto("Servicio", 3, 7, {{"es_servicio", true}});
  producto("Viejo", 3, 7, {{"activo", false}});
  gasto("Luz", 3, "Servicios", "2025-03-05 08:00:00");
  gasto("Cinta", 2, "", "2025-03-06 08:00:00");
  const int64_t con_iva = venta(json::array({linea(p15, 1, 20, 15)}), "2025-03-10 10:00:00");  // 23 cash
  venta(json::array({linea(p, 1, 20)}), "2025-03-10 11:00:00", "TRANSFER");    // 20 transfer
  json mixta = pedido(json::array({linea(p, 1, 10)}), "MIXTO");
  mixta["pagos"] = json::array({{{"forma_pago", "EFECTIVO"}, {"monto", 4}}, {{"forma_pago", "TRANSFERENCIA"}, {"monto", 6}}});
  vendida("2025-03-10 12:00:00", mixta);
  int64_t ana = cliente_con_credito("Ana");
  json fiada = pedido(json::array({linea(p, 1, 30)}), "CREDITO");
  fiada["es_fiado"] = true;
  fiada["cliente_id"] = ana;
  int64_t credito = vendida("2025-03-10 13:00:00", fiada);
  int64_t cuenta = sql_int("SELECT id FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(credito));
  for (const auto& [monto, estado] : {std::pair{10.0, "CONFIRMADO"}, std::pair{5.0, "PENDIENTE"}, std::pair{3.0, "RECHAZADO"}})
    pago(cuenta, monto, estado, "2025-03-11 10:00:00");
  // Cash and transfers are taken by the one rule of the cash register and
  // the summaries, asked for the sales of the reports: no converted document.
  no_ventas(p, 100, "2025-03-10 14:00:00");
  nota_credito(con_iva, "2025-03-11 12:00:00", {{p15, 0.1}});  // 2.00 + 0.30 back

  json r = ok("reporte_balance", rango("2025-03-01", "2025-03-31"));
  EXPECT_DOUBLE_EQ(r["ingresos_efectivo"].get<double>(), 27);       // 23 + the mixed sale's 4
  EXPECT_DOUBLE_EQ(r["ingresos_transferencia"].get<double>(), 26);  // 20 + 6
  EXPECT_DOUBLE_EQ(r["ingresos_credito_cobrado"].get<double>(), 10);
  EXPECT_DOUBLE_EQ(r["total_ingresos"].get<double>(), 63);
  EXPECT_DOUBLE_EQ(r["total_gastos"].get<double>(), 5);
  EXPECT_DOUBLE_EQ(r["total_devoluciones"].get<double>(), 2.3);
  EXPECT_DOUBLE_EQ(r["total_egresos"].get<double>(), 7.3);
  EXPECT_DOUBLE_EQ(r["resultado"].get<double>(), 55.7);
  EXPECT_EQ(r["gastos_por_categoria"].size(), 2u);
  EXPECT_DOUBLE_EQ(r["cuentas_por_cobrar"].get<double>(), 20);  // 30 on credit less the 10 confirmed
  double stock = sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(p));
  EXPECT_DOUBLE_EQ(r["valor_inventario"].get<double>(), stock * 10);
  // What is owed and what the stock is worth do not depend on the period.
  json otro = ok("reporte_balance", rango("2024-01-01", "2024-01-31"));
  EXPECT_DOUBLE_EQ(otro["total_ingresos"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(otro["cuentas_por_cobrar"].get<double>(), 20);
  EXPECT_DOUBLE_EQ(otro["valor_inventario"].get<double>(), stock * 10);
}

// Card takings inside split payments have their own line in every period
// report, and a repair's advance taken in cash is cash wherever the sale
// that applied it is reported (never "otros").
TEST_F(ReportesResultados, LasPartesDeUnPagoMixtoYElAbonoCuentanPorSuForma) {
  int64_t p = producto("Saco", 100, 1, {{"unidad_medida", "KG"}});
  const std::string dia = "2025-03-10";
  // A repair of 45 whose customer left an advance of 20 in cash the day before.
  const int64_t orden = orden_servicio_nueva(
      {{"cliente_id", cliente("Dueño del equipo")}, {"equipo_descripcion", "Laptop"}, {"problema_reportado", "No enciende"}});
  monto_final_orden(orden, 45);
  a_las("2025-03-09 10:00:00", [&] {
    caja_abierta(500);
    ok("st_recibir_abono", {{"ordenId", orden}, {"monto", 20}, {"formaPago", "EFECTIVO"}});
  });
  venta(json::array({linea(p, 1, 12)}), dia + " 09:00:00", "TARJETA");  // 12 card
  json mixta = pedido(json::array({linea(p, 1, 50)}), "MIXTO");
  mixta["pagos"] = json::array({{{"forma_pago", "EFECTIVO"}, {"monto", 20}}, {{"forma_pago", "TARJETA"}, {"monto", 30}}});
  vendida(dia + " 10:00:00", mixta);
  // The repair charged: 25 paid now in cash, 20 covered by the advance.
  a_las(dia + " 11:00:00", [&] { ok("cobrar_orden_servicio", {{"ordenId", orden}, {"montoRecibido", 25}}); });

  const double efectivo = 20 + 25 + 20, tarjeta = 12 + 30;
  json periodo = ok("resumen_periodo", json{{"fechaInicio", dia}, {"fechaFin", dia}});
  EXPECT_DOUBLE_EQ(periodo["total_ventas"].get<double>(), 12 + 50 + 45);
  EXPECT_DOUBLE_EQ(periodo["total_efectivo"].get<double>(), efectivo);
  EXPECT_DOUBLE_EQ(periodo["total_tarjeta"].get<double>(), tarjeta);
  EXPECT_DOUBLE_EQ(periodo["total_cheque"].get<double>(), 0);
  json balance = ok("reporte_balance", rango(dia, dia));
  EXPECT_DOUBLE_EQ(balance["ingresos_efectivo"].get<double>(), efectivo);
  EXPECT_DOUBLE_EQ(balance["ingresos_tarjeta"].get<double>(), tarjeta);
  EXPECT_DOUBLE_EQ(balance["total_ingresos"].get<double>(), efectivo + tarjeta);
  // The detailed sales report groups a split sale under each of its forms.
  json filtrable = ok("reporte_ventas_filtrable", json{{"fechaDesde", dia}, {"fechaHasta", dia}});
  EXPECT_EQ(filtrable["por_forma_pago"], (json::array({{{"forma_pago", "EFECTIVO"}, {"num_ventas", 2}, {"total", efectivo}},
                                                       {{"forma_pago", "TARJETA"}, {"num_ventas", 2}, {"total", tarjeta}}})));
  // So does the report by cashier, the card takings on their own line.
  json cajeros = ok("reporte_ventas_por_cajero", json{{"fechaDesde", dia}, {"fechaHasta", dia}});
  ASSERT_EQ(cajeros["cajeros"].size(), 1u);
  EXPECT_DOUBLE_EQ(cajeros["cajeros"][0]["total_efectivo"].get<double>(), efectivo);
  EXPECT_DOUBLE_EQ(cajeros["cajeros"][0]["total_tarjeta"].get<double>(), tarjeta);
  EXPECT_DOUBLE_EQ(cajeros["cajeros"][0]["total_otros"].get<double>(), 0);
  // The drawer's closing summary lists the advance as cash, not as "otros".
  const int64_t caja = sql_int("SELECT id FROM caja WHERE estado = 'ABIERTA'");
  json cierre = ok("obtener_resumen_caja", json{{"cajaId", caja}});
  EXPECT_DOUBLE_EQ(cierre["total_otros"].get<double>(), 0) << cierre.dump();
  EXPECT_DOUBLE_EQ(cierre["total_tarjeta"].get<double>(), tarjeta);
}

// ------------------------------------------------------------------ monthly VAT

TEST_F(ReportesResultados, IvaDelMesPorLaTarifaDeCadaLinea) {
  [[maybe_unused]] int64_t p = producto("Caja", 1000, 1, {{"unidad_medida", "KG"}});
  // Each line's rate is its product's.
  [[maybe_unused]] int64_t p15 = producto("Caja al 15", 1000, 1, {{"iva_porcentaje", 15.0}, {"unidad_medida", "KG"}});
  [[maybe_unused]] int64_t p5 = producto("Caja al 5", 1000, 1, {{"iva_porcentaje", 5.0}, {"unidad_medida", "KG"}});
  // 100 at 15 % and 50 at 0 %; 20 at 5 %; an invoice of 100 at 15 % with 11.50 off its total.
  int64_t a = venta(json::array({linea(p15, 1, 100, 15), linea(p, 1, 50, 0)}), "2025-03-01 00:00:00");
  const int64_t factura = venta(json::array({linea(p5, 1, 20, 5)}), "2025-03-31 23:59:00", "EFECTIVO", 0,
                                {{"tipo_documento", "FACTURA"}});
  sql("UPDATE ventas SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(factura));  // as the authority authorised it
  venta(json::array({linea(p15, 1, 100, 15)}), "2025-03-15 10:00:00", "EFECTIVO", 11.5);
  no_ventas(p, 1000, "2025-03-20 10:00:00");
  venta(json::array({linea(p15, 1, 1000, 15)}), "2025-04-01 00:00:00");
  nota_credito(a, "2025-03-20 10:00:00", {{p15, 0.1}, {p, 0.08}});  // 10 + 1.50 at 15 %, 4 at 0 %
  nota_credito(a, "2025-04-02 10:00:00", {{p15, 0.5}});              // another month
  sql("UPDATE notas_credito SET estado_sri = 'AUTORIZADA'");          // as the authority authorised them
  // A purchase with a taxed and an untaxed line; one of an older version whose
  // lines carry no rate; an annulled one.
  compra("2025-03-05 10:00:00", {{40, 15}, {10, 0}});
  const int64_t sin_tarifa = compra("2025-03-06 10:00:00", {{20, 0}});
  ajustar("compra_detalles", sql_int("SELECT id FROM compra_detalles WHERE compra_id = " + std::to_string(sin_tarifa)),
          "iva_porcentaje = NULL");
  anular_compra(compra("2025-03-07 10:00:00", {{80, 15}}), "2025-03-08 10:00:00");

  json r = ok("reporte_iva_mensual", json{{"anio", 2025}, {"mes", 3}});
  EXPECT_EQ(r.size(), 21u);
  // Every document of the month settled with the authority: nothing to warn of.
  EXPECT_EQ(r["avisos"], json::array());
  EXPECT_EQ(r["anio"], 2025);
  EXPECT_EQ(r["mes"], 3);
  EXPECT_EQ(r["fecha_desde"], "2025-03-01");
  EXPECT_EQ(r["fecha_hasta"], "2025-03-31");
  EXPECT_DOUBLE_EQ(r["ventas_0"].get<double>(), 50);
  // 100 + 90 at 15 %: the discount of the invoice comes off its base and its
  // VAT; the 20 at 5 % has its own line.
  EXPECT_DOUBLE_EQ(r["ventas_15_base"].get<double>(), 190);
  EXPECT_EQ(r["ventas_por_tarifa"], json::parse(R"([{"tarifa": 15.0, "base": 190.0, "iva": 28.5},
      {"tarifa": 5.0, "base": 20.0, "iva": 1.0}, {"tarifa": 0, "base": 50.0, "iva": 0}])"));
  EXPECT_DOUBLE_EQ(r["iva_ventas"].get<double>(), 15 + 1 + 13.5);
  EXPECT_DOUBLE_EQ(r["nc_base"].get<double>(), 10);
  EXPECT_DOUBLE_EQ(r["nc_iva"].get<double>(), 1.5);
  EXPECT_DOUBLE_EQ(r["iva_ventas_neto"].get<double>(), 28);
  EXPECT_DOUBLE_EQ(r["compras_0"].get<double>(), 30);
  EXPECT_DOUBLE_EQ(r["compras_15_base"].get<double>(), 40);
  EXPECT_DOUBLE_EQ(r["iva_compras"].get<double>(), 6);
  EXPECT_DOUBLE_EQ(r["total_ventas"].get<double>(), 260);
  EXPECT_DOUBLE_EQ(r["total_compras"].get<double>(), 70);
  EXPECT_DOUBLE_EQ(r["iva_a_pagar"].get<double>(), 22);
}

// Sales, credit notes and purchases at 15 % and at 5 % in one month, and a
// sale with both rates and a discount: each rate has its own line, whose
// base and VAT are those of its own documents.
TEST_F(ReportesResultados, IvaDelMesUnaLineaPorTarifa) {
  [[maybe_unused]] int64_t p = producto("Caja", 1000, 1, {{"unidad_medida", "KG"}});
  // Each line's rate is its product's.
  [[maybe_unused]] int64_t p15 = producto("Caja al 15", 1000, 1, {{"iva_porcentaje", 15.0}, {"unidad_medida", "KG"}});
  [[maybe_unused]] int64_t p5 = producto("Caja al 5", 1000, 1, {{"iva_porcentaje", 5.0}, {"unidad_medida", "KG"}});
  venta(json::array({linea(p15, 2, 100, 15)}), "2025-05-02 10:00:00");  // 200 + 30.00
  const int64_t al_5 = venta(json::array({linea(p5, 1, 202.5, 5)}), "2025-05-03 10:00:00");  // 202.50 + 10.13
  // 100 at 15 % and 100 at 5 % with 12 off the total of 220 (115 + 105):
  // the discount takes the same share of every line, so each line keeps
  // 208 / 220 of its base and of its VAT.
  int64_t mixta = venta(json::array({linea(p15, 1, 100, 15), linea(p5, 1, 100, 5)}), "2025-05-04 10:00:00", "EFECTIVO", 12);
  ASSERT_NEAR(sql_num("SELECT total FROM ventas WHERE id = " + std::to_string(mixta)), 208, 1e-9);
  const double queda = 208.0 / 220.0;
  // A credit note of one 5 % unit of the second sale.
  nota_credito(al_5, "2025-05-20 10:00:00", {{p5, 1}});
  sql("UPDATE notas_credito SET estado_sri = 'AUTORIZADA'");  // as the authority authorised it
  compra("2025-05-05 10:00:00", {{200, 15}, {100, 5}});

  json r = ok("reporte_iva_mensual", json{{"anio", 2025}, {"mes", 5}});
  ASSERT_EQ(r["ventas_por_tarifa"].size(), 3u) << r.dump();
  const json& v15 = r["ventas_por_tarifa"][0];
  const json& v5 = r["ventas_por_tarifa"][1];
  EXPECT_EQ(v15["tarifa"].get<double>(), 15);
  EXPECT_NEAR(v15["base"].get<double>(), 200 + 100 * queda, 0.011);
  EXPECT_NEAR(v15["iva"].get<double>(), 30 + 15 * queda, 0.011);
  EXPECT_EQ(v5["tarifa"].get<double>(), 5);
  EXPECT_NEAR(v5["base"].get<double>(), 202.5 + 100 * queda, 0.011);
  EXPECT_NEAR(v5["iva"].get<double>(), 10.13 + 5 * queda, 0.011);
  // The lines add up to the month's figures to the cent.
  EXPECT_NEAR(v15["base"].get<double>() + v5["base"].get<double>() + r["ventas_0"].get<double>(),
              r["total_ventas"].get<double>(), 1e-9);
  EXPECT_NEAR(v15["iva"].get<double>() + v5["iva"].get<double>(), r["iva_ventas"].get<double>(), 1e-9);
  EXPECT_NEAR(r["ventas_15_base"].get<double>(), v15["base"].get<double>(), 1e-9);
  EXPECT_EQ(r["nc_por_tarifa"], json::parse(R"([{"tarifa": 5.0, "base": 202.5, "iva": 10.13}, {"tarifa": 0, "base": 0.0, "iva": 0}])"));
  // The purchase's 35.00 of VAT: 30.00 at 15 % and 5.00 at 5 %.
  EXPECT_EQ(r["compras_por_tarifa"], json::parse(R"([{"tarifa": 15.0, "base": 200.0, "iva": 30.0},
      {"tarifa": 5.0, "base": 100.0, "iva": 5.0}, {"tarifa": 0, "base": 0.0, "iva": 0}])"));
  EXPECT_DOUBLE_EQ(r["compras_15_base"].get<double>(), 200);
}

// The month's VAT takes off only the credit notes the authority authorised,
// the same ones its ATS declares: a note still pending, returned by the
// authority or kept as an internal return gave nothing back in its books.
TEST_F(ReportesResultados, IvaDelMesSoloNotasDeCreditoAutorizadasComoElAts) {
  sql("UPDATE config SET value = '1790012344001' WHERE key = 'ruc'");
  [[maybe_unused]] int64_t p15 = producto("Caja al 15", 1000, 1, {{"iva_porcentaje", 15.0}, {"unidad_medida", "KG"}});
  const int64_t a = venta(json::array({linea(p15, 1, 100, 15)}), "2025-06-02 10:00:00");
  const std::vector<std::string> estados = {"PENDIENTE", "PENDIENTE", "PENDIENTE",  "PENDIENTE", "PENDIENTE",
                                            "PENDIENTE", "DEVUELTA",  "NO_APLICA",  "AUTORIZADA", "AUTORIZADA",
                                            "AUTORIZADA", "AUTORIZADA", "AUTORIZADA"};
  for (const auto& estado : estados) {
    const int64_t n = nota_credito(a, "2025-06-10 10:00:00", {{p15, 0.05}});  // 5.00 + 0.75
    sql("UPDATE notas_credito SET estado_sri = '" + estado + "' WHERE id = " + std::to_string(n));
  }
  json r = ok("reporte_iva_mensual", json{{"anio", 2025}, {"mes", 6}});
  EXPECT_DOUBLE_EQ(r["nc_base"].get<double>(), 25);
  EXPECT_DOUBLE_EQ(r["nc_iva"].get<double>(), 3.75);
  EXPECT_EQ(r["nc_por_tarifa"], json::parse(R"([{"tarifa": 15.0, "base": 25.0, "iva": 3.75}, {"tarifa": 0, "base": 0.0, "iva": 0}])"));
  // The ATS of the month: the same notes, the same figures.
  const auto ats = ventas_del_ats(2025, 6, "tipoComprobante='04'");
  EXPECT_EQ(ats.documentos, 5);
  EXPECT_DOUBLE_EQ(ats.base, r["nc_base"].get<double>());
  EXPECT_DOUBLE_EQ(ats.iva, r["nc_iva"].get<double>());
}

// Every rate's line of the month's credit notes counts the same notes, the
// ones the authority authorised: an internal return, or a note still with the
// authority, is in no line, at 0 % as at 15 %; a declared note is at its own
// lines' rate, and the lines add up to the month's nc_base.
TEST_F(ReportesResultados, IvaDelMesCadaTarifaDeNotasSoloLasDeclaradas) {
  [[maybe_unused]] int64_t p0 = producto("Pan", 1000, 1, {{"iva_porcentaje", 0.0}, {"unidad_medida", "KG"}});
  [[maybe_unused]] int64_t p15 = producto("Caja al 15", 1000, 1, {{"iva_porcentaje", 15.0}, {"unidad_medida", "KG"}});
  const int64_t a = venta(json::array({linea(p0, 10, 2, 0), linea(p15, 10, 10, 15)}), "2025-07-02 10:00:00");
  struct Caso {
    std::string estado;
    int64_t producto;
    double cantidad;
  };
  const std::vector<Caso> casos = {
      {"AUTORIZADA", p0, 1},   {"AUTORIZADA", p15, 1},  // 2.00 at 0 %; 10.00 + 1.50 at 15 %
      {"NO_APLICA", p0, 2},    {"NO_APLICA", p15, 2},   // internal returns: in no line
      {"PENDIENTE", p0, 3},    {"DEVUELTA", p15, 3},
  };
  for (const auto& c : casos) {
    const int64_t n = nota_credito(a, "2025-07-10 10:00:00", {{c.producto, c.cantidad}});
    sql("UPDATE notas_credito SET estado_sri = '" + c.estado + "' WHERE id = " + std::to_string(n));
  }
  json r = ok("reporte_iva_mensual", json{{"anio", 2025}, {"mes", 7}});
  EXPECT_EQ(r["nc_por_tarifa"],
            json::parse(R"([{"tarifa": 15.0, "base": 10.0, "iva": 1.5}, {"tarifa": 0, "base": 2.0, "iva": 0}])"))
      << r.dump();
  EXPECT_DOUBLE_EQ(r["nc_base"].get<double>(), 10);
  EXPECT_DOUBLE_EQ(r["nc_iva"].get<double>(), 1.5);
}

// The month's sales count only the invoices and debit notes the authority
// authorised, the same ones its ATS declares; a sales note counts as it was
// sold, and a voided authorised document counts in neither.
TEST_F(ReportesResultados, IvaDelMesSoloFacturasYNotasDeDebitoAutorizadasComoElAts) {
  sql("UPDATE config SET value = '1790012344001' WHERE key = 'ruc'");
  [[maybe_unused]] int64_t p15 = producto("Caja al 15", 1000, 1, {{"iva_porcentaje", 15.0}, {"unidad_medida", "KG"}});
  const json factura = {{"tipo_documento", "FACTURA"}};
  struct Caso {
    const char* estado;
    bool anulada;
    bool cuenta;
  };
  const Caso casos[] = {{"NO_APLICA", false, false},  {"PENDIENTE", false, false}, {"EN_PROCESO", false, false},
                        {"RECIBIDA", false, false},   {"DEVUELTA", false, false},  {"NO_AUTORIZADO", false, false},
                        {"RECHAZADA", false, false},  {"AUTORIZADA", true, false}, {"AUTORIZADA", false, true},
                        {"AUTORIZADA", false, true}};
  int cuentan = 0;
  for (const auto& caso : casos) {
    cuentan += caso.cuenta ? 1 : 0;
    const int64_t v = venta(json::array({linea(p15, 1, 10, 15)}), "2025-07-02 10:00:00", "EFECTIVO", 0, factura);
    sql(fmt::format("UPDATE ventas SET estado_sri = '{}', anulada = {} WHERE id = {}",
                    caso.estado, caso.anulada ? 1 : 0, v));
  }
  venta(json::array({linea(p15, 1, 100, 15)}), "2025-07-03 10:00:00");  // a sales note: 100 + 15.00
  // Debit notes of interest: 20.00 + 3.00 and 5.00 without VAT authorised,
  // one waiting for the authority and one authorised and voided.
  const int64_t cliente = cliente_nuevo("María Pérez", "1710034065");
  for (const auto& [estado, anulada, base, iva] :
       std::vector<std::tuple<std::string, int, double, double>>{
           {"AUTORIZADA", 0, 20, 3}, {"AUTORIZADA", 0, 5, 0}, {"PENDIENTE", 0, 7, 1.05}, {"AUTORIZADA", 1, 9, 1.35}})
    sql(fmt::format("INSERT INTO notas_debito (cliente_id, num_doc_modificado, fecha_emision, establecimiento, "
                    "punto_emision, numero_factura, autorizacion_sri, estado_sri, total_sin_impuestos, iva, valor_total, "
                    "aplica_iva, anulada) VALUES ({}, '001-001-000000001', '2025-07-04 10:00:00', '001', '001', "
                    "'001-001-00000000' || (SELECT COUNT(*) + 1 FROM notas_debito), "
                    "printf('%049d', (SELECT COUNT(*) + 1 FROM notas_debito)), '{}', {}, {}, {}, {}, {})",
                    cliente, estado, base, iva, base + iva, iva > 0 ? 1 : 0, anulada));
  json r = ok("reporte_iva_mensual", json{{"anio", 2025}, {"mes", 7}});
  ASSERT_EQ(cuentan, 2);
  EXPECT_DOUBLE_EQ(r["ventas_15_base"].get<double>(), 140) << r.dump();
  EXPECT_DOUBLE_EQ(r["iva_ventas"].get<double>(), 21);
  EXPECT_DOUBLE_EQ(r["ventas_0"].get<double>(), 5);
  EXPECT_DOUBLE_EQ(r["total_ventas"].get<double>(), 145);
  EXPECT_EQ(r["ventas_por_tarifa"],
            json::parse(R"([{"tarifa": 15.0, "base": 140.0, "iva": 21.0}, {"tarifa": 0, "base": 5.0, "iva": 0}])"));
  // The ATS of the month: the same invoices and notes, the same figures.
  const auto facturas = ventas_del_ats(2025, 7, "tipoComprobante!='04' and tipoComprobante!='05'");
  EXPECT_EQ(facturas.documentos, cuentan);
  EXPECT_DOUBLE_EQ(facturas.base, 10.0 * cuentan);
  EXPECT_DOUBLE_EQ(facturas.iva, 1.5 * cuentan);
  const auto debitos = ventas_del_ats(2025, 7, "tipoComprobante='05'");
  EXPECT_EQ(debitos.documentos, 2);
  EXPECT_DOUBLE_EQ(debitos.base, 20);
  EXPECT_DOUBLE_EQ(debitos.base_0, 5);
  EXPECT_DOUBLE_EQ(debitos.iva, 3);
}

// The month's purchases are the documents its ATS declares, with the same
// bases: a purchase with its supplier's invoice and an authorised purchase
// settlement count, less the supplier's authorised credit note; an informal
// purchase (no document), a voided one, a settlement pending or voided, a
// return without the supplier's note and a note still pending do not.
TEST_F(ReportesResultados, IvaDelMesComprasComoElAts) {
  sql("UPDATE config SET value = '1790012344001' WHERE key = 'ruc'");
  const int64_t informal = compra("2025-08-02 10:00:00", {{100, 15}}, false);
  const int64_t factura = compra("2025-08-03 10:00:00", {{40, 15}, {10, 0}, {20, 15}});
  anular_compra(compra("2025-08-04 10:00:00", {{80, 15}}), "2025-08-05 10:00:00");
  // Settlements of 30 at 15 % and 5 at 0 %: authorised, voided once
  // authorised, and still with the authority.
  for (const auto& [sec, estado, anulada] : std::vector<std::tuple<int, std::string, int>>{
           {1, "AUTORIZADA", 0}, {2, "AUTORIZADA", 1}, {3, "PENDIENTE", 0}}) {
    const std::string clave = fmt::format("0608202503{}2001003{:09d}123456781{}", "1790012344001", sec, sec % 10);
    sql(fmt::format("INSERT INTO liquidaciones_compra (proveedor_id, fecha_emision, establecimiento, punto_emision, "
                    "secuencial, numero_factura, clave_acceso, estado_sri, autorizacion_sri, subtotal_sin_impuestos, "
                    "iva, total, forma_pago, anulada) VALUES ({}, '2025-08-06 09:00:00', '001', '003', '{:09d}', "
                    "'001-003-{:09d}', '{}', '{}', '{}', 35, 4.5, 39.5, 'EFECTIVO', {})",
                    mayorista_, sec, sec, clave, estado, clave, anulada));
    sql(fmt::format("INSERT INTO liquidacion_compra_detalles (liquidacion_id, descripcion, cantidad, precio_unitario, "
                    "iva_porcentaje) VALUES ({0}, 'maíz', 1, 5, 0), ({0}, 'flete', 3, 10, 15)",
                    sql_int("SELECT MAX(id) FROM liquidaciones_compra")));
  }
  // The invoice's three lines go back in three returns: the first with the
  // supplier's authorised note, the second without a note, the third with
  // a note still pending.
  const auto clave_nc = [](int sec) {
    return fmt::format("2008202504{}2001002{:09d}123456781{}", "1790011111001", sec, sec % 10);
  };
  const auto linea_de = [&](int n) {
    return sql_int(fmt::format("SELECT id FROM compra_detalles WHERE compra_id = {} ORDER BY id LIMIT 1 OFFSET {}",
                               factura, n));
  };
  const std::vector<std::pair<int, json>> devoluciones = {
      {0, {{"numero_nc", "001-002-000000101"}, {"clave_acceso_nc", clave_nc(101)}}},
      {1, json::object()},
      {2, {{"numero_nc", "001-002-000000102"}, {"clave_acceso_nc", clave_nc(102)}, {"estado_sri_nc", "PENDIENTE"}}}};
  for (const auto& [n, nota] : devoluciones) {
    json input = {{"compra_id", factura}, {"items", json::array({{{"compra_detalle_id", linea_de(n)}, {"cantidad", 1}}})}};
    for (const auto& [k, v] : nota.items()) input[k] = v;
    a_las("2025-08-20 10:00:00", [&] { ok("registrar_devolucion_compra", {{"input", input}}); });
  }
  // A note typed on a return of the informal purchase modifies no document
  // of the authority: neither the report nor the ATS reads it.
  a_las("2025-08-20 10:00:00", [&] {
    ok("registrar_devolucion_compra",
       {{"input",
         {{"compra_id", informal},
          {"numero_nc", "001-002-000000103"},
          {"clave_acceso_nc", clave_nc(103)},
          {"items", json::array({{{"compra_detalle_id",
                                   sql_int(fmt::format("SELECT id FROM compra_detalles WHERE compra_id = {}", informal))},
                                  {"cantidad", 1}}})}}}});
  });
  sql("UPDATE compra_devoluciones SET fecha = '2025-08-20 10:00:00'");  // on the day they were made

  // 10 at 0 % and 60 + 9.00 at 15 % from the invoice, 5 at 0 % and 30 + 4.50
  // from the settlement, less the note's 40 + 6.00.
  json r = ok("reporte_iva_mensual", json{{"anio", 2025}, {"mes", 8}});
  for (const auto& [campo, valor] : std::vector<std::pair<const char*, double>>{
           {"compras_0", 15}, {"compras_15_base", 50}, {"iva_compras", 7.5}, {"total_compras", 65}})
    EXPECT_DOUBLE_EQ(r[campo].get<double>(), valor) << campo << ": " << r.dump();
  EXPECT_EQ(r["compras_por_tarifa"],
            json::parse(R"([{"tarifa": 15.0, "base": 50.0, "iva": 7.5}, {"tarifa": 0, "base": 15.0, "iva": 0}])"));
  // The ATS of the month: the same documents, the same figures.
  const auto ats = compras_del_ats(2025, 8);
  EXPECT_EQ(ats.documentos, 3);
  EXPECT_NEAR(ats.base_0, r["compras_0"].get<double>(), 1e-9);
  EXPECT_NEAR(ats.base, r["compras_15_base"].get<double>(), 1e-9);
  EXPECT_NEAR(ats.iva, r["iva_compras"].get<double>(), 1e-9);
}

TEST_F(ReportesResultados, IvaLimitesDelMes) {
  struct Caso {
    int64_t anio, mes;
    std::string desde, hasta;
  };
  for (const auto& c : std::vector<Caso>{{2024, 2, "2024-02-01", "2024-02-29"},
                                         {2023, 2, "2023-02-01", "2023-02-28"},
                                         {1900, 2, "1900-02-01", "1900-02-28"},
                                         {2000, 2, "2000-02-01", "2000-02-29"},
                                         {2025, 4, "2025-04-01", "2025-04-30"},
                                         {2025, 12, "2025-12-01", "2025-12-31"},
                                         {2025, 13, "2025-13-01", "2025-13-30"},
                                         {2025, 0, "2025-00-01", "2025-00-30"},
                                         {999, 1, "999-01-01", "999-01-31"}}) {
    json r = ok("reporte_iva_mensual", json{{"anio", c.anio}, {"mes", c.mes}});
    EXPECT_EQ(r["fecha_desde"], c.desde);
    EXPECT_EQ(r["fecha_hasta"], c.hasta);
    EXPECT_DOUBLE_EQ(r["iva_a_pagar"].get<double>(), 0);
  }
  // A month that is no month matches nothing, even with sales on record.
  [[maybe_unused]] int64_t p = producto("Caja", 1000, 1, {{"unidad_medida", "KG"}});
  // Each line's rate is its product's.
  [[maybe_unused]] int64_t p15 = producto("Caja al 15", 1000, 1, {{"iva_porcentaje", 15.0}, {"unidad_medida", "KG"}});
  [[maybe_unused]] int64_t p5 = producto("Caja al 5", 1000, 1, {{"iva_porcentaje", 5.0}, {"unidad_medida", "KG"}});
  venta(json::array({linea(p15, 1, 100, 15)}), "2025-12-30 10:00:00");
  EXPECT_DOUBLE_EQ(ok("reporte_iva_mensual", json{{"anio", 2025}, {"mes", 13}})["iva_ventas"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(ok("reporte_iva_mensual", json{{"anio", 2025}, {"mes", 12}})["iva_ventas"].get<double>(), 15);

  EXPECT_NE(err("reporte_iva_mensual", json{{"anio", 2025}, {"mes", -1}}).find("«mes"),
            std::string::npos);
  EXPECT_NE(err("reporte_iva_mensual", json{{"anio", "2025"}, {"mes", 1}}).find("«anio"), std::string::npos);
}

// ------------------------------------------------------------------ book of movements

TEST_F(ReportesResultados, LibroDeMovimientosCuentaCadaDineroUnaVez) {
  int64_t p = producto("Saco", 100, 1, {{"unidad_medida", "KG"}});
  int64_t ana = cliente_con_credito("Ana");
  const int64_t contado = venta(json::array({linea(p, 1, 23)}), "2025-03-10 10:00:00");
  json fiada = pedido(json::array({linea(p, 1, 30)}), "CREDITO");
  fiada["es_fiado"] = true;
  fiada["cliente_id"] = ana;
  int64_t credito = vendida("2025-03-10 11:00:00", fiada);
  no_ventas(p, 100, "2025-03-10 12:00:00");
  int64_t cuenta = sql_int("SELECT id FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(credito));
  pago(cuenta, 10, "CONFIRMADO", "2025-03-11 09:00:00", "EFECTIVO", {{"numero_comprobante", "R-1"}});
  pago(cuenta, 5, "PENDIENTE", "2025-03-11 09:30:00", "TRANSFERENCIA");
  gasto("Luz", 3, "Servicios", "2025-03-11 10:00:00");
  const int64_t banco = cuenta_banco_nueva("Pichincha");
  a_las("2025-03-12 10:00:00", [&] { retirar(40, "Pago al panadero"); });
  a_las("2025-03-12 11:00:00", [&] { retirar(50, "Depósito", banco, "DEP-9"); });
  a_las("2025-03-12 12:00:00", [&] { ingresar(15, "Sencillo"); });
  const int64_t mayorista = proveedor_nuevo("Mayorista");
  const int64_t harina = producto("Harina", 0, 1);
  const auto compra = [&](double total, const json& extra) {
    return a_las("2025-03-13 10:00:00", [&] { return compra_nueva(mayorista, harina, 1, total, extra); });
  };
  const int64_t al_contado = compra(60, json::object());
  const int64_t a_credito = compra(80, {{"es_credito", true}, {"forma_pago", "CREDITO"}});
  const int64_t anulada = compra(70, json::object());
  a_las("2025-03-13 10:30:00", [&] { ok("anular_compra", {{"id", anulada}, {"motivo", "factura equivocada"}}); });
  const int64_t por_pagar = sql_int("SELECT id FROM cuentas_por_pagar WHERE compra_id = " + std::to_string(a_credito));
  a_las("2025-03-14 10:00:00", [&] {
    ok("registrar_pago_proveedor", {{"cuentaId", por_pagar}, {"monto", 20}, {"formaPago", "TRANSFERENCIA"},
                                    {"numeroComprobante", "TR-7"}});
  });
  // 2.30 of the first sale back; its cash given back is a withdrawal too,
  // counted with the note.
  const int64_t nota = nota_credito(contado, "2025-03-13 10:00:00", {{p, 0.1}});

  json r = ok("listar_libro_movimientos", json{{"fechaDesde", "2025-03-10"}, {"fechaHasta", "2025-03-14"}});
  std::vector<std::string> vistos;
  for (const auto& m : r["movimientos"])
    vistos.push_back(m["tipo"].get<std::string>() + " " + m["referencia"].get<std::string>() + " " +
                     m["descripcion"].get<std::string>() + " +" + json(m["ingreso"]).dump() + " -" + json(m["egreso"]).dump() +
                     " " + m["forma_pago"].get<std::string>() + " " + m["fecha"].get<std::string>());
  const std::string venta_numero = sql_text("SELECT numero FROM ventas WHERE id = 1");
  EXPECT_EQ(vistos, (std::vector<std::string>{
                        "PAGO_PROVEEDOR TR-7 Mayorista +0.0 -20.0 TRANSFERENCIA 2025-03-14 10:00:00",
                        "COMPRA " + sql_text("SELECT numero FROM compras WHERE id = " + std::to_string(al_contado)) +
                            " Mayorista +0.0 -60.0 EFECTIVO 2025-03-13 10:00:00",
                        "NOTA_CREDITO " + numero_de_nota(nota) + " Producto roto +0.0 -2.3 DEVOLUCION 2025-03-13 10:00:00",
                        "INGRESO_CAJA  Sencillo +15.0 -0.0 EFECTIVO 2025-03-12 12:00:00",
                        "RETIRO DEP-9 Depósito +0.0 -50.0 TRANSFERENCIA 2025-03-12 11:00:00",
                        "RETIRO  Pago al panadero +0.0 -40.0 EFECTIVO 2025-03-12 10:00:00",
                        "GASTO  Luz +0.0 -3.0 EFECTIVO 2025-03-11 10:00:00",
                        "COBRO_CREDITO R-1 Ana +10.0 -0.0 EFECTIVO 2025-03-11 09:00:00",
                        "VENTA " + venta_numero + " CONSUMIDOR FINAL +23.0 -0.0 EFECTIVO 2025-03-10 10:00:00",
                    }));
  EXPECT_EQ(r["total_filas"], 9);
  EXPECT_DOUBLE_EQ(r["total_ingresos"].get<double>(), 48);
  EXPECT_DOUBLE_EQ(r["total_egresos"].get<double>(), 175.3);
  const json vacio = ok("listar_libro_movimientos", json{{"fechaDesde", "2025-01-01"}, {"fechaHasta", "2025-01-31"}});
  EXPECT_EQ(vacio["movimientos"], json::array());
  EXPECT_EQ(vacio["total_filas"], 0);
}

// What the book gave when it read every movement of the period: one query
// over the union of its sets, the totals counted in one pass over it and the
// page sorted from the whole of it.
json libro_de_las_filas(Conn& c, const std::string& desde, const std::string& hasta, int64_t pagina, int64_t por_pagina) {
#define POS_EN_RANGO_DE_LAS_FILAS(col) col " >= date(?1) AND " col " < date(?2, '+1 day')"
  const std::string libro =
      "SELECT 'VENTA' AS tipo, v.numero AS referencia, COALESCE(c.nombre, 'Consumidor Final') AS descripcion, "
      "v.total AS ingreso, 0.0 AS egreso, v.forma_pago AS forma_pago, v.fecha AS fecha "
      "FROM ventas v LEFT JOIN clientes c ON c.id = v.cliente_id "
      "WHERE " POS_EN_RANGO_DE_LAS_FILAS("v.fecha") " AND " POS_VENTA_DEL_CIERRE("v.") " AND v.forma_pago != 'CREDITO' "
      "UNION ALL "
      "SELECT 'COBRO_CREDITO', COALESCE(pc.numero_comprobante, ''), COALESCE(cl.nombre, ''), pc.monto, 0.0, pc.forma_pago, "
      "pc.fecha FROM pagos_cuenta pc LEFT JOIN cuentas_por_cobrar cc ON cc.id = pc.cuenta_id "
      "LEFT JOIN clientes cl ON cl.id = cc.cliente_id "
      "WHERE pc.estado = 'CONFIRMADO' AND " POS_EN_RANGO_DE_LAS_FILAS("pc.fecha") " "
      "UNION ALL "
      "SELECT 'GASTO', '', g.descripcion, 0.0, g.monto, 'EFECTIVO', g.fecha FROM gastos g WHERE "
      POS_EN_RANGO_DE_LAS_FILAS("g.fecha") " "
      "UNION ALL "
      "SELECT CASE WHEN r.tipo = 'INGRESO' THEN 'INGRESO_CAJA' ELSE 'RETIRO' END, COALESCE(r.referencia, ''), r.motivo, "
      "CASE WHEN r.tipo = 'INGRESO' THEN r.monto ELSE 0.0 END, CASE WHEN r.tipo = 'INGRESO' THEN 0.0 ELSE r.monto END, "
      "CASE WHEN r.banco_id IS NOT NULL THEN 'TRANSFERENCIA' ELSE 'EFECTIVO' END, r.fecha "
      "FROM retiros_caja r WHERE " POS_EN_RANGO_DE_LAS_FILAS("r.fecha") " AND r.venta_anulada_id IS NULL "
      "AND r.id NOT IN (SELECT d.retiro_caja_id FROM notas_credito d WHERE d.retiro_caja_id IS NOT NULL "
      "AND d.fecha >= date(?1, '-1 day') AND d.fecha < date(?2, '+2 day')) "
      "UNION ALL "
      "SELECT 'COMPRA', co.numero, COALESCE(pr.nombre, ''), 0.0, co.total, co.forma_pago, co.fecha "
      "FROM compras co LEFT JOIN proveedores pr ON pr.id = co.proveedor_id "
      "WHERE " POS_EN_RANGO_DE_LAS_FILAS("co.fecha") " AND co.estado != 'ANULADA' AND COALESCE(co.es_credito, 0) = 0 "
      "UNION ALL "
      "SELECT 'PAGO_PROVEEDOR', COALESCE(pp.numero_comprobante, ''), COALESCE(pv.nombre, ''), 0.0, pp.monto, pp.forma_pago, "
      "pp.fecha FROM pagos_proveedor pp LEFT JOIN cuentas_por_pagar cp ON cp.id = pp.cuenta_id "
      "LEFT JOIN proveedores pv ON pv.id = cp.proveedor_id WHERE " POS_EN_RANGO_DE_LAS_FILAS("pp.fecha") " "
      "UNION ALL "
      "SELECT 'NOTA_CREDITO', nc.numero, nc.motivo, 0.0, nc.total, 'DEVOLUCION', nc.fecha "
      "FROM notas_credito nc WHERE " POS_EN_RANGO_DE_LAS_FILAS("nc.fecha");
#undef POS_EN_RANGO_DE_LAS_FILAS
  // The members in the order of their names, as the reply writes them.
  json r{{"movimientos", json::array()}, {"pagina", pagina}, {"por_pagina", por_pagina}};
  auto todas = c.prepare("SELECT ingreso, egreso FROM (" + libro + ")");
  todas.bind_all(desde, hasta);
  int64_t filas = 0, ingresos = 0, egresos = 0;
  while (todas.step()) {
    ++filas;
    ingresos += a_centavos(todas.num(0));
    egresos += a_centavos(todas.num(1));
  }
  r["total_egresos"] = de_centavos(egresos);
  r["total_filas"] = filas;
  r["total_ingresos"] = de_centavos(ingresos);
  auto st = c.prepare(libro + " ORDER BY fecha DESC, tipo, referencia, descripcion LIMIT ?3 OFFSET ?4");
  st.bind_all(desde, hasta, por_pagina, (pagina - 1) * por_pagina);
  while (st.step())
    r["movimientos"].push_back({{"descripcion", st.text(2)}, {"egreso", round_cents(st.num(4))}, {"fecha", st.text(6)},
                                {"forma_pago", st.text(5)}, {"ingreso", round_cents(st.num(3))},
                                {"referencia", st.text(1)}, {"tipo", st.text(0)}});
  return r;
}

// Every page of the book, and its totals, are what reading every movement
// of the period gave, over ranges that cut a busy moment, a day whose only
// sale is filed by its written date, reversed and empty ranges: moments
// where several sets, several withdrawals and several sales meet, split by
// page edges; a voided sale, a sale on credit and its collection, a credit
// note with the withdrawal of its cash, purchases on credit and annulled,
// and a total with half a cent.
TEST_F(ReportesResultados, LibroDeMovimientosIgualAlDeTodasSusFilas) {
  const int64_t p = producto("Saco", 100, 1, {{"unidad_medida", "KG"}});
  const int64_t ana = cliente_con_credito("Ana"), beto = cliente_con_credito("Beto");
  const std::string pico = "2025-03-12 12:00:00";
  const int64_t contado = venta(json::array({linea(p, 1, 23)}), "2025-03-10 10:00:00");
  venta(json::array({linea(p, 2, 4.5)}), pico);
  venta(json::array({linea(p, 1, 7.25)}), pico, "TARJETA");
  json del_cliente = pedido(json::array({linea(p, 1, 3)}));
  del_cliente["cliente_id"] = beto;
  vendida(pico, del_cliente);
  json fiada = pedido(json::array({linea(p, 1, 30)}), "CREDITO");
  fiada["es_fiado"] = true;
  fiada["cliente_id"] = ana;
  const int64_t credito = vendida(pico, fiada);
  no_ventas(p, 100, pico);
  const int64_t cuenta = sql_int("SELECT id FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(credito));
  pago(cuenta, 10, "CONFIRMADO", pico, "EFECTIVO", {{"numero_comprobante", "R-1"}});
  pago(cuenta, 4, "CONFIRMADO", pico);
  pago(cuenta, 5, "PENDIENTE", pico, "TRANSFERENCIA");
  gasto("Luz", 3, "Servicios", pico);
  // Three expenses alike in every key the book orders by: the last written
  // comes first, as reading every movement gave.
  gasto("Agua", 1.5, "Servicios", pico);
  gasto("Agua", 2.5, "Servicios", pico);
  gasto("Agua", 0.5, "Servicios", pico);
  const int64_t banco = cuenta_banco_nueva("Pichincha");
  a_las(pico, [&] {
    retirar(40, "Pago al panadero");
    retirar(6, "Almuerzo");
    retirar(50, "Depósito", banco, "DEP-9");
    ingresar(15, "Sencillo");
  });
  const int64_t mayorista = proveedor_nuevo("Mayorista");
  const int64_t harina = producto("Harina", 0, 1);
  const auto compra_de = [&](double total, const json& extra, const std::string& fecha) {
    return a_las(fecha, [&] { return compra_nueva(mayorista, harina, 1, total, extra); });
  };
  compra_de(60, json::object(), pico);
  const int64_t a_credito = compra_de(80, {{"es_credito", true}, {"forma_pago", "CREDITO"}}, "2025-03-13 10:00:00");
  const int64_t anulada = compra_de(70, json::object(), "2025-03-13 10:00:00");
  a_las("2025-03-13 10:30:00", [&] { ok("anular_compra", {{"id", anulada}, {"motivo", "factura equivocada"}}); });
  const int64_t por_pagar = sql_int("SELECT id FROM cuentas_por_pagar WHERE compra_id = " + std::to_string(a_credito));
  a_las(pico, [&] {
    ok("registrar_pago_proveedor", {{"cuentaId", por_pagar}, {"monto", 20}, {"formaPago", "TRANSFERENCIA"},
                                    {"numeroComprobante", "TR-7"}});
  });
  nota_credito(contado, pico, {{p, 0.1}});
  // A sale whose moment is written with its offset: filed by the day it
  // says, which the period's bounds compare, not by the day it is in UTC.
  ajustar_venta(venta(json::array({linea(p, 1, 9)}), "2025-03-11 20:00:00"), "fecha = '2025-03-11T23:30:00-05:00'");
  // A total with half a cent, and a sale moved to another day.
  ajustar_venta(venta(json::array({linea(p, 1, 10)}), "2025-03-11 09:00:00"), "total = 10.005");
  ajustar_venta(venta(json::array({linea(p, 1, 11)}), "2025-03-14 09:00:00"), "fecha = '2025-03-09 18:00:00'");
  // An expense whose moment was written short: filed under what it says.
  gasto("Gas", 2, "Servicios", "2025-03-10 08:00:00");
  sql("UPDATE gastos SET fecha = '2025-03-1' WHERE descripcion = 'Gas'");
  // A sale made while the drawer turned it over later to credit.
  ajustar_venta(venta(json::array({linea(p, 1, 12)}), "2025-03-14 10:00:00"), "forma_pago = 'CREDITO'");

  struct Rango {
    std::string desde, hasta;
  };
  const std::vector<Rango> rangos = {
      {"2025-03-01", "2025-03-31"}, {"2025-03-12", "2025-03-12"}, {"2025-03-11", "2025-03-11"},
      {"2025-03-12", "2025-03-13"}, {"2025-03-09", "2025-03-10"}, {"2000-01-01", "2999-12-31"},
      {"2025-03-31", "2025-03-01"}, {"2025-01-01", "2025-01-31"}, {"x", "2025-03-31"},
  };
  for (const auto& [desde, hasta] : rangos) {
    for (const int64_t por_pagina : {1, 2, 3, 5, 7, 100}) {
      for (int64_t pagina = 1;; ++pagina) {
        const json r = ok("listar_libro_movimientos",
                          {{"fechaDesde", desde}, {"fechaHasta", hasta}, {"pagina", pagina}, {"porPagina", por_pagina}});
        json esperado;
        {
          auto c = ctx_.db->lock();
          esperado = libro_de_las_filas(*c, desde, hasta, pagina, por_pagina);
        }
        EXPECT_EQ(r, esperado) << desde << " " << hasta << " página " << pagina << " de " << por_pagina;
        if (esperado["movimientos"].empty()) break;
      }
    }
  }
  // The busy moment holds movements of every set.
  std::set<std::string> en_el_pico;
  const json dia = ok("listar_libro_movimientos", {{"fechaDesde", "2025-03-12"}, {"fechaHasta", "2025-03-12"}});
  for (const auto& m : dia["movimientos"])
    if (m["fecha"] == pico) en_el_pico.insert(m["tipo"].get<std::string>());
  EXPECT_EQ(en_el_pico, (std::set<std::string>{"COBRO_CREDITO", "COMPRA", "GASTO", "INGRESO_CAJA", "NOTA_CREDITO",
                                               "PAGO_PROVEEDOR", "RETIRO", "VENTA"}));
}

// On a shop-sized database the book sorts nothing: each set is read newest
// first along its date index as far as the page needs, and the sales'
// figures come from their days, so one statement alone reads the sales: the
// page's.
TEST_F(ReportesResultados, ElLibroNoOrdenaSuPeriodoNiLeeSusVentasParaSusCifras) {
  const int64_t p = producto("Saco", 100, 1, {{"unidad_medida", "KG"}});
  venta(json::array({linea(p, 1, 10)}), "2025-03-10 10:00:00");
  // Enough rows that the planner weighs its indexes as on a shop's database.
  sql(R"(WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 3000)
         INSERT INTO ventas (numero, fecha, total, forma_pago) SELECT 'X-' || i, datetime('2024-06-01', '+' || (i % 400) || ' days', '+' || (i % 7) || ' hours'), 1,
                CASE WHEN i % 5 = 0 THEN 'CREDITO' ELSE 'EFECTIVO' END FROM k)");
  for (const char* tabla : {"gastos (descripcion, monto, fecha) SELECT 'g'", "retiros_caja (caja_id, usuario, motivo, monto, fecha) SELECT 1, 'admin', 'r'"})
    sql(std::string(R"(WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 3000) INSERT INTO )") + tabla +
        ", 1, date('2024-06-01', '+' || (i % 400) || ' days') FROM k");
  sql("ANALYZE");
  struct Caso {
    std::string nombre;
    json args;
  };
  const std::vector<Caso> casos = {
      {"un mes", {{"fechaDesde", "2025-03-01"}, {"fechaHasta", "2025-03-31"}}},
      {"una página de un mes", {{"fechaDesde", "2025-03-01"}, {"fechaHasta", "2025-03-31"}, {"pagina", 3}, {"porPagina", 10}}},
      {"un año", {{"fechaDesde", "2024-06-01"}, {"fechaHasta", "2025-05-31"}, {"pagina", 2}, {"porPagina", 500}}},
  };
  const auto lee = [](const std::string& plan, const std::string& alias) {
    for (const std::string que : {"SCAN ", "SEARCH "})
      for (size_t pos = plan.find(que + alias); pos != std::string::npos; pos = plan.find(que + alias, pos + 1)) {
        const size_t fin = pos + que.size() + alias.size();
        if (fin == plan.size() || plan[fin] == ' ' || plan[fin] == '\n') return true;
      }
    return false;
  };
  for (const auto& [nombre, args] : casos) {
    const auto sentencias = sentencias_de(*ctx_.db, [&] { ok("listar_libro_movimientos", args); });
    ASSERT_FALSE(sentencias.empty()) << nombre;
    int de_ventas = 0;
    for (const auto& s : sentencias) {
      const std::string plan = plan_de(*ctx_.db, s);
      EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << nombre << ": " << s << "\n" << plan;
      for (const std::string t : {"v", "ventas", "pc", "g", "r", "co", "pp", "nc", "d"})
        EXPECT_FALSE(recorre_entera(plan, t)) << nombre << ": " << s << "\n" << plan;
      if ((lee(plan, "v") || lee(plan, "ventas")) && !solo_anulaciones_en_su_dia(s)) {
        ++de_ventas;
        EXPECT_NE(plan.find("SEARCH v USING INDEX idx_ventas_fecha"), std::string::npos) << nombre << ": " << s << "\n" << plan;
      }
    }
    EXPECT_EQ(de_ventas, 1) << nombre;
  }
}

// The years the VAT tab offers: those with a sale the report counts or a
// purchase that is not annulled, and the present year even when empty.
TEST_F(ReportesResultados, IvaListaLosAniosConVentasOCompras) {
  const int32_t este = std::stoi(ahora_local().substr(0, 4));
  const auto anios = [&] {
    json r = ok("reporte_iva_mensual", json{{"anio", 2025}, {"mes", 3}});
    return r["anios_con_datos"].get<std::vector<int32_t>>();
  };
  EXPECT_EQ(anios(), std::vector<int32_t>{este});

  [[maybe_unused]] int64_t p = producto("Caja", 1000, 1, {{"unidad_medida", "KG"}});
  // Each line's rate is its product's.
  [[maybe_unused]] int64_t p15 = producto("Caja al 15", 1000, 1, {{"iva_porcentaje", 15.0}, {"unidad_medida", "KG"}});
  [[maybe_unused]] int64_t p5 = producto("Caja al 5", 1000, 1, {{"iva_porcentaje", 5.0}, {"unidad_medida", "KG"}});
  venta(json::array({linea(p15, 1, 10, 15)}), "2019-06-01 10:00:00");
  // Years whose only rows count in no VAT: a voided sale, a quotation, a draft, a delivery note.
  no_ventas(p, 5, "2017-03-01 10:00:00", false);
  // Older versions stored a quotation as a document type.
  ajustar_venta(venta(json::array({linea(p, 1, 10)}), "2016-03-01 10:00:00"), "tipo_documento = 'COTIZACION'");
  compra("2021-02-03 10:00:00", {{10, 0}});
  anular_compra(compra("2015-02-03 10:00:00", {{10, 0}}), "2015-02-04 10:00:00");
  EXPECT_EQ(anios(), (std::vector<int32_t>{2019, 2021, este}));

  // A sale of this year's does not repeat it.
  venta(json::array({linea(p, 1, 10)}), ahora_local());
  EXPECT_EQ(anios(), (std::vector<int32_t>{2019, 2021, este}));
}

// ------------------------------------------------------------------ categories

TEST_F(ReportesResultados, CategoriasActivasPorNombre) {
  categoria("Zapatos");
  categoria("Abarrotes");
  categoria("Retirada", false);
  json r = ok("listar_categorias_simple");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]["nombre"], "Abarrotes");
  EXPECT_TRUE(r[0]["id"].is_number_integer());
  EXPECT_EQ(r[1]["nombre"], "Zapatos");
}

// ------------------------------------------------------------------ who may ask

TEST_F(ReportesResultados, SoloQuienPuedeVerReportes) {
  const std::vector<std::pair<std::string, json>> reportes = {
      {"reporte_utilidad", rango("2025-03-01", "2025-03-31")},
      {"reporte_balance", rango("2025-03-01", "2025-03-31")},
      {"reporte_productos_rentabilidad", json{{"fechaInicio", "2025-03-01"}, {"fechaHasta", "2025-03-31"}, {"limite", 5}}},
      {"reporte_iva_mensual", json{{"anio", 2025}, {"mes", 3}}},
      {"listar_libro_movimientos", json{{"fechaDesde", "2025-03-01"}, {"fechaHasta", "2025-03-31"}}},
  };
  for (const auto& [comando, args] : reportes) {
    sesion_como(5, "cajero", "CAJERO", R"({"crear_nota_credito": true})");
    EXPECT_EQ(err(comando, args), "No tiene permiso para ver reportes") << comando;
    sesion_como(5, "cajero", "CAJERO", R"({"ver_reportes": true})");
    EXPECT_TRUE(invoke(comando, args).has_value()) << comando;
    sin_sesion();
    EXPECT_EQ(err(comando, args), "Debe iniciar sesión") << comando;
  }
  EXPECT_EQ(err("listar_categorias_simple"), "Debe iniciar sesión");
}

// ------------------------------------------------------------------ indexes

TEST_F(ReportesResultados, UnPeriodoSeLeePorLosIndicesDeFecha) {
  int64_t p = producto("Saco", 100, 1, {{"unidad_medida", "KG"}});
  venta(json::array({linea(p, 1, 10)}), "2025-03-10 10:00:00");
  // Enough rows that the planner prefers the date indexes, as on a shop's database.
  sql(R"(WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 3000)
         INSERT INTO ventas (numero, fecha, total) SELECT 'X-' || i, date('2020-01-01', '+' || (i % 900) || ' days'), 1 FROM k)");
  sql(R"(INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal)
         SELECT id, 1, 1, 1, 1 FROM ventas WHERE numero LIKE 'X-%')");
  sql(R"(WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 3000)
         INSERT INTO gastos (descripcion, monto, fecha) SELECT 'g', 1, date('2020-01-01', '+' || (i % 900) || ' days') FROM k)");
  sql("ANALYZE");
  const std::vector<std::pair<std::string, json>> llamadas = {
      {"reporte_utilidad", rango("2025-03-01", "2025-03-31")},
      {"reporte_balance", rango("2025-03-01", "2025-03-31")},
      {"reporte_productos_rentabilidad", json{{"fechaInicio", "2025-03-01"}, {"fechaHasta", "2025-03-31"}, {"limite", 5}}},
      {"reporte_iva_mensual", json{{"anio", 2025}, {"mes", 3}}},
      {"listar_libro_movimientos", json{{"fechaDesde", "2025-03-01"}, {"fechaHasta", "2025-03-31"}}},
  };
  const std::set<std::string> grandes = {"ventas", "v", "venta_detalles", "vd", "gastos", "g", "notas_credito", "nc",
                                         "pagos_cuenta", "pc", "retiros_caja", "r", "compras", "co", "pagos_proveedor",
                                         "pp", "d"};
  for (const auto& [comando, args] : llamadas) {
    auto sentencias = sentencias_de(*ctx_.db, [&] { ok(comando, args); });
    ASSERT_FALSE(sentencias.empty()) << comando;
    for (const auto& s : sentencias) {
      const std::string plan = plan_de(*ctx_.db, s);
      for (const auto& t : grandes) EXPECT_FALSE(recorre_entera(plan, t)) << comando << ": " << s << "\n" << plan;
    }
  }
  // The summary reads the lines its credit notes took back from the index
  // that holds what it sums, never from the lines' rows, and sorts nothing.
  const std::vector<std::pair<std::string, json>> por_lineas = {
      {"resumen_periodo", json{{"fechaInicio", "2025-03-01"}, {"fechaFin", "2025-03-31"}}},
  };
  for (const auto& [comando, args] : por_lineas) {
    bool visto = false;
    for (const auto& s : sentencias_de(*ctx_.db, [&] { ok(comando, args); })) {
      if (s.find("venta_detalles vd") == std::string::npos || lee_anulaciones_en_su_dia(s)) continue;
      visto = true;
      const std::string plan = plan_de(*ctx_.db, s);
      EXPECT_NE(plan.find("SEARCH vd USING COVERING INDEX idx_pos_venta_detalles_vendido"), std::string::npos)
          << comando << ": " << s << "\n" << plan;
      EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << comando << ": " << s << "\n" << plan;
    }
    EXPECT_TRUE(visto) << comando;
  }
  // The best sellers of a period, the profit by category, the profitability
  // by product and the summary's cost read the totals of the sold lines per
  // month and per day (the summary's, the lines' cost per day) by their key,
  // never a pass over the period's lines.
  for (const auto& [comando, args] : std::vector<std::pair<std::string, json>>{
           {"productos_mas_vendidos_reporte", json{{"fechaInicio", "2025-03-01"}, {"fechaFin", "2025-03-31"}, {"limite", 5}}},
           {"reporte_utilidad", rango("2025-03-01", "2025-03-31")},
           {"reporte_productos_rentabilidad", json{{"fechaInicio", "2025-03-01"}, {"fechaHasta", "2025-03-31"}, {"limite", 5}}},
           {"resumen_periodo", json{{"fechaInicio", "2025-03-01"}, {"fechaFin", "2025-03-31"}}}}) {
    bool visto = false;
    for (const auto& s : sentencias_de(*ctx_.db, [&] { ok(comando, args); })) {
      // The voids of earlier months' sales are read with their lines, from their own index.
      if (solo_anulaciones_en_su_dia(s)) continue;
      if (!lee_anulaciones_en_su_dia(s)) {
        EXPECT_EQ(s.find("CROSS JOIN venta_detalles"), std::string::npos) << comando << ": " << s;
      }
      if (s.find("pos_ventas_dia_producto") == std::string::npos && s.find("pos_ventas_mes_producto") == std::string::npos &&
          s.find("pos_ventas_semana_producto") == std::string::npos && s.find("pos_ventas_dia_costo") == std::string::npos)
        continue;
      visto = true;
      const std::string plan = plan_de(*ctx_.db, s);
      EXPECT_NE(plan.find("SEARCH "), std::string::npos) << comando << ": " << s << "\n" << plan;
      for (const char* t : {"t", "pos_ventas_dia_producto", "pos_ventas_mes_producto", "pos_ventas_semana_producto",
                            "pos_ventas_dia_costo"})
        EXPECT_FALSE(recorre_entera(plan, t)) << comando << ": " << s << "\n" << plan;
    }
    EXPECT_TRUE(visto) << comando;
  }
}

}  // namespace
}  // namespace pos::test
