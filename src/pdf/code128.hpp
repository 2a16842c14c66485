#pragma once
// Code128 symbols of the access keys printed on tickets and RIDE documents.
// codificar_code128 keeps one code set for the whole symbol: a text of an
// even number of digits wholly in code set C (two digits per symbol
// character), any other printable-ASCII text wholly in code set B.
// codificar_code128_compacto switches sets inside the symbol to make it as
// short as possible, for narrow paper.
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/json.hpp"
#include "util/imagen.hpp"

namespace pos::pdf {

enum class JuegoCode128 { B, C };

struct Code128 {
  JuegoCode128 juego = JuegoCode128::B;  // the set the symbol starts in
  // Symbol characters: start, data, check (modulo 103); the stop pattern
  // is not a value here but is part of `modulos`.
  std::vector<int> valores;
  // One entry per module, left to right: true dark, false light. Start, data
  // and check characters have 11 modules each, the stop pattern 13.
  std::vector<bool> modulos;
};

// Encodes `texto`. Fails with "Error creando Code128: " and the reason when
// the text is empty or holds a character outside printable ASCII.
Result<Code128> codificar_code128(std::string_view texto);

// Encodes `texto` with the fewest symbol characters, switching between code
// sets B and C where that saves room (a 49-digit access key: 24 digit pairs
// in set C and one digit in set B, 28 characters and 321 modules in place of
// 51 and 574). Scanners read the same text. Fails as codificar_code128.
Result<Code128> codificar_code128_compacto(std::string_view texto);

// The symbol as 8-bit grey pixels: one pixel per module, `alto` rows, a
// light quiet zone of `zona` pixels on both sides, bars 0 and light 255.
ImagenGris raster_code128(const Code128& c, int alto = 80, int zona = 5);

}  // namespace pos::pdf
