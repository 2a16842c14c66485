#pragma once
// Files the app writes for the person (exports, backups): written as a hidden
// temporary file beside the final name, synced, and put in its place only
// when complete, so nothing lands outside the folder and a failed export or
// a power cut leaves the former file as it was. This is the one way the app
// replaces a file. The chosen folder is opened once and
// every later step (the temporary file, its writing, the final rename) goes
// through that handle, so a folder swapped for a link meanwhile changes
// nothing about where the file lands.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json.hpp"
#include "app/sesion.hpp"
#include "util/texto.hpp"

namespace pos {

// File errors reach the person as texto_error_so (util/texto.hpp) words them.

// Why an export to one of the app's own files (the database, its journals,
// anything directly in the data folder) is refused.
inline constexpr std::string_view kNoSobreArchivosPropios =
    "No se puede guardar ahí: ese archivo o carpeta es de la aplicación (su base de datos y sus diarios). "
    "Elija otra carpeta u otro nombre en el diálogo de guardar.";

// Why a save does not replace the file standing at the chosen name.
inline constexpr std::string_view kNoReemplazaNoRespaldo =
    "No se puede guardar ahí: ya existe un archivo con ese nombre que no es un respaldo de este programa. "
    "Elija otro nombre en el diálogo de guardar.";
inline constexpr std::string_view kNoReemplazaNoTexto =
    "No se puede guardar ahí: ya existe un archivo con ese nombre que no es de texto. "
    "Elija otro nombre en el diálogo de guardar.";

// Why an export does not replace a generated file another command wrote
// (another export, a backup) or one of unknown origin.
inline constexpr std::string_view kNoReemplazaAjeno =
    "No se puede guardar ahí: ya existe un archivo con ese nombre que no fue generado por esta misma exportación. "
    "Elija otro nombre en el diálogo de guardar.";

// Why a name with folders, an absolute path or a name that is no file name
// is refused: commands write only plain names.
inline constexpr std::string_view kSoloNombreDeArchivo =
    "El nombre del archivo no es válido: escriba solo un nombre, sin carpetas ni rutas.";

// Puts the finished file `temporal` in the place of `destino`, in the same
// folder: syncs it to the disk, renames it over `destino` and syncs the
// folder (as ArchivoExportado::completar does), for files the app writes
// beside its own (a restored database, its safety copy). Fails with
// texto_error_so(); `temporal` is left in place then.
Result<void> poner_en_lugar(const std::filesystem::path& temporal, const std::filesystem::path& destino);

// What a file standing at the final name must be for a save to replace it.
enum class Reemplazo {
  Cualquiera,  // exports the person names in the save dialog
  Texto,       // a text file: no NUL byte at its start
};

// Why an export does not replace a generated file made for another user.
inline constexpr std::string_view kNoReemplazaDeOtroUsuario =
    "No se puede guardar ahí: ya existe un archivo con ese nombre que se generó para otro usuario. "
    "Elija otro nombre en el diálogo de guardar.";

// Who made a generated file: the command that wrote it and the user it ran
// for (none for a file kept before users were noted, or written with nobody
// signed in). Kept beside the file, in one record, when it was put in place.
struct AutorDeGenerado {
  std::string comando;
  std::optional<int64_t> usuario_id;
};

// The author of the generated file `nombre` (a plain name in the folder of
// generated files); none for a file no command of this program wrote there,
// or for a name that is not plain.
std::optional<AutorDeGenerado> autor_de_generado(const std::filesystem::path& data_dir, const std::string& nombre);

// Whether `s` may download or replace a file of author `a`: the user it was
// made for, or an administrator.
bool es_de_quien(const AutorDeGenerado& a, const std::optional<SesionActiva>& s);

// Removes the generated file `nombre` and what is kept of its author.
void borrar_generado(const std::filesystem::path& data_dir, const std::string& nombre);

class ArchivoExportado {
 public:
  // Prepares the export of the plain file name `nombre` ("inventario.csv")
  // in the folder of generated files that the window downloads from, by the
  // command running on this thread (declared genera_archivo(): the file is
  // kept as that command's, see autor_de_generado). A name
  // with folders, an absolute path, or a name that is not a file name is
  // refused with kSoloNombreDeArchivo; another name of one of the app's own
  // files with kNoSobreArchivosPropios; a name that stands for a file another
  // command wrote, or one of unknown origin, with kNoReemplazaAjeno.
  // Other failures come with texto_error_so().
  static Result<ArchivoExportado> preparar(const std::filesystem::path& data_dir, const std::filesystem::path& db,
                                           const std::string& nombre);
  // The same in `carpeta`, an absolute path to an existing folder the
  // installation was told to use (the administrator's folder of backups).
  // The data folder and every folder inside it are refused with
  // kNoSobreArchivosPropios, and so is a folder whose last component is a link.
  // `tras_resolver`, when given, runs after the folder's path is resolved and
  // before it is opened: the point where another process may swap it.
  static Result<ArchivoExportado> preparar_en(const std::filesystem::path& data_dir, const std::filesystem::path& db,
                                              const std::filesystem::path& carpeta, const std::string& nombre,
                                              const std::function<void()>& tras_resolver = {});

  ArchivoExportado(ArchivoExportado&& o) noexcept;
  ArchivoExportado& operator=(ArchivoExportado&&) = delete;
  // Removes the temporary file unless the export was completed.
  ~ArchivoExportado();

  // The temporary file, for writers that open a path themselves: a path
  // through the handle of the folder, which no later swap can redirect.
  const std::filesystem::path& temporal() const { return temporal_; }
  const std::filesystem::path& destino() const { return destino_; }
  // Refuses (kNoReemplazaNoTexto) when something stands at the final name
  // that `que` does not allow replacing: anything but a regular file (a link,
  // a folder, a device), or one whose first bytes are not of that kind.
  // Nothing there is always fine.
  Result<void> exigir_reemplazable(Reemplazo que) const;
  // The same with the caller's test: a regular file at the final name is
  // replaced only when `es_reemplazable` says yes of it (given a path that
  // names that very file through the folder's handle); else `rechazo`.
  Result<void> exigir_reemplazable(const std::function<bool(const std::filesystem::path&)>& es_reemplazable,
                                   std::string_view rechazo) const;
  // A buffered stream over the temporary file (opened on first use); null
  // with errno set when it cannot be opened.
  std::FILE* flujo();
  // Flushes the stream and syncs the file to the disk, then puts it in place
  // of `destino` (replacing it; a link standing there is replaced, never
  // followed) and syncs the folder, so a power cut leaves either the former
  // file or the whole new one under that name.
  Result<void> completar();

 private:
  ArchivoExportado(int dir_fd, std::string nombre, std::string nombre_temporal, std::filesystem::path destino, int fd);
  static ArchivoExportado hacer(int dir_fd, std::string nombre, std::string nombre_temporal,
                                std::filesystem::path destino, int fd);

  int dir_fd_ = -1;
  std::string nombre_;
  std::string nombre_temporal_;
  std::filesystem::path destino_;
  std::filesystem::path temporal_;
  int fd_ = -1;
  std::FILE* flujo_ = nullptr;
  bool completo_ = false;
  // The command the file is kept as, for a file among the generated ones.
  std::optional<std::string> autor_;
};

// Removes from `carpeta` the temporary files that interrupted exports left
// (".<name>.<10 letters or digits>", as an export names the file it writes
// before it is put in place): every one when `todos` (at start, before any
// export runs), else those untouched for an hour. Returns how many went.
int borrar_temporales_de_exportacion(const std::filesystem::path& carpeta, bool todos);

}  // namespace pos
