#include "platform/archivo_exportado.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/data_dir.hpp"
#include "util/archivo_de_usuario.hpp"

namespace pos {

std::string texto_error_so(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

namespace {

bool es_archivo_de_base(const std::filesystem::path& destino, const std::filesystem::path& db) {
  if (db.empty()) return false;
  std::error_code ec;
  for (const auto& f : archivos_de_base(db)) {
    auto canon = std::filesystem::weakly_canonical(f, ec);
    if (!ec && canon == destino) return true;
    // Another name of the same file (a hard link) is the database all the same.
    if (std::filesystem::equivalent(f, destino, ec) && !ec) return true;
  }
  return false;
}

}  // namespace

Result<ArchivoExportado> ArchivoExportado::preparar(const std::filesystem::path& data_dir,
                                                    const std::filesystem::path& db, const std::string& ruta) {
  std::filesystem::path p(ruta);
  std::filesystem::path carpeta;
  std::string nombre = p.filename().string();
  if (p.is_absolute()) {
    carpeta = p.parent_path();
  } else {
    // Only a plain name may stand alone: "../x" or "a/b" would leave the folder.
    if (p.has_parent_path()) return fail(texto_error_so(EACCES));
    carpeta = carpeta_generados(data_dir);
  }
  if (nombre.empty() || nombre == "." || nombre == "..") return fail(texto_error_so(EISDIR));
  std::error_code ec;
  auto canon = std::filesystem::canonical(carpeta, ec);
  if (ec) return fail(texto_error_so(ec.value() ? ec.value() : ENOENT));
  if (!std::filesystem::is_directory(canon, ec)) return fail(texto_error_so(ENOTDIR));
  auto destino = canon / nombre;
  if (es_archivo_de_base(destino, db)) return fail(texto_error_so(EACCES));

  std::string plantilla = (canon / ("." + nombre + ".XXXXXX")).string();
  int fd = ::mkostemp(plantilla.data(), O_CLOEXEC);
  if (fd < 0) return fail(texto_error_so(errno));
  return ArchivoExportado(destino, plantilla, fd);
}

ArchivoExportado::ArchivoExportado(ArchivoExportado&& o) noexcept
    : destino_(std::move(o.destino_)),
      temporal_(std::move(o.temporal_)),
      fd_(std::exchange(o.fd_, -1)),
      flujo_(std::exchange(o.flujo_, nullptr)),
      completo_(std::exchange(o.completo_, true)) {}

ArchivoExportado::~ArchivoExportado() {
  if (flujo_) std::fclose(flujo_);
  else if (fd_ >= 0) ::close(fd_);
  if (!completo_ && !temporal_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temporal_, ec);
  }
}

std::FILE* ArchivoExportado::flujo() {
  if (!flujo_ && fd_ >= 0) {
    flujo_ = ::fdopen(fd_, "wb");
    if (flujo_) {
      fd_ = -1;
      std::setvbuf(flujo_, nullptr, _IOFBF, 1 << 16);
    }
  }
  return flujo_;
}

Result<void> ArchivoExportado::completar() {
  int err = 0;
  if (flujo_) {
    if (std::fflush(flujo_) != 0 || std::ferror(flujo_)) err = errno ? errno : EIO;
    if (std::fclose(flujo_) != 0 && !err) err = errno;
    flujo_ = nullptr;
  } else if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (err) return fail(texto_error_so(err));
  if (::rename(temporal_.c_str(), destino_.c_str()) != 0) return fail(texto_error_so(errno));
  completo_ = true;
  return {};
}

}  // namespace pos
