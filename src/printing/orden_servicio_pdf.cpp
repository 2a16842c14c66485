/*
 * Lays out one service order from top to bottom using only the data it is given. Paper type picks
 * the page, margins and text sizes once; the header, customer, equipment and notes sections then
 * serve both kinds of document. After them `cotizacion` splits the flow: a receipt adds up
 * advances and payments to reach a balance and a warranty date, while a quotation lists its items,
 * prints totals already computed by the caller and gives an expiry date. Both end with the terms
 * and a signature line. Sections are appended in print order, so moving a block of code moves it
 * on the sheet.
 */
#include "printing/orden_servicio_pdf.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <string_view>

#include "pdf/documento.hpp"
#include "pdf/tabla_enmarcada.hpp"
#include "util/money.hpp"

namespace pos::impresion {

namespace {

// Text sizes in points, one set for the roll and one for A4.
struct Estilos {
  double cuerpo, titulo_seccion, titulo;
};

// The date part of a stored date-time text: what comes before its first blank.
std::string_view parte_fecha(std::string_view s) {
  // Cuts only at a space: "2024-05-10 08:30" gives "2024-05-10", but a text joined with a "T"
  // stays whole and `fecha_mas_dias` then rejects it.
  auto p = s.find(' ');
  return p == std::string_view::npos ? s : s.substr(0, p);
}

// An empty text counts as blank, because the search finds nothing in it either.
bool en_blanco(std::string_view s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

// An absent, empty or blank reference leaves the line as it came.
std::string con_referencia(std::string linea, const std::optional<std::string>& ref) {
  if (ref && !en_blanco(*ref)) linea += " · ref: " + *ref;
  return linea;
}

// Zero takes the plural too: "0 días".
std::string plural(int64_t n) { return n == 1 ? "" : "s"; }

}  // namespace

// Repeated prefixes all go, but in a fixed order: "OT-OS-7" becomes "COT-7", while "OS-OT-7"
// becomes "COT-OT-7".
std::string numero_cotizacion(std::string_view n) {
  while (n.starts_with("OT-")) n.remove_prefix(3);
  while (n.starts_with("OS-")) n.remove_prefix(3);
  return "COT-" + std::string(n);
}

// Goes through a day count, so month ends and leap years come out right: "2024-01-30" plus 30
// gives "29/02/2024".
std::optional<std::string> fecha_mas_dias(std::string_view fecha, int64_t dias) {
  using namespace std::chrono;
  std::string_view f = parte_fecha(fecha);
  int a = 0;
  unsigned m = 0, d = 0;
  char resto = 0;
  // The extra `%c` catches anything after the day: "2024-05-10x" matches four fields instead of
  // three and is refused.
  if (std::sscanf(std::string(f).c_str(), "%d-%u-%u%c", &a, &m, &d, &resto) != 3) return std::nullopt;
  year_month_day ymd{year{a}, month{m}, day{d}};
  // Rejects dates that parse but do not exist, such as 2023-02-30.
  if (!ymd.ok()) return std::nullopt;
  // Checked before adding, so a huge count cannot overflow the day arithmetic. The limit is about
  // 9,993 years either way.
  if (dias > 3650000 || dias < -3650000) return std::nullopt;
  year_month_day r{sys_days{ymd} + days(dias)};
  if (!r.ok() || int(r.year()) < 1 || int(r.year()) > 9999) return std::nullopt;
  return fmt::format("{:02d}/{:02d}/{:04d}", unsigned(r.day()), unsigned(r.month()), int(r.year()));
}

Result<std::vector<uint8_t>> renderizar_orden_servicio_pdf(const DatosOrdenServicioPdf& d,
                                                           const std::filesystem::path& fuentes) {
  auto fam = pdf::Familia::cargar(fuentes);
  if (!fam) return fail(fam.error().con_prefijo("Error fuentes: "));
  const Estilos e = d.ticket ? Estilos{8, 9, 12} : Estilos{10, 12, 16};
  const pdf::Pagina pagina = d.ticket ? pdf::Pagina{80, 297} : pdf::kA4;
  // On the roll this leaves 74 of the 80 mm for text.
  const double margen = d.ticket ? 3 : 15;
  pdf::Documento doc(pagina, pdf::Margenes::iguales(margen), *fam, "Orden de Servicio", e.cuerpo);
  const auto cuerpo = pdf::regular(e.cuerpo);
  const auto cuerpo_negrita = pdf::negrita(e.cuerpo);
  const auto seccion = pdf::negrita(e.titulo_seccion);
  const auto centrado = pdf::regular(e.cuerpo, pdf::Alinear::Centro);
  const OrdenServicioImpresion& o = d.orden;

  // Header.
  doc.parrafo(d.negocio.nombre, pdf::negrita(e.titulo, pdf::Alinear::Centro));
  if (!d.negocio.ruc.empty()) doc.parrafo("RUC: " + d.negocio.ruc, centrado);
  if (!d.negocio.direccion.empty()) doc.parrafo(d.negocio.direccion, centrado);
  if (!d.negocio.telefono.empty()) doc.parrafo("Tel: " + d.negocio.telefono, centrado);
  doc.espacio(1);
  doc.parrafo(d.cotizacion ? "COTIZACIÓN" : "ORDEN DE SERVICIO TÉCNICO",
              pdf::negrita(e.titulo_seccion, pdf::Alinear::Centro));
  // The date is printed as stored, including any time part. Only a quotation rewrites the number.
  doc.parrafo(fmt::format("No: {}    Fecha: {}", d.cotizacion ? numero_cotizacion(o.numero) : o.numero,
                          o.fecha_ingreso),
              centrado);
  if (!d.cotizacion) doc.parrafo("Estado: " + o.estado, centrado);
  doc.espacio(1);

  doc.parrafo("CLIENTE", seccion);
  if (o.cliente_nombre) doc.parrafo("Nombre: " + *o.cliente_nombre, cuerpo);
  if (o.cliente_telefono) doc.parrafo("Teléfono: " + *o.cliente_telefono, cuerpo);
  doc.espacio(1);

  doc.parrafo("EQUIPO", seccion);
  doc.parrafo("Tipo: " + o.tipo_equipo, cuerpo);
  doc.parrafo("Descripción: " + o.equipo_descripcion, cuerpo);
  // Plain strings are skipped when empty, but the optional fields around them are tested only for
  // presence: one that holds an empty text still prints its label.
  if (!o.equipo_marca.empty()) doc.parrafo("Marca: " + o.equipo_marca, cuerpo);
  if (o.equipo_modelo) doc.parrafo("Modelo: " + *o.equipo_modelo, cuerpo);
  if (o.equipo_serie) doc.parrafo("Serie: " + *o.equipo_serie, cuerpo);
  if (o.equipo_placa) doc.parrafo("Placa: " + *o.equipo_placa, cuerpo);
  // A reading of 0 is a value and is printed; only an absent one is skipped.
  if (o.equipo_kilometraje) doc.parrafo(fmt::format("Km entrada: {}", *o.equipo_kilometraje), cuerpo);
  if (o.equipo_kilometraje_salida) doc.parrafo(fmt::format("Km salida: {}", *o.equipo_kilometraje_salida), cuerpo);
  // Gives, for example, "Próximo mantenimiento: 15000 km (cada 5000 km)". The interval appears
  // only along with a next reading.
  if (o.equipo_kilometraje_proximo)
    doc.parrafo(fmt::format("Próximo mantenimiento: {} km{}", *o.equipo_kilometraje_proximo,
                            o.equipo_kilometraje_intervalo && *o.equipo_kilometraje_intervalo > 0
                                ? fmt::format(" (cada {} km)", *o.equipo_kilometraje_intervalo)
                                : std::string()),
                cuerpo);
  if (o.accesorios) doc.parrafo("Accesorios: " + *o.accesorios, cuerpo);
  doc.espacio(1);

  doc.parrafo("PROBLEMA REPORTADO", seccion);
  // Printed even when empty, unlike the three sections that follow.
  doc.parrafo(o.problema_reportado, cuerpo);
  doc.espacio(0.5);
  if (!o.diagnostico.empty()) {
    doc.parrafo("DIAGNÓSTICO", seccion);
    doc.parrafo(o.diagnostico, cuerpo);
    doc.espacio(0.5);
  }
  if (o.trabajo_realizado) {
    doc.parrafo("TRABAJO REALIZADO", seccion);
    doc.parrafo(*o.trabajo_realizado, cuerpo);
    doc.espacio(0.5);
  }
  if (o.observaciones) {
    doc.parrafo("OBSERVACIONES", seccion);
    doc.parrafo(*o.observaciones, cuerpo);
    doc.espacio(0.5);
  }

  if (!d.cotizacion) {
    if (o.presupuesto > 0 || o.monto_final > 0) {
      doc.espacio(1);
      if (o.presupuesto > 0) doc.parrafo("Presupuesto: " + dinero(o.presupuesto), cuerpo_negrita);
      if (o.monto_final > 0) doc.parrafo("Total: " + dinero(o.monto_final), seccion);
    }
    // Declared outside the list, as `cobrado` is, because the balance below needs both sums even
    // when a list is empty.
    double abonado = 0;
    if (!d.abonos.empty()) {
      doc.espacio(1);
      doc.parrafo("ABONOS RECIBIDOS", seccion);
      for (const auto& a : d.abonos) {
        abonado += a.monto;
        doc.parrafo(con_referencia(fmt::format("• {} · {} · {}", parte_fecha(a.fecha), dinero(a.monto), a.forma_pago),
                                   a.referencia),
                    cuerpo);
      }
      doc.parrafo("Total abonado: " + dinero(abonado), cuerpo_negrita);
    }
    double cobrado = 0;
    if (!d.pagos.empty()) {
      doc.espacio(1);
      doc.parrafo(d.abonos.empty() ? "PAGO RECIBIDO" : "PAGO AL COBRO", seccion);
      // A payment has no date of its own, so each line shows the order's delivery date, or none
      // while that is absent. The view points into `d` and stays valid for the loop.
      const std::string_view dia = o.fecha_entrega ? parte_fecha(*o.fecha_entrega) : std::string_view();
      for (const auto& p : d.pagos) {
        cobrado += p.monto;
        std::string l = dia.empty() ? fmt::format("• {} · {}", dinero(p.monto), p.forma_pago)
                                    : fmt::format("• {} · {} · {}", dia, dinero(p.monto), p.forma_pago);
        doc.parrafo(con_referencia(std::move(l), p.referencia), cuerpo);
      }
      // With a single payment the total would only repeat its line.
      if (d.pagos.size() >= 2) doc.parrafo("Total pagado al cobro: " + dinero(cobrado), cuerpo_negrita);
    }
    const double pagado = abonado + cobrado;
    if (pagado > 0) {
      // The final amount takes precedence and the estimate stands in while there is none. With 100
      // due, advances of 30 and payments of 50 leave 20 pending. If nothing was paid, or neither
      // amount is set, no balance is printed.
      const double referencia = o.monto_final > 0 ? o.monto_final : o.presupuesto;
      if (referencia > 0) {
        // Overpayment is clamped to zero and so reads as fully paid: 120 against 100 shows no
        // negative balance.
        const double saldo = std::max(0.0, referencia - pagado);
        doc.espacio(0.5);
        // The margin of 0.001 keeps rounding residue in the doubles from showing as a debt.
        doc.parrafo(saldo > 0.001 ? "Saldo pendiente: " + dinero(saldo) : std::string("CANCELADO TOTALMENTE"), seccion);
      }
    }
    if (o.garantia_dias >= 1) {
      doc.espacio(0.8);
      doc.parrafo(fmt::format("🛡 Garantía del trabajo: {} día{}", o.garantia_dias, plural(o.garantia_dias)),
                  cuerpo_negrita);
      // The warranty runs from delivery: 2024-05-10 plus 30 days gives 09/06/2024. Without a
      // readable delivery date only the number of days is printed.
      if (o.fecha_entrega)
        if (auto hasta = fecha_mas_dias(*o.fecha_entrega, o.garantia_dias))
          doc.parrafo("Válida hasta: " + *hasta, cuerpo);
    }
  } else {
    if (!d.items.empty()) {
      doc.espacio(1);
      doc.parrafo("DETALLE DE COTIZACIÓN", seccion);
      // Filled only for A4. The roll leaves it empty, so every use of `tabla` has to stay on the
      // A4 side of the `ticket` test.
      std::optional<pdf::TablaEnmarcada> tabla;
      const auto celda = [&](std::string t, pdf::Alinear a, bool negrita) {
        return pdf::Celda{std::move(t), negrita ? pdf::negrita(9, a) : pdf::regular(9, a)};
      };
      if (!d.ticket) {
        // One weight per column, matching the five cells of the header and of each row below.
        tabla.emplace(doc, **fam, std::vector<double>{1, 8, 2, 2, 2}, 3, 2);
        auto r = tabla->encabezado({celda("#", pdf::Alinear::Izquierda, true),
                                    celda("Descripción", pdf::Alinear::Izquierda, true),
                                    celda("Cant.", pdf::Alinear::Derecha, true),
                                    celda("P.Unit.", pdf::Alinear::Derecha, true),
                                    celda("Subtotal", pdf::Alinear::Derecha, true)});
        if (!r) return fail(r.error().con_prefijo("Error en la cabecera de la tabla de la cotización: "));
      }
      for (size_t i = 0; i < d.items.size(); ++i) {
        const auto& it = d.items[i];
        // Shown on the item's line only. The totals further down come from `d`, so the caller has
        // to keep them consistent with the items.
        const double linea = it.cantidad * it.precio_unitario;
        if (d.ticket) {
          doc.parrafo("• " + it.descripcion, cuerpo);
          doc.parrafo(fmt::format("  {} x {}  =  {}", it.cantidad, dinero(it.precio_unitario), dinero(linea)), cuerpo);
        } else {
          // Whole quantities drop the decimals: 3 prints as "3" and 2.5 as "2.50". The roll prints
          // the plain number, "2.5".
          const std::string cant = std::floor(it.cantidad) == it.cantidad ? fmt::format("{:.0f}", it.cantidad)
                                                                         : fmt::format("{:.2f}", it.cantidad);
          auto r = tabla->fila({celda(std::to_string(i + 1), pdf::Alinear::Izquierda, false),
                                celda(it.descripcion, pdf::Alinear::Izquierda, false),
                                celda(cant, pdf::Alinear::Derecha, false),
                                celda(dinero(it.precio_unitario), pdf::Alinear::Derecha, false),
                                celda(dinero(linea), pdf::Alinear::Derecha, false)});
          if (!r) return fail(r.error().con_prefijo("Error en una fila de la tabla de la cotización: "));
        }
      }
      if (d.ticket) {
        doc.espacio(0.3);
        doc.parrafo(std::string(32, '-'), cuerpo);
      } else {
        doc.espacio(0.5);
      }
      doc.parrafo("Subtotal: " + dinero(d.subtotal), cuerpo_negrita);
      if (d.iva > 0.001) doc.parrafo("IVA: " + dinero(d.iva), cuerpo_negrita);
      doc.parrafo("TOTAL: " + dinero(d.total), seccion);
    } else if (o.presupuesto > 0) {
      // Without priced items the quotation falls back to the order's estimate, and shows no price
      // at all if that is not above zero.
      doc.espacio(1);
      doc.parrafo("Presupuesto: " + dinero(o.presupuesto), seccion);
    }
    doc.espacio(0.8);
    doc.parrafo(fmt::format("📅 Cotización válida por {} día{}.", d.validez_dias, plural(d.validez_dias)),
                cuerpo_negrita);
    // Counted from `hoy`, not from the intake date: 2024-05-10 with 15 days gives 25/05/2024. The
    // line is left out when `hoy` is not a date.
    if (auto vence = fecha_mas_dias(d.hoy, d.validez_dias)) doc.parrafo("Vence el: " + *vence, cuerpo);
  }

  // Closing: the legend, the signature.
  if (!en_blanco(d.negocio.leyenda)) {
    doc.espacio(1.5);
    doc.parrafo("TÉRMINOS Y CONDICIONES", cuerpo_negrita);
    std::string_view resto = d.negocio.leyenda;
    while (true) {
      auto p = resto.find('\n');
      // When no newline is left `p` is `npos`, and `substr` takes all the remaining text as the
      // last piece.
      std::string_view pieza = resto.substr(0, p);
      // Trimming the end also removes the "\r" of Windows line endings, so such a blank line
      // counts as empty and becomes a gap. Blanks at the start of a line are kept as indentation.
      auto fin = pieza.find_last_not_of(" \t\r\f\v");
      pieza = fin == std::string_view::npos ? std::string_view() : pieza.substr(0, fin + 1);
      if (pieza.empty())
        doc.espacio(0.5);
      else
        doc.parrafo(pieza, cuerpo);
      // Has to come before the advance: `npos + 1` wraps to 0, which would remove nothing and loop
      // forever.
      if (p == std::string_view::npos) break;
      resto.remove_prefix(p + 1);
    }
  }
  doc.espacio(3);
  doc.parrafo("___________________________", centrado);
  doc.parrafo(d.cotizacion ? "Aceptación del Cliente" : "Firma del Cliente", centrado);
  auto bytes = doc.terminar();
  // The engine's error text is passed through `texto_error_pdf` before it reaches the caller.
  if (!bytes) return fail(bytes.error().con_texto(pdf::texto_error_pdf(bytes.error().texto())));
  return std::move(*bytes);
}

}  // namespace pos::impresion
