#pragma once
// Reading a file that a caller names by path, without touching the files of
// the open database.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

// Whether `datos` (a file's first bytes) begin as an SQLite database does.
inline bool es_sqlite(std::string_view datos) {
  return datos.size() >= 16 && datos.substr(0, 16) == std::string_view("SQLite format 3\0", 16);
}

// The files SQLite keeps for the database at `db`: itself, -wal, -shm and -journal.
std::vector<std::filesystem::path> archivos_de_base(const std::filesystem::path& db);

// Opens `ruta` for reading: read-only, never blocking on a FIFO or a device,
// closed on exec. A path that resolves to one of `protegidos` (links followed,
// hard links found by their inode) is refused with EACCES without ever being
// opened: on Linux, closing any handle of a database file drops the locks
// SQLite holds on it in this process. Returns the descriptor, or -1 with errno set.
int abrir_archivo_de_usuario(const std::string& ruta, const std::vector<std::filesystem::path>& protegidos);

}  // namespace pos
