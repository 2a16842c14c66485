/*
 * Writes exports to disk: a period's sales or expenses as CSV read from the database, a text as
 * given, and tables as XLSX, PDF or CSV. Tables go through TablaEnArchivo: abrir takes out the
 * cost columns the caller may not see and starts the writer for the format, fila hands it each row
 * and reports progress, and terminar closes the content before completing the file. The three
 * writers follow one shape, iniciar once and then the rows, each filling its own ArchivoExportado.
 * The commands are registered at the end.
 */
#include "reportes/exportaciones.hpp"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "db/filas.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "pdf/documento.hpp"
#include "pdf/fuentes.hpp"
#include "pdf/tabla_enmarcada.hpp"
#include "red/exportacion_en_servidor.hpp"
#include "platform/archivo_exportado.hpp"
#include "platform/data_dir.hpp"
#include "util/csv.hpp"
#include "util/fecha_local.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "util/xlsx_escritor.hpp"
#include "util/xlsx_reader.hpp"

namespace pos {

// Cuts a run without spaces into pieces of `limite` characters, so that a long code can wrap
// inside a narrow cell. With a limit of 3, "abcdefg" becomes "abc def g", and "ab cdef" becomes
// "ab cde f" because the space starts the count again. Only ' ' does that; a limit of 0 leaves the
// text as it is.
std::string partir_palabras_largas(std::string_view texto, std::size_t limite) {
  std::string out;
  // The max keeps a limit of 0 from dividing by zero; the sum is room for one added space per
  // piece.
  out.reserve(texto.size() + texto.size() / std::max<std::size_t>(limite, 1));
  std::size_t en_pieza = 0;  // characters since the last space
  for (std::size_t i = 0; i < texto.size();) {
    // Steps by whole UTF-8 characters, so an added space cannot land inside one. The min keeps a
    // sequence cut short by the end of the text within the string.
    const std::size_t n = std::min(largo_secuencia(static_cast<unsigned char>(texto[i])), texto.size() - i);
    if (texto[i] == ' ') {
      en_pieza = 0;
    } else {
      // The count runs on after a cut and the modulus finds the next one. The space goes in before
      // the following character, so a run of exactly `limite` characters gets none at its end.
      if (limite > 0 && en_pieza > 0 && en_pieza % limite == 0) out += ' ';
      ++en_pieza;
    }
    out.append(texto.substr(i, n));
    i += n;
  }
  return out;
}

std::optional<NumeroDeCelda> numero_de_celda_reporte(std::string_view texto) {
  std::string t = recortar_blancos(std::string(texto));
  NumeroDeCelda out;
  if (!t.empty() && t.back() == '%') {
    out.porcentaje = true;
    t = recortar_blancos(t.substr(0, t.size() - 1));
  }
  std::string signo;
  std::string cifras;
  // Parts the sign from the figures. A minus is kept, a plus dropped and '$' skipped wherever it
  // stands. A blank or sign after the first figure goes into `cifras`, where the check below
  // refuses it, as in "12 34" or "5-".
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char ch = t[i];
    if (ch == '$') continue;
    if ((ch == '-' || ch == '+') && cifras.empty() && signo.empty()) {
      signo = ch == '-' ? "-" : "";
      continue;
    }
    if (ch == ' ' && cifras.empty()) continue;  // "$ 12" or "- 12"
    cifras += ch;
  }
  if (cifras.empty()) return std::nullopt;
  for (char ch : cifras)
    if (!(ch >= '0' && ch <= '9') && ch != '.' && ch != ',') return std::nullopt;
  // Whether every group after the first, split at `marca`, is of three digits.
  const auto en_miles = [&](char marca) {
    // Reads `cifras` by reference, so it judges what that holds at the moment of the call. The
    // first group may have any length except zero: "1,234,567" passes with 234 and 567, "12,34"
    // fails at 34, and ",500" fails at once.
    std::size_t inicio = cifras.find(marca);
    if (inicio == 0) return false;
    while (inicio != std::string::npos) {
      const std::size_t fin = cifras.find(marca, inicio + 1);
      const std::size_t largo = (fin == std::string::npos ? cifras.size() : fin) - inicio - 1;
      if (largo != 3) return false;
      inicio = fin;
    }
    return true;
  };
  const auto quitar = [](std::string s, char marca) {
    std::erase(s, marca);
    return s;
  };
  const std::size_t punto = cifras.rfind('.'), coma = cifras.rfind(',');
  std::string numero;
  if (punto != std::string::npos && coma != std::string::npos) {
    // With both marks present the later one is the decimal mark: ',' in "1.234,56", '.' in
    // "1,234.56".
    const char decimal = punto > coma ? '.' : ',';
    const char miles = decimal == '.' ? ',' : '.';
    const std::size_t d = cifras.rfind(decimal);
    if (cifras.find(decimal) != d) return std::nullopt;  // two decimal marks
    const std::string decimales = cifras.substr(d + 1);
    // The decimals must be cut off before en_miles looks, or they would count as part of the last
    // group. "1.234,56" leaves "1.234" here, its group of three passes, and `numero` becomes
    // "1234.56".
    cifras = cifras.substr(0, d);
    if (!en_miles(miles)) return std::nullopt;
    numero = quitar(cifras, miles) + "." + decimales;
  } else if (coma != std::string::npos) {
    // Commas alone are ambiguous. In groups of three they mark thousands, so "1,234" is 1234;
    // otherwise a single comma is the decimal mark, so "12,5" is 12.5. Several commas out of step,
    // as in "1,23,456", leave `numero` empty and the cell is refused below.
    numero = en_miles(',') && (cifras.find(',') != coma || cifras.size() - coma - 1 == 3) ? quitar(cifras, ',')
             : cifras.find(',') == coma                                                  ? cifras.replace(coma, 1, ".")
                                                                                         : std::string();
  } else if (punto != std::string::npos && cifras.find('.') != punto) {
    // Only two or more points come here: "1.234.567" is 1234567 and "1.2.3" is refused. A single
    // point falls to the next branch and stays decimal, so "1.234" is 1.234 although "1,234" is
    // 1234.
    numero = en_miles('.') ? quitar(cifras, '.') : std::string();
  } else {
    numero = cifras;
  }
  if (numero.empty() || numero == ".") return std::nullopt;
  // By now '.' can only be the decimal mark and no grouping is left, so the text goes through the
  // same conversion as a text cell of a sheet, which may still refuse it.
  CeldaHoja celda;
  celda.tipo = CeldaHoja::Tipo::Texto;
  celda.texto = signo + numero;
  const auto v = numero_de_celda(celda);
  if (!v) return std::nullopt;
  // A percentage is kept as its fraction, which the sheet's "0.00%" format multiplies by 100
  // again: "12,5%" is stored as 0.125 and shown as 12.50%.
  out.valor = out.porcentaje ? *v / 100.0 : *v;
  return out;
}

namespace {

// ------------------------------------------------------------ CSV

// One line of cells: texts quoted by the one CSV rule, amounts with two
// decimals (never "-0.00"), which need no quoting.
class LineaCsv {
 public:
  // `si_falta` stands in only for a missing text; one that is present but empty stays an empty
  // cell.
  LineaCsv& texto(const std::optional<std::string>& t, std::string_view si_falta = "") {
    return celda(campo_csv(t ? std::string_view(*t) : si_falta, ';'));
  }
  // A missing amount is written as zero, so the column holds a number on every line.
  LineaCsv& importe(std::optional<double> v) { return celda(dos_decimales_sin_cero_negativo(v.value_or(0))); }
  // Moves the line out, so one LineaCsv serves for one line and is not used after this.
  std::string terminar() { return std::move(linea_) + '\n'; }

 private:
  LineaCsv& celda(const std::string& c) {
    // The flag is needed because an empty first cell leaves `linea_` empty too: testing the text
    // instead would lose the separator after it and shift the columns.
    if (!primera_) linea_ += ';';
    primera_ = false;
    linea_ += c;
    return *this;
  }
  std::string linea_;
  bool primera_ = true;
};

// Both days belong to the period. The queries compare with the day after `fecha_fin` and exclude
// it, so an end on the 31st takes in all of the 31st, whatever the hour.
struct ExportarPeriodoArgs {
  std::string fecha_inicio;
  std::string fecha_fin;
  std::string ruta;
  POS_RECORD(ExportarPeriodoArgs, POS_ALL, POS_REQ(fecha_inicio), POS_REQ(fecha_fin), POS_REQ(ruta))
};

// The period's sales, newest first: only sales that count, so that what a
// spreadsheet adds up is what the reports say was sold. Each line is written
// as its sale is read.
// The rows of a period's export: counted first, so the page can tell how
// far the writing has gone.
int64_t filas_a_exportar(Conn& c, const std::string& desde_donde, const ExportarPeriodoArgs& a) {
  // `desde_donde` becomes part of the SQL as it stands, so it must be fixed text of the program;
  // the dates are bound as ?1 and ?2, in the order the export's own query uses.
  return c.scalar_i64("SELECT COUNT(*) " + desde_donde, a.fecha_inicio, a.fecha_fin).value_or(0);
}

Result<std::string> exportar_ventas_csv(Context& ctx, ExportarPeriodoArgs a) {
  // One text serves both the count and the reading, so the total that progress is measured against
  // follows the same conditions as the rows written. The LEFT JOIN keeps sales without a customer,
  // whose name then comes out null.
  static const std::string kDesdeDonde = R"(FROM ventas v LEFT JOIN clientes c ON c.id = v.cliente_id
   WHERE v.fecha >= date(?1) AND v.fecha < date(?2, '+1 day') AND )" POS_VENTA_DEL_REPORTE("v.");
  auto db = ctx.db->lectura();
  const int64_t total = filas_a_exportar(*db, kDesdeDonde, a);
  // The heading and the row writer below go by position in this list: 0 to 4 are texts, 5 to 11
  // amounts and 12 the SRI state. A column added or moved here has to be changed in all three. The
  // id settles the order of sales with the same date.
  auto st = db->prepare(R"(SELECT v.numero, v.fecha, c.nombre, v.tipo_documento, v.forma_pago, v.subtotal_sin_iva,
         v.subtotal_con_iva, v.iva, v.descuento, v.total, v.monto_recibido, v.cambio, v.estado_sri )" +
                        kDesdeDonde + " ORDER BY v.fecha DESC, v.id DESC");
  st.bind_all(a.fecha_inicio, a.fecha_fin);
  auto r = escribir_csv(ctx, a.ruta,
                        "Numero;Fecha;Cliente;Tipo Doc;Forma Pago;Subtotal 0%;Subtotal IVA;IVA;Descuento;Total;Recibido;"
                        "Cambio;Estado SRI",
                        st, [](const Stmt& st) {
                          const auto texto = [&](int col) { return filas::opcional<std::string>(st, col, filas::Rigor::Tipada); };
                          const auto numero = [&](int col) { return filas::opcional<double>(st, col, filas::Rigor::Tipada); };
                          LineaCsv l;
                          l.texto(texto(0)).texto(texto(1)).texto(texto(2), "CONSUMIDOR FINAL").texto(texto(3)).texto(texto(4));
                          for (int col = 5; col <= 11; ++col) l.importe(numero(col));
                          l.texto(texto(12), "NO_APLICA");
                          return l.terminar();
                        },
                        total);
  // On success `r` holds the number of lines written, which is what the message tells, not the
  // count taken beforehand.
  if (!r) return fail(r.error());
  return std::to_string(*r) + " ventas exportadas";
}

// The period's expenses, newest first.
Result<std::string> exportar_gastos_csv(Context& ctx, ExportarPeriodoArgs a) {
  // Shared by the count and the reading, as in the sales export, so both select by the same
  // period.
  static const std::string kDesdeDonde = "FROM gastos WHERE fecha >= date(?1) AND fecha < date(?2, '+1 day')";
  auto db = ctx.db->lectura();
  const int64_t total = filas_a_exportar(*db, kDesdeDonde, a);
  auto st = db->prepare("SELECT descripcion, monto, categoria, fecha, observacion " + kDesdeDonde +
                        " ORDER BY fecha DESC, id DESC");
  st.bind_all(a.fecha_inicio, a.fecha_fin);
  auto r = escribir_csv(ctx, a.ruta, "Descripcion;Monto;Categoria;Fecha;Observacion", st, [](const Stmt& st) {
    const auto texto = [&](int col) { return filas::opcional<std::string>(st, col, filas::Rigor::Tipada); };
    LineaCsv l;
    // `monto` is column 1, between two texts, so the calls follow the order of the SELECT and of
    // the heading.
    l.texto(texto(0)).importe(filas::opcional<double>(st, 1, filas::Rigor::Tipada)).texto(texto(2)).texto(texto(3)).texto(texto(4));
    return l.terminar();
  }, total);
  if (!r) return fail(r.error());
  return std::to_string(*r) + " gastos exportados";
}

// ------------------------------------------------------------ text file

struct GuardarArchivoTextoArgs {
  std::string ruta;
  std::string contenido;
  POS_RECORD(GuardarArchivoTextoArgs, POS_ALL, POS_REQ(ruta), POS_REQ(contenido))
};

// The text as it came, byte for byte: no byte-order mark, line ends kept.
Result<std::nullptr_t> guardar_archivo_texto(Context& ctx, GuardarArchivoTextoArgs a) {
  const std::string prefijo = "Error guardando archivo: ";
  // The destination is checked before anything is written, and completar runs only after the whole
  // text went out; each earlier return leaves without it.
  auto archivo = ArchivoExportado::preparar(ctx.data_dir, ctx.db->path(), a.ruta);
  if (!archivo) return fail(archivo.error().con_prefijo(prefijo));
  // Any content may come here, so it never takes the place of a program,
  // a database or another binary file.
  if (auto r = archivo->exigir_reemplazable(Reemplazo::Texto); !r) return fail(r.error().con_prefijo(prefijo));
  std::FILE* out = archivo->flujo();
  // A short write counts as a failure. An empty text passes, since 0 bytes asked for and 0 written
  // are equal.
  if (!out || std::fwrite(a.contenido.data(), 1, a.contenido.size(), out) != a.contenido.size())
    return fail(TipoError::Invalido, prefijo + texto_error_so(errno));
  if (auto r = archivo->completar(); !r) return fail(r.error().con_prefijo(prefijo));
  return nullptr;
}

// ------------------------------------------------------------ report tables


// The formats of the "Reporte" sheet.
struct FormatosHoja {
  lxw_format* titulo = nullptr;
  lxw_format* subtitulo = nullptr;
  lxw_format* cabecera = nullptr;
  lxw_format* importe = nullptr;
  lxw_format* porcentaje = nullptr;
};

FormatosHoja formatos_hoja(lxw_workbook* wb) {
  FormatosHoja f;
  f.titulo = workbook_add_format(wb);
  format_set_bold(f.titulo);
  format_set_font_size(f.titulo, 14);
  format_set_font_color(f.titulo, LXW_COLOR_WHITE);
  // The background colour needs the solid pattern to show as a plain fill, and the white type of
  // the title is readable only over it.
  format_set_pattern(f.titulo, LXW_PATTERN_SOLID);
  format_set_bg_color(f.titulo, 0x3B82F6);
  f.subtitulo = workbook_add_format(wb);
  format_set_font_size(f.subtitulo, 10);
  format_set_italic(f.subtitulo);
  f.cabecera = formato_cabecera(wb, 0xE5E7EB, std::nullopt);
  f.importe = formato_dinero(wb);
  f.porcentaje = workbook_add_format(wb);
  format_set_num_format(f.porcentaje, "0.00%");
  return f;
}

// The title over the table's width, the subtitle, the "Generado" line, a
// blank row and the headings, and the column widths; answers the row the
// table's first row goes in. The writer's complaints about single cells,
// the merge or the sizes do not stop the export.
lxw_row_t cabecera_hoja(lxw_worksheet* ws, const FormatosHoja& f, const std::string& titulo,
                        const std::optional<std::string>& subtitulo, const std::vector<std::string>& encabezados) {
  const auto n = static_cast<lxw_col_t>(encabezados.size());
  // At least one width even without headings, because the next line sets the first one.
  std::vector<double> anchos(std::max<std::size_t>(encabezados.size(), 1), 15);
  anchos[0] = 20;
  fijar_anchos_columnas(ws, anchos);
  worksheet_set_row(ws, 0, 24, nullptr);
  // A table of one column has nothing to merge the title over.
  if (n > 1)
    worksheet_merge_range(ws, 0, 0, 0, n - 1, titulo.c_str(), f.titulo);
  else
    worksheet_write_string(ws, 0, 0, titulo.c_str(), f.titulo);
  // `r` moves on only when there is a subtitle. With one, the "Generado" line is in row 2, the
  // headings in row 4 and the table starts in row 5; without it they are rows 1, 3 and 4, counting
  // from 0.
  lxw_row_t r = 1;
  if (subtitulo) worksheet_write_string(ws, r++, 0, subtitulo->c_str(), f.subtitulo);
  worksheet_write_string(ws, r, 0, linea_generado().c_str(), nullptr);
  for (lxw_col_t j = 0; j < n; ++j) worksheet_write_string(ws, r + 2, j, encabezados[j].c_str(), f.cabecera);
  return r + 3;
}

// A cell of a numeric column that reads as a number is written as one.
void celda_hoja(lxw_worksheet* ws, const FormatosHoja& f, lxw_row_t fila, lxw_col_t col, const std::string& celda,
                bool numerica) {
  // A numeric column may hold cells such as "N/A": those fall through and are written as text
  // instead of being lost or turned into zero.
  if (numerica)
    if (auto v = numero_de_celda_reporte(celda)) {
      worksheet_write_number(ws, fila, col, v->valor, v->porcentaje ? f.porcentaje : f.importe);
      return;
    }
  worksheet_write_string(ws, fila, col, celda.c_str(), nullptr);
}

struct TablaPdfArgs {
  std::string ruta;
  std::string titulo;
  std::optional<std::string> subtitulo;
  std::vector<std::string> encabezados;
  std::vector<std::vector<std::string>> filas;
  std::optional<bool> orientacion_horizontal;
  POS_RECORD(TablaPdfArgs, POS_ALL, POS_REQ(ruta), POS_REQ(titulo), POS_OPT(subtitulo), POS_REQ(encabezados),
             POS_REQ(filas), POS_OPT(orientacion_horizontal))
};

// Each column as wide as its longest text (heading or cell, in characters),
// held between 3 and 22 so that no column starves or swallows the page.
std::vector<double> pesos_de_columnas(const TablaPdfArgs& a) {
  // The widths are fixed when the PDF is opened, before its first row is drawn, so the whole table
  // is measured beforehand. A heading "ID" over short cells weighs 3 and a text of 60 characters
  // weighs 22. Rows shorter than the headings count only for the columns they have.
  std::vector<double> pesos;
  for (std::size_t j = 0; j < a.encabezados.size(); ++j) {
    std::size_t largo = contar_caracteres(a.encabezados[j]);
    for (const auto& f : a.filas)
      if (j < f.size()) largo = std::max(largo, contar_caracteres(f[j]));
    pesos.push_back(static_cast<double>(std::clamp<std::size_t>(largo, 3, 22)));
  }
  return pesos;
}

// A report table drawn on a PDF row by row: the title, the subtitle and
// the "Generado" line centred over it, landscape unless told otherwise.
class PdfDeTabla {
 public:
  // Builds the object in steps that can fail, so the constructor is private and a caller gets
  // either a PDF with its headings drawn, ready for fila, or an error. `destino` receives the
  // document's bytes.
  static Result<std::unique_ptr<PdfDeTabla>> abrir(const std::string& titulo, const std::optional<std::string>& subtitulo,
                                                   const std::vector<std::string>& encabezados, std::vector<double> pesos,
                                                   bool horizontal, pdf::Documento::Destino destino) {
    auto fam = pdf::Familia::cargar(pdf::resolver_directorio_fuentes());
    if (!fam) return fail(fam.error().con_prefijo("Error fuentes: "));
    std::unique_ptr<PdfDeTabla> t(new PdfDeTabla);
    t->fam_ = *fam;
    t->doc_ = std::make_unique<pdf::Documento>(horizontal ? pdf::Pagina{297, 210} : pdf::kA4, pdf::Margenes::iguales(10),
                                               t->fam_, titulo, 10, std::move(destino));
    pdf::Documento& doc = *t->doc_;
    doc.parrafo(titulo, pdf::negrita(16, pdf::Alinear::Centro));
    const pdf::Texto gris{.puntos = 10, .alinear = pdf::Alinear::Centro, .gris = 100};
    if (subtitulo) doc.parrafo(*subtitulo, gris);
    doc.parrafo(linea_generado(), gris);
    doc.espacio(1);
    // Wide tables get smaller type and narrower cell margins.
    const bool ancha = encabezados.size() >= 10;
    const double margen_lado = ancha ? 1 : 2, puntos_cabecera = ancha ? 8 : 9;
    t->puntos_cuerpo_ = ancha ? 7 : 8;
    // Without weights the columns are equally wide; there is at least one, even for a table with
    // no headings.
    if (pesos.empty()) pesos.assign(std::max<std::size_t>(encabezados.size(), 1), 1.0);
    t->tabla_ = std::make_unique<pdf::TablaEnmarcada>(doc, *t->fam_, std::move(pesos), margen_lado, 1);
    std::vector<pdf::Celda> cabecera;
    for (const auto& e : encabezados) cabecera.push_back({e, pdf::negrita(puntos_cabecera)});
    if (auto r = t->tabla_->encabezado(std::move(cabecera)); !r) return fail(r.error().con_prefijo("Error header: "));
    return t;
  }
  Result<void> fila(const std::vector<std::string>& f) {
    std::vector<pdf::Celda> celdas;
    celdas.reserve(f.size());
    // Long words are cut only in the body; the headings are drawn as they come.
    for (const auto& c : f) celdas.push_back({partir_palabras_largas(c), pdf::regular(puntos_cuerpo_)});
    if (auto r = tabla_->fila(celdas); !r) return fail(r.error().con_prefijo("Error fila: "));
    return {};
  }
  Result<void> terminar() {
    // The table was built on the document, so it goes first, before the document is finished. No
    // row can be added after this. Only success or failure is passed on; the bytes returned by the
    // document are dropped.
    tabla_.reset();
    auto bytes = doc_->terminar();
    if (!bytes) return fail(bytes.error());
    return {};
  }

 private:
  PdfDeTabla() = default;
  // The order matters on destruction, which runs backwards: the table goes before the document it
  // draws on, and the document before the fonts.
  std::shared_ptr<const pdf::Familia> fam_;
  std::unique_ptr<pdf::Documento> doc_;
  std::unique_ptr<pdf::TablaEnmarcada> tabla_;
  double puntos_cuerpo_ = 8;
};

class TablaXlsxEnArchivo final : public TablaEnArchivo {
 public:
  // `archivo_` is declared before `libro_` and so is initialised first. The path is taken from the
  // member because the parameter has already been moved from. On destruction the workbook goes
  // before the file it writes to.
  TablaXlsxEnArchivo(ArchivoExportado archivo, const std::filesystem::path& temporal)
      : archivo_(std::move(archivo)), libro_(std::make_unique<EscritorXlsx>(archivo_.temporal(), temporal, true)) {}
  // Called once by TablaEnArchivo::abrir, before any row: it leaves `fila_` at the first row under
  // the headings and marks the numeric columns. An index beyond the headings is ignored.
  Result<void> iniciar(const CabeceraTabla& c) {
    lxw_workbook* wb = libro_->wb();
    if (!wb) return fail(TipoError::Invalido, "no se pudo crear el libro");
    ws_ = workbook_add_worksheet(wb, "Reporte");
    if (!ws_) return fail(TipoError::Interno, "No se pudo crear la hoja Reporte");
    formatos_ = formatos_hoja(wb);
    fila_ = cabecera_hoja(ws_, formatos_, c.titulo, c.subtitulo, c.encabezados);
    numerica_.assign(c.encabezados.size(), false);
    for (std::size_t j : c.numericas)
      if (j < numerica_.size()) numerica_[j] = true;
    return {};
  }

 private:
  Result<void> escribir_fila(const std::vector<std::string>& celdas) override {
    // A row is not held to the number of headings: cells past the last one are written as text.
    for (std::size_t j = 0; j < celdas.size(); ++j)
      celda_hoja(ws_, formatos_, fila_, static_cast<lxw_col_t>(j), celdas[j], j < numerica_.size() && numerica_[j]);
    ++fila_;
    return {};
  }
  Result<void> cerrar() override {
    // The results of writing single cells are not looked at, so this is where an error of
    // libxlsxwriter stops the export.
    if (lxw_error e = libro_->cerrar(); e != LXW_NO_ERROR) return fail(TipoError::Interno, lxw_strerror(e));
    return {};
  }
  Result<void> completar() override { return archivo_.completar(); }

  ArchivoExportado archivo_;
  std::unique_ptr<EscritorXlsx> libro_;
  lxw_worksheet* ws_ = nullptr;
  FormatosHoja formatos_;
  lxw_row_t fila_ = 0;
  std::vector<bool> numerica_;
};

// The PDF's bytes go to the temporary file as each page is done, so a
// table of any length holds one page in memory.
class TablaPdfEnArchivo final : public TablaEnArchivo {
 public:
  explicit TablaPdfEnArchivo(ArchivoExportado archivo) : archivo_(std::move(archivo)) {}
  Result<void> iniciar(const CabeceraTabla& c) {
    std::FILE* out = archivo_.flujo();
    if (!out) return fail(TipoError::Invalido, texto_error_so(errno));
    auto pdf = PdfDeTabla::abrir(c.titulo, c.subtitulo, c.encabezados, c.pesos_pdf, c.horizontal,
                                 [this, out](std::span<const uint8_t> b) {
                                   if (std::fwrite(b.data(), 1, b.size(), out) == b.size()) return true;
                                   // Kept at the moment of the failed write, as later calls may
                                   // change errno before cerrar reads it.
                                   errno_ = errno;
                                   return false;
                                 });
    if (!pdf) return fail(pdf.error());
    pdf_ = std::move(*pdf);
    return {};
  }

 private:
  Result<void> escribir_fila(const std::vector<std::string>& celdas) override { return pdf_->fila(celdas); }
  Result<void> cerrar() override {
    auto r = pdf_->terminar();
    // A failed write tells its system reason, such as a full disk, ahead of whatever the document
    // reports. terminar runs first because finishing the document can itself write.
    if (errno_ != 0) return fail(TipoError::Invalido, texto_error_so(errno_));
    return r;
  }
  Result<void> completar() override { return archivo_.completar(); }

  // Declared before `pdf_` so that it outlives it: the PDF's callback writes to this file's
  // stream.
  ArchivoExportado archivo_;
  std::unique_ptr<PdfDeTabla> pdf_;
  int errno_ = 0;
};

class TablaCsvEnArchivo final : public TablaEnArchivo {
 public:
  explicit TablaCsvEnArchivo(ArchivoExportado archivo) : archivo_(std::move(archivo)) {}
  Result<void> iniciar(const CabeceraTabla& c) {
    out_ = archivo_.flujo();
    if (!out_) return fail(TipoError::Invalido, texto_error_so(errno));
    // The byte-order mark goes once, ahead of the headings, so that spreadsheets read the file as
    // UTF-8.
    return escribir("\xEF\xBB\xBF", c.encabezados);
  }

 private:
  Result<void> escribir_fila(const std::vector<std::string>& celdas) override { return escribir("", celdas); }
  // Nothing is pending here: each line was handed to the stream as its row came.
  Result<void> cerrar() override { return {}; }
  Result<void> completar() override { return archivo_.completar(); }

  Result<void> escribir(std::string linea, const std::vector<std::string>& celdas) {
    for (std::size_t j = 0; j < celdas.size(); ++j) {
      // The separator goes by the cell's index, not by whether `linea` is empty, since on the
      // first line it already holds the byte-order mark.
      if (j > 0) linea += ';';
      linea += campo_csv(celdas[j], ';');
    }
    linea += '\n';
    if (std::fwrite(linea.data(), 1, linea.size(), out_) != linea.size()) return fail(TipoError::Invalido, texto_error_so(errno));
    return {};
  }
  ArchivoExportado archivo_;
  std::FILE* out_ = nullptr;
};

}  // namespace

namespace {

// Takes the cost columns out of `c` (headings, numeric columns and PDF
// widths renumbered) and answers them in ascending order.
std::vector<std::size_t> sin_columnas_de_costo(CabeceraTabla& c) {
  // Sorted and without repeats, as the binary searches need; a repeated index would also move the
  // later columns one place too far. With costs {3, 1, 3} this becomes {1, 3}: of five columns 0,
  // 2 and 4 stay, and numeric columns 2 and 4 become 1 and 2.
  std::vector<std::size_t> fuera = c.costos;
  std::sort(fuera.begin(), fuera.end());
  fuera.erase(std::unique(fuera.begin(), fuera.end()), fuera.end());
  if (fuera.empty()) return fuera;
  const auto es_de_costo = [&](std::size_t j) { return std::binary_search(fuera.begin(), fuera.end(), j); };
  // The new place of column j once the cost columns before it are gone.
  const auto nuevo_lugar = [&](std::size_t j) {
    return j - static_cast<std::size_t>(std::lower_bound(fuera.begin(), fuera.end(), j) - fuera.begin());
  };
  std::vector<std::string> encabezados;
  for (std::size_t j = 0; j < c.encabezados.size(); ++j)
    if (!es_de_costo(j)) encabezados.push_back(std::move(c.encabezados[j]));
  std::vector<std::size_t> numericas;
  for (std::size_t j : c.numericas)
    if (!es_de_costo(j)) numericas.push_back(nuevo_lugar(j));
  std::vector<double> pesos;
  // Goes by the number of weights, not of headings, because a table may come without any.
  for (std::size_t j = 0; j < c.pesos_pdf.size(); ++j)
    if (!es_de_costo(j)) pesos.push_back(c.pesos_pdf[j]);
  c.encabezados = std::move(encabezados);
  c.numericas = std::move(numericas);
  c.pesos_pdf = std::move(pesos);
  c.costos.clear();
  return fuera;
}

}  // namespace

// Matches the exact lower-case names; anything else, "PDF" included, answers nullopt for the
// caller to handle.
std::optional<FormatoTabla> formato_tabla(std::string_view texto) {
  if (texto == "xlsx") return FormatoTabla::Xlsx;
  if (texto == "pdf") return FormatoTabla::Pdf;
  if (texto == "csv") return FormatoTabla::Csv;
  return std::nullopt;
}

// Opens a table ready for its rows, headings already written. `cabecera` comes with all its
// columns, the cost ones listed in `costos`. If any step fails, the writer made so far is
// destroyed without reaching completar.
Result<std::unique_ptr<TablaEnArchivo>> TablaEnArchivo::abrir(Context& ctx, const std::string& ruta, FormatoTabla formato,
                                                              CabeceraTabla cabecera, std::optional<int64_t> total) {
  auto avance = std::make_unique<AvanceExportacion>(ctx, ruta, total);
  std::vector<std::size_t> fuera;
  // Must come before iniciar, which writes the headings and fixes the widths and numeric columns.
  // The indices are kept for fila, so headings and rows lose the same columns.
  if (!ve_costos_el_llamante(ctx)) fuera = sin_columnas_de_costo(cabecera);
  auto archivo = ArchivoExportado::preparar(ctx.data_dir, ctx.db->path(), ruta);
  if (!archivo) return fail(archivo.error());
  std::unique_ptr<TablaEnArchivo> t;
  Result<void> iniciada;
  switch (formato) {
    case FormatoTabla::Xlsx: {
      // The writer's scratch files go to the private temporary folder.
      auto x = std::make_unique<TablaXlsxEnArchivo>(std::move(*archivo), carpeta_temporal(ctx.data_dir));
      iniciada = x->iniciar(cabecera);
      t = std::move(x);
      break;
    }
    case FormatoTabla::Pdf: {
      auto p = std::make_unique<TablaPdfEnArchivo>(std::move(*archivo));
      iniciada = p->iniciar(cabecera);
      t = std::move(p);
      break;
    }
    case FormatoTabla::Csv: {
      auto c = std::make_unique<TablaCsvEnArchivo>(std::move(*archivo));
      iniciada = c->iniciar(cabecera);
      t = std::move(c);
      break;
    }
  }
  // Reached with no writer when `formato` holds a value outside the enumeration; it is checked
  // first because `iniciada` says nothing in that case.
  if (!t) return fail(TipoError::Invalido, "Formato de exportación desconocido");
  if (!iniciada) return fail(iniciada.error());
  // Set only after iniciar, so the headings are written without counting as a row of progress.
  t->avance_ = std::move(avance);
  t->fuera_ = std::move(fuera);
  return t;
}

// Takes the full row, cost columns included, in the order of the headings first given to abrir: a
// caller that left them out itself would lose other cells. With {1, 3} taken out, the row a, b, c,
// d, e is written as a, c, e.
Result<void> TablaEnArchivo::fila(const std::vector<std::string>& celdas) {
  if (fuera_.empty()) {
    if (auto r = escribir_fila(celdas); !r) return r;
  } else {
    std::vector<std::string> vistas;
    vistas.reserve(celdas.size());
    for (std::size_t j = 0; j < celdas.size(); ++j)
      if (!std::binary_search(fuera_.begin(), fuera_.end(), j)) vistas.push_back(celdas[j]);
    if (auto r = escribir_fila(vistas); !r) return r;
  }
  // Reported once the row is written. Its error goes back to the caller, who should then stop and
  // not call terminar.
  return avance_->fila();
}

// The order is the point: cerrar writes what the format still holds, antes_de_completar can still
// refuse, and only then is the file completed. A failure skips the steps after it, so an export is
// not marked as completed unless its file was.
Result<void> TablaEnArchivo::terminar() {
  if (auto r = cerrar(); !r) return r;
  if (auto r = avance_->antes_de_completar(); !r) return r;
  if (auto r = completar(); !r) return r;
  avance_->completada();
  return {};
}

// Defined here, where AvanceExportacion is a complete type. A writer's own members are destroyed
// before those of this base, so its file is let go before the progress is.
TablaEnArchivo::~TablaEnArchivo() = default;

// ------------------------------------------------------------ the screens' tables

namespace {

struct TablaXlsxArgs {
  std::string ruta;
  std::string titulo;
  std::optional<std::string> subtitulo;
  std::vector<std::string> encabezados;
  std::vector<std::vector<std::string>> filas;
  // Positions counted from 0 among `encabezados`; without them every cell is written as text.
  std::optional<std::vector<uint64_t>> columnas_numericas;
  POS_RECORD(TablaXlsxArgs, POS_ALL, POS_REQ(ruta), POS_REQ(titulo), POS_OPT(subtitulo), POS_REQ(encabezados),
             POS_REQ(filas), POS_OPT(columnas_numericas))
};

// A table a screen holds, written through the same writer as the reports
// read from the database, so its export tells its progress and can be
// stopped like theirs.
// A row's own fault (a row of another length) is told as it is; the
// file's and the writer's faults after `prefijo`.
Result<void> escribir_tabla(Context& ctx, const std::string& ruta, FormatoTabla formato, CabeceraTabla cabecera,
                            const std::vector<std::vector<std::string>>& filas, const std::string& prefijo) {
  // The rows are all in memory, so the total is exact. Any return before terminar destroys the
  // writer with its file not completed.
  auto t = TablaEnArchivo::abrir(ctx, ruta, formato, std::move(cabecera), static_cast<int64_t>(filas.size()));
  if (!t) return fail(t.error().con_prefijo(prefijo));
  for (const auto& f : filas)
    if (auto r = (*t)->fila(f); !r) return r;
  if (auto r = (*t)->terminar(); !r) return fail(r.error().con_prefijo(prefijo));
  return {};
}

Result<std::nullptr_t> exportar_tabla_xlsx(Context& ctx, TablaXlsxArgs a) {
  // A named object so that it lasts until the return, covering the opening, the rows and the
  // finish; a temporary would end on this line.
  ExportacionPedida pedida(ctx, a.ruta);
  CabeceraTabla c{.titulo = a.titulo, .subtitulo = a.subtitulo, .encabezados = a.encabezados};
  if (a.columnas_numericas) c.numericas.assign(a.columnas_numericas->begin(), a.columnas_numericas->end());
  // The error already carries its prefix where it needs one, so it is passed on as it is.
  if (auto r = escribir_tabla(ctx, a.ruta, FormatoTabla::Xlsx, std::move(c), a.filas, "Error guardando XLSX: "); !r)
    return fail(r.error());
  return nullptr;
}

Result<std::nullptr_t> exportar_tabla_pdf(Context& ctx, TablaPdfArgs a) {
  ExportacionPedida pedida(ctx, a.ruta);
  // `a` is copied from, not moved, because its headings are still measured for the weights and its
  // rows are read afterwards.
  CabeceraTabla c{.titulo = a.titulo, .subtitulo = a.subtitulo, .encabezados = a.encabezados,
                  .pesos_pdf = pesos_de_columnas(a), .horizontal = a.orientacion_horizontal.value_or(true)};
  if (auto r = escribir_tabla(ctx, a.ruta, FormatoTabla::Pdf, std::move(c), a.filas, "Error PDF: "); !r)
    return fail(r.error());
  return nullptr;
}

struct CancelarExportacionArgs {
  std::string ruta;
  POS_RECORD(CancelarExportacionArgs, POS_ALL, POS_REQ(ruta))
};

// Stops the export under way that writes `ruta`: it ends without a file.
// Asked when none is under way, it changes nothing.
Result<std::nullptr_t> cancelar_exportacion(Context& ctx, CancelarExportacionArgs a) {
  ctx.servicio<ExportacionesCanceladas>().cancelar(a.ruta);
  return nullptr;
}

}  // namespace

// The period exports go through add_exportacion and each names its own permission: ver_reportes
// for sales, gestionar_gastos for expenses. The commands that write a screen's own text or table
// ask for ver_reportes, while cancelling asks for a session and names no permission.
void register_reportes_exportaciones(CommandRegistry& reg) {
  reg.add(Declaracion{"cancelar_exportacion", Modo::Sync, Area::Reportes}.de_la_caja().con_sesion(), cancelar_exportacion);
  add_exportacion(reg,
                  Declaracion{"exportar_ventas_csv", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes",
                                                                                 "No tiene permiso para exportar las ventas"),
                  exportar_ventas_csv);
  add_exportacion(reg,
                  Declaracion{"exportar_gastos_csv", Modo::Sync, Area::Reportes}.con_permiso(
                      "gestionar_gastos", "No tiene permiso para exportar los gastos"),
                  exportar_gastos_csv);
  register_exportacion_en_servidor(reg);
  // The screens hand these their own texts and tables: any signed-in user.
  reg.add(Declaracion{"guardar_archivo_texto", Modo::Sync, Area::Reportes}.de_la_caja().con_permiso("ver_reportes").genera_archivo(), guardar_archivo_texto);
  reg.add(Declaracion{"exportar_tabla_xlsx", Modo::Sync, Area::Reportes}.de_la_caja().con_permiso("ver_reportes").genera_archivo(), exportar_tabla_xlsx);
  reg.add(Declaracion{"exportar_tabla_pdf", Modo::Sync, Area::Reportes}.de_la_caja().con_permiso("ver_reportes").genera_archivo(), exportar_tabla_pdf);
}

}  // namespace pos
