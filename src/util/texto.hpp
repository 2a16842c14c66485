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

// Number of characters of a UTF-8 text. A lead byte and the continuation
// bytes it announces count once; a byte that fits no sequence (a stray
// continuation, an invalid lead) counts as a character of its own, so a text
// cut by characters never loses bytes.
std::size_t contar_caracteres(std::string_view s);

// Byte length of the UTF-8 sequence that starts with `c` (1 for an invalid byte).
std::size_t largo_secuencia(unsigned char c);

// Byte offset just after the first `n` characters of `s` (or s.size()),
// counting the way contar_caracteres does.
std::size_t desplazamiento_caracteres(std::string_view s, std::size_t n);

// The first `n` characters of `s` (all of it when it is shorter).
std::string primeros_caracteres(std::string_view s, std::size_t n);

// A LIKE pattern (with ESCAPE '\') for the texts that hold `texto` anywhere:
// the "%" and "_" of a person's search text match themselves.
std::string patron_contiene(std::string_view texto);

// What the operating system's error `err` (an errno) means, as a person reads
// it in a reply: in Spanish, without the system's own English words.
std::string texto_error_so(int err);

// Text to stand inside an HTML page as text: &, <, >, " and ' escaped.
std::string escapar_html(std::string_view texto);

}  // namespace pos
