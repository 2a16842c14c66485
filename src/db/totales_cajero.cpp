/*
 * Keeps running sales figures per cashier: authorised invoices per day, and the lines and units of
 * each product per day, month and year. The macros build the SQL of triggers on ventas and
 * venta_detalles that move the figures along with the writes. cajeros_por_dia is the way in: it
 * hands the check and the rebuild to reconstruir_si_faltan. The rebuild drops the triggers, fills
 * the tables from the recorded sales and creates the triggers again, in one transaction. Fill and
 * triggers must count a sale alike, or the figures would change at a rebuild.
 */
#include "db/totales_cajero.hpp"

#include <string>

#include "db/totales_por_dia.hpp"

namespace pos {
namespace {

// The authorised invoices of sale `o` ("NEW." or "OLD.") put on (s "+") or
// taken off (s "-") its day and cashier, when it is one. A row left with
// none goes.
#define POS_CAJERO_DIA_PONER(o)                                                                          \
  "INSERT INTO pos_ventas_dia_cajero (dia, cajero, autorizadas) SELECT date(" o "fecha), "               \
  POS_CAJERO_DE_VENTA(o) ", 1 WHERE " POS_AUTORIZADA_DEL_DIA(o) " ON CONFLICT (dia, cajero) DO UPDATE "  \
  "SET autorizadas = autorizadas + 1; "
// The UPDATE tests again that the sale counted, because trg_pos_cajero_dia_cambio also fires for a
// sale that has just become authorised. Without the test, that sale would be taken off and put on,
// and a day with 3 invoices would stay at 3 instead of going to 4.
#define POS_CAJERO_DIA_QUITAR(o)                                                                         \
  "UPDATE pos_ventas_dia_cajero SET autorizadas = autorizadas - 1 WHERE dia = date(" o "fecha) AND "     \
  "cajero = " POS_CAJERO_DE_VENTA(o) " AND " POS_AUTORIZADA_DEL_DIA(o) "; "                              \
  "DELETE FROM pos_ventas_dia_cajero WHERE autorizadas = 0 AND dia = date(" o "fecha) AND cajero = "     \
  POS_CAJERO_DE_VENTA(o) "; "

// The units are kept three times: per day, per calendar month (the day's
// first seven characters) and per calendar year (its first four), so that a
// period reads its whole years and months at once.
#define POS_DIA_DE(t) "date(" t "fecha)"
// date() gives YYYY-MM-DD, so seven characters leave YYYY-MM and four leave YYYY.
#define POS_MES_DE(t) "substr(date(" t "fecha), 1, 7)"
#define POS_ANIO_DE(t) "substr(date(" t "fecha), 1, 4)"
// excluded holds the values that met an existing row, with their sign: a row at 3 lines that meets
// -1 becomes 2. Taking off is thus the same upsert as adding. Rows are cleared by lineas reaching
// 0, not cantidad, since lineas tells whether any line is still behind the row.
#define POS_CP_SUMAR(col)                                                                                    \
  " ON CONFLICT (" col ", cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, "          \
  "cantidad = cantidad + excluded.cantidad; "
// One line `l` ("NEW." or "OLD.") added (s "") to or taken off (s "-") the
// day (or month) and cashier of its sale, when the sale counts.
#define POS_CP_LINEA(tabla, col, clave, l, s)                                                                \
  "INSERT INTO " tabla " (" col ", cajero, producto_id, lineas, cantidad) SELECT " clave("v.") ", "          \
  POS_CAJERO_DE_VENTA("v.") ", COALESCE(" l "producto_id, 0), " s "1, " s                                     \
  POS_CANTIDAD_EN_MILLONESIMAS(l "cantidad") " FROM ventas v WHERE v.id = " l "venta_id AND "                \
  POS_VENTA_DEL_DIA("v.") POS_CP_SUMAR(col)                                                                   \
  "DELETE FROM " tabla " WHERE lineas = 0 AND (" col ", cajero, producto_id) = (SELECT " clave("v.") ", "     \
  POS_CAJERO_DE_VENTA("v.") ", COALESCE(" l "producto_id, 0) FROM ventas v WHERE v.id = " l "venta_id); "
// Every line of sale `o` added to or taken off its day (or month) and cashier, when `o` counts.
#define POS_CP_VENTA(tabla, col, clave, o, s)                                                                \
  "INSERT INTO " tabla " (" col ", cajero, producto_id, lineas, cantidad) SELECT " clave(o) ", "             \
  POS_CAJERO_DE_VENTA(o) ", COALESCE(vd.producto_id, 0), " s "COUNT(*), " s "SUM("                            \
  POS_CANTIDAD_EN_MILLONESIMAS("vd.cantidad") ") FROM venta_detalles vd WHERE vd.venta_id = " o "id AND "     \
  POS_VENTA_DEL_DIA(o) " GROUP BY 3" POS_CP_SUMAR(col)                                                        \
  "DELETE FROM " tabla " WHERE lineas = 0 AND " col " = " clave(o) " AND cajero = " POS_CAJERO_DE_VENTA(o) "; "
// One line write touches the three tables, which must move together or a month would differ from
// the sum of its days. A line without a product is kept under producto_id 0, as the key column is
// NOT NULL.
#define POS_CAJERO_PRODUCTO_LINEA(l, s)                                              \
  POS_CP_LINEA("pos_ventas_dia_cajero_producto", "dia", POS_DIA_DE, l, s)            \
  POS_CP_LINEA("pos_ventas_mes_cajero_producto", "mes", POS_MES_DE, l, s)            \
  POS_CP_LINEA("pos_ventas_anio_cajero_producto", "anio", POS_ANIO_DE, l, s)
// GROUP BY 3 in POS_CP_VENTA is the product: a sale with two lines of one product and one of
// another gives two rows, of 2 lines and 1 line.
#define POS_CAJERO_PRODUCTO_VENTA(o, s)                                              \
  POS_CP_VENTA("pos_ventas_dia_cajero_producto", "dia", POS_DIA_DE, o, s)            \
  POS_CP_VENTA("pos_ventas_mes_cajero_producto", "mes", POS_MES_DE, o, s)            \
  POS_CP_VENTA("pos_ventas_anio_cajero_producto", "anio", POS_ANIO_DE, o, s)

// A sale whose day, cashier or counting changes moves its figures; the
// lines follow their own writes.
#define POS_CAJERO_VENTA_MOVIDA(cuenta)                                                                      \
  "(" cuenta("OLD.") " IS NOT " cuenta("NEW.") " OR (" cuenta("NEW.") " AND (date(OLD.fecha) IS NOT "        \
  "date(NEW.fecha) OR OLD.usuario IS NOT NEW.usuario)))"

// Lines add nothing while their sale does not count; when it starts to,
// trg_pos_cajero_dia_venta_cambio adds them all at once. Updates take off the OLD figures and then
// put on the NEW ones. The deletes on ventas are handled BEFORE, so lines still present are taken
// off with their sale. A line deleted after its sale finds no row in ventas and takes nothing off
// a second time.
constexpr const char* kTriggersCajeroDia =
    "CREATE TRIGGER trg_pos_cajero_dia_alta AFTER INSERT ON ventas WHEN " POS_AUTORIZADA_DEL_DIA("NEW.")
    " BEGIN " POS_CAJERO_DIA_PONER("NEW.") "END; "
    "CREATE TRIGGER trg_pos_cajero_dia_cambio AFTER UPDATE ON ventas WHEN "
    POS_CAJERO_VENTA_MOVIDA(POS_AUTORIZADA_DEL_DIA) " BEGIN " POS_CAJERO_DIA_QUITAR("OLD.")
    POS_CAJERO_DIA_PONER("NEW.") "END; "
    "CREATE TRIGGER trg_pos_cajero_dia_baja BEFORE DELETE ON ventas WHEN " POS_AUTORIZADA_DEL_DIA("OLD.")
    " BEGIN " POS_CAJERO_DIA_QUITAR("OLD.") "END; "
    "CREATE TRIGGER trg_pos_cajero_dia_linea_alta AFTER INSERT ON venta_detalles BEGIN "
    POS_CAJERO_PRODUCTO_LINEA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_cajero_dia_linea_baja AFTER DELETE ON venta_detalles BEGIN "
    POS_CAJERO_PRODUCTO_LINEA("OLD.", "-") "END; "
    "CREATE TRIGGER trg_pos_cajero_dia_linea_cambio AFTER UPDATE OF venta_id, producto_id, cantidad ON "
    "venta_detalles BEGIN " POS_CAJERO_PRODUCTO_LINEA("OLD.", "-") POS_CAJERO_PRODUCTO_LINEA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_cajero_dia_venta_cambio AFTER UPDATE ON ventas WHEN "
    POS_CAJERO_VENTA_MOVIDA(POS_VENTA_DEL_DIA) " BEGIN " POS_CAJERO_PRODUCTO_VENTA("OLD.", "-")
    POS_CAJERO_PRODUCTO_VENTA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_cajero_dia_venta_baja BEFORE DELETE ON ventas WHEN " POS_VENTA_DEL_DIA("OLD.")
    " BEGIN " POS_CAJERO_PRODUCTO_VENTA("OLD.", "-") "END;";

// Used both to check the triggers and to drop them. A trigger added to kTriggersCajeroDia must be
// named here too, or the next rebuild would find it still there and its CREATE TRIGGER would fail.
constexpr const char* kNombresTriggersCajeroDia[] = {
    "trg_pos_cajero_dia_alta",         "trg_pos_cajero_dia_cambio",         "trg_pos_cajero_dia_baja",
    "trg_pos_cajero_dia_linea_alta",   "trg_pos_cajero_dia_linea_baja",     "trg_pos_cajero_dia_linea_cambio",
    "trg_pos_cajero_dia_venta_cambio", "trg_pos_cajero_dia_venta_baja",
};


}  // namespace

// The right names are not enough: a line trigger whose SQL lacks the month or the year table makes
// this false as well.
bool cajeros_por_dia_al_dia(Conn& c) {
  // The triggers, and the units per month and per year they keep beside the days'.
  return triggers_en_su_lugar(c, kNombresTriggersCajeroDia) &&
         c.scalar_i64("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name = "
                      "'trg_pos_cajero_dia_linea_alta' AND sql LIKE '%pos_ventas_mes_cajero_producto%' AND sql LIKE "
                      "'%pos_ventas_anio_cajero_producto%'")
                 .value_or(0) == 1;
}

void reconstruir_cajeros_por_dia(Conn& c) {
  // The emptied tables, the fill and the new triggers become visible together at the commit, so no
  // other connection reads half-filled figures.
  Transaction tx(c);
  for (const char* nombre : kNombresTriggersCajeroDia) c.exec(std::string("DROP TRIGGER IF EXISTS ") + nombre);
  c.exec(R"(
CREATE TABLE IF NOT EXISTS pos_ventas_dia_cajero (
  dia TEXT NOT NULL,
  cajero TEXT NOT NULL,
  autorizadas INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (dia, cajero)
);
DELETE FROM pos_ventas_dia_cajero;
CREATE TABLE IF NOT EXISTS pos_ventas_dia_cajero_producto (
  dia TEXT NOT NULL,
  cajero TEXT NOT NULL,
  producto_id INTEGER NOT NULL,
  lineas INTEGER NOT NULL DEFAULT 0,
  cantidad INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (dia, cajero, producto_id)
) WITHOUT ROWID;
DELETE FROM pos_ventas_dia_cajero_producto;
CREATE TABLE IF NOT EXISTS pos_ventas_mes_cajero_producto (
  mes TEXT NOT NULL,
  cajero TEXT NOT NULL,
  producto_id INTEGER NOT NULL,
  lineas INTEGER NOT NULL DEFAULT 0,
  cantidad INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (mes, cajero, producto_id)
) WITHOUT ROWID;
DELETE FROM pos_ventas_mes_cajero_producto;
CREATE TABLE IF NOT EXISTS pos_ventas_anio_cajero_producto (
  anio TEXT NOT NULL,
  cajero TEXT NOT NULL,
  producto_id INTEGER NOT NULL,
  lineas INTEGER NOT NULL DEFAULT 0,
  cantidad INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (anio, cajero, producto_id)
) WITHOUT ROWID;
DELETE FROM pos_ventas_anio_cajero_producto;
)");
  // The ranges add to what the tables hold, which is why they were emptied above: a day split over
  // two ranges with 2 and 3 invoices ends at 5. Each text to cut must match its fill statement
  // exactly once, spaces included, or llenar_por_tramos throws std::logic_error. The replacement
  // keeps the table's name or alias, so the rest of the statement still resolves.
  llenar_por_tramos(
      c, {{"pos_ventas_dia_cajero", "dia, cajero, autorizadas", POS_CAJERO_DIA_DE_LAS_FILAS, "ventas",
           {{"FROM ventas WHERE ", "FROM " + tramo_de("ventas", "ventas") + " WHERE "}}},
          {"pos_ventas_dia_cajero_producto", "dia, cajero, producto_id, lineas, cantidad",
           POS_CAJERO_PRODUCTO_DIA_DE_LAS_FILAS, "ventas",
           {{"FROM ventas v CROSS JOIN ", "FROM " + tramo_de("ventas", "v") + " CROSS JOIN "}}}});
  // Months are summed from the day rows just filled and years from the months, so these two
  // statements must stay in this order.
  c.exec("INSERT INTO pos_ventas_mes_cajero_producto (mes, cajero, producto_id, lineas, cantidad) "
         POS_CAJERO_PRODUCTO_MES_DE_LOS_DIAS);
  c.exec("INSERT INTO pos_ventas_anio_cajero_producto (anio, cajero, producto_id, lineas, cantidad) "
         POS_CAJERO_PRODUCTO_ANIO_DE_LOS_MESES);
  // cajeros_por_dia_al_dia looks only at the triggers, so they are committed along with the filled
  // tables they vouch for.
  c.exec(kTriggersCajeroDia);
  tx.commit();
}

void cajeros_por_dia(Conn& c) {
  reconstruir_si_faltan(c, cajeros_por_dia_al_dia, reconstruir_cajeros_por_dia, "las cifras de los cajeros por día");
}

}  // namespace pos
