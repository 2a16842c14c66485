#pragma once
// The database steps of an invoice emission: what it reads (sale, lines,
// payments, buyer, settings), how a sale gets its invoice number, and how an
// outcome is written onto the sale. Every function expects the caller to
// hold the Database lock and to say where a transaction begins and ends.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/database.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "app/json.hpp"
#include "records/sri.hpp"
#include "reglas/numeracion.hpp"
#include "sri/factura_venta.hpp"
#include "comprobantes/emision_sri.hpp"
#include "sri/datos_comprobante.hpp"
#include "sri/soap/cliente_sri.hpp"

namespace pos::facturacion {

// The statements every emission runs on the sales tables, named so that
// their query plans can be checked: each reads through an index, whatever
// the number of sales.
inline constexpr const char* kSqlVentaEmision =
    R"(SELECT numero, COALESCE(cliente_id, 1) AS cliente_id, fecha, descuento, total, forma_pago, tipo_documento, estado_sri,
              clave_acceso, xml_firmado, numero_factura, autorizacion_sri, fecha_autorizacion
       FROM ventas WHERE id = ?1)";
// An outer join: a line whose product row no longer exists is still part of
// what the customer paid, and the invoice must state it. The product's name
// and code are the ones it was sold under, when the line kept them.
inline constexpr const char* kSqlLineasFactura =
    R"(SELECT COALESCE(NULLIF(TRIM(COALESCE(d.codigo_producto, p.codigo)), ''), 'SIN-COD') AS codigo,
              COALESCE(NULLIF(TRIM(COALESCE(d.nombre_producto, p.nombre)), ''), 'Producto sin registro') AS nombre,
              d.cantidad, d.precio_unitario, d.descuento, d.iva_porcentaje, d.subtotal, d.iva_incluido,
              d.iva
       FROM venta_detalles d
       LEFT JOIN productos p ON d.producto_id = p.id
       WHERE d.venta_id = ?1
       ORDER BY d.id)";
inline constexpr const char* kSqlPagosFactura =
    "SELECT forma_pago, monto FROM pagos_venta WHERE venta_id = ?1 ORDER BY id";
// Another sale holding an invoice number of this environment. Delivery
// guides keep their own numbers in the same column; the document code of
// the key tells them apart. A number without a key, or with a key that
// cannot be read by position, is held in both environments.
inline constexpr const char* kSqlNumeroDeOtraVenta =
    R"(SELECT 1 FROM ventas
       WHERE numero_factura = ?1 AND id <> ?2
         AND (clave_acceso IS NULL OR NOT )" POS_SQL_CLAVE_LEGIBLE("clave_acceso", "?1") R"(
              OR (substr(clave_acceso, 24, 1) = ?3 AND substr(clave_acceso, 9, 2) = '01'))
       LIMIT 1)";

// A sale that may still become an electronic invoice: a sales note or
// invoice that counts on the closing (POS_VENTA_DEL_CIERRE), completed, and
// still standing: nothing of it was given back (a return or credit note
// against it turns what the invoice would declare into a sale that did not
// happen). The one rule of the emission, its list and its batch. `t` must
// name the table ("v."): the inner query has its own `id`.
#define POS_VENTA_FACTURABLE(t)                                                \
  POS_VENTA_DEL_CIERRE(t) " AND +" t "estado = 'COMPLETADA' AND NOT EXISTS " \
                          "(SELECT 1 FROM notas_credito nc_f WHERE nc_f.venta_id = " t "id)"

// The sale ?1 when it may be sent as an invoice (POS_VENTA_FACTURABLE).
inline constexpr const char* kSqlVentaFacturable =
    "SELECT 1 FROM ventas v WHERE v.id = ?1 AND " POS_VENTA_FACTURABLE("v.");

// How an invoice keeps its electronic state on its sale.
extern const emision::DocumentoSri kFactura;

// Every setting, read once per emission; a missing key reads as "".
using ConfigEmision = ConfiguracionSri;

// The sale as the emission reads it.
struct VentaEmision {
  std::string numero;
  int64_t cliente_id = 1;  // the final consumer when the column is NULL
  std::string fecha;
  double descuento = 0;  // as stored: the part of the sale discount taken off the bases
  double total = 0;      // what the customer was charged
  std::string forma_pago;
  std::string tipo_documento;
  std::string estado_sri;                         // "PENDIENTE" when NULL or not text
  std::optional<std::string> estado_sri_guardado;  // as stored, to put back
  std::optional<std::string> clave_acceso;
  std::optional<std::string> xml_firmado;
  std::optional<std::string> numero_factura;
  std::optional<std::string> autorizacion_sri;
  std::optional<std::string> fecha_autorizacion;
};

using SerieFactura = emision::Serie;
using NumeroFactura = emision::NumeroDocumento;

// The value under `clave`, or "".
std::string valor_config_cargada(const ConfigEmision& config, std::string_view clave);

// The invoice serie the settings name: environment "2" only for exactly
// "produccion".
SerieFactura serie_de_config(const ConfigEmision& config, const numeracion::PuntoEmision& punto);

// The sale. Fails with "Venta no encontrada: {}".
Result<VentaEmision> leer_venta_emision(Conn& c, int64_t venta_id);

// Every line of the sale in the order it was sold, a line whose product row
// is gone included (code "SIN-COD"). Fails with the database's text.
Result<std::vector<LineaComprobanteSri>> leer_lineas_factura(Conn& c, int64_t venta_id);

// The buyer. Fails with "Cliente no encontrado: {}".
Result<CompradorFactura> leer_cliente_factura(Conn& c, int64_t cliente_id);

// The sale's payment parts in id order; unreadable rows are left out.
// Throws DbError when the query cannot run.
std::vector<FilaPagoVenta> leer_pagos_factura(Conn& c, int64_t venta_id);

// Why the sale cannot be sent as an invoice, in the words the person reads,
// or nothing when it can (kSqlVentaFacturable): a draft, a quotation, a
// delivery note not yet charged, a voided sale, a sale with a return, or one
// not completed. A sale that does not exist can be invoiced no more than any
// other: it answers nothing here and fails where it is read. Throws DbError.
std::optional<std::string> motivo_no_facturable(Conn& c, int64_t venta_id);

// The electronic state of the sale as stored.
emision::EstadoGuardado estado_guardado(const VentaEmision& v);

// The answer for a sale that is already authorised: its stored authorisation.
ResultadoEmisionSri resultado_ya_autorizada(const VentaEmision& v, std::string mensaje);

}  // namespace pos::facturacion
