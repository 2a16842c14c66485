// Registration of a delivery guide, its delivery or refusal, and its dispatch track.
#include "comprobantes/guias.hpp"
#include "db/fallos_de_registro.hpp"
#include "reglas/cantidades.hpp"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <vector>

#include "app/ajustes.hpp"
#include "inventario/inventario_movimientos.hpp"
#include "ventas/ventas_comun.hpp"
#include "ventas/ventas_filas.hpp"
#include "records/guias.hpp"
#include "records/ventas.hpp"
#include "reglas/acciones_venta.hpp"
#include "reglas/ciclo_documento.hpp"
#include "reglas/numeracion.hpp"
#include "sri/importes.hpp"
#include "util/fecha_local.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "util/etiquetas_codigo.hpp"

namespace pos {
namespace guias {

namespace {

}  // namespace

std::optional<int64_t> establecimiento_de_stock(Conn& c) {
  if (!ajustes::multi_almacen_activo(c)) return std::nullopt;
  const std::string est = ajustes::terminal_establecimiento(c);
  std::optional<int64_t> id;
  ignorar_fallo([&] { id = c.scalar_i64("SELECT id FROM establecimientos WHERE codigo = ?1", est); });
  return id;
}

namespace {

// What taking a product out of stock needs to know of it.
struct ProductoParaSalida {
  double stock_actual = 0;
  int64_t no_controla = 0;  // services and products without stock control
  double precio_costo = 0;
  POS_RECORD(ProductoParaSalida, POS_ALL, POS_REQ(stock_actual), POS_REQ(no_controla), POS_REQ(precio_costo))
};

}  // namespace

bool guia_con_lineas_fijas(std::string_view estado_sri, bool con_xml, std::string_view fecha) {
  // A month is over once the shop's clock is in a later one: "yyyy-mm" of
  // the guide's day against today's (a date that names no month counts as over).
  const bool mes_pasado = fecha.size() < 7 || fecha.substr(0, 7) < formato_local("%Y-%m");
  return mes_pasado || !reglas::permite(reglas::TipoDocumento::GuiaRemision, reglas::estado_ciclo(estado_sri, con_xml),
                                        reglas::Evento::Editar);
}

std::map<int64_t, double> salido_con_la_guia(Conn& c, int64_t guia_id) {
  std::map<int64_t, double> out;
  auto st = c.prepare(R"(SELECT producto_id, -TOTAL(cantidad) FROM movimientos_inventario
                         WHERE referencia_id = ?1 AND tipo = 'GUIA_REMISION' GROUP BY producto_id)");
  st.bind(1, guia_id);
  while (st.step()) out[st.i64(0)] = st.num(1);
  return out;
}

void sacar_stock(Conn& c, int64_t producto_id, double cantidad, int64_t guia_id, const std::string& usuario,
                 std::optional<int64_t> establecimiento_id) {
  if (!(cantidad > 0)) return;
  double stock = 0, costo = 0;
  bool controla = true;
  ignorar_fallo([&] {
    auto st = c.prepare(R"(SELECT COALESCE(stock_actual, 0) AS stock_actual,
                           COALESCE(es_servicio, 0) + COALESCE(no_controla_stock, 0) AS no_controla,
                           COALESCE(precio_costo, 0) AS precio_costo FROM productos WHERE id = ?1)");
    st.bind_all(producto_id);
    if (st.step()) {
      auto p = filas::leer<ProductoParaSalida>(st, filas::Rigor::Libre);
      stock = p.stock_actual;
      controla = p.no_controla == 0;
      costo = p.precio_costo;
    }
  });
  if (!controla) return;
  sumar_stock_producto(c, producto_id, -cantidad);
  if (establecimiento_id)
    ignorar_fallo([&] { sumar_stock_establecimiento(c, producto_id, *establecimiento_id, -cantidad); });
  insertar_movimiento(c, {producto_id, "GUIA_REMISION", -cantidad, stock, stock - cantidad, costo, guia_id, usuario,
                          establecimiento_id, std::nullopt});
}

void aprender_placa(Conn& c, const std::string& placa_texto, const std::string& chofer_texto,
                    const std::optional<std::string>& ruc, const std::optional<std::string>& nombre) {
  const std::string placa = a_mayusculas(recortar_blancos(placa_texto));
  const std::string chofer = recortar_blancos(chofer_texto);
  if (placa.empty() || chofer.empty()) return;
  std::optional<std::string> r, n;
  if (ruc) r = recortar_blancos(*ruc);
  if (nombre) n = recortar_blancos(*nombre);
  ignorar_fallo([&] {
    c.run(R"(INSERT INTO placa_chofer_asoc (placa, chofer, transportista_ruc, transportista_nombre, veces, ultima_vez)
             VALUES (?1, ?2, ?3, ?4, 1, datetime('now','localtime'))
             ON CONFLICT(placa, chofer) DO UPDATE SET veces = veces + 1, ultima_vez = datetime('now','localtime'),
               transportista_ruc = COALESCE(NULLIF(excluded.transportista_ruc, ''), transportista_ruc),
               transportista_nombre = COALESCE(NULLIF(excluded.transportista_nombre, ''), transportista_nombre))",
          placa, chofer, r, n);
  });
}

namespace {

// --- Registration -------------------------------------------------------------

struct LineaGuia {
  VentaDetalle d;  // effective quantity and unit price (base units)
  std::optional<std::string> presentacion_nombre;
  std::optional<double> presentacion_factor;
};

// A presentation as a line names it: its product, name, factor and whether
// it is still offered.
struct Presentacion {
  std::optional<int64_t> producto_id;
  std::optional<std::string> nombre;
  std::optional<double> factor;
  std::optional<int64_t> activo;
  POS_RECORD(Presentacion, POS_ALL, POS_OPT(producto_id), POS_OPT(nombre), POS_OPT(factor), POS_OPT(activo))
};

// A line entered in a presentation is stored in base units: its quantity
// times the presentation's factor at its price divided by the factor. The
// presentation must be one of the line's own product, active, with a
// factor: any other would store a quantity and price nobody chose.
// A line sold in one of the product's sale units (a box of six) is stored
// the same way, with the unit's factor as the catalogue has it, never the
// caller's: the note's stock moves in base units when it is received.
Result<LineaGuia> convertir(Conn& c, const VentaDetalle& d) {
  LineaGuia l{d, std::nullopt, std::nullopt};
  l.d.presentacion_id.reset();
  l.d.cantidad_presentacion.reset();
  l.d.factor_unidad.reset();
  l.d.unidad_id.reset();
  l.d.unidad_nombre.reset();
  if (d.unidad_id && !d.presentacion_id) {
    auto unidad = ventas::unidad_de_venta(c, d.producto_id.value_or(0), *d.unidad_id,
                                          ventas::nombre_producto(c, d.producto_id));
    if (!unidad) return std::unexpected(unidad.error());
    if (std::fabs(unidad->factor - 1) < 1e-9) return l;
    l.d.cantidad = d.cantidad * unidad->factor;
    l.d.precio_unitario = d.precio_unitario / unidad->factor;
    l.d.cantidad_presentacion = d.cantidad;
    l.presentacion_nombre = unidad->nombre;
    l.presentacion_factor = unidad->factor;
    return l;
  }
  if (!d.presentacion_id || !d.cantidad_presentacion) return l;
  std::optional<Presentacion> p;
  ignorar_fallo([&] {
    auto st = c.prepare("SELECT producto_id, nombre, factor, activo FROM producto_presentaciones WHERE id = ?1");
    st.bind_all(*d.presentacion_id);
    if (st.step()) p = filas::leer<Presentacion>(st, filas::Rigor::Libre);
  });
  const std::string producto = ventas::nombre_producto(c, d.producto_id);
  if (!p || !d.producto_id || p->producto_id != d.producto_id)
    return fail(TipoError::Invalido, fmt::format("La presentación elegida no pertenece al producto '{}'. Quite la línea y agréguela de nuevo.",
                            producto));
  if (p->activo.value_or(0) == 0 || !p->factor || !(*p->factor > 0))
    return fail(TipoError::Invalido, fmt::format("La presentación '{}' del producto '{}' ya no está disponible. Quite la línea y agréguela de "
                            "nuevo.",
                            p->nombre.value_or(""), producto));
  const double factor = *p->factor;
  l.d.cantidad = *d.cantidad_presentacion * factor;
  l.d.precio_unitario = d.precio_unitario / factor;
  l.d.presentacion_id = d.presentacion_id;
  l.d.cantidad_presentacion = d.cantidad_presentacion;
  l.presentacion_nombre = p->nombre;
  l.presentacion_factor = factor;
  return l;
}

// The next guide number, "NE-" and at least six digits, from the one
// sequence of the installation. A number already held by a sale is passed
// over, so the number belongs to this guide alone; the sequence moves on in
// the transaction that stores the guide.
std::string tomar_numero_guia(Conn& c) {
  int64_t n = numeracion::leer_secuencial(c, "001", "001", "GUIA_REMISION_SEQ");
  std::string numero;
  while (true) {
    numero = numeracion::numero_de_secuencial("001", "001", "GUIA_REMISION_SEQ", n);
    if (!c.scalar_i64("SELECT 1 FROM ventas WHERE numero = ?1", numero)) break;
    ++n;
  }
  c.run(R"(UPDATE secuenciales SET secuencial = ?1 WHERE establecimiento_codigo = '001'
           AND punto_emision_codigo = '001' AND tipo_documento = 'GUIA_REMISION_SEQ')",
        n + 1);
  return numero;
}

struct GuardarGuiaRemisionArgs {
  NuevaVenta venta{};
  POS_RECORD(GuardarGuiaRemisionArgs, POS_ALL, POS_REQ(venta))
};

Result<VentaCompleta> guardar_guia_remision(Context& ctx, GuardarGuiaRemisionArgs a) {
  const NuevaVenta& v = a.venta;
  auto s = ctx.sesion->get();
  if (!v.cliente_id) return fail(TipoError::Invalido, "La nota de entrega debe tener un cliente. No se permite Consumidor Final.");
  if (*v.cliente_id == 1)
    return fail(TipoError::Invalido, "La nota de entrega no puede ser a nombre de Consumidor Final. Seleccione un cliente.");

  auto db = ctx.db->lock();
  Conn& c = *db;
  // One transaction: a refused or failed guide leaves no row and uses no number.
  Transaction tx(c);

  std::vector<LineaGuia> lineas;
  std::vector<VentaDetalle> convertidas;
  for (const auto& d : v.items) {
    auto l = convertir(c, d);
    if (!l) return fail(l.error());
    if (l->d.producto_id)
      if (auto e = reglas::cantidad_de_producto_invalida(c, *l->d.producto_id, l->d.cantidad)) return fail(TipoError::Invalido, std::move(*e));
    lineas.push_back(std::move(*l));
    convertidas.push_back(lineas.back().d);
    convertidas.back().presentacion_id.reset();
  }
  // The minimum is a price per base unit: compared with the price per base
  // unit of the stored line, like with like.
  if (auto e = ventas::validar_precio_minimo(c, convertidas)) return fail(TipoError::Invalido, *e);

  // The lines and their VAT to the cent, as a sale rounds them; the guide's
  // own discount comes off its total after VAT.
  ventas::marcar_iva_incluido(c, convertidas);
  const ventas::TotalesVenta t = ventas::calcular_totales(convertidas, 0);
  const double sin_iva = t.sin_iva, con_iva = t.con_iva, iva = t.iva;
  const double total = round_cents(t.total - v.descuento);
  if (auto e = primer_importe_invalido({{"El descuento", v.descuento}, {"El total", total}})) return fail(TipoError::Invalido, *e);

  const numeracion::PuntoEmision punto = numeracion::punto_del_llamante(c, ctx);
  const std::string& est = punto.establecimiento;
  const std::string& pto = punto.punto_emision;
  const std::string numero = tomar_numero_guia(c);

  c.run(R"(INSERT INTO ventas (numero, cliente_id, subtotal_sin_iva, subtotal_con_iva, descuento, iva, total, forma_pago,
           monto_recibido, cambio, estado, tipo_documento, estado_sri, observacion, usuario, usuario_id, establecimiento,
           punto_emision, tipo_estado, guia_placa, guia_chofer, guia_direccion_destino, guia_transportista)
           VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, 0, 'PENDIENTE', ?9, 'NO_APLICA', ?10, ?11, ?12, ?13, ?14,
           'GUIA_REMISION', ?15, ?16, ?17, ?18))",
        numero, *v.cliente_id, sin_iva, con_iva, v.descuento, iva, total, v.forma_pago, v.tipo_documento, v.observacion,
        s->nombre, s->usuario_id, est, pto, v.guia_placa, v.guia_chofer, v.guia_direccion_destino, v.guia_transportista);
  const int64_t guia_id = c.last_insert_id();

  for (size_t i = 0; i < lineas.size(); ++i) {
    const auto& l = lineas[i];
    const double subtotal = t.subtotales[i];
    c.run(R"(INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, descuento, iva_porcentaje,
             subtotal, info_adicional, presentacion_id, presentacion_nombre, presentacion_factor, cantidad_presentacion,
             iva_incluido)
             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13))",
          guia_id, l.d.producto_id, l.d.cantidad, l.d.precio_unitario, l.d.descuento, l.d.iva_porcentaje, subtotal,
          l.d.info_adicional, l.d.presentacion_id, l.presentacion_nombre, l.presentacion_factor,
          l.d.cantidad_presentacion, convertidas[i].iva_incluido);
  }
  if (v.guia_placa && v.guia_chofer) aprender_placa(c, *v.guia_placa, *v.guia_chofer, std::nullopt, std::nullopt);
  // The reply is the stored guide as retrieving it answers, never the request.
  auto guardada = leer_venta_guardada(c, guia_id);
  if (!guardada) return fail(guardada.error());
  tx.commit();
  return std::move(*guardada);
}

// --- Delivery -----------------------------------------------------------------

struct CambiarEstadoGuiaArgs {
  int64_t guia_id{};
  std::string nuevo_estado{};
  std::optional<std::vector<ItemRecibido>> items_recibidos{};
  POS_RECORD(CambiarEstadoGuiaArgs, POS_ALL, POS_REQ(guia_id), POS_REQ(nuevo_estado), POS_OPT(items_recibidos))
};

struct LineaEntrega {
  int64_t id = 0;
  std::optional<int64_t> producto_id;
  double cantidad = 0, precio_unitario = 0, descuento = 0, iva_porcentaje = 0, subtotal = 0;
  bool iva_incluido = false;

  // The line as the one rule of a line's base and VAT reads it.
  LineaComprobanteSri importe(std::optional<double> base) const {
    return {"", "", cantidad, precio_unitario, descuento, iva_porcentaje, base, iva_incluido};
  }
};

// A guide line as stored; amounts that do not read as numbers count as 0.
struct FilaLineaEntrega {
  int64_t id = 0;
  std::optional<int64_t> producto_id;
  double cantidad = 0;
  double precio_unitario = 0;
  std::optional<double> descuento;
  std::optional<double> iva_porcentaje;
  std::optional<double> subtotal;
  std::optional<int64_t> iva_incluido;
  POS_RECORD(FilaLineaEntrega, POS_ALL, POS_REQ(id), POS_OPT(producto_id), POS_REQ(cantidad), POS_REQ(precio_unitario),
             POS_OPT(descuento), POS_OPT(iva_porcentaje), POS_OPT(subtotal), POS_OPT(iva_incluido))
};

// The product of a guide line: NULL or an integer.
struct ProductoDeLinea {
  std::optional<int64_t> producto_id;
  POS_RECORD(ProductoDeLinea, POS_ALL, POS_OPT(producto_id))
};

// The state of a guide; a void mark or discount that does not read counts as none.
struct EstadoGuia {
  std::string estado;
  std::optional<int64_t> anulada;
  std::optional<double> descuento;
  std::string estado_sri;
  int64_t con_xml = 0;
  std::string fecha;
  POS_RECORD(EstadoGuia, POS_ALL, POS_REQ(estado), POS_OPT(anulada), POS_OPT(descuento), POS_REQ(estado_sri),
             POS_REQ(con_xml), POS_REQ(fecha))
};

Result<std::nullptr_t> cambiar_estado_guia(Context& ctx, CambiarEstadoGuiaArgs a) {
  auto s = ctx.sesion->get();
  if (a.nuevo_estado != "ENTREGADA" && a.nuevo_estado != "RECHAZADA")
    return fail(TipoError::Invalido, "Estado no válido. Use ENTREGADA o RECHAZADA");

  auto db = ctx.db->lock();
  Conn& c = *db;
  // One transaction: a delivery that fails part-way moves no stock and keeps
  // the guide as it was, so a retry starts from the same place.
  Transaction tx(c);

  std::string estado;
  int64_t anulada = 0;
  double descuento_guia = 0;
  bool lineas_fijas = false;
  try {
    Consulta q(c, R"(SELECT estado, COALESCE(anulada, 0) AS anulada, descuento,
                     COALESCE(estado_sri, 'NO_APLICA') AS estado_sri, xml_firmado IS NOT NULL AS con_xml,
                     COALESCE(fecha, '') AS fecha FROM ventas WHERE id = ?1 AND tipo_estado = 'GUIA_REMISION')");
    q.bind_all(a.guia_id);
    if (!q.step()) return fail(TipoError::NoEncontrado, "Guía de remisión no encontrada");
    auto g = filas::leer<EstadoGuia>(q.stmt(), filas::Rigor::Tipada);
    estado = std::move(g.estado);
    anulada = g.anulada.value_or(0);
    descuento_guia = g.descuento.value_or(0);
    lineas_fijas = guia_con_lineas_fijas(g.estado_sri, g.con_xml != 0, g.fecha);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return fail(fallo_de_lectura(e));
  }
  const auto acciones = reglas::acciones_guia({.tipo_estado = "GUIA_REMISION", .estado = estado, .anulada = anulada != 0});
  if (!(a.nuevo_estado == "ENTREGADA" ? acciones.recibir : acciones.rechazar)) {
    if (estado == "ENTREGADA" || estado == "RECHAZADA") return fail(TipoError::Conflicto, fmt::format("La guía ya está en estado {}", etiqueta_codigo(estado)));
    // A voided guide is closed too: its goods must not leave stock.
    return fail(TipoError::Conflicto, "No se puede cambiar el estado de una guía cerrada/convertida");
  }

  if (a.nuevo_estado == "ENTREGADA") {
    const auto establecimiento = establecimiento_de_stock(c);
    std::map<int64_t, double> recibido;
    if (a.items_recibidos)
      for (const auto& i : *a.items_recibidos) {
        if (auto e = reglas::cantidad_de_producto_invalida(c, i.producto_id, i.cantidad)) return fail(TipoError::Invalido, std::move(*e));
        recibido[i.producto_id] = i.cantidad;
      }

    std::vector<LineaEntrega> lineas;
    {
      Consulta q(c, R"(SELECT id, producto_id, cantidad, precio_unitario, descuento, iva_porcentaje, subtotal,
                       iva_incluido FROM venta_detalles WHERE venta_id = ?1 ORDER BY id)");
      q.bind_all(a.guia_id);
      while (q.step()) {
        auto f = filas::leer<FilaLineaEntrega>(q.stmt(), filas::Rigor::Tipada);
        // A product that is neither NULL nor an integer fails the delivery.
        f.producto_id = filas::leer<ProductoDeLinea>(q.stmt(), filas::Rigor::TipadaEstricta).producto_id;
        lineas.push_back({f.id, f.producto_id, f.cantidad, f.precio_unitario, f.descuento.value_or(0),
                          f.iva_porcentaje.value_or(0), f.subtotal.value_or(0), f.iva_incluido.value_or(0) != 0});
      }
    }
    for (auto& l : lineas) {
      double r = l.cantidad;
      if (a.items_recibidos && l.producto_id) {
        auto it = recibido.find(*l.producto_id);
        if (it != recibido.end()) r = it->second;
      }
      if (!importe_valido(r)) return fail(TipoError::Invalido, "Cantidad recibida inválida");
      const double q = std::min(l.cantidad, std::max(r, 0.0));
      if (l.producto_id && q > 0) sacar_stock(c, *l.producto_id, q, a.guia_id, s->nombre, establecimiento);
      // A guide sent to the authority, or of a month that is over, says what
      // it says: what was received is what its delivery took out of stock,
      // and the sale made of it sells that (guias_conversion.cpp); the rest
      // never left.
      if (a.items_recibidos && !lineas_fijas && std::fabs(q - l.cantidad) > 0.0001) {
        l.cantidad = q;
        l.subtotal = std::max(de_centavos(importe_de_linea(l.importe(std::nullopt)).base), 0.0);
        c.run("UPDATE venta_detalles SET cantidad = ?1, subtotal = ?2 WHERE id = ?3", l.cantidad, l.subtotal, l.id);
      }
    }
    if (a.items_recibidos && !lineas_fijas) {
      // What was received is what the guide is worth: its lines with their
      // VAT, less the guide's own discount, as at registration.
      int64_t sin_iva = 0, con_iva = 0, iva = 0;
      std::vector<LineaComprobanteSri> importes;
      for (const auto& l : lineas) {
        (l.iva_porcentaje > 0 ? con_iva : sin_iva) += a_centavos(l.subtotal);
        importes.push_back(l.importe(l.subtotal));
      }
      if (auto r = importes_documento(importes, 0)) iva = r->iva;
      c.run(R"(UPDATE ventas SET subtotal_sin_iva = ?1, subtotal_con_iva = ?2, iva = ?3, total = ?4 WHERE id = ?5)",
            de_centavos(sin_iva), de_centavos(con_iva), de_centavos(iva),
            round_cents(de_centavos(sin_iva + con_iva + iva) - descuento_guia), a.guia_id);
    }
  }
  c.run("UPDATE ventas SET estado = ?1 WHERE id = ?2 AND tipo_estado = 'GUIA_REMISION'", a.nuevo_estado, a.guia_id);
  tx.commit();
  return nullptr;
}

// --- Dispatch -------------------------------------------------------------------

struct GuiaCambiarDespachoArgs {
  int64_t guia_id{};
  std::string nuevo_estado{};
  std::optional<std::string> observacion{};
  POS_RECORD(GuiaCambiarDespachoArgs, POS_ALL, POS_REQ(guia_id), POS_REQ(nuevo_estado), POS_OPT(observacion))
};

Result<std::nullptr_t> guia_cambiar_despacho(Context& ctx, GuiaCambiarDespachoArgs a) {
  const std::string estado = a_mayusculas(recortar_blancos(a.nuevo_estado));
  if (estado != "PREPARANDO" && estado != "EN_TRANSITO" && estado != "ENTREGADO" && estado != "PARCIAL" &&
      estado != "DEVUELTO")
    return fail(TipoError::Invalido, "Estado de despacho inválido: «" + estado + "»");
  auto db = ctx.db->lock();
  Conn& c = *db;
  if (c.scalar_i64("SELECT COUNT(*) FROM ventas WHERE id = ?1 AND tipo_estado = 'GUIA_REMISION'", a.guia_id)
          .value_or(0) == 0)
    return fail(TipoError::NoEncontrado, "Nota de entrega no encontrada");
  c.run(R"(UPDATE ventas SET despacho_estado = ?1, despacho_observacion = COALESCE(?2, despacho_observacion),
           despacho_fecha_salida = CASE WHEN ?1 = 'EN_TRANSITO' AND despacho_fecha_salida IS NULL
                                        THEN datetime('now','localtime') ELSE despacho_fecha_salida END,
           despacho_fecha_entrega = CASE WHEN ?1 = 'ENTREGADO' AND despacho_fecha_entrega IS NULL
                                         THEN datetime('now','localtime') ELSE despacho_fecha_entrega END
           WHERE id = ?3)",
        estado, a.observacion, a.guia_id);
  return nullptr;
}

}  // namespace
}  // namespace guias

void register_guias(CommandRegistry& reg) {
  reg.add(Declaracion{"guardar_guia_remision", Modo::Sync, Area::NotasYGuias}.responde_registro("obtener_venta").lista_acotada("the guide the caller sent").con_sesion("Debe iniciar sesión"),
          guias::guardar_guia_remision);
  reg.add(Declaracion{"cambiar_estado_guia", Modo::Sync, Area::NotasYGuias}.con_permiso("ver_guias"),
          guias::cambiar_estado_guia);
  reg.add(Declaracion{"guia_cambiar_despacho", Modo::Sync, Area::NotasYGuias}.con_permiso("ver_guias"), guias::guia_cambiar_despacho);
  guias::agregar_conversion(reg);
  guias::agregar_datos(reg);
  guias::agregar_impresion(reg);
  guias::agregar_emision(reg);
}

}  // namespace pos
