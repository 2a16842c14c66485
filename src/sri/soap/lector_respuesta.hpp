#pragma once
// Reading values out of the tax authority's SOAP replies by plain text search,
// the way every exchange with it reads `estado`, `mensaje` and the rest.
#include <optional>
#include <string>
#include <string_view>

namespace pos {

// The trimmed text between the first <N> and the next </N>; failing that,
// between the first ":N>" and the matching "</P:N>" of its prefix P. Absent
// when neither form is found; present and empty for an empty element. Entities,
// CDATA and nested markup are left as they are. Pure; never fails.
std::optional<std::string> extraer_valor_tag_xml(std::string_view respuesta, std::string_view nombre);

// What a value read from a reply says to a person: when the element held a
// nested element of the same name (the authority's <mensaje> holds
// <identificador>, <mensaje> and <tipo>), the text of the innermost one; then
// markup removed, CDATA unwrapped, the XML entities and character references
// decoded, and white space folded and trimmed. Never fails.
std::string texto_legible_sri(std::string_view valor, std::string_view nombre);

}  // namespace pos
