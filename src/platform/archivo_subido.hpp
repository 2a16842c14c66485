#pragma once
// Files the page sent: the window's host keeps each upload under a unique
// name in a private folder of the data folder, and commands that read a file
// take that name, never a path.
#include <filesystem>
#include <string>
#include <vector>

namespace pos {

// The folder of the page's uploads (inside the data folder's temporary area).
std::filesystem::path carpeta_subidos(const std::filesystem::path& data_dir);

// Opens for reading the upload named `nombre`: a plain name (no folder, no
// leading dot) of a regular file standing directly in the upload folder; a
// link there is never followed. Read-only, non-blocking, closed on exec.
// A file that is one of `protegidos` under another name (a hard link to the
// database) is refused with EACCES without ever being opened: closing a
// handle of the database drops the locks SQLite holds on it.
// Returns the descriptor, or -1 with errno set: EINVAL for a name that is not
// a plain upload name or a file that is not a regular one, ENOENT, ELOOP for
// a link.
int abrir_archivo_subido(const std::filesystem::path& data_dir, const std::string& nombre,
                         const std::vector<std::filesystem::path>& protegidos = {});

// The same for the plain name `nombre` in `carpeta` (the folder of backups).
int abrir_archivo_en(const std::filesystem::path& carpeta, const std::string& nombre,
                     const std::vector<std::filesystem::path>& protegidos = {});

// The name the person's file had: an upload's name without the unique
// prefix the host gave it ("3f9a…-firma.p12" → "firma.p12").
std::string nombre_original_subido(const std::string& nombre);

}  // namespace pos
