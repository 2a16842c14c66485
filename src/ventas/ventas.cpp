#include "ventas/ventas.hpp"

#include "db/idempotencia.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "app/ajustes.hpp"
#include "app/guards.hpp"
#include "catalogo/series.hpp"
#include "cobros/cuentas_cobrar.hpp"
#include "inventario/inventario_movimientos.hpp"
#include "ventas/ventas_comun.hpp"
#include "ventas/ventas_filas.hpp"
#include "db/consulta.hpp"
#include "db/filas.hpp"
#include "db/filas_ventas.hpp"
#include "reglas/caja.hpp"
#include "red/offline_db.hpp"
#include "reglas/ventas.hpp"
#include "sri/importes.hpp"
#include "util/fecha_local.hpp"
#include "util/imagen.hpp"
#include "util/credencial.hpp"
#include "util/money.hpp"
#include "util/registro.hpp"
#include "util/texto.hpp"

namespace pos {

using namespace ventas;

namespace {

// --- Kinds of product line ----------------------------------------------------

enum class TipoLinea { Simple, ComboFijo, ComboFlexible };

// One rule for the stock check and for the line's stock effects, so both
// agree on what leaves stock: a "SIMPLE" product with components is a fixed
// combo (and is retyped on sale), any other type with components a flexible one.
TipoLinea clasificar(const std::string& tipo, int64_t componentes) {
  if (tipo == "COMBO_FIJO") return TipoLinea::ComboFijo;
  if (tipo == "SIMPLE") return componentes > 0 ? TipoLinea::ComboFijo : TipoLinea::Simple;
  if (tipo == "COMBO_FLEXIBLE" || componentes > 0) return TipoLinea::ComboFlexible;
  return TipoLinea::Simple;
}

double factor_de(const VentaDetalle& d) { return d.factor_unidad.value_or(1.0); }

struct Componente {
  int64_t producto_id;
  double cantidad;  // per combo unit
};

// A row of `producto_componentes`: a component and its quantity per combo unit.
struct FilaComponente {
  int64_t producto_hijo_id = 0;
  double cantidad = 0;
  POS_RECORD(FilaComponente, POS_ALL, POS_REQ(producto_hijo_id), POS_REQ(cantidad))
};

// What registering a sale reads of a product. Each query names only the
// columns it needs; a column that is NULL reads as no value.
struct ProductoEnVenta {
  std::optional<double> precio_costo;
  std::optional<int64_t> requiere_caducidad;
  std::optional<double> stock_actual;
  std::optional<int64_t> es_servicio;
  std::optional<int64_t> no_controla_stock;
  std::optional<std::string> tipo_producto;
  std::optional<std::string> nombre;
  std::optional<std::string> codigo;
  std::optional<int64_t> componentes;
  POS_RECORD(ProductoEnVenta, POS_ALL, POS_OPT(precio_costo), POS_OPT(requiere_caducidad), POS_OPT(stock_actual),
             POS_OPT(es_servicio), POS_OPT(no_controla_stock), POS_OPT(tipo_producto), POS_OPT(nombre),
             POS_OPT(codigo), POS_OPT(componentes))
};

// The product row of the current step, every value converted as stored.
ProductoEnVenta leer_producto_en_venta(const Stmt& st) { return filas::leer<ProductoEnVenta>(st, filas::Rigor::Libre); }

std::vector<Componente> componentes_fijos(Conn& c, int64_t combo_id) {
  std::vector<Componente> out;
  auto st = c.prepare("SELECT producto_hijo_id, cantidad FROM producto_componentes WHERE producto_padre_id = ?1");
  st.bind_all(combo_id);
  while (st.step()) {
    auto f = filas::leer<FilaComponente>(st, filas::Rigor::Libre);
    out.push_back({f.producto_hijo_id, f.cantidad});
  }
  return out;
}

std::vector<Componente> componentes_elegidos(const VentaDetalle& d) {
  std::vector<Componente> out;
  if (d.combo_seleccion)
    for (const auto& s : *d.combo_seleccion)
      if (s.cantidad > 0) out.push_back({s.producto_hijo_id, s.cantidad});
  return out;
}

std::string nombre_o_id(Conn& c, int64_t producto_id) {
  try {
    if (auto n = c.scalar_text("SELECT nombre FROM productos WHERE id = ?1", producto_id)) return *n;
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  return "ID " + std::to_string(producto_id);
}

// --- Stock check ------------------------------------------------------------

// Adds up the base quantity each product must give (combos through their
// components) before reading any stock, and refuses the first product short.
std::optional<std::string> verificar_stock(Conn& c, const std::vector<VentaDetalle>& items) {
  std::vector<std::pair<int64_t, double>> requerido;
  std::unordered_map<int64_t, size_t> indice;
  auto sumar = [&](int64_t id, double q) {
    auto [it, nuevo] = indice.try_emplace(id, requerido.size());
    if (nuevo) requerido.emplace_back(id, 0.0);
    requerido[it->second].second += q;
  };
  for (const auto& d : items) {
    if (!d.producto_id) continue;
    double q = factor_de(d) * d.cantidad;
    std::string tipo = "SIMPLE";
    int64_t comps = 0;
    try {
      auto st = c.prepare(R"(SELECT COALESCE(tipo_producto, 'SIMPLE') AS tipo_producto,
          (SELECT COUNT(*) FROM producto_componentes WHERE producto_padre_id = productos.id) AS componentes
          FROM productos WHERE id = ?1)");
      st.bind_all(*d.producto_id);
      if (st.step()) {
        auto p = leer_producto_en_venta(st);
        tipo = p.tipo_producto.value_or("");
        comps = p.componentes.value_or(0);
      }
    } catch (const DbError& e) {
      tolerar_fallo(e);
    }
    switch (clasificar(tipo, comps)) {
      case TipoLinea::ComboFlexible:
        for (const auto& k : componentes_elegidos(d)) sumar(k.producto_id, k.cantidad * q);
        break;
      case TipoLinea::ComboFijo:
        for (const auto& k : componentes_fijos(c, *d.producto_id)) sumar(k.producto_id, k.cantidad * q);
        break;
      case TipoLinea::Simple:
        sumar(*d.producto_id, q);
        break;
    }
  }
  for (const auto& [id, req] : requerido) {
    std::optional<double> stock;
    bool controla = true;
    try {
      auto st = c.prepare(R"(SELECT stock_actual, COALESCE(es_servicio,0) AS es_servicio,
          COALESCE(no_controla_stock,0) AS no_controla_stock FROM productos WHERE id = ?1)");
      st.bind_all(id);
      if (st.step()) {
        auto p = leer_producto_en_venta(st);
        if (p.stock_actual) {
          stock = p.stock_actual;
          controla = p.es_servicio.value_or(0) == 0 && p.no_controla_stock.value_or(0) == 0;
        }
      }
    } catch (const DbError& e) {
      tolerar_fallo(e);
    }
    if (!controla) continue;
    double disponible = stock.value_or(0.0);
    if (req > disponible + kEps) {
      return fmt::format(
          "Stock insuficiente para '{}': requiere {:.2f}, disponible {:.2f}. Active 'Permitir stock negativo' en "
          "Configuración o registre una compra.",
          nombre_o_id(c, id), req, disponible);
    }
  }
  return std::nullopt;
}

// --- Lines ------------------------------------------------------------------

struct DatosVenta {
  int64_t id;
  std::string numero;
  std::string usuario;
  std::optional<int64_t> establecimiento_id;
  int64_t cliente_id = 1;
};

struct EstadoProducto {
  double costo = 0;
  bool caducidad = false;
  double stock = 0;
  bool controla = true;
  std::string tipo = "SIMPLE";
  std::optional<std::string> nombre;
  std::optional<std::string> codigo;
  int64_t componentes = 0;
};

EstadoProducto leer_producto(Conn& c, int64_t id) {
  EstadoProducto e;
  try {
    auto st = c.prepare(R"(SELECT precio_costo, COALESCE(requiere_caducidad, 0) AS requiere_caducidad, stock_actual,
        es_servicio, COALESCE(no_controla_stock, 0) AS no_controla_stock,
        COALESCE(tipo_producto, 'SIMPLE') AS tipo_producto, nombre, codigo,
        (SELECT COUNT(*) FROM producto_componentes WHERE producto_padre_id = productos.id) AS componentes
        FROM productos WHERE id = ?1)");
    st.bind_all(id);
    if (!st.step()) return e;
    auto p = leer_producto_en_venta(st);
    if (p.precio_costo) e.costo = *p.precio_costo;
    e.caducidad = p.requiere_caducidad.value_or(0) != 0;
    // An unreadable state counts as a plain product that controls stock.
    if (p.stock_actual && p.es_servicio) {
      e.stock = *p.stock_actual;
      e.controla = *p.es_servicio == 0 && p.no_controla_stock.value_or(0) == 0;
      e.tipo = p.tipo_producto.value_or("");
    }
    e.nombre = p.nombre;
    e.codigo = p.codigo;
    e.componentes = p.componentes.value_or(0);
  } catch (const DbError& err) {
    tolerar_fallo(err);
  }
  return e;
}

void bajar_stock_establecimiento(Conn& c, const DatosVenta& v, int64_t producto_id, double q) {
  if (v.establecimiento_id) ignorar_fallo([&] { sumar_stock_establecimiento(c, producto_id, *v.establecimiento_id, -q); });
}

struct LineaRegistrada {
  int64_t id;
  std::string nombre;
};

// Stores one line and takes its goods out of stock: the product's own stock
// for a plain product, its components' for a combo, from the named or
// first-expiring lot when the product keeps lots.
// `iva` is the line's VAT before the sale discount, stored where the line's
// own figures do not give it back as base x rate (guardada_con_iva).
Result<LineaRegistrada> registrar_linea(Conn& c, const VentaDetalle& d, double subtotal, std::optional<double> iva,
                                        const DatosVenta& v) {
  EstadoProducto p;
  if (d.producto_id) p = leer_producto(c, *d.producto_id);
  double q = factor_de(d) * d.cantidad;

  std::optional<int64_t> lote;
  if (d.lote_id) {
    double disponible = 0;
    ignorar_fallo([&] {
      disponible = c.scalar_num("SELECT cantidad FROM lotes_caducidad WHERE id = ?1 AND producto_id = ?2", *d.lote_id,
                                d.producto_id)
                       .value_or(0.0);
    });
    if (q > disponible + kEps) {
      std::string nombre = p.nombre ? *p.nombre : "ID " + std::to_string(d.producto_id.value_or(0));
      return fail(TipoError::Invalido, fmt::format(
          "El lote #{} de '{}' solo tiene {:.2f} unidades y se intenta vender {:.2f}. Reduzca la cantidad o agregue otro "
          "lote/sin lote.",
          *d.lote_id, nombre, disponible, q));
    }
    lote = d.lote_id;
  } else if (p.caducidad) {
    // First expiry first, from a lot that can give the whole quantity alone.
    ignorar_fallo([&] {
      lote = c.scalar_i64(R"(SELECT id FROM lotes_caducidad WHERE producto_id = ?1 AND cantidad >= ?2
                             ORDER BY fecha_caducidad ASC, id ASC LIMIT 1)",
                          d.producto_id, q);
    });
  }

  // The line keeps the product's name and code as sold: a reprint shows what
  // the customer bought even after the product is renamed.
  auto ins = c.prepare(R"(INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, descuento,
      iva_porcentaje, subtotal, info_adicional, precio_costo, unidad_id, unidad_nombre, factor_unidad, lote_id,
      nombre_producto, codigo_producto, iva_incluido, iva)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17))");
  ins.bind_all(v.id, d.producto_id, d.cantidad, d.precio_unitario, d.descuento, d.iva_porcentaje, subtotal,
               d.info_adicional, p.costo, d.unidad_id, d.unidad_nombre, factor_de(d), lote, p.nombre, p.codigo,
               d.iva_incluido, iva);
  ins.run();
  int64_t linea_id = c.last_insert_id();

  if (lote)
    ignorar_fallo([&] { c.run("UPDATE lotes_caducidad SET cantidad = MAX(cantidad - ?1, 0) WHERE id = ?2", q, *lote); });

  if (!d.producto_id) return LineaRegistrada{linea_id, ""};  // a line typed by hand moves no stock
  int64_t producto_id = *d.producto_id;
  std::string nombre = p.nombre.value_or("");

  TipoLinea tipo = clasificar(p.tipo, p.componentes);
  if (tipo == TipoLinea::ComboFijo && p.tipo == "SIMPLE") {
    log_warn("[Combo Auto-Fix] Producto {} tiene {} componentes pero tipo_producto='SIMPLE'. Auto-corrigiendo a COMBO_FIJO.",
             producto_id, p.componentes);
    ignorar_fallo([&] { c.run("UPDATE productos SET tipo_producto = 'COMBO_FIJO' WHERE id = ?1", producto_id); });
  }

  if (tipo == TipoLinea::Simple) {
    // The units of a product told by serial leave with their serials.
    auto vendidas = series::vender(c, {.producto_id = producto_id, .producto_nombre = nombre, .unidades = q,
                                       .seriales = &d.series, .venta_id = v.id, .venta_detalle_id = linea_id,
                                       .cliente_id = v.cliente_id});
    if (!vendidas) return fail(vendidas.error());
    if (p.controla) {
      sumar_stock_producto(c, producto_id, -q);
      bajar_stock_establecimiento(c, v, producto_id, q);
      ignorar_fallo([&] {
        insertar_movimiento(c, {producto_id, "VENTA", -q, p.stock, p.stock - q, p.costo, v.id, v.usuario,
                                v.establecimiento_id, "Venta " + v.numero});
      });
    }
    return LineaRegistrada{linea_id, nombre};
  }

  // A combo leaves its components' stock, never its own. The unit factor of
  // the line applies to the components as it does in the stock check.
  std::vector<Componente> comps;
  if (tipo == TipoLinea::ComboFijo) {
    comps = componentes_fijos(c, producto_id);
    if (comps.empty()) {
      log_warn("[Combo VACIO] Producto {} ({}) vendido como COMBO_FIJO pero no tiene componentes en "
               "producto_componentes. Stock NO descontado.",
               producto_id, nombre);
      ignorar_fallo([&] {
        insertar_movimiento(c, {producto_id, "VENTA_COMBO_VACIO", 0, 0, 0, 0.0, v.id, v.usuario, v.establecimiento_id,
                                fmt::format("Venta {} - COMBO SIN COMPONENTES ({})", v.numero, nombre)});
      });
      return LineaRegistrada{linea_id, nombre};
    }
  } else {
    comps = componentes_elegidos(d);
    if (comps.empty()) return fail(TipoError::Invalido, fmt::format("Combo flexible '{}' sin seleccion de componentes", nombre));
  }
  // A component told by serial leaves with its serials, as it would on a line of its own.
  {
    series::ComboVendido combo{.combo_nombre = nombre, .seriales = &d.series, .venta_id = v.id,
                               .venta_detalle_id = linea_id, .cliente_id = v.cliente_id};
    for (const auto& k : comps) combo.componentes.push_back({k.producto_id, k.cantidad * q});
    if (auto vendidas = series::vender_combo(c, combo); !vendidas) return fail(vendidas.error());
  }
  for (const auto& k : comps) {
    double qc = exigir_importe("La cantidad de un componente del combo", k.cantidad * q);
    double s0 = 0, costo = 0;
    bool controla = true;
    ignorar_fallo([&] {
      auto st = c.prepare(R"(SELECT stock_actual, COALESCE(es_servicio,0) AS es_servicio,
                             COALESCE(no_controla_stock,0) AS no_controla_stock, precio_costo
                             FROM productos WHERE id = ?1)");
      st.bind_all(k.producto_id);
      if (st.step()) {
        auto p = leer_producto_en_venta(st);
        s0 = p.stock_actual.value_or(0);
        controla = p.es_servicio.value_or(0) == 0 && p.no_controla_stock.value_or(0) == 0;
        costo = p.precio_costo.value_or(0);
      }
    });
    if (controla) {
      sumar_stock_producto(c, k.producto_id, -qc);
      bajar_stock_establecimiento(c, v, k.producto_id, qc);
      ignorar_fallo([&] {
        insertar_movimiento(c, {k.producto_id, "VENTA_COMBO", -qc, s0, s0 - qc, costo, v.id, v.usuario,
                                v.establecimiento_id, fmt::format("Venta {} (combo: {})", v.numero, nombre)});
      });
    }
    ignorar_fallo([&] {
      c.run(R"(INSERT INTO venta_detalle_combo (venta_detalle_id, producto_hijo_id, cantidad, grupo_id)
               VALUES (?1, ?2, ?3, NULL))",
            linea_id, k.producto_id, qc);
    });
  }
  return LineaRegistrada{linea_id, nombre};
}

// --- Money ------------------------------------------------------------------

bool es_transferencia(const std::string& forma) {
  auto f = a_mayusculas(forma);
  return f == "TRANSFERENCIA" || f == "TRANSFER";
}

// Administrators, and users allowed to confirm their own transfers, record a
// transfer as already verified.
std::string estado_transferencia_usuario(const SesionActiva& s) {
  return tiene_permiso(s, "autoconfirmar_transferencias") ? "VERIFICADO" : "REGISTRADO";
}

struct Confirmacion {
  std::string pago_estado = "NO_APLICA";
  std::optional<int64_t> verificado_por;
  std::optional<std::string> fecha_verificacion;
};

Confirmacion confirmar(bool transferencia, const std::string& estado_usuario, const SesionActiva& s,
                       const std::string& ahora) {
  Confirmacion k;
  if (!transferencia) return k;
  k.pago_estado = estado_usuario;
  if (estado_usuario == "VERIFICADO") {
    k.verificado_por = s.usuario_id;
    k.fecha_verificacion = ahora;
  }
  return k;
}

// Stores the parts of a mixed payment, the receivable of their credit part and
// the sale's payment form ("MIXTO" when the parts use several forms).
Result<void> registrar_pagos(Conn& c, const NuevaVenta& v, int64_t venta_id, int64_t cliente_id, double total,
                             const std::string& estado_usuario, const SesionActiva& s, const std::string& ahora) {
  const auto& pagos = *v.pagos;
  int64_t suma_centavos = 0;
  for (const auto& p : pagos) suma_centavos += a_centavos(p.monto);
  const double suma = de_centavos(suma_centavos);
  // The parts are amounts in cents and the total is what the customer pays:
  // they add up to it exactly, or a cent short would be taken as paid.
  if (suma_centavos != a_centavos(total)) {
    return fail(TipoError::Invalido, fmt::format("La suma de pagos ({}) no coincide con el total ({})", dinero(suma), dinero(total)));
  }
  for (const auto& p : pagos) {
    auto k = confirmar(es_transferencia(p.forma_pago), estado_usuario, s, ahora);
    try {
      c.run(R"(INSERT INTO pagos_venta (venta_id, forma_pago, monto, banco_id, referencia, comprobante_imagen,
               pago_estado, verificado_por, fecha_verificacion) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))",
            venta_id, p.forma_pago, p.monto, p.banco_id, p.referencia, p.comprobante_imagen, k.pago_estado,
            k.verificado_por, k.fecha_verificacion);
    } catch (const DbError& e) {
      tolerar_fallo(e);
      log_warn("[VentaMixta] INSERT con pago_estado fallo: {} - intentando INSERT minimo", e.what());
      try {
        c.run(R"(INSERT INTO pagos_venta (venta_id, forma_pago, monto, banco_id, referencia, comprobante_imagen)
                 VALUES (?1, ?2, ?3, ?4, ?5, ?6))",
              venta_id, p.forma_pago, p.monto, p.banco_id, p.referencia, p.comprobante_imagen);
      } catch (const DbError& e2) {
        return fail(TipoError::Interno, std::string("Error guardando pago (el segundo intento también falló): ") + e2.what());
      }
    }
  }
  if (!v.es_fiado) {
    double credito = 0;
    for (const auto& p : pagos)
      if (igual_sin_caso(p.forma_pago, "CREDITO")) credito += p.monto;
    if (credito > 0.01) crear_cuenta_por_cobrar(c, cliente_id, venta_id, credito);
  }
  std::vector<std::string> formas;
  for (const auto& p : pagos) {
    auto f = a_mayusculas(p.forma_pago);
    if (std::find(formas.begin(), formas.end(), f) == formas.end()) formas.push_back(f);
  }
  ignorar_fallo([&] {
    if (formas.size() == 1)
      c.run("UPDATE ventas SET forma_pago = ?1 WHERE id = ?2", formas[0], venta_id);
    else
      c.run("UPDATE ventas SET forma_pago = 'MIXTO' WHERE id = ?1", venta_id);
  });
  return {};
}

}  // namespace

TotalesVenta ventas::calcular_totales(const std::vector<VentaDetalle>& items, double descuento) {
  TotalesVenta t;
  std::vector<LineaComprobanteSri> lineas;
  lineas.reserve(items.size());
  for (const auto& d : items) {
    // A bill's part of a line carries its shares of the line's base and VAT.
    LineaComprobanteSri l{"", "", d.cantidad, d.precio_unitario, d.descuento, d.iva_porcentaje, std::nullopt,
                          d.iva_incluido};
    if (d.base_parte) l.base = de_centavos(*d.base_parte);
    if (d.base_parte && d.iva_parte) l.iva = de_centavos(*d.iva_parte);
    lineas.push_back(std::move(l));
  }
  auto importes = importes_documento(lineas, descuento);
  const bool descuento_tomado = importes.has_value();
  if (!descuento_tomado) {
    // A discount the lines cannot take (validar_importes refuses it): only the total drops.
    importes = importes_documento(lineas, 0);
    if (!importes) return t;
    importes->total -= a_centavos(descuento);
    importes->rebaja = a_centavos(descuento);
  }
  // Each line's VAT before the sale discount, as the lines' bases are: with
  // no sale discount, its share of its rate's VAT.
  std::optional<ImportesDocumento> sin_descuento;
  if (importes->rebaja != 0) sin_descuento = importes_documento(lineas, 0).value_or(ImportesDocumento{});
  int64_t sin = 0, con = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& r = importes->lineas[i];
    t.subtotales.push_back(de_centavos(r.base_original));
    const auto& antes = sin_descuento ? sin_descuento->lineas : importes->lineas;
    t.ivas.push_back(i < antes.size() ? de_centavos(antes[i].iva) : 0.0);
    (items[i].iva_porcentaje > 0 ? con : sin) += r.base;
  }
  t.sin_iva = de_centavos(sin);
  t.con_iva = de_centavos(con);
  t.iva = de_centavos(importes->iva);
  t.iva_lineas = de_centavos(importes->iva_sin_descuento);
  // The discount the person gave, though part of it came off the VAT: the
  // bases already carry the rest, and the total is the bases plus VAT.
  t.descuento = descuento_tomado ? round_cents(descuento) : de_centavos(importes->rebaja);
  t.total = de_centavos(importes->total);
  t.tarifas = importes->tarifas;
  return t;
}

namespace {

// Transfer vouchers are kept only as pictures, checked by their content.
Result<NuevaVenta> con_comprobantes_revisados(const NuevaVenta& recibida) {
  NuevaVenta v = recibida;
  auto c = comprobante_de_pago(v.comprobante_imagen);
  if (!c) return fail(c.error());
  v.comprobante_imagen = std::move(*c);
  if (v.pagos)
    for (auto& p : *v.pagos) {
      auto cp = comprobante_de_pago(p.comprobante_imagen);
      if (!cp) return fail(cp.error());
      p.comprobante_imagen = std::move(*cp);
    }
  return v;
}

// What a sale leaves the customer owing: its whole total on credit, else
// the parts of a split payment paid "CREDITO" (registrar_pagos opens one
// receivable for each of those).
double credito_de_las_partes(const NuevaVenta& v) {
  double credito = 0;
  if (v.pagos)
    for (const auto& p : *v.pagos)
      if (igual_sin_caso(p.forma_pago, "CREDITO")) credito += p.monto;
  return round_cents(credito);
}

// The most change a sale may give. A till hands out change of a few bills;
// more than a thousand dollars back is an amount received typed with a zero
// too many, which would leave the drawer counted short.
constexpr double kCambioMaximo = 1000.0;
double a_credito(const NuevaVenta& v, double total) { return v.es_fiado ? total : credito_de_las_partes(v); }

// Whether a sale leaves its customer owing anything, whatever its total.
bool deja_deuda(const NuevaVenta& v) {
  return reglas::venta_a_credito(v.forma_pago, v.es_fiado) || credito_de_las_partes(v) > 0;
}

// Where a sale comes from, as far as registering it cares.
struct Origen {
  Llamante llamante = Llamante::Ventana;
  std::string clave_idempotencia;  // empty: none
  std::string terminal;            // the till whose drawer takes the sale; empty: the window's
  // The PIN an administrator typed in the sale screen to approve a price or
  // discount its user may not give alone (checked here, never trusted).
  std::optional<std::string> pin_administrador;
  // The lines come from another area of this installation, which marked the
  // ones priced with VAT included as its own records say (a table order, a
  // service order); lines from a screen or a till are marked here.
  bool lineas_marcadas = false;
  // The point the sale is numbered on: the calling till's own; nothing:
  // this installation's.
  std::optional<numeracion::PuntoEmision> punto;
};

// The sale of `v` (its vouchers already checked) on the locked connection.
Result<VentaCompleta> registrar_revisada(Conn& c, const SesionActiva& s, NuevaVenta v, const Origen& origen) {
  // A sale sent again with its key (a phone or a till that lost the reply)
  // gets the first sale back and sells nothing; looked up under the same
  // lock that records the key, so whoever calls gets this answer. The key
  // belongs to this sale as it was sent: the same key with other lines or
  // payments (another order, another cart) is refused, never answered with
  // a sale it did not make.
  // The number a till took from its block while its server was away is no
  // part of the sale: the same sale sent first without it (its reply lost,
  // then queued) is the same sale.
  const std::string huella = origen.clave_idempotencia.empty() ? "" : [&] {
    NuevaVenta sin_numero = v;
    sin_numero.secuencial_reservado.reset();
    return sha256_hex(rec::write(sin_numero).dump());
  }();
  const std::string remitente = idempotencia::origen(origen.llamante, origen.terminal);
  if (!origen.clave_idempotencia.empty())
    if (auto previa = idempotencia::respuesta_de(c, origen.clave_idempotencia, remitente, "registrar_venta", huella))
      return rec::read<VentaCompleta>(json::parse(*previa));
  // A sale whose form names credit is one, whatever its mark: one rule at every door.
  if (!(v.pagos && !v.pagos->empty())) v.es_fiado = reglas::venta_a_credito(v.forma_pago, v.es_fiado);
  if (auto e = validar_documento_de_venta(v)) return fail(TipoError::Invalido, *e);
  const std::string estado_usuario = estado_transferencia_usuario(s);

  // This installation's screen, a till and a phone send what their screen
  // showed; prices, VAT and discounts are this installation's, by one rule
  // whoever calls. Lines of a table order or a service order were priced
  // when the order took them and come from its records, already marked.
  std::optional<std::string> aprobador;
  if (!origen.lineas_marcadas) {
    // It leaves the lines marked with their VAT included or not.
    if (auto e = resolver_venta(c, s, v, origen.pin_administrador, aprobador)) return fail(std::move(*e));
    // An order's own lines were counted when the order took them; a bill's
    // part may sell half a dish.
    if (auto e = validar_cantidades(c, v.items)) return fail(TipoError::Invalido, std::move(*e));
  }
  TotalesVenta t = calcular_totales(v.items, v.descuento);
  if (auto e = validar_importes(v, t.total)) return fail(TipoError::Invalido, *e);
  if (auto e = primer_importe_invalido({{"El subtotal sin IVA", t.sin_iva}, {"El subtotal con IVA", t.con_iva},
                                        {"El IVA", t.iva}, {"El IVA", t.iva_lineas}}))
    return fail(TipoError::Invalido, *e);
  // Whatever the sale leaves owing is within what the customer's record allows.
  if (auto e = reglas::credito_rechazado(c, v.cliente_id, a_credito(v, t.total))) return fail(TipoError::Invalido, std::move(*e));

  // One transaction (a savepoint inside the caller's): a sale refused or
  // failed at any step leaves no row, no stock moved, no cash counted and no
  // document number used.
  Transaction tx(c);

  if (auto e = validar_precio_minimo(c, v.items)) return fail(TipoError::Invalido, *e);

  std::optional<int64_t> caja_id;
  // The drawer of the till (or window) the sale is made at, no other.
  ignorar_fallo([&] { caja_id = reglas::caja_abierta_de(c, origen.terminal); });
  if (!caja_id) return fail(TipoError::Conflicto, "Debe abrir la caja antes de realizar ventas");

  auto modo = ajustes::stock_negativo_modo(c);
  if (modo == "BLOQUEAR" || modo == "BLOQUEAR_OCULTAR") {
    if (auto e = verificar_stock(c, v.items)) return fail(TipoError::Invalido, *e);
  }

  const numeracion::PuntoEmision punto = origen.punto ? *origen.punto : numeracion::punto_de_esta_instalacion(c);
  const std::string& est = punto.establecimiento;
  const std::string& pto = punto.punto_emision;
  std::optional<int64_t> establecimiento_id;
  if (ajustes::multi_almacen_activo(c))
    ignorar_fallo([&] { establecimiento_id = c.scalar_i64("SELECT id FROM establecimientos WHERE codigo = ?1", est); });

  const int64_t sec = numeracion::secuencial_nota_venta(c, est, pto, origen.terminal, v.secuencial_reservado);
  const std::string numero = numeracion::numero_de_secuencial(est, pto, "NOTA_VENTA", sec);

  // Amount received: an empty amount on a cash or card sale means exact payment.
  const bool con_partes = v.pagos && !v.pagos->empty();
  // A sale on credit is stored as credit whatever form the request named.
  const std::string forma_pago = con_partes ? v.forma_pago : reglas::forma_pago_guardada(v.forma_pago, v.es_fiado);
  const std::string forma = a_mayusculas(v.forma_pago);
  const bool efectivo_o_tarjeta = !con_partes && !v.es_fiado && (forma == "EFECTIVO" || forma == "TARJETA");
  double recibido = v.monto_recibido;
  if (efectivo_o_tarjeta && recibido < 0.01) recibido = t.total;
  recibido = round_cents(recibido);
  double cambio = recibido > t.total ? round_cents(recibido - t.total) : 0.0;
  if (cambio > kCambioMaximo)
    return fail(TipoError::Invalido, fmt::format(
        "El monto recibido ({}) deja un cambio de {}: el cambio no puede pasar de {}. Revise el "
        "monto recibido.",
        dinero(recibido), dinero(cambio), dinero(kCambioMaximo)));
  if (efectivo_o_tarjeta && t.total > recibido + 0.01) {
    return fail(TipoError::Invalido, fmt::format(
        "Monto recibido ({}) es menor al total ({}). Diferencia: {}. Si el cliente queda debiendo, "
        "marque la venta como CRÉDITO. Si paga con varios métodos, use Pago Mixto. Si recibió el monto exacto, deje "
        "el campo en 0 o vacío.",
        dinero(recibido), dinero(t.total), dinero(t.total - recibido)));
  }

  const std::string estado_sri = v.tipo_documento == "FACTURA" ? "PENDIENTE" : "NO_APLICA";
  bool transferencia = es_transferencia(forma_pago);
  if (con_partes)
    for (const auto& p : *v.pagos) transferencia = transferencia || es_transferencia(p.forma_pago);
  const std::string ahora = ahora_local();
  auto conf = confirmar(transferencia, estado_usuario, s, ahora);
  const int64_t cliente_id = v.cliente_id.value_or(1);

  auto ins = c.prepare(R"(INSERT INTO ventas (numero, cliente_id, subtotal_sin_iva, subtotal_con_iva, descuento, iva,
      total, forma_pago, monto_recibido, cambio, estado, tipo_documento, estado_sri, observacion, usuario, usuario_id,
      establecimiento, punto_emision, banco_id, referencia_pago, comprobante_imagen, pago_estado, verificado_por,
      fecha_verificacion, caja_id)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22,
      ?23, ?24, ?25))");
  ins.bind_all(numero, cliente_id, t.sin_iva, t.con_iva, t.descuento, t.iva, t.total, forma_pago, recibido, cambio,
               "COMPLETADA", v.tipo_documento, estado_sri, v.observacion, s.nombre, s.usuario_id, est, pto,
               v.banco_id, v.referencia_pago, v.comprobante_imagen, conf.pago_estado, conf.verificado_por,
               conf.fecha_verificacion, *caja_id);
  ins.run();
  const int64_t venta_id = c.last_insert_id();

  DatosVenta datos{venta_id, numero, s.nombre, establecimiento_id, cliente_id};
  for (size_t i = 0; i < v.items.size(); ++i) {
    const auto& d = v.items[i];
    // A line at a shelf price with VAT, or a bill's part of a line, stores
    // its VAT: the readers of the sale share out what it charged as stored.
    const bool guardar_iva = d.iva_incluido || d.iva_parte.has_value();
    auto l = registrar_linea(c, d, t.subtotales[i], guardar_iva ? std::optional<double>(t.ivas[i]) : std::nullopt,
                             datos);
    if (!l) return fail(l.error());
  }

  if (v.es_fiado) crear_cuenta_por_cobrar(c, cliente_id, venta_id, t.total);

  if (con_partes) {
    auto r = registrar_pagos(c, v, venta_id, cliente_id, t.total, estado_usuario, s, ahora);
    if (!r) return fail(r.error());
  }

  // The reply is the stored sale as retrieving it answers (its moment,
  // drawer and amounts as kept), never the request.
  auto guardada = leer_venta_guardada(c, venta_id);
  if (!guardada) return fail(guardada.error());
  VentaCompleta out = std::move(*guardada);
  // A terminal replaying a sale whose reply it lost gets this same reply back
  // (the key is kept with the sale, in its transaction).
  if (!origen.clave_idempotencia.empty())
    idempotencia::anotar(c, origen.clave_idempotencia, remitente, "registrar_venta", rec::write(out).dump(), huella);
  tx.commit();
  // The sale row keeps no approver: the log says who approved the change.
  if (aprobador)
    log_info("Venta {} de {}: precio o descuento autorizado por {} con su PIN", numero, s.nombre, *aprobador);
  return out;
}

Result<VentaCompleta> registrar_con_origen(Context& ctx, const NuevaVenta& recibida,
                                           std::optional<std::string> pin_administrador) {
  auto v = con_comprobantes_revisados(recibida);
  if (!v) return fail(v.error());
  auto sesion = ctx.sesion->get();
  auto db = ctx.db->lock();
  Origen origen{ctx.llamante, ctx.clave_idempotencia, ctx.terminal, std::move(pin_administrador)};
  origen.punto = numeracion::punto_del_llamante(*db, ctx);
  return registrar_revisada(*db, *sesion, std::move(*v), origen);
}

// `pin_supervisor`: the PIN an administrator typed in the sale screen's PIN
// dialog (at this installation, a till or a phone) to approve a price or
// discount change; it is checked only when a change needs it.
struct RegistrarVentaArgs {
  NuevaVenta venta{};
  std::optional<std::string> pin_supervisor{};
  POS_RECORD(RegistrarVentaArgs, POS_ALL, POS_REQ(venta), POS_OPT(pin_supervisor))
};

Result<VentaCompleta> cmd_registrar_venta(Context& ctx, RegistrarVentaArgs a) {
  return registrar_con_origen(ctx, a.venta, std::move(a.pin_supervisor));
}

// The refusal a till without its server gives a line that takes out a unit
// told by serial, read from the till's copy of the products: the line's own
// product, or a combo's component as the sale takes it (every fixed one, the
// chosen ones of a flexible combo). Nothing for any other line.
std::optional<std::string> linea_por_serie_en_copia(const VentaDetalle& d, const CopiaDeProductos& copia) {
  if (!d.producto_id) return std::nullopt;
  const auto p = copia(*d.producto_id);
  if (!p) return std::nullopt;
  const auto& por_serie = p->componentes_por_serie;
  switch (clasificar(p->tipo_producto, static_cast<int64_t>(por_serie.size()))) {
    case TipoLinea::Simple:
      if (p->requiere_serie) return fmt::format(fmt::runtime(kVentaPorSerieSinServidor), p->nombre);
      return std::nullopt;
    case TipoLinea::ComboFijo:
      if (!por_serie.empty()) return fmt::format(fmt::runtime(kComboPorSerieSinServidor), p->nombre, por_serie.front().nombre);
      return std::nullopt;
    case TipoLinea::ComboFlexible:
      for (const auto& k : componentes_elegidos(d)) {
        auto suya = std::find_if(por_serie.begin(), por_serie.end(), [&](const auto& c) { return c.producto_id == k.producto_id; });
        if (suya != por_serie.end()) return fmt::format(fmt::runtime(kComboPorSerieSinServidor), p->nombre, suya->nombre);
        if (auto hijo = copia(k.producto_id); hijo && hijo->requiere_serie)
          return fmt::format(fmt::runtime(kComboPorSerieSinServidor), p->nombre, hijo->nombre);
      }
      return std::nullopt;
  }
  return std::nullopt;
}

// A sale a till may keep for later while its server is away: only one the
// server cannot refuse for the customer's credit (their record and what they
// owe are the server's), so no sale on credit, whole or in part, nor for a
// serial another till sold meanwhile, so no sale that takes out a unit told
// by serial, on its own line or in a combo. Arguments that cannot be read as
// a sale are refused here as the server would.
std::optional<std::string> venta_que_no_espera(const json& args, const CopiaDeProductos& copia) {
  try {
    const auto v = rec::read_args<RegistrarVentaArgs>(args, "registrar_venta").venta;
    if (deja_deuda(v)) return std::string(kVentaACreditoSinServidor);
    // Another till may sell the same serial meanwhile: only the server knows.
    for (const auto& d : v.items) {
      if (d.series && !d.series->empty()) return std::string(kVentaConSeriesSinServidor);
      if (auto negativa = linea_por_serie_en_copia(d, copia)) return negativa;
    }
  } catch (const rec::ArgsError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

}  // namespace

Result<VentaCompleta> registrar_venta(Context& ctx, const NuevaVenta& recibida) {
  return registrar_con_origen(ctx, recibida, std::nullopt);
}

Result<VentaCompleta> registrar_venta_en(const Context& ctx, Conn& c, const SesionActiva& s, const NuevaVenta& venta) {
  auto v = con_comprobantes_revisados(venta);
  if (!v) return fail(v.error());
  Origen origen;
  origen.lineas_marcadas = true;
  origen.terminal = ctx.terminal;
  origen.punto = numeracion::punto_del_llamante(c, ctx);
  return registrar_revisada(c, s, std::move(*v), origen);
}

void register_ventas(CommandRegistry& reg) {
  reg.add(Declaracion{"registrar_venta", Modo::Sync, Area::Ventas}.responde_registro("obtener_venta").lista_acotada("the sale the caller sent").con_sesion("Debe iniciar sesión para registrar ventas").desde_red().verifica_pin().encolable(),
          cmd_registrar_venta);
  impedir_espera_en_cola("registrar_venta", venta_que_no_espera);
  agregar_anulacion(reg);
  agregar_borradores(reg);
  agregar_listados(reg);
  agregar_choferes(reg);
}

}  // namespace pos
