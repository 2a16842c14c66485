// Money on an order: advances held until it is charged, the charge of the
// whole order as one sale, and split bills charged part by part. Every
// charge goes through the ordinary sale registration inside the same
// transaction that checks and moves the order, so an order or a part is
// charged once, and a retried charge finds the first one's result.
#include <algorithm>
#include <string>
#include <vector>

#include "catalogo/series.hpp"
#include "db/idempotencia.hpp"
#include "reglas/caja.hpp"
#include "reglas/ventas.hpp"
#include "restaurante/acciones.hpp"
#include "restaurante/comun.hpp"
#include "restaurante/division.hpp"
#include "restaurante/restaurante.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "ventas/ventas.hpp"

namespace pos {

using namespace restaurante;

namespace {

constexpr const char* kSinSesionCobro = "Debe iniciar sesión para cobrar";

// An advance not yet used by a sale. monto is in currency units, not cents, because it is passed
// on unchanged as the amount of a payment.
struct AbonoRetenido {
  int64_t id = 0;
  double monto = 0;
  std::string forma_pago;
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia_pago;
};

// Reads only HOLDING rows, so an advance that a sale already took is not counted as payment again.
// The id order keeps the payments of the sale in the order the advances were taken.
std::vector<AbonoRetenido> abonos_retenidos(Conn& c, int64_t pedido_id) {
  std::vector<AbonoRetenido> out;
  auto st = c.prepare(R"(SELECT id, monto, forma_pago, banco_id, referencia_pago FROM rest_pedido_abonos
                         WHERE pedido_id = ?1 AND estado = 'HOLDING' ORDER BY id)");
  st.bind_all(pedido_id);
  while (st.step()) out.push_back({st.i64(0), st.num(1), st.text(2), st.opt_i64(3), st.opt_text(4)});
  return out;
}

// A charge already made under `clave`: what it charged and its answer.
struct CobroPrevio {
  // Both ids are kept so that the charging functions can tell a true retry from a key reused on
  // another order or part. subcuenta_id stays empty when the whole order was charged.
  int64_t pedido_id = 0;
  std::optional<int64_t> subcuenta_id;
  json resultado;
};

// A charge's key in the project's one key store (db/idempotencia.hpp), kept
// apart from the keys the LAN server takes from a till's header, which never
// hold ':'. With it: what was charged (the order, the part) and the answer.
std::string clave_de_cobro(const std::string& clave) { return "rest_cobro:" + clave; }

// Charges of the restaurant's orders carry their key among their arguments,
// from the window and the phones alike: one sender for the store.
constexpr std::string_view kOrigenCobro = "restaurante";

constexpr const char* kClaveAjena = "Esa clave de cobro ya se usó para otro cobro. Vuelva a intentarlo desde la mesa.";

// The charge `comando` made under `clave`; refused when the key is another
// operation's.
Result<std::optional<CobroPrevio>> cobro_previo(Conn& c, const std::string& clave, std::string_view comando) {
  // There are three outcomes: an error when the key belongs to another operation, an empty
  // optional when the key is new and the charge may go on, and a filled one when this is a retry
  // to be answered from the store.
  if (idempotencia::rechazo_de_clave(c, clave_de_cobro(clave), kOrigenCobro, comando))
    return fail(TipoError::Conflicto, kClaveAjena);
  auto guardada = idempotencia::respuesta(c, clave_de_cobro(clave), kOrigenCobro, comando);
  if (!guardada) return std::optional<CobroPrevio>();
  json r = rec::parse_json(*guardada);
  CobroPrevio p;
  p.pedido_id = r.value("pedido_id", int64_t{0});
  // guardar_cobro writes null here for a whole order, so the type is checked before the number is
  // read.
  if (r.contains("subcuenta_id") && r["subcuenta_id"].is_number_integer()) p.subcuenta_id = r["subcuenta_id"].get<int64_t>();
  p.resultado = r.value("resultado", json());
  return std::optional<CobroPrevio>(std::move(p));
}

// Must run inside the transaction of the charge and before its commit, so that the sale and the
// answer for a retry are kept together or not at all. Without a key nothing is stored, and a
// repeated request then meets only the state checks. The command name chosen here has to match the
// one its caller gives to cobro_previo, or the retry would not find its answer.
void guardar_cobro(Conn& c, const std::optional<std::string>& clave, int64_t pedido_id,
                   std::optional<int64_t> subcuenta_id, const json& resultado) {
  if (!clave) return;
  json r = {{"pedido_id", pedido_id},
            {"subcuenta_id", subcuenta_id ? json(*subcuenta_id) : json(nullptr)},
            {"resultado", resultado}};
  idempotencia::anotar(c, clave_de_cobro(*clave), kOrigenCobro,
                       subcuenta_id ? "rest_cobrar_subcuenta" : "rest_cerrar_pedido", r.dump());
}

// The sale of `lineas`: the held advances `abonos` as payments of their own
// form, the rest (`resto` cents) paid as `pago` says.
NuevaVenta venta_de(std::vector<VentaDetalle> lineas, const std::vector<AbonoRetenido>& abonos, int64_t resto,
                    const PagoCobroMesa& pago, const std::string& observacion) {
  NuevaVenta v;
  v.items = std::move(lineas);
  // Serials are shared out over v.items, so the lines must already have been moved in.
  if (pago.series) series::repartir(v.items, *pago.series);
  v.cliente_id = pago.cliente_id;
  v.tipo_documento = pago.tipo_documento;
  v.observacion = observacion;
  v.descuento = 0;
  // With no advance and no list of payments, the single form goes straight on the sale and v.pagos
  // is left unset.
  if (abonos.empty() && !pago.pagos) {
    v.forma_pago = pago.forma_pago;
    v.monto_recibido = pago.monto_recibido;
    v.banco_id = pago.banco_id;
    v.referencia_pago = pago.referencia_pago;
    v.es_fiado = reglas::venta_a_credito(pago.forma_pago, false);
    return v;
  }
  // Builds the payments with the held advances first, then either the caller's own list or one
  // payment for the rest. For a total of 25.00 with 10.00 held in cash and the rest by card, there
  // are two entries, 10.00 and 15.00, and the form is MIXTO. When one advance covers the whole
  // total, resto is 0, that advance is the only entry and the sale takes its form.
  std::vector<PagoMixto> partes;
  // Advances count as money received. With 10.00 held on a total of 25.00 and 20.00 handed over,
  // monto_recibido becomes 30.00, which leaves 5.00 over. Without this sum the 20.00 would look
  // short of the total.
  double abonado = 0;
  for (const auto& a : abonos) {
    abonado += a.monto;
    partes.push_back(PagoMixto{.forma_pago = a.forma_pago, .monto = a.monto, .banco_id = a.banco_id,
                               .referencia = a.referencia_pago});
  }
  // An explicit list is added as it comes; resto is not compared with it here.
  if (pago.pagos) {
    for (const auto& p : *pago.pagos) partes.push_back(p);
  } else if (resto > 0) {
    PagoMixto p;
    p.forma_pago = pago.forma_pago;
    p.monto = de_centavos(resto);
    p.banco_id = pago.banco_id;
    p.referencia = pago.referencia_pago;
    partes.push_back(std::move(p));
  }
  v.forma_pago = partes.size() == 1 ? partes[0].forma_pago : "MIXTO";
  // The change is given on what the guest handed over for the rest.
  v.monto_recibido = pago.monto_recibido > 0 ? round_cents(pago.monto_recibido + abonado) : 0;
  v.pagos = std::move(partes);
  return v;
}

// Ties every advance still held on the order to the sale that used it. It needs the id of that
// sale, so it runs after the registration, and in the same transaction, so that an advance is not
// marked as used by a sale that was not kept. Advances already applied keep their earlier sale.
void aplicar_abonos(Conn& c, int64_t pedido_id, int64_t venta_id) {
  c.run(R"(UPDATE rest_pedido_abonos SET estado = 'APLICADO', venta_id_aplicado = ?1,
           fecha_aplicado = datetime('now', 'localtime') WHERE pedido_id = ?2 AND estado = 'HOLDING')",
        venta_id, pedido_id);
}

// "Mesa: 4 (Terraza) · Pedido #12", and " · Sub-cuenta 2/3" for a part.
std::string observacion_de(Conn& c, int64_t pedido_id, std::optional<int32_t> parte = std::nullopt) {
  std::string mesa;
  std::string zona;
  int64_t partes = 0;
  // The names serve only the note on the sale, so their lookup is wrapped in ignorar_fallo. When
  // no row is found, the text still carries the order number.
  ignorar_fallo([&] {
    auto st = c.prepare(R"(SELECT m.nombre, COALESCE(z.nombre, ''),
                                  (SELECT COUNT(*) FROM rest_subcuentas s WHERE s.pedido_id = p.id)
                             FROM rest_pedidos_abiertos p JOIN rest_mesas m ON m.id = p.mesa_id
                             LEFT JOIN rest_zonas z ON z.id = m.zona_id
                            WHERE p.id = ?1)");
    st.bind_all(pedido_id);
    if (st.step()) {
      mesa = st.text(0);
      zona = st.text(1);
      partes = st.i64(2);
    }
  });
  std::string s = "Mesa: " + mesa;
  if (!zona.empty()) s += " (" + zona + ")";
  s += " · Pedido #" + std::to_string(pedido_id);
  if (parte) s += " · Sub-cuenta " + std::to_string(*parte) + "/" + std::to_string(partes);
  return s;
}

// The refusal of charging an order that is not open.
Error no_abierto_para_cobrar(std::string_view estado) {
  if (estado == "COBRADO") return Error("El pedido ya fue cobrado", TipoError::Conflicto);
  if (estado == "CANCELADO") return Error("El pedido está cancelado y no se puede cobrar", TipoError::Conflicto);
  return Error(con_estado("No se puede cobrar un pedido", estado), TipoError::Conflicto);
}

}  // namespace

// ---------------------------------------------------------------- advances

Result<int64_t> registrar_abono_pedido(Conn& c, int64_t pedido_id, double monto, const std::string& forma_pago,
                                       std::optional<int64_t> banco_id, std::optional<std::string> referencia_pago,
                                       std::optional<int64_t> usuario_id, std::optional<std::string> usuario_nombre,
                                       const std::string& terminal) {
  // Written as !(monto > 0) rather than monto <= 0 so that NaN, for which every such comparison is
  // false, is refused as well.
  if (!(monto > 0) || !importe_valido(monto)) return fail(TipoError::Invalido, "El monto del abono debe ser mayor a 0");
  auto e = leer_estado_pedido(c, pedido_id);
  if (!e) return fail(TipoError::NoEncontrado, "Pedido no encontrado");
  // The flag alone decides; the checks inside only pick the message. Their order matters, because
  // the last message holds only for an order that is open and unsplit.
  if (!acciones_pedido(*e).abonar) {
    if (!abierto(e->estado)) return fail(TipoError::Conflicto, "El pedido ya no está abierto");
    if (e->partes > 0)
      return fail(TipoError::Conflicto,
                  "La cuenta de este pedido está dividida: cobre cada sub-cuenta en lugar de abonar.");
    return fail(TipoError::Conflicto, "El pedido no tiene saldo pendiente: no hay nada que abonar.");
  }
  const double saldo = de_centavos(e->total - e->abonado);
  // About a cent above the balance is let through, in line with cobrar in acciones_pedido, which
  // accepts advances up to one cent over the total.
  if (monto > saldo + 0.01)
    return fail(TipoError::Invalido, "El abono (" + dinero(monto) + ") supera el saldo pendiente (" + dinero(saldo) + ").");
  // The advance is held in the drawer of whoever takes it.
  std::optional<int64_t> caja_id;
  // A missing drawer stops only cash, which has to lie somewhere. An advance in another form is
  // stored with a null caja_id.
  ignorar_fallo([&] { caja_id = reglas::caja_abierta_de(c, terminal); });
  if (!caja_id && a_mayusculas(forma_pago) == "EFECTIVO")
    return fail(TipoError::Conflicto, "Debe abrir la caja antes de recibir un abono en efectivo.");
  // Rounded to cents on the way in, because the held advances are later added up and compared in
  // whole cents.
  c.run(R"(INSERT INTO rest_pedido_abonos (pedido_id, monto, forma_pago, banco_id, referencia_pago, caja_id, estado,
           usuario_id, usuario_nombre) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'HOLDING', ?7, ?8))",
        pedido_id, round_cents(monto), forma_pago, banco_id, referencia_pago, caja_id, usuario_id, usuario_nombre);
  return c.last_insert_id();
}

// Wraps registrar_abono_pedido with the lock, the transaction, the user of the session and the
// protection against retries. Both the first call and a retry answer with the order as it stands
// at that moment, not with a stored reply.
Result<PedidoDetalle> registrar_abono(Context& ctx, int64_t pedido_id, double monto, const std::string& forma_pago,
                                      std::optional<int64_t> banco_id, std::optional<std::string> referencia_pago) {
  std::optional<int64_t> usuario_id;
  std::optional<std::string> usuario_nombre;
  if (auto s = ctx.sesion->get()) {
    usuario_id = s->usuario_id;
    usuario_nombre = s->nombre;
  }
  auto db = ctx.db->lock();
  Transaction tx(*db);
  // A retry whose reply was lost holds nothing more: the advance is the first one.
  if (idempotencia::respuesta_previa<int64_t>(*db, ctx, "registrar_abono"))
    return cargar_pedido_detalle(*db, pedido_id);
  auto id = registrar_abono_pedido(*db, pedido_id, monto, forma_pago, banco_id, std::move(referencia_pago), usuario_id,
                                   std::move(usuario_nombre), ctx.terminal);
  if (!id) return fail(id.error());
  // Noted before the commit, so the advance and the mark that stops a second one are stored
  // together.
  idempotencia::anotar_respuesta(*db, ctx, "registrar_abono", *id);
  tx.commit();
  return cargar_pedido_detalle(*db, pedido_id);
}

// ---------------------------------------------------------------- charging a whole order

Result<ResultadoCobroPedido> cobrar_pedido(Context& ctx, int64_t pedido_id, const PagoCobroMesa& pago) {
  auto sesion = ctx.sesion->get();
  if (!sesion) return fail(TipoError::SinSesion, kSinSesionCobro);
  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  // The key is looked up before the state of the order. On a retry the order is already COBRADO,
  // and the checks below would refuse it instead of returning the result of the first charge.
  if (pago.clave) {
    auto previo = cobro_previo(c, *pago.clave, "rest_cerrar_pedido");
    if (!previo) return fail(previo.error());
    if (*previo) {
      // A key used for another order, or for one part of a split bill, is refused rather than
      // answered with the result of a different charge.
      if ((*previo)->pedido_id != pedido_id || (*previo)->subcuenta_id) return fail(TipoError::Conflicto, kClaveAjena);
      return rec::read<ResultadoCobroPedido>((*previo)->resultado);
    }
  }
  auto e = leer_estado_pedido(c, pedido_id);
  if (!e) return fail(TipoError::NoEncontrado, "Pedido no encontrado");
  const int64_t total = e->total;
  const int64_t abonado = e->abonado;
  // Once the order is known to be open, unsplit and with lines, the only ground left is advances
  // above the total by more than a cent, for example 2500 cents held against 2000.
  if (!acciones_pedido(*e).cobrar) {
    if (!abierto(e->estado)) return fail(no_abierto_para_cobrar(e->estado));
    if (e->partes > 0) return fail(TipoError::Conflicto, "La cuenta de este pedido está dividida: cobre cada sub-cuenta.");
    if (e->items == 0) return fail(TipoError::Invalido, "El pedido no tiene ítems para cobrar");
    return fail(TipoError::Invalido, "Los abonos (" + dinero(de_centavos(abonado)) + ") superan el total del pedido (" +
                dinero(de_centavos(total)) + "). Agregue los ítems que faltan antes de cobrar.");
  }
  // The lines are read again under the lock that covered leer_estado_pedido, so they are the ones
  // the total was worked out from.
  auto lineas = lineas_venta(lineas_cobro(c, pedido_id));
  const auto abonos = abonos_retenidos(c, pedido_id);
  // cobrar allows advances one cent over the total, which would make the difference -1; the floor
  // keeps the rest from being negative.
  const int64_t resto = std::max<int64_t>(0, total - abonado);

  // The sale is registered on this same connection, inside the open transaction, so it stands or
  // falls with the changes to the order that follow.
  auto venta = registrar_venta_en(ctx, c, *sesion, venta_de(std::move(lineas), abonos, resto, pago, observacion_de(c, pedido_id)));
  if (!venta) return fail(venta.error());
  const int64_t venta_id = *venta->venta.id;
  // The state is tested again in the UPDATE itself. Unless exactly one row changes, the function
  // leaves before the commit, and the sale just registered is not confirmed.
  if (c.run(R"(UPDATE rest_pedidos_abiertos SET estado = 'COBRADO', venta_id = ?1,
               fecha_cierre = datetime('now', 'localtime') WHERE id = ?2 AND estado IN ('ABIERTO', 'CUENTA_PEDIDA'))",
            venta_id, pedido_id) != 1)
    return fail(TipoError::Conflicto, "El pedido cambió mientras se cobraba. Vuelva a abrirlo.");
  aplicar_abonos(c, pedido_id, venta_id);

  // Total and change come from the registered sale, not from the figures above, so the answer
  // agrees with what was stored.
  ResultadoCobroPedido r;
  r.venta_id = venta_id;
  r.venta_numero = venta->venta.numero;
  r.total = venta->venta.total;
  r.abonos_aplicados = de_centavos(abonado);
  r.cambio = venta->venta.cambio;
  guardar_cobro(c, pago.clave, pedido_id, std::nullopt, rec::write(r));
  tx.commit();
  return r;
}

// ---------------------------------------------------------------- split bills

namespace {

// The parts of an order's `lineas` split in `n` with `abonos` cents of
// advances, which part 1 carries; its lines sold by serial go by whole units.
Result<std::vector<ParteCuenta>> partes_de(const std::vector<LineaCobro>& lineas, int32_t n, int64_t abonos) {
  // Runs parallel to lineas: entry i tells whether line i is sold by serial, so both must keep the
  // same order and length.
  std::vector<bool> por_serie;
  por_serie.reserve(lineas.size());
  for (const auto& l : lineas) por_serie.push_back(l.por_serie);
  return repartir_cuenta(lineas_venta(lineas), abonos, n, por_serie);
}

// The same for an order as its lines are now; caller holds the lock.
Result<std::vector<ParteCuenta>> partes_del_pedido(Conn& c, int64_t pedido_id, int32_t n, int64_t abonos) {
  return partes_de(lineas_cobro(c, pedido_id), n, abonos);
}

// The advances the parts of a divided order carry, as they were held when it
// was divided (part 1's sale takes them).
int64_t abonos_de_la_division(Conn& c, int64_t pedido_id) {
  // Reads the amounts written when the bill was divided, not the advances held now. After part 1
  // is charged its advances are no longer HOLDING, and a split worked out from those would give
  // the remaining parts other amounts than the ones stored.
  return a_centavos(suma_o_cero(c, "SELECT SUM(abono) FROM rest_subcuentas WHERE pedido_id = ?1", pedido_id));
}

// The units sold by serial each part of the divided order sells, by product,
// for its charge to ask their serials; nothing when none of its lines is
// sold by serial.
std::vector<std::vector<UnidadesPorSerieParte>> series_de_las_partes(Conn& c, int64_t pedido_id, int32_t n) {
  // Works the split out again from the current lines, since rest_subcuentas keeps only amounts and
  // not the lines of each part. If the split can no longer be made, the answer is empty instead of
  // an error, so the parts can still be listed.
  const auto lineas = lineas_cobro(c, pedido_id);
  if (std::none_of(lineas.begin(), lineas.end(), [](const LineaCobro& l) { return l.por_serie; })) return {};
  auto partes = partes_de(lineas, n, abonos_de_la_division(c, pedido_id));
  if (!partes) return {};
  std::vector<std::vector<UnidadesPorSerieParte>> out(partes->size());
  for (size_t j = 0; j < partes->size(); ++j)
    for (const auto& d : (*partes)[j].lineas) {
      const int64_t id = d.producto_id.value_or(0);
      const bool suya = std::any_of(lineas.begin(), lineas.end(),
                                    [&](const LineaCobro& l) { return l.por_serie && l.producto_id == id; });
      if (!suya) continue;
      auto& del_producto = out[j];
      // Several lines of one product within a part are merged into one entry: lines of 1 and 2
      // units ask for 3 serials.
      auto ya = std::find_if(del_producto.begin(), del_producto.end(),
                             [&](const UnidadesPorSerieParte& u) { return u.producto_id == id; });
      if (ya == del_producto.end()) {
        UnidadesPorSerieParte u;
        u.producto_id = id;
        u.nombre = c.scalar_text("SELECT nombre FROM productos WHERE id = ?1", id).value_or("");
        u.unidades = d.cantidad;
        del_producto.push_back(std::move(u));
      } else {
        ya->unidades += d.cantidad;
      }
    }
  return out;
}

}  // namespace

// Lists the parts by number, then adds two things that need the whole list: which charge would
// free the table, and the serials each part has to give. An order that is not split gives an empty
// list.
Result<std::vector<Subcuenta>> listar_subcuentas_pedido(Conn& c, int64_t pedido_id) {
  std::vector<Subcuenta> out;
  // The left joins keep parts that have no bank account or sale yet, as is the case before they
  // are charged.
  auto st = c.prepare(R"(SELECT s.id, s.pedido_id, s.numero, s.total, s.estado, s.forma_pago, s.banco_id, b.nombre,
      s.referencia_pago, s.venta_id, v.numero, s.fecha_cobro, p.estado
      FROM rest_subcuentas s LEFT JOIN cuentas_banco b ON b.id = s.banco_id LEFT JOIN ventas v ON v.id = s.venta_id
      LEFT JOIN rest_pedidos_abiertos p ON p.id = s.pedido_id
      WHERE s.pedido_id = ?1 ORDER BY s.numero)");
  st.bind_all(pedido_id);
  while (st.step()) {
    Subcuenta s{st.i64(0),      st.i64(1),      static_cast<int32_t>(st.i64(2)), st.num(3),
                st.text(4),     st.opt_text(5), st.opt_i64(6),                   st.opt_text(7),
                st.opt_text(8), st.opt_i64(9),  st.opt_text(10),                 st.opt_text(11)};
    s.acciones = acciones_subcuenta(st.opt_text(12).value_or(""), s.estado);
    out.push_back(std::move(s));
  }
  // Charging the last part still to be charged closes the order and frees its table.
  const auto pendientes = std::count_if(out.begin(), out.end(), [](const Subcuenta& s) { return s.estado == "PENDIENTE"; });
  // Set in a second pass because it depends on the count over all parts. With three parts of which
  // two are COBRADA, the third gets libera_mesa; with two still pending, neither does.
  for (auto& s : out)
    if (s.acciones) s.acciones->libera_mesa = s.acciones->cobrar && pendientes == 1;
  if (!out.empty()) {
    // Matched by position: the rows come ordered by numero, counted from 1, so out[0] is part 1,
    // as is the first entry of the split.
    auto series = series_de_las_partes(c, pedido_id, static_cast<int32_t>(out.size()));
    for (size_t j = 0; j < series.size() && j < out.size(); ++j) out[j].por_serie = std::move(series[j]);
  }
  return out;
}

namespace {

constexpr const char* kPartesFueraDeRango = "El número de partes debe ser entre 2 y 20";

}  // namespace

// Shows what each part would pay without writing anything. It feeds the split the same inputs as
// dividir_cuenta, so the amounts agree as long as the lines and advances do not change in between.
Result<VistaDivision> vista_division(Context& ctx, int64_t pedido_id, int32_t n_partes) {
  if (n_partes < 2 || n_partes > 20) return fail(TipoError::Invalido, kPartesFueraDeRango);
  auto db = ctx.db->lock();
  Conn& c = *db;
  if (!leer_estado_pedido(c, pedido_id)) return fail(TipoError::NoEncontrado, "Pedido no encontrado");
  auto partes = partes_del_pedido(c, pedido_id, n_partes, abonos_retenidos_centavos(c, pedido_id));
  if (!partes) return fail(partes.error());
  VistaDivision v;
  for (const auto& p : *partes) v.partes.push_back(de_centavos(p.a_pagar));
  return v;
}

// Divides an open order into parts and stores their amounts. The lock is held from the first check
// to the final listing, so the state, the lines and the advances belong to one moment.
Result<std::vector<Subcuenta>> dividir_cuenta(Context& ctx, int64_t pedido_id, int32_t n_partes) {
  if (n_partes < 2 || n_partes > 20) return fail(TipoError::Invalido, kPartesFueraDeRango);
  auto db = ctx.db->lock();
  Conn& c = *db;
  auto e = leer_estado_pedido(c, pedido_id);
  if (!e) return fail(TipoError::NoEncontrado, "Pedido no encontrado");
  if (!acciones_pedido(*e).dividir) {
    if (!abierto(e->estado)) return fail(TipoError::Conflicto, con_estado("No se puede dividir un pedido", e->estado));
    if (e->partes > 0)
      return fail(TipoError::Conflicto, "Este pedido ya está dividido. Cancele la división actual primero.");
    // Nothing owed: the split itself says why (no lines, or the advances cover it).
  }
  auto partes = partes_del_pedido(c, pedido_id, n_partes, abonos_retenidos_centavos(c, pedido_id));
  if (!partes) return fail(partes.error());
  // All parts go in or none do, because the number of rows is later taken as the number of parts
  // when the split is worked out again.
  Transaction tx(c);
  // Entry j is stored as numero j + 1, and cobrar_subcuenta goes back with numero - 1. The column
  // total holds what is left to pay, total_venta the amount of the part's sale, and abono the
  // advances it carries.
  for (size_t j = 0; j < partes->size(); ++j)
    c.run("INSERT INTO rest_subcuentas (pedido_id, numero, total, total_venta, abono) VALUES (?1, ?2, ?3, ?4, ?5)",
          pedido_id, static_cast<int64_t>(j + 1), de_centavos((*partes)[j].a_pagar),
          de_centavos((*partes)[j].total_venta), de_centavos((*partes)[j].abono));
  tx.commit();
  return listar_subcuentas_pedido(c, pedido_id);
}

Result<void> cancelar_division(Context& ctx, int64_t pedido_id) {
  auto db = ctx.db->lock();
  Conn& c = *db;
  auto e = leer_estado_pedido(c, pedido_id);
  if (!e) return fail(TipoError::NoEncontrado, "Pedido no encontrado");
  if (!acciones_pedido(*e).cancelar_division) {
    // Charged parts are reported first, since they rule out undoing the split whatever the state
    // of the order.
    if (e->partes_cobradas > 0)
      return fail(TipoError::Conflicto, "No se puede cancelar la división: ya hay " + std::to_string(e->partes_cobradas) +
                                            " sub-cuenta(s) cobrada(s).");
    if (!abierto(e->estado))
      return fail(TipoError::Conflicto, con_estado("No se puede cancelar la división de un pedido", e->estado));
    return fail(TipoError::Conflicto, "La cuenta de este pedido no está dividida");
  }
  // Only the parts are removed. The advances stay held on the order, which can then be charged
  // whole or divided again.
  c.run("DELETE FROM rest_subcuentas WHERE pedido_id = ?1", pedido_id);
  return {};
}

// Charges one part as a sale of its own. The lines of the part are rebuilt by repeating the split
// and are accepted only if the amounts match the stored ones; then the sale is registered, the
// part is marked, and the last part also closes the order. All of it shares one transaction.
Result<ResultadoCobroSubcuenta> cobrar_subcuenta(Context& ctx, int64_t subcuenta_id, const PagoCobroMesa& pago) {
  auto sesion = ctx.sesion->get();
  if (!sesion) return fail(TipoError::SinSesion, kSinSesionCobro);
  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  // As with a whole order, a retry must be answered before the state checks, which would find the
  // part already COBRADA.
  if (pago.clave) {
    auto previo = cobro_previo(c, *pago.clave, "rest_cobrar_subcuenta");
    if (!previo) return fail(previo.error());
    if (*previo) {
      // The stored id is optional, and an empty one differs from any number, so the key of a
      // whole-order charge is refused here too.
      if ((*previo)->subcuenta_id != subcuenta_id) return fail(TipoError::Conflicto, kClaveAjena);
      return rec::read<ResultadoCobroSubcuenta>((*previo)->resultado);
    }
  }
  int64_t pedido_id = 0, numero = 0;
  double total = 0, total_venta = 0;
  std::string estado;
  {
    bool hallada = false;
    try {
      auto st = c.prepare("SELECT pedido_id, numero, total, total_venta, estado FROM rest_subcuentas WHERE id = ?1");
      st.bind_all(subcuenta_id);
      if (st.step()) {
        pedido_id = st.i64(0);
        numero = st.i64(1);
        total = st.num(2);
        total_venta = st.num(3);
        estado = st.text(4);
        hallada = true;
      }
    } catch (const DbError& e) {
      tolerar_fallo(e);
    }
    if (!hallada) return fail(TipoError::NoEncontrado, "Sub-cuenta no encontrada");
  }
  {
    auto estado_del_pedido = estado_pedido(c, pedido_id);
    if (!estado_del_pedido) return fail(TipoError::NoEncontrado, "Pedido no encontrado");
    if (!acciones_subcuenta(*estado_del_pedido, estado).cobrar) {
      // Checked before the state of the order: once the last part is charged the order is COBRADO
      // too, and the message about the part is the more exact one.
      if (estado == "COBRADA") return fail(TipoError::Conflicto, "Esta sub-cuenta ya fue cobrada");
      return fail(no_abierto_para_cobrar(*estado_del_pedido));
    }
  }

  // The split is worked out again as it was made: the same lines and the
  // advances held then, which part 1 carries.
  const int64_t n = c.scalar_i64("SELECT COUNT(*) FROM rest_subcuentas WHERE pedido_id = ?1", pedido_id).value_or(0);
  // These are the advances held now, while the split below uses those recorded when the bill was
  // divided. The two are compared before any advance is used.
  const auto abonos = abonos_retenidos(c, pedido_id);
  auto partes = partes_del_pedido(c, pedido_id, static_cast<int32_t>(n), abonos_de_la_division(c, pedido_id));
  // The order of the tests matters: the split must exist and numero must lie within 1 to n before
  // the part is indexed. Amounts are compared in cents, so a difference of one cent in the rebuilt
  // part is enough to refuse the charge.
  if (!partes || numero < 1 || numero > n || (*partes)[numero - 1].a_pagar != a_centavos(total) ||
      (*partes)[numero - 1].total_venta != a_centavos(total_venta))
    return fail(TipoError::Conflicto,
                "La cuenta cambió desde que se dividió. Cancele la división y vuelva a dividirla.");
  auto& parte = (*partes)[numero - 1];
  // The part that carries the advances uses all that are held, so their sum must equal what was
  // recorded. With 600 cents recorded and 500 held now, the payments would fall short of the sale
  // by 100.
  if (parte.abono > 0) {
    int64_t retenido = 0;
    for (const auto& a : abonos) retenido += a_centavos(a.monto);
    if (retenido != parte.abono)
      return fail(TipoError::Conflicto,
                  "Los abonos del pedido cambiaron desde que se dividió. Cancele la división y vuelva a dividirla.");
  }

  ResultadoCobroSubcuenta r;
  // A part whose share is 0 cents registers no sale. It is still marked as charged below, with a
  // null venta_id, so that it does not keep the order open.
  if (parte.total_venta > 0) {
    // Parts that carry no advance get an empty list, so venta_de takes a_pagar in the form the
    // guest chose, or the list of payments if one was given.
    std::vector<AbonoRetenido> suyos = parte.abono > 0 ? abonos : std::vector<AbonoRetenido>{};
    auto venta = registrar_venta_en(
        ctx, c, *sesion,
        venta_de(std::move(parte.lineas), suyos, parte.a_pagar, pago,
                 observacion_de(c, pedido_id, static_cast<int32_t>(numero))));
    if (!venta) return fail(venta.error());
    r.venta_id = venta->venta.id;
    r.venta_numero = venta->venta.numero;
    if (parte.abono > 0) aplicar_abonos(c, pedido_id, *r.venta_id);
  }
  // Comes after the sale, whose id it stores, and before the count of pending parts, which must no
  // longer include this one.
  c.run(R"(UPDATE rest_subcuentas SET estado = 'COBRADA', forma_pago = ?1, banco_id = ?2, referencia_pago = ?3,
           venta_id = ?4, fecha_cobro = datetime('now', 'localtime') WHERE id = ?5 AND estado = 'PENDIENTE')",
        pago.forma_pago, pago.banco_id, pago.referencia_pago, r.venta_id, subcuenta_id);
  const int64_t pendientes =
      c.scalar_i64("SELECT COUNT(*) FROM rest_subcuentas WHERE pedido_id = ?1 AND estado = 'PENDIENTE'", pedido_id)
          .value_or(0);
  if (pendientes == 0) {
    // An order has room for one sale only, so it points to that of the lowest-numbered part that
    // has one; the others are reached through rest_subcuentas. If no part registered a sale, the
    // value stays null.
    auto venta_pedido = c.scalar_i64(
        "SELECT venta_id FROM rest_subcuentas WHERE pedido_id = ?1 AND venta_id IS NOT NULL ORDER BY numero LIMIT 1",
        pedido_id);
    c.run(R"(UPDATE rest_pedidos_abiertos SET estado = 'COBRADO', venta_id = ?1,
             fecha_cierre = datetime('now', 'localtime') WHERE id = ?2)",
          venta_pedido, pedido_id);
  }
  // Filled in before guardar_cobro, because a retry is given the stored copy: it reports the parts
  // pending at the time of this charge, even if others were charged since.
  r.todas_cobradas = pendientes == 0;
  r.pendientes = static_cast<int32_t>(pendientes);
  guardar_cobro(c, pago.clave, pedido_id, subcuenta_id, rec::write(r));
  tx.commit();
  return r;
}

}  // namespace pos
