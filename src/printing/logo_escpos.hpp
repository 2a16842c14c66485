#pragma once
// The business logo as an ESC/POS raster image (GS v 0) for the head of
// text tickets.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pos::impresion {

// Width in printer dots that tickets give the logo.
inline constexpr uint32_t kAnchoLogoPuntos = 300;

// The block 1D 76 30 00 xL xH yL yH + rows for the base64 text of a PNG or
// JPEG file: images wider than `ancho_max` dots are scaled to that width
// (Lanczos, radius 3), turned to grey and thresholded at 128 (darker prints).
// Nothing, silently, for text that is not base64 of a readable image or an
// image whose scaled height exceeds the 65535 rows the header can hold.
std::optional<std::vector<uint8_t>> logo_a_raster_escpos(std::string_view base64, uint32_t ancho_max);

}  // namespace pos::impresion
