/*
 * Creates, edits, deletes and reads service orders, moves them between states and keeps their
 * photos and movements. Reads of whole orders share one column list and pass through
 * leer_fila_orden, which also works out the actions each order allows; editing, deleting and
 * changing state ask the same EstadoOrden before writing. An order sent from a phone is turned
 * into the common record, matched to a customer and stored by the same crear_orden as the others.
 * Creation and state changes write the order and its movement in one transaction, so the history
 * does not drift from the state. Refusals come back as failed Results, while uncaught database
 * errors travel as exceptions.
 */
#include "servicio_tecnico/ordenes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/fallos_de_registro.hpp"
#include "db/filas.hpp"
#include "servicio_tecnico/comun.hpp"
#include "util/imagen.hpp"
#include "util/texto.hpp"
#include "util/etiquetas_codigo.hpp"

namespace pos::servicio_tecnico {

namespace {

// The record's columns that every read of an order takes, checked by class:
// a value of another class fails the read and names the column.
#define POS_COLUMNAS_ORDEN                                                                                   \
  "o.id, o.numero, o.cliente_id, o.cliente_nombre, o.cliente_telefono, o.tipo_equipo, o.equipo_descripcion, " \
  "o.equipo_marca, o.equipo_modelo, o.equipo_serie, o.equipo_placa, o.equipo_kilometraje, "                  \
  "o.equipo_kilometraje_proximo, o.accesorios, o.problema_reportado, o.diagnostico, o.trabajo_realizado, "    \
  "o.observaciones, o.tecnico_id, o.tecnico_nombre, o.estado, o.fecha_ingreso, o.fecha_promesa, "             \
  "o.fecha_entrega, o.presupuesto, o.monto_final, o.garantia_dias, o.venta_id, o.usuario_creador, "           \
  "o.tipo_equipo_id, o.marca_id, o.modelo_id, " POS_ORDEN_CON_IMPORTE

// The two mileage columns added later are read leniently, under names of
// their own so that the strict reading leaves them alone.
#define POS_COLUMNAS_KM_TARDIAS \
  "o.equipo_kilometraje_intervalo AS km_intervalo_leido, o.equipo_kilometraje_salida AS km_salida_leido"

// Builds one order from the current row: strict fields first, then the columns found by name, then
// the permitted actions. con_km_tardios says whether the query selected the two later mileage
// columns.
OrdenServicio leer_fila_orden(const Stmt& st, bool con_km_tardios) {
  OrdenServicio o;
  filas::leer(st, o, filas::Rigor::TipadaEstricta);
  // Stays true when the row has no con_importe_leido column.
  bool con_importe = true;
  const int n = st.columns();
  for (int col = 0; col < n; ++col) {
    const std::string nombre = st.column_name(col);
    // Tested before the skip below because the actions need it in every read, with or without the
    // mileage columns.
    if (nombre == "con_importe_leido") con_importe = st.i64(col) != 0;
    if (!con_km_tardios) continue;
    if (nombre == "km_intervalo_leido")
      o.equipo_kilometraje_intervalo = filas::opcional<int64_t>(st, col, filas::Rigor::Tipada);
    else if (nombre == "km_salida_leido")
      o.equipo_kilometraje_salida = filas::opcional<int64_t>(st, col, filas::Rigor::Tipada);
  }
  // Must come last: the actions depend on the state, the sale and the amount mark read above.
  o.acciones = servicio::EstadoOrden{o.estado, o.venta_id, con_importe}.acciones();
  return o;
}

// The columns of the phone's reads: the same, with a missing amount or
// warranty read as 0 (the phone shows a number there).
const std::string& columnas_app() {
  // Built on the first call and kept; C++ guarantees that a local static is initialised once even
  // with several threads.
  static const std::string kColumnas = [] {
    std::string c = POS_COLUMNAS_ORDEN;
    const std::string_view importes = "o.presupuesto, o.monto_final, o.garantia_dias,";
    // The text searched must match POS_COLUMNAS_ORDEN to the letter, spaces and last comma
    // included. If the list is reworded, find returns npos and replace throws std::out_of_range.
    // The AS names keep the original column names, which the reading goes by.
    c.replace(c.find(importes), importes.size(),
              "COALESCE(o.presupuesto, 0) AS presupuesto, COALESCE(o.monto_final, 0) AS monto_final, "
              "COALESCE(o.garantia_dias, 0) AS garantia_dias,");
    return c;
  }();
  return kColumnas;
}

// Passes false because the lists do not select the later mileage columns; those fields stay at
// their defaults in a listed order.
std::vector<OrdenServicio> leer_ordenes(Stmt& st) {
  std::vector<OrdenServicio> out;
  while (st.step()) out.push_back(leer_fila_orden(st, false));
  return out;
}

// Missing, zero and negative intervals all count as "no interval", so no next mileage is computed
// from them.
bool positivo(const std::optional<int64_t>& v) { return v && *v > 0; }

int64_t contar(Conn& c, std::string_view sql, int64_t id) { return c.scalar_i64(sql, id).value_or(0); }

}  // namespace

// The states reached by charging or cancelling. Both spellings of cancelled count, so a row stored
// with either is treated as closed.
bool estado_cerrado(std::string_view e) {
  return e == kEntregado || e == kEntregadoParcial || e == kCancelada || e == kCancelado;
}

// The states a person may set by hand. It is not the opposite of estado_cerrado: an unknown text
// is in neither list, and cambiar_estado tests both for that reason.
bool estado_de_trabajo(std::string_view e) {
  return e == kRecibido || e == "DIAGNOSTICANDO" || e == "EN_REPARACION" || e == "ESPERANDO_REPUESTOS" ||
         e == kListo || e == "GARANTIA";
}

// Work done with no session, or with an empty one, is signed with the system user's name.
std::string nombre_usuario(const Context& ctx) {
  if (ctx.sesion)
    if (auto s = ctx.sesion->get()) return s->nombre;
  return std::string(kUsuarioSistema);
}

// Both prefixes share one sequence. SUBSTR from position 4 skips the three characters of the
// prefix, and the cast compares numbers, not text: with OS-000041 and OT-000007 stored, the answer
// is 42. With no orders it is 1.
int64_t siguiente_numero_orden(Conn& c) {
  try {
    return c.scalar_i64(R"(SELECT COALESCE(MAX(CAST(SUBSTR(numero, 4) AS INTEGER)), 0) + 1 FROM ordenes_servicio
                           WHERE numero LIKE 'OS-%' OR numero LIKE 'OT-%')")
        .value_or(1);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return 1;
  }
}

// 42 becomes OT-000042. Six digits is a minimum width: 1000000 gives OT-1000000, which
// siguiente_numero_orden still reads correctly because it compares numbers.
std::string numero_orden(int64_t secuencia) { return fmt::format("OT-{:06d}", secuencia); }

// A next mileage typed by the person wins. Otherwise it is intake plus interval: 50000 and 5000
// give 55000. Without an intake mileage or a positive interval it stays empty.
std::optional<int64_t> kilometraje_proximo_al_crear(const OrdenServicio& o) {
  if (o.equipo_kilometraje && !o.equipo_kilometraje_proximo && positivo(o.equipo_kilometraje_intervalo))
    return *o.equipo_kilometraje + *o.equipo_kilometraje_intervalo;
  return o.equipo_kilometraje_proximo;
}

// Once the exit mileage is known it leads, even over a next mileage already given: leaving at
// 50120 with an interval of 5000 gives 55120. Without it, the rule for creation applies.
std::optional<int64_t> kilometraje_proximo_al_actualizar(const OrdenServicio& o) {
  if (o.equipo_kilometraje_salida && positivo(o.equipo_kilometraje_intervalo))
    return *o.equipo_kilometraje_salida + *o.equipo_kilometraje_intervalo;
  return kilometraje_proximo_al_crear(o);
}

namespace {

// An order names its customer: one given only by the customer's id takes the
// stored name (and phone, when none was given), so that the lists, the phone
// and the warranty report show who brought the equipment.
OrdenServicio con_datos_del_cliente(Conn& c, OrdenServicio o) {
  // A text of blanks counts as not given, so it does not block the stored name or phone.
  const auto vacio = [](const std::optional<std::string>& t) { return !t || recortar_blancos(*t).empty(); };
  // Without a customer id there is nothing to look up, and with both texts present nothing to
  // fill, so the query is skipped.
  if (!o.cliente_id || !(vacio(o.cliente_nombre) || vacio(o.cliente_telefono))) return o;
  auto st = c.prepare("SELECT nombre, telefono FROM clientes WHERE id = ?1");
  st.bind_all(*o.cliente_id);
  // An id that matches no customer leaves the order as it came.
  if (!st.step()) return o;
  // Each text is filled on its own, so a name typed for this order stays even when just the phone
  // is taken from the customer.
  if (vacio(o.cliente_nombre)) o.cliente_nombre = st.opt_text(0);
  if (vacio(o.cliente_telefono)) o.cliente_telefono = st.opt_text(1);
  return o;
}

}  // namespace

// Completes the customer's data, refuses a closed starting state, then numbers and stores the
// order with its opening movement. Answers the new id. The record's own number is ignored.
Result<int64_t> crear_orden(Conn& c, const OrdenServicio& dada, const std::string& usuario,
                            std::string_view observacion) {
  const OrdenServicio o = con_datos_del_cliente(c, dada);
  if (estado_cerrado(o.estado))
    return fail(TipoError::Invalido, fmt::format("Una orden nueva no puede empezar en estado {}: se recibe en un estado de trabajo (por "
                            "ejemplo Recibido) y se cierra al cobrarla o cancelarla.",
                            etiqueta_codigo(o.estado)));
  // The number is taken inside the transaction, together with the insert that uses it. The order
  // and its first movement are committed together, so neither is kept without the other.
  Transaction tx(c);
  const std::string numero = numero_orden(siguiente_numero_orden(c));
  // The final amount and the pending balance start at 0 whatever the record brings. The intake
  // date is not listed, so the table's default decides it.
  c.run(R"(INSERT INTO ordenes_servicio (numero, cliente_id, cliente_nombre, cliente_telefono, tipo_equipo,
             equipo_descripcion, equipo_marca, equipo_modelo, equipo_serie, equipo_placa, equipo_kilometraje,
             equipo_kilometraje_proximo, accesorios, problema_reportado, diagnostico, trabajo_realizado,
             observaciones, tecnico_id, tecnico_nombre, estado, fecha_promesa, presupuesto, garantia_dias,
             usuario_creador, tipo_equipo_id, marca_id, modelo_id, equipo_kilometraje_intervalo,
             equipo_kilometraje_salida, monto_final, saldo_pendiente)
           VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21,
                   ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, 0, 0))",
        numero, o.cliente_id, o.cliente_nombre, o.cliente_telefono, o.tipo_equipo, o.equipo_descripcion,
        o.equipo_marca, o.equipo_modelo, o.equipo_serie, o.equipo_placa, o.equipo_kilometraje,
        kilometraje_proximo_al_crear(o), o.accesorios, o.problema_reportado, o.diagnostico, o.trabajo_realizado,
        o.observaciones, o.tecnico_id, o.tecnico_nombre, o.estado, o.fecha_promesa, o.presupuesto, o.garantia_dias,
        usuario, o.tipo_equipo_id, o.marca_id, o.modelo_id, o.equipo_kilometraje_intervalo,
        o.equipo_kilometraje_salida);
  // Taken before the movement is written, because that insert would replace the last id with its
  // own.
  const int64_t id = c.last_insert_id();
  // No previous state marks this movement as the creation of the order.
  anotar_movimiento(c, id, std::nullopt, o.estado, std::string(observacion), usuario);
  tx.commit();
  return id;
}

// Rewrites the listed columns from the record, so a field left empty clears what was stored;
// callers must send the whole order, not just the changes. The customer's name and phone are the
// exception, filled from the customer when blank. State, number and creator are not touched: the
// state moves through cambiar_estado.
Result<void> actualizar_orden(Conn& c, const OrdenServicio& dada) {
  if (!dada.id) return fail(TipoError::Invalido, "ID requerido");
  const OrdenServicio o = con_datos_del_cliente(c, dada);
  // The stored state decides here, not the one in the record, so a stale copy of the order cannot
  // reopen it for editing.
  if (auto e = servicio::leer_estado_orden(c, *o.id); e && !e->acciones().editar)
    return fail(TipoError::Conflicto, fmt::format("La orden ya está cerrada ({}): sus datos ya no se modifican.", e->estado));
  c.run(R"(UPDATE ordenes_servicio SET cliente_id = ?1, cliente_nombre = ?2, cliente_telefono = ?3,
             tipo_equipo = ?4, equipo_descripcion = ?5, equipo_marca = ?6, equipo_modelo = ?7, equipo_serie = ?8,
             equipo_placa = ?9, equipo_kilometraje = ?10, equipo_kilometraje_proximo = ?11, accesorios = ?12,
             problema_reportado = ?13, diagnostico = ?14, trabajo_realizado = ?15, observaciones = ?16,
             tecnico_id = ?17, tecnico_nombre = ?18, fecha_promesa = ?19, presupuesto = ?20, monto_final = ?21,
             garantia_dias = ?22, tipo_equipo_id = ?23, marca_id = ?24, modelo_id = ?25,
             equipo_kilometraje_intervalo = ?26, equipo_kilometraje_salida = ?27
           WHERE id = ?28)",
        o.cliente_id, o.cliente_nombre, o.cliente_telefono, o.tipo_equipo, o.equipo_descripcion, o.equipo_marca,
        o.equipo_modelo, o.equipo_serie, o.equipo_placa, o.equipo_kilometraje, kilometraje_proximo_al_actualizar(o),
        o.accesorios, o.problema_reportado, o.diagnostico, o.trabajo_realizado, o.observaciones, o.tecnico_id,
        o.tecnico_nombre, o.fecha_promesa, o.presupuesto, o.monto_final, o.garantia_dias, o.tipo_equipo_id,
        o.marca_id, o.modelo_id, o.equipo_kilometraje_intervalo, o.equipo_kilometraje_salida, *o.id);
  return {};
}

// Reads one order in full and is the one reader here that also takes the later mileage columns,
// which is why it passes true. Throws FilaNoEncontrada when there is no such order.
OrdenServicio leer_orden(Conn& c, int64_t id) {
  auto st = c.prepare("SELECT " POS_COLUMNAS_ORDEN ", " POS_COLUMNAS_KM_TARDIAS " FROM ordenes_servicio o WHERE o.id = ?1");
  st.bind_all(id);
  if (!st.step()) throw FilaNoEncontrada("Orden de servicio no encontrada");
  return leer_fila_orden(st, true);
}

std::vector<OrdenServicio> listar_ordenes(Conn& c, const FiltroOrdenes& f) {
  // Fixed pieces only; the values are bound. A date narrows the intake text
  // first, so the intake index finds the rows, then compares calendar days
  // (a text that is not a date matches nothing).
  std::string sql = "SELECT " POS_COLUMNAS_ORDEN " FROM ordenes_servicio o WHERE 1 = 1";
  // Each filter has a fixed number, so the pieces can be joined in any combination without
  // renumbering.
  if (f.estado) sql += " AND o.estado = ?1";
  if (f.fecha_desde) sql += " AND o.fecha_ingreso >= date(?2) AND date(o.fecha_ingreso) >= date(?2)";
  // The upper bound is the start of the next day, because intake texts carry a time: one taken at
  // 18:30 on the last day sorts after the bare date and would be lost with <=.
  if (f.fecha_hasta) sql += " AND o.fecha_ingreso < date(?3, '+1 day') AND date(o.fecha_ingreso) <= date(?3)";
  if (f.tecnico_id) sql += " AND o.tecnico_id = ?4";
  sql += " ORDER BY o.fecha_ingreso DESC, o.id DESC";
  auto st = c.prepare(sql);
  // Unused numbers below the highest one are bound to NULL.
  if (f.estado || f.fecha_desde || f.fecha_hasta || f.tecnico_id) {
    // The highest number present in the text, which is how many parameters SQLite expects. With
    // just the technician filter it is 4, and 1 to 3 are bound as NULL. Binding a number above it
    // would be an error, hence the tests below.
    const int hasta = f.tecnico_id ? 4 : f.fecha_hasta ? 3 : f.fecha_desde ? 2 : 1;
    st.bind(1, f.estado);
    if (hasta >= 2) st.bind(2, f.fecha_desde);
    if (hasta >= 3) st.bind(3, f.fecha_hasta);
    if (hasta >= 4) st.bind(4, f.tecnico_id);
  }
  return leer_ordenes(st);
}

// Looks for the text anywhere in the serial, plate, description, customer name, customer
// identification or number, and answers the 50 newest matches. The left join keeps orders that
// have no customer record.
std::vector<OrdenServicio> buscar_ordenes(Conn& c, std::string_view texto) {
  auto st = c.prepare("SELECT " POS_COLUMNAS_ORDEN R"( FROM ordenes_servicio o
      LEFT JOIN clientes cl ON cl.id = o.cliente_id
      WHERE o.equipo_serie LIKE ?1 ESCAPE '\' OR o.equipo_placa LIKE ?1 ESCAPE '\'
         OR o.equipo_descripcion LIKE ?1 ESCAPE '\' OR o.cliente_nombre LIKE ?1 ESCAPE '\'
         OR cl.identificacion LIKE ?1 ESCAPE '\' OR o.numero LIKE ?1 ESCAPE '\'
      ORDER BY o.fecha_ingreso DESC, o.id DESC LIMIT 50)");
  // The one pattern serves the six comparisons. Each needs its ESCAPE clause so that an escaped %
  // or _ in the typed text is matched as a plain character.
  st.bind_all(patron_contiene(recortar_blancos(texto)));
  return leer_ordenes(st);
}

// Deletes an order that is still open and has no advances and no lines. The tests run inside the
// transaction, so the counts and the delete see the same data, and a refusal returns before
// anything is written.
Result<void> eliminar_orden(Conn& c, int64_t id) {
  Transaction tx(c);
  if (auto e = servicio::leer_estado_orden(c, id); e && !e->acciones().eliminar)
    return fail(TipoError::Conflicto, fmt::format("La orden ya está cerrada ({}): no se elimina; queda como registro de lo hecho.",
                            e->estado));
  // Advances count in whatever state they are, so even one no longer held keeps the order from
  // being deleted.
  const int64_t abonos = contar(c, "SELECT COUNT(*) FROM st_abonos WHERE orden_id = ?1", id);
  if (abonos > 0)
    return fail(TipoError::Invalido, fmt::format(
        "No se puede eliminar esta orden porque tiene {} abono(s) registrado(s) en caja. Si quiere anular la orden, "
        "use 'Cancelar orden' — eso devuelve los abonos en holding automáticamente.",
        abonos));
  // The person must remove the lines first; they are not deleted along with the order.
  const int64_t items = contar(c, "SELECT COUNT(*) FROM orden_servicio_items WHERE orden_id = ?1", id);
  if (items > 0)
    return fail(TipoError::Invalido, fmt::format(
        "No se puede eliminar esta orden porque tiene {} ítem(s) en el detalle. Elimine los ítems primero o use "
        "'Cancelar orden' para anularla preservando la traza.",
        items));
  c.run("DELETE FROM ordenes_servicio WHERE id = ?1", id);
  tx.commit();
  return {};
}

// Only adds the row and opens no transaction: crear_orden and cambiar_estado call it inside theirs
// so that state and movement are stored together. The date is left to the table's default.
void anotar_movimiento(Conn& c, int64_t orden_id, const std::optional<std::string>& anterior, std::string_view nuevo,
                       const std::optional<std::string>& observacion, std::string_view usuario) {
  c.run(R"(INSERT INTO ordenes_servicio_movimientos (orden_id, estado_anterior, estado_nuevo, observacion, usuario)
           VALUES (?1, ?2, ?3, ?4, ?5))",
        orden_id, anterior, nuevo, observacion, usuario);
}

// Moves an order by hand between working states. The tests go from the order's present state to
// the requested one, and each has its own message, so their order decides what the person reads.
Result<void> cambiar_estado(Conn& c, int64_t orden_id, const std::string& nuevo,
                            const std::optional<std::string>& observacion, const std::string& usuario) {
  Transaction tx(c);
  auto actual = c.scalar_text("SELECT estado FROM ordenes_servicio WHERE id = ?1", orden_id);
  if (!actual) return {};  // no such order: nothing to change
  // Judged by the state text alone, since no sale is passed. Repeating the current state gets past
  // this test and is left to the next two, which refuse it if it is a closed one.
  if (!servicio::EstadoOrden{*actual, std::nullopt}.acciones().cambiar_estado && *actual != nuevo)
    return fail(TipoError::Invalido, fmt::format("La orden está en estado {} y no se puede cambiar. Si necesita reabrirla, anule la venta "
                            "vinculada desde Ventas del Día.",
                            *actual));
  // Must precede the next test: a closed state is not a working one either, and would be answered
  // as if it did not exist.
  if (estado_cerrado(nuevo))
    return fail(TipoError::Invalido, fmt::format("Para llegar al estado {} use el flujo correspondiente (Cobrar / Cancelar orden), no el "
                            "cambio manual de estado.",
                            nuevo));
  if (!estado_de_trabajo(nuevo))
    return fail(TipoError::Invalido, fmt::format("«{}» no es un estado de orden. Elija RECIBIDO, DIAGNOSTICANDO, EN_REPARACION, "
                            "ESPERANDO_REPUESTOS, LISTO o GARANTIA.",
                            nuevo));
  c.run("UPDATE ordenes_servicio SET estado = ?1 WHERE id = ?2", nuevo, orden_id);
  // Setting the state the order already has still adds a movement, so its observation is kept in
  // the history.
  anotar_movimiento(c, orden_id, actual, nuevo, observacion, usuario);
  tx.commit();
  return {};
}

// Newest first; the id settles movements that carry the same date.
std::vector<MovimientoOrden> historial(Conn& c, int64_t orden_id) {
  auto st = c.prepare(R"(SELECT id, estado_anterior, estado_nuevo, observacion, usuario, fecha
                         FROM ordenes_servicio_movimientos WHERE orden_id = ?1 ORDER BY fecha DESC, id DESC)");
  st.bind_all(orden_id);
  std::vector<MovimientoOrden> out;
  while (st.step()) out.push_back(filas::leer<MovimientoOrden>(st, filas::Rigor::TipadaEstricta));
  return out;
}

// Answers the message for an image that cannot be stored, or nothing. It looks at length alone and
// does not decode the text.
std::optional<std::string> error_imagen(const std::string& imagen_base64) {
  if (recortar_blancos(imagen_base64).empty()) return "Imagen vacía";
  // Base64 carries 3 bytes in every 4 characters, so the message can speak of the image's size:
  // 8000000 characters are 6000000 bytes. The fixed text covers a computed size that
  // error_tamano_imagen itself would accept.
  if (imagen_base64.size() > kMaxTextoImagen)
    return error_tamano_imagen(imagen_base64.size() / 4 * 3)
        .value_or("La imagen es demasiado grande. Máximo 5 MB. Redúzcala antes de cargar.");
  return std::nullopt;
}

// The image is checked first, outside the transaction. The order's existence, the count and the
// insert then share one, so the limit is tested against the same data the insert joins.
Result<int64_t> agregar_imagen(Conn& c, int64_t orden_id, const std::string& tipo, const std::string& imagen_base64,
                               const std::optional<std::string>& descripcion) {
  if (auto e = error_imagen(imagen_base64)) return fail(TipoError::Invalido, *e);
  Transaction tx(c);
  if (!c.scalar_i64("SELECT id FROM ordenes_servicio WHERE id = ?1", orden_id)) return fail(TipoError::NoEncontrado, "Orden no encontrada");
  const int64_t n = contar(c, "SELECT COUNT(*) FROM ordenes_servicio_imagenes WHERE orden_id = ?1", orden_id);
  // The limit is tested before adding, so reaching it already refuses: the last image accepted is
  // the one that brings the count to kMaxImagenesPorOrden.
  if (n >= static_cast<int64_t>(kMaxImagenesPorOrden))
    return fail(TipoError::Conflicto, fmt::format("La orden ya tiene {} imágenes, el máximo. Elimine alguna antes de agregar otra.", n));
  c.run(R"(INSERT INTO ordenes_servicio_imagenes (orden_id, tipo, imagen_base64, descripcion)
           VALUES (?1, ?2, ?3, ?4))",
        orden_id, tipo, imagen_base64, descripcion);
  const int64_t id = c.last_insert_id();
  tx.commit();
  return id;
}

// Newest first, each with its whole base64 text, so an order with many photos makes a large
// answer.
std::vector<ImagenOrden> listar_imagenes(Conn& c, int64_t orden_id) {
  auto st = c.prepare(R"(SELECT id, tipo, imagen_base64, descripcion, fecha FROM ordenes_servicio_imagenes
                         WHERE orden_id = ?1 ORDER BY fecha DESC, id DESC)");
  st.bind_all(orden_id);
  std::vector<ImagenOrden> out;
  while (st.step()) out.push_back(filas::leer<ImagenOrden>(st, filas::Rigor::TipadaEstricta));
  return out;
}

// An id that matches no image deletes nothing and is not reported.
void eliminar_imagen(Conn& c, int64_t imagen_id) {
  c.run("DELETE FROM ordenes_servicio_imagenes WHERE id = ?1", imagen_id);
}

// Updates just the texts that were sent: COALESCE keeps the stored one when the value is missing,
// while an empty text replaces it.
Result<void> guardar_diagnostico(Conn& c, int64_t orden_id, const std::optional<std::string>& diagnostico,
                                 const std::optional<std::string>& trabajo_realizado,
                                 const std::optional<std::string>& observaciones) {
  const int cambiadas = c.run(R"(UPDATE ordenes_servicio SET diagnostico = COALESCE(?1, diagnostico),
                                   trabajo_realizado = COALESCE(?2, trabajo_realizado),
                                   observaciones = COALESCE(?3, observaciones)
                                 WHERE id = ?4)",
                              diagnostico, trabajo_realizado, observaciones, orden_id);
  // SQLite counts a matched row even when its values stay the same, so 0 means that no order has
  // this id.
  if (cambiadas == 0) return fail(TipoError::NoEncontrado, "Orden no encontrada");
  return {};
}

// Turns a phone's request into the common record, always in the received state. The three
// obligatory texts are trimmed here, so the emptiness tests in crear_orden_app also catch texts
// made of blanks. A missing budget becomes 0.
OrdenServicio orden_desde_app(const CrearOrdenReq& r) {
  OrdenServicio o;
  o.cliente_nombre = recortar_blancos(r.cliente_nombre);
  o.cliente_telefono = r.cliente_telefono;
  o.tipo_equipo = r.tipo_equipo;
  o.equipo_descripcion = recortar_blancos(r.equipo_descripcion);
  o.equipo_marca = r.equipo_marca;
  o.equipo_modelo = r.equipo_modelo;
  o.equipo_serie = r.equipo_serie;
  o.equipo_placa = r.equipo_placa;
  o.accesorios = r.accesorios;
  o.problema_reportado = recortar_blancos(r.problema_reportado);
  o.presupuesto = r.presupuesto.value_or(0.0);
  o.estado = std::string(kRecibido);
  return o;
}

namespace {

// The customer an order from a phone belongs to: one look-up, by the first
// of identification, phone and name that was sent; none when it finds no one.
std::optional<int64_t> cliente_de_orden_app(Conn& c, const CrearOrdenReq& r) {
  try {
    const std::string identificacion = recortar_blancos(r.cliente_identificacion.value_or(""));
    // The first datum sent decides alone: an identification that matches no one ends the search,
    // even if the phone would have found the customer.
    if (!identificacion.empty())
      return c.scalar_i64("SELECT id FROM clientes WHERE identificacion = ?1", identificacion);
    const std::string telefono = recortar_blancos(r.cliente_telefono.value_or(""));
    if (!telefono.empty()) return c.scalar_i64("SELECT id FROM clientes WHERE telefono = ?1", telefono);
    // Compared without regard to case, but SQLite's built-in LOWER folds ASCII letters alone, so
    // JOSÉ and josé do not match.
    return c.scalar_i64("SELECT id FROM clientes WHERE LOWER(nombre) = LOWER(?1)", recortar_blancos(r.cliente_nombre));
  } catch (const DbError& e) {
    // A failed look-up does not stop the order: it is stored with the name and phone sent and no
    // customer id.
    tolerar_fallo(e);
    return std::nullopt;
  }
}

}  // namespace

Result<int64_t> crear_orden_app(Conn& c, const CrearOrdenReq& r, int64_t tecnico_id, const std::string& tecnico) {
  OrdenServicio o = orden_desde_app(r);
  // Reading through the optional relies on orden_desde_app, which sets the customer's name in
  // every case.
  if (o.cliente_nombre->empty()) return fail(TipoError::Invalido, "El nombre del cliente es obligatorio");
  if (o.equipo_descripcion.empty()) return fail(TipoError::Invalido, "La descripción del equipo es obligatoria");
  if (o.problema_reportado.empty()) return fail(TipoError::Invalido, "El problema reportado es obligatorio");
  // Looked up after the obligatory texts pass, so a refused order costs no query. When it finds
  // someone, crear_orden can fill a missing phone from that customer.
  o.cliente_id = cliente_de_orden_app(c, r);
  o.tecnico_id = tecnico_id;
  o.tecnico_nombre = tecnico;
  // The technician who sent the order is stored both as the one in charge and as its creator.
  return crear_orden(c, o, tecnico, "Creada desde app móvil");
}

std::vector<OrdenAppResumen> ordenes_app(Conn& c, std::optional<int64_t> tecnico_id) {
  // A technician's orders come through the technician index; the whole
  // workshop's list is every order ranked, which no index orders.
  std::string sql = "SELECT " + columnas_app() + " FROM ordenes_servicio o";
  if (tecnico_id) sql += " WHERE o.tecnico_id = ?1";
  // Work in progress comes first, and states not named, such as GARANTIA and the closed ones,
  // share the last rank. Within a rank, "IS NULL" is 0 for orders with a promised date, which puts
  // them ahead of those without; then the nearest date, then the newest order.
  sql += R"( ORDER BY CASE o.estado WHEN 'EN_REPARACION' THEN 1 WHEN 'DIAGNOSTICANDO' THEN 2
                 WHEN 'ESPERANDO_REPUESTOS' THEN 3 WHEN 'RECIBIDO' THEN 4 WHEN 'LISTO' THEN 5 ELSE 6 END,
               o.fecha_promesa IS NULL, o.fecha_promesa, o.id DESC
             LIMIT )" + std::to_string(kMaxOrdenesApp);
  auto st = c.prepare(sql);
  // The parameter exists just when the WHERE was added; binding it otherwise would be an error.
  if (tecnico_id) st.bind(1, *tecnico_id);
  std::vector<OrdenAppResumen> out;
  while (st.step()) out.push_back(resumen_app(leer_fila_orden(st, false)));
  return out;
}

// The record's optional id, number and intake date become 0 or an empty text, because the summary
// holds plain values there.
OrdenAppResumen resumen_app(const OrdenServicio& o) {
  OrdenAppResumen r;
  r.id = o.id.value_or(0);
  r.numero = o.numero.value_or("");
  r.estado = o.estado;
  r.cliente_nombre = o.cliente_nombre;
  r.cliente_telefono = o.cliente_telefono;
  r.equipo_descripcion = o.equipo_descripcion;
  r.equipo_marca = o.equipo_marca;
  r.equipo_modelo = o.equipo_modelo;
  r.equipo_serie = o.equipo_serie;
  r.equipo_placa = o.equipo_placa;
  r.problema_reportado = o.problema_reportado;
  r.presupuesto = o.presupuesto;
  r.monto_final = o.monto_final;
  r.fecha_ingreso = o.fecha_ingreso.value_or("");
  r.fecha_promesa = o.fecha_promesa;
  r.tecnico_id = o.tecnico_id;
  r.tecnico_nombre = o.tecnico_nombre;
  return r;
}

// One order for the phone: the summary, the work texts and the photos. Throws FilaNoEncontrada
// when the order does not exist.
OrdenAppDetalle detalle_app(Conn& c, int64_t orden_id) {
  auto st = c.prepare("SELECT " + columnas_app() + " FROM ordenes_servicio o WHERE o.id = ?1");
  st.bind_all(orden_id);
  if (!st.step()) throw FilaNoEncontrada("Orden de servicio no encontrada");
  const OrdenServicio o = leer_fila_orden(st, false);
  OrdenAppDetalle d;
  // OrdenAppDetalle extends the summary, so assigning through its base fills that part with the
  // same mapping the list uses.
  static_cast<OrdenAppResumen&>(d) = resumen_app(o);
  d.diagnostico = o.diagnostico;
  d.trabajo_realizado = o.trabajo_realizado;
  d.observaciones = o.observaciones;
  d.accesorios = o.accesorios;
  d.garantia_dias = o.garantia_dias;
  auto imagenes = listar_imagenes(c, orden_id);
  std::reverse(imagenes.begin(), imagenes.end());  // oldest first
  // The texts are moved, not copied, since each photo's base64 can be several megabytes; the local
  // list is not used afterwards.
  for (auto& i : imagenes)
    d.imagenes.push_back({i.id, std::move(i.tipo), std::move(i.imagen_base64), std::move(i.descripcion)});
  return d;
}

}  // namespace pos::servicio_tecnico
