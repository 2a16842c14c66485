/*
 * Records advance payments on service orders, corrects, deletes and lists them, and cancels
 * orders. The command handlers find the user, take a connection and, where money moves, look up
 * the caller's drawer; receiving, listing by order and cancelling then go through the public
 * functions at the end, while the other handlers run their own SQL. The state shared by all of
 * them is `estado` in st_abonos: a row is inserted as HOLDING, counts toward the order's limit
 * only in that state, and cancelling turns it into DEVUELTO. Writers take `ctx.db->lock()` and
 * keep it from the first check to the last write; listings use `ctx.db->lectura()`.
 */
#include "servicio_tecnico/abonos.hpp"

#include <algorithm>

#include "app/guards.hpp"
#include "db/filas.hpp"
#include "reglas/caja.hpp"
#include "servicio_tecnico/comun.hpp"
#include "servicio_tecnico/items_orden.hpp"
#include "servicio_tecnico/ordenes.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "util/etiquetas_codigo.hpp"

namespace pos::servicio {

namespace {

constexpr const char* kLecturaAbono = R"(SELECT a.id, a.orden_id, a.monto, a.forma_pago, a.banco_id,
    b.nombre AS banco_nombre, a.referencia_pago, a.caja_id, a.estado, a.venta_id_aplicado, a.fecha, a.fecha_aplicado,
    a.fecha_devuelto, a.usuario_nombre, a.observacion, o.estado AS orden_estado, o.venta_id AS orden_venta_id
    FROM st_abonos a LEFT JOIN cuentas_banco b ON b.id = a.banco_id LEFT JOIN ordenes_servicio o ON o.id = a.orden_id )";
// The columns of kLecturaAbono past the advance's own: its order's state.
constexpr int kColumnaEstadoOrden = 15;

// The rows of `st` (kLecturaAbono) with what each allows, from its order's
// state read in the same row.
std::vector<AbonoServicio> leer_abonos(Stmt& st) {
  std::vector<AbonoServicio> out;
  while (st.step()) {
    auto a = filas::leer<AbonoServicio>(st, filas::Rigor::Tipada);
    // An advance whose order row is gone belongs to no open order.
    const EstadoOrden orden = st.is_null(kColumnaEstadoOrden)
                                  ? EstadoOrden{"CANCELADA", std::nullopt}
                                  : EstadoOrden{st.text(kColumnaEstadoOrden), st.opt_i64(kColumnaEstadoOrden + 1)};
    // The permitted actions are not stored but worked out for each row, by the same function that
    // negativa_cambiar_abono consults, so what a list offers and what the commands accept follow
    // one rule.
    a.acciones = acciones_abono(a.estado, orden);
    out.push_back(std::move(a));
  }
  return out;
}

// The most an order may hold: its lines' total when above 0, else its
// budget; 0 or less means no limit. Failed reads count 0.
double limite_orden(Conn& c, int64_t orden_id) {
  double total = 0;
  try {
    total = totales_orden(c, orden_id).total;
  } catch (const DbError& e) {
    // After a tolerated failure `total` is still 0, so the order's budget becomes the limit.
    tolerar_fallo(e);
  }
  // With lines of 120 and a budget of 80 the limit is 120; with no priced lines it is 80; with
  // neither it is 0, and the callers skip their limit check.
  if (total > 0) return total;
  return suma_o_cero(c, "SELECT COALESCE(presupuesto, 0) FROM ordenes_servicio WHERE id = ?1", orden_id);
}

// The caller's own open drawer (a till's, or this installation's window's):
// the only one its cash movements may land in.
std::optional<int64_t> caja_del_llamante(Conn& c, const Context& ctx) {
  // An empty result stands both for no open drawer and for a failed lookup. recibir_abono then
  // refuses the advance, and cancelar_orden refuses only if cash has to be handed back.
  try {
    return reglas::caja_abierta_de(c, ctx.terminal);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return std::nullopt;
  }
}

// An advance's amount: rounded to cents, above zero and a real amount.
std::optional<std::string> monto_invalido(double monto) {
  if (auto e = importe_invalido("El monto del abono", monto)) return e;
  // The test is made on the rounded amount, because that is what gets stored: 0.004 is above zero
  // but rounds to 0.00 and is refused, while 0.01 passes. Written as a negated `>`, the condition
  // also holds for NaN.
  if (!(round_cents(monto) > 0)) return std::string("El monto del abono debe ser mayor a 0");
  return std::nullopt;
}

// Without a session the action is signed "Sistema" with no user id, so the name columns and the
// history still have a text to store.
Usuario usuario_de(const Context& ctx) {
  auto s = ctx.sesion->get();
  if (!s) return Usuario{std::nullopt, "Sistema"};
  return Usuario{s->usuario_id, s->nombre};
}

// ---------------------------------------------------------------- commands

struct RecibirAbonoArgs {
  int64_t orden_id = 0;
  double monto = 0;
  // Stored as it arrives. cancelar_orden later recognises cash by comparing its upper-case form
  // with 'EFECTIVO', so "Efectivo" counts as cash as well.
  std::string forma_pago;
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia_pago;
  std::optional<std::string> observacion;
  POS_RECORD(RecibirAbonoArgs, POS_ALL, POS_REQ(orden_id), POS_REQ(monto), POS_REQ(forma_pago), POS_OPT(banco_id),
             POS_OPT(referencia_pago), POS_OPT(observacion))
};

// The arguments carry no drawer: it is derived from the caller's terminal, so a request cannot
// place its money in another drawer by naming it.
Result<int64_t> st_recibir_abono(Context& ctx, RecibirAbonoArgs a) {
  // Checked here so that a bad amount is refused before waiting for the lock; recibir_abono checks
  // again because it can be called without this handler.
  if (auto e = monto_invalido(a.monto)) return fail(TipoError::Invalido, *e);
  const Usuario u = usuario_de(ctx);
  auto db = ctx.db->lock();
  // The drawer is looked up while `db` holds the lock, the same one under which recibir_abono
  // checks the limit and inserts.
  return recibir_abono(*db, NuevoAbono{a.orden_id, a.monto, a.forma_pago, a.banco_id, a.referencia_pago, a.observacion},
                       u, caja_del_llamante(*db, ctx));
}

struct EditarAbonoArgs {
  int64_t abono_id = 0;
  double monto = 0;
  // When absent, the stored form of payment is kept, through the COALESCE in the update.
  std::optional<std::string> forma_pago;
  // Unlike `forma_pago`, an absent bank or payment reference is written as NULL, so a caller that
  // wants to keep them must send them again.
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia_pago;
  std::optional<std::string> observacion;
  POS_RECORD(EditarAbonoArgs, POS_ALL, POS_REQ(abono_id), POS_REQ(monto), POS_OPT(forma_pago), POS_OPT(banco_id),
             POS_OPT(referencia_pago), POS_OPT(observacion))
};

// A payment as an edit or a deletion finds it.
struct AbonoGuardado {
  int64_t orden_id = 0;
  std::string estado;
  double monto = 0;
  std::string forma_pago;
  POS_RECORD(AbonoGuardado, POS_ALL, POS_REQ(orden_id), POS_REQ(estado), POS_REQ(monto), POS_REQ(forma_pago))
};

// A missing row and a tolerated read failure both give nullopt, and the two commands that call
// this answer "Abono no encontrado" in either case.
std::optional<AbonoGuardado> leer_abono(Conn& c, int64_t id) {
  try {
    auto st = c.prepare("SELECT orden_id, estado, monto, forma_pago FROM st_abonos WHERE id = ?1");
    st.bind_all(id);
    if (!st.step()) return std::nullopt;
    return filas::leer<AbonoGuardado>(st, filas::Rigor::Tipada);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return std::nullopt;
  }
}

// An order without a row counts as cancelled, the same substitution leer_abonos makes, so its
// advances can be neither edited nor deleted.
EstadoOrden orden_del_abono(Conn& c, int64_t orden_id) {
  return leer_estado_orden(c, orden_id).value_or(EstadoOrden{"CANCELADA", std::nullopt});
}

// The state as text for the history entries; empty when the order cannot be found.
std::string estado_de_orden(Conn& c, int64_t orden_id) {
  auto o = leer_estado_orden(c, orden_id);
  return o ? o->estado : std::string();
}

// A changed amount is checked against the order's limit, the payment's own
// old amount left out; the new remark carries who edited and the amounts, and
// the order's history records the change. The update and the history entry
// are one write.
Result<std::nullptr_t> st_editar_abono(Context& ctx, EditarAbonoArgs a) {
  if (auto e = monto_invalido(a.monto)) return fail(TipoError::Invalido, *e);
  const double monto = round_cents(a.monto);
  const Usuario u = usuario_de(ctx);
  auto db = ctx.db->lock();
  Conn& c = *db;
  auto ab = leer_abono(c, a.abono_id);
  if (!ab) return fail(TipoError::NoEncontrado, "Abono no encontrado");
  if (auto no = negativa_cambiar_abono(false, ab->estado, orden_del_abono(c, ab->orden_id))) return fail(TipoError::Conflicto, *no);
  const double limite = limite_orden(c, ab->orden_id);
  if (limite > 0) {
    // The edited advance is excluded because its new amount replaces the old one. With a limit of
    // 100 and advances of 30 and 50, raising the 30 to 60 gives 60 + 50 = 110 and is refused,
    // naming 50 as the maximum; raising it to 50 fits exactly.
    const double otros = suma_o_cero(
        c, "SELECT COALESCE(SUM(monto), 0) FROM st_abonos WHERE orden_id = ?1 AND estado = 'HOLDING' AND id != ?2",
        ab->orden_id, a.abono_id);
    // The 0.001 margin is smaller than a cent: it absorbs binary rounding in the sum without
    // letting one extra cent through.
    if (monto + otros > limite + 0.001)
      return fail(TipoError::Invalido, "El monto excede el total de la orden (" + dinero(limite) + "). Suma de otros abonos: " +
                  dinero(otros) + ". Máximo permitido: " + dinero(std::max(limite - otros, 0.0)));
  }
  const std::string nota = "[editado por " + u.nombre + ": " + dinero(ab->monto) + " → " +
                           dinero(monto) + "]";
  // An absent or blank remark leaves only the edit note; otherwise the note follows the trimmed
  // remark.
  const std::string previa = a.observacion ? recortar_blancos(*a.observacion) : std::string();
  const std::string observacion = previa.empty() ? nota : previa + " " + nota;

  Transaction tx(c);
  // The remark is replaced, not appended to the stored one, so earlier edit notes last only if the
  // caller sends them back in `observacion`. The HOLDING condition repeats in SQL what
  // negativa_cambiar_abono has already required.
  c.run(R"(UPDATE st_abonos SET monto = ?1, forma_pago = COALESCE(?2, forma_pago), banco_id = ?3, referencia_pago = ?4,
           observacion = ?5 WHERE id = ?6 AND estado = 'HOLDING')",
        monto, a.forma_pago, a.banco_id, a.referencia_pago, observacion, a.abono_id);
  // The same state goes in as both the old and the new one: the entry records a change to the
  // money, not a move of the order.
  const std::string estado = estado_de_orden(c, ab->orden_id);
  servicio_tecnico::anotar_movimiento(c, ab->orden_id, estado, estado,
                    "Abono #" + std::to_string(a.abono_id) + " editado: " + dinero(ab->monto) + " → " +
                        dinero(monto),
                    u.nombre);
  tx.commit();
  return nullptr;
}

struct AbonoIdArgs {
  int64_t abono_id = 0;
  POS_RECORD(AbonoIdArgs, POS_ALL, POS_REQ(abono_id))
};

// Only a held payment may go, and the order's history keeps what went.
Result<std::nullptr_t> st_eliminar_abono(Context& ctx, AbonoIdArgs a) {
  const Usuario u = usuario_de(ctx);
  auto db = ctx.db->lock();
  Conn& c = *db;
  // Read before the delete, since the history entry needs the amount and form of payment once the
  // row no longer exists.
  auto ab = leer_abono(c, a.abono_id);
  if (!ab) return fail(TipoError::NoEncontrado, "Abono no encontrado");
  if (auto no = negativa_cambiar_abono(true, ab->estado, orden_del_abono(c, ab->orden_id))) return fail(TipoError::Conflicto, *no);
  Transaction tx(c);
  // The row itself is removed, unlike in a cancellation, which keeps it as DEVUELTO. What remains
  // of it is the history entry written in the same transaction.
  c.run("DELETE FROM st_abonos WHERE id = ?1 AND estado = 'HOLDING'", a.abono_id);
  const std::string estado = estado_de_orden(c, ab->orden_id);
  servicio_tecnico::anotar_movimiento(c, ab->orden_id, estado, estado,
                    "Abono #" + std::to_string(a.abono_id) + " eliminado: " + dinero(ab->monto) + " (" +
                        ab->forma_pago + ")",
                    u.nombre);
  tx.commit();
  return nullptr;
}

Result<std::vector<AbonoServicio>> st_listar_abonos(Context& ctx, OrdenIdArgs a) {
  auto db = ctx.db->lectura();
  return listar_abonos(*db, a.orden_id);
}

Result<double> st_total_abonos_orden(Context& ctx, OrdenIdArgs a) {
  auto db = ctx.db->lectura();
  return total_abonos_orden(*db, a.orden_id);
}

struct VentaIdArgs {
  int64_t venta_id = 0;
  POS_RECORD(VentaIdArgs, POS_ALL, POS_REQ(venta_id))
};

// Lists only the advances applied to the sale, oldest first, the reverse of listar_abonos; the id
// settles the order of equal dates.
Result<std::vector<AbonoServicio>> st_abonos_por_venta(Context& ctx, VentaIdArgs a) {
  auto db = ctx.db->lectura();
  auto st = db->prepare(std::string(kLecturaAbono) +
                        "WHERE a.venta_id_aplicado = ?1 AND a.estado = 'APLICADO' ORDER BY a.fecha, a.id");
  st.bind_all(a.venta_id);
  return leer_abonos(st);
}

struct CancelarOrdenArgs {
  int64_t orden_id = 0;
  std::optional<std::string> observacion;
  POS_RECORD(CancelarOrdenArgs, POS_ALL, POS_REQ(orden_id), POS_OPT(observacion))
};

// The cancellation is signed with the user's name alone, and the refund drawer comes from the
// terminal, as it does when an advance is received.
Result<ResultadoCancelacion> st_cancelar_orden(Context& ctx, CancelarOrdenArgs a) {
  const Usuario u = usuario_de(ctx);
  auto db = ctx.db->lock();
  return cancelar_orden(*db, a.orden_id, a.observacion, u.nombre, caja_del_llamante(*db, ctx));
}

struct HoldingsCajaArgs {
  std::optional<int64_t> caja_id;
  POS_RECORD(HoldingsCajaArgs, POS_ALL, POS_OPT(caja_id))
};

// The held payments of one session (the open one when none is named), or of
// every session when none is open.
Result<std::vector<HoldingCaja>> st_listar_holdings_caja(Context& ctx, HoldingsCajaArgs a) {
  auto db = ctx.db->lectura();
  Conn& c = *db;
  // A session named by the caller wins over the caller's own open drawer; the lookup runs only
  // when none is named.
  std::optional<int64_t> caja = a.caja_id ? a.caja_id : caja_del_llamante(c, ctx);
  // The inner join leaves out an advance whose order row is gone, because the order's number and
  // equipment are part of each result.
  std::string sql = R"(SELECT a.id AS abono_id, a.orden_id, o.numero AS orden_numero, o.cliente_nombre,
      o.equipo_descripcion, a.monto, a.forma_pago, a.fecha, a.usuario_nombre
      FROM st_abonos a JOIN ordenes_servicio o ON o.id = a.orden_id WHERE a.estado = 'HOLDING')";
  if (caja) sql += " AND a.caja_id = ?1";
  sql += " ORDER BY a.fecha DESC, a.id DESC";
  auto st = c.prepare(sql);
  // Must follow the same condition that added the filter: without a session the statement has no
  // ?1 to bind.
  if (caja) st.bind_all(*caja);
  std::vector<HoldingCaja> out;
  while (st.step()) out.push_back(filas::leer<HoldingCaja>(st, filas::Rigor::Tipada));
  return out;
}

}  // namespace

// An advance can be changed under the same condition in which its order would accept a new one, so
// both rules move together when EstadoOrden changes its answer for `recibir_abono`.
AccionesAbono acciones_abono(std::string_view estado, const EstadoOrden& orden) {
  const bool cambiable = estado == "HOLDING" && orden.acciones().recibir_abono;
  return AccionesAbono{.editar = cambiable, .eliminar = cambiable};
}

std::optional<std::string> negativa_cambiar_abono(bool eliminar, std::string_view estado, const EstadoOrden& orden) {
  // Reading `editar` answers for deletion too, because acciones_abono gives both flags the same
  // value; if they ever differ, this has to choose by `eliminar`.
  if (acciones_abono(estado, orden).editar) return std::nullopt;
  const std::string verbo = eliminar ? "eliminar" : "editar";
  // The advance's own state is reported first: one already APLICADO on a closed order gets the
  // message about its state, not the one about the order.
  if (estado != "HOLDING")
    return "Solo se pueden " + verbo + " abonos en estado " + etiqueta_codigo("HOLDING") + ". Este abono está en estado " +
           etiqueta_codigo(estado) + ".";
  return "La orden ya está cerrada: sus abonos no se pueden " + verbo + ".";
}

// The refusals run in a fixed order: amount, existence of the order, its state, the drawer, then
// the limit. A person with no open drawer therefore hears first that the order is cancelled, if it
// is.
Result<int64_t> recibir_abono(Conn& c, const NuevoAbono& a, const Usuario& u, std::optional<int64_t> caja) {
  if (auto e = monto_invalido(a.monto)) return fail(TipoError::Invalido, *e);
  const double monto = round_cents(a.monto);
  auto orden = leer_estado_orden(c, a.orden_id);
  if (!orden) return fail(TipoError::NoEncontrado, "Orden no encontrada");
  if (!orden->acciones().recibir_abono)
    return fail(TipoError::Conflicto, orden->cancelada() ? "La orden está cancelada. No se pueden recibir abonos."
                                   : "La orden ya fue entregada y cobrada. No se pueden recibir más abonos.");
  if (!caja) return fail(TipoError::Conflicto, "Debe abrir la caja antes de recibir abonos");
  const double limite = limite_orden(c, a.orden_id);
  if (limite > 0) {
    const double held = total_abonos_orden(c, a.orden_id);
    // With a limit of 100 and 70 held, 30 is accepted (100 is not above 100.001) and 30.01 is
    // refused (100.01 is), with 30 named as the maximum. `std::max` keeps that figure from going
    // negative when the limit has dropped below what is already held.
    if (monto + held > limite + 0.001)
      return fail(TipoError::Invalido, "El abono excede el total de la orden (" + dinero(limite) + "). Ya hay " +
                  dinero(held) + " en holding. Máximo a recibir: " +
                  dinero(std::max(limite - held, 0.0)));
  }
  c.run(R"(INSERT INTO st_abonos (orden_id, monto, forma_pago, banco_id, referencia_pago, caja_id, estado, usuario_id,
           usuario_nombre, observacion) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'HOLDING', ?7, ?8, ?9))",
        a.orden_id, monto, a.forma_pago, a.banco_id, a.referencia_pago, *caja, u.id, u.nombre, a.observacion);
  // Belongs to the insert just above only while the same connection runs no other insert in
  // between, which is why the caller must still hold the lock.
  return c.last_insert_id();
}

std::vector<AbonoServicio> listar_abonos(Conn& c, int64_t orden_id) {
  auto st = c.prepare(std::string(kLecturaAbono) + "WHERE a.orden_id = ?1 ORDER BY a.fecha DESC, a.id DESC");
  st.bind_all(orden_id);
  return leer_abonos(st);
}

double total_abonos_orden(Conn& c, int64_t orden_id) {
  // Rounding removes the residue of adding binary fractions: 0.1 + 0.2 adds up to
  // 0.30000000000000004 and comes back as 0.30.
  return round_cents(suma_o_cero(
      c, "SELECT COALESCE(SUM(monto), 0) FROM st_abonos WHERE orden_id = ?1 AND estado = 'HOLDING'", orden_id));
}

Result<ResultadoCancelacion> cancelar_orden(Conn& c, int64_t orden_id, const std::optional<std::string>& observacion,
                                            const std::string& usuario, std::optional<int64_t> caja) {
  auto orden = leer_estado_orden(c, orden_id);
  if (!orden) return fail(TipoError::NoEncontrado, "Orden no encontrada");
  // Refusing a second cancellation gets a message of its own, apart from the one for orders
  // already delivered or charged.
  if (orden->cancelada()) return fail(TipoError::Conflicto, "La orden ya estaba cancelada");
  if (!orden->acciones().cancelar)
    return fail(TipoError::Conflicto,
        "La orden ya fue entregada/cobrada. No se puede cancelar (anular la venta correspondiente desde Ventas).");

  // Cash handed back leaves a drawer: the canceller's own, which must be open.
  if (!caja && suma_o_cero(c, R"(SELECT COUNT(*) FROM st_abonos WHERE orden_id = ?1 AND estado = 'HOLDING'
                                 AND UPPER(COALESCE(forma_pago, 'EFECTIVO')) = 'EFECTIVO')",
                           orden_id) > 0)
    return fail(TipoError::Invalido, "La orden tiene abonos en efectivo por devolver: abra la caja antes de cancelarla.");

  Transaction tx(c);
  ResultadoCancelacion r;
  // Has to be summed before the update below: the total counts only HOLDING rows, and after they
  // become DEVUELTO it would be 0.
  r.monto_devuelto = total_abonos_orden(c, orden_id);
  // The order's state and its advances change in one transaction, so a cancelled order is not left
  // with money still held if the second update throws. `caja` may be empty here when the held
  // advances are not cash; caja_devolucion_id is then NULL.
  c.run("UPDATE ordenes_servicio SET estado = 'CANCELADA' WHERE id = ?1", orden_id);
  // The money leaves the drawer of whoever cancels, if one is open.
  r.abonos_devueltos = c.run(R"(UPDATE st_abonos SET estado = 'DEVUELTO', fecha_devuelto = datetime('now','localtime'),
           caja_devolucion_id = ?2
           WHERE orden_id = ?1 AND estado = 'HOLDING')",
                             orden_id, caja);
  // total_abonos_orden can only report an amount for held rows; with no row handed back the answer
  // is forced to 0 so that count and amount agree.
  if (r.abonos_devueltos == 0) r.monto_devuelto = 0;
  const std::string detalle = r.abonos_devueltos == 0
                                  ? std::string()
                                  : " · " + std::to_string(r.abonos_devueltos) + " abono(s) devuelto(s) (" +
                                        dinero(r.monto_devuelto) + ")";
  // A reason made only of blanks counts as none. Trimming serves this test alone: the history
  // keeps the reason as typed.
  const bool con_motivo = observacion && !recortar_blancos(*observacion).empty();
  const std::string obs = con_motivo ? "Cancelada: " + *observacion + detalle : "Orden cancelada" + detalle;
  // `orden->estado` was read before the update, so the entry shows the move from the former state
  // to CANCELADA.
  servicio_tecnico::anotar_movimiento(c, orden_id, orden->estado, "CANCELADA", obs, usuario);
  tx.commit();
  return r;
}

void register_abonos(CommandRegistry& reg) {
  // The three commands that change advances share one permission and one refusal text through this
  // helper; cancelling an order asks for a different permission below.
  const auto abonos = [](std::string_view nombre) {
    return Declaracion{nombre, Modo::Sync, Area::ServicioTecnicoCatalogo}.con_permiso("recibir_abonos_st", kSinPermisoAbonos);
  };
  reg.add(abonos("st_recibir_abono"), st_recibir_abono);
  reg.add(abonos("st_editar_abono"), st_editar_abono);
  reg.add(abonos("st_eliminar_abono"), st_eliminar_abono);
  reg.add(Declaracion{"st_listar_abonos", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_algun_permiso({"gestionar_servicio_tecnico", "ver_servicio_tecnico"}).solo_lectura(), st_listar_abonos);
  reg.add(Declaracion{"st_total_abonos_orden", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_algun_permiso({"gestionar_servicio_tecnico", "ver_servicio_tecnico"}).solo_lectura(), st_total_abonos_orden);
  reg.add(Declaracion{"st_abonos_por_venta", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_sesion().desde_red().solo_lectura(), st_abonos_por_venta);
  reg.add(Declaracion{"st_cancelar_orden", Modo::Sync, Area::ServicioTecnicoCatalogo}.responde_resultado("what a cancellation gave back: the advances and their amount").con_permiso("cancelar_orden_servicio", kSinPermisoCancelar),
          st_cancelar_orden);
  reg.add(Declaracion{"st_listar_holdings_caja", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_sesion().desde_red().solo_lectura(), st_listar_holdings_caja);
}

}  // namespace pos::servicio
