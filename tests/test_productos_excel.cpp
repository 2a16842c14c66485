// Product spreadsheets: the export and the template read back by an
// independent reader (openpyxl), the import of workbooks written by it, and
// the round trip export -> import.
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "platform/data_dir.hpp"
#include "support/fixture.hpp"
#include "support/xlsx_columnas.hpp"

// Exercises the spreadsheet export, template and import commands with workbooks that Python
// scripts read or write. Data takes one of two paths: exportado runs an export and its bytes go to
// leer for inspection or to importar, or libro builds a workbook from rows in the test and
// importar sends it in. JSON files in the fixture's temporary directory carry data between C++ and
// Python. Outcomes are judged by the dumped cells, the import's reply and queries on the tables.
// The declaration gives posix_spawn the environment to hand to the interpreter.
extern char** environ;

namespace pos::test {
namespace {

// Runs Debian's python3 (the interpreter python3-openpyxl installs into) on a
// script with arguments, without a shell; true when it exits with 0.
bool python(const std::string& script, const std::vector<std::string>& args) {
  // argv_s owns the text and argv merely points into it, so the argument list must be complete
  // before the first pointer is taken: growing the vector later could move the strings.
  std::vector<std::string> argv_s = {"/usr/bin/python3", script};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  // The child finds the end of its arguments by this null pointer.
  argv.push_back(nullptr);
  pid_t pid;
  // posix_spawn returns the error number itself rather than -1, so any nonzero value means that no
  // child exists and there is nothing to wait for.
  if (posix_spawn(&pid, "/usr/bin/python3", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int st = 0;
  // Waiting reaps the child and also guarantees that the script has finished its output file
  // before the caller opens it.
  waitpid(pid, &st, 0);
  // The exit code has a meaning only after a normal exit; a script killed by a signal must count
  // as failed, hence the WIFEXITED test first.
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// Writes a workbook from a JSON description: {"hojas": [{"titulo", "celdas": [[fila, col, valor, tipo]]}]}
// with tipo "s" text, "n" number, "b" boolean, "f" date (ISO, shown as a date), "formula".
const char* kEscribir = R"PY(
import sys, json, datetime
from openpyxl import Workbook
spec = json.load(open(sys.argv[1]))
wb = Workbook()
wb.remove(wb.active)
for h in spec["hojas"]:
    ws = wb.create_sheet(h["titulo"])
    for fila, col, valor, tipo in h["celdas"]:
        c = ws.cell(row=fila, column=col)
        if tipo == "f":
            c.value = datetime.datetime.fromisoformat(valor)
            c.number_format = "dd/mm/yyyy"
        elif tipo == "b":
            c.value = bool(valor)
        else:
            c.value = valor
wb.save(sys.argv[2])
)PY";

// Dumps a workbook as JSON: sheet names, then per sheet its cells (value, kind,
// number format, bold, font colour, fill colour and kind, left border) and widths.
const char* kLeer = R"PY(
import sys, json
from openpyxl import load_workbook
from openpyxl.utils import column_index_from_string, get_column_letter
wb = load_workbook(sys.argv[1])
out = {"hojas": wb.sheetnames, "contenido": {}}
for ws in wb.worksheets:
    celdas = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            celdas[c.coordinate] = {
                "valor": c.value if not hasattr(c.value, "isoformat") else c.value.isoformat(),
                "tipo": c.data_type,
                "formato": c.number_format,
                "negrita": bool(c.font.b),
                "color": c.font.color.rgb if c.font.color is not None and isinstance(c.font.color.rgb, str) else None,
                "relleno": c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None,
                "borde": c.border.left.style,
            }
    # A width declared for a range of columns is reported for each of them.
    anchos = {}
    for k, v in ws.column_dimensions.items():
        if v.width:
            for i in range(v.min or column_index_from_string(k), (v.max or v.min or column_index_from_string(k)) + 1):
                anchos[get_column_letter(i)] = v.width
    out["contenido"][ws.title] = {"celdas": celdas, "anchos": anchos, "max_col": ws.max_column, "max_fila": ws.max_row}
json.dump(out, open(sys.argv[2], "w"))
)PY";

// Fixture that adds the Python bridge, a byte-array import and short ways to create lists and
// products. The scripts live in the temporary directory of the base fixture, next to the numbered
// exchange files.
class ProductosExcel : public PosTest {
 protected:
  // The base class is already built here, so dir_ can be used. Both streams are temporaries that
  // close at the end of their statement, which puts the whole script on disk before Python is
  // asked to run it.
  ProductosExcel() {
    escribir_ = (dir_.path() / "escribir.py").string();
    leer_ = (dir_.path() / "leer.py").string();
    std::ofstream(escribir_) << kEscribir;
    std::ofstream(leer_) << kLeer;
  }

  // The workbook an export writes among the generated files.
  std::string exportado(const std::string& comando) {
    // The name depends on the command alone, so two exports by one command share a path. The
    // contents are returned by value, and a result already taken does not depend on what a later
    // export does to the file.
    const std::string nombre = comando + ".xlsx";
    ok(comando, {{"ruta", nombre}});
    // The command receives a bare file name, and the result is looked for in the generated files
    // folder of this test's data directory.
    std::ifstream in(carpeta_generados(ctx_.data_dir) / nombre, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The command takes the file as a JSON array of numbers. The loop variable is unsigned char
  // because a byte such as 0xFF in a signed char would be -1 and turn into 4294967295 instead of
  // 255.
  json a_json(const std::string& bytes) {
    json a = json::array();
    for (unsigned char c : bytes) a.push_back(static_cast<unsigned>(c));
    return a;
  }
  // The workbook's content as openpyxl sees it.
  json leer(const std::string& bytes) {
    // The counter advances here and is reused on the next line, so the input and output of one
    // call share a number and never collide with those of another call.
    auto in = dir_.path() / ("l" + std::to_string(++n_) + ".xlsx");
    auto out = dir_.path() / ("l" + std::to_string(n_) + ".json");
    std::ofstream(in, std::ios::binary) << bytes;
    // A failed script is recorded without stopping; if it left no output, the parse below throws
    // on the empty stream and ends the test there.
    EXPECT_TRUE(python(leer_, {in.string(), out.string()}));
    std::ifstream f(out);
    return json::parse(f);
  }
  // A one-sheet workbook written by openpyxl. Each row: cells from column `col0`.
  std::string libro(const std::vector<json>& filas, int fila0 = 1, int col0 = 1) {
    // Values are placed by their index: with fila0 = 3 and col0 = 2, the first value of the second
    // row has r = 1 and c = 0 and lands in row 4, column 2, which is B4. A row without values
    // writes nothing but still uses up its row number.
    json celdas = json::array();
    for (size_t r = 0; r < filas.size(); ++r)
      for (size_t c = 0; c < filas[r].size(); ++c) {
        const json& v = filas[r][c];
        // A null leaves the cell out of the workbook altogether, which is different from writing
        // an empty text.
        if (v.is_null()) continue;
        // Strings keep their type all the way, so "45823" becomes a text cell and 45823 a numeric
        // one. The import tests depend on that difference.
        std::string tipo = v.is_string() ? "s" : v.is_boolean() ? "b" : "n";
        json valor = v;
        // An object such as {"fecha": "2026-12-31"} stands for a date cell. It has been given "n"
        // by the line above and must be switched to "f", with the ISO text taken out of the
        // object.
        if (v.is_object()) {
          tipo = "f";
          valor = v["fecha"];
        }
        celdas.push_back({fila0 + static_cast<int>(r), col0 + static_cast<int>(c), valor, tipo});
      }
    auto spec = dir_.path() / ("e" + std::to_string(++n_) + ".json");
    auto out = dir_.path() / ("e" + std::to_string(n_) + ".xlsx");
    // The extra braces make "hojas" an array that holds one sheet object, the shape the script
    // loops over. The temporary stream closes with the statement, so the description is complete
    // before Python reads it.
    std::ofstream(spec) << json({{"hojas", {{{"titulo", "Hoja"}, {"celdas", celdas}}}}}).dump();
    EXPECT_TRUE(python(escribir_, {spec.string(), out.string()}));
    std::ifstream f(out, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  json importar(const std::string& bytes) { return ok("importar_productos_excel", {{"archivoBytes", a_json(bytes)}}); }

  // Creates an active price list that is not the default and returns its id.
  int64_t lista(const std::string& nombre) {
    return ok("crear_lista_precio", {{"lista", {{"nombre", nombre}, {"es_default", false}, {"activo", true}}}}).get<int64_t>();
  }
  // Starts from a complete, valid product and lets extra replace or add fields by key:
  // {"precio_venta", 1.25} overrides the 2.0 and leaves the other defaults alone. Going through
  // the command applies the rules of normal product creation.
  int64_t producto(const std::string& nombre, const json& extra = json::object()) {
    json p = {{"nombre", nombre},     {"precio_costo", 1.0}, {"precio_venta", 2.0},  {"iva_porcentaje", 15.0},
              {"incluye_iva", false}, {"stock_actual", 0.0}, {"stock_minimo", 0.0}, {"unidad_medida", "UND"},
              {"es_servicio", false}, {"activo", true}};
    for (auto it = extra.begin(); it != extra.end(); ++it) p[it.key()] = it.value();
    return ok("crear_producto", {{"producto", p}}).get<int64_t>();
  }
  // Flattens a product into one text so that two states can be compared with a single equality.
  // The name comes first because ColumnaAusenteNoCambiaElValor cuts the text at the first bar.
  // COALESCE is needed since joining with a NULL would make the whole text NULL, and the LEFT JOIN
  // keeps products without a category. The code goes into the SQL as is, so it must not contain a
  // quote.
  std::string fila_producto(const std::string& codigo) {
    return sql_text(R"(SELECT p.nombre || '|' || COALESCE(p.descripcion, '') || '|' || COALESCE(c.nombre, 'NULL') || '|' ||
        p.precio_costo || '|' || p.precio_venta || '|' || p.iva_porcentaje || '|' || p.incluye_iva || '|' || p.stock_actual
        || '|' || p.stock_minimo || '|' || p.unidad_medida || '|' || p.es_servicio || '|' || COALESCE(p.codigo_barras, 'NULL')
        || '|' || p.requiere_serie || '|' || p.requiere_caducidad || '|' || p.activo || '|' || p.precio_minimo
        FROM productos p LEFT JOIN categorias c ON c.id = p.categoria_id WHERE p.codigo = ')" + codigo + "'");
  }

  std::string escribir_, leer_;
  // Shared by leer and libro to number their files within one test.
  int n_ = 0;
};

// Fixed columns in sheet order: index 0 is column A and index 16 is column Q. Price list columns
// follow from R on, so adding or moving a header shifts the cell references used throughout these
// tests.
const std::vector<std::string> kCabeceras = {"código",         "código_barras", "nombre",       "descripción",
                                             "categoría",      "precio_costo",  "precio_venta", "iva_porcentaje",
                                             "incluye_iva",    "stock_actual",  "stock_mínimo", "unidad_medida",
                                             "es_servicio",    "requiere_serie", "requiere_caducidad", "lote",
                                             "fecha_caducidad"};

// Turns a zero-based index into column letters. There is no zero digit, hence the i - 1 in both
// places: index 25 becomes 26, gives Z and then 25 / 26 = 0 stops. Index 27 becomes 28, gives B,
// then 27 / 26 = 1 gives A in front, so the result is AB.
std::string columna(int i) {
  std::string s;
  for (++i; i > 0; i = (i - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (i - 1) % 26));
  return s;
}

// ---------------------------------------------------------------- export and template

TEST_F(ProductosExcel, ExportacionConEstilosYColumnasDeListas) {
  // Mayorista is created first but ends up with the higher id, 40 against 20, so an export ordered
  // by creation would put the two list columns the wrong way round.
  int64_t l4 = lista("Mayorista");
  int64_t l2 = lista("Precio Especial");
  // A list out of use must not get a column; the count of 19 below would become 20 if it did.
  lista("Inactiva");
  sql("UPDATE listas_precios SET activo = 0 WHERE nombre = 'Inactiva'");
  // Columns come by list id, whatever the order of creation.
  sql("UPDATE listas_precios SET id = 40 WHERE id = " + std::to_string(l4));
  // The ids are moved before prices are stored, because the price inserted further down refers to
  // list 40 directly.
  sql("UPDATE listas_precios SET id = 20 WHERE id = " + std::to_string(l2));
  int64_t cat = ok("crear_categoria", {{"categoria", {{"nombre", "Lacteos"}, {"activo", true}}}}).get<int64_t>();
  // This product fills the cells checked in row 2; it has a price in list 40 and none in list 20,
  // which covers both a filled and an empty list cell.
  int64_t leche = producto("Leche", {{"codigo", "L1"}, {"categoria_id", cat}, {"precio_costo", 0.8}, {"precio_venta", 1.25},
                                     {"incluye_iva", true}, {"stock_actual", 12.0}, {"requiere_caducidad", true}});
  producto("agua", {{"codigo", "A1"}, {"codigo_barras", "789"}, {"descripcion", "sin gas"}});
  producto("Borrado", {{"activo", false}});
  sql("INSERT INTO precios_producto (lista_precio_id, producto_id, precio) VALUES (40, " + std::to_string(leche) + ", 1.1)");
  // The spent lot has the earliest date on purpose: choosing by date alone would export AGOTADO,
  // and choosing by insertion order would export TARDE. The expected one is PRONTO, with 7 units
  // left.
  sql("INSERT INTO lotes_caducidad (producto_id, lote, fecha_caducidad, cantidad, cantidad_inicial) VALUES (" +
      std::to_string(leche) + ", 'TARDE', '2027-01-01', 5, 5), (" + std::to_string(leche) + ", 'AGOTADO', '2025-01-01', 0, 5), (" +
      std::to_string(leche) + ", 'PRONTO', '2026-06-30', 7, 7)");

  json x = leer(exportado("exportar_productos_excel"));
  EXPECT_EQ(x["hojas"], json({"Productos"}));
  json h = x["contenido"]["Productos"];
  json c = h["celdas"];
  // 17 fixed columns plus the two active lists make 19, so the last column is S.
  EXPECT_EQ(h["max_col"], 19);
  for (size_t i = 0; i < kCabeceras.size(); ++i) {
    json cab = c[columna(static_cast<int>(i)) + "1"];
    EXPECT_EQ(cab["valor"], kCabeceras[i]);
    EXPECT_TRUE(cab["negrita"].get<bool>());
    EXPECT_EQ(cab["color"], "FFFFFFFF");
    // Colours are read as eight hex digits with the opacity first. The green fill marks
    // incluye_iva and the price list columns, the blue one the remaining headers.
    EXPECT_EQ(cab["relleno"], kCabeceras[i] == "incluye_iva" ? "FF16A34A" : "FF2563EB") << kCabeceras[i];
    EXPECT_EQ(cab["borde"], "thin");
  }
  // Blanks in a list name become underscores in its header, and the import has to undo this to
  // find the list again.
  EXPECT_EQ(c["R1"]["valor"], "precio_Precio_Especial");  // id 20 first
  EXPECT_EQ(c["S1"]["valor"], "precio_Mayorista");
  EXPECT_EQ(c["R1"]["relleno"], "FF16A34A");
  // Rows by name in byte order: "Leche" before "agua"; inactive products left out.
  EXPECT_EQ(h["max_fila"], 3);
  EXPECT_EQ(c["C2"]["valor"], "Leche");
  EXPECT_EQ(c["E2"]["valor"], "Lacteos");
  EXPECT_EQ(c["F2"]["valor"], 0.8);
  EXPECT_EQ(c["F2"]["formato"], "$#,##0.00");
  EXPECT_EQ(c["G2"]["tipo"], "n");
  // Flags are exported as the number 1, a form that the import accepts for both incluye_iva and
  // es_servicio.
  EXPECT_EQ(c["I2"]["valor"], 1);
  EXPECT_EQ(c["J2"]["valor"], 12);
  EXPECT_EQ(c["O2"]["valor"], 1);
  EXPECT_EQ(c["P2"]["valor"], "PRONTO");  // the lot with stock that expires first
  EXPECT_EQ(c["Q2"]["valor"], "2026-06-30");
  EXPECT_EQ(c["S2"]["valor"], 1.1);
  EXPECT_EQ(c["S2"]["formato"], "$#,##0.00");
  // The reader leaves out a cell that has neither value nor style but reports a styled blank one
  // with a null value, so both forms have to pass as empty.
  EXPECT_FALSE(c.contains("R2") && !c["R2"]["valor"].is_null());  // no price in that list: empty, not 0
  EXPECT_EQ(c["B3"]["valor"], "789");
  EXPECT_EQ(c["B3"]["tipo"], "s");
  EXPECT_EQ(c["D3"]["valor"], "sin gas");
  EXPECT_TRUE(!c.contains("E3") || c["E3"]["valor"].is_null());  // no category: empty cell
  json w = h["anchos"];
  for (auto [col, ancho] : std::vector<std::pair<std::string, double>>{{"A", 15}, {"C", 35}, {"D", 25}, {"P", 15}, {"Q", 18}})
    EXPECT_NEAR(w[col].get<double>(), ancho, 0.72) << col;
}

TEST_F(ProductosExcel, PlantillaConMuestrasComoTextoEInstrucciones) {
  // Three lists give the template the columns R, S and T, in the order in which the lists are
  // created.
  for (const char* n : {"Uno", "Dos", "Tres"}) lista(n);
  json x = leer(exportado("exportar_plantilla_productos"));
  EXPECT_EQ(x["hojas"], json({"Productos", "Instrucciones"}));
  json c = x["contenido"]["Productos"]["celdas"];
  EXPECT_EQ(c["C2"]["valor"], "Producto ejemplo");
  EXPECT_EQ(c["H2"]["valor"], "15");
  EXPECT_EQ(c["H2"]["tipo"], "s");  // samples are texts, numbers included
  EXPECT_EQ(c["P5"]["valor"], "LOT-001");
  EXPECT_EQ(c["Q5"]["valor"], "2026-12-31");
  // The sample prices go down from list to list, so a price placed under the wrong list would be
  // noticed.
  EXPECT_EQ(c["R2"]["valor"], "2.30");
  EXPECT_EQ(c["S2"]["valor"], "2.10");
  EXPECT_EQ(c["T2"]["valor"], "1.90");
  EXPECT_TRUE(!c.contains("R3") || c["R3"]["valor"].is_null());
  EXPECT_EQ(c["I1"]["relleno"], "FF16A34A");
  EXPECT_NEAR(x["contenido"]["Productos"]["anchos"]["C"].get<double>(), 30, 0.72);
  json i = x["contenido"]["Instrucciones"]["celdas"];
  EXPECT_EQ(i["A1"]["valor"], "Cómo llenar esta plantilla");
  EXPECT_TRUE(i["A1"]["negrita"].get<bool>());
  EXPECT_EQ(i["A3"]["valor"], "COLUMNAS OBLIGATORIAS: nombre");
  EXPECT_EQ(i["A10"]["valor"], "  - Las columnas verdes 'precio_<NombreLista>' permiten poner precio por cada lista.");
  EXPECT_EQ(i["A20"]["valor"], "Si un código ya existe en el sistema, ese producto se ACTUALIZA en vez de duplicarse.");
  EXPECT_NEAR(x["contenido"]["Instrucciones"]["anchos"]["A"].get<double>(), 90, 0.72);

  // The template imports: four products, the yogurt with its lot.
  auto r = importar(exportado("exportar_plantilla_productos"));
  // The import has to turn the sample texts into numbers and flags for these four rows to be
  // accepted.
  EXPECT_EQ(r["creados"], 4);
  EXPECT_EQ(r["lotes_creados"], 1);
  // Cell S2 holds the text "2.10", and the table must end up with that number in the second list.
  EXPECT_EQ(sql_num("SELECT precio FROM precios_producto pp JOIN listas_precios l ON l.id = pp.lista_precio_id "
                    "WHERE l.nombre = 'Dos' AND pp.producto_id = (SELECT id FROM productos WHERE codigo = 'P0001')"),
            2.10);
  EXPECT_EQ(sql_num("SELECT precio FROM precios_producto pp JOIN listas_precios l ON l.id = pp.lista_precio_id "
                    "WHERE l.nombre = 'Dos' AND pp.producto_id = (SELECT id FROM productos WHERE codigo = 'P0002')"),
            1.00);
}

// Every column's width is declared once, list columns included: overlapping
// <col> ranges make spreadsheet programs offer to repair the file.
TEST_F(ProductosExcel, AnchosDeColumnaSinRangosSolapados) {
  // The lists pile up in one database: the first pass has none of its own, the second adds Lista 1
  // and the third Lista 2. That tests the sheet with 17, 18 and 19 columns.
  for (int listas = 0; listas <= 2; ++listas) {
    SCOPED_TRACE(std::to_string(listas) + " listas");
    if (listas > 0) lista("Lista " + std::to_string(listas));
    // Builds the expected widths by zero-based column: 2 is the name, 3 the description and 16 the
    // expiry date, while the others, list columns included, stay at 15. The name width is a
    // parameter because the export uses 35 and the template 30.
    auto anchos = [&](double nombre) {
      std::vector<double> a(17 + listas, 15);
      a[2] = nombre;
      a[3] = 25;
      a[16] = 18;
      return a;
    };
    std::string hoja = exportado("exportar_productos_excel");
    comprobar_anchos(columnas_declaradas(hoja, "xl/worksheets/sheet1.xml"), anchos(35));
    std::string plantilla = exportado("exportar_plantilla_productos");
    comprobar_anchos(columnas_declaradas(plantilla, "xl/worksheets/sheet1.xml"), anchos(30));
    // The instructions sheet declares a single column of width 90.
    comprobar_anchos(columnas_declaradas(plantilla, "xl/worksheets/sheet2.xml"), {90});
  }
}

// ---------------------------------------------------------------- round trip

TEST_F(ProductosExcel, ExportarEImportarDaElMismoCatalogo) {
  lista("Mayorista");
  lista("Distribuidor Norte");
  int64_t cat = ok("crear_categoria", {{"categoria", {{"nombre", "Bebidas"}, {"activo", true}}}}).get<int64_t>();
  int64_t a = producto("Agua 500ml", {{"codigo", "A-1"}, {"codigo_barras", "7861000000017"}, {"categoria_id", cat},
                                      {"descripcion", "Sin gas"}, {"precio_costo", 0.31}, {"precio_venta", 0.5},
                                      {"iva_porcentaje", 15.0}, {"incluye_iva", true}, {"stock_actual", 48.0},
                                      {"stock_minimo", 6.0}, {"unidad_medida", "BOT"}});
  int64_t y = producto("Yogurt", {{"codigo", "Y-9"}, {"stock_actual", 20.0}, {"requiere_caducidad", true},
                                  {"precio_venta", 1.0}, {"categoria_id", cat}});
  // A product without category would come back in "General": the sheet has no way to say "none".
  int64_t general = ok("crear_categoria", {{"categoria", {{"nombre", "General"}, {"activo", true}}}}).get<int64_t>();
  producto("Servicio tecnico", {{"codigo", "S-1"}, {"es_servicio", true}, {"requiere_serie", true}, {"precio_venta", 25.0},
                                {"categoria_id", general}});
  // Every product priced in every list: an empty list cell is read back as "the sale price in this list".
  int64_t s = sql_int("SELECT id FROM productos WHERE codigo = 'S-1'");
  // Each product gets its own pair of prices, so a price attached to the wrong product or list
  // changes the snapshot.
  for (auto [prod, p2, p3] : std::vector<std::tuple<int64_t, double, double>>{{a, 0.45, 0.4}, {y, 0.95, 0.9}, {s, 22.5, 20}}) {
    // The ids 2 and 3 are written out: they are the ones the two lists created above receive in a
    // fresh database, and the setup breaks if another list is created before them.
    json precios = {{{"lista_precio_id", 2}, {"producto_id", prod}, {"precio", p2}},
                    {{"lista_precio_id", 3}, {"producto_id", prod}, {"precio", p3}}};
    ok("guardar_precios_producto", {{"productoId", prod}, {"precios", precios}});
  }
  // The lot holds 20 units, the same as the product's stock, so the lot rebuilt from the stock
  // cell when importing can match it exactly.
  ok("registrar_lote_caducidad", {{"productoId", y}, {"lote", "L-7"}, {"fechaCaducidad", "2026-12-31"}, {"cantidad", 20}});

  // Takes a snapshot that contains no ids, only codes, names and values, because the products and
  // categories recreated later get new ids. The inner ORDER BY fixes the order of the joined
  // texts, which would otherwise depend on how the rows are read.
  auto catalogo = [&]() {
    std::vector<std::string> filas;
    for (const char* cod : {"A-1", "Y-9", "S-1"}) filas.push_back(fila_producto(cod));
    filas.push_back(sql_text(R"(SELECT group_concat(x, ';') FROM (SELECT p.codigo || ':' || l.nombre || '=' || pp.precio AS x
        FROM precios_producto pp JOIN productos p ON p.id = pp.producto_id JOIN listas_precios l ON l.id = pp.lista_precio_id
        WHERE l.es_default = 0 ORDER BY x))"));
    filas.push_back(sql_text(R"(SELECT group_concat(x, ';') FROM (SELECT p.codigo || ':' || COALESCE(lc.lote, '') || '@' ||
        lc.fecha_caducidad || '=' || lc.cantidad AS x FROM lotes_caducidad lc JOIN productos p ON p.id = lc.producto_id ORDER BY x))"));
    return filas;
  };
  // Taken before any import, and used as the reference for both the repeated import and the
  // rebuild.
  auto antes = catalogo();
  std::string archivo = exportado("exportar_productos_excel");

  // Importing the file into the same catalogue changes nothing: no second lot, no stock movement.
  int64_t movimientos = sql_int("SELECT COUNT(*) FROM movimientos_inventario");
  auto r = importar(archivo);
  // The whole reply is compared, so an unexpected warning or message fails the test as well as a
  // wrong count.
  EXPECT_EQ(r, json({{"creados", 0}, {"actualizados", 3}, {"errores", 0}, {"lotes_creados", 0},
                     {"warnings_caducidad", json::array()}, {"mensajes", json::array()}}));
  EXPECT_EQ(catalogo(), antes);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM movimientos_inventario"), movimientos);

  // Into an emptied catalogue (same price lists), it brings back the same products, prices and lot.
  sql("DELETE FROM movimientos_inventario; DELETE FROM lotes_caducidad; DELETE FROM precios_producto; "
      "DELETE FROM productos; DELETE FROM categorias;");
  // Categories were deleted too, so the snapshot can match only if the import creates Bebidas and
  // General again from their names in the sheet. The price lists were kept for the price columns
  // to refer to.
  r = importar(archivo);
  EXPECT_EQ(r["creados"], 3);
  EXPECT_EQ(r["lotes_creados"], 1);
  EXPECT_EQ(catalogo(), antes);
  // Stock arriving through the import is on the stock card.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM movimientos_inventario WHERE tipo = 'INICIAL'"), 2);
}

// ---------------------------------------------------------------- import rules

// Whoever manages products without seeing costs exports the sheet with the
// cost column left blank and unnamed, and reading it back keeps every cost.
TEST_F(ProductosExcel, SinVerCostosLaHojaNoLlevaCostosYNoLosCambia) {
  // The cost of 0.45 differs from the fixture's default of 1.0 and from 0, so either a reset or a
  // cleared cost would show in the final check.
  producto("Leche", {{"codigo", "L1"}, {"precio_costo", 0.45}, {"precio_venta", 1.0}});
  // From here on commands run as a cashier who may manage products but lacks the permission to see
  // costs.
  sesion_como(5, "Catálogo", "CAJERO", R"({"gestionar_productos":true})");
  json x = leer(exportado("exportar_productos_excel"));
  json c = x["contenido"]["Productos"]["celdas"];
  // Accepts the three shapes of a blank cell: missing from the dump, present with null, or present
  // with an empty text. It captures c by reference, so it looks at whatever dump c holds when
  // called.
  auto vacia = [&](const char* celda) { return !c.contains(celda) || c[celda]["valor"].is_null() || c[celda]["valor"] == ""; };
  // The header has to be blank as well as the cells: a column that is named but empty is read as
  // cost 0, as ColumnaAusenteNoCambiaElValor shows.
  EXPECT_TRUE(vacia("F1")) << c["F1"];
  EXPECT_TRUE(vacia("F2")) << c["F2"];
  EXPECT_EQ(c["G2"]["valor"], 1.0);
  auto r = importar(exportado("exportar_productos_excel"));
  EXPECT_EQ(r["actualizados"], 1) << r.dump();
  // The row was updated, yet the stored cost is untouched because the sheet had no cost column to
  // read.
  EXPECT_EQ(sql_num("SELECT precio_costo FROM productos WHERE codigo = 'L1'"), 0.45);

  // The same user now also has ver_costos, so the same command must write the header and the value
  // in column F.
  sesion_como(5, "Catálogo", "CAJERO", R"({"gestionar_productos":true,"ver_costos":true})");
  c = leer(exportado("exportar_productos_excel"))["contenido"]["Productos"]["celdas"];
  EXPECT_EQ(c["F1"]["valor"], "precio_costo");
  EXPECT_EQ(c["F2"]["valor"], 0.45);
}

TEST_F(ProductosExcel, ErroresDelArchivo) {
  struct Caso {
    std::string bytes, error;
  };
  // Expected texts are prefixes, since the message for an unreadable workbook goes on with further
  // detail. The last two cases fix the header rule: "nombre producto" does not count as "nombre",
  // and a title row is taken as the header row instead of being skipped in search of a better one.
  const Caso casos[] = {
      {"nombre,codigo\n", "Error abriendo Excel: "},
      {libro({}), "Archivo vacío"},
      {libro({{"nombre producto", "codigo"}, {"x", "y"}}), "Columna 'nombre' es requerida"},
      {libro({{"Lista de productos"}, {"nombre", "codigo"}, {"x", "y"}}), "Columna 'nombre' es requerida"},
  };
  for (const auto& c : casos) {
    auto e = err("importar_productos_excel", {{"archivoBytes", a_json(c.bytes)}});
    EXPECT_EQ(e.substr(0, c.error.size()), c.error) << e;
  }
  // 300 does not fit in a byte, so the argument must be refused by name instead of being cut down
  // to 44.
  EXPECT_NE(err("importar_productos_excel", {{"archivoBytes", {1, 300}}}).find("«archivoBytes"), std::string::npos);
  // None of the refused files may leave a product behind.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM productos"), 0);
}

// The sheet is written with accented headers; a sheet written with them, one
// written before them and one typed in capitals all fill the same fields.
TEST_F(ProductosExcel, CabecerasConYSinTilde) {
  ok("crear_categoria", {{"categoria", {{"nombre", "Lácteos"}, {"activo", true}}}});
  // The position matters: each set lists code, barcode, description, category and minimum stock in
  // the order in which the values are added to the row below.
  const std::vector<std::vector<std::string>> cabeceras = {
      {"código", "código_barras", "descripción", "categoría", "stock_mínimo"},
      {"codigo", "codigo_barras", "descripcion", "categoria", "stock_minimo"},
      {"CÓDIGO", "CÓDIGO_BARRAS", "DESCRIPCIÓN", "CATEGORÍA", "STOCK_MÍNIMO"},
  };
  for (size_t k = 0; k < cabeceras.size(); ++k) {
    // Each pass needs its own code, or it would update the product of the pass before, and its own
    // barcode, because barcodes are unique.
    const std::string codigo = "T-" + std::to_string(k), barras = "786100000" + std::to_string(k);
    // json::array makes certain that one braced value becomes a row with one cell.
    json cab = json::array({"nombre"}), fila = json::array({"Queso " + std::to_string(k)});
    for (const auto& h : cabeceras[k]) cab.push_back(h);
    for (const std::string& v : {codigo, barras, std::string("Fresco"), std::string("Lácteos")}) fila.push_back(v);
    // Added apart from the texts so that it reaches the workbook as a number.
    fila.push_back(4);
    auto r = importar(libro(std::vector<json>{cab, fila}));
    EXPECT_EQ(r["creados"], 1) << r.dump();
    // A header that was not recognised would leave its field at a default, and the joined text
    // shows which one. The minimum stock reads 4.0 because the column stores a real number.
    EXPECT_EQ(sql_text("SELECT COALESCE(p.codigo_barras, '') || '|' || COALESCE(p.descripcion, '') || '|' || "
                       "COALESCE(c.nombre, '') || '|' || p.stock_minimo FROM productos p LEFT JOIN categorias c "
                       "ON c.id = p.categoria_id WHERE p.codigo = '" + codigo + "'"),
              barras + "|Fresco|Lácteos|4.0")
        << k;
  }
}

// Covers how rows find their product: by exact code, with a generated code when the cell is empty,
// and with a later row of the same file seeing what an earlier one wrote.
TEST_F(ProductosExcel, CabecerasFilasYCodigos) {
  producto("Existente", {{"codigo", "P0001"}, {"activo", false}, {"precio_minimo", 0.9}});
  // Fills P0002 to P0009, so that the nameless row with P0005 has an existing product it could
  // wrongly update.
  for (int i = 2; i <= 9; ++i) producto("x", {{"codigo", "P000" + std::to_string(i)}});
  // The highest code lies far above the number of products, which tells a generator that continues
  // from the highest code from one that counts rows.
  producto("Grande", {{"codigo", "P20417"}});
  // Headers in any case and with blanks; the table starts at B3; an empty row and a nameless row are skipped.
  auto r = importar(libro({{" NOMBRE ", "Codigo", "precio_venta", "otra"},
                           {"Nuevo A", nullptr, 3},
                           {},
                           {nullptr, "P0005", 9},
                           {"Actualizado", "P0001", 4},
                           {"Minuscula", "p0001", 1},
                           {"Doble", "Z-1", 1},
                           {"Doble 2", "Z-1", 2}},
                          3, 2));
  // The three new ones are Nuevo A, Minuscula and Doble. The two updates are Actualizado and Doble
  // 2, which meets the Z-1 created one row before. Skipped rows count neither as created nor as
  // errors.
  EXPECT_EQ(r["creados"], 3);
  EXPECT_EQ(r["actualizados"], 2);
  EXPECT_EQ(r["errores"], 0);
  // The row without a code gets the highest number plus one: 20417 + 1 = 20418.
  EXPECT_EQ(sql_text("SELECT codigo FROM productos WHERE nombre = 'Nuevo A'"), "P20418");
  // The update keeps the product out of service and its minimum price.
  EXPECT_EQ(sql_text("SELECT nombre || '|' || activo || '|' || precio_minimo || '|' || precio_venta FROM productos WHERE codigo = 'P0001'"),
            "Actualizado|0|0.9|4.0");
  // Codes are compared with their case, so p0001 is a new product next to P0001.
  EXPECT_EQ(sql_text("SELECT nombre FROM productos WHERE codigo = 'p0001'"), "Minuscula");
  // With a code repeated in the file, the last row wins.
  EXPECT_EQ(sql_text("SELECT nombre || '|' || precio_venta FROM productos WHERE codigo = 'Z-1'"), "Doble 2|2.0");
}

TEST_F(ProductosExcel, ColumnaAusenteNoCambiaElValor) {
  int64_t cat = ok("crear_categoria", {{"categoria", {{"nombre", "Lacteos"}, {"activo", true}}}}).get<int64_t>();
  // Gives the fields values that differ from the fixture's defaults, so a field reset by the
  // import does not go unnoticed.
  producto("Queso", {{"codigo", "Q1"}, {"categoria_id", cat}, {"descripcion", "Fresco"}, {"precio_costo", 2.0},
                     {"precio_venta", 3.5}, {"iva_porcentaje", 15.0}, {"incluye_iva", true}, {"stock_actual", 9.0},
                     {"stock_minimo", 2.0}, {"unidad_medida", "KG"}, {"codigo_barras", "555"}, {"requiere_serie", true}});
  std::string antes = fila_producto("Q1");
  auto r = importar(libro({{"codigo", "nombre"}, {"Q1", "Queso fresco"}}));
  EXPECT_EQ(r["actualizados"], 1);
  std::string despues = fila_producto("Q1");
  // Compares everything after the first bar, that is, the whole product except its name, the one
  // field the sheet was meant to change.
  EXPECT_EQ(despues.substr(despues.find('|')), antes.substr(antes.find('|')));
  EXPECT_EQ(despues.substr(0, despues.find('|')), "Queso fresco");
  // A column that is present but empty takes the import's value for an empty cell.
  importar(libro({{"codigo", "nombre", "categoria", "precio_costo", "unidad_medida"}, {"Q1", "Queso", nullptr, nullptr, nullptr}}));
  // The empty cells put the product in General, with cost 0 and unit UND, where leaving the
  // columns out kept Lacteos, 2.0 and KG.
  EXPECT_EQ(sql_text("SELECT c.nombre || '|' || p.precio_costo || '|' || p.unidad_medida FROM productos p JOIN categorias c "
                     "ON c.id = p.categoria_id WHERE p.codigo = 'Q1'"),
            "General|0.0|UND");
}

TEST_F(ProductosExcel, CambioDeStockQuedaEnElKardex) {
  producto("Arroz", {{"codigo", "AR"}, {"stock_actual", 10.0}, {"precio_costo", 1.2}});
  importar(libro({{"codigo", "nombre", "stock_actual"}, {"AR", "Arroz", 25}, {"NUEVO", "Fideo", 4}, {"CERO", "Sal", 0}}));
  // The movement records the difference, 25 - 10 = 15, between the old and the new stock, at the
  // product's stored cost because the sheet has no cost column. The filter on AJUSTE keeps other
  // movements of the same product out of the result.
  EXPECT_EQ(sql_text("SELECT tipo || '|' || cantidad || '|' || stock_anterior || '|' || stock_nuevo || '|' || costo_unitario "
                     "FROM movimientos_inventario m JOIN productos p ON p.id = m.producto_id WHERE p.codigo = 'AR' AND tipo = 'AJUSTE'"),
            "AJUSTE|15.0|10.0|25.0|1.2");
  // A product created with stock gets an opening movement from 0 to 4 instead of an adjustment.
  EXPECT_EQ(sql_text("SELECT tipo || '|' || cantidad || '|' || stock_anterior || '|' || stock_nuevo FROM movimientos_inventario m "
                     "JOIN productos p ON p.id = m.producto_id WHERE p.codigo = 'NUEVO'"),
            "INICIAL|4.0|0.0|4.0");
  // Creating a product with stock 0 changes no quantity, so the stock card stays empty.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM movimientos_inventario m JOIN productos p ON p.id = m.producto_id WHERE p.codigo = 'CERO'"), 0);
  // The same stock again: no movement.
  int64_t n = sql_int("SELECT COUNT(*) FROM movimientos_inventario");
  importar(libro({{"codigo", "nombre", "stock_actual"}, {"AR", "Arroz", 25}}));
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM movimientos_inventario"), n);
}

// A negative price or rate refuses its row with the text of the product's
// form; the other rows go on. Stock may be negative.
TEST_F(ProductosExcel, PreciosNegativosRechazanLaFila) {
  auto r = importar(libro({{"codigo", "nombre", "precio_costo", "precio_venta", "iva_porcentaje", "stock_actual"},
                           {"N1", "Costo negativo", -1, 2, 15, 1},
                           {"N2", "Venta negativa", 1, -2, 15, 1},
                           {"N3", "IVA negativo", 1, 2, -15, 1},
                           {"N4", "Stock negativo", 1, 2, 15, -3}}));
  // The ending shared by the three messages; the name of the offending column goes in front of it.
  const std::string kNegativo = " no puede ser un valor negativo; ingrese 0 o un valor mayor";
  EXPECT_EQ(r["creados"], 1);
  EXPECT_EQ(r["errores"], 3);
  // Row numbers are those of the sheet: the header is row 1, so N1 is row 2. Each bad row has a
  // different wrong column, which shows that the message names the right one.
  EXPECT_EQ(r["mensajes"], json({"Fila 2: precio_costo" + kNegativo, "Fila 3: precio_venta" + kNegativo,
                                 "Fila 4: iva_porcentaje" + kNegativo}));
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM productos WHERE codigo IN ('N1', 'N2', 'N3')"), 0);
  EXPECT_DOUBLE_EQ(sql_num("SELECT stock_actual FROM productos WHERE codigo = 'N4'"), -3);
}

TEST_F(ProductosExcel, FechasDeCaducidadYLotes) {
  // Each row is one way to write or omit the expiry data. C9 repeats the unreadable date of C7 but
  // has expiry control off, so its date must not be examined.
  std::vector<json> filas = {{"codigo", "nombre", "requiere_caducidad", "stock_actual", "lote", "fecha_caducidad"},
                             {"C1", "Celda fecha", 1, 20, "L1", {{"fecha", "2026-12-31"}}},
                             {"C2", "Numero", 1, 5, nullptr, 45823},
                             {"C3", "Texto numero", 1, 5, "T", "45823"},
                             {"C4", "Texto fecha", 1, 5, "T", " 2026-01-31 "},
                             {"C5", "Sin fecha", 1, 20, nullptr, nullptr},
                             {"C6", "Stock cero", 1, 0, "L", "2026-05-05"},
                             {"C7", "Ilegible", 1, 5, "L", "31/12/2026"},
                             {"C8", "Anio suelto", 1, 5, "L", 2026},
                             {"C9", "Sin control", 0, 5, "L", "31/12/2026"}};
  auto r = importar(libro(filas));
  // C1 to C6 and C9 are created and C7 and C8 refused. Lots come from C1 to C4 alone: C5 has no
  // date, C6 no stock and C9 no expiry control.
  EXPECT_EQ(r["creados"], 7);
  EXPECT_EQ(r["errores"], 2);
  EXPECT_EQ(r["lotes_creados"], 4);
  EXPECT_EQ(r["warnings_caducidad"], json({"Sin fecha"}));
  // C8 holds the number 2026, which as a day serial would be a date in July 1905. It is refused as
  // a loose year instead of being stored as that date.
  EXPECT_EQ(r["mensajes"], json({"Fila 8: Fecha de caducidad inválida: '31/12/2026'. Formato esperado: YYYY-MM-DD",
                                 "Fila 9: Fecha de caducidad inválida: '2026'. Formato esperado: YYYY-MM-DD"}));
  auto lote = [&](const std::string& cod) {
    return sql_text("SELECT COALESCE(lote, 'NULL') || '@' || fecha_caducidad || '=' || cantidad || '/' || cantidad_inicial "
                    "FROM lotes_caducidad l JOIN productos p ON p.id = l.producto_id WHERE p.codigo = '" + cod + "'");
  };
  EXPECT_EQ(lote("C1"), "L1@2026-12-31=20.0/20.0");
  // Serial 45823 counts days from 1899-12-30 and gives 2025-06-15. The same number as text in C3
  // must give the same date, and the empty lot cell here is stored as NULL.
  EXPECT_EQ(lote("C2"), "NULL@2025-06-15=5.0/5.0");
  EXPECT_EQ(lote("C3"), "T@2025-06-15=5.0/5.0");
  EXPECT_EQ(lote("C4"), "T@2026-01-31=5.0/5.0");
  // The sheet asked for 20 units, but without a date there is no lot to hold them; the product is
  // created with stock 0 and its name goes into the warnings.
  EXPECT_EQ(sql_num("SELECT stock_actual FROM productos WHERE codigo = 'C5'"), 0);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM productos WHERE codigo IN ('C7', 'C8')"), 0);  // refused rows leave nothing
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM lotes_caducidad l JOIN productos p ON p.id = l.producto_id WHERE p.codigo IN ('C6', 'C9')"), 0);
  // Each underscore matches one character, so a date stored as a serial number or with a time
  // attached would be counted here.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM lotes_caducidad WHERE fecha_caducidad NOT LIKE '____-__-__'"), 0);

  // The same file again registers no lot a second time.
  auto r2 = importar(libro(filas));
  // This includes the lot of C2, whose name is NULL: a plain SQL equality never matches NULL, so
  // recognising that lot as already registered needs a comparison that allows for it.
  EXPECT_EQ(r2["lotes_creados"], 0);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM lotes_caducidad"), 4);
}

TEST_F(ProductosExcel, BanderasPreciosDeListaYFilasRechazadas) {
  lista("Mayorista Norte");
  lista("Otra");
  // Owns barcode 777, so the row F6 breaks the unique constraint once its product is written.
  producto("Dueño del codigo", {{"codigo_barras", "777"}});
  auto r = importar(libro({{"codigo", "nombre", "incluye_iva", "es_servicio", "precio_venta", "PRECIO_Mayorista_Norte",
                            "precio_otra", "codigo_barras", "categoria"},
                           {"F1", "Si texto", "SI", "1", nullptr, 5, nullptr, nullptr, "lacteos"},
                           {"F2", "Yes", "Yes", 1.0, 10, "x", 0, nullptr, "LÁCTEOS"},
                           {"F3", "True", true, true, nullptr, nullptr, nullptr, nullptr, "Lacteos"},
                           {"F4", "Acento", "Sí", "si", 0, nullptr, nullptr, nullptr, nullptr},
                           {"F5", "Dos", 2, 2, nullptr, nullptr, 3, nullptr, nullptr},
                           {"F6", "Repetido", 1, 1, 1, nullptr, nullptr, "777", "Categoria nueva"},
                           {"F7", "Uno punto cero", "1.0", "1.0", nullptr, nullptr, nullptr, nullptr, nullptr}}));
  // All rows but F6 are created, which shows that a failure in the database undoes its own row and
  // lets F7 go on.
  EXPECT_EQ(r["creados"], 6);
  EXPECT_EQ(r["errores"], 1);
  ASSERT_EQ(r["mensajes"].size(), 1u);
  EXPECT_EQ(r["mensajes"][0], "Fila 7: UNIQUE constraint failed: productos.codigo_barras");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM categorias WHERE nombre = 'Categoria nueva'"), 0);  // the refused row left nothing

  // Joins both flags into two digits, incluye_iva first: "10" means tax included and not a
  // service.
  auto banderas = [&](const std::string& cod) {
    return sql_text("SELECT incluye_iva || es_servicio FROM productos WHERE codigo = '" + cod + "'");
  };
  EXPECT_EQ(banderas("F1"), "11");
  EXPECT_EQ(banderas("F2"), "11");
  EXPECT_EQ(banderas("F3"), "10");  // a boolean cell: shown "true" counts for incluye_iva only
  // The accented "Sí" does not count for incluye_iva, nor does "si" for es_servicio.
  EXPECT_EQ(banderas("F4"), "00");
  // Only a value of one switches a flag on; the number 2 is not taken as true.
  EXPECT_EQ(banderas("F5"), "00");
  EXPECT_EQ(banderas("F7"), "11");
  // The lookup sits inside COALESCE as a subquery, so a price that does not exist comes back as
  // the text NULL instead of as a query without rows.
  auto precio = [&](const std::string& cod, const std::string& l) {
    return sql_text("SELECT COALESCE((SELECT pp.precio FROM precios_producto pp JOIN listas_precios li ON li.id = pp.lista_precio_id "
                    "JOIN productos p ON p.id = pp.producto_id WHERE p.codigo = '" + cod + "' AND li.nombre = '" + l + "'), 'NULL')");
  };
  // Sale price empty, one list 5: sale price 5 and both lists 5.
  EXPECT_EQ(sql_num("SELECT precio_venta FROM productos WHERE codigo = 'F1'"), 5);
  // The header PRECIO_Mayorista_Norte found the list Mayorista Norte, so the case of the header is
  // ignored and its underscores stand for blanks.
  EXPECT_EQ(precio("F1", "Mayorista Norte"), "5.0");
  EXPECT_EQ(precio("F1", "Otra"), "5.0");
  // Sale price 10, list cells text and 0: both lists 10.
  EXPECT_EQ(precio("F2", "Mayorista Norte"), "10.0");
  EXPECT_EQ(precio("F2", "Otra"), "10.0");
  // No sale price and no list price: nothing written; the default list is never touched.
  EXPECT_EQ(precio("F3", "Mayorista Norte"), "NULL");
  // F5 mirrors F1: here the 3 is under precio_otra, and the empty cell of Mayorista Norte takes
  // the same price.
  EXPECT_EQ(precio("F5", "Otra"), "3.0");
  EXPECT_EQ(precio("F5", "Mayorista Norte"), "3.0");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM precios_producto pp JOIN listas_precios l ON l.id = pp.lista_precio_id WHERE l.es_default = 1"), 0);
  // lacteos, LÁCTEOS and Lacteos: the database folds only unaccented letters.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM categorias WHERE LOWER(nombre) = 'lacteos'"), 1);
  // F1 creates lacteos and F3 reuses it, while F2 gets a category of its own because Á is not
  // folded to á.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM categorias WHERE nombre = 'LÁCTEOS'"), 1);
  EXPECT_EQ(sql_text("SELECT c.nombre FROM productos p JOIN categorias c ON c.id = p.categoria_id WHERE p.codigo = 'F4'"), "General");
}

}  // namespace
}  // namespace pos::test
