#include "respaldo/respaldo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include "platform/actualizador.hpp"
#include "app/ajustes.hpp"
#include "platform/archivo_exportado.hpp"
#include "platform/archivo_subido.hpp"
#include "platform/data_dir.hpp"
#include "respaldo/copia.hpp"
#include "util/archivo_de_usuario.hpp"
#include "util/registro.hpp"

namespace pos {

namespace {

constexpr const char* kSinPermisoRespaldo = "Solo el administrador puede crear o restaurar respaldos";
constexpr std::string_view kCarpetaEnDatos =
    "La carpeta de respaldos configurada está dentro de la carpeta de datos del programa. Elija otra carpeta en "
    "Configuración → Respaldo de Datos.";

// Where local copies are written and listed: the folder an administrator
// set, or the folder of generated files (kept there as crear_respaldo's).
struct CarpetaRespaldos {
  std::filesystem::path ruta;
  bool elegida = false;
};

CarpetaRespaldos carpeta_respaldos(const Context& ctx) {
  std::string elegida;
  {
    auto c = ctx.db->lock();
    elegida = ajustes::respaldo_carpeta(*c);
  }
  if (!elegida.empty()) return {elegida, true};
  return {carpeta_generados(ctx.data_dir), false};
}

// The database as it was just before the last restore.
std::filesystem::path ruta_copia_previa(const std::filesystem::path& db) {
  return db.parent_path() / (db.filename().string() + ".pre-restore");
}

Result<std::string> leer_todo(int fd) {
  std::string datos;
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(TipoError::Invalido, "Error al leer archivo: " + texto_error_so(errno));
    if (n == 0) break;
    datos.append(buf, static_cast<size_t>(n));
  }
  return datos;
}

// ---------------------------------------------------------------- crear_respaldo

struct CrearRespaldoArgs {
  std::string nombre{};
  POS_RECORD(CrearRespaldoArgs, POS_ALL, POS_REQ(nombre))
};

// A copy is never downloaded by the window, wherever it lies: it holds every
// user's PIN. It is taken away from the folder an administrator chose.
struct RespaldoCreado {
  std::string nombre;
  POS_RECORD(RespaldoCreado, POS_ALL, POS_REQ(nombre))
};

// A plain SQLite file, copied with the online backup while the shop keeps
// selling, under a plain file name in the folder of copies; written beside
// its final name, synced and put in place only when complete, replacing
// nothing but an earlier copy made by this program.
Result<RespaldoCreado> crear_respaldo(Context& ctx, CrearRespaldoArgs a) {
  const auto carpeta = carpeta_respaldos(ctx);
  if (carpeta.elegida && !carpeta.ruta.is_absolute())
    return fail(TipoError::Invalido, "La carpeta de respaldos configurada debe ser una ruta completa (por ejemplo /media/usb/respaldos). "
                "Corríjala en Configuración → Respaldo de Datos.");
  // A folder on a drive that was unplugged is the usual case: said as such,
  // never as the system's own "No such file or directory".
  if (carpeta.elegida) {
    std::error_code ec;
    const auto tipo = std::filesystem::status(carpeta.ruta, ec).type();
    if (tipo == std::filesystem::file_type::not_found)
      return fail(TipoError::NoEncontrado, "La carpeta de respaldos no existe: " + carpeta.ruta.string() +
                  ". Conecte la unidad donde está o elija otra carpeta en Configuración → Respaldo de Datos.");
    if (!ec && tipo != std::filesystem::file_type::directory)
      return fail(TipoError::Invalido, "La ruta de respaldos no es una carpeta: " + carpeta.ruta.string() +
                  ". Elija una carpeta en Configuración → Respaldo de Datos.");
  }
  auto archivo = carpeta.elegida
                     ? ArchivoExportado::preparar_en(ctx.data_dir, ctx.db->path(), carpeta.ruta, a.nombre)
                     : ArchivoExportado::preparar(ctx.data_dir, ctx.db->path(), a.nombre);
  if (!archivo) {
    if (carpeta.elegida && archivo.error() == kNoSobreArchivosPropios)
      return fail(TipoError::Invalido, std::string(kCarpetaEnDatos));
    return fail(archivo.error().con_prefijo("Error al copiar la base de datos: "));
  }
  // A copy makes a new file or takes the place of an earlier copy, never of
  // any other file that happens to bear the chosen name.
  if (auto r = archivo->exigir_reemplazable(respaldo::es_respaldo_propio, kNoReemplazaNoRespaldo); !r)
    return fail(r.error().con_prefijo("Error al copiar la base de datos: "));
  // Copies that an interrupted run left behind go before this one is made.
  respaldo::borrar_temporales_huerfanos(ctx.db->path(), false);
  // The copy is written once, paced, into the file that then takes the final
  // name: a second copy of a large database, unpaced, with one sync of the
  // whole at its end, held the tills' own syncs back.
  auto copia = respaldo::copiar_base(*ctx.db, archivo->temporal());
  if (!copia) return fail(copia.error().con_prefijo("Error al copiar la base de datos: "));
  if (auto r = archivo->completar(); !r) return fail(r.error().con_prefijo("Error al copiar la base de datos: "));
  return RespaldoCreado{a.nombre};
}

// ---------------------------------------------------------------- listar_respaldos

struct RespaldoLocal {
  std::string nombre;
  int64_t tamano = 0;
  std::string fecha;  // local "%Y-%m-%d %H:%M:%S" of the last change
  POS_RECORD(RespaldoLocal, POS_ALL, POS_REQ(nombre), POS_REQ(tamano), POS_REQ(fecha))
};

// The copies this program made that stand in the folder of copies, newest first.
Result<std::vector<RespaldoLocal>> listar_respaldos(Context& ctx, SinArgs) {
  std::vector<RespaldoLocal> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(carpeta_respaldos(ctx).ruta, ec)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    auto nombre = e.path().filename().string();
    if (nombre.starts_with(".") || !respaldo::es_respaldo_propio(e.path())) continue;
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    char f[32];
    std::strftime(f, sizeof f, "%Y-%m-%d %H:%M:%S", &tm);
    out.push_back({nombre, static_cast<int64_t>(st.st_size), f});
  }
  std::sort(out.begin(), out.end(), [](const RespaldoLocal& a, const RespaldoLocal& b) {
    return a.fecha != b.fecha ? a.fecha > b.fecha : a.nombre > b.nombre;
  });
  return out;
}

// ---------------------------------------------------------------- restaurar_respaldo

struct RestaurarRespaldoArgs {
  std::optional<std::string> respaldo{};  // a copy of the list (listar_respaldos), by name
  std::optional<std::string> archivo{};   // or a file the page uploaded, by the name the upload gave
  std::optional<std::string> codigo{};    // the backup code of an encrypted copy; the stored one when absent
  POS_RECORD(RestaurarRespaldoArgs, POS_ALL, POS_OPT(respaldo), POS_OPT(archivo), POS_OPT(codigo))
};

constexpr const char* kNoEsSqlite = "El archivo seleccionado no es una base de datos SQLite válida";

// Brings back a copy: a plain database file, or a compressed one (.gz), or an
// encrypted one (.enc.gz) with its backup code. The copy is unpacked into a
// file beside the database and checked (integrity, this application's
// tables); a safety copy of the current database is made and checked; then,
// with the database closed to every writer, the restored file takes its place
// by rename and the application starts again on it. Any failure before the
// rename changes nothing.
Result<std::string> restaurar_respaldo(Context& ctx, RestaurarRespaldoArgs a) {
  const auto db_path = ctx.db->path();
  if (a.respaldo.has_value() == a.archivo.has_value())
    return fail(TipoError::Invalido, "Indique una copia de la lista o un archivo enviado, uno solo");
  const std::string origen = a.respaldo ? *a.respaldo : *a.archivo;
  int fd = a.respaldo ? abrir_archivo_en(carpeta_respaldos(ctx).ruta, *a.respaldo, archivos_de_base(db_path))
                      : abrir_archivo_subido(ctx.data_dir, *a.archivo, archivos_de_base(db_path));
  if (fd < 0) {
    if (errno == EACCES)
      return fail(TipoError::Invalido, "Error al restaurar: ese archivo es la base de datos en uso; elija una copia de respaldo");
    if (errno == ENOENT || errno == EINVAL || errno == ELOOP) return fail(TipoError::NoEncontrado, "El archivo de respaldo no existe");
    return fail(TipoError::Invalido, "Error al leer archivo: " + texto_error_so(errno));
  }
  auto datos = leer_todo(fd);
  ::close(fd);
  if (!datos) return fail(datos.error());

  // Unpacked beside the database, so that the final rename is atomic.
  auto tmp = respaldo::archivo_temporal(*ctx.db, "restaurando");
  if (!tmp) return fail(tmp.error());
  struct Borrar {
    std::filesystem::path p;
    bool activo = true;
    ~Borrar() {
      if (activo) respaldo::borrar_archivo_y_diarios(p);
    }
  } borrar{*tmp};

  std::string_view contenido = *datos;
  std::string descifrado;
  if (respaldo::es_cifrado(contenido)) {
    std::string codigo;
    if (a.codigo && !a.codigo->empty()) {
      codigo = *a.codigo;
    } else {
      auto c = ctx.db->lock();
      auto leido = respaldo::leer_codigo_respaldo(*c, ctx.data_dir);
      if (!leido) return fail(leido.error());
      codigo = std::move(*leido);
    }
    if (codigo.empty()) return fail(TipoError::Invalido, "Este respaldo está cifrado: escriba su código de respaldo para restaurarlo");
    auto d = respaldo::descifrar(contenido, codigo);
    if (!d) return fail(d.error());
    descifrado = std::move(*d);
    contenido = descifrado;
    if (!respaldo::es_gzip(contenido)) return fail(TipoError::Invalido, kNoEsSqlite);
  }
  if (respaldo::es_gzip(contenido)) {
    if (auto r = respaldo::descomprimir_gzip_a_archivo(contenido, *tmp); !r) return fail(r.error());
  } else if (es_sqlite(contenido)) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(tmp->c_str(), "wb"), &std::fclose);
    if (!f || std::fwrite(contenido.data(), 1, contenido.size(), f.get()) != contenido.size() ||
        std::fflush(f.get()) != 0)
      return fail(TipoError::Interno, "No se pudo preparar la restauración: " + texto_error_so(errno));
  } else {
    return fail(TipoError::Invalido, kNoEsSqlite);
  }
  descifrado.clear();
  datos->clear();
  if (auto r = respaldo::verificar_base(*tmp); !r) return fail(r.error().con_sufijo(". No se cambió nada."));
  auto por_cargar = respaldo::olvidar_secretos_ajenos(*tmp, ctx.data_dir);
  if (!por_cargar) return fail(por_cargar.error().con_sufijo(". No se cambió nada."));

  // The safety copy: every sale made until the swap is in it, because its
  // last step keeps the lock to the end.
  auto previa_tmp = respaldo::archivo_temporal(*ctx.db, "previa");
  if (!previa_tmp) return fail(previa_tmp.error());
  struct BorrarPrevia {
    std::filesystem::path p;
    ~BorrarPrevia() { respaldo::borrar_archivo_y_diarios(p); }
  } borrar_previa{*previa_tmp};
  const auto previa = ruta_copia_previa(db_path);
  respaldo::OpcionesCopia op;
  op.retener_lock = true;
  auto copia = respaldo::copiar_base(*ctx.db, *previa_tmp, op);
  if (!copia)
    return fail(copia.error().con_texto("No se pudo hacer la copia de seguridad de los datos actuales (" + copia.error().texto() +
                "). No se cambió nada."));
  auto& lock = *copia->lock;
  if (auto r = respaldo::verificar_base(*previa_tmp); !r)
    return fail(r.error().con_texto("La copia de seguridad de los datos actuales no pasó la verificación (" + r.error().texto() +
                "). No se cambió nada."));
  if (auto r = poner_en_lugar(*previa_tmp, previa); !r)
    return fail(r.error().con_texto("No se pudo guardar la copia de seguridad de los datos actuales en " + previa.string() + " (" +
                r.error().texto() + "). No se cambió nada."));

  // From here on nobody writes: the connections close (the log is folded in
  // and removed), the companions left are removed, and the new file takes
  // the database's name.
  ctx.db->cerrar(lock);
  std::error_code ec;
  std::filesystem::remove(db_path.string() + "-wal", ec);
  std::filesystem::remove(db_path.string() + "-shm", ec);
  if (auto r = poner_en_lugar(*tmp, db_path); !r) {
    log_error("[Respaldo] No se pudo poner el respaldo en lugar de la base de datos: {}", r.error());
    return fail(r.error().con_texto("Error al restaurar: " + r.error().texto() + ". Los datos actuales siguen intactos; reinicie la aplicación."));
  }
  borrar.activo = false;
  log_info("[Respaldo] Respaldo restaurado desde {}; copia previa en {}", origen, previa.string());
  std::string texto = pedir_reinicio(ctx) ? "Respaldo restaurado. La aplicación se reinicia con los datos restaurados."
                                          : "Respaldo restaurado. Reinicie la aplicación para aplicar los cambios.";
  // Said at once: what the copy held under another installation's key is
  // gone, and the person knows what to load again before the first invoice.
  if (!por_cargar->empty()) {
    texto += " Este respaldo se hizo en otra instalación y sus datos protegidos no se pueden abrir aquí; vuelva a "
             "cargar ";
    for (size_t i = 0; i < por_cargar->size(); ++i)
      texto += (i == 0 ? "" : i + 1 == por_cargar->size() ? " y " : ", ") + (*por_cargar)[i];
    texto += ".";
  }
  return texto;
}

// The database file's path; takes no lock, so it answers while a long task holds it.
Result<std::string> obtener_ruta_db(Context& ctx, SinArgs) { return ctx.db->path().string(); }

}  // namespace

void register_respaldo(CommandRegistry& reg) {
  reg.add(Declaracion{"obtener_ruta_db", Modo::Sync, Area::Respaldo}.solo_admin(), obtener_ruta_db);
  reg.add(Declaracion{"crear_respaldo", Modo::Sync, Area::Respaldo}.responde_resultado("the name of the backup file written").con_sesion().solo_admin(kSinPermisoRespaldo).genera_archivo(), crear_respaldo);
  reg.add(Declaracion{"listar_respaldos", Modo::Sync, Area::Respaldo}.con_sesion().solo_admin(kSinPermisoRespaldo), listar_respaldos);
  reg.add(Declaracion{"restaurar_respaldo", Modo::Sync, Area::Respaldo}.con_sesion().solo_admin(kSinPermisoRespaldo), restaurar_respaldo);
  register_respaldo_nube(reg);
  register_cuentas_correo(reg);
}

}  // namespace pos
