// Product pictures: read from a file, stored from a file or from base64 text,
// removed. Decoding and re-encoding run before the database is locked.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "catalogo/productos.hpp"
#include "platform/archivo_subido.hpp"
#include "util/archivo_de_usuario.hpp"
#include "util/imagen.hpp"

#include "util/texto.hpp"

namespace pos {

namespace {

// The operating system's description of the last error, as the user sees it.
std::string error_so(int err) { return texto_error_so(err); }

// Steps shared by the file commands: read the file the page uploaded (by its
// name; nothing else can be named), size limit, size rule, base64.
Result<std::string> imagen_de_archivo(const Context& ctx, const std::string& nombre) {
  int fd = abrir_archivo_subido(ctx.data_dir, nombre, archivos_de_base(ctx.db->path()));
  if (fd < 0) return fail(TipoError::Invalido, "Error leyendo imagen: " + error_so(errno));
  struct Cerrar {
    int fd;
    ~Cerrar() { ::close(fd); }
  } cerrar{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(TipoError::Invalido, "Error leyendo imagen: " + error_so(errno));
  if (S_ISDIR(info.st_mode)) return fail(TipoError::Invalido, "Error leyendo imagen: " + error_so(EISDIR));
  // Refused before reading: a huge file is never loaded.
  if (auto e = error_tamano_imagen(static_cast<size_t>(info.st_size))) return fail(TipoError::Invalido, *e);
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(TipoError::Invalido, "Error leyendo imagen: " + error_so(errno));
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    // The file may have grown since it was measured.
    if (auto e = error_tamano_imagen(bytes.size())) return fail(TipoError::Invalido, *e);
  }
  auto opt = optimizar_imagen(bytes);
  if (!opt) return fail(opt.error());
  return codificar_base64(*opt);
}

Result<std::string> guardar_en_producto(Context& ctx, int64_t id, const std::string& b64) {
  auto db = ctx.db->lock();
  db->run("UPDATE productos SET imagen = ?1, updated_at = datetime('now','localtime') WHERE id = ?2", b64, id);
  return b64;
}

struct LeerImagenArchivoArgs {
  std::string archivo{};  // the name an upload returned
  POS_RECORD(LeerImagenArchivoArgs, POS_ALL, POS_REQ(archivo))
};

Result<std::string> leer_imagen_archivo(Context& ctx, LeerImagenArchivoArgs args) {
  auto b64 = imagen_de_archivo(ctx, args.archivo);
  if (!b64) return fail(b64.error());
  return *b64;
}

struct CargarImagenProductoArgs {
  int64_t id{};
  std::string archivo{};  // the name an upload returned
  POS_RECORD(CargarImagenProductoArgs, POS_ALL, POS_REQ(id), POS_REQ(archivo))
};

Result<std::string> cargar_imagen_producto(Context& ctx, CargarImagenProductoArgs args) {
  auto& id = args.id;
  auto b64 = imagen_de_archivo(ctx, args.archivo);
  if (!b64) return fail(b64.error());
  return guardar_en_producto(ctx, id, *b64);
}

struct EliminarImagenProductoArgs {
  int64_t id{};
  POS_RECORD(EliminarImagenProductoArgs, POS_ALL, POS_REQ(id))
};

Result<std::nullptr_t> eliminar_imagen_producto(Context& ctx, EliminarImagenProductoArgs args) {
  auto& id = args.id;
  auto db = ctx.db->lock();
  db->run("UPDATE productos SET imagen = NULL, updated_at = datetime('now','localtime') WHERE id = ?1", id);
  return nullptr;
}

struct GuardarImagenProductoB64Args {
  int64_t id{};
  std::string base64{};
  POS_RECORD(GuardarImagenProductoB64Args, POS_ALL, POS_REQ(id), POS_REQ(base64))
};

Result<std::string> guardar_imagen_producto_b64(Context& ctx, GuardarImagenProductoB64Args args) {
  auto& id = args.id;
  auto& texto = args.base64;
  // A data URL ("data:image/png;base64,...") keeps only what follows its comma.
  std::string_view carga = texto;
  auto coma = carga.find(',');
  if (coma != std::string_view::npos && carga.substr(0, coma).find("base64") != std::string_view::npos)
    carga = carga.substr(coma + 1);
  auto bytes = decodificar_base64(carga);
  if (!bytes) return fail(bytes.error().con_prefijo("Base64 inválido: "));
  if (bytes->empty()) return fail(TipoError::Invalido, "La imagen está vacía");
  if (auto e = error_tamano_imagen(bytes->size())) return fail(TipoError::Invalido, *e);
  auto opt = optimizar_imagen(*bytes);
  if (!opt) return fail(opt.error());
  return guardar_en_producto(ctx, id, codificar_base64(*opt));
}

}  // namespace

namespace detalle {
void register_imagenes(CommandRegistry& reg) {
  reg.add(Declaracion{"leer_imagen_archivo", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), leer_imagen_archivo);
  reg.add(Declaracion{"cargar_imagen_producto", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), cargar_imagen_producto);
  reg.add(Declaracion{"eliminar_imagen_producto", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), eliminar_imagen_producto);
  reg.add(Declaracion{"guardar_imagen_producto_b64", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), guardar_imagen_producto_b64);
}
}  // namespace detalle

}  // namespace pos
