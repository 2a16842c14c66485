#pragma once
// The RIDE, the printed form of an authorised electronic document that the
// customer receives on paper or by e-mail: invoices and credit notes,
// purchase settlements and debit notes, withholding vouchers. Each renderer
// is a plain function of the data its caller loaded: it reads no database,
// writes no file and returns the PDF's bytes, so any number of documents can
// be rendered at once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/json.hpp"
#include "records/ventas.hpp"
#include "sri/ride_maqueta.hpp"

namespace pos::sri {

using ride::Configuracion;

// ---------------------------------------------------------------- invoice and credit note

// One item line; the caller computes every field (subtotal = quantity x
// unit price - discount).
struct LineaRide {
  std::string codigo;
  std::string descripcion;
  double cantidad = 0;
  double precio_unitario = 0;
  double descuento = 0;
  double iva_porcentaje = 0;
  double subtotal = 0;
};

struct CompradorRide {
  std::string nombre, identificacion, direccion, email, telefono, observacion;
};

// The invoice a credit note modifies.
struct DocumentoModificadoRide {
  std::string cod_doc_modificado;  // "01": an invoice
  std::string num_doc_modificado;
  std::string fecha_doc_modificado;
  std::string motivo;
};

// The RIDE of an invoice (`titulo` "FACTURA") or a credit note ("NOTA DE
// CREDITO", with the modified invoice). Of `venta` it reads numero,
// numero_factura, fecha, autorizacion_sri, clave_acceso, forma_pago,
// descuento, iva and total; of `config` the business keys, sri_ambiente and
// logo_negocio. `obligado_contabilidad` is the accounting setting the XML
// carries too. Fails with "Error cargando fuentes: ..." or "Error generando
// PDF: ..." and the writer's message.
Result<std::vector<uint8_t>> renderizar_ride_factura_nc(const Venta& venta, const std::vector<LineaRide>& lineas,
                                                        const CompradorRide& comprador, const Configuracion& config,
                                                        const std::optional<std::string>& fecha_autorizacion,
                                                        const std::string& titulo,
                                                        const std::optional<DocumentoModificadoRide>& modificado,
                                                        bool obligado_contabilidad);

// The printed payment form of a sale's forma_pago: a debit card as
// "TARJETA DE DEBITO", a credit card as "TARJETA DE CREDITO", a transfer as
// "OTROS CON UTILIZACION DEL SISTEMA FINANCIERO", anything else as
// "SIN UTILIZACION DEL SISTEMA FINANCIERO".
std::string etiqueta_forma_pago(std::string_view forma_pago);

// ---------------------------------------------------------------- purchase settlement and debit note

struct DatosRideGenerico {
  std::string titulo;  // "LIQUIDACIÓN DE COMPRA", "NOTA DE DÉBITO"
  std::string numero;
  std::string clave_acceso;
  std::string numero_autorizacion;
  std::string fecha_emision;  // dd/mm/yyyy
  std::string fecha_autorizacion;
  std::string ambiente;  // "2" production
  std::string etiqueta_contraparte;  // "Proveedor", "Cliente"
  std::string nombre_contraparte;
  std::string identificacion;
  std::string tipo_identificacion;  // SRI code "04" ... "08"
  std::string etiqueta_total;       // "IMPORTE TOTAL", "VALOR TOTAL"
  std::optional<std::string> direccion;
  std::optional<std::string> email;
  std::optional<std::string> documento_modificado;
  double total = 0;
};

struct LineaRideGenerico {
  std::string descripcion;
  std::optional<double> cantidad;
  std::optional<double> precio_unitario;
  double valor = 0;
};

// Fails with "Error cargando fuentes: ..." or "Error renderizando PDF: ...".
Result<std::vector<uint8_t>> renderizar_ride_generico(const DatosRideGenerico& datos,
                                                      const std::vector<LineaRideGenerico>& lineas,
                                                      const Configuracion& config, bool obligado_contabilidad);

// ---------------------------------------------------------------- withholding voucher

struct DatosRideRetencion {
  std::string numero;
  std::string clave_acceso;
  std::string numero_autorizacion;
  std::string fecha_emision;       // dd/mm/yyyy
  std::string fecha_autorizacion;  // dd/mm/yyyy
  std::string ambiente;            // "2" production
  std::string periodo_fiscal;      // mm/yyyy
  std::string razon_social;
  std::string identificacion;
  std::string tipo_identificacion;
  std::optional<std::string> direccion;
  std::optional<std::string> email;
  double total = 0;
};

struct LineaRideRetencion {
  std::string tipo;  // "RENTA", "IVA"
  std::string codigo_sri;
  std::string cod_doc_sustento;
  std::string num_doc_sustento;
  std::string fecha_doc_sustento;
  double base_imponible = 0;
  double porcentaje = 0;
  double valor = 0;
};

// Fails with "Error cargando fuentes: ..." or "Error renderizando PDF: ...".
Result<std::vector<uint8_t>> renderizar_ride_retencion(const DatosRideRetencion& datos,
                                                       const std::vector<LineaRideRetencion>& lineas,
                                                       const Configuracion& config, bool obligado_contabilidad,
                                                       const std::optional<std::string>& resolucion_designacion);

// The label of an SRI identification-type code ("04" RUC, "05" Cédula, ...).
std::string etiqueta_tipo_identificacion(std::string_view codigo);

}  // namespace pos::sri
