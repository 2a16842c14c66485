#include "red/exportacion_en_servidor.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

#include "platform/archivo_exportado.hpp"
#include "platform/data_dir.hpp"
#include "red/offline_db.hpp"
#include "util/credencial.hpp"
#include "util/imagen.hpp"

namespace pos {

namespace {

// Every registry registers the same handlers under the same names, so one
// list serves them all; a registry answers only the names it registered.
struct Exportaciones {
  std::mutex mu;
  std::map<std::string, detalle::HacerExportacion> por_nombre;
};

Exportaciones& exportaciones() {
  static Exportaciones e;
  return e;
}

detalle::HacerExportacion exportacion(const std::string& nombre) {
  auto& e = exportaciones();
  std::lock_guard l(e.mu);
  auto it = e.por_nombre.find(nombre);
  return it == e.por_nombre.end() ? detalle::HacerExportacion() : it->second;
}

constexpr const char* kSinExportacionDelServidor =
    "No se pudo obtener la exportación del equipo servidor. Revise la conexión con el servidor e intente de nuevo.";

// An export of a year of a busy shop takes a while to make.
constexpr long kEsperaExportacionMs = 300000;

struct ObtenerExportacionArgs {
  std::string comando;
  json args;
  POS_RECORD(ObtenerExportacionArgs, POS_ALL, POS_REQ(comando), POS_REQ(args))
};

struct ExportacionHecha {
  std::string archivo;  // base64 of the file's bytes
  json respuesta;       // the export's own reply
  POS_RECORD(ExportacionHecha, POS_ALL, POS_REQ(archivo), POS_REQ(respuesta))
};

// The bytes of the generated file `nombre`, which is then removed.
Result<std::string> tomar_generado(const Context& ctx, const std::string& nombre) {
  const auto ruta = carpeta_generados(ctx.data_dir) / nombre;
  std::string bytes;
  {
    std::ifstream in(ruta, std::ios::binary);
    if (!in) return fail(TipoError::Invalido, texto_error_so(errno));
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return fail(TipoError::Invalido, texto_error_so(errno));
  }
  borrar_generado(ctx.data_dir, nombre);
  return bytes;
}

// The export `comando` made here for the till that calls, by the export's
// own handler under the export's own declared need, into a generated file
// of a name of its own that only this call knows; the till gets the bytes.
Result<ExportacionHecha> obtener_exportacion(const CommandRegistry& reg, Context& ctx, ObtenerExportacionArgs a) {
  const Necesidades* nec = reg.necesidades(a.comando);
  auto hacer = exportacion(a.comando);
  if (!nec || !hacer || !a.args.is_object())
    return fail(TipoError::NoEncontrado, "Exportación no disponible: " + a.comando);
  if (auto admitido = admitir_necesidades(*nec, ctx); !admitido) return fail(admitido.error());
  const std::string nombre = "exportacion-terminal-" + generar_salt() + generar_salt() + ".tmp";
  json args = a.args;
  args["ruta"] = nombre;
  auto respuesta = hacer(ctx, args);
  if (!respuesta) {
    borrar_generado(ctx.data_dir, nombre);
    return fail(respuesta.error());
  }
  auto bytes = tomar_generado(ctx, nombre);
  if (!bytes) return fail(bytes.error());
  return ExportacionHecha{codificar_base64(*bytes), std::move(*respuesta)};
}

}  // namespace

namespace detalle {

void anotar_exportacion(const std::string& nombre, HacerExportacion hacer) {
  auto& e = exportaciones();
  std::lock_guard l(e.mu);
  e.por_nombre.insert_or_assign(nombre, std::move(hacer));
}

Result<json> exportar_en_el_servidor(Context& ctx, const std::string& nombre, const json& args,
                                     const std::string& ruta) {
  // A name this till would refuse is refused before the server works.
  auto archivo = ArchivoExportado::preparar(ctx.data_dir, ctx.db->path(), ruta);
  if (!archivo) return fail(archivo.error());
  auto r = invocar_en_el_servidor(ctx, "obtener_exportacion", json{{"comando", nombre}, {"args", args}},
                                  kSinExportacionDelServidor, kEsperaExportacionMs);
  if (!r) return fail(r.error());
  if (!r->is_object() || !r->contains("archivo") || !(*r)["archivo"].is_string())
    return fail(TipoError::Invalido, kSinExportacionDelServidor);
  auto bytes = decodificar_base64((*r)["archivo"].get<std::string>());
  if (!bytes) return fail(TipoError::Invalido, kSinExportacionDelServidor);
  std::FILE* out = archivo->flujo();
  if (!out || std::fwrite(bytes->data(), 1, bytes->size(), out) != bytes->size()) return fail(TipoError::Invalido, texto_error_so(errno));
  if (auto c = archivo->completar(); !c) return fail(c.error());
  return r->contains("respuesta") ? (*r)["respuesta"] : json();
}

}  // namespace detalle

void register_exportacion_en_servidor(CommandRegistry& reg) {
  // Any signed-in till may ask; the export asked for declares the need.
  reg.add<ObtenerExportacionArgs, ExportacionHecha>(
      Declaracion{"obtener_exportacion", Modo::Sync, Area::Reportes}.con_sesion().desde_red().genera_archivo(),
      [&reg](Context& ctx, ObtenerExportacionArgs a) { return obtener_exportacion(reg, ctx, std::move(a)); });
}

}  // namespace pos
