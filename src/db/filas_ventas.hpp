#pragma once
// The sale row and the sale-line row: their column lists and their one
// reader each (db/filas.hpp), for every listing, retrieval and printed
// document of a sale. A query names the columns it reads with these lists
// and adds its own columns after them, aliased to the record's field names.
#include "db/database.hpp"
#include "db/filas.hpp"
#include "records/ventas.hpp"

namespace pos::filas {

// The columns of a sale: `ventas v` with its bank account `cb` joined
// (kDesdeVenta). Their positions (0 to 23) are those error texts name.
inline constexpr const char* kColumnasVenta = R"(v.id, v.numero, v.cliente_id, v.fecha, v.subtotal_sin_iva,
    v.subtotal_con_iva, v.descuento, v.iva, v.total, v.forma_pago, v.monto_recibido, v.cambio, v.estado,
    v.tipo_documento, v.estado_sri, v.autorizacion_sri, v.clave_acceso, v.observacion, v.numero_factura,
    v.establecimiento, v.punto_emision, v.banco_id, v.referencia_pago, cb.nombre as banco_nombre)";
inline constexpr const char* kDesdeVenta = "FROM ventas v LEFT JOIN cuentas_banco cb ON v.banco_id = cb.id";

// A sale row into a Venta: every column whose name is a field of Venta. A
// sale without an SRI state (NULL, or unreadable under Rigor::Tipada) reads
// as "NO_APLICA": sales that are not electronic documents never had one.
inline Venta leer_venta(const Stmt& st, Rigor rigor) {
  return leer<Venta>(st, rigor, {{"estado_sri", "NO_APLICA"}});
}

// SQL on `ventas v`: whether the sale's electronic document is with the
// authority, signed and sent and not settled yet: "PENDIENTE" with its
// signed XML (an emission marks it so before it sends, and the answer
// clears the XML or settles the state).
#define POS_SQL_DOCUMENTO_EN_SRI "(COALESCE(v.estado_sri, '') = 'PENDIENTE' AND v.xml_firmado IS NOT NULL)"

// What the sales lists add to a sale's columns: its customer's name (NULL
// without a customer row), whether its invoice e-mail went out, and whether
// its document is with the authority (read by lector_documento_en_sri, for
// the actions). They read `clientes c` as kDesdeVentaConCliente joins it.
inline constexpr const char* kColumnasListadoVenta =
    "c.nombre AS cliente_nombre, COALESCE(v.email_enviado, 0) AS email_enviado, " POS_SQL_DOCUMENTO_EN_SRI
    " AS documento_en_sri";

// The column documento_en_sri of a listing row.
struct DocumentoEnSri {
  int64_t documento_en_sri = 0;
  POS_RECORD(DocumentoEnSri, POS_ALL, POS_REQ(documento_en_sri))
};
inline Lector<DocumentoEnSri> lector_documento_en_sri(const Stmt& st) {
  return Lector<DocumentoEnSri>(st, Rigor::Libre);
}
inline constexpr const char* kDesdeVentaConCliente =
    "FROM ventas v LEFT JOIN cuentas_banco cb ON v.banco_id = cb.id LEFT JOIN clientes c ON v.cliente_id = c.id";

inline VentaListada leer_venta_listada(const Stmt& st, Rigor rigor) {
  return leer<VentaListada>(st, rigor, {{"estado_sri", "NO_APLICA"}});
}
// The same reading for every row of a listing: the columns are matched to
// the fields once, not again for each row.
inline Lector<VentaListada> lector_venta_listada(const Stmt& st, Rigor rigor) {
  return Lector<VentaListada>(st, rigor, {{"estado_sri", "NO_APLICA"}});
}

// The lines of sale ?1 with the product's name as sold (the product's
// current name for lines recorded before sales kept it; NULL when the
// product row is gone too), in the order they were recorded.
inline constexpr const char* kSelectLineasVenta =
    R"(SELECT d.id, d.venta_id, d.producto_id, COALESCE(d.nombre_producto, p.nombre) AS nombre_producto, d.cantidad,
    d.precio_unitario,
    d.descuento, d.iva_porcentaje, d.subtotal, d.info_adicional, d.unidad_nombre,
    COALESCE(d.factor_unidad, 1) AS factor_unidad
    FROM venta_detalles d LEFT JOIN productos p ON d.producto_id = p.id WHERE d.venta_id = ?1 ORDER BY d.id)";

inline VentaDetalle leer_linea_venta(const Stmt& st, Rigor rigor) { return leer<VentaDetalle>(st, rigor); }

}  // namespace pos::filas
