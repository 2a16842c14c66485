#pragma once
// The rows of the sale, credit-note and delivery-guide listings, each read
// from a Consulta (db/consulta.hpp) under its rules.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json.hpp"
#include "db/consulta.hpp"
#include "db/database.hpp"
#include "db/filas.hpp"
#include "db/filas_ventas.hpp"
#include "records/clientes.hpp"
#include "records/ventas.hpp"

namespace pos {

// A sale row of a listing into a Venta, by column name (filas::leer_venta,
// Rigor::Tipada). Throws DbError.
Venta leer_venta_comun(const Consulta& q);

// The stored sale, guide, draft or quotation `id` with its lines and its
// customer's name, as retrieving it answers (obtener_venta): what every
// command that creates or saves one answers, read back from its rows. Kind
// NoEncontrado when there is none. Throws DbError.
Result<VentaCompleta> leer_venta_guardada(Conn& c, int64_t id);

// --- Result rows of the credit-note, delivery-guide and transport listings.
// Each maps one row of its query and throws DbError on the first column
// that does not read. The credit-note rows are read by column name: their
// queries select the column lists below.

// A credit note of the summary list (keys in ascending order), with what its
// state allows.
struct NotaCreditoResumen {
  std::optional<AccionesNotaCredito> acciones;
  std::optional<std::string> autorizacion_sri;
  std::optional<std::string> clave_acceso;
  std::string cliente_nombre;
  std::string estado_sri;
  std::string fecha;
  int64_t id = 0;
  std::string metodo_reembolso;
  double monto_credito_devuelto = 0;
  double monto_efectivo_devuelto = 0;
  double monto_transfer_devuelto = 0;
  std::string motivo;
  std::string numero;
  std::optional<std::string> numero_factura_nc;
  std::optional<int64_t> retiro_caja_id;
  std::string tipo_devolucion;
  double total = 0;
  int64_t venta_id = 0;
  std::string venta_numero;
  POS_RECORD(NotaCreditoResumen, POS_ALL, POS_OPT(acciones), POS_OPT(autorizacion_sri), POS_OPT(clave_acceso),
             POS_REQ(cliente_nombre), POS_REQ(estado_sri), POS_REQ(fecha), POS_REQ(id), POS_REQ(metodo_reembolso),
             POS_REQ(monto_credito_devuelto), POS_REQ(monto_efectivo_devuelto), POS_REQ(monto_transfer_devuelto),
             POS_REQ(motivo), POS_REQ(numero), POS_OPT(numero_factura_nc), POS_OPT(retiro_caja_id),
             POS_REQ(tipo_devolucion), POS_REQ(total), POS_REQ(venta_id), POS_REQ(venta_numero))
};

// A line of a credit note (keys in ascending order).
struct NotaCreditoLinea {
  double cantidad = 0;
  double descuento = 0;
  int64_t id = 0;
  double iva_porcentaje = 0;
  std::string nombre_producto;
  double precio_unitario = 0;
  int64_t producto_id = 0;
  double subtotal = 0;
  POS_RECORD(NotaCreditoLinea, POS_ALL, POS_REQ(cantidad), POS_REQ(descuento), POS_REQ(id), POS_REQ(iva_porcentaje),
             POS_REQ(nombre_producto), POS_REQ(precio_unitario), POS_REQ(producto_id), POS_REQ(subtotal))
};

// A credit note with its customer and sale, as its detail shows it (keys in
// ascending order), with what its state allows.
struct NotaCreditoDetalle {
  std::optional<AccionesNotaCredito> acciones;
  std::optional<std::string> autorizacion_sri;
  std::optional<std::string> clave_acceso;
  std::optional<int64_t> cliente_id;
  std::string cliente_identificacion;
  std::string cliente_nombre;
  std::optional<std::string> establecimiento;
  std::string estado_sri;
  std::string fecha;
  int64_t id = 0;
  double iva = 0;
  std::string metodo_reembolso;
  double monto_credito_devuelto = 0;
  double monto_efectivo_devuelto = 0;
  double monto_transfer_devuelto = 0;
  std::string motivo;
  std::string numero;
  std::optional<std::string> numero_factura_nc;
  std::optional<std::string> punto_emision;
  std::optional<int64_t> retiro_caja_id;
  double subtotal_con_iva = 0;
  double subtotal_sin_iva = 0;
  std::string tipo_devolucion;
  double total = 0;
  std::optional<std::string> usuario;
  std::optional<std::string> venta_fecha;
  std::string venta_forma_pago;
  int64_t venta_id = 0;
  std::string venta_numero;
  std::optional<std::string> venta_tipo;
  std::optional<double> venta_total;
  POS_RECORD(NotaCreditoDetalle, POS_ALL, POS_OPT(acciones), POS_OPT(autorizacion_sri), POS_OPT(clave_acceso),
             POS_OPT(cliente_id), POS_REQ(cliente_identificacion), POS_REQ(cliente_nombre), POS_OPT(establecimiento),
             POS_REQ(estado_sri), POS_REQ(fecha), POS_REQ(id), POS_REQ(iva), POS_REQ(metodo_reembolso),
             POS_REQ(monto_credito_devuelto), POS_REQ(monto_efectivo_devuelto), POS_REQ(monto_transfer_devuelto),
             POS_REQ(motivo), POS_REQ(numero), POS_OPT(numero_factura_nc), POS_OPT(punto_emision),
             POS_OPT(retiro_caja_id), POS_REQ(subtotal_con_iva), POS_REQ(subtotal_sin_iva), POS_REQ(tipo_devolucion),
             POS_REQ(total), POS_OPT(usuario), POS_OPT(venta_fecha), POS_REQ(venta_forma_pago), POS_REQ(venta_id),
             POS_REQ(venta_numero), POS_OPT(venta_tipo), POS_OPT(venta_total))
};

// A credit note's detail and its lines.
struct NotaCreditoConLineas {
  NotaCreditoDetalle header;
  std::vector<NotaCreditoLinea> items;
  POS_RECORD(NotaCreditoConLineas, POS_ALL, POS_REQ(header), POS_REQ(items))
};

// Whether the note `nc` keeps its signed XML, for what its state allows
// (reglas::acciones_nota_credito).
#define POS_NC_TIENE_XML "(typeof(nc.xml_firmado) = 'text') AS tiene_xml"

// The columns of a credit note's detail, `notas_credito nc` with its customer
// `cl` and sale `v` (kDesdeNotaCredito).
inline constexpr const char* kColumnasNotaCreditoDetalle = R"(nc.id, nc.numero, nc.venta_id, nc.cliente_id, nc.motivo,
    nc.fecha, nc.subtotal_sin_iva, nc.subtotal_con_iva, nc.iva, nc.total, nc.estado_sri, nc.autorizacion_sri,
    nc.clave_acceso, nc.numero_factura_nc, nc.usuario, nc.establecimiento, nc.punto_emision,
    )" POS_NC_TIENE_XML R"(,
    COALESCE(nc.tipo_devolucion, 'TOTAL') AS tipo_devolucion,
    COALESCE(nc.monto_efectivo_devuelto, 0) AS monto_efectivo_devuelto,
    COALESCE(nc.monto_transfer_devuelto, 0) AS monto_transfer_devuelto,
    COALESCE(nc.monto_credito_devuelto, 0) AS monto_credito_devuelto,
    COALESCE(nc.metodo_reembolso, 'EFECTIVO') AS metodo_reembolso, nc.retiro_caja_id,
    COALESCE(cl.nombre, 'CONSUMIDOR FINAL') as cliente_nombre, COALESCE(cl.identificacion, '') as cliente_identificacion,
    COALESCE(v.numero_factura, v.numero) as venta_numero, COALESCE(v.forma_pago, 'EFECTIVO') as venta_forma_pago,
    v.fecha as venta_fecha, v.total as venta_total, v.tipo_documento as venta_tipo)";

// The columns of the summary list, `notas_credito nc` with its sale `v` and
// customer `cl` (kDesdeNotaCredito).
inline constexpr const char* kColumnasNotaCreditoResumen = R"(nc.id, nc.numero, nc.venta_id, nc.motivo, nc.total,
    nc.estado_sri, nc.fecha, nc.clave_acceso, nc.autorizacion_sri, nc.numero_factura_nc,
    COALESCE(v.numero_factura, v.numero) AS venta_numero, COALESCE(cl.nombre, 'CONSUMIDOR FINAL') AS cliente_nombre,
    COALESCE(nc.tipo_devolucion, 'TOTAL') AS tipo_devolucion,
    COALESCE(nc.monto_efectivo_devuelto, 0) AS monto_efectivo_devuelto,
    COALESCE(nc.monto_transfer_devuelto, 0) AS monto_transfer_devuelto,
    COALESCE(nc.monto_credito_devuelto, 0) AS monto_credito_devuelto,
    COALESCE(nc.metodo_reembolso, 'EFECTIVO') AS metodo_reembolso, nc.retiro_caja_id, )" POS_NC_TIENE_XML;
inline constexpr const char* kDesdeNotaCredito = R"(FROM notas_credito nc LEFT JOIN ventas v ON nc.venta_id = v.id
    LEFT JOIN clientes cl ON nc.cliente_id = cl.id)";

// The columns of the period listings, `notas_credito nc` joined to its sale `v`.
inline constexpr const char* kColumnasNotaCreditoPeriodo = R"(nc.id, nc.numero, nc.venta_id,
    COALESCE(v.numero_factura, v.numero) AS factura_numero, nc.motivo, nc.total, nc.fecha, nc.estado_sri,
    nc.autorizacion_sri, nc.clave_acceso, nc.numero_factura_nc, )" POS_NC_TIENE_XML;

// The columns of a credit note's lines, `nota_credito_detalles d` with its product `p`.
inline constexpr const char* kColumnasLineaNotaCredito = R"(d.id, d.producto_id, p.nombre AS nombre_producto,
    d.cantidad, d.precio_unitario, d.descuento, d.iva_porcentaje, d.subtotal)";

// A summary row (kColumnasNotaCreditoResumen) with what its state allows. A
// note without a readable SRI state reads as "PENDIENTE": it was never sent.
NotaCreditoResumen fila_nota_credito_resumen(const Consulta& q);
// A line row (kColumnasLineaNotaCredito).
NotaCreditoLinea fila_nota_credito_item(const Consulta& q);
// A detail row (kColumnasNotaCreditoDetalle) with what its state allows. A
// note without a readable SRI state reads as "NO_APLICA" here, as its detail
// has always shown it.
NotaCreditoDetalle fila_nota_credito_detalle(const Consulta& q);
// A period row (kColumnasNotaCreditoPeriodo) with what its state allows; the
// SRI state as in the summary.
NotaCredito fila_nota_credito_periodo(const Consulta& q);

// A row of the delivery-guide listing: the sale row and the guide's own
// columns (tipo_estado, cliente_nombre, despacho_estado), by column name.
Venta fila_guia_listado(const Consulta& q);
// A guide line read when the guide is delivered: `venta_detalles` columns
// named without prefix.
struct LineaGuiaEntrega {
  int64_t id = 0;
  int64_t producto_id = 0;
  double cantidad = 0;
  double precio_unitario = 0;
  double descuento = 0;
  POS_RECORD(LineaGuiaEntrega, POS_ALL, POS_REQ(id), POS_REQ(producto_id), POS_REQ(cantidad), POS_REQ(precio_unitario),
             POS_REQ(descuento))
};
inline constexpr const char* kColumnasLineaGuiaEntrega = "id, producto_id, cantidad, precio_unitario, descuento";
LineaGuiaEntrega fila_linea_guia_entrega(const Consulta& q);
// A guide line copied into the sale a guide becomes: `venta_detalles`
// columns named without prefix.
struct LineaGuiaCopia {
  int64_t producto_id = 0;
  double cantidad = 0;
  double precio_unitario = 0;
  double descuento = 0;
  double iva_porcentaje = 0;
  std::optional<std::string> info_adicional;
  POS_RECORD(LineaGuiaCopia, POS_ALL, POS_REQ(producto_id), POS_REQ(cantidad), POS_REQ(precio_unitario),
             POS_REQ(descuento), POS_REQ(iva_porcentaje), POS_OPT(info_adicional))
};
inline constexpr const char* kColumnasLineaGuiaCopia =
    "producto_id, cantidad, precio_unitario, descuento, iva_porcentaje, info_adicional";
LineaGuiaCopia fila_linea_guia_copia(const Consulta& q);

// A customer's delivery address (filas::kColumnasDireccionCliente).
DireccionCliente fila_direccion_cliente(const Consulta& q);

}  // namespace pos
