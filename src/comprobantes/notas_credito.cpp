// Credit notes of authorised invoices and internal returns of other sales.
// Both write a `notas_credito` row numbered in the terminal's credit-note
// sequence, with its lines, the goods back in stock and the refund split.
#include "reglas/ciclo_documento.hpp"
#include "comprobantes/notas_credito.hpp"
#include "db/fallos_de_registro.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "reglas/acciones_nota_credito.hpp"
#include "reglas/acciones_venta.hpp"
#include "reglas/caja.hpp"
#include "reglas/cantidades.hpp"
#include "app/ajustes.hpp"
#include "app/guards.hpp"
#include "catalogo/series.hpp"
#include "db/filas_ventas.hpp"
#include "inventario/inventario_movimientos.hpp"
#include "ventas/ventas_filas.hpp"
#include "reglas/numeracion.hpp"
#include "comprobantes/emision_sri.hpp"
#include "sri/importes.hpp"
#include "records/ventas.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

std::string mayus_ascii(std::string s) {
  for (auto& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  return s;
}

// --- What the sale sold and what is left to credit ----------------------------

struct LineaVendida {
  int64_t id = 0;
  int64_t producto_id = 0;
  double cantidad = 0;
  double precio_unitario = 0;
  double descuento = 0;
  double iva_porcentaje = 0;
  double factor = 1;
  std::optional<int64_t> lote_id;
  double pendiente = 0;  // not yet credited by earlier notes
  // The line as the sale charged it, the sale discount spread over it as the
  // invoice spread it: its base and VAT, in cents.
  int64_t base = 0;
  int64_t iva = 0;
  bool iva_incluido = false;  // sold at a shelf price with VAT
  // What the notes so far gave back of it, in cents: their bases, and their
  // bases plus VAT; `historia` is false when one of them kept no VAT of its
  // own (a note of an earlier version), so what remains is not known.
  int64_t base_acreditada = 0;
  int64_t cobro_acreditado = 0;
  bool historia = true;
};

// A product line of a sale as stored; amounts that do not read take their
// neutral value and a lot that does not read counts as none.
struct FilaLineaVendida {
  int64_t id = 0;
  int64_t producto_id = 0;
  double cantidad = 0;
  double precio_unitario = 0;
  std::optional<double> descuento;
  std::optional<double> iva_porcentaje;
  std::optional<double> factor;
  std::optional<int64_t> lote_id;
  std::optional<int64_t> iva_incluido;
  std::optional<double> subtotal;
  std::optional<double> iva;
  POS_RECORD(FilaLineaVendida, POS_ALL, POS_REQ(id), POS_REQ(producto_id), POS_REQ(cantidad), POS_REQ(precio_unitario),
             POS_OPT(descuento), POS_OPT(iva_porcentaje), POS_OPT(factor), POS_OPT(lote_id), POS_OPT(iva_incluido),
             POS_OPT(subtotal), POS_OPT(iva))
};

// A line of an earlier note of a sale: its product, quantity, base and VAT.
struct Acreditado {
  int64_t producto_id = 0;
  std::optional<double> cantidad;
  std::optional<double> subtotal;
  std::optional<double> iva;
  POS_RECORD(Acreditado, POS_ALL, POS_REQ(producto_id), POS_OPT(cantidad), POS_OPT(subtotal), POS_OPT(iva))
};

// The sale's product lines, each with what earlier notes left uncredited. A
// note's line names a product, not a sale line: the quantities earlier notes
// credited of a product are taken from its lines in line order.
std::vector<LineaVendida> lineas_por_acreditar(Conn& c, int64_t venta_id, double total_venta) {
  std::vector<LineaVendida> todas;
  std::vector<LineaComprobanteSri> importes;
  {
    // Every line, those without product too: the sale discount was spread over all of them.
    Consulta q(c, R"(SELECT id, COALESCE(producto_id, 0) AS producto_id, cantidad, precio_unitario, descuento,
                     iva_porcentaje, COALESCE(factor_unidad, 1) AS factor, lote_id, iva_incluido, subtotal, iva
                     FROM venta_detalles WHERE venta_id = ?1 ORDER BY id)");
    q.bind_all(venta_id);
    while (q.step()) {
      auto f = filas::leer<FilaLineaVendida>(q.stmt(), filas::Rigor::Tipada);
      LineaVendida l;
      l.id = f.id;
      l.producto_id = f.producto_id;
      l.cantidad = f.cantidad;
      l.precio_unitario = f.precio_unitario;
      l.descuento = f.descuento.value_or(0);
      l.iva_porcentaje = f.iva_porcentaje.value_or(0);
      l.factor = f.factor.value_or(1);
      l.lote_id = f.lote_id;
      l.pendiente = std::max(l.cantidad, 0.0);
      todas.push_back(l);
      importes.push_back(linea_vendida("", "", l.cantidad, l.precio_unitario, l.descuento, l.iva_porcentaje,
                                       f.subtotal, f.iva_incluido.value_or(0) != 0, f.iva));
    }
  }
  importes = lineas_guardadas(std::move(importes));
  auto reparto = repartir_descuento_documento(importes, descuento_documento_de(importes, total_venta));
  if (!reparto) reparto = repartir_descuento_documento(importes, 0);
  std::vector<LineaVendida> out;
  for (size_t i = 0; i < todas.size(); ++i) {
    if (reparto) {
      todas[i].base = (*reparto)[i].base;
      todas[i].iva = (*reparto)[i].iva;
    }
    todas[i].iva_incluido = importes[i].iva_incluido;
    if (todas[i].producto_id != 0) out.push_back(todas[i]);
  }
  // The earlier notes' lines, in the order they were written: each took its
  // quantity from the product's lines in line order, as repartir() does, and
  // each note line is the part of one sale line.
  Consulta q(c, R"(SELECT d.producto_id, d.cantidad, d.subtotal, d.iva FROM notas_credito n
                   JOIN nota_credito_detalles d ON d.nota_credito_id = n.id
                   WHERE n.venta_id = ?1 ORDER BY n.id, d.id)");
  q.bind_all(venta_id);
  while (q.step()) {
    auto a = filas::leer<Acreditado>(q.stmt(), filas::Rigor::Tipada);
    double acreditado = a.cantidad.value_or(0);
    for (auto& l : out) {
      if (l.producto_id != a.producto_id || acreditado <= kEps || l.pendiente <= kEps) continue;
      const double toma = std::min(l.pendiente, acreditado);
      l.pendiente -= toma;
      acreditado -= toma;
      const int64_t base = a_centavos(a.subtotal.value_or(0));
      l.base_acreditada += base;
      l.cobro_acreditado += base + a_centavos(a.iva.value_or(0));
      if (!a.iva || acreditado > kEps) l.historia = false;
    }
  }
  return out;
}

// One line of the request: a product of the sale and how much of it comes back.
struct Pedido {
  std::optional<int64_t> producto_id;
  double cantidad = 0;
  bool devolver_stock = true;
  std::optional<std::vector<std::string>> series;  // the units told by serial that come back
};

// One line of the note: a part of one sale line, at the sale's own price and
// VAT rate, with its share of the line's base and VAT as the sale charged them
// (its own discount and the sale discount in proportion), in cents.
struct LineaNota {
  const LineaVendida* venta = nullptr;
  double cantidad = 0;
  int64_t base = 0;
  int64_t iva = 0;
  bool devolver_stock = true;
  std::size_t pedido = 0;  // the request line it answers, from 0
  double subtotal() const { return de_centavos(base); }
  // What came off quantity x price: the line's own discount and the sale's, to
  // the cent (never below 0: a share of a line of a cent or two can round up).
  double descuento() const { return std::max(round_cents(cantidad * venta->precio_unitario - subtotal()), 0.0); }
};

// The cents of `total` that go with `parte` of `de`: all of them for the
// whole, in proportion (rounded) otherwise. Shares taken one after another
// add up to the whole: a line returned in several notes gives back exactly
// what it charged.
int64_t parte_de(int64_t total, double parte, double de) {
  if (!(de > 0) || parte >= de - kEps) return total;
  if (parte <= kEps) return 0;
  return std::llround(static_cast<double>(total) * parte / de);
}

// The note's lines for the request, or the refusal of the first line that
// names no product of the sale, a quantity that is not positive, or more
// than the sale still has to credit of that product.
Result<std::vector<LineaNota>> repartir(std::vector<LineaVendida>& vendidas, const std::vector<Pedido>& pedidos) {
  std::vector<LineaNota> out;
  for (size_t i = 0; i < pedidos.size(); ++i) {
    const auto& p = pedidos[i];
    const auto item = i + 1;
    bool vendido = false;
    double disponible = 0;
    for (const auto& l : vendidas)
      if (p.producto_id && l.producto_id == *p.producto_id) {
        vendido = true;
        disponible += l.pendiente;
      }
    if (!vendido) return fail(TipoError::Invalido, fmt::format("El ítem #{} no corresponde a ningún producto de la venta", item));
    if (!(p.cantidad > 0) || !importe_valido(p.cantidad))
      return fail(TipoError::Invalido, fmt::format("Ítem #{}: la cantidad debe ser mayor a 0", item));
    if (p.cantidad > disponible + kEps)
      return fail(TipoError::Invalido, fmt::format("Ítem #{}: la cantidad ({}) supera lo vendido pendiente de devolver ({})", item,
                              dos_decimales(p.cantidad), dos_decimales(disponible)));
    double falta = p.cantidad;
    for (auto& l : vendidas) {
      if (l.producto_id != *p.producto_id || l.pendiente <= kEps || falta <= kEps) continue;
      double q = std::min(l.pendiente, falta);
      if (falta - q <= kEps) q = falta;
      const double antes = l.cantidad - l.pendiente;  // credited by earlier notes (and lines of this one)
      l.pendiente = std::max(l.pendiente - q, 0.0);
      falta -= q;
      const double despues = l.cantidad - l.pendiente;
      // What the part charged: what the notes of the line gave back before
      // and after this one, so they never give back more than the line
      // charged. Its base and VAT are the one rule's for that amount (half of
      // 100 x 0.35 at the shelf gives back 17.50, 15.22 + 2.28; a part priced
      // without VAT owes its base x rate), so equal parts are equal notes;
      // the part that completes the line takes what remains of its base and
      // VAT, and the notes add up to what the line charged.
      const auto tramo = [&](int64_t total) { return parte_de(total, despues, l.cantidad) - parte_de(total, antes, l.cantidad); };
      const int64_t cobro = tramo(l.base + l.iva);
      int64_t base = 0;
      if (despues >= l.cantidad - kEps && l.historia) {
        base = l.base - l.base_acreditada;
      } else if (!(l.iva_porcentaje > 0)) {
        base = cobro;
      } else if (l.iva_incluido) {
        base = base_de_importe_con_iva(cobro, l.iva_porcentaje);
      } else {
        base = tramo(l.base);
      }
      int64_t iva = cobro - base;
      if (l.iva_porcentaje > 0 && !l.iva_incluido) iva = iva_de_base(base, l.iva_porcentaje);
      // Never more than the line has left to give back, so the last part is
      // never below nothing.
      const int64_t queda_base = l.base - l.base_acreditada;
      const int64_t queda_iva = l.base + l.iva - l.cobro_acreditado - queda_base;
      if (despues >= l.cantidad - kEps && l.historia) {
        iva = queda_iva;
      } else if (l.historia) {
        base = std::clamp<int64_t>(base, 0, std::max<int64_t>(queda_base, 0));
        iva = std::clamp<int64_t>(iva, 0, std::max<int64_t>(queda_iva, 0));
      }
      l.base_acreditada += base;
      l.cobro_acreditado += base + iva;
      out.push_back({&l, q, base, iva, p.devolver_stock, i});
    }
  }
  return out;
}

// The refusal of the first note line that gives back a fraction of a
// product counted in pieces, its quantity in base units. A sale line that
// sold a fraction (a bill's part of a dish) gives it back as it sold it.
std::optional<std::string> cantidad_invalida(Conn& c, const std::vector<LineaNota>& lineas) {
  for (const auto& l : lineas)
    if (!reglas::cantidad_no_entera("", l.venta->cantidad * l.venta->factor))
      if (auto e = reglas::cantidad_de_producto_invalida(c, l.venta->producto_id, l.cantidad * l.venta->factor)) return e;
  return std::nullopt;
}

// --- Stock --------------------------------------------------------------------

struct Contexto {
  std::string usuario;
  int64_t usuario_id = 0;
  std::optional<int64_t> establecimiento_id;  // only when multi-warehouse stock is on
};

struct ProductoStock {
  double stock = 0;
  double costo = 0;
  bool controla = true;  // neither a service nor a product that keeps no stock
};

// A product's stock, cost and whether it keeps no stock, as stored.
struct FilaProductoStock {
  double stock_actual = 0;
  double precio_costo = 0;
  int64_t sin_control = 0;
  POS_RECORD(FilaProductoStock, POS_ALL, POS_REQ(stock_actual), POS_REQ(precio_costo), POS_REQ(sin_control))
};

// A component a combo line took out of stock.
struct ComponenteVendido {
  int64_t producto_hijo_id = 0;
  double cantidad = 0;
  POS_RECORD(ComponenteVendido, POS_ALL, POS_REQ(producto_hijo_id), POS_REQ(cantidad))
};

ProductoStock producto_stock(Conn& c, int64_t id) {
  ProductoStock p;
  ignorar_fallo([&] {
    auto st = c.prepare(R"(SELECT COALESCE(stock_actual, 0) AS stock_actual, COALESCE(precio_costo, 0) AS precio_costo,
                           COALESCE(es_servicio, 0) + COALESCE(no_controla_stock, 0) AS sin_control
                           FROM productos WHERE id = ?1)");
    st.bind_all(id);
    if (st.step()) {
      auto f = filas::leer<FilaProductoStock>(st, filas::Rigor::Libre);
      p.stock = f.stock_actual;
      p.costo = f.precio_costo;
      p.controla = f.sin_control == 0;
    }
  });
  return p;
}

// Puts back what one note line took out of stock at the sale: the line's
// base units (quantity x unit factor), to its lot when it had one, or for a
// combo line the components recorded at the sale, in proportion. Services
// and products that keep no stock never left it and get nothing.
void reponer(Conn& c, const LineaNota& l, const Contexto& k, int64_t nota_id, const std::string& tipo,
             const std::string& motivo) {
  struct Parte {
    int64_t producto_id;
    double cantidad;
    std::optional<int64_t> lote;
  };
  std::vector<Parte> partes;
  const LineaVendida& v = *l.venta;
  ignorar_fallo([&] {
    auto st = c.prepare("SELECT producto_hijo_id, cantidad FROM venta_detalle_combo WHERE venta_detalle_id = ?1 ORDER BY id");
    st.bind_all(v.id);
    while (st.step()) {
      auto k = filas::leer<ComponenteVendido>(st, filas::Rigor::Libre);
      if (v.cantidad > 0) partes.push_back({k.producto_hijo_id, k.cantidad * l.cantidad / v.cantidad, std::nullopt});
    }
  });
  if (partes.empty()) partes.push_back({v.producto_id, l.cantidad * v.factor, v.lote_id});
  for (const auto& p : partes) {
    auto prod = producto_stock(c, p.producto_id);
    if (!prod.controla || p.cantidad <= 0) continue;
    sumar_stock_producto(c, p.producto_id, p.cantidad);
    if (k.establecimiento_id)
      ignorar_fallo([&] { sumar_stock_establecimiento(c, p.producto_id, *k.establecimiento_id, p.cantidad); });
    if (p.lote)
      ignorar_fallo([&] { c.run("UPDATE lotes_caducidad SET cantidad = cantidad + ?1 WHERE id = ?2", p.cantidad, *p.lote); });
    insertar_movimiento(c, {p.producto_id, tipo, p.cantidad, prod.stock, prod.stock + p.cantidad, prod.costo, nota_id,
                            k.usuario, k.establecimiento_id, motivo});
  }
}

// --- Numbering ----------------------------------------------------------------

// The next number of a note of the point `est`-`pto`. An electronic note
// takes "<est>-<pto>-" and nine digits from the counter of the environment
// it will be emitted in (emision::ambiente_de_emision), the number its
// emission then keeps; an internal return, never sent to the authority,
// takes "DEV-<est>-<pto>-" and nine digits from its own serie (DEVOLUCION),
// so no number of the electronic serie is ever spent on a paper the
// authority never sees. A number already held by a note (kSqlNumeroDeNotaRegistrada)
// is passed over, so every note keeps its own. The sequence moves on in the
// same transaction that stores the note.
std::string tomar_numero(Conn& c, const std::string& est, const std::string& pto, bool interna) {
  const std::string tipo = interna ? "DEVOLUCION" : emision::contador_de("NOTA_CREDITO", emision::ambiente_de_emision(c));
  int64_t sec = numeracion::leer_secuencial(c, est, pto, tipo);
  std::string numero;
  while (true) {
    numero = numeracion::numero_de_secuencial(est, pto, tipo, sec);
    if (!c.scalar_i64(kSqlNumeroDeNotaRegistrada, numero)) break;
    ++sec;
  }
  c.run(R"(UPDATE secuenciales SET secuencial = ?1
           WHERE establecimiento_codigo = ?2 AND punto_emision_codigo = ?3 AND tipo_documento = ?4)",
        sec + 1, est, pto, tipo);
  return numero;
}

// --- Registration -------------------------------------------------------------

struct VentaAcreditable {
  int64_t id = 0;
  std::string numero;
  int64_t cliente_id = 1;
  double total = 0;
  std::string forma_pago;
  POS_RECORD(VentaAcreditable, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_REQ(cliente_id), POS_REQ(total),
             POS_REQ(forma_pago))
};

// A sale with the columns that decide whether a credit note may be made of it.
struct VentaAcreditableConEstado : VentaAcreditable {
  std::optional<std::string> tipo_documento;
  std::string estado_sri;
  int64_t anulada = 0;
  POS_RECORD(VentaAcreditableConEstado, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_REQ(cliente_id), POS_REQ(total),
             POS_REQ(forma_pago), POS_OPT(tipo_documento), POS_REQ(estado_sri), POS_REQ(anulada))
};

// A sale an internal return may give back: a total that does not read counts
// as 0 and a document type that does not read as none.
struct VentaDevolvible {
  int64_t id = 0;
  std::string numero;
  int64_t cliente_id = 1;
  std::optional<double> total;
  std::string forma_pago;
  std::optional<std::string> tipo_documento;
  std::string estado_sri;
  std::string tipo_estado;
  int64_t documento_en_sri = 0;
  POS_RECORD(VentaDevolvible, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_REQ(cliente_id), POS_OPT(total),
             POS_REQ(forma_pago), POS_OPT(tipo_documento), POS_REQ(estado_sri), POS_REQ(tipo_estado),
             POS_REQ(documento_en_sri))
};

// The reply of an internal return.
struct DevolucionInterna {
  int64_t id = 0;
  std::string numero;
  int64_t venta_id = 0;
  std::string venta_numero;
  std::string motivo;
  double total = 0;
  std::string estado_sri;
  double monto_efectivo_devuelto = 0;
  double monto_transfer_devuelto = 0;
  double monto_credito_devuelto = 0;
  std::optional<int64_t> retiro_caja_creado_id;
  std::string metodo_reembolso;
  std::string tipo_devolucion;
  std::string venta_forma_pago;
  POS_RECORD(DevolucionInterna, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_REQ(venta_id), POS_REQ(venta_numero),
             POS_REQ(motivo), POS_REQ(total), POS_REQ(estado_sri), POS_REQ(monto_efectivo_devuelto),
             POS_REQ(monto_transfer_devuelto), POS_REQ(monto_credito_devuelto), POS_OPT(retiro_caja_creado_id),
             POS_REQ(metodo_reembolso), POS_REQ(tipo_devolucion), POS_REQ(venta_forma_pago))
};

struct Totales {
  double sin_iva = 0, con_iva = 0, iva = 0, total = 0;
};

// The note's VAT is the sum of its lines' shares of the sale lines' VAT, as
// its document states it (the lines store theirs): the notes of a sale never
// give back more VAT, per line and per rate, than it charged.
Totales totales_de_la_nota(const std::vector<LineaNota>& lineas) {
  int64_t sin = 0, con = 0, iva = 0;
  for (const auto& l : lineas) {
    (l.venta->iva_porcentaje > 0 ? con : sin) += l.base;
    iva += l.iva;
  }
  Totales t;
  t.sin_iva = de_centavos(sin);
  t.con_iva = de_centavos(con);
  t.iva = de_centavos(iva);
  t.total = de_centavos(sin + con + iva);
  return t;
}

struct NotaRegistrada {
  int64_t id = 0;
  std::string numero;
  std::string fecha;
  Totales totales;
  ReembolsoVenta reembolso;
  std::string tipo_devolucion;
};

// Writes the note, its lines, the goods back in stock, the number and the
// refund, inside the caller's transaction. `tipo_mov` is the movement type
// ("NOTA_CREDITO", "DEVOLUCION"), `motivo_mov` its text.
Result<NotaRegistrada> registrar_nota_numerada(Conn& c, const numeracion::PuntoEmision& punto, std::string_view terminal,
                                 const SesionActiva& s,
                                 const VentaAcreditable& v,
                                 std::vector<LineaVendida>& vendidas, const std::vector<Pedido>& pedidos,
                                 const std::string& motivo, const std::string& estado_sri, const std::string& tipo_mov,
                                 const std::function<std::string(const std::string&)>& motivo_mov) {
  auto lineas = repartir(vendidas, pedidos);
  if (!lineas) return fail(lineas.error());
  if (auto e = cantidad_invalida(c, *lineas)) return fail(TipoError::Invalido, std::move(*e));
  NotaRegistrada n;
  n.totales = totales_de_la_nota(*lineas);
  if (auto e = primer_importe_invalido({{"El total de la nota", n.totales.total}})) return fail(TipoError::Invalido, *e);

  const std::string& est = punto.establecimiento;
  const std::string& pto = punto.punto_emision;
  Contexto k{s.nombre, s.usuario_id, std::nullopt};
  if (ajustes::multi_almacen_activo(c))
    ignorar_fallo([&] { k.establecimiento_id = c.scalar_i64("SELECT id FROM establecimientos WHERE codigo = ?1", est); });

  n.numero = tomar_numero(c, est, pto, reglas::devolucion_interna({.estado_sri = estado_sri}));
  c.run(R"(INSERT INTO notas_credito (numero, venta_id, cliente_id, motivo, subtotal_sin_iva, subtotal_con_iva, iva,
           total, usuario, usuario_id, establecimiento, punto_emision, estado_sri)
           VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13))",
        n.numero, v.id, v.cliente_id, motivo, n.totales.sin_iva, n.totales.con_iva, n.totales.iva, n.totales.total,
        s.nombre, s.usuario_id, est, pto, estado_sri);
  n.id = c.last_insert_id();

  const std::string texto_mov = motivo_mov(n.numero);
  for (const auto& l : *lineas) {
    c.run(R"(INSERT INTO nota_credito_detalles (nota_credito_id, producto_id, cantidad, precio_unitario, descuento,
             iva_porcentaje, subtotal, devuelto_al_stock, iva) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))",
          n.id, l.venta->producto_id, l.cantidad, l.venta->precio_unitario, l.descuento(), l.venta->iva_porcentaje,
          l.subtotal(), l.devolver_stock ? 1 : 0, de_centavos(l.iva));
    if (l.devolver_stock) reponer(c, l, k, n.id, tipo_mov, texto_mov);
  }
  // What comes back to stock of a product told by serial comes back with its serials.
  for (std::size_t i = 0; i < pedidos.size(); ++i) {
    std::vector<series::UnidadesDevueltas> partes;
    for (const auto& l : *lineas)
      if (l.pedido == i && l.devolver_stock) partes.push_back({l.venta->id, l.cantidad * l.venta->factor});
    if (auto r = series::devolver_de_lineas(c, partes, pedidos[i].series); !r) return fail(r.error());
  }

  n.reembolso = aplicar_reembolso_venta(c, v.id, n.id, v.forma_pago, v.total, n.totales.total, n.numero, s.nombre,
                                        s.usuario_id, terminal);
  n.tipo_devolucion = std::fabs(n.totales.total - v.total) < 0.01 ? "TOTAL" : "PARCIAL";
  c.run(R"(UPDATE notas_credito SET tipo_devolucion = ?1, monto_efectivo_devuelto = ?2, monto_transfer_devuelto = ?3,
           monto_credito_devuelto = ?4, retiro_caja_id = ?5, metodo_reembolso = ?6 WHERE id = ?7)",
        n.tipo_devolucion, n.reembolso.monto_efectivo, n.reembolso.monto_transfer, n.reembolso.monto_credito,
        n.reembolso.retiro_caja_id, n.reembolso.metodo_reembolso, n.id);
  n.fecha = c.scalar_text("SELECT fecha FROM notas_credito WHERE id = ?1", n.id).value_or("");
  return n;
}

bool todo_acreditado(const std::vector<LineaVendida>& vendidas) {
  for (const auto& l : vendidas)
    if (l.pendiente > kEps) return false;
  return true;
}

// --- registrar_nota_credito -----------------------------------------------------

struct RegistrarNotaCreditoArgs {
  NuevaNotaCredito nota{};
  POS_RECORD(RegistrarNotaCreditoArgs, POS_ALL, POS_REQ(nota))
};

Result<NotaCredito> registrar_nota_credito(Context& ctx, RegistrarNotaCreditoArgs a) {
  const auto& nota = a.nota;
  auto s = ctx.sesion->get();

  auto db = ctx.db->lock();
  Conn& c = *db;
  // One transaction: a note refused or failed at any step leaves no row, no
  // stock moved, no money counted and no number used.
  Transaction tx(c);

  VentaAcreditable v;
  try {
    Consulta q(c, R"(SELECT id, numero, COALESCE(cliente_id, 1) AS cliente_id, total,
                     COALESCE(forma_pago, 'EFECTIVO') AS forma_pago, tipo_documento,
                     COALESCE(estado_sri, 'NO_APLICA') AS estado_sri, COALESCE(anulada, 0) AS anulada
                     FROM ventas WHERE id = ?1)");
    q.bind_all(nota.venta_id);
    if (!q.step()) return fail(TipoError::NoEncontrado, "La venta no existe, no es factura o no está autorizada por el SRI");
    auto f = filas::leer<VentaAcreditableConEstado>(q.stmt(), filas::Rigor::Tipada);
    const std::string tipo_documento = f.tipo_documento.value_or("");
    if (!reglas::acciones_venta({.tipo_documento = tipo_documento, .estado_sri = f.estado_sri, .anulada = f.anulada != 0})
             .nota_credito)
      return fail(TipoError::NoEncontrado, "La venta no existe, no es factura o no está autorizada por el SRI");
    v = static_cast<VentaAcreditable&>(f);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return fail(fallo_de_lectura(e));
  }
  auto vendidas = lineas_por_acreditar(c, v.id, v.total);
  if (todo_acreditado(vendidas)) return fail(TipoError::Conflicto, "Ya existe una nota de crédito para esta factura");
  if (nota.items.empty()) return fail(TipoError::Invalido, "Debe seleccionar al menos un ítem para la nota de crédito");
  const std::string motivo = recortar_blancos(nota.motivo);
  if (motivo.empty()) return fail(TipoError::Invalido, "Debe ingresar un motivo para la nota de crédito");

  std::vector<Pedido> pedidos;
  for (const auto& d : nota.items) pedidos.push_back({d.producto_id, d.cantidad, true, d.series});
  auto n = registrar_nota_numerada(c, numeracion::punto_del_llamante(c, ctx), ctx.terminal, *s, v, vendidas, pedidos, motivo, "PENDIENTE", "NOTA_CREDITO",
                     [&](const std::string& numero) { return "NC " + numero + " (motivo: " + motivo + ")"; });
  if (!n) return fail(n.error());
  // The reply is the stored note as its day's list reads it, never the request.
  auto guardada = leer_nota_credito_listada(c, n->id);
  if (!guardada) return fail(guardada.error());
  tx.commit();
  return std::move(*guardada);
}

// --- crear_devolucion_interna ---------------------------------------------------

struct CrearDevolucionInternaArgs {
  int64_t venta_id{};
  std::string motivo{};
  std::vector<json> items{};
  POS_RECORD(CrearDevolucionInternaArgs, POS_ALL, POS_REQ(venta_id), POS_REQ(motivo), POS_REQ(items))
};

// An item as the return screen sends it; keys of another JSON type read as absent.
Pedido leer_item_devolucion(const json& e) {
  Pedido p;
  if (!e.is_object()) return p;
  if (auto it = e.find("producto_id"); it != e.end() && it->is_number_integer()) {
    if (!it->is_number_unsigned() || it->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX))
      p.producto_id = it->get<int64_t>();
  }
  if (auto it = e.find("cantidad"); it != e.end() && it->is_number()) p.cantidad = it->get<double>();
  if (auto it = e.find("devolver_stock"); it != e.end() && it->is_boolean()) p.devolver_stock = it->get<bool>();
  if (auto it = e.find("series"); it != e.end() && it->is_array()) {
    p.series.emplace();
    for (const auto& x : *it)
      if (x.is_string()) p.series->push_back(x.get<std::string>());
  }
  return p;
}

Result<DevolucionInterna> crear_devolucion_interna(Context& ctx, CrearDevolucionInternaArgs a) {
  auto s = ctx.sesion->get();
  if (a.items.empty()) return fail(TipoError::Invalido, "Debe seleccionar al menos un ítem para la devolución");
  const std::string motivo = recortar_blancos(a.motivo);
  if (motivo.empty()) return fail(TipoError::Invalido, "Debe ingresar un motivo para la devolución");

  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);

  VentaAcreditable v;
  std::string tipo_documento, estado_sri, tipo_estado;
  bool documento_en_sri = false;
  try {
    Consulta q(c, R"(SELECT id, numero, COALESCE(cliente_id, 1) AS cliente_id, total,
                     COALESCE(forma_pago, 'EFECTIVO') AS forma_pago, tipo_documento,
                     COALESCE(estado_sri, 'NO_APLICA') AS estado_sri, COALESCE(tipo_estado, 'COMPLETADA') AS tipo_estado,
                     )" POS_SQL_DOCUMENTO_EN_SRI R"( AS documento_en_sri
                     FROM ventas v WHERE id = ?1 AND anulada = 0)");
    q.bind_all(a.venta_id);
    if (!q.step()) return fail(TipoError::NoEncontrado, "Venta no encontrada o anulada");
    auto f = filas::leer<VentaDevolvible>(q.stmt(), filas::Rigor::Tipada);
    v = {f.id, std::move(f.numero), f.cliente_id, f.total.value_or(0), std::move(f.forma_pago)};
    tipo_documento = f.tipo_documento.value_or("");
    estado_sri = std::move(f.estado_sri);
    tipo_estado = std::move(f.tipo_estado);
    documento_en_sri = f.documento_en_sri != 0;
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return fail(fallo_de_lectura(e));
  }
  // Drafts, quotations and delivery guides sold nothing: there is nothing to
  // give back; an authorised invoice is given back by an electronic note.
  if (const reglas::EstadoVenta estado{.tipo_documento = tipo_documento, .estado_sri = estado_sri,
                                       .tipo_estado = tipo_estado, .documento_en_sri = documento_en_sri};
      !reglas::acciones_venta(estado).devolver) {
    if (documento_en_sri) return fail(TipoError::Conflicto, reglas::negativa_venta(estado, reglas::Evento::Devolver));
    if (reglas::factura_autorizada(estado))
      return fail(TipoError::Conflicto, "Esta factura ya fue autorizada por el SRI. Debe crear una Nota de Crédito electrónica.");
    return fail(TipoError::NoEncontrado, "Venta no encontrada o anulada");
  }
  auto vendidas = lineas_por_acreditar(c, v.id, v.total);
  if (todo_acreditado(vendidas)) return fail(TipoError::Conflicto, "Ya existe una devolución para esta venta");

  std::vector<Pedido> pedidos;
  for (const auto& e : a.items) pedidos.push_back(leer_item_devolucion(e));
  auto n = registrar_nota_numerada(c, numeracion::punto_del_llamante(c, ctx), ctx.terminal, *s, v, vendidas, pedidos, motivo, "NO_APLICA", "DEVOLUCION", [&](const std::string& numero) {
    return fmt::format("Devolución NC {} (motivo: {})", numero, motivo);
  });
  if (!n) return fail(n.error());
  // The reply is the stored return as its detail reads it (obtener_nota_credito),
  // never the request.
  Consulta q(c, std::string("SELECT ") + kColumnasNotaCreditoDetalle + " " + kDesdeNotaCredito + " WHERE nc.id = ?1");
  q.bind_all(n->id);
  if (!q.step()) return fail(TipoError::NoEncontrado, "Nota de crédito no encontrada");
  const NotaCreditoDetalle d = fila_nota_credito_detalle(q);
  tx.commit();

  DevolucionInterna out;
  out.id = d.id;
  out.numero = d.numero;
  out.venta_id = d.venta_id;
  out.venta_numero = d.venta_numero;
  out.motivo = d.motivo;
  out.total = d.total;
  out.estado_sri = d.estado_sri;
  out.monto_efectivo_devuelto = d.monto_efectivo_devuelto;
  out.monto_transfer_devuelto = d.monto_transfer_devuelto;
  out.monto_credito_devuelto = d.monto_credito_devuelto;
  out.retiro_caja_creado_id = d.retiro_caja_id;
  out.metodo_reembolso = d.metodo_reembolso;
  out.tipo_devolucion = d.tipo_devolucion;
  out.venta_forma_pago = d.venta_forma_pago;
  return out;
}

// --- calcular_devolucion ----------------------------------------------------------

// What is left to give back of a product of a sale.
struct PendienteDevolucion {
  int64_t producto_id = 0;
  double cantidad = 0;
  POS_RECORD(PendienteDevolucion, POS_ALL, POS_REQ(producto_id), POS_REQ(cantidad))
};

// What one requested item would credit, as the note stores its lines: the
// amount before VAT (`subtotal`), what came off quantity x price (the line's
// own discount and its share of the sale's) and the VAT, to the cent.
struct LineaDevolucionCalculada {
  int64_t producto_id = 0;
  double cantidad = 0;
  double subtotal = 0;
  double descuento = 0;
  double iva = 0;
  POS_RECORD(LineaDevolucionCalculada, POS_ALL, POS_REQ(producto_id), POS_REQ(cantidad), POS_REQ(subtotal),
             POS_REQ(descuento), POS_REQ(iva))
};

// The amounts a note or return of the given items would credit, computed as
// registering it computes them: one entry of `lineas` per requested item, in
// the request's order, their subtotals adding up to the two subtotals; and
// what is left to give back of each product.
struct CalculoDevolucion {
  double subtotal_sin_iva = 0;
  double subtotal_con_iva = 0;
  double iva = 0;
  double total = 0;
  std::vector<LineaDevolucionCalculada> lineas;
  std::vector<PendienteDevolucion> pendientes;
  POS_RECORD(CalculoDevolucion, POS_ALL, POS_REQ(subtotal_sin_iva), POS_REQ(subtotal_con_iva), POS_REQ(iva),
             POS_REQ(total), POS_REQ(lineas), POS_REQ(pendientes))
};

struct CalcularDevolucionArgs {
  int64_t venta_id{};
  std::vector<json> items{};
  POS_RECORD(CalcularDevolucionArgs, POS_ALL, POS_REQ(venta_id), POS_REQ(items))
};

Result<CalculoDevolucion> calcular_devolucion(Context& ctx, CalcularDevolucionArgs a) {
  auto db = ctx.db->lock();
  Conn& c = *db;
  std::optional<double> total;
  try {
    total = c.scalar_num("SELECT COALESCE(total, 0) FROM ventas WHERE id = ?1 AND anulada = 0", a.venta_id);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  if (!total) return fail(TipoError::NoEncontrado, "Venta no encontrada o anulada");
  auto vendidas = lineas_por_acreditar(c, a.venta_id, *total);
  CalculoDevolucion out;
  for (const auto& l : vendidas) {
    auto it = std::find_if(out.pendientes.begin(), out.pendientes.end(),
                           [&](const auto& p) { return p.producto_id == l.producto_id; });
    if (it == out.pendientes.end()) {
      out.pendientes.push_back({l.producto_id, 0});
      it = std::prev(out.pendientes.end());
    }
    it->cantidad += l.pendiente;
  }
  std::vector<Pedido> pedidos;
  for (const auto& e : a.items) pedidos.push_back(leer_item_devolucion(e));
  auto lineas = repartir(vendidas, pedidos);
  if (!lineas) return fail(lineas.error());
  if (auto e = cantidad_invalida(c, *lineas)) return fail(TipoError::Invalido, std::move(*e));
  // A request line may take from several sale lines of its product.
  for (std::size_t i = 0; i < pedidos.size(); ++i) {
    int64_t base = 0, iva = 0;
    double descuento = 0;
    for (const auto& l : *lineas) {
      if (l.pedido != i) continue;
      base += l.base;
      iva += l.iva;
      descuento += l.descuento();
    }
    out.lineas.push_back({pedidos[i].producto_id.value_or(0), pedidos[i].cantidad, de_centavos(base),
                          round_cents(descuento), de_centavos(iva)});
  }
  auto t = totales_de_la_nota(*lineas);
  out.subtotal_sin_iva = t.sin_iva;
  out.subtotal_con_iva = t.con_iva;
  out.iva = t.iva;
  out.total = t.total;
  return out;
}

}  // namespace

// --- Refund split -------------------------------------------------------------

namespace {

// What earlier notes of a sale gave back in each way, and credited in all.
struct DevueltoAntes {
  double monto_efectivo_devuelto = 0;
  double monto_transfer_devuelto = 0;
  double monto_credito_devuelto = 0;
  double total = 0;
  POS_RECORD(DevueltoAntes, POS_ALL, POS_REQ(monto_efectivo_devuelto), POS_REQ(monto_transfer_devuelto),
             POS_REQ(monto_credito_devuelto), POS_REQ(total))
};

// A receivable of a sale and what is still owed on it.
struct SaldoCuentaPorCobrar {
  int64_t id = 0;
  double saldo = 0;
  POS_RECORD(SaldoCuentaPorCobrar, POS_ALL, POS_REQ(id), POS_REQ(saldo))
};

}  // namespace

ReembolsoVenta aplicar_reembolso_venta(Conn& c, int64_t venta_id, int64_t nota_id, const std::string& forma_pago,
                                       double total_venta, double monto, const std::string& numero,
                                       const std::string& usuario, int64_t usuario_id, std::string_view terminal) {
  ReembolsoVenta r;
  const std::string forma = mayus_ascii(forma_pago);
  auto suma_pagos = [&](const char* sql) {
    double v = 0;
    ignorar_fallo([&] { v = c.scalar_num(sql, venta_id).value_or(0); });
    return v;
  };
  bool con_cuenta = false;
  ignorar_fallo([&] {
    con_cuenta = c.scalar_i64("SELECT COUNT(*) FROM cuentas_por_cobrar WHERE venta_id = ?1", venta_id).value_or(0) > 0;
  });

  // What the sale took in each way.
  double pagado_efectivo = 0, pagado_transfer = 0, pagado_credito = 0;
  const bool mixto = forma_pago == "MIXTO";
  if (mixto) {
    pagado_efectivo = round_cents(suma_pagos(R"(SELECT COALESCE(SUM(monto), 0) FROM pagos_venta
                                    WHERE venta_id = ?1 AND UPPER(forma_pago) = 'EFECTIVO')"));
    pagado_transfer = round_cents(suma_pagos(R"(SELECT COALESCE(SUM(monto), 0) FROM pagos_venta
                                    WHERE venta_id = ?1 AND UPPER(forma_pago) IN ('TRANSFER','TRANSFERENCIA'))"));
    pagado_credito = round_cents(suma_pagos(R"(SELECT COALESCE(SUM(monto), 0) FROM pagos_venta
                                   WHERE venta_id = ?1 AND UPPER(forma_pago) IN ('CREDITO','FIADO'))"));
  } else if (forma == "FIADO" || forma == "CREDITO" || con_cuenta) {
    // A sale on account, whatever word its payment form carries, left a receivable.
    pagado_credito = total_venta;
    r.monto_credito = monto;
  } else if (forma == "TRANSFER" || forma == "TRANSFERENCIA") {
    pagado_transfer = total_venta;
    r.monto_transfer = monto;
  } else if (forma == "TARJETA" || forma == "CHEQUE") {
    // The card's charge goes back by the card, and a cheque's amount the way
    // shop and customer settle it, as a mixed sale's share in them does: no
    // drawer ever took them (the expected cash counts neither).
    r.metodo_reembolso = forma;
    return r;
  } else {
    pagado_efectivo = total_venta;
    r.monto_efectivo = monto;
  }

  // Never more in any way than the sale took in it, less what earlier notes gave back.
  DevueltoAntes antes;
  ignorar_fallo([&] {
    auto st = c.prepare(R"(SELECT COALESCE(SUM(monto_efectivo_devuelto), 0) AS monto_efectivo_devuelto,
                           COALESCE(SUM(monto_transfer_devuelto), 0) AS monto_transfer_devuelto,
                           COALESCE(SUM(monto_credito_devuelto), 0) AS monto_credito_devuelto,
                           COALESCE(SUM(total), 0) AS total
                           FROM notas_credito WHERE venta_id = ?1 AND id != ?2)");
    st.bind_all(venta_id, nota_id);
    if (st.step()) antes = filas::leer<DevueltoAntes>(st, filas::Rigor::Libre);
  });
  const double resto_efectivo = std::max(round_cents(pagado_efectivo - antes.monto_efectivo_devuelto), 0.0);
  const double resto_transfer = std::max(round_cents(pagado_transfer - antes.monto_transfer_devuelto), 0.0);
  const double resto_credito = std::max(round_cents(pagado_credito - antes.monto_credito_devuelto), 0.0);

  if (mixto) {
    // Each part in proportion to what all notes of the sale credit so far,
    // less what earlier notes gave back of it: the notes of a sale, one after
    // another, give back each part to the cent.
    const double proporcion =
        total_venta > 0.01 ? std::min((antes.total + monto) / total_venta, 1.0) : 1.0;
    auto parte = [&](double pagado, double devuelto, double resto) {
      return std::clamp(round_cents(round_cents(pagado * proporcion) - devuelto), 0.0, resto);
    };
    r.monto_efectivo = parte(pagado_efectivo, antes.monto_efectivo_devuelto, resto_efectivo);
    r.monto_transfer = parte(pagado_transfer, antes.monto_transfer_devuelto, resto_transfer);
    r.monto_credito = parte(pagado_credito, antes.monto_credito_devuelto, resto_credito);
    // A cent the rounding of the parts left over, or took too many, goes to
    // (or comes from) the largest part that can take it.
    double* partes[] = {&r.monto_efectivo, &r.monto_transfer, &r.monto_credito};
    const double restos[] = {resto_efectivo, resto_transfer, resto_credito};
    double diferencia = round_cents(monto - (r.monto_efectivo + r.monto_transfer + r.monto_credito));
    if (std::fabs(diferencia) <= 0.03 + kEps) {
      int mejor = -1;
      for (int k = 0; k < 3; ++k) {
        double nuevo = *partes[k] + diferencia;
        if (nuevo < -kEps || nuevo > restos[k] + kEps) continue;
        if (mejor < 0 || *partes[k] > *partes[mejor]) mejor = k;
      }
      if (mejor >= 0) *partes[mejor] = round_cents(*partes[mejor] + diferencia);
    }
  }
  r.monto_efectivo = std::clamp(round_cents(r.monto_efectivo), 0.0, resto_efectivo);
  r.monto_transfer = std::clamp(round_cents(r.monto_transfer), 0.0, resto_transfer);
  r.monto_credito = std::clamp(round_cents(r.monto_credito), 0.0, resto_credito);

  // The credit share lowers what the customer still owes; what of it the
  // customer already paid goes back in cash.
  if (r.monto_credito > 0) {
    double resta = r.monto_credito;
    std::vector<std::pair<int64_t, double>> cuentas;
    ignorar_fallo([&] {
      auto st = c.prepare(R"(SELECT id, saldo FROM cuentas_por_cobrar
                             WHERE venta_id = ?1 AND saldo > 0 AND estado != 'ANULADA' ORDER BY id)");
      st.bind_all(venta_id);
      while (st.step()) {
        auto k = filas::leer<SaldoCuentaPorCobrar>(st, filas::Rigor::Libre);
        cuentas.emplace_back(k.id, k.saldo);
      }
    });
    for (const auto& [id, saldo] : cuentas) {
      if (resta <= kEps) break;
      double baja = round_cents(std::min(resta, saldo));
      c.run(R"(UPDATE cuentas_por_cobrar SET monto_total = monto_total - ?1, saldo = saldo - ?1,
               estado = CASE WHEN saldo - ?1 <= 0.01 THEN 'PAGADA' ELSE estado END,
               updated_at = datetime('now','localtime') WHERE id = ?2)",
            baja, id);
      resta = round_cents(resta - baja);
    }
    // Only what the customer paid on the account comes back in cash; a part
    // the customer withheld was never money the shop took, and stays as credit.
    if (resta > kEps) {
      double pagado_en_cuenta = 0;
      ignorar_fallo([&] {
        pagado_en_cuenta = c.scalar_num(R"(SELECT COALESCE(SUM(monto_pagado), 0) FROM cuentas_por_cobrar
                                           WHERE venta_id = ?1 AND estado != 'ANULADA')",
                                        venta_id)
                               .value_or(0);
      });
      // Cash earlier notes and this one already hand back count against it.
      const double en_efectivo = std::clamp(
          round_cents(pagado_efectivo + pagado_en_cuenta - antes.monto_efectivo_devuelto - r.monto_efectivo), 0.0,
          resta);
      r.monto_credito = round_cents(r.monto_credito - en_efectivo);
      r.monto_efectivo = round_cents(r.monto_efectivo + en_efectivo);
    }
  }

  if (r.monto_efectivo > 0.01) {
    r.metodo_reembolso = r.monto_transfer > 0.01 || r.monto_credito > 0.01 ? "MIXTO" : "EFECTIVO";
    std::optional<int64_t> caja;
    ignorar_fallo([&] { caja = reglas::caja_abierta_de(c, terminal); });
    // Cash handed back leaves the caller's drawer (a till's its own): none
    // open, nothing is refunded.
    if (!caja) throw CommandError("Debe abrir la caja para devolver el efectivo al cliente.");
    {
      c.run(R"(INSERT INTO retiros_caja (caja_id, monto, motivo, banco_id, referencia, usuario, usuario_id, estado)
               VALUES (?1, ?2, ?3, NULL, NULL, ?4, ?5, 'SIN_DEPOSITO'))",
            *caja, r.monto_efectivo, "Devolución NC " + numero + " — efectivo a cliente", usuario, usuario_id);
      r.retiro_caja_id = c.last_insert_id();
    }
  } else {
    bool t = r.monto_transfer > 0.01, k = r.monto_credito > 0.01;
    r.metodo_reembolso = t && !k ? "TRANSFER" : k && !t ? "CREDITO" : "MIXTO";
  }
  return r;
}

void agregar_listados_notas_credito(CommandRegistry& reg);
void agregar_emision_notas_credito(CommandRegistry& reg);

void register_notas_credito(CommandRegistry& reg) {
  reg.add(Declaracion{"registrar_nota_credito", Modo::Sync, Area::NotasYGuias}.responde_registro("listar_notas_credito_dia").evento_de(reglas::TipoDocumento::Factura, reglas::Evento::NotaCredito).con_permiso("crear_nota_credito", "No tiene permisos para crear notas de crédito").desde_red(),
          registrar_nota_credito);
  reg.add(Declaracion{"crear_devolucion_interna", Modo::Sync, Area::NotasYGuias}.responde_registro("obtener_nota_credito").evento_de(reglas::TipoDocumento::Factura, reglas::Evento::Devolver).con_permiso("crear_nota_credito", "No tiene permisos para crear notas de crédito").desde_red(),
          crear_devolucion_interna);
  reg.add(Declaracion{"calcular_devolucion", Modo::Sync, Area::NotasYGuias}.lista_acotada("the lines of one sale the caller returns").con_permiso("crear_nota_credito").desde_red(),
          calcular_devolucion);
  agregar_listados_notas_credito(reg);
  agregar_emision_notas_credito(reg);
}

}  // namespace pos
