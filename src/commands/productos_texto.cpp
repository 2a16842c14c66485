/*
 * Maps UTF-8 text to upper or lower case through ICU's UTF-16 strings, always under the root
 * locale, so the machine's language (Turkish, with its dotted i) cannot change the result.
 */
#include "commands/productos_texto.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace pos {

std::string mayusculas_unicode(std::string_view s) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

std::string minusculas_unicode(std::string_view s) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

}  // namespace pos
