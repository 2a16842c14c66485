/*
 * Opens a caller-named path in two steps: an O_PATH descriptor pins the file, its identity is
 * compared with the protected list, and only then is it reopened for reading through
 * /proc/self/fd.
 */
#include "util/archivo_de_usuario.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace pos {

std::vector<std::filesystem::path> archivos_de_base(const std::filesystem::path& db) {
  if (db.empty()) return {};
  std::vector<std::filesystem::path> r{db};
  // Suffixes extend the whole file name, so "a.db" gives "a.db-wal"; none of these files has to
  // exist.
  for (const char* sufijo : {"-wal", "-shm", "-journal"}) r.emplace_back(db.string() + sufijo);
  return r;
}

namespace {

bool es_protegido(int fd_ruta, const struct stat& info, const std::vector<std::filesystem::path>& protegidos) {
  // What the descriptor names, every link resolved.
  char enlace[64];
  std::snprintf(enlace, sizeof enlace, "/proc/self/fd/%d", fd_ruta);
  char real[PATH_MAX];
  ssize_t n = ::readlink(enlace, real, sizeof real - 1);
  // readlink writes no terminator, so the length comes from n; on failure the name stays empty and
  // only inodes are compared.
  std::string nombre = n > 0 ? std::string(real, static_cast<size_t>(n)) : std::string();
  for (const auto& p : protegidos) {
    struct stat otro {};
    // Inode numbers are unique only within one device, so both must match.
    if (::stat(p.c_str(), &otro) == 0 && otro.st_dev == info.st_dev && otro.st_ino == info.st_ino) return true;
    std::error_code ec;
    // Tolerates missing trailing components, so a -wal absent at the stat above still yields a
    // name to compare.
    auto canonica = std::filesystem::weakly_canonical(p, ec);
    if (!ec && !nombre.empty() && canonica == std::filesystem::path(nombre)) return true;
  }
  return false;
}

}  // namespace

int abrir_archivo_de_usuario(const std::string& ruta, const std::vector<std::filesystem::path>& protegidos) {
  // A path-only descriptor reads nothing, and closing it releases no lock.
  int ref = ::open(ruta.c_str(), O_PATH | O_CLOEXEC);
  if (ref < 0) return -1;
  struct stat info {};
  if (::fstat(ref, &info) != 0) {
    // Saved because close may overwrite errno, which the caller reads.
    int e = errno;
    ::close(ref);
    errno = e;
    return -1;
  }
  if (es_protegido(ref, info, protegidos)) {
    ::close(ref);
    errno = EACCES;
    return -1;
  }
  // Reopen the very file that was checked, not whatever the path names now.
  char enlace[64];
  std::snprintf(enlace, sizeof enlace, "/proc/self/fd/%d", ref);
  int fd = ::open(enlace, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  int e = errno;
  ::close(ref);
  errno = e;
  return fd;
}

}  // namespace pos
