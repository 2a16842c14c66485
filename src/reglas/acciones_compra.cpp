/*
 * Decides what a purchase and a serial allow from the values passed in, without reading the
 * database. For a purchase the refusals hold the rules: each tests the purchase's own columns,
 * then its live withholding vouchers, and an action is granted when its refusal is empty. For a
 * serial it runs the other way, the refusal being worded from the grant.
 */
#include "reglas/acciones_compra.hpp"

#include <fmt/format.h>

#include "reglas/ciclo_documento.hpp"
#include "util/money.hpp"
#include "util/etiquetas_codigo.hpp"

namespace pos::reglas {

namespace {
// Returns below a tenth of a cent are rounding left over, not a return.
constexpr double kTolDevuelto = 0.001;

// The first refusal one of the purchase's live vouchers ("ESTADO/1,...") puts
// in the way of `ev` on it (reglas/ciclo_documento).
std::optional<std::string> negativa_de_retenciones(std::string_view vivas, Evento ev) {
  // Takes one voucher per turn: "AUTORIZADA/1,PENDIENTE/0" yields "AUTORIZADA/1" and leaves
  // "PENDIENTE/0". An empty list refuses nothing.
  while (!vivas.empty()) {
    const auto fin = vivas.find(',');
    const std::string_view una = vivas.substr(0, fin);
    vivas = fin == std::string_view::npos ? std::string_view{} : vivas.substr(fin + 1);
    const auto barra = una.rfind('/');
    // Without a slash `barra` is npos, so the whole item is the state and it counts as having no
    // XML.
    const std::string_view estado = una.substr(0, barra);
    const bool con_xml = barra != std::string_view::npos && una.substr(barra + 1) == "1";
    // The first voucher that refuses decides the message; later ones are not looked at.
    if (auto no = negativa(TipoDocumento::ComprobanteRetencion, estado_ciclo(estado, con_xml), ev))
      return no;
  }
  return std::nullopt;
}
}  // namespace

AccionesCompra acciones_compra(const EstadoCompra& c) {
  return AccionesCompra{.devolver = !negativa_devolver_compra(c).has_value(),
                        .anular = !negativa_anular_compra(c).has_value(),
                        .corregir = !negativa_corregir_compra(c).has_value()};
}

std::optional<std::string> negativa_devolver_compra(const EstadoCompra& c) {
  if (c.estado == "ANULADA") return std::string("No se puede devolver una compra anulada");
  if (c.estado == "DEVUELTA") return std::string("Esta compra ya fue devuelta por completo al proveedor");
  return negativa_de_retenciones(c.retenciones_vivas, Evento::DevolverSustento);
}

std::optional<std::string> negativa_corregir_compra(const EstadoCompra& c) {
  if (c.estado == "ANULADA") return std::string("La compra está anulada: sus datos ya no se corrigen");
  if (c.tipo_documento.empty() || c.tipo_documento == "INFORMAL")
    return std::string("Una compra informal no tiene documento del proveedor que corregir.");
  return negativa_de_retenciones(c.retenciones_vivas, Evento::CorregirSustento);
}

std::optional<std::string> negativa_anular_compra(const EstadoCompra& c) {
  if (c.estado == "ANULADA") return std::string("La compra ya está anulada");
  // The amount is tested, not the state, so a partial return blocks the void too: 0.0004 passes as
  // rounding, 0.01 refuses.
  if (c.total_devuelto > kTolDevuelto)
    return fmt::format(
        "No se puede anular: esta compra ya tiene devoluciones aplicadas por {}. Revierta las devoluciones primero o "
        "use Devolver Total en su lugar.",
        dinero(c.total_devuelto));
  return negativa_de_retenciones(c.retenciones_vivas, Evento::AnularSustento);
}

AccionesSerie acciones_serie(std::string_view estado, bool requiere_serie) {
  return AccionesSerie{.devolver = estado == "VENDIDO" && !requiere_serie};
}

std::optional<std::string> negativa_devolver_serie(std::string_view estado, bool requiere_serie) {
  if (acciones_serie(estado, requiere_serie).devolver) return std::nullopt;
  if (estado != "VENDIDO") return "Solo se devuelve una serie vendida; esta serie está en estado " + etiqueta_codigo(estado) + ".";
  // Reached only by a sold serial whose product requires one, since the other states were answered
  // above.
  return std::string(
      "Esta serie vuelve a estar disponible con la devolución o la anulación de su venta, que devuelve también la "
      "unidad al stock.");
}

}  // namespace pos::reglas
