/*
 * Lays out an AtsInforme as indented XML text in one pass. generar_xml_ats owns a single
 * DocumentoAts, lends it by reference to escribir_compra and escribir_venta for each record, and
 * at the end moves the text out of it. The order of the calls is the order of the elements, so
 * moving a call changes the document. Nothing is validated or added up on the way: apart from a
 * few fixed codes the values come from the record, and the business and customer names pass
 * through nombre_ats first.
 */
#include "contabilidad/ats_xml.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "sri/xml_sri.hpp"

namespace pos {

namespace {

// The writer's text buffer: leaves at a given indentation, containers on lines
// of their own.
class DocumentoAts {
 public:
  // Room for a small report up front; the string still grows past 8192 bytes when it must.
  DocumentoAts() { doc_.reserve(8192); }

  void linea(int espacios, std::string_view texto) {
    doc_.append(static_cast<std::size_t>(espacios), ' ');
    doc_.append(texto);
    doc_.push_back('\n');
  }
  // The tag goes out unescaped and nothing tracks what is open: each abrir needs a later cerrar
  // with the same tag, or the XML comes out unbalanced.
  void abrir(int espacios, std::string_view tag) { linea(espacios, "<" + std::string(tag) + ">"); }
  void cerrar(int espacios, std::string_view tag) { linea(espacios, "</" + std::string(tag) + ">"); }
  // Every text goes out escaped: codes the system composes have nothing to
  // escape, and what came from a person or a supplier's document never
  // breaks the document.
  void texto(int espacios, std::string_view tag, std::string_view v) {
    escribir_elemento_xml(doc_, espacios, tag, escapar_texto_xml(v));
  }
  // Leaves the element out both when there is no value and when the value's text is empty, so an
  // optional never yields an empty tag.
  void texto_opcional(int espacios, std::string_view tag, const std::optional<std::string>& v) {
    if (!v) return;
    if (auto e = escapar_texto_xml(*v); !e.empty()) escribir_elemento_xml(doc_, espacios, tag, e);
  }
  // Serves percentages as well as money: a porcentajeAir of 2 goes out as 2.00.
  void importe(int espacios, std::string_view tag, double v) {
    escribir_elemento_xml(doc_, espacios, tag, formatear_numero_sri(v, 2));
  }
  void entero(int espacios, std::string_view tag, uint64_t v) {
    escribir_elemento_xml(doc_, espacios, tag, std::to_string(v));
  }
  // Callable only on an rvalue, as in std::move(d).terminar(), because it moves the buffer away
  // and the writer must not be used after it.
  std::string terminar() && { return std::move(doc_); }

 private:
  std::string doc_;
};

void escribir_compra(DocumentoAts& d, const AtsCompra& c) {
  d.abrir(4, "detalleCompras");
  d.texto(6, "codSustento", c.codSustento);
  d.texto(6, "tpIdProv", c.tpIdProv);
  d.texto(6, "idProv", c.idProv);
  d.texto(6, "tipoComprobante", c.tipoComprobante);
  d.texto(6, "parteRel", c.parteRel);
  d.texto(6, "fechaRegistro", c.fechaRegistro);
  d.texto(6, "establecimiento", c.establecimiento);
  d.texto(6, "puntoEmision", c.puntoEmision);
  d.texto(6, "secuencial", c.secuencial);
  d.texto(6, "fechaEmision", c.fechaEmision);
  d.texto_opcional(6, "autorizacion", c.autorizacion);
  d.importe(6, "baseNoGraIva", c.baseNoGraIva);
  d.importe(6, "baseImponible", c.baseImponible);
  d.importe(6, "baseImpGrav", c.baseImpGrav);
  d.importe(6, "baseImpExe", c.baseImpExe);
  d.importe(6, "montoIce", c.montoIce);
  d.importe(6, "montoIva", c.montoIva);
  d.importe(6, "valRetBien10", c.valRetBien10);
  d.importe(6, "valRetServ20", c.valRetServ20);
  d.importe(6, "valorRetBienes", c.valorRetBienes);
  d.importe(6, "valRetServ50", c.valRetServ50);
  d.importe(6, "valorRetServicios", c.valorRetServicios);
  d.importe(6, "valRetServ100", c.valRetServ100);
  d.importe(6, "totbasesImpReemb", c.totbasesImpReemb);
  // The schema keeps the local-or-abroad mark inside pagoExterior, whose
  // country and double-taxation answers are "not applicable" for a local payment.
  d.abrir(6, "pagoExterior");
  d.texto(8, "pagoLocExt", c.pagoLocExt);
  d.texto(8, "paisEfecPago", "NA");
  d.texto(8, "aplicConvDobTrib", "NA");
  d.texto(8, "pagExtSujRetNorLeg", "NA");
  d.cerrar(6, "pagoExterior");
  if (!c.formaPago.empty()) {
    d.abrir(6, "formasDePago");
    d.texto(8, "formaPago", c.formaPago);
    d.cerrar(6, "formasDePago");
  }
  // A purchase without withholding lines gets no air container at all, rather than an empty one.
  if (!c.air.empty()) {
    d.abrir(6, "air");
    for (const auto& a : c.air) {
      d.abrir(8, "detalleAir");
      d.texto(10, "codRetAir", a.codRetAir);
      d.importe(10, "baseImpAir", a.baseImpAir);
      d.importe(10, "porcentajeAir", a.porcentajeAir);
      d.importe(10, "valRetAir", a.valRetAir);
      d.cerrar(8, "detalleAir");
    }
    d.cerrar(6, "air");
  }
  // The five voucher fields go out together or not at all: with four present and one absent, none
  // is written. The test is for presence, so the dereferences inside rely on it.
  if (c.estabRetencion1 && c.ptoEmiRetencion1 && c.secRetencion1 && c.autRetencion1 && c.fechaEmiRet1) {
    d.texto(6, "estabRetencion1", *c.estabRetencion1);
    d.texto(6, "ptoEmiRetencion1", *c.ptoEmiRetencion1);
    d.texto(6, "secRetencion1", *c.secRetencion1);
    d.texto(6, "autRetencion1", *c.autRetencion1);
    d.texto(6, "fechaEmiRet1", *c.fechaEmiRet1);
  }
  // Unlike the voucher above, these fields are decided one by one, so whoever fills the record has
  // to keep the set complete.
  d.texto_opcional(6, "docModificado", c.docModificado);
  d.texto_opcional(6, "estabModificado", c.estabModificado);
  d.texto_opcional(6, "ptoEmiModificado", c.ptoEmiModificado);
  d.texto_opcional(6, "secModificado", c.secModificado);
  d.texto_opcional(6, "autModificado", c.autModificado);
  d.cerrar(4, "detalleCompras");
}

void escribir_venta(DocumentoAts& d, const AtsVenta& v) {
  d.abrir(4, "detalleVentas");
  d.texto(6, "tpIdCliente", v.tpIdCliente);
  d.texto(6, "idCliente", v.idCliente);
  d.texto_opcional(6, "parteRelVtas", v.parteRelVtas);
  d.texto_opcional(6, "tipoCliente", v.tipoCliente);
  // Cleaning comes before the emptiness test in texto_opcional: a name of "***" is reduced to
  // nothing and the element is left out.
  if (v.denoCli) d.texto_opcional(6, "denoCli", nombre_ats(*v.denoCli));
  d.texto(6, "tipoComprobante", v.tipoComprobante);
  d.texto(6, "tipoEmision", v.tipoEmision);
  d.entero(6, "numeroComprobantes", v.numeroComprobantes);
  d.importe(6, "baseNoGraIva", v.baseNoGraIva);
  d.importe(6, "baseImponible", v.baseImponible);
  d.importe(6, "baseImpGrav", v.baseImpGrav);
  d.importe(6, "montoIva", v.montoIva);
  d.importe(6, "montoIce", v.montoIce);
  d.importe(6, "valorRetIva", v.valorRetIva);
  d.importe(6, "valorRetRenta", v.valorRetRenta);
  if (!v.formasPago.empty()) {
    d.abrir(6, "formasDePago");
    for (const auto& f : v.formasPago) d.texto(8, "formaPago", f);
    d.cerrar(6, "formasDePago");
  }
  d.cerrar(4, "detalleVentas");
}

}  // namespace

// Decomposes the name with NFD, so an accented letter becomes a plain letter plus a mark, then
// filters it by code point. In "Ñandú S.A." the marks are dropped, the space and the points only
// raise espacio, and the result is "Nandu S A"; the last point raises the flag but no character
// follows to spend it.
std::string nombre_ats(std::string_view nombre) {
  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(err);
  icu::UnicodeString u =
      icu::UnicodeString::fromUTF8(icu::StringPiece(nombre.data(), static_cast<int32_t>(nombre.size())));
  // If ICU gives an error, u stays undecomposed and the loop still runs: accented letters then
  // count as separators, and "Núñez" gives "N ez".
  if (U_SUCCESS(err)) {
    icu::UnicodeString d = nfd->normalize(u, err);
    if (U_SUCCESS(err)) u = d;
  }
  std::string out;
  bool espacio = false;
  // Steps by code point, not by UTF-16 unit, so a character outside the basic plane is seen once
  // and whole.
  for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
    UChar32 c = u.char32At(i);
    // The marks NFD split off the letters go; the letters stay.
    if (u_getIntPropertyValue(c, UCHAR_GENERAL_CATEGORY) == U_NON_SPACING_MARK) continue;
    const bool alfanumerico = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alfanumerico) {
      // The space is only noted here, and only once something has been written; that drops leading
      // separators and folds a run of them into one.
      espacio = !out.empty();
      continue;
    }
    if (espacio) out.push_back(' ');
    espacio = false;
    // The cast loses nothing, since only ASCII letters and digits get this far.
    out.push_back(static_cast<char>(c));
  }
  return out;
}

std::string generar_xml_ats(const AtsInforme& r) {
  DocumentoAts d;
  d.linea(0, R"(<?xml version="1.0" encoding="UTF-8"?>)");
  d.abrir(0, "iva");
  d.texto(2, "TipoIDInformante", "R");
  d.texto(2, "IdInformante", r.IdInformante);
  d.texto(2, "razonSocial", nombre_ats(r.razonSocial));
  d.texto(2, "Anio", r.Anio);
  d.texto(2, "Mes", r.Mes);
  d.texto(2, "numEstabRuc", r.numEstabRuc);
  // Written as the record brings it, not summed from ventas or ventasEstablecimiento; whoever
  // fills the record keeps the figures in agreement.
  d.importe(2, "totalVentas", r.totalVentas);
  d.texto(2, "codigoOperativo", r.codigoOperativo);

  if (!r.compras.empty()) {
    d.abrir(2, "compras");
    for (const auto& c : r.compras) escribir_compra(d, c);
    d.cerrar(2, "compras");
  }
  if (!r.ventas.empty()) {
    d.abrir(2, "ventas");
    for (const auto& v : r.ventas) escribir_venta(d, v);
    d.cerrar(2, "ventas");
  }
  if (!r.ventasEstablecimiento.empty()) {
    d.abrir(2, "ventasEstablecimiento");
    for (const auto& e : r.ventasEstablecimiento) {
      d.abrir(4, "ventaEst");
      d.texto(6, "codEstab", e.codEstab);
      d.importe(6, "ventasEstab", e.ventasEstab);
      d.importe(6, "ivaComp", e.ivaComp);
      d.cerrar(4, "ventaEst");
    }
    d.cerrar(2, "ventasEstablecimiento");
  }
  if (!r.anulados.empty()) {
    d.abrir(2, "anulados");
    for (const auto& a : r.anulados) {
      d.abrir(4, "detalleAnulados");
      d.texto(6, "tipoComprobante", a.tipoComprobante);
      d.texto(6, "establecimiento", a.establecimiento);
      d.texto(6, "puntoEmision", a.puntoEmision);
      d.texto(6, "secuencialInicio", a.secuencialInicio);
      d.texto(6, "secuencialFin", a.secuencialFin);
      d.texto_opcional(6, "autorizacion", a.autorizacion);
      d.cerrar(4, "detalleAnulados");
    }
    d.cerrar(2, "anulados");
  }
  d.cerrar(0, "iva");
  return std::move(d).terminar();
}

}  // namespace pos
