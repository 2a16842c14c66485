/*
 * Reads from the database all that a ticket prints and gathers it into plain structures, so that
 * printing needs no further query. A sale is put together from its row, its lines, the customer's
 * name, the parts of a mixed payment and, on request, the components of its combos. A credit note
 * is reshaped into the same sale structure, with its refund kept beside it. The functions work on
 * the caller's connection and begin no transaction themselves, so several reads agree with each
 * other only as far as the caller sees to it. Exceptions from the queries become error results,
 * except in the combo check, which answers false.
 */
#include "printing/lectura_ticket.hpp"
#include "db/fallos_de_registro.hpp"

#include "app/ajustes.hpp"
#include "db/filas.hpp"
#include "db/filas_config.hpp"
#include "db/filas_ventas.hpp"
#include "db/nombres.hpp"
#include "printing/formato.hpp"

namespace pos::impresion {

namespace {

// One part of a mixed payment as stored; a part without a form or an amount
// is not printed.
struct ParteDePago {
  // Form and amount are optional so that a row lacking either can be recognised and skipped
  // instead of being printed as a blank or a zero.
  std::optional<std::string> forma_pago;
  std::optional<double> monto;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> referencia;
  POS_RECORD(ParteDePago, POS_ALL, POS_OPT(forma_pago), POS_OPT(monto), POS_OPT(banco_nombre), POS_OPT(referencia))
};

// One component of a combo; one without a name or a quantity is not printed.
struct ComponenteDeCombo {
  std::optional<std::string> nombre;
  std::optional<double> cantidad;
  POS_RECORD(ComponenteDeCombo, POS_ALL, POS_OPT(nombre), POS_OPT(cantidad))
};

// A credit note's row as its ticket prints it. The sale it refers to must be
// there even though the ticket does not print it.
struct NotaCreditoTicket {
  // The required fields that may be NULL in old or simple notes get their defaults in the query
  // below; the two optional ones stay absent when NULL.
  std::string numero;
  int64_t venta_id = 0;
  std::string motivo;
  std::string fecha;
  int64_t cliente_id = 0;
  std::string estado_sri;
  std::optional<std::string> autorizacion_sri;
  std::optional<std::string> clave_acceso;
  double total = 0;
  double subtotal_sin_iva = 0;
  double subtotal_con_iva = 0;
  double iva = 0;
  std::string metodo_reembolso;
  double monto_efectivo_devuelto = 0;
  double monto_transfer_devuelto = 0;
  double monto_credito_devuelto = 0;
  POS_RECORD(NotaCreditoTicket, POS_ALL, POS_REQ(numero), POS_REQ(venta_id), POS_REQ(motivo), POS_REQ(fecha),
             POS_REQ(cliente_id), POS_REQ(estado_sri), POS_OPT(autorizacion_sri), POS_OPT(clave_acceso),
             POS_REQ(total), POS_REQ(subtotal_sin_iva), POS_REQ(subtotal_con_iva), POS_REQ(iva),
             POS_REQ(metodo_reembolso), POS_REQ(monto_efectivo_devuelto), POS_REQ(monto_transfer_devuelto),
             POS_REQ(monto_credito_devuelto))
};

// The defaults stand in for NULL columns: a note without refund data reads as EFECTIVO with three
// amounts of 0, and one without a customer as customer 1. The aliases keep the column names equal
// to the fields of NotaCreditoTicket.
constexpr const char* kSelectNotaCreditoTicket = R"(SELECT numero, venta_id, motivo, fecha,
       COALESCE(cliente_id, 1) AS cliente_id, COALESCE(estado_sri, 'NO_APLICA') AS estado_sri, autorizacion_sri,
       clave_acceso, total, subtotal_sin_iva, subtotal_con_iva, iva,
       COALESCE(metodo_reembolso, 'EFECTIVO') AS metodo_reembolso,
       COALESCE(monto_efectivo_devuelto, 0) AS monto_efectivo_devuelto,
       COALESCE(monto_transfer_devuelto, 0) AS monto_transfer_devuelto,
       COALESCE(monto_credito_devuelto, 0) AS monto_credito_devuelto
FROM notas_credito WHERE id = ?1)";

// A line of a credit note with its product's name, every figure required.
struct LineaNotaCreditoTicket {
  int64_t id = 0;
  std::optional<int64_t> producto_id;
  std::string nombre_producto;
  double cantidad = 0;
  double precio_unitario = 0;
  double descuento = 0;
  double iva_porcentaje = 0;
  double subtotal = 0;
  POS_RECORD(LineaNotaCreditoTicket, POS_ALL, POS_REQ(id), POS_OPT(producto_id), POS_REQ(nombre_producto),
             POS_REQ(cantidad), POS_REQ(precio_unitario), POS_REQ(descuento), POS_REQ(iva_porcentaje),
             POS_REQ(subtotal))
};

// The lines of credit note ?1 whose product still exists.
constexpr const char* kSelectLineasNotaCreditoTicket = R"(SELECT d.id, d.nota_credito_id, d.producto_id,
p.nombre AS nombre_producto, d.cantidad, d.precio_unitario, d.descuento, d.iva_porcentaje, d.subtotal
FROM nota_credito_detalles d
JOIN productos p ON d.producto_id = p.id
WHERE d.nota_credito_id = ?1)";

}  // namespace

Result<Venta> leer_venta_impresion(Conn& c, int64_t id) {
  try {
    // The void mark as 0 or 1 (NULL on rows from before the column reads as 0).
    auto st = c.prepare(std::string("SELECT ") + filas::kColumnasVenta +
                        ", v.tipo_estado, COALESCE(v.anulada, 0) <> 0 AS anulada " + filas::kDesdeVenta +
                        " WHERE v.id = ?1");
    st.bind_all(id);
    // A sale that does not exist has its own kind of error, so the caller can tell it from a read
    // that failed, which ends as Invalido below.
    if (!st.step()) return fail(Error::no_encontrado("Venta no encontrada"));
    Venta v = filas::leer_venta(st, filas::Rigor::Convertida);
    return v;
  } catch (const std::exception& e) {
    return fail(TipoError::Invalido, e.what());
  }
}

// A sale without lines answers an empty list, not an error.
Result<std::vector<VentaDetalle>> leer_detalles_venta_impresion(Conn& c, int64_t venta_id) {
  try {
    auto st = c.prepare(filas::kSelectLineasVenta);
    st.bind_all(venta_id);
    std::vector<VentaDetalle> out;
    while (st.step()) out.push_back(filas::leer_linea_venta(st, filas::Rigor::Convertida));
    return out;
  } catch (const std::exception& e) {
    return fail(TipoError::Invalido, e.what());
  }
}

Result<Configuracion> leer_configuracion_impresion(Conn& c) {
  try {
    Configuracion out;
    // Each pair is moved out of the temporary list; if a key came twice, the later value would
    // replace the earlier one.
    for (auto& [key, value] : leer_todos_config(c, filas::Rigor::Convertida)) out[std::move(key)] = std::move(value);
    return out;
  } catch (const std::exception& e) {
    return fail(TipoError::Invalido, e.what());
  }
}

Result<std::vector<PagoMixto>> leer_pagos_venta_impresion(Conn& c, int64_t venta_id) {
  std::vector<PagoMixto> out;
  try {
    // The LEFT JOIN keeps the parts paid without a bank, such as cash, with an absent bank name.
    // Ordering by id prints the parts in the order they were inserted.
    auto st = c.prepare(R"(SELECT pv.forma_pago, pv.monto, b.nombre AS banco_nombre, pv.referencia
FROM pagos_venta pv
LEFT JOIN cuentas_banco b ON pv.banco_id = b.id
WHERE pv.venta_id = ?1 ORDER BY pv.id ASC)");
    st.bind_all(venta_id);
    while (st.step()) {
      auto p = filas::leer<ParteDePago>(st, filas::Rigor::Convertida);
      // Checked before the two are dereferenced below. The parts that are left out make the
      // printed ones add up to less than was stored.
      if (!p.forma_pago || !p.monto) continue;
      // C++ requires these designated initializers to follow the order in which PagoMixto declares
      // its fields.
      out.push_back({.forma_pago = std::move(*p.forma_pago),
                     .monto = *p.monto,
                     .referencia = std::move(p.referencia),
                     .banco_nombre = std::move(p.banco_nombre)});
    }
  } catch (const std::exception& e) {
    return fail(TipoError::Invalido, e.what());
  }
  return out;
}

bool es_producto_combo(Conn& c, int64_t producto_id) {
  try {
    // The query answers 1 for the two combo types and 0 for the rest, with a NULL type counted as
    // SIMPLE. A product that does not exist gives no value, which also reads as false.
    auto r = c.scalar_i64(
        "SELECT COALESCE(tipo_producto, 'SIMPLE') IN ('COMBO_FIJO', 'COMBO_FLEXIBLE') FROM productos WHERE id = ?1",
        producto_id);
    return r && *r != 0;
  } catch (const std::exception&) {
    // A failed check counts as not a combo, so the ticket is printed without components instead of
    // being refused.
    return false;
  }
}

namespace {

// Components by name and quantity, read by a query that selects the two
// for one id; a component without either is left out.
Result<std::vector<ComponenteComboTicket>> leer_componentes(Conn& c, const char* sql, int64_t id) {
  std::vector<ComponenteComboTicket> out;
  try {
    // Both callers pass a query with a single parameter, ?1, and the columns nombre and cantidad.
    auto st = c.prepare(sql);
    st.bind_all(id);
    while (st.step()) {
      auto k = filas::leer<ComponenteDeCombo>(st, filas::Rigor::Convertida);
      // Tested before the moves below, which dereference both.
      if (!k.nombre || !k.cantidad) continue;
      out.push_back({std::move(*k.nombre), *k.cantidad});
    }
  } catch (const std::exception& e) {
    return fail(TipoError::Invalido, e.what());
  }
  return out;
}

}  // namespace

// The combo as defined now, with the quantities for one unit; the caller multiplies them by the
// quantity of the line.
Result<std::vector<ComponenteComboTicket>> leer_componentes_combo_impresion(Conn& c, int64_t producto_id) {
  return leer_componentes(c, R"(SELECT p.nombre, c.cantidad FROM producto_componentes c
INNER JOIN productos p ON c.producto_hijo_id = p.id
WHERE c.producto_padre_id = ?1 ORDER BY c.orden ASC, c.id ASC)",
                          producto_id);
}

// The components recorded for one line of a sale. Their quantities are already those of the whole
// line and are used without multiplying. An empty list means that nothing was recorded.
Result<std::vector<ComponenteComboTicket>> leer_componentes_vendidos(Conn& c, int64_t venta_detalle_id) {
  return leer_componentes(c, R"(SELECT p.nombre, k.cantidad FROM venta_detalle_combo k
INNER JOIN productos p ON k.producto_hijo_id = p.id
WHERE k.venta_detalle_id = ?1 ORDER BY k.id ASC)",
                          venta_detalle_id);
}

// The first read that answers an error ends the whole gathering, so a ticket is never put together
// from part of the data. With con_combos false the component queries are skipped and combos stays
// empty.
Result<VentaParaImprimir> reunir_venta_para_imprimir(Conn& c, int64_t venta_id, bool con_combos) {
  VentaParaImprimir r;
  auto venta = leer_venta_impresion(c, venta_id);
  if (!venta) return fail(venta.error());
  r.datos.venta = std::move(*venta);
  auto detalles = leer_detalles_venta_impresion(c, venta_id);
  if (!detalles) return fail(detalles.error());
  r.datos.detalles = std::move(*detalles);
  // A sale without a customer id leaves the name as DatosTicket initialises it.
  if (r.datos.venta.cliente_id) r.datos.nombre_cliente = nombre_cliente(c, *r.datos.venta.cliente_id);
  // The parts are read only for a mixed payment; for any other form the list stays empty.
  if (es_pago_mixto(r.datos.venta.forma_pago)) {
    auto pagos = leer_pagos_venta_impresion(c, venta_id);
    if (!pagos) return fail(pagos.error());
    r.pagos = std::move(*pagos);
  }
  if (con_combos) {
    for (const auto& d : r.datos.detalles) {
      // What the line took, as recorded when it was sold: a reprint after the
      // combo changed still shows what the customer got.
      if (!d.id) continue;
      auto vendidos = leer_componentes_vendidos(c, *d.id);
      if (!vendidos) return fail(vendidos.error());
      if (!vendidos->empty()) {
        // Keyed by the line's id and not by the product's, so the same combo sold on two lines
        // keeps two separate lists.
        r.combos.emplace(*d.id, std::move(*vendidos));
        continue;
      }
      // Sales of versions that recorded nothing: the combo's definition is all there is.
      if (!d.producto_id || !es_producto_combo(c, *d.producto_id)) continue;
      auto comp = leer_componentes_combo_impresion(c, *d.producto_id);
      if (!comp) return fail(comp.error());
      // The definition holds quantities for one combo: with 3 units of a product in it and 2
      // combos on the line, the ticket shows 6.
      for (auto& k : *comp) k.cantidad *= d.cantidad;
      // Stored even when the definition has no components, so such a combo has an entry with an
      // empty list while a simple product has none.
      r.combos.emplace(*d.id, std::move(*comp));
    }
  }
  return r;
}

Result<DatosTicket> reunir_nota_credito_para_imprimir(Conn& c, int64_t nc_id) {
  DatosTicket d;
  // A reference into the result: what is written to v from here on fills d.venta.
  Venta& v = d.venta;
  Devolucion dev;
  try {
    auto st = c.prepare(kSelectNotaCreditoTicket);
    st.bind_all(nc_id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Nota de crédito no encontrada");
    auto nc = filas::leer<NotaCreditoTicket>(st, filas::Rigor::Convertida);
    // The id is that of the credit note. The id of the sale it refers to is read but not carried
    // over.
    v.id = nc_id;
    v.numero = std::move(nc.numero);
    dev.motivo = std::move(nc.motivo);
    v.fecha = std::move(nc.fecha);
    v.cliente_id = nc.cliente_id;
    v.estado_sri = std::move(nc.estado_sri);
    v.autorizacion_sri = std::move(nc.autorizacion_sri);
    v.clave_acceso = std::move(nc.clave_acceso);
    v.total = nc.total;
    v.subtotal_sin_iva = nc.subtotal_sin_iva;
    v.subtotal_con_iva = nc.subtotal_con_iva;
    v.iva = nc.iva;
    dev.metodo = std::move(nc.metodo_reembolso);
    dev.efectivo = nc.monto_efectivo_devuelto;
    dev.transferencia = nc.monto_transfer_devuelto;
    dev.credito = nc.monto_credito_devuelto;
  } catch (const std::exception& e) {
    return fail(fallo_de_lectura(e));
  }
  v.descuento = 0;
  // With the total as the amount received the change is 0: a note for 25.00 shows 25.00 received.
  // The discount above is zero for the document as a whole, while the lines keep their own.
  v.monto_recibido = v.total;
  v.cambio = 0;
  // Form of payment and observation are taken from dev, so both must be set before it is moved
  // into the result.
  v.forma_pago = dev.metodo;
  // State and document type are fixed here, not read from the row; the tax authority's state is
  // kept apart in estado_sri.
  v.estado = "COMPLETADA";
  v.tipo_documento = "NOTA_CREDITO";
  v.observacion = "DEVOLUCIÓN \u2014 Motivo: " + dev.motivo + " | Reembolsado: efectivo " + dinero(dev.efectivo) +
                  " / transferencia " + dinero(dev.transferencia) + " / crédito " + dinero(dev.credito);
  d.devolucion = std::move(dev);
  try {
    auto st = c.prepare(kSelectLineasNotaCreditoTicket);
    st.bind_all(nc_id);
    while (st.step()) {
      auto f = filas::leer<LineaNotaCreditoTicket>(st, filas::Rigor::Convertida);
      VentaDetalle l;
      l.id = f.id;
      // For a credit note this holds the note's id, the same value as v.id.
      l.venta_id = nc_id;
      l.producto_id = f.producto_id;
      l.nombre_producto = std::move(f.nombre_producto);
      l.cantidad = f.cantidad;
      l.precio_unitario = f.precio_unitario;
      l.descuento = f.descuento;
      l.iva_porcentaje = f.iva_porcentaje;
      l.subtotal = f.subtotal;
      d.detalles.push_back(std::move(l));
    }
  } catch (const std::exception& e) {
    return fail(TipoError::Invalido, e.what());
  }
  // The customer id is present here because the query replaces a NULL with 1, and the field it is
  // read into is not optional.
  d.nombre_cliente = nombre_cliente(c, *v.cliente_id);
  return d;
}

}  // namespace pos::impresion
