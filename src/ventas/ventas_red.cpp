// Every sale a person makes (at this installation's screen, at a till of the
// shop's network, on a phone) is priced here, from this installation's
// catalogue, price lists and settings, as the sale screen prices it; the
// caller's figures stand only where that screen lets its user change them, or
// where an administrator approved the change with their PIN (checked here,
// never trusted from the caller).
#include <fmt/format.h>

#include <cmath>

#include "app/ajustes.hpp"
#include "app/config_store.hpp"
#include "app/guards.hpp"
#include "catalogo/listas_precios.hpp"
#include "catalogo/productos.hpp"
#include "db/filas.hpp"
#include "reglas/pin.hpp"
#include "reglas/ventas.hpp"
#include "usuarios/limite_intentos.hpp"
#include "util/money.hpp"
#include "util/registro.hpp"
#include "ventas/ventas_comun.hpp"

namespace pos::ventas {

namespace {

constexpr double kMedioCentavo = 0.005;

struct ProductoPrecio {
  std::string nombre;
  double precio_venta = 0;
  double iva_porcentaje = 0;
  int64_t incluye_iva = 0;
  POS_RECORD(ProductoPrecio, POS_ALL, POS_REQ(nombre), POS_REQ(precio_venta), POS_REQ(iva_porcentaje),
             POS_REQ(incluye_iva))
};

std::optional<ProductoPrecio> leer_producto_precio(Conn& c, int64_t id) {
  auto st = c.prepare(R"(SELECT nombre, COALESCE(precio_venta, 0) AS precio_venta,
      COALESCE(iva_porcentaje, 0) AS iva_porcentaje, COALESCE(incluye_iva, 0) AS incluye_iva
      FROM productos WHERE id = ?1)");
  st.bind_all(id);
  if (!st.step()) return std::nullopt;
  return filas::leer<ProductoPrecio>(st, filas::Rigor::Libre);
}

// The price a line travels with, as the sale screen sends it.
double precio_enviado(double bruto, double iva, bool incluye_iva) {
  return precio_de_linea(bruto, 0, iva, incluye_iva).precio_unitario;
}

double leer_pct(Conn& c, std::string_view clave) {
  return ajustes::leer_decimal(leer_config(c, clave, "0")).value_or(0.0);
}

reglas::DescuentoPorFormaPago ajustes_descuento(Conn& c) {
  reglas::DescuentoPorFormaPago a;
  a.activo = leer_config(c, "descuento_forma_pago_activo", "0") == "1";
  a.efectivo = leer_pct(c, "descuento_efectivo_pct");
  a.tarjeta = leer_pct(c, "descuento_tarjeta_pct");
  a.transferencia = leer_pct(c, "descuento_transfer_pct");
  a.credito = leer_pct(c, "descuento_credito_pct");
  a.minimo = leer_pct(c, "descuento_forma_pago_minimo");
  return a;
}

// The approval, by an administrator's PIN sent with the sale, of what the
// sale's user may not do alone. The PIN is checked once, on the first change
// that needs it, by the same rule as the screen's PIN dialog.
class Aprobacion {
 public:
  Aprobacion(Conn& c, const std::optional<std::string>& pin) : c_(c), pin_(pin) {}

  // Nothing when an administrator approved; otherwise the refusal:
  // `sin_pin` when no PIN came with the sale, a wrong-PIN refusal (of the
  // kind that asks for a supervisor's PIN) when it is not an administrator's.
  std::optional<Error> exigir(const std::string& sin_pin, const std::string& producto) {
    if (quien_) return std::nullopt;
    if (!pin_ || pin_->empty()) return Error::invalido(sin_pin);
    // Tried under the till's PIN limits, as every PIN is.
    auto nombre = administrador_con_pin_contado(c_, *pin_);
    if (!nombre) return std::move(nombre.error());
    if (*nombre) {
      quien_ = std::move(**nombre);
      return std::nullopt;
    }
    return Error(fmt::format("El PIN que autoriza el cambio en '{}' no es el de un administrador activo. Pida a un "
                             "administrador que ingrese su PIN de nuevo.",
                             producto),
                 TipoError::RequierePinSupervisor);
  }
  // The administrator who approved, once one did.
  const std::optional<std::string>& quien() const { return quien_; }

 private:
  Conn& c_;
  const std::optional<std::string>& pin_;
  std::optional<std::string> quien_;
};

}  // namespace

Result<UnidadProducto> unidad_de_venta(Conn& c, int64_t producto_id, int64_t unidad_id, std::string_view nombre) {
  for (auto& u : unidades_venta_producto(c, producto_id))
    if (u.id == unidad_id && u.factor > 0) return std::move(u);
  return fail(Error::no_encontrado(
      fmt::format("La unidad de venta elegida para '{}' ya no existe; quite la línea y agréguela de nuevo", nombre)));
}

namespace {

// A line's price that is not the catalogue's.
std::string texto_precio_ajeno(const std::string& producto, double precio) {
  return fmt::format(
      "El precio de '{}' ({}) no es el de la lista de productos y su usuario no tiene permiso para cambiar "
      "precios. Actualice la lista de productos o pida a un administrador que autorice el cambio con su PIN.",
      producto, dinero(precio));
}

// A line's VAT rate that is not its product's.
std::string texto_iva_ajeno(const std::string& producto, double enviado, double del_producto) {
  return fmt::format(
      "La tarifa de IVA de la línea de '{}' ({} %) no es la del producto ({} %). Actualice la lista de productos y "
      "vuelva a agregar el producto a la venta.",
      producto, fmt::format("{:g}", enviado), fmt::format("{:g}", del_producto));
}

}  // namespace

std::optional<Error> resolver_venta(Conn& c, const SesionActiva& s, NuevaVenta& v,
                                    const std::optional<std::string>& pin_administrador,
                                    std::optional<std::string>& aprobador) {
  aprobador.reset();
  const bool precio_libre = tiene_permiso(s, "editar_precio");
  const bool elige_lista = tiene_permiso(s, "cambiar_lista_precio");
  const bool descuenta = tiene_permiso(s, "aplicar_descuentos");
  Aprobacion aprobacion(c, pin_administrador);

  for (size_t i = 0; i < v.items.size(); ++i) {
    auto& d = v.items[i];
    if (!d.producto_id) {
      // The sale screen sells products only; a line typed by hand is a price
      // the user sets.
      if (!precio_libre)
        if (auto e = aprobacion.exigir(
                fmt::format("Ítem #{}: una línea sin producto necesita el permiso de editar precios", i + 1),
                d.nombre_producto.value_or(fmt::format("Ítem #{}", i + 1))))
          return e;
      continue;
    }
    const int64_t pid = *d.producto_id;
    auto p = leer_producto_precio(c, pid);
    if (!p)
      return Error::no_encontrado(fmt::format("Ítem #{}: el producto {} no existe; actualice la lista de productos",
                               i + 1, pid));
    // The line's VAT rate is the product's: a line at another rate (0 on a
    // taxed product too) is refused by its own text before its price is
    // judged, whoever sells, as no permission or PIN changes a tax. (The
    // lines of orders, repairs and bills come marked and are not judged here.)
    if (!(std::fabs(d.iva_porcentaje - p->iva_porcentaje) < kMedioCentavo))
      return Error::invalido(texto_iva_ajeno(p->nombre, d.iva_porcentaje, p->iva_porcentaje));
    d.iva_porcentaje = p->iva_porcentaje;

    // The unit the line is sold in, and its factor, are the catalogue's.
    double factor = 1;
    std::vector<double> brutos;
    d.presentacion_id.reset();
    if (d.unidad_id) {
      auto unidad = unidad_de_venta(c, pid, *d.unidad_id, p->nombre);
      if (!unidad) return unidad.error();
      factor = unidad->factor;
      d.factor_unidad = factor;
      d.unidad_nombre = unidad->nombre;
      if (unidad->precio > 0) brutos.push_back(unidad->precio);
      for (const auto& pl : unidad->precios_lista)
        if (pl.precio > 0) brutos.push_back(pl.precio);
    } else {
      d.factor_unidad.reset();
      d.unidad_nombre.reset();
    }
    brutos.push_back(p->precio_venta * factor);
    if (auto pc = precio_para_cliente(c, pid, v.cliente_id)) brutos.push_back(*pc * factor);
    if (elige_lista)
      for (const auto& pl : precios_lista_producto(c, pid)) brutos.push_back(pl.precio * factor);

    bool del_catalogo = false;
    for (double b : brutos) {
      const double enviado = precio_enviado(b, p->iva_porcentaje, p->incluye_iva != 0);
      if (std::fabs(enviado - d.precio_unitario) < kMedioCentavo) {
        d.precio_unitario = enviado;
        del_catalogo = true;
        break;
      }
    }
    if (!del_catalogo && !precio_libre)
      if (auto e = aprobacion.exigir(texto_precio_ajeno(p->nombre, d.precio_unitario), p->nombre)) return e;
    if (d.descuento >= kMedioCentavo && !descuenta)
      if (auto e = aprobacion.exigir(
              fmt::format("'{}' lleva un descuento y su usuario no tiene permiso para aplicar descuentos. Quite el "
                          "descuento o pida a un administrador que lo autorice con su PIN.",
                          p->nombre),
              p->nombre))
        return e;
  }

  // The sale's own discount is the one its payment method earns, on the
  // lines as the sale will store them: a line at a shelf price with VAT
  // charges that price, not its net price plus VAT. Another one is a
  // discount the user gives, which needs the right to give discounts.
  marcar_iva_incluido(c, v.items);
  const TotalesVenta base = calcular_totales(v.items, 0);
  const bool mixto = v.pagos && !v.pagos->empty();
  const std::string metodo = v.es_fiado ? "CREDITO" : mixto ? "MIXTO" : v.forma_pago;
  const double descuento = reglas::descuento_forma_pago(ajustes_descuento(c), metodo, base.total);
  if (std::fabs(v.descuento - descuento) < kMedioCentavo) {
    v.descuento = descuento;
  } else if (!descuenta) {
    if (auto e = aprobacion.exigir(
            fmt::format("El descuento de la venta ({}) no es el que da la forma de pago ({}) y su usuario no "
                        "tiene permiso para aplicar descuentos. Revise los descuentos por forma de pago en "
                        "Configuración y cobre de nuevo, o pida a un administrador que autorice el descuento con su "
                        "PIN.",
                        dinero(v.descuento), dinero(descuento)),
            "el descuento de la venta"))
      return e;
  }
  aprobador = aprobacion.quien();
  return std::nullopt;
}

}  // namespace pos::ventas
