#pragma once
// Files exported for the person at the path they chose: written as a hidden
// temporary file beside the final name and put in its place only when
// complete, so nothing lands outside the chosen folder and a failed export
// leaves the former file as it was.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/json.hpp"

namespace pos {

// "<system text> (os error <n>)": how file errors reach the person.
std::string texto_error_so(int err);

class ArchivoExportado {
 public:
  // Prepares the export to `ruta`. An absolute path names the file in its
  // folder, which must exist; a bare file name ("inventario.csv") goes to the
  // folder of generated files that the window downloads from. A relative
  // path with folders, a name that is not a file name, or one of the files of
  // the database at `db` is refused. Fails with texto_error_so().
  static Result<ArchivoExportado> preparar(const std::filesystem::path& data_dir, const std::filesystem::path& db,
                                           const std::string& ruta);

  ArchivoExportado(ArchivoExportado&& o) noexcept;
  ArchivoExportado& operator=(ArchivoExportado&&) = delete;
  // Removes the temporary file unless the export was completed.
  ~ArchivoExportado();

  // The temporary file, for writers that open a path themselves.
  const std::filesystem::path& temporal() const { return temporal_; }
  const std::filesystem::path& destino() const { return destino_; }
  // A buffered stream over the temporary file (opened on first use); null
  // with errno set when it cannot be opened.
  std::FILE* flujo();
  // Flushes and closes the stream, then puts the file in place of `destino`
  // (replacing it; a link standing there is replaced, never followed).
  Result<void> completar();

 private:
  ArchivoExportado(std::filesystem::path destino, std::filesystem::path temporal, int fd)
      : destino_(std::move(destino)), temporal_(std::move(temporal)), fd_(fd) {}

  std::filesystem::path destino_;
  std::filesystem::path temporal_;
  int fd_ = -1;
  std::FILE* flujo_ = nullptr;
  bool completo_ = false;
};

}  // namespace pos
