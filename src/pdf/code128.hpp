#pragma once
// Code128 symbols of the access keys printed on tickets and RIDE documents.
// A text of an even number of digits is encoded wholly in code set C (two
// digits per symbol character); any other printable-ASCII text wholly in
// code set B. Sets are never switched inside a symbol.
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/json.hpp"
#include "pdf/imagen.hpp"

namespace pos::pdf {

enum class JuegoCode128 { B, C };

struct Code128 {
  JuegoCode128 juego = JuegoCode128::B;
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

// The symbol as 8-bit grey pixels: one pixel per module, `alto` rows, a
// light quiet zone of `zona` pixels on both sides, bars 0 and light 255.
ImagenGris raster_code128(const Code128& c, int alto = 80, int zona = 5);

}  // namespace pos::pdf
