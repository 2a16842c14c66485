/*
 * Writes a finished PDF under a unique name in a given folder, drops earlier copies of the same
 * document, and opens files through a replaceable function. Saving removes the old copies after
 * the new file is completely written, so a failed save leaves them in place. The replacement
 * opener lives in the Context's service, behind a mutex.
 */
#include "pdf/salida.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "util/texto.hpp"

namespace pos::pdf {

namespace {

// The opener an installation replaced, a service of its Context.
struct AbridorDocumentos {
  // Guards abridor, which may be replaced while another thread is opening a document.
  std::mutex mu;
  std::function<bool(const std::string&)> abridor;
};

// Earlier copies are exactly "<base>-" + six characters + ".pdf"; a longer
// document number that merely starts like this one is not touched.
void borrar_copias_anteriores(const std::filesystem::path& carpeta, const std::string& base,
                              const std::filesystem::path& nuevo) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(carpeta, ec)) {
    std::string n = e.path().filename().string();
    // The 11 is the dash, six characters and the four of ".pdf": for base "F-12" a copy's name has
    // 15 characters.
    if (e.path() == nuevo || n.size() != base.size() + 11 || !n.starts_with(base + "-") || !n.ends_with(".pdf")) continue;
    std::filesystem::remove(e.path(), ec);
  }
}

}  // namespace

// Replaces separators and control characters, so "A/001:2" becomes "A-001-2" and stays one file
// name. The unsigned cast lets UTF-8 bytes through, which a signed char would make negative.
std::string nombre_archivo_seguro(std::string_view numero) {
  std::string r(numero);
  for (char& c : r)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '-';
  return r;
}

Result<std::filesystem::path> guardar_pdf_temporal(const std::filesystem::path& carpeta, std::string_view base,
                                                   std::span<const uint8_t> bytes) {
  std::string plantilla = (carpeta / (nombre_archivo_seguro(base) + "-XXXXXX.pdf")).string();
  // The 4 is the length of ".pdf". mkstemps creates the file and writes the chosen name into
  // plantilla, which is the path used from here on.
  int fd = mkstemps(plantilla.data(), 4);
  if (fd < 0) return fail(TipoError::Invalido, texto_error_so(errno));
  std::size_t escrito = 0;
  while (escrito < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + escrito, bytes.size() - escrito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The error text is taken before close and unlink, which may change errno. A write of zero
      // bytes leaves no errno, so it is reported as EIO.
      std::string e = texto_error_so(n < 0 ? errno : EIO);
      ::close(fd);
      ::unlink(plantilla.c_str());
      return fail(TipoError::Invalido, e);
    }
    escrito += static_cast<std::size_t>(n);
  }
  // Closing can report a write error that was delayed until now, so the file counts as saved only
  // after it succeeds.
  if (::close(fd) != 0) {
    std::string e = texto_error_so(errno);
    ::unlink(plantilla.c_str());
    return fail(TipoError::Invalido, e);
  }
  std::filesystem::path nuevo(plantilla);
  borrar_copias_anteriores(carpeta, nombre_archivo_seguro(base), nuevo);
  return nuevo;
}

bool abrir_documento(const Context& ctx, const std::filesystem::path& ruta,
                     const std::function<bool(const std::string&)>& predeterminado) {
  auto& s = ctx.servicio<AbridorDocumentos>();
  std::function<bool(const std::string&)> f;
  {
    // The opener is copied under the lock and called after its release, so a slow one blocks
    // nobody and it may itself call fijar_abridor_documentos.
    std::lock_guard l(s.mu);
    f = s.abridor;
  }
  if (f) return f(ruta.string());
  return predeterminado && predeterminado(ruta.string());
}

// Passing an empty function brings back each caller's predeterminado.
void fijar_abridor_documentos(const Context& ctx, std::function<bool(const std::string&)> abridor) {
  auto& s = ctx.servicio<AbridorDocumentos>();
  std::lock_guard l(s.mu);
  s.abridor = std::move(abridor);
}

}  // namespace pos::pdf
