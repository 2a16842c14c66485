// The dining room and its orders: the table map, the order detail, the
// order's states, its lines and the kitchen queue, and joined tables.
#include <algorithm>
#include <string>
#include <vector>

#include "db/idempotencia.hpp"
#include "reglas/caja.hpp"
#include "restaurante/acciones.hpp"
#include "restaurante/comun.hpp"
#include "restaurante/restaurante.hpp"
#include "util/money.hpp"

namespace pos {

using namespace restaurante;

namespace {

// Runs the dining room on SQLite: it draws the table map, loads an order with its totals and
// permissions, and moves orders, lines and joined tables from one state to the next. A command
// takes the database lock, reads the order's state and asks acciones_pedido, acciones_mesa or
// acciones_item whether the step is allowed; the tests after a refusal just pick the message.
// Changes that need several statements or a check afterwards run in a Transaction, and returning
// before commit drops them. An order counts as open in the two states named here, and closing it
// keeps its row.
constexpr const char* kAbiertos = "('ABIERTO', 'CUENTA_PEDIDA')";

// The open orders opened more than a day ago that never got a line.
constexpr const char* kPedidosOlvidados = R"(SELECT p.id FROM rest_pedidos_abiertos p
    WHERE p.estado IN ('ABIERTO', 'CUENTA_PEDIDA')
      AND julianday('now', 'localtime') - julianday(p.fecha_apertura) > 1.0
      AND NOT EXISTS (SELECT 1 FROM rest_pedido_items i WHERE i.pedido_id = p.id))";

// Cancels the forgotten empty orders and gives back what was paid on them,
// all or nothing; a failure leaves everything as it was and the map is
// built all the same.
void cancelar_pedidos_olvidados(Conn& c) {
  try {
    Transaction tx(c);
    // The advances go first because the subquery finds orders by their open state. Once the next
    // statement has set them to CANCELADO it would match none of them, and their advances would
    // stay in HOLDING.
    c.run(std::string(R"(UPDATE rest_pedido_abonos SET estado = 'DEVUELTO', fecha_aplicado = datetime('now', 'localtime')
        WHERE estado = 'HOLDING' AND pedido_id IN ()") + kPedidosOlvidados + ")");
    c.run(std::string(R"(UPDATE rest_pedidos_abiertos SET estado = 'CANCELADO', fecha_cierre = datetime('now', 'localtime')
        WHERE id IN ()") + kPedidosOlvidados + ")");
    tx.commit();
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
}

// Whole minutes from `fecha` to now, or nothing without a date. julianday counts in days, so the
// difference is multiplied by 24 * 60 and the cast drops the fraction: 90 seconds give 1.5 and
// come out as 1. The date is compared with local time, so one stored in UTC would be off by the
// zone's offset.
std::optional<int64_t> minutos_desde(Conn& c, const std::optional<std::string>& fecha) {
  if (!fecha) return std::nullopt;
  try {
    return c.scalar_i64("SELECT CAST((julianday('now', 'localtime') - julianday(?1)) * 24 * 60 AS INTEGER)", *fecha);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return std::nullopt;
  }
}

// A line of an order from its first twelve columns (id … station).
PedidoItem leer_item(const Stmt& st) {
  // Columns are read by position, so each SELECT that feeds this function must start with the same
  // twelve in the same order. A query that needs more adds them from column 12 on, as
  // cargar_pedido_detalle does.
  PedidoItem it;
  it.id = st.i64(0);
  it.pedido_id = st.i64(1);
  it.producto_id = st.i64(2);
  it.producto_nombre = st.text(3);
  it.cantidad = st.num(4);
  it.precio_unit = st.num(5);
  it.info_adicional = st.opt_text(6);
  it.enviado_cocina = st.i64(7) != 0;
  it.estado_cocina = st.text(8);
  it.fecha_creacion = st.opt_text(9);
  it.fecha_envio_cocina = st.opt_text(10);
  it.destino_preparacion = st.text(11);
  return it;
}

// Finds the order in whatever state it is, closed ones included, so a caller that needs an open
// one must check that itself. The inner block ends the statement before the function returns.
std::optional<PedidoAbierto> pedido_por_id(Conn& c, int64_t id) {
  {
    auto st = c.prepare(std::string("SELECT ") + kColumnasPedido + " FROM rest_pedidos_abiertos WHERE id = ?1");
    st.bind_all(id);
    if (!st.step()) return std::nullopt;
    return leer_pedido(st);
  }
}

// The total of an order's lines as its sale will count it.
double total_lineas(Conn& c, int64_t pedido_id) { return totales_de(lineas_venta(lineas_cobro(c, pedido_id))).total; }

// Why the order's state or split forbids changing its lines (`que`: what
// the change does), or nothing when it allows it.
std::optional<Error> cambio_de_lineas_rechazado(const std::optional<EstadoPedido>& e, std::string_view que) {
  if (!e) return Error::no_encontrado("Pedido no encontrado");
  // The permission alone decides; the lines below only look for the reason. A state that isn't
  // open explains the refusal first, and an open order that is still refused is reported as a
  // split bill.
  if (acciones_pedido(*e).cambiar_items) return std::nullopt;
  if (!abierto(e->estado)) return Error::conflicto(con_estado(std::string("No se pueden ") + std::string(que) + " ítems de un pedido", e->estado));
  return Error::conflicto("La cuenta de este pedido está dividida. Cancele la división para cambiar sus ítems.");
}

// After a change of lines (inside the caller's transaction): the held
// advances must still fit in the order's total.
std::optional<std::string> abonos_exceden(Conn& c, int64_t pedido_id) {
  // Has to run after the change is written and before the commit, since it prices the lines as
  // they now stand; on a message the caller returns without committing, which undoes the change.
  // Amounts are compared in cents with one cent of slack: with 50.00 held, lines worth 49.99 pass
  // (5000 > 5000 is false) and 49.98 are refused (5000 > 4999).
  const int64_t abonos = abonos_retenidos_centavos(c, pedido_id);
  const int64_t total = a_centavos(total_lineas(c, pedido_id));
  if (abonos > total + 1)
    return "El pedido tiene abonos por " + dinero(de_centavos(abonos)) + " y quedaría en " +
           dinero(de_centavos(total)) + ". No se puede quitar más de lo ya abonado.";
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- map and detail

Result<std::vector<MesaEstado>> consultar_mapa_mesas(Context& ctx) {
  auto db = ctx.db->lock();
  Conn& c = *db;
  // Done before the tables are read and under the same lock, so a table whose forgotten order is
  // cancelled here already shows as free in this map.
  cancelar_pedidos_olvidados(c);

  // A table with the two orders it may belong to: `propio` was opened on the table itself, `unido`
  // is another table's order that it was joined to. The ids wait here until the query is finished,
  // and the orders are looked up afterwards.
  struct Fila {
    MesaEstado m;
    std::optional<int64_t> propio, unido;
  };
  std::vector<Fila> filas;
  {
    // Each subquery yields the newest open order, or NULL when there is none, in columns 7 and 8.
    // `z.orden IS NULL` is 0 for tables whose zone has an order and 1 for the rest, so tables
    // without a zone go to the end.
    auto st = c.prepare(std::string(R"(SELECT m.id, m.zona_id, z.nombre, z.color, m.nombre, m.capacidad, m.orden,
        (SELECT p.id FROM rest_pedidos_abiertos p WHERE p.mesa_id = m.id AND p.estado IN )") + kAbiertos + R"(
          ORDER BY p.id DESC LIMIT 1),
        (SELECT e.pedido_id FROM rest_pedido_mesas_extra e JOIN rest_pedidos_abiertos q ON q.id = e.pedido_id
          WHERE e.mesa_id = m.id AND q.estado IN )" + kAbiertos + R"( ORDER BY e.pedido_id DESC LIMIT 1)
        FROM rest_mesas m LEFT JOIN rest_zonas z ON z.id = m.zona_id
        WHERE m.activa = 1
        ORDER BY z.orden IS NULL, z.orden, m.orden, m.nombre)");
    while (st.step()) {
      Fila f;
      f.m.id = st.i64(0);
      f.m.zona_id = st.opt_i64(1);
      f.m.zona_nombre = st.opt_text(2);
      f.m.zona_color = st.opt_text(3);
      f.m.nombre = st.text(4);
      f.m.capacidad = static_cast<int32_t>(st.i64(5));
      f.m.orden = static_cast<int32_t>(st.i64(6));
      f.propio = st.opt_i64(7);
      f.unido = st.opt_i64(8);
      // The starting value, which stays when the table has no open order or when its order can't
      // be found in the loop below.
      f.m.estado = "LIBRE";
      f.m.acciones = acciones_mesa(f.propio.has_value(), f.unido.has_value());
      filas.push_back(std::move(f));
    }
  }

  std::vector<MesaEstado> out;
  out.reserve(filas.size());
  for (auto& f : filas) {
    MesaEstado& m = f.m;
    // The table's own order wins over one it is joined to, so the state, waiter and guests shown
    // are those of its own guests.
    auto mostrado = f.propio ? f.propio : f.unido;
    if (mostrado) {
      if (auto p = pedido_por_id(c, *mostrado)) {
        m.estado = p->estado == "CUENTA_PEDIDA" ? "CUENTA_PEDIDA" : "OCUPADA";
        m.pedido_id = p->id;
        m.mesero_nombre = p->mesero_nombre;
        m.comensales = p->comensales;
        m.fecha_apertura = p->fecha_apertura;
        m.minutos_abierta = minutos_desde(c, p->fecha_apertura);
        // A joined table points to the main table of the order instead of repeating its figures.
        // Total, advances, kitchen count and number of joined tables are filled in only for a
        // table that isn't joined, so one order's total doesn't turn up on several tables.
        if (f.unido) {
          if (auto q = pedido_por_id(c, *f.unido)) {
            m.mesa_principal_id = q->mesa_id;
            ignorar_fallo([&] { m.mesa_principal_nombre = c.scalar_text("SELECT nombre FROM rest_mesas WHERE id = ?1", q->mesa_id); });
          }
        } else {
          const int64_t id = *p->id;
          // If pricing the lines fails, the total keeps its default and the rest of the map is
          // still built.
          ignorar_fallo([&] { m.total_actual = total_lineas(c, id); });
          m.total_abonado = suma_o_cero(
              c, "SELECT SUM(monto) FROM rest_pedido_abonos WHERE pedido_id = ?1 AND estado = 'HOLDING'", id);
          // Lines that are LISTO are cooked and no longer count as pending, though they stay in
          // the kitchen queue until delivered.
          m.items_pendientes_cocina = static_cast<int32_t>(suma_o_cero(
              c, R"(SELECT COUNT(*) FROM rest_pedido_items WHERE pedido_id = ?1
                    AND estado_cocina IN ('PENDIENTE', 'EN_PREPARACION'))",
              id));
          // Counts the added tables without the main one: an order on table 4 joined with 5 and 6
          // gives 2.
          m.mesas_unidas_count = static_cast<int32_t>(
              suma_o_cero(c, "SELECT COUNT(*) FROM rest_pedido_mesas_extra WHERE pedido_id = ?1", id));
        }
      }
    }
    out.push_back(std::move(m));
  }
  return out;
}

// For callers that already hold the connection; the overload with a Context takes the lock and
// calls this one. An unknown order is an error, while a failed read of the table's name, its
// capacity or the advances still gives a detail with defaults in those places.
Result<PedidoDetalle> cargar_pedido_detalle(Conn& c, int64_t pedido_id) {
  auto p = pedido_por_id(c, pedido_id);
  if (!p) return fail(TipoError::NoEncontrado, "Pedido no encontrado");
  PedidoDetalle d;
  d.pedido = *p;
  // Stays as the name when the table's row is gone or can't be read.
  d.mesa_nombre = "?";
  try {
    auto st = c.prepare(R"(SELECT m.nombre, z.nombre FROM rest_mesas m LEFT JOIN rest_zonas z ON z.id = m.zona_id
                           WHERE m.id = ?1)");
    st.bind_all(p->mesa_id);
    if (st.step()) {
      d.mesa_nombre = st.text(0);
      d.zona_nombre = st.opt_text(1);
    }
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }

  std::vector<LineaCobro> cobro;
  {
    // The first twelve columns are the ones leer_item expects. Columns 12 and 13 are the tax rate
    // and tax-included flag stored on the line, not the product's current ones, and 14 comes from
    // the product.
    auto st = c.prepare(R"(SELECT i.id, i.pedido_id, i.producto_id, p.nombre, i.cantidad, i.precio_unit,
        i.info_adicional, i.enviado_cocina, i.estado_cocina, i.fecha_creacion, i.fecha_envio_cocina,
        COALESCE(p.destino_preparacion, 'COCINA'), i.iva_porcentaje, i.incluye_iva, COALESCE(p.requiere_serie, 0)
        FROM rest_pedido_items i JOIN productos p ON p.id = i.producto_id
        WHERE i.pedido_id = ?1 ORDER BY i.id)");
    st.bind_all(pedido_id);
    while (st.step()) {
      PedidoItem it = leer_item(st);
      it.requiere_serie = st.i64(14) != 0;
      // This copy must be made before `it` is moved into the detail on the next line, because the
      // move may leave its strings empty.
      cobro.push_back({it.producto_id, it.cantidad, it.precio_unit, st.num(12), st.i64(13) != 0, it.info_adicional});
      d.items.push_back(std::move(it));
    }
  }
  // The same two functions price the lines in total_lineas, which serves the map and the check on
  // advances. Changing the calculation in one place only would make those figures disagree.
  auto t = totales_de(lineas_venta(cobro));
  d.subtotal = t.subtotal;
  d.iva = t.iva;
  d.total = t.total;

  {
    auto st = c.prepare(R"(SELECT m.id, m.nombre, m.capacidad, z.nombre FROM rest_pedido_mesas_extra e
        JOIN rest_mesas m ON m.id = e.mesa_id LEFT JOIN rest_zonas z ON z.id = m.zona_id
        WHERE e.pedido_id = ?1 ORDER BY z.orden IS NULL, z.orden, m.orden, m.nombre)");
    st.bind_all(pedido_id);
    while (st.step())
      d.mesas_extra.push_back({st.i64(0), st.text(1), static_cast<int32_t>(st.i64(2)), st.opt_text(3)});
  }
  // Seats of the main table plus those of the joined ones: 4 with extras of 2 and 6 give 12.
  // Summed in 64 bits and narrowed at the end; a main table that can't be read counts as 0.
  int64_t capacidad = 0;
  ignorar_fallo([&] { capacidad = c.scalar_i64("SELECT capacidad FROM rest_mesas WHERE id = ?1", p->mesa_id).value_or(0); });
  for (const auto& m : d.mesas_extra) capacidad += m.capacidad;
  d.capacidad_total = static_cast<int32_t>(capacidad);

  try {
    auto st = c.prepare(R"(SELECT a.id, a.monto, a.forma_pago, a.banco_id, b.nombre, a.referencia_pago, a.estado,
        a.fecha, a.usuario_nombre FROM rest_pedido_abonos a LEFT JOIN cuentas_banco b ON b.id = a.banco_id
        WHERE a.pedido_id = ?1 ORDER BY a.id)");
    st.bind_all(pedido_id);
    while (st.step())
      d.abonos.push_back({st.i64(0), st.num(1), st.text(2), st.opt_i64(3), st.opt_text(4), st.opt_text(5), st.text(6),
                          st.text(7), st.opt_text(8)});
  } catch (const DbError& e) {
    tolerar_fallo(e);
    // A read that breaks off halfway may already have added some advances. The list is emptied so
    // that the sums below don't rest on part of them.
    d.abonos.clear();
  }
  // Only advances still in HOLDING reduce what is owed, though the list shows them in all states.
  // With a total of 80.00, 30.00 held and 20.00 already returned, the held sum is 3000 cents and
  // the balance 50.00. Adding in whole cents avoids drift from adding doubles.
  int64_t retenido = 0;
  for (const auto& a : d.abonos)
    if (a.estado == "HOLDING") retenido += a_centavos(a.monto);
  d.total_abonado = de_centavos(retenido);
  // Advances above the total give a balance of 0, never a negative one.
  d.saldo = de_centavos(std::max<int64_t>(0, a_centavos(d.total) - retenido));
  // What the order allows, from the lines, total and advances just read.
  EstadoPedido e;
  e.estado = p->estado;
  e.items = static_cast<int64_t>(d.items.size());
  e.sin_enviar = std::count_if(d.items.begin(), d.items.end(), [](const PedidoItem& it) { return !it.enviado_cocina; });
  e.total = a_centavos(d.total);
  e.abonado = retenido;
  // Adds the split parts to the state, so it must come before acciones_pedido, which judges the
  // whole of it.
  contar_partes(c, pedido_id, e);
  d.acciones = acciones_pedido(e);
  // What a line allows depends on what its order allows, so this loop needs `d.acciones` to be set
  // already.
  for (auto& it : d.items) it.acciones = acciones_item(*d.acciones, it.enviado_cocina, it.destino_preparacion);
  return d;
}

Result<PedidoDetalle> cargar_pedido_detalle(Context& ctx, int64_t pedido_id) {
  auto db = ctx.db->lock();
  return cargar_pedido_detalle(*db, pedido_id);
}

// ---------------------------------------------------------------- order states

Result<int64_t> abrir_pedido(Context& ctx, int64_t mesa_id, std::optional<int64_t> mesero_id,
                             std::optional<std::string> mesero_nombre, std::optional<int32_t> comensales) {
  auto db = ctx.db->lock();
  Conn& c = *db;
  int64_t activas = 0;
  try {
    // A missing table, an inactive one and a tolerated read failure all leave 0, and an order is
    // opened only on a table confirmed to be active.
    activas = c.scalar_i64("SELECT COUNT(*) FROM rest_mesas WHERE id = ?1 AND activa = 1", mesa_id).value_or(0);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  if (activas == 0) return fail(TipoError::NoEncontrado, "Mesa no encontrada o inactiva");
  const UsoMesa uso = uso_mesa(c, mesa_id);
  // The use of the table is checked and the order inserted under the same lock, so no other
  // command on this connection can open or join an order there in between.
  if (!acciones_mesa(uso.con_pedido_propio, uso.unida).abrir_pedido) {
    if (uso.con_pedido_propio) return fail(TipoError::Conflicto, "Ya existe un pedido abierto en esta mesa");
    // Its guests are served on the order it is joined to.
    return fail(TipoError::Conflicto, "Esta mesa está unida a otro pedido abierto. Desúnala de ese pedido primero.");
  }
  // A party without a stated number of guests is stored as 1.
  c.run(R"(INSERT INTO rest_pedidos_abiertos (mesa_id, mesero_id, mesero_nombre, comensales, estado)
           VALUES (?1, ?2, ?3, ?4, 'ABIERTO'))",
        mesa_id, mesero_id, mesero_nombre, static_cast<int64_t>(comensales.value_or(1)));
  return c.last_insert_id();
}

Result<void> pedir_cuenta(Context& ctx, int64_t pedido_id) {
  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  auto e = leer_estado_pedido(c, pedido_id);
  if (!e) return fail(TipoError::NoEncontrado, "Pedido no encontrado");
  if (!acciones_pedido(*e).pedir_cuenta) {
    if (e->estado == "COBRADO") return fail(TipoError::Conflicto, "El pedido ya fue cobrado");
    if (e->estado == "CANCELADO") return fail(TipoError::Conflicto, "El pedido está cancelado");
    if (!abierto(e->estado)) return fail(TipoError::Conflicto, con_estado("No se puede pedir la cuenta de un pedido", e->estado));
    return fail(TipoError::Conflicto, "El pedido no tiene ítems: no hay cuenta que pedir");
  }
  // The condition on ABIERTO keeps the first request's time: when the order is already in
  // CUENTA_PEDIDA the update touches no row, and the call still succeeds.
  c.run(R"(UPDATE rest_pedidos_abiertos SET estado = 'CUENTA_PEDIDA', fecha_cuenta = datetime('now', 'localtime')
           WHERE id = ?1 AND estado = 'ABIERTO')",
        pedido_id);
  tx.commit();
  return {};
}

Result<void> cancelar_pedido(Context& ctx, int64_t pedido_id) {
  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  auto e = leer_estado_pedido(c, pedido_id);
  if (!e) return fail(TipoError::NoEncontrado, "Pedido no encontrado");
  if (!acciones_pedido(*e).cancelar) {
    if (e->estado == "COBRADO")
      return fail(TipoError::Conflicto,
                  "El pedido ya fue cobrado y no se puede cancelar. Anule la venta desde Ventas si hace falta.");
    if (e->estado == "CANCELADO") return fail(TipoError::Conflicto, "El pedido ya estaba cancelado");
    if (!abierto(e->estado)) return fail(TipoError::Conflicto, con_estado("No se puede cancelar un pedido", e->estado));
    // Reached when the order is open and still can't be cancelled.
    return fail(TipoError::Conflicto, "No se puede cancelar: ya hay " + std::to_string(e->partes_cobradas) +
                                          " sub-cuenta(s) cobrada(s). Cobre las demás para cerrar el pedido.");
  }
  // What was paid in advance goes back to the guests with the order; cash
  // handed back leaves a drawer, the canceller's own, which must be open.
  std::optional<int64_t> caja;
  ignorar_fallo([&] { caja = reglas::caja_abierta_de(c, ctx.terminal); });
  // Only cash needs the open drawer. Advances paid in other ways are returned without one, and
  // their `caja_devolucion_id` is then NULL.
  if (!caja && suma_o_cero(c, R"(SELECT COUNT(*) FROM rest_pedido_abonos WHERE pedido_id = ?1 AND estado = 'HOLDING'
                                 AND UPPER(forma_pago) = 'EFECTIVO')",
                           pedido_id) > 0)
    return fail(TipoError::Conflicto, "El pedido tiene abonos en efectivo por devolver: abra la caja antes de cancelarlo.");
  c.run(R"(UPDATE rest_pedido_abonos SET estado = 'DEVUELTO', fecha_aplicado = datetime('now', 'localtime'),
           caja_devolucion_id = ?2 WHERE pedido_id = ?1 AND estado = 'HOLDING')",
        pedido_id, caja);
  // The parts of a split bill go away with the order. The delete shares the transaction with the
  // advances and the state, so a failure can't leave a cancelled order with money still held.
  c.run("DELETE FROM rest_subcuentas WHERE pedido_id = ?1", pedido_id);
  c.run(R"(UPDATE rest_pedidos_abiertos SET estado = 'CANCELADO', fecha_cierre = datetime('now', 'localtime')
           WHERE id = ?1)",
        pedido_id);
  tx.commit();
  return {};
}

// ---------------------------------------------------------------- lines and kitchen

std::optional<std::string> mesa_con_producto_en_pedido(Conn& c, int64_t producto_id) {
  // Through the few open orders, never through every line ever ordered.
  try {
    // Names the table of the oldest open order that has the product. If the table's row is gone,
    // the LEFT JOIN still keeps the order and the name becomes its id, such as "#7".
    return c.scalar_text(R"(SELECT COALESCE(m.nombre, '#' || p.mesa_id) FROM rest_pedidos_abiertos p
                          JOIN rest_pedido_items i ON i.pedido_id = p.id
                          LEFT JOIN rest_mesas m ON m.id = p.mesa_id
                          WHERE p.estado IN ('ABIERTO', 'CUENTA_PEDIDA') AND i.producto_id = ?1
                          ORDER BY p.id LIMIT 1)",
                         producto_id);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return std::nullopt;
  }
}

std::optional<std::string> producto_en_pedido_abierto(Conn& c, int64_t producto_id) {
  auto mesa = mesa_con_producto_en_pedido(c, producto_id);
  if (!mesa) return std::nullopt;
  return "No se puede eliminar el producto: está en el pedido abierto de la mesa " + *mesa +
         ". Cóbrelo o quítelo del pedido antes de eliminarlo.";
}

Result<int64_t> agregar_item(Context& ctx, int64_t pedido_id, int64_t producto_id, double cantidad,
                             std::optional<std::string> info_adicional) {
  // Written as a negated `>` so that NaN is refused too: comparisons with NaN are false, and
  // `cantidad <= 0` would let it through.
  if (!(cantidad > 0) || !importe_valido(cantidad)) return fail(TipoError::Invalido, "La cantidad debe ser mayor a 0");
  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  // A retry whose reply was lost answers the line it added, adding none.
  if (auto previa = idempotencia::respuesta_previa<int64_t>(c, ctx, "agregar_item")) return *previa;
  auto e = leer_estado_pedido(c, pedido_id);
  if (!e) return fail(TipoError::NoEncontrado, "Pedido no encontrado");
  if (!acciones_pedido(*e).cambiar_items) {
    if (!abierto(e->estado))
      return fail(TipoError::Conflicto, con_estado("No se pueden agregar ítems a un pedido", e->estado));
    return fail(TipoError::Conflicto, "La cuenta de este pedido está dividida. Cancele la división para agregar ítems.");
  }
  std::optional<double> precio, iva;
  std::optional<int64_t> incluye;
  std::optional<std::string> destino;
  try {
    auto st = c.prepare(R"(SELECT precio_venta, iva_porcentaje, incluye_iva, destino_preparacion FROM productos
                           WHERE id = ?1 AND activo = 1)");
    st.bind_all(producto_id);
    if (st.step()) {
      // Price and tax are copied from the product into the line, so a later change to the product
      // leaves lines already ordered as they were. A missing product, an inactive one and one
      // without a price all leave `precio` empty and end in the same error.
      precio = st.opt_num(0);
      iva = st.opt_num(1);
      incluye = st.opt_i64(2);
      destino = st.opt_text(3);
    }
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  if (!precio) return fail(TipoError::NoEncontrado, "Producto no encontrado o inactivo");
  if (destino && *destino == "DIRECTO") {
    // Nothing has to be prepared for DIRECTO, so the line is born sent and delivered.
    // enviar_cocina looks for unsent lines and listar_items_cocina for undelivered ones, so it
    // appears in neither.
    c.run(R"(INSERT INTO rest_pedido_items (pedido_id, producto_id, cantidad, precio_unit, iva_porcentaje, incluye_iva,
             info_adicional, enviado_cocina, estado_cocina, fecha_envio_cocina)
             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, 'ENTREGADO', datetime('now', 'localtime')))",
          pedido_id, producto_id, cantidad, *precio, iva.value_or(0), incluye.value_or(0), info_adicional);
  } else {
    // The kitchen columns are left to the table's defaults. A product without a station also comes
    // this way, matching the queries that read a missing station as COCINA.
    c.run(R"(INSERT INTO rest_pedido_items (pedido_id, producto_id, cantidad, precio_unit, iva_porcentaje, incluye_iva,
             info_adicional) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))",
          pedido_id, producto_id, cantidad, *precio, iva.value_or(0), incluye.value_or(0), info_adicional);
  }
  // Must be read right after the insert, since anotar_respuesta may insert a row of its own and
  // change the last id.
  const int64_t id = c.last_insert_id();
  // Recorded before the commit so that line and answer are stored together. A retry then finds
  // both, or finds neither and adds the line for the first time.
  idempotencia::anotar_respuesta(c, ctx, "agregar_item", id);
  tx.commit();
  return id;
}

Result<void> actualizar_item_cantidad(Context& ctx, int64_t item_id, double cantidad) {
  if (!(cantidad > 0) || !importe_valido(cantidad)) return fail(TipoError::Invalido, "La cantidad debe ser mayor a 0");
  auto db = ctx.db->lock();
  Conn& c = *db;
  auto pedido = c.scalar_i64("SELECT pedido_id FROM rest_pedido_items WHERE id = ?1", item_id);
  if (!pedido) return fail(TipoError::NoEncontrado, "Ítem no encontrado");
  if (auto e = cambio_de_lineas_rechazado(leer_estado_pedido(c, *pedido), "modificar")) return fail(*e);
  Transaction tx(c);
  // The new quantity is written first and then checked, because the total is computed from the
  // stored lines. With 25.00 held, cutting lines worth 30.00 down to 20.00 gives 2500 > 2001, and
  // the return without commit restores the old quantity.
  c.run("UPDATE rest_pedido_items SET cantidad = ?1 WHERE id = ?2", cantidad, item_id);
  if (auto e = abonos_exceden(c, *pedido)) return fail(TipoError::Conflicto, *e);
  tx.commit();
  return {};
}

Result<void> eliminar_item(Context& ctx, int64_t item_id) {
  auto db = ctx.db->lock();
  Conn& c = *db;
  std::optional<int64_t> pedido, enviado;
  std::string destino;
  try {
    auto st = c.prepare(R"(SELECT i.pedido_id, i.enviado_cocina, COALESCE(p.destino_preparacion, 'COCINA')
                           FROM rest_pedido_items i JOIN productos p ON p.id = i.producto_id WHERE i.id = ?1)");
    st.bind_all(item_id);
    if (st.step()) {
      pedido = st.i64(0);
      enviado = st.i64(1);
      destino = st.text(2);
    }
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  if (!pedido) return fail(TipoError::NoEncontrado, "Ítem no encontrado");
  const auto estado = leer_estado_pedido(c, *pedido);
  // Also covers an order that wasn't found, which is why `*estado` can be read without a check
  // below.
  if (auto e = cambio_de_lineas_rechazado(estado, "eliminar")) return fail(*e);
  // The order may allow changes while this line doesn't: whether it was sent and its station are
  // weighed here as well.
  if (!acciones_item(acciones_pedido(*estado), *enviado != 0, destino).quitar)
    return fail(TipoError::Conflicto, "No se puede eliminar un ítem ya enviado a cocina. Use anulación.");
  Transaction tx(c);
  c.run("DELETE FROM rest_pedido_items WHERE id = ?1", item_id);
  if (auto e = abonos_exceden(c, *pedido)) return fail(TipoError::Conflicto, *e);
  tx.commit();
  return {};
}

Result<std::vector<PedidoItem>> enviar_cocina(Context& ctx, int64_t pedido_id) {
  auto db = ctx.db->lock();
  Conn& c = *db;
  auto e = leer_estado_pedido(c, pedido_id);
  if (!e) return fail(TipoError::NoEncontrado, "Pedido no encontrado");
  if (!acciones_pedido(*e).enviar_cocina) {
    // A closed order's lines were charged or given up: the kitchen makes none of them.
    if (!abierto(e->estado))
      return fail(TipoError::Conflicto, con_estado("No se pueden enviar a cocina ítems de un pedido", e->estado));
    return fail(TipoError::Invalido, "No hay ítems nuevos para enviar a cocina");
  }
  std::vector<PedidoItem> out;
  {
    // The lines are read before they are marked, since afterwards the filter on unsent ones would
    // find none. The returned copies therefore still say they are unsent and carry no sending time
    // from this call.
    auto st = c.prepare(R"(SELECT i.id, i.pedido_id, i.producto_id, p.nombre, i.cantidad, i.precio_unit,
        i.info_adicional, i.enviado_cocina, i.estado_cocina, i.fecha_creacion, i.fecha_envio_cocina,
        COALESCE(p.destino_preparacion, 'COCINA')
        FROM rest_pedido_items i JOIN productos p ON p.id = i.producto_id
        WHERE i.pedido_id = ?1 AND i.enviado_cocina = 0 ORDER BY i.id)");
    st.bind_all(pedido_id);
    while (st.step()) {
      PedidoItem it = leer_item(st);
      out.push_back(std::move(it));
    }
  }
  if (out.empty()) return fail(TipoError::Invalido, "No hay ítems nuevos para enviar a cocina");
  // A single statement, so all the lines are marked or none. It leaves `estado_cocina` alone; that
  // moves through marcar_item_cocina.
  c.run(R"(UPDATE rest_pedido_items SET enviado_cocina = 1, fecha_envio_cocina = datetime('now', 'localtime')
           WHERE pedido_id = ?1 AND enviado_cocina = 0)",
        pedido_id);
  return out;
}

Result<std::vector<ItemCocina>> listar_items_cocina(Context& ctx) {
  auto db = ctx.db->lectura();
  std::vector<ItemCocina> out;
  // The longest-waiting lines come first, and a line leaves the queue once it is ENTREGADO. The
  // columns must keep the order of ItemCocina's fields, because the rows are built by position
  // below.
  auto st = db->prepare(R"(SELECT i.id, i.pedido_id, m.nombre, z.nombre, p.mesero_nombre, pr.nombre, i.cantidad,
      i.info_adicional, i.estado_cocina, i.fecha_envio_cocina,
      CAST((julianday('now', 'localtime') - julianday(i.fecha_envio_cocina)) * 24 * 60 AS INTEGER)
      FROM rest_pedido_items i
      JOIN rest_pedidos_abiertos p ON p.id = i.pedido_id
      JOIN rest_mesas m ON m.id = p.mesa_id
      JOIN productos pr ON pr.id = i.producto_id
      LEFT JOIN rest_zonas z ON z.id = m.zona_id
      WHERE i.enviado_cocina = 1 AND i.estado_cocina IN ('PENDIENTE', 'EN_PREPARACION', 'LISTO')
      ORDER BY i.fecha_envio_cocina)");
  while (st.step())
    out.push_back({st.i64(0), st.i64(1), st.text(2), st.opt_text(3), st.opt_text(4), st.text(5), st.num(6),
                   st.opt_text(7), st.text(8), st.opt_text(9), st.opt_i64(10)});
  return out;
}

Result<void> marcar_item_cocina(Context& ctx, int64_t item_id, const std::string& estado) {
  // The map's pending count and the kitchen queue compare these exact words, so a line with any
  // other spelling would drop out of both. No sequence is imposed: a line may go from LISTO back
  // to PENDIENTE.
  if (estado != "PENDIENTE" && estado != "EN_PREPARACION" && estado != "LISTO" && estado != "ENTREGADO")
    return fail(TipoError::Invalido, "Estado de cocina inválido: «" + estado + "»");
  auto db = ctx.db->lock();
  db->run("UPDATE rest_pedido_items SET estado_cocina = ?1 WHERE id = ?2", estado, item_id);
  return {};
}

// ---------------------------------------------------------------- joined tables

Result<void> unir_mesas(Context& ctx, int64_t pedido_id, const std::vector<int64_t>& mesas) {
  if (mesas.empty()) return fail(TipoError::Invalido, "Debe seleccionar al menos una mesa");
  auto db = ctx.db->lock();
  Conn& c = *db;
  auto p = pedido_por_id(c, pedido_id);
  auto e = leer_estado_pedido(c, pedido_id);
  if (!p || !e) return fail(TipoError::NoEncontrado, "Pedido no encontrado");
  if (!acciones_pedido(*e).unir_mesas)
    return fail(TipoError::Conflicto, con_estado("No se pueden unir mesas a un pedido", e->estado));
  // All the tables are joined or none: if the third is refused, the first two joins are undone by
  // leaving without a commit.
  Transaction tx(c);
  for (int64_t id : mesas) {
    if (id == p->mesa_id) return fail(TipoError::Invalido, "No se puede unir la mesa principal a sí misma");
    int64_t activas = 0;
    ignorar_fallo([&] { activas = c.scalar_i64("SELECT COUNT(*) FROM rest_mesas WHERE id = ?1 AND activa = 1", id).value_or(0); });
    if (activas == 0) return fail(TipoError::NoEncontrado, "Mesa " + std::to_string(id) + " no encontrada o inactiva");
    // Runs only when a message needs the name, and falls back to the id, such as "#7", so a failed
    // lookup doesn't hide the real refusal.
    auto nombre = [&] {
      std::optional<std::string> n;
      ignorar_fallo([&] { n = c.scalar_text("SELECT nombre FROM rest_mesas WHERE id = ?1", id); });
      return n.value_or("#" + std::to_string(id));
    };
    const int64_t propios =
        c.scalar_i64(std::string("SELECT COUNT(*) FROM rest_pedidos_abiertos WHERE mesa_id = ?1 AND estado IN ") + kAbiertos,
                     id)
            .value_or(0);
    if (propios > 0) return fail(TipoError::Conflicto, "La mesa " + nombre() + " ya tiene un pedido propio abierto");
    // Joins to this same order are left out of the count, so asking again for a table it already
    // has is no conflict, and INSERT OR IGNORE lets the repeat pass.
    const int64_t otros = c.scalar_i64(std::string(R"(SELECT COUNT(*) FROM rest_pedido_mesas_extra e
        JOIN rest_pedidos_abiertos q ON q.id = e.pedido_id
        WHERE e.mesa_id = ?1 AND e.pedido_id != ?2 AND q.estado IN )") + kAbiertos,
                                       id, pedido_id)
                              .value_or(0);
    if (otros > 0) return fail(TipoError::Conflicto, "La mesa " + nombre() + " ya está unida a otro pedido");
    c.run("INSERT OR IGNORE INTO rest_pedido_mesas_extra (pedido_id, mesa_id) VALUES (?1, ?2)", pedido_id, id);
  }
  tx.commit();
  return {};
}

Result<void> desunir_mesa(Context& ctx, int64_t pedido_id, int64_t mesa_id) {
  auto db = ctx.db->lock();
  Conn& c = *db;
  auto e = leer_estado_pedido(c, pedido_id);
  if (!e) return fail(TipoError::NoEncontrado, "Pedido no encontrado");
  if (!acciones_pedido(*e).unir_mesas)
    return fail(TipoError::Conflicto, con_estado("No se pueden desunir mesas de un pedido", e->estado));
  // The number of deleted rows tells whether the table was joined at all, so no query is needed
  // beforehand. One statement does the work, without a Transaction.
  if (c.run("DELETE FROM rest_pedido_mesas_extra WHERE pedido_id = ?1 AND mesa_id = ?2", pedido_id, mesa_id) == 0)
    return fail(TipoError::Invalido, "Esa mesa no estaba unida a este pedido");
  return {};
}

Result<std::vector<MesaExtra>> listar_mesas_libres_para_unir(Context& ctx, int64_t pedido_id) {
  auto db = ctx.db->lock();
  Conn& c = *db;
  auto p = pedido_por_id(c, pedido_id);
  if (!p) return fail(TipoError::NoEncontrado, "Pedido no encontrado");
  std::vector<MesaExtra> out;
  // Offers what unir_mesas would accept: active tables with no open order of their own and no join
  // to an open one. The second NOT EXISTS doesn't exclude this order, so tables already joined to
  // it aren't offered again.
  auto st = c.prepare(std::string(R"(SELECT m.id, m.nombre, m.capacidad, z.nombre
      FROM rest_mesas m LEFT JOIN rest_zonas z ON z.id = m.zona_id
      WHERE m.activa = 1 AND m.id != ?1
        AND NOT EXISTS (SELECT 1 FROM rest_pedidos_abiertos q WHERE q.mesa_id = m.id AND q.estado IN )") +
                      kAbiertos + R"()
        AND NOT EXISTS (SELECT 1 FROM rest_pedido_mesas_extra e JOIN rest_pedidos_abiertos q ON q.id = e.pedido_id
                         WHERE e.mesa_id = m.id AND q.estado IN )" + kAbiertos + R"()
      ORDER BY z.orden IS NULL, z.orden, m.orden, m.nombre)");
  // The parameter is the order's main table, not the order's id.
  st.bind_all(p->mesa_id);
  while (st.step()) out.push_back({st.i64(0), st.text(1), static_cast<int32_t>(st.i64(2)), st.opt_text(3)});
  return out;
}

}  // namespace pos
