#pragma once
// Which sales count, as SQL fragments: string literals, so that every query
// that uses them (including the schema's triggers) stays one literal and one
// cached statement; `t` is the table prefix of `ventas` in the query, "v." or
// "" (an empty literal).

// A sale that counts in a cash session (its totals, counts and expected
// cash): not voided, completed or pending collection, a finished or
// converted document, and not a quotation or draft kept in the same table.
// The unary plus keeps the planner off the `estado` index, so that the
// period's date index is the one that narrows these sums.
#define POS_VENTA_QUE_CUENTA(t) \
  t "anulada = 0 AND +" t "estado IN ('COMPLETADA', 'PENDIENTE') AND " POS_DOCUMENTO_DE_VENTA(t)

// The same rule without the `estado` test, for the running summary of the
// signed-in user's session. That summary has always judged a voided sale by
// its void mark (`anulada`) alone; the closing also tests `estado` because
// it settles money. The two agree on every sale the commands write (voiding
// sets both marks) and differ only on rows changed by hand, where each keeps
// the figures it has always shown.
#define POS_VENTA_QUE_CUENTA_SIN_ESTADO(t) t "anulada = 0 AND " POS_DOCUMENTO_DE_VENTA(t)

// The kind of document half of the two rules above, without the void mark:
// a finished (or converted) document that is neither a quotation nor a draft.
#define POS_DOCUMENTO_DE_VENTA(t) \
  "COALESCE(" t "tipo_estado, 'COMPLETADA') IN ('COMPLETADA', 'CONVERTIDA') AND " t "tipo_documento NOT IN ('COTIZACION', 'BORRADOR')"

// A sale that counts on the printed closing summary: only the two documents
// that are sales to a customer (sales notes and invoices), finished, not
// voided. Narrower than POS_VENTA_QUE_CUENTA: the printed summary breaks
// its figures down by document and leaves converted delivery guides to the
// invoice they became. A NULL void mark (rows from before the column)
// reads as not voided.
#define POS_VENTA_DEL_CIERRE(t) \
  "COALESCE(" t "anulada, 0) = 0 AND " POS_DOCUMENTO_DEL_CIERRE(t)

// A sale of the closing counted on the day it was sold by the figures of a
// period (the VAT of the month, the money book): POS_VENTA_DEL_CIERRE, or
// voided in a later month (POS_ANULADA_EN_OTRO_MES).
#define POS_VENTA_DEL_CIERRE_EN_SU_DIA(t) \
  "(COALESCE(" t "anulada, 0) = 0 OR " POS_ANULADA_EN_OTRO_MES(t) ") AND " POS_DOCUMENTO_DEL_CIERRE(t)

// The documents the printed closing lists, voided ones included (marked as
// such on the list): sales notes and invoices, finished.
#define POS_DOCUMENTO_DEL_CIERRE(t) \
  t "tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(" t "tipo_estado, 'COMPLETADA') = 'COMPLETADA'"

// A sale voided in a later month than the one it was sold in, by a void that
// kept its moment (`anulada_at`), as 1 or 0: a month's figures are what they
// were when it was declared, so its own day's figures keep it and the day of
// the void takes it off (POS_ANULADAS_EN_OTRO_MES_COMO_VENTAS). A void within
// the sale's month, or one from before the moment was kept, takes the sale
// out of its own day.
#define POS_ANULADA_EN_OTRO_MES(t) \
  "COALESCE((" t "anulada = 1 AND substr(" t "anulada_at, 1, 7) > substr(" t "fecha, 1, 7)), 0)"

// A sale whose lines count as sold products on the day it was sold (the
// reports of a period): completed, not voided by either mark, or voided in a
// later month (POS_ANULADA_EN_OTRO_MES). Drafts, quotations, delivery guides
// and converted documents are not sales of the product. NULL marks (rows
// from before the columns) read as a completed sale that was not voided.
#define POS_VENTA_VENDIDA(t)                                                                              \
  "COALESCE(" t "tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(" t "anulada, 0) = 0 AND COALESCE(" t \
  "estado, '') != 'ANULADA') OR " POS_ANULADA_EN_OTRO_MES(t) ")"

// A sale that still stands (the running totals of sold products, which know
// no day): POS_VENTA_VENDIDA less every voided one.
#define POS_VENTA_VIGENTE(t)                                                              \
  "COALESCE(" t "tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND COALESCE(" t "anulada, 0) = 0 AND COALESCE(" t \
  "estado, '') != 'ANULADA' AND " t "tipo_documento NOT IN ('COTIZACION', 'BORRADOR')"

// A sale that counts in the business reports (profit, profitability, best
// sellers, the monthly figures): POS_VENTA_VENDIDA, and never a document
// kept as a quotation or a draft whatever its state says (rows of older
// versions).
#define POS_VENTA_DEL_REPORTE(t) POS_VENTA_VENDIDA(t) " AND " t "tipo_documento NOT IN ('COTIZACION', 'BORRADOR')"

// A credit note to a customer that counts for the tax authority (the VAT of
// the month and the ATS): one the authority authorised. A note still pending,
// returned or refused gave nothing back in the books of the authority.
// `t` is the prefix of `notas_credito`.
#define POS_NOTA_CREDITO_DECLARADA(t) t "estado_sri = 'AUTORIZADA'"

// An invoice that counts for the tax authority (the VAT of the month and the
// ATS): one the authority authorised. An invoice still pending, returned or
// refused is not a sale the authority knows; voided or not is the caller's
// to say (the ATS lists a voided authorised invoice among the annulled ones).
#define POS_FACTURA_DECLARADA(t) t "tipo_documento = 'FACTURA' AND " t "estado_sri = 'AUTORIZADA'"

// A debit note to a customer that counts for the tax authority (the VAT of
// the month and the ATS, among the sales): authorised and not voided. `t` is
// the prefix of `notas_debito`.
#define POS_NOTA_DEBITO_DECLARADA(t) t "anulada = 0 AND " t "estado_sri = 'AUTORIZADA'"

// A sale that counts for the VAT of its month: one of the closing
// (POS_VENTA_DEL_CIERRE), and when it is an invoice, one the authority
// authorised, as the ATS declares it; a sales note counts as it was sold.
#define POS_VENTA_DEL_IVA(t) \
  POS_VENTA_DEL_CIERRE_EN_SU_DIA(t) " AND (" t "tipo_documento != 'FACTURA' OR (" POS_FACTURA_DECLARADA(t) "))"

// A sale's discounts: its own and its lines', which the invoice adds up too.
#define POS_DESCUENTOS_DE_VENTA(t) \
  t "descuento + (SELECT TOTAL(vd.descuento) FROM venta_detalles vd WHERE vd.venta_id = " t "id)"

// The documents the reports list, voided ones included (marked as voided and
// left out of every figure): completed, never a quotation or a draft, never
// a document converted into another one (the one it became is listed).
#define POS_DOCUMENTO_DEL_REPORTE(t) \
  "COALESCE(" t "tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND " t "tipo_documento NOT IN ('COTIZACION', 'BORRADOR')"


// A sale that counts in the per-day totals of the reports (pos_ventas_dia),
// as 1 or 0: POS_VENTA_DEL_REPORTE, dated on a day (date(fecha) is the day
// the sale is reported on, whatever it changes into later).
#define POS_VENTA_DEL_DIA(t) "COALESCE((date(" t "fecha) IS NOT NULL AND " POS_VENTA_DEL_REPORTE(t) "), 0)"

// An amount of a row (kept to the cent) in whole cents, so that per-day
// totals add and take off sales exactly.
#define POS_EN_CENTAVOS(x) "CAST(ROUND((" x ") * 100) AS INTEGER)"

// The per-day totals of the sales that count, computed from the rows: one row
// per day and payment form as the sale stores it (upper case), with how many
// sales, their total and their total without VAT in cents. The repair pass
// fills pos_ventas_dia with it, and its triggers keep that table equal to it.
#define POS_VENTAS_DIA_DE_LAS_FILAS                                                                           \
  "SELECT date(fecha) AS dia, UPPER(forma_pago) AS forma, COUNT(*) AS ventas, SUM(" POS_EN_CENTAVOS("total") \
  ") AS total, SUM(" POS_EN_CENTAVOS("total - iva") ") AS sin_iva FROM ventas WHERE " POS_VENTA_DEL_DIA("") \
  " GROUP BY 1, 2"

// The per-day totals of the sold lines, computed from the rows: one row per
// day of the sale and product (0 for a line without one) of the lines of the
// sales that count (POS_VENTA_DEL_DIA), with how many lines, their quantity
// in base units in millionths, what they sold for in cents, what the lines
// cost at the unit cost each kept when it was sold, in millionths of a
// dollar, and the quantity of the lines that kept none (0, in millionths),
// which cost nothing in any report: a later cost never moves a past period.
#define POS_LINEA_CON_COSTO(vd) "COALESCE(" vd "precio_costo, 0) > 0"
#define POS_CANTIDAD_BASE(vd) vd "cantidad * COALESCE(" vd "factor_unidad, 1)"
#define POS_EN_MILLONESIMAS(x) "CAST(ROUND((" x ") * 1000000) AS INTEGER)"
#define POS_VENTAS_DIA_PRODUCTO_DE_LAS_FILAS                                                                     \
  "SELECT date(v.fecha) AS dia, COALESCE(vd.producto_id, 0) AS producto_id, COUNT(*) AS lineas, "              \
  "SUM(" POS_EN_MILLONESIMAS(POS_CANTIDAD_BASE("vd.")) ") AS cantidad, SUM(" POS_EN_CENTAVOS("vd.subtotal")     \
  ") AS ingreso, SUM(CASE WHEN " POS_LINEA_CON_COSTO("vd.") " THEN " POS_EN_MILLONESIMAS(                        \
      "vd.precio_costo * " POS_CANTIDAD_BASE("vd.")) " ELSE 0 END) AS costo, SUM(CASE WHEN " POS_LINEA_CON_COSTO( \
      "vd.") " THEN 0 ELSE " POS_EN_MILLONESIMAS(POS_CANTIDAD_BASE("vd.")) " END) AS sin_costo "                 \
  "FROM ventas v CROSS JOIN venta_detalles vd ON vd.venta_id = v.id WHERE " POS_VENTA_DEL_DIA("v.") " GROUP BY 1, 2"

// The same lines' own cost per day alone, from the rows: one row per day with
// how many lines and what the lines that record their own unit cost cost, in
// millionths of a dollar, so that a period's cost of goods reads its days.
#define POS_VENTAS_DIA_COSTO_DE_LAS_FILAS                                                                   \
  "SELECT date(v.fecha) AS dia, COUNT(*) AS lineas, SUM(CASE WHEN " POS_LINEA_CON_COSTO("vd.") " THEN "    \
  POS_EN_MILLONESIMAS("vd.precio_costo * " POS_CANTIDAD_BASE("vd.")) " ELSE 0 END) AS costo "              \
  "FROM ventas v CROSS JOIN venta_detalles vd ON vd.venta_id = v.id WHERE " POS_VENTA_DEL_DIA("v.") " GROUP BY 1"

// The credit a receivable (`cc` its prefix) gave when it was born: what its
// sale left owing then, whatever credit notes took off it since, which they
// report on their own day. Receivables from before that was kept read as
// their present total.
#define POS_CREDITO_OTORGADO(cc) "COALESCE(" cc "monto_otorgado, " cc "monto_total)"

// A split sale (paid in parts, or with a service order's advances) that
// counts in the per-day totals (POS_VENTA_DEL_DIA), as 1 or 0.
#define POS_PARTIDA_DEL_DIA(t) "COALESCE((UPPER(" t "forma_pago) IN ('MIXTO', 'ABONO') AND " POS_VENTA_DEL_DIA(t) "), 0)"

// The parts of the split sales per day, computed from the rows: one row per
// day of the sale and payment form of the part (upper case) with how many
// parts and their amount in cents, of the split sales that count
// (POS_PARTIDA_DEL_DIA). A part a service order's advances cover ("ABONO")
// is not kept: it counts in the forms those advances were paid in, which
// change with them. The repair pass fills pos_ventas_dia_partes with it.
#define POS_PARTES_DIA_DE_LAS_FILAS                                                                            \
  "SELECT date(v.fecha) AS dia, UPPER(pv.forma_pago) AS forma, COUNT(*) AS partes, SUM(" POS_EN_CENTAVOS(      \
      "pv.monto") ") AS monto FROM ventas v CROSS JOIN pagos_venta pv ON pv.venta_id = v.id WHERE "           \
  "UPPER(v.forma_pago) IN ('MIXTO', 'ABONO') AND " POS_PARTIDA_DEL_DIA("v.") " AND UPPER(pv.forma_pago) != "   \
  "'ABONO' GROUP BY 1, 2"

// The sales report's figures per day, computed from the rows: one row per
// local day, cashier (as the report names a sale without one), payment form
// as stored ('' for none) and kind of document of the documents the report
// lists (POS_DOCUMENTO_DEL_REPORTE), with how many they are and, of those
// that count (POS_VENTA_DEL_REPORTE), how many, and their total, VAT,
// subtotal (taxed and untaxed bases) and discounts (POS_DESCUENTOS_DE_VENTA,
// its lines' read in one pass over them), each sale's figure in cents. The
// repair pass fills pos_ventas_dia_filtro.
// A sale's amount in whole cents as the report rounds it: to its decimal
// written out, half up (a_centavos), so that 1.005 is 1.01 though binary
// holds it a hair below.
#define POS_EN_CENTAVOS_DECIMALES(x) "CAST(ROUND(ROUND((" x ") * 100, 6)) AS INTEGER)"
#define POS_FILTRO_DIA_CLAVE(t) \
  "date(" t "fecha), COALESCE(" t "usuario, '(sin usuario)'), COALESCE(" t "forma_pago, ''), " t "tipo_documento"
#define POS_FILTRO_CUENTA(t) "COALESCE((" POS_VENTA_DEL_REPORTE(t) "), 0)"
#define POS_FILTRO_DIA_DE_LAS_FILAS                                                                              \
  "SELECT " POS_FILTRO_DIA_CLAVE("v.") ", COUNT(*), SUM(" POS_FILTRO_CUENTA("v.") "), SUM(CASE WHEN "           \
  POS_FILTRO_CUENTA("v.") " THEN " POS_EN_CENTAVOS_DECIMALES("v.total") " ELSE 0 END), SUM(CASE WHEN " POS_FILTRO_CUENTA(  \
      "v.") " THEN " POS_EN_CENTAVOS_DECIMALES("v.iva") " ELSE 0 END), SUM(CASE WHEN " POS_FILTRO_CUENTA("v.") " THEN "      \
  POS_EN_CENTAVOS_DECIMALES("v.subtotal_sin_iva") " + " POS_EN_CENTAVOS_DECIMALES("v.subtotal_con_iva") " ELSE 0 END), SUM(CASE WHEN " \
  POS_FILTRO_CUENTA("v.") " THEN " POS_EN_CENTAVOS_DECIMALES("v.descuento + COALESCE(ld.descuento, 0)") " ELSE 0 END) FROM ventas v "   \
  "LEFT JOIN (SELECT venta_id, TOTAL(descuento) AS descuento FROM venta_detalles WHERE descuento != 0 GROUP BY "  \
  "venta_id) ld ON ld.venta_id = v.id WHERE date(v.fecha) IS NOT NULL AND " POS_DOCUMENTO_DEL_REPORTE("v.") " GROUP BY 1, 2, 3, 4"

// The parts of the report's split sales per day, from the rows: the split
// sales (stored as 'MIXTO' or 'ABONO') that count and have no part covered
// by advances, one row per day, cashier, form and kind of the sale and form
// of the part as stored, with how many sales paid in it and, per sale, what
// its parts in it add up to, in cents. The sales with a part advances cover
// are read from their rows. The repair pass fills pos_ventas_dia_filtro_partes.
#define POS_FILTRO_PARTIDA(t)                                                                               \
  "COALESCE((" t "forma_pago IN ('MIXTO', 'ABONO') AND date(" t "fecha) IS NOT NULL AND " POS_VENTA_DEL_REPORTE( \
      t) " AND NOT EXISTS (SELECT 1 FROM pagos_venta x WHERE x.venta_id = " t "id AND UPPER(x.forma_pago) = "     \
  "'ABONO')), 0)"
#define POS_FILTRO_PARTES_DIA_DE_LAS_FILAS                                                                     \
  "SELECT dia, cajero, forma, tipo, forma_parte, COUNT(*), SUM(monto) FROM (SELECT date(v.fecha) AS dia, "     \
  "COALESCE(v.usuario, '(sin usuario)') AS cajero, v.forma_pago AS forma, "   \
  "v.tipo_documento AS tipo, pv.forma_pago AS forma_parte, " POS_EN_CENTAVOS_DECIMALES("TOTAL(pv.monto)") " AS monto "    \
  "FROM ventas v CROSS JOIN pagos_venta pv ON pv.venta_id = v.id WHERE UPPER(v.forma_pago) IN ('MIXTO', "    \
  "'ABONO') AND " POS_FILTRO_PARTIDA("v.")                                                                     \
  " GROUP BY v.id, pv.forma_pago) GROUP BY 1, 2, 3, 4, 5"

// The credit given per day, computed from the rows: one row per local day a
// receivable was born on (date(created_at)), of the receivables whose sale
// counts in the reports (POS_VENTA_DEL_REPORTE), with how many they are and
// the credit they gave (POS_CREDITO_OTORGADO) in cents. The repair pass fills
// pos_fiado_dia with it, and its triggers keep that table equal to it.
#define POS_FIADO_DIA_DE_LAS_FILAS                                                                              \
  "SELECT date(cc.created_at) AS dia, COUNT(*) AS cuentas, SUM(" POS_EN_CENTAVOS(POS_CREDITO_OTORGADO("cc."))  \
  ") AS credito FROM cuentas_por_cobrar cc JOIN ventas v ON v.id = cc.venta_id WHERE date(cc.created_at) IS NOT " \
  "NULL AND " POS_VENTA_DEL_REPORTE("v.") " GROUP BY 1"

// A line's quantity as kept in the running totals of sold products: whole
// millionths of a unit, so that adding a sale and taking it off again gives
// back exactly the total before it (floating-point sums of quantities such as
// 0.1, which binary cannot hold exactly, would drift).
#define POS_CANTIDAD_EN_MILLONESIMAS(q) "CAST(ROUND((" q ") * 1000000) AS INTEGER)"

// The sales voided in a later month (POS_ANULADA_EN_OTRO_MES) as the rows of
// their voids: in the statement this heads, `ventas` holds each such sale
// dated at the moment of its void and counting there as a sale, with its
// lines and parts, so that the figures "de las filas" above read after it
// are what those voids take off their days (the caller takes them off).
// Read through idx_pos_ventas_anuladas_en_su_dia, which holds only the voids
// that kept their moment: never through every voided sale of the shop.
#define POS_ANULADAS_EN_OTRO_MES_COMO_VENTAS                                                                   \
  "WITH ventas AS (SELECT id, anulada_at AS fecha, 0 AS anulada, NULL AS anulada_at, 'COMPLETADA' AS estado, "   \
  "tipo_estado, tipo_documento, forma_pago, total, iva, subtotal_sin_iva, subtotal_con_iva, descuento, usuario, " \
  "estado_sri, cliente_id, numero FROM main.ventas INDEXED BY idx_pos_ventas_anuladas_en_su_dia WHERE "          \
  POS_ANULADAS_EN_OTRO_MES_SOLAS ")"
// The same sales as a condition on the rows of `ventas` (no prefix), which
// the voids' index (idx_pos_ventas_anuladas_en_su_dia) answers.
#define POS_ANULADAS_EN_OTRO_MES_SOLAS \
  "anulada = 1 AND anulada_at IS NOT NULL AND substr(anulada_at, 1, 7) > substr(fecha, 1, 7)"

// A table of figures kept per day (`tabla`, read as `propias`) beside what
// the voids of sales of earlier months take off their days: the figures
// `filas` (named `columnas`) of those voids, taken off as `negadas` says.
// Read as a table of its own in FROM: the period's bounds on its key reach
// the kept table's index.
#define POS_CON_ANULACIONES(tabla, propias, columnas, negadas, filas)                                         \
  "(SELECT " propias " FROM " tabla " UNION ALL SELECT * FROM (" POS_ANULADAS_EN_OTRO_MES_COMO_VENTAS          \
  ", pos_anuladas(" columnas ") AS (" filas ") SELECT " negadas " FROM pos_anuladas))"

// The report's sales per day with the voids on their day (pos_ventas_dia).
#define POS_VENTAS_DIA_NETAS                                                                                  \
  POS_CON_ANULACIONES("pos_ventas_dia", "dia, forma, ventas, total, sin_iva", "dia, forma, ventas, total, sin_iva", \
                      "dia, forma, -ventas AS ventas, -total AS total, -sin_iva AS sin_iva", POS_VENTAS_DIA_DE_LAS_FILAS)
// The sold lines' own cost per day, the same way (pos_ventas_dia_costo).
#define POS_VENTAS_DIA_COSTO_NETAS                                                                            \
  POS_CON_ANULACIONES("pos_ventas_dia_costo", "dia, lineas, costo", "dia, lineas, costo", "dia, -lineas AS lineas, -costo AS costo", \
                      POS_VENTAS_DIA_COSTO_DE_LAS_FILAS)
// The sold lines per day and product, the same way (pos_ventas_dia_producto).
#define POS_VENTAS_DIA_PRODUCTO_NETAS                                                                         \
  POS_CON_ANULACIONES("pos_ventas_dia_producto", "dia, producto_id, lineas, cantidad, ingreso, costo, sin_costo", \
                      "dia, producto_id, lineas, cantidad, ingreso, costo, sin_costo",                          \
                      "dia, producto_id, -lineas AS lineas, -cantidad AS cantidad, -ingreso AS ingreso, -costo AS costo, -sin_costo AS sin_costo",                      \
                      POS_VENTAS_DIA_PRODUCTO_DE_LAS_FILAS)
// The split sales' parts per day, the same way (pos_ventas_dia_partes).
#define POS_PARTES_DIA_NETAS                                                                                  \
  POS_CON_ANULACIONES("pos_ventas_dia_partes", "dia, forma, partes, monto", "dia, forma, partes, monto",     \
                      "dia, forma, -partes AS partes, -monto AS monto", POS_PARTES_DIA_DE_LAS_FILAS)

// The credit given by the receivables of the voids of sales of earlier
// months, on the day of their void: a receivable of such a sale is kept,
// cancelled (estado 'ANULADA'), so that its month keeps the credit it gave
// and the day of the void takes it off, as POS_FIADO_DIA_DE_LAS_FILAS gives a
// day's credit.
#define POS_FIADO_DIA_DE_LAS_ANULADAS                                                                          \
  "SELECT date(v.fecha) AS dia, COUNT(*) AS cuentas, SUM(" POS_EN_CENTAVOS(POS_CREDITO_OTORGADO("cc."))       \
  ") AS credito FROM ventas v CROSS JOIN cuentas_por_cobrar cc ON cc.venta_id = v.id WHERE date(cc.created_at) " \
  "IS NOT NULL AND " POS_VENTA_DEL_REPORTE("v.") " GROUP BY 1"
// The credit given per day with the voids on their day (pos_fiado_dia).
#define POS_FIADO_DIA_NETAS                                                                                   \
  POS_CON_ANULACIONES("pos_fiado_dia", "dia, cuentas, credito", "dia, cuentas, credito",                      \
                      "dia, -cuentas AS cuentas, -credito AS credito", POS_FIADO_DIA_DE_LAS_ANULADAS)

// The sales report's figures of the voids of sales of earlier months on
// their day, per cashier, form and kind, as POS_FILTRO_DIA_DE_LAS_FILAS
// gives a day's sales (each sale's discount with its lines' read beside it).
#define POS_FILTRO_DIA_DE_LAS_ANULADAS                                                                         \
  "SELECT " POS_FILTRO_DIA_CLAVE("v.") ", COUNT(*), SUM(" POS_FILTRO_CUENTA("v.") "), SUM(CASE WHEN "           \
  POS_FILTRO_CUENTA("v.") " THEN " POS_EN_CENTAVOS_DECIMALES("v.total") " ELSE 0 END), SUM(CASE WHEN "          \
  POS_FILTRO_CUENTA("v.") " THEN " POS_EN_CENTAVOS_DECIMALES("v.iva") " ELSE 0 END), SUM(CASE WHEN "            \
  POS_FILTRO_CUENTA("v.") " THEN " POS_EN_CENTAVOS_DECIMALES("v.subtotal_sin_iva") " + "                        \
  POS_EN_CENTAVOS_DECIMALES("v.subtotal_con_iva") " ELSE 0 END), SUM(CASE WHEN " POS_FILTRO_CUENTA("v.")        \
  " THEN " POS_EN_CENTAVOS_DECIMALES(POS_DESCUENTOS_DE_VENTA("v.")) " ELSE 0 END) FROM ventas v WHERE "         \
  "date(v.fecha) IS NOT NULL AND " POS_DOCUMENTO_DEL_REPORTE("v.") " GROUP BY 1, 2, 3, 4"
// The sales report's figures per day with the voids on their day
// (pos_ventas_dia_filtro): a void lists no document on its day, takes its
// sale off the figures, and counts in `anuladas`.
#define POS_FILTRO_DIA_NETAS                                                                                  \
  POS_CON_ANULACIONES("pos_ventas_dia_filtro",                                                              \
                      "dia, cajero, forma, tipo, documentos, ventas, total, iva, subtotal, descuento, 0 AS anuladas", \
                      "dia, cajero, forma, tipo, documentos, ventas, total, iva, subtotal, descuento",          \
                      "dia, cajero, forma, tipo, 0, -ventas, -total, -iva, -subtotal, -descuento, ventas AS anuladas",      \
                      POS_FILTRO_DIA_DE_LAS_ANULADAS)
// The parts of its split sales, the same way (pos_ventas_dia_filtro_partes).
#define POS_FILTRO_PARTES_DIA_NETAS                                                                           \
  POS_CON_ANULACIONES("pos_ventas_dia_filtro_partes", "dia, cajero, forma, tipo, forma_parte, ventas, monto",  \
                      "dia, cajero, forma, tipo, forma_parte, ventas, monto",                                  \
                      "dia, cajero, forma, tipo, forma_parte, -ventas AS ventas, -monto AS monto", POS_FILTRO_PARTES_DIA_DE_LAS_FILAS)
