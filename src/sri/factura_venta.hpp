#pragma once
// The invoice of a stored sale: its buyer, lines, payments and amounts as the
// electronic invoice states them, and the small rules it is built from (the
// buyer's identification type, the payment codes, the document date). Pure
// functions: no database, no lock, any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json.hpp"
#include "sri/comprobantes.hpp"
#include "sri/importes.hpp"

namespace pos {

// The final consumer's identification.
inline constexpr const char* kConsumidorFinal = "9999999999999";

// The buyer as the sale's customer row holds it; present values as stored.
struct CompradorFactura {
  std::string tipo_identificacion;
  std::optional<std::string> identificacion;
  std::string nombre;
  std::optional<std::string> direccion;
  std::optional<std::string> email;
};

// One stored payment part of the sale.
struct FilaPagoVenta {
  std::string forma_pago;
  double monto = 0;
};

// Everything an invoice of a sale is composed from.
struct DatosFacturaVenta {
  std::string forma_pago;  // the sale's method
  double descuento = 0;    // the sale-level discount, taken off after VAT
  std::vector<LineaComprobanteSri> lineas;
  std::vector<FilaPagoVenta> pagos;
  CompradorFactura comprador;
  std::optional<std::string> forma_pago_credito;  // SRI code of a payment on credit; "20" when absent
  std::string nombre_negocio;
  std::string direccion_negocio;
  std::string regimen;
  std::string obligado_contabilidad = "NO";  // "SI" or "NO", as the RIDE prints it
  std::string ambiente;  // "1" tests, "2" production
  std::string ruc;
  std::string clave_acceso;
  std::string establecimiento;
  std::string punto_emision;
  std::string secuencial;     // nine digits (or more)
  std::string fecha_emision;  // dd/mm/yyyy
};

// The given credit code, or "20" when none was given (an empty one stays empty).
std::string forma_pago_credito_o_20(const std::optional<std::string>& codigo);

// The stored identification, or the final consumer's when there is none.
std::string identificacion_o_consumidor_final(const std::optional<std::string>& identificacion);

// "07" for the final consumer's identification whatever the type; otherwise
// "06" PASAPORTE, "05" CEDULA, "04" RUC (exactly so), and "07" for anything else.
std::string tipo_identificacion_sri(std::string_view identificacion, std::string_view tipo);

// The payment-form code of what a sale was paid with, the one its invoice and
// the ATS both carry: a part on credit, written "credito" in any letter case,
// takes the credit code (forma_pago_credito_o_20), any other the
// payment-form table's (codigo_forma_pago_sri).
std::string codigo_forma_pago_de_venta(std::string_view forma_pago, const std::optional<std::string>& credito);

// One payment entry: a part written "credito" in any letter case takes the
// credit code, any other the payment-form table's; the amount rounded to
// cents, halves away from zero.
PagoSri pago_sri_de_fila(const FilaPagoVenta& fila, const std::optional<std::string>& credito);

// The legend of a RIMPE regime, or nothing.
std::optional<std::string> leyenda_rimpe(std::string_view regimen);

// A stored date ("2024-03-15 10:22:33" or "2024-03-15") as day/month/year,
// the pieces unchanged. Fails with "Formato de fecha invalido: {}" holding the
// whole text when the date part does not split into three pieces at "-".
Result<std::string> fecha_iso_a_sri(std::string_view fecha);

// The invoice record of the sale. Every line is reported at its own VAT rate
// and the sale's discount is taken off the totals, so the invoice states what
// the customer was charged. Fails, before anything is sent, for a rate the
// authority has no code for or amounts that cannot be stated.
Result<FacturaSri> componer_factura_sri(const DatosFacturaVenta& d);

}  // namespace pos
