#include "platform/archivo_exportado.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <chrono>
#include <random>
#include <utility>

#include "app/registry.hpp"
#include "platform/data_dir.hpp"
#include "platform/secretos.hpp"
#include "util/archivo_de_usuario.hpp"

namespace pos {

namespace {

// Every file the app keeps in its data folder, and the database's files
// wherever the database lies.
std::vector<std::filesystem::path> archivos_propios(const std::filesystem::path& data_dir,
                                                    const std::filesystem::path& db) {
  auto r = archivos_de_base(db);
  if (!data_dir.empty()) {
    r.push_back(SecretProtector(data_dir).archivo_clave());
    for (const char* n : {"sri_debug.log", "instancia.lock", "abrir-ventana.html", "instalacion.conf"})
      r.push_back(data_dir / n);
  }
  return r;
}

bool mismo(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `nombre` inside the folder open at `dir_fd` is one of the app's own
// files: the folder is the data folder itself, or the one holding the
// database under one of its names, or the name leads (links followed, hard
// links found by their inode) to one of those files.
bool es_archivo_propio(int dir_fd, const std::string& nombre, const std::filesystem::path& data_dir,
                       const std::filesystem::path& db) {
  struct stat carpeta {};
  if (::fstat(dir_fd, &carpeta) != 0) return true;
  struct stat otra {};
  if (!data_dir.empty() && ::stat(data_dir.c_str(), &otra) == 0 && mismo(carpeta, otra)) return true;
  struct stat objetivo {};
  const bool existe = ::fstatat(dir_fd, nombre.c_str(), &objetivo, 0) == 0;
  for (const auto& f : archivos_propios(data_dir, db)) {
    if (f.filename() == nombre && ::stat(f.parent_path().c_str(), &otra) == 0 && mismo(carpeta, otra)) return true;
    if (existe && ::stat(f.c_str(), &otra) == 0 && mismo(objetivo, otra)) return true;
  }
  return false;
}

std::string nombre_temporal(const std::string& nombre) {
  static thread_local std::random_device rd;
  static constexpr char kLetras[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string r = "." + nombre + ".";
  for (int i = 0; i < 10; ++i) r += kLetras[rd() % (sizeof kLetras - 1)];
  return r;
}

std::filesystem::path por_descriptor(int dir_fd, const std::string& nombre) {
  return std::filesystem::path("/proc/self/fd") / std::to_string(dir_fd) / nombre;
}

}  // namespace

Result<void> poner_en_lugar(const std::filesystem::path& temporal, const std::filesystem::path& destino) {
  int fd = ::open(temporal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail(TipoError::Invalido, texto_error_so(errno));
  if (::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    return fail(TipoError::Invalido, texto_error_so(e));
  }
  ::close(fd);
  if (::rename(temporal.c_str(), destino.c_str()) != 0) return fail(TipoError::Invalido, texto_error_so(errno));
  int dir = ::open(destino.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail(TipoError::Invalido, texto_error_so(errno));
  const bool ok = ::fsync(dir) == 0;
  const int e = errno;
  ::close(dir);
  if (!ok) return fail(TipoError::Invalido, texto_error_so(e));
  return {};
}

namespace {

bool es_nombre_simple(const std::string& nombre) {
  std::filesystem::path p(nombre);
  return !nombre.empty() && nombre != "." && nombre != ".." && nombre.find('/') == std::string::npos &&
         nombre.find('\0') == std::string::npos && p.is_relative() && !p.has_parent_path();
}

// Whether `carpeta` (canonical) is the data folder or lies inside it.
bool dentro_de_datos(const std::filesystem::path& carpeta, const std::filesystem::path& data_dir) {
  if (data_dir.empty()) return false;
  std::error_code ec;
  auto datos = std::filesystem::canonical(data_dir, ec);
  if (ec) return false;
  auto rel = carpeta.lexically_relative(datos);
  return !rel.empty() && *rel.begin() != "..";
}

Result<ArchivoExportado> abrir_en(const std::filesystem::path& data_dir, const std::filesystem::path& db,
                                  const std::filesystem::path& canon, const std::string& nombre,
                                  const std::function<void()>& tras_resolver,
                                  ArchivoExportado (*hacer)(int, std::string, std::string, std::filesystem::path, int));

// The hidden folder, among the generated files, that keeps for each file
// the name of the command that wrote it.
constexpr const char* kCarpetaAutores = ".autores";

// The author kept for `nombre` in the folder open at `dir_fd`.
std::optional<std::string> leer_autor(int dir_fd, const std::string& nombre) {
  int autores = ::openat(dir_fd, kCarpetaAutores, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (autores < 0) return std::nullopt;
  int fd = ::openat(autores, nombre.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  ::close(autores);
  if (fd < 0) return std::nullopt;
  char buf[256];
  ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  if (n <= 0) return std::nullopt;
  return std::string(buf, static_cast<size_t>(n));
}

// Keeps `autor` as the author of `nombre` in the folder open at `dir_fd`:
// written beside, synced and put in place as the file itself is.
Result<void> escribir_autor(int dir_fd, const std::string& nombre, const std::string& autor) {
  if (::mkdirat(dir_fd, kCarpetaAutores, 0700) != 0 && errno != EEXIST) return fail(TipoError::Invalido, texto_error_so(errno));
  int autores = ::openat(dir_fd, kCarpetaAutores, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (autores < 0) return fail(TipoError::Invalido, texto_error_so(errno));
  const std::string temporal = nombre_temporal(nombre);
  int fd = ::openat(autores, temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  int err = fd < 0 ? errno : 0;
  if (!err && (::write(fd, autor.data(), autor.size()) != static_cast<ssize_t>(autor.size()) || ::fsync(fd) != 0))
    err = errno ? errno : EIO;
  if (fd >= 0) ::close(fd);
  if (!err && ::renameat(autores, temporal.c_str(), autores, nombre.c_str()) != 0) err = errno;
  if (err) ::unlinkat(autores, temporal.c_str(), 0);
  ::close(autores);
  if (err) return fail(TipoError::Invalido, texto_error_so(err));
  return {};
}

}  // namespace

namespace {

// What is kept of a generated file's author: "<command>\n<user id>" (a file
// kept before users were noted holds the command alone).
AutorDeGenerado autor_leido(const std::string& guardado) {
  AutorDeGenerado a;
  const auto salto = guardado.find('\n');
  a.comando = guardado.substr(0, salto);
  if (salto != std::string::npos) {
    const std::string id = guardado.substr(salto + 1);
    int64_t n = 0;
    const auto [p, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
    if (ec == std::errc() && p == id.data() + id.size()) a.usuario_id = n;
  }
  return a;
}

}  // namespace

std::optional<AutorDeGenerado> autor_de_generado(const std::filesystem::path& data_dir, const std::string& nombre) {
  if (!es_nombre_simple(nombre)) return std::nullopt;
  int dir_fd = ::open(carpeta_generados(data_dir).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_fd < 0) return std::nullopt;
  auto r = leer_autor(dir_fd, nombre);
  ::close(dir_fd);
  if (!r) return std::nullopt;
  return autor_leido(*r);
}

bool es_de_quien(const AutorDeGenerado& a, const std::optional<SesionActiva>& s) {
  if (!s) return false;
  return s->rol == "ADMIN" || (a.usuario_id && *a.usuario_id == s->usuario_id);
}

void borrar_generado(const std::filesystem::path& data_dir, const std::string& nombre) {
  if (!es_nombre_simple(nombre)) return;
  const auto carpeta = carpeta_generados(data_dir);
  std::error_code ec;
  std::filesystem::remove(carpeta / kCarpetaAutores / nombre, ec);
  std::filesystem::remove(carpeta / nombre, ec);
}

Result<ArchivoExportado> ArchivoExportado::preparar(const std::filesystem::path& data_dir,
                                                    const std::filesystem::path& db, const std::string& nombre) {
  if (!es_nombre_simple(nombre)) return fail(TipoError::Invalido, std::string(kSoloNombreDeArchivo));
  // Only a command declared to write generated files writes here: each file
  // is kept as the file of the command that wrote it.
  const std::string autor(comando_que_genera());
  if (autor.empty())
    return fail(TipoError::Interno, "Solo una exportación declarada como tal escribe archivos generados");
  std::error_code ec;
  auto canon = std::filesystem::canonical(carpeta_generados(data_dir), ec);
  if (ec) return fail(TipoError::Invalido, texto_error_so(ec.value() ? ec.value() : ENOENT));
  auto r = abrir_en(data_dir, db, canon, nombre, {}, &ArchivoExportado::hacer);
  if (!r) return r;
  // A file standing at the name is replaced only by the command that wrote
  // it: never another export's, a backup, or a file of unknown origin.
  // And only for the user it was made for (or an administrator).
  const auto quien = quien_genera();
  struct stat existente {};
  if (::fstatat(r->dir_fd_, nombre.c_str(), &existente, AT_SYMLINK_NOFOLLOW) == 0) {
    const auto previo = leer_autor(r->dir_fd_, nombre);
    if (!previo || autor_leido(*previo).comando != autor)
      return fail(TipoError::Invalido, std::string(kNoReemplazaAjeno));
    if (!es_de_quien(autor_leido(*previo), quien))
      return fail(TipoError::Invalido, std::string(kNoReemplazaDeOtroUsuario));
  }
  r->autor_ = quien ? autor + "\n" + std::to_string(quien->usuario_id) : autor;
  return r;
}

Result<ArchivoExportado> ArchivoExportado::preparar_en(const std::filesystem::path& data_dir,
                                                       const std::filesystem::path& db,
                                                       const std::filesystem::path& carpeta, const std::string& nombre,
                                                       const std::function<void()>& tras_resolver) {
  if (!es_nombre_simple(nombre)) return fail(TipoError::Invalido, std::string(kSoloNombreDeArchivo));
  if (!carpeta.is_absolute()) return fail(TipoError::Invalido, texto_error_so(ENOENT));
  std::error_code ec;
  auto canon = std::filesystem::canonical(carpeta, ec);
  if (ec) return fail(TipoError::Invalido, texto_error_so(ec.value() ? ec.value() : ENOENT));
  // The data folder holds the app's own files and the folders of its
  // browser window, uploads and temporary files: no export goes there.
  if (dentro_de_datos(canon, data_dir)) return fail(TipoError::Invalido, std::string(kNoSobreArchivosPropios));
  return abrir_en(data_dir, db, canon, nombre, tras_resolver, &ArchivoExportado::hacer);
}

ArchivoExportado ArchivoExportado::hacer(int dir_fd, std::string nombre, std::string temporal,
                                         std::filesystem::path destino, int fd) {
  return ArchivoExportado(dir_fd, std::move(nombre), std::move(temporal), std::move(destino), fd);
}

namespace {

Result<ArchivoExportado> abrir_en(const std::filesystem::path& data_dir, const std::filesystem::path& db,
                                  const std::filesystem::path& canon, const std::string& nombre,
                                  const std::function<void()>& tras_resolver,
                                  ArchivoExportado (*hacer)(int, std::string, std::string, std::filesystem::path, int)) {
  if (tras_resolver) tras_resolver();
  // From here on the folder is this handle, whatever its path comes to name.
  int dir_fd = ::open(canon.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_fd < 0) return fail(TipoError::Invalido, texto_error_so(errno));
  auto cerrar = [&](int err) {
    ::close(dir_fd);
    return fail(TipoError::Invalido, texto_error_so(err));
  };
  if (es_archivo_propio(dir_fd, nombre, data_dir, db)) {
    ::close(dir_fd);
    return fail(TipoError::Invalido, std::string(kNoSobreArchivosPropios));
  }

  std::string temporal;
  int fd = -1;
  for (int intento = 0; intento < 100 && fd < 0; ++intento) {
    temporal = nombre_temporal(nombre);
    fd = ::openat(dir_fd, temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return cerrar(errno);
  return hacer(dir_fd, nombre, temporal, canon / nombre, fd);
}

}  // namespace

ArchivoExportado::ArchivoExportado(int dir_fd, std::string nombre, std::string nombre_temporal,
                                   std::filesystem::path destino, int fd)
    : dir_fd_(dir_fd),
      nombre_(std::move(nombre)),
      nombre_temporal_(std::move(nombre_temporal)),
      destino_(std::move(destino)),
      temporal_(por_descriptor(dir_fd, nombre_temporal_)),
      fd_(fd) {}

ArchivoExportado::ArchivoExportado(ArchivoExportado&& o) noexcept
    : dir_fd_(std::exchange(o.dir_fd_, -1)),
      nombre_(std::move(o.nombre_)),
      nombre_temporal_(std::move(o.nombre_temporal_)),
      destino_(std::move(o.destino_)),
      temporal_(std::move(o.temporal_)),
      fd_(std::exchange(o.fd_, -1)),
      flujo_(std::exchange(o.flujo_, nullptr)),
      completo_(std::exchange(o.completo_, true)),
      autor_(std::move(o.autor_)) {}

ArchivoExportado::~ArchivoExportado() {
  if (flujo_) std::fclose(flujo_);
  else if (fd_ >= 0) ::close(fd_);
  if (!completo_ && dir_fd_ >= 0) ::unlinkat(dir_fd_, nombre_temporal_.c_str(), 0);
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

Result<void> ArchivoExportado::exigir_reemplazable(Reemplazo que) const {
  if (que == Reemplazo::Cualquiera) return {};
  return exigir_reemplazable(
      [](const std::filesystem::path& p) {
        int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        char inicio[8192];
        ssize_t n;
        do n = ::read(fd, inicio, sizeof inicio);
        while (n < 0 && errno == EINTR);
        ::close(fd);
        return n >= 0 && std::string_view(inicio, static_cast<size_t>(n)).find('\0') == std::string_view::npos;
      },
      kNoReemplazaNoTexto);
}

Result<void> ArchivoExportado::exigir_reemplazable(
    const std::function<bool(const std::filesystem::path&)>& es_reemplazable, std::string_view rechazo) const {
  struct stat st {};
  if (::fstatat(dir_fd_, nombre_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return fail(TipoError::Invalido, texto_error_so(errno));
  }
  if (!S_ISREG(st.st_mode)) return fail(TipoError::Invalido, std::string(rechazo));
  if (!es_reemplazable(por_descriptor(dir_fd_, nombre_))) return fail(TipoError::Invalido, std::string(rechazo));
  return {};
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
    if (!err && ::fsync(::fileno(flujo_)) != 0) err = errno;
    if (std::fclose(flujo_) != 0 && !err) err = errno;
    flujo_ = nullptr;
  } else if (fd_ >= 0) {
    if (::fsync(fd_) != 0) err = errno;
    ::close(fd_);
    fd_ = -1;
  } else {
    // Written by path (temporal()): synced through a fresh handle.
    int fd = ::openat(dir_fd_, nombre_temporal_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) err = errno ? errno : EIO;
    if (fd >= 0) ::close(fd);
  }
  if (err) return fail(TipoError::Invalido, texto_error_so(err));
  if (autor_) {
    if (auto a = escribir_autor(dir_fd_, nombre_, *autor_); !a) return a;
  }
  // Both names relative to the folder's handle: a link standing at the final
  // name is replaced, never followed, and a swapped folder is not followed either.
  if (::renameat(dir_fd_, nombre_temporal_.c_str(), dir_fd_, nombre_.c_str()) != 0) return fail(TipoError::Invalido, texto_error_so(errno));
  completo_ = true;
  // The rename itself lasts only once the folder is on the disk.
  if (::fsync(dir_fd_) != 0) return fail(TipoError::Invalido, texto_error_so(errno));
  return {};
}

namespace {

bool es_temporal_de_exportacion(const std::string& n) {
  constexpr size_t kAzar = 10;
  if (n.size() < 1 + 1 + 1 + kAzar || n[0] != '.' || n[n.size() - kAzar - 1] != '.') return false;
  for (size_t i = n.size() - kAzar; i < n.size(); ++i)
    if (!((n[i] >= 'a' && n[i] <= 'z') || (n[i] >= '0' && n[i] <= '9'))) return false;
  return true;
}

}  // namespace

int borrar_temporales_de_exportacion(const std::filesystem::path& carpeta, bool todos) {
  std::error_code ec;
  const auto limite = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  int borrados = 0;
  for (std::filesystem::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec)) {
    if (!es_temporal_de_exportacion(it->path().filename().string()) || !it->is_regular_file(ec)) continue;
    if (!todos && it->last_write_time(ec) > limite) continue;
    if (std::filesystem::remove(it->path(), ec)) ++borrados;
  }
  return borrados;
}

}  // namespace pos
