/*
 * Turns a filled record into the XML text of one electronic document. Each generator creates a
 * writer with the root element and version, writes the tax block, then the header, then the body,
 * and ends with terminar. The elements come out in the order of the calls, and the tax authority's
 * schemas fix that order, so moving a line changes the document. Each abrir needs its cerrar; the
 * helpers share the caller's writer, and importes closes an element that its caller opened.
 * Amounts are written as received, without checking that they add up.
 */
#include "sri/comprobantes.hpp"

#include "sri/importes.hpp"

namespace pos {

namespace {

// The container is opened and closed even when there are no taxes. Only code, rate code, base and
// value are written here; the rate itself is left out, unlike in the document lines.
void total_con_impuestos(EscritorXmlSri& w, const std::vector<ImpuestoSri>& impuestos) {
  w.abrir("totalConImpuestos");
  for (const auto& i : impuestos) {
    w.abrir("totalImpuesto");
    w.valor("codigo", i.codigo);
    w.valor("codigoPorcentaje", i.codigoPorcentaje);
    w.numero("baseImponible", i.baseImponible);
    w.numero("valor", i.valor);
    w.cerrar();
  }
  w.cerrar();
}

// Shared by the invoice, the purchase settlement and each supporting document of a withholding
// voucher. It closes its own element, so the caller stays at the level where it was.
void pagos(EscritorXmlSri& w, const std::vector<PagoSri>& lista) {
  w.abrir("pagos");
  for (const auto& p : lista) {
    w.abrir("pago");
    w.valor("formaPago", p.formaPago);
    w.numero("total", p.total);
    w.cerrar();
  }
  w.cerrar();
}

// The lines of the invoice, credit note and purchase settlement; they differ
// only in the name of the product code. All three versions carry quantities
// and unit prices to six decimals, so a shelf price net of VAT is written as
// it is (10.6964 for 11.98 at 12 %).
void detalles(EscritorXmlSri& w, const std::vector<DetalleSri>& lineas, std::string_view tag_codigo) {
  w.abrir("detalles");
  for (const auto& d : lineas) {
    w.abrir("detalle");
    w.texto(tag_codigo, d.codigo);
    w.texto("descripcion", d.descripcion);
    // Quantity and unit price are formatted beforehand and written as ready text, because they
    // need six decimals; the amounts below use the default format of numero.
    w.valor("cantidad", formatear_numero_sri_seis(d.cantidad));
    w.valor("precioUnitario", formatear_numero_sri_seis(d.precioUnitario));
    w.numero("descuento", d.descuento);
    w.numero("precioTotalSinImpuesto", d.precioTotalSinImpuesto);
    w.abrir("impuestos");
    w.abrir("impuesto");
    // Each line carries exactly one tax, always under code "2" (VAT). A line with a second tax
    // would need a list in DetalleSri and a loop here.
    w.valor("codigo", "2");
    w.valor("codigoPorcentaje", d.codigoPorcentaje);
    w.numero("tarifa", d.tarifa);
    w.numero("baseImponible", d.baseImponible);
    w.numero("valor", d.valor);
    // These three close impuesto, impuestos and detalle, in that order.
    w.cerrar();
    w.cerrar();
    w.cerrar();
  }
  w.cerrar();
}

// The buyer or supplier: identification type, name and number, with the
// element names ending in `quien` ("Comprador", "Proveedor").
void contraparte(EscritorXmlSri& w, const std::string& quien, const std::string& tipo, const std::string& razon_social,
                 const std::string& identificacion) {
  // The suffix is joined to each name: "Proveedor" gives tipoIdentificacionProveedor,
  // razonSocialProveedor and identificacionProveedor. It must match the schema's spelling, capital
  // included.
  w.valor("tipoIdentificacion" + quien, tipo);
  w.texto("razonSocial" + quien, razon_social);
  w.texto("identificacion" + quien, identificacion);
}

// The totals and payments closing the header of the invoice and the purchase
// settlement; only the invoice carries a tip.
void importes(EscritorXmlSri& w, const ContenidoVentaSri& i, bool con_propina) {
  // Expects the header element still open. It takes the common base of both records, so header
  // fields such as the buyer must already have been written by the caller.
  w.numero("totalSinImpuestos", i.totalSinImpuestos);
  w.numero("totalDescuento", i.totalDescuento);
  total_con_impuestos(w, i.totalConImpuestos);
  // The tip is a constant zero; the record has no field for it.
  if (con_propina) w.valor("propina", "0.00");
  w.numero("importeTotal", i.importeTotal);
  w.valor("moneda", "DOLAR");
  pagos(w, i.pagos);
  // Closes the header opened by the caller (infoFactura or infoLiquidacionCompra). The lines and
  // additional fields must stand beside the header, not inside it, so the caller must not close it
  // again.
  w.cerrar();
  detalles(w, i.detalles, "codigoPrincipal");
  w.info_adicional(i.infoAdicional);
}

// The header lines both notes open with. The debit note's modified number is
// cleaned like any text; the credit note's is written as given.
void datos_nota(EscritorXmlSri& w, const DatosNotaSri& n, bool numero_como_texto) {
  // Leaves the header open after totalSinImpuestos, because each note continues it with fields of
  // its own.
  w.valor("fechaEmision", n.fechaEmision);
  w.texto("dirEstablecimiento", n.dirEstablecimiento);
  contraparte(w, "Comprador", n.tipoIdentificacionComprador, n.razonSocialComprador, n.identificacionComprador);
  w.valor("obligadoContabilidad", n.obligadoContabilidad);
  w.valor("codDocModificado", n.codDocModificado);
  if (numero_como_texto)
    w.texto("numDocModificado", n.numDocModificado);
  else
    w.valor("numDocModificado", n.numDocModificado);
  w.valor("fechaEmisionDocSustento", n.fechaEmisionDocSustento);
  w.numero("totalSinImpuestos", n.totalSinImpuestos);
}

}  // namespace

std::string generar_xml_factura(const FacturaSri& f) {
  EscritorXmlSri w("factura", kVersionFactura, 8192);
  // The document code comes from the record, "01" unless the caller changes it, while the root
  // element is fixed; the two must keep describing the same document.
  w.info_tributaria(f.infoTributaria, f.codDoc);
  w.abrir("infoFactura");
  w.valor("fechaEmision", f.fechaEmision);
  w.texto("dirEstablecimiento", f.dirEstablecimiento);
  w.valor("obligadoContabilidad", f.obligadoContabilidad);
  contraparte(w, "Comprador", f.tipoIdentificacionComprador, f.razonSocialComprador, f.identificacionComprador);
  w.texto_opcional("direccionComprador", f.direccionComprador);
  // Finishes everything after the buyer, including the closing of infoFactura, so only terminar
  // may follow.
  importes(w, f, true);
  return std::move(w).terminar();
}

// Unlike the invoice, the note closes its header itself, after the reason, and then writes its
// lines with codigoInterno as the product code. It has no payments and no tip.
std::string generar_xml_nota_credito(const NotaCreditoSri& n) {
  EscritorXmlSri w("notaCredito", "1.1.0", 8192);
  w.info_tributaria(n.infoTributaria, n.codDoc);
  w.abrir("infoNotaCredito");
  datos_nota(w, n, false);
  w.numero("valorModificacion", n.valorModificacion);
  w.valor("moneda", "DOLAR");
  total_con_impuestos(w, n.totalConImpuestos);
  w.texto("motivo", n.motivo);
  w.cerrar();
  detalles(w, n.detalles, "codigoInterno");
  w.info_adicional(n.infoAdicional);
  return std::move(w).terminar();
}

// The debit note has no product lines: its taxes go inside the header, and its reasons, each with
// an amount, follow in a block of their own.
std::string generar_xml_nota_debito(const NotaDebitoSri& n) {
  EscritorXmlSri w("notaDebito", "1.0.0", 4096);
  w.info_tributaria(n.infoTributaria, "05");
  w.abrir("infoNotaDebito");
  datos_nota(w, n, true);
  w.abrir("impuestos");
  for (const auto& i : n.impuestos) {
    w.abrir("impuesto");
    w.valor("codigo", i.codigo);
    w.valor("codigoPorcentaje", i.codigoPorcentaje);
    // The rate is derived from the rate code, so it cannot disagree with a code in the table.
    w.numero("tarifa", tarifa_de_codigo_porcentaje_iva(i.codigoPorcentaje).value_or(15.0));
    w.numero("baseImponible", i.baseImponible);
    w.numero("valor", i.valor);
    w.cerrar();
  }
  // Closes only the tax list; valorTotal still belongs to the header, which the second cerrar
  // ends.
  w.cerrar();
  w.numero("valorTotal", n.valorTotal);
  w.cerrar();
  w.abrir("motivos");
  for (const auto& m : n.motivos) {
    w.abrir("motivo");
    w.texto("razon", m.razon);
    w.numero("valor", m.valor);
    w.cerrar();
  }
  w.cerrar();
  w.info_adicional(n.infoAdicional);
  return std::move(w).terminar();
}

// Three levels deep: the voucher holds supporting documents, and each of these holds its own
// taxes, withholdings and payments. The withheld value is not worked out here: for a base of 100
// at 1.75 %, the caller must already have set valorRetenido to 1.75.
std::string generar_xml_comprobante_retencion(const ComprobanteRetencionSri& c) {
  EscritorXmlSri w("comprobanteRetencion", "2.0.0", 4096);
  w.info_tributaria(c.infoTributaria, "07");
  w.abrir("infoCompRetencion");
  w.valor("fechaEmision", c.fechaEmision);
  w.texto("dirEstablecimiento", c.dirEstablecimiento);
  w.texto_opcional("contribuyenteEspecial", c.contribuyenteEspecial);
  w.valor("obligadoContabilidad", c.obligadoContabilidad);
  w.valor("tipoIdentificacionSujetoRetenido", c.tipoIdentificacionSujetoRetenido);
  w.texto_opcional("tipoSujetoRetenido", c.tipoSujetoRetenido);
  w.valor("parteRel", c.parteRel);
  w.texto("razonSocialSujetoRetenido", c.razonSocialSujetoRetenido);
  w.texto("identificacionSujetoRetenido", c.identificacionSujetoRetenido);
  w.valor("periodoFiscal", c.periodoFiscal);
  w.cerrar();
  w.abrir("docsSustento");
  for (const auto& d : c.docsSustento) {
    w.abrir("docSustento");
    w.valor("codSustento", d.codSustento);
    w.valor("codDocSustento", d.codDocSustento);
    w.valor("numDocSustento", d.numDocSustento);
    w.valor("fechaEmisionDocSustento", d.fechaEmisionDocSustento);
    w.texto_opcional("fechaRegistroContable", d.fechaRegistroContable);
    w.texto_opcional("numAutDocSustento", d.numAutDocSustento);
    w.valor("pagoLocExt", d.pagoLocExt);
    w.numero("totalSinImpuestos", d.totalSinImpuestos);
    w.numero("importeTotal", d.importeTotal);
    w.abrir("impuestosDocSustento");
    // These are the taxes charged on the purchase, not the ones withheld; those follow in
    // retenciones.
    for (const auto& i : d.impuestosDocSustento) {
      w.abrir("impuestoDocSustento");
      w.valor("codImpuestoDocSustento", i.codImpuestoDocSustento);
      w.valor("codigoPorcentaje", i.codigoPorcentaje);
      w.numero("baseImponible", i.baseImponible);
      w.numero("tarifa", i.tarifa);
      w.numero("valorImpuesto", i.valorImpuesto);
      w.cerrar();
    }
    w.cerrar();
    w.abrir("retenciones");
    for (const auto& r : d.retenciones) {
      w.abrir("retencion");
      w.valor("codigo", r.codigo);
      w.texto("codigoRetencion", r.codigoRetencion);
      w.numero("baseImponible", r.baseImponible);
      w.numero("porcentajeRetener", r.porcentajeRetener);
      w.numero("valorRetenido", r.valorRetenido);
      w.cerrar();
    }
    w.cerrar();
    // Payments belong to this supporting document, so they are written before the cerrar that ends
    // docSustento.
    pagos(w, d.pagos);
    w.cerrar();
  }
  w.cerrar();
  return std::move(w).terminar();
}

// A guide carries goods and no amounts of money: one header for the transport, then each recipient
// with its own reason, optional supporting document and list of goods.
std::string generar_xml_guia_remision(const GuiaRemisionSri& g) {
  EscritorXmlSri w("guiaRemision", "1.1.0", 4096);
  w.info_tributaria(g.infoTributaria, "06");
  w.abrir("infoGuiaRemision");
  w.texto("dirEstablecimiento", g.dirEstablecimiento);
  w.texto("dirPartida", g.dirPartida);
  w.texto("razonSocialTransportista", g.razonSocialTransportista);
  w.texto("tipoIdentificacionTransportista", g.tipoIdentificacionTransportista);
  w.texto("rucTransportista", g.rucTransportista);
  w.texto_opcional("rise", g.rise);
  // Left out when absent or empty; the other documents write this element unconditionally.
  if (g.obligadoContabilidad && !g.obligadoContabilidad->empty())
    w.valor("obligadoContabilidad", *g.obligadoContabilidad);
  w.texto_opcional("contribuyenteEspecial", g.contribuyenteEspecial);
  w.texto("fechaIniTransporte", g.fechaIniTransporte);
  w.texto("fechaFinTransporte", g.fechaFinTransporte);
  w.texto("placa", g.placa);
  w.cerrar();
  w.abrir("destinatarios");
  for (const auto& d : g.destinatarios) {
    w.abrir("destinatario");
    w.texto("identificacionDestinatario", d.identificacionDestinatario);
    w.texto("razonSocialDestinatario", d.razonSocialDestinatario);
    w.texto("dirDestinatario", d.dirDestinatario);
    w.texto("motivoTraslado", d.motivoTraslado);
    w.texto_opcional("docAduaneroUnico", d.docAduaneroUnico);
    w.texto_opcional("codEstabDestino", d.codEstabDestino);
    w.texto_opcional("ruta", d.ruta);
    w.texto_opcional("codDocSustento", d.codDocSustento);
    w.texto_opcional("numDocSustento", d.numDocSustento);
    w.texto_opcional("numAutDocSustento", d.numAutDocSustento);
    w.texto_opcional("fechaEmisionDocSustento", d.fechaEmisionDocSustento);
    w.abrir("detalles");
    for (const auto& l : d.detalles) {
      w.abrir("detalle");
      w.texto_opcional("codigoInterno", l.codigoInterno);
      w.texto_opcional("codigoAdicional", l.codigoAdicional);
      w.texto("descripcion", l.descripcion);
      // The last argument asks for six decimals instead of the default, so fractional quantities
      // are not cut short.
      w.numero("cantidad", l.cantidad, 6);
      w.cerrar();
    }
    w.cerrar();
    w.cerrar();
  }
  w.cerrar();
  w.info_adicional(g.infoAdicional);
  return std::move(w).terminar();
}

// Mirrors the invoice with the supplier in place of the buyer. The header stays open until
// importes closes it, and `false` leaves out the tip element altogether rather than writing a
// zero.
std::string generar_xml_liquidacion_compra(const LiquidacionCompraSri& l) {
  EscritorXmlSri w("liquidacionCompra", "1.1.0", 8192);
  w.info_tributaria(l.infoTributaria, "03");
  w.abrir("infoLiquidacionCompra");
  w.valor("fechaEmision", l.fechaEmision);
  w.texto("dirEstablecimiento", l.dirEstablecimiento);
  w.texto_opcional("contribuyenteEspecial", l.contribuyenteEspecial);
  w.valor("obligadoContabilidad", l.obligadoContabilidad);
  contraparte(w, "Proveedor", l.tipoIdentificacionProveedor, l.razonSocialProveedor, l.identificacionProveedor);
  w.texto_opcional("direccionProveedor", l.direccionProveedor);
  importes(w, l, false);
  return std::move(w).terminar();
}

}  // namespace pos
