// Customer spreadsheets: the export and the template read back with an
// independent reader (openpyxl), and the import of workbooks built cell by cell.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "platform/data_dir.hpp"
#include "support/fixture.hpp"
#include "support/xlsx_columnas.hpp"

namespace pos::test {
namespace {

// One cell of a workbook to import: text, number, boolean or nothing.
using Celda = std::variant<std::monostate, std::string, double, bool>;
using Filas = std::vector<std::vector<Celda>>;

// Fixture for both directions. libro builds a workbook whose bytes go to importar; exportado runs
// an export command and returns the file's bytes, which describir reads with openpyxl or importar
// takes back in. Workbooks travel as JSON arrays of byte values, the form the import command
// receives.
class ClientesExcel : public PosTest {
 protected:
  // Writes the rows into the first sheet of a new workbook and answers its bytes.
  json libro(const Filas& filas, const char* hoja = "Clientes") {
    // Each call reuses this path. That works because the bytes are read into the result before
    // returning, so a test can build several workbooks in one list.
    std::string ruta = (dir_.path() / "entrada.xlsx").string();
    lxw_workbook* wb = workbook_new(ruta.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, hoja);
    for (size_t r = 0; r < filas.size(); ++r)
      for (size_t c = 0; c < filas[r].size(); ++c) {
        // At most one of the three branches matches. A monostate matches none and leaves the cell
        // unwritten; libxlsxwriter also writes nothing for an empty text without a format, so
        // S("") gives a missing cell too.
        const Celda& v = filas[r][c];
        auto row = static_cast<lxw_row_t>(r);
        auto col = static_cast<lxw_col_t>(c);
        if (auto* s = std::get_if<std::string>(&v)) worksheet_write_string(ws, row, col, s->c_str(), nullptr);
        if (auto* d = std::get_if<double>(&v)) worksheet_write_number(ws, row, col, *d, nullptr);
        if (auto* b = std::get_if<bool>(&v)) worksheet_write_boolean(ws, row, col, *b, nullptr);
      }
    // The file is only written out when the workbook is closed, so the close has to come before
    // the read below. It also frees the workbook, and ws must not be used afterwards.
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return bytes(leer_archivo(ruta));
  }

  static std::string leer_archivo(const std::string& ruta) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
    // with no error raised here.
    std::ifstream in(ruta, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static json bytes(const std::string& s) {
    json a = json::array();
    // The loop variable is unsigned so that high bytes stay between 128 and 255: 0xD0 becomes 208,
    // where a signed char would give -48.
    for (unsigned char ch : s) a.push_back(ch);
    return a;
  }

  // The workbook an export writes among the generated files, as its bytes.
  json exportado(const std::string& comando) {
    // Only a file name is sent as ruta; the command writes it in the generated files folder under
    // the data directory, and that is where it is read from.
    const std::string nombre = comando + ".xlsx";
    ok(comando, {{"ruta", nombre}});
    return bytes(leer_archivo((carpeta_generados(ctx_.data_dir) / nombre).string()));
  }

  json importar(const json& archivo) { return ok("importar_clientes_excel", {{"archivoBytes", archivo}}); }

  // Writes a command's workbook to disk and describes it with openpyxl: one
  // JSON object per sheet with its cells (value and type), header styles and
  // column widths.
  json describir(const json& archivo) {
    std::string ruta = (dir_.path() / "salida.xlsx").string();
    {
      // The inner block closes the stream at its end, which flushes the file before Python opens
      // it.
      std::ofstream out(ruta, std::ios::binary);
      for (const auto& b : archivo) out.put(static_cast<char>(b.get<int>()));
    }
    // iter_rows walks the whole used area, so an empty cell still appears, with a null value, and
    // columns keep their positions. Colours that are not plain text are reported as null, which
    // keeps the output valid JSON.
    const char* script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
texto = lambda v: v if isinstance(v, str) else None
out = {"hojas": wb.sheetnames}
for ws in wb.worksheets:
    filas = []
    for row in ws.iter_rows():
        filas.append([{"v": c.value, "t": c.data_type} for c in row])
    h = ws["A1"]
    out[ws.title] = {
        "filas": filas,
        "anchos": {k: round(d.width, 2) for k, d in ws.column_dimensions.items() if d.width},
        "a1": {"bold": bool(h.font.b), "color": texto(h.font.color.rgb if h.font.color else None),
               "fill": texto(h.fill.fgColor.rgb) if h.fill and h.fill.fill_type else None,
               "borde": [h.border.left.style, h.border.right.style, h.border.top.style, h.border.bottom.style]},
        "a2_bold": bool(ws["A2"].font.b),
    }
print(json.dumps(out))
)PY";
    // With -c, the argument after the script becomes sys.argv[1], so the path needs no quoting.
    std::string salida = correr({"/usr/bin/python3", "-c", script, ruta});
    return json::parse(salida);
  }

  // Runs a program without a shell and answers its standard output.
  static std::string correr(std::vector<std::string> argv) {
    // tubo[0] is the end to read from and tubo[1] the end to write to.
    int tubo[2];
    if (pipe(tubo) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
      // The child's standard output becomes the pipe. After that the two original descriptors are
      // spare and are closed, leaving descriptor 1 as the child's only hold on the pipe.
      dup2(tubo[1], 1);
      close(tubo[0]);
      close(tubo[1]);
      // execv wants a null-terminated array of mutable pointers. They point into argv, which is
      // passed by value and lives until the program is replaced.
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      // execv does not search PATH, so the first argument has to be a full path, as it is in
      // describir.
      execv(args[0], args.data());
      // Reached only if the program could not be started. _exit leaves without running the test
      // process's exit handlers or flushing its buffers a second time, and 127 makes the parent's
      // status check fail.
      _exit(127);
    }
    // The parent must give up its own write end: while it stays open, read never reports the end
    // of the data and the loop below would wait forever.
    close(tubo[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(tubo[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(tubo[0]);
    int st = 0;
    // The wait comes after the pipe is drained. In the opposite order, a child with more output
    // than the pipe holds would block on writing while the parent blocked on waiting.
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "python3/openpyxl falló";
    return out;
  }

  int64_t categoria(const std::string& nombre, bool permite, int64_t dias, double limite, double descuento) {
    // The category is inserted directly, without the es_default flag, so General remains the
    // default in these tests. The columns not named here take the table's own defaults.
    sql(fmt::format("INSERT INTO categorias_clientes (nombre, permite_credito, dias_credito, limite_credito, "
                    "descuento_pct) VALUES ('{}', {}, {}, {}, {})",
                    nombre, permite ? 1 : 0, dias, limite, descuento));
    return sql_int("SELECT MAX(id) FROM categorias_clientes");
  }
  int64_t general() { return sql_int("SELECT id FROM categorias_clientes WHERE nombre = 'General'"); }
  std::string fila(const std::string& ident) {
    // One customer as ten parts split by "|". NULL shows as the word and an empty text as nothing
    // between the bars, so "Ana||||" followed by the category means that address, phone and email
    // were stored as empty texts.
    return sql_text("SELECT tipo_identificacion || '|' || nombre || '|' || COALESCE(direccion, 'NULL') || '|' || "
                    "COALESCE(telefono, 'NULL') || '|' || COALESCE(email, 'NULL') || '|' || "
                    "COALESCE(categoria_id, 'NULL') || '|' || permite_credito || '|' || dias_credito || '|' || "
                    "limite_credito || '|' || descuento_pct FROM clientes WHERE identificacion = '" + ident + "'");
  }
};

// Makes the cell's type certain. A bare char pointer converts to bool by a built-in conversion,
// which older rules for std::variant prefer over building a std::string, so a literal could end up
// as a boolean cell.
std::string S(const char* s) { return s; }

// ---------------------------------------------------------------- export and template

TEST_F(ClientesExcel, ExportacionConEstilosTiposYAnchos) {
  int64_t vip = categoria("VIP", true, 30, 250.5, 4);
  // Ana fills each column, while Bob lacks identification, contact data and category, so the two
  // rows show both how values are written and how gaps are.
  sql(fmt::format("INSERT INTO clientes (tipo_identificacion, identificacion, nombre, direccion, telefono, email, "
                  "categoria_id, permite_credito, dias_credito, limite_credito, descuento_pct) VALUES "
                  "('CEDULA', '0912345675', 'Ana Núñez', 'Malecón 1', '0999', 'ana@x.ec', {}, 1, 30, 250.5, 4), "
                  "('PASAPORTE', NULL, 'Bob', NULL, NULL, NULL, NULL, 0, 0, 0, 0)",
                  vip));
  sql("INSERT INTO clientes (nombre, activo) VALUES ('Retirado', 0)");
  auto d = describir(exportado("exportar_clientes_excel"));
  EXPECT_EQ(d["hojas"], json::array({"Clientes"}));
  const auto& h = d["Clientes"];
  const auto& filas = h["filas"];
  ASSERT_EQ(filas.size(), 4u);  // header, Ana, Bob, CONSUMIDOR FINAL (name order, retired left out)
  std::vector<std::string> enc;
  for (const auto& c : filas[0]) enc.push_back(c["v"].get<std::string>());
  EXPECT_EQ(enc, (std::vector<std::string>{"tipo_identificación", "identificación", "nombre", "categoría", "dirección",
                                            "teléfono", "email", "permite_crédito", "días_crédito", "límite_crédito",
                                            "descuento_pct"}));
  EXPECT_EQ(h["a1"]["bold"], true);
  EXPECT_EQ(h["a1"]["color"], "FFFFFFFF");
  EXPECT_EQ(h["a1"]["fill"], "FF2563EB");
  EXPECT_EQ(h["a1"]["borde"], json::array({"thin", "thin", "thin", "thin"}));
  EXPECT_EQ(h["a2_bold"], false);

  // Collects the values of one row, without the types, so that a whole row can be compared as one
  // JSON text.
  auto valores = [&](size_t r) {
    std::vector<json> v;
    for (const auto& c : filas[r]) v.push_back(c["v"]);
    return v;
  };
  auto ana = valores(1);
  // permite_credito leaves as the number 1, not as a boolean cell, and the category leaves as its
  // name, not its id.
  EXPECT_EQ(json(ana).dump(), "[\"CEDULA\",\"0912345675\",\"Ana Núñez\",\"VIP\",\"Malecón 1\",\"0999\",\"ana@x.ec\",1,30,"
                              "250.5,4]");
  EXPECT_EQ(filas[1][1]["t"], "s");  // identification as text keeps its zero
  EXPECT_EQ(filas[1][7]["t"], "n");
  auto bob = valores(2);
  // Empty texts leave the cell empty.
  EXPECT_EQ(json(bob).dump(), "[\"PASAPORTE\",null,\"Bob\",null,null,null,null,0,0,0,0]");
  EXPECT_EQ(valores(3)[2], "CONSUMIDOR FINAL");
  // The padding is 5 pixels on characters 7 pixels wide: (18 × 7 + 5) / 7 = 131 / 7, or 18.71
  // after rounding. The 90 of the instructions sheet becomes 90.71 in the same way.
  EXPECT_EQ(h["anchos"]["A"], 18.71);  // openpyxl reports the stored width (18 + padding)
  EXPECT_GT(h["anchos"]["C"].get<double>(), h["anchos"]["E"].get<double>());
  EXPECT_GT(h["anchos"]["E"].get<double>(), h["anchos"]["A"].get<double>());
}

TEST_F(ClientesExcel, PlantillaConCategoriasDelSistema) {
  categoria("Zeta", false, 0, 0, 0);
  sql("INSERT INTO categorias_clientes (nombre, activo) VALUES ('Retirada', 0)");
  auto d = describir(exportado("exportar_plantilla_clientes"));
  EXPECT_EQ(d["hojas"], json::array({"Clientes", "Instrucciones"}));
  const auto& c = d["Clientes"]["filas"];
  ASSERT_EQ(c.size(), 4u);
  // The template stops at email: it has 7 columns against the 11 of the export, and the four
  // credit columns are the ones left out.
  ASSERT_EQ(c[0].size(), 7u);
  EXPECT_EQ(c[0][6]["v"], "email");
  EXPECT_EQ(d["Clientes"]["a1"]["fill"], "FF2563EB");
  EXPECT_EQ(c[1][0]["v"], "CEDULA");
  EXPECT_EQ(c[1][1]["t"], "s");
  // The sample must be a text cell with its leading zero, since a number cell would drop it. Only
  // the length and the first two digits are checked, not the exact number.
  std::string ced = c[1][1]["v"];
  EXPECT_EQ(ced.size(), 10u);
  EXPECT_EQ(ced.substr(0, 2), "09");
  std::string ruc = c[2][1]["v"];
  EXPECT_EQ(ruc.size(), 13u);
  // The text after the first ten digits, which has to be the 001 ending.
  EXPECT_EQ(ruc.substr(10), "001");
  EXPECT_EQ(c[1][2]["v"], "Juan Pérez");
  EXPECT_EQ(c[2][4]["v"], "Andrés Marín y Aguirre");
  EXPECT_EQ(c[3][1]["v"], "9999999999999");
  for (size_t r = 1; r <= 3; ++r) EXPECT_EQ(c[r][3]["v"], "General") << r;  // the default comes first

  const auto& ins = d["Instrucciones"];
  std::vector<std::string> lineas;
  // Blank lines of the sheet come back as null cells and are turned into empty texts, so the
  // indexes below match the sheet's rows minus one.
  for (const auto& f : ins["filas"]) lineas.push_back(f[0]["v"].is_null() ? "" : f[0]["v"].get<std::string>());
  // Nine fixed lines plus one for each active category, General and Zeta. "Retirada" is inactive
  // and must not appear.
  ASSERT_EQ(lineas.size(), 11u);
  EXPECT_EQ(lineas[0], "Cómo llenar esta plantilla");
  EXPECT_EQ(ins["a1"]["bold"], true);
  EXPECT_EQ(ins["a1"]["fill"], nullptr);
  EXPECT_EQ(lineas[2], "COLUMNAS OBLIGATORIAS: nombre");
  // rfind with position 0 can match only at the start, so this tests the beginning of the line and
  // leaves the rest of its wording free.
  EXPECT_EQ(lineas[6].rfind("          Al asignar una categoría, el cliente HEREDA", 0), 0u);
  EXPECT_EQ(lineas[8], "CATEGORÍAS DISPONIBLES EN SU SISTEMA:");
  EXPECT_EQ(lineas[9], "  - General");
  EXPECT_EQ(lineas[10], "  - Zeta");
  EXPECT_EQ(ins["anchos"]["A"], 90.71);

  // With no active category the samples say "General" and no category is listed.
  sql("UPDATE categorias_clientes SET activo = 0");
  d = describir(exportado("exportar_plantilla_clientes"));
  EXPECT_EQ(d["Clientes"]["filas"][1][3]["v"], "General");
  // The 11 lines of before less the two category lines.
  EXPECT_EQ(d["Instrucciones"]["filas"].size(), 9u);
}

// Every column's width is declared once: overlapping <col> ranges make
// spreadsheet programs offer to repair the file.
TEST_F(ClientesExcel, AnchosDeColumnaSinRangosSolapados) {
  // Turns the JSON bytes back into the raw contents of the file, which is the form
  // columnas_declaradas is given.
  auto xlsx = [&](const char* comando) {
    std::string s;
    for (const auto& b : exportado(comando)) s.push_back(static_cast<char>(b.get<int>()));
    return s;
  };
  // From here on this local string hides the fixture's method of the same name. The lambda above
  // was written before the declaration, so its call still reaches the method.
  std::string exportado = xlsx("exportar_clientes_excel");
  // One width per column, in order: 11 for the export. The template is checked the same way, with
  // 7 columns on its first sheet and one on the instructions sheet.
  comprobar_anchos(columnas_declaradas(exportado, "xl/worksheets/sheet1.xml"),
                   {18, 18, 32, 18, 30, 18, 18, 18, 18, 18, 18});
  std::string plantilla = xlsx("exportar_plantilla_clientes");
  comprobar_anchos(columnas_declaradas(plantilla, "xl/worksheets/sheet1.xml"), {20, 20, 30, 20, 30, 20, 28});
  comprobar_anchos(columnas_declaradas(plantilla, "xl/worksheets/sheet2.xml"), {90});
}

// ---------------------------------------------------------------- import

TEST_F(ClientesExcel, IdaYVuelta) {
  int64_t vip = categoria("VIP", true, 30, 250.5, 4);
  sql(fmt::format("INSERT INTO clientes (tipo_identificacion, identificacion, nombre, direccion, telefono, email, "
                  "categoria_id, permite_credito, dias_credito, limite_credito, descuento_pct) VALUES "
                  "('CEDULA', '0912345675', 'Ana Núñez', 'Malecón 1', '0999', 'ana@x.ec', {}, 1, 30, 250.5, 4), "
                  "('PASAPORTE', NULL, 'Bob', NULL, NULL, NULL, NULL, 0, 0, 0, 0)",
                  vip));
  // Taken before the import to show that a trip out and back leaves a complete customer exactly as
  // it was.
  std::string antes = fila("0912345675");
  auto r = importar(exportado("exportar_clientes_excel"));
  // Customers with an identification are updated; those without one come in again.
  EXPECT_EQ(r.dump(), "{\"creados\":1,\"actualizados\":2,\"errores\":0,\"mensajes\":[]}");
  EXPECT_EQ(fila("0912345675"), antes);
  // Bob has no identification to be found by, so his row cannot be matched with the stored one and
  // creates a second Bob.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM clientes WHERE nombre = 'Bob'"), 2);
  // The customer itself is the same, but the sheet's empty contact cells have been stored as empty
  // texts, and its category and credit are those of General.
  EXPECT_EQ(fila("9999999999999"), fmt::format("CEDULA|CONSUMIDOR FINAL||||{}|0|0|0.0|0.0", general()));
}

// The sheet is written with accented headers; a sheet written with them, one
// written before them and one typed in capitals all fill the same fields.
TEST_F(ClientesExcel, CabecerasConYSinTilde) {
  int64_t vip = categoria("VIP", false, 0, 0, 0);
  const std::vector<std::vector<std::string>> cabeceras = {
      {"tipo_identificación", "identificación", "categoría", "dirección", "teléfono"},
      {"tipo_identificacion", "identificacion", "categoria", "direccion", "telefono"},
      {"TIPO_IDENTIFICACIÓN", "IDENTIFICACIÓN", "CATEGORÍA", "DIRECCIÓN", "TELÉFONO"},
  };
  // One customer per set of headers, each with a valid check digit: for 0900000027 the weighted
  // sum is 9 + 4 = 13, so the digit that completes 20 is 7.
  const char* ids[] = {"0900000001", "0900000027", "0900000035"};
  for (size_t k = 0; k < cabeceras.size(); ++k) {
    // The sheet starts with the name column alone. The two loops then add headers and values in
    // the same order, which is what keeps each value under its own header.
    Filas f = {{S("nombre")}, {"Cliente " + std::to_string(k)}};
    for (const auto& h : cabeceras[k]) f[0].push_back(h);
    for (const char* v : {"CEDULA", ids[k], "VIP", "Av. Loja", "072222222"}) f[1].push_back(S(v));
    auto r = importar(libro(f));
    EXPECT_EQ(r["creados"], 1) << r.dump();
    EXPECT_EQ(fila(ids[k]), fmt::format("CEDULA|Cliente {}|Av. Loja|072222222||{}|0|0|0.0|0.0", k, vip)) << k;
  }
}

TEST_F(ClientesExcel, ErroresDeArchivoCompleto) {
  struct Caso {
    std::string nombre;
    json archivo;
    std::string prefijo;
  };
  // A prefix that ends in a blank is followed by detail from the reader, so only its start is
  // fixed; the other messages must match in full. The old XLS case gives its length explicitly, so
  // that the text is exactly the 8 signature bytes, padded with zeros to 512.
  std::vector<Caso> casos = {
      {"bytes vacios", json::array(), "Error abriendo Excel: "},
      {"no es zip", bytes("hola, no soy un libro"), "Error abriendo Excel: "},
      {"formato XLS antiguo", bytes(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0')),
       "Error abriendo Excel: "},
      {"hoja vacia", libro({}), "Archivo vacío"},
      {"sin columna nombre", libro({{S("identificacion"), S("razon")}, {S("0911"), S("X")}}),
       "Columna 'nombre' es obligatoria"},
  };
  int64_t antes = sql_int("SELECT COUNT(*) FROM clientes");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string e = err("importar_clientes_excel", {{"archivoBytes", c.archivo}});
    EXPECT_EQ(e.rfind(c.prefijo, 0), 0u) << e;
    if (c.prefijo.back() == ' ') {
      EXPECT_GT(e.size(), c.prefijo.size());
    } else {
      EXPECT_EQ(e, c.prefijo);
    }
  }
  // These errors reject the file as a whole, so none of them may leave a customer behind.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM clientes"), antes);
  // 256 is not a byte. It is refused as a bad argument, with the field's name in the message, not
  // as an unreadable workbook.
  EXPECT_NE(err("importar_clientes_excel", {{"archivoBytes", json::array({1, 256})}}).find("«archivoBytes"),
            std::string::npos);
  // A sheet with only its header is valid and imports nothing, whereas a sheet without any row is
  // an error.
  EXPECT_EQ(importar(libro({{S("nombre")}})).dump(), "{\"creados\":0,\"actualizados\":0,\"errores\":0,\"mensajes\":[]}");
}

TEST_F(ClientesExcel, FilasCategoriasYCredito) {
  int64_t vip = categoria("Clientes VIP", true, 45, 300, 5);
  // Headers are matched without regard to blanks or case, so "  NOMBRE " is the name column. When
  // a header appears twice the first column counts, which is why "ignorada" is never stored.
  Filas f = {
      {S("  NOMBRE "), S("Identificacion"), S("categoria"), S("permite_credito"), S("dias_credito"),
       S("limite_credito"), S("nombre")},
      {S("Ana"), S("0900000001"), S("clientes vip"), std::monostate{}, std::monostate{}, std::monostate{}, S("ignorada")},
      {S(""), S("0900000027"), S("VIP"), S("si"), 1.0, 1.0, S("")},                      // no name: skipped
      {S("Beto"), S("0900000035"), S(" Clientes VIP "), S("SI"), S("30"), S("12.5"), S("")},
      {S("Caro"), S("0900000043"), S("Clientes  VIP"), S("1"), 7.9, S("abc"), S("")},   // inner blank: unknown
      {S("Dani"), S("0900000050"), std::monostate{}, 1.0, S("no es numero"), 2.0, S("")},
      {S("Dani bis"), S("0900000084"), std::monostate{}, 1.0, std::monostate{}, -2.0, S("")},  // negative limit
      {S("Eva"), S("0900000068"), S(""), S("sí"), 7.9, std::monostate{}, S("")},
      {S("Fito"), S("0900000076"), S(""), S("True"), 1e30, std::monostate{}, S("")},
  };
  auto r = importar(libro(f));
  // Ana, Beto, Dani, Eva and Fito come in; Caro and Dani bis are errors, and the nameless row
  // counts as neither.
  EXPECT_EQ(r["creados"].get<int64_t>(), 5);
  EXPECT_EQ(r["errores"].get<int64_t>(), 2);
  // Row numbers are those of the spreadsheet, with the header as row 1. The skipped row still
  // takes number 3, so Caro is row 5 and Dani bis row 7.
  EXPECT_EQ(r["mensajes"], json::array({"Fila 5: categoría 'Clientes  VIP' no existe",
                                        "Fila 7: limite_credito no puede ser un valor negativo; ingrese 0 o un valor "
                                        "mayor"}));
  // A present credit column decides even when its cell is empty; absent columns keep the category's values.
  EXPECT_EQ(fila("0900000001"), fmt::format("CEDULA|Ana||||{}|0|45|300.0|5.0", vip));
  // Numbers typed as text are read as numbers, so "30" and "12.5" count. The sheet has no
  // descuento_pct column, and the 5.0 therefore comes from the category.
  EXPECT_EQ(fila("0900000035"), fmt::format("CEDULA|Beto||||{}|1|30|12.5|5.0", vip));
  // A text that is not a number reads as 0 days and does not fail the row, unlike the negative
  // limit, which does.
  EXPECT_EQ(fila("0900000050"), fmt::format("CEDULA|Dani||||{}|1|0|2.0|0.0", general()));
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM clientes WHERE identificacion = '0900000084'"), 0);
  // "sí" with its accent is not taken as yes, while "SI" and "True" are. The 7.9 days are cut to
  // 7, not rounded to 8.
  EXPECT_EQ(fila("0900000068"), fmt::format("CEDULA|Eva||||{}|0|7|0.0|0.0", general()));
  // 1e30 does not fit a 64-bit integer and is held at the largest one, 9223372036854775807.
  EXPECT_EQ(fila("0900000076"), fmt::format("CEDULA|Fito||||{}|1|9223372036854775807|0.0|0.0", general()));
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM clientes WHERE identificacion = '0900000027'"), 0);

  // A duplicate identification is a row error, not the end of the import.
  Filas g = {{S("nombre"), S("identificacion"), S("tipo_identificacion")},
             {S("Gabi"), S(""), S("ruc")},
             {S("Hugo"), S("0900000035"), S("")}};
  // Beto already has the identification 0900000035, so Hugo's row is an update, and the trigger
  // makes that update fail. The database's own text then appears in the row's message, while
  // Gabi's row before it stays imported.
  sql("CREATE TRIGGER sin_hugo BEFORE UPDATE ON clientes WHEN NEW.nombre = 'Hugo' BEGIN SELECT RAISE(ABORT, 'no Hugo'); END");
  r = importar(libro(g));
  EXPECT_EQ(r.dump(), "{\"creados\":1,\"actualizados\":0,\"errores\":1,\"mensajes\":[\"Fila 3: no Hugo\"]}");
  // The type is put in capitals before it is stored, so "ruc" becomes RUC.
  EXPECT_EQ(sql_text("SELECT tipo_identificacion FROM clientes WHERE nombre = 'Gabi'"), "RUC");
  // An empty identification cell becomes NULL, not an empty text, so many customers without a
  // number can be imported.
  EXPECT_EQ(sql_int("SELECT identificacion IS NULL FROM clientes WHERE nombre = 'Gabi'"), 1);
}

// A sheet that lacks the contact columns leaves the stored contact data (and
// everything else it does not carry) alone.
TEST_F(ClientesExcel, ColumnasAusentesNoBorranDatos) {
  int64_t vip = categoria("VIP", true, 30, 250, 4);
  sql(fmt::format("INSERT INTO clientes (tipo_identificacion, identificacion, nombre, direccion, telefono, email, "
                  "categoria_id, permite_credito, dias_credito, limite_credito, descuento_pct, activo) VALUES "
                  "('RUC', '0912345675001', 'Vieja', 'Malecón 1', '0999', 'a@x.ec', {}, 1, 30, 250, 4, 0)",
                  vip));
  // The sheet carries only the new name and the key to find the customer by. Everything else must
  // survive, including its retired state, which an update built from default values would undo.
  auto r = importar(libro({{S("nombre"), S("identificacion")}, {S("Nueva Razón"), S("0912345675001")}}));
  EXPECT_EQ(r["actualizados"].get<int64_t>(), 1);
  EXPECT_EQ(fila("0912345675001"), fmt::format("RUC|Nueva Razón|Malecón 1|0999|a@x.ec|{}|1|30|250.0|4.0", vip));
  EXPECT_EQ(sql_int("SELECT activo FROM clientes WHERE identificacion = '0912345675001'"), 0);  // stays retired

  // Present but empty columns do write: the user emptied them.
  importar(libro({{S("nombre"), S("identificacion"), S("telefono"), S("categoria")},
                  {S("Nueva Razón"), S("0912345675001"), S(""), S("")}}));
  // The emptied phone is cleared and the emptied category falls back to General, which also resets
  // the credit values to that category's zeros. Address and email have no column in this sheet and
  // stay.
  EXPECT_EQ(fila("0912345675001"), fmt::format("RUC|Nueva Razón|Malecón 1||a@x.ec|{}|0|0|0.0|0.0", general()));
}

// An identification typed as a number loses its one leading zero in the cell;
// the import puts back that zero, and only that one. A cédula or RUC of any
// other length is refused as read, never padded further.
TEST_F(ClientesExcel, IdentificacionNumericaConservaElCero) {
  // Nine digits become a cédula of ten and twelve become a RUC of thirteen, so 912345675 is read
  // as 0912345675. With no type given, the length alone decides which of the two it is. A number
  // marked as a passport is never padded, not even one of nine digits.
  Filas f = {{S("nombre"), S("identificacion"), S("tipo_identificacion")},
             {S("Cédula"), 912345675.0, S("CEDULA")},
             {S("Cédula sin tipo"), 102030400.0, std::monostate{}},
             {S("RUC"), 992345675001.0, S("RUC")},
             {S("RUC sin tipo"), 991111115001.0, S("")},
             {S("Pasaporte"), 12345.0, S("PASAPORTE")},
             {S("Texto"), S("0987654321"), S("CEDULA")},
             // Shorter or odd lengths are not padded: one dropped zero cannot
             // explain them, and as read they are no cédula or RUC.
             {S("Cédula corta"), 12345678.0, S("CEDULA")},
             {S("Cédula de once"), 17234567890.0, S("CEDULA")},
             {S("RUC corto"), 4567.0, S("RUC")},
             {S("RUC de once"), 99234567800.0, S("RUC")},
             {S("Pasaporte de nueve"), 123456789.0, S("PASAPORTE")}};
  auto r = importar(libro(f));
  // The two cédulas, the two RUCs and the two passports. The five refused rows are the invalid
  // text and the four odd lengths.
  EXPECT_EQ(r["creados"].get<int64_t>(), 6);
  EXPECT_EQ(r["errores"].get<int64_t>(), 5);
  // "0987654321" has ten digits and fails on its third, an 8. The other messages quote the number
  // as it was read from the cell, with no zero added.
  EXPECT_EQ(r["mensajes"],
            json({"Fila 7: La cédula 0987654321 no es válida: su tercer dígito debe ser de 0 a 5. Revise el número.",
                  "Fila 8: La cédula debe tener 10 dígitos (sin guiones ni espacios); se ingresó '12345678'",
                  "Fila 9: La cédula debe tener 10 dígitos (sin guiones ni espacios); se ingresó '17234567890'",
                  "Fila 10: El RUC debe tener 13 dígitos (sin guiones ni espacios); se ingresó '4567'",
                  "Fila 11: El RUC debe tener 13 dígitos (sin guiones ni espacios); se ingresó '99234567800'"}));
  for (std::string id : {"0912345675", "0102030400", "0992345675001", "0991111115001", "12345", "123456789"})
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM clientes WHERE identificacion = '" + id + "'"), 1) << id;
  // The number cell of an existing customer finds it.
  EXPECT_EQ(importar(libro({{S("nombre"), S("identificacion")}, {S("Otra"), 912345675.0}}))["actualizados"].get<int64_t>(),
            1);
  // The zero is put back before the customer is looked up. Searching for 912345675 would find
  // nobody and create a second customer instead of renaming this one.
  EXPECT_EQ(sql_text("SELECT nombre FROM clientes WHERE identificacion = '0912345675'"), "Otra");
}

}  // namespace
}  // namespace pos::test
