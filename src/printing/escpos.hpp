#pragma once
// ESC/POS byte streams for thermal printers: control sequences and a builder
// that appends text lines in the printer's code page.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "printing/codigo_pagina.hpp"

namespace pos::impresion {

namespace escpos {
inline constexpr uint8_t kInicializar[] = {0x1B, 0x40};
// FS . leaves the double-byte (Chinese/Kanji) mode that many clone printers
// start in; without it the code-page bytes print as ideograms.
inline constexpr uint8_t kSinKanji[] = {0x1C, 0x2E};
inline constexpr uint8_t kIzquierda[] = {0x1B, 0x61, 0x00};
inline constexpr uint8_t kCentro[] = {0x1B, 0x61, 0x01};
inline constexpr uint8_t kNegritaSi[] = {0x1B, 0x45, 0x01};
inline constexpr uint8_t kNegritaNo[] = {0x1B, 0x45, 0x00};
inline constexpr uint8_t kGrande[] = {0x1B, 0x21, 0x30};  // double height and width
inline constexpr uint8_t kAlto[] = {0x1B, 0x21, 0x10};    // double height
inline constexpr uint8_t kNormal[] = {0x1B, 0x21, 0x00};
inline constexpr uint8_t kAvanzar4[] = {0x1B, 0x64, 0x04};
inline constexpr uint8_t kCorte[] = {0x1D, 0x56, 0x00};
inline constexpr uint8_t kPulsoCajon[] = {0x1B, 0x70, 0x00, 0x19, 0x78};  // ESC p 0 25 120
}  // namespace escpos

// Appends control sequences and text to one growing byte vector.
class EscPos {
 public:
  // Starts the stream: initialise, leave double-byte mode, select PC850.
  EscPos();

  template <std::size_t N>
  EscPos& cmd(const uint8_t (&seq)[N]) {
    bytes_.insert(bytes_.end(), seq, seq + N);
    return *this;
  }
  EscPos& crudo(const std::vector<uint8_t>& datos) {
    bytes_.insert(bytes_.end(), datos.begin(), datos.end());
    return *this;
  }
  // UTF-8 text converted to the code page, without a line feed.
  EscPos& texto(std::string_view utf8) {
    agregar_pc850(bytes_, utf8);
    return *this;
  }
  // UTF-8 text followed by one line feed.
  EscPos& linea(std::string_view utf8 = {}) {
    agregar_pc850(bytes_, utf8);
    bytes_.push_back(0x0A);
    return *this;
  }

  std::vector<uint8_t> tomar() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace pos::impresion
