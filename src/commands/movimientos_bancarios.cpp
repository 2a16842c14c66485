// The ledger of the shop's bank accounts: no table of its own, it gathers the
// money that the sales, cash-register, receivable and payable areas recorded
// as moving through an account.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/cuentas_pagar.hpp"
#include "db/filas.hpp"
#include "records/record.hpp"

namespace pos {

namespace {

using filas::Rigor;
// The one strictness used for the column reads of both the ledger and the detail.
constexpr auto R = Rigor::TipadaEstricta;

// A movement's calendar day lies between the two dates, both included. The
// first two terms find the rows through the date index (a stored local
// date-time sorts as text by its day); the last two keep the exact rule for
// a date the index order would not judge the same way.
std::string en_periodo(const char* col) {
  // For 2024-03-01 to 2024-03-31 the text range runs from '2024-03-01' up to but not including
  // '2024-04-01', so '2024-03-31 23:59:00' is kept. A text such as '2024-03-05 zzz' also falls in
  // that range, but date() gives null for it and the last two terms drop it. The parameters are
  // numbered, so repeating this condition in several selects still needs ?1 and ?2 bound once.
  std::string c = col;
  return c + " >= date(?1) AND " + c + " < date(?2, '+1 day') AND date(" + c + ") >= date(?1) AND date(" + c +
         ") <= date(?2)";
}

// Money into the account is positive, money out of it negative. Supplier
// payments are the only movements that leave an account; every other kind
// brings money in.
bool es_ingreso(const std::string& tipo) {
  // A kind missing from this list is taken as money out, so a new incoming kind in the query must
  // be added here too or its amounts turn negative.
  return tipo == "VENTA" || tipo == "PAGO_VENTA" || tipo == "RETIRO_CAJA" || tipo == "COBRO_CREDITO";
}

// Builds one select per kind of movement and joins them with UNION ALL, which keeps rows that
// happen to be equal. The first select names the columns and the others follow it by position, so
// a column added to one must be added to each at the same place. The outer select exists so that
// the account filter and the date order apply to the whole union.
std::string consulta_movimientos(bool por_banco) {
  // A completed sale (no state counts as completed). Written with COALESCE so
  // that the sales are found by date among those that name an account, not
  // through the state's index, which holds nearly every sale.
  std::string ventas_validas =
      " AND v.anulada = 0 AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA'"
      " AND v.tipo_documento IN ('NOTA_VENTA', 'FACTURA')";
  // A sale paid by transfer appears once from ventas, while the transfer parts of a mixed payment
  // come from pagos_venta, one row per part. The LEFT JOINs keep a movement whose account or
  // client row is gone, with a null name or the default client text. Ids come from different
  // tables, so origen_id identifies a movement only together with tipo.
  std::string sql = R"(SELECT tipo, referencia, monto, fecha, banco_nombre, detalle, banco_id, origen_id, pago_estado,
       tiene_comprobante FROM (
  SELECT 'VENTA' AS tipo, v.numero AS referencia, v.total AS monto, v.fecha AS fecha, cb.nombre AS banco_nombre,
         COALESCE(cl.nombre, 'Consumidor Final') AS detalle, v.banco_id AS banco_id, v.id AS origen_id,
         COALESCE(v.pago_estado, 'NO_APLICA') AS pago_estado,
         CASE WHEN v.comprobante_imagen IS NOT NULL AND v.comprobante_imagen != '' THEN 1 ELSE 0 END
           AS tiene_comprobante
    FROM ventas v
    LEFT JOIN cuentas_banco cb ON v.banco_id = cb.id
    LEFT JOIN clientes cl ON v.cliente_id = cl.id
   WHERE v.banco_id IS NOT NULL AND UPPER(v.forma_pago) IN ('TRANSFER', 'TRANSFERENCIA'))" +
                    ventas_validas + " AND " + en_periodo("v.fecha") + R"(
  UNION ALL
  SELECT 'PAGO_VENTA', v.numero, pv.monto, v.fecha, cb.nombre,
         COALESCE(cl.nombre, 'Consumidor Final') || ' (mixto)', pv.banco_id, pv.id,
         COALESCE(pv.pago_estado, 'NO_APLICA'),
         CASE WHEN pv.comprobante_imagen IS NOT NULL AND pv.comprobante_imagen != '' THEN 1 ELSE 0 END
    FROM pagos_venta pv
    JOIN ventas v ON v.id = pv.venta_id
    LEFT JOIN cuentas_banco cb ON pv.banco_id = cb.id
    LEFT JOIN clientes cl ON v.cliente_id = cl.id
   WHERE pv.banco_id IS NOT NULL AND UPPER(pv.forma_pago) IN ('TRANSFER', 'TRANSFERENCIA'))" +
                    ventas_validas + " AND " + en_periodo("v.fecha") + R"(
  UNION ALL
  SELECT 'RETIRO_CAJA', COALESCE(r.referencia, r.motivo), r.monto, r.fecha, cb.nombre, r.motivo, r.banco_id, r.id,
         'NO_APLICA',
         CASE WHEN r.comprobante_imagen IS NOT NULL AND r.comprobante_imagen != '' THEN 1 ELSE 0 END
    FROM retiros_caja r
    LEFT JOIN cuentas_banco cb ON r.banco_id = cb.id
   WHERE r.banco_id IS NOT NULL AND )" +
                    en_periodo("r.fecha") + R"(
  UNION ALL
  SELECT 'PAGO_PROVEEDOR', COALESCE(pp.numero_comprobante, ''), pp.monto, pp.fecha, cb.nombre, p.nombre, pp.banco_id,
         pp.id, 'NO_APLICA', 0
    FROM pagos_proveedor pp
    LEFT JOIN cuentas_por_pagar cp ON pp.cuenta_id = cp.id
    LEFT JOIN proveedores p ON cp.proveedor_id = p.id
    LEFT JOIN cuentas_banco cb ON pp.banco_id = cb.id
   WHERE pp.banco_id IS NOT NULL AND pp.forma_pago = 'TRANSFERENCIA' AND )" +
                    en_periodo("pp.fecha") + R"(
  UNION ALL
  SELECT 'COBRO_CREDITO', COALESCE(pc.numero_comprobante, ''), pc.monto, pc.fecha, cb.nombre, cl.nombre, pc.banco_id,
         pc.id, 'NO_APLICA',
         CASE WHEN pc.comprobante_imagen IS NOT NULL AND pc.comprobante_imagen != '' THEN 1 ELSE 0 END
    FROM pagos_cuenta pc
    LEFT JOIN cuentas_por_cobrar cc ON pc.cuenta_id = cc.id
    LEFT JOIN clientes cl ON cc.cliente_id = cl.id
    LEFT JOIN cuentas_banco cb ON pc.banco_id = cb.id
   WHERE pc.banco_id IS NOT NULL AND pc.forma_pago = 'TRANSFERENCIA' AND )" +
                    en_periodo("pc.fecha") + "\n) movimientos";
  // ?3 exists in the text only in this case, so the caller must bind it under the same condition.
  if (por_banco) sql += " WHERE banco_id = ?3";
  return sql + " ORDER BY fecha DESC";
}

json texto_o_nulo(std::optional<std::string> v) { return v ? json(std::move(*v)) : json(nullptr); }
json entero_o_nulo(std::optional<int64_t> v) { return v ? json(*v) : json(nullptr); }
// Amounts pass through rec::write here as they do for the required columns, so nullable and
// required numbers are written alike.
json numero_o_nulo(std::optional<double> v) { return v ? rec::write(*v) : json(nullptr); }

// Free-form objects carry their keys in ascending byte order.
json en_orden(std::map<std::string, json> m) {
  // A std::map is walked in ascending key order, so filling the object from it gives that order
  // even if json keeps its keys as inserted.
  json o = json::object();
  for (auto& [k, v] : m) o[k] = std::move(v);
  return o;
}

// A movement of the ledger (keys in ascending order). The amount is signed:
// money out of the account is negative.
struct MovimientoBancario {
  // Null when the account named by the movement has no row in cuentas_banco.
  std::optional<std::string> banco_nombre;
  std::optional<std::string> detalle;
  std::string fecha;
  // The query delivers the stored amount; the sign is applied after the row is read.
  double monto = 0;
  // The row's id in the table that tipo stands for; the two together are what the detail command
  // asks for.
  int64_t origen_id = 0;
  // Sales and sale payments can carry a state of their own; the other kinds are given 'NO_APLICA'
  // by the query.
  std::string pago_estado;
  std::string referencia;
  bool tiene_comprobante = false;
  std::string tipo;
  POS_RECORD(MovimientoBancario, POS_ALL, POS_OPT(banco_nombre), POS_OPT(detalle), POS_REQ(fecha), POS_REQ(monto),
             POS_REQ(origen_id), POS_REQ(pago_estado), POS_REQ(referencia), POS_REQ(tiene_comprobante), POS_REQ(tipo))
};

struct ListarMovimientosBancariosArgs {
  // When absent, the movements of all accounts are listed.
  std::optional<int64_t> banco_id;
  std::string fecha_desde;
  std::string fecha_hasta;
  POS_RECORD(ListarMovimientosBancariosArgs, POS_ALL, POS_OPT(banco_id), POS_REQ(fecha_desde), POS_REQ(fecha_hasta))
};

// A DbError is not caught here, so a row that cannot be read ends the command instead of being
// left out of the ledger. The query also selects banco_id, which serves the filter and has no
// field in the record.
Result<std::vector<MovimientoBancario>> listar_movimientos_bancarios(Context& ctx, ListarMovimientosBancariosArgs a) {
  // Declared before the statement, so the statement is destroyed first, while the lock is still
  // held.
  auto c = ctx.db->lock();
  auto st = c->prepare(consulta_movimientos(a.banco_id.has_value()));
  st.bind(1, a.fecha_desde).bind(2, a.fecha_hasta);
  if (a.banco_id) st.bind(3, *a.banco_id);
  std::vector<MovimientoBancario> out;
  while (st.step()) {
    auto m = filas::leer<MovimientoBancario>(st, R);
    // A supplier payment stored as 50 leaves here as -50, while a sale of 50 stays 50.
    if (!es_ingreso(m.tipo)) m.monto = -m.monto;
    out.push_back(std::move(m));
  }
  return out;
}

// ---------------------------------------------------------------- detail

// How a detail column becomes its value: a required or nullable integer,
// number or text.
enum class Valor { Entero, EnteroNulo, Numero, NumeroNulo, Texto, TextoNulo };

// An entry's place in its list picks the SQL column, and clave only names the result. In the VENTA
// list "banco_nombre" is the fifteenth entry, so it reads index 14, which is cb.nombre.
struct Columna {
  const char* clave;
  Valor valor;
};

// One row read into a free-form object by its column list, in order.
std::map<std::string, json> leer_detalle(const Stmt& st, const std::vector<Columna>& cols) {
  std::map<std::string, json> m;
  int i = 0;
  for (const auto& col : cols) {
    // The required kinds fail on a null column, while the Nulo kinds turn it into a JSON null. The
    // key is therefore present in the result either way.
    json v;
    switch (col.valor) {
      case Valor::Entero: v = filas::requerida<int64_t>(st, i, R); break;
      case Valor::EnteroNulo: v = entero_o_nulo(filas::opcional<int64_t>(st, i, R)); break;
      case Valor::Numero: v = rec::write(filas::requerida<double>(st, i, R)); break;
      case Valor::NumeroNulo: v = numero_o_nulo(filas::opcional<double>(st, i, R)); break;
      case Valor::Texto: v = filas::requerida<std::string>(st, i, R); break;
      case Valor::TextoNulo: v = texto_o_nulo(filas::opcional<std::string>(st, i, R)); break;
    }
    m[col.clave] = std::move(v);
    // Moves on once per entry, null or not, to stay in step with the select list.
    ++i;
  }
  return m;
}

// All that sets one kind of movement apart: its name, the prefix of its error text, a query whose
// only parameter is the row id, and the columns of that query. The query and the column list must
// change together, since nothing here compares their lengths or names.
struct Detalle {
  const char* tipo;
  const char* no_encontrado;
  const char* sql;
  std::vector<Columna> columnas;
};

using V = Valor;

// The tipo values are the five that the ledger query produces, so a kind added there needs an
// entry here to have a detail. A column reached through a LEFT JOIN has to be a nullable kind
// unless COALESCE fills it: credito_total is NumeroNulo because the receivable may be missing,
// while venta_total in PAGO_VENTA is Numero because its sale is joined with an inner JOIN.
const Detalle kDetalles[] = {
    {"VENTA", "Venta no encontrada: ",
     R"(SELECT v.id, v.numero, v.fecha, v.subtotal_sin_iva, v.subtotal_con_iva, v.iva, v.descuento, v.total,
               v.forma_pago, v.tipo_documento, v.estado_sri, v.observacion, v.usuario, v.banco_id, cb.nombre,
               v.referencia_pago, v.comprobante_imagen, COALESCE(v.pago_estado, 'NO_APLICA'), v.verificado_por,
               u.nombre, v.fecha_verificacion, v.motivo_verificacion, cl.nombre, cl.identificacion, cl.telefono,
               cl.email
          FROM ventas v
          LEFT JOIN cuentas_banco cb ON v.banco_id = cb.id
          LEFT JOIN clientes cl ON v.cliente_id = cl.id
          LEFT JOIN usuarios u ON v.verificado_por = u.id
         WHERE v.id = ?1)",
     {{"id", V::Entero},
      {"numero", V::Texto},
      {"fecha", V::Texto},
      {"subtotal_sin_iva", V::Numero},
      {"subtotal_con_iva", V::Numero},
      {"iva", V::Numero},
      {"descuento", V::Numero},
      {"total", V::Numero},
      {"forma_pago", V::Texto},
      {"tipo_documento", V::Texto},
      {"estado_sri", V::TextoNulo},
      {"observacion", V::TextoNulo},
      {"usuario", V::TextoNulo},
      {"banco_id", V::EnteroNulo},
      {"banco_nombre", V::TextoNulo},
      {"referencia_pago", V::TextoNulo},
      {"comprobante_imagen", V::TextoNulo},
      {"pago_estado", V::Texto},
      {"verificado_por", V::EnteroNulo},
      {"verificador_nombre", V::TextoNulo},
      {"fecha_verificacion", V::TextoNulo},
      {"motivo_verificacion", V::TextoNulo},
      {"cliente_nombre", V::TextoNulo},
      {"cliente_cedula", V::TextoNulo},
      {"cliente_telefono", V::TextoNulo},
      {"cliente_email", V::TextoNulo}}},
    {"PAGO_VENTA", "Pago no encontrado: ",
     R"(SELECT pv.id, pv.venta_id, v.numero, v.fecha, v.total, pv.monto, pv.forma_pago, pv.banco_id, cb.nombre,
               pv.referencia, pv.comprobante_imagen, COALESCE(pv.pago_estado, 'NO_APLICA'), pv.verificado_por,
               u.nombre, pv.fecha_verificacion, pv.motivo_verificacion, cl.nombre, v.usuario
          FROM pagos_venta pv
          JOIN ventas v ON v.id = pv.venta_id
          LEFT JOIN cuentas_banco cb ON pv.banco_id = cb.id
          LEFT JOIN clientes cl ON v.cliente_id = cl.id
          LEFT JOIN usuarios u ON pv.verificado_por = u.id
         WHERE pv.id = ?1)",
     {{"id", V::Entero},
      {"venta_id", V::Entero},
      {"venta_numero", V::Texto},
      {"venta_fecha", V::Texto},
      {"venta_total", V::Numero},
      {"monto", V::Numero},
      {"forma_pago", V::Texto},
      {"banco_id", V::EnteroNulo},
      {"banco_nombre", V::TextoNulo},
      {"referencia", V::TextoNulo},
      {"comprobante_imagen", V::TextoNulo},
      {"pago_estado", V::Texto},
      {"verificado_por", V::EnteroNulo},
      {"verificador_nombre", V::TextoNulo},
      {"fecha_verificacion", V::TextoNulo},
      {"motivo_verificacion", V::TextoNulo},
      {"cliente_nombre", V::TextoNulo},
      {"cajero", V::TextoNulo}}},
    {"RETIRO_CAJA", "Retiro no encontrado: ",
     R"(SELECT r.id, r.caja_id, r.fecha, r.monto, r.motivo, r.usuario, r.banco_id, cb.nombre, r.referencia,
               r.comprobante_imagen, COALESCE(r.estado, 'SIN_DEPOSITO')
          FROM retiros_caja r
          LEFT JOIN cuentas_banco cb ON r.banco_id = cb.id
         WHERE r.id = ?1)",
     {{"id", V::Entero},
      {"caja_id", V::Entero},
      {"fecha", V::Texto},
      {"monto", V::Numero},
      {"motivo", V::TextoNulo},
      {"usuario", V::TextoNulo},
      {"banco_id", V::EnteroNulo},
      {"banco_nombre", V::TextoNulo},
      {"referencia", V::TextoNulo},
      {"comprobante_imagen", V::TextoNulo},
      {"estado", V::Texto}}},
    {"COBRO_CREDITO", "Cobro no encontrado: ",
     R"(SELECT pc.id, pc.cuenta_id, pc.fecha, pc.monto, pc.forma_pago, pc.numero_comprobante, pc.banco_id, cb.nombre,
               pc.comprobante_imagen, pc.observacion, cl.nombre, cl.identificacion, cl.telefono, cc.venta_id,
               vv.numero, cc.monto_total, cc.saldo
          FROM pagos_cuenta pc
          LEFT JOIN cuentas_banco cb ON pc.banco_id = cb.id
          LEFT JOIN cuentas_por_cobrar cc ON pc.cuenta_id = cc.id
          LEFT JOIN clientes cl ON cc.cliente_id = cl.id
          LEFT JOIN ventas vv ON cc.venta_id = vv.id
         WHERE pc.id = ?1)",
     {{"id", V::Entero},
      {"cuenta_id", V::EnteroNulo},
      {"fecha", V::Texto},
      {"monto", V::Numero},
      {"forma_pago", V::Texto},
      {"numero_comprobante", V::TextoNulo},
      {"banco_id", V::EnteroNulo},
      {"banco_nombre", V::TextoNulo},
      {"comprobante_imagen", V::TextoNulo},
      {"observacion", V::TextoNulo},
      {"cliente_nombre", V::TextoNulo},
      {"cliente_cedula", V::TextoNulo},
      {"cliente_telefono", V::TextoNulo},
      {"venta_id", V::EnteroNulo},
      {"venta_numero", V::TextoNulo},
      {"credito_total", V::NumeroNulo},
      {"credito_saldo", V::NumeroNulo}}},
    {"PAGO_PROVEEDOR", "Pago a proveedor no encontrado: ",
     R"(SELECT pp.id, pp.cuenta_id, pp.fecha, pp.monto, pp.forma_pago, pp.numero_comprobante, pp.banco_id, cb.nombre,
               pr.nombre, pr.ruc, pr.telefono, co.numero_factura, co.fecha, cp.monto_total
          FROM pagos_proveedor pp
          LEFT JOIN cuentas_banco cb ON pp.banco_id = cb.id
          LEFT JOIN cuentas_por_pagar cp ON pp.cuenta_id = cp.id
          LEFT JOIN proveedores pr ON cp.proveedor_id = pr.id
          LEFT JOIN compras co ON cp.compra_id = co.id
         WHERE pp.id = ?1)",
     {{"id", V::Entero},
      {"cuenta_id", V::EnteroNulo},
      {"fecha", V::Texto},
      {"monto", V::Numero},
      {"forma_pago", V::Texto},
      {"numero_comprobante", V::TextoNulo},
      {"banco_id", V::EnteroNulo},
      {"banco_nombre", V::TextoNulo},
      {"proveedor_nombre", V::TextoNulo},
      {"proveedor_ruc", V::TextoNulo},
      {"proveedor_telefono", V::TextoNulo},
      {"factura_numero", V::TextoNulo},
      {"fecha_factura", V::TextoNulo},
      {"factura_total", V::NumeroNulo}}},
};

// The lines of a sale that still name a product. A line that cannot be read
// leaves the list empty; the sale is shown all the same.
json lineas_de_venta(Conn& c, int64_t venta_id) {
  // The inner JOIN leaves out lines whose product row is gone. Price and subtotal come from the
  // sale line, so they are those of the sale and not the product's present price.
  auto st = c.prepare(R"(SELECT p.nombre, vd.cantidad, vd.precio_unitario, vd.subtotal
                           FROM venta_detalles vd
                           JOIN productos p ON p.id = vd.producto_id
                          WHERE vd.venta_id = ?1)");
  st.bind(1, venta_id);
  json items = json::array();
  // Separates the first step, whose error is passed on to the caller, from later ones, whose error
  // only empties the list.
  bool primera = true;
  for (;;) {
    bool hay;
    if (primera) {
      hay = st.step();  // a statement that cannot start fails the command
      primera = false;
    } else {
      try {
        hay = st.step();
      } catch (const DbError& e) {
        tolerar_fallo(e);
        // Returns a new empty array and not the lines gathered so far: if the third of five lines
        // fails, showing two would pass for the full sale.
        return json::array();
      }
    }
    if (!hay) break;
    try {
      // The indexes follow the select list, where the name is column 0. The order of the keys
      // written here does not matter, as en_orden sorts them.
      items.push_back(en_orden({{"cantidad", rec::write(filas::requerida<double>(st, 1, R))},
                                {"nombre", filas::requerida<std::string>(st, 0, R)},
                                {"precio_unitario", rec::write(filas::requerida<double>(st, 2, R))},
                                {"subtotal", rec::write(filas::requerida<double>(st, 3, R))}}));
    } catch (const DbError& e) {
      tolerar_fallo(e);
      return json::array();
    }
  }
  return items;
}

// The same pair of values that a ledger row carries, so a listed movement can be opened directly.
struct ObtenerDetalleMovimientoBancarioArgs {
  std::string tipo;
  int64_t origen_id{};
  POS_RECORD(ObtenerDetalleMovimientoBancarioArgs, POS_ALL, POS_REQ(tipo), POS_REQ(origen_id))
};

Result<json> obtener_detalle_movimiento_bancario(Context& ctx, ObtenerDetalleMovimientoBancarioArgs a) {
  // Points into the static table, so it stays valid for the whole call. The tipo values there are
  // distinct, so at most one entry matches although the loop does not stop early.
  const Detalle* d = nullptr;
  for (const auto& k : kDetalles)
    if (a.tipo == k.tipo) d = &k;
  // An unknown kind is refused before the lock is taken or any query is prepared.
  if (!d) return fail("Tipo de movimiento no soportado: " + a.tipo);

  auto c = ctx.db->lock();
  // Declared outside the try so the row outlives it. The statement lives inside, so it is already
  // finished when the sale's lines are queried.
  std::map<std::string, json> m;
  try {
    auto st = c->prepare(d->sql);
    st.bind(1, a.origen_id);
    // A missing row gets the same prefix as a DbError, so both reach the user as the kind's own
    // message followed by the cause.
    if (!st.step()) return fail(std::string(d->no_encontrado) + "Query returned no rows");
    m = leer_detalle(st, d->columnas);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return fail(std::string(d->no_encontrado) + e.what());
  }
  // Compared as a string_view because two const char* would compare addresses. The call stands
  // outside the try, so an error in starting the lines query is not reported as a missing sale.
  // The lines enter the map before it is sorted out, which puts "items" between "id" and "iva".
  if (std::string_view(d->tipo) == "VENTA") m["items"] = lineas_de_venta(*c, a.origen_id);
  return en_orden(std::move(m));
}

}  // namespace

// The handlers have internal linkage, so other files reach them only through the registry, under
// these names.
void register_movimientos_bancarios(CommandRegistry& reg) {
  reg.add({"listar_movimientos_bancarios", Modo::Sync, 16}, listar_movimientos_bancarios);
  reg.add({"obtener_detalle_movimiento_bancario", Modo::Sync, 16}, obtener_detalle_movimiento_bancario);
}

}  // namespace pos
