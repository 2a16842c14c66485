/*
 * Carries a logo from Base64 text to printer bytes in one pass. Text and pixels are decoded and
 * the final size is settled before the image is greyed and resampled, and a failure up to there
 * ends with an empty result. The packing loop then writes the rows top to bottom behind an
 * eight-byte header.
 */
#include "printing/logo_escpos.hpp"

#include <algorithm>
#include <cmath>

#include "util/imagen.hpp"

namespace pos::impresion {

std::optional<std::vector<uint8_t>> logo_a_raster_escpos(std::string_view base64, uint32_t ancho_max) {
  auto bytes = ::pos::decodificar_base64(base64);
  if (!bytes) return std::nullopt;
  auto img = decodificar_rgba(*bytes, kLecturaLogo);
  if (!img) return std::nullopt;
  int64_t ancho = img->ancho;
  int64_t alto = img->alto;
  if (ancho > static_cast<int64_t>(ancho_max)) {
    // Height follows the width ratio: 600 x 200 with a limit of 300 gives 100. Narrower images
    // keep their size.
    double h = img->alto * (static_cast<double>(ancho_max) / img->ancho);
    h = std::clamp(h, 0.0, 4294967295.0);
    alto = std::max<int64_t>(static_cast<int64_t>(h), 1);
    ancho = ancho_max;
  }
  if (ancho < 1 || alto > 65535) return std::nullopt;
  auto gris = escalar_lanczos3(a_gris(*img), static_cast<int>(ancho), static_cast<int>(alto));
  // 300 dots need 38 bytes; the last 4 bits stay 0 and print nothing.
  std::size_t por_fila = (static_cast<std::size_t>(ancho) + 7) / 8;
  if (por_fila > 65535) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(8 + por_fila * alto);
  out.insert(out.end(), {0x1D, 0x76, 0x30, 0x00, static_cast<uint8_t>(por_fila & 0xFF),
                         static_cast<uint8_t>(por_fila >> 8), static_cast<uint8_t>(alto & 0xFF),
                         static_cast<uint8_t>(alto >> 8)});
  for (int64_t y = 0; y < alto; ++y) {
    const uint8_t* fila = &gris.pixeles[static_cast<std::size_t>(y) * ancho];
    for (std::size_t b = 0; b < por_fila; ++b) {
      uint8_t byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        std::size_t x = b * 8 + bit;
        // The leftmost dot takes the high bit.
        if (x < static_cast<std::size_t>(ancho) && fila[x] < 128) byte |= static_cast<uint8_t>(0x80 >> bit);
      }
      out.push_back(byte);
    }
  }
  return out;
}

}  // namespace pos::impresion
