/*
 * Cuts values out of a SOAP reply by substring search, without building an XML tree, and turns
 * them into one line a person can read. extraer_valor_tag_xml returns an element's raw inner text;
 * texto_legible_sri takes such text, skips to the innermost element of the same name, strips
 * markup while decoding entities, then folds the blanks. The functions share no state and return
 * strings of their own, so a result outlives the reply it came from.
 */
#include "sri/soap/lector_respuesta.hpp"

#include <cstdint>

#include "util/texto.hpp"

namespace pos {

std::optional<std::string> extraer_valor_tag_xml(std::string_view r, std::string_view n) {
  const std::string abre = "<" + std::string(n) + ">";
  const std::string cierra = "</" + std::string(n) + ">";
  // The first closing tag ends the value. For a mensaje nested in a mensaje that is the inner one,
  // so the value keeps an inner opening tag without its closing one, which is why
  // tras_ultima_apertura looks for openings alone.
  if (auto a = r.find(abre); a != std::string_view::npos) {
    auto desde = a + abre.size();
    if (auto c = r.find(cierra, desde); c != std::string_view::npos) return recortar_blancos(r.substr(desde, c - desde));
  }
  const std::string sufijo = ":" + std::string(n) + ">";
  auto s = r.find(sufijo);
  if (s == std::string_view::npos) return std::nullopt;
  auto lt = r.rfind('<', s);
  if (lt == std::string_view::npos) return std::nullopt;
  // The closing tag must carry the same prefix: for ns2:estado the text between '<' and the colon
  // is "ns2", so an estado closed under another prefix does not end the value.
  const std::string cierre = "</" + std::string(r.substr(lt + 1, s - lt - 1)) + sufijo;
  auto desde = s + sufijo.size();
  auto c = r.find(cierre, desde);
  if (c == std::string_view::npos) return std::nullopt;
  return recortar_blancos(r.substr(desde, c - desde));
}

namespace {

void poner_utf8(uint32_t c, std::string& out) {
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

// Decodes the entity starting at `s[i]` ('&'); appends it and returns the
// length consumed, or 0 when it is not a known entity.
std::size_t decodificar_entidad(std::string_view s, std::size_t i, std::string& out) {
  auto fin = s.find(';', i);
  // The distance limit keeps a bare '&' from pairing with a ';' much later in the sentence; the
  // name can have at most 11 characters.
  if (fin == std::string_view::npos || fin - i > 12) return 0;
  auto nombre = s.substr(i + 1, fin - i - 1);
  static constexpr std::pair<std::string_view, char> kNombradas[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [n, c] : kNombradas)
    if (nombre == n) {
      out.push_back(c);
      return fin - i + 1;
    }
  if (nombre.size() >= 2 && nombre[0] == '#') {
    bool hex = nombre[1] == 'x' || nombre[1] == 'X';
    auto digitos = nombre.substr(hex ? 2 : 1);
    if (digitos.empty()) return 0;
    uint32_t v = 0;
    for (char ch : digitos) {
      int d;
      if (ch >= '0' && ch <= '9')
        d = ch - '0';
      else if (hex && ch >= 'a' && ch <= 'f')
        d = ch - 'a' + 10;
      else if (hex && ch >= 'A' && ch <= 'F')
        d = ch - 'A' + 10;
      else
        return 0;
      v = v * (hex ? 16 : 10) + static_cast<uint32_t>(d);
      // Tested after each digit, so v stays small enough that the next multiplication cannot
      // overflow 32 bits. "#225" runs through 2, 22 and 225, which poner_utf8 writes as the bytes
      // C3 A1.
      if (v > 0x10FFFF) return 0;
    }
    // Surrogates have no valid UTF-8 form, and a zero would put a NUL in the text; both stay as
    // literal text.
    if (v == 0 || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    poner_utf8(v, out);
    return fin - i + 1;
  }
  return 0;
}

// Where the text after the last opening tag of `nombre` (plain or prefixed)
// starts, or 0 when the value holds none.
std::size_t tras_ultima_apertura(std::string_view v, std::string_view nombre) {
  const std::string fin = std::string(nombre) + ">";
  // Walks backwards from the last match. The p == 0 case must end the loop, since p - 1 would wrap
  // round to npos and restart the search from the end.
  for (auto p = v.rfind(fin); p != std::string_view::npos; p = p == 0 ? std::string_view::npos : v.rfind(fin, p - 1)) {
    auto lt = v.rfind('<', p);
    if (lt == std::string_view::npos) break;
    auto entre = v.substr(lt + 1, p - lt - 1);  // "" or "prefix:"
    // Rejects closing tags, whose text here begins with '/', and longer names: for submensaje it
    // is "sub", which does not end in a colon.
    bool apertura = entre.empty() || (entre.back() == ':' && entre.find_first_of("/ !?") == std::string_view::npos);
    if (apertura && (p == lt + 1 || v[p - 1] == ':')) return p + fin.size();
  }
  return 0;
}

}  // namespace

std::string texto_legible_sri(std::string_view valor, std::string_view nombre) {
  std::string_view v = valor.substr(tras_ultima_apertura(valor, nombre));
  std::string plano;
  plano.reserve(v.size());
  for (std::size_t i = 0; i < v.size();) {
    // CDATA and comments are tested before the general '<' case, which would stop at the first '>'
    // inside them. CDATA content is copied verbatim, so an entity written there is not decoded.
    if (v.compare(i, 9, "<![CDATA[") == 0) {
      auto fin = v.find("]]>", i + 9);
      auto hasta = fin == std::string_view::npos ? v.size() : fin;
      plano.append(v.substr(i + 9, hasta - i - 9));
      i = fin == std::string_view::npos ? v.size() : fin + 3;
    } else if (v.compare(i, 4, "<!--") == 0) {
      auto fin = v.find("-->", i + 4);
      i = fin == std::string_view::npos ? v.size() : fin + 3;
    } else if (v[i] == '<') {
      auto fin = v.find('>', i);
      plano.push_back(' ');  // neighbouring elements' texts stay apart
      i = fin == std::string_view::npos ? v.size() : fin + 1;
    } else if (v[i] == '&') {
      auto n = decodificar_entidad(v, i, plano);
      // An '&' that starts no known entity is kept and only that byte is consumed, so "A & B"
      // comes through unchanged.
      if (n == 0) plano.push_back('&');
      i += n == 0 ? 1 : n;
    } else {
      plano.push_back(v[i++]);
    }
  }
  std::string out;
  out.reserve(plano.size());
  bool blanco = false;
  for (char c : plano) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      blanco = true;
      continue;
    }
    // A blank is written only when a visible character follows and something precedes it, which
    // trims both ends. Folding after decoding also catches a line break written as a character
    // reference.
    if (blanco && !out.empty()) out.push_back(' ');
    blanco = false;
    out.push_back(c);
  }
  return recortar_blancos(out);
}

}  // namespace pos
