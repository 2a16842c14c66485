#pragma once
// Raster images for printed documents: decoding of PNG and JPEG files,
// conversion to grey levels and Lanczos resampling.
#include <cstdint>
#include <span>
#include <vector>

#include "app/json.hpp"

namespace pos::pdf {

enum class FormatoImagen { Png, Jpeg };

// A decoded image: 8-bit RGBA, rows top to bottom, not premultiplied.
struct ImagenRgba {
  int ancho = 0;
  int alto = 0;
  std::vector<uint8_t> rgba;
  FormatoImagen formato = FormatoImagen::Png;
};

// 8-bit grey levels (0 black, 255 white), rows top to bottom.
struct ImagenGris {
  int ancho = 0;
  int alto = 0;
  std::vector<uint8_t> pixeles;
};

// Decodes the bytes of a PNG or JPEG file (recognised from the data). Fails
// with the decoder's reason for anything else or a damaged file.
Result<ImagenRgba> decodificar_imagen(std::span<const uint8_t> bytes);

// Lays the image over white paper: every pixel blended with white by its
// alpha, then made opaque. A logo exported with a transparent background
// keeps a white background, whatever colour its transparent pixels carry.
void componer_sobre_blanco(ImagenRgba& img);

// Luminance of each pixel as printed on white paper (Rec. 709 weights,
// after componer_sobre_blanco).
ImagenGris a_gris(const ImagenRgba& img);

// Resamples to exactly `ancho` x `alto` (both >= 1) with a Lanczos filter of
// radius 3, also when the size is unchanged.
ImagenGris redimensionar_lanczos3(const ImagenGris& img, int ancho, int alto);

}  // namespace pos::pdf
