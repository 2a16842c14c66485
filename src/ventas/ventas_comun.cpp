/*
 * Checks a sale or draft before it is stored and settles how its lines treat VAT. The validators
 * share one convention: they return the message for the first problem found, or nullopt when there
 * is none, and they change neither the request nor the database. Saving a draft first checks
 * document type and payment form, then marks the VAT flags, computes totals and checks the
 * amounts, and only then compares minimum prices and quantities with the product tables. That
 * order matters, because the product checks multiply by a line's unit factor, which the amount
 * check has already required to be positive.
 */
#include "ventas/ventas_comun.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "db/filas.hpp"
#include "reglas/cantidades.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos::ventas {

// Folds only the ASCII letters a to z, byte by byte, so "é" and "É" in UTF-8 compare as different.
bool igual_sin_caso(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

PrecioLinea precio_de_linea(double precio, double descuento, double tarifa, bool incluye_iva) {
  if (!incluye_iva || !(tarifa > 0)) return {round_cents(precio), round_cents(descuento)};
  const double d = 1 + tarifa / 100.0;
  return {round_to(precio / d, 6), round_to(descuento / d, 6)};
}

// Takes the flag from the product's own row and leaves prices untouched. A line with no product,
// no positive rate or no matching row ends up false.
void marcar_iva_incluido(Conn& c, std::vector<VentaDetalle>& items) {
  for (auto& d : items) {
    // Reset first, so a value that came with the request cannot survive the early continue.
    d.iva_incluido = false;
    if (!d.producto_id || !(d.iva_porcentaje > 0)) continue;
    const auto incluye = c.scalar_i64("SELECT COALESCE(incluye_iva, 0) FROM productos WHERE id = ?1", *d.producto_id);
    d.iva_incluido = incluye && *incluye != 0;
  }
}

// Base units in one unit of the line: its own factor, else the factor of the
// active presentation it names, else 1.
static double factor_de_linea(Conn& c, const VentaDetalle& d) {
  if (d.factor_unidad) return *d.factor_unidad;
  if (d.presentacion_id && d.producto_id) {
    try {
      auto f = c.scalar_num(
          "SELECT factor FROM producto_presentaciones WHERE id = ?1 AND producto_id = ?2 AND activo = 1",
          *d.presentacion_id, *d.producto_id);
      // A missing or inactive presentation, or a factor that isn't positive, falls through to 1.
      if (f && *f > 0) return *f;
    } catch (const DbError& e) {
      tolerar_fallo(e);
    }
  }
  return 1.0;
}

namespace {

struct PrecioMinimo {
  std::string nombre;
  double minimo{};
  int64_t incluye_iva{};
  POS_RECORD(PrecioMinimo, POS_ALL, POS_REQ(nombre), POS_REQ(minimo), POS_REQ(incluye_iva))
};

}  // namespace

// Quantities are checked in base units: 3 boxes with a factor of 12 are checked as 36.
std::optional<std::string> validar_cantidades(Conn& c, const std::vector<VentaDetalle>& items) {
  for (const auto& d : items)
    if (d.producto_id)
      if (auto e = reglas::cantidad_de_producto_invalida(c, *d.producto_id, d.cantidad * factor_de_linea(c, d))) return e;
  return std::nullopt;
}

std::optional<std::string> validar_precio_minimo(Conn& c, const std::vector<VentaDetalle>& items) {
  for (const auto& d : items) {
    if (!d.producto_id) continue;
    std::string nombre;
    double minimo = 0;
    bool incluye_iva = false;
    try {
      auto st = c.prepare(
          "SELECT nombre, COALESCE(precio_minimo, 0) AS minimo, COALESCE(incluye_iva, 0) AS incluye_iva "
          "FROM productos WHERE id = ?1");
      st.bind_all(*d.producto_id);
      // An id with no row, or a row whose name is null, has no minimum to enforce.
      if (!st.step() || st.is_null(0)) continue;
      auto p = filas::leer<PrecioMinimo>(st, filas::Rigor::Libre);
      nombre = std::move(p.nombre);
      minimo = p.minimo;
      incluye_iva = p.incluye_iva != 0;
    } catch (const DbError& e) {
      tolerar_fallo(e);
      continue;  // an unreadable product never refuses a sale
    }
    if (minimo <= 0) continue;
    // A box of 12 is compared with twelve times the unit minimum.
    double minimo_linea = minimo * factor_de_linea(c, d);
    // A minimum set beside a price with VAT includes VAT too, while the line
    // travels net of it: both are compared as the line stores a price.
    const bool con_iva = incluye_iva && d.iva_porcentaje > 0;
    // At 15%, a unit minimum of 1.15 on a box of 12 is 13.80 with VAT, so the line's net price is
    // held against 12.00.
    const double minimo_neto =
        con_iva ? precio_de_linea(minimo_linea, 0, d.iva_porcentaje, true).precio_unitario : minimo_linea;
    // The small margin keeps floating-point noise from refusing a price exactly at the minimum.
    if (minimo_neto > d.precio_unitario + 1e-9) {
      // VAT is put back for the message, so both figures are on the basis the minimum was set in:
      // a net 10.00 at 15% reads 11.5000.
      const double vendido = con_iva ? round_to(d.precio_unitario * (1 + d.iva_porcentaje / 100.0), 4)
                                     : d.precio_unitario;
      return fmt::format("El precio mínimo de '{}' es {:.4f} y se intentó vender a {:.4f}", nombre, minimo_linea,
                         vendido);
    }
  }
  return std::nullopt;
}

std::optional<std::string> validar_documento_de_venta(const NuevaVenta& v) {
  // A sale of nothing would take a number and count in the drawer for $0.00.
  if (v.items.empty()) return std::string("La venta no tiene productos. Agregue al menos uno antes de cobrar.");
  return documento_invalido(v);
}

std::optional<std::string> documento_invalido(const NuevaVenta& v) {
  if (v.tipo_documento != "NOTA_VENTA" && v.tipo_documento != "FACTURA")
    return std::string("El tipo de documento de la venta debe ser nota de venta o factura.");
  return std::nullopt;
}

// Expects the total already computed from these same items.
std::optional<std::string> validar_importes(const NuevaVenta& v, double total) {
  for (size_t i = 0; i < v.items.size(); ++i) {
    const auto& d = v.items[i];
    auto item = fmt::format("Ítem #{}: ", i + 1);
    // Written as a negated comparison so that NaN is refused too; infinity needs the second test.
    if (!(d.cantidad > 0) || !std::isfinite(d.cantidad)) return item + "cantidad debe ser mayor a 0";
    // Nothing sells in less than a thousandth of its unit (a gram of a kilo, a
    // millilitre of a litre): a smaller quantity is a typing slip that would
    // sell for $0.00 and leave the stock with a tail nobody can count.
    if (d.cantidad < kCantidadMinimaVenta - 1e-12)
      return item + fmt::format("la cantidad mínima que se vende es {} de la unidad", kCantidadMinimaVenta);
    if (d.factor_unidad && !(*d.factor_unidad > 0)) return item + "el factor de unidad debe ser mayor a 0";
    if (d.precio_unitario < 0) return item + "el precio no puede ser negativo";
    if (d.descuento < 0) return item + "el descuento no puede ser negativo";
    // Rounding comes before the sign test: 3 x 0.333333 less a discount of 1.00 is -0.000001,
    // which rounds to zero and passes.
    if (round_cents(d.cantidad * d.precio_unitario - d.descuento) < 0)
      return item + "el descuento no puede superar el valor de la línea";
    // The products are checked as well as their factors, since two acceptable numbers can multiply
    // into one that isn't.
    if (auto e = primer_importe_invalido({
            {"la cantidad", d.cantidad},
            {"el precio unitario", d.precio_unitario},
            {"el descuento", d.descuento},
            {"el porcentaje de IVA", d.iva_porcentaje},
            {"el factor de unidad", d.factor_unidad.value_or(1.0)},
            {"la cantidad en unidades base", d.cantidad * d.factor_unidad.value_or(1.0)},
            {"el valor de la línea", d.cantidad * d.precio_unitario - d.descuento},
        }))
      return item + *e;
  }
  if (v.descuento < 0) return std::string("El descuento no puede ser negativo");
  if (auto e = importe_invalido("El descuento", v.descuento)) return e;
  if (auto e = importe_invalido("El monto recibido", v.monto_recibido)) return e;
  if (v.pagos) {
    double suma = 0;
    for (const auto& p : *v.pagos) {
      if (p.monto < 0) return std::string("El monto de un pago no puede ser negativo");
      if (auto e = importe_invalido("El monto de un pago", p.monto)) return e;
      suma += p.monto;
    }
    // Payments that pass one by one can still add up to an unacceptable sum.
    if (auto e = importe_invalido("La suma de pagos", suma)) return e;
  }
  if (total < 0) return std::string("El total no puede ser negativo");
  if (auto e = importe_invalido("El total", total)) return e;
  return std::nullopt;
}

std::optional<std::string> documento_y_pago_invalidos(const NuevaVenta& v) {
  if (auto e = documento_invalido(v)) return e;
  static constexpr std::string_view kFormas[] = {"EFECTIVO", "TRANSFER", "TRANSFERENCIA", "TARJETA", "CHEQUE",
                                                 "CREDITO",  "CRÉDITO",  "FIADO",         "MIXTO"};
  // Only this copy is uppercased: "efectivo" is accepted, and the request keeps the spelling it
  // came with.
  const std::string forma = a_mayusculas(v.forma_pago);
  if (std::find(std::begin(kFormas), std::end(kFormas), forma) == std::end(kFormas))
    return fmt::format("La forma de pago '{}' no es válida: elija una de las formas de pago de la venta.",
                       v.forma_pago);
  return std::nullopt;
}

// An empty result can mean no id, no such product or a tolerated read failure; callers cannot tell
// which.
std::string nombre_producto(Conn& c, std::optional<int64_t> producto_id) {
  if (!producto_id) return "";
  try {
    return c.scalar_text("SELECT nombre FROM productos WHERE id = ?1", *producto_id).value_or("");
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return "";
  }
}

}  // namespace pos::ventas
