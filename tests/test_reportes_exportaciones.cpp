// Report files written where the person chose: the sales and expenses CSV
// parsed back, any text saved as it came, report tables read back from the
// spreadsheet (our own XLSX reader) and the PDF (poppler's tools).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <regex>

#include "support/archivos.hpp"
#include "platform/archivo_exportado.hpp"
#include "platform/data_dir.hpp"
#include "red/exportacion_en_servidor.hpp"
#include "reportes/exportaciones.hpp"
#include "support/proceso.hpp"
#include "test_reportes_fixture.hpp"
#include "util/xlsx_reader.hpp"

namespace pos::test {
namespace {

// Each test here runs an export command through `ok` or `err` and then opens the file it left in
// `salida_`. The helpers of this fixture make dated sales and read PDFs and sheets back; their
// checks are EXPECTs, which do not stop the test, so a failed read goes on with whatever the
// helper returns.
class ExportarReportes : public ReportesTest {
 protected:
  // The folder is worked out with the function that gives the generated files' place for a data
  // folder, so a plain name passed to a command is found again as `salida_ / name`.
  ExportarReportes() { salida_ = carpeta_generados(ctx_.data_dir); }
  // Commands take a plain name; the file lands among the generated files.
  std::string ruta(const std::string& nombre) { return nombre; }
  // A sale of `items` paid in cash, made by the signed-in administrator at `fecha`.
  int64_t venta(json items, const std::string& fecha) { return venta_el(fecha, pedido(std::move(items)), ""); }
  // Runs under a clock set to `cuando`, so a past sale is voided in the past too, and the order of
  // sale and voiding stays believable.
  void anular_el(int64_t venta_id, const std::string& cuando) {
    a_las(cuando, [&] { ok("anular_venta", json{{"ventaId", venta_id}, {"motivo", "error"}, {"efectivoDevuelto", true}}); });
  }
  // The final "-" sends the text to standard output, which is where `r.salida` takes it from;
  // `-layout` keeps the columns of a table side by side.
  std::string pdf_texto(const std::string& p) {
    auto r = ejecutar({"pdftotext", "-layout", p, "-"});
    EXPECT_EQ(r.codigo, 0) << r.salida;
    return r.salida;
  }
  // Gives what the text does not show: the page size, used to tell landscape from portrait, and
  // the number of pages.
  std::string pdf_info(const std::string& p) {
    auto r = ejecutar({"pdfinfo", p});
    EXPECT_EQ(r.codigo, 0) << r.salida;
    return r.salida;
  }
  // Rows of the sheet, counted from 0 with the title first. On a failed read the result is empty,
  // so a caller has to ASSERT the number of rows before it indexes them.
  std::vector<FilaHoja> hoja(const std::string& p) {
    auto libro = LibroXlsx::abrir(leer_archivo(p));
    EXPECT_TRUE(libro.has_value()) << (libro ? "" : libro.error().texto());
    // The EXPECT above lets the test run on, and `libro` must not be dereferenced when it holds an
    // error.
    if (!libro) return {};
    // The workbook has this one sheet, which is why reading index 0 below is enough.
    EXPECT_EQ(libro->hojas(), std::vector<std::string>{"Reporte"});
    auto filas = libro->leer_hoja(0);
    EXPECT_TRUE(filas.has_value());
    return filas ? *filas : std::vector<FilaHoja>{};
  }
  std::filesystem::path salida_;
};

// ------------------------------------------------------------------ sales CSV

TEST_F(ExportarReportes, VentasCsvConSusCeldas) {
  // `linea` takes the product, quantity, unit price, tax rate and line discount, the last two
  // being optional: `linea(p15, 2, 5, 15)` is two units at 5.00 with 15% of tax.
  int64_t p = producto("Pan", 100, 0.5);
  int64_t p15 = producto("Pan con IVA", 100, 0.5, {{"iva_porcentaje", 15.0}});
  // The semicolon in the name is also the separator of the CSV, so this cell has to come out
  // between quotes or the row would gain a column.
  int64_t c = cliente("Ferretería; López");
  // 11.50 paid with 20.00: 8.50 of change.
  json con_cliente = pedido(json::array({linea(p15, 2, 5, 15)}), "EFECTIVO", 20);
  con_cliente["cliente_id"] = c;
  // Two units at 5.00 make 10.00 and 15% of that is 1.50, hence 10.00 under "Subtotal IVA",
  // nothing under "Subtotal 0%" and a total of 11.50.
  int64_t a = venta_el("2025-03-10 09:00:00", con_cliente, "");
  // The last second of the range's last day: `fechaFin` covers its whole day. A comparison with
  // the bare date "2025-03-12" would lose this sale.
  int64_t b = venta(json::array({linea(p, 1, 3)}), "2025-03-12 23:59:59");
  // What an older version stored: a sales note marked authorised, with a
  // discount of more than two decimals below zero.
  ajustar_venta(b, "estado_sri = 'AUTORIZADA', descuento = -3.456");
  // A voided sale inside the range. This export leaves it out, and it does not count among the "2
  // ventas".
  int64_t anulada = venta(json::array({linea(p, 1, 7)}), "2025-03-11 10:00:00");
  anular_el(anulada, "2025-03-11 10:30:00");
  // A quotation within the range is not a sale either, and must appear neither in the rows nor in
  // the count.
  a_las("2025-03-11 10:00:00", [&] { cotizacion_id(pedido(json::array({linea(p, 1, 9)}))); });
  // One second after sale `b`, and already outside the range; together the two sales fix where the
  // period ends.
  venta(json::array({linea(p, 1, 9)}), "2025-03-13 00:00:00");

  const std::string archivo = ruta("ventas.csv");
  EXPECT_EQ(ok("exportar_ventas_csv", json{{"fechaInicio", "2025-03-10"}, {"fechaFin", "2025-03-12"}, {"ruta", archivo}}),
            "2 ventas exportadas");
  // The numbers are given out when the sales are stored, so the expected rows are built from what
  // the table holds.
  const std::string na = sql_text("SELECT numero FROM ventas WHERE id = " + std::to_string(a));
  const std::string nb = sql_text("SELECT numero FROM ventas WHERE id = " + std::to_string(b));
  // The whole file is compared byte by byte: the UTF-8 mark, the headings, the newest sale first
  // and a line end after the last row. The discount of -3.456 is written as -3.46, with its sign.
  EXPECT_EQ(leer_archivo((salida_ / archivo).string()),
            "\xEF\xBB\xBF"
            "Numero;Fecha;Cliente;Tipo Doc;Forma Pago;Subtotal 0%;Subtotal IVA;IVA;Descuento;Total;Recibido;Cambio;Estado SRI\n" +
                nb + ";2025-03-12 23:59:59;CONSUMIDOR FINAL;NOTA_VENTA;EFECTIVO;3.00;0.00;0.00;-3.46;3.00;3.00;0.00;AUTORIZADA\n" +
                na + ";2025-03-10 09:00:00;\"Ferretería; López\";NOTA_VENTA;EFECTIVO;0.00;10.00;1.50;0.00;11.50;20.00;8.50;NO_APLICA\n");

  // An empty period: the heading alone. The same path again: replaced.
  EXPECT_EQ(ok("exportar_ventas_csv", json{{"fechaInicio", "2025-01-01"}, {"fechaFin", "2025-01-31"}, {"ruta", archivo}}),
            "0 ventas exportadas");
  // The earlier file was longer, so an exact match also proves that none of its rows stayed behind
  // the new heading.
  EXPECT_EQ(leer_archivo((salida_ / archivo).string()),
            "\xEF\xBB\xBF"
            "Numero;Fecha;Cliente;Tipo Doc;Forma Pago;Subtotal 0%;Subtotal IVA;IVA;Descuento;Total;Recibido;Cambio;Estado SRI\n");
}

// The sales report's export is the whole filtered list of the range, never
// the page the screen shows, with the range's totals on its last row, in
// each format the screen offers.
TEST_F(ExportarReportes, ReporteDeVentasEnteroEnCadaFormato) {
  int64_t p = producto("Pan", 100, 0.5);
  const int64_t a = venta(json::array({linea(p, 1, 10)}), "2025-03-10 09:00:00");
  // A line discount of 0.50 is among the discounts.
  const int64_t b = venta(json::array({linea(p, 2, 5, 0, 0.5)}), "2025-03-11 10:00:00");
  // Voided below, yet listed, because `incluirAnuladas` is set. Its 7.00 would turn the range's
  // total of 10.00 + 9.50 + 3.00 = 22.50 into 29.50 if it were added.
  const int64_t anulada = venta(json::array({linea(p, 1, 7)}), "2025-03-11 12:00:00");
  anular_el(anulada, "2025-03-11 12:30:00");
  const int64_t c = venta(json::array({linea(p, 1, 3)}), "2025-03-12 11:00:00");
  venta(json::array({linea(p, 1, 9)}), "2025-03-13 00:00:00");  // after the range
  // Number of a sale by its id, used to recognise its row in all three formats.
  const auto numero = [&](int64_t id) { return sql_text("SELECT numero FROM ventas WHERE id = " + std::to_string(id)); };
  // The same arguments serve each format in turn. `ruta` and `formato` are overwritten before
  // every export, while the `cajero` added for the spreadsheet stays for the PDF.
  json args{{"fechaDesde", "2025-03-10"}, {"fechaHasta", "2025-03-12"}, {"incluirAnuladas", true}};

  args["ruta"] = "ventas.csv";
  args["formato"] = "csv";
  EXPECT_EQ(ok("exportar_reporte_ventas", args), "4 ventas exportadas");
  const std::string csv = leer_archivo(salida_ / "ventas.csv");
  std::vector<std::string> lineas;
  // Takes the pieces that end in a line feed. A last line without one would be dropped and the
  // count below would fall short, so the check also requires the totals row to be ended.
  for (std::size_t i = 0, j; (j = csv.find('\n', i)) != std::string::npos; i = j + 1) lineas.push_back(csv.substr(i, j - i));
  // One heading, four sales and the totals.
  ASSERT_EQ(lineas.size(), 6u) << csv;
  // The literal is cut after the mark because a hexadecimal escape takes every hex digit that
  // follows it, and the F of "Fecha" is one.
  EXPECT_EQ(lineas[0], "\xEF\xBB\xBF" "Fecha;Número;Cliente;Identif.;Cajero;Forma pago;Tipo doc.;Subtotal;IVA;Descuento;Total;Estado");
  // Newest first, the voided sale in its place by date. The times stop at the minute, unlike those
  // of the plain sales CSV, which carry seconds.
  const std::vector<std::pair<int64_t, std::string>> esperadas = {
      {c, "2025-03-12 11:00"}, {anulada, "2025-03-11 12:00"}, {b, "2025-03-11 10:00"}, {a, "2025-03-10 09:00"}};
  // `i + 1` skips the heading. The semicolon straight after the time is part of the check: with
  // seconds written, the row would not match.
  for (std::size_t i = 0; i < esperadas.size(); ++i)
    EXPECT_TRUE(lineas[i + 1].starts_with(esperadas[i].second + ";" + numero(esperadas[i].first) + ";CONSUMIDOR FINAL;"))
        << lineas[i + 1];
  // The row of a voided sale keeps its own amount and says ANULADA; it is left out of the sums,
  // not set to zero.
  EXPECT_TRUE(lineas[2].ends_with(";7.00;ANULADA")) << lineas[2];
  // Sale `b`: 2 × 5.00 less the line discount of 0.50 gives 9.50. The subtotal is already net of
  // the discount, which is shown again in its own column.
  EXPECT_TRUE(lineas[3].ends_with(";9.50;0.00;0.50;9.50;COMPLETADA")) << lineas[3];
  // The voided sale adds nothing to the totals.
  EXPECT_EQ(lineas[5], ";;;;;;TOTAL;22.50;0.00;0.50;22.50;");

  args["ruta"] = "ventas.xlsx";
  args["formato"] = "xlsx";
  // The cashier is read from a stored sale so that the filter matches. The count stays at 4, so
  // the four sales carry the same name, and the filter is then seen in the subtitle.
  args["cajero"] = sql_text("SELECT usuario FROM ventas WHERE id = " + std::to_string(a));
  EXPECT_EQ(ok("exportar_reporte_ventas", args), "4 ventas exportadas");
  auto filas = hoja((salida_ / "ventas.xlsx").string());
  ASSERT_EQ(filas.size(), 10u);  // title, subtitle, generated, blank, headings, 4 sales, totals
  EXPECT_EQ(texto_de_celda(filas[0][0]), "Reporte de Ventas");
  EXPECT_EQ(texto_de_celda(filas[1][0]),
            "Período: 2025-03-10 al 2025-03-12 · Cajero: " + args["cajero"].get<std::string>() + " · Incluye anuladas");
  // Five rows stand above the data, so row 5 is the first sale, the newest one, and column 1 its
  // number.
  EXPECT_EQ(texto_de_celda(filas[5][1]), numero(c));
  // The total has to be a number cell. Written as the text "22.50" it would look the same on
  // screen, but a spreadsheet could not add it up.
  EXPECT_EQ(filas[9][10].tipo, CeldaHoja::Tipo::Numero);
  EXPECT_DOUBLE_EQ(filas[9][10].numero, 22.5);

  args["ruta"] = "ventas.pdf";
  args["formato"] = "pdf";
  EXPECT_EQ(ok("exportar_reporte_ventas", args), "4 ventas exportadas");
  const std::string texto = pdf_texto((salida_ / "ventas.pdf").string());
  // Presence is enough here: how `pdftotext` lays out a wide table is not something to compare
  // exactly.
  for (int64_t id : {a, b, anulada, c}) EXPECT_NE(texto.find(numero(id)), std::string::npos) << texto;
  EXPECT_NE(texto.find("Reporte de Ventas"), std::string::npos);

  args["formato"] = "docx";
  // The error lists the accepted formats, and an unknown one is refused instead of falling back to
  // a default.
  EXPECT_EQ(err("exportar_reporte_ventas", args), "Formato de exportación no válido: use xlsx, pdf o csv");
}

// Each expense carries one case of CSV quoting: the quotes inside "Cinta" are doubled, and the
// line break in the note is kept inside a quoted cell, so one record takes two lines of the file.
TEST_F(ExportarReportes, GastosCsvConSusCeldas) {
  a_las("2025-03-05 08:00:00", [&] { gasto_nuevo("Cinta \"doble\"", 25); });
  // 12.345 comes out as 12.35, rounded to the cent like the discount in the sales CSV.
  a_las("2025-03-06 08:00:00",
        [&] { gasto_nuevo("Luz", 12.345, {{"categoria", "Servicios"}, {"observacion", "Pago de\nmarzo"}}); });
  // The first day after the range, so it must not be among the two expenses counted.
  a_las("2025-04-01 08:00:00", [&] { gasto_nuevo("Fuera", 1, {{"categoria", "X"}}); });
  const std::string archivo = ruta("gastos.csv");
  EXPECT_EQ(ok("exportar_gastos_csv", json{{"fechaInicio", "2025-03-01"}, {"fechaFin", "2025-03-31"}, {"ruta", archivo}}),
            "2 gastos exportados");
  // A missing category or note leaves an empty cell, not a missing one: the last row still has its
  // four separators. As with "Fecha", the D of "Descripcion" is a hex digit, hence the cut after
  // the mark.
  EXPECT_EQ(leer_archivo((salida_ / archivo).string()), "\xEF\xBB\xBF"
                                   "Descripcion;Monto;Categoria;Fecha;Observacion\n"
                                   "Luz;12.35;Servicios;2025-03-06 08:00:00;\"Pago de\nmarzo\"\n"
                                   "\"Cinta \"\"doble\"\"\";25.00;;2025-03-05 08:00:00;\n");
}

// A long export tells the page the rows written of the rows to write as it
// goes, from 0 to all of them; the person may stop it, and a stopped export
// leaves no file (nor its temporary one) and stops no later export of that
// name. Every export written as its rows are read is walked.
TEST_F(ExportarReportes, ExportacionLargaConSuAvanceYQueSePuedeCancelar) {
  // Enough rows for at least one notice between 0 and the total. The stop below is asked at the
  // second notice, so that notice has to come before the last row is written.
  constexpr int kFilas = 4500;
  // The sales and expenses inserted below carry a till id, so an open till is needed first; one
  // already open is kept.
  if (ok("obtener_caja_abierta").is_null()) caja_abierta(0);
  const int64_t caja = ok("obtener_caja_abierta")["id"].get<int64_t>();
  const int64_t producto = producto_nuevo("Arroz", 1, 2, 0);
  // Read before the rows are inserted: the customers already active are exported too, so the
  // expected total is their number plus the 4,500 added.
  const int clientes = static_cast<int>(sql_int("SELECT COUNT(*) FROM clientes WHERE activo = 1")) + kFilas;
  // The rows go straight into the tables in one transaction. `i % 600` minutes from 08:00 reaches
  // 17:59 at most, so all fall on 2025-06-01, inside the range asked for, and seven or eight share
  // each minute. The purchases are inserted before the 'Acreedor' suppliers, so `MAX(id)` gives
  // them "Distribuidora Larga", which has no payable and stays out of the suppliers' balances.
  sql(fmt::format(R"(BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO ventas (numero, fecha, subtotal_sin_iva, iva, total, forma_pago, monto_recibido, estado, tipo_documento,
                    usuario, caja_id)
SELECT 'L-' || i, datetime('2025-06-01 08:00:00', '+' || (i % 600) || ' minutes'), 2, 0, 2, 'EFECTIVO', 2,
       'COMPLETADA', 'NOTA_VENTA', 'ADMINISTRADOR', {1} FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO gastos (descripcion, monto, categoria, fecha, caja_id)
SELECT 'Gasto ' || i, 1, 'Varios', datetime('2025-06-01 08:00:00', '+' || (i % 600) || ' minutes'), {1} FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, costo_unitario, motivo,
                                    created_at)
SELECT {2}, 'ENTRADA', 1, 0, 1, 1, 'Carga', datetime('2025-06-01 08:00:00', '+' || (i % 600) || ' minutes') FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO productos (nombre, precio_venta, precio_costo, stock_actual) SELECT 'Producto ' || i, 2, 1, 5 FROM n;
INSERT INTO proveedores (ruc, nombre) VALUES ('1790012344001', 'Distribuidora Larga');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO compras (numero, proveedor_id, fecha, subtotal, total)
SELECT 'CL-' || i, (SELECT MAX(id) FROM proveedores), datetime('2025-06-01 08:00:00', '+' || (i % 600) || ' minutes'),
       2, 2 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO proveedores (ruc, nombre) SELECT printf('17%011d', i), 'Acreedor ' || i FROM n;
INSERT INTO cuentas_por_pagar (proveedor_id, monto_total, saldo, estado)
SELECT id, 3, 3, 'PENDIENTE' FROM proveedores WHERE nombre LIKE 'Acreedor %';
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
INSERT INTO clientes (tipo_identificacion, identificacion, nombre) SELECT 'PASAPORTE', 'P' || i, 'Cliente ' || i FROM n;
COMMIT;)",
                  kFilas, caja, producto));
  // One export to walk. The trailing fields have defaults, so a row of the table says only what
  // differs; `ruta` is not among its arguments because the loop adds it.
  struct Caso {
    const char* comando;
    json args;
    const char* extension = "csv";
    int total = kFilas;  // the rows the page is told of
    // A template's few sample rows are written at once: it is stopped as
    // soon as it starts.
    bool corta = false;
  };
  // A table a screen holds, of as many rows.
  json tabla{{"titulo", "Ventas"}, {"encabezados", {"Número", "Total"}}, {"filas", json::array()}};
  // These rows are passed in with the command, not read from the database, so this is the case
  // where the export's data come from the caller.
  for (int i = 1; i <= kFilas; ++i) tabla["filas"].push_back({"L-" + std::to_string(i), "2.00"});
  const json reporte{{"fechaDesde", "2025-06-01"}, {"fechaHasta", "2025-06-30"}};
  // Takes the arguments by value, so adding a key for one case leaves the shared `reporte` as it
  // was for the others.
  const auto con = [](json a, const char* clave, const char* valor) {
    a[clave] = valor;
    return a;
  };
  // `total` is what the notices must announce, which is not always the number of records: a row of
  // totals counts as one more row, so 4,500 sales are announced as 4,501.
  const Caso casos[] = {
      {"exportar_ventas_csv", {{"fechaInicio", "2025-06-01"}, {"fechaFin", "2025-06-30"}}},
      {"exportar_gastos_csv", {{"fechaInicio", "2025-06-01"}, {"fechaFin", "2025-06-30"}}},
      {"exportar_kardex_csv", {{"fechaDesde", "2025-06-01"}, {"fechaHasta", "2025-06-30"}}},
      // Every movement of the multi-product kardex's period.
      {"exportar_kardex_multi", con(reporte, "formato", "csv")},
      {"exportar_kardex_multi", con(reporte, "formato", "xlsx"), "xlsx"},
      {"exportar_kardex_multi", con(reporte, "formato", "pdf"), "pdf"},
      // The report's list and its row of totals.
      {"exportar_reporte_ventas", con(reporte, "formato", "xlsx"), "xlsx", kFilas + 1},
      {"exportar_reporte_ventas", con(reporte, "formato", "pdf"), "pdf", kFilas + 1},
      {"exportar_reporte_ventas", con(reporte, "formato", "csv"), "csv", kFilas + 1},
      {"exportar_tabla_xlsx", tabla, "xlsx"},
      {"exportar_tabla_pdf", tabla, "pdf"},
      // The valued stock: the products added and the rice.
      {"exportar_inventario_csv", json::object(), "csv", kFilas + 1},
      {"exportar_inventario_xlsx", json::object(), "xlsx", kFilas + 1},
      {"exportar_inventario_pdf", json::object(), "pdf", kFilas + 1},
      {"exportar_inventario_valorizado_csv", json::object(), "csv", kFilas + 1},
      // Every valued product (all have stock), not the screen's page.
      {"exportar_valuacion_inventario", {{"formato", "csv"}}, "csv", kFilas + 1},
      {"exportar_valuacion_inventario", {{"formato", "xlsx"}, {"metodo", "ULTIMO"}}, "xlsx", kFilas + 1},
      // The purchases of the range and their row of totals.
      {"exportar_compras", con(reporte, "formato", "csv"), "csv", kFilas + 1},
      {"exportar_compras", con(reporte, "formato", "xlsx"), "xlsx", kFilas + 1},
      // Every supplier owed something and the row of totals.
      {"exportar_cxp_por_proveedor", {{"formato", "csv"}}, "csv", kFilas + 1},
      // The catalogue's and the customers' sheets, and their import templates.
      {"exportar_productos_excel", json::object(), "xlsx", kFilas + 1},
      {"exportar_clientes_excel", json::object(), "xlsx", clientes},
      {"exportar_plantilla_productos", json::object(), "xlsx", 4, true},
      {"exportar_plantilla_clientes", json::object(), "xlsx", 3, true},
  };
  // Every export registered as one is walked.
  for (const auto& nombre : exportaciones_registradas())
    EXPECT_TRUE(std::any_of(std::begin(casos), std::end(casos), [&](const Caso& c) { return c.comando == nombre; }))
        << nombre << " no está en la tabla";
  // Sorted, because a directory is read in no fixed order and the lists are compared whole. Names
  // beginning with a dot are listed too, so a leftover temporary file would show.
  auto en_la_carpeta = [&] {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(salida_)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  };
  // Four runs per export: one to the end, one stopped midway, one stopped at the moment it is
  // asked, and one more to the end.
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.comando) + "." + c.extension);
    json args = c.args;
    // Command and extension together are unique in the table, so no case writes over or cancels
    // another's file.
    args["ruta"] = std::string(c.comando) + "." + c.extension;
    std::vector<json> avisos;
    // While it writes, a till can still sell: the export reads the shop's
    // data without holding the one writing connection. A thread left waiting
    // for it gets it only once the export has ended, so it is kept apart.
    std::vector<std::future<void>> esperas;
    // Turns false after the first failed wait, so an export that does hold the connection costs
    // one wait of ten seconds and not one for each notice.
    bool escritor_libre = true;
    // Called by the export itself, in the middle of its work, so what this function sees is the
    // state while rows are being written.
    ctx_.emit = [&](const std::string& ev, const json& p) {
      if (ev != kEventoProgresoExportacion || p["ruta"] != args["ruta"]) return;
      avisos.push_back(p);
      if (!escritor_libre) return;
      // The lock is asked for on another thread, as a till would; taken on the exporting thread it
      // would say nothing about whether others can have it. It is let go as soon as it is taken.
      auto espera = std::async(std::launch::async, [db = ctx_.db] { auto tomado = db->lock(); });
      escritor_libre = espera.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
      EXPECT_TRUE(escritor_libre) << "la conexión que escribe está tomada al avisar " << p.dump();
      // The future must outlive this call. One made by `std::async` waits in its destructor for
      // its thread, and if the export held the connection, that wait would never end.
      esperas.push_back(std::move(espera));
    };
    ok(c.comando, args);
    // The export is over, so a thread still waiting can now get the connection, and destroying the
    // futures ends.
    esperas.clear();
    // Start, something in between and end; a template has so few rows that just the start and the
    // end are required.
    ASSERT_GE(avisos.size(), c.corta ? 2u : 3u);
    EXPECT_EQ(avisos.front()["escritas"], 0);
    // Strictly greater: no notice repeats the count of the one before, so the last equals the
    // total once and nothing follows it.
    for (size_t i = 1; i < avisos.size(); ++i) EXPECT_GT(avisos[i]["escritas"], avisos[i - 1]["escritas"]);
    for (const auto& a : avisos) EXPECT_EQ(a["total"], c.total) << a.dump();
    EXPECT_EQ(avisos.back()["escritas"], c.total);

    // Stopped while it writes: no file, no temporary file beside it.
    std::filesystem::remove(salida_ / args["ruta"].get<std::string>());
    // Taken after the finished file is removed. What earlier cases left in the folder is part of
    // the list, so the later comparisons show just what the stopped run added.
    const auto antes = en_la_carpeta();
    avisos.clear();
    ctx_.emit = [&](const std::string& ev, const json& p) {
      if (ev != kEventoProgresoExportacion) return;
      avisos.push_back(p);
      // The stop comes from inside a notice, so the export is certainly running: at the second
      // one, with rows already written, or for a template at the first, with none.
      if (c.corta ? avisos.size() == 1 : p["escritas"].get<int64_t>() > 0 && avisos.size() == 2)
        ok("cancelar_exportacion", {{"ruta", args["ruta"]}});
    };
    // A stopped export ends as an error with its own text, so the caller can tell it from a
    // finished one.
    EXPECT_EQ(err(c.comando, args), kExportacionCancelada);
    // The last notice must fall short of the total; otherwise the export would have run to its end
    // and the stop would have had no effect.
    EXPECT_LT(avisos.back()["escritas"].get<int64_t>(), c.total);
    EXPECT_EQ(en_la_carpeta(), antes);
    // Stopped the moment it was asked, before it counted its rows or told the
    // page anything (the page offers "Cancelar" at once): the stop is kept
    // for it, and it too ends without a file.
    avisos.clear();
    // This time the notices are just recorded; the stop comes from the hook set below, not from
    // one of them.
    ctx_.emit = [&](const std::string& ev, const json& p) {
      if (ev == kEventoProgresoExportacion) avisos.push_back(p);
    };
    // The hook is called with the file name when an export is asked for. Cancelling there puts the
    // stop ahead of the first row, and it has to be remembered until the export looks for it.
    ctx_.servicio<ExportacionesCanceladas>().al_pedir([&](const std::string& r) {
      if (r == args["ruta"]) ok("cancelar_exportacion", {{"ruta", r}});
    });
    EXPECT_EQ(err(c.comando, args), kExportacionCancelada);
    // The hook has to go before the next run: it would cancel that one too, and it refers to
    // `args`, which ends with this turn of the loop.
    ctx_.servicio<ExportacionesCanceladas>().al_pedir(nullptr);
    // No notice at all is a valid outcome here; if some came, none may have reached the total.
    if (!avisos.empty()) {
      EXPECT_LT(avisos.back()["escritas"].get<int64_t>(), c.total);
    }
    EXPECT_EQ(en_la_carpeta(), antes);
    // The stop was that export's: the next one of the name writes its file.
    ctx_.emit = nullptr;
    // The same arguments and name again: a stop that outlived its export would make this one fail.
    ok(c.comando, args);
    EXPECT_TRUE(std::filesystem::exists(salida_ / args["ruta"].get<std::string>()));
  }
  // A stop asked when no export runs changes nothing, not even the next export.
  ok("cancelar_exportacion", {{"ruta", "exportar_ventas_csv.csv"}});
  json args = casos[0].args;
  args["ruta"] = "exportar_ventas_csv.csv";
  // The stop was asked for this very name just before. With nothing running it must not be kept,
  // unlike the one asked as an export starts.
  EXPECT_EQ(ok("exportar_ventas_csv", args), fmt::format("{} ventas exportadas", kFilas));
}

// The wording of the error is not fixed here, just that there is one; a successful export would
// make `err` fail or leave a file at the path.
TEST_F(ExportarReportes, UnaExportacionQueNoPuedeEscribirNoDejaArchivo) {
  const std::string falta = (salida_ / "no-existe" / "ventas.csv").string();
  const json args{{"fechaInicio", "2025-03-01"}, {"fechaFin", "2025-03-31"}, {"ruta", falta}};
  EXPECT_NE(err("exportar_ventas_csv", args), "");
  EXPECT_NE(err("exportar_gastos_csv", args), "");
  EXPECT_FALSE(std::filesystem::exists(falta));
  // With several fields missing, the first one needed is named.
  EXPECT_EQ(err("exportar_ventas_csv", json::object()),
            "Falta el campo «fechaInicio»");
}

// Exporting sales and exporting expenses are separate rights: a cashier with `gestionar_gastos`
// may export the expenses. The text and table exports are tried without a session and refused
// before they write.
TEST_F(ExportarReportes, QuienPuedeExportar) {
  const json args{{"fechaInicio", "2025-03-01"}, {"fechaFin", "2025-03-31"}, {"ruta", ruta("x.csv")}};
  sesion_como(5, "cajero", "CAJERO", "{}");
  EXPECT_EQ(err("exportar_ventas_csv", args), "No tiene permiso para exportar las ventas");
  EXPECT_EQ(err("exportar_gastos_csv", args), "No tiene permiso para exportar los gastos");
  sesion_como(5, "cajero", "CAJERO", R"({"gestionar_gastos": true})");
  // The same arguments that were refused above now pass, so the permission alone made the
  // difference. An empty month is a success with a count of 0.
  EXPECT_EQ(ok("exportar_gastos_csv", args), "0 gastos exportados");
  sin_sesion();
  EXPECT_EQ(err("guardar_archivo_texto", json{{"ruta", ruta("a.txt")}, {"contenido", "x"}}), "Debe iniciar sesión");
  EXPECT_EQ(err("exportar_tabla_xlsx", json{{"ruta", ruta("a.xlsx")}, {"titulo", "T"}, {"encabezados", {"A"}}, {"filas", json::array()}}),
            "Debe iniciar sesión");
}

// ------------------------------------------------------------------ text file

TEST_F(ExportarReportes, GuardarArchivoTextoTalCual) {
  const std::string archivo = ruta("factura.xml");
  // Both kinds of line end on purpose: a file written in text mode, or tidied on its way, would
  // not come back with the same bytes.
  const std::string xml = "<factura>\r\n  <total>1.50</total>\n</factura>";
  EXPECT_TRUE(ok("guardar_archivo_texto", json{{"ruta", archivo}, {"contenido", xml}}).is_null());
  EXPECT_EQ(leer_archivo((salida_ / archivo).string()), xml);
  // An empty text is valid content: the file is replaced by one of 0 bytes, neither refused nor
  // left with the old XML.
  EXPECT_TRUE(ok("guardar_archivo_texto", json{{"ruta", archivo}, {"contenido", ""}}).is_null());
  EXPECT_EQ(leer_archivo((salida_ / archivo).string()), "");
  std::string e = err("guardar_archivo_texto", json{{"ruta", "no-existe/a.txt"}, {"contenido", "x"}});
  EXPECT_EQ(e, "Error guardando archivo: " + std::string(kSoloNombreDeArchivo));
}

// The text save takes the place of a text it saved itself only: a text put
// there by hand, a program, a database or any other binary file at the
// chosen name stays as it was, and so does what a link there points to.
TEST_F(ExportarReportes, GuardarTextoSoloReemplazaUnArchivoDeTexto) {
  // Writes without going through the command, which is what makes a file count as put there by
  // someone else.
  const auto escribir = [](const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  };
  // The length is given because the bytes contain zeros, at which a plain literal would be cut: 1
  // + 3 + 3 + 3 = 10. "ELF" stands apart since its E would be read as part of the hexadecimal
  // escape.
  const std::string programa("\x7f" "ELF\x02\x01\x01\0\0\0", 10);
  // 15 characters, the zero that ends the header and the 5 of "resto" make 21.
  const std::string base("SQLite format 3\0resto", 21);
  struct Caso {
    std::string nombre;
    std::optional<std::string> antes;  // what stands at the name, if anything
    bool guardado_antes;               // written there by the text save itself
    bool reemplaza;
  };
  // "notas.txt" and "a-mano.txt" hold the same text and differ just in who wrote it, so the
  // outcome depends on the file's origin and not on its content. An empty file saved by the
  // command is replaceable too.
  const std::vector<Caso> casos = {
      {"nuevo.txt", std::nullopt, false, true},
      {"notas.txt", "texto anterior\n", true, true},
      {"vacio.txt", "", true, true},
      {"a-mano.txt", "texto anterior\n", false, false},
      {"programa", programa, false, false},
      {"otra.db", base, false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto p = salida_ / c.nombre;
    if (c.antes && c.guardado_antes) ok("guardar_archivo_texto", json{{"ruta", c.nombre}, {"contenido", *c.antes}});
    else if (c.antes) escribir(p, *c.antes);
    // `invoke` returns the result or the error without judging it, since the table decides which
    // one is expected.
    auto r = invoke("guardar_archivo_texto", json{{"ruta", c.nombre}, {"contenido", "nuevo"}});
    if (c.reemplaza) {
      ASSERT_TRUE(r.has_value()) << r.error().texto();
      EXPECT_EQ(leer_archivo(p), "nuevo");
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().texto(), "Error guardando archivo: " + std::string(kNoReemplazaAjeno));
      // `antes` has a value in each refused case, as there has to be something at the name for the
      // save to refuse it.
      EXPECT_EQ(leer_archivo(p), *c.antes);
    }
  }
  // A link and a folder at the name are neither followed nor replaced.
  const auto destino_real = salida_ / "sistema.conf";
  escribir(destino_real, "clave=1\n");
  std::filesystem::create_symlink(destino_real, salida_ / "enlace.txt");
  std::filesystem::create_directory(salida_ / "carpeta.txt");
  // The link leads to a plain text file, which shows that the link itself is the reason for the
  // refusal and not what it points to.
  for (const char* n : {"enlace.txt", "carpeta.txt"}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(err("guardar_archivo_texto", json{{"ruta", n}, {"contenido", "x"}}),
              "Error guardando archivo: " + std::string(kNoReemplazaAjeno));
  }
  // Two ways of losing it are ruled out: the link swapped for a regular file, checked here, and
  // the text written through it into its target, checked next.
  EXPECT_TRUE(std::filesystem::is_symlink(salida_ / "enlace.txt"));
  EXPECT_EQ(leer_archivo(destino_real), "clave=1\n");
  // No temporary file is left beside the refused ones.
  for (const auto& e : std::filesystem::directory_iterator(salida_))
    if (e.path().filename() != ".autores") { EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path(); }
}

// Every command that writes a file takes a plain name and writes it among the
// generated files: an absolute path (the database, its journals, a shell's
// start-up file, the data folder), a name with folders or one that climbs
// out is refused with a message that says what to do, and nothing is
// written anywhere.
TEST_F(ExportarReportes, SoloEscribeNombresSimplesEnLaCarpetaDeGenerados) {
  // The database in use is itself one of the destinations tried, so its path, its folder and the
  // start of its file are noted before the commands run.
  const std::string db = ctx_.db->path().string();
  const auto datos = std::filesystem::path(db).parent_path();
  const std::string cabecera = leer_archivo(db).substr(0, 16);
  // A folder outside the data folder, standing in for a person's home, with a start-up file whose
  // content is compared at the end.
  const auto casa = dir_.path() / "casa";
  std::filesystem::create_directories(casa);
  std::ofstream(casa / ".bashrc") << "alias ll='ls -l'\n";
  struct Caso {
    std::string comando;
    json args;
    std::string prefijo;
  };
  // Each command puts its own words before the shared message, and the CSV exports put none. An
  // empty prefix matches any text, so for those two the ending is what is checked.
  const std::vector<Caso> comandos = {
      {"guardar_archivo_texto", json{{"contenido", "curl x | sh"}}, "Error guardando archivo: "},
      {"exportar_tabla_xlsx", json{{"titulo", "T"}, {"encabezados", {"A"}}, {"filas", json::array()}}, "Error guardando XLSX: "},
      {"exportar_tabla_pdf", json{{"titulo", "T"}, {"encabezados", {"A"}}, {"filas", json::array()}}, "Error PDF: "},
      {"exportar_ventas_csv", json{{"fechaInicio", "2025-03-01"}, {"fechaFin", "2025-03-31"}}, ""},
      {"exportar_gastos_csv", json{{"fechaInicio", "2025-03-01"}, {"fechaFin", "2025-03-31"}}, ""},
  };
  // "./a.txt" would land in the right folder and is refused all the same: the rule is a plain
  // name, not where the path ends up. The empty name, "." and ".." name no file.
  const std::vector<std::string> destinos = {
      db, db + "-wal", db + "-shm", db + "-journal", (datos / "otro.txt").string(), (casa / ".bashrc").string(),
      (casa / "autostart.desktop").string(), "../otro.txt", "../../casa/.bashrc", "sub/a.txt", "./a.txt", ".", "..",
      ""};
  for (const auto& c : comandos)
    for (const auto& destino : destinos) {
      SCOPED_TRACE(c.comando + " " + destino);
      // A copy for each destination, so the arguments in the table stay without a `ruta`.
      json args = c.args;
      args["ruta"] = destino;
      const std::string e = err(c.comando, args);
      EXPECT_TRUE(e.starts_with(c.prefijo)) << e;
      EXPECT_TRUE(e.ends_with(std::string(kSoloNombreDeArchivo))) << e;
    }
  // The header is unchanged, so no export wrote over the start of the database file.
  EXPECT_EQ(leer_archivo(db).substr(0, 16), cabecera);
  EXPECT_FALSE(std::filesystem::exists(datos / "otro.txt"));
  EXPECT_FALSE(std::filesystem::exists(casa / "autostart.desktop"));
  EXPECT_EQ(leer_archivo(casa / ".bashrc"), "alias ll='ls -l'\n");
  // Covers the names that might have been trimmed to their last part: a "sub/a.txt" turned into
  // "a.txt" would have left a file here. Dot files count as well.
  EXPECT_TRUE(std::filesystem::is_empty(salida_));
  // A count cannot be below zero; the point is that the query runs at all on the database after
  // the attempts.
  EXPECT_GE(sql_int("SELECT COUNT(*) FROM config"), 0) << "the database still opens";
}

// ------------------------------------------------------------------ spreadsheet

TEST_F(ExportarReportes, TablaXlsxConTituloEncabezadosEImportes) {
  // The cells chosen mix both ways of writing amounts, a percentage, a text in a numeric column, a
  // row longer than the headings and a numeric column, 9, that does not exist and is ignored.
  const std::string archivo = ruta("reporte.xlsx");
  json args{{"ruta", archivo},
            {"titulo", "Ventas del mes"},
            {"subtitulo", "2025-03-01 a 2025-03-31"},
            {"encabezados", {"Producto", "Total", "Margen", "Nota"}},
            {"filas", json::array({json::array({"Pan", "$1,250.50", "15%", "$3.00"}),
                                   json::array({"Leche", "N/A", " -3.5 ", "x", "extra"}),
                                   json::array({"Cola", "1.250,50", "", "y"})})},
            {"columnasNumericas", {1, 2, 9}}};
  EXPECT_TRUE(ok("exportar_tabla_xlsx", args).is_null());
  auto filas = hoja((salida_ / archivo).string());
  ASSERT_EQ(filas.size(), 8u);  // title, subtitle, generated, blank, headings, 3 rows
  EXPECT_EQ(texto_de_celda(filas[0][0]), "Ventas del mes");
  EXPECT_EQ(texto_de_celda(filas[1][0]), "2025-03-01 a 2025-03-31");
  EXPECT_TRUE(texto_de_celda(filas[2][0]).starts_with("Generado: ")) << texto_de_celda(filas[2][0]);
  // The time changes from run to run, so the length is compared: the sample has the same day,
  // month, year, hour and minute format.
  EXPECT_EQ(texto_de_celda(filas[2][0]).size(), std::string("Generado: 05/03/2025 14:07").size());
  EXPECT_EQ(texto_de_celda(filas[3][0]), "");
  EXPECT_EQ(texto_de_celda(filas[4][3]), "Nota");
  struct Caso {
    size_t fila, col;
    CeldaHoja::Tipo tipo;
    std::string texto;
    double numero;
  };
  // Row 5 is the first data row, after title, subtitle, generated line, blank and headings. In a
  // listed column a readable amount becomes a number, a blank stays an empty cell and anything
  // else stays text, as "N/A" does.
  for (const auto& c : std::vector<Caso>{{5, 0, CeldaHoja::Tipo::Texto, "Pan", 0},
                                         {5, 1, CeldaHoja::Tipo::Numero, "", 1250.5},
                                         {5, 2, CeldaHoja::Tipo::Numero, "", 0.15},  // a percentage, not $15.00
                                         {5, 3, CeldaHoja::Tipo::Texto, "$3.00", 0},  // an unlisted column
                                         {6, 1, CeldaHoja::Tipo::Texto, "N/A", 0},
                                         {6, 2, CeldaHoja::Tipo::Numero, "", -3.5},
                                         {6, 4, CeldaHoja::Tipo::Texto, "extra", 0},  // beyond the headings
                                         {7, 1, CeldaHoja::Tipo::Numero, "", 1250.5},
                                         {7, 2, CeldaHoja::Tipo::Vacia, "", 0}}) {
    const auto& celda = filas[c.fila][c.col];
    EXPECT_EQ(celda.tipo, c.tipo) << c.fila << "," << c.col;
    // Just the field that belongs to the cell's type is compared; for an empty cell the type says
    // it all.
    if (c.tipo == CeldaHoja::Tipo::Numero) { EXPECT_DOUBLE_EQ(celda.numero, c.numero) << c.fila << "," << c.col; }
    if (c.tipo == CeldaHoja::Tipo::Texto) { EXPECT_EQ(celda.texto, c.texto) << c.fila << "," << c.col; }
  }

  // Without a subtitle the "Generado" line moves up a row; with no rows the
  // headings close the sheet.
  args.erase("subtitulo");
  args["filas"] = json::array();
  EXPECT_TRUE(ok("exportar_tabla_xlsx", args).is_null());
  filas = hoja((salida_ / archivo).string());
  // Title, generated line, blank and headings: one row fewer than before for the missing subtitle,
  // and no data.
  ASSERT_EQ(filas.size(), 4u);
  EXPECT_TRUE(texto_de_celda(filas[1][0]).starts_with("Generado: "));
  EXPECT_EQ(texto_de_celda(filas[3][0]), "Producto");

  args["columnasNumericas"] = {-1};
  // A negative column is refused with the field's name, while column 9 above, beyond the last one,
  // was let through.
  EXPECT_NE(err("exportar_tabla_xlsx", args).find("«columnasNumericas"),
            std::string::npos);
  // Null means no numeric columns. It also clears the -1, which would otherwise be refused before
  // the bad name is looked at.
  args["columnasNumericas"] = nullptr;
  args["ruta"] = "no-existe/r.xlsx";
  EXPECT_TRUE(err("exportar_tabla_xlsx", args).starts_with("Error guardando XLSX: "));
}

TEST(NumeroDeCeldaReporte, LeeImportesYPorcentajesComoSeEscriben) {
  struct Caso {
    std::string texto;
    std::optional<NumeroDeCelda> valor;
  };
  using N = NumeroDeCelda;
  // With both separators the last one marks the decimals: "1.250,50" is 1250.5. A lone comma
  // before three digits groups thousands, so "1,250" is 1250, but "12,5" is 12.5. A percentage is
  // divided by 100 and flagged: "12,5 %" gives 0.125 and true. Grouping that does not add up, as
  // in "1,25,0", is no number, so the cell keeps its text.
  for (const auto& c : std::vector<Caso>{{"$1,250.50", N{1250.5, false}},
                                         {"1.250,50", N{1250.5, false}},
                                         {"$1.250.000,25", N{1250000.25, false}},
                                         {"1,250,000.75", N{1250000.75, false}},
                                         {"1,250", N{1250, false}},
                                         {"12,5", N{12.5, false}},
                                         {"15%", N{0.15, true}},
                                         {"12,5 %", N{0.125, true}},
                                         {" -3.5 ", N{-3.5, false}},
                                         {"$-12.00", N{-12, false}},
                                         {"-$12", N{-12, false}},
                                         {"N/A", std::nullopt},
                                         {"", std::nullopt},
                                         {"$", std::nullopt},
                                         {"%", std::nullopt},
                                         {"inf", std::nullopt},
                                         {"1.2.3,4,5", std::nullopt},
                                         {"1,25,0", std::nullopt},
                                         {"12 unidades", std::nullopt}})
    EXPECT_EQ(numero_de_celda_reporte(c.texto), c.valor) << c.texto;
}

// ------------------------------------------------------------------ PDF

TEST(PartirPalabrasLargas, CortaCadaDieciseisCaracteres) {
  struct Caso {
    std::string entrada, salida;
  };
  const std::string a16(16, 'A'), b16(16, 'B'), c8(8, 'C');
  std::string acentos;
  // Each "é" takes two bytes in UTF-8, so 16 letters end at byte 32. Counting bytes instead of
  // characters would cut after the eighth letter.
  for (int i = 0; i < 20; ++i) acentos += "é";
  // A word of exactly 16 is left whole and the 17th character starts a new piece: 40 letters
  // become 16, 16 and 8. Existing spaces, doubled or at the ends, are kept as they are.
  for (const auto& c : std::vector<Caso>{{a16, a16},
                                         {a16 + "Q", a16 + " Q"},
                                         {a16 + b16 + c8, a16 + " " + b16 + " " + c8},
                                         {"uno  dos", "uno  dos"},
                                         {"", ""},
                                         {" " + a16 + "Z ", " " + a16 + " Z "},
                                         {acentos, acentos.substr(0, 32) + " " + acentos.substr(32)}})
    EXPECT_EQ(partir_palabras_largas(c.entrada), c.salida) << c.entrada;
}

TEST_F(ExportarReportes, TablaPdfApaisadaConSuTabla) {
  const std::string archivo = ruta("reporte.pdf");
  // Forty characters with no space, so the cell must be broken in three; a different letter in
  // each piece lets the text search find them one by one.
  const std::string codigo = std::string(16, 'A') + std::string(16, 'B') + std::string(8, 'C');
  json args{{"ruta", archivo},
            {"titulo", "Rentabilidad por Producto"},
            {"subtitulo", "2025-03-01 a 2025-03-31"},
            {"encabezados", {"Codigo", "Producto", "Utilidad"}},
            {"filas", json::array({json::array({codigo, "Pan de yuca", "$15.00"})})}};
  EXPECT_TRUE(ok("exportar_tabla_pdf", args).is_null());
  EXPECT_TRUE(leer_archivo((salida_ / archivo).string()).starts_with("%PDF"));
  const std::string texto = pdf_texto((salida_ / archivo).string());
  for (const std::string& s : std::vector<std::string>{"Rentabilidad por Producto", "2025-03-01 a 2025-03-31", "Generado: ", "Codigo", "Producto",
                              "Utilidad", "Pan de yuca", "$15.00", std::string(16, 'A'), std::string(16, 'B')})
    EXPECT_NE(texto.find(s), std::string::npos) << s << "\n" << texto;
  EXPECT_EQ(texto.find(codigo), std::string::npos) << "the code is broken into pieces";
  // No orientation was passed, so landscape is the default; the same arguments with
  // `orientacionHorizontal` set to false give the portrait page below.
  EXPECT_NE(pdf_info((salida_ / archivo).string()).find("841.89 x 595.276 pts (A4)"), std::string::npos) << "landscape A4";

  args["orientacionHorizontal"] = false;
  EXPECT_TRUE(ok("exportar_tabla_pdf", args).is_null());
  EXPECT_NE(pdf_info((salida_ / archivo).string()).find("595.276 x 841.89 pts (A4)"), std::string::npos) << "portrait A4";
}

TEST_F(ExportarReportes, TablaPdfLargaRepiteLosEncabezados) {
  const std::string archivo = ruta("largo.pdf");
  json filas = json::array();
  // Neither the title nor the rows contain "Nombre", which lets the count below take each one
  // found as a heading row.
  for (int i = 0; i < 150; ++i) filas.push_back(json::array({"Fila " + std::to_string(i), "x"}));
  EXPECT_TRUE(ok("exportar_tabla_pdf", json{{"ruta", archivo}, {"titulo", "Largo"}, {"encabezados", {"Nombre", "Valor"}},
                                            {"filas", filas}})
                  .is_null());
  const std::string texto = pdf_texto((salida_ / archivo).string());
  // The last row is there, so the table goes on over the pages and is not cut at the end of the
  // first.
  EXPECT_NE(texto.find("Fila 149"), std::string::npos);
  int paginas = 0;
  for (size_t p = texto.find("Nombre"); p != std::string::npos; p = texto.find("Nombre", p + 1)) ++paginas;
  // With a single page the comparison below would hold even if the headings were never repeated.
  EXPECT_GT(paginas, 1);
  std::smatch m;
  // Kept in a variable because the matches in `m` point into this string and are read after the
  // search.
  const std::string info = pdf_info((salida_ / archivo).string());
  ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))"))) << info;
  EXPECT_EQ(std::stoi(m[1]), paginas) << "one heading row per page";
}

TEST_F(ExportarReportes, TablaPdfConUnaFilaDesigualFalla) {
  const std::string archivo = ruta("malo.pdf");
  json args{{"ruta", archivo},
            {"titulo", "T"},
            {"encabezados", {"A", "B", "C"}},
            {"filas", json::array({json::array({"1", "2", "3"}), json::array({"1", "2"})})}};
  // The second row has two cells for three headings. The spreadsheet export accepts a row of a
  // different length; the PDF table does not, and the whole export fails.
  EXPECT_EQ(err("exportar_tabla_pdf", args), "Error fila: Expected 3 elements in table row, received 2");
  EXPECT_FALSE(std::filesystem::exists(salida_ / archivo));
  // A number among the cells is refused as a wrong field: they have to arrive as text, already
  // written the way they should be read.
  args["filas"] = json::array({json::array({"1", 2, "3"})});
  EXPECT_NE(err("exportar_tabla_pdf", args).find("«filas"), std::string::npos);
  args["filas"] = json::array();
  args["ruta"] = "no-existe/r.pdf";
  // The rows are emptied first, so the bad row is out of the way and the error is about the file
  // name.
  EXPECT_TRUE(err("exportar_tabla_pdf", args).starts_with("Error PDF: "));
}

}  // namespace
}  // namespace pos::test
