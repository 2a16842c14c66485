// The technical service from a phone: the equipment catalogue's pickers, the
// technician's work list, an order's detail, intake, change of state,
// diagnosis and photographs. Every step is the service area's own operation,
// run as the phone's user, so the history shows who made each change.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "movil/enrutador.hpp"
#include "servicio_tecnico/catalogo_equipos.hpp"
#include "servicio_tecnico/comun.hpp"
#include "servicio_tecnico/ordenes.hpp"
#include "util/texto.hpp"

namespace pos::movil {

namespace {

constexpr std::string_view kCoordina = "coordina_servicio_tecnico";
constexpr const char* kOrdenNoEncontrada = "Orden no encontrada";

// Whom the changes are recorded under: the phone's user.
std::string usuario_de(const Estado& e, const UsuarioApp& u) {
  return servicio_tecnico::nombre_usuario(contexto_de(e.base(), u));
}

// A record as the phone reads it: every object's keys in ascending order.
json claves_en_orden(json j) {
  if (j.is_array())
    for (auto& x : j) x = claves_en_orden(std::move(x));
  if (!j.is_object()) return j;
  std::vector<std::string> claves;
  for (auto it = j.begin(); it != j.end(); ++it) claves.push_back(it.key());
  std::sort(claves.begin(), claves.end());
  json out = json::object();
  for (const auto& k : claves) out[k] = claves_en_orden(std::move(j[k]));
  return out;
}

bool existe_orden(Conn& c, int64_t id) { return servicio::leer_estado_orden(c, id).has_value(); }

// ---------------------------------------------------------------- equipment catalogue

// A picker's parent id: a signed decimal integer, else 0 (matches nothing).
int64_t id_de_consulta(const Llamada& ll, const std::string& clave) {
  int64_t n = 0;
  return entero_valido(ll.query_texto(clave).value_or(""), n) ? n : 0;
}

Api<json> listar_tipos_equipo(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  json lista = json::array();
  auto l = e.db().lock();
  for (const auto& t : servicio::listar_tipos_equipo(*l))
    lista.push_back({{"icono", t.icono}, {"id", t.id.value_or(0)}, {"nombre", t.nombre}});
  return json{{"ok", true}, {"tipos", std::move(lista)}};
}

Api<json> listar_marcas(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  const int64_t tipo = id_de_consulta(ll, "tipo_id");
  json lista = json::array();
  auto l = e.db().lock();
  for (const auto& m : servicio::listar_marcas(*l, tipo))
    lista.push_back({{"id", m.id.value_or(0)}, {"nombre", m.nombre}});
  return json{{"marcas", std::move(lista)}, {"ok", true}};
}

Api<json> listar_modelos(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  const int64_t marca = id_de_consulta(ll, "marca_id");
  json lista = json::array();
  auto l = e.db().lock();
  for (const auto& m : servicio::listar_modelos(*l, marca))
    lista.push_back({{"id", m.id.value_or(0)}, {"nombre", m.nombre}});
  return json{{"modelos", std::move(lista)}, {"ok", true}};
}

// ---------------------------------------------------------------- orders

// Sees every order: an administrator (any letter case) or a coordinator.
bool ve_todas(const UsuarioApp& u) {
  return a_minusculas(u.rol) == "admin" || u.tiene(kCoordina);
}

Api<json> listar_ordenes(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  const bool todas = ve_todas(*u);
  auto l = e.db().lock();
  auto ordenes = servicio_tecnico::ordenes_app(*l, todas ? std::nullopt : std::optional<int64_t>(u->id));
  const auto n = ordenes.size();
  return json{{"ok", true}, {"ordenes", claves_en_orden(rec::write(ordenes))}, {"solo_propias", !todas}, {"total", n}};
}

Api<json> obtener_orden(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  const int64_t id = ll.params.at(0);
  auto l = e.db().lock();
  if (!existe_orden(*l, id)) return api_error(Error::no_encontrado(kOrdenNoEncontrada));
  return json{{"ok", true}, {"orden", claves_en_orden(rec::write(servicio_tecnico::detalle_app(*l, id)))}};
}

Api<json> crear_orden(Estado& e, const Llamada& ll) {
  auto b = ll.leer<CrearOrdenReq>();
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  const std::string usuario = usuario_de(e, *u);
  auto l = e.db().lock();
  auto id = servicio_tecnico::crear_orden_app(*l, b, u->id, usuario);
  if (!id) return api_error(id.error());
  // The number the service area gave the order it just made.
  const std::string numero = servicio_tecnico::leer_orden(*l, *id).numero.value_or("");
  return json{{"id", *id}, {"numero", numero}, {"ok", true}};
}

struct CambiarEstadoReq {
  std::string nuevo_estado;
  std::optional<std::string> observacion;
  POS_RECORD(CambiarEstadoReq, POS_ALL, POS_REQ(nuevo_estado), POS_OPT(observacion))
};

Api<json> cambiar_estado(Estado& e, const Llamada& ll) {
  auto b = ll.leer<CambiarEstadoReq>();
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  const int64_t id = ll.params.at(0);
  const std::string usuario = usuario_de(e, *u);
  auto l = e.db().lock();
  if (!existe_orden(*l, id)) return api_error(Error::no_encontrado(kOrdenNoEncontrada));
  if (auto r = servicio_tecnico::cambiar_estado(*l, id, b.nuevo_estado, b.observacion, usuario); !r)
    return api_error(r.error());
  return json{{"ok", true}};
}

struct GuardarDiagnosticoReq {
  std::optional<std::string> diagnostico;
  std::optional<std::string> trabajo_realizado;
  std::optional<std::string> observaciones;
  POS_RECORD(GuardarDiagnosticoReq, POS_ALL, POS_OPT(diagnostico), POS_OPT(trabajo_realizado), POS_OPT(observaciones))
};

Api<json> guardar_diagnostico(Estado& e, const Llamada& ll) {
  auto b = ll.leer<GuardarDiagnosticoReq>();
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto l = e.db().lock();
  if (auto r = servicio_tecnico::guardar_diagnostico(*l, ll.params.at(0), b.diagnostico, b.trabajo_realizado,
                                                     b.observaciones);
      !r)
    return api_error(r.error());
  return json{{"ok", true}};
}

struct SubirImagenReq {
  std::string imagen_base64;
  std::string tipo;
  std::optional<std::string> descripcion;
  POS_RECORD(SubirImagenReq, POS_ALL, POS_REQ(imagen_base64), POS_REQ(tipo), POS_OPT(descripcion))
};

Api<json> subir_imagen(Estado& e, const Llamada& ll) {
  auto b = ll.leer<SubirImagenReq>();
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  // The picture is looked at before the order is.
  if (auto falla = servicio_tecnico::error_imagen(b.imagen_base64)) return error_solicitud(*falla);
  if (b.tipo != "ANTES" && b.tipo != "DESPUES" && b.tipo != "GENERAL")
    return error_solicitud("Tipo inválido (use ANTES, DESPUES o GENERAL)");
  auto l = e.db().lock();
  auto id = servicio_tecnico::agregar_imagen(*l, ll.params.at(0), b.tipo, b.imagen_base64, b.descripcion);
  if (!id) return api_error(id.error());
  return json{{"id", *id}, {"ok", true}};
}

}  // namespace

std::vector<DefRuta> rutas_servicio() {
  return {
      {"GET", "/api/v1/app/st/tipos-equipo", listar_tipos_equipo, nullptr, Consulta::Ninguna, {"st_listar_tipos_equipo"}},
      {"GET", "/api/v1/app/st/marcas", listar_marcas, nullptr, Consulta::Libre, {"st_listar_marcas"}},
      {"GET", "/api/v1/app/st/modelos", listar_modelos, nullptr, Consulta::Libre, {"st_listar_modelos"}},
      {"GET", "/api/v1/app/st/mis-ordenes", listar_ordenes, nullptr, Consulta::Ninguna, {"listar_ordenes_servicio"}},
      {"POST", "/api/v1/app/st/ordenes", crear_orden, validar<CrearOrdenReq>, Consulta::Ninguna, {"crear_orden_servicio"}},
      {"GET", "/api/v1/app/st/ordenes/:id", obtener_orden, nullptr, Consulta::Ninguna, {"obtener_orden_servicio"}},
      {"POST", "/api/v1/app/st/ordenes/:id/estado", cambiar_estado, validar<CambiarEstadoReq>, Consulta::Ninguna, {"cambiar_estado_orden"}},
      {"POST", "/api/v1/app/st/ordenes/:id/diagnostico", guardar_diagnostico, validar<GuardarDiagnosticoReq>, Consulta::Ninguna, {"actualizar_orden_servicio"}},
      {"POST", "/api/v1/app/st/ordenes/:id/imagen", subir_imagen, validar<SubirImagenReq>, Consulta::Ninguna, {"agregar_imagen_orden"}},
  };
}

}  // namespace pos::movil
