#pragma once
// The kardex reports: the movements of many products at once with what came
// in and went out, and one product's movements with the document each
// belongs to.
#include <optional>
#include <string>

#include "app/registry.hpp"

namespace pos {

// What a movement's label is made of: the sale and the purchase it refers to.
struct DocumentoKardex {
  std::optional<std::string> venta_numero;
  std::optional<std::string> venta_tipo_doc;
  std::optional<std::string> venta_estado_sri;
  std::optional<std::string> venta_numero_factura;
  std::optional<std::string> compra_numero;
  std::optional<std::string> compra_numero_factura;
};

// The label of the document a movement of type `tipo` belongs to: a sale
// ("Factura 001-001-000000012" once authorised, else "Nota de Venta 000123",
// "Factura no autorizada 000124", "Borrador …", "Cotización …"), a purchase
// when `es_de_compra` ("Compra 12 (Fact. 001-001-000000045)"), "?" standing
// for a number that is missing; nothing for any other movement.
std::optional<std::string> documento_de_movimiento(const std::string& tipo, bool es_de_compra,
                                                   const DocumentoKardex& d);

// reporte_kardex_multi, totales_kardex_multi, reporte_kardex_producto.
void register_reportes_kardex(CommandRegistry& reg);

}  // namespace pos
