#include "red/exportacion_en_servidor.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/archivo_exportado.hpp"
#include "platform/csv_exportado.hpp"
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

// How often a till asks its server how far its export has gone.
constexpr auto kCadaAvance = std::chrono::milliseconds(300);

struct ObtenerExportacionArgs {
  std::string comando;
  json args;
  // The till's name for this export, by which it follows and stops it.
  std::optional<std::string> id;
  POS_RECORD(ObtenerExportacionArgs, POS_ALL, POS_REQ(comando), POS_REQ(args), POS_OPT(id))
};

// A till's name for its export: 32 lowercase hexadecimal digits, so the
// file name it gives on the server is a plain one of its own.
bool id_de_exportacion_valido(const std::string& id) {
  if (id.size() != 32) return false;
  for (char ch : id)
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
  return true;
}

std::string generado_de_terminal(const std::string& id) { return "exportacion-terminal-" + id + ".tmp"; }

struct ExportacionHecha {
  std::string archivo;  // base64 of the file's bytes
  json respuesta;       // the export's own reply
  // The export's last progress notice: the till's page is told it at the end.
  int64_t escritas = 0;
  int64_t total = 0;
  POS_RECORD(ExportacionHecha, POS_ALL, POS_REQ(archivo), POS_REQ(respuesta), POS_OPT(escritas), POS_OPT(total))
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
  if (a.id && !id_de_exportacion_valido(*a.id)) return fail(TipoError::Invalido, "Exportación no válida");
  const std::string nombre = generado_de_terminal(a.id.value_or(generar_salt() + generar_salt()));
  json args = a.args;
  args["ruta"] = nombre;
  // The last notice of this export is kept for the reply, and passed on.
  int64_t escritas = 0, total = 0;
  auto emit = ctx.emit;
  struct Restaurar {
    Context& c;
    std::function<void(const std::string&, const json&)> e;
    ~Restaurar() { c.emit = std::move(e); }
  } restaurar{ctx, emit};
  ctx.emit = [&](const std::string& ev, const json& p) {
    if (ev == kEventoProgresoExportacion && p.value("ruta", "") == nombre) {
      escritas = p.value("escritas", int64_t{0});
      total = p.value("total", int64_t{0});
    }
    if (emit) emit(ev, p);
  };
  auto respuesta = hacer(ctx, args);
  if (!respuesta) {
    borrar_generado(ctx.data_dir, nombre);
    return fail(respuesta.error());
  }
  auto bytes = tomar_generado(ctx, nombre);
  if (!bytes) return fail(bytes.error());
  return ExportacionHecha{codificar_base64(*bytes), std::move(*respuesta), escritas, total};
}

struct SeguirExportacionArgs {
  std::string id;
  std::optional<bool> cancelar;
  POS_RECORD(SeguirExportacionArgs, POS_ALL, POS_REQ(id), POS_OPT(cancelar))
};

struct AvanceDeTerminal {
  bool en_curso = false;
  int64_t escritas = 0;
  int64_t total = 0;
  POS_RECORD(AvanceDeTerminal, POS_ALL, POS_REQ(en_curso), POS_REQ(escritas), POS_REQ(total))
};

// How far the export a till asked for under `id` has gone, and, when the
// person at the till stopped it, the stop: it then ends without a file.
Result<AvanceDeTerminal> seguir_exportacion_terminal(Context& ctx, SeguirExportacionArgs a) {
  if (!id_de_exportacion_valido(a.id)) return fail(TipoError::Invalido, "Exportación no válida");
  const std::string nombre = generado_de_terminal(a.id);
  if (a.cancelar.value_or(false)) ctx.servicio<ExportacionesCanceladas>().cancelar(nombre);
  const auto avance = ctx.servicio<ExportacionesEnCurso>().ver(nombre);
  if (!avance) return AvanceDeTerminal{};
  return AvanceDeTerminal{true, avance->escritas, avance->total};
}

// While the server makes a till's export, the till's page is told how far it
// has gone, as the server's own window would be, and a stop the person asks
// at the till is passed on to the server.
class SeguimientoEnElServidor {
 public:
  SeguimientoEnElServidor(Context& ctx, std::string id, std::string ruta)
      : ctx_(ctx), id_(std::move(id)), ruta_(std::move(ruta)), hilo_([this] { seguir(); }) {}
  ~SeguimientoEnElServidor() {
    {
      std::lock_guard l(mu_);
      fin_ = true;
    }
    cv_.notify_all();
    hilo_.join();
  }
  bool cancelada() const { return cancelada_; }
  // The last rows written of the rows to write the server told of.
  std::pair<int64_t, int64_t> ultimo_avance() {
    std::lock_guard l(avance_mu_);
    return {escritas_, total_};
  }

 private:
  void seguir() {
    std::unique_lock l(mu_);
    while (!cv_.wait_for(l, kCadaAvance, [this] { return fin_; })) {
      l.unlock();
      json pedido{{"id", id_}};
      // A stop is sent again at every look until the export ends: one sent
      // before the server began this export would be taken there for an
      // earlier one's. The till's own request stays for its final check.
      if (cancelada_ || ctx_.servicio<ExportacionesCanceladas>().pedida(ruta_)) {
        cancelada_ = true;
        pedido["cancelar"] = true;
      }
      auto r = invocar_en_el_servidor(ctx_, "seguir_exportacion_terminal", pedido, kSinExportacionDelServidor);
      if (r && r->is_object() && r->value("en_curso", false)) {
        const int64_t escritas = r->value("escritas", int64_t{0}), total = r->value("total", int64_t{0});
        {
          std::lock_guard g(avance_mu_);
          escritas_ = escritas;
          total_ = total;
        }
        ctx_.emit_event(kEventoProgresoExportacion, json{{"ruta", ruta_}, {"escritas", escritas}, {"total", total}});
      }
      l.lock();
    }
  }

  Context& ctx_;
  const std::string id_, ruta_;
  std::atomic<bool> cancelada_ = false;
  std::mutex mu_;
  std::condition_variable cv_;
  bool fin_ = false;
  std::mutex avance_mu_;
  int64_t escritas_ = 0, total_ = 0;
  std::thread hilo_;
};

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
  ctx.emit_event(kEventoProgresoExportacion, json{{"ruta", ruta}, {"escritas", 0}, {"total", 0}});
  const std::string id = generar_salt() + generar_salt();
  Result<json> r = json();
  bool cancelada = false;
  std::pair<int64_t, int64_t> avance;
  {
    SeguimientoEnElServidor seguimiento(ctx, id, ruta);
    r = invocar_en_el_servidor(ctx, "obtener_exportacion", json{{"comando", nombre}, {"args", args}, {"id", id}},
                               kSinExportacionDelServidor, kEsperaExportacionMs);
    cancelada = seguimiento.cancelada();
    avance = seguimiento.ultimo_avance();
  }
  // Stopped after the server finished: the file it made is not kept either.
  if (cancelada || ctx.servicio<ExportacionesCanceladas>().tomar(ruta))
    return fail(exportacion_cancelada());
  if (!r) return fail(r.error());
  if (!r->is_object() || !r->contains("archivo") || !(*r)["archivo"].is_string())
    return fail(TipoError::Invalido, kSinExportacionDelServidor);
  auto bytes = decodificar_base64((*r)["archivo"].get<std::string>());
  if (!bytes) return fail(TipoError::Invalido, kSinExportacionDelServidor);
  std::FILE* out = archivo->flujo();
  if (!out || std::fwrite(bytes->data(), 1, bytes->size(), out) != bytes->size()) return fail(TipoError::Invalido, texto_error_so(errno));
  if (auto c = archivo->completar(); !c) return fail(c.error());
  // The page is told the export is whole, as the server's own window is,
  // however far the last look had seen it.
  const int64_t total = r->value("total", avance.second), escritas = r->value("escritas", avance.first);
  ctx.emit_event(kEventoProgresoExportacion, json{{"ruta", ruta}, {"escritas", escritas}, {"total", total}});
  return r->contains("respuesta") ? (*r)["respuesta"] : json();
}

}  // namespace detalle

std::vector<std::string> exportaciones_registradas() {
  auto& e = exportaciones();
  std::lock_guard l(e.mu);
  std::vector<std::string> v;
  for (const auto& [nombre, hacer] : e.por_nombre) v.push_back(nombre);
  return v;
}

void register_exportacion_en_servidor(CommandRegistry& reg) {
  // Any signed-in till may ask; the export asked for declares the need.
  reg.add<ObtenerExportacionArgs, ExportacionHecha>(
      Declaracion{"obtener_exportacion", Modo::Sync, Area::Reportes}.con_sesion().desde_red().genera_archivo(),
      [&reg](Context& ctx, ObtenerExportacionArgs a) { return obtener_exportacion(reg, ctx, std::move(a)); });
  reg.add(Declaracion{"seguir_exportacion_terminal", Modo::Sync, Area::Reportes}.con_sesion().desde_red(),
          seguir_exportacion_terminal);
}

}  // namespace pos
