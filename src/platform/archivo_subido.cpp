/*
 * Turns a plain file name into a read-only descriptor that the caller must close, or -1 with errno
 * set. The upload entry point only picks the folder; the general opener checks the name, compares
 * inodes with the protected files, opens relative to the folder's handle, then checks the type. A
 * separate function strips the prefix from a name.
 */
#include "platform/archivo_subido.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/data_dir.hpp"

namespace pos {

namespace {

constexpr size_t kDigitosDelPrefijo = 12;  // hexadecimal digits before the dash

bool es_nombre_de_subido(const std::string& n) {
  return !n.empty() && n.size() <= 255 && n.front() != '.' && n.find('/') == std::string::npos &&
         n.find('\0') == std::string::npos;
}

}  // namespace

std::filesystem::path carpeta_subidos(const std::filesystem::path& data_dir) {
  return carpeta_temporal(data_dir) / "subidos";
}

int abrir_archivo_subido(const std::filesystem::path& data_dir, const std::string& nombre,
                         const std::vector<std::filesystem::path>& protegidos) {
  if (data_dir.empty()) {
    errno = EINVAL;
    return -1;
  }
  return abrir_archivo_en(carpeta_subidos(data_dir), nombre, protegidos);
}

int abrir_archivo_en(const std::filesystem::path& carpeta, const std::string& nombre,
                     const std::vector<std::filesystem::path>& protegidos) {
  if (!es_nombre_de_subido(nombre)) {
    errno = EINVAL;
    return -1;
  }
  int dir = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  struct stat antes {};
  // A missing name falls through to openat, which sets the ENOENT the caller sees.
  if (::fstatat(dir, nombre.c_str(), &antes, AT_SYMLINK_NOFOLLOW) == 0) {
    for (const auto& p : protegidos) {
      struct stat otro {};
      if (::stat(p.c_str(), &otro) == 0 && otro.st_dev == antes.st_dev && otro.st_ino == antes.st_ino) {
        ::close(dir);
        errno = EACCES;
        return -1;
      }
    }
  }
  // Without O_NONBLOCK, a FIFO here would block until a writer came, before fstat could refuse it.
  int fd = ::openat(dir, nombre.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // Saved because close may overwrite errno.
  int e = errno;
  ::close(dir);
  if (fd < 0) {
    errno = e;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

std::string nombre_original_subido(const std::string& nombre) {
  // "0123456789ab-a.csv" gives "a.csv"; "0123456789ab-" (13 characters) returns whole, so the
  // result is never emptied.
  if (nombre.size() > kDigitosDelPrefijo + 1 && nombre[kDigitosDelPrefijo] == '-') return nombre.substr(kDigitosDelPrefijo + 1);
  return nombre;
}

}  // namespace pos
