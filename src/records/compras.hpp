#pragma once
// Transfer records of purchases: the purchase entered by hand and as stored,
// the supplier-invoice and credit-note previews, the import of an invoice and
// the returns to the supplier.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/catalogo.hpp"  // NuevoProductoSimple
#include "records/record.hpp"

namespace pos {

// One line of a purchase as the purchase screen sends it.
// Records read in array form too: the cut point is the first field a short
// array may leave out.

struct ItemCompra {
  std::optional<int64_t> producto_id;
  std::optional<std::string> descripcion;
  double cantidad = 0;
  double precio_unitario = 0;
  double iva_porcentaje = 0;
  std::optional<std::string> lote_numero;
  std::optional<std::string> lote_fecha_caducidad;
  std::optional<std::string> lote_fecha_elaboracion;
  std::optional<int64_t> presentacion_id;
  std::optional<double> cantidad_presentacion;
  // The serial numbers of the units bought of a product told by serial: one
  // per base unit.
  std::optional<std::vector<std::string>> series;
  POS_RECORD(ItemCompra, 5, POS_OPT(producto_id), POS_OPT(descripcion), POS_REQ(cantidad),
             POS_REQ(precio_unitario), POS_REQ(iva_porcentaje), POS_OPT(lote_numero), POS_OPT(lote_fecha_caducidad),
             POS_OPT(lote_fecha_elaboracion), POS_OPT(presentacion_id), POS_OPT(cantidad_presentacion), POS_OPT(series))
};

struct NuevaCompra {
  int64_t proveedor_id = 0;
  std::optional<std::string> numero_factura;
  std::vector<ItemCompra> items;
  std::string forma_pago;
  bool es_credito = false;
  std::optional<std::string> observacion;
  std::optional<int64_t> dias_credito;
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia_pago;
  std::optional<std::string> tipo_documento;
  std::optional<std::string> fecha_emision;
  std::optional<std::string> clave_acceso;
  // The authority's authorisation of the supplier's document when it has no
  // access key: ten digits printed on a paper one, 49 on an electronic one.
  std::optional<std::string> autorizacion;
  POS_RECORD(NuevaCompra, 7, POS_REQ(proveedor_id), POS_OPT(numero_factura), POS_REQ(items),
             POS_REQ(forma_pago), POS_REQ(es_credito), POS_OPT(observacion), POS_OPT(dias_credito), POS_OPT(banco_id),
             POS_OPT(referencia_pago), POS_OPT(tipo_documento), POS_OPT(fecha_emision), POS_OPT(clave_acceso),
             POS_OPT(autorizacion))
};

// What a purchase's state lets a person do with it: return goods of it to
// the supplier, or void it.
struct AccionesCompra {
  bool devolver = false;
  bool anular = false;
  bool corregir = false;  // its supplier's document data (corregir_documento_compra)
  POS_RECORD(AccionesCompra, POS_ALL, POS_REQ(devolver), POS_REQ(anular), POS_REQ(corregir))
};

// A purchase header as stored, with its supplier's and bank account's names
// and, in the purchase list and detail, what its state allows.
struct Compra {
  std::optional<int64_t> id;
  std::string numero;
  int64_t proveedor_id = 0;
  std::optional<std::string> fecha;
  std::optional<std::string> numero_factura;
  double subtotal = 0;
  double iva = 0;
  double total = 0;
  std::string estado;
  std::string forma_pago;
  bool es_credito = false;
  std::optional<std::string> observacion;
  std::optional<std::string> proveedor_nombre;
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia_pago;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> tipo_documento;
  std::optional<std::string> estado_sri;
  std::optional<std::string> clave_acceso;
  std::optional<std::string> fecha_emision;
  double total_devuelto = 0;
  std::optional<AccionesCompra> acciones;
  POS_RECORD(Compra, POS_ALL, POS_OPT(id), POS_REQ(numero), POS_REQ(proveedor_id), POS_OPT(fecha),
             POS_OPT(numero_factura), POS_REQ(subtotal), POS_REQ(iva), POS_REQ(total), POS_REQ(estado),
             POS_REQ(forma_pago), POS_REQ(es_credito), POS_OPT(observacion), POS_OPT(proveedor_nombre),
             POS_OPT(banco_id), POS_OPT(referencia_pago), POS_OPT(banco_nombre), POS_OPT(tipo_documento),
             POS_OPT(estado_sri), POS_OPT(clave_acceso), POS_OPT(fecha_emision), POS_REQ(total_devuelto),
             POS_OPT(acciones))
};

// A purchase line in base units, with the pack it was bought in.
struct CompraDetalle {
  std::optional<int64_t> id;
  std::optional<int64_t> compra_id;
  std::optional<int64_t> producto_id;
  std::optional<std::string> descripcion;
  double cantidad = 0;
  double precio_unitario = 0;
  double subtotal = 0;
  std::optional<std::string> nombre_producto;
  double cantidad_devuelta = 0;
  std::optional<int64_t> presentacion_id;
  std::optional<std::string> presentacion_nombre;
  std::optional<double> presentacion_factor;
  std::optional<double> cantidad_presentacion;
  POS_RECORD(CompraDetalle, POS_ALL, POS_OPT(id), POS_OPT(compra_id), POS_OPT(producto_id), POS_OPT(descripcion),
             POS_REQ(cantidad), POS_REQ(precio_unitario), POS_REQ(subtotal), POS_OPT(nombre_producto),
             POS_REQ(cantidad_devuelta), POS_OPT(presentacion_id), POS_OPT(presentacion_nombre),
             POS_OPT(presentacion_factor), POS_OPT(cantidad_presentacion))
};

struct CompraConDetalles {
  Compra compra;
  std::vector<CompraDetalle> detalles;
  POS_RECORD(CompraConDetalles, POS_ALL, POS_REQ(compra), POS_REQ(detalles))
};

// --- Returns to the supplier -------------------------------------------------

struct ItemDevolucion {
  int64_t compra_detalle_id = 0;
  double cantidad = 0;
  POS_RECORD(ItemDevolucion, POS_ALL, POS_REQ(compra_detalle_id), POS_REQ(cantidad))
};

struct NuevaDevolucionCompra {
  int64_t compra_id = 0;
  std::vector<ItemDevolucion> items;
  std::optional<std::string> motivo;
  std::optional<std::string> observacion;
  bool devolver_todo = false;
  std::optional<std::string> numero_nc;
  std::optional<std::string> clave_acceso_nc;
  std::optional<std::string> fecha_emision_nc;
  std::optional<std::string> estado_sri_nc;
  std::optional<std::string> xml_nc_firmado;
  std::optional<std::string> tipo_nc;
  bool forzar_stock_negativo = false;
  POS_RECORD(NuevaDevolucionCompra, 2, POS_REQ(compra_id), POS_REQ(items), POS_OPT(motivo),
             POS_OPT(observacion), POS_DEF(devolver_todo), POS_OPT(numero_nc), POS_OPT(clave_acceso_nc),
             POS_OPT(fecha_emision_nc), POS_OPT(estado_sri_nc), POS_OPT(xml_nc_firmado), POS_OPT(tipo_nc),
             POS_DEF(forzar_stock_negativo))
};

struct DevolucionCompra {
  int64_t id = 0;
  int64_t compra_id = 0;
  std::string numero;
  std::string fecha;
  std::optional<std::string> motivo;
  double subtotal = 0;
  double iva = 0;
  double total = 0;
  bool es_total = false;
  std::optional<std::string> usuario;
  std::optional<std::string> observacion;
  std::optional<std::string> numero_nc;
  std::optional<std::string> clave_acceso_nc;
  std::optional<std::string> estado_sri_nc;
  std::optional<std::string> fecha_emision_nc;
  std::string tipo_nc;
  POS_RECORD(DevolucionCompra, POS_ALL, POS_REQ(id), POS_REQ(compra_id), POS_REQ(numero), POS_REQ(fecha),
             POS_OPT(motivo), POS_REQ(subtotal), POS_REQ(iva), POS_REQ(total), POS_REQ(es_total), POS_OPT(usuario),
             POS_OPT(observacion), POS_OPT(numero_nc), POS_OPT(clave_acceso_nc), POS_OPT(estado_sri_nc),
             POS_OPT(fecha_emision_nc), POS_REQ(tipo_nc))
};

// What a voided purchase answers: the warning (empty when none) about
// products left below zero because their goods were already sold.
struct CompraAnulada {
  std::string advertencia;
  bool anulada = true;
  int64_t items_con_stock_negativo = 0;
  POS_RECORD(CompraAnulada, POS_ALL, POS_REQ(advertencia), POS_REQ(anulada), POS_REQ(items_con_stock_negativo))
};

// What a registered return answers: its number, how many lines it took back,
// its amounts and whether it returned the whole purchase.
struct DevolucionCompraRegistrada {
  int64_t devolucion_id = 0;
  bool es_total = false;
  int64_t items = 0;
  double iva = 0;
  std::string numero;
  double subtotal = 0;
  double total = 0;
  POS_RECORD(DevolucionCompraRegistrada, POS_ALL, POS_REQ(devolucion_id), POS_REQ(es_total), POS_REQ(items),
             POS_REQ(iva), POS_REQ(numero), POS_REQ(subtotal), POS_REQ(total))
};

// --- Supplier invoice XML ----------------------------------------------------

struct ItemPreviewXml {
  std::optional<std::string> codigo_principal;
  std::string descripcion;
  double cantidad = 0;
  double precio_unitario = 0;
  double descuento = 0;
  double iva_porcentaje = 0;
  double subtotal = 0;
  std::optional<int64_t> producto_existente_id;
  std::optional<std::string> producto_existente_nombre;
  POS_RECORD(ItemPreviewXml, POS_ALL, POS_OPT(codigo_principal), POS_REQ(descripcion), POS_REQ(cantidad),
             POS_REQ(precio_unitario), POS_REQ(descuento), POS_REQ(iva_porcentaje), POS_REQ(subtotal),
             POS_OPT(producto_existente_id), POS_OPT(producto_existente_nombre))
};

// The invoice's base at a VAT rate that has no line of its own in the
// preview's totals (5 %, an older 12 %).
struct SubtotalTarifa {
  double tarifa = 0;
  double subtotal = 0;
  POS_RECORD(SubtotalTarifa, POS_ALL, POS_REQ(tarifa), POS_REQ(subtotal))
};

struct PreviewXmlCompra {
  std::string proveedor_ruc;
  std::string proveedor_nombre;
  bool proveedor_existe = false;
  std::optional<int64_t> proveedor_id;
  std::string numero_factura;
  std::string fecha_emision;
  std::string clave_acceso;
  double subtotal_0 = 0;
  double subtotal_15 = 0;
  std::vector<SubtotalTarifa> otros_subtotales;
  double iva = 0;
  double total = 0;
  std::vector<ItemPreviewXml> items;
  bool autorizada = false;
  std::optional<std::string> estado_sri;
  std::optional<int64_t> compra_duplicada_id;
  POS_RECORD(PreviewXmlCompra, POS_ALL, POS_REQ(proveedor_ruc), POS_REQ(proveedor_nombre), POS_REQ(proveedor_existe),
             POS_OPT(proveedor_id), POS_REQ(numero_factura), POS_REQ(fecha_emision), POS_REQ(clave_acceso),
             POS_REQ(subtotal_0), POS_REQ(subtotal_15), POS_REQ(otros_subtotales), POS_REQ(iva), POS_REQ(total),
             POS_REQ(items),
             POS_REQ(autorizada), POS_OPT(estado_sri), POS_OPT(compra_duplicada_id))
};

struct ItemMapeado {
  std::string accion;
  std::optional<int64_t> producto_id;
  std::optional<NuevoProductoSimple> producto_nuevo;
  std::optional<std::string> gasto_categoria;
  std::string descripcion;
  double cantidad = 0;
  double precio_unitario = 0;
  double iva_porcentaje = 0;
  double subtotal = 0;
  // One serial per unit, for an existing product sold by serial.
  std::optional<std::vector<std::string>> series;
  POS_RECORD(ItemMapeado, POS_ALL, POS_REQ(accion), POS_OPT(producto_id), POS_OPT(producto_nuevo),
             POS_OPT(gasto_categoria), POS_REQ(descripcion), POS_REQ(cantidad), POS_REQ(precio_unitario),
             POS_REQ(iva_porcentaje), POS_REQ(subtotal), POS_OPT(series))
};

// The import of a previewed invoice. Whether the invoice is authorised is
// read again from `xml_contenido`, the file itself: `autorizada` and
// `estado_sri_xml` as sent are only what the screen showed.
struct ImportarXmlInput {
  int64_t proveedor_id = 0;
  std::string numero_factura;
  std::string fecha_emision;
  std::vector<ItemMapeado> items_mapeados;
  std::string forma_pago;
  std::optional<int64_t> dias_credito;
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia_pago;
  bool autorizada = false;
  std::optional<std::string> estado_sri_xml;
  std::optional<std::string> clave_acceso;
  std::optional<std::string> xml_contenido;
  POS_RECORD(ImportarXmlInput, 6, POS_REQ(proveedor_id), POS_REQ(numero_factura), POS_REQ(fecha_emision),
             POS_REQ(items_mapeados), POS_REQ(forma_pago), POS_OPT(dias_credito), POS_OPT(banco_id),
             POS_OPT(referencia_pago), POS_DEF(autorizada), POS_OPT(estado_sri_xml), POS_OPT(clave_acceso),
             POS_OPT(xml_contenido))
};

// What the import of an invoice answers: the purchase it registered (null
// when every line went to expenses or was left out) and what it created.
struct ImportacionXmlCompra {
  std::optional<int64_t> compra_id;
  int64_t gastos_creados = 0;
  int64_t items_compra = 0;
  int64_t productos_creados = 0;
  POS_RECORD(ImportacionXmlCompra, POS_ALL, POS_OPT(compra_id), POS_REQ(gastos_creados), POS_REQ(items_compra),
             POS_REQ(productos_creados))
};

// --- Supplier credit-note XML ------------------------------------------------

struct PreviewXmlNcCompra {
  std::string numero;
  std::string clave_acceso;
  std::string fecha_emision;
  std::optional<std::string> clave_factura_referenciada;
  std::optional<std::string> numero_factura_referenciada;
  std::optional<std::string> razon_modificacion;
  double total = 0;
  bool autorizada = false;
  std::string proveedor_ruc;
  std::string proveedor_nombre;
  std::optional<int64_t> compra_id_sugerida;
  std::optional<std::string> compra_numero_sugerida;
  std::string xml_firmado;
  POS_RECORD(PreviewXmlNcCompra, POS_ALL, POS_REQ(numero), POS_REQ(clave_acceso), POS_REQ(fecha_emision),
             POS_OPT(clave_factura_referenciada), POS_OPT(numero_factura_referenciada), POS_OPT(razon_modificacion),
             POS_REQ(total), POS_REQ(autorizada), POS_REQ(proveedor_ruc), POS_REQ(proveedor_nombre),
             POS_OPT(compra_id_sugerida), POS_OPT(compra_numero_sugerida), POS_REQ(xml_firmado))
};

}  // namespace pos
