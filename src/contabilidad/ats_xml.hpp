#pragma once
// The monthly transactions report (ATS) as the tax authority's XML text: the
// in-memory report and its one writer. Every code, amount and date comes
// prepared in the record; the writer only lays the text out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

// One income-tax withholding line of a purchase.
struct AtsRetencionAir {
  std::string codRetAir;
  double baseImpAir = 0;
  double porcentajeAir = 0;
  double valRetAir = 0;
};

// One purchase of the month with the withholdings issued on it.
struct AtsCompra {
  std::string codSustento;
  std::string tpIdProv;
  std::string idProv;
  std::string tipoComprobante;
  std::string parteRel;
  std::string fechaRegistro;
  std::string establecimiento;
  std::string puntoEmision;
  std::string secuencial;
  std::string fechaEmision;
  std::optional<std::string> autorizacion;
  double baseNoGraIva = 0;
  double baseImponible = 0;  // the 0 % base
  double baseImpGrav = 0;    // the taxed base
  double baseImpExe = 0;
  double montoIce = 0;
  double montoIva = 0;
  double valRetBien10 = 0;
  double valRetServ20 = 0;
  double valorRetBienes = 0;  // 30 %
  double valRetServ50 = 0;
  double valorRetServicios = 0;  // 70 %
  double valRetServ100 = 0;
  double totbasesImpReemb = 0;
  std::string pagoLocExt;
  // Empty when the document carries no payment form: one of USD 1,000.00 or
  // less, or a credit note.
  std::string formaPago;
  std::vector<AtsRetencionAir> air;
  // The withholding voucher issued on the purchase, when one was authorised:
  // its establishment, point, secuencial (no leading zeros), authorisation
  // and emission date (dd/mm/yyyy).
  std::optional<std::string> estabRetencion1, ptoEmiRetencion1, secRetencion1, autRetencion1, fechaEmiRet1;
  // The document a supplier's credit or debit note modifies: its type,
  // establishment, point, secuencial (no leading zeros) and authorisation.
  std::optional<std::string> docModificado, estabModificado, ptoEmiModificado, secModificado, autModificado;
  // How a person knows the document ("FACTURA 001-002-000000123 de Proveedor
  // (COMP-000000012)"): named in the checks, never written.
  std::string referencia;
};

// One group of the month's sales: one customer and document type, with
// every payment form its documents were paid with.
struct AtsVenta {
  std::string tpIdCliente;
  std::string idCliente;
  std::optional<std::string> parteRelVtas;  // left out for the final consumer
  std::optional<std::string> tipoCliente;   // only for a passport (06)
  std::optional<std::string> denoCli;       // only for a passport (06)
  std::string tipoComprobante;
  std::string tipoEmision;
  uint64_t numeroComprobantes = 0;
  double baseNoGraIva = 0;
  double baseImponible = 0;
  double baseImpGrav = 0;
  double montoIva = 0;
  double montoIce = 0;
  double valorRetIva = 0;
  double valorRetRenta = 0;
  std::vector<std::string> formasPago;  // in the order met; none for credit notes: no formasDePago
};

// The sales of one establishment.
struct AtsVentaEstablecimiento {
  std::string codEstab;
  double ventasEstab = 0;
  double ivaComp = 0;
};

// One voided document.
struct AtsAnulado {
  std::string tipoComprobante;
  std::string establecimiento;
  std::string puntoEmision;
  std::string secuencialInicio;
  std::string secuencialFin;
  std::optional<std::string> autorizacion;
  std::string referencia;  // as in AtsCompra: named in the checks, never written
};

// The whole report of one month.
struct AtsInforme {
  std::string razonSocial;
  std::string IdInformante;
  std::string Anio;
  std::string Mes;
  std::string numEstabRuc;
  std::string codigoOperativo;
  std::vector<AtsCompra> compras;
  std::vector<AtsVenta> ventas;
  std::vector<AtsVentaEstablecimiento> ventasEstablecimiento;
  std::vector<AtsAnulado> anulados;
  double totalVentas = 0;
};

// A name as the report's schema admits it: accents and other marks taken off
// the letters (Ñ gives N), every character other than an ASCII letter or digit
// made a space, runs of spaces made one and the ends trimmed
// ("Ferretería Núñez & Hijos" gives "Ferreteria Nunez Hijos"). Never fails.
std::string nombre_ats(std::string_view nombre);

// The document as text: declaration, root `iva`, the header, then the blocks
// of purchases, sales, sales per establishment and voided documents, each left
// out when its list is empty. One element per line, indented with spaces,
// every line (the last too) ended by a line feed. Every text value is escaped;
// the business and customer names are first written in the schema's alphabet
// (nombre_ats). Amounts have two decimals, halves rounded up on the decimal
// amount (round_to). Pure; never fails.
std::string generar_xml_ats(const AtsInforme& informe);

}  // namespace pos
