// Every report and summary of one day of a shop made through the commands
// (tests/support/tienda_reportes.hpp), each figure against the amount worked
// out by hand: drafts, quotations, converted and voided documents never
// count; card, cheque and mixed sales do; a credit sale counts once; returns
// of purchases come off the VAT of their own month; exports read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <iterator>

#include "platform/data_dir.hpp"
#include "support/planes_consulta.hpp"
#include "support/tienda_reportes.hpp"
#include "util/xlsx_reader.hpp"

namespace pos::test {
namespace {

class ReportesDeLaTienda : public TiendaDeReportes {
 protected:
  json rango(const std::string& desde_clave = "fechaInicio", const std::string& hasta_clave = "fechaHasta") const {
    return json{{desde_clave, hoy_}, {hasta_clave, hoy_}};
  }
};

struct Cifra {
  std::string campo;
  double valor;
};

void comprobar(const json& r, const std::vector<Cifra>& cifras, const std::string& que) {
  for (const auto& c : cifras) {
    ASSERT_TRUE(r.contains(c.campo)) << que << ": " << c.campo << "\n" << r.dump();
    EXPECT_NEAR(r[c.campo].get<double>(), c.valor, 1e-9) << que << ": " << c.campo << "\n" << r.dump();
  }
}

TEST_F(ReportesDeLaTienda, ResumenesDelPeriodo) {
  comprobar(ok("resumen_periodo", rango("fechaInicio", "fechaFin")),
            {{"total_ventas", 80.5},
             {"num_ventas", 5},
             {"total_efectivo", 44.5},
             {"total_transferencia", 0},
             {"total_fiado", 11.5},
             {"utilidad_bruta", 42},
             {"total_gastos", 7},
             {"promedio_por_venta", 16.1},
             {"total_notas_credito", 0}},
            "resumen_periodo");
  comprobar(ok("resumen_diario", json{{"fecha", hoy_}}),
            {{"total_ventas", 80.5}, {"num_ventas", 5}, {"total_efectivo", 44.5}, {"utilidad_bruta", 42}}, "resumen_diario");

  const json dias = ok("ventas_por_dia", rango("fechaInicio", "fechaFin"));
  ASSERT_EQ(dias.size(), 1u) << dias.dump();
  EXPECT_EQ(dias[0]["fecha"], hoy_);
  comprobar(dias[0], {{"total", 80.5}, {"num_ventas", 5}}, "ventas_por_dia");

  const json top = ok("productos_mas_vendidos_reporte", rango("fechaInicio", "fechaFin"));
  ASSERT_EQ(top.size(), 1u) << top.dump();
  EXPECT_EQ(top[0]["nombre"], "Cafe");
  comprobar(top[0], {{"cantidad_total", 7}, {"total_vendido", 70}}, "productos_mas_vendidos_reporte");

  const json ultimas = ok("ultimas_ventas_dia", json{{"limite", 20}});
  std::set<int64_t> ids;
  for (const auto& v : ultimas) ids.insert(v["id"].get<int64_t>());
  EXPECT_EQ(ids, (std::set<int64_t>{efectivo_, tarjeta_, mixta_, credito_, de_guia_}));
}

TEST_F(ReportesDeLaTienda, UtilidadBalanceYRentabilidad) {
  // Profit on amounts without VAT: 70 sold, 28 of cost, 7 of expenses.
  comprobar(ok("reporte_utilidad", rango()),
            {{"ventas_brutas", 70},
             {"costo_ventas", 28},
             {"utilidad_bruta", 42},
             {"margen_bruto", 60},
             {"total_gastos", 7},
             {"utilidad_neta", 35},
             {"num_ventas", 5},
             {"promedio_por_venta", 14},
             {"total_devoluciones", 0}},
            "reporte_utilidad");
  // Money in: 44.50 cash of sales, 11.50 collected on credit, 24.50 by card
  // (counted in the total), 5.00 put into the till; out: the expense.
  comprobar(ok("reporte_balance", rango()),
            {{"ingresos_efectivo", 44.5},
             {"ingresos_transferencia", 0},
             {"ingresos_credito_cobrado", 11.5},
             {"total_ingresos", 85.5},
             {"total_gastos", 7},
             {"total_egresos", 7},
             {"resultado", 78.5},
             {"cuentas_por_cobrar", 0}},
            "reporte_balance");
  const json rent = ok("reporte_productos_rentabilidad", json{{"fechaInicio", hoy_}, {"fechaHasta", hoy_}, {"limite", -1}});
  ASSERT_EQ(rent.size(), 1u) << rent.dump();
  comprobar(rent[0], {{"cantidad", 7}, {"ingreso", 70}, {"costo", 28}, {"utilidad", 42}, {"margen", 60}},
            "reporte_productos_rentabilidad");
}

TEST_F(ReportesDeLaTienda, VentasFiltrablesYPorCajero) {
  const json f = ok("reporte_ventas_filtrable", json{{"fechaDesde", hoy_}, {"fechaHasta", hoy_}});
  comprobar(f, {{"num_ventas", 5}, {"total_global", 80.5}, {"iva_global", 10.5}, {"ticket_promedio", 16.1}},
            "reporte_ventas_filtrable");
  std::set<int64_t> ids;
  for (const auto& v : f["ventas"]) ids.insert(v["id"].get<int64_t>());
  EXPECT_EQ(ids, (std::set<int64_t>{efectivo_, tarjeta_, mixta_, credito_, de_guia_}));
  // Asked with the voided ones: the voided sale is listed, and adds nothing.
  const json con = ok("reporte_ventas_filtrable", json{{"fechaDesde", hoy_}, {"fechaHasta", hoy_}, {"incluirAnuladas", true}});
  ids.clear();
  for (const auto& v : con["ventas"]) ids.insert(v["id"].get<int64_t>());
  EXPECT_EQ(ids, (std::set<int64_t>{efectivo_, tarjeta_, mixta_, credito_, de_guia_, anulada_}));
  EXPECT_NEAR(con["total_global"].get<double>(), 80.5, 1e-9);

  const json cajeros = ok("reporte_ventas_por_cajero", json{{"fechaDesde", hoy_}, {"fechaHasta", hoy_}});
  ASSERT_EQ(cajeros["cajeros"].size(), 1u) << cajeros.dump();
  comprobar(cajeros["cajeros"][0],
            // The mixed sale's 10 in cash is cash here too, as in every summary.
            {{"num_ventas", 5}, {"total", 80.5}, {"total_efectivo", 44.5}, {"total_credito", 11.5}, {"top_producto_unidades", 7}},
            "reporte_ventas_por_cajero");
}

TEST_F(ReportesDeLaTienda, IvaDeCadaMesConLasDevolucionesDeCompra) {
  const int anio = std::stoi(hoy_.substr(0, 4)), mes = std::stoi(hoy_.substr(5, 2));
  const int anio_antes = std::stoi(mes_anterior_.substr(0, 4)), mes_antes = std::stoi(mes_anterior_.substr(5, 2));
  // This month: the five sales (70 at 15 %), less what went back to the
  // supplier today: 12 at 15 % (1.80 of VAT) and 10 at 0 %.
  comprobar(ok("reporte_iva_mensual", json{{"anio", anio}, {"mes", mes}}),
            {{"ventas_0", 0},
             {"ventas_15_base", 70},
             {"iva_ventas", 10.5},
             {"compras_0", -10},
             {"compras_15_base", -12},
             {"iva_compras", -1.8},
             {"total_compras", -22},
             {"iva_a_pagar", 12.3}},
            "este mes");
  // The month before keeps both purchases whole, the one returned in full too.
  comprobar(ok("reporte_iva_mensual", json{{"anio", anio_antes}, {"mes", mes_antes}}),
            {{"ventas_15_base", 0},
             {"compras_0", 10},
             {"compras_15_base", 30},
             {"iva_compras", 4.5},
             {"total_compras", 40},
             {"iva_a_pagar", -4.5}},
            "el mes anterior");
}

// A small reader of the CSV files the reports write: ";" between fields,
// quoted fields with doubled quotes, a byte-order mark before the heading.
std::vector<std::vector<std::string>> leer_csv(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (texto.starts_with("\xEF\xBB\xBF")) texto.erase(0, 3);
  std::vector<std::vector<std::string>> filas(1);
  std::string campo;
  bool comillas = false;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char ch = texto[i];
    if (comillas) {
      if (ch == '"' && i + 1 < texto.size() && texto[i + 1] == '"') {
        campo += '"';
        ++i;
      } else if (ch == '"') {
        comillas = false;
      } else {
        campo += ch;
      }
    } else if (ch == '"') {
      comillas = true;
    } else if (ch == ';') {
      filas.back().push_back(std::move(campo));
      campo.clear();
    } else if (ch == '\n') {
      filas.back().push_back(std::move(campo));
      campo.clear();
      filas.emplace_back();
    } else {
      campo += ch;
    }
  }
  if (filas.back().empty()) filas.pop_back();
  return filas;
}

TEST_F(ReportesDeLaTienda, LasExportacionesLeidasDeVuelta) {
  // Plain names, written among the generated files the window downloads.
  const auto carpeta = carpeta_generados(ctx_.data_dir);
  const std::string csv = (carpeta / "ventas.csv").string();
  EXPECT_EQ(ok("exportar_ventas_csv", json{{"fechaInicio", hoy_}, {"fechaFin", hoy_}, {"ruta", "ventas.csv"}}),
            "5 ventas exportadas");
  auto filas = leer_csv(csv);
  ASSERT_EQ(filas.size(), 6u);  // the heading and the five sales
  double total = 0;
  const auto col_total = std::find(filas[0].begin(), filas[0].end(), "Total") - filas[0].begin();
  ASSERT_LT(col_total, static_cast<long>(filas[0].size())) << "no Total column";
  for (std::size_t i = 1; i < filas.size(); ++i) total += std::stod(filas[i][col_total]);
  EXPECT_NEAR(total, 80.5, 1e-9);

  // A report table as the screen sends it, amounts in both ways people write them.
  const std::string xlsx = (carpeta / "utilidad.xlsx").string();
  ok("exportar_tabla_xlsx", json{{"ruta", "utilidad.xlsx"},
                                  {"titulo", "Estado de resultados"},
                                  {"encabezados", {"Concepto", "Valor", "Margen"}},
                                  {"filas", json::array({json::array({"Ventas", "$70.00", "60%"}),
                                                         json::array({"Utilidad neta", "1.250,50", "12,5%"})})},
                                  {"columnasNumericas", {1, 2}}});
  std::ifstream f(xlsx, std::ios::binary);
  auto libro = LibroXlsx::abrir(std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()));
  ASSERT_TRUE(libro.has_value()) << libro.error();
  auto hoja = libro->leer_hoja(0);
  ASSERT_TRUE(hoja.has_value());
  const auto& h = *hoja;
  ASSERT_GE(h.size(), 5u);
  struct Caso {
    std::size_t fila, col;
    double valor;
  };
  for (const auto& c : std::vector<Caso>{{h.size() - 2, 1, 70}, {h.size() - 2, 2, 0.6}, {h.size() - 1, 1, 1250.5}, {h.size() - 1, 2, 0.125}}) {
    EXPECT_EQ(h[c.fila][c.col].tipo, CeldaHoja::Tipo::Numero) << c.fila << "," << c.col;
    EXPECT_NEAR(h[c.fila][c.col].numero, c.valor, 1e-9) << c.fila << "," << c.col;
  }
}

// On a database with years of history every report's statements narrow the
// sales, their lines, the stock movements and the purchase returns through an
// index of their date: none is read from end to end.
TEST_F(ReportesDeLaTienda, CadaReporteLeePorLosIndicesDeFecha) {
  sql(R"(WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 4000)
         INSERT INTO ventas (numero, fecha, total, forma_pago) SELECT 'X-' || i, date('2020-01-01', '+' || (i % 900) || ' days'), 1,
           CASE i % 3 WHEN 0 THEN 'EFECTIVO' WHEN 1 THEN 'TARJETA' ELSE 'MIXTO' END FROM k)");
  sql("INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal) "
      "SELECT id, " + std::to_string(cafe_) + ", 1, 1, 1 FROM ventas WHERE numero LIKE 'X-%'");
  sql(R"(WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 2000)
         INSERT INTO compra_devoluciones (compra_id, numero, fecha, subtotal, iva, total)
         SELECT )" + std::to_string(compra_parcial_) + R"(, 'D-' || i, date('2020-01-01', '+' || (i % 900) || ' days'), 1, 0, 1 FROM k)");
  sql("ANALYZE");
  const json dia{{"fechaInicio", hoy_}, {"fechaFin", hoy_}};
  const json periodo{{"fechaInicio", hoy_}, {"fechaHasta", hoy_}};
  const json filtro{{"fechaDesde", hoy_}, {"fechaHasta", hoy_}};
  const int anio = std::stoi(hoy_.substr(0, 4)), mes = std::stoi(hoy_.substr(5, 2));
  const std::vector<std::pair<std::string, json>> llamadas = {
      {"resumen_diario", json{{"fecha", hoy_}}},
      {"resumen_diario_ayer", json::object()},
      {"resumen_periodo", dia},
      {"ventas_por_dia", dia},
      {"productos_mas_vendidos_reporte", dia},
      {"ultimas_ventas_dia", json::object()},
      {"reporte_utilidad", periodo},
      {"reporte_balance", periodo},
      {"reporte_productos_rentabilidad", json{{"fechaInicio", hoy_}, {"fechaHasta", hoy_}, {"limite", 5}}},
      {"reporte_iva_mensual", json{{"anio", anio}, {"mes", mes}}},
      {"listar_libro_movimientos", filtro},
      {"reporte_ventas_filtrable", filtro},
      {"reporte_ventas_filtros_disponibles", filtro},
      {"reporte_ventas_por_cajero", filtro},
      {"reporte_kardex_multi", filtro},
  };
  for (const auto& [comando, args] : llamadas) {
    auto sentencias = sentencias_de(*ctx_.db, [&] { ok(comando, args); });
    ASSERT_FALSE(sentencias.empty()) << comando;
    for (const auto& s : sentencias) {
      if (s.find("ventas") == std::string::npos && s.find("movimientos_inventario") == std::string::npos &&
          s.find("compra_devoluciones") == std::string::npos)
        continue;
      const std::string plan = plan_de(*ctx_.db, s);
      for (const std::string t : {"ventas", "v", "venta_detalles", "vd", "movimientos_inventario", "m", "compra_devoluciones", "dv"})
        EXPECT_FALSE(recorre_entera(plan, t)) << comando << ": " << s << "\n" << plan;
    }
  }
}

}  // namespace
}  // namespace pos::test
