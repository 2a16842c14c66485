#pragma once
// The sales of the money book kept per day by the schema's triggers, in the
// transaction of every write to a sale: the book of a period reads its days
// here instead of every sale it counts.
#include "db/database.hpp"
#include "db/ventas_que_cuentan.hpp"

namespace pos {

// A sale that brings money into the book when it is made: one of the
// printed closing counted on its day (POS_VENTA_DEL_CIERRE_EN_SU_DIA) that was not sold on credit, which
// comes in with its collections instead.
#define POS_VENTA_DEL_LIBRO(t) POS_VENTA_DEL_CIERRE_EN_SU_DIA(t) " AND " t "forma_pago != 'CREDITO'"

// The day the book files a movement under: the first ten characters of its
// moment, which are what the period's bounds (dates 'YYYY-MM-DD') compare
// with it, whatever follows them.
#define POS_DIA_DEL_LIBRO(t) "substr(" t "fecha, 1, 10)"

// A sale of the book on a day, as 1 or 0.
#define POS_VENTA_DEL_LIBRO_DEL_DIA(t) "COALESCE((" t "fecha IS NOT NULL AND " POS_VENTA_DEL_LIBRO(t) "), 0)"

// The book's sales per day, from the rows: one row per day (POS_DIA_DEL_LIBRO)
// with how many sales and their totals, each sale's to the cent as the book
// rounds it (POS_EN_CENTAVOS_DECIMALES, a_centavos). The repair pass fills
// pos_ventas_dia_libro with it.
#define POS_LIBRO_DIA_DE_LAS_FILAS                                                                             \
  "SELECT " POS_DIA_DEL_LIBRO("") " AS dia, COUNT(*) AS ventas, SUM(" POS_EN_CENTAVOS_DECIMALES("total")      \
  ") AS total FROM ventas WHERE " POS_VENTA_DEL_LIBRO_DEL_DIA("") " GROUP BY 1"

// True when the book's sales per day (pos_ventas_dia_libro) are whole: their
// triggers are in place. Caller holds the Database lock.
bool libro_por_dia_al_dia(Conn& c);

// Builds them again from the rows (POS_LIBRO_DIA_DE_LAS_FILAS), with their
// triggers, in one transaction. Throws DbError. Caller holds the Database
// lock.
void reconstruir_libro_por_dia(Conn& c);

// The schema pass's step: builds them again when they are not whole, once;
// a failure is logged and the pass goes on.
void libro_por_dia(Conn& c);

}  // namespace pos
