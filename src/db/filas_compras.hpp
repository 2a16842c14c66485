#pragma once
// The purchase rows: the header as the history lists it, its lines and its
// returns to the supplier, each column list beside its one reader, and the
// smaller rows the voiding and the returns read before they change stock.
#include <cstdint>
#include <optional>
#include <string>

#include "db/database.hpp"
#include "db/filas.hpp"
#include "records/compras.hpp"

namespace pos::filas {

// ---------------------------------------------------------------- header

// SQL on `compras c`: the withholding vouchers issued on the purchase and not
// voided, each as its SRI state, "/", and 1 when its signed XML is kept, else
// 0, joined by ","; NULL without any (reglas::EstadoCompra reads it).
// Through the index on the voucher's purchase.
#define POS_SQL_RETENCIONES_VIVAS                                                                        \
  "(SELECT group_concat(COALESCE(re.estado_sri, 'NO_APLICA') || '/' || (re.xml_firmado IS NOT NULL), ',') " \
  "FROM retenciones_emitidas re WHERE re.compra_id = c.id AND COALESCE(re.anulada, 0) = 0)"

// A purchase header, `compras c` with its supplier `p` and bank account `b`
// as kDesdeCompra joins them, the total of its returns and its live
// withholding vouchers (POS_SQL_RETENCIONES_VIVAS, read by lector_retenciones_vivas).
inline constexpr const char* kColumnasCompra = R"(c.id, c.numero, c.proveedor_id, c.fecha, c.numero_factura,
    c.subtotal, c.iva, c.total, c.estado, c.forma_pago, c.es_credito,
    c.observacion, p.nombre AS proveedor_nombre, c.banco_id, c.referencia_pago, b.nombre AS banco_nombre,
    COALESCE(c.tipo_documento, 'INFORMAL') AS tipo_documento, c.estado_sri, c.clave_acceso, c.fecha_emision,
    COALESCE((SELECT SUM(total) FROM compra_devoluciones WHERE compra_id = c.id), 0) AS total_devuelto,
    )" POS_SQL_RETENCIONES_VIVAS R"( AS retenciones_vivas)";

// The column retenciones_vivas of a purchase row.
struct RetencionesVivas {
  std::optional<std::string> retenciones_vivas;
  POS_RECORD(RetencionesVivas, POS_ALL, POS_OPT(retenciones_vivas))
};
inline RetencionesVivas leer_retenciones_vivas(const Stmt& st) { return leer<RetencionesVivas>(st, Rigor::Libre); }
inline constexpr const char* kDesdeCompra = R"(FROM compras c
    JOIN proveedores p ON c.proveedor_id = p.id
    LEFT JOIN cuentas_banco b ON c.banco_id = b.id)";
// The header's SELECT; the callers add the condition and the order.
inline const std::string kSelectCompra = std::string("SELECT ") + kColumnasCompra + "\n    " + kDesdeCompra;

// The texts of a header that fail the whole row when they hold a value of
// another kind; its other optional columns (bank, payment reference, SRI
// state, access key, document date) read as null then.
struct TextosEstrictosCompra {
  std::optional<std::string> fecha;
  std::optional<std::string> numero_factura;
  std::optional<std::string> observacion;
  std::optional<std::string> proveedor_nombre;
  std::optional<std::string> tipo_documento;
  POS_RECORD(TextosEstrictosCompra, POS_ALL, POS_OPT(fecha), POS_OPT(numero_factura), POS_OPT(observacion),
             POS_OPT(proveedor_nombre), POS_OPT(tipo_documento))
};

// A header row into a Compra. A required column of another kind, or NULL,
// fails the row (DbError); so does a text of TextosEstrictosCompra.
inline Compra leer_compra(const Stmt& st) {
  leer<TextosEstrictosCompra>(st, Rigor::TipadaEstricta);
  return leer<Compra>(st, Rigor::Tipada);
}

// ---------------------------------------------------------------- lines

// The lines of purchase ?1 with their product's name (NULL when the product
// row is gone), in the order they were entered. A returned quantity that is
// not a number counts as nothing returned.
inline constexpr const char* kSelectDetallesCompra =
    R"(SELECT cd.id, cd.compra_id, cd.producto_id, cd.descripcion, cd.cantidad,
    cd.precio_unitario, cd.subtotal, p.nombre AS nombre_producto,
    CASE WHEN typeof(cd.cantidad_devuelta) IN ('integer', 'real') THEN cd.cantidad_devuelta ELSE 0 END
      AS cantidad_devuelta,
    cd.presentacion_id, cd.presentacion_nombre, cd.presentacion_factor, cd.cantidad_presentacion
    FROM compra_detalles cd LEFT JOIN productos p ON cd.producto_id = p.id
    WHERE cd.compra_id = ?1 ORDER BY cd.id)";

// The ids and texts of a line that fail the whole row when they hold a value
// of another kind; the pack columns read as null then.
struct ColumnasEstrictasDetalle {
  std::optional<int64_t> compra_id;
  std::optional<int64_t> producto_id;
  std::optional<std::string> descripcion;
  std::optional<std::string> nombre_producto;
  POS_RECORD(ColumnasEstrictasDetalle, POS_ALL, POS_OPT(compra_id), POS_OPT(producto_id), POS_OPT(descripcion),
             POS_OPT(nombre_producto))
};

// A line row into a CompraDetalle; fails (DbError) as leer_compra does.
inline CompraDetalle leer_detalle_compra(const Stmt& st) {
  leer<ColumnasEstrictasDetalle>(st, Rigor::TipadaEstricta);
  return leer<CompraDetalle>(st, Rigor::Tipada);
}

// ---------------------------------------------------------------- returns

// The returns of purchase ?1, newest first.
inline constexpr const char* kSelectDevolucionesCompra =
    R"(SELECT id, compra_id, numero, fecha, motivo, subtotal, iva, total,
    es_total, usuario, observacion, numero_nc, clave_acceso_nc, estado_sri_nc, fecha_emision_nc,
    COALESCE(tipo_nc, 'MERCANCIA') AS tipo_nc FROM compra_devoluciones WHERE compra_id = ?1 ORDER BY id DESC)";

// A return row; any column of another kind, or NULL where a value is
// required, fails the row (DbError).
inline DevolucionCompra leer_devolucion_compra(const Stmt& st) {
  return leer<DevolucionCompra>(st, Rigor::TipadaEstricta);
}

}  // namespace pos::filas
