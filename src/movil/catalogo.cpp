// Products, customers, suppliers, purchases, sales and withholdings from a
// phone. Whatever writes goes through the owning area's own code, run as the
// phone's user.
#include <algorithm>
#include <ctime>
#include <optional>
#include <string>

#include "util/reloj.hpp"
#include "compras/compras.hpp"
#include "db/idempotencia.hpp"
#include "movil/enrutador.hpp"
#include "util/texto.hpp"
#include "util/money.hpp"

namespace pos::movil {

namespace {

int64_t limite(const Llamada& ll, int64_t defecto, int64_t maximo) {
  auto v = ll.query_i64("limite");
  if (!v) return defecto;
  return std::clamp<int64_t>(*v, 1, maximo);
}

std::string patron(const Llamada& ll) {
  auto q = ll.query_texto("q").value_or("");
  return q.empty() ? std::string() : "%" + q + "%";
}

std::string hoy_local() {
  std::time_t t = reloj::ahora();
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// ---------------------------------------------------------------- products

Api<json> listar_productos(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  const std::string p = patron(ll);
  auto l = e.db().lectura();
  auto st = l->prepare(
      "SELECT p.id, p.codigo, p.codigo_barras, p.nombre, p.precio_venta, p.iva_porcentaje, COALESCE(p.incluye_iva, 0), "
      "p.stock_actual, COALESCE(c.nombre, '') FROM productos p LEFT JOIN categorias c ON c.id = p.categoria_id "
      "WHERE p.activo = 1 AND (?1 = '' OR p.nombre LIKE ?1 OR p.codigo LIKE ?1 OR p.codigo_barras LIKE ?1) "
      "ORDER BY p.nombre LIMIT ?2");
  st.bind_all(p, limite(ll, 200, 1000));
  json lista = json::array();
  while (st.step())
    lista.push_back({{"id", st.i64(0)},
                     {"codigo", st.is_null(1) ? json(nullptr) : json(st.text(1))},
                     {"codigo_barras", st.is_null(2) ? json(nullptr) : json(st.text(2))},
                     {"nombre", st.text(3)},
                     {"precio_venta", st.num(4)},
                     {"iva_porcentaje", st.num(5)},
                     {"incluye_iva", st.i64(6) != 0},
                     {"stock_actual", st.num(7)},
                     {"categoria", st.text(8)}});
  const auto n = lista.size();
  return json{{"ok", true}, {"productos", std::move(lista)}, {"total", n}};
}

// ---------------------------------------------------------------- customers

constexpr const char* kColumnasCliente =
    "id, COALESCE(tipo_identificacion, ''), COALESCE(identificacion, ''), nombre, COALESCE(email, ''), "
    "COALESCE(telefono, ''), COALESCE(direccion, '') FROM clientes ";

json cliente_de(Stmt& st) {
  // Keys in ascending order.
  return json{{"direccion", st.text(6)}, {"email", st.text(4)},    {"id", st.i64(0)},
              {"identificacion", st.text(2)}, {"nombre", st.text(3)}, {"telefono", st.text(5)},
              {"tipo_identificacion", st.text(1)}};
}

Api<json> buscar_clientes(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto l = e.db().lectura();
  auto st = l->prepare(std::string("SELECT ") + kColumnasCliente +
                       "WHERE COALESCE(activo, 1) = 1 AND (?1 = '' OR nombre LIKE ?1 OR identificacion LIKE ?1 OR "
                       "email LIKE ?1) ORDER BY nombre LIMIT ?2");
  st.bind_all(patron(ll), limite(ll, 100, 500));
  json lista = json::array();
  while (st.step()) lista.push_back(cliente_de(st));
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

Api<json> crear_cliente(Estado& e, const Llamada& ll) {
  auto b = ll.leer<CrearClienteReq>();
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  std::string nombre = recortar_blancos(b.nombre.value_or(""));
  if (nombre.empty()) return error_solicitud("El nombre es obligatorio");
  if (b.identificacion && !b.identificacion->empty()) {
    auto l = e.db().lock();
    if (auto id = l->scalar_i64("SELECT id FROM clientes WHERE identificacion = ?1", *b.identificacion))
      return json{{"ok", true}, {"id", *id}, {"existente", true}, {"mensaje", "Cliente ya existente, se devuelve el ID actual"}};
  }
  json cliente = {{"tipo_identificacion", b.tipo_identificacion.value_or("CEDULA")},
                  {"identificacion", b.identificacion ? json(*b.identificacion) : json(nullptr)},
                  {"nombre", nombre},
                  {"direccion", b.direccion ? json(*b.direccion) : json(nullptr)},
                  {"telefono", b.telefono ? json(*b.telefono) : json(nullptr)},
                  {"email", b.email ? json(*b.email) : json(nullptr)},
                  {"activo", true}};
  auto r = comando(e, *u, "crear_cliente", json{{"cliente", cliente}}, 400);
  if (!r) return std::unexpected(r.error());
  return json{{"ok", true}, {"id", *r}, {"existente", false}};
}

Api<json> obtener_cliente(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto l = e.db().lock();
  auto st = l->prepare(std::string("SELECT ") + kColumnasCliente + "WHERE id = ?1");
  st.bind(1, ll.params.at(0));
  if (!st.step()) return error_solicitud("Cliente no encontrado");
  return json{{"ok", true}, {"cliente", cliente_de(st)}};
}

Api<json> consultar_identificacion(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  std::string id = recortar_blancos(ll.query_texto("id").value_or(""));
  const bool digitos = std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digitos || (id.size() != 10 && id.size() != 13))
    return error_solicitud("Ingrese una cédula (10 dígitos) o RUC (13 dígitos)");
  json cliente = nullptr;
  try {
    auto l = e.db().lock();
    auto st = l->prepare(std::string("SELECT ") + kColumnasCliente + "WHERE identificacion = ?1 AND activo = 1 LIMIT 1");
    st.bind(1, id);
    if (st.step()) cliente = cliente_de(st);
  } catch (const std::exception&) {
  }
  const bool existe = !cliente.is_null();
  return json{{"cliente", std::move(cliente)}, {"existente", existe}, {"ok", true},
              {"tipo_identificacion", id.size() == 13 ? "RUC" : "CEDULA"}};
}

// ---------------------------------------------------------------- suppliers

json proveedor_de(Stmt& st, bool contacto) {
  json j = {{"dias_credito", st.i64(6)}, {"direccion", st.text(5)}, {"email", st.text(3)}, {"id", st.i64(0)},
            {"nombre", st.text(2)},      {"ruc", st.text(1)},       {"telefono", st.text(4)}};
  if (contacto) j["contacto"] = st.text(7);
  return j;
}

constexpr const char* kColumnasProveedor =
    "id, COALESCE(ruc, ''), nombre, COALESCE(email, ''), COALESCE(telefono, ''), COALESCE(direccion, ''), "
    "COALESCE(dias_credito, 0), COALESCE(contacto, '') FROM proveedores ";

Api<json> buscar_proveedores(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto l = e.db().lectura();
  auto st = l->prepare(std::string("SELECT ") + kColumnasProveedor +
                       "WHERE COALESCE(activo, 1) = 1 AND (?1 = '' OR nombre LIKE ?1 OR ruc LIKE ?1 OR email LIKE ?1) "
                       "ORDER BY nombre LIMIT ?2");
  st.bind_all(patron(ll), limite(ll, 100, 500));
  json lista = json::array();
  while (st.step()) lista.push_back(proveedor_de(st, false));
  const auto n = lista.size();
  return json{{"ok", true}, {"proveedores", std::move(lista)}, {"total", n}};
}

struct CrearProveedorReq {
  std::optional<std::string> ruc, nombre, email, telefono, direccion, contacto;
  std::optional<int64_t> dias_credito;
  POS_RECORD(CrearProveedorReq, POS_ALL, POS_OPT(ruc), POS_OPT(nombre), POS_OPT(email), POS_OPT(telefono),
             POS_OPT(direccion), POS_OPT(contacto), POS_OPT(dias_credito))
};

Api<json> crear_proveedor(Estado& e, const Llamada& ll) {
  auto b = ll.leer<CrearProveedorReq>();
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  std::string nombre = recortar_blancos(b.nombre.value_or(""));
  if (nombre.empty()) return error_solicitud("El nombre es obligatorio");
  if (b.ruc && !b.ruc->empty()) {
    auto l = e.db().lock();
    if (auto id = l->scalar_i64("SELECT id FROM proveedores WHERE ruc = ?1 ORDER BY id LIMIT 1", *b.ruc))
      return json{{"ok", true}, {"id", *id}, {"existente", true}, {"mensaje", "Proveedor ya existente, se devuelve el ID actual"}};
  }
  auto txt = [](const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); };
  json p = {{"ruc", txt(b.ruc)},           {"nombre", nombre},          {"direccion", txt(b.direccion)},
            {"telefono", txt(b.telefono)}, {"email", txt(b.email)},     {"contacto", txt(b.contacto)},
            {"dias_credito", b.dias_credito.value_or(0)}, {"activo", true}};
  auto r = comando(e, *u, "crear_proveedor", json{{"proveedor", p}}, 400);
  if (!r) return std::unexpected(r.error());
  return json{{"ok", true}, {"id", (*r)["id"]}, {"existente", false}};
}

Api<json> obtener_proveedor(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto l = e.db().lock();
  auto st = l->prepare(std::string("SELECT ") + kColumnasProveedor + "WHERE id = ?1");
  st.bind(1, ll.params.at(0));
  if (!st.step()) return error_solicitud("Proveedor no encontrado");
  return json{{"ok", true}, {"proveedor", proveedor_de(st, true)}};
}

// ---------------------------------------------------------------- purchases

Api<json> listar_compras(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto l = e.db().lectura();
  auto st = l->prepare(
      "SELECT c.id, c.numero, c.fecha, COALESCE(c.numero_factura, ''), c.subtotal, c.iva, c.total, c.forma_pago, "
      "c.estado, c.tipo_documento, COALESCE(c.estado_sri, ''), c.proveedor_id, p.nombre, COALESCE(p.ruc, '') "
      "FROM compras c JOIN proveedores p ON p.id = c.proveedor_id "
      "WHERE date(COALESCE(c.fecha_emision, c.fecha)) BETWEEN ?1 AND ?2 AND (?3 IS NULL OR c.proveedor_id = ?3) "
      "ORDER BY c.fecha DESC LIMIT ?4");
  st.bind_all(ll.query_texto("desde").value_or("1970-01-01"), ll.query_texto("hasta").value_or("2999-12-31"),
              ll.query_i64("proveedor_id"), limite(ll, 100, 500));
  json lista = json::array();
  while (st.step())
    lista.push_back({{"estado", st.text(8)},          {"estado_sri", st.text(10)},    {"fecha", st.text(2)},
                     {"forma_pago", st.text(7)},      {"id", st.i64(0)},              {"iva", st.num(5)},
                     {"numero", st.text(1)},          {"numero_factura", st.text(3)}, {"proveedor_id", st.i64(11)},
                     {"proveedor_nombre", st.text(12)}, {"proveedor_ruc", st.text(13)}, {"subtotal", st.num(4)},
                     {"tipo_documento", st.text(9)},  {"total", st.num(6)}});
  const auto n = lista.size();
  return json{{"ok", true}, {"compras", std::move(lista)}, {"total", n}};
}

// The purchase body is read by hand: its wrong types are the handler's own refusals.
Api<json> crear_compra(Estado& e, const Llamada& ll) {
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
  std::string forma_min = forma;
  std::transform(forma_min.begin(), forma_min.end(), forma_min.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool credito = forma_min == "credito";
  std::optional<std::string> obs;
  if (b.contains("observacion") && b["observacion"].is_string()) obs = b["observacion"].get<std::string>();

  auto clave = clave_de_operacion(ll);
  if (!clave) return std::unexpected(clave.error());

  // The purchase, its number, its payable and its key are written together or not at all.
  auto l = e.db().lock();
  auto& c = *l;
  Transaction tx(c);
  if (auto previa = idempotencia::respuesta_previa<json>(c, *clave, "app_crear_compra")) return *previa;
  const std::string numero = siguiente_numero_compra(c);
  try {
    c.run("INSERT INTO compras (numero, proveedor_id, subtotal, iva, total, forma_pago, es_credito, observacion, "
          "tipo_documento, estado, usuario) VALUES (?1, ?2, ?3, 0, ?3, ?4, ?5, ?6, 'INFORMAL', 'REGISTRADA', ?7)",
          numero, proveedor_id, total, forma, credito, obs, u->nombre);
  } catch (const std::exception& ex) {
    return api_error(500, ex.what());
  }
  const int64_t id = c.last_insert_id();
  if (credito) {
    try {
      c.run("INSERT INTO cuentas_por_pagar (proveedor_id, compra_id, monto_total, saldo, estado) "
            "VALUES (?1, ?2, ?3, ?3, 'PENDIENTE')",
            proveedor_id, id, total);
    } catch (const std::exception& ex) {
      return api_error(500, std::string("No se pudo registrar la cuenta por pagar de la compra: ") + ex.what());
    }
  }
  json respuesta{{"id", id}, {"numero", numero}, {"ok", true}, {"total", total}};
  idempotencia::anotar_respuesta(c, *clave, "app_crear_compra", respuesta);
  tx.commit();
  return respuesta;
}

Api<json> obtener_compra(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto l = e.db().lock();
  json compra;
  {
    auto st = l->prepare(
        "SELECT c.id, c.numero, c.fecha, COALESCE(c.numero_factura, ''), c.subtotal, c.iva, c.total, c.forma_pago, "
        "c.estado, c.tipo_documento, COALESCE(c.observacion, ''), c.proveedor_id, p.nombre, COALESCE(p.ruc, '') "
        "FROM compras c JOIN proveedores p ON p.id = c.proveedor_id WHERE c.id = ?1");
    st.bind(1, ll.params.at(0));
    if (!st.step()) return error_solicitud("Compra no encontrada");
    compra = {{"estado", st.text(8)},         {"fecha", st.text(2)},           {"forma_pago", st.text(7)},
              {"id", st.i64(0)},              {"iva", st.num(5)},              {"numero", st.text(1)},
              {"numero_factura", st.text(3)}, {"observacion", st.text(10)},    {"proveedor_id", st.i64(11)},
              {"proveedor_nombre", st.text(12)}, {"proveedor_ruc", st.text(13)}, {"subtotal", st.num(4)},
              {"tipo_documento", st.text(9)}, {"total", st.num(6)}};
  }
  json items = json::array();
  auto st = l->prepare(
      "SELECT id, COALESCE(producto_id, 0), COALESCE(descripcion, ''), cantidad, precio_unitario, subtotal "
      "FROM compra_detalles WHERE compra_id = ?1 ORDER BY id");
  st.bind(1, ll.params.at(0));
  while (st.step())
    items.push_back({{"cantidad", st.num(3)}, {"descripcion", st.text(2)}, {"id", st.i64(0)},
                     {"precio_unitario", st.num(4)}, {"producto_id", st.i64(1)}, {"subtotal", st.num(5)}});
  return json{{"compra", std::move(compra)}, {"items", std::move(items)}, {"ok", true}};
}

// ---------------------------------------------------------------- sales

Api<json> registrar_venta(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  // A retry with the same key gets the first sale back, never a second one.
  auto r = comando(e, *u, "registrar_venta", json{{"venta", ll.cuerpo}}, 0,
                   ll.req.get_header_value(kCabeceraIdempotencia));
  if (!r) return std::unexpected(r.error());
  return json{{"ok", true}, {"resultado", *r}};
}

Api<json> emitir_factura(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  json forma = ll.cuerpo.is_object() && ll.cuerpo.contains("forma_pago_credito_sri") &&
                       ll.cuerpo["forma_pago_credito_sri"].is_string()
                   ? ll.cuerpo["forma_pago_credito_sri"]
                   : json(nullptr);
  auto r = comando(e, *u, "emitir_factura_sri", json{{"ventaId", ll.params.at(0)}, {"formaPagoCreditoSri", forma}}, 500);
  if (!r) return std::unexpected(r.error());
  return json{{"ok", true}, {"resultado", *r}};
}

// The withholding goes through the purchases area's own registration: the
// receivable's balance is recomputed from every withholding and payment, so a
// repeated withholding never lowers it twice, and a failure is an error.
Api<json> registrar_retencion(Estado& e, const Llamada& ll) {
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
               {"fechaEmision", texto("fecha_emision", hoy_local())}};
  auto r = comando(e, *u, "registrar_retencion", args, 400, *clave);
  if (!r) return std::unexpected(r.error());
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", valor);
  return json{{"ok", true}, {"id", *r}, {"mensaje", "Retención " + tipo + " registrada por $" + buf}};
}

// The sale's withholdings as the purchases area lists them.
Api<json> listar_retenciones(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto r = comando(e, *u, "listar_retenciones_venta", json{{"ventaId", ll.params.at(0)}}, 500);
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
  return {
      {"GET", "/api/v1/app/productos", listar_productos, nullptr, Consulta::Busqueda, {"buscar_productos"}},
      {"POST", "/api/v1/app/ventas", registrar_venta, cualquier_json, N, {"registrar_venta"}},
      {"GET", "/api/v1/app/clientes", buscar_clientes, nullptr, Consulta::Busqueda, {"buscar_clientes"}},
      {"POST", "/api/v1/app/clientes", crear_cliente, validar<CrearClienteReq>, N, {"crear_cliente"}},
      {"GET", "/api/v1/app/clientes/:id", obtener_cliente, nullptr, N, {"buscar_clientes"}},
      {"GET", "/api/v1/app/consultar-identificacion", consultar_identificacion, nullptr, Consulta::Libre,
       {"buscar_clientes"}},
      {"POST", "/api/v1/app/ventas/:id/emitir-sri", emitir_factura, cualquier_json, N, {"emitir_factura_sri"}},
      {"POST", "/api/v1/app/ventas/:id/retencion", registrar_retencion, cualquier_json, N, {"registrar_retencion"}},
      {"GET", "/api/v1/app/ventas/:id/retenciones", listar_retenciones, nullptr, N, {"listar_retenciones_venta"}},
      {"GET", "/api/v1/app/proveedores", buscar_proveedores, nullptr, Consulta::Busqueda, {"buscar_proveedores"}},
      {"POST", "/api/v1/app/proveedores", crear_proveedor, validar<CrearProveedorReq>, N, {"crear_proveedor"}},
      {"GET", "/api/v1/app/proveedores/:id", obtener_proveedor, nullptr, N, {"buscar_proveedores"}},
      {"GET", "/api/v1/app/compras", listar_compras, nullptr, Consulta::Compras, {"listar_compras"}},
      // A purchase from a phone is a purchase of the purchases area: the same
      // need as its registration at the window.
      {"POST", "/api/v1/app/compras", crear_compra, cualquier_json, N, {"registrar_compra"}},
      {"GET", "/api/v1/app/compras/:id", obtener_compra, nullptr, N, {"obtener_compra"}},
  };
}

}  // namespace pos::movil
