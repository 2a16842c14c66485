#pragma once
// The six electronic documents and their writers. Each record holds every
// value its document carries; the writer computes nothing (apart from the
// constants of each document) and returns the whole unsigned text, ready to be
// signed unchanged. The writers never fail and have no side effects.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sri/xml_sri.hpp"

namespace pos {

// ---------------------------------------------------------------- invoice, "01"

// The amounts, payments, lines and additional fields of the invoice and the
// purchase settlement, which carry them alike.
struct ContenidoVentaSri {
  double totalSinImpuestos = 0;
  double totalDescuento = 0;
  std::vector<ImpuestoSri> totalConImpuestos;
  double importeTotal = 0;
  std::vector<PagoSri> pagos;
  std::vector<DetalleSri> detalles;  // product code written as codigoPrincipal
  std::vector<CampoAdicionalSri> infoAdicional;
};

struct FacturaSri : ContenidoVentaSri {
  InfoTributariaSri infoTributaria;
  std::string codDoc = "01";
  std::string fechaEmision;  // dd/mm/yyyy
  std::string dirEstablecimiento;
  std::string obligadoContabilidad;         // "SI" / "NO"
  std::string tipoIdentificacionComprador;  // "04" RUC, "05" cedula, "06" pasaporte, "07" consumidor final
  std::string razonSocialComprador;
  std::string identificacionComprador;
  std::optional<std::string> direccionComprador;
};

// The invoice's version: 2.1.0 is 2.0.0 with quantities, unit prices and
// line discounts to six decimals, so that a line at a shelf price with VAT
// carries its exact net unit price and adds up to its base.
inline constexpr std::string_view kVersionFactura = "2.1.0";

// factura version kVersionFactura.
std::string generar_xml_factura(const FacturaSri& f);

// ---------------------------------------------------------------- credit note, "04"

// The header the credit and debit notes share: the buyer and the invoice the
// note modifies.
struct DatosNotaSri {
  std::string fechaEmision;
  std::string dirEstablecimiento;
  std::string tipoIdentificacionComprador;
  std::string razonSocialComprador;
  std::string identificacionComprador;
  std::string obligadoContabilidad;
  std::string codDocModificado;  // "01"
  std::string numDocModificado;  // 001-001-000000123
  std::string fechaEmisionDocSustento;
  double totalSinImpuestos = 0;
};

struct NotaCreditoSri : DatosNotaSri {
  InfoTributariaSri infoTributaria;
  std::string codDoc = "04";
  double valorModificacion = 0;
  std::vector<ImpuestoSri> totalConImpuestos;
  std::string motivo;
  std::vector<DetalleSri> detalles;  // product code written as codigoInterno
  std::vector<CampoAdicionalSri> infoAdicional;
};

// notaCredito version 1.1.0.
std::string generar_xml_nota_credito(const NotaCreditoSri& n);

// ---------------------------------------------------------------- debit note, "05"

struct MotivoNotaDebitoSri {
  std::string razon;
  double valor = 0;
};

struct NotaDebitoSri : DatosNotaSri {
  InfoTributariaSri infoTributaria;
  std::vector<ImpuestoSri> impuestos;  // the rate written is the one of each rate code
  double valorTotal = 0;
  std::vector<MotivoNotaDebitoSri> motivos;
  std::vector<CampoAdicionalSri> infoAdicional;
};

// notaDebito version 1.0.0. Each tax's `tarifa` is the percentage of its rate
// code (tarifa_de_codigo_porcentaje_iva); a code outside the table writes 15.
std::string generar_xml_nota_debito(const NotaDebitoSri& n);

// ---------------------------------------------------------------- withholding voucher, "07"

// One tax of the supporting document (the purchase invoice).
struct ImpuestoDocSustentoSri {
  std::string codImpuestoDocSustento;  // "2" VAT
  std::string codigoPorcentaje;
  double baseImponible = 0;
  double tarifa = 0;
  double valorImpuesto = 0;
};

// One tax withheld from the supporting document.
struct RetencionSri {
  std::string codigo;  // "1" income tax, "2" VAT, "6" ISD
  std::string codigoRetencion;
  double baseImponible = 0;
  double porcentajeRetener = 0;
  double valorRetenido = 0;
};

// One supporting document with its taxes, the withholdings made on it and
// how it was paid.
struct DocSustentoSri {
  std::string codSustento;     // two digits of the tax-support catalogue
  std::string codDocSustento;  // "01" invoice
  std::string numDocSustento;  // 15 digits: establishment, point, sequence
  std::string fechaEmisionDocSustento;
  std::optional<std::string> fechaRegistroContable;
  std::optional<std::string> numAutDocSustento;
  std::string pagoLocExt = "01";  // "01" local, "02" abroad
  double totalSinImpuestos = 0;
  double importeTotal = 0;
  std::vector<ImpuestoDocSustentoSri> impuestosDocSustento;
  std::vector<RetencionSri> retenciones;
  std::vector<PagoSri> pagos;
};

struct ComprobanteRetencionSri {
  InfoTributariaSri infoTributaria;
  std::string fechaEmision;
  std::string dirEstablecimiento;
  std::optional<std::string> contribuyenteEspecial;
  std::string obligadoContabilidad;
  std::string tipoIdentificacionSujetoRetenido;
  std::optional<std::string> tipoSujetoRetenido;  // "01" / "02"
  std::string parteRel = "NO";                    // "SI" / "NO"
  std::string razonSocialSujetoRetenido;
  std::string identificacionSujetoRetenido;
  std::string periodoFiscal;  // mm/yyyy
  std::vector<DocSustentoSri> docsSustento;
};

// comprobanteRetencion version 2.0.0: the withholdings grouped under each
// supporting document (docsSustento), as that version of the schema requires.
std::string generar_xml_comprobante_retencion(const ComprobanteRetencionSri& c);

// ---------------------------------------------------------------- delivery guide, "06"

struct DetalleGuiaSri {
  std::string descripcion;
  std::optional<std::string> codigoInterno;
  std::optional<std::string> codigoAdicional;
  double cantidad = 0;  // written with six decimals
};

struct DestinatarioSri {
  std::string identificacionDestinatario;
  std::string razonSocialDestinatario;
  std::string dirDestinatario;
  std::string motivoTraslado;
  std::optional<std::string> docAduaneroUnico;
  std::optional<std::string> codEstabDestino;
  std::optional<std::string> ruta;
  std::optional<std::string> codDocSustento;
  std::optional<std::string> numDocSustento;
  std::optional<std::string> numAutDocSustento;
  std::optional<std::string> fechaEmisionDocSustento;
  std::vector<DetalleGuiaSri> detalles;
};

struct GuiaRemisionSri {
  InfoTributariaSri infoTributaria;
  std::string dirEstablecimiento;
  std::string dirPartida;
  std::string razonSocialTransportista;
  std::string tipoIdentificacionTransportista;
  std::string rucTransportista;
  std::optional<std::string> rise;
  std::optional<std::string> obligadoContabilidad;
  std::optional<std::string> contribuyenteEspecial;
  std::string fechaIniTransporte;
  std::string fechaFinTransporte;
  std::string placa;
  std::vector<DestinatarioSri> destinatarios;
  std::vector<CampoAdicionalSri> infoAdicional;
};

// guiaRemision version 1.1.0.
std::string generar_xml_guia_remision(const GuiaRemisionSri& g);

// ---------------------------------------------------------------- purchase settlement, "03"

struct LiquidacionCompraSri : ContenidoVentaSri {
  InfoTributariaSri infoTributaria;
  std::string fechaEmision;
  std::string dirEstablecimiento;
  std::optional<std::string> contribuyenteEspecial;
  std::string obligadoContabilidad;
  std::string tipoIdentificacionProveedor;
  std::string razonSocialProveedor;
  std::string identificacionProveedor;
  std::optional<std::string> direccionProveedor;
};

// liquidacionCompra version 1.1.0.
std::string generar_xml_liquidacion_compra(const LiquidacionCompraSri& l);

}  // namespace pos
