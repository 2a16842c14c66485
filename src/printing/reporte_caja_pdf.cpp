/*
 * Lays out the closing of one cash session as an A4 document in memory and returns its bytes. Each
 * section puts its title on the page with Constructor::titulo, fills a pdf::Tabla row by row
 * through Constructor::fila, and then hands the table to the document, so sections appear in the
 * order the code runs. Totals and texts come from the summary in rep.resumen, the cash count from
 * rep.cuadre, and the long lists are streamed row by row from rep.filas through callbacks. A row
 * that is refused does not stop the drawing: its error is held in the Constructor and turned into
 * a failure at the end, before the document is finished.
 */
#include "printing/reporte_caja_pdf.hpp"

#include <cmath>
#include <functional>

#include "pdf/documento.hpp"
#include "printing/formato.hpp"

namespace pos::impresion {

namespace {

using pdf::Alinear;
using pdf::Celda;
using pdf::negrita;
using pdf::regular;
using pdf::Texto;

// Shared 10-point text styles; a final "d" marks the right-aligned variant, used for figures so
// that they line up at the column's right edge.
constexpr Texto kR10 = regular(10);
constexpr Texto kB10 = negrita(10);
constexpr Texto kR10d = regular(10, Alinear::Derecha);
constexpr Texto kB10d = negrita(10, Alinear::Derecha);

// The sign goes in front of whatever monto returns, so these two expect a magnitude: an expense
// stored as 5 is passed as 5, not as -5.
std::string menos(double v) { return "-" + monto(v); }
std::string mas(double v) { return "+" + monto(v); }

// Rows are built here with the column count of their table; a mismatch would
// be a programming error, reported rather than drawn wrong.
struct Constructor {
  // Held by reference: the document must outlive the Constructor, and titles are drawn straight
  // into it.
  pdf::Documento& doc;
  // Empty while every row so far was accepted; otherwise the text of the first refusal.
  std::string error;

  // Adds one row to `t`. Only the first error is kept, since later ones must not hide the original
  // cause, and callers need not check each call.
  void fila(pdf::Tabla& t, std::vector<Celda> celdas) {
    if (auto r = t.fila(std::move(celdas)); !r && error.empty()) error = "Error: " + r.error().texto();
  }
  // A section title never stands alone at the foot of a page.
  void titulo(std::string_view s) {
    // Asks for room for the title line, the gap below it and two 10-point rows. The 0.3 here is
    // the same gap drawn by espacio(0.3) below, and the font is the one of the paragraph, so the
    // values have to change together.
    doc.asegurar_espacio(doc.alto_linea(negrita(12)) + 0.3 * doc.alto_linea_base() + 2 * doc.alto_linea(kR10));
    doc.parrafo(s, negrita(12));
    doc.espacio(0.3);
  }
};

}  // namespace

Result<std::vector<uint8_t>> renderizar_reporte_cierre_caja_pdf(const ReporteCierreCaja& rep,
                                                                 const std::filesystem::path& fuentes) {
  // Short names for the parts read most; both this and `caja` below refer into `rep` and copy
  // nothing.
  const ResumenCierreCaja& r = rep.resumen;
  auto familia = pdf::Familia::cargar(fuentes);
  // Without fonts no text can be measured or drawn, so this is the one failure that returns before
  // any layout begins.
  if (!familia) return fail(familia.error().con_prefijo("Error cargando fuentes: "));
  pdf::Documento doc(pdf::kA4, pdf::Margenes::iguales(20), *familia, "Reporte Cierre de Caja");
  Constructor c{doc, {}};
  const pos::Caja& caja = r.caja;

  // Header.
  doc.parrafo(r.nombre_negocio, negrita(16, Alinear::Centro));
  // The summary leaves these fields empty when the business settings cannot be read; the line is
  // then skipped instead of printing a bare label.
  if (!r.ruc.empty()) doc.parrafo("RUC: " + r.ruc, regular(10, Alinear::Centro));
  if (!r.direccion.empty()) doc.parrafo(r.direccion, regular(9, Alinear::Centro));
  doc.espacio(1);
  doc.parrafo("REPORTE DE CIERRE DE CAJA", negrita(12, Alinear::Centro));
  doc.espacio(1);

  // The numbers are relative column widths, here one part for the label and two for the value.
  // Each row given to the table needs as many cells as there are numbers.
  pdf::Tabla sesion({1, 2});
  if (caja.usuario) c.fila(sesion, {{"Cajero:", kB10}, {*caja.usuario, kR10}});
  if (caja.fecha_apertura) c.fila(sesion, {{"Apertura:", kB10}, {*caja.fecha_apertura, kR10}});
  if (caja.fecha_cierre) c.fila(sesion, {{"Cierre:", kB10}, {*caja.fecha_cierre, kR10}});
  doc.tabla(sesion);
  doc.espacio(1);

  // Sales and payment forms.
  c.titulo("VENTAS");
  pdf::Tabla ventas({3, 2});
  c.fila(ventas, {{"Número de Ventas:", kR10}, {std::to_string(r.num_ventas), kB10d}});
  c.fila(ventas, {{"Total Ventas:", kR10}, {monto(r.total_ventas), kB10d}});
  doc.tabla(ventas);
  doc.espacio(0.5);

  // The payment forms and the cash movements add up to the expected cash: a
  // blind counter's report leaves them out, as it leaves out the count's check.
  if (!rep.a_ciegas) {
    c.titulo("FORMAS DE PAGO");
    pdf::Tabla formas({3, 2});
    // Cash is listed even at zero, while the other forms appear only when they have something to
    // show.
    c.fila(formas, {{"Efectivo:", kR10}, {monto(r.total_efectivo.value_or(0)), kR10d}});
    // The count is tested as well as the amount, so one transfer sale with a total of 0 still gets
    // its row, "Transferencia (1 ventas):".
    if (r.total_transferencia > 0 || r.num_ventas_transfer > 0)
      c.fila(formas, {{"Transferencia (" + std::to_string(r.num_ventas_transfer) + " ventas):", kR10},
                      {monto(r.total_transferencia), kR10d}});
    if (r.total_credito > 0 || r.num_ventas_credito > 0)
      c.fila(formas, {{"Fiado (" + std::to_string(r.num_ventas_credito) + " ventas):", kR10}, {monto(r.total_credito), kR10d}});
    if (r.total_tarjeta > 0) c.fila(formas, {{"Tarjeta:", kR10}, {monto(r.total_tarjeta), kR10d}});
    if (r.total_cheque > 0) c.fila(formas, {{"Cheque:", kR10}, {monto(r.total_cheque), kR10d}});
    if (r.total_otros > 0) c.fila(formas, {{"Otros:", kR10}, {monto(r.total_otros), kR10d}});
    doc.tabla(formas);
    doc.espacio(0.5);

    // Expenses, withdrawals, collections, refunds, categories.
    if (r.total_gastos.value_or(0) > 0) {
      c.titulo("GASTOS");
      pdf::Tabla t({1, 3, 1});
      // `filas` may be null; the section then consists of its total alone.
      if (rep.filas)
        rep.filas->gastos([&](const GastoResumenCaja& g) {
          std::string concepto = g.descripcion.empty() ? g.categoria : g.categoria + " \u2014 " + g.descripcion;
          c.fila(t, {{hora_de(g.fecha), kR10}, {concepto, kR10}, {menos(g.monto), kR10d}});
        });
      // The total is the summary's figure and not a sum of the rows above, so it is right even if
      // the list ended early on an unreadable row.
      c.fila(t, {{"", kR10}, {"Total Gastos:", kB10}, {menos(r.total_gastos.value_or(0)), kB10d}});
      doc.tabla(t);
      doc.espacio(0.5);
    }
    // Cash movements: withdrawals and deposits go out, cash-ins come in.
    auto movimientos = [&](bool ingresos, std::string_view etiqueta_total, double total,
                           const std::function<std::string(double)>& signo) {
      // `ingresos` selects which movements are streamed, and `signo` formats both the items and
      // the total, so the two carry the same sign.
      pdf::Tabla t({1, 2, 2, 1});
      // The first row added becomes the heading, which is why the column names go in before any
      // movement.
      t.encabezado(1);
      c.fila(t, {{"Hora", kB10}, {"Usuario / Banco", kB10}, {"Motivo", kB10}, {"Monto", kB10d}});
      if (rep.filas)
        rep.filas->movimientos(ingresos, [&](const RetiroResumenCaja& x) {
          std::string quien = x.banco_nombre ? x.usuario + " \u2192 " + *x.banco_nombre : x.usuario;
          c.fila(t, {{hora_de(x.fecha), kR10}, {quien, kR10}, {x.motivo, kR10}, {signo(x.monto), kR10d}});
        });
      c.fila(t, {{"", kR10}, {"", kR10}, {std::string(etiqueta_total), kB10}, {signo(total), kB10d}});
      doc.tabla(t);
      doc.espacio(0.5);
    };
    // The two tests can differ: for a closed session the total sums only movements of type RETIRO,
    // while num_retiros counts all those that are not INGRESO. Either one opens the section.
    if (r.total_retiros.value_or(0) > 0 || r.num_retiros > 0) {
      c.titulo("RETIROS");
      movimientos(false, "Total Retiros:", r.total_retiros.value_or(0), menos);
    }
    if (r.total_ingresos.value_or(0) > 0 || r.num_ingresos > 0) {
      c.titulo("INGRESOS DE CAJA");
      movimientos(true, "Total Ingresos:", r.total_ingresos.value_or(0), mas);
    }
    // num_cobros covers confirmed collections in any payment form, but the two totals cover cash
    // and transfers only. A collection by cheque alone therefore opens the section and lists its
    // row with neither subtotal.
    if (r.total_cobros_efectivo.value_or(0) > 0 || r.total_cobros_banco > 0 || r.num_cobros > 0) {
      c.titulo("COBROS CUENTAS POR COBRAR");
      // Wider payment column than the others so "TRANSFERENCIA" fits whole.
      pdf::Tabla t({1, 3, 1.5, 1});
      if (rep.filas)
        rep.filas->cobros([&](const CobroResumenCaja& x) {
          c.fila(t, {{hora_de(x.fecha), kR10}, {x.cliente_nombre, kR10}, {x.forma_pago, kR10}, {mas(x.monto), kR10d}});
        });
      if (r.total_cobros_efectivo.value_or(0) > 0)
        c.fila(t, {{"", kR10}, {"Subtotal Efectivo:", kB10}, {"", kR10}, {monto(r.total_cobros_efectivo.value_or(0)), kB10d}});
      if (r.total_cobros_banco > 0)
        c.fila(t, {{"", kR10}, {"Subtotal Banco:", kB10}, {"", kR10}, {monto(r.total_cobros_banco), kB10d}});
      doc.tabla(t);
      doc.espacio(0.5);
    }
  }
  // From here on the sections no longer depend on a_ciegas, up to the cash count.
  if (r.num_notas_credito > 0) {
    c.titulo("DEVOLUCIONES");
    pdf::Tabla t({3, 2});
    c.fila(t, {{"Num. NC:", kR10}, {std::to_string(r.num_notas_credito), kR10d}});
    c.fila(t, {{"Total NC:", kR10}, {menos(r.total_notas_credito), kB10d}});
    doc.tabla(t);
    doc.espacio(0.5);
  }
  if (!r.ventas_por_categoria.empty()) {
    c.titulo(kTituloVentasPorCategoria);
    pdf::Tabla t({3, 2});
    // Printed in the order of the summary, whose query sorts the categories by total, largest
    // first.
    for (const auto& [cat, valor] : r.ventas_por_categoria) c.fila(t, {{cat + ":", kR10}, {monto(valor), kR10d}});
    doc.tabla(t);
    doc.espacio(0.5);
  }

  // Cash count: the terms of the expected cash, adding up to it.
  pdf::Tabla cuadre({3, 2});
  if (rep.a_ciegas) {
    // A session without a counted amount shows 0 here.
    c.fila(cuadre, {{"Monto Real:", kR10}, {monto(caja.monto_real.value_or(0)), kR10d}});
    doc.tabla(cuadre);
    doc.espacio(0.5);
  } else {
    c.titulo("CUADRE DE CAJA");
    // The terms come from rep.cuadre and not from the totals in `r`, because
    // construir_reporte_cierre_caja fills it from the cash rule that also goes with the expected
    // amount printed below them.
    for (const auto& l : lineas_cuadre(rep.cuadre)) c.fila(cuadre, {{l.etiqueta, kR10}, {monto(l.monto), kR10d}});
    c.fila(cuadre, {{"Monto Esperado:", kB10}, {monto(rep.cuadre.monto_esperado), kB10d}});
    c.fila(cuadre, {{"Monto Real:", kR10}, {monto(caja.monto_real.value_or(0)), kR10d}});
    doc.tabla(cuadre);
    doc.espacio(0.5);
    // A missing difference counts as 0. The minus is written by hand before the formatted
    // magnitude: -2.5 becomes "DIFERENCIA: -" followed by dinero(2.5).
    double d = caja.diferencia.value_or(0);
    doc.parrafo(d >= 0 ? "DIFERENCIA: " + dinero(d) : "DIFERENCIA: -" + dinero(std::fabs(d)),
                negrita(14, Alinear::Centro));
  }

  // Traceability.
  if (r.caja_anterior_id || presente(r.motivo_diferencia_apertura) || presente(r.motivo_descuadre) || r.usuario_cierre) {
    doc.espacio(0.7);
    c.titulo("TRAZABILIDAD");
    pdf::Tabla t({1, 2});
    if (r.caja_anterior_id) {
      // Stays "-" when the previous session is known but its counted amount is not.
      std::string previo = "-";
      if (r.monto_cierre_anterior) {
        double p = *r.monto_cierre_anterior;
        // Positive when the drawer opened with more than the last count: opening 50 after a close
        // of 48 gives 2, shown in brackets after the 48. Differences of about a cent or less are
        // left out, which also absorbs floating-point residue.
        double delta = caja.monto_inicial - p;
        previo = std::fabs(delta) > 0.01 ? dinero(p) + " (dif. apertura " + dinero(delta) + ")"
                                         : monto(p);
      }
      c.fila(t, {{"Cierre anterior #" + std::to_string(*r.caja_anterior_id) + ":", kB10}, {previo, kR10}});
    }
    if (presente(r.motivo_diferencia_apertura))
      c.fila(t, {{"Motivo dif. apertura:", kB10}, {*r.motivo_diferencia_apertura, kR10}});
    if (presente(r.motivo_descuadre)) c.fila(t, {{"Motivo descuadre:", kB10}, {*r.motivo_descuadre, kR10}});
    // The closer is worth a row only when it is someone other than the cashier, or when no cashier
    // is recorded.
    if (r.usuario_cierre && (!caja.usuario || *caja.usuario != *r.usuario_cierre))
      c.fila(t, {{"Cerrado por:", kB10}, {*r.usuario_cierre, kR10}});
    doc.tabla(t);
  }

  // Deposits, every sale, event log.
  if (!r.depositos.empty()) {
    doc.espacio(0.7);
    c.titulo("DEPOSITOS A BANCO");
    pdf::Tabla t({3, 2, 1});
    t.encabezado(1);
    c.fila(t, {{"Banco / Referencia", kB10}, {"Monto", kB10d}, {"Estado", negrita(10, Alinear::Centro)}});
    for (const auto& dep : r.depositos) {
      std::string banco = dep.banco_nombre.value_or("-");
      if (presente(dep.referencia)) banco += " (Ref: " + *dep.referencia + ")";
      // Any other state prints "-", including the SIN_DEPOSITO that the summary's query puts in
      // place of a null.
      std::string estado = dep.estado == "EN_TRANSITO" ? "En tránsito" : dep.estado == "DEPOSITADO" ? "Confirmado" : "-";
      c.fila(t, {{banco, regular(9)}, {monto(dep.monto), kR10d}, {estado, regular(9, Alinear::Centro)}});
    }
    doc.tabla(t);
  }
  // Payment and total get room for a mixed-payment breakdown and a voided
  // total; the sale number stays on one line.
  pdf::Tabla detalle({1, 2.2, 2.5, 2.5, 1.3});
  // Whether there are sales is known only once the callback runs, so the table is filled first and
  // the title is drawn afterwards, if this flag was set. A session without sales leaves no empty
  // heading.
  bool hay_ventas = false;
  if (rep.filas)
    rep.filas->ventas([&](const VentaResumenCaja& v) {
      if (!hay_ventas) {
        detalle.encabezado(1);
        c.fila(detalle, {{"Hora", kB10}, {"Número", kB10}, {"Cliente", kB10}, {"Pago", kB10}, {"Total", kB10d}});
        hay_ventas = true;
      }
      // The breakdown is present only for mixed sales whose parts could be read; otherwise the
      // stored payment form is printed.
      std::string pago = v.desglose_pagos ? "MIXTO: " + *v.desglose_pagos : v.forma_pago;
      // A voided sale keeps its amount visible, in brackets and marked, so that it is not taken
      // for income.
      std::string total = v.anulada ? "(" + dinero(v.total) + ") ANUL" : monto(v.total);
      c.fila(detalle, {{hora_de(v.fecha), regular(9)},
                       {v.numero, regular(9)},
                       {v.cliente_nombre.value_or("Consumidor Final"), regular(9)},
                       {pago, regular(9)},
                       {total, regular(9, Alinear::Derecha)}});
    });
  if (hay_ventas) {
    doc.espacio(0.7);
    c.titulo("DETALLE DE VENTAS");
    doc.tabla(detalle);
  }
  if (!r.eventos.empty()) {
    doc.espacio(0.7);
    c.titulo("AUDIT LOG (cronología)");
    pdf::Tabla t({2, 2, 2, 4});
    t.encabezado(1);
    c.fila(t, {{"Fecha/hora", kB10}, {"Evento", kB10}, {"Usuario", kB10}, {"Motivo", kB10}});
    for (const auto& e : r.eventos)
      c.fila(t, {{sello_evento(e.timestamp), regular(9)},
                 {e.evento, regular(9)},
                 {e.usuario.value_or(""), regular(9)},
                 {e.motivo.value_or(""), regular(9)}});
    doc.tabla(t);
  }

  if (presente(caja.observacion)) {
    doc.espacio(0.5);
    doc.parrafo("Observación: " + *caja.observacion, regular(9));
  }
  // The height passed is that of the 9-point line drawn next; if that line's font changes, this
  // argument must follow.
  doc.espacio_antes_del_cierre(2, doc.alto_linea(regular(9)));
  doc.parrafo("ZARQUENTOVILA PUNTO DE VENTA", regular(9, Alinear::Centro));

  // Checked before finishing the document, so a report that lost a row is never returned as a good
  // one.
  if (!c.error.empty()) return fail(TipoError::Invalido, c.error);
  auto bytes = doc.terminar();
  // The cause is replaced by the wording of texto_error_pdf, while the rest of the error is
  // carried on.
  if (!bytes) return fail(bytes.error().con_texto(pdf::texto_error_pdf(bytes.error().texto())));
  return bytes;
}

}  // namespace pos::impresion
