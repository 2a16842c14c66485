#pragma once
// The two A4 documents printed from a stored sale for the customer: the
// quotation and the sales note. Each layout reads only its arguments and the
// fonts, and answers the PDF bytes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/json.hpp"
#include "pdf/fuentes.hpp"
#include "printing/ticket.hpp"
#include "records/ventas.hpp"

namespace pos::impresion {

// The quotation's header as stored.
struct CotizacionPdf {
  int64_t id = 0;
  std::string numero;
  std::optional<int64_t> cliente_id;
  std::string fecha;
  double subtotal_sin_iva = 0, subtotal_con_iva = 0, descuento = 0, iva = 0, total = 0;
  std::optional<std::string> observacion;
};

// One quotation line; `codigo` is the product's code, or its id when it has none.
struct DetalleCotizacionPdf {
  std::string codigo;
  std::string nombre;
  double cantidad = 0, precio_unitario = 0, descuento = 0, iva_porcentaje = 0, subtotal = 0;
  std::optional<std::string> info_adicional;
};

// The customer block; "CONSUMIDOR FINAL" and thirteen nines without a customer.
struct ClienteCotizacionPdf {
  std::string nombre = "CONSUMIDOR FINAL";
  std::string identificacion = "9999999999999";
  std::string direccion, telefono, email;
};

// The quotation: business header with "COTIZACIÓN", customer box, lines (each
// line's amount from its quantity, price and discount), the stored totals,
// notes and footer. Fails with "Error cargando fuentes: ..." or
// "Error renderizando PDF: ...".
Result<std::vector<uint8_t>> renderizar_cotizacion_pdf(
    const CotizacionPdf& c, const std::vector<DetalleCotizacionPdf>& lineas, const ClienteCotizacionPdf& cliente,
    const Configuracion& config, const std::filesystem::path& fuentes = pdf::resolver_directorio_fuentes());

// The label printed for a stored payment form ("EFECTIVO" -> "Efectivo",
// "FIADO" -> "Crédito", ...), compared after full Unicode upper-casing; an
// unknown form is printed as stored.
std::string etiqueta_forma_pago(std::string_view forma_pago);

// The sales note: business header with "NOTA DE VENTA" and the payment data,
// customer box, lines with their code, the tax bases summed from the lines,
// the stored VAT, discount and total, the payment block and footer. A voided
// sale (venta_anulada) is marked "ANULADA - SIN VALOR" under the title and
// closes with "VENTA ANULADA - ESTE DOCUMENTO NO TIENE VALOR" instead of the
// thanks. Fails
// with "Error cargando fuentes: ..." or "Error generando PDF: ...".
Result<std::vector<uint8_t>> renderizar_nota_venta_pdf(
    const Venta& v, const std::vector<std::pair<VentaDetalle, std::string>>& lineas, const std::string& cliente_nombre,
    const std::string& cliente_identificacion, const Configuracion& config,
    const std::filesystem::path& fuentes = pdf::resolver_directorio_fuentes());

}  // namespace pos::impresion
