#include "printing/lectura_ticket.hpp"

#include "printing/columnas.hpp"
#include "printing/formato.hpp"

namespace pos::impresion {

Result<Venta> leer_venta_impresion(Conn& c, int64_t id) {
  try {
    auto st = c.prepare(R"(SELECT id, numero, cliente_id, fecha, subtotal_sin_iva, subtotal_con_iva, descuento, iva,
       total, forma_pago, monto_recibido, cambio, estado, tipo_documento, estado_sri, autorizacion_sri,
       clave_acceso, observacion, numero_factura, establecimiento, punto_emision, tipo_estado,
       COALESCE(anulada, 0) <> 0
FROM ventas WHERE id = ?1)");
    st.bind_all(id);
    if (!st.step()) return fail(kSinFilas);
    Venta v;
    v.id = entero_requerido(st, 0);
    v.numero = texto_requerido(st, 1);
    v.cliente_id = st.opt_i64(2);
    v.fecha = st.opt_text(3);
    v.subtotal_sin_iva = numero_requerido(st, 4);
    v.subtotal_con_iva = numero_requerido(st, 5);
    v.descuento = numero_requerido(st, 6);
    v.iva = numero_requerido(st, 7);
    v.total = numero_requerido(st, 8);
    v.forma_pago = texto_requerido(st, 9);
    v.monto_recibido = numero_requerido(st, 10);
    v.cambio = numero_requerido(st, 11);
    v.estado = texto_requerido(st, 12);
    v.tipo_documento = texto_requerido(st, 13);
    v.estado_sri = st.opt_text(14).value_or("NO_APLICA");
    v.autorizacion_sri = st.opt_text(15);
    v.clave_acceso = st.opt_text(16);
    v.observacion = st.opt_text(17);
    v.numero_factura = st.opt_text(18);
    v.establecimiento = st.opt_text(19);
    v.punto_emision = st.opt_text(20);
    v.tipo_estado = st.opt_text(21);
    v.anulada = st.opt_i64(22);
    return v;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

Result<std::vector<VentaDetalle>> leer_detalles_venta_impresion(Conn& c, int64_t venta_id) {
  try {
    auto st = c.prepare(R"(SELECT d.id, d.venta_id, d.producto_id, p.nombre, d.cantidad,
d.precio_unitario, d.descuento, d.iva_porcentaje, d.subtotal, d.info_adicional,
d.unidad_nombre, COALESCE(d.factor_unidad, 1) as factor_unidad
FROM venta_detalles d
LEFT JOIN productos p ON d.producto_id = p.id
WHERE d.venta_id = ?1)");
    st.bind_all(venta_id);
    std::vector<VentaDetalle> out;
    while (st.step()) {
      VentaDetalle d;
      d.id = entero_requerido(st, 0);
      d.venta_id = entero_requerido(st, 1);
      d.producto_id = st.opt_i64(2);
      d.nombre_producto = st.opt_text(3);
      d.cantidad = numero_requerido(st, 4);
      d.precio_unitario = numero_requerido(st, 5);
      d.descuento = numero_requerido(st, 6);
      d.iva_porcentaje = numero_requerido(st, 7);
      d.subtotal = numero_requerido(st, 8);
      d.info_adicional = st.opt_text(9);
      d.unidad_nombre = st.opt_text(10);
      d.factor_unidad = st.opt_num(11);
      out.push_back(std::move(d));
    }
    return out;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

std::optional<std::string> leer_nombre_cliente(Conn& c, int64_t cliente_id) {
  try {
    return c.scalar_text("SELECT nombre FROM clientes WHERE id = ?1", cliente_id);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

Result<Configuracion> leer_configuracion_impresion(Conn& c) {
  try {
    auto st = c.prepare("SELECT key, value FROM config");
    Configuracion out;
    while (st.step()) out[texto_requerido(st, 0)] = texto_requerido(st, 1);
    return out;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

Result<std::vector<PagoMixto>> leer_pagos_venta_impresion(Conn& c, int64_t venta_id) {
  std::vector<PagoMixto> out;
  try {
    auto st = c.prepare(R"(SELECT pv.forma_pago, pv.monto, b.nombre, pv.referencia
FROM pagos_venta pv
LEFT JOIN cuentas_banco b ON pv.banco_id = b.id
WHERE pv.venta_id = ?1 ORDER BY pv.id ASC)");
    st.bind_all(venta_id);
    while (st.step()) {
      if (st.is_null(0) || st.is_null(1)) continue;
      out.push_back(
          {.forma_pago = st.text(0), .monto = st.num(1), .referencia = st.opt_text(3), .banco_nombre = st.opt_text(2)});
    }
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return out;
}

bool es_producto_combo(Conn& c, int64_t producto_id) {
  try {
    auto r = c.scalar_i64(
        "SELECT COALESCE(tipo_producto, 'SIMPLE') IN ('COMBO_FIJO', 'COMBO_FLEXIBLE') FROM productos WHERE id = ?1",
        producto_id);
    return r && *r != 0;
  } catch (const std::exception&) {
    return false;
  }
}

Result<std::vector<ComponenteComboTicket>> leer_componentes_combo_impresion(Conn& c, int64_t producto_id) {
  std::vector<ComponenteComboTicket> out;
  try {
    auto st = c.prepare(R"(SELECT p.nombre, c.cantidad FROM producto_componentes c
INNER JOIN productos p ON c.producto_hijo_id = p.id
WHERE c.producto_padre_id = ?1 ORDER BY c.orden ASC, c.id ASC)");
    st.bind_all(producto_id);
    while (st.step()) {
      if (st.is_null(0) || st.is_null(1)) continue;
      out.push_back({st.text(0), st.num(1)});
    }
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return out;
}

Result<VentaParaImprimir> reunir_venta_para_imprimir(Conn& c, int64_t venta_id, bool con_combos) {
  VentaParaImprimir r;
  auto venta = leer_venta_impresion(c, venta_id);
  if (!venta) return fail(venta.error());
  r.datos.venta = std::move(*venta);
  auto detalles = leer_detalles_venta_impresion(c, venta_id);
  if (!detalles) return fail(detalles.error());
  r.datos.detalles = std::move(*detalles);
  if (r.datos.venta.cliente_id) r.datos.nombre_cliente = leer_nombre_cliente(c, *r.datos.venta.cliente_id);
  if (es_pago_mixto(r.datos.venta.forma_pago)) {
    auto pagos = leer_pagos_venta_impresion(c, venta_id);
    if (!pagos) return fail(pagos.error());
    r.pagos = std::move(*pagos);
  }
  if (con_combos) {
    for (const auto& d : r.datos.detalles) {
      if (!d.producto_id || r.combos.contains(*d.producto_id) || !es_producto_combo(c, *d.producto_id)) continue;
      auto comp = leer_componentes_combo_impresion(c, *d.producto_id);
      if (!comp) return fail(comp.error());
      r.combos.emplace(*d.producto_id, std::move(*comp));
    }
  }
  return r;
}

Result<DatosTicket> reunir_nota_credito_para_imprimir(Conn& c, int64_t nc_id) {
  DatosTicket d;
  Venta& v = d.venta;
  Devolucion dev;
  try {
    auto st = c.prepare(R"(SELECT numero, venta_id, motivo, fecha, COALESCE(cliente_id, 1),
       COALESCE(estado_sri, 'NO_APLICA'), autorizacion_sri, clave_acceso, total, subtotal_sin_iva,
       subtotal_con_iva, iva, COALESCE(metodo_reembolso, 'EFECTIVO'), COALESCE(monto_efectivo_devuelto, 0),
       COALESCE(monto_transfer_devuelto, 0), COALESCE(monto_credito_devuelto, 0)
FROM notas_credito WHERE id = ?1)");
    st.bind_all(nc_id);
    if (!st.step()) return fail("Nota de crédito no encontrada");
    v.id = nc_id;
    v.numero = texto_requerido(st, 0);
    entero_requerido(st, 1);
    dev.motivo = texto_requerido(st, 2);
    v.fecha = texto_requerido(st, 3);
    v.cliente_id = entero_requerido(st, 4);
    v.estado_sri = texto_requerido(st, 5);
    v.autorizacion_sri = st.opt_text(6);
    v.clave_acceso = st.opt_text(7);
    v.total = numero_requerido(st, 8);
    v.subtotal_sin_iva = numero_requerido(st, 9);
    v.subtotal_con_iva = numero_requerido(st, 10);
    v.iva = numero_requerido(st, 11);
    dev.metodo = texto_requerido(st, 12);
    dev.efectivo = numero_requerido(st, 13);
    dev.transferencia = numero_requerido(st, 14);
    dev.credito = numero_requerido(st, 15);
  } catch (const std::exception&) {
    return fail("Nota de crédito no encontrada");
  }
  v.descuento = 0;
  v.monto_recibido = v.total;
  v.cambio = 0;
  v.forma_pago = dev.metodo;
  v.estado = "COMPLETADA";
  v.tipo_documento = "NOTA_CREDITO";
  v.observacion = "DEVOLUCION \u2014 Motivo: " + dev.motivo + " | Reembolsado: efectivo $" + dos_decimales(dev.efectivo) +
                  " / transfer $" + dos_decimales(dev.transferencia) + " / credito $" + dos_decimales(dev.credito);
  d.devolucion = std::move(dev);
  try {
    auto st = c.prepare(R"(SELECT d.id, d.nota_credito_id, d.producto_id, p.nombre, d.cantidad,
d.precio_unitario, d.descuento, d.iva_porcentaje, d.subtotal
FROM nota_credito_detalles d
JOIN productos p ON d.producto_id = p.id
WHERE d.nota_credito_id = ?1)");
    st.bind_all(nc_id);
    while (st.step()) {
      VentaDetalle l;
      l.id = entero_requerido(st, 0);
      l.venta_id = nc_id;
      l.producto_id = st.opt_i64(2);
      l.nombre_producto = texto_requerido(st, 3);
      l.cantidad = numero_requerido(st, 4);
      l.precio_unitario = numero_requerido(st, 5);
      l.descuento = numero_requerido(st, 6);
      l.iva_porcentaje = numero_requerido(st, 7);
      l.subtotal = numero_requerido(st, 8);
      d.detalles.push_back(std::move(l));
    }
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  d.nombre_cliente = leer_nombre_cliente(c, *v.cliente_id);
  return d;
}

}  // namespace pos::impresion
