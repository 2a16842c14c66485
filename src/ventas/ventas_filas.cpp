#include "ventas/ventas_filas.hpp"

#include "reglas/acciones_nota_credito.hpp"

namespace pos {

using filas::Rigor;

Venta leer_venta_comun(const Consulta& q) { return filas::leer_venta(q.stmt(), Rigor::Tipada); }

namespace {

// The column POS_NC_TIENE_XML of a credit-note row.
struct XmlDeNota {
  int64_t tiene_xml = 0;
  POS_RECORD(XmlDeNota, POS_ALL, POS_REQ(tiene_xml))
};

// A credit-note row with what its state allows, from the columns it was read with.
template <class Nota>
Nota con_acciones(const Consulta& q, Nota n) {
  const bool tiene_xml = filas::leer<XmlDeNota>(q.stmt(), Rigor::TipadaEstricta).tiene_xml != 0;
  n.acciones = reglas::acciones_nota_credito({.estado_sri = n.estado_sri, .tiene_xml = tiene_xml});
  return n;
}

}  // namespace

NotaCreditoResumen fila_nota_credito_resumen(const Consulta& q) {
  return con_acciones(q,
                      filas::leer<NotaCreditoResumen>(q.stmt(), Rigor::TipadaEstricta, {{"estado_sri", "PENDIENTE"}}));
}

NotaCreditoLinea fila_nota_credito_item(const Consulta& q) {
  return filas::leer<NotaCreditoLinea>(q.stmt(), Rigor::TipadaEstricta);
}

NotaCreditoDetalle fila_nota_credito_detalle(const Consulta& q) {
  return con_acciones(q,
                      filas::leer<NotaCreditoDetalle>(q.stmt(), Rigor::TipadaEstricta, {{"estado_sri", "NO_APLICA"}}));
}

NotaCredito fila_nota_credito_periodo(const Consulta& q) {
  return con_acciones(q, filas::leer<NotaCredito>(q.stmt(), Rigor::TipadaEstricta, {{"estado_sri", "PENDIENTE"}}));
}

Venta fila_guia_listado(const Consulta& q) { return filas::leer_venta(q.stmt(), Rigor::Tipada); }

LineaGuiaEntrega fila_linea_guia_entrega(const Consulta& q) {
  return filas::leer<LineaGuiaEntrega>(q.stmt(), Rigor::Tipada);
}

LineaGuiaCopia fila_linea_guia_copia(const Consulta& q) {
  return filas::leer<LineaGuiaCopia>(q.stmt(), Rigor::TipadaEstricta);
}

VentaDetalle fila_detalle_venta_convertida(const Consulta& q) {
  return filas::leer_linea_venta(q.stmt(), Rigor::TipadaEstricta);
}

DireccionCliente fila_direccion_cliente(const Consulta& q) {
  return filas::leer<DireccionCliente>(q.stmt(), Rigor::TipadaEstricta);
}

}  // namespace pos
