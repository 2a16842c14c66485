#pragma once
// Reading a file that a caller names by path, without touching the files of
// the open database.
#include <filesystem>
#include <string>
#include <vector>

namespace pos {

// The files SQLite keeps for the database at `db`: itself, -wal, -shm and -journal.
std::vector<std::filesystem::path> archivos_de_base(const std::filesystem::path& db);

// Opens `ruta` for reading: read-only, never blocking on a FIFO or a device,
// closed on exec. A path that resolves to one of `protegidos` (links followed,
// hard links found by their inode) is refused with EACCES without ever being
// opened: on Linux, closing any handle of a database file drops the locks
// SQLite holds on it in this process. Returns the descriptor, or -1 with errno set.
int abrir_archivo_de_usuario(const std::string& ruta, const std::vector<std::filesystem::path>& protegidos);

}  // namespace pos
