#pragma once
// Text rules shared by the business areas, on UTF-8 text: trimming of
// Unicode white space, full Unicode case mapping and character counts.
#include <cstddef>
#include <string>
#include <string_view>

namespace pos {

// The text without the characters of the Unicode White_Space property at
// either end. A malformed byte counts as a character that is not white space.
std::string recortar_blancos(std::string_view s);

// Upper / lower case by the full Unicode mapping of the root locale
// ("ñandú" -> "ÑANDÚ", "ß" -> "SS").
std::string a_mayusculas(std::string_view s);
std::string a_minusculas(std::string_view s);

// Number of characters (code points) of a UTF-8 text: the bytes that are not
// continuation bytes.
std::size_t contar_caracteres(std::string_view s);

}  // namespace pos
