// The XLSX reader against files written by independent writers (openpyxl,
// libxlsxwriter) and by hand-built archives that use the rarer cell forms.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <fstream>
#include <iterator>
#include <limits>

#include "support/archivos.hpp"
#include "support/fixture.hpp"
#include "util/xlsx_reader.hpp"

// Checks the workbook reader from archive bytes up to single cells. Some tests assemble a small
// workbook in memory, part by part, and pass the bytes to LibroXlsx::abrir or
// leer_hoja_calculo_bytes. Others have a separate writer save a file in a temporary directory and
// read it back by path. Results come back as rows of CeldaHoja, trimmed to the used area, so index
// [0][0] is the first used cell and not necessarily A1. The last test needs no workbook: it builds
// cells directly and checks how they turn into text and numbers.
extern char** environ;

namespace pos::test {
namespace {

using Tipo = CeldaHoja::Tipo;

// Runs Debian's python3 on a script, without a shell; true when it exits with 0.
bool python_de_prueba(const std::filesystem::path& script, const std::vector<std::string>& args) {
  // Debian's interpreter, the one python3-openpyxl installs into.
  std::vector<std::string> argv_s = {"/usr/bin/python3", script.string()};
  // All strings must be in argv_s before the pointers are taken below: a later insertion could
  // reallocate the vector and leave the pointers in argv dangling.
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  // posix_spawn finds the end of the argument list by this null pointer.
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, "/usr/bin/python3", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int st = 0;
  // Waits for the script to end, so the file it writes is complete when the caller opens it, and
  // no zombie process is left.
  waitpid(pid, &st, 0);
  // The exit status has meaning only after a normal exit, so WIFEXITED comes first; a script
  // killed by a signal counts as a failure.
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// Builds a ZIP archive in memory from (name, content) pairs.
std::string zip_de(const std::vector<std::pair<std::string, std::string>>& partes) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  // zip_close releases the archive's reference to the source. This extra one keeps the buffer
  // alive so it can be read back afterwards, and the zip_source_free at the end gives it up.
  zip_source_keep(src);
  zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  for (const auto& [n, c] : partes) {
    // The final argument 1 of zip_source_buffer hands this copy to libzip, which releases it with
    // free(), hence malloc and not new. The data is read only at zip_close, so the copy must last
    // until then. Empty content still asks for one byte, because malloc(0) may return null.
    char* copia = static_cast<char*>(malloc(c.size() ? c.size() : 1));
    memcpy(copia, c.data(), c.size());
    zip_source_t* s = zip_source_buffer(z, copia, c.size(), 1);
    // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry, so the last pair wins.
    zip_file_add(z, n.c_str(), s, ZIP_FL_OVERWRITE);
  }
  // The archive bytes are produced here; before this call src holds nothing to read.
  zip_close(z);
  zip_source_open(src);
  // The size is found by seeking to the end and asking for the position; the seek back to the
  // start is needed before reading.
  zip_source_seek(src, 0, SEEK_END);
  auto size = zip_source_tell(src);
  zip_source_seek(src, 0, SEEK_SET);
  std::string out(static_cast<size_t>(size), '\0');
  zip_source_read(src, out.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(src);
  zip_source_free(src);
  return out;
}

// Declares no part types, so the books built here must open without help from this list.
const char* kContentTypes =
    R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
// Leads from the package root to xl/workbook.xml, the first step in finding the sheets.
const char* kRelsRaiz =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

// A workbook whose first sheet (in workbook order) is "Datos", stored in
// sheet2.xml, and whose second sheet "Otra" is sheet1.xml.
std::string libro_a_mano(const std::string& hoja_datos, const std::string& estilos) {
  // Sheet order and part names are crossed on purpose: "Datos" comes first but points through rId7
  // to sheet2.xml. A reader that went by file name or by relationship order would return "no soy
  // la primera" as sheet 0.
  std::string wb =
      R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
      R"(<sheet name="Datos" sheetId="1" r:id="rId7"/><sheet name="Otra" sheetId="2" r:id="rId3"/></sheets></workbook>)";
  // The two sheet targets use both permitted forms: one relative to xl/, the other absolute from
  // the package root with a leading slash.
  std::string rels =
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
      R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
      R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
      R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
      R"(</Relationships>)";
  // Cells with t="s" refer to these entries by position from 0: 0 is plain text, 1 is split into
  // formatted runs plus a phonetic run, and 2 has outer spaces that must survive reading.
  std::string ss =
      R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<si><t>compartido</t></si><si><r><t>rico </t></r><r><rPr><b/></rPr><t>texto</t></r><rPh><t>fon</t></rPh></si>)"
      R"(<si><t xml:space="preserve">  con espacios  </t></si></sst>)";
  std::string otra =
      R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>no soy la primera</t></is></c></row></sheetData></worksheet>)";
  return zip_de({{"[Content_Types].xml", kContentTypes},
                 {"_rels/.rels", kRelsRaiz},
                 {"xl/workbook.xml", wb},
                 {"xl/_rels/workbook.xml.rels", rels},
                 {"xl/sharedStrings.xml", ss},
                 {"xl/styles.xml", estilos},
                 {"xl/worksheets/sheet1.xml", otra},
                 {"xl/worksheets/sheet2.xml", hoja_datos}});
}

// A cell's s attribute is a position in cellXfs, not a format number: s="2" gives numFmtId 164, a
// date format. Positions 3 and 4 are traps, since "días" in quotes and [Red] in brackets both
// contain a d without being dates. Built-in formats 14 (date) and 4 (number) have no numFmt entry,
// so the reader has to know them by number.
const char* kEstilos =
    R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="3"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/><numFmt numFmtId="165" formatCode="&quot;días&quot; 0.00"/>)"
    R"(<numFmt numFmtId="166" formatCode="[Red]#,##0.00"/></numFmts>)"
    R"(<cellXfs count="6"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="4"/></cellXfs></styleSheet>)";

TEST(LectorXlsx, LeeLasFormasDeCeldaDeUnLibroHechoAMano) {
  // Data from B3: the used area starts there. Cells without r attribute follow the previous one.
  std::string hoja =
      R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
      R"(<row r="3"><c r="B3" t="s"><v>0</v></c><c t="s"><v>1</v></c><c t="s"><v>2</v></c><c t="inlineStr"><is><t>en línea</t></is></c></row>)"
      R"(<row r="4"><c r="B4"><v>2.5</v></c><c s="1"><v>45823</v></c><c s="2"><v>45000.75</v></c><c s="3"><v>7</v></c><c s="4"><v>-3</v></c><c s="5"><v>1E3</v></c></row>)"
      R"(<row><c r="B5" t="b"><v>1</v></c><c t="b"><v>0</v></c><c t="e"><v>#DIV/0!</v></c><c t="str"><f>A1&amp;"x"</f><v>calculado</v></c><c><f>1+1</f><v>2</v></c><c t="d"><v>2026-12-31T00:00:00</v></c></row>)"
      R"(<row r="7"><c r="D7" t="s"><v>99</v></c><c r="E7" t="inlineStr"><is><t></t></is></c></row>)"
      R"(</sheetData></worksheet>)";
  auto libro = LibroXlsx::abrir(libro_a_mano(hoja, kEstilos));
  ASSERT_TRUE(libro) << libro.error();
  // Names follow the order in the workbook part, and leer_hoja takes its index from this same
  // order.
  EXPECT_EQ(libro->hojas(), (std::vector<std::string>{"Datos", "Otra"}));
  auto filas = libro->leer_hoja(0);
  ASSERT_TRUE(filas) << filas.error();
  // Rows 3..5: row 7 holds only cells that are empty (a shared string out of range, an empty text).
  ASSERT_EQ(filas->size(), 3u);
  // Every row is padded to the width of the used area. Row 4 runs from B to G, six columns, so row
  // 3 with its four cells gets two empty ones at the end.
  for (const auto& f : *filas) ASSERT_EQ(f.size(), 6u);
  const auto& f0 = (*filas)[0];
  EXPECT_EQ(f0[0].tipo, Tipo::Texto);
  EXPECT_EQ(f0[0].texto, "compartido");
  EXPECT_EQ(f0[1].texto, "rico texto");  // runs joined, phonetic run left out
  EXPECT_EQ(f0[2].texto, "  con espacios  ");
  // Trimming happens in texto_de_celda, while the cell's own texto keeps its spaces.
  EXPECT_EQ(texto_de_celda(f0[2]), "con espacios");
  EXPECT_EQ(f0[3].texto, "en línea");
  EXPECT_EQ(f0[4].tipo, Tipo::Vacia);

  struct Caso {
    size_t col;
    double numero;
    bool fecha;
  };
  // Columns count from B, so col 1 is C4 with s="1". The value stays the raw serial, fraction
  // included, and only es_fecha tells a date from a number; 1E3 must parse as 1000.
  const Caso numeros[] = {{0, 2.5, false}, {1, 45823, true}, {2, 45000.75, true}, {3, 7, false}, {4, -3, false}, {5, 1000, false}};
  for (const auto& c : numeros) {
    const auto& celda = (*filas)[1][c.col];
    EXPECT_EQ(celda.tipo, Tipo::Numero) << c.col;
    EXPECT_DOUBLE_EQ(celda.numero, c.numero) << c.col;
    EXPECT_EQ(celda.es_fecha, c.fecha) << c.col;
  }
  // This row has no r attribute in the XML, so it is placed right after row 4.
  const auto& f2 = (*filas)[2];
  EXPECT_EQ(f2[0].tipo, Tipo::Booleano);
  EXPECT_EQ(texto_de_celda(f2[0]), "true");
  EXPECT_EQ(texto_de_celda(f2[1]), "false");
  EXPECT_EQ(f2[2].tipo, Tipo::Error);
  EXPECT_EQ(f2[2].texto, "#DIV/0!");
  EXPECT_EQ(f2[3].tipo, Tipo::Texto);
  EXPECT_EQ(f2[3].texto, "calculado");
  // A formula cell yields its stored result, here 2 from the v element; the text of the formula is
  // not returned.
  EXPECT_EQ(f2[4].tipo, Tipo::Numero);
  EXPECT_EQ(f2[4].numero, 2);
  // A cell of type d carries an ISO string, so it stays text with es_fecha set instead of becoming
  // a serial number.
  EXPECT_EQ(f2[5].tipo, Tipo::Texto);
  EXPECT_TRUE(f2[5].es_fecha);
  EXPECT_EQ(f2[5].texto, "2026-12-31T00:00:00");

  auto otra = libro->leer_hoja(1);
  ASSERT_TRUE(otra);
  ASSERT_EQ(otra->size(), 1u);
  EXPECT_EQ((*otra)[0][0].texto, "no soy la primera");
}

TEST(LectorXlsx, RechazaLoQueNoEsUnLibro) {
  struct Caso {
    std::string nombre, bytes;
  };
  const Caso casos[] = {
      {"texto", "nombre,codigo\nLeche,P1\n"},
      {"xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0')},
      {"vacío", ""},
      {"zip sin libro", zip_de({{"hola.txt", "hola"}})},
  };
  for (const auto& c : casos) {
    auto r = LibroXlsx::abrir(c.bytes);
    EXPECT_FALSE(r) << c.nombre;
    auto h = leer_hoja_calculo_bytes(c.bytes);
    // ASSERT and not EXPECT, because the next line reads error(), which has meaning only when the
    // call failed.
    ASSERT_FALSE(h) << c.nombre;
    EXPECT_FALSE(h.error().empty());
  }
  // A sheet whose XML is broken opens, but cannot be read.
  auto roto = LibroXlsx::abrir(libro_a_mano("<worksheet><sheetData><row>", kEstilos));
  ASSERT_TRUE(roto);
  EXPECT_FALSE(roto->leer_hoja(0));
}

TEST(LectorXlsx, HojaSinCeldasNoDaFilas) {
  std::string hoja =
      R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)";
  auto filas = leer_hoja_calculo_bytes(libro_a_mano(hoja, kEstilos));
  // An empty sheet is a success with zero rows, which callers can tell apart from a read error.
  ASSERT_TRUE(filas);
  EXPECT_TRUE(filas->empty());
}

TEST(LectorXlsx, LeeUnLibroEscritoPorOpenpyxl) {
  TempDir dir;
  auto script = dir.path() / "escribir.py";
  auto xlsx = dir.path() / "libro.xlsx";
  // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
  // and closed before Python starts.
  std::ofstream(script) << R"PY(
import sys, datetime
from openpyxl import Workbook
wb = Workbook()
ws = wb.active
ws.title = "Primera"
ws["C2"] = "nombre"
ws["D2"] = "precio"
ws["E2"] = "vence"
ws["F2"] = "activo"
ws["C3"] = "Leche Entera ñandú"
ws["D3"] = 1.25
ws["E3"] = datetime.datetime(2026, 12, 31)
ws["F3"] = True
ws["C4"] = "Pan"
ws["D4"] = 3
ws["E4"] = datetime.date(2025, 6, 15)
ws["F4"] = False
ws["E4"].number_format = "yyyy-mm-dd"
ws2 = wb.create_sheet("Segunda")
ws2["A1"] = "otra"
wb.save(sys.argv[1])
)PY";
  ASSERT_TRUE(python_de_prueba(script, {xlsx.string()}));
  // The same checks run for reading by path and from bytes. The unary plus turns each lambda into
  // a plain function pointer; without it the two would have different types and could not share
  // one braced list.
  for (auto leer : {+[](const std::filesystem::path& p) { return leer_hoja_calculo(p.string()); },
                    +[](const std::filesystem::path& p) { return leer_hoja_calculo_bytes(leer_archivo(p)); }}) {
    auto filas = leer(xlsx);
    ASSERT_TRUE(filas) << filas.error();
    // The data begins at C2 on the first sheet, so the result is 3 rows by 4 columns with "nombre"
    // at [0][0]. "Segunda" does not appear.
    ASSERT_EQ(filas->size(), 3u);
    ASSERT_EQ((*filas)[0].size(), 4u);
    EXPECT_EQ(texto_de_celda((*filas)[0][0]), "nombre");
    EXPECT_EQ((*filas)[1][0].texto, "Leche Entera ñandú");
    EXPECT_EQ((*filas)[1][1].numero, 1.25);
    EXPECT_FALSE((*filas)[1][1].es_fecha);
    EXPECT_TRUE((*filas)[1][2].es_fecha);
    EXPECT_EQ((*filas)[1][2].numero, 46387);  // 2026-12-31
    EXPECT_EQ((*filas)[1][3].tipo, Tipo::Booleano);
    EXPECT_EQ((*filas)[2][1].numero, 3);
    EXPECT_EQ(texto_de_celda((*filas)[2][1]), "3");
    EXPECT_TRUE((*filas)[2][2].es_fecha);
    // The two expected serials differ by 564, the number of days between the two dates in the
    // script.
    EXPECT_EQ((*filas)[2][2].numero, 45823);  // 2025-06-15
    EXPECT_EQ(texto_de_celda((*filas)[2][3]), "false");
  }
}

TEST(LectorXlsx, LeeFormulasYFormatosDeLibxlsxwriter) {
  TempDir dir;
  auto ruta = (dir.path() / "w.xlsx").string();
  lxw_workbook* wb = workbook_new(ruta.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Hoja");
  lxw_format* fecha = workbook_add_format(wb);
  format_set_num_format(fecha, "d mmm yyyy");
  lxw_format* dinero = workbook_add_format(wb);
  format_set_num_format(dinero, "$#,##0.00");
  // Row and column arguments count from 0, so (0, 3) is D1 and C1 in its formula is the 12.5
  // written just before.
  worksheet_write_string(ws, 0, 0, "a", nullptr);
  worksheet_write_number(ws, 0, 1, 45000, fecha);
  worksheet_write_number(ws, 0, 2, 12.5, dinero);
  // The library does not calculate; 25 is the result stored beside the formula, chosen to agree
  // with 12.5 * 2.
  worksheet_write_formula_num(ws, 0, 3, "=C1*2", nullptr, 25);
  worksheet_write_boolean(ws, 0, 4, 1, nullptr);
  // Closing writes the file and frees the workbook with its sheets and formats, so it must come
  // before the read, and wb must not be used after it.
  ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
  auto filas = leer_hoja_calculo(ruta);
  ASSERT_TRUE(filas) << filas.error();
  ASSERT_EQ(filas->size(), 1u);
  const auto& f = (*filas)[0];
  EXPECT_EQ(f[0].texto, "a");
  EXPECT_TRUE(f[1].es_fecha);
  EXPECT_FALSE(f[2].es_fecha);
  EXPECT_EQ(f[3].numero, 25);
  EXPECT_EQ(f[4].tipo, Tipo::Booleano);
}

TEST(TextoDeCelda, NumerosYTextos) {
  struct Caso {
    CeldaHoja celda;
    std::string texto;
    std::optional<double> numero;
  };
  // The aggregate order is tipo, texto, numero, es_fecha; both helpers leave es_fecha false, so
  // the date cases are written out in full.
  auto num = [](double v) { return CeldaHoja{Tipo::Numero, "", v, false}; };
  auto txt = [](std::string t) { return CeldaHoja{Tipo::Texto, std::move(t), 0, false}; };
  // Text and number are judged separately: "$5" and "1,5" keep their text but give no number, and
  // a boolean gives none even though it stores 1. The no-break space literal is split before abc
  // because a hex escape takes every hex digit that follows, and a, b and c are hex digits.
  const Caso casos[] = {
      {num(2), "2", 2},
      {num(2.5), "2.5", 2.5},
      {num(-3), "-3", -3},
      {num(0.1), "0.1", 0.1},
      {num(1e20), "100000000000000000000", 1e20},
      {txt("  1.0 "), "1.0", 1.0},
      {txt("\xC2\xA0" "abc\xE2\x80\x83"), "abc", std::nullopt},  // no-break space and em space
      {txt("+4"), "+4", 4},
      {txt("-2.5e1"), "-2.5e1", -25},
      {txt("1,5"), "1,5", std::nullopt},
      {txt("$5"), "$5", std::nullopt},
      {CeldaHoja{Tipo::Booleano, "true", 1, false}, "true", std::nullopt},
      {CeldaHoja{}, "", std::nullopt},
      // Words that from_chars would take for numbers, and numbers no double holds.
      {txt("inf"), "inf", std::nullopt},
      {txt("Infinity"), "Infinity", std::nullopt},
      {txt("-inf"), "-inf", std::nullopt},
      {txt(" nan "), "nan", std::nullopt},
      {txt("NaN"), "NaN", std::nullopt},
      {txt("1e400"), "1e400", std::nullopt},
      {num(std::numeric_limits<double>::infinity()), "inf", std::nullopt},
      {txt("1e300"), "1e300", 1e300},
      // A date is a day number, not an amount.
      {CeldaHoja{Tipo::Numero, "", 45000, true}, "45000", std::nullopt},
      {CeldaHoja{Tipo::Texto, "2024-03-01T00:00:00", 0, true}, "2024-03-01T00:00:00", std::nullopt},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(texto_de_celda(c.celda), c.texto);
    // Compares optionals, so "no number" matches only std::nullopt and a cell wrongly read as 0
    // would fail.
    EXPECT_EQ(numero_de_celda(c.celda), c.numero) << c.texto;
  }
}

}  // namespace
}  // namespace pos::test
