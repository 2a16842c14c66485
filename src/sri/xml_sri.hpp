#pragma once
// How every electronic document of the tax authority is written: the text
// cleaning and escaping of user values, the number format, the payment-form
// codes, the records the documents share and the one writer that lays the
// text out (declaration, one element per line, two spaces per level, LF).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

// One tax total of a document. `codigo` is the tax kind ("2" VAT).
struct ImpuestoSri {
  std::string codigo;
  std::string codigoPorcentaje;
  double baseImponible = 0;
  double valor = 0;
};

// One document line with its single VAT entry; the writers always give the
// line's tax the kind "2".
struct DetalleSri {
  std::string codigo;  // the product code (codigoPrincipal or codigoInterno)
  std::string descripcion;
  double cantidad = 0;
  double precioUnitario = 0;
  double descuento = 0;
  double precioTotalSinImpuesto = 0;
  std::string codigoPorcentaje;
  double tarifa = 0;
  double baseImponible = 0;
  double valor = 0;
};

// One payment: a two-digit code of codigo_forma_pago_sri and its amount.
struct PagoSri {
  std::string formaPago;
  double total = 0;
};

// One entry of the additional information: label and value.
struct CampoAdicionalSri {
  std::string nombre;
  std::string valor;
};

// The header every document opens with. The key values (ambiente to
// secuencial) are written unchanged so that the document and its key agree.
struct InfoTributariaSri {
  std::string ambiente;
  std::string tipoEmision;
  std::string razonSocial;
  std::string nombreComercial;  // left out when empty
  std::string ruc;
  std::string claveAcceso;
  std::string estab;
  std::string ptoEmi;
  std::string secuencial;
  std::string dirMatriz;
  std::optional<std::string> contribuyenteRimpe;
};

// The text cleaned and escaped for an element or attribute value: control
// characters and soft hyphens dropped, typographic dashes, quotes, ellipsis and
// no-break spaces made plain, Unicode white space trimmed and each inner run
// made one space, then & < > " ' written as entities. A malformed UTF-8 byte
// becomes U+FFFD, and the two code points XML forbids (U+FFFE, U+FFFF) are
// dropped, so the document always parses. Never fails.
std::string escapar_texto_xml(std::string_view texto);

// Appends the UTF-8 bytes of one code point.
void anadir_utf8(char32_t c, std::string& out);

// Appends `espacios` spaces, <tag>, the value verbatim, </tag> and a line feed.
void escribir_elemento_xml(std::string& doc, int espacios, std::string_view tag, std::string_view valor);

// Fixed-point with `decimales` digits after ".", rounded from the exact binary
// value (an exact tie goes to the even digit); a value that rounds to zero is
// written without sign.
std::string formatear_numero_sri(double v, int decimales = 2);

// A quantity or unit price of a document's line, which the invoice, credit
// note and purchase settlement carry to six decimals: at least two decimals,
// and up to six as the value needs (2.00, 10.6964, 0.304348).
std::string formatear_numero_sri_seis(double v);

// The two-character payment-form code of a payment method ("EFECTIVO" "01",
// "TARJETA_CREDITO" "19" ...), compared after full Unicode upper-casing,
// without trimming; unknown methods give "01". Never fails.
std::string codigo_forma_pago_sri(std::string_view forma_pago);

// Writes one document as text, appending in one pass. Containers are opened
// and closed on lines of their own; leaves go through escribir_elemento_xml.
class EscritorXmlSri {
 public:
  // Starts with the declaration and the root line carrying id="comprobante"
  // and the version; `reserva` bytes are reserved up front.
  EscritorXmlSri(std::string_view raiz, std::string_view version, std::size_t reserva);

  void abrir(std::string_view tag);
  void cerrar();
  // A leaf with the value as given (codes, keys, dates the system composes).
  void valor(std::string_view tag, std::string_view v);
  // A leaf with the value cleaned and escaped.
  void texto(std::string_view tag, std::string_view v);
  // Escaped, written only when something is left once cleaned: the schemas
  // allow an optional element to be missing, never to be empty.
  void texto_no_vacio(std::string_view tag, std::string_view v);
  void texto_opcional(std::string_view tag, const std::optional<std::string>& v);
  // A leaf with the number in the two-decimal format (or `decimales`).
  void numero(std::string_view tag, double v, int decimales = 2);
  // The infoTributaria block with the document code.
  void info_tributaria(const InfoTributariaSri& info, std::string_view cod_doc);
  // The infoAdicional block; nothing when the list is empty.
  void info_adicional(const std::vector<CampoAdicionalSri>& campos);
  // The whole text, closing the root without a trailing line feed.
  std::string terminar() &&;

 private:
  void sangria();

  std::string doc_;
  std::vector<std::string> abiertos_;
};

}  // namespace pos
