/*
 * Writes the closing of a cash session as a stream of ESC/POS bytes for a 48-column ticket
 * printer. Text and printer commands are appended to one EscPos buffer in the order they will
 * appear on paper, mostly through small lambdas for two-column rows, rules, bold titles and
 * wrapped text. Bold, size and alignment are printer modes that last until changed, so each block
 * that switches one on switches it off again. Totals come from the summary, while the itemised
 * lists are streamed from rep.filas and only when detail is asked for.
 */
#include "printing/reporte_caja_texto.hpp"

#include <cmath>

#include "printing/escpos.hpp"
#include "printing/formato.hpp"

namespace pos::impresion {

namespace {

// Shortens the payment form of a collection so that the customer's name gets more of the row.
// Letter case is ignored for the match, but an unknown form comes back as it was stored:
// "transfer" gives "TR", "Cheque" stays "Cheque".
std::string codigo_cobro(const std::string& forma) {
  std::string f = mayusculas_ascii(forma);
  if (f == "TRANSFERENCIA" || f == "TRANSFER") return "TR";
  if (f == "EFECTIVO") return "EFE";
  return forma;
}

// The counterpart for sales, which also knows credit, card and mixed payments; other forms again
// pass through unchanged.
std::string codigo_venta(const std::string& forma) {
  std::string f = mayusculas_ascii(forma);
  if (f == "EFECTIVO") return "EFE";
  if (f == "TRANSFER" || f == "TRANSFERENCIA") return "TR";
  if (f == "CREDITO" || f == "FIADO") return "CR";
  if (f == "TARJETA") return "TJ";
  if (f == "MIXTO") return "MX";
  return forma;
}

}  // namespace

std::string formatear_linea_48(std::string_view izq, std::string_view der) {
  // Measured with contar_caracteres and not with size(), because the padding has to match printed
  // columns and an accented letter can take more than one byte.
  std::size_t n = contar_caracteres(izq) + contar_caracteres(der);
  std::string r(izq);
  // The test guards an unsigned subtraction, which would wrap to a huge count above 48. "Monto
  // Real:" and "12.50" make 11 + 5 = 16, so 32 spaces go between them; at exactly 48 none do.
  if (n <= kAnchoReporte) r.append(kAnchoReporte - n, ' ');
  r += der;
  r += '\n';
  return r;
}

std::string linea_separadora_reporte(char c) { return std::string(kAnchoReporte, c) + "\n"; }

// `detallado` decides only about the itemised rows; section titles, totals, deposits and the event
// log do not depend on it.
std::vector<uint8_t> generar_reporte_caja_texto(const ReporteCierreCaja& rep, bool detallado) {
  const ResumenCierreCaja& r = rep.resumen;
  EscPos t;
  auto fila = [&](std::string_view izq, std::string_view der) { t.texto(formatear_linea_48(izq, der)); };
  auto regla = [&](char c) { t.texto(linea_separadora_reporte(c)); };
  auto titulo = [&](std::string_view s) { t.cmd(escpos::kNegritaSi).linea(s).cmd(escpos::kNegritaNo); };
  // The two-space indent is added after wrapping and is not part of `ancho`.
  auto envuelto = [&](std::string_view s, std::size_t ancho) {
    for (const auto& l : ajustar_texto_lineas(s, ancho)) t.linea("  " + l);
  };
  const pos::Caja& caja = r.caja;

  // Header and title.
  t.cmd(escpos::kCentro).cmd(escpos::kNegritaSi).linea(r.nombre_negocio).cmd(escpos::kNegritaNo);
  // Still centred from the business name above; the left alignment is restored only after the
  // address.
  if (!r.ruc.empty()) t.linea("RUC: " + r.ruc);
  if (!r.direccion.empty()) t.linea(r.direccion);
  t.cmd(escpos::kIzquierda);
  regla('-');
  t.cmd(escpos::kCentro).cmd(escpos::kGrande).cmd(escpos::kNegritaSi).linea("CIERRE DE CAJA");
  // Undoes all three modes of the title; without this the rest of the ticket would print large,
  // bold and centred.
  t.cmd(escpos::kNormal).cmd(escpos::kNegritaNo).cmd(escpos::kIzquierda);
  regla('-');

  // Session.
  if (caja.usuario) t.linea("Cajero: " + *caja.usuario);
  if (caja.fecha_apertura) t.linea("Apertura: " + *caja.fecha_apertura);
  if (caja.fecha_cierre) t.linea("Cierre:   " + *caja.fecha_cierre);
  regla('=');

  // Sales and payment forms.
  titulo("VENTAS");
  fila("Num. Ventas:", std::to_string(r.num_ventas));
  fila("Total Ventas:", monto(r.total_ventas));
  t.linea();
  // The payment forms and the cash movements add up to the expected cash: a
  // blind counter's report leaves them out, as it leaves out the count's check.
  if (!rep.a_ciegas) {
    titulo("FORMAS DE PAGO");
    fila("Efectivo:", monto(r.total_efectivo.value_or(0)));
    if (r.total_transferencia > 0 || r.num_ventas_transfer > 0)
      fila("Transferencia (" + std::to_string(r.num_ventas_transfer) + " vtas):", monto(r.total_transferencia));
    if (r.total_credito > 0 || r.num_ventas_credito > 0)
      fila("Fiado (" + std::to_string(r.num_ventas_credito) + " vtas):", monto(r.total_credito));
    if (r.total_tarjeta > 0) fila("Tarjeta:", monto(r.total_tarjeta));
    if (r.total_cheque > 0) fila("Cheque:", monto(r.total_cheque));
    if (r.total_otros > 0) fila("Otros:", monto(r.total_otros));
    // Cross-check of the payment forms against the sales total. A group whose query failed was
    // counted as 0 by the summary, and this is where such a gap shows.
    double suma = r.total_transferencia + r.total_efectivo.value_or(0);
    suma += r.total_credito;
    suma += r.total_tarjeta;
    suma += r.total_cheque;
    suma += r.total_otros;
    // The margin allows for each form having been rounded to cents separately. Forms adding up to
    // 99.97 against sales of 100.00 print the warning; 99.99 does not. The note changes no figure.
    if (std::fabs(suma - r.total_ventas) > 0.02)
      t.linea("(! suma formas " + dinero(suma) + " != ventas " + dinero(r.total_ventas) + ")");
    t.linea();

    // Expenses, withdrawals, collections, refunds.
    if (r.total_gastos.value_or(0) > 0) {
      titulo("GASTOS");
      // The detail needs both the flag and a source of rows; the total below is printed either
      // way.
      if (detallado && rep.filas)
        rep.filas->gastos([&](const GastoResumenCaja& g) {
          std::string concepto = g.descripcion.empty() ? g.categoria : g.categoria + " - " + g.descripcion;
          // Cutting the label at 36 characters leaves 12 of the 48 columns for the signed amount
          // and the space before it.
          fila(cortar_caracteres(hora_de(g.fecha) + " " + concepto, 36), "-" + monto(g.monto));
        });
      fila("Total Gastos (" + std::to_string(r.num_gastos) + "):", "-" + monto(r.total_gastos.value_or(0)));
      t.linea();
    }
    // Cash movements: withdrawals and deposits go out, cash-ins come in.
    auto movimientos = [&](bool ingresos, std::string_view signo) {
      // The null check sits here so that both callers need to test only `detallado`.
      if (!rep.filas) return;
      rep.filas->movimientos(ingresos, [&](const RetiroResumenCaja& x) {
        // Marks movements bound for a bank as pending or deposited; other states get no mark.
        std::string marca = x.estado == "EN_TRANSITO" ? " [Pdte]" : x.estado == "DEPOSITADO" ? " [Dep]" : "";
        std::string banco = x.banco_nombre ? " -> " + *x.banco_nombre : "";
        fila(cortar_caracteres(hora_de(x.fecha) + " " + x.usuario + " " + banco + marca, 36),
             std::string(signo) + monto(x.monto));
        // 46 characters plus the indent of `envuelto` fill the 48 columns exactly.
        envuelto(x.motivo, 46);
      });
    };
    if (r.total_retiros.value_or(0) > 0 || r.num_retiros > 0) {
      titulo("RETIROS");
      if (detallado) movimientos(false, "-");
      fila("Total Retiros (" + std::to_string(r.num_retiros) + "):", "-" + monto(r.total_retiros.value_or(0)));
      t.linea();
    }
    if (r.total_ingresos.value_or(0) > 0 || r.num_ingresos > 0) {
      titulo("INGRESOS DE CAJA");
      if (detallado) movimientos(true, "+");
      fila("Total Ingresos (" + std::to_string(r.num_ingresos) + "):", "+" + monto(r.total_ingresos.value_or(0)));
      t.linea();
    }
    if (r.total_cobros_efectivo.value_or(0) > 0 || r.total_cobros_banco > 0 || r.num_cobros > 0) {
      titulo("COBROS CXC");
      if (detallado && rep.filas)
        rep.filas->cobros([&](const CobroResumenCaja& c) {
          // The hour and the short code come before the customer, so a long name is what the cut
          // shortens.
          fila(cortar_caracteres(hora_de(c.fecha) + " " + codigo_cobro(c.forma_pago) + " " + c.cliente_nombre, 36),
               "+" + monto(c.monto));
        });
      // Each subtotal appears only when it is above zero, so a session with transfers alone shows
      // just the bank line.
      if (r.total_cobros_efectivo.value_or(0) > 0) fila("Sub. efectivo:", monto(r.total_cobros_efectivo.value_or(0)));
      if (r.total_cobros_banco > 0) fila("Sub. banco:", monto(r.total_cobros_banco));
      t.linea();
    }
  }
  if (r.num_notas_credito > 0) {
    titulo("DEVOLUCIONES");
    fila("Num. NC:", std::to_string(r.num_notas_credito));
    fila("Total NC:", "-" + monto(r.total_notas_credito));
    t.linea();
  }
  if (!r.ventas_por_categoria.empty()) {
    regla('=');
    titulo(kTituloVentasPorCategoria);
    regla('-');
    for (const auto& [cat, valor] : r.ventas_por_categoria) fila(cat + ":", monto(valor));
  }

  // Cash count and difference.
  regla('=');
  // A blind count prints the counted amount alone: neither the expected cash nor the difference
  // may reach the person counting.
  if (rep.a_ciegas) {
    fila("Monto Real:", monto(caja.monto_real.value_or(0)));
  } else {
    titulo("CUADRE DE CAJA");
    for (const auto& l : lineas_cuadre(rep.cuadre)) fila(l.etiqueta, monto(l.monto));
    regla('-');
    t.cmd(escpos::kNegritaSi);
    fila("Monto Esperado:", monto(rep.cuadre.monto_esperado));
    t.cmd(escpos::kNegritaNo);
    fila("Monto Real:", monto(caja.monto_real.value_or(0)));
    regla('-');
    // The sign is written separately from the magnitude, so a shortage of 3 reads "DIFERENCIA: -"
    // followed by dinero(3).
    double d = caja.diferencia.value_or(0);
    t.cmd(escpos::kNegritaSi).cmd(escpos::kGrande).cmd(escpos::kCentro);
    t.linea(d >= 0 ? "DIFERENCIA: " + dinero(d) : "DIFERENCIA: -" + dinero(std::fabs(d)));
    t.cmd(escpos::kNormal).cmd(escpos::kNegritaNo).cmd(escpos::kIzquierda);
  }

  // Traceability.
  if (r.caja_anterior_id) {
    regla('-');
    titulo("TRAZABILIDAD");
    if (r.monto_cierre_anterior) {
      t.linea("Cierre anterior #" + std::to_string(*r.caja_anterior_id) + ": " + dinero(*r.monto_cierre_anterior));
      // Opening amount minus the previous count: opening with 50 after 52 gives -2. About a cent
      // or less is treated as equal.
      double dif = caja.monto_inicial - *r.monto_cierre_anterior;
      if (std::fabs(dif) > 0.01) t.linea("Dif. apertura: " + dinero(dif));
    }
  }
  // Placed outside the block above, so the reasons and the closer are printed even for a session
  // with no previous one.
  if (presente(r.motivo_diferencia_apertura)) {
    t.linea("Motivo dif. apertura:");
    envuelto(*r.motivo_diferencia_apertura, 48);
  }
  if (presente(r.motivo_descuadre)) {
    t.linea("Motivo descuadre:");
    envuelto(*r.motivo_descuadre, 48);
  }
  if (r.usuario_cierre && (!caja.usuario || *caja.usuario != *r.usuario_cierre))
    t.linea("Cerrado por: " + *r.usuario_cierre);

  // Deposits, sales detail, audit log.
  if (!r.depositos.empty()) {
    regla('-');
    titulo("DEPOSITOS A BANCO");
    for (const auto& dep : r.depositos) {
      // A null state arrives from the query as SIN_DEPOSITO and, like any other state not named
      // here, prints "-".
      std::string estado = dep.estado == "DEPOSITADO" ? "OK" : dep.estado == "EN_TRANSITO" ? "Pdte" : "-";
      fila(dep.banco_nombre.value_or("?") + " [" + estado + "]", monto(dep.monto));
      if (presente(dep.referencia)) t.linea("  Ref: " + *dep.referencia);
    }
  }
  if (detallado && rep.filas) {
    // The heading is written when the first sale arrives, since nothing tells beforehand whether
    // the list is empty. It can go straight into the buffer because the sale's own line follows
    // it.
    bool primera = true;
    rep.filas->ventas([&](const VentaResumenCaja& v) {
      if (primera) {
        regla('-');
        titulo("DETALLE VENTAS");
        primera = false;
      }
      // The void mark is kept whole: the customer's name gives way to it.
      std::string marca = v.anulada == 1 ? " ANUL" : "";
      std::string etiqueta = hora_de(v.fecha) + " " + v.numero + " " + codigo_venta(v.forma_pago) + " " +
                             v.cliente_nombre.value_or("Cons. Final");
      // Label and mark together take at most 37 columns, leaving 11 for the amount. With " ANUL",
      // 5 characters long, the label is cut at 32; without it, at 37. size() serves as a width
      // here because the mark is plain ASCII.
      fila(cortar_caracteres(etiqueta, 37 - marca.size()) + marca,
           v.anulada == 1 ? "(" + monto(v.total) + ")" : monto(v.total));
      // The parts of a mixed payment go on indented lines of their own, as the row shows only the
      // short code "MX".
      if (v.desglose_pagos) envuelto(*v.desglose_pagos, 46);
    });
  }
  if (!r.eventos.empty()) {
    regla('-');
    titulo("AUDIT LOG");
    // One line for each event, in the time order of the summary's query; the event's reason is not
    // printed on the ticket.
    for (const auto& e : r.eventos) t.linea(hora_de(e.timestamp) + " " + e.evento + " " + e.usuario.value_or("?"));
  }

  // Closing.
  if (presente(caja.observacion)) {
    t.linea();
    t.linea("Obs: " + *caja.observacion);
  }
  t.linea().cmd(escpos::kCentro).linea("ZARQUENTOVILA PUNTO DE VENTA");
  // The paper is fed before the cut so that the closing line has passed the cutter.
  t.cmd(escpos::kAvanzar4).cmd(escpos::kCorte);
  return t.tomar();
}

}  // namespace pos::impresion
