#include "util/texto.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace pos {

namespace {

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
    U8_NEXT(p, sig, n, c);
    if (!es_blanco(c)) break;
    ini = sig;
  }
  int32_t fin = n;
  while (fin > ini) {
    int32_t ant = fin;
    UChar32 c;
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

std::size_t contar_caracteres(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace pos
