// Tables, orders, the kitchen queue and the charge of an order or of a part
// of a split bill from a phone: every step is the restaurant area's own
// command, run through the registry as the phone's user.
#include <optional>
#include <string>
#include <vector>

#include "movil/enrutador.hpp"
#include "records/ventas.hpp"

namespace pos::movil {

namespace {

// Body read by abrir. The order is opened for one guest when comensales is left out.
struct AbrirPedidoReq {
  int64_t mesa_id = 0;
  std::optional<int32_t> comensales;
  POS_RECORD(AbrirPedidoReq, POS_ALL, POS_REQ(mesa_id), POS_OPT(comensales))
};
// Body read by ruta_agregar_item; the order itself comes from the path. A missing cantidad counts
// as 1, while a missing info_adicional is left out of the command's arguments instead of going in
// as null.
struct AgregarItemReq {
  int64_t producto_id = 0;
  std::optional<double> cantidad;
  std::optional<std::string> info_adicional;
  POS_RECORD(AgregarItemReq, POS_ALL, POS_REQ(producto_id), POS_OPT(cantidad), POS_OPT(info_adicional))
};
// Body read by abono. banco_id and referencia_pago get no default: each is forwarded only when the
// phone sent it.
struct AbonoReq {
  double monto = 0;
  std::string forma_pago;
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia_pago;
  POS_RECORD(AbonoReq, POS_ALL, POS_REQ(monto), POS_REQ(forma_pago), POS_OPT(banco_id), POS_OPT(referencia_pago))
};
// Body read by ruta_unir_mesas: the tables to join to the order named in the path. An empty list
// is refused there.
struct UnirMesasReq {
  std::vector<int64_t> mesas_ids;
  POS_RECORD(UnirMesasReq, POS_ALL, POS_REQ(mesas_ids))
};
struct DividirReq {
  // The initial 0 is not a usable count; dividir takes 2 to 20, both ends included.
  int64_t n_partes = 0;
  POS_RECORD(DividirReq, POS_ALL, POS_REQ(n_partes))
};
// Body read by marcar_cocina, which forwards estado as received and checks no list of values
// itself.
struct CocinaEstadoReq {
  std::string estado;
  POS_RECORD(CocinaEstadoReq, POS_ALL, POS_REQ(estado))
};
// Body read by cobrar. forma_pago is required even for a credit sale, although es_fiado then
// replaces its value.
struct CobrarPedidoReq {
  std::string forma_pago;
  std::optional<bool> es_fiado;
  std::optional<int64_t> banco_id;
  std::optional<int64_t> cliente_id;
  std::optional<std::string> tipo_documento;
  std::optional<std::string> referencia_pago;
  std::optional<double> monto_recibido;
  // When sent, even as an empty list, this goes to the command as pagos beside formaPago and
  // montoRecibido. cobrar does not compare the parts with either of them.
  std::optional<std::vector<PagoMixto>> pagos;
  POS_RECORD(CobrarPedidoReq, POS_ALL, POS_REQ(forma_pago), POS_OPT(es_fiado), POS_OPT(banco_id), POS_OPT(cliente_id),
             POS_OPT(tipo_documento), POS_OPT(referencia_pago), POS_OPT(monto_recibido), POS_OPT(pagos))
};
// Body read by cobrar_parte. Here forma_pago may be missing, unlike in CobrarPedidoReq. There is
// no amount field: the part to charge is identified by the path's id alone.
struct CobrarSubcuentaReq {
  std::optional<std::string> forma_pago;
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia_pago;
  POS_RECORD(CobrarSubcuentaReq, POS_ALL, POS_OPT(forma_pago), POS_OPT(banco_id), POS_OPT(referencia_pago))
};

// An optional field of a command's arguments: set only when given.
template <class T>
void si_hay(json& args, const char* clave, const std::optional<T>& v) {
  // The test is for presence, not for content: a given 0 or "" is still set. An absent value
  // leaves the key out altogether, so the command sees no null for it.
  if (v) args[clave] = *v;
}

// The operation key a phone may send with a charge (header Idempotency-Key),
// as the charge reads it.
void con_clave(json& args, const httplib::Request& req) {
  // httplib returns an empty string for a missing header, so a missing and a blank key are treated
  // alike: no clave goes into the arguments.
  std::string clave = req.get_header_value(kCabeceraIdempotencia);
  if (!clave.empty()) args["clave"] = std::move(clave);
}

// The shape most handlers here share: run one command, return its error untouched, or wrap its
// reply beside ok. The reply is moved, so r must not be read after the return value is built.
Api<json> listar_mesas(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "rest_listar_mesas_con_estado", json::object());
  if (!r) return r;
  return json{{"ok", true}, {"mesas", std::move(*r)}};
}

// Resolves the caller once and passes that user, not the call, to comando. The waiter written on
// the order and the user the command runs as are therefore the same, and the body has no field to
// name another waiter.
Api<json> abrir(Puerta& e, const Llamada& ll) {
  auto b = ll.leer<AbrirPedidoReq>();
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  // The waiter is the phone's user.
  auto r = comando(e, *u, "rest_abrir_pedido",
                   json{{"mesaId", b.mesa_id}, {"meseroId", u->id}, {"meseroNombre", u->nombre},
                        {"comensales", b.comensales.value_or(1)}});
  if (!r) return r;
  // The command's whole reply is used as the id; it is not unpacked from a record.
  return json{{"ok", true}, {"pedido_id", std::move(*r)}};
}

// Looks the order up by its own id, whereas pedido_de_mesa goes by the table's. Both put the reply
// under detalle, so the phone can read either one the same way.
Api<json> obtener_pedido(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "rest_obtener_pedido", json{{"id", ll.params.at(0)}});
  if (!r) return r;
  return json{{"ok", true}, {"detalle", std::move(*r)}};
}

// A table without an open order answers null; a read that fails is the
// command's internal error, never "no order".
Api<json> pedido_de_mesa(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "rest_obtener_pedido_mesa", json{{"mesaId", ll.params.at(0)}});
  if (!r) return r;
  return json{{"ok", true}, {"detalle", std::move(*r)}};
}

Api<json> ruta_agregar_item(Puerta& e, const Llamada& ll) {
  auto b = ll.leer<AgregarItemReq>();
  // The key is obtained before the arguments are built, so an error in it ends the request with no
  // item added. It travels as comando's last argument, while the two charges place theirs inside
  // args through con_clave.
  auto clave = clave_de_operacion(ll);
  if (!clave) return std::unexpected(clave.error());
  json args{{"pedidoId", ll.params.at(0)}, {"productoId", b.producto_id}, {"cantidad", b.cantidad.value_or(1)}};
  si_hay(args, "infoAdicional", b.info_adicional);
  auto r = comando(e, ll, "rest_agregar_item", args, *clave);
  if (!r) return r;
  return json{{"ok", true}, {"item_id", std::move(*r)}};
}

// The path carries the item's id, not the order's. The command's reply is dropped, so the phone
// learns only that the removal succeeded.
Api<json> quitar(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "rest_eliminar_item", json{{"itemId", ll.params.at(0)}});
  if (!r) return r;
  return json{{"ok", true}};
}

// A field of a reply's record, or `otro` when it is absent or null.
json campo(const json& j, const char* clave, json otro) {
  // On a value that is not an object, find gives end(), so a null reply also yields otro. The
  // result is a copy, which lets a caller move the record afterwards.
  auto it = j.find(clave);
  return it == j.end() || it->is_null() ? otro : *it;
}

// Sends the order's items to the kitchen, then builds both the reply and the push text from what
// the command returned. The caller is resolved once because two commands run as that user.
Api<json> a_cocina(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto r = comando(e, *u, "rest_enviar_cocina", json{{"pedidoId", ll.params.at(0)}});
  if (!r) return r;
  // Each item is rebuilt with five fixed fields. The fallbacks keep the types the phone and the
  // code below expect: cantidad falls back to a number and producto_nombre to text, since both are
  // read back with get when a single item is announced.
  json items = json::array();
  for (const auto& i : *r)
    items.push_back(json{{"id", campo(i, "id", 0)},
                         {"producto_nombre", campo(i, "producto_nombre", "")},
                         {"cantidad", campo(i, "cantidad", 0.0)},
                         {"info_adicional", campo(i, "info_adicional", nullptr)},
                         {"destino_preparacion", campo(i, "destino_preparacion", "")}});
  // Counted before items is moved into the reply, which also reports it as total. With 0 items
  // nobody is notified, and the answer is still ok with an empty list.
  const auto n = items.size();
  // The kitchen's phones hear of it; the reply never waits for the push service.
  if (n > 0) {
    // The fallback label, such as "Pedido #12". It stays when the lookup below fails or gives no
    // table name; that failure is not returned, because by then the items have already been sent
    // to the kitchen.
    std::string etiqueta = "Pedido #" + std::to_string(ll.params.at(0));
    // The order's table as the restaurant area names it.
    if (auto d = comando(e, *u, "rest_obtener_pedido", json{{"id", ll.params.at(0)}})) {
      const std::string mesa = campo(*d, "mesa_nombre", "").get<std::string>();
      if (!mesa.empty()) etiqueta = mesa;
    }
    std::string cuerpo;
    // One item is named with its quantity, as in "Mesa 4 · Sopa (x2)"; three items give "Mesa 4 ·
    // 3 ítems nuevos".
    if (n == 1) {
      char cant[32];
      std::snprintf(cant, sizeof cant, "%.0f", items[0]["cantidad"].get<double>());
      cuerpo = etiqueta + " · " + items[0]["producto_nombre"].get<std::string>() + " (x" + cant + ")";
    } else {
      cuerpo = etiqueta + " · " + std::to_string(n) + " ítems nuevos";
    }
    // ve_cocina is also the permission that the kitchen queue's routes ask for. The data part
    // repeats the order's id and label as separate fields, so they need not be parsed out of the
    // text.
    notificar(e, "ve_cocina", "🍳 Nueva comanda", cuerpo,
              json{{"tipo", "cocina_nueva"}, {"pedido_id", ll.params.at(0)}, {"mesa", etiqueta}});
  }
  return json{{"ok", true}, {"items", std::move(items)}, {"total", n}};
}

// Asks for the bill only; no payment is taken here, that is cobrar's or cobrar_parte's work.
Api<json> cuenta(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "rest_pedir_cuenta", json{{"pedidoId", ll.params.at(0)}});
  if (!r) return r;
  return json{{"ok", true}};
}

// An order is cancelled only from a state that allows it: a charged order
// stays charged, and a refusal is an error, never a success.
Api<json> cancelar(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "rest_cancelar_pedido", json{{"id", ll.params.at(0)}});
  if (!r) return r;
  return json{{"ok", true}};
}

// The charge is the restaurant area's one charge: state checked, one
// transaction, each line at its VAT rate, advances applied, the credit
// remainder as a receivable, and a retry with the same key charging nothing.
Api<json> cobrar(Puerta& e, const Llamada& ll) {
  auto b = ll.leer<CobrarPedidoReq>();
  // es_fiado decides the payment form: with es_fiado true and forma_pago "EFECTIVO", the command
  // gets "CREDITO". Without it the phone's own value passes through. A missing monto_recibido
  // becomes 0 and a missing tipo_documento "NOTA_VENTA".
  json args{{"pedidoId", ll.params.at(0)},
            {"formaPago", b.es_fiado.value_or(false) ? std::string("CREDITO") : b.forma_pago},
            {"montoRecibido", b.monto_recibido.value_or(0)},
            {"tipoDocumento", b.tipo_documento.value_or("NOTA_VENTA")}};
  si_hay(args, "bancoId", b.banco_id);
  si_hay(args, "referenciaPago", b.referencia_pago);
  si_hay(args, "clienteId", b.cliente_id);
  if (b.pagos) args["pagos"] = rec::write(*b.pagos);
  // Must come before the command runs: the key is part of the charge's arguments, and without it a
  // retry cannot be matched to the first attempt.
  con_clave(args, ll.req);
  auto r = comando(e, ll, "rest_cerrar_pedido", args);
  if (!r) return r;
  // The order of the fields matters: a braced list is evaluated left to right, so venta_id is
  // copied out before the whole record is moved into venta. Swapped, it would be read from an
  // emptied value and fall back to 0.
  return json{{"ok", true}, {"venta_id", campo(*r, "venta_id", 0)}, {"venta", std::move(*r)}};
}

// Registers an advance on the order. As in ruta_agregar_item, an error in the operation key
// returns before anything is recorded.
Api<json> abono(Puerta& e, const Llamada& ll) {
  auto b = ll.leer<AbonoReq>();
  auto clave = clave_de_operacion(ll);
  if (!clave) return std::unexpected(clave.error());
  json args{{"pedidoId", ll.params.at(0)}, {"monto", b.monto}, {"formaPago", b.forma_pago}};
  si_hay(args, "bancoId", b.banco_id);
  si_hay(args, "referenciaPago", b.referencia_pago);
  auto r = comando(e, ll, "rest_registrar_abono", args, *clave);
  if (!r) return r;
  return json{{"ok", true}, {"detalle", std::move(*r)}};
}

Api<json> ruta_unir_mesas(Puerta& e, const Llamada& ll) {
  auto b = ll.leer<UnirMesasReq>();
  // Checked here so that an empty selection gets a clear request error and the command is not run
  // at all.
  if (b.mesas_ids.empty()) return error_solicitud("Debe seleccionar al menos una mesa");
  auto r = comando(e, ll, "rest_unir_mesas", json{{"pedidoId", ll.params.at(0)}, {"mesasIds", b.mesas_ids}});
  if (!r) return r;
  return json{{"ok", true}};
}

// Parameters follow the order of the path: 0 is the order and 1 the extra table. Changing the
// route's path means changing these indexes too.
Api<json> desunir(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "rest_desunir_mesa", json{{"pedidoId", ll.params.at(0)}, {"mesaId", ll.params.at(1)}});
  if (!r) return r;
  return json{{"ok", true}};
}

Api<json> libres(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "rest_listar_mesas_libres_para_unir", json{{"pedidoId", ll.params.at(0)}});
  if (!r) return r;
  return json{{"ok", true}, {"mesas", std::move(*r)}};
}

Api<json> dividir(Puerta& e, const Llamada& ll) {
  auto b = ll.leer<DividirReq>();
  // Both limits are accepted: 2 and 20 pass, 1 and 21 are refused before the command runs.
  if (b.n_partes < 2 || b.n_partes > 20) return error_solicitud("n_partes debe ser entre 2 y 20");
  auto r = comando(e, ll, "rest_dividir_cuenta", json{{"pedidoId", ll.params.at(0)}, {"nPartes", b.n_partes}});
  if (!r) return r;
  return json{{"ok", true}, {"subcuentas", std::move(*r)}};
}

Api<json> subcuentas(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "rest_listar_subcuentas", json{{"pedidoId", ll.params.at(0)}});
  if (!r) return r;
  return json{{"ok", true}, {"subcuentas", std::move(*r)}};
}

Api<json> anular_division(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "rest_cancelar_division", json{{"pedidoId", ll.params.at(0)}});
  if (!r) return r;
  return json{{"ok", true}};
}

Api<json> cobrar_parte(Puerta& e, const Llamada& ll) {
  auto b = ll.leer<CobrarSubcuentaReq>();
  // Cash is assumed when no payment form is given. The id is the part's, not the order's.
  json args{{"subcuentaId", ll.params.at(0)}, {"formaPago", b.forma_pago.value_or("EFECTIVO")}};
  si_hay(args, "bancoId", b.banco_id);
  si_hay(args, "referenciaPago", b.referencia_pago);
  con_clave(args, ll.req);
  auto r = comando(e, ll, "rest_marcar_subcuenta_cobrada", args);
  if (!r) return r;
  // Unlike the other handlers, the command's fields stay at the top level of the reply. ok is
  // written last, so it replaces any field of that name; a null reply simply becomes an object
  // holding ok.
  json j = std::move(*r);
  j["ok"] = true;
  return j;
}

Api<json> cocina(Puerta& e, const Llamada& ll) {
  auto r = comando(e, ll, "rest_listar_items_cocina_pendientes", json::object());
  if (!r) return r;
  // Taken before the reply is moved into items; afterwards the size would be lost.
  const auto n = r->size();
  return json{{"ok", true}, {"items", std::move(*r)}, {"total", n}};
}

Api<json> marcar_cocina(Puerta& e, const Llamada& ll) {
  auto b = ll.leer<CocinaEstadoReq>();
  auto r = comando(e, ll, "rest_marcar_item_cocina", json{{"itemId", ll.params.at(0)}, {"estado", b.estado}});
  if (!r) return r;
  return json{{"ok", true}};
}

}  // namespace

// The route table. A handler that calls ll.leer has validar with the same record type in its row,
// and the others have nullptr; change the two together. Permissions differ by task: serving,
// cancelling, charging, joining tables, splitting the bill and kitchen work each ask for their
// own, and the table and order reads accept either serving or kitchen.
std::vector<DefRuta> rutas_mesas() {
  return {
      {"GET", "/api/v1/app/mesas", listar_mesas, nullptr, Consulta::Ninguna, {"rest_listar_mesas_con_estado"}, PermisoMovil{{"atiende_mesas", "ve_cocina"}, "Falta permiso atiende_mesas o ve_cocina"}},
      {"POST", "/api/v1/app/pedidos/abrir", abrir, validar<AbrirPedidoReq>, Consulta::Ninguna, {"rest_abrir_pedido"}, permiso_movil("atiende_mesas")},
      {"GET", "/api/v1/app/pedidos/:id", obtener_pedido, nullptr, Consulta::Ninguna, {"rest_obtener_pedido"}, PermisoMovil{{"atiende_mesas", "ve_cocina"}, "Falta permiso atiende_mesas o ve_cocina"}},
      {"GET", "/api/v1/app/pedidos/mesa/:mesa_id", pedido_de_mesa, nullptr, Consulta::Ninguna, {"rest_obtener_pedido_mesa"}, PermisoMovil{{"atiende_mesas", "ve_cocina"}, "Falta permiso atiende_mesas o ve_cocina"}},
      {"POST", "/api/v1/app/pedidos/:id/items", ruta_agregar_item, validar<AgregarItemReq>, Consulta::Ninguna, {"rest_agregar_item"}, permiso_movil("atiende_mesas")},
      {"DELETE", "/api/v1/app/pedidos/items/:item_id", quitar, nullptr, Consulta::Ninguna, {"rest_eliminar_item"}, permiso_movil("atiende_mesas")},
      {"POST", "/api/v1/app/pedidos/:id/enviar-cocina", a_cocina, nullptr, Consulta::Ninguna, {"rest_enviar_cocina"}, permiso_movil("atiende_mesas")},
      {"POST", "/api/v1/app/pedidos/:id/pedir-cuenta", cuenta, nullptr, Consulta::Ninguna, {"rest_pedir_cuenta"}, permiso_movil("atiende_mesas")},
      {"POST", "/api/v1/app/pedidos/:id/cancelar", cancelar, nullptr, Consulta::Ninguna, {"rest_cancelar_pedido"}, permiso_movil("cancela_pedido")},
      {"POST", "/api/v1/app/pedidos/:id/cobrar", cobrar, validar<CobrarPedidoReq>, Consulta::Ninguna, {"rest_cerrar_pedido"}, permiso_movil("cobra_caja")},
      {"POST", "/api/v1/app/pedidos/:id/abono", abono, validar<AbonoReq>, Consulta::Ninguna, {"rest_registrar_abono"}, permiso_movil("cobra_caja")},
      {"POST", "/api/v1/app/pedidos/:id/unir-mesas", ruta_unir_mesas, validar<UnirMesasReq>, Consulta::Ninguna, {"rest_unir_mesas"}, permiso_movil("une_mesas")},
      {"DELETE", "/api/v1/app/pedidos/:pedido_id/mesas-extra/:mesa_id", desunir, nullptr, Consulta::Ninguna, {"rest_desunir_mesa"}, permiso_movil("une_mesas")},
      {"GET", "/api/v1/app/pedidos/:id/mesas-libres-para-unir", libres, nullptr, Consulta::Ninguna, {"rest_listar_mesas_libres_para_unir"}, permiso_movil("une_mesas")},
      {"POST", "/api/v1/app/pedidos/:id/dividir", dividir, validar<DividirReq>, Consulta::Ninguna, {"rest_dividir_cuenta"}, permiso_movil("divide_cuenta")},
      {"GET", "/api/v1/app/pedidos/:id/subcuentas", subcuentas, nullptr, Consulta::Ninguna, {"rest_listar_subcuentas"}},
      {"POST", "/api/v1/app/pedidos/:id/cancelar-division", anular_division, nullptr, Consulta::Ninguna, {"rest_cancelar_division"}, permiso_movil("divide_cuenta")},
      {"POST", "/api/v1/app/subcuentas/:id/cobrar", cobrar_parte, validar<CobrarSubcuentaReq>, Consulta::Ninguna, {"rest_marcar_subcuenta_cobrada"}, permiso_movil("cobra_caja")},
      {"GET", "/api/v1/app/cocina/items", cocina, nullptr, Consulta::Ninguna, {"rest_listar_items_cocina_pendientes"}, permiso_movil("ve_cocina")},
      {"POST", "/api/v1/app/cocina/items/:id/estado", marcar_cocina, validar<CocinaEstadoReq>, Consulta::Ninguna, {"rest_marcar_item_cocina"}, permiso_movil("ve_cocina")},
  };
}

}  // namespace pos::movil
