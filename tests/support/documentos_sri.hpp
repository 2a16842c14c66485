#pragma once
// Sample electronic documents shared by the tests and benchmarks of the
// document writers, the signing and the web services: realistic values with
// the characters that need escaping.
#include <map>
#include <string>
#include <vector>

#include "sri/comprobantes.hpp"
#include "sri/importes.hpp"

namespace pos::test {

InfoTributariaSri info_prueba(std::string clave = std::string(49, '1'));
// A line whose amounts follow from quantity, price, discount and rate.
DetalleSri linea_prueba(std::string codigo, std::string descripcion, double cantidad, double precio, double descuento,
                        double tarifa);
// One line at every VAT rate the authority knows.
std::vector<LineaComprobanteSri> lineas_todas_las_tarifas();

FacturaSri factura_prueba();
// An invoice of `n` lines at varied rates, with a document discount.
FacturaSri factura_con_lineas(int n);
NotaCreditoSri nota_credito_prueba();
NotaDebitoSri nota_debito_prueba();
ComprobanteRetencionSri retencion_prueba();
GuiaRemisionSri guia_prueba();
LiquidacionCompraSri liquidacion_prueba();

// The text of each `<tag>` inside `bloque`-elements of `xml`, element by
// element: what a test reads back of a document or a report it wrote.
std::vector<std::map<std::string, std::string>> bloques(const std::string& xml, const std::string& bloque);

}  // namespace pos::test
