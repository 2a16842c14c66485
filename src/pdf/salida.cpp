#include "pdf/salida.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/abrir.hpp"

namespace pos::pdf {

namespace {

std::mutex g_mu;
std::function<bool(const std::string&)> g_abridor;

}  // namespace

std::string nombre_archivo_seguro(std::string_view numero) {
  std::string r(numero);
  for (char& c : r)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '-';
  return r;
}

Result<std::filesystem::path> guardar_pdf_temporal(const std::filesystem::path& carpeta, std::string_view base,
                                                   std::span<const uint8_t> bytes) {
  std::string plantilla = (carpeta / (nombre_archivo_seguro(base) + "-XXXXXX.pdf")).string();
  int fd = mkstemps(plantilla.data(), 4);
  if (fd < 0) return fail(std::strerror(errno));
  std::size_t escrito = 0;
  while (escrito < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + escrito, bytes.size() - escrito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string e = std::strerror(n < 0 ? errno : EIO);
      ::close(fd);
      ::unlink(plantilla.c_str());
      return fail(e);
    }
    escrito += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    std::string e = std::strerror(errno);
    ::unlink(plantilla.c_str());
    return fail(e);
  }
  return std::filesystem::path(plantilla);
}

bool abrir_documento(const std::filesystem::path& ruta) {
  std::function<bool(const std::string&)> f;
  {
    std::lock_guard l(g_mu);
    f = g_abridor;
  }
  if (f) return f(ruta.string());
  return abrir_con_programa_predeterminado(ruta.string());
}

void fijar_abridor_documentos(std::function<bool(const std::string&)> abridor) {
  std::lock_guard l(g_mu);
  g_abridor = std::move(abridor);
}

}  // namespace pos::pdf
