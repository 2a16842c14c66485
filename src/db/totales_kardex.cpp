/*
 * Keeps one row per day of inventory movements: their count, the units in and out, and the value
 * of each. Triggers on movimientos_inventario apply insertions, changes and deletions to it; an
 * update takes the old movement off and adds the new one, which also covers a move to another day.
 * When a trigger is missing, the table is emptied, refilled from the movements and given its
 * triggers again.
 */
#include "db/totales_kardex.hpp"

#include <string>

#include "db/totales_por_dia.hpp"

namespace pos {
namespace {

// Movement `o` ("NEW." or "OLD.") added (s "") to or taken off (s "-") its
// day, when the report counts it. A day left with no movement goes.
#define POS_KARDEX_DIA_MOVIMIENTO(o, s)                                                                             \
  "INSERT INTO pos_movimientos_dia (dia, movimientos, entradas, salidas, valor_entradas, valor_salidas) SELECT "     \
  POS_DIA_DEL_MOVIMIENTO(o) ", " s "1, " s "(" POS_ENTRADA_DEL_MOVIMIENTO(o) "), " s "("                             \
  POS_SALIDA_DEL_MOVIMIENTO(o) "), " s "(" POS_VALOR_ENTRADA_DEL_MOVIMIENTO(o) "), " s "("                           \
  POS_VALOR_SALIDA_DEL_MOVIMIENTO(o) ") WHERE " POS_MOVIMIENTO_CUENTA(o)                                             \
  " ON CONFLICT (dia) DO UPDATE SET movimientos = movimientos + excluded.movimientos, entradas = entradas + "         \
  "excluded.entradas, salidas = salidas + excluded.salidas, valor_entradas = valor_entradas + "                      \
  "excluded.valor_entradas, valor_salidas = valor_salidas + excluded.valor_salidas; "                                \
  "DELETE FROM pos_movimientos_dia WHERE movimientos = 0 AND dia = " POS_DIA_DEL_MOVIMIENTO(o) "; "

// A movement written, moved to another moment or product, with other units or
// cost, or deleted.
constexpr const char* kTriggersKardexDia =
    "CREATE TRIGGER trg_pos_kardex_dia_alta AFTER INSERT ON movimientos_inventario BEGIN "
    POS_KARDEX_DIA_MOVIMIENTO("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_kardex_dia_cambio AFTER UPDATE OF producto_id, cantidad, costo_unitario, created_at "
    "ON movimientos_inventario BEGIN " POS_KARDEX_DIA_MOVIMIENTO("OLD.", "-") POS_KARDEX_DIA_MOVIMIENTO("NEW.", "")
    "END; "
    "CREATE TRIGGER trg_pos_kardex_dia_baja BEFORE DELETE ON movimientos_inventario BEGIN "
    POS_KARDEX_DIA_MOVIMIENTO("OLD.", "-") "END;";

// The check and the rebuild both work from this list, so a trigger added above has to be added
// here too.
constexpr const char* kNombresTriggersKardexDia[] = {
    "trg_pos_kardex_dia_alta",
    "trg_pos_kardex_dia_cambio",
    "trg_pos_kardex_dia_baja",
};

}  // namespace

bool kardex_por_dia_al_dia(Conn& c) { return triggers_en_su_lugar(c, kNombresTriggersKardexDia); }

void reconstruir_kardex_por_dia(Conn& c) {
  // Units are stored in millionths and values in cents: 2.5 units in at a cost of 1.20 count as
  // 2500000 in entradas and 300 in valor_entradas. The last pair swaps the FROM clause for one
  // limited to a range of rows, so its first text must match POS_KARDEX_DIA_DE_LAS_FILAS to the
  // letter.
  reconstruir_totales(c, kNombresTriggersKardexDia, R"(
CREATE TABLE IF NOT EXISTS pos_movimientos_dia (
  dia TEXT PRIMARY KEY,
  movimientos INTEGER NOT NULL DEFAULT 0,
  entradas INTEGER NOT NULL DEFAULT 0,
  salidas INTEGER NOT NULL DEFAULT 0,
  valor_entradas INTEGER NOT NULL DEFAULT 0,
  valor_salidas INTEGER NOT NULL DEFAULT 0
);
DELETE FROM pos_movimientos_dia;
)",
                      {{"pos_movimientos_dia", "dia, movimientos, entradas, salidas, valor_entradas, valor_salidas",
                        POS_KARDEX_DIA_DE_LAS_FILAS, "movimientos_inventario",
                        {{"FROM movimientos_inventario m WHERE ",
                          "FROM " + tramo_de("movimientos_inventario", "m") + " WHERE "}}}},
                      {kTriggersKardexDia});
}

// With the triggers in place this costs only the check; the movements are read again just when one
// is missing.
void kardex_por_dia(Conn& c) {
  reconstruir_si_faltan(c, kardex_por_dia_al_dia, reconstruir_kardex_por_dia,
                        "las cifras de los movimientos de inventario por día");
}

}  // namespace pos
