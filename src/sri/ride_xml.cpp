// The RIDE's document read back from the signed XML of an invoice or a
// credit note, so that the printed copy says what the authority received.
#include <charconv>
#include <cmath>
#include <pugixml.hpp>

#include "sri/importes.hpp"
#include "sri/ride.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos::sri {

namespace {

constexpr unsigned kOpcionesXml = pugi::parse_default & ~pugi::parse_doctype;

// The element's own text, trimmed; empty when the element is missing.
std::string texto(const pugi::xml_node& e) {
  std::string t;
  for (auto n : e.children())
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) t += n.value();
  return recortar_blancos(t);
}

std::string texto(const pugi::xml_node& padre, const char* hijo) { return texto(padre.child(hijo)); }

// A number of the document ("12.50"); 0 when missing or not a number.
double numero(const pugi::xml_node& padre, const char* hijo) {
  std::string t = texto(padre, hijo);
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return 0;
  return v;
}

// The percentage of a tax entry: its rate code's, else the rate it states.
double tarifa(const pugi::xml_node& impuesto) {
  if (texto(impuesto, "codigo") == "2")
    if (auto t = tarifa_de_codigo_porcentaje_iva(texto(impuesto, "codigoPorcentaje"))) return *t;
  return numero(impuesto, "tarifa");
}

// "direccion" as "Direccion": the label as the document names it, capitalised.
std::string etiqueta_campo(std::string nombre) {
  if (!nombre.empty() && nombre[0] >= 'a' && nombre[0] <= 'z') nombre[0] = static_cast<char>(nombre[0] - 'a' + 'A');
  return nombre;
}

// The document itself: the root, or the document an authorisation reply
// carries as the text of its `comprobante`.
pugi::xml_node documento(pugi::xml_document& doc, pugi::xml_document& interior) {
  auto raiz = doc.document_element();
  std::string_view nombre = raiz.name();
  if (nombre == "factura" || nombre == "notaCredito") return raiz;
  auto comprobante = doc.select_node("//*[local-name()='comprobante']").node();
  if (!comprobante) return {};
  std::string t = texto(comprobante);
  if (t.empty() || !interior.load_buffer(t.data(), t.size(), kOpcionesXml, pugi::encoding_utf8)) return {};
  raiz = interior.document_element();
  nombre = raiz.name();
  return nombre == "factura" || nombre == "notaCredito" ? raiz : pugi::xml_node{};
}

}  // namespace

Result<DocumentoRide> documento_ride_de_xml(std::string_view xml, const Configuracion& config) {
  pugi::xml_document doc, interior;
  if (!doc.load_buffer(xml.data(), xml.size(), kOpcionesXml, pugi::encoding_utf8))
    return fail(TipoError::Invalido, "El XML firmado no se puede leer");
  auto raiz = documento(doc, interior);
  if (!raiz) return fail(TipoError::Invalido, "El XML firmado no es una factura ni una nota de crédito");
  const bool factura = std::string_view(raiz.name()) == "factura";
  auto it = raiz.child("infoTributaria");
  auto info = raiz.child(factura ? "infoFactura" : "infoNotaCredito");
  if (!it || !info) return fail(TipoError::Invalido, "El XML firmado no tiene los datos del comprobante");

  DocumentoRide d;
  d.titulo = factura ? "FACTURA" : "NOTA DE CRÉDITO";
  d.razon_social = texto(it, "razonSocial");
  d.nombre_comercial = texto(it, "nombreComercial");
  d.ruc = texto(it, "ruc");
  d.direccion_matriz = texto(it, "dirMatriz");
  d.direccion_establecimiento = texto(info, "dirEstablecimiento");
  d.leyenda_regimen = texto(it, "contribuyenteRimpe");
  if (d.leyenda_regimen.empty()) {
    // A document without the RIMPE legend was issued under the general
    // regime; the legend is printed when the business says it is under it.
    if (ride::valor(config, "regimen") == "GENERAL") d.leyenda_regimen = ride::leyenda_regimen("GENERAL");
  }
  d.obligado_contabilidad = texto(info, "obligadoContabilidad") == "SI";
  d.numero = texto(it, "estab") + "-" + texto(it, "ptoEmi") + "-" + texto(it, "secuencial");
  d.fecha_emision = texto(info, "fechaEmision");
  d.clave_acceso = texto(it, "claveAcceso");
  d.ambiente = texto(it, "ambiente");
  d.comprador.nombre = texto(info, "razonSocialComprador");
  d.comprador.identificacion = texto(info, "identificacionComprador");
  d.comprador.direccion = texto(info, "direccionComprador");

  double descuento_lineas = 0;
  for (auto e : raiz.child("detalles").children("detalle")) {
    LineaRide l;
    l.codigo = texto(e, factura ? "codigoPrincipal" : "codigoInterno");
    if (l.codigo.empty()) l.codigo = texto(e, factura ? "codigoAuxiliar" : "codigoAdicional");
    l.descripcion = texto(e, "descripcion");
    l.cantidad = numero(e, "cantidad");
    l.precio_unitario = numero(e, "precioUnitario");
    l.descuento = numero(e, "descuento");
    l.subtotal = numero(e, "precioTotalSinImpuesto");
    for (auto i : e.child("impuestos").children("impuesto"))
      if (texto(i, "codigo") == "2") l.iva_porcentaje = tarifa(i);
    descuento_lineas += l.descuento;
    d.lineas.push_back(std::move(l));
  }

  for (auto e : info.child("totalConImpuestos").children("totalImpuesto")) {
    ImpuestoRide i;
    i.codigo = texto(e, "codigo");
    i.codigo_porcentaje = texto(e, "codigoPorcentaje");
    i.tarifa = tarifa(e);
    i.base = numero(e, "baseImponible");
    i.valor = numero(e, "valor");
    d.impuestos.push_back(std::move(i));
  }
  d.total_sin_impuestos = numero(info, "totalSinImpuestos");
  if (factura) {
    d.descuento = numero(info, "totalDescuento");
    d.propina = numero(info, "propina");
    d.total = numero(info, "importeTotal");
    for (auto p : info.child("pagos").children("pago"))
      d.pagos.push_back({etiqueta_codigo_forma_pago(texto(p, "formaPago")), numero(p, "total")});
  } else {
    // A credit note states no discount of its own: its lines' discounts.
    d.descuento = round_cents(descuento_lineas);
    d.total = numero(info, "valorModificacion");
    DocumentoModificadoRide m;
    m.cod_doc_modificado = texto(info, "codDocModificado");
    m.num_doc_modificado = texto(info, "numDocModificado");
    m.fecha_doc_modificado = texto(info, "fechaEmisionDocSustento");
    m.motivo = texto(info, "motivo");
    d.modificado = std::move(m);
  }

  for (auto c : raiz.child("infoAdicional").children("campoAdicional"))
    d.info_adicional.push_back({etiqueta_campo(recortar_blancos(c.attribute("nombre").value())), texto(c)});
  return d;
}

}  // namespace pos::sri
