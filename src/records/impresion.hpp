#pragma once
// Records of the printing area: what a ticket prints (a sale or credit note
// with its lines and payments) and the closing summary of a cash session
// with its list items, whose JSON form the cash screen reads.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/record.hpp"

namespace pos::impresion {

// One `ventas` row as tickets read it.
struct Venta {
  int64_t id = 0;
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
  std::string estado_sri = "NO_APLICA";
  std::optional<std::string> autorizacion_sri;
  std::optional<std::string> clave_acceso;
  std::optional<std::string> observacion;
  std::optional<std::string> numero_factura;
  std::optional<std::string> establecimiento;
  std::optional<std::string> punto_emision;
  std::optional<std::string> referencia_pago;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> tipo_estado;
};

// One line of a sale or credit note.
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
  std::optional<std::string> unidad_nombre;
  std::optional<double> factor_unidad;
};

// One part of a sale paid in several ways.
struct PagoMixto {
  std::string forma_pago;
  double monto = 0;
  std::optional<std::string> referencia;
  std::optional<int64_t> banco_id;
  std::optional<std::string> banco_nombre;
};

// What a credit note gave back, printed on its ticket.
struct Devolucion {
  std::string motivo;
  std::string metodo;  // refund method as stored ("EFECTIVO", "TRANSFERENCIA", ...)
  double efectivo = 0;
  double transferencia = 0;
  double credito = 0;
};

// The input of a text ticket: the document, its lines and the customer's name.
struct DatosTicket {
  Venta venta;
  std::vector<VentaDetalle> detalles;
  std::optional<std::string> nombre_cliente;
  std::optional<Devolucion> devolucion;  // present for a credit note
};

// One component of a combo product and its quantity per unit of the combo.
struct ComponenteCombo {
  std::string nombre;
  double cantidad = 0;
};

// ------------------------------------------------------------ closing summary

// A cash-register session as the summary carries it.
struct Caja {
  std::optional<int64_t> id;
  std::optional<std::string> fecha_apertura;
  std::optional<std::string> fecha_cierre;
  double monto_inicial = 0;
  double monto_ventas = 0;
  double monto_esperado = 0;
  std::optional<double> monto_real;
  std::optional<double> diferencia;
  std::string estado;
  std::optional<std::string> usuario;
  std::optional<int64_t> usuario_id;
  std::optional<std::string> observacion;
  POS_RECORD(Caja, POS_ALL, POS_OPT(id), POS_OPT(fecha_apertura), POS_OPT(fecha_cierre), POS_REQ(monto_inicial),
             POS_REQ(monto_ventas), POS_REQ(monto_esperado), POS_OPT(monto_real), POS_OPT(diferencia), POS_REQ(estado),
             POS_OPT(usuario), POS_OPT(usuario_id), POS_OPT(observacion))
};

struct EventoResumenCaja {
  std::string timestamp;
  std::string evento;
  std::optional<std::string> usuario;
  std::optional<std::string> motivo;
  POS_RECORD(EventoResumenCaja, POS_ALL, POS_REQ(timestamp), POS_REQ(evento), POS_OPT(usuario), POS_OPT(motivo))
};

struct DepositoResumenCaja {
  double monto = 0;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> referencia;
  std::string estado;
  std::string fecha;
  POS_RECORD(DepositoResumenCaja, POS_ALL, POS_REQ(monto), POS_OPT(banco_nombre), POS_OPT(referencia), POS_REQ(estado),
             POS_REQ(fecha))
};

struct RetiroResumenCaja {
  int64_t id = 0;
  double monto = 0;
  std::string motivo;
  std::string usuario;
  std::string fecha;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> referencia;
  std::string estado;
  POS_RECORD(RetiroResumenCaja, POS_ALL, POS_REQ(id), POS_REQ(monto), POS_REQ(motivo), POS_REQ(usuario), POS_REQ(fecha),
             POS_OPT(banco_nombre), POS_OPT(referencia), POS_REQ(estado))
};

struct VentaResumenCaja {
  std::string numero;
  std::string fecha;
  std::optional<std::string> cliente_nombre;
  std::string forma_pago;
  double total = 0;
  std::optional<std::string> desglose_pagos;
  std::string tipo_documento;
  int64_t anulada = 0;
  std::optional<std::string> usuario;
  POS_RECORD(VentaResumenCaja, POS_ALL, POS_REQ(numero), POS_REQ(fecha), POS_OPT(cliente_nombre), POS_REQ(forma_pago),
             POS_REQ(total), POS_OPT(desglose_pagos), POS_REQ(tipo_documento), POS_REQ(anulada), POS_OPT(usuario))
};

struct GastoResumenCaja {
  std::string fecha;
  std::string categoria;
  std::string descripcion;
  double monto = 0;
  std::optional<std::string> usuario;  // the expenses query reads no user: always null
  POS_RECORD(GastoResumenCaja, POS_ALL, POS_REQ(fecha), POS_REQ(categoria), POS_REQ(descripcion), POS_REQ(monto),
             POS_OPT(usuario))
};

struct CobroResumenCaja {
  std::string fecha;
  std::string cliente_nombre;
  std::string forma_pago;
  double monto = 0;
  std::optional<std::string> banco_nombre;
  POS_RECORD(CobroResumenCaja, POS_ALL, POS_REQ(fecha), POS_REQ(cliente_nombre), POS_REQ(forma_pago), POS_REQ(monto),
             POS_OPT(banco_nombre))
};

// The closing summary of one session. Sales figures count the real sales
// (sales notes and invoices, completed, not voided) of the session's period:
// from its opening to its closing, or without end while it is open.
struct ResumenCierreCaja {
  Caja caja;
  double total_ventas = 0;
  int64_t num_ventas = 0;
  double total_efectivo = 0;
  double total_transferencia = 0;
  double total_fiado = 0;
  double total_gastos = 0;
  double total_cobros_efectivo = 0;
  double total_cobros_banco = 0;
  double total_retiros = 0;
  double total_ingresos = 0;
  double total_notas_credito = 0;
  int64_t num_notas_credito = 0;
  std::string nombre_negocio = "MI NEGOCIO";
  std::string ruc;
  std::string direccion;
  std::vector<std::pair<std::string, double>> ventas_por_categoria;
  std::optional<std::string> motivo_diferencia_apertura;
  std::optional<std::string> motivo_descuadre;
  std::optional<std::string> usuario_cierre;
  std::optional<int64_t> caja_anterior_id;
  std::optional<double> monto_cierre_anterior;
  std::vector<EventoResumenCaja> eventos;
  std::vector<DepositoResumenCaja> depositos;
  double total_credito = 0;
  double total_tarjeta = 0;
  double total_cheque = 0;
  double total_otros = 0;
  int64_t num_ventas_credito = 0;
  int64_t num_ventas_transfer = 0;
  std::vector<RetiroResumenCaja> retiros;
  std::vector<VentaResumenCaja> ventas_lista;
  std::vector<GastoResumenCaja> gastos_lista;
  std::vector<CobroResumenCaja> cobros_lista;
  POS_RECORD(ResumenCierreCaja, POS_ALL, POS_REQ(caja), POS_REQ(total_ventas), POS_REQ(num_ventas),
             POS_REQ(total_efectivo), POS_REQ(total_transferencia), POS_REQ(total_fiado), POS_REQ(total_gastos),
             POS_REQ(total_cobros_efectivo), POS_REQ(total_cobros_banco), POS_REQ(total_retiros),
             POS_REQ(total_ingresos), POS_REQ(total_notas_credito), POS_REQ(num_notas_credito),
             POS_REQ(nombre_negocio), POS_REQ(ruc), POS_REQ(direccion), POS_REQ(ventas_por_categoria),
             POS_OPT(motivo_diferencia_apertura), POS_OPT(motivo_descuadre), POS_OPT(usuario_cierre),
             POS_OPT(caja_anterior_id), POS_OPT(monto_cierre_anterior), POS_REQ(eventos), POS_REQ(depositos),
             POS_REQ(total_credito), POS_REQ(total_tarjeta), POS_REQ(total_cheque), POS_REQ(total_otros),
             POS_REQ(num_ventas_credito), POS_REQ(num_ventas_transfer), POS_REQ(retiros), POS_REQ(ventas_lista),
             POS_REQ(gastos_lista), POS_REQ(cobros_lista))
};

}  // namespace pos::impresion
