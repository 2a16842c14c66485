/*
 * Decides which actions an order, a line, a part of a split bill or a table allows. Reading and
 * deciding are kept apart: leer_estado_pedido, contar_partes and uso_mesa query the database,
 * while the acciones_ functions work only from the values they are given. acciones_item builds on
 * the result of acciones_pedido, so a line follows the limits of its order.
 */
#include "restaurante/acciones.hpp"

#include "restaurante/comun.hpp"
#include "util/money.hpp"

namespace pos::restaurante {

void contar_partes(Conn& c, int64_t pedido_id, EstadoPedido& e) {
  // Each comparison yields 1 or 0, so the SUM counts charged parts; over no rows it is NULL, which
  // COALESCE turns into 0.
  auto st = c.prepare(R"(SELECT COUNT(*), COALESCE(SUM(estado = 'COBRADA'), 0) FROM rest_subcuentas
                         WHERE pedido_id = ?1)");
  st.bind_all(pedido_id);
  if (st.step()) {
    e.partes = st.i64(0);
    e.partes_cobradas = st.i64(1);
  }
}

std::optional<EstadoPedido> leer_estado_pedido(Conn& c, int64_t pedido_id) {
  auto estado = estado_pedido(c, pedido_id);
  if (!estado) return std::nullopt;
  EstadoPedido e;
  e.estado = std::move(*estado);
  contar_partes(c, pedido_id, e);
  const auto lineas = lineas_cobro(c, pedido_id);
  e.items = static_cast<int64_t>(lineas.size());
  // Goes through the same lineas_venta conversion that the charge uses, and is kept in whole
  // cents, so the comparisons in acciones_pedido are exact.
  e.total = a_centavos(totales_de(lineas_venta(lineas)).total);
  e.sin_enviar = c.scalar_i64(R"(SELECT COUNT(*) FROM rest_pedido_items i JOIN productos p ON p.id = i.producto_id
                                 WHERE i.pedido_id = ?1 AND i.enviado_cocina = 0)",
                              pedido_id)
                     .value_or(0);
  e.abonado = abonos_retenidos_centavos(c, pedido_id);
  return e;
}

AccionesPedido acciones_pedido(const EstadoPedido& e) {
  const bool abierto = restaurante::abierto(e.estado);
  const bool dividido = e.partes > 0;
  // The balance can fall below zero when lines are taken off after an advance: a total of 1500
  // cents with 2000 held leaves -500, which rules out abonar, dividir and cobrar alike.
  const bool con_saldo = e.total - e.abonado > 0;
  AccionesPedido a;
  // A split bill is charged part by part from the lines it was split with.
  a.cambiar_items = abierto && !dividido;
  a.enviar_cocina = abierto && e.sin_enviar > 0;
  a.pedir_cuenta = abierto && e.items > 0;
  a.unir_mesas = abierto;
  a.abonar = abierto && !dividido && con_saldo;
  a.dividir = abierto && !dividido && e.total > 0 && con_saldo;
  // A charged part is a sale: the split stays until the others are charged.
  a.cancelar_division = abierto && dividido && e.partes_cobradas == 0;
  // A cent of rounding between the advances and the total is let through.
  a.cobrar = abierto && !dividido && e.items > 0 && e.abonado <= e.total + 1;
  a.cancelar = abierto && e.partes_cobradas == 0;
  a.reimprimir_cuenta = abierto && e.estado == "CUENTA_PEDIDA";
  return a;
}

AccionesItem acciones_item(const AccionesPedido& pedido, bool enviado_cocina, std::string_view destino) {
  // A line already sent still comes off when its destino is DIRECTO, but not from a split or
  // closed order.
  return {.quitar = pedido.cambiar_items && (!enviado_cocina || destino == "DIRECTO")};
}

AccionesSubcuenta acciones_subcuenta(std::string_view estado_pedido, std::string_view estado_parte) {
  return {.cobrar = abierto(estado_pedido) && estado_parte == "PENDIENTE"};
}

AccionesMesa acciones_mesa(bool con_pedido_propio, bool unida) {
  const bool libre = !con_pedido_propio && !unida;
  return {.abrir_pedido = libre, .eliminar = libre};
}

UsoMesa uso_mesa(Conn& c, int64_t mesa_id) {
  UsoMesa u;
  u.con_pedido_propio = c.scalar_i64(R"(SELECT COUNT(*) FROM rest_pedidos_abiertos
                                        WHERE mesa_id = ?1 AND estado IN ('ABIERTO', 'CUENTA_PEDIDA'))",
                                     mesa_id)
                            .value_or(0) > 0;
  u.unida = c.scalar_i64(R"(SELECT COUNT(*) FROM rest_pedido_mesas_extra e
                            JOIN rest_pedidos_abiertos q ON q.id = e.pedido_id
                            WHERE e.mesa_id = ?1 AND q.estado IN ('ABIERTO', 'CUENTA_PEDIDA'))",
                         mesa_id)
                .value_or(0) > 0;
  return u;
}

}  // namespace pos::restaurante
