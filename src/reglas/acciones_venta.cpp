#include "reglas/acciones_venta.hpp"

#include <fmt/format.h>

#include "reglas/ciclo_documento.hpp"

namespace pos::reglas {

namespace {

// Drafts, quotations and delivery guides not yet charged sold nothing.
bool cobrada(std::string_view tipo_estado) {
  return tipo_estado != "BORRADOR" && tipo_estado != "COTIZACION" && tipo_estado != "GUIA_REMISION";
}

// A sale row holds one electronic document: the guide of a delivery note,
// else the invoice the sale is or may become.
TipoDocumento documento_de(const EstadoVenta& v) {
  return v.tipo_estado == "GUIA_REMISION" ? TipoDocumento::GuiaRemision : TipoDocumento::Factura;
}

EstadoCiclo ciclo_de(const EstadoVenta& v) {
  return v.documento_en_sri ? EstadoCiclo::EnSri : estado_ciclo(v.estado_sri, false);
}

bool permite_venta(const EstadoVenta& v, Evento ev) { return permite(documento_de(v), ciclo_de(v), ev, v.anulada); }

}  // namespace

EstadoVenta estado_de_venta(const Venta& v) {
  EstadoVenta e;
  e.tipo_documento = v.tipo_documento;
  if (!v.estado_sri.empty()) e.estado_sri = v.estado_sri;
  if (v.tipo_estado && !v.tipo_estado->empty()) e.tipo_estado = *v.tipo_estado;
  e.estado = v.estado;
  e.anulada = v.anulada.value_or(0) != 0;
  return e;
}

bool factura_autorizada(const EstadoVenta& v) { return v.tipo_documento == "FACTURA" && v.estado_sri == "AUTORIZADA"; }

AccionesVenta acciones_venta(const EstadoVenta& v) {
  const bool autorizada = factura_autorizada(v);
  AccionesVenta a;
  // Only a finished sale that still stands is declared; an authorised one
  // has nothing left to send.
  a.emitir_sri = (v.tipo_documento == "NOTA_VENTA" || v.tipo_documento == "FACTURA") &&
                 permite_venta(v, Evento::EmitirOtraVez) && v.tipo_estado == "COMPLETADA" && v.estado == "COMPLETADA";
  // Whatever the tax authority authorised stays: a credit note undoes it.
  // While the authority decides, the sale stays as it was sent.
  a.anular = permite_venta(v, Evento::Anular) && !guia_convertida(v);
  a.devolver = permite_venta(v, Evento::Devolver) && cobrada(v.tipo_estado) && !autorizada;
  a.nota_credito = permite_venta(v, Evento::NotaCredito) && autorizada;
  a.documentos_sri = autorizada && permite_venta(v, Evento::ImprimirRide);
  return a;
}

bool guia_convertida(const EstadoVenta& v) {
  return v.tipo_estado == "GUIA_REMISION" && (v.estado == "FACTURADA" || v.estado == "COMPLETADA");
}

AccionesGuia acciones_guia(const EstadoVenta& v) {
  const bool abierta = v.tipo_estado == "GUIA_REMISION" && !v.anulada && v.estado != "ANULADA";
  // A note on its way is received or rejected; one received is still charged.
  // The electronic guide covers the transport whatever became of the note,
  // so it is sent until the SRI authorises it, unless the note was voided.
  return AccionesGuia{.facturar = abierta && (v.estado == "PENDIENTE" || v.estado == "ENTREGADA"),
                      .recibir = abierta && v.estado == "PENDIENTE",
                      .rechazar = abierta && v.estado == "PENDIENTE",
                      .emitir_sri = abierta && permite_venta(v, Evento::EmitirOtraVez)};
}

AccionesDocumentoReciente acciones_documento_reciente(const EstadoVenta& v) {
  // Drafts and quotations moved nothing yet: they go back to the cart or away.
  const bool sin_efectos = v.tipo_estado == "BORRADOR" || v.tipo_estado == "COTIZACION";
  const bool guia = v.tipo_estado == "GUIA_REMISION";
  return AccionesDocumentoReciente{.cargar = sin_efectos,
                                   .eliminar = sin_efectos,
                                   .facturar = acciones_guia(v).facturar,
                                   .imprimir_guia = guia,
                                   .imprimir = v.tipo_estado == "COMPLETADA" || v.tipo_estado == "COTIZACION",
                                   .ride = acciones_venta(v).documentos_sri};
}

std::string negativa_venta(const EstadoVenta& v, Evento ev) {
  const TipoDocumento t = documento_de(v);
  if (auto n = negativa(t, ciclo_de(v), ev, v.anulada)) return *n;
  return fmt::format("La {} no lo admite en su estado.", fila_ciclo(t).nombre);
}

VentaListada con_acciones(VentaListada v, bool documento_en_sri) {
  auto e = estado_de_venta(v);
  e.documento_en_sri = documento_en_sri;
  v.acciones = acciones_venta(e);
  return v;
}

}  // namespace pos::reglas
