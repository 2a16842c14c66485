#include "app/endpoint.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "db/idempotencia.hpp"
#include "records/record.hpp"

namespace pos {

int estado_http(TipoError tipo) {
  switch (tipo) {
    case TipoError::Invalido: return 400;
    case TipoError::SinSesion: return 401;
    case TipoError::Prohibido: return 403;
    case TipoError::NoEncontrado: return 404;
    case TipoError::Conflicto:
    case TipoError::RequierePinSupervisor:
    case TipoError::RequierePinDescuadre:
    case TipoError::DescuadreCierre:
    case TipoError::DescuadreApertura:
    case TipoError::CodigoDuplicado:
    case TipoError::ConStock: return 409;
    case TipoError::Interno: return 500;
  }
  return 500;
}

int estado_http_movil(TipoError tipo) {
  switch (tipo) {
    case TipoError::SinSesion:
    case TipoError::Prohibido:
    case TipoError::NoEncontrado:
    case TipoError::Interno: return estado_http(tipo);
    default: return 400;
  }
}

std::string cuerpo_error(const Error& e) {
  json j{{"ok", false}, {"error", e.texto()}, {"tipo", nombre_tipo_error(e.tipo)}};
  if (!e.datos.is_null()) j["datos"] = e.datos;
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

namespace {

// A key of another operation is a request that cannot be processed as sent
// (422), not a state of the data the caller may wait out.
RespuestaHttp fallo(const Error& e, EstadosHttp estados) {
  if (estados != EstadosHttp::PorTipo) return {200, cuerpo_error(e)};
  return {idempotencia::es_clave_ajena(e) ? 422 : estado_http(e.tipo), cuerpo_error(e)};
}

// The size of each command's last reply. The next reply's text is written
// into a buffer of about that size, so a listing of tens of megabytes is not
// moved and faulted in again each time its buffer doubles.
class TamanosDeRespuesta {
 public:
  size_t previsto(const std::string& nombre) {
    std::lock_guard l(mu_);
    auto it = tamanos_.find(nombre);
    return it == tamanos_.end() ? 0 : it->second;
  }
  void anotar(const std::string& nombre, size_t tamano) {
    // Small replies grow cheaply: only what is worth a reservation is kept.
    if (tamano < kMinimo) return;
    std::lock_guard l(mu_);
    tamanos_[nombre] = tamano;
  }

 private:
  static constexpr size_t kMinimo = 256 * 1024;
  std::mutex mu_;
  std::unordered_map<std::string, size_t> tamanos_;
};

TamanosDeRespuesta& tamanos() {
  static TamanosDeRespuesta t;
  return t;
}

// The start of a successful reply, in a buffer with room for `previsto` bytes.
std::string inicio_de_respuesta(size_t previsto) {
  std::string inicio;
  inicio.reserve(std::max<size_t>(previsto + previsto / 8, 64));
  inicio.append(R"({"ok":true,"data":)");
  return inicio;
}

RespuestaHttp ejecutar(const CommandRegistry& reg, Context& ctx, const std::string& nombre, const json& args,
                       EstadosHttp estados) {
  // The reply's text is written once, straight into the body that leaves.
  auto r = reg.invoke_texto(ctx, nombre, args, inicio_de_respuesta(tamanos().previsto(nombre)));
  if (!r) return fallo(r.error(), estados);
  r->push_back('}');
  tamanos().anotar(nombre, r->size());
  return {200, std::move(*r)};
}

}  // namespace

RespuestaHttp llamar_comando(const CommandRegistry& reg, Context& ctx, const std::string& nombre,
                             std::string_view argumentos, EstadosHttp estados) {
  json args = json::object();
  if (!argumentos.empty()) {
    auto leido = rec::leer_json(argumentos);
    if (!leido) return fallo(leido.error(), estados);
    args = std::move(*leido);
  }
  return ejecutar(reg, ctx, nombre, args, estados);
}

void llamar_comando(const CommandRegistry& reg, Context& ctx, const std::string& nombre,
                    std::string_view argumentos, EstadosHttp estados, std::function<void(RespuestaHttp)> fin) {
  if (reg.modo(nombre) != Modo::Async) {
    fin(llamar_comando(reg, ctx, nombre, argumentos, estados));
    return;
  }
  json args = json::object();
  if (!argumentos.empty()) {
    auto leido = rec::leer_json(argumentos);
    if (!leido) return fin(fallo(leido.error(), estados));
    args = std::move(*leido);
  }
  reg.dispatch(ctx, nombre, args, [fin = std::move(fin), estados](Result<json> r) {
    if (!r) return fin(fallo(r.error(), estados));
    std::string texto = R"({"ok":true,"data":)";
    rec::write_text(*r, texto);
    texto.push_back('}');
    fin({200, std::move(texto)});
  });
}

RespuestaHttp llamar_invocacion(const CommandRegistry& reg, Context& ctx, std::string_view cuerpo,
                                EstadosHttp estados) {
  auto leido = rec::leer_json(cuerpo);
  if (!leido) return fallo(leido.error(), estados);
  const json& j = *leido;
  if (!j.is_object() || !j.contains("command") || !j["command"].is_string())
    return fallo(Error::invalido("Falta el nombre del comando"), estados);
  json args = j.contains("args") && !j["args"].is_null() ? j["args"] : json::object();
  return ejecutar(reg, ctx, j["command"].get<std::string>(), args, estados);
}

}  // namespace pos
