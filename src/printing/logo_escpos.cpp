#include "printing/logo_escpos.hpp"

#include <algorithm>
#include <cmath>

#include "pdf/imagen.hpp"

namespace pos::impresion {

namespace {

int valor_base64(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::vector<uint8_t>> decodificar_base64(std::string_view t) {
  if (t.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(t.size() / 4 * 3);
  for (std::size_t i = 0; i < t.size(); i += 4) {
    bool ultimo = i + 4 == t.size();
    int v[4];
    int relleno = 0;
    for (int k = 0; k < 4; ++k) {
      char c = t[i + k];
      if (c == '=' && ultimo && k >= 2) {
        v[k] = 0;
        ++relleno;
        continue;
      }
      if (relleno > 0) return std::nullopt;  // data after padding
      v[k] = valor_base64(c);
      if (v[k] < 0) return std::nullopt;
    }
    uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<uint8_t>(n >> 16));
    if (relleno < 2) out.push_back(static_cast<uint8_t>(n >> 8));
    if (relleno < 1) out.push_back(static_cast<uint8_t>(n));
    // Canonical form: the bits dropped by the padding must be zero.
    if (relleno == 2 && (v[1] & 0x0F)) return std::nullopt;
    if (relleno == 1 && (v[2] & 0x03)) return std::nullopt;
  }
  return out;
}

std::optional<std::vector<uint8_t>> logo_a_raster_escpos(std::string_view base64, uint32_t ancho_max) {
  auto bytes = decodificar_base64(base64);
  if (!bytes) return std::nullopt;
  auto img = pdf::decodificar_imagen(*bytes);
  if (!img) return std::nullopt;
  int64_t ancho = img->ancho;
  int64_t alto = img->alto;
  if (ancho > static_cast<int64_t>(ancho_max)) {
    double h = img->alto * (static_cast<double>(ancho_max) / img->ancho);
    h = std::clamp(h, 0.0, 4294967295.0);
    alto = std::max<int64_t>(static_cast<int64_t>(h), 1);
    ancho = ancho_max;
  }
  if (ancho < 1 || alto > 65535) return std::nullopt;
  auto gris = pdf::redimensionar_lanczos3(pdf::a_gris(*img), static_cast<int>(ancho), static_cast<int>(alto));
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
        if (x < static_cast<std::size_t>(ancho) && fila[x] < 128) byte |= static_cast<uint8_t>(0x80 >> bit);
      }
      out.push_back(byte);
    }
  }
  return out;
}

}  // namespace pos::impresion
