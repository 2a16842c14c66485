#pragma once
// Transfer records of sales: the sale request the front end sends (a sale, a
// draft, a quotation, a delivery guide, a credit note) and the records in
// which sales, credit notes, recent documents and the audit of a voiding go
// back to it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace pos {

// One component chosen for a flexible combo line.
struct ComboSeleccion {
  int64_t producto_hijo_id = 0;
  double cantidad = 0;
  std::optional<int64_t> grupo_id;
  POS_RECORD(ComboSeleccion, 2, POS_REQ(producto_hijo_id), POS_REQ(cantidad), POS_OPT(grupo_id))
};

// One line of a sale request; also the line of every sale reply.
struct VentaDetalle {
  std::optional<int64_t> id;
  std::optional<int64_t> venta_id;
  std::optional<int64_t> producto_id;
  std::optional<std::string> nombre_producto;
  double cantidad = 0;
  double precio_unitario = 0;
  double descuento = 0;
  double iva_porcentaje = 0;
  double subtotal = 0;
  std::optional<std::string> info_adicional;
  std::optional<int64_t> unidad_id;
  std::optional<std::string> unidad_nombre;
  std::optional<double> factor_unidad;
  std::optional<int64_t> lote_id;
  std::optional<std::vector<ComboSeleccion>> combo_seleccion;
  std::optional<int64_t> presentacion_id;
  std::optional<double> cantidad_presentacion;
  // The serial numbers of the units sold (or returned) when the product is
  // told by serial: one per base unit of the line.
  std::optional<std::vector<std::string>> series;
  // Not part of the record: the line charges quantity x its price with VAT,
  // rounded once, and its VAT is that less its base
  // (LineaComprobanteSri::iva_incluido): a line sold at a shelf price that
  // includes VAT, or a bill's part of a taxed line. The back end sets it from
  // the product (ventas::marcar_iva_incluido) or from the stored line.
  bool iva_incluido = false;
  // Not part of the record either: the base and VAT, in cents, that a bill's
  // part carries of a line (restaurante::repartir_cuenta), its shares of the
  // line's, so that the parts charge together what the line charged whatever
  // the rounding of their quantities. The sale stores them as the line's base
  // and VAT.
  std::optional<int64_t> base_parte;
  std::optional<int64_t> iva_parte;
  POS_RECORD(VentaDetalle, 0, POS_OPT(id), POS_OPT(venta_id), POS_OPT(producto_id), POS_OPT(nombre_producto),
             POS_DEF(cantidad), POS_DEF(precio_unitario), POS_DEF(descuento), POS_DEF(iva_porcentaje),
             POS_DEF(subtotal), POS_OPT(info_adicional), POS_OPT(unidad_id), POS_OPT(unidad_nombre),
             POS_OPT(factor_unidad), POS_OPT(lote_id), POS_OPT(combo_seleccion), POS_OPT(presentacion_id),
             POS_OPT(cantidad_presentacion), POS_OPT(series))
};

// One part of a payment split over several forms.
struct PagoMixto {
  std::string forma_pago;
  double monto = 0;
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia;
  std::optional<std::string> comprobante_imagen;
  std::optional<std::string> banco_nombre;
  POS_RECORD(PagoMixto, 2, POS_REQ(forma_pago), POS_REQ(monto), POS_OPT(banco_id), POS_OPT(referencia),
             POS_OPT(comprobante_imagen), POS_OPT(banco_nombre))
};

// A new sale, draft, quotation or delivery guide with its lines and payment.
struct NuevaVenta {
  std::optional<int64_t> cliente_id;
  std::vector<VentaDetalle> items;
  std::string forma_pago;
  double monto_recibido = 0;
  double descuento = 0;
  std::string tipo_documento;
  std::optional<std::string> observacion;
  bool es_fiado = false;
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia_pago;
  std::optional<std::string> comprobante_imagen;
  std::optional<std::string> tipo_estado;
  std::optional<std::string> guia_placa;
  std::optional<std::string> guia_chofer;
  std::optional<std::string> guia_transportista;
  std::optional<std::string> guia_direccion_destino;
  std::optional<std::vector<PagoMixto>> pagos;
  // The number a client till took from its block of sales-note numbers for a
  // sale it queued while its server was away: the sale is numbered with it
  // when it is still free in that till's block (see secuencial_nota_venta).
  std::optional<int64_t> secuencial_reservado;
  POS_RECORD(NuevaVenta, 8, POS_OPT(cliente_id), POS_REQ(items), POS_REQ(forma_pago), POS_REQ(monto_recibido),
             POS_REQ(descuento), POS_REQ(tipo_documento), POS_OPT(observacion), POS_REQ(es_fiado), POS_OPT(banco_id),
             POS_OPT(referencia_pago), POS_OPT(comprobante_imagen), POS_OPT(tipo_estado), POS_OPT(guia_placa),
             POS_OPT(guia_chofer), POS_OPT(guia_transportista), POS_OPT(guia_direccion_destino), POS_OPT(pagos),
             POS_OPT(secuencial_reservado))
};

// A credit note requested against a sale.
struct NuevaNotaCredito {
  int64_t venta_id = 0;
  std::string motivo;
  std::vector<VentaDetalle> items;
  POS_RECORD(NuevaNotaCredito, POS_ALL, POS_REQ(venta_id), POS_REQ(motivo), POS_REQ(items))
};

// The fields of a sale row, shared by the records that extend it.
#define POS_CAMPOS_VENTA POS_OPT(id), POS_REQ(numero), POS_OPT(cliente_id), POS_OPT(fecha), \
    POS_REQ(subtotal_sin_iva), POS_REQ(subtotal_con_iva), POS_REQ(descuento), POS_REQ(iva), POS_REQ(total), \
    POS_REQ(forma_pago), POS_REQ(monto_recibido), POS_REQ(cambio), POS_REQ(estado), POS_REQ(tipo_documento), \
    POS_REQ(estado_sri), POS_OPT(autorizacion_sri), POS_OPT(clave_acceso), POS_OPT(observacion), \
    POS_OPT(numero_factura), POS_OPT(establecimiento), POS_OPT(punto_emision), POS_OPT(banco_id), \
    POS_OPT(referencia_pago), POS_OPT(banco_nombre), POS_OPT(comprobante_imagen), POS_OPT(caja_id), \
    POS_OPT(cliente_nombre), POS_OPT(tipo_estado), POS_OPT(guia_placa), POS_OPT(guia_chofer), \
    POS_OPT(guia_direccion_destino), POS_OPT(anulada), POS_OPT(despacho_estado)

// One stored sale, draft, quotation or delivery guide as the front end sees it.
// Each producer says which of the optional fields it fills.
struct Venta {
  std::optional<int64_t> id;
  std::string numero;
  std::optional<int64_t> cliente_id;
  std::optional<std::string> fecha;
  double subtotal_sin_iva = 0;
  double subtotal_con_iva = 0;
  double descuento = 0;
  double iva = 0;
  double total = 0;
  std::string forma_pago;
  double monto_recibido = 0;
  double cambio = 0;
  std::string estado;
  std::string tipo_documento;
  std::string estado_sri;
  std::optional<std::string> autorizacion_sri;
  std::optional<std::string> clave_acceso;
  std::optional<std::string> observacion;
  std::optional<std::string> numero_factura;
  std::optional<std::string> establecimiento;
  std::optional<std::string> punto_emision;
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia_pago;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> comprobante_imagen;
  std::optional<int64_t> caja_id;
  std::optional<std::string> cliente_nombre;
  std::optional<std::string> tipo_estado;
  std::optional<std::string> guia_placa;
  std::optional<std::string> guia_chofer;
  std::optional<std::string> guia_direccion_destino;
  std::optional<int64_t> anulada;
  std::optional<std::string> despacho_estado;
  POS_RECORD(Venta, POS_ALL, POS_CAMPOS_VENTA)
};

// What a stored sale's state lets a person do with it, as the back end
// decides it (reglas::acciones_venta): the sales list offers exactly these.
// `emitir_sri`: send it for authorisation; `anular`: void it; `devolver`: an
// internal return; `nota_credito`: an electronic credit note;
// `documentos_sri`: its signed XML, RIDE and e-mail.
struct AccionesVenta {
  bool emitir_sri = false;
  bool anular = false;
  bool devolver = false;
  bool nota_credito = false;
  bool documentos_sri = false;
  POS_RECORD(AccionesVenta, POS_ALL, POS_REQ(emitir_sri), POS_REQ(anular), POS_REQ(devolver), POS_REQ(nota_credito),
             POS_REQ(documentos_sri))
};

// What a delivery note's state lets a person do with it: charge it as a
// sale, record that the customer received it, mark it rejected, or send its
// electronic guide to the SRI (again, while the SRI has not authorised it).
struct AccionesGuia {
  bool facturar = false;
  bool recibir = false;
  bool rechazar = false;
  bool emitir_sri = false;
  POS_RECORD(AccionesGuia, POS_ALL, POS_REQ(facturar), POS_REQ(recibir), POS_REQ(rechazar), POS_REQ(emitir_sri))
};

// A sale row of the sales lists: the sale, whether its invoice e-mail went
// out (1 once the relay accepted it) and what its state allows.
struct VentaListada : Venta {
  int64_t email_enviado = 0;
  std::optional<AccionesVenta> acciones;
  POS_RECORD(VentaListada, POS_ALL, POS_CAMPOS_VENTA, POS_REQ(email_enviado), POS_OPT(acciones))
};

// A delivery note of the notes' list and what its state allows.
struct GuiaListada : Venta {
  AccionesGuia acciones;
  POS_RECORD(GuiaListada, POS_ALL, POS_CAMPOS_VENTA, POS_REQ(acciones))
};

// A sale with its lines and its customer's name: the reply of registering,
// drafting, quoting, retrieving and converting a sale.
struct VentaCompleta {
  Venta venta;
  std::vector<VentaDetalle> detalles;
  std::optional<std::string> cliente_nombre;
  POS_RECORD(VentaCompleta, POS_ALL, POS_REQ(venta), POS_REQ(detalles), POS_OPT(cliente_nombre))
};
using VentaConDetalles = VentaCompleta;

// The customer of a stored sale as far as a screen that mails its invoice
// needs it: who it is and where to write (null when none is on record).
struct ClienteDeVenta {
  int64_t id = 0;
  std::optional<std::string> email;
  POS_RECORD(ClienteDeVenta, POS_ALL, POS_REQ(id), POS_OPT(email))
};

// One stored sale as obtener_venta gives it: the fields of VentaCompleta and
// its customer (null for a sale without one, or whose customer is gone).
struct VentaObtenida {
  Venta venta;
  std::vector<VentaDetalle> detalles;
  std::optional<std::string> cliente_nombre;
  std::optional<ClienteDeVenta> cliente;
  POS_RECORD(VentaObtenida, POS_ALL, POS_REQ(venta), POS_REQ(detalles), POS_OPT(cliente_nombre), POS_OPT(cliente))
};

// What a stored credit note's state lets a person do with it, as the back
// end decides it (reglas::acciones_nota_credito): the credit-note lists and
// the note's detail offer exactly these. `emitir_sri`: send it (or send it
// again) for authorisation; `ride`: its RIDE; `xml`: its signed XML.
struct AccionesNotaCredito {
  bool emitir_sri = false;
  bool ride = false;         // the RIDE of an authorised note
  bool pdf_interno = false;  // the printed document of an internal return
  bool xml = false;
  POS_RECORD(AccionesNotaCredito, POS_ALL, POS_REQ(emitir_sri), POS_REQ(ride), POS_REQ(pdf_interno), POS_REQ(xml))
};

// One credit note as the credit-note period listings give it, with what its
// state allows.
struct NotaCredito {
  int64_t id = 0;
  std::string numero;
  int64_t venta_id = 0;
  std::string factura_numero;
  std::string motivo;
  double total = 0;
  std::string fecha;
  std::string estado_sri;
  std::optional<std::string> autorizacion_sri;
  std::optional<std::string> clave_acceso;
  std::optional<std::string> numero_factura_nc;
  std::optional<AccionesNotaCredito> acciones;
  POS_RECORD(NotaCredito, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_REQ(venta_id), POS_REQ(factura_numero),
             POS_REQ(motivo), POS_REQ(total), POS_REQ(fecha), POS_REQ(estado_sri), POS_OPT(autorizacion_sri),
             POS_OPT(clave_acceso), POS_OPT(numero_factura_nc), POS_OPT(acciones))
};
using NotaCreditoPeriodo = NotaCredito;

// What one of the latest documents lets a person do from the till's side
// panel: take a draft or quotation back into the cart or delete it, charge
// a delivery note or print it, print a sale or quotation (ticket and A4),
// and open an authorised invoice's RIDE.
struct AccionesDocumentoReciente {
  bool cargar = false;
  bool eliminar = false;
  bool facturar = false;
  bool imprimir_guia = false;
  bool imprimir = false;
  bool ride = false;
  POS_RECORD(AccionesDocumentoReciente, POS_ALL, POS_REQ(cargar), POS_REQ(eliminar), POS_REQ(facturar),
             POS_REQ(imprimir_guia), POS_REQ(imprimir), POS_REQ(ride))
};

// One entry of the latest-documents list and what its state allows.
struct DocumentoReciente {
  int64_t id = 0;
  std::string numero;
  std::string tipo_estado;
  std::string tipo_documento;
  std::optional<std::string> cliente_nombre;
  double total = 0;
  std::string fecha;
  AccionesDocumentoReciente acciones;
  POS_RECORD(DocumentoReciente, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_REQ(tipo_estado), POS_REQ(tipo_documento),
             POS_OPT(cliente_nombre), POS_REQ(total), POS_REQ(fecha), POS_REQ(acciones))
};

// One line (or combo component) of a voided sale and whether its stock came back.
struct LineaVerificacionAnulacion {
  int64_t producto_id = 0;
  std::string producto_nombre;
  double cantidad_vendida = 0;
  double factor_unidad = 1;
  double cantidad_base = 0;
  double stock_actual_ahora = 0;
  bool es_servicio_o_no_controla = false;
  bool tiene_movimiento_anulacion = false;
  bool necesita_reparacion = false;
  POS_RECORD(LineaVerificacionAnulacion, POS_ALL, POS_REQ(producto_id), POS_REQ(producto_nombre),
             POS_REQ(cantidad_vendida), POS_REQ(factor_unidad), POS_REQ(cantidad_base), POS_REQ(stock_actual_ahora),
             POS_REQ(es_servicio_o_no_controla), POS_REQ(tiene_movimiento_anulacion), POS_REQ(necesita_reparacion))
};
using ItemVerificacionAnulacion = LineaVerificacionAnulacion;

// Whether a voided sale gave its stock back.
struct VerificacionAnulacion {
  std::string venta_numero;
  bool anulada = true;
  std::optional<std::string> fecha_anulacion;
  std::vector<LineaVerificacionAnulacion> items;
  bool todo_correcto = true;
  POS_RECORD(VerificacionAnulacion, POS_ALL, POS_REQ(venta_numero), POS_REQ(anulada), POS_OPT(fecha_anulacion),
             POS_REQ(items), POS_REQ(todo_correcto))
};

// One line whose stock the repair of a voiding put back.
struct LineaReparadaAnulacion {
  int64_t producto_id = 0;
  std::string producto_nombre;
  double cantidad_sumada = 0;
  double stock_antes = 0;
  double stock_despues = 0;
  POS_RECORD(LineaReparadaAnulacion, POS_ALL, POS_REQ(producto_id), POS_REQ(producto_nombre), POS_REQ(cantidad_sumada),
             POS_REQ(stock_antes), POS_REQ(stock_despues))
};
using ItemReparado = LineaReparadaAnulacion;

// The result of putting back the stock a voiding missed.
struct ReparacionAnulacion {
  std::string venta_numero;
  std::vector<LineaReparadaAnulacion> items_reparados;
  uint32_t items_ya_correctos = 0;
  uint32_t items_omitidos_servicio = 0;
  POS_RECORD(ReparacionAnulacion, POS_ALL, POS_REQ(venta_numero), POS_REQ(items_reparados),
             POS_REQ(items_ya_correctos), POS_REQ(items_omitidos_servicio))
};

// Inventory figures of the current month (dashboard).
struct ResumenInventario {
  int64_t total_productos = 0;
  double total_entradas_mes = 0;
  double total_salidas_mes = 0;
  int64_t total_ajustes_mes = 0;
  double valor_inventario = 0;
  POS_RECORD(ResumenInventario, POS_ALL, POS_REQ(total_productos), POS_REQ(total_entradas_mes),
             POS_REQ(total_salidas_mes), POS_REQ(total_ajustes_mes), POS_COSTO(POS_REQ(valor_inventario)))
};

// Delivery guides of a date range, open and closed.
struct ResumenGuias {
  int64_t abiertas = 0;
  int64_t cerradas = 0;
  double total_pendiente = 0;
  double total_cerrado = 0;
  POS_RECORD(ResumenGuias, POS_ALL, POS_REQ(abiertas), POS_REQ(cerradas), POS_REQ(total_pendiente),
             POS_REQ(total_cerrado))
};

}  // namespace pos
