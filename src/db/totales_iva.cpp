/*
 * Keeps two summaries of declared sales, one per day and one per day and VAT rate, in step with
 * ventas and venta_detalles through SQL triggers. A sale's own amounts feed the first; the second
 * shares them out among the rates of its lines. Both take signed upserts, so a change is the old
 * contribution taken off and the new one put on. When a trigger is missing, both tables are
 * refilled from the rows and the triggers created again in one transaction.
 */
#include "db/totales_iva.hpp"

#include <string>

#include "db/totales_por_dia.hpp"

namespace pos {
namespace {

// Sale `o` ("NEW." or "OLD.") added (s "") to or taken off (s "-") its day,
// when it is declared. A row left with no document goes.
#define POS_IVA_DIA_VENTA(o, s)                                                                                   \
  "INSERT INTO pos_ventas_dia_iva (dia, documentos, base_0, base_gravada, iva) SELECT date(" o "fecha), " s "1, "  \
  s POS_EN_CENTAVOS("COALESCE(" o "subtotal_sin_iva, 0)") ", " s POS_EN_CENTAVOS("COALESCE(" o "subtotal_con_iva, 0)") \
  ", " s POS_EN_CENTAVOS("COALESCE(" o "iva, 0)") " WHERE " POS_VENTA_DEL_IVA_DEL_DIA(o)                        \
  " ON CONFLICT (dia) DO UPDATE SET documentos = documentos + excluded.documentos, base_0 = base_0 + "           \
  "excluded.base_0, base_gravada = base_gravada + excluded.base_gravada, iva = iva + excluded.iva; "              \
  "DELETE FROM pos_ventas_dia_iva WHERE documentos = 0 AND dia = date(" o "fecha); "

// Adds the incoming row to the one stored for that day and rate. The inserted values already carry
// the sign, so one clause serves both ways: 3 documents stored and -1 arriving leave 2. The SELECT
// before it ends in WHERE true because SQLite would otherwise read ON as a join condition.
#define POS_IVA_TARIFA_SUMAR                                                                                   \
  " ON CONFLICT (dia, tarifa) DO UPDATE SET documentos = documentos + excluded.documentos, base = base + "     \
  "excluded.base, iva = iva + excluded.iva; "
// The rates of sale `o` ("NEW." or "OLD.", as a row) added to or taken off its day, when it is declared.
#define POS_IVA_TARIFA_VENTA(o, s)                                                                             \
  "INSERT INTO pos_ventas_dia_iva_tarifa (dia, tarifa, documentos, base, iva) SELECT dia, tarifa, " s "1, " s  \
  "base, " s "iva FROM (SELECT " POS_IVA_TARIFAS_COLUMNAS(o) " FROM " POS_IVA_LINEAS_POR_TARIFA("d.venta_id = " \
  o "id") " WHERE " POS_VENTA_DEL_IVA_DEL_DIA(o) ") WHERE true" POS_IVA_TARIFA_SUMAR                          \
  "DELETE FROM pos_ventas_dia_iva_tarifa WHERE documentos = 0 AND dia = date(" o "fecha); "
// The same of the sale `id` a line names, read from its row: a write to a
// line takes its sale's rates off before it and puts them back after it.
#define POS_IVA_TARIFA_DE(id, s)                                                                               \
  "INSERT INTO pos_ventas_dia_iva_tarifa (dia, tarifa, documentos, base, iva) SELECT dia, tarifa, " s "1, " s  \
  "base, " s "iva FROM (SELECT " POS_IVA_TARIFAS_COLUMNAS("v.") " FROM ventas v JOIN "                          \
  POS_IVA_LINEAS_POR_TARIFA("d.venta_id = " id) " ON l.vid = v.id WHERE v.id = " id " AND "                    \
  POS_VENTA_DEL_IVA_DEL_DIA("v.") ") WHERE true" POS_IVA_TARIFA_SUMAR                                          \
  "DELETE FROM pos_ventas_dia_iva_tarifa WHERE documentos = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE " \
  "id = " id "); "

// The other sale a line moved to, when it moved.
#define POS_IVA_OTRA_VENTA "(CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN NEW.venta_id END)"

// One taxed line can alter every share of its sale, hence the BEFORE and AFTER pairs on
// venta_detalles. Take a sale with taxed base 100, VAT 11 and one line of 60 at 15: that rate
// holds 100 and 11. Inserting a line of 40 at 5 takes those off, then puts back 60 and 9 at 15,
// and 40 and 2 at 5. Lines at rate 0 stay out of the split, but an update may cross 0, so its
// triggers have no WHEN. A sale's deletion is handled BEFORE, while its lines can still be read.
constexpr const char* kTriggersIvaDia =
    "CREATE TRIGGER trg_pos_iva_dia_alta AFTER INSERT ON ventas WHEN " POS_VENTA_DEL_IVA_DEL_DIA("NEW.")
    " BEGIN " POS_IVA_DIA_VENTA("NEW.", "") POS_IVA_TARIFA_VENTA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_iva_dia_cambio AFTER UPDATE ON ventas WHEN " POS_VENTA_DEL_IVA_DEL_DIA("OLD.")
    " IS NOT " POS_VENTA_DEL_IVA_DEL_DIA("NEW.") " OR (" POS_VENTA_DEL_IVA_DEL_DIA("NEW.") " AND (date(OLD.fecha) "
    "IS NOT date(NEW.fecha) OR OLD.id IS NOT NEW.id OR OLD.subtotal_sin_iva IS NOT NEW.subtotal_sin_iva OR "
    "OLD.subtotal_con_iva IS NOT NEW.subtotal_con_iva OR OLD.iva IS NOT NEW.iva)) BEGIN "
    POS_IVA_DIA_VENTA("OLD.", "-") POS_IVA_DIA_VENTA("NEW.", "") POS_IVA_TARIFA_VENTA("OLD.", "-")
    POS_IVA_TARIFA_VENTA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_iva_dia_baja BEFORE DELETE ON ventas WHEN " POS_VENTA_DEL_IVA_DEL_DIA("OLD.")
    " BEGIN " POS_IVA_DIA_VENTA("OLD.", "-") POS_IVA_TARIFA_VENTA("OLD.", "-") "END; "
    "CREATE TRIGGER trg_pos_iva_dia_linea_antes_alta BEFORE INSERT ON venta_detalles WHEN NEW.iva_porcentaje > 0 "
    "BEGIN " POS_IVA_TARIFA_DE("NEW.venta_id", "-") "END; "
    "CREATE TRIGGER trg_pos_iva_dia_linea_alta AFTER INSERT ON venta_detalles WHEN NEW.iva_porcentaje > 0 BEGIN "
    POS_IVA_TARIFA_DE("NEW.venta_id", "") "END; "
    "CREATE TRIGGER trg_pos_iva_dia_linea_antes_cambio BEFORE UPDATE OF venta_id, iva_porcentaje, subtotal ON "
    "venta_detalles BEGIN " POS_IVA_TARIFA_DE("OLD.venta_id", "-") POS_IVA_TARIFA_DE(POS_IVA_OTRA_VENTA, "-") "END; "
    "CREATE TRIGGER trg_pos_iva_dia_linea_cambio AFTER UPDATE OF venta_id, iva_porcentaje, subtotal ON "
    "venta_detalles BEGIN " POS_IVA_TARIFA_DE("OLD.venta_id", "") POS_IVA_TARIFA_DE(POS_IVA_OTRA_VENTA, "") "END; "
    "CREATE TRIGGER trg_pos_iva_dia_linea_antes_baja BEFORE DELETE ON venta_detalles WHEN OLD.iva_porcentaje > 0 "
    "BEGIN " POS_IVA_TARIFA_DE("OLD.venta_id", "-") "END; "
    "CREATE TRIGGER trg_pos_iva_dia_linea_baja AFTER DELETE ON venta_detalles WHEN OLD.iva_porcentaje > 0 BEGIN "
    POS_IVA_TARIFA_DE("OLD.venta_id", "") "END;";

// Has to name each trigger created above: the check looks for these names, and the rebuild drops
// them because CREATE TRIGGER fails on a name that exists. POS_QUITAR_TRIGGERS_IVA_LINEAS repeats
// the list.
constexpr const char* kNombresTriggersIvaDia[] = {
    "trg_pos_iva_dia_alta",               "trg_pos_iva_dia_cambio",           "trg_pos_iva_dia_baja",
    "trg_pos_iva_dia_linea_antes_alta",   "trg_pos_iva_dia_linea_alta",       "trg_pos_iva_dia_linea_antes_cambio",
    "trg_pos_iva_dia_linea_cambio",       "trg_pos_iva_dia_linea_antes_baja", "trg_pos_iva_dia_linea_baja",
};

}  // namespace

// Judges by the triggers alone and compares no sums with the rows, so dropping one trigger is
// enough to have the figures built again.
bool iva_por_dia_al_dia(Conn& c) { return triggers_en_su_lugar(c, kNombresTriggersIvaDia); }

void reconstruir_iva_por_dia(Conn& c) {
  Transaction tx(c);
  for (const char* nombre : kNombresTriggersIvaDia) c.exec(std::string("DROP TRIGGER IF EXISTS ") + nombre);
  // The two tables differ in scale: a taxed base of 12.50 is 1250 in base_gravada but 1250000000
  // in base. IF NOT EXISTS leaves an existing table's columns as they are; only its rows are
  // cleared.
  c.exec(R"(
CREATE TABLE IF NOT EXISTS pos_ventas_dia_iva (
  dia TEXT PRIMARY KEY,
  documentos INTEGER NOT NULL DEFAULT 0,
  base_0 INTEGER NOT NULL DEFAULT 0,
  base_gravada INTEGER NOT NULL DEFAULT 0,
  iva INTEGER NOT NULL DEFAULT 0
);
DELETE FROM pos_ventas_dia_iva;
CREATE TABLE IF NOT EXISTS pos_ventas_dia_iva_tarifa (
  dia TEXT NOT NULL,
  tarifa REAL NOT NULL,
  documentos INTEGER NOT NULL DEFAULT 0,
  base INTEGER NOT NULL DEFAULT 0,
  iva INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (dia, tarifa)
);
DELETE FROM pos_ventas_dia_iva_tarifa;
)");
  // Each pair gives a piece of the SELECT and the range-limited text that replaces it, so the
  // first must match the macro to the letter; "WHERE 1 AND" comes from the "1" passed as cuales.
  // The rates are cut by venta_id, not by line, because a sale's split needs all its lines
  // together.
  llenar_por_tramos(
      c, {{"pos_ventas_dia_iva", "dia, documentos, base_0, base_gravada, iva", POS_IVA_DIA_DE_LAS_FILAS, "ventas",
           {{"FROM ventas WHERE ", "FROM " + tramo_de("ventas", "ventas") + " WHERE "}}},
          {"pos_ventas_dia_iva_tarifa", "dia, tarifa, documentos, base, iva", POS_IVA_TARIFA_DIA_DE_LAS_FILAS, "ventas",
           {{"WHERE 1 AND d.iva_porcentaje", "WHERE d.venta_id > ?1 AND d.venta_id <= ?2 AND d.iva_porcentaje"}}}});
  // Created in the same transaction as the fill, so that no write to a sale can fall between the
  // two and go uncounted.
  c.exec(kTriggersIvaDia);
  tx.commit();
}

void iva_por_dia(Conn& c) {
  reconstruir_si_faltan(c, iva_por_dia_al_dia, reconstruir_iva_por_dia, "las cifras del IVA de las ventas por día");
}

}  // namespace pos
