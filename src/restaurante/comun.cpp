/*
 * Reads an order's state, charge lines and held advances from the database, and turns those lines
 * into the sale lines and totals used to charge them. The lines read by lineas_cobro go through
 * lineas_venta to totales_de, and that half needs no connection. Nothing here writes to the
 * database.
 */
#include "restaurante/comun.hpp"

#include "util/money.hpp"
#include "ventas/ventas_comun.hpp"

namespace pos::restaurante {

bool abierto(std::string_view estado) { return estado == "ABIERTO" || estado == "CUENTA_PEDIDA"; }

std::optional<std::string> estado_pedido(Conn& c, int64_t pedido_id) {
  {
    auto st = c.prepare("SELECT estado FROM rest_pedidos_abiertos WHERE id = ?1");
    st.bind_all(pedido_id);
    // A missing order and an order whose state is NULL both come back as nullopt.
    if (!st.step() || st.is_null(0)) return std::nullopt;
    return st.text(0);
  }
}

std::vector<LineaCobro> lineas_cobro(Conn& c, int64_t pedido_id) {
  std::vector<LineaCobro> out;
  // The column positions are the indexes read in the loop, so a new column belongs at the end. A
  // NULL requiere_serie counts as not sold by serial.
  auto st = c.prepare(R"(SELECT i.producto_id, i.cantidad, i.precio_unit, i.iva_porcentaje, i.incluye_iva,
      i.info_adicional, COALESCE(p.requiere_serie, 0) FROM rest_pedido_items i JOIN productos p ON p.id = i.producto_id
      WHERE i.pedido_id = ?1 ORDER BY i.id)");
  st.bind_all(pedido_id);
  while (st.step()) {
    LineaCobro l;
    l.producto_id = st.i64(0);
    l.cantidad = st.num(1);
    l.precio_unit = st.num(2);
    l.iva_porcentaje = st.num(3);
    l.incluye_iva = st.i64(4) != 0;
    l.info_adicional = st.opt_text(5);
    l.por_serie = st.i64(6) != 0;
    out.push_back(std::move(l));
  }
  return out;
}

VentaDetalle linea_venta(const LineaCobro& l) {
  VentaDetalle d;
  d.producto_id = l.producto_id;
  d.cantidad = l.cantidad;
  const double r = l.iva_porcentaje;
  d.precio_unitario = ventas::precio_de_linea(l.precio_unit, 0, r, l.incluye_iva).precio_unitario;
  d.iva_porcentaje = r;
  // A line at 0 % is never marked as VAT-included, whatever its flag says, because its price holds
  // no VAT to take out.
  d.iva_incluido = l.incluye_iva && r > 0;
  d.info_adicional = l.info_adicional;
  return d;
}

std::vector<VentaDetalle> lineas_venta(const std::vector<LineaCobro>& lineas) {
  std::vector<VentaDetalle> out;
  out.reserve(lineas.size());
  for (const auto& l : lineas) out.push_back(linea_venta(l));
  return out;
}

TotalesPedido totales_de(const std::vector<VentaDetalle>& lineas) {
  auto t = ventas::calcular_totales(lineas, 0);
  return {round_cents(t.sin_iva + t.con_iva), t.iva, t.total};
}

int64_t abonos_retenidos_centavos(Conn& c, int64_t pedido_id) {
  // SUM over no rows is NULL in SQL, so an order without held advances relies on suma_o_cero to
  // give zero.
  return a_centavos(suma_o_cero(c, "SELECT SUM(monto) FROM rest_pedido_abonos WHERE pedido_id = ?1 AND estado = 'HOLDING'",
                                pedido_id));
}

std::string con_estado(std::string_view texto, std::string_view estado) {
  return std::string(texto) + " " + std::string(estado);
}

// Reads the row the caller has already stepped to; it does not step the statement itself.
PedidoAbierto leer_pedido(const Stmt& st) {
  PedidoAbierto p;
  p.id = st.i64(0);
  p.mesa_id = st.i64(1);
  p.mesero_id = st.opt_i64(2);
  p.mesero_nombre = st.opt_text(3);
  p.comensales = static_cast<int32_t>(st.i64(4));
  p.estado = st.text(5);
  p.observacion = st.opt_text(6);
  p.fecha_apertura = st.opt_text(7);
  p.fecha_cuenta = st.opt_text(8);
  p.fecha_cierre = st.opt_text(9);
  p.venta_id = st.opt_i64(10);
  return p;
}

}  // namespace pos::restaurante
