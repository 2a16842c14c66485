#pragma once
// The inventory movements' figures kept per day by the schema's triggers, in
// the transaction of every write to a movement: the Kardex Multi tab's
// totals of a period without filters read its days here instead of every
// movement it holds.
#include "db/database.hpp"
#include "db/ventas_que_cuentan.hpp"

namespace pos {

// The day a movement is filed under: the first ten characters of its moment,
// which are what the period's bounds (dates 'YYYY-MM-DD') compare with it, so
// a day is in a period exactly when its movements are.
#define POS_DIA_DEL_MOVIMIENTO(t) "substr(" t "created_at, 1, 10)"

// A movement the report counts: one of a product on file, as 1 or 0.
#define POS_MOVIMIENTO_CUENTA(t) "EXISTS (SELECT 1 FROM productos p WHERE p.id = " t "producto_id)"

// A movement's units in (a positive quantity) or out (any other), in
// millionths of a unit (the report gives units to six decimals), so that a
// day's sum is the same whatever order its movements came and went in; and
// its value in cents: its unit cost (none: 0) times its units, to the cent
// as the report rounds it (POS_EN_CENTAVOS_DECIMALES, a_centavos).
#define POS_MILLONESIMAS_DEL_MOVIMIENTO(t) "CAST(ROUND(ABS(" t "cantidad) * 1000000) AS INTEGER)"
#define POS_ENTRADA_DEL_MOVIMIENTO(t) "CASE WHEN " t "cantidad > 0 THEN " POS_MILLONESIMAS_DEL_MOVIMIENTO(t) " ELSE 0 END"
#define POS_SALIDA_DEL_MOVIMIENTO(t) "CASE WHEN " t "cantidad > 0 THEN 0 ELSE " POS_MILLONESIMAS_DEL_MOVIMIENTO(t) " END"
#define POS_VALOR_DEL_MOVIMIENTO(t) POS_EN_CENTAVOS_DECIMALES("COALESCE(" t "costo_unitario, 0) * ABS(" t "cantidad)")
#define POS_VALOR_ENTRADA_DEL_MOVIMIENTO(t) "CASE WHEN " t "cantidad > 0 THEN " POS_VALOR_DEL_MOVIMIENTO(t) " ELSE 0 END"
#define POS_VALOR_SALIDA_DEL_MOVIMIENTO(t) "CASE WHEN " t "cantidad > 0 THEN 0 ELSE " POS_VALOR_DEL_MOVIMIENTO(t) " END"

// The movements' figures per day, from the rows: one row per day
// (POS_DIA_DEL_MOVIMIENTO) with how many movements, their units in and out
// (millionths) and the value of each in cents. The repair pass fills pos_movimientos_dia
// with it.
#define POS_KARDEX_DIA_DE_LAS_FILAS                                                                          \
  "SELECT " POS_DIA_DEL_MOVIMIENTO("m.") " AS dia, COUNT(*) AS movimientos, SUM("                          \
  POS_ENTRADA_DEL_MOVIMIENTO("m.") ") AS entradas, SUM(" POS_SALIDA_DEL_MOVIMIENTO("m.")                   \
  ") AS salidas, SUM(" POS_VALOR_ENTRADA_DEL_MOVIMIENTO("m.") ") AS valor_entradas, SUM("                    \
  POS_VALOR_SALIDA_DEL_MOVIMIENTO("m.") ") AS valor_salidas FROM movimientos_inventario m WHERE "            \
  POS_MOVIMIENTO_CUENTA("m.") " GROUP BY 1"

// True when the movements' figures per day (pos_movimientos_dia) are whole:
// their triggers are in place. Caller holds the Database lock.
bool kardex_por_dia_al_dia(Conn& c);

// Builds them again from the rows (POS_KARDEX_DIA_DE_LAS_FILAS), with their
// triggers, in one transaction. Throws DbError. Caller holds the Database
// lock.
void reconstruir_kardex_por_dia(Conn& c);

// The schema pass's step: builds them again when they are not whole, once;
// a failure is logged and the pass goes on.
void kardex_por_dia(Conn& c);

}  // namespace pos
