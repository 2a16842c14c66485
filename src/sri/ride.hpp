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
  // A sale line sold at a shelf price with VAT: the base the sale stored for
  // it, which its rate's total gave it.
  bool iva_incluido = false;
  std::optional<double> base;
  // The VAT the sale stored for the line with its base, when it stored one.
  std::optional<double> iva;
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

// One tax total of the document: the tax kind ("2" VAT, "3" ICE, "5"
// IRBPNR), the authority's rate code ("6" not subject to VAT, "7" exempt),
// the rate in percent, the base and the tax.
struct ImpuestoRide {
  std::string codigo = "2";
  std::string codigo_porcentaje;
  double tarifa = 0;
  double base = 0;
  double valor = 0;
};

// One payment row: its printed form and amount.
struct PagoRide {
  std::string forma;
  double total = 0;
};

// One line of the additional information: label and value.
struct CampoAdicionalRide {
  std::string nombre;
  std::string valor;
};

// Everything the RIDE of an invoice or a credit note prints, as the document
// was authorised; only the business telephone and logo come from the
// settings at printing time.
struct DocumentoRide {
  std::string titulo;  // "FACTURA" or "NOTA DE CREDITO"
  std::string razon_social;
  std::string nombre_comercial;  // printed under the name when it differs
  std::string ruc;
  std::string direccion_matriz;
  std::string direccion_establecimiento;
  std::string leyenda_regimen;  // empty: none
  bool obligado_contabilidad = false;
  std::string numero;         // 001-002-000000123
  std::string fecha_emision;  // as the document states it
  std::string clave_acceso;
  std::string numero_autorizacion;
  std::string fecha_autorizacion;
  std::string ambiente;  // environment digit, used when the key has none
  CompradorRide comprador;  // only nombre, identificacion and direccion are used
  std::vector<LineaRide> lineas;
  std::vector<ImpuestoRide> impuestos;  // the document's tax totals, one per kind and rate
  double total_sin_impuestos = 0;
  double descuento = 0;
  double propina = 0;
  double total = 0;
  std::vector<PagoRide> pagos;  // no payment table when empty
  std::vector<CampoAdicionalRide> info_adicional;
  std::optional<DocumentoModificadoRide> modificado;
};

// The RIDE of `d`. Of `config` it reads telefono and logo_negocio. Every
// VAT rate the document carries gets its own base and tax rows ("SUBTOTAL
// 15%" and "IVA 15%", "SUBTOTAL 5%" and "IVA 5%" always; 12 %, 13 % ... when
// present), next to the 0 %, not-subject and exempt bases. Fails with
// "Error cargando fuentes: ..." or "Error generando PDF: ..." and the
// writer's message.
Result<std::vector<uint8_t>> renderizar_ride(const DocumentoRide& d, const Configuracion& config);

// The document of an authorised invoice ("factura") or credit note
// ("notaCredito") read from its signed XML: issuer, buyer, lines, tax totals,
// discount, payments, additional information and key, exactly as signed. The
// authorisation number and date are not part of the signed document and are
// left for the caller. Of `config` it reads only `regimen`: a document
// without the RIMPE legend prints "REGIMEN GENERAL" when that is the
// business's regime. Fails with a text saying why when the XML does not
// parse or holds neither document.
Result<DocumentoRide> documento_ride_de_xml(std::string_view xml, const Configuracion& config);

// The document of an invoice or credit note built from its stored rows, for
// documents without a usable signed XML. Of `venta` it reads numero,
// numero_factura, fecha, autorizacion_sri, clave_acceso, forma_pago,
// descuento, iva and total; of `config` the business keys and sri_ambiente.
// The lines are grouped by their VAT rate; the stored VAT goes to the only
// taxed rate, and is worked out per rate when there are several. The payment
// row is the sale's forma_pago and total; the buyer's address, e-mail,
// telephone and observation are the additional information.
DocumentoRide documento_ride_de_filas(const Venta& venta, const std::vector<LineaRide>& lineas,
                                      const CompradorRide& comprador, const Configuracion& config,
                                      const std::optional<std::string>& fecha_autorizacion, const std::string& titulo,
                                      const std::optional<DocumentoModificadoRide>& modificado,
                                      bool obligado_contabilidad);

// The RIDE of an invoice (`titulo` "FACTURA") or a credit note ("NOTA DE
// CREDITO", with the modified invoice) from its stored rows:
// renderizar_ride of documento_ride_de_filas.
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

// The printed payment form of an authority payment code ("01" "SIN
// UTILIZACION DEL SISTEMA FINANCIERO", "16" "TARJETA DE DEBITO", "19"
// "TARJETA DE CREDITO", "20" "OTROS CON UTILIZACION DEL SISTEMA FINANCIERO"
// ...); an unknown code as "FORMA DE PAGO " and the code.
std::string etiqueta_codigo_forma_pago(std::string_view codigo);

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
