#pragma once
// The cashiers' figures kept per day by the schema's triggers, in the
// transaction of every write to a sale or its lines, beside the sales
// report's (pos_ventas_dia_filtro), which already holds each cashier's
// sales, amounts and forms per day: what that table does not hold is here.
#include "db/database.hpp"
#include "db/ventas_que_cuentan.hpp"

namespace pos {

// The cashier a sale is reported under, as the reports name a sale without one.
#define POS_CAJERO_DE_VENTA(t) "COALESCE(" t "usuario, '(sin usuario)')"

// An invoice among a day's sales (POS_VENTA_DEL_DIA) that the authority
// authorised, as 1 or 0.
#define POS_AUTORIZADA_DEL_DIA(t) \
  "COALESCE((" POS_VENTA_DEL_DIA(t) " AND " t "tipo_documento = 'FACTURA' AND " t "estado_sri = 'AUTORIZADA'), 0)"

// The authorised invoices per day and cashier, from the rows: one row per
// local day and cashier with how many of the day's sales (POS_VENTA_DEL_DIA)
// are invoices the authority authorised. The repair pass fills
// pos_ventas_dia_cajero with it.
#define POS_CAJERO_DIA_DE_LAS_FILAS                                                                       \
  "SELECT date(fecha) AS dia, " POS_CAJERO_DE_VENTA("") " AS cajero, COUNT(*) AS autorizadas FROM ventas " \
  "WHERE " POS_AUTORIZADA_DEL_DIA("") " GROUP BY 1, 2"

// The units each cashier sold per day and product, from the rows: one row
// per local day, cashier and product (0 for a line without one) of the lines
// of the day's sales (POS_VENTA_DEL_DIA), with how many lines and their
// quantity as the line states it, in whole millionths, so that quantities
// such as 0.1 add and come off exactly. The repair pass fills
// pos_ventas_dia_cajero_producto with it.
#define POS_CAJERO_PRODUCTO_DIA_DE_LAS_FILAS                                                                  \
  "SELECT date(v.fecha) AS dia, " POS_CAJERO_DE_VENTA("v.") " AS cajero, COALESCE(vd.producto_id, 0) AS "     \
  "producto_id, COUNT(*) AS lineas, SUM(" POS_CANTIDAD_EN_MILLONESIMAS("vd.cantidad") ") AS cantidad FROM "  \
  "ventas v CROSS JOIN venta_detalles vd ON vd.venta_id = v.id WHERE " POS_VENTA_DEL_DIA("v.") " GROUP BY 1, 2, 3"

// The authorised invoices per day and cashier with the voids of sales of
// earlier months on their day (POS_CON_ANULACIONES).
#define POS_CAJERO_DIA_NETAS                                                                             \
  POS_CON_ANULACIONES("pos_ventas_dia_cajero", "dia, cajero, autorizadas", "dia, cajero, autorizadas",  \
                      "dia, cajero, -autorizadas AS autorizadas", POS_CAJERO_DIA_DE_LAS_FILAS)

// The same units per calendar month ('YYYY-MM'), from the units per day:
// pos_ventas_mes_cajero_producto, which a period reads for its whole months.
#define POS_CAJERO_PRODUCTO_MES_DE(dias)                                                                     \
  "SELECT substr(dia, 1, 7) AS mes, cajero, producto_id, SUM(lineas) AS lineas, SUM(cantidad) AS cantidad "   \
  "FROM " dias " GROUP BY 1, 2, 3"
#define POS_CAJERO_PRODUCTO_MES_DE_LOS_DIAS POS_CAJERO_PRODUCTO_MES_DE("pos_ventas_dia_cajero_producto")
// The same from the rows themselves.
#define POS_CAJERO_PRODUCTO_MES_DE_LAS_FILAS POS_CAJERO_PRODUCTO_MES_DE("(" POS_CAJERO_PRODUCTO_DIA_DE_LAS_FILAS ")")

// The same units per calendar year ('YYYY'), from the units per month:
// pos_ventas_anio_cajero_producto, which a period reads for its whole years.
#define POS_CAJERO_PRODUCTO_ANIO_DE(meses)                                                                   \
  "SELECT substr(mes, 1, 4) AS anio, cajero, producto_id, SUM(lineas) AS lineas, SUM(cantidad) AS cantidad "  \
  "FROM " meses " GROUP BY 1, 2, 3"
#define POS_CAJERO_PRODUCTO_ANIO_DE_LOS_MESES POS_CAJERO_PRODUCTO_ANIO_DE("pos_ventas_mes_cajero_producto")
// The same from the rows themselves.
#define POS_CAJERO_PRODUCTO_ANIO_DE_LAS_FILAS POS_CAJERO_PRODUCTO_ANIO_DE("(" POS_CAJERO_PRODUCTO_MES_DE_LAS_FILAS ")")

// The triggers of the cashiers' units per day that name `venta_detalles`: a
// step that rebuilds that table drops them first (the repair pass at the
// end of the schema pass makes them again).
#define POS_QUITAR_TRIGGERS_CAJERO_LINEAS                                                                    \
  "DROP TRIGGER IF EXISTS trg_pos_cajero_dia_linea_alta; DROP TRIGGER IF EXISTS trg_pos_cajero_dia_linea_baja; " \
  "DROP TRIGGER IF EXISTS trg_pos_cajero_dia_linea_cambio; DROP TRIGGER IF EXISTS trg_pos_cajero_dia_venta_cambio; " \
  "DROP TRIGGER IF EXISTS trg_pos_cajero_dia_venta_baja; "

// True when the cashiers' figures per day (pos_ventas_dia_cajero,
// pos_ventas_dia_cajero_producto, pos_ventas_mes_cajero_producto,
// pos_ventas_anio_cajero_producto) are whole: their triggers are in place.
// Caller holds the Database lock.
bool cajeros_por_dia_al_dia(Conn& c);

// Builds the cashiers' figures per day again from the rows
// (POS_CAJERO_DIA_DE_LAS_FILAS, POS_CAJERO_PRODUCTO_DIA_DE_LAS_FILAS), with
// their triggers, in one transaction. Throws DbError. Caller holds the
// Database lock.
void reconstruir_cajeros_por_dia(Conn& c);

// The schema pass's step: builds them again when they are not whole, once;
// a failure is logged and the pass goes on.
void cajeros_por_dia(Conn& c);

}  // namespace pos
