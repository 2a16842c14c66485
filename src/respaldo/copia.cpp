#include "util/reloj.hpp"
#include "respaldo/copia.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>

#include "app/ajustes.hpp"
#include "app/config_store.hpp"
#include "platform/archivo_exportado.hpp"
#include "util/archivo_de_usuario.hpp"
#include "platform/config_secreta.hpp"

namespace pos::respaldo {

namespace {

std::atomic<uint32_t> g_iteraciones{kIteracionesKdf};

constexpr size_t kSal = 16;
constexpr size_t kNonce = 12;
constexpr size_t kTag = 16;
constexpr size_t kCabecera = 4 + 4 + kSal;  // magic, count, salt: the associated data

struct Sqlite {
  sqlite3* db = nullptr;
  ~Sqlite() {
    if (db) sqlite3_close_v2(db);
  }
};

// Whether the open database holds the tables every version of this
// application has had.
bool tiene_las_tablas_de_la_aplicacion(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  int tablas = 0;
  if (sqlite3_prepare_v2(db,
                         "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                         "('config', 'productos', 'ventas', 'usuarios', 'clientes')",
                         -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    tablas = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  return tablas == 5;
}

std::string error_sqlite(sqlite3* db, int rc) {
  const char* m = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return m ? m : "error de la base de datos";
}

void borrar_con_diarios(const std::filesystem::path& p) {
  std::error_code ec;
  for (const char* suf : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(p.string() + suf, ec);
}

}  // namespace

// ---------------------------------------------------------------- consistent copy

Result<std::filesystem::path> archivo_temporal(const Database& db, std::string_view para) {
  unsigned char b[8];
  if (RAND_bytes(b, sizeof b) != 1) return fail(TipoError::Interno, "No se pudo preparar un archivo temporal");
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (unsigned char c : b) {
    s.push_back(hex[c >> 4]);
    s.push_back(hex[c & 15]);
  }
  auto p = db.path();
  return p.parent_path() / (p.filename().string() + "." + std::string(para) + "-" + s);
}

void borrar_archivo_y_diarios(const std::filesystem::path& p) { borrar_con_diarios(p); }

namespace {

// Whether `nombre` is "<db>.<para>-<16 hex>", as archivo_temporal() names,
// or one of the -wal, -shm or -journal files beside such a name.
bool es_temporal_de(std::string_view nombre, std::string_view db) {
  if (nombre.size() <= db.size() + 1 || nombre.substr(0, db.size()) != db || nombre[db.size()] != '.') return false;
  std::string_view resto = nombre.substr(db.size() + 1);
  for (std::string_view diario : {"-wal", "-shm", "-journal"})
    if (resto.size() > diario.size() && resto.substr(resto.size() - diario.size()) == diario) {
      resto.remove_suffix(diario.size());
      break;
    }
  const size_t guion = resto.rfind('-');
  if (guion == std::string_view::npos || guion == 0 || resto.size() - guion - 1 != 16) return false;
  for (char c : resto.substr(0, guion))
    if (!(c >= 'a' && c <= 'z')) return false;
  for (char c : resto.substr(guion + 1))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

int borrar_temporales_huerfanos(const std::filesystem::path& ruta_db, bool todos) {
  std::error_code ec;
  const std::string db = ruta_db.filename().string();
  const auto limite = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  int borrados = 0;
  for (std::filesystem::directory_iterator it(ruta_db.parent_path(), ec), fin; !ec && it != fin; it.increment(ec)) {
    const std::string nombre = it->path().filename().string();
    if (!es_temporal_de(nombre, db) || !it->is_regular_file(ec)) continue;
    if (!todos && it->last_write_time(ec) > limite) continue;
    if (std::filesystem::remove(it->path(), ec)) ++borrados;
  }
  return borrados;
}

namespace {

// The destination's bytes reach the disk as the copy goes: its own
// descriptor, opened once and closed only after SQLite has closed the file
// (closing another descriptor of a file SQLite holds drops its locks).
class SincronizacionPausada {
 public:
  SincronizacionPausada(const std::filesystem::path& archivo, size_t cada)
      : fd_(::open(archivo.c_str(), O_RDONLY | O_CLOEXEC)), cada_(cada) {}
  ~SincronizacionPausada() {
    if (fd_ >= 0) ::close(fd_);
  }
  // After `paginas` more pages of `tam` bytes were written. Each sync is
  // followed by a pause as long as it took: the copy takes at most about
  // half of what the disk can write, and a sale's own sync finds it free.
  void escritas(int64_t paginas, int64_t tam) {
    pendientes_ += static_cast<size_t>(std::max<int64_t>(0, paginas) * tam);
    if (fd_ < 0 || pendientes_ < cada_) return;
    const auto antes = std::chrono::steady_clock::now();
    ::fdatasync(fd_);
    std::this_thread::sleep_for(std::chrono::steady_clock::now() - antes);
    pendientes_ = 0;
  }
  Result<void> terminar() {
    if (fd_ < 0 || ::fsync(fd_) != 0) return fail(TipoError::Interno, "No se pudo completar la copia: " + texto_error_so(errno));
    return {};
  }

 private:
  int fd_;
  size_t cada_;
  size_t pendientes_ = 0;
};

bool en_memoria(const std::filesystem::path& p) {
  const std::string r = p.string();
  return r.empty() || r == ":memory:" || r.find("mode=memory") != std::string::npos;
}

// Copies through the database's own connection, one step at a time under
// its lock: the copy ends as the database stands at its last step (and the
// caller may keep the lock from there).
Result<void> copiar_bajo_lock(Database& db, sqlite3* dst, const OpcionesCopia& op, CopiaHecha& hecha,
                              SincronizacionPausada& sinc) {
  sqlite3_backup* b = nullptr;
  {
    auto l = db.lock();
    b = sqlite3_backup_init(dst, "main", l->raw(), "main");
    if (!b) return fail(TipoError::Interno, "No se pudo iniciar la copia: " + error_sqlite(dst, SQLITE_ERROR));
  }
  const int paginas = op.paginas_por_paso > 0 ? op.paginas_por_paso : -1;
  for (bool primero = true;; primero = false) {
    // Between two steps the lock is free: a short pause lets a sale waiting
    // for it take it first (a mutex does not queue its waiters).
    if (!primero) std::this_thread::sleep_for(std::chrono::microseconds(100));
    auto l = db.lock();
    // Writes made through the shared connection between two steps reach the
    // copy too (SQLite updates a running backup from its own connection), so
    // the copy ends as the database stands at its last step.
    const int rc = sqlite3_backup_step(b, paginas);
    if (rc == SQLITE_DONE) {
      const int fin = sqlite3_backup_finish(b);
      if (fin != SQLITE_OK) return fail(TipoError::Interno, "No se pudo completar la copia: " + error_sqlite(dst, fin));
      if (op.retener_lock) hecha.lock.emplace(std::move(l));
      return {};
    }
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
      std::string m = error_sqlite(dst, rc);
      sqlite3_backup_finish(b);
      return fail(TipoError::Interno, "No se pudo copiar la base de datos: " + m);
    }
    sinc.escritas(paginas, 4096);
  }
}

// Copies from a reading connection of its own, inside one read transaction:
// in WAL mode the shop keeps writing through its connection meanwhile, and
// the copy, which sees the database as it stood when the transaction began,
// is never restarted by those writes. Between steps the copy pauses a
// little, so its writes leave the disk to the tills' syncs too.
// Answers false, having copied nothing, when the database is not in WAL
// mode: there a reader's transaction would hold every writer back.
Result<bool> copiar_desde_lectura(const std::filesystem::path& origen, sqlite3* dst, const OpcionesCopia& op,
                                  SincronizacionPausada& sinc) {
  Sqlite src;
  int rc = sqlite3_open_v2(origen.c_str(), &src.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return fail(TipoError::Interno, "No se pudo leer la base de datos para copiarla: " + error_sqlite(src.db, rc));
  sqlite3_busy_timeout(src.db, 5000);
  {
    sqlite3_stmt* st = nullptr;
    std::string modo;
    if (sqlite3_prepare_v2(src.db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      if (auto t = sqlite3_column_text(st, 0)) modo = reinterpret_cast<const char*>(t);
    sqlite3_finalize(st);
    if (modo != "wal") return false;
  }
  rc = sqlite3_exec(src.db, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(TipoError::Interno, "No se pudo leer la base de datos para copiarla: " + error_sqlite(src.db, rc));
  sqlite3_backup* b = sqlite3_backup_init(dst, "main", src.db, "main");
  if (!b) return fail(TipoError::Interno, "No se pudo iniciar la copia: " + error_sqlite(dst, SQLITE_ERROR));
  int64_t tam_pagina = 4096;
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(src.db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      tam_pagina = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  const int paginas = op.paginas_por_paso > 0 ? op.paginas_por_paso : -1;
  for (;;) {
    rc = sqlite3_backup_step(b, paginas);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
      std::string m = error_sqlite(dst, rc);
      sqlite3_backup_finish(b);
      return fail(TipoError::Interno, "No se pudo copiar la base de datos: " + m);
    }
    sinc.escritas(paginas, tam_pagina);
  }
  rc = sqlite3_backup_finish(b);
  if (rc != SQLITE_OK) return fail(TipoError::Interno, "No se pudo completar la copia: " + error_sqlite(dst, rc));
  sqlite3_exec(src.db, "COMMIT", nullptr, nullptr, nullptr);
  return true;
}

}  // namespace

Result<CopiaHecha> copiar_base(Database& db, const std::filesystem::path& destino, OpcionesCopia op) {
  // An existing file is emptied in place, not removed: it may be the file an
  // export prepared beside its final name, which keeps it open to put it there.
  {
    std::error_code ec;
    for (const char* suf : {"-wal", "-shm", "-journal"}) std::filesystem::remove(destino.string() + suf, ec);
    if (::truncate(destino.c_str(), 0) != 0 && errno != ENOENT)
      return fail(TipoError::Interno, "No se pudo crear la copia: " + texto_error_so(errno));
  }
  Sqlite dst;
  int rc = sqlite3_open_v2(destino.c_str(), &dst.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) return fail(TipoError::Interno, "No se pudo crear la copia: " + error_sqlite(dst.db, rc));
  // No journal and no sync by SQLite: the copy syncs its own file in small
  // steps as it is written (SincronizacionPausada) and once at the end.
  sqlite3_exec(dst.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  SincronizacionPausada sinc(destino, op.bytes_por_sincronizacion);

  CopiaHecha hecha;
  bool copiada = false;
  if (!op.retener_lock && !en_memoria(db.path())) {
    auto r = copiar_desde_lectura(db.path(), dst.db, op, sinc);
    if (!r) return fail(r.error());
    copiada = *r;
  }
  if (!copiada)
    if (auto r = copiar_bajo_lock(db, dst.db, op, hecha, sinc); !r) return fail(r.error());
  // The copy is a file of its own: one file, no log beside it, on the disk,
  // bearing the mark that tells it from any other program's database.
  const std::string marca = "PRAGMA application_id=" + std::to_string(kMarcaRespaldo);
  if (sqlite3_exec(dst.db, marca.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail(TipoError::Interno, "No se pudo completar la copia: " + error_sqlite(dst.db, SQLITE_ERROR));
  sqlite3_exec(dst.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  sqlite3_close_v2(dst.db);
  dst.db = nullptr;
  if (auto r = sinc.terminar(); !r) return fail(r.error());
  return hecha;
}

Result<void> verificar_base(const std::filesystem::path& archivo) {
  Sqlite db;
  int rc = sqlite3_open_v2(archivo.c_str(), &db.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return fail(TipoError::Invalido, "El archivo no se puede abrir como base de datos: " + error_sqlite(db.db, rc));
  sqlite3_stmt* st = nullptr;
  std::string resultado;
  if (sqlite3_prepare_v2(db.db, "PRAGMA integrity_check(1)", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    auto t = sqlite3_column_text(st, 0);
    resultado = t ? reinterpret_cast<const char*>(t) : "";
  } else {
    resultado = error_sqlite(db.db, SQLITE_ERROR);
  }
  sqlite3_finalize(st);
  if (resultado != "ok") return fail(TipoError::Invalido, "La base de datos del respaldo está dañada (" + resultado + ")");
  if (!tiene_las_tablas_de_la_aplicacion(db.db))
    return fail(TipoError::Invalido, "El archivo es una base de datos SQLite, pero no de Zarquentovila POS");
  return {};
}

namespace {

// A path as an SQLite URI's path: the characters a URI gives a meaning to, escaped.
std::string uri_de(const std::filesystem::path& p) {
  std::string out = "file:";
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : p.string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "?mode=ro&immutable=1";
}

}  // namespace

bool es_respaldo_propio(const std::filesystem::path& archivo) {
  // The mark first, from the file's own bytes: another program's database
  // is never handed to SQLite.
  int fd = ::open(archivo.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char cab[100];
  ssize_t n;
  do n = ::read(fd, cab, sizeof cab);
  while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n != static_cast<ssize_t>(sizeof cab) || !es_sqlite(std::string_view(reinterpret_cast<char*>(cab), 16)))
    return false;
  const uint32_t id = (uint32_t{cab[68]} << 24) | (uint32_t{cab[69]} << 16) | (uint32_t{cab[70]} << 8) | cab[71];
  if (id != kMarcaRespaldo) return false;
  // Then its content: this application's tables. Opened read-only as an
  // immutable file, so nothing is written or locked beside it.
  Sqlite db;
  if (sqlite3_open_v2(uri_de(archivo).c_str(), &db.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK)
    return false;
  return tiene_las_tablas_de_la_aplicacion(db.db);
}

// ---------------------------------------------------------------- secrets of another installation

namespace {

// What the person enters again for each secret, as the restore names it.
std::string que_volver_a_cargar(std::string_view clave) {
  if (clave == ajustes::email_service_api_key.clave) return "la clave del servicio de correo";
  if (clave == ajustes::gdrive_access_token.clave || clave == ajustes::gdrive_refresh_token.clave)
    return "la conexión con Google Drive";
  if (clave == ajustes::servicio_admin_api_key.clave || clave == ajustes::servicio_admin_codigo.clave)
    return "los datos de conexión del servicio de respaldos";
  if (clave == ajustes::respaldo_codigo.clave) return "el código de respaldo";
  return std::string(clave);
}

void agregar(std::vector<std::string>& v, std::string s) {
  if (std::find(v.begin(), v.end(), s) == v.end()) v.push_back(std::move(s));
}

}  // namespace

Result<std::vector<std::string>> olvidar_secretos_ajenos(const std::filesystem::path& archivo,
                                                          const std::filesystem::path& data_dir) {
  std::vector<std::string> out;
  if (data_dir.empty()) return out;
  const SecretProtector protector(data_dir);
  auto ilegible = [&](const std::optional<std::string>& v) {
    return v && SecretProtector::es_protegido(*v) && !protector.revelar(*v);
  };
  try {
    auto db = Database::open(archivo);
    auto c = db->lock();
    std::vector<std::string> claves;
    for (const auto& [k, v] : leer_todos_config(*c, filas::Rigor::Libre))
      if (ajustes::es_secreto(k) && ilegible(std::optional<std::string>(v))) claves.push_back(k);
    // The certificate is of no use without its password: it goes, and with
    // it the mark that says one is loaded.
    bool certificado = false;
    if (c->table_exists("sri_certificado")) {
      auto st = c->prepare("SELECT password FROM sri_certificado WHERE id = 1");
      if (st.step()) certificado = ilegible(st.opt_text(0));
    }
    std::vector<int64_t> cuentas;
    if (c->table_exists("oauth_email_cuentas")) {
      auto st = c->prepare("SELECT id, refresh_token FROM oauth_email_cuentas ORDER BY id");
      while (st.step())
        if (ilegible(st.opt_text(1))) cuentas.push_back(st.i64(0));
    }
    if (claves.empty() && !certificado && cuentas.empty()) return out;

    Transaction tx(*c);
    if (certificado) {
      c->run("DELETE FROM sri_certificado");
      ajustes::sri_certificado_cargado.cambiar(*c, false);
      out.push_back("el certificado de firma electrónica (Configuración → SRI)");
    }
    for (const auto& k : claves) {
      actualizar_config_valor(*c, k, "");
      agregar(out, que_volver_a_cargar(k));
    }
    for (int64_t id : cuentas) c->run("UPDATE oauth_email_cuentas SET refresh_token = '', activa = 0 WHERE id = ?1", id);
    if (!cuentas.empty()) agregar(out, "las cuentas de correo conectadas");
    tx.commit();
  } catch (const DbError& e) {
    return fail(TipoError::Interno, std::string("No se pudo preparar la restauración: ") + e.what());
  }
  return out;
}

// ---------------------------------------------------------------- gzip

namespace {

struct Deflador {
  z_stream zs{};
  gz_header cab{};
  bool listo = false;
  Deflador() {
    listo = deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    if (!listo) return;
    // No name, no comment, no time; the system byte 255 ("unknown").
    cab.os = 255;
    cab.time = 0;
    deflateSetHeader(&zs, &cab);
  }
  ~Deflador() {
    if (listo) deflateEnd(&zs);
  }
  void agregar(const char* p, size_t n, bool fin, std::string& out) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p));
    zs.avail_in = static_cast<uInt>(n);
    char buf[65536];
    int rc;
    do {
      zs.next_out = reinterpret_cast<Bytef*>(buf);
      zs.avail_out = sizeof buf;
      rc = deflate(&zs, fin ? Z_FINISH : Z_NO_FLUSH);
      out.append(buf, sizeof buf - zs.avail_out);
    } while (zs.avail_out == 0 || (fin && rc != Z_STREAM_END));
  }
};

}  // namespace

std::string comprimir_gzip(std::string_view datos) {
  Deflador d;
  std::string out;
  // In pieces below 4 GiB each (zlib counts in 32 bits).
  constexpr size_t kPieza = 1u << 30;
  size_t i = 0;
  do {
    size_t n = std::min(kPieza, datos.size() - i);
    d.agregar(datos.data() + i, n, i + n == datos.size(), out);
    i += n;
  } while (i < datos.size());
  return out;
}

Result<std::string> comprimir_gzip_archivo(const std::filesystem::path& archivo) {
  int fd = ::open(archivo.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(TipoError::Interno, "Error leyendo BD: " + texto_error_so(errno));
  Deflador d;
  std::string out;
  std::string buf(1 << 20, '\0');
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      return fail(TipoError::Interno, "Error leyendo BD: " + texto_error_so(e));
    }
    d.agregar(buf.data(), static_cast<size_t>(n), n == 0, out);
    if (n == 0) break;
  }
  ::close(fd);
  return out;
}

Result<void> descomprimir_gzip_a_archivo(std::string_view gz, const std::filesystem::path& destino) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(destino.c_str(), "wb"), &std::fclose);
  if (!f) return fail(TipoError::Interno, "No se pudo preparar la restauración: " + texto_error_so(errno));
  z_stream zs{};
  if (inflateInit2(&zs, 16 + 15) != Z_OK) return fail(TipoError::Invalido, "No se pudo descomprimir el respaldo");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  zs.avail_in = static_cast<uInt>(gz.size());
  char buf[65536];
  int rc;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    size_t n = sizeof buf - zs.avail_out;
    if (n && std::fwrite(buf, 1, n, f.get()) != n) {
      inflateEnd(&zs);
      return fail(TipoError::Interno, "No se pudo preparar la restauración: " + texto_error_so(errno));
    }
  } while (rc != Z_STREAM_END);
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) return fail(TipoError::Invalido, "El respaldo comprimido está incompleto o dañado");
  if (std::fflush(f.get()) != 0) return fail(TipoError::Interno, "No se pudo preparar la restauración: " + texto_error_so(errno));
  return {};
}

// ---------------------------------------------------------------- encryption

uint32_t iteraciones_kdf() { return g_iteraciones.load(); }
void fijar_iteraciones_kdf(uint32_t n) { g_iteraciones = n ? n : kIteracionesKdf; }

bool es_cifrado(std::string_view d) { return d.size() >= kCabecera + kNonce + kTag && d.starts_with(kMagiaCifrado); }
bool es_gzip(std::string_view d) { return d.size() >= 18 && static_cast<unsigned char>(d[0]) == 0x1F && static_cast<unsigned char>(d[1]) == 0x8B; }

namespace {

bool derivar_clave(std::string_view codigo, const unsigned char* sal, uint32_t iteraciones, unsigned char clave[32]) {
  return PKCS5_PBKDF2_HMAC(codigo.data(), static_cast<int>(codigo.size()), sal, kSal, static_cast<int>(iteraciones),
                           EVP_sha256(), 32, clave) == 1;
}

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)>;

}  // namespace

Result<std::string> cifrar(std::string_view claro, std::string_view codigo) {
  const uint32_t it = iteraciones_kdf();
  std::string out(kCabecera + kNonce, '\0');
  std::memcpy(out.data(), kMagiaCifrado.data(), 4);
  out[4] = static_cast<char>(it >> 24);
  out[5] = static_cast<char>(it >> 16);
  out[6] = static_cast<char>(it >> 8);
  out[7] = static_cast<char>(it);
  auto* sal = reinterpret_cast<unsigned char*>(out.data() + 8);
  auto* nonce = reinterpret_cast<unsigned char*>(out.data() + kCabecera);
  if (RAND_bytes(sal, kSal) != 1 || RAND_bytes(nonce, kNonce) != 1) return fail(TipoError::Interno, "Error encriptando: sin fuente aleatoria");
  unsigned char clave[32];
  if (!derivar_clave(codigo, sal, it, clave)) return fail(TipoError::Interno, "Error encriptando: no se pudo derivar la clave");
  Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int n = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, clave, nonce) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(out.data()), kCabecera) == 1;
  OPENSSL_cleanse(clave, sizeof clave);
  if (!ok) return fail(TipoError::Interno, "Error encriptando: el cifrador no está disponible");
  size_t base = out.size();
  out.resize(base + claro.size() + kTag);
  size_t hecho = 0;
  constexpr size_t kPieza = 1u << 30;
  while (hecho < claro.size()) {
    int pieza = static_cast<int>(std::min(kPieza, claro.size() - hecho));
    if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data() + base + hecho), &n,
                          reinterpret_cast<const unsigned char*>(claro.data() + hecho), pieza) != 1)
      return fail(TipoError::Interno, "Error encriptando: el cifrador falló");
    hecho += static_cast<size_t>(n);
  }
  if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data() + base + hecho), &n) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, out.data() + base + claro.size()) != 1)
    return fail(TipoError::Interno, "Error encriptando: el cifrador falló");
  return out;
}

Result<std::string> descifrar(std::string_view datos, std::string_view codigo) {
  if (!es_cifrado(datos)) return fail(TipoError::Invalido, kCodigoIncorrecto);
  auto* u = reinterpret_cast<const unsigned char*>(datos.data());
  uint32_t it = (uint32_t(u[4]) << 24) | (uint32_t(u[5]) << 16) | (uint32_t(u[6]) << 8) | uint32_t(u[7]);
  // A count no copy of ours carries would only make the person wait.
  if (it == 0 || it > 10'000'000) return fail(TipoError::Invalido, kCodigoIncorrecto);
  unsigned char clave[32];
  if (!derivar_clave(codigo, u + 8, it, clave)) return fail(TipoError::Invalido, kCodigoIncorrecto);
  const unsigned char* nonce = u + kCabecera;
  const size_t largo = datos.size() - kCabecera - kNonce - kTag;
  const unsigned char* cifra = u + kCabecera + kNonce;
  Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int n = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, clave, nonce) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &n, u, kCabecera) == 1;
  OPENSSL_cleanse(clave, sizeof clave);
  if (!ok) return fail(TipoError::Invalido, kCodigoIncorrecto);
  std::string out(largo, '\0');
  size_t hecho = 0;
  constexpr size_t kPieza = 1u << 30;
  while (hecho < largo) {
    int pieza = static_cast<int>(std::min(kPieza, largo - hecho));
    if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data() + hecho), &n, cifra + hecho, pieza) != 1)
      return fail(TipoError::Invalido, kCodigoIncorrecto);
    hecho += static_cast<size_t>(n);
  }
  std::string tag(datos.substr(datos.size() - kTag));
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data() + hecho), &n) != 1) {
    OPENSSL_cleanse(out.data(), out.size());
    return fail(TipoError::Invalido, kCodigoIncorrecto);
  }
  return out;
}

// ---------------------------------------------------------------- payload

Result<std::string> leer_codigo_respaldo(Conn& c, const std::filesystem::path& data_dir) {
  return leer_config_secreta(c, SecretProtector(data_dir), ajustes::respaldo_codigo);
}

Result<RespaldoCifrado> generar_respaldo_cifrado(const Context& ctx, bool exigir_cifrado) {
  std::string codigo;
  {
    auto c = ctx.db->lock();
    auto leido = leer_codigo_respaldo(*c, ctx.data_dir);
    if (!leido) return fail(leido.error());
    codigo = std::move(*leido);
  }
  if (codigo.empty() && exigir_cifrado) return fail(TipoError::Invalido, kSinCodigo);
  // A private temporary copy, gone whatever happens.
  auto tmp = archivo_temporal(*ctx.db, "copia");
  if (!tmp) return fail(tmp.error());
  struct Borrar {
    std::filesystem::path p;
    ~Borrar() { borrar_con_diarios(p); }
  } borrar{*tmp};
  auto copia = copiar_base(*ctx.db, *tmp);
  if (!copia) return fail(copia.error());
  auto gz = comprimir_gzip_archivo(*tmp);
  if (!gz) return fail(gz.error());
  RespaldoCifrado r;
  if (codigo.empty()) {
    r.datos = std::move(*gz);
    return r;
  }
  auto cif = cifrar(*gz, codigo);
  if (!cif) return fail(cif.error());
  r.datos = std::move(*cif);
  r.cifrado = true;
  return r;
}

std::string nombre_copia(bool cifrado) {
  std::time_t t = reloj::ahora();
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return std::string("zarquentovila-backup-") + buf + (cifrado ? ".enc.gz" : ".gz");
}

}  // namespace pos::respaldo
