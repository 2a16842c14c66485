/*
 * Turns a stored sale and its lines into the printable form of an invoice or credit note, and
 * renders that form as PDF bytes. documento_ride_de_filas gathers business data, buyer, lines,
 * taxes and payment into one DocumentoRide; renderizar_ride lays it out from top to bottom and
 * goes back to the settings just for the phone and the logo. renderizar_ride_factura_nc chains the
 * two for callers that hold rows instead of a finished document. The tax entries link both halves:
 * the first fills one per rate, the second filters and sums them into the totals box.
 */
#include <algorithm>
#include <cmath>
#include <iterator>

#include "util/fecha_local.hpp"
#include "printing/formato.hpp"
#include "app/ajustes.hpp"
#include "sri/importes.hpp"
#include "sri/ride.hpp"
#include "util/money.hpp"

namespace pos::sri {

using namespace ride;
using pdf::Alinear;
using pdf::negrita;
using pdf::regular;

namespace {

// Judges by length alone, apart from the run of nines. That test has to come first:
// "9999999999999" also has 13 characters and would otherwise be labelled RUC. Any other length, an
// empty id included, gets the neutral label.
std::string etiqueta_identificacion(const std::string& id) {
  if (id.size() == 13 && std::all_of(id.begin(), id.end(), [](char c) { return c == '9'; })) return "Consumidor Final";
  if (id.size() == 13) return "RUC";
  if (id.size() == 10) return "Cédula";
  return "Identificación";
}

// Rates are doubles, so they are compared with a margin. It is far smaller than the 0.01 step
// between rates rounded to two decimals, so 5 and 5.01 stay apart.
bool misma_tarifa(double a, double b) { return std::fabs(a - b) < 1e-6; }

// The VAT entries that are neither not-subject nor exempt.
bool es_iva_con_tarifa(const ImpuestoRide& i) {
  // An empty percentage code passes too, so a rate for which codigo_porcentaje_iva found no code
  // is not dropped for lacking one.
  return i.codigo == "2" && i.codigo_porcentaje != "6" && i.codigo_porcentaje != "7";
}

}  // namespace

// Takes the payment method stored with the sale, not the numeric code that
// etiqueta_codigo_forma_pago expects. Whatever is not listed, an empty string included, falls to
// the last label.
std::string etiqueta_forma_pago(std::string_view f) {
  if (f == "TARJETA_DEBITO" || f == "DEBITO") return "TARJETA DE DÉBITO";
  if (f == "TARJETA" || f == "TARJETA_CREDITO") return "TARJETA DE CRÉDITO";
  if (f == "TRANSFERENCIA") return "OTROS CON UTILIZACION DEL SISTEMA FINANCIERO";
  return "SIN UTILIZACION DEL SISTEMA FINANCIERO";
}

// An unlisted code is still printed, so "99" becomes "FORMA DE PAGO 99" and the reader can see
// what the document carried.
std::string etiqueta_codigo_forma_pago(std::string_view codigo) {
  static constexpr std::pair<std::string_view, std::string_view> kFormas[] = {
      {"01", "SIN UTILIZACION DEL SISTEMA FINANCIERO"},
      {"15", "COMPENSACION DE DEUDAS"},
      {"16", "TARJETA DE DÉBITO"},
      {"17", "DINERO ELECTRÓNICO"},
      {"18", "TARJETA PREPAGO"},
      {"19", "TARJETA DE CRÉDITO"},
      {"20", "OTROS CON UTILIZACION DEL SISTEMA FINANCIERO"},
      {"21", "ENDOSO DE TITULOS"},
  };
  for (auto [c, e] : kFormas)
    if (c == codigo) return std::string(e);
  return "FORMA DE PAGO " + std::string(codigo);
}

// Builds the document in two passes over the lines: the first groups their subtotals by VAT rate,
// the second restates them as document lines so that importes_documento can give the final
// figures. The order matters, because the second pass overwrites entries that the first one
// created.
DocumentoRide documento_ride_de_filas(const Venta& venta, const std::vector<LineaRide>& lineas,
                                      const CompradorRide& comprador, const Configuracion& config,
                                      const std::optional<std::string>& fecha_autorizacion, const std::string& titulo,
                                      const std::optional<DocumentoModificadoRide>& modificado,
                                      bool obligado_contabilidad) {
  DocumentoRide d;
  d.titulo = titulo;
  d.razon_social = valor(config, "nombre_negocio", ajustes::kNombreNegocioImpreso);
  d.ruc = valor(config, "ruc");
  d.direccion_matriz = valor(config, "direccion");
  // The settings hold a single address, so head office and establishment print the same one.
  d.direccion_establecimiento = d.direccion_matriz;
  d.leyenda_regimen = leyenda_regimen(valor(config, "regimen"));
  d.obligado_contabilidad = obligado_contabilidad;
  // A sale without an invoice number shows its own sale number instead.
  d.numero = venta.numero_factura.value_or(venta.numero);
  d.fecha_emision = venta.fecha.value_or("-");
  d.clave_acceso = venta.clave_acceso.value_or("");
  // Falls back to the access key, so clave_acceso has to be filled before this line. With neither
  // stored, the number is empty.
  d.numero_autorizacion = venta.autorizacion_sri.value_or(d.clave_acceso);
  d.fecha_autorizacion = fecha_autorizacion ? *fecha_autorizacion : venta.fecha.value_or("-");
  // Only the exact text "produccion" selects "2"; a missing setting counts as tests. This digit is
  // a fallback, since ambiente_de prefers the one inside a valid access key.
  d.ambiente = valor(config, "sri_ambiente") == "produccion" ? "2" : "1";
  d.comprador = comprador;
  d.lineas = lineas;
  d.modificado = modificado;

  // The lines' bases by rate; a rate that is not a positive number is 0 %.
  double sin_impuestos = 0;
  for (const auto& l : lineas) {
    // Rounding before the lookup lets 14.999 and 15 share one entry. NaN, infinite and negative
    // rates end up in the 0 % entry, so their subtotals still count.
    double t = std::isfinite(l.iva_porcentaje) && l.iva_porcentaje > 0 ? round_cents(l.iva_porcentaje) : 0;
    sin_impuestos += l.subtotal;
    auto it = std::find_if(d.impuestos.begin(), d.impuestos.end(),
                           [&](const ImpuestoRide& i) { return misma_tarifa(i.tarifa, t); });
    if (it == d.impuestos.end()) {
      ImpuestoRide i;
      i.tarifa = t;
      i.codigo_porcentaje = codigo_porcentaje_iva(t).value_or("");
      d.impuestos.push_back(i);
      // push_back may move the vector's storage and invalidate the iterator, so it is taken again
      // before the base is added.
      it = std::prev(d.impuestos.end());
    }
    it->base += l.subtotal;
  }
  std::size_t gravadas = 0;
  for (auto& i : d.impuestos) {
    // Rounded once per rate after all lines are added, so that rounding differences do not pile up
    // line by line. The count of taxed rates taken here decides below how the stored VAT is
    // assigned.
    i.base = round_cents(i.base);
    if (i.tarifa > 0) ++gravadas;
  }
  // Each rate's base and VAT as the document states them (importes_documento):
  // the stored lines and total give the same figures as the signed XML.
  std::vector<LineaComprobanteSri> importes;
  // The rate is normalised exactly as in the first loop; otherwise the rates coming back from
  // importes_documento might not match the entries in d.impuestos.
  for (const auto& l : lineas)
    importes.push_back(linea_vendida("", "", l.cantidad, l.precio_unitario, l.descuento,
                                     std::isfinite(l.iva_porcentaje) && l.iva_porcentaje > 0
                                         ? round_cents(l.iva_porcentaje)
                                         : 0,
                                     l.base, l.iva_incluido, l.iva));
  importes = lineas_guardadas(std::move(importes));
  // The document discount is worked out from the lines and the stored total. When no amounts come
  // back, the sums from the first pass stay and the VAT is filled in by the other branch.
  auto del_documento = importes_documento(importes, descuento_documento_de(importes, venta.total));
  if (del_documento) {
    // An entry with no counterpart among the computed rates keeps the base summed from its lines.
    for (auto& i : d.impuestos)
      for (const auto& t : del_documento->tarifas)
        if (misma_tarifa(i.tarifa, t.tarifa)) {
          i.base = de_centavos(t.base);
          i.valor = de_centavos(t.iva);
        }
    sin_impuestos = de_centavos(del_documento->base);
  } else {
    // The stored VAT is the document's; it belongs whole to a single taxed rate.
    for (auto& i : d.impuestos)
      if (i.tarifa > 0) i.valor = gravadas == 1 ? venta.iva : round_cents(i.base * i.tarifa / 100);
  }
  // VAT stored on a sale whose lines are all at 0 % would have no row to appear in. With 1.50
  // stored, this entry puts 1.50 in the 15 % VAT row and leaves that rate's base at zero.
  if (gravadas == 0 && venta.iva != 0) d.impuestos.push_back({"2", "4", 15, 0, venta.iva});

  d.total_sin_impuestos = round_cents(sin_impuestos);
  d.descuento = venta.descuento;
  d.total = venta.total;
  // The sale has one payment method, so a single entry carries the whole total.
  d.pagos.push_back({etiqueta_forma_pago(venta.forma_pago), venta.total});
  // The pairs hold pointers to the buyer's strings, which outlive the loop, so nothing is copied
  // until a non-empty value is added. The order here is the printed order.
  for (auto [etiqueta, v] : {std::pair<const char*, const std::string*>{"Dirección", &comprador.direccion},
                             {"Email", &comprador.email},
                             {"Teléfono", &comprador.telefono},
                             {"Observación", &comprador.observacion}})
    if (!v->empty()) d.info_adicional.push_back({etiqueta, *v});
  return d;
}

// The calls on the layout object follow the order of the page, so moving a block here moves it on
// paper. Missing fonts end the work before a document is opened.
Result<std::vector<uint8_t>> renderizar_ride(const DocumentoRide& d, const Configuracion& config) {
  auto fam = familia_ride();
  if (!fam) return fail(fam.error());
  pdf::Documento doc(pdf::kA4, pdf::Margenes::iguales(15), *fam,
                     d.titulo == "FACTURA" ? "RIDE - Factura Electrónica" : "RIDE - Nota de Crédito Electrónica");
  Maqueta m(doc, *fam);

  Cabecera c;
  c.nombre_negocio = d.razon_social;
  c.nombre_comercial = d.nombre_comercial;
  c.ruc = d.ruc;
  c.direccion = d.direccion_matriz;
  c.direccion_establecimiento = d.direccion_establecimiento;
  c.telefono = valor(config, "telefono");
  c.leyenda_regimen = d.leyenda_regimen;
  c.obligado_contabilidad = d.obligado_contabilidad;
  // Turns on the branch address line; cabecera falls back to the head office address when the
  // establishment's is empty.
  c.direccion_sucursal = true;
  c.titulo = d.titulo;
  c.numero = d.numero;
  c.numero_autorizacion = d.numero_autorizacion;
  // Printed as every other RIDE prints it, whether the authority's ISO text
  // or a stored local date-time.
  c.fecha_autorizacion = d.fecha_autorizacion.empty() ? "-" : fecha_para_documento(d.fecha_autorizacion, true);
  c.ambiente = ambiente_de(d.clave_acceso, d.ambiente);
  c.clave_acceso = d.clave_acceso;
  c.puntos_titulo = 16;
  c.puntos_numero = 12;
  c.logo_base64 = valor(config, "logo_negocio");
  cabecera(m, c);
  m.espacio(1);

  // Printed just for documents that amend another. Code "01" is spelled out and any other code
  // appears as it is.
  if (d.modificado) {
    const auto& mod = *d.modificado;
    std::string tipo = mod.cod_doc_modificado == "01" ? "FACTURA" : mod.cod_doc_modificado;
    m.caja({espacio(0.3), celda("COMPROBANTE QUE SE MODIFICA: " + tipo, negrita(9)),
            celda("No. " + mod.num_doc_modificado + "    Fecha: " + mod.fecha_doc_modificado, regular(9)),
            celda("RAZÓN DE MODIFICACIÓN: " + mod.motivo, negrita(9)), espacio(0.3)},
           {});
    m.espacio(0.5);
  }

  const auto& comprador = d.comprador;
  // Two rows of two cells without inner lines. A missing address leaves an empty cell, which keeps
  // both rows at two columns.
  m.caja({rejilla({3, 2},
                  {{celda("Razón Social / Nombres Apellidos: " + comprador.nombre, regular(9)),
                    celda(etiqueta_identificacion(comprador.identificacion) + ": " + comprador.identificacion,
                          regular(9))},
                   {celda("Fecha de emisión: " + (d.fecha_emision.empty() ? "-" : d.fecha_emision), negrita(9)),
                    celda(comprador.direccion.empty() ? "" : "Dirección: " + comprador.direccion, regular(9))}},
                  false)},
         {3, 2, 3, 2});
  m.espacio(1);

  std::vector<std::vector<Elemento>> filas;
  filas.reserve(d.lineas.size());
  // The cells must follow the order of the six weights and headings given to tabla below, since
  // columns are matched by position.
  for (const auto& l : d.lineas)
    filas.push_back({celda(l.codigo, regular(8)), celda(cantidad(l.cantidad), regular(8)),
                     celda(l.descripcion, regular(8)), celda(monto(l.precio_unitario), regular(8, Alinear::Derecha)),
                     celda(monto(l.descuento), regular(8, Alinear::Derecha)),
                     celda(monto(l.subtotal), regular(8, Alinear::Derecha))});
  m.tabla({2, 1, 6, 2, 1, 2},
          {celda("Código", negrita(8)), celda("Cant.", negrita(8)), celda("Descripción", negrita(8)),
           celda("P. Unit.", negrita(8, Alinear::Derecha)), celda("Desc.", negrita(8, Alinear::Derecha)),
           celda("Subtotal", negrita(8, Alinear::Derecha))},
          filas);
  m.espacio(1.5);

  Lista info{espacio(0.8), celda("Información Adicional", negrita(9)), espacio(1)};
  for (const auto& campo : d.info_adicional) {
    // The document may have been filled elsewhere than in documento_ride_de_filas, so empty values
    // are skipped here too.
    if (campo.valor.empty()) continue;
    info.push_back(celda(campo.nombre + ":  " + campo.valor, regular(8)));
    info.push_back(espacio(0.3));
  }
  info.push_back(espacio(2));
  if (!d.pagos.empty()) {
    // The first row is the heading; each payment adds one row beneath it.
    std::vector<std::vector<Elemento>> pagos{{celda("Forma de Pago", negrita(8)), celda("Valor", negrita(8))}};
    for (const auto& p : d.pagos)
      pagos.push_back({celda(p.forma, regular(8)), celda(monto(p.total), regular(8, Alinear::Derecha))});
    info.push_back(rejilla({5, 2}, pagos));
  }
  info.push_back(espacio(1));

  // The VAT rates printed: 5 % and 15 % always, any other the document carries.
  std::vector<double> tarifas{5, 15};
  // Zero is left out because it has its own row. A document with 12 % gives 12 once, however many
  // entries share that rate, and sorting turns 5, 15, 12 into 5, 12, 15 for both the subtotal and
  // the VAT rows.
  for (const auto& i : d.impuestos)
    if (es_iva_con_tarifa(i) && i.tarifa > 0 &&
        std::none_of(tarifas.begin(), tarifas.end(), [&](double t) { return misma_tarifa(t, i.tarifa); }))
      tarifas.push_back(i.tarifa);
  std::sort(tarifas.begin(), tarifas.end());
  // Adds the chosen field, base or valor, over the entries that meet the condition, and rounds at
  // the end. With no match it gives 0, so the fixed rows still print.
  auto suma = [&](auto&& cumple, double ImpuestoRide::*campo) {
    double s = 0;
    for (const auto& i : d.impuestos)
      if (cumple(i)) s += i.*campo;
    return round_cents(s);
  };
  auto de_tarifa = [](double t) {
    return [t](const ImpuestoRide& i) { return es_iva_con_tarifa(i) && misma_tarifa(i.tarifa, t); };
  };
  auto de_codigo = [](const char* codigo, const char* porcentaje) {
    return [=](const ImpuestoRide& i) { return i.codigo == codigo && i.codigo_porcentaje == porcentaje; };
  };
  auto de_impuesto = [](const char* codigo) { return [=](const ImpuestoRide& i) { return i.codigo == codigo; }; };

  std::vector<std::vector<Elemento>> totales;
  auto fila_total = [&](const std::string& etiqueta, double v) {
    totales.push_back({celda(etiqueta, regular(8)), celda(monto(v), regular(8, Alinear::Derecha))});
  };
  for (double t : tarifas)
    fila_total("SUBTOTAL " + impresion::tasa_texto(t) + "%", suma(de_tarifa(t), &ImpuestoRide::base));
  // de_tarifa leaves out the not-subject and exempt codes, so an entry of theirs at rate 0 is
  // counted in its own row below and not here as well.
  fila_total("SUBTOTAL IVA 0%", suma(de_tarifa(0), &ImpuestoRide::base));
  fila_total("SUBTOTAL NO OBJETO IVA", suma(de_codigo("2", "6"), &ImpuestoRide::base));
  fila_total("SUBTOTAL EXENTO IVA", suma(de_codigo("2", "7"), &ImpuestoRide::base));
  // Taken from the document and not added up from the rows above.
  fila_total("SUBTOTAL SIN IMPUESTO", d.total_sin_impuestos);
  fila_total("DESCUENTO", d.descuento);
  fila_total("ICE", suma(de_impuesto("3"), &ImpuestoRide::valor));
  for (double t : tarifas)
    fila_total("IVA " + impresion::tasa_texto(t) + "%", suma(de_tarifa(t), &ImpuestoRide::valor));
  fila_total("IRBPNR", suma(de_impuesto("5"), &ImpuestoRide::valor));
  fila_total("PROPINA", d.propina);
  totales.push_back({celda("VALOR TOTAL", negrita(11)), celda(monto(d.total), negrita(11, Alinear::Derecha))});

  // The totals stand 2 mm clear of the framed box on their left.
  Elemento der = marco({rejilla({4, 2}, totales)}, {0, 0, 0, 2});
  // Removes the outer frame alone; the grid inside keeps its own lines.
  der.con_lineas = false;
  // Both columns form one block whose height is that of the taller one, split 60 to 40 by the
  // weights 12 and 8.
  m.fila({{marco(info, {2, 2, 2, 2})}, {der}}, {12, 8}, false);
  m.pie(2.5, {"Representación Impresa de Documento Electrónico - SRI Ecuador"});

  auto bytes = doc.terminar();
  if (!bytes) return fail(bytes.error().con_texto(pdf::texto_error_pdf(bytes.error().texto())));
  return std::move(*bytes);
}

// The settings go to both steps: the first reads the business data from them, the second the phone
// and the logo.
Result<std::vector<uint8_t>> renderizar_ride_factura_nc(const Venta& venta, const std::vector<LineaRide>& lineas,
                                                        const CompradorRide& comprador, const Configuracion& config,
                                                        const std::optional<std::string>& fecha_autorizacion,
                                                        const std::string& titulo,
                                                        const std::optional<DocumentoModificadoRide>& modificado,
                                                        bool obligado_contabilidad) {
  return renderizar_ride(documento_ride_de_filas(venta, lineas, comprador, config, fecha_autorizacion, titulo,
                                                 modificado, obligado_contabilidad),
                         config);
}

}  // namespace pos::sri
