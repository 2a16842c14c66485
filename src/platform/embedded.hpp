#pragma once
// The front end's built files, compiled into the executable gzip-compressed.
#include <cstddef>
#include <span>
#include <string_view>

namespace pos {

struct ArchivoEmbebido {
  std::string_view ruta;  // "/index.html", "/assets/index-abc.js"
  std::string_view mime;
  const unsigned char* gzip;
  std::size_t gzip_len;
};

std::span<const ArchivoEmbebido> archivos_embebidos();

}  // namespace pos
