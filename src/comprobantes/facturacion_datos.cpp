/*
 * Reads a sale, its lines, its buyer and its payments out of the database for one invoice
 * emission, and decides whether the sale may be invoiced at all. Rows are decoded into private
 * record types and then moved into the shared types the emission carries between its steps.
 * Nothing here locks, begins or commits, so the caller's lock hold and transaction decide which
 * reads belong together. The emission reads the sale first, since the buyer lookup needs its
 * customer id and the saved state comes from it. Payments are read later, in the transaction that
 * takes the number.
 */
#include "comprobantes/facturacion_datos.hpp"

#include <fmt/format.h>

#include "db/fallos_de_registro.hpp"
#include "db/filas.hpp"
#include "records/clientes.hpp"

namespace pos::facturacion {

namespace {

using filas::Rigor;


// The sale as its emission reads it (kSqlVentaEmision), leniently: a stored
// state or authorisation that is not text reads as none, a NULL customer as
// the final consumer.
struct FilaVentaEmision {
  std::string numero;
  int64_t cliente_id = 1;
  std::string fecha;
  double descuento = 0;
  double total = 0;
  std::string forma_pago;
  std::string tipo_documento;
  std::optional<std::string> estado_sri;
  std::optional<std::string> autorizacion_sri;
  std::optional<std::string> fecha_autorizacion;
  POS_RECORD(FilaVentaEmision, POS_ALL, POS_REQ(numero), POS_REQ(cliente_id), POS_REQ(fecha), POS_REQ(descuento), POS_REQ(total),
             POS_REQ(forma_pago), POS_REQ(tipo_documento), POS_OPT(estado_sri), POS_OPT(autorizacion_sri),
             POS_OPT(fecha_autorizacion))
};

// What an earlier attempt left on the sale, read strictly: the key, the
// signed XML and the number are put back as they are, so a value of another
// kind refuses the sale.
struct ComprobanteGuardado {
  std::optional<std::string> clave_acceso;
  std::optional<std::string> xml_firmado;
  std::optional<std::string> numero_factura;
  POS_RECORD(ComprobanteGuardado, POS_ALL, POS_OPT(clave_acceso), POS_OPT(xml_firmado), POS_OPT(numero_factura))
};

// A line of kSqlLineasFactura.
struct FilaLineaFactura {
  std::string codigo;
  std::string nombre;
  double cantidad = 0;
  double precio_unitario = 0;
  double descuento = 0;
  double iva_porcentaje = 0;
  // Optional, as is the VAT amount below: an absent value reaches linea_vendida as absent, not as
  // an amount of 0.
  std::optional<double> subtotal;
  int64_t iva_incluido = 0;
  std::optional<double> iva;
  POS_RECORD(FilaLineaFactura, POS_ALL, POS_REQ(codigo), POS_REQ(nombre), POS_REQ(cantidad), POS_REQ(precio_unitario),
             POS_REQ(descuento), POS_REQ(iva_porcentaje), POS_OPT(subtotal), POS_REQ(iva_incluido), POS_OPT(iva))
};

// The buyer's columns of `clientes`, read into a Cliente.
constexpr const char* kColumnasComprador = "tipo_identificacion, identificacion, nombre, direccion, email";

// A payment part of kSqlPagosFactura; one without a text form or a number
// amount is left out.
struct PagoFactura {
  std::optional<std::string> forma_pago;
  std::optional<double> monto;
  POS_RECORD(PagoFactura, POS_ALL, POS_OPT(forma_pago), POS_OPT(monto))
};

}  // namespace

// The sale row itself holds the invoice's electronic state, so the table is `ventas`. The code
// "01" is the same one kSqlNumeroDeOtraVenta looks for at position 9 of the access key; the two
// must agree. The al_autorizar fragment ends in a comma and needs another assignment after it.
// COALESCE in sql_vigente makes a NULL void mark count as still standing. The initialisers must
// stay in the order DocumentoSri declares its fields.
const emision::DocumentoSri kFactura{
    .cod_doc = "01",
    .raiz = "factura",
    .tabla = "ventas",
    .columna_numero = "numero_factura",
    .guarda_fecha_autorizacion = true,
    // a sales note becomes an invoice once authorised
    .al_autorizar = "tipo_documento = 'FACTURA', ",
    .sql_numero_de_otro = kSqlNumeroDeOtraVenta,
    .error_actualizar = "Error actualizando venta: ",
    .mensaje_autorizada = "Factura autorizada correctamente",
    .log_reenvio = "=== REENVIO: Factura PENDIENTE, consultando clave previa: ",
    .log_no_autorizada = "Clave previa no autorizada, reenviando XML firmado...",
    .sql_vigente = "COALESCE(anulada, 0) = 0",
    .ya_no_vigente = "La venta fue anulada antes de enviar su factura: no se envió al SRI.",
};

std::string valor_config_cargada(const ConfigEmision& config, std::string_view clave) {
  return valor_config_sri(config, clave);
}

SerieFactura serie_de_config(const ConfigEmision& config, const numeracion::PuntoEmision& punto) {
  return emision::serie_de_config(config, "FACTURA", false, punto);
}

Result<VentaEmision> leer_venta_emision(Conn& c, int64_t venta_id) {
  try {
    auto st = c.prepare(kSqlVentaEmision);
    st.bind(1, venta_id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Venta no encontrada");
    auto v = filas::leer<FilaVentaEmision>(st, Rigor::Tipada);
    // Decodes the same row a second time under the stricter rule, so it must come before any
    // further step. A refusal throws DbError and ends in the catch below.
    auto guardado = filas::leer<ComprobanteGuardado>(st, Rigor::TipadaEstricta);
    VentaEmision out;
    out.numero = std::move(v.numero);
    out.cliente_id = v.cliente_id;
    out.fecha = std::move(v.fecha);
    out.descuento = v.descuento;
    out.total = v.total;
    out.forma_pago = std::move(v.forma_pago);
    out.tipo_documento = std::move(v.tipo_documento);
    out.estado_sri_guardado = std::move(v.estado_sri);
    // Taken from the saved copy because v.estado_sri has just been moved from. A NULL column gives
    // "PENDIENTE" here while estado_sri_guardado stays empty, so code that must tell a sale
    // without a state from a pending one has to use the saved copy.
    out.estado_sri = out.estado_sri_guardado.value_or("PENDIENTE");
    out.clave_acceso = std::move(guardado.clave_acceso);
    out.xml_firmado = std::move(guardado.xml_firmado);
    out.numero_factura = std::move(guardado.numero_factura);
    out.autorizacion_sri = std::move(v.autorizacion_sri);
    out.fecha_autorizacion = std::move(v.fecha_autorizacion);
    return out;
  } catch (const DbError& e) {
    return fail(fallo_de_lectura(e));
  }
}

Result<std::vector<LineaComprobanteSri>> leer_lineas_factura(Conn& c, int64_t venta_id) {
  try {
    auto st = c.prepare(kSqlLineasFactura);
    st.bind(1, venta_id);
    std::vector<LineaComprobanteSri> lineas;
    while (st.step()) {
      auto l = filas::leer<FilaLineaFactura>(st, Rigor::Tipada);
      lineas.push_back(linea_vendida(std::move(l.codigo), std::move(l.nombre), l.cantidad, l.precio_unitario,
                                     l.descuento, l.iva_porcentaje, l.subtotal, l.iva_incluido != 0, l.iva));
    }
    return lineas_guardadas(std::move(lineas));
  } catch (const DbError& e) {
    return fail(TipoError::Interno, e.what());
  }
}

Result<CompradorFactura> leer_cliente_factura(Conn& c, int64_t cliente_id) {
  try {
    auto st = c.prepare(std::string("SELECT ") + kColumnasComprador + " FROM clientes WHERE id = ?1");
    st.bind(1, cliente_id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Cliente no encontrado");
    auto k = filas::leer<Cliente>(st, Rigor::TipadaEstricta);
    // Filled by position: the order must follow CompradorFactura, and swapping two texts would
    // still compile.
    return CompradorFactura{std::move(k.tipo_identificacion), std::move(k.identificacion), std::move(k.nombre),
                            std::move(k.direccion), std::move(k.email)};
  } catch (const DbError& e) {
    return fail(fallo_de_lectura(e));
  }
}

// Preparing, binding and decoding are outside the try, so their errors reach the caller. In
// emitir_factura_en_turno that happens before the commit, so the number just taken is not kept.
std::vector<FilaPagoVenta> leer_pagos_factura(Conn& c, int64_t venta_id) {
  auto st = c.prepare(kSqlPagosFactura);
  st.bind(1, venta_id);
  std::vector<FilaPagoVenta> pagos;
  for (;;) {
    try {
      if (!st.step()) break;
    } catch (const DbError&) {
      break;  // a failing step ends the list where it is
    }
    auto p = filas::leer<PagoFactura>(st, Rigor::Tipada);
    // Tests presence, not value: a part of 0 is kept. Parts of (EFECTIVO, 10) and (NULL, 5) give a
    // list with only the first.
    if (!p.forma_pago || !p.monto) continue;
    pagos.push_back({std::move(*p.forma_pago), *p.monto});
  }
  return pagos;
}

namespace {

// What motivo_no_facturable reads to name the reason; marks that do not
// read count as none.
struct FilaFacturable {
  std::optional<std::string> tipo_estado;
  std::optional<std::string> estado;
  std::optional<int64_t> anulada;
  int64_t devoluciones = 0;
  POS_RECORD(FilaFacturable, POS_ALL, POS_OPT(tipo_estado), POS_OPT(estado), POS_OPT(anulada), POS_REQ(devoluciones))
};

}  // namespace

// Asks the shared rule first and runs the second query only to word a refusal, so the tests below
// never decide whether a sale passes. The first match wins: a voided draft is reported as a draft.
std::optional<std::string> motivo_no_facturable(Conn& c, int64_t venta_id) {
  if (c.scalar_i64(kSqlVentaFacturable, venta_id)) return std::nullopt;
  auto st = c.prepare(R"(SELECT v.tipo_estado, v.estado, v.anulada,
                                (SELECT COUNT(*) FROM notas_credito nc WHERE nc.venta_id = v.id) AS devoluciones
                         FROM ventas v WHERE v.id = ?1)");
  st.bind(1, venta_id);
  // No row means no such sale, not an invoiceable one. Both emission paths call leer_venta_emision
  // beforehand, which fails for a missing sale.
  if (!st.step()) return std::nullopt;
  const auto v = filas::leer<FilaFacturable>(st, Rigor::Tipada);
  const std::string tipo_estado = v.tipo_estado.value_or("COMPLETADA");
  if (tipo_estado == "BORRADOR")
    return "Esta venta es un borrador sin cobrar: no se puede emitir su factura electrónica hasta cobrarla";
  if (tipo_estado == "COTIZACION")
    return "Esta venta es una cotización: no se puede emitir factura electrónica de una cotización";
  if (tipo_estado == "GUIA_REMISION")
    return "Esta venta es una nota de entrega sin cobrar: cóbrela con «Facturar» para emitir su factura electrónica";
  // Either mark is enough: the flag or the state text.
  if (v.anulada.value_or(0) != 0 || v.estado.value_or("") == "ANULADA")
    return "Esta venta está anulada: no se puede emitir su factura electrónica";
  // For example, a completed sale with one row in notas_credito fails the rule's NOT EXISTS,
  // passes the tests above with devoluciones = 1, and is answered here.
  if (v.devoluciones > 0)
    return "Esta venta tiene una devolución registrada: no se puede emitir su factura electrónica";
  // Catches whatever the rule refused without a more specific reason, such as an estado of
  // PENDIENTE, so a refused sale that exists always gets a text.
  return "Esta venta no está completada: no se puede emitir su factura electrónica";
}

emision::EstadoGuardado estado_guardado(const VentaEmision& v) {
  // Passes the state as stored, not the defaulted estado_sri, so a NULL is not put back as
  // "PENDIENTE".
  return {v.estado_sri_guardado, v.clave_acceso, v.xml_firmado, v.numero_factura};
}

ResultadoEmisionSri resultado_ya_autorizada(const VentaEmision& v, std::string mensaje) {
  ResultadoEmisionSri out;
  out.exito = true;
  // The answer says "AUTORIZADO" while the sale column holds "AUTORIZADA"; comparisons must use
  // the spelling of the side they read.
  out.estado_sri = "AUTORIZADO";
  out.clave_acceso = v.clave_acceso;
  out.numero_autorizacion = v.autorizacion_sri;
  out.fecha_autorizacion = v.fecha_autorizacion;
  out.mensaje = std::move(mensaje);
  out.numero_factura = v.numero_factura;
  return out;
}

}  // namespace pos::facturacion
