/*
 * Lays out one sale as a single-column receipt and returns it as PDF bytes. Content is added to
 * one document strictly top to bottom, so the order of the calls is the order on paper: business
 * header, title and sale data, product lines, totals, payment, electronic authorisation and
 * closing words. The two tables are filled row by row on their own and join the document when
 * complete. A failure in the fonts, a table row or the final output ends the rendering with a
 * prefixed error, while a barcode that cannot be encoded is logged and skipped.
 */
#include "printing/ticket_pdf.hpp"

#include <cstdio>

#include "app/ajustes.hpp"
#include "pdf/code128.hpp"
#include "pdf/documento.hpp"
#include "printing/formato.hpp"
#include "printing/ticket.hpp"
#include "util/registro.hpp"

namespace pos::impresion {

namespace {

using pdf::Alinear;
using pdf::Celda;
using pdf::negrita;
using pdf::regular;
using pdf::Texto;

// The resolution of the thermal heads tickets are printed on, and the
// narrowest bar they print that scanners still read.
constexpr double kPuntosPorPulgadaTermica = 203;
constexpr int kPuntosMinimosPorModulo = 2;

// Builds the text of the product column. A product "Cola" sold in the unit "Caja" with factor 12
// gets the unit, an x and the factor in brackets; with factor 1 or none it reads "Cola (Caja)",
// and without a unit just "Cola". A line with no product name shows "?".
std::string descripcion(const VentaDetalle& d) {
  std::string nombre = d.nombre_producto.value_or("?");
  if (!presente(d.unidad_nombre)) return nombre;
  if (d.factor_unidad && *d.factor_unidad > 1)
    return nombre + " (" + *d.unidad_nombre + " x" + cantidad_adaptativa(*d.factor_unidad) + ")";
  return nombre + " (" + *d.unidad_nombre + ")";
}

}  // namespace

Result<std::vector<uint8_t>> renderizar_ticket_pdf(const DatosTicket& datos, const Configuracion& config,
                                                   const std::vector<PagoMixto>& pagos,
                                                   const std::filesystem::path& fuentes) {
  auto familia = pdf::Familia::cargar(fuentes);
  if (!familia) return fail(familia.error().con_prefijo("Error cargando fuentes: "));
  const Venta& v = datos.venta;
  const std::string tipo_estado = v.tipo_estado.value_or("");
  // Each kind is recognised from either the document type or the state type, an absent state
  // counting as empty text. More than one flag can be true, so the tests below check quotation
  // first, then draft, then guide.
  const bool cotizacion = v.tipo_documento == "COTIZACION" || tipo_estado == "COTIZACION";
  const bool borrador = v.tipo_documento == "BORRADOR" || tipo_estado == "BORRADOR";
  const bool guia = v.tipo_documento == "GUIA_REMISION" || tipo_estado == "GUIA_REMISION";

  pdf::Documento doc(pdf::kRollo80, pdf::Margenes::iguales(3), *familia, "Ticket de Venta");

  // Business header.
  doc.parrafo(valor_configuracion(config, "nombre_negocio", ajustes::kNombreNegocioImpreso), negrita(12, Alinear::Centro));
  // Optional header lines are left out when their setting is empty, so no label stands without a
  // value.
  if (auto s = valor_configuracion(config, "ruc"); !s.empty()) doc.parrafo("RUC: " + s, regular(8, Alinear::Centro));
  if (auto s = valor_configuracion(config, "direccion"); !s.empty()) doc.parrafo(s, regular(7, Alinear::Centro));
  if (auto s = valor_configuracion(config, "telefono"); !s.empty())
    doc.parrafo("Tel: " + s, regular(7, Alinear::Centro));
  if (auto s = valor_configuracion(config, "email_negocio"); !s.empty()) doc.parrafo(s, regular(7, Alinear::Centro));
  if (auto s = valor_configuracion(config, "pagina_web"); !s.empty()) doc.parrafo(s, regular(7, Alinear::Centro));
  doc.espacio(0.2);

  // Title and document data.
  std::string titulo = cotizacion ? "COTIZACIÓN"
                       : borrador ? "BORRADOR"
                       : guia     ? "GUÍA DE REMISIÓN"
                       : v.tipo_documento == "FACTURA" ? "FACTURA"
                                                       : "NOTA DE VENTA";
  doc.parrafo(titulo, negrita(11, Alinear::Centro));
  if (venta_anulada(v)) doc.parrafo("ANULADA", negrita(14, Alinear::Centro));
  doc.espacio(0.3);
  doc.parrafo("No: " + numero_impreso(v), negrita(8));
  if (v.fecha) doc.parrafo("Fecha: " + *v.fecha, regular(8));
  if (datos.nombre_cliente) doc.parrafo("Cliente: " + *datos.nombre_cliente, regular(8));
  doc.separador(regular(7));
  doc.espacio(0.2);

  // Lines.
  pdf::Tabla lineas({1, 4, 2});
  lineas.encabezado(1);
  if (auto r = lineas.fila({{"Cant", negrita(8)}, {"Producto", negrita(8)}, {"Total", negrita(8, Alinear::Derecha)}}); !r)
    return fail(r.error().con_prefijo("Error ticket header: "));
  for (const auto& d : datos.detalles) {
    // The line's amount as the sale stored it, so the lines add up to the
    // printed subtotal.
    if (auto r = lineas.fila({{cantidad_adaptativa(d.cantidad), regular(8)},
                              {descripcion(d), regular(8)},
                              {dos_decimales(d.subtotal), regular(8, Alinear::Derecha)}});
        !r)
      return fail(r.error().con_prefijo("Error ticket fila: "));
    // The extra text gets its own row with empty outer cells, which keeps it under the product
    // name in the middle column.
    if (presente(d.info_adicional)) {
      if (auto r = lineas.fila({{"", regular(7)}, {*d.info_adicional, regular(7)}, {"", regular(7)}}); !r)
        return fail(r.error().con_prefijo("Error ticket info: "));
    }
  }
  doc.tabla(lineas);
  doc.separador(regular(7));
  doc.espacio(0.2);

  // Totals, with the VAT rates of the sale's own lines.
  std::vector<double> tasas_lineas;
  for (const auto& d : datos.detalles) tasas_lineas.push_back(d.iva_porcentaje);
  // Worked out once from the rates of the lines and the sale's taxed base and VAT, because the
  // base row and the VAT row share the same label. When it comes back empty, both rows fall back
  // to a plain "IVA" wording.
  std::string tasas = etiqueta_tasas_iva(tasas_lineas, v.subtotal_con_iva, v.iva);
  pdf::Tabla totales({3, 2});
  auto total_fila = [&](const std::string& etiqueta, double valor) -> Result<void> {
    // Skips zero and negative amounts, and NaN too, since the test is written as a negated
    // comparison. A skipped row counts as success, so the loop below goes on to the next concept.
    if (!(valor > 0)) return {};
    return totales.fila({{etiqueta, regular(8)}, {dos_decimales(valor), regular(8, Alinear::Derecha)}});
  };
  for (const auto& f : filas_totales_venta(datos)) {
    Result<void> r;
    switch (f.concepto) {
      case ConceptoTotal::Subtotal: r = total_fila("Subtotal:", f.valor); break;
      case ConceptoTotal::Descuento: r = total_fila("Descuento:", f.valor); break;
      case ConceptoTotal::Base0: r = total_fila("Subtotal 0%:", f.valor); break;
      case ConceptoTotal::BaseIva:
        r = total_fila(tasas.empty() ? "Subtotal IVA:" : "Subtotal " + tasas + ":", f.valor);
        break;
      case ConceptoTotal::Iva: r = total_fila(tasas.empty() ? "IVA:" : "IVA " + tasas + ":", f.valor); break;
    }
    if (!r) return fail(r.error().con_prefijo("Error: "));
  }
  // Added directly and not through total_fila, so a sale with a total of 0 still shows its TOTAL
  // row.
  if (auto r = totales.fila({{"TOTAL:", negrita(11)}, {monto(v.total), negrita(11, Alinear::Derecha)}}); !r)
    return fail(r.error().con_prefijo("Error: "));
  doc.tabla(totales);
  doc.separador(regular(7));
  doc.espacio(0.2);

  // Payment.
  if (!cotizacion && !borrador) {
    if (es_pago_mixto(v.forma_pago)) {
      doc.parrafo("Pago: MIXTO", regular(8));
      for (const auto& p : pagos) {
        std::string l = "  \u2022 " + p.forma_pago + ": " + monto(p.monto);
        if (presente(p.banco_nombre)) l += " (" + *p.banco_nombre + ")";
        doc.parrafo(l, regular(7));
        if (presente(p.referencia)) doc.parrafo("    Ref: " + *p.referencia, regular(7));
      }
      // The small threshold keeps a floating-point residue such as 0.0004 from printing as change.
      // The single-payment branch has no such test: once money was received it prints the change
      // even when it is zero.
      if (v.monto_recibido > 0 && v.cambio > 0.001) doc.parrafo("Cambio: " + monto(v.cambio), regular(8));
    } else {
      doc.parrafo("Pago: " + v.forma_pago, regular(8));
      if (v.monto_recibido > 0) {
        doc.parrafo("Recibido: " + monto(v.monto_recibido), regular(8));
        doc.parrafo("Cambio:   " + monto(v.cambio), regular(8));
      }
    }
  }

  // Authorised electronic invoice.
  if (v.estado_sri == "AUTORIZADA") {
    doc.espacio(0.5);
    doc.parrafo("FACTURA ELECTRÓNICA AUTORIZADA", negrita(8, Alinear::Centro));
    // Falls back to the sale's own number when no invoice number is stored.
    doc.parrafo("Factura No: " + v.numero_factura.value_or(v.numero), regular(8));
    if (v.autorizacion_sri) doc.parrafo("No. Aut: " + *v.autorizacion_sri, regular(7));
    // Any value other than exactly "produccion", an empty one included, prints as the test
    // environment.
    doc.parrafo(std::string("Ambiente: ") +
                    (valor_configuracion(config, "sri_ambiente") == "produccion" ? "PRODUCCIÓN" : "PRUEBAS"),
                regular(8));
    if (presente(v.clave_acceso)) {
      // The shortest symbol, its modules whole dots of a 203 dpi thermal
      // head: a module of 1.7 dots would print some bars one dot wide and
      // others two, and a one-dot module is too thin to scan. A 49-digit key
      // does not fit 80 mm paper at two dots a module, so it runs down the
      // ticket.
      if (auto barras = pdf::codificar_code128_compacto(*v.clave_acceso)) {
        // At most 2.5 pixels per module at 300 dpi; bars as long as 160 of them.
        double ancho = (barras->modulos.size() + 10) / 300.0 * 72.0 * 2.5;
        // 80 / 300 * 72 * 2 gives 38.4 points.
        double alto = 80 / 300.0 * 72.0 * 2.0;
        doc.codigo_barras_en_puntos(barras->modulos, 5, ancho, alto, Alinear::Centro, kPuntosPorPulgadaTermica,
                                    kPuntosMinimosPorModulo);
      } else {
        // The ticket carries on without the bars; the key is printed as text below in either case,
        // so it can still be typed in by hand.
        log_warn("Warning: barcode Code128 falló en ticket: {}", barras.error());
      }
      doc.parrafo(*v.clave_acceso, regular(6, Alinear::Centro));
    }
    doc.espacio(0.3);
    doc.parrafo("ESTE TICKET NO ES UN", negrita(8, Alinear::Centro));
    doc.parrafo("DOCUMENTO TRIBUTARIO OFICIAL", negrita(8, Alinear::Centro));
    doc.parrafo("Los comprobantes RIDE y XML serán", regular(7, Alinear::Centro));
    doc.parrafo("enviados a su email registrado", regular(7, Alinear::Centro));
  }

  // Closing lines: never alone on a page of their own when they fit under the rest.
  double alto_cierre = cotizacion ? doc.alto_linea(negrita(8)) + 2 * doc.alto_linea(regular(7))
                                  : doc.alto_linea(negrita(8));
  doc.espacio_antes_del_cierre(1.0, alto_cierre);
  if (cotizacion) {
    doc.parrafo("Validez: 30 días", negrita(8, Alinear::Centro));
    doc.parrafo("Esta cotización no es un", regular(7, Alinear::Centro));
    doc.parrafo("documento de venta", regular(7, Alinear::Centro));
  } else if (borrador) {
    doc.parrafo("DOCUMENTO NO FINALIZADO", negrita(8, Alinear::Centro));
  } else {
    doc.parrafo("Gracias por su compra!", negrita(8, Alinear::Centro));
  }

  auto bytes = doc.terminar();
  if (!bytes) return fail(bytes.error().con_prefijo("Error generando ticket PDF: "));
  return bytes;
}

}  // namespace pos::impresion
