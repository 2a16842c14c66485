// The numbers the spreadsheet imports read: texts that only look like numbers
// ("inf", "nan") and dates read as 0, and figures no shop has refuse their row.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "support/fixture.hpp"

namespace pos::test {
namespace {

// Turns rows held in memory into a real workbook, passes its bytes to an import command and reads
// the stored rows back by SQL. Both tests share one table that pairs a cell with the number it
// must read as, and they put that cell in two number columns of the same row. The row's index
// becomes part of its code or identification, which is how the check finds it again. Two rows with
// out-of-range figures follow the table, so one import shows both the accepted rows and the
// refused ones.
struct Fecha {
  int anio, mes, dia;
};
// One cell of a workbook to import: text, number or a date cell.
using Celda = std::variant<std::monostate, std::string, double, Fecha>;
using Filas = std::vector<std::vector<Celda>>;

// The tail of the refusal text, starting with a blank because the column name goes straight before
// it. Messages are compared whole, so a change of wording in the import fails here.
const std::string kFueraDeRango = " no es un número válido o supera el máximo permitido (un billón)";

class ImportacionNumeros : public PosTest {
 protected:
  ImportacionNumeros() { sesion_admin(); }

  // The rows written into the first sheet of a new workbook, as the bytes the import receives.
  json libro(const Filas& filas) {
    std::string ruta = (dir_.path() / "entrada.xlsx").string();
    lxw_workbook* wb = workbook_new(ruta.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Hoja1");
    lxw_format* fecha = workbook_add_format(wb);
    // A workbook keeps a date as a plain serial number, and only the cell's format marks it as a
    // date. Without this format the "fecha" reading would test an ordinary number.
    format_set_num_format(fecha, "dd/mm/yyyy");
    for (size_t r = 0; r < filas.size(); ++r)
      for (size_t c = 0; c < filas[r].size(); ++c) {
        // A cell holding monostate matches none of the three branches below, so nothing is written
        // and the sheet has a gap there.
        const Celda& v = filas[r][c];
        auto row = static_cast<lxw_row_t>(r);
        auto col = static_cast<lxw_col_t>(c);
        if (auto* s = std::get_if<std::string>(&v)) worksheet_write_string(ws, row, col, s->c_str(), nullptr);
        if (auto* d = std::get_if<double>(&v)) worksheet_write_number(ws, row, col, *d, nullptr);
        if (auto* f = std::get_if<Fecha>(&v)) {
          lxw_datetime dt = {f->anio, f->mes, f->dia, 0, 0, 0};
          worksheet_write_datetime(ws, row, col, &dt, fecha);
        }
      }
    // Closing is what writes the file to disk and frees the workbook, so it must come before the
    // read. It is an EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    std::ifstream in(ruta, std::ios::binary);
    json a = json::array();
    // The bytes travel as an array of numbers. The cast keeps them in 0 to 255: where char is
    // signed, a byte 0xFF would otherwise go out as -1.
    for (auto it = std::istreambuf_iterator<char>(in); it != std::istreambuf_iterator<char>(); ++it)
      a.push_back(static_cast<unsigned char>(*it));
    return a;
  }
};

// What each cell of a number column reads as, when it is not refused.
struct Lectura {
  const char* nombre;
  Celda celda;
  double valor;
};
const Lectura kLecturas[] = {
    {"texto inf", std::string("inf"), 0},
    {"texto Infinity", std::string("Infinity"), 0},
    {"texto -inf", std::string("-inf"), 0},
    {"texto nan", std::string("nan"), 0},
    {"texto NaN con blancos", std::string(" NaN "), 0},
    {"texto 1e400", std::string("1e400"), 0},
    {"fecha", Fecha{2024, 3, 1}, 0},
    {"texto numerico", std::string(" 12.5 "), 12.5},
    {"numero", 7.0, 7},
};

TEST_F(ImportacionNumeros, ProductosLeenCeroYSePuedenBorrar) {
  Filas filas = {{std::string("nombre"), std::string("codigo"), std::string("stock_actual"),
                  std::string("precio_venta")}};
  for (size_t i = 0; i < std::size(kLecturas); ++i)
    filas.push_back(
        {std::string(kLecturas[i].nombre), "L" + std::to_string(i), kLecturas[i].celda, kLecturas[i].celda});
  // A figure no shop has refuses its row and only it.
  filas.push_back({std::string("Enorme"), std::string("X1"), 1.0, 1e300});
  // The limit is on the magnitude, so a negative stock beyond it is refused too.
  filas.push_back({std::string("Negativo enorme"), std::string("X2"), -1e13, 1.0});
  auto r = ok("importar_productos_excel", {{"archivoBytes", libro(filas)}});
  EXPECT_EQ(r["creados"], std::size(kLecturas));
  EXPECT_EQ(r["errores"], 2);
  // Row 1 is the heading and the nine readings fill rows 2 to 10, so the first refused row is 9 +
  // 2 = 11 and the second is 12.
  const size_t n = std::size(kLecturas) + 2;
  EXPECT_EQ(r["mensajes"], json::array({"Fila " + std::to_string(n) + ": precio_venta" + kFueraDeRango,
                                        "Fila " + std::to_string(n + 1) + ": stock_actual" + kFueraDeRango}));
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM productos WHERE codigo IN ('X1', 'X2')"), 0);

  for (size_t i = 0; i < std::size(kLecturas); ++i) {
    const auto& l = kLecturas[i];
    std::string codigo = "'L" + std::to_string(i) + "'";
    EXPECT_EQ(sql_num("SELECT stock_actual FROM productos WHERE codigo = " + codigo), l.valor) << l.nombre;
    EXPECT_EQ(sql_num("SELECT precio_venta FROM productos WHERE codigo = " + codigo), l.valor) << l.nombre;
    // The readings 12.5 and 7 leave stock and skip the deletion. It comes after both SELECTs
    // because they need the row.
    if (l.valor == 0) {
      // No stock that can never be taken away: the product can be deleted.
      int64_t id = sql_int("SELECT id FROM productos WHERE codigo = " + codigo);
      EXPECT_TRUE(ok("eliminar_producto", {{"id", id}}).is_null()) << l.nombre;
    }
  }
}

TEST_F(ImportacionNumeros, ClientesLeenCeroYRechazanLaFilaEnorme) {
  Filas filas = {{std::string("nombre"), std::string("identificacion"), std::string("limite_credito"),
                  std::string("descuento_pct")}};
  for (size_t i = 0; i < std::size(kLecturas); ++i)
    filas.push_back({std::string(kLecturas[i].nombre), "ID" + std::to_string(i), kLecturas[i].celda,
                     kLecturas[i].celda});
  filas.push_back({std::string("Enorme"), std::string("IDX"), 1e300, 1.0});
  // The text "2e12" is a finite number above the limit, so it refuses the row, while "1e400" in
  // the table overflows a double and reads as 0.
  filas.push_back({std::string("Descuento enorme"), std::string("IDY"), 1.0, std::string("2e12")});
  auto r = ok("importar_clientes_excel", {{"archivoBytes", libro(filas)}});
  EXPECT_EQ(r["creados"], std::size(kLecturas));
  EXPECT_EQ(r["errores"], 2);
  const size_t n = std::size(kLecturas) + 2;
  EXPECT_EQ(r["mensajes"], json::array({"Fila " + std::to_string(n) + ": limite_credito" + kFueraDeRango,
                                        "Fila " + std::to_string(n + 1) + ": descuento_pct" + kFueraDeRango}));
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM clientes WHERE identificacion IN ('IDX', 'IDY')"), 0);
  for (size_t i = 0; i < std::size(kLecturas); ++i) {
    const auto& l = kLecturas[i];
    std::string ident = "'ID" + std::to_string(i) + "'";
    EXPECT_EQ(sql_num("SELECT limite_credito FROM clientes WHERE identificacion = " + ident), l.valor) << l.nombre;
    EXPECT_EQ(sql_num("SELECT descuento_pct FROM clientes WHERE identificacion = " + ident), l.valor) << l.nombre;
  }
}

}  // namespace
}  // namespace pos::test
