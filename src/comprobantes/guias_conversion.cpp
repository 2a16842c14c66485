// A delivery guide, still pending or delivered, charged as a sale.
#include <fmt/format.h>

#include <cmath>
#include <map>
#include <vector>

#include "reglas/caja.hpp"
#include "db/fallos_de_registro.hpp"
#include "reglas/cantidades.hpp"
#include "app/ajustes.hpp"
#include "cobros/cuentas_cobrar.hpp"
#include "comprobantes/guias.hpp"
#include "ventas/ventas_comun.hpp"
#include "ventas/ventas_filas.hpp"
#include "records/guias.hpp"
#include "records/ventas.hpp"
#include "reglas/acciones_venta.hpp"
#include "reglas/numeracion.hpp"
#include "reglas/ventas.hpp"
#include "util/fecha_local.hpp"
#include "util/money.hpp"
#include "util/registro.hpp"
#include "util/texto.hpp"

namespace pos::guias {

namespace {

// Whether the product's goods are counted in stock (no service, no product
// kept without stock): only those leave with a guide's movements.
bool controla_stock(Conn& c, int64_t producto_id) {
  return c.scalar_i64("SELECT COALESCE(es_servicio, 0) + COALESCE(no_controla_stock, 0) = 0 FROM productos WHERE id = ?1",
                      producto_id)
             .value_or(0) != 0;
}

struct ConvertirGuiaAVentaArgs {
  int64_t guia_id{};
  std::string forma_pago{};
  double monto_recibido{};
  std::optional<bool> es_fiado{};
  std::optional<int64_t> banco_id{};
  std::optional<std::string> referencia_pago{};
  std::optional<std::vector<ItemOverride>> items_override{};
  // An administrator's PIN approving a price or discount the user may not give.
  std::optional<std::string> pin_administrador{};
  POS_RECORD(ConvertirGuiaAVentaArgs, POS_ALL, POS_REQ(guia_id), POS_REQ(forma_pago), POS_REQ(monto_recibido),
             POS_OPT(es_fiado), POS_OPT(banco_id), POS_OPT(referencia_pago), POS_OPT(items_override),
             POS_OPT(pin_administrador))
};

// The guide as its conversion reads it; "PENDIENTE" while its goods have not
// left stock yet.
struct GuiaAConvertir {
  std::string numero;
  int64_t cliente_id = 0;
  double descuento = 0;
  std::string tipo_documento;
  std::optional<std::string> observacion;
  std::string estado;
  int64_t anulada = 0;
  std::string estado_sri;
  int64_t con_xml = 0;
  std::string fecha;
  POS_RECORD(GuiaAConvertir, POS_ALL, POS_REQ(numero), POS_REQ(cliente_id), POS_REQ(descuento), POS_REQ(tipo_documento),
             POS_OPT(observacion), POS_REQ(estado), POS_REQ(anulada), POS_REQ(estado_sri), POS_REQ(con_xml),
             POS_REQ(fecha))
};
constexpr const char* kColumnasGuiaAConvertir =
    "numero, cliente_id, descuento, tipo_documento, observacion, estado, COALESCE(anulada, 0) AS anulada, "
    "COALESCE(estado_sri, 'NO_APLICA') AS estado_sri, xml_firmado IS NOT NULL AS con_xml, COALESCE(fecha, '') AS fecha";

Result<VentaCompleta> convertir_guia_a_venta(Context& ctx, ConvertirGuiaAVentaArgs a) {
  auto s = ctx.sesion->get();
  const bool es_fiado = reglas::venta_a_credito(a.forma_pago, a.es_fiado.value_or(false));
  if (auto e = importe_invalido("El monto recibido", a.monto_recibido)) return fail(TipoError::Invalido, *e);

  auto db = ctx.db->lock();
  Conn& c = *db;
  // One transaction: stock, sale, guide, number, cash session and receivable
  // are written together or not at all.
  Transaction tx(c);

  std::optional<int64_t> caja_id;
  try {
    caja_id = reglas::caja_abierta_de(c, "");
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  if (!caja_id) return fail(TipoError::Conflicto, "Debe abrir la caja antes de convertir una guía en venta");

  GuiaAConvertir g;
  try {
    Consulta q(c, std::string("SELECT ") + kColumnasGuiaAConvertir + R"( FROM ventas
                     WHERE id = ?1 AND tipo_estado = 'GUIA_REMISION')");
    q.bind_all(a.guia_id);
    if (!q.step()) return fail(TipoError::NoEncontrado, "Guía no encontrada, ya fue facturada, o fue rechazada");
    g = filas::leer<GuiaAConvertir>(q.stmt(), filas::Rigor::TipadaEstricta);
    if (!reglas::acciones_guia({.tipo_estado = "GUIA_REMISION", .estado = g.estado, .anulada = g.anulada != 0}).facturar)
      return fail(TipoError::NoEncontrado, "Guía no encontrada, ya fue facturada, o fue rechazada");
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return fail(fallo_de_lectura(e));
  }
  const bool pendiente = g.estado == "PENDIENTE";
  // A guide sent to the authority, or of a month that is over, keeps its
  // lines: the sale is of what was received, as its delivery took it out of
  // stock, or of what the person charges now; the guide itself is never changed.
  const bool lineas_fijas = guia_con_lineas_fijas(g.estado_sri, g.con_xml != 0, g.fecha);
  std::map<int64_t, double> salido;
  if (lineas_fijas && !pendiente) salido = salido_con_la_guia(c, a.guia_id);

  const numeracion::PuntoEmision punto = numeracion::punto_del_llamante(c, ctx);
  const std::string& est = punto.establecimiento;
  const std::string& pto = punto.punto_emision;
  const int64_t sec = numeracion::secuencial_nota_venta(c, est, pto, ctx.terminal);
  const std::string numero = numeracion::numero_de_secuencial(est, pto, "NOTA_VENTA", sec);

  std::map<int64_t, ItemOverride> cambios;
  if (a.items_override)
    for (const auto& o : *a.items_override) {
      if (auto e = primer_importe_invalido({{"El precio unitario", o.precio_unitario},
                                            {"El descuento", o.descuento},
                                            {"La cantidad", o.cantidad.value_or(0)}}))
        return fail(TipoError::Invalido, *e);
      if (o.precio_unitario < 0 || o.descuento < 0) return fail(TipoError::Invalido, "El precio y el descuento no pueden ser negativos");
      cambios[o.producto_id] = o;
    }

  std::vector<VentaDetalle> lineas;
  // The lines whose price or discount the caller changed from the guide's:
  // the sale's own validation judges them as it judges any sale's lines.
  NuevaVenta cambiadas;
  cambiadas.cliente_id = g.cliente_id;
  bool cambia_cantidades = false;
  {
    Consulta q(c, std::string("SELECT ") + kColumnasLineaGuiaCopia +
                      " FROM venta_detalles WHERE venta_id = ?1 ORDER BY id");
    q.bind_all(a.guia_id);
    while (q.step()) {
      auto l = fila_linea_guia_copia(q);
      double precio = l.precio_unitario, descuento = l.descuento, cantidad = l.cantidad;
      if (lineas_fijas && !pendiente && controla_stock(c, l.producto_id)) {
        // The product's received units go to its lines in order.
        double& queda = salido[l.producto_id];
        cantidad = std::min(cantidad, std::max(queda, 0.0));
        queda -= cantidad;
      }
      bool cambiada = false;
      if (auto it = cambios.find(l.producto_id); it != cambios.end()) {
        precio = it->second.precio_unitario;
        descuento = it->second.descuento;
        if (pendiente && it->second.cantidad) cantidad = *it->second.cantidad;
        cambiada = std::fabs(precio - l.precio_unitario) >= 0.005 || std::fabs(descuento - l.descuento) >= 0.005;
      }
      if (!(cantidad > 0)) continue;
      if (auto e = reglas::cantidad_de_producto_invalida(c, l.producto_id, cantidad)) return fail(TipoError::Invalido, std::move(*e));
      if (pendiente && std::fabs(cantidad - l.cantidad) > 0.0001) cambia_cantidades = true;
      VentaDetalle d;
      d.producto_id = l.producto_id;
      d.cantidad = cantidad;
      d.precio_unitario = precio;
      d.descuento = descuento;
      d.iva_porcentaje = l.iva_porcentaje;
      d.info_adicional = l.info_adicional;
      if (cambiada) cambiadas.items.push_back(d);
      lineas.push_back(std::move(d));
    }
  }
  // Without a payment method the sale's discount stays the guide's: only
  // the changed lines' prices and discounts are judged.
  std::optional<std::string> aprobador;
  if (!cambiadas.items.empty())
    if (auto e = ventas::resolver_venta(c, *s, cambiadas, a.pin_administrador, aprobador)) return fail(std::move(*e));
  if (auto e = ventas::validar_precio_minimo(c, lineas)) return fail(TipoError::Invalido, *e);
  // The guide's discount came off its total after VAT: the sale spreads it
  // over the lines and stores what registering a sale of these lines stores,
  // so its row is its invoice's.
  ventas::marcar_iva_incluido(c, lineas);
  const ventas::TotalesVenta t = ventas::calcular_totales(lineas, g.descuento);
  for (size_t i = 0; i < lineas.size(); ++i) lineas[i].subtotal = t.subtotales[i];
  const double total = t.total;
  if (auto e = primer_importe_invalido({{"El subtotal sin IVA", t.sin_iva}, {"El subtotal con IVA", t.con_iva},
                                        {"El IVA", t.iva}, {"El IVA", t.iva_lineas}, {"El total", total}}))
    return fail(TipoError::Invalido, *e);
  // Invoiced on credit, the guide's customer owes it: within what their record allows.
  if (es_fiado)
    if (auto e = reglas::credito_rechazado(c, g.cliente_id, total)) return fail(TipoError::Invalido, std::move(*e));

  if (pendiente) {
    const auto establecimiento = establecimiento_de_stock(c);
    for (const auto& d : lineas) sacar_stock(c, *d.producto_id, d.cantidad, a.guia_id, s->nombre, establecimiento);
  }
  if (cambia_cantidades && !lineas_fijas)
    for (const auto& d : lineas)
      c.run("UPDATE venta_detalles SET cantidad = ?1 WHERE venta_id = ?2 AND producto_id = ?3", d.cantidad, a.guia_id,
            *d.producto_id);

  // On credit nothing was received: the sale is stored as credit, with no
  // amount received and no change, whatever form the screen had selected.
  const std::string forma_pago = reglas::forma_pago_guardada(a.forma_pago, es_fiado);
  const double recibido = es_fiado ? 0.0 : a.monto_recibido;
  const double cambio = recibido > total ? round_cents(recibido - total) : 0.0;
  const std::string forma = a_mayusculas(forma_pago);
  std::string pago_estado = "NO_APLICA";
  std::optional<int64_t> verificado_por;
  std::optional<std::string> fecha_verificacion;
  if (forma == "TRANSFERENCIA" || forma == "TRANSFER") {
    pago_estado = s->rol == "ADMIN" ? "VERIFICADO" : "REGISTRADO";
    if (pago_estado == "VERIFICADO") {
      verificado_por = s->usuario_id;
      fecha_verificacion = ahora_local();
    }
  }
  const std::string estado_sri = g.tipo_documento == "FACTURA" ? "PENDIENTE" : "NO_APLICA";
  const std::string sufijo = a.items_override ? " | Precios editados al facturar" : "";
  const std::string observacion = g.observacion && !g.observacion->empty()
                                      ? *g.observacion + " | Origen: " + g.numero + sufijo
                                      : "Origen: " + g.numero + sufijo;

  c.run(R"(INSERT INTO ventas (numero, cliente_id, subtotal_sin_iva, subtotal_con_iva, descuento, iva, total, forma_pago,
           monto_recibido, cambio, estado, tipo_documento, estado_sri, observacion, usuario, usuario_id, establecimiento,
           punto_emision, banco_id, referencia_pago, pago_estado, verificado_por, fecha_verificacion, caja_id,
           tipo_estado, guia_origen_id)
           VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 'COMPLETADA', ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19,
           ?20, ?21, ?22, ?23, 'COMPLETADA', ?24))",
        numero, g.cliente_id, t.sin_iva, t.con_iva, t.descuento, t.iva, total, forma_pago, recibido, cambio,
        g.tipo_documento, estado_sri, observacion, s->nombre, s->usuario_id, est, pto, a.banco_id, a.referencia_pago,
        pago_estado, verificado_por, fecha_verificacion, *caja_id, a.guia_id);
  const int64_t venta_id = c.last_insert_id();
  if (aprobador)
    log_info("Venta {} de {}: precio o descuento autorizado por {} con su PIN", numero, s->nombre, *aprobador);
  // Each line keeps what its product costs at this sale, as a sale registered
  // at the till does: the period's profit never moves with a later cost.
  for (const auto& d : lineas)
    c.run(R"(INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, descuento, iva_porcentaje,
             subtotal, info_adicional, iva_incluido, precio_costo)
             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9,
                     COALESCE((SELECT precio_costo FROM productos WHERE id = ?2), 0)))",
          venta_id, d.producto_id, d.cantidad, d.precio_unitario, d.descuento, d.iva_porcentaje, d.subtotal,
          d.info_adicional, d.iva_incluido);
  c.run("UPDATE ventas SET estado = 'FACTURADA' WHERE id = ?1 AND tipo_estado = 'GUIA_REMISION'", a.guia_id);
  if (es_fiado) crear_cuenta_por_cobrar(c, g.cliente_id, venta_id, total);

  // The reply is the stored sale as retrieving it answers, never the request.
  auto guardada = leer_venta_guardada(c, venta_id);
  if (!guardada) return fail(guardada.error());
  tx.commit();
  return std::move(*guardada);
}

}  // namespace

void agregar_conversion(CommandRegistry& reg) {
  reg.add(Declaracion{"convertir_guia_a_venta", Modo::Sync, Area::NotasYGuias}.responde_registro("obtener_venta").lista_acotada("one delivery guide made a sale").con_sesion("Debe iniciar sesión").verifica_pin(),
          convertir_guia_a_venta);
}

}  // namespace pos::guias
