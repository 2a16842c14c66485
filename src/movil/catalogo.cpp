// Products, customers, suppliers, purchases, sales and withholdings from a
// phone. Whatever writes goes through the owning area's own code, run as the
// phone's user.
#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "util/fecha_local.hpp"
#include "movil/enrutador.hpp"
#include "util/texto.hpp"
#include "util/money.hpp"

namespace pos::movil {

namespace {

// The phone's `limite`: it only shortens what the window's command lists.
int64_t limite(const Llamada& ll, int64_t defecto, int64_t maximo) {
  auto v = ll.query_i64("limite");
  if (!v) return defecto;
  return std::clamp<int64_t>(*v, 1, maximo);
}

// ---------------------------------------------------------------- products

// A text of a command's reply, "" when it has none.
std::string texto_o_vacio(const json& j, const char* clave) {
  auto it = j.find(clave);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// A text of a command's reply, null when it has none.
json texto_o_nulo(const json& j, const char* clave) {
  auto it = j.find(clave);
  return it != j.end() && it->is_string() ? *it : json(nullptr);
}

// The sale screen's search: the phone lists what the window lists for the
// same term, at most `limite` of it.
Api<json> ruta_listar_productos(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto r = comando(e, *u, "buscar_productos", json{{"termino", ll.query_texto("q").value_or("")}});
  if (!r) return std::unexpected(r.error());
  const auto n_max = static_cast<size_t>(limite(ll, 200, 1000));
  json lista = json::array();
  for (const auto& p : *r) {
    if (lista.size() >= n_max) break;
    lista.push_back({{"id", p.value("id", int64_t{0})},
                     {"codigo", texto_o_nulo(p, "codigo")},
                     {"codigo_barras", texto_o_nulo(p, "codigo_barras")},
                     {"nombre", texto_o_vacio(p, "nombre")},
                     {"precio_venta", p.value("precio_venta", 0.0)},
                     {"iva_porcentaje", p.value("iva_porcentaje", 0.0)},
                     {"incluye_iva", p.value("incluye_iva", false)},
                     {"stock_actual", p.value("stock_actual", 0.0)},
                     {"categoria", texto_o_vacio(p, "categoria_nombre")}});
  }
  const auto n = lista.size();
  return json{{"ok", true}, {"productos", std::move(lista)}, {"total", n}};
}

// ---------------------------------------------------------------- customers

json cliente_de(const json& c) {
  // Keys in ascending order.
  return json{{"direccion", texto_o_vacio(c, "direccion")},
              {"email", texto_o_vacio(c, "email")},
              {"id", c.value("id", int64_t{0})},
              {"identificacion", texto_o_vacio(c, "identificacion")},
              {"nombre", texto_o_vacio(c, "nombre")},
              {"telefono", texto_o_vacio(c, "telefono")},
              {"tipo_identificacion", texto_o_vacio(c, "tipo_identificacion")}};
}

// The active customer whose identification is exactly `identificacion`, as
// the sale screen's customer search finds it; null when there is none.
Api<json> cliente_por_identificacion(Puerta& e, const UsuarioApp& u, const std::string& identificacion) {
  auto r = comando(e, u, "buscar_clientes", json{{"termino", identificacion}});
  if (!r) return std::unexpected(r.error());
  for (const auto& c : *r)
    if (texto_o_vacio(c, "identificacion") == identificacion) return c;
  return json(nullptr);
}

Api<json> ruta_buscar_clientes(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto r = comando(e, *u, "buscar_clientes", json{{"termino", ll.query_texto("q").value_or("")}});
  if (!r) return std::unexpected(r.error());
  const auto n_max = static_cast<size_t>(limite(ll, 100, 500));
  json lista = json::array();
  for (const auto& c : *r) {
    if (lista.size() >= n_max) break;
    lista.push_back(cliente_de(c));
  }
  const auto n = lista.size();
  return json{{"ok", true}, {"clientes", std::move(lista)}, {"total", n}};
}

struct CrearClienteReq {
  std::optional<std::string> tipo_identificacion;
  std::optional<std::string> identificacion;
  std::optional<std::string> nombre;
  std::optional<std::string> email;
  std::optional<std::string> telefono;
  std::optional<std::string> direccion;
  POS_RECORD(CrearClienteReq, POS_ALL, POS_OPT(tipo_identificacion), POS_OPT(identificacion), POS_OPT(nombre),
             POS_OPT(email), POS_OPT(telefono), POS_OPT(direccion))
};

// A customer the phone already knows by identification is answered, not
// created twice; any other is created by the customers' own command, with
// its checks.
Api<json> ruta_crear_cliente(Puerta& e, const Llamada& ll) {
  auto b = ll.leer<CrearClienteReq>();
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  std::string nombre = recortar_blancos(b.nombre.value_or(""));
  if (nombre.empty()) return error_solicitud("El nombre es obligatorio");
  if (b.identificacion && !b.identificacion->empty()) {
    auto existente = cliente_por_identificacion(e, *u, *b.identificacion);
    if (!existente) return std::unexpected(existente.error());
    if (!existente->is_null())
      return json{{"ok", true}, {"id", (*existente)["id"]}, {"existente", true},
                  {"mensaje", "Cliente ya existente, se devuelve el ID actual"}};
  }
  json cliente = {{"tipo_identificacion", b.tipo_identificacion.value_or("CEDULA")},
                  {"identificacion", b.identificacion ? json(*b.identificacion) : json(nullptr)},
                  {"nombre", nombre},
                  {"direccion", b.direccion ? json(*b.direccion) : json(nullptr)},
                  {"telefono", b.telefono ? json(*b.telefono) : json(nullptr)},
                  {"email", b.email ? json(*b.email) : json(nullptr)},
                  {"activo", true}};
  auto r = comando(e, *u, "crear_cliente", json{{"cliente", cliente}});
  if (!r) return std::unexpected(r.error());
  return json{{"ok", true}, {"id", *r}, {"existente", false}};
}

Api<json> ruta_obtener_cliente(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto r = comando(e, *u, "obtener_cliente", json{{"id", ll.params.at(0)}});
  if (!r) return std::unexpected(r.error());
  return json{{"ok", true}, {"cliente", cliente_de(*r)}};
}

// Only a stored customer is looked for: nothing is asked of the tax
// authority from a phone. A failed search is "not found", never an error.
Api<json> ruta_consultar_identificacion(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  std::string id = recortar_blancos(ll.query_texto("id").value_or(""));
  const bool digitos = std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digitos || (id.size() != 10 && id.size() != 13))
    return error_solicitud("Ingrese una cédula (10 dígitos) o RUC (13 dígitos)");
  json cliente = nullptr;
  if (auto c = cliente_por_identificacion(e, *u, id); c && !c->is_null()) cliente = cliente_de(*c);
  const bool existe = !cliente.is_null();
  return json{{"cliente", std::move(cliente)}, {"existente", existe}, {"ok", true},
              {"tipo_identificacion", id.size() == 13 ? "RUC" : "CEDULA"}};
}

// ---------------------------------------------------------------- suppliers

json proveedor_de(const json& p, bool contacto) {
  json j = {{"dias_credito", p.value("dias_credito", int64_t{0})},
            {"direccion", texto_o_vacio(p, "direccion")},
            {"email", texto_o_vacio(p, "email")},
            {"id", p.value("id", int64_t{0})},
            {"nombre", texto_o_vacio(p, "nombre")},
            {"ruc", texto_o_vacio(p, "ruc")},
            {"telefono", texto_o_vacio(p, "telefono")}};
  if (contacto) j["contacto"] = texto_o_vacio(p, "contacto");
  return j;
}

Api<json> ruta_buscar_proveedores(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto r = comando(e, *u, "buscar_proveedores", json{{"termino", ll.query_texto("q").value_or("")}});
  if (!r) return std::unexpected(r.error());
  const auto n_max = static_cast<size_t>(limite(ll, 100, 500));
  json lista = json::array();
  for (const auto& p : *r) {
    if (lista.size() >= n_max) break;
    lista.push_back(proveedor_de(p, false));
  }
  const auto n = lista.size();
  return json{{"ok", true}, {"proveedores", std::move(lista)}, {"total", n}};
}

struct CrearProveedorReq {
  std::optional<std::string> ruc, nombre, email, telefono, direccion, contacto;
  std::optional<int64_t> dias_credito;
  POS_RECORD(CrearProveedorReq, POS_ALL, POS_OPT(ruc), POS_OPT(nombre), POS_OPT(email), POS_OPT(telefono),
             POS_OPT(direccion), POS_OPT(contacto), POS_OPT(dias_credito))
};

// A RUC the purchases screen's supplier search already finds is answered
// with that supplier; any other supplier is created by the purchases' own
// command, with its checks.
Api<json> ruta_crear_proveedor(Puerta& e, const Llamada& ll) {
  auto b = ll.leer<CrearProveedorReq>();
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  std::string nombre = recortar_blancos(b.nombre.value_or(""));
  if (nombre.empty()) return error_solicitud("El nombre es obligatorio");
  if (b.ruc && !b.ruc->empty()) {
    auto r = comando(e, *u, "buscar_proveedores", json{{"termino", *b.ruc}});
    if (!r) return std::unexpected(r.error());
    std::optional<int64_t> id;
    for (const auto& p : *r)
      if (texto_o_vacio(p, "ruc") == *b.ruc) {
        const int64_t x = p.value("id", int64_t{0});
        if (!id || x < *id) id = x;
      }
    if (id)
      return json{{"ok", true}, {"id", *id}, {"existente", true}, {"mensaje", "Proveedor ya existente, se devuelve el ID actual"}};
  }
  auto txt = [](const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); };
  json p = {{"ruc", txt(b.ruc)},           {"nombre", nombre},          {"direccion", txt(b.direccion)},
            {"telefono", txt(b.telefono)}, {"email", txt(b.email)},     {"contacto", txt(b.contacto)},
            {"dias_credito", b.dias_credito.value_or(0)}, {"activo", true}};
  auto r = comando(e, *u, "crear_proveedor", json{{"proveedor", p}});
  if (!r) return std::unexpected(r.error());
  return json{{"ok", true}, {"id", (*r)["id"]}, {"existente", false}};
}

Api<json> ruta_obtener_proveedor(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto r = comando(e, *u, "obtener_proveedor", json{{"id", ll.params.at(0)}});
  if (!r) return std::unexpected(r.error());
  return json{{"ok", true}, {"proveedor", proveedor_de(*r, true)}};
}

// ---------------------------------------------------------------- purchases

// The RUC of each supplier of `compras`, asked once per supplier ("" for
// one that has none or that cannot be read).
Api<std::map<int64_t, std::string>> rucs_de(Puerta& e, const UsuarioApp& u, const json& compras) {
  std::map<int64_t, std::string> rucs;
  for (const auto& c : compras) {
    const int64_t id = c.value("proveedor_id", int64_t{0});
    if (rucs.count(id)) continue;
    auto p = comando(e, u, "obtener_proveedor", json{{"id", id}});
    if (!p && (p.error().status == 401 || p.error().status == 403)) return std::unexpected(p.error());
    rucs[id] = p ? texto_o_vacio(*p, "ruc") : std::string();
  }
  return rucs;
}

// A purchase header as the phone reads it, from the purchases area's record
// and its supplier's RUC.
json compra_de(const json& c, const std::map<int64_t, std::string>& rucs) {
  auto ruc = rucs.find(c.value("proveedor_id", int64_t{0}));
  return json{{"estado", texto_o_vacio(c, "estado")},
              {"estado_sri", texto_o_vacio(c, "estado_sri")},
              {"fecha", texto_o_vacio(c, "fecha")},
              {"forma_pago", texto_o_vacio(c, "forma_pago")},
              {"id", c.value("id", int64_t{0})},
              {"iva", c.value("iva", 0.0)},
              {"numero", texto_o_vacio(c, "numero")},
              {"numero_factura", texto_o_vacio(c, "numero_factura")},
              {"proveedor_id", c.value("proveedor_id", int64_t{0})},
              {"proveedor_nombre", texto_o_vacio(c, "proveedor_nombre")},
              {"proveedor_ruc", ruc != rucs.end() ? ruc->second : std::string()},
              {"subtotal", c.value("subtotal", 0.0)},
              {"tipo_documento", texto_o_vacio(c, "tipo_documento")},
              {"total", c.value("total", 0.0)}};
}

// The purchases screen's history: without dates its latest purchases, with
// them the purchases of those days; of the phone's supplier, if it names one,
// and as many as it asks.
Api<json> ruta_listar_compras(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  const auto desde = ll.query_texto("desde"), hasta = ll.query_texto("hasta");
  json args = json::object();
  if (desde || hasta) {
    args["fechaDesde"] = desde.value_or("1970-01-01");
    args["fechaHasta"] = hasta.value_or("2999-12-31");
  }
  // The supplier and the length are the page's own: a supplier's purchases
  // are read from its index, never picked out of everyone's.
  if (const auto proveedor = ll.query_i64("proveedor_id")) args["proveedorId"] = *proveedor;
  args["limite"] = limite(ll, 100, 500);
  auto r = comando(e, *u, "listar_compras", args);
  if (!r) return std::unexpected(r.error());
  const json& elegidas = *r;
  auto rucs = rucs_de(e, *u, elegidas);
  if (!rucs) return std::unexpected(rucs.error());
  json lista = json::array();
  for (const auto& c : elegidas) lista.push_back(compra_de(c, *rucs));
  const auto n = lista.size();
  return json{{"ok", true}, {"compras", std::move(lista)}, {"total", n}};
}

// A quick purchase from a phone is a purchase of the purchases area: its one
// line, without a product, carries the total, so header, line and payable
// agree and no stock moves; the area numbers it, checks it, writes its
// payable when it is on credit and answers a retry with the same key once.
// The body is read by hand: its wrong types are the handler's own refusals.
Api<json> crear_compra(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  const json& b = ll.cuerpo;
  if (!b.contains("proveedor_id") || !b["proveedor_id"].is_number_integer())
    return error_solicitud("proveedor_id es obligatorio");
  const int64_t proveedor_id = b["proveedor_id"].get<int64_t>();
  if (!b.contains("total") || !b["total"].is_number()) return error_solicitud("total es obligatorio");
  const double total = round_cents(b["total"].get<double>());
  if (!(total > 0)) return error_solicitud("total debe ser > 0");
  const std::string forma = b.contains("forma_pago") && b["forma_pago"].is_string() ? b["forma_pago"].get<std::string>() : "EFECTIVO";
  const bool credito = a_minusculas(forma) == "credito";
  json obs = b.contains("observacion") && b["observacion"].is_string() ? b["observacion"] : json(nullptr);

  auto clave = clave_de_operacion(ll);
  if (!clave) return std::unexpected(clave.error());

  json linea = {{"producto_id", nullptr},
                {"descripcion", obs.is_string() && !obs.get<std::string>().empty() ? obs : json("Compra desde app móvil")},
                {"cantidad", 1},
                {"precio_unitario", total},
                {"iva_porcentaje", 0}};
  json compra = {{"proveedor_id", proveedor_id}, {"items", json::array({linea})}, {"forma_pago", forma},
                 {"es_credito", credito},        {"observacion", obs},            {"tipo_documento", "INFORMAL"}};
  auto r = comando(e, *u, "registrar_compra", json{{"compra", compra}}, *clave);
  if (!r) return std::unexpected(r.error());
  const json& h = (*r)["compra"];
  return json{{"id", h["id"]}, {"numero", h["numero"]}, {"ok", true}, {"total", h["total"]}};
}

Api<json> ruta_obtener_compra(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto r = comando(e, *u, "obtener_compra", json{{"id", ll.params.at(0)}});
  if (!r) return std::unexpected(r.error());
  const json& h = (*r)["compra"];
  auto rucs = rucs_de(e, *u, json::array({h}));
  if (!rucs) return std::unexpected(rucs.error());
  json compra = compra_de(h, *rucs);
  compra.erase("estado_sri");
  compra["observacion"] = texto_o_vacio(h, "observacion");
  json items = json::array();
  for (const auto& d : (*r)["detalles"])
    items.push_back({{"cantidad", d.value("cantidad", 0.0)},
                     {"descripcion", texto_o_vacio(d, "descripcion")},
                     {"id", d.value("id", int64_t{0})},
                     {"precio_unitario", d.value("precio_unitario", 0.0)},
                     {"producto_id", d.contains("producto_id") && d["producto_id"].is_number_integer()
                                         ? d["producto_id"].get<int64_t>()
                                         : int64_t{0}},
                     {"subtotal", d.value("subtotal", 0.0)}});
  return json{{"compra", std::move(compra)}, {"items", std::move(items)}, {"ok", true}};
}

// ---------------------------------------------------------------- sales

Api<json> registrar_venta(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  // A retry with the same key gets the first sale back, never a second one.
  auto r = comando(e, *u, "registrar_venta", json{{"venta", ll.cuerpo}},
                   ll.req.get_header_value(kCabeceraIdempotencia));
  if (!r) return std::unexpected(r.error());
  return json{{"ok", true}, {"resultado", *r}};
}

Api<json> emitir_factura(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  json forma = ll.cuerpo.is_object() && ll.cuerpo.contains("forma_pago_credito_sri") &&
                       ll.cuerpo["forma_pago_credito_sri"].is_string()
                   ? ll.cuerpo["forma_pago_credito_sri"]
                   : json(nullptr);
  auto r = comando(e, *u, "emitir_factura_sri", json{{"ventaId", ll.params.at(0)}, {"formaPagoCreditoSri", forma}});
  if (!r) return std::unexpected(r.error());
  return json{{"ok", true}, {"resultado", *r}};
}

// The withholding goes through the purchases area's own registration: the
// receivable's balance is recomputed from every withholding and payment, so a
// repeated withholding never lowers it twice, and a failure is an error.
Api<json> ruta_registrar_retencion(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto clave = clave_de_operacion(ll);
  if (!clave) return std::unexpected(clave.error());
  const json& b = ll.cuerpo;
  auto texto = [&](const char* k, const std::string& d) {
    return b.contains(k) && b[k].is_string() ? b[k].get<std::string>() : d;
  };
  auto numero = [&](const char* k) { return b.contains(k) && b[k].is_number() ? b[k].get<double>() : 0.0; };
  const std::string tipo = texto("tipo", "RENTA");
  std::string codigo = b.contains("codigo_sri") ? texto("codigo_sri", "") : texto("codigo_retencion", "");
  if (codigo.empty()) return error_solicitud("codigo_sri es obligatorio");
  const double valor = round_cents(numero("valor"));
  if (!(valor > 0)) return error_solicitud("valor debe ser > 0");
  json args = {{"ventaId", ll.params.at(0)},
               {"tipo", tipo},
               {"codigoSri", codigo},
               {"baseImponible", numero("base_imponible")},
               {"porcentaje", numero("porcentaje")},
               {"valor", valor},
               {"numeroComprobante", texto("numero_comprobante", "S/N")},
               {"fechaEmision", texto("fecha_emision", dia_local())}};
  auto r = comando(e, *u, "registrar_retencion", args, *clave);
  if (!r) return std::unexpected(r.error());
  return json{{"ok", true}, {"id", *r}, {"mensaje", "Retención " + tipo + " registrada por " + dinero(valor)}};
}

// The sale's withholdings as the purchases area lists them.
Api<json> listar_retenciones(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto r = comando(e, *u, "listar_retenciones_venta", json{{"ventaId", ll.params.at(0)}});
  if (!r) return std::unexpected(r.error());
  json lista = json::array();
  for (const auto& x : *r)
    lista.push_back({{"id", x.value("id", int64_t{0})},
                     {"tipo", x.value("tipo", "")},
                     {"codigo_sri", x.value("codigo_sri", "")},
                     {"base_imponible", x.value("base_imponible", 0.0)},
                     {"porcentaje", x.value("porcentaje", 0.0)},
                     {"valor", x.value("valor", 0.0)},
                     {"numero_comprobante", x.value("numero_comprobante", "")},
                     {"fecha_emision", x.value("fecha_emision", "")}});
  return json{{"ok", true}, {"retenciones", std::move(lista)}};
}

void cualquier_json(const json&) {}

}  // namespace

std::vector<DefRuta> rutas_catalogo() {
  constexpr auto N = Consulta::Ninguna;
  const PermisoMovil kVendeOCobra{{"vende_piso", "cobra_caja"}, "Falta permiso vende_piso o cobra_caja"};
  const PermisoMovil kComprasOPiso{{"gestionar_compras", "vende_piso"}, "Falta permiso gestionar_compras o vende_piso"};
  return {
      {"GET", "/api/v1/app/productos", ruta_listar_productos, nullptr, Consulta::Busqueda, {"buscar_productos"}},
      // Selling from a phone is the floor seller's and the phone's till's.
      {"POST", "/api/v1/app/ventas", registrar_venta, cualquier_json, N, {"registrar_venta"}, kVendeOCobra},
      {"GET", "/api/v1/app/clientes", ruta_buscar_clientes, nullptr, Consulta::Busqueda, {"buscar_clientes"}},
      {"POST", "/api/v1/app/clientes", ruta_crear_cliente, validar<CrearClienteReq>, N, {"buscar_clientes", "crear_cliente"},
       PermisoMovil{{"gestionar_clientes", "vende_piso"}, "Falta permiso gestionar_clientes o vende_piso"}},
      {"GET", "/api/v1/app/clientes/:id", ruta_obtener_cliente, nullptr, N, {"obtener_cliente"}},
      {"GET", "/api/v1/app/consultar-identificacion", ruta_consultar_identificacion, nullptr, Consulta::Libre,
       {"buscar_clientes"}},
      {"POST", "/api/v1/app/ventas/:id/emitir-sri", emitir_factura, cualquier_json, N, {"emitir_factura_sri"}, kVendeOCobra},
      // A withholding received is the purchases and documents screen's, at the window as on a phone.
      {"POST", "/api/v1/app/ventas/:id/retencion", ruta_registrar_retencion, cualquier_json, N, {"registrar_retencion"}},
      {"GET", "/api/v1/app/ventas/:id/retenciones", listar_retenciones, nullptr, N, {"listar_retenciones_venta"}},
      {"GET", "/api/v1/app/proveedores", ruta_buscar_proveedores, nullptr, Consulta::Busqueda, {"buscar_proveedores"}},
      {"POST", "/api/v1/app/proveedores", ruta_crear_proveedor, validar<CrearProveedorReq>, N,
       {"buscar_proveedores", "crear_proveedor"}, kComprasOPiso},
      {"GET", "/api/v1/app/proveedores/:id", ruta_obtener_proveedor, nullptr, N, {"obtener_proveedor"}},
      {"GET", "/api/v1/app/compras", ruta_listar_compras, nullptr, Consulta::Compras, {"listar_compras", "obtener_proveedor"}},
      // A purchase from a phone is a purchase of the purchases area: the same
      // need as its registration at the window (a floor seller takes orders,
      // not purchases).
      {"POST", "/api/v1/app/compras", crear_compra, cualquier_json, N, {"registrar_compra"}, kComprasOPiso},
      {"GET", "/api/v1/app/compras/:id", ruta_obtener_compra, nullptr, N, {"obtener_compra", "obtener_proveedor"}},
  };
}

}  // namespace pos::movil
