// Drafts and quotations: documents shaped like a sale, numbered from their own
// sequences, with none of a sale's effects.
#include "ventas/ventas.hpp"
#include "ventas/ventas_comun.hpp"
#include "ventas/ventas_filas.hpp"
#include "reglas/acciones_venta.hpp"
#include "util/money.hpp"

namespace pos::ventas {

namespace {

// Stores a draft or quotation ("BORRADOR", "COTIZACION"; numbered "BR-…"
// and "COT-…" by their counters) in one transaction. Its amounts are computed as the sale computes them, rounded
// to cents, so a quotation shows what the sale made from it will charge.
Result<VentaCompleta> guardar_documento_sin_efectos(Context& ctx, NuevaVenta v, const std::string& tipo_estado) {
  auto s = ctx.sesion->get();
  if (auto e = documento_y_pago_invalidos(v)) return fail(TipoError::Invalido, *e);

  auto db = ctx.db->lock();
  Conn& c = *db;
  marcar_iva_incluido(c, v.items);
  const TotalesVenta t = calcular_totales(v.items, v.descuento);
  const std::vector<double>& subtotales = t.subtotales;
  const double sin = t.sin_iva, con = t.con_iva, iva = t.iva, total = t.total;
  if (auto e = validar_importes(v, total)) return fail(TipoError::Invalido, *e);
  if (auto e = primer_importe_invalido({{"El subtotal sin IVA", sin}, {"El subtotal con IVA", con}, {"El IVA", iva}}))
    return fail(TipoError::Invalido, *e);

  // One transaction: a failed save leaves no partial document behind and
  // no number taken.
  Transaction tx(c);
  if (auto e = validar_precio_minimo(c, v.items)) return fail(TipoError::Invalido, *e);
  if (auto e = validar_cantidades(c, v.items)) return fail(TipoError::Invalido, *e);

  const std::string clave = tipo_estado + "_SEQ";
  int64_t sec = leer_secuencial(c, "001", "001", clave);
  const std::string numero = numeracion::numero_de_secuencial("001", "001", clave, sec);
  const int64_t cliente_id = v.cliente_id.value_or(1);

  c.run(R"(INSERT INTO ventas (numero, cliente_id, subtotal_sin_iva, subtotal_con_iva, descuento, iva, total,
           forma_pago, monto_recibido, cambio, estado, tipo_documento, estado_sri, observacion, usuario, usuario_id,
           tipo_estado)
           VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, 0, 'PENDIENTE', ?9, 'NO_APLICA', ?10, ?11, ?12, ?13))",
        numero, cliente_id, sin, con, t.descuento, iva, total, v.forma_pago, v.tipo_documento, v.observacion,
        s->nombre, s->usuario_id, tipo_estado);
  const int64_t venta_id = c.last_insert_id();

  for (size_t i = 0; i < v.items.size(); ++i) {
    const auto& d = v.items[i];
    c.run(R"(INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, descuento, iva_porcentaje,
             subtotal, info_adicional, iva_incluido) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))",
          venta_id, d.producto_id, d.cantidad, d.precio_unitario, d.descuento, d.iva_porcentaje, subtotales[i],
          d.info_adicional, d.iva_incluido);
  }
  avanzar_secuencial(c, "001", "001", clave);
  // The reply is the stored document as retrieving it answers, never the request.
  auto guardada = leer_venta_guardada(c, venta_id);
  if (!guardada) return fail(guardada.error());
  tx.commit();
  return std::move(*guardada);
}

struct GuardarBorradorArgs {
  NuevaVenta venta{};
  POS_RECORD(GuardarBorradorArgs, POS_ALL, POS_REQ(venta))
};

Result<VentaCompleta> guardar_borrador(Context& ctx, GuardarBorradorArgs a) {
  return guardar_documento_sin_efectos(ctx, a.venta, "BORRADOR");
}

struct GuardarCotizacionArgs {
  NuevaVenta venta{};
  POS_RECORD(GuardarCotizacionArgs, POS_ALL, POS_REQ(venta))
};

Result<VentaCompleta> guardar_cotizacion(Context& ctx, GuardarCotizacionArgs a) {
  return guardar_documento_sin_efectos(ctx, a.venta, "COTIZACION");
}

struct EliminarBorradorArgs {
  int64_t id{};
  POS_RECORD(EliminarBorradorArgs, POS_ALL, POS_REQ(id))
};

Result<std::nullptr_t> eliminar_borrador(Context& ctx, EliminarBorradorArgs a) {
  auto& id = a.id;
  auto db = ctx.db->lock();
  Conn& c = *db;
  std::optional<std::string> tipo;
  tipo = c.scalar_text("SELECT COALESCE(tipo_estado, 'COMPLETADA') FROM ventas WHERE id = ?1", id);
  if (!tipo) return fail(TipoError::NoEncontrado, "Documento no encontrado");
  if (!reglas::acciones_documento_reciente({.tipo_estado = *tipo}).eliminar)
    return fail(TipoError::Invalido, "Solo se pueden eliminar borradores y cotizaciones");
  // The sequence is left alone, so a deleted document's number is never handed out again.
  Transaction tx(c);
  c.run("DELETE FROM venta_detalles WHERE venta_id = ?1", id);
  c.run("DELETE FROM ventas WHERE id = ?1", id);
  tx.commit();
  return nullptr;
}

}  // namespace

void agregar_borradores(CommandRegistry& reg) {
  reg.add(Declaracion{"guardar_borrador", Modo::Sync, Area::Ventas}.responde_registro("obtener_venta").lista_acotada("the sale the caller sent").con_sesion("Debe iniciar sesión"),
          guardar_borrador);
  reg.add(Declaracion{"guardar_cotizacion", Modo::Sync, Area::Ventas}.responde_registro("obtener_venta").lista_acotada("the sale the caller sent").con_sesion("Debe iniciar sesión"),
          guardar_cotizacion);
  reg.add(Declaracion{"eliminar_borrador", Modo::Sync, Area::Ventas}.con_sesion(), eliminar_borrador);
}

}  // namespace pos::ventas
