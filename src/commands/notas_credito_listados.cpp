// The credit notes and returns as the screens list them: by date range, by
// day, since the signed-in user's cash session opened, and one with its lines.
#include <map>

#include "app/guards.hpp"
#include "commands/notas_credito.hpp"
#include "commands/ventas_filas.hpp"
#include "reglas/caja.hpp"
#include "util/fecha_local.hpp"

namespace pos {

namespace {

// The date conditions compare `fecha` with a range on its text first, so
// idx_pos_notas_credito_fecha narrows the rows, then with date() for the
// exact rule (a date text the database cannot read matches nothing).
struct ListarNotasCreditoArgs {
  std::string fecha_desde{};
  std::string fecha_hasta{};
  // When absent, notes in any state are listed.
  std::optional<std::string> estado{};
  POS_RECORD(ListarNotasCreditoArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta), POS_OPT(estado))
};

Result<json> listar_notas_credito(Context& ctx, ListarNotasCreditoArgs a) {
  auto db = ctx.db->lock();
  // Each parameter is bound once though the text repeats it. With fecha_hasta '2024-05-10' the
  // range ends before '2024-05-11', so a note of '2024-05-10 18:30:00' is included. An absent
  // estado leaves ?3 null, which makes the last condition true for each row.
  Consulta q(*db, std::string("SELECT ") + kColumnasNotaCreditoResumen + " " + kDesdeNotaCredito + R"(
      WHERE nc.fecha >= date(?1) AND nc.fecha < date(?2, '+1 day')
        AND date(nc.fecha) >= date(?1) AND date(nc.fecha) <= date(?2)
        AND (?3 IS NULL OR nc.estado_sri = ?3)
      ORDER BY nc.fecha DESC)");
  q.bind_all(a.fecha_desde, a.fecha_hasta, a.estado);
  json out = json::array();
  while (q.step()) out.push_back(fila_nota_credito_resumen(q));
  return out;
}

struct ObtenerNotaCreditoArgs {
  int64_t nc_id{};
  POS_RECORD(ObtenerNotaCreditoArgs, POS_ALL, POS_REQ(nc_id))
};

// The note's header: one key per column, in ascending key order.
json leer_detalle(Conn& c, int64_t id) {
  // The reads below use positions 0 to 29 of this list, so a column inserted in the middle shifts
  // all those after it. The LEFT JOINs keep the note's row even when its client or sale is not
  // found.
  Consulta q(c, R"(SELECT nc.id, nc.numero, nc.venta_id, nc.cliente_id, nc.motivo, nc.fecha, nc.subtotal_sin_iva,
      nc.subtotal_con_iva, nc.iva, nc.total, nc.estado_sri, nc.autorizacion_sri, nc.clave_acceso, nc.numero_factura_nc,
      nc.usuario, nc.establecimiento, nc.punto_emision, COALESCE(nc.tipo_devolucion, 'TOTAL'),
      COALESCE(nc.monto_efectivo_devuelto, 0), COALESCE(nc.monto_transfer_devuelto, 0),
      COALESCE(nc.monto_credito_devuelto, 0), COALESCE(nc.metodo_reembolso, 'EFECTIVO'), nc.retiro_caja_id,
      COALESCE(cl.nombre, 'CONSUMIDOR FINAL') as cliente_nombre, COALESCE(cl.identificacion, '') as cliente_identificacion,
      COALESCE(v.numero_factura, v.numero) as venta_numero, COALESCE(v.forma_pago, 'EFECTIVO') as venta_forma_pago,
      v.fecha as venta_fecha, v.total as venta_total, v.tipo_documento as venta_tipo
      FROM notas_credito nc
      LEFT JOIN clientes cl ON nc.cliente_id = cl.id
      LEFT JOIN ventas v ON nc.venta_id = v.id
      WHERE nc.id = ?1)");
  q.bind_all(id);
  // Thrown and not returned, so a missing note takes the same path in the caller as a failed read.
  if (!q.step()) throw DbError(0, "Query returned no rows");
  // Works for texts, integers and numbers alike: an empty optional becomes a JSON null, so the key
  // is still present.
  auto o_nulo = [](const auto& v) { return v ? rec::write(*v) : json(nullptr); };
  std::map<std::string, json> m;
  m["id"] = q.entero(0);
  m["numero"] = q.texto(1);
  m["venta_id"] = q.entero(2);
  m["cliente_id"] = o_nulo(q.entero_o_nulo(3));
  m["motivo"] = q.texto(4);
  m["fecha"] = q.texto(5);
  m["subtotal_sin_iva"] = rec::write(q.numero(6));
  m["subtotal_con_iva"] = rec::write(q.numero(7));
  m["iva"] = rec::write(q.numero(8));
  m["total"] = rec::write(q.numero(9));
  // A state that texto_legible gives no value for is shown as "NO_APLICA" instead of failing the
  // whole note.
  m["estado_sri"] = q.texto_legible(10).value_or("NO_APLICA");
  m["autorizacion_sri"] = o_nulo(q.texto_o_nulo(11));
  m["clave_acceso"] = o_nulo(q.texto_o_nulo(12));
  m["numero_factura_nc"] = o_nulo(q.texto_o_nulo(13));
  m["usuario"] = o_nulo(q.texto_o_nulo(14));
  m["establecimiento"] = o_nulo(q.texto_o_nulo(15));
  m["punto_emision"] = o_nulo(q.texto_o_nulo(16));
  // COALESCE in the query fills this column and the refund columns after it, so plain reads are
  // enough: a null cash refund arrives as 0.
  m["tipo_devolucion"] = q.texto(17);
  m["monto_efectivo_devuelto"] = rec::write(q.numero(18));
  m["monto_transfer_devuelto"] = rec::write(q.numero(19));
  m["monto_credito_devuelto"] = rec::write(q.numero(20));
  m["metodo_reembolso"] = q.texto(21);
  m["retiro_caja_id"] = o_nulo(q.entero_o_nulo(22));
  m["cliente_nombre"] = q.texto(23);
  m["cliente_identificacion"] = q.texto(24);
  m["venta_numero"] = q.texto(25);
  m["venta_forma_pago"] = q.texto(26);
  // The query gives these sale columns no default, so they are read as nullable.
  m["venta_fecha"] = o_nulo(q.texto_o_nulo(27));
  m["venta_total"] = o_nulo(q.numero_o_nulo(28));
  m["venta_tipo"] = o_nulo(q.texto_o_nulo(29));
  json o = json::object();
  for (auto& [k, v] : m) o[k] = std::move(v);
  return o;
}

// Returns the note under "header" and its lines under "items". The lock is held across both
// queries.
Result<json> obtener_nota_credito(Context& ctx, ObtenerNotaCreditoArgs a) {
  auto db = ctx.db->lock();
  Conn& c = *db;
  json out = json::object();
  try {
    // Only the header is guarded, and any DbError in it is answered as a note not found. An error
    // while reading the lines goes on to the caller.
    out["header"] = leer_detalle(c, a.nc_id);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return fail("Nota de crédito no encontrada");
  }
  // Lines whose product row is gone are left out by the inner JOIN. Ordering by d.id gives the
  // same line order on each call.
  Consulta q(c, std::string("SELECT ") + kColumnasLineaNotaCredito + R"(
      FROM nota_credito_detalles d JOIN productos p ON d.producto_id = p.id
      WHERE d.nota_credito_id = ?1 ORDER BY d.id)");
  q.bind_all(a.nc_id);
  // Starts as an array, so a note without lines gives an empty list and not a null.
  json items = json::array();
  while (q.step()) items.push_back(fila_nota_credito_item(q));
  out["items"] = std::move(items);
  return out;
}

// Shared by the day and the session listings, which append their own WHERE right after it, hence
// the space at the end. The inner JOIN leaves out notes whose sale does not exist.
const std::string kSelectPeriodo = std::string("SELECT ") + kColumnasNotaCreditoPeriodo +
                                   " FROM notas_credito nc JOIN ventas v ON nc.venta_id = v.id ";

struct ListarNotasCreditoDiaArgs {
  std::string fecha{};
  POS_RECORD(ListarNotasCreditoDiaArgs, POS_ALL, POS_REQ(fecha))
};

Result<std::vector<NotaCredito>> listar_notas_credito_dia(Context& ctx, ListarNotasCreditoDiaArgs a) {
  auto db = ctx.db->lock();
  // One day serves as both ends: for '2024-05-10' the text range is from that day up to but not
  // including '2024-05-11', and the date() term then demands the exact day.
  Consulta q(*db, kSelectPeriodo + R"(WHERE nc.fecha >= date(?1) AND nc.fecha < date(?1, '+1 day')
      AND date(nc.fecha) = date(?1) ORDER BY nc.fecha DESC)");
  q.bind_all(a.fecha);
  std::vector<NotaCredito> out;
  while (q.step()) out.push_back(fila_nota_credito_periodo(q));
  return out;
}

Result<std::vector<NotaCredito>> listar_notas_credito_sesion_caja(Context& ctx, SinArgs) {
  auto s = ctx.sesion->get();
  // Checked before the database lock is taken, since without a session there is no user whose
  // opening time could be looked up.
  if (!s) return fail("Debe iniciar sesión");
  auto db = ctx.db->lock();
  Conn& c = *db;
  // From the opening of the user's latest session open or opened today.
  const std::string inicio = reglas::inicio_caja_del_usuario(c, s->usuario_id);
  // The start is compared as plain text, without date(), so it must have the format of the stored
  // fecha for the order to hold. A note made at the very moment of opening is included, there is
  // no upper limit, and the user of the note is not compared.
  Consulta q(c, kSelectPeriodo + "WHERE nc.fecha >= ?1 ORDER BY nc.fecha DESC");
  q.bind_all(inicio);
  std::vector<NotaCredito> out;
  while (q.step()) out.push_back(fila_nota_credito_periodo(q));
  return out;
}

}  // namespace

// Makes the four handlers above, which have internal linkage, callable by name through the
// registry.
void agregar_listados_notas_credito(CommandRegistry& reg) {
  reg.add({"listar_notas_credito", Modo::Sync, 13}, listar_notas_credito);
  reg.add({"obtener_nota_credito", Modo::Sync, 13}, obtener_nota_credito);
  reg.add({"listar_notas_credito_dia", Modo::Sync, 13}, listar_notas_credito_dia);
  reg.add({"listar_notas_credito_sesion_caja", Modo::Sync, 13}, listar_notas_credito_sesion_caja);
}

}  // namespace pos
