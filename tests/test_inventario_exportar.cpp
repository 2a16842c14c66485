// Inventory files written where the person chose: the product CSV parsed
// back, the valued inventory read back from the spreadsheet (openpyxl) and
// the PDF (pdftotext), and the folder rules of every export.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/archivos.hpp"
#include "inventario/inventario_exportar.hpp"
#include "platform/archivo_exportado.hpp"
#include "platform/data_dir.hpp"
#include "support/fixture.hpp"
#include "support/planes_consulta.hpp"
#include "support/proceso.hpp"

namespace pos::test {
namespace {

// Splits a CSV text (";" separator, LF line ends, double-quoted fields with
// doubled quotes) into rows of fields.
std::vector<std::vector<std::string>> parsear_csv(std::string_view s) {
  // The parser is a small state machine with one flag, comillas, telling whether i stands inside a
  // quoted field. A field is closed by ";" and a row by a line feed, so a blank line would come
  // out as a row with one empty field. Separators, line feeds and carriage returns inside quotes
  // are plain data.
  std::vector<std::vector<std::string>> filas;
  std::vector<std::string> fila;
  std::string campo;
  bool comillas = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (comillas) {
      // The look-ahead must come before the closing case, or a doubled quote would end the field.
      // In "Aceite ""El Sol""" the last three quotes read as one literal quote, with i moved past
      // its pair, and then the closing one.
      if (c == '"' && i + 1 < s.size() && s[i + 1] == '"') {
        campo += '"';
        ++i;
      } else if (c == '"') {
        comillas = false;
      } else {
        campo += c;
      }
    } else if (c == '"' && campo.empty()) {
      // A quote opens a quoted field only while the field has no text yet; further in it is kept
      // as an ordinary character.
      comillas = true;
    } else if (c == ';') {
      fila.push_back(std::move(campo));
      // A moved-from string holds an unspecified value, so it is cleared before it collects the
      // next field. The same goes for fila below.
      campo.clear();
    } else if (c == '\n') {
      fila.push_back(std::move(campo));
      campo.clear();
      filas.push_back(std::move(fila));
      fila.clear();
    } else {
      campo += c;
    }
  }
  // Rows are stored at a line feed, so a last line without one would be missing from filas. The
  // check reports the text left over. It is an EXPECT because gtest's ASSERT macros cannot be used
  // in a function that returns a value.
  EXPECT_TRUE(campo.empty() && fila.empty()) << "la última línea no termina en LF";
  return filas;
}

// Dumps the cells of the first sheet as JSON: "A1" -> {valor, formato, negrita, color, relleno, borde}.
const char* kLeerXlsx = R"PY(
import sys, json
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1])
ws = wb.worksheets[0]
celdas = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        celdas[c.coordinate] = {
            "valor": c.value,
            "formato": c.number_format,
            "negrita": bool(c.font.b),
            "puntos": c.font.sz,
            "color": c.font.color.rgb if c.font.color is not None and isinstance(c.font.color.rgb, str) else None,
            "relleno": c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None,
            "borde": c.border.left.style,
        }
anchos = {k: v.width for k, v in ws.column_dimensions.items() if v.width}
json.dump({"hoja": ws.title, "hojas": wb.sheetnames, "celdas": celdas, "combinadas": [str(r) for r in ws.merged_cells.ranges],
           "alto_1": ws.row_dimensions[1].height, "anchos": anchos, "max_fila": ws.max_row}, open(sys.argv[2], "w"))
)PY";

// Shared ground for the export tests. Rows are put straight into the database with sql(), the
// exports run as commands through ok(), err() or invoke(), and csv(), xlsx() and pdf_texto() read
// the resulting file back. Tests run as the administrator until they call sesion_como().
class ExportarInventario : public PosTest {
 protected:
  ExportarInventario() {
    sesion_admin();
    salida_ = carpeta_generados(dir_.path());
  }

  // The name is pasted into the SQL text, so it must not hold a single quote. The id is read back
  // as the highest one, which relies on the new row being the last inserted.
  int64_t categoria(const std::string& nombre) {
    sql("INSERT INTO categorias (nombre) VALUES ('" + nombre + "')");
    return sql_int("SELECT MAX(id) FROM categorias");
  }
  // A product by its columns; `extra` holds more "column = value" settings.
  int64_t producto(const std::string& codigo, const std::string& nombre, double stock, double minimo, double costo,
                   double venta, std::optional<int64_t> cat = std::nullopt, const std::string& extra = "") {
    // An empty codigo is stored as NULL, not as an empty text, and a missing category likewise.
    // std::to_string gives six decimals, so 2.076 goes in as 2.076000 and any rounding seen in a
    // file was done by the export. Texts must hold no single quote, though double quotes and line
    // breaks are fine.
    sql("INSERT INTO productos (codigo, nombre, stock_actual, stock_minimo, precio_costo, precio_venta, categoria_id) "
        "VALUES (" +
        (codigo.empty() ? std::string("NULL") : "'" + codigo + "'") + ", '" + nombre + "', " + std::to_string(stock) +
        ", " + std::to_string(minimo) + ", " + std::to_string(costo) + ", " + std::to_string(venta) + ", " +
        (cat ? std::to_string(*cat) : "NULL") + ")");
    int64_t id = sql_int("SELECT MAX(id) FROM productos");
    // The extra settings go in as an UPDATE after the insert, so a test can set any column without
    // widening the parameter list. Columns not named in the insert or here keep their defaults.
    if (!extra.empty()) sql("UPDATE productos SET " + extra + " WHERE id = " + std::to_string(id));
    return id;
  }
  std::vector<std::vector<std::string>> csv(const std::filesystem::path& p) {
    std::string s = leer_archivo(p);
    // The file must open with the UTF-8 byte order mark, three bytes that are cut off before
    // parsing so that they do not stick to the first heading. std::min keeps substr from throwing
    // when the file is shorter than that.
    EXPECT_TRUE(s.starts_with("\xEF\xBB\xBF")) << "sin BOM";
    return parsear_csv(std::string_view(s).substr(std::min<size_t>(3, s.size())));
  }
  json xlsx(const std::filesystem::path& p) {
    // The script and its JSON go in dir_ and not in salida_, so they do not show up when
    // contenido() lists the exports. Both are written anew on each call.
    auto script = dir_.path() / "leer.py";
    auto out = dir_.path() / "libro.json";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(script) << kLeerXlsx;
    auto r = ejecutar({"/usr/bin/python3", script.string(), p.string(), out.string()});
    EXPECT_EQ(r.codigo, 0) << r.salida;
    std::ifstream f(out);
    // Cells without a value were skipped by the script, so an empty cell is a key that is absent
    // from "celdas". Tests look for those with contains().
    return json::parse(f);
  }
  std::string pdf_texto(const std::filesystem::path& p) {
    // With "-" as its output file pdftotext writes to standard output, and -layout keeps table
    // rows on one line. It ends each page with a form feed, which the long PDF test counts as
    // pages.
    auto r = ejecutar({"pdftotext", "-layout", p.string(), "-"});
    EXPECT_EQ(r.codigo, 0) << r.salida;
    return r.salida;
  }
  // Every file of the folder, by name: an export leaves nothing else behind.
  std::vector<std::string> contenido(const std::filesystem::path& d) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(d))
      if (e.path().filename() != ".autores") out.push_back(e.path().filename().string());  // who wrote each file
    // directory_iterator gives entries in no set order, so the names are sorted to compare with a
    // fixed list.
    std::sort(out.begin(), out.end());
    return out;
  }

  // Folder where the exported files are expected. Commands are given a bare file name as "ruta",
  // and the tests join that name to this folder to find the result.
  std::filesystem::path salida_;
};

// ------------------------------------------------------------------- CSV

TEST_F(ExportarInventario, CsvEscribeCadaProductoActivoConSusCeldas) {
  int64_t granos = categoria("Granos");
  // The values are picked for their formatting: 1.2 must gain a decimal (1.20), 2.076 must round
  // up (2.08), and the tax rate 15 must stay without decimals. The ";" in the name forces quoting.
  producto("A-1", "Arroz; grano largo", 40, 5, 1.2, 2.076, granos, "iva_porcentaje = 15, unidad_medida = 'KG'");
  producto("S-1", "Servicio de entrega", 0, 0, 0, 3, std::nullopt, "es_servicio = 1, unidad_medida = ''");
  producto("X-1", "Inactivo", 9, 0, 1, 2, granos, "activo = 0");
  producto("Q-1", "Aceite \"El Sol\"", -3.456, 0, 2.5, 3.4, granos);
  producto("N-1", "Linea\npartida", 1, 0, 1, 1);
  producto("R-1", "Retorno\rsolo", 1, 0, 1, 1);
  // The rows with "=", "+", "@" and a unit starting with "-" cover the texts a spreadsheet would
  // take for formulas, spread over the code, name and unit columns.
  producto("=1+1", "=HYPERLINK(\"http://x\")", 1, 0, 1, 1);
  producto("+5", "@SUM(A1)", 1, 0, 1, 1, std::nullopt, "unidad_medida = '-UND'");
  producto("Z-1", "a minúscula", 1, 0, 1, 1);

  auto ruta = salida_ / "inventario.csv";
  // Nine products were inserted and one is inactive, so the message counts 8. The parsed file has
  // 9 rows because of the heading.
  EXPECT_EQ(ok("exportar_inventario_csv", {{"ruta", ruta.filename().string()}}), "8 productos exportados");
  auto filas = csv(ruta);
  ASSERT_EQ(filas.size(), 9u);
  EXPECT_EQ(filas[0], (std::vector<std::string>{"Código", "Nombre", "Categoría", "P. Costo", "P. Venta", "IVA %",
                                                "Stock Actual", "Stock Mínimo", "Unidad", "Es Servicio"}));
  // Rows are looked up by their code cell as written, so a protected code is found under its
  // apostrophe, as in "'=1+1". A map loses the file order, which is why the names are also
  // gathered in orden.
  std::map<std::string, std::vector<std::string>> por_codigo;
  std::vector<std::string> orden;
  for (size_t i = 1; i < filas.size(); ++i) {
    // An ASSERT, because the checks below index cells up to 9 and a shorter row would be read past
    // its end.
    ASSERT_EQ(filas[i].size(), 10u) << i;
    por_codigo[filas[i][0]] = filas[i];
    orden.push_back(filas[i][1]);
  }
  // The database's own text order: capitals before small letters, "=" and "@" before both.
  EXPECT_EQ(orden, (std::vector<std::string>{"'=HYPERLINK(\"http://x\")", "'@SUM(A1)", "Aceite \"El Sol\"",
                                             "Arroz; grano largo", "Linea\npartida", "Retorno\rsolo",
                                             "Servicio de entrega", "a minúscula"}));
  EXPECT_EQ(por_codigo["A-1"],
            (std::vector<std::string>{"A-1", "Arroz; grano largo", "Granos", "1.20", "2.08", "15", "40.00", "5.00", "KG",
                                      "No"}));
  EXPECT_EQ(por_codigo["S-1"][2], "");
  EXPECT_EQ(por_codigo["S-1"][8], "");
  EXPECT_EQ(por_codigo["S-1"][9], "Si");
  // -3.456 starts with "-" like the unit "-UND", but it is a number and gets no apostrophe; it is
  // rounded to -3.46.
  EXPECT_EQ(por_codigo["Q-1"][6], "-3.46") << "a negative number stays a number";
  EXPECT_EQ(por_codigo["Q-1"][5], "0");
  // Formula-looking texts are led by an apostrophe; numbers are not touched.
  EXPECT_EQ(por_codigo["'=1+1"][1], "'=HYPERLINK(\"http://x\")");
  EXPECT_EQ(por_codigo["'+5"][1], "'@SUM(A1)");
  EXPECT_EQ(por_codigo["'+5"][8], "'-UND");

  // The raw bytes: quoting only where a separator, a quote, a line feed or a
  // carriage return is.
  std::string crudo = leer_archivo(ruta);
  EXPECT_NE(crudo.find("\nA-1;\"Arroz; grano largo\";"), std::string::npos);
  // The surrounding ";" are part of the searched text, so this also proves that the quotes enclose
  // the whole field and that the inner ones are doubled.
  EXPECT_NE(crudo.find(";\"Aceite \"\"El Sol\"\"\";"), std::string::npos);
  EXPECT_NE(crudo.find(";\"Linea\npartida\";"), std::string::npos);
  EXPECT_NE(crudo.find(";\"Retorno\rsolo\";"), std::string::npos);
  // Rows end in a bare LF. The lone carriage return in "Retorno\rsolo" does not trip this, as an
  // "s" follows it.
  EXPECT_EQ(crudo.find("\r\n"), std::string::npos);

  // Whoever manages products without seeing costs gets the cost cells empty
  // (in a file of her own: the administrator's is not hers to replace).
  sesion_como(5, "Catálogo", "CAJERO", R"({"gestionar_productos":true})");
  const auto suya = salida_ / "inventario-catalogo.csv";
  EXPECT_EQ(ok("exportar_inventario_csv", {{"ruta", suya.filename().string()}}), "8 productos exportados");
  filas = csv(suya);
  ASSERT_EQ(filas.size(), 9u);
  for (size_t i = 1; i < filas.size(); ++i) {
    // The cost column stays in place and only its cells are blank, so the other columns keep their
    // positions for whoever reads the file.
    ASSERT_EQ(filas[i].size(), 10u) << i;
    EXPECT_EQ(filas[i][3], "") << i;
  }
}

// The valued inventory is its costs: only whoever may see costs exports it.
TEST_F(ExportarInventario, ElInventarioValorizadoPideVerCostos) {
  producto("A-1", "Arroz", 40, 5, 1.2, 2.076);
  for (const char* comando : {"exportar_inventario_xlsx", "exportar_inventario_pdf", "exportar_inventario_valorizado_csv"}) {
    SCOPED_TRACE(comando);
    const std::string c = comando;
    // The extension comes from the end of the command name; exportar_inventario_valorizado_csv
    // matches neither test and falls to ".csv". Three different extensions give three paths, so a
    // file made in one round cannot upset the exists() check of the next.
    const std::string ext = c.ends_with("xlsx") ? ".xlsx" : c.ends_with("pdf") ? ".pdf" : ".csv";
    const auto ruta = salida_ / ("inventario" + ext);
    sesion_como(5, "Reportes", "CAJERO", R"({"ver_reportes":true})");
    auto r = invoke(comando, {{"ruta", ruta.filename().string()}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, TipoError::Prohibido);
    EXPECT_EQ(r.error().texto(), "No tiene permiso para ver precios de costo.");
    // The refusal must come before anything is written, not just be reported afterwards.
    EXPECT_FALSE(std::filesystem::exists(ruta));
    // The same user again with ver_costos added, so the permission is the one thing that changes
    // between the refusal and the success.
    sesion_como(5, "Reportes", "CAJERO", R"({"ver_reportes":true,"ver_costos":true})");
    ok(comando, {{"ruta", ruta.filename().string()}});
    EXPECT_TRUE(std::filesystem::exists(ruta));
  }
}

TEST_F(ExportarInventario, CsvSinProductosTieneSoloLaCabeceraYReemplazaElArchivoAnterior) {
  auto ruta = salida_ / "inventario.csv";
  // A file this export wrote before, longer than the new one.
  ok("exportar_inventario_csv", {{"ruta", ruta.filename().string()}});
  // The file is overwritten from outside with a longer text. If the export wrote over it without
  // cutting it, the tail would remain and the comparison of the whole file below would fail.
  std::ofstream(ruta) << "contenido anterior mucho más largo que la cabecera del archivo nuevo\n"
                         "otra línea más\notra más\n";
  EXPECT_EQ(ok("exportar_inventario_csv", {{"ruta", ruta.filename().string()}}), "0 productos exportados");
  EXPECT_EQ(leer_archivo(ruta),
            "\xEF\xBB\xBF"
            "Código;Nombre;Categoría;P. Costo;P. Venta;IVA %;Stock Actual;Stock Mínimo;Unidad;Es Servicio\n");
  EXPECT_EQ(contenido(salida_), std::vector<std::string>{"inventario.csv"});
}

// The file lands among the generated files under a plain name and nowhere
// else, never over the database, and a failed export leaves no stray file.
TEST_F(ExportarInventario, LasExportacionesEscribenSoloDentroDeLaCarpetaElegida) {
  producto("A-1", "Arroz", 1, 0, 1, 2);
  const std::string db = ctx_.db->path().string();
  // A link with a plain name passes the name rule, so it needs a refusal of its own: writing
  // through it would land on the database.
  auto enlace = salida_ / "enlace.csv";
  std::filesystem::create_symlink(db, enlace);
  struct Caso {
    std::string ruta;
    std::string error;
  };
  const std::string solo_nombre(kSoloNombreDeArchivo);
  // Each case pairs a requested path with the text its error must end in. Absolute paths are
  // refused even when they point into the right folder, as the first case shows, and so are "..",
  // subfolders, the database's -wal file and a path ending in "/".
  const std::vector<Caso> casos = {
      {(salida_ / "inventario.csv").string(), solo_nombre},
      {"no-existe/inventario.csv", solo_nombre},
      {db, solo_nombre},
      {db + "-wal", solo_nombre},
      {(salida_ / ".." / std::filesystem::path(db).filename()).string(), solo_nombre},
      {"../inventario.csv", solo_nombre},
      {"../" + std::filesystem::path(db).filename().string(), solo_nombre},
      {"sub/inventario.csv", solo_nombre},
      {"enlace.csv", std::string(kNoSobreArchivosPropios)},  // a link to the database
      {salida_.string() + "/", solo_nombre},
  };
  for (const auto& comando : {"exportar_inventario_csv", "exportar_inventario_xlsx", "exportar_inventario_pdf"}) {
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(comando) + " " + c.ruta);
      auto e = err(comando, {{"ruta", c.ruta}});
      // Just the end of the message is compared, so text placed before the reason does not matter;
      // the full error is printed on failure.
      EXPECT_TRUE(e.ends_with(c.error)) << e;
    }
  }
  EXPECT_GT(sql_int("SELECT COUNT(*) FROM productos"), 0) << "the database is intact";
  // The link must still be a link: an export that replaced it with a regular file would spare the
  // database but break the rule. The listing below then shows that 30 refused exports (3 commands
  // by 10 paths) left nothing behind.
  EXPECT_TRUE(std::filesystem::is_symlink(enlace));
  EXPECT_EQ(contenido(salida_), std::vector<std::string>{"enlace.csv"});
  // Removed so that the listing at the end can expect the new export alone.
  std::filesystem::remove(enlace);

  // A bare name goes to the folder of generated files the window downloads from.
  EXPECT_EQ(ok("exportar_inventario_csv", {{"ruta", "inventario.csv"}}), "1 productos exportados");
  auto generado = carpeta_generados(dir_.path()) / "inventario.csv";
  ASSERT_TRUE(std::filesystem::exists(generado));
  EXPECT_EQ(csv(generado).size(), 2u);
  EXPECT_EQ(contenido(carpeta_generados(dir_.path())), std::vector<std::string>{"inventario.csv"});
}

// A shop-sized catalogue is stepped through the name index into the file.
TEST_F(ExportarInventario, CsvDeVeinteMilProductosRecorreElIndiceDeNombres) {
  // Names run against the insertion order: i = 1 makes "Producto 20000" and i = 20000 makes
  // "Producto 00001". A file written in insertion order would therefore fail the checks below. The
  // zero padding makes text order and number order agree.
  sql(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
         INSERT INTO productos (codigo, nombre, precio_costo, precio_venta, stock_actual)
         SELECT 'P' || i, 'Producto ' || printf('%05d', 20001 - i), 1, 2, i FROM n)");
  auto ruta = salida_ / "grande.csv";
  // The SQL statements run during the export are captured, then their query plans are examined.
  auto sentencias = sentencias_de(*ctx_.db, [&] {
    EXPECT_EQ(ok("exportar_inventario_csv", {{"ruta", ruta.filename().string()}}), "20000 productos exportados");
  });
  // Without this flag the test would pass with nothing checked if no captured statement contained
  // "FROM productos p", for instance after a change of alias.
  bool visto = false;
  for (const auto& s : sentencias) {
    if (s.find("FROM productos p") == std::string::npos) continue;
    visto = true;
    auto plan = plan_de(*ctx_.db, s);
    EXPECT_NE(plan.find("idx_productos_nombre"), std::string::npos) << plan;
    // SQLite names a temporary B-tree in the plan when it has to sort rows itself. Its absence
    // means the rows come out of the index already in order.
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  }
  EXPECT_TRUE(visto);
  auto filas = csv(ruta);
  ASSERT_EQ(filas.size(), 20001u);
  EXPECT_EQ(filas[1][1], "Producto 00001");
  // The first name belongs to the last row inserted, whose stock is 20000, so name and stock are
  // shown to come from the same product.
  EXPECT_EQ(filas[1][6], "20000.00");
  EXPECT_EQ(filas[20000][1], "Producto 20000");
}

// -------------------------------------------------------- valued inventory

class InventarioValorizado_ : public ExportarInventario {
 protected:
  // Five products belong in the valued inventory and the last four must stay out: a service, an
  // inactive one, one without stock control and one whose minimum is not a number. 'n/d' cannot be
  // converted, so SQLite keeps it as text. The tests below depend on these amounts and on the name
  // order, so changing a row moves their totals and cell addresses.
  InventarioValorizado_() {
    int64_t cables = categoria("Cables");
    int64_t granos = categoria("Granos");
    producto("x-abc", "Zapato", 10, 2, 4, 5.5, granos);             // OK, found by its code
    producto("C-1", "Cable abc-1", 3, 3, 2, 3, cables);             // BAJO (stock = minimum)
    producto("C-2", "Cable Ñandú", 0, 0, 1, 2, cables);             // SIN_STOCK even with a minimum of 0
    producto("C-3", "Cable negativo", -5, 0, 2.5, 4, cables);       // STOCK_NEGATIVO, worth nothing
    producto("", "Arroz sin código", 245.075, 10, 10, 10, granos);  // no code
    producto("S-1", "Servicio", 5, 0, 1, 1, cables, "es_servicio = 1");
    producto("I-1", "Inactivo", 5, 0, 1, 1, cables, "activo = 0");
    producto("N-1", "No controla", 5, 0, 1, 1, cables, "no_controla_stock = 1");
    producto("U-1", "Ilegible", 5, 0, 1, 1, cables, "stock_minimo = 'n/d'");
  }
  std::vector<std::string> nombres(const FiltrosInventario& f) {
    // The database lock is held until this helper returns, so the filter test can take its own
    // lock after its loop.
    auto c = ctx_.db->lock();
    auto r = consultar_inventario_valorizado(*c, f);
    EXPECT_TRUE(r.has_value());
    std::vector<std::string> out;
    for (const auto& p : r->filas) out.push_back(p.nombre);
    return out;
  }
};

TEST_F(InventarioValorizado_, FiltrosDeCategoriaEstadoYBusqueda) {
  using V = std::vector<std::string>;
  // Name order by bytes: "Ñ" is encoded above the ASCII letters, so "Cable Ñandú" follows "Cable
  // negativo".
  const V todos = {"Arroz sin código", "Cable abc-1", "Cable negativo", "Cable Ñandú", "Zapato"};
  struct Caso {
    FiltrosInventario f;
    V esperado;
  };
  const std::vector<Caso> casos = {
      {{}, todos},
      {{"TODAS", std::nullopt, "TODOS"}, todos},
      {{"", "", std::nullopt}, todos},
      {{"Cables", std::nullopt, std::nullopt}, {"Cable abc-1", "Cable negativo", "Cable Ñandú"}},
      {{"cables", std::nullopt, std::nullopt}, {}},
      {{"todas", std::nullopt, std::nullopt}, {}},
      {{std::nullopt, std::nullopt, "BAJO"}, {"Cable abc-1"}},
      {{std::nullopt, std::nullopt, "SIN_STOCK"}, {"Cable Ñandú"}},
      {{std::nullopt, std::nullopt, "STOCK_NEGATIVO"}, {"Cable negativo"}},
      {{std::nullopt, std::nullopt, "OK"}, {"Arroz sin código", "Zapato"}},
      {{std::nullopt, std::nullopt, "bajo"}, {}},
      {{std::nullopt, std::nullopt, ""}, todos},
      {{std::nullopt, "ABC", std::nullopt}, {"Cable abc-1", "Zapato"}},
      {{std::nullopt, " abc ", std::nullopt}, {"Cable abc-1", "Zapato"}},
      {{std::nullopt, "%", std::nullopt}, {}},
      {{std::nullopt, "ñANDÚ", std::nullopt}, {"Cable Ñandú"}},
      {{"Cables", "abc", "BAJO"}, {"Cable abc-1"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.f.categoria_nombre.value_or("-") + "|" + c.f.busqueda.value_or("-") + "|" +
                 c.f.estado_filtro.value_or("-"));
    EXPECT_EQ(nombres(c.f), c.esperado);
  }
  auto c = ctx_.db->lock();
  auto r = consultar_inventario_valorizado(*c, {});
  ASSERT_TRUE(r);
  // Index 2 is "Cable negativo", third in name order. Its stock of -5 at a cost of 2.5 would give
  // -12.5, but it counts as zero and so does not lower the totals.
  const auto& neg = r->filas[2];
  // As the valued inventory's tab shows it: below zero is its own state, worth nothing.
  EXPECT_EQ(neg.estado_stock, "STOCK_NEGATIVO");
  EXPECT_DOUBLE_EQ(neg.valor_costo, 0);
  EXPECT_DOUBLE_EQ(neg.utilidad_potencial, 0);
  EXPECT_DOUBLE_EQ(r->filas[4].utilidad_potencial, 15);  // 55 - 40
  // Stock by cost in name order: 245.075 x 10, 3 x 2, nothing for the two cables at or below zero,
  // and 10 x 4, or 2496.75 in all. By sale price the same stock gives 2514.75.
  EXPECT_DOUBLE_EQ(r->total_costo, 2450.75 + 6 + 0 + 40);
  EXPECT_DOUBLE_EQ(r->total_venta, 2450.75 + 9 + 0 + 55);
}

TEST_F(InventarioValorizado_, HojaSinFiltros) {
  auto ruta = salida_ / "inventario.xlsx";
  EXPECT_TRUE(ok("exportar_inventario_xlsx", {{"ruta", ruta.filename().string()}}).is_null());
  auto l = xlsx(ruta);
  EXPECT_EQ(l["hojas"], json::array({"Inventario"}));
  const auto& c = l["celdas"];
  EXPECT_EQ(c["A1"]["valor"], "INVENTARIO VALORIZADO");
  EXPECT_TRUE(c["A1"]["negrita"]);
  EXPECT_EQ(c["A1"]["puntos"], 14);
  EXPECT_EQ(c["A1"]["relleno"], "FF3B82F6");
  EXPECT_EQ(c["A1"]["color"], "FFFFFFFF");
  EXPECT_EQ(l["combinadas"], json::array({"A1:K1"}));
  EXPECT_EQ(l["alto_1"], 24);
  EXPECT_TRUE(c["A2"]["valor"].get<std::string>().starts_with("Generado: "));
  // The date changes from run to run, so only its length is checked, against a sample of the
  // expected pattern.
  EXPECT_EQ(c["A2"]["valor"].get<std::string>().size(), std::string("Generado: 05/03/2025 14:07").size());
  EXPECT_FALSE(c.contains("A3")) << "row 2 stays empty";
  const std::vector<std::string> cab = {"Código",       "Producto",    "Categoría",   "Stock Actual",
                                        "Stock Mínimo", "Precio Costo", "Precio Venta", "Valor Costo",
                                        "Valor Venta",  "Utilidad Pot.", "Estado"};
  for (size_t i = 0; i < cab.size(); ++i) {
    // The address is built from the column letter, from "A4" for i = 0 to "K4" for i = 10. This
    // works for single-letter columns, up to Z.
    std::string celda = std::string(1, static_cast<char>('A' + i)) + "4";
    EXPECT_EQ(c[celda]["valor"], cab[i]) << celda;
    EXPECT_TRUE(c[celda]["negrita"]);
    EXPECT_EQ(c[celda]["relleno"], "FFE5E7EB");
    EXPECT_EQ(c[celda]["borde"], "thin");
  }
  // Products from row 5 in name order.
  EXPECT_FALSE(c.contains("A5")) << "a product without a code has an empty code cell";
  EXPECT_EQ(c["B5"]["valor"], "Arroz sin código");
  EXPECT_EQ(c["D5"]["formato"], "#,##0.00");
  // A tolerance is used because 245.075 has no exact binary form, so the product may differ from
  // 2450.75 in its last digits.
  EXPECT_NEAR(c["H5"]["valor"].get<double>(), 2450.75, 1e-9);
  EXPECT_EQ(c["H5"]["formato"], "$#,##0.00");
  EXPECT_EQ(c["K5"]["valor"], "OK");
  EXPECT_TRUE(c["K5"]["negrita"]);
  EXPECT_EQ(c["K6"]["valor"], "Bajo");
  EXPECT_EQ(c["K6"]["color"], "FFD97706");
  EXPECT_EQ(c["B7"]["valor"], "Cable negativo");
  // Below zero is its own state, and worth nothing, as the tab shows it.
  EXPECT_EQ(c["K7"]["valor"], "Negativo");
  EXPECT_EQ(c["K7"]["color"], "FFFF0000");
  EXPECT_TRUE(c["K7"]["negrita"]);
  EXPECT_DOUBLE_EQ(c["J7"]["valor"].get<double>(), 0);
  EXPECT_EQ(c["K8"]["valor"], "Sin stock");
  EXPECT_EQ(c["A9"]["valor"], "x-abc");
  // One empty row, then the totals.
  EXPECT_FALSE(c.contains("G10"));
  // Five products fill rows 5 to 9 and row 10 is blank, which puts the totals in row 11, also the
  // last row of the sheet.
  EXPECT_EQ(c["G11"]["valor"], "TOTAL:");
  EXPECT_TRUE(c["G11"]["negrita"]);
  EXPECT_NEAR(c["H11"]["valor"].get<double>(), 2496.75, 1e-9);
  EXPECT_NEAR(c["I11"]["valor"].get<double>(), 2514.75, 1e-9);
  // The difference of the two totals, 2514.75 - 2496.75, and also the sum of the rows' own
  // profits: 3 for "Cable abc-1" and 15 for "Zapato".
  EXPECT_NEAR(c["J11"]["valor"].get<double>(), 18, 1e-9);
  EXPECT_EQ(c["H11"]["relleno"], "FFDBEAFE");
  EXPECT_EQ(c["H11"]["formato"], "$#,##0.00");
  EXPECT_EQ(l["max_fila"], 11);
  EXPECT_NEAR(l["anchos"]["B"].get<double>(), 30.71, 0.01);  // 30 characters as the writer stores them
  EXPECT_NEAR(l["anchos"]["A"].get<double>(), 12.71, 0.01);
}

TEST_F(InventarioValorizado_, HojaConFiltrosNombraCategoriaYEstadoPeroNoLaBusqueda) {
  struct Caso {
    json args;
    std::vector<std::pair<std::string, std::string>> celdas;  // expected texts
    std::string cabecera;                                     // cell of "Código"
    std::string total;                                        // cell of "TOTAL:"
  };
  // Each named filter adds a row under the date and pushes the rest down. With category and state,
  // rows 3 and 4 name them, row 5 is blank, the headings are in row 6, the one product in row 7
  // and the total in row 9. With no filter the headings are in row 4. States are named by their
  // label, "Bajo", not by their code.
  const std::vector<Caso> casos = {
      {{{"categoriaNombre", "Cables"}, {"estadoFiltro", "BAJO"}, {"busqueda", "abc"}},
       {{"A3", "Categoría: Cables"}, {"A4", "Estado: Bajo"}, {"B7", "Cable abc-1"}},
       "A6",
       "G9"},
      {{{"categoriaNombre", "TODAS"}, {"estadoFiltro", "TODOS"}, {"busqueda", nullptr}}, {{"B5", "Arroz sin código"}}, "A4", "G11"},
      // An empty state is no filter, as on the tab, and is not named.
      {{{"estadoFiltro", ""}}, {{"B5", "Arroz sin código"}}, "A4", "G11"},
      // No matching product: the totals two rows under the headings, all zero.
      {{{"categoriaNombre", "Nada"}}, {{"A3", "Categoría: Nada"}}, "A5", "G7"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.args.dump());
    json args = c.args;
    auto ruta = salida_ / "filtrado.xlsx";
    args["ruta"] = ruta.filename().string();
    ok("exportar_inventario_xlsx", args);
    auto l = xlsx(ruta);
    for (const auto& [celda, texto] : c.celdas) EXPECT_EQ(l["celdas"][celda]["valor"], texto) << celda;
    EXPECT_EQ(l["celdas"][c.cabecera]["valor"], "Código");
    EXPECT_EQ(l["celdas"][c.total]["valor"], "TOTAL:");
    // Every cell is searched, since the search text narrows the rows of the first case but must
    // not be mentioned anywhere in the sheet.
    for (const auto& [k, v] : l["celdas"].items())
      EXPECT_EQ(v["valor"].dump().find("Búsqueda"), std::string::npos) << k;
  }
  // All cases write to the same file, so this reads the last one, the category with no products.
  // That case must stay last in the list.
  auto l = xlsx(salida_ / "filtrado.xlsx");
  // The totals must be written as the number 0; an empty cell would be absent from the JSON and
  // fail here.
  EXPECT_EQ(l["celdas"]["H7"]["valor"], 0);
  EXPECT_EQ(l["celdas"]["J7"]["valor"], 0);
}

TEST_F(InventarioValorizado_, PdfApaisadoConFiltrosFilasYTotales) {
  auto ruta = salida_ / "inventario.pdf";
  EXPECT_TRUE(ok("exportar_inventario_pdf", {{"ruta", ruta.filename().string()},
                                             {"categoriaNombre", "Cables"},
                                             {"estadoFiltro", "SIN_STOCK"},
                                             {"busqueda", "cable"}})
                  .is_null());
  auto txt = pdf_texto(ruta);
  EXPECT_NE(txt.find("INVENTARIO VALORIZADO"), std::string::npos) << txt;
  EXPECT_NE(txt.find("Generado: "), std::string::npos);
  // Unlike the spreadsheet, the PDF also names the search. The state appears as its label, "Sin
  // stock", and not as SIN_STOCK.
  EXPECT_NE(txt.find("Filtros: Categoría: Cables | Estado: Sin stock | Búsqueda: cable"), std::string::npos) << txt;
  for (const char* t : {"Código", "Producto", "Categoría", "Stock", "Min", "P.Costo", "P.Venta", "V.Costo", "V.Venta"})
    EXPECT_NE(txt.find(t), std::string::npos) << t;
  EXPECT_NE(txt.find("Cable Ñandú"), std::string::npos);
  for (const char* fuera : {"Cable negativo", "Cable abc-1", "Zapato"}) EXPECT_EQ(txt.find(fuera), std::string::npos) << fuera;
  for (const char* t : {"TOTAL AL COSTO: $0.00", "TOTAL AL PRECIO VENTA: $0.00", "UTILIDAD POTENCIAL: $0.00"})
    EXPECT_NE(txt.find(t), std::string::npos) << t << "\n" << txt;
  // Below zero, as the tab filters it: its stock as it stands, worth nothing.
  ok("exportar_inventario_pdf", {{"ruta", ruta.filename().string()}, {"estadoFiltro", "STOCK_NEGATIVO"}, {"busqueda", "CABLE"}});
  txt = pdf_texto(ruta);
  EXPECT_NE(txt.find("Cable negativo"), std::string::npos) << txt;
  EXPECT_NE(txt.find("-5.00"), std::string::npos);
  EXPECT_NE(txt.find("TOTAL AL COSTO: $0.00"), std::string::npos) << txt;
  EXPECT_EQ(txt.find("Cable Ñandú"), std::string::npos);
  auto info = ejecutar({"pdfinfo", ruta.string()}).salida;
  EXPECT_NE(info.find("Title:           Inventario Valorizado\n"), std::string::npos) << info;
  // The page size in points of A4 on its side, width first. The height is cut short in the
  // searched text so that its last decimals do not matter.
  EXPECT_NE(info.find("841.89 x 595.2"), std::string::npos) << info;

  // Without filters no filter line; every product and the amounts as the shop reads them.
  ok("exportar_inventario_pdf", {{"ruta", ruta.filename().string()}});
  txt = pdf_texto(ruta);
  EXPECT_EQ(txt.find("Filtros:"), std::string::npos);
  // The PDF writes amounts without a thousands separator, while the spreadsheet's cell format
  // shows one.
  EXPECT_NE(txt.find("$2450.75"), std::string::npos) << txt;
  for (const char* fuera : {"Servicio", "Inactivo", "No controla", "Ilegible"})
    EXPECT_EQ(txt.find(fuera), std::string::npos) << fuera;
  EXPECT_EQ(contenido(salida_), std::vector<std::string>{"inventario.pdf"});
}

TEST_F(ExportarInventario, PdfLargoRepiteLaCabeceraEnCadaPagina) {
  // Stock equals i and the cost is 1, so the total at cost is 1 + 2 + ... + 120 = 7260, the figure
  // checked below.
  sql(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120)
         INSERT INTO productos (codigo, nombre, precio_costo, precio_venta, stock_actual, stock_minimo)
         SELECT 'P' || i, 'Producto ' || printf('%03d', i), 1, 2, i, 0 FROM n)");
  // Below zero at no cost: its value is -0, shown as $0.00.
  producto("G-1", "Regalo", -2, 0, 0, 0);
  auto ruta = salida_ / "largo.pdf";
  ok("exportar_inventario_pdf", {{"ruta", ruta.filename().string()}});
  auto info = ejecutar({"pdfinfo", ruta.string()}).salida;
  auto txt = pdf_texto(ruta);
  size_t paginas = std::count(txt.begin(), txt.end(), '\f');
  // More than one page is required first; on a single page the heading count would prove nothing
  // about repetition.
  ASSERT_GT(paginas, 1u) << info;
  size_t cabeceras = 0;
  // Each search starts one character past the last hit, so a heading is not counted twice. The
  // total line does not add to the count, as it reads "COSTO" in capitals and without "P.".
  for (size_t p = txt.find("P.Costo"); p != std::string::npos; p = txt.find("P.Costo", p + 1)) ++cabeceras;
  EXPECT_EQ(cabeceras, paginas);
  EXPECT_NE(txt.find("Producto 120"), std::string::npos);
  EXPECT_NE(txt.find("TOTAL AL COSTO: $7260.00"), std::string::npos);
  EXPECT_NE(txt.find("Regalo"), std::string::npos);
  // The whole text is searched, so neither a row nor a total may show a negative zero. The stock
  // of "Regalo" itself, -2, does not match this text.
  EXPECT_EQ(txt.find("-0.00"), std::string::npos) << txt;
}

}  // namespace
}  // namespace pos::test
