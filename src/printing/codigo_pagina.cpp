#include "printing/codigo_pagina.hpp"

#include <iconv.h>

#include <array>
#include <mutex>
#include <string_view>
#include <string>
#include <unordered_map>

namespace pos::impresion {

namespace {

// Code point -> PC850 byte for the upper half of the code page, built once
// from the system's converter so the table is not typed by hand.
const std::unordered_map<char32_t, uint8_t>& tabla_pc850() {
  static std::unordered_map<char32_t, uint8_t> tabla;
  static std::once_flag once;
  std::call_once(once, [] {
    iconv_t cd = iconv_open("UTF-32LE", "CP850");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (int b = 0x80; b <= 0xFF; ++b) {
      char in = static_cast<char>(b);
      std::array<unsigned char, 8> salida{};
      char* pin = &in;
      size_t nin = 1;
      char* pout = reinterpret_cast<char*>(salida.data());
      size_t nout = salida.size();
      if (iconv(cd, &pin, &nin, &pout, &nout) == static_cast<size_t>(-1)) continue;
      char32_t cp = salida[0] | (salida[1] << 8) | (salida[2] << 16) | (static_cast<char32_t>(salida[3]) << 24);
      tabla.emplace(cp, static_cast<uint8_t>(b));
    }
    iconv_close(cd);
  });
  return tabla;
}

const char* sustituto_ascii(char32_t cp) {
  switch (cp) {
    case U'\u2010': case U'\u2011': case U'\u2012': case U'\u2013': case U'\u2014': case U'\u2015': case U'\u2212':
      return "-";
    case U'\u2018': case U'\u2019': case U'\u201A': case U'\u2032':
      return "'";
    case U'\u201C': case U'\u201D': case U'\u201E': case U'\u2033':
      return "\"";
    case U'\u2026':
      return "...";
    case U'\u2022': case U'\u00B7':
      return "*";
    case U'\u2192':
      return "->";
    case U'\u2190':
      return "<-";
    case U'\u20AC':
      return "EUR";
    case U'\u00A0': case U'\u2007': case U'\u202F':
      return " ";
    default:
      return nullptr;
  }
}

// Latin letters the code page lacks, as their base letter: Latin
// Extended-A (U+0100..U+017F) and Latin Extended Additional (U+1E00..U+1EFF),
// '?' where there is none.
constexpr std::string_view kLatinExtendidoA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUu"
    "UuWwYyYZzZzZzs";
constexpr std::string_view kLatinAdicional =
    "AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFfGgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMmMmMmNnNnNnNnOoOoOoOoPpPpRrRrRrRrSsSsSsSsSsTtTtTtTt"
    "UuUuUuUuUuVvVvWwWwWwWwWwXxXxYyZzZzZzhtwy????S?AaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEeEeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOoOoOo"
    "UuUuUuUuUuUuUuYyYyYyYy??????";

static_assert(kLatinExtendidoA.size() == 0x80 && kLatinAdicional.size() == 0x100);

char letra_base(char32_t cp) {
  if (cp >= 0x100 && cp < 0x180) return kLatinExtendidoA[cp - 0x100];
  if (cp >= 0x1E00 && cp < 0x1F00) return kLatinAdicional[cp - 0x1E00];
  return '?';
}

// Pictographs and the marks that build them (emoji, their skin tones,
// variation selectors and joiners, regional-indicator flags): printers
// have no glyph for them and a row of '?' reads worse than nothing, so they
// are left out.
bool es_pictograma(char32_t cp) {
  return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) || (cp >= 0x2B00 && cp <= 0x2BFF) ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0x200D || cp == 0x20E3 || (cp >= 0xE0020 && cp <= 0xE007F);
}

// Decodes one UTF-8 character at s[i]; advances i. Invalid bytes give U+FFFD.
char32_t siguiente(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int n = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (n < 0) return U'\uFFFD';
  char32_t cp = c & (0x3F >> n);
  for (int k = 0; k < n; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return U'\uFFFD';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

}  // namespace

void agregar_pc850(std::vector<uint8_t>& out, std::string_view texto) {
  const auto& tabla = tabla_pc850();
  std::size_t i = 0;
  while (i < texto.size()) {
    char32_t cp = siguiente(texto, i);
    if (cp < 0x80) {
      out.push_back(static_cast<uint8_t>(cp));
      continue;
    }
    if (const char* s = sustituto_ascii(cp)) {
      for (; *s; ++s) out.push_back(static_cast<uint8_t>(*s));
      continue;
    }
    if (es_pictograma(cp)) continue;
    auto it = tabla.find(cp);
    out.push_back(it != tabla.end() ? it->second : static_cast<uint8_t>(letra_base(cp)));
  }
}

std::string sin_pictogramas(std::string_view texto) {
  std::string out;
  std::size_t i = 0;
  while (i < texto.size()) {
    const std::size_t inicio = i;
    if (!es_pictograma(siguiente(texto, i))) out.append(texto.substr(inicio, i - inicio));
  }
  return out;
}

}  // namespace pos::impresion
