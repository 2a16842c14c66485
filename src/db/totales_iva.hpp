#pragma once
// The sales side of the monthly VAT kept per day by the schema's triggers, in
// the transaction of every write to a sale or its lines: the documents the
// authority knows among the sales (POS_VENTA_DEL_IVA, the ATS's), never a
// pending, returned or refused invoice. A document moves in or out of them
// as its state with the authority changes.
#include "db/database.hpp"
#include "db/ventas_que_cuentan.hpp"

namespace pos {

// A sale declared on a day, as 1 or 0: POS_VENTA_DEL_IVA, dated on a day.
#define POS_VENTA_DEL_IVA_DEL_DIA(t) "COALESCE((date(" t "fecha) IS NOT NULL AND " POS_VENTA_DEL_IVA(t) "), 0)"

// A document's share of a rate in whole hundred-millionths of a dollar, so
// that a document's shares add and come off exactly while a month's sum
// still rounds to the cent as the unrounded shares would.
#define POS_EN_CIENMILLONESIMAS(x) "CAST(ROUND((" x ") * 100000000) AS INTEGER)"

// The declared sales per day, from the rows: one row per local day with how
// many, and their untaxed base, taxed base and VAT, each in cents. The repair
// pass fills pos_ventas_dia_iva with it.
#define POS_IVA_DIA_DE_LAS_FILAS                                                                               \
  "SELECT date(fecha) AS dia, COUNT(*) AS documentos, SUM(" POS_EN_CENTAVOS("COALESCE(subtotal_sin_iva, 0)")  \
  ") AS base_0, SUM(" POS_EN_CENTAVOS("COALESCE(subtotal_con_iva, 0)") ") AS base_gravada, SUM("               \
  POS_EN_CENTAVOS("COALESCE(iva, 0)") ") AS iva FROM ventas WHERE " POS_VENTA_DEL_IVA_DEL_DIA("") " GROUP BY 1"

// The taxed rates of a declared sale (`v` the prefix of its day, taxed base
// and VAT), one row per rate above 0 of its lines with its day, the rate,
// and the document's taxed base and VAT that rate takes: all of them when its
// lines have one rate; else its base split by its lines' bases and its VAT
// by base x rate, so that the document adds up to what it stored. The lines
// come per sale and rate from POS_IVA_LINEAS_POR_TARIFA (`l`).
#define POS_IVA_TARIFAS_COLUMNAS(v)                                                                               \
  "date(" v "fecha) AS dia, l.t AS tarifa, " POS_EN_CIENMILLONESIMAS(                                             \
      "CASE WHEN l.n = 1 OR l.bt = 0 THEN COALESCE(" v "subtotal_con_iva, l.b) ELSE COALESCE(" v                 \
      "subtotal_con_iva, l.bt) * l.b / l.bt END") " AS base, " POS_EN_CIENMILLONESIMAS(                          \
      "CASE WHEN l.n = 1 OR l.bxt = 0 THEN " v "iva ELSE " v "iva * l.b * l.t / l.bxt END") " AS iva"
// The taxed lines (rate above 0) of the sales `cuales` chooses (a condition on
// `d.venta_id`) per sale and rate, with each sale's count of rates, sum of
// bases and sum of base x rate.
#define POS_IVA_LINEAS_POR_TARIFA(cuales)                                                                      \
  "(SELECT d.venta_id AS vid, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, COUNT(*) OVER w AS n, "            \
  "SUM(SUM(d.subtotal)) OVER w AS bt, SUM(SUM(d.subtotal) * d.iva_porcentaje) OVER w AS bxt FROM "            \
  "venta_detalles d WHERE " cuales " AND d.iva_porcentaje > 0 GROUP BY d.venta_id, d.iva_porcentaje "         \
  "WINDOW w AS (PARTITION BY d.venta_id)) l"

// The declared sales' taxed rates per day, from the rows: one row per local
// day and rate with how many documents and the bases and VAT they take at
// it (POS_IVA_TARIFAS_COLUMNAS). The repair pass fills
// pos_ventas_dia_iva_tarifa with it.
#define POS_IVA_TARIFA_DIA_DE_LAS_FILAS_DE(cuales)                                                            \
  "SELECT dia, tarifa, COUNT(*) AS documentos, SUM(base) AS base, SUM(iva) AS iva FROM (SELECT " POS_IVA_TARIFAS_COLUMNAS("v.") " FROM "   \
  POS_IVA_LINEAS_POR_TARIFA(cuales) " JOIN ventas v ON v.id = l.vid WHERE " POS_VENTA_DEL_IVA_DEL_DIA("v.")      \
  ") GROUP BY 1, 2"
#define POS_IVA_TARIFA_DIA_DE_LAS_FILAS POS_IVA_TARIFA_DIA_DE_LAS_FILAS_DE("1")

// The declared sales per day, and per day and rate, with the voids of sales
// of earlier months on their day (POS_CON_ANULACIONES): what those voids
// take off the month they fall in. Only the voided sales' lines are read.
#define POS_IVA_DIA_NETAS                                                                                      \
  POS_CON_ANULACIONES("pos_ventas_dia_iva", "dia, documentos, base_0, base_gravada, iva",                      \
                      "dia, documentos, base_0, base_gravada, iva", "dia, -documentos AS documentos, -base_0 AS base_0, -base_gravada AS base_gravada, -iva AS iva", \
                      POS_IVA_DIA_DE_LAS_FILAS)
#define POS_IVA_TARIFA_DIA_NETAS                                                                               \
  POS_CON_ANULACIONES("pos_ventas_dia_iva_tarifa", "dia, tarifa, documentos, base, iva",                       \
                      "dia, tarifa, documentos, base, iva", "dia, tarifa, -documentos AS documentos, -base AS base, -iva AS iva",            \
                      POS_IVA_TARIFA_DIA_DE_LAS_FILAS_DE("d.venta_id IN (SELECT id FROM main.ventas INDEXED BY idx_pos_ventas_anuladas_en_su_dia WHERE " POS_ANULADAS_EN_OTRO_MES_SOLAS ")"))

// The triggers of the VAT per day, which all name `venta_detalles`: a step that
// rebuilds that table drops them first (the repair pass at the end of the
// schema pass makes them again).
#define POS_QUITAR_TRIGGERS_IVA_LINEAS                                                                         \
  "DROP TRIGGER IF EXISTS trg_pos_iva_dia_alta; DROP TRIGGER IF EXISTS trg_pos_iva_dia_cambio; "                 \
  "DROP TRIGGER IF EXISTS trg_pos_iva_dia_baja; "                                                                \
  "DROP TRIGGER IF EXISTS trg_pos_iva_dia_linea_antes_alta; DROP TRIGGER IF EXISTS trg_pos_iva_dia_linea_alta; " \
  "DROP TRIGGER IF EXISTS trg_pos_iva_dia_linea_antes_cambio; DROP TRIGGER IF EXISTS trg_pos_iva_dia_linea_cambio; " \
  "DROP TRIGGER IF EXISTS trg_pos_iva_dia_linea_antes_baja; DROP TRIGGER IF EXISTS trg_pos_iva_dia_linea_baja; "

// True when the declared sales per day (pos_ventas_dia_iva,
// pos_ventas_dia_iva_tarifa) are whole: their triggers are in place.
// Caller holds the Database lock.
bool iva_por_dia_al_dia(Conn& c);

// Builds them again from the rows (POS_IVA_DIA_DE_LAS_FILAS,
// POS_IVA_TARIFA_DIA_DE_LAS_FILAS), with their triggers, in one transaction.
// Throws DbError. Caller holds the Database lock.
void reconstruir_iva_por_dia(Conn& c);

// The schema pass's step: builds them again when they are not whole, once;
// a failure is logged and the pass goes on.
void iva_por_dia(Conn& c);

}  // namespace pos
