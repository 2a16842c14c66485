/*
 * Reads the cells of XLSX and XLS files into rows of CeldaHoja. For XLSX, LibroXlsx::abrir loads
 * the sheet names, shared strings and date styles once, and leer_hoja then parses one sheet
 * against those tables. For XLS, leer_xls asks freexl for each cell. Both paths collect positioned
 * cells and pass them to area_usada, which cuts away the empty margins. Failures travel as Result
 * values, and the functions at the end turn single cells into text, numbers and header keys.
 */
#include "util/xlsx_reader.hpp"

#include <freexl.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include <pugixml.hpp>

namespace pos {

namespace {

// No part of a real workbook comes near this; a larger entry is a ZIP bomb.
constexpr zip_uint64_t kMaxParte = 256ull * 1024 * 1024;
// A used area larger than this (a stray cell far from the data) is refused
// instead of laid out in memory.
constexpr double kMaxCeldasArea = 20e6;

// The archive is only read, so it is discarded rather than closed with changes.
struct ZipCerrar {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCerrar>;

Result<ZipPtr> abrir_zip(std::string_view bytes) {
  zip_error_t err;
  zip_error_init(&err);
  // The 0 tells libzip not to take over the buffer. It reads straight from `bytes`, which must
  // outlive the returned archive.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  if (!src) {
    std::string msg = zip_error_strerror(&err);
    zip_error_fini(&err);
    return fail(TipoError::Invalido, "No se pudo leer el archivo: " + msg);
  }
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!z) {
    // Once the open succeeds the archive owns the source and frees it; only on failure is it still
    // ours to free.
    zip_source_free(src);
    std::string msg = zip_error_strerror(&err);
    zip_error_fini(&err);
    return fail(TipoError::Invalido, "El archivo no es un libro XLSX (" + msg + ")");
  }
  zip_error_fini(&err);
  return ZipPtr(z);
}

// The bytes of one part, or nothing when the archive has no such part.
Result<std::optional<std::string>> leer_parte(zip_t* z, const std::string& nombre) {
  // Part names are matched without regard to case, so "xl/SharedStrings.xml" is found as
  // "xl/sharedStrings.xml".
  zip_int64_t idx = zip_name_locate(z, nombre.c_str(), ZIP_FL_NOCASE);
  if (idx < 0) return std::optional<std::string>();
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(z, static_cast<zip_uint64_t>(idx), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return fail(TipoError::Invalido, "No se pudo leer la parte " + nombre + " del libro");
  // The declared size is checked before the buffer of that size is allocated.
  if (st.size > kMaxParte) return fail(TipoError::Invalido, "La parte " + nombre + " del libro es demasiado grande");
  zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(idx), 0);
  if (!f) return fail(TipoError::Invalido, "No se pudo abrir la parte " + nombre + " del libro (" + zip_strerror(z) + ")");
  std::string out(st.size, '\0');
  zip_uint64_t leidos = 0;
  // zip_fread may deliver fewer bytes than asked for, so reading goes on until the declared size
  // is reached. An end or error before that makes the whole part fail.
  while (leidos < st.size) {
    zip_int64_t n = zip_fread(f, out.data() + leidos, st.size - leidos);
    if (n <= 0) break;
    leidos += static_cast<zip_uint64_t>(n);
  }
  bool ok = leidos == st.size;
  std::string err = ok ? "" : zip_file_strerror(f);
  zip_fclose(f);
  if (!ok) return fail(TipoError::Invalido, "No se pudo leer la parte " + nombre + " del libro (" + err + ")");
  return std::optional<std::string>(std::move(out));
}

Result<pugi::xml_document*> parsear(pugi::xml_document& doc, const std::string& texto, const std::string& parte) {
  // No DTD processing: pugixml never loads external entities.
  auto r = doc.load_buffer(texto.data(), texto.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  // The pointer handed back is the caller's own `doc`. Nodes taken from it live only as long as
  // that document. The ws_pcdata_single flag keeps a blank that is an element's only content, so
  // <t> </t> still reads as one space.
  if (!r) return fail(TipoError::Invalido, "XML inválido en " + parte + ": " + r.description());
  return &doc;
}

// Element name without its namespace prefix.
std::string_view local(const pugi::xml_node& n) {
  // "x:row" and "row" both give "row", so files that prefix the main namespace read like the
  // others. The view points into the document's own memory.
  std::string_view s = n.name();
  auto p = s.find(':');
  return p == std::string_view::npos ? s : s.substr(p + 1);
}

// With no match the node is null. pugixml lets a null node be iterated and queried as if empty, so
// callers can loop over the result without testing it.
pugi::xml_node hijo(const pugi::xml_node& n, std::string_view nombre) {
  for (auto c : n.children())
    if (c.type() == pugi::node_element && local(c) == nombre) return c;
  return {};
}

// Attribute by local name (r:id and the like).
pugi::xml_attribute atributo(const pugi::xml_node& n, std::string_view nombre) {
  for (auto a : n.attributes()) {
    std::string_view s = a.name();
    auto p = s.find(':');
    if ((p == std::string_view::npos ? s : s.substr(p + 1)) == nombre) return a;
  }
  return {};
}

// Text of a string item (<si> or <is>): its <t>, or its rich-text runs, without
// phonetic runs.
std::string texto_item(const pugi::xml_node& si) {
  // Only direct children count. Runs are joined in order, so <r><t>Pre</t></r><r><t>cio</t></r>
  // gives "Precio", while an <rPh> element matches neither branch and drops out.
  std::string out;
  for (auto c : si.children()) {
    if (c.type() != pugi::node_element) continue;
    auto n = local(c);
    if (n == "t") {
      out += c.text().get();
    } else if (n == "r") {
      auto t = hijo(c, "t");
      if (t) out += t.text().get();
    }
  }
  return out;
}

// Resolves a relationship target against the folder of the part that owns it.
std::string resolver_ruta(const std::string& carpeta, std::string target) {
  // Names inside the ZIP have no leading slash, so an absolute target just loses it. A relative
  // one is normalised: "xl/worksheets/" with "../styles.xml" gives "xl/styles.xml". A ".." above
  // the root is dropped.
  if (!target.empty() && target[0] == '/') return target.substr(1);
  std::vector<std::string> partes;
  std::string base = carpeta + target;
  size_t i = 0;
  while (i <= base.size()) {
    size_t j = base.find('/', i);
    if (j == std::string::npos) j = base.size();
    std::string seg = base.substr(i, j - i);
    if (seg == "..") {
      if (!partes.empty()) partes.pop_back();
    } else if (!seg.empty() && seg != ".") {
      partes.push_back(seg);
    }
    i = j + 1;
  }
  std::string out;
  for (size_t k = 0; k < partes.size(); ++k) out += (k ? "/" : "") + partes[k];
  return out;
}

// Keeps the closing slash, so a file name can be appended directly: "xl/workbook.xml" gives "xl/",
// and a part at the root gives "".
std::string carpeta_de(const std::string& parte) {
  auto p = parte.rfind('/');
  return p == std::string::npos ? "" : parte.substr(0, p + 1);
}

// "xl/workbook.xml" has its relationships in "xl/_rels/workbook.xml.rels".
std::string rels_de(const std::string& parte) {
  auto p = parte.rfind('/');
  if (p == std::string::npos) return "_rels/" + parte + ".rels";
  return parte.substr(0, p + 1) + "_rels/" + parte.substr(p + 1) + ".rels";
}

// Relationship id -> target part of the part `parte`.
Result<std::map<std::string, std::string>> relaciones(zip_t* z, const std::string& parte) {
  std::map<std::string, std::string> out;
  auto r = leer_parte(z, rels_de(parte));
  if (!r) return fail(r.error());
  // A part without a relationships file simply has none; that is not an error.
  if (!*r) return out;
  pugi::xml_document doc;
  if (auto p = parsear(doc, **r, rels_de(parte)); !p) return fail(p.error());
  for (auto rel : doc.document_element().children()) {
    if (rel.type() != pugi::node_element || local(rel) != "Relationship") continue;
    std::string mode = rel.attribute("TargetMode").value();
    // External targets are addresses outside the package, not parts of it. Left out of the map,
    // their ids later look like unknown ones.
    if (mode == "External") continue;
    out[rel.attribute("Id").value()] = resolver_ruta(carpeta_de(parte), rel.attribute("Target").value());
  }
  return out;
}

// Built-in number formats that show dates or times (ECMA-376 18.8.30 and the
// East Asian date formats).
bool formato_integrado_es_fecha(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58) ||
         (id >= 71 && id <= 81);
}

// A custom format code shows a date or time when, outside quoted texts, escaped
// characters and bracketed sections (colours, conditions, locales), it uses one
// of the letters d, m, y, h, s. Elapsed-time sections ([h], [mm], [ss]) count.
bool codigo_es_fecha(std::string_view code) {
  // Only the first section (positive numbers) decides.
  bool en_comillas = false;
  // Traces: "yyyy-mm-dd" answers true at the first y; "[Red]0.00" skips the bracket and ends
  // false; "[h]:mm" answers true inside the bracket; "0.00;d" stops at the semicolon with false.
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (en_comillas) {
      if (c == '"') en_comillas = false;
      continue;
    }
    if (c == '"') {
      en_comillas = true;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // next character is literal (or padding)
    } else if (c == '[') {
      auto j = code.find(']', i);
      if (j == std::string_view::npos) return false;
      std::string_view dentro = code.substr(i + 1, j - i - 1);
      if (!dentro.empty() && (dentro[0] == 'h' || dentro[0] == 'H' || dentro[0] == 'm' || dentro[0] == 'M' ||
                              dentro[0] == 's' || dentro[0] == 'S') &&
          dentro.find_first_not_of("hHmMsS") == std::string_view::npos)
        return true;
      i = j;
    } else if (c == ';') {
      return false;
    } else {
      // Setting bit 0x20 folds ASCII capitals to lower case, so "DD/MM" is recognised like
      // "dd/mm".
      char l = static_cast<char>(c | 0x20);
      if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's') return true;
      if (l == 'e' && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) ++i;  // exponent
    }
  }
  return false;
}

// Answers one flag per cell style, in file order, because a cell's `s` attribute is a position in
// cellXfs. A book without a styles part gives an empty list, and then no number is taken for a
// date.
Result<std::vector<bool>> estilos_fecha(zip_t* z, const std::string& parte) {
  std::vector<bool> out;
  auto r = leer_parte(z, parte);
  if (!r) return fail(r.error());
  if (!*r) return out;
  pugi::xml_document doc;
  if (auto p = parsear(doc, **r, parte); !p) return fail(p.error());
  auto raiz = doc.document_element();
  std::map<int, bool> propios;
  if (auto fmts = hijo(raiz, "numFmts")) {
    for (auto f : fmts.children()) {
      if (f.type() != pugi::node_element || local(f) != "numFmt") continue;
      propios[f.attribute("numFmtId").as_int()] = codigo_es_fecha(f.attribute("formatCode").value());
    }
  }
  if (auto xfs = hijo(raiz, "cellXfs")) {
    for (auto xf : xfs.children()) {
      if (xf.type() != pugi::node_element || local(xf) != "xf") continue;
      int id = xf.attribute("numFmtId").as_int();
      // A format code defined in the book wins over the built-in meaning of the same id.
      auto it = propios.find(id);
      out.push_back(it != propios.end() ? it->second : formato_integrado_es_fecha(id));
    }
  }
  return out;
}

// "AB12" -> column 27 (0-based), row 11 (0-based). False when it is not a reference.
bool parsear_referencia(std::string_view ref, long& col, long& fila) {
  // The letters are base 26 with digits 1 to 26: "AB" goes 1, then 1 * 26 + 2 = 28, stored as 27.
  // The limits are the size of an XLSX sheet, tested inside the loops so that a long reference
  // cannot overflow. `col` and `fila` are written only on success.
  size_t i = 0;
  long c = 0;
  while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
    c = c * 26 + ((ref[i] | 0x20) - 'a' + 1);
    if (c > 16384) return false;
    ++i;
  }
  if (i == 0 || i == ref.size()) return false;
  long f = 0;
  for (; i < ref.size(); ++i) {
    if (ref[i] < '0' || ref[i] > '9') return false;
    f = f * 10 + (ref[i] - '0');
    if (f > 1048576) return false;
  }
  if (f == 0) return false;
  col = c - 1;
  fila = f - 1;
  return true;
}

// The whole text must be one number with a decimal point: " 12.5 " gives 12.5, while "12 kg",
// "1,5" and "" give nothing. from_chars does not depend on the process locale.
std::optional<double> leer_doble(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  // from_chars refuses a leading plus, so it is removed first; the second test keeps "+-5" from
  // passing as -5.
  if (s.front() == '+') {
    s.remove_prefix(1);
    if (s.empty() || s.front() == '-') return std::nullopt;
  }
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // An error also covers values out of range, such as "1e999", and `p` short of the end means
  // there were leftover characters.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  // from_chars also reads "inf", "infinity" and "nan": words, not numbers.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// A cell with its 0-based place in the sheet, held in a flat list until the used area is known.
struct CeldaPos {
  long fila, col;
  CeldaHoja celda;
};

// Cuts the cells to their used area and lays them out as rows of equal width.
Result<std::vector<FilaHoja>> area_usada(std::vector<CeldaPos>& celdas) {
  // -1 means that no filled cell has been seen yet. With only B3 and D4 filled, the bounds are
  // rows 2 to 3 and columns 1 to 3: two rows of three cells, with B3 at [0][0]. Indexes in the
  // result are therefore relative to the area, not to the sheet.
  long f0 = -1, f1 = -1, c0 = -1, c1 = -1;
  for (const auto& c : celdas) {
    if (c.celda.tipo == CeldaHoja::Tipo::Vacia) continue;
    if (f0 < 0 || c.fila < f0) f0 = c.fila;
    if (c.fila > f1) f1 = c.fila;
    if (c0 < 0 || c.col < c0) c0 = c.col;
    if (c.col > c1) c1 = c.col;
  }
  std::vector<FilaHoja> filas;
  if (f0 < 0) return filas;
  // Tested before the grid is allocated. Two cells, A1 and XFD5000, would already span 5000 *
  // 16384, about 82 million places.
  if (static_cast<double>(f1 - f0 + 1) * static_cast<double>(c1 - c0 + 1) > kMaxCeldasArea)
    return fail(TipoError::Invalido, "La hoja es demasiado grande");
  filas.assign(static_cast<size_t>(f1 - f0 + 1), FilaHoja(static_cast<size_t>(c1 - c0 + 1)));
  // When two cells claim the same place, the later one in the list stays. The contents are moved
  // out, so `celdas` is spent afterwards.
  for (auto& c : celdas) {
    if (c.celda.tipo == CeldaHoja::Tipo::Vacia) continue;
    filas[static_cast<size_t>(c.fila - f0)][static_cast<size_t>(c.col - c0)] = std::move(c.celda);
  }
  return filas;
}

}  // namespace

// Writes the fewest digits that read back as the same double, never with an exponent: 12.50 gives
// "12.5" and 1e21 gives a 1 followed by 21 zeros.
std::string decimal_corto(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "inf" : "-inf");
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  // The largest double takes 309 digits, and the tiniest ones need over 320 characters of leading
  // zeros and digits, so 400 holds them all.
  char buf[400];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) return std::to_string(v);
  return std::string(buf, p);
}

json bytes_a_json(std::string_view bytes) {
  json a = json::array();
  auto& arr = a.get_ref<json::array_t&>();
  arr.reserve(bytes.size());
  // Going through unsigned char keeps bytes above 127 positive: "Hi" gives [72,105] and byte FF
  // gives 255, not -1.
  for (unsigned char b : bytes) arr.emplace_back(static_cast<uint64_t>(b));
  return a;
}

Result<LibroXlsx> LibroXlsx::abrir(std::string_view bytes) {
  LibroXlsx libro;
  // The book keeps its own copy because the archive reads from this memory, and leer_hoja opens it
  // again after the caller's bytes may be gone.
  libro.bytes_.assign(bytes);
  auto zr = abrir_zip(libro.bytes_);
  if (!zr) return fail(zr.error());
  zip_t* z = zr->get();

  // The workbook part: named by the package relationships, or the usual name.
  std::string parte_libro = "xl/workbook.xml";
  {
    auto r = leer_parte(z, "_rels/.rels");
    // A missing or unreadable package relationships part is tolerated here; the usual name is then
    // tried, and only its absence ends the reading.
    if (r && *r) {
      pugi::xml_document doc;
      if (parsear(doc, **r, "_rels/.rels")) {
        for (auto rel : doc.document_element().children()) {
          std::string tipo = rel.attribute("Type").value();
          if (tipo.size() >= 15 && tipo.ends_with("/officeDocument")) {
            parte_libro = resolver_ruta("", rel.attribute("Target").value());
            break;
          }
        }
      }
    }
  }
  auto wb = leer_parte(z, parte_libro);
  if (!wb) return fail(wb.error());
  if (!*wb) return fail(TipoError::Invalido, "El archivo no es un libro XLSX: falta " + parte_libro);
  pugi::xml_document doc;
  if (auto p = parsear(doc, **wb, parte_libro); !p) return fail(p.error());

  auto rels = relaciones(z, parte_libro);
  if (!rels) return fail(rels.error());

  auto sheets = hijo(doc.document_element(), "sheets");
  for (auto s : sheets.children()) {
    if (s.type() != pugi::node_element || local(s) != "sheet") continue;
    // The id is looked up by local name, since the prefix bound to the relationships namespace is
    // the file's own choice.
    std::string rid = atributo(s, "id").value();
    auto it = rels->find(rid);
    // Names and paths grow together, so one index serves both. A sheet whose id has no target gets
    // an empty path: it is still listed, and fails only when leer_hoja is asked for it.
    libro.nombres_.push_back(s.attribute("name").value());
    libro.rutas_.push_back(it != rels->end() ? it->second : "");
  }

  // Shared strings and styles, named by the workbook's relationships.
  std::string parte_ss = carpeta_de(parte_libro) + "sharedStrings.xml";
  std::string parte_estilos = carpeta_de(parte_libro) + "styles.xml";
  {
    auto r = leer_parte(z, rels_de(parte_libro));
    if (r && *r) {
      pugi::xml_document rd;
      if (parsear(rd, **r, rels_de(parte_libro))) {
        for (auto rel : rd.document_element().children()) {
          std::string tipo = rel.attribute("Type").value();
          std::string destino = resolver_ruta(carpeta_de(parte_libro), rel.attribute("Target").value());
          // The relationship types override the default names set above, so books that name these
          // parts differently still read.
          if (tipo.ends_with("/sharedStrings")) parte_ss = destino;
          if (tipo.ends_with("/styles")) parte_estilos = destino;
        }
      }
    }
  }
  auto ss = leer_parte(z, parte_ss);
  if (!ss) return fail(ss.error());
  // A book may have no shared strings, for example when it holds only numbers. Every <si> adds an
  // entry, even an empty one, because cells refer to them by position.
  if (*ss) {
    pugi::xml_document sd;
    if (auto p = parsear(sd, **ss, parte_ss); !p) return fail(p.error());
    for (auto si : sd.document_element().children())
      if (si.type() == pugi::node_element && local(si) == "si") libro.compartidos_.push_back(texto_item(si));
  }
  auto est = estilos_fecha(z, parte_estilos);
  if (!est) return fail(est.error());
  libro.estilo_fecha_ = std::move(*est);
  return libro;
}

Result<std::vector<FilaHoja>> LibroXlsx::leer_hoja(size_t indice) const {
  if (indice >= rutas_.size()) return fail(TipoError::NoEncontrado, "La hoja no existe en el libro");
  if (rutas_[indice].empty()) return fail(TipoError::Invalido, "La hoja '" + nombres_[indice] + "' no tiene contenido en el libro");
  // The archive is opened afresh on each call, so nothing parsed is held between sheets and the
  // method can stay const.
  auto zr = abrir_zip(bytes_);
  if (!zr) return fail(zr.error());
  auto parte = leer_parte(zr->get(), rutas_[indice]);
  if (!parte) return fail(parte.error());
  if (!*parte) return fail(TipoError::Invalido, "Falta la parte " + rutas_[indice] + " del libro");
  pugi::xml_document doc;
  if (auto p = parsear(doc, **parte, rutas_[indice]); !p) return fail(p.error());

  std::vector<CeldaPos> celdas;
  auto datos = hijo(doc.document_element(), "sheetData");
  long fila = -1;
  for (auto row : datos.children()) {
    if (row.type() != pugi::node_element || local(row) != "row") continue;
    auto ra = row.attribute("r");
    // Row numbers are optional in the file. A row without `r` follows the previous one: after
    // r="5" (index 4) comes index 5.
    fila = ra ? ra.as_int() - 1 : fila + 1;
    if (fila < 0) return fail(TipoError::Invalido, "Fila inválida en " + rutas_[indice]);
    long col = -1;
    for (auto c : row.children()) {
      if (c.type() != pugi::node_element || local(c) != "c") continue;
      // A cell without `r` goes right after the previous cell. With one, the reference sets both
      // column and row, even where it disagrees with the enclosing <row>.
      long f = fila, k = col + 1;
      if (auto ref = c.attribute("r")) {
        if (!parsear_referencia(ref.value(), k, f)) return fail(TipoError::Invalido, std::string("Referencia de celda inválida: ") + ref.value());
      }
      col = k;
      std::string t = c.attribute("t").value();
      auto v = hijo(c, "v");
      CeldaHoja celda;
      if (t == "s") {
        if (v) {
          long i = v.text().as_int(-1);
          // An index outside the shared table leaves the cell as constructed instead of failing
          // the sheet.
          if (i >= 0 && static_cast<size_t>(i) < compartidos_.size()) {
            celda.tipo = CeldaHoja::Tipo::Texto;
            celda.texto = compartidos_[static_cast<size_t>(i)];
          }
        }
      } else if (t == "inlineStr") {
        if (auto is = hijo(c, "is")) {
          celda.tipo = CeldaHoja::Tipo::Texto;
          celda.texto = texto_item(is);
        }
      } else if (t == "str") {
        if (v) {
          celda.tipo = CeldaHoja::Tipo::Texto;
          celda.texto = v.text().get();
        }
      } else if (t == "b") {
        if (v) {
          celda.tipo = CeldaHoja::Tipo::Booleano;
          bool b = std::string_view(v.text().get()) == "1" || std::string_view(v.text().get()) == "true";
          celda.numero = b ? 1 : 0;
          celda.texto = b ? "true" : "false";
        }
      } else if (t == "e") {
        if (v) {
          celda.tipo = CeldaHoja::Tipo::Error;
          celda.texto = v.text().get();
        }
      } else if (t == "d") {
        // ISO dates arrive as text; the flag is what tells them from ordinary text later.
        if (v) {
          celda.tipo = CeldaHoja::Tipo::Texto;
          celda.texto = v.text().get();
          celda.es_fecha = true;
        }
      } else if (v) {  // "n" or absent: a number
        // A value that does not parse as a number is passed over without an error.
        auto n = leer_doble(v.text().get());
        if (n) {
          celda.tipo = CeldaHoja::Tipo::Numero;
          celda.numero = *n;
          long s = c.attribute("s").as_int(0);
          // The number stays the raw serial. Only the flag from the cell's style says it shows a
          // date, and an index beyond the style table counts as no date.
          celda.es_fecha = s >= 0 && static_cast<size_t>(s) < estilo_fecha_.size() && estilo_fecha_[static_cast<size_t>(s)];
        }
      }
      // Empty strings become empty cells, so they do not stretch the used area.
      if (celda.tipo == CeldaHoja::Tipo::Texto && celda.texto.empty()) celda.tipo = CeldaHoja::Tipo::Vacia;
      if (celda.tipo != CeldaHoja::Tipo::Vacia) celdas.push_back({f, k, std::move(celda)});
    }
  }
  return area_usada(celdas);
}

namespace {

// Takes a path rather than bytes because freexl opens the file itself. Only the first sheet is
// read.
Result<std::vector<FilaHoja>> leer_xls(const std::string& ruta) {
  const void* h = nullptr;
  int rc = freexl_open(ruta.c_str(), &h);
  if (rc != FREEXL_OK) {
    if (h) freexl_close(h);
    return fail(TipoError::Invalido, "No se pudo abrir el archivo XLS (código " + std::to_string(rc) + ")");
  }
  // From here on, each return closes the handle through the guard.
  std::unique_ptr<const void, void (*)(const void*)> guard(h, [](const void* p) { freexl_close(p); });
  unsigned int hojas = 0;
  if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &hojas) != FREEXL_OK || hojas == 0)
    return fail(TipoError::Invalido, "El archivo no tiene hojas");
  if (freexl_select_active_worksheet(h, 0) != FREEXL_OK) return fail(TipoError::Invalido, "No se pudo leer la primera hoja del archivo XLS");
  unsigned int filas = 0;
  unsigned short cols = 0;
  if (freexl_worksheet_dimensions(h, &filas, &cols) != FREEXL_OK)
    return fail(TipoError::Invalido, "No se pudo leer la primera hoja del archivo XLS");
  std::vector<CeldaPos> celdas;
  for (unsigned int f = 0; f < filas; ++f) {
    for (unsigned short c = 0; c < cols; ++c) {
      FreeXL_CellValue v;
      // A cell freexl cannot deliver is skipped and the rest of the sheet is still read.
      if (freexl_get_cell_value(h, f, c, &v) != FREEXL_OK) continue;
      CeldaHoja celda;
      switch (v.type) {
        case FREEXL_CELL_INT:
          celda.tipo = CeldaHoja::Tipo::Numero;
          celda.numero = v.value.int_value;
          break;
        case FREEXL_CELL_DOUBLE:
          celda.tipo = CeldaHoja::Tipo::Numero;
          celda.numero = v.value.double_value;
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
          celda.tipo = CeldaHoja::Tipo::Texto;
          // The text pointer may be null, which must not reach std::string; it counts as empty.
          celda.texto = v.value.text_value ? v.value.text_value : "";
          if (celda.texto.empty()) celda.tipo = CeldaHoja::Tipo::Vacia;
          break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          // freexl hands dates and times over as formatted text, not serials, so they are kept as
          // text with the date flag.
          celda.tipo = CeldaHoja::Tipo::Texto;
          celda.texto = v.value.text_value ? v.value.text_value : "";
          celda.es_fecha = true;
          break;
        default:
          break;
      }
      if (celda.tipo != CeldaHoja::Tipo::Vacia) celdas.push_back({static_cast<long>(f), static_cast<long>(c), std::move(celda)});
    }
  }
  return area_usada(celdas);
}

}  // namespace

// Reads the first sheet in workbook order, whichever one was active when the book was saved.
Result<std::vector<FilaHoja>> leer_hoja_calculo_bytes(std::string_view bytes) {
  auto libro = LibroXlsx::abrir(bytes);
  if (!libro) return fail(libro.error());
  if (libro->hojas().empty()) return fail(TipoError::Invalido, "El libro no tiene hojas");
  return libro->leer_hoja(0);
}

Result<std::vector<FilaHoja>> leer_hoja_calculo(const std::string& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  if (!in) return fail(TipoError::Invalido, "No se pudo abrir el archivo: " + std::string(std::strerror(errno)));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The content decides the format, not the file's extension. The length test comes first so that
  // memcmp never reads past a short file. Anything without this signature is tried as XLSX and
  // gets that reader's error.
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0) return leer_xls(ruta);
  return leer_hoja_calculo_bytes(bytes);
}

std::string clave_de_cabecera(std::string_view texto) {
  static constexpr std::pair<std::string_view, char> kVocales[] = {
      {"á", 'a'}, {"é", 'e'}, {"í", 'i'}, {"ó", 'o'}, {"ú", 'u'}, {"ü", 'u'}};
  // Lower-casing first lets the table hold small letters only: "Descripción" gives "descripcion".
  // Letters outside the table, such as ñ, keep their form, so "Año" gives "año".
  std::string s = a_minusculas(texto);
  for (const auto& [tilde, vocal] : kVocales)
    for (auto i = s.find(tilde); i != std::string::npos; i = s.find(tilde, i + 1)) s.replace(i, tilde.size(), 1, vocal);
  return s;
}

std::string texto_de_celda(const CeldaHoja& c) {
  switch (c.tipo) {
    case CeldaHoja::Tipo::Vacia:
      return "";
    case CeldaHoja::Tipo::Numero:
      // Numbers are written without their cell format: a cell showing $12.50 gives "12.5", and a
      // date kept as a serial gives that serial.
      return decimal_corto(c.numero);
    case CeldaHoja::Tipo::Booleano:
      return c.numero != 0 ? "true" : "false";
    case CeldaHoja::Tipo::Texto:
    case CeldaHoja::Tipo::Error:
      return recortar_blancos(c.texto);
  }
  return "";
}

std::optional<double> numero_de_celda(const CeldaHoja& c) {
  // Tested before the type, because a date cell can hold a plain numeric serial that would
  // otherwise pass as a quantity or price.
  if (c.es_fecha) return std::nullopt;
  if (c.tipo == CeldaHoja::Tipo::Numero) return std::isfinite(c.numero) ? std::optional(c.numero) : std::nullopt;
  // Numbers typed as text are accepted under leer_doble's rules; booleans, errors and empty cells
  // give nothing.
  if (c.tipo == CeldaHoja::Tipo::Texto) return leer_doble(c.texto);
  return std::nullopt;
}

}  // namespace pos
