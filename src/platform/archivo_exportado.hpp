#pragma once
// Files exported for the person at the path they chose: written as a hidden
// temporary file beside the final name and put in its place only when
// complete, so nothing lands outside the chosen folder and a failed export
// leaves the former file as it was. The chosen folder is opened once and
// every later step (the temporary file, its writing, the final rename) goes
// through that handle, so a folder swapped for a link meanwhile changes
// nothing about where the file lands.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json.hpp"

namespace pos {

// "<system text> (os error <n>)": how file errors reach the person.
std::string texto_error_so(int err);

// Why an export to one of the app's own files (the database, its journals,
// anything directly in the data folder) is refused.
inline constexpr std::string_view kNoSobreArchivosPropios =
    "No se puede guardar ahí: ese archivo o carpeta es de la aplicación (su base de datos y sus diarios). "
    "Elija otra carpeta u otro nombre en el diálogo de guardar.";

// Why a save does not replace the file standing at the chosen name.
inline constexpr std::string_view kNoReemplazaNoRespaldo =
    "No se puede guardar ahí: ya existe un archivo con ese nombre que no es un respaldo. "
    "Elija otro nombre en el diálogo de guardar.";
inline constexpr std::string_view kNoReemplazaNoTexto =
    "No se puede guardar ahí: ya existe un archivo con ese nombre que no es de texto. "
    "Elija otro nombre en el diálogo de guardar.";

// What a file standing at the final name must be for a save to replace it.
enum class Reemplazo {
  Cualquiera,  // exports the person names in the save dialog
  Texto,       // a text file: no NUL byte at its start
  Respaldo,    // an earlier copy of a database: SQLite's header
};

class ArchivoExportado {
 public:
  // Prepares the export to `ruta`. An absolute path names the file in its
  // folder, which must exist; a bare file name ("inventario.csv") goes to the
  // folder of generated files that the window downloads from. A relative
  // path with folders, a name that is not a file name, any file directly in
  // the data folder (everything there is the app's own: the database and its
  // journals, the secrets key, the logs, the lock, the launcher page), or
  // another name of one of them, is refused with kNoSobreArchivosPropios. A
  // folder whose last component is a link is refused too. Other failures
  // come with texto_error_so().
  // `tras_resolver`, when given, runs after the folder's path is resolved and
  // before it is opened: the point where another process may swap it.
  static Result<ArchivoExportado> preparar(const std::filesystem::path& data_dir, const std::filesystem::path& db,
                                           const std::string& ruta,
                                           const std::function<void()>& tras_resolver = {});

  ArchivoExportado(ArchivoExportado&& o) noexcept;
  ArchivoExportado& operator=(ArchivoExportado&&) = delete;
  // Removes the temporary file unless the export was completed.
  ~ArchivoExportado();

  // The temporary file, for writers that open a path themselves: a path
  // through the handle of the folder, which no later swap can redirect.
  const std::filesystem::path& temporal() const { return temporal_; }
  const std::filesystem::path& destino() const { return destino_; }
  // Refuses (kNoReemplazaNoTexto / kNoReemplazaNoRespaldo) when something
  // stands at the final name that `que` does not allow replacing: anything
  // but a regular file (a link, a folder, a device), or one whose first
  // bytes are not of that kind. Nothing there is always fine.
  Result<void> exigir_reemplazable(Reemplazo que) const;
  // A buffered stream over the temporary file (opened on first use); null
  // with errno set when it cannot be opened.
  std::FILE* flujo();
  // Flushes and closes the stream, then puts the file in place of `destino`
  // (replacing it; a link standing there is replaced, never followed).
  Result<void> completar();

 private:
  ArchivoExportado(int dir_fd, std::string nombre, std::string nombre_temporal, std::filesystem::path destino, int fd);

  int dir_fd_ = -1;
  std::string nombre_;
  std::string nombre_temporal_;
  std::filesystem::path destino_;
  std::filesystem::path temporal_;
  int fd_ = -1;
  std::FILE* flujo_ = nullptr;
  bool completo_ = false;
};

}  // namespace pos
