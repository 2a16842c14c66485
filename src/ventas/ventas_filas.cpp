/*
 * Turns the current row of a stepped Consulta into a typed record, leaving column matching and
 * type checks to the filas readers. The caller steps the query and calls one row function per
 * step. Credit-note rows pass through a second read that adds the actions their state allows. A
 * whole sale is put together from separate queries for header, lines and customer name, all on the
 * caller's Conn.
 */
#include "ventas/ventas_filas.hpp"

#include "db/nombres.hpp"
#include "reglas/acciones_nota_credito.hpp"

namespace pos {

using filas::Rigor;

Venta leer_venta_comun(const Consulta& q) { return filas::leer_venta(q.stmt(), Rigor::Tipada); }

Result<VentaCompleta> leer_venta_guardada(Conn& c, int64_t id) {
  VentaCompleta out;
  {
    // The COALESCE defaults let a row with NULL tipo_estado and anulada read as a completed,
    // standing sale.
    Consulta q(c, std::string("SELECT ") + filas::kColumnasVenta + R"(, v.comprobante_imagen, v.caja_id,
        COALESCE(v.tipo_estado, 'COMPLETADA') as tipo_estado, COALESCE(v.anulada, 0) as anulada, v.despacho_estado,
        v.guia_placa, v.guia_chofer, v.guia_direccion_destino
        )" + filas::kDesdeVenta + " WHERE v.id = ?1");
    q.bind_all(id);
    // Stops before the lines are queried, so an unknown id is an error, while a sale without lines
    // succeeds with empty detalles.
    if (!q.step()) return fail(Error::no_encontrado("Venta no encontrada"));
    out.venta = leer_venta_comun(q);
  }
  {
    Consulta q(c, filas::kSelectLineasVenta);
    q.bind_all(id);
    while (q.step()) {
      VentaDetalle d = filas::leer_linea_venta(q.stmt(), Rigor::Tipada);
      // A stored sale's lines leave the unit out, as this reply always has;
      // the printed ticket is what shows it.
      d.unidad_nombre.reset();
      d.factor_unidad.reset();
      out.detalles.push_back(std::move(d));
    }
  }
  if (out.venta.cliente_id) out.cliente_nombre = nombre_cliente(c, *out.venta.cliente_id);
  return out;
}

namespace {

// The column POS_NC_TIENE_XML of a credit-note row.
struct XmlDeNota {
  int64_t tiene_xml = 0;
  POS_RECORD(XmlDeNota, POS_ALL, POS_REQ(tiene_xml))
};

// A credit-note row with what its state allows, from the columns it was read with.
template <class Nota>
Nota con_acciones(const Consulta& q, Nota n) {
  // Reads the same row again, so it must run before the next step. A NULL or blob xml_firmado
  // gives tiene_xml 0.
  const bool tiene_xml = filas::leer<XmlDeNota>(q.stmt(), Rigor::TipadaEstricta).tiene_xml != 0;
  // estado_sri already holds the reader's fallback here, so a NULL state is judged as PENDIENTE in
  // the summary but NO_APLICA in the detail.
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
  // Only info_adicional may be NULL; the other columns are required.
  return filas::leer<LineaGuiaCopia>(q.stmt(), Rigor::TipadaEstricta);
}

DireccionCliente fila_direccion_cliente(const Consulta& q) {
  return filas::leer<DireccionCliente>(q.stmt(), Rigor::TipadaEstricta);
}

}  // namespace pos
