#pragma once
// Rules shared by the sale commands: ASCII case-blind comparison, the
// minimum-price check, the checks of quantities and amounts, name look-ups
// and document numbering. Every function that takes a Conn needs the
// Database lock held.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "app/registry.hpp"
#include "db/nombres.hpp"
#include "reglas/numeracion.hpp"
#include "records/catalogo.hpp"
#include "records/ventas.hpp"
#include "sri/importes.hpp"

namespace pos::ventas {

// ASCII letters compared without case.
bool igual_sin_caso(std::string_view a, std::string_view b);

// The unit price and discount a sale line is stored with. A price (and a
// line discount) that includes VAT at `tarifa` % goes net of it to six
// decimals, so that the shelf price and discount read back from them are the
// ones given, and the customer pays quantity x shelf price - discount, rounded
// once, as it stands; the line's base is its share of its rate's (that amount
// / (1 + rate)), which quantity x price - discount gives to within a cent.
// Any other price and discount go to the cent.
struct PrecioLinea {
  double precio_unitario = 0;
  double descuento = 0;
};
PrecioLinea precio_de_linea(double precio, double descuento, double tarifa, bool incluye_iva);

// Marks the lines of products whose price includes VAT (VentaDetalle::
// iva_incluido) at a rate above 0, as precio_de_linea sent them; the others
// are left unmarked. Every command that turns lines into a stored document
// marks them before computing its totals. Throws DbError.
void marcar_iva_incluido(Conn& c, std::vector<VentaDetalle>& items);

// Checks each line's price against its product's minimum selling price, in
// line order, in the terms of the shelf price (with VAT for a product whose
// price includes it); a line sold in a larger unit (`factor_unidad`, or the factor of
// the presentation it names) is compared with the minimum times that factor.
// Lines without product, unreadable products and minimums of 0 or less are not
// checked. Returns the refusal text of the first failing line. Only reads.
std::optional<std::string> validar_precio_minimo(Conn& c, const std::vector<VentaDetalle>& items);

// Refuses the first line that sells a fraction of a product counted in
// pieces (reglas::cantidad_de_producto_invalida), its quantity taken in base
// units (a box of 12 sold as 0.5 is 6 pieces). Lines without product are not
// checked. Only reads.
std::optional<std::string> validar_cantidades(Conn& c, const std::vector<VentaDetalle>& items);

// The least quantity of its unit a line sells: a thousandth.
inline constexpr double kCantidadMinimaVenta = 0.001;

// Quantities must be positive (at least kCantidadMinimaVenta) and amounts not negative, so a document can
// never raise stock or hand money back, and every quantity, amount and line
// value a valid amount (util/money.hpp): the refusal text, or nothing.
// `total` is the document total as the caller computed it.
std::optional<std::string> validar_importes(const NuevaVenta& v, double total);

// The refusal of a document type a sale screen does not send, or nothing:
// exactly "NOTA_VENTA" or "FACTURA" (an invoice is numbered as a sales note
// and takes its own number when it is emitted; any other type would be
// stored as asked yet treated as a sales note, never emitted).
std::optional<std::string> documento_invalido(const NuevaVenta& v);

// The refusal of a document type or a way of payment a sale screen does not
// send (a draft keeps both until it is charged), or nothing: the document as
// documento_invalido says, the payment EFECTIVO, TRANSFER(ENCIA), TARJETA,
// CHEQUE, CREDITO (CRÉDITO, FIADO) or MIXTO, in any case.
std::optional<std::string> documento_y_pago_invalidos(const NuevaVenta& v);

// What a sale must be before anything of it is priced: at least one line,
// and a document the till issues (documento_invalido). The refusal text, or
// nothing. Every door of a sale (the window, a till, a phone, a table order,
// a service order) registers through it.
std::optional<std::string> validar_documento_de_venta(const NuevaVenta& v);

// A sale's amounts as registering stores them, by the one rule of a
// document's amounts (importes_documento in sri/importes.hpp): the lines'
// bases to the cent, the VAT of each rate its base x rate (for lines at a
// shelf price with VAT, what they charge less their base), the total the
// bases plus that VAT. The sale discount (`descuento`, taken off the
// customer's total after VAT) comes off the bases as the invoice takes it, so
// the subtotals per rate, the VAT and `descuento` (the part of it taken off
// the bases) are the invoice's; a discount the lines cannot take lowers only
// the total. Every command that turns lines into a sale row, a quotation, a
// table order's bill or a service order's total stores these.
struct TotalesVenta {
  std::vector<double> subtotales;  // per line, cent-rounded, before the sale discount
  std::vector<double> ivas;        // per line, its VAT before the sale discount
  double sin_iva = 0, con_iva = 0, iva = 0, descuento = 0, total = 0;
  double iva_lineas = 0;  // the VAT before the sale discount (per rate, as `iva`)
  // Per rate, ascending: its base and VAT (cents) after the sale discount.
  std::vector<BaseTarifa> tarifas;
};
TotalesVenta calcular_totales(const std::vector<VentaDetalle>& items, double descuento);

// A sale as any caller sends it (this installation's screen, a till of the
// shop's network, a phone), priced as the sale screen prices it
// (ventas_red.cpp): each product line's VAT rate, unit factor and price from
// this installation's catalogue, units and price lists, the sale's discount
// from the payment-method discount settings. The caller's price stands only
// for a user allowed to edit prices, a line discount or a sale discount other
// than the payment method's only for one allowed to give discounts, unless
// `pin_administrador` (sent with the sale by the screen's PIN dialog) is the
// PIN of an administrator in service, the rule of verificar_pin_admin;
// `aprobador` is then that administrator's name. A PIN is checked only when
// a change needs it. The refusal (a wrong PIN is of kind
// RequierePinSupervisor), or nothing (`v` then resolved). Throws DbError.
std::optional<Error> resolver_venta(Conn& c, const SesionActiva& s, NuevaVenta& v,
                                    const std::optional<std::string>& pin_administrador,
                                    std::optional<std::string>& aprobador);

// The sale unit `unidad_id` of product `producto_id` as the catalogue has it,
// with a factor above zero; a line that names another is refused (kind
// NoEncontrado), `nombre` being the product's. Throws DbError.
Result<UnidadProducto> unidad_de_venta(Conn& c, int64_t producto_id, int64_t unidad_id, std::string_view nombre);

// The product's `nombre`; the empty text when it cannot be read.
std::string nombre_producto(Conn& c, std::optional<int64_t> producto_id);
// nombre_cliente() lives in db/nombres.hpp.

// Document numbering lives in reglas/numeracion.hpp.
using numeracion::avanzar_secuencial;
using numeracion::leer_secuencial;
using numeracion::numero_documento;

// The command groups of the sales area, each in its own file.
void agregar_anulacion(CommandRegistry& reg);
void agregar_borradores(CommandRegistry& reg);
void agregar_listados(CommandRegistry& reg);
void agregar_choferes(CommandRegistry& reg);

}  // namespace pos::ventas
