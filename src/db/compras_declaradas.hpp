#pragma once
// The purchase documents that count for the tax authority, as SQL fragments:
// the monthly VAT report's purchases and the ATS's purchase rows read the
// same documents with the same bases through these, as the sales side does
// through db/ventas_que_cuentan.hpp. String literals, so that every query
// stays one literal and one cached statement. Each takes the table prefix
// ("c.", "l.", "dv.") of its document in the query.

// A purchase (`c` the prefix of `compras`) that carries its supplier's
// document (an invoice, a sales note) and was not voided. An informal
// purchase has no document to declare and gives no VAT credit.
#define POS_COMPRA_DECLARADA(c) c "estado != 'ANULADA' AND " c "tipo_documento != 'INFORMAL'"

// A purchase settlement the business issued (`l` of `liquidaciones_compra`):
// authorised and not voided.
#define POS_LIQUIDACION_DECLARADA(l) l "anulada = 0 AND " l "estado_sri = 'AUTORIZADA'"

// A supplier's credit note received with a return (`dv` of
// `compra_devoluciones`, `c` of the purchase it modifies): it has its
// number, it is authorised (rows from before the state was kept read as
// authorised), and the purchase it modifies is itself declared (a note can
// modify only a document: an informal purchase has none). A return without
// the supplier's note is not a document of the authority.
#define POS_NC_PROVEEDOR_DECLARADA(dv, c)                                                      \
  dv "numero_nc IS NOT NULL AND TRIM(" dv "numero_nc) != '' AND " POS_COMPRA_DECLARADA(c) " AND " \
  "COALESCE(" dv "estado_sri_nc, 'AUTORIZADO') IN ('AUTORIZADO', 'AUTORIZADA')"

// The untaxed (0 %) and taxed bases a declared purchase reports. One
// imported from its supplier's XML keeps the document's own bases; a typed
// one goes by its lines' own rates when every line has one; one whose lines
// predate the per-line rate goes whole to the base its own VAT says.
#define POS_COMPRA_LINEAS_CON_TASA(c)                                                                           \
  "(EXISTS (SELECT 1 FROM compra_detalles d WHERE d.compra_id = " c "id) AND NOT EXISTS (SELECT 1 FROM "     \
  "compra_detalles d WHERE d.compra_id = " c "id AND d.iva_porcentaje IS NULL))"
#define POS_COMPRA_CON_BASES_PROPIAS(c) "(" c "base_tarifa_0 IS NOT NULL AND " c "base_gravada IS NOT NULL)"
#define POS_COMPRA_BASE_0(c)                                                                                   \
  "(CASE WHEN " POS_COMPRA_CON_BASES_PROPIAS(c) " THEN " c "base_tarifa_0 WHEN " POS_COMPRA_LINEAS_CON_TASA(c) \
  " THEN (SELECT TOTAL(d.subtotal) FROM compra_detalles d WHERE d.compra_id = " c "id AND d.iva_porcentaje = 0) " \
  "WHEN " c "iva = 0 THEN " c "subtotal ELSE 0 END)"
#define POS_COMPRA_BASE_GRAVADA(c)                                                                             \
  "(CASE WHEN " POS_COMPRA_CON_BASES_PROPIAS(c) " THEN " c "base_gravada WHEN " POS_COMPRA_LINEAS_CON_TASA(c)  \
  " THEN (SELECT TOTAL(d.subtotal) FROM compra_detalles d WHERE d.compra_id = " c "id AND d.iva_porcentaje > 0) " \
  "WHEN " c "iva != 0 THEN " c "subtotal ELSE 0 END)"

// The untaxed (0 %) base of a declared purchase settlement: its 0 % lines,
// each to the cent, within its base; all of it when it carries no VAT. The
// taxed base is the rest of `subtotal_sin_impuestos`.
#define POS_LIQUIDACION_BASE_0(l)                                                                                 \
  "(CASE WHEN " l "iva = 0 THEN " l "subtotal_sin_impuestos ELSE MIN(" l "subtotal_sin_impuestos, (SELECT "     \
  "TOTAL(CASE WHEN d.iva_porcentaje = 0 THEN ROUND(d.cantidad * d.precio_unitario - d.descuento, 2) END) FROM " \
  "liquidacion_compra_detalles d WHERE d.liquidacion_id = " l "id)) END)"

// The untaxed (0 %) base of a declared supplier's credit note: the lines it
// gives back at 0 %, within its base, when every line it gives back has its
// rate; else all of it when it carries no VAT. The taxed base is the rest
// of its `subtotal`.
#define POS_NC_PROVEEDOR_BASE_0(dv)                                                                              \
  "(CASE WHEN NOT EXISTS (SELECT 1 FROM compra_devolucion_detalles dd JOIN compra_detalles d ON d.id = "       \
  "dd.compra_detalle_id WHERE dd.devolucion_id = " dv "id AND d.iva_porcentaje IS NULL) THEN MIN(" dv          \
  "subtotal, (SELECT TOTAL(dd.subtotal) FROM compra_devolucion_detalles dd JOIN compra_detalles d ON d.id = "  \
  "dd.compra_detalle_id WHERE dd.devolucion_id = " dv "id AND d.iva_porcentaje = 0)) WHEN " dv "iva = 0 THEN " \
  dv "subtotal ELSE 0 END)"
