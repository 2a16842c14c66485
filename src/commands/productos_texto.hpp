#pragma once
// Text rules of the catalogue: Unicode trimming and full Unicode case mapping.
#include <string>
#include <string_view>

#include "util/xlsx_reader.hpp"  // recortar_espacios

namespace pos {

// Upper case by the full Unicode mapping (ß becomes SS, accented letters too).
std::string mayusculas_unicode(std::string_view s);
// Lower case by the full Unicode mapping.
std::string minusculas_unicode(std::string_view s);

}  // namespace pos
