/*
 * Builds the XML of a tax document as text: it cleans and escapes free text, formats amounts, maps
 * payment methods to codes and writes indented elements. EscritorXmlSri appends to doc_ and keeps
 * the names of the open elements in the stack abiertos_, which gives both the indentation and the
 * closing tags. The constructor opens the root, each abrir is matched by a cerrar, and terminar
 * closes what remains and hands the text over. Elements appear in the order of the calls, and only
 * the texto methods and info_adicional escape what they are given.
 */
#include "sri/xml_sri.hpp"

#include <cstdint>
#include <cstdio>

#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

// Decodes one code point at `i`, advancing it; a malformed sequence yields
// U+FFFD and advances by one byte.
char32_t leer_utf8(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  auto at = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  if (b < 0x80) {
    ++i;
    return b;
  }
  // Lead bytes C0 and C1 are left out because they could only encode ASCII in two bytes. C3 B1
  // gives (3 << 6) | 0x31 = 0xF1, "ñ".
  if (b >= 0xC2 && b <= 0xDF && cont(1)) {
    char32_t c = (static_cast<char32_t>(b & 0x1F) << 6) | at(1);
    i += 2;
    return c;
  }
  if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
    char32_t c = (static_cast<char32_t>(b & 0x0F) << 12) | (at(1) << 6) | at(2);
    // Refuses overlong forms and surrogates. A refused sequence falls through to the end and
    // advances one byte, so ED A0 80 yields three U+FFFD, one for each byte.
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
      i += 3;
      return c;
    }
  } else if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    char32_t c = (static_cast<char32_t>(b & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      i += 4;
      return c;
    }
  }
  ++i;
  return 0xFFFD;
}


// The Unicode White_Space property.
bool es_blanco(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// First pass: what a character becomes before the white-space rules; an empty
// result drops it.
std::u32string_view limpiar(char32_t c, char32_t (&buf)[1]) {
  // Tab, line feed and carriage return are missing from this list on purpose of the later blank
  // rule: they pass through and fold into a space. Vertical tab and form feed are dropped first,
  // so they join the words around them even though es_blanco lists them.
  if (c == 0 || (c >= 0x01 && c <= 0x08) || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || c == 0x7F ||
      c == 0xAD || c == 0xFFFE || c == 0xFFFF)
    return {};
  // One character becomes three here, so the result is a view and the caller loops over it.
  if (c == 0x2026) return U"...";
  if (c == 0xA0)
    buf[0] = U' ';
  else if (c >= 0x2013 && c <= 0x2015)
    buf[0] = U'-';
  else if (c >= 0x2018 && c <= 0x201B)
    buf[0] = U'\'';
  else if (c >= 0x201C && c <= 0x201F)
    buf[0] = U'"';
  else
    buf[0] = c;
  // The view points into the caller's buffer, so it must be used before that buffer is reused or
  // goes out of scope.
  return {buf, 1};
}

}  // namespace

// The range is not checked: c must be a code point up to 0x10FFFF and no surrogate, which
// leer_utf8 guarantees for its results. U+20AC becomes E2 82 AC.
void anadir_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Expects raw text: input that is already escaped would have its '&' escaped again. Text made only
// of blanks or dropped characters gives an empty string, which texto_no_vacio relies on.
std::string escapar_texto_xml(std::string_view texto) {
  // Passes 1 to 3 in one walk: clean each character, hold back white space
  // until a visible character follows (which trims both ends and folds runs).
  std::u32string limpio;
  limpio.reserve(texto.size());
  bool blanco_pendiente = false;
  for (std::size_t i = 0; i < texto.size();) {
    char32_t buf[1];
    for (char32_t c : limpiar(leer_utf8(texto, i), buf)) {
      if (es_blanco(c)) {
        // Blanks before the first visible character are never held back, and those after the last
        // one stay pending and are never written.
        blanco_pendiente = !limpio.empty();
        continue;
      }
      if (blanco_pendiente) limpio.push_back(U' ');
      blanco_pendiente = false;
      limpio.push_back(c);
    }
  }
  std::string out;
  out.reserve(texto.size() + 8);
  for (char32_t c : limpio) {
    // Escaping both kinds of quote lets the same result serve inside an attribute, as
    // info_adicional uses it.
    switch (c) {
      case U'&': out += "&amp;"; break;
      case U'<': out += "&lt;"; break;
      case U'>': out += "&gt;"; break;
      case U'"': out += "&quot;"; break;
      case U'\'': out += "&apos;"; break;
      default: anadir_utf8(c, out);
    }
  }
  return out;
}

// Writes valor exactly as given, so free text must be escaped beforehand. espacios must not be
// negative, as the cast would turn it into a huge count.
void escribir_elemento_xml(std::string& doc, int espacios, std::string_view tag, std::string_view valor) {
  doc.append(static_cast<std::size_t>(espacios), ' ');
  doc.push_back('<');
  doc.append(tag);
  doc.push_back('>');
  doc.append(valor);
  doc.append("</");
  doc.append(tag);
  doc.append(">\n");
}

std::string formatear_numero_sri(double v, int decimales) {
  char buf[64];
  // Rounding is done by round_to before printing, and the format then pads to the fixed number of
  // decimals: 12.5 with two gives "12.50". A failed conversion gives an empty string.
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimales, round_to(v, decimales));
  std::string s(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  // -0.001 rounds to zero: an amount of zero has no sign.
  if (!s.empty() && s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
  return s;
}

std::string formatear_numero_sri_seis(double v) {
  std::string s = formatear_numero_sri(v, 6);
  const auto punto = s.find('.');
  if (punto == std::string::npos) return s;
  // Drops trailing zeros but keeps at least two decimals: "1.500000" becomes "1.50", and
  // "0.123450" becomes "0.12345".
  std::size_t fin = s.size();
  while (fin > punto + 3 && s[fin - 1] == '0') --fin;
  s.resize(fin);
  return s;
}

std::string codigo_forma_pago_sri(std::string_view forma_pago) {
  const std::string f = a_mayusculas(forma_pago);
  struct Par {
    std::string_view metodo, codigo;
  };
  static constexpr Par kTabla[] = {
      {"EFECTIVO", "01"},       {"TRANSFER", "20"},      {"TRANSFERENCIA", "20"},   {"DEPOSITO", "20"},
      {"CHEQUE", "20"},         {"CREDITO", "20"},       {"MIXTO", "20"},           {"DEBITO", "16"},
      {"TARJETA_DEBITO", "16"}, {"TARJETA", "19"},       {"TARJETA_CREDITO", "19"}, {"PREPAGO", "18"},
      {"TARJETA_PREPAGO", "18"}, {"BCE", "17"},          {"DINERO_ELECTRONICO", "17"}, {"CANJE", "15"},
      {"COMPENSACION", "15"},   {"ENDOSO", "21"},
  };
  for (const auto& p : kTabla)
    if (f == p.metodo) return std::string(p.codigo);
  // A method not in the table, an empty one included, gets the same code as EFECTIVO.
  return "01";
}

// ---------------------------------------------------------------- writer

EscritorXmlSri::EscritorXmlSri(std::string_view raiz, std::string_view version, std::size_t reserva) {
  doc_.reserve(reserva);
  doc_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<";
  doc_.append(raiz);
  doc_ += " id=\"comprobante\" version=\"";
  doc_.append(version);
  doc_ += "\">\n";
  // The root goes on the stack like any other element, so its children are indented by two spaces
  // and terminar knows which tag to close last.
  abiertos_.emplace_back(raiz);
}

void EscritorXmlSri::sangria() { doc_.append(2 * abiertos_.size(), ' '); }

// Indents before pushing, while cerrar pops before indenting, so both tags of an element stand at
// the same depth.
void EscritorXmlSri::abrir(std::string_view tag) {
  sangria();
  doc_.push_back('<');
  doc_.append(tag);
  doc_ += ">\n";
  abiertos_.emplace_back(tag);
}

void EscritorXmlSri::cerrar() {
  // Needs an open element, since back() on an empty stack is undefined. The root must be left to
  // terminar, which reads it from the front of the stack.
  std::string tag = std::move(abiertos_.back());
  abiertos_.pop_back();
  sangria();
  doc_ += "</";
  doc_ += tag;
  doc_ += ">\n";
}

// Does no escaping: meant for codes, formatted numbers and text that has already been through
// escapar_texto_xml.
void EscritorXmlSri::valor(std::string_view tag, std::string_view v) {
  escribir_elemento_xml(doc_, static_cast<int>(2 * abiertos_.size()), tag, v);
}

void EscritorXmlSri::texto(std::string_view tag, std::string_view v) { valor(tag, escapar_texto_xml(v)); }

void EscritorXmlSri::texto_no_vacio(std::string_view tag, std::string_view v) {
  // Decided on the cleaned value: the schemas refuse an empty optional element.
  if (auto e = escapar_texto_xml(v); !e.empty()) valor(tag, e);
}

// An absent value and one that is blank after cleaning both write nothing.
void EscritorXmlSri::texto_opcional(std::string_view tag, const std::optional<std::string>& v) {
  if (v) texto_no_vacio(tag, *v);
}

void EscritorXmlSri::numero(std::string_view tag, double v, int decimales) {
  valor(tag, formatear_numero_sri(v, decimales));
}

// Names and the address go through escaping, while the codes and the access key are written raw
// and so must hold no markup characters. razonSocial and dirMatriz are written even when empty;
// nombreComercial and contribuyenteRimpe are then left out.
void EscritorXmlSri::info_tributaria(const InfoTributariaSri& i, std::string_view cod_doc) {
  abrir("infoTributaria");
  valor("ambiente", i.ambiente);
  valor("tipoEmision", i.tipoEmision);
  texto("razonSocial", i.razonSocial);
  texto_no_vacio("nombreComercial", i.nombreComercial);
  valor("ruc", i.ruc);
  valor("claveAcceso", i.claveAcceso);
  valor("codDoc", cod_doc);
  valor("estab", i.estab);
  valor("ptoEmi", i.ptoEmi);
  valor("secuencial", i.secuencial);
  texto("dirMatriz", i.dirMatriz);
  texto_opcional("contribuyenteRimpe", i.contribuyenteRimpe);
  cerrar();
}

void EscritorXmlSri::info_adicional(const std::vector<CampoAdicionalSri>& campos) {
  // Without fields the whole block is omitted, rather than written as an empty element.
  if (campos.empty()) return;
  abrir("infoAdicional");
  for (const auto& c : campos) {
    // Written by hand because valor repeats its tag in the closing one, which would carry the
    // attribute along.
    sangria();
    doc_ += "<campoAdicional nombre=\"";
    doc_ += escapar_texto_xml(c.nombre);
    doc_ += "\">";
    doc_ += escapar_texto_xml(c.valor);
    doc_ += "</campoAdicional>\n";
  }
  cerrar();
}

// Callable only on an expiring writer, because it moves doc_ out and leaves nothing to go on
// writing to. Elements still open are closed from the innermost outwards.
std::string EscritorXmlSri::terminar() && {
  while (abiertos_.size() > 1) cerrar();
  // The root is closed apart from the others because its closing tag takes neither indentation nor
  // a final line break.
  doc_ += "</";
  doc_ += abiertos_.front();
  doc_ += ">";
  return std::move(doc_);
}

}  // namespace pos
