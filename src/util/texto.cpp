/*
 * Trims, changes case, counts, cuts and escapes UTF-8 text, and words errno values in Spanish.
 * Trimming and case mapping go through ICU, while counting and cutting walk the bytes by hand.
 * Both the counter and the cutter rest on desplazamiento_caracteres, so they agree on what one
 * character is, even in malformed text. No state is kept between calls.
 */
#include "util/texto.hpp"

#include <cerrno>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace pos {

namespace {

// ICU's macros hand back a negative code point for a malformed sequence; the sign test makes such
// a byte stop the trimming.
bool es_blanco(UChar32 c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

icu::UnicodeString unicode_de(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

}  // namespace

std::string recortar_blancos(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  int32_t n = static_cast<int32_t>(s.size());
  int32_t ini = 0;
  while (ini < n) {
    int32_t sig = ini;
    UChar32 c;
    // U8_NEXT moves `sig` past the whole sequence, so `ini` advances only once the character is
    // known to be white space.
    U8_NEXT(p, sig, n, c);
    if (!es_blanco(c)) break;
    ini = sig;
  }
  int32_t fin = n;
  while (fin > ini) {
    int32_t ant = fin;
    UChar32 c;
    // Reading backwards is bounded by `ini`, not 0, so a text of nothing but blanks ends with fin
    // == ini and gives an empty string.
    U8_PREV(p, ini, ant, c);
    if (!es_blanco(c)) break;
    fin = ant;
  }
  return std::string(s.substr(static_cast<std::size_t>(ini), static_cast<std::size_t>(fin - ini)));
}

std::string a_mayusculas(std::string_view s) {
  std::string out;
  unicode_de(s).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

std::string a_minusculas(std::string_view s) {
  std::string out;
  unicode_de(s).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

namespace {

bool es_continuacion(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::size_t largo_secuencia(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

std::string primeros_caracteres(std::string_view s, std::size_t n) {
  return std::string(s.substr(0, desplazamiento_caracteres(s, n)));
}

std::size_t desplazamiento_caracteres(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) {
    // The lead byte only announces a length. In E2 82 41 it announces 3, but 41 is no
    // continuation, so the character ends after 2 bytes and 41 starts the next one.
    std::size_t l = largo_secuencia(static_cast<unsigned char>(s[i]));
    std::size_t j = i + 1;
    while (j < s.size() && j < i + l && es_continuacion(static_cast<unsigned char>(s[j]))) ++j;
    i = j;
  }
  return i;
}

std::size_t contar_caracteres(std::string_view s) {
  std::size_t n = 0;
  // The remainder is never empty here, so each step advances at least one byte and the loop ends.
  for (std::size_t i = 0; i < s.size(); ++n) i = desplazamiento_caracteres(s.substr(i), 1) + i;
  return n;
}

std::string patron_contiene(std::string_view texto) {
  // "50%_a" becomes "%50\%\_a%". The backslash is escaped too, or one typed by the person would
  // act on the character after it.
  std::string p = "%";
  for (char ch : texto) {
    if (ch == '%' || ch == '_' || ch == '\\') p += '\\';
    p += ch;
  }
  p += '%';
  return p;
}

std::string escapar_html(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  // One pass over the input, so the ampersands it adds are not escaped again; text that already
  // holds "&lt;" becomes "&amp;lt;".
  for (char ch : t) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch;
    }
  }
  return out;
}

std::string texto_error_so(int err) {
  switch (err) {
    case ENOENT: return "no existe el archivo";
    case EINVAL: return "el nombre de archivo no es válido";
    case EACCES:
    case EPERM: return "no tiene permiso sobre el archivo";
    case ELOOP: return "el nombre lleva a un enlace que no se sigue";
    case EISDIR: return "el nombre es el de una carpeta";
    case ENOTDIR: return "una parte del nombre no es una carpeta";
    case ENOSPC: return "no queda espacio en el disco";
    case EDQUOT: return "se agotó la cuota de disco";
    case EEXIST: return "el archivo ya existe";
    case EIO: return "falló la lectura o escritura en el disco";
    case ENAMETOOLONG: return "el nombre del archivo es demasiado largo";
    case EROFS: return "el disco es de solo lectura";
    case EMFILE:
    case ENFILE: return "hay demasiados archivos abiertos";
    case EBUSY:
    case ETXTBSY: return "el archivo está en uso";
    case ENOMEM: return "no hay memoria suficiente";
    case EFBIG: return "el archivo es demasiado grande";
    case EXDEV: return "el archivo está en otro disco";
    // An errno without a wording of its own keeps its number, so the reply can still be traced.
    default: return "error del sistema (código " + std::to_string(err) + ")";
  }
}

}  // namespace pos
