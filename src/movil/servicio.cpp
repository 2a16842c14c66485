// The technical service from a phone: the equipment catalogue's pickers, the
// technician's work list, an order's detail, intake, change of state,
// diagnosis and photographs. Every step is the service area's own command,
// run through the registry as the phone's user, so the command's needs
// apply and the history shows who made each change.
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "movil/enrutador.hpp"
#include "servicio_tecnico/ordenes.hpp"

namespace pos::movil {

namespace {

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

// ---------------------------------------------------------------- equipment catalogue

// A picker's parent id: a signed decimal integer, else 0 (matches nothing).
int64_t id_de_consulta(const Llamada& ll, const std::string& clave) {
  int64_t n = 0;
  return entero_valido(ll.query_texto(clave).value_or(""), n) ? n : 0;
}

// The fields `claves` of each record of a listing, in that order.
json solo(const json& lista, std::initializer_list<const char*> claves) {
  json out = json::array();
  for (const auto& x : lista) {
    json o = json::object();
    for (const char* k : claves) {
      auto it = x.find(k);
      o[k] = it == x.end() || it->is_null() ? (std::string_view(k) == "id" ? json(0) : json(nullptr)) : *it;
    }
    out.push_back(std::move(o));
  }
  return out;
}

Api<json> listar_tipos_equipo(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "st_listar_tipos_equipo", json::object());
  if (!r) return r;
  return json{{"ok", true}, {"tipos", solo(*r, {"icono", "id", "nombre"})}};
}

Api<json> listar_marcas(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "st_listar_marcas", json{{"tipoEquipoId", id_de_consulta(ll, "tipo_id")}});
  if (!r) return r;
  return json{{"marcas", solo(*r, {"id", "nombre"})}, {"ok", true}};
}

Api<json> listar_modelos(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "st_listar_modelos", json{{"marcaId", id_de_consulta(ll, "marca_id")}});
  if (!r) return r;
  return json{{"modelos", solo(*r, {"id", "nombre"})}, {"ok", true}};
}

// ---------------------------------------------------------------- orders

Api<json> listar_ordenes(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "st_app_listar_ordenes", json::object());
  if (!r) return r;
  const auto n = (*r)["ordenes"].size();
  return json{{"ok", true}, {"ordenes", claves_en_orden((*r)["ordenes"])}, {"solo_propias", (*r)["solo_propias"]}, {"total", n}};
}

Api<json> obtener_orden(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "st_app_obtener_orden", json{{"id", ll.params.at(0)}});
  if (!r) return r;
  return json{{"ok", true}, {"orden", claves_en_orden(std::move(*r))}};
}

Api<json> crear_orden(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "st_app_crear_orden", json{{"orden", ll.cuerpo}});
  if (!r) return r;
  return json{{"id", (*r)["id"]}, {"numero", (*r)["numero"]}, {"ok", true}};
}

struct CambiarEstadoReq {
  std::string nuevo_estado;
  std::optional<std::string> observacion;
  POS_RECORD(CambiarEstadoReq, POS_ALL, POS_REQ(nuevo_estado), POS_OPT(observacion))
};

Api<json> cambiar_estado(Puerta& e, const Llamada& ll) {
  auto b = ll.leer<CambiarEstadoReq>();
  json args{{"ordenId", ll.params.at(0)}, {"nuevoEstado", b.nuevo_estado}};
  if (b.observacion) args["observacion"] = *b.observacion;
  auto r = comando(e, ll, "st_app_cambiar_estado", args);
  if (!r) return r;
  return json{{"ok", true}};
}

struct GuardarDiagnosticoReq {
  std::optional<std::string> diagnostico;
  std::optional<std::string> trabajo_realizado;
  std::optional<std::string> observaciones;
  POS_RECORD(GuardarDiagnosticoReq, POS_ALL, POS_OPT(diagnostico), POS_OPT(trabajo_realizado), POS_OPT(observaciones))
};

Api<json> guardar_diagnostico(Puerta& e, const Llamada& ll) {
  auto b = ll.leer<GuardarDiagnosticoReq>();
  json args{{"ordenId", ll.params.at(0)}};
  if (b.diagnostico) args["diagnostico"] = *b.diagnostico;
  if (b.trabajo_realizado) args["trabajoRealizado"] = *b.trabajo_realizado;
  if (b.observaciones) args["observaciones"] = *b.observaciones;
  auto r = comando(e, ll, "st_app_guardar_diagnostico", args);
  if (!r) return r;
  return json{{"ok", true}};
}

struct SubirImagenReq {
  std::string imagen_base64;
  std::string tipo;
  std::optional<std::string> descripcion;
  POS_RECORD(SubirImagenReq, POS_ALL, POS_REQ(imagen_base64), POS_REQ(tipo), POS_OPT(descripcion))
};

Api<json> subir_imagen(Puerta& e, const Llamada& ll) {
  auto b = ll.leer<SubirImagenReq>();
  // The picture is looked at first (by the area's rule of a picture), then
  // its kind, the phone's own choice, and then the command looks at the order.
  if (auto falla = servicio_tecnico::error_imagen(b.imagen_base64)) return error_solicitud(*falla);
  if (b.tipo != "ANTES" && b.tipo != "DESPUES" && b.tipo != "GENERAL")
    return error_solicitud("Tipo inválido (use ANTES, DESPUES o GENERAL)");
  json args{{"ordenId", ll.params.at(0)}, {"tipo", b.tipo}, {"imagenBase64", b.imagen_base64}};
  if (b.descripcion) args["descripcion"] = *b.descripcion;
  auto r = comando(e, ll, "agregar_imagen_orden", args);
  if (!r) return r;
  return json{{"id", std::move(*r)}, {"ok", true}};
}

}  // namespace

std::vector<DefRuta> rutas_servicio() {
  return {
      {"GET", "/api/v1/app/st/tipos-equipo", listar_tipos_equipo, nullptr, Consulta::Ninguna, {"st_listar_tipos_equipo"}},
      {"GET", "/api/v1/app/st/marcas", listar_marcas, nullptr, Consulta::Libre, {"st_listar_marcas"}},
      {"GET", "/api/v1/app/st/modelos", listar_modelos, nullptr, Consulta::Libre, {"st_listar_modelos"}},
      {"GET", "/api/v1/app/st/mis-ordenes", listar_ordenes, nullptr, Consulta::Ninguna, {"st_app_listar_ordenes"}},
      {"POST", "/api/v1/app/st/ordenes", crear_orden, validar<CrearOrdenReq>, Consulta::Ninguna, {"st_app_crear_orden"}},
      {"GET", "/api/v1/app/st/ordenes/:id", obtener_orden, nullptr, Consulta::Ninguna, {"st_app_obtener_orden"}},
      {"POST", "/api/v1/app/st/ordenes/:id/estado", cambiar_estado, validar<CambiarEstadoReq>, Consulta::Ninguna, {"st_app_cambiar_estado"}},
      {"POST", "/api/v1/app/st/ordenes/:id/diagnostico", guardar_diagnostico, validar<GuardarDiagnosticoReq>, Consulta::Ninguna, {"st_app_guardar_diagnostico"}},
      {"POST", "/api/v1/app/st/ordenes/:id/imagen", subir_imagen, validar<SubirImagenReq>, Consulta::Ninguna, {"agregar_imagen_orden"}},
  };
}

}  // namespace pos::movil
