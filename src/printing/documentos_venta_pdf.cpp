/*
 * Lays out two A4 documents, the quotation and the sale note, and returns each as PDF bytes. Both
 * load the fonts first and stop with an error if that fails. They then build stacks and tables,
 * and a Maqueta places them on a single pdf::Documento, so the order of the blocks in the code is
 * the order on paper. The line table, the totals table and the final step that yields the bytes
 * are shared, so a change there shows in both documents.
 */
#include "printing/documentos_venta_pdf.hpp"

#include <cmath>
#include <cstdio>

#include "app/ajustes.hpp"
#include "pdf/documento.hpp"
#include "printing/formato.hpp"
#include "printing/maqueta.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos::impresion {

namespace {

using namespace maqueta;

constexpr Relleno kTexto{1, 1, 1, 3};
constexpr Relleno kNumero{1, 3, 1, 1};
constexpr Relleno kCeldaEncabezado{2, 3, 2, 3};
// Grey levels of the 0 to 255 scale brought to 0 to 1: 60 becomes about 0.24 and 128 about 0.50.
constexpr double kGris60 = 60.0 / 255, kGris100 = 100.0 / 255, kGris128 = 128.0 / 255;

// Fixed point with two decimals, no currency sign, minus kept.
std::string dos(double v) { return dos_decimales(v); }

Parrafo izq(std::string t, Texto e) { return texto(std::move(t), e, kTexto); }
// Works on its own copy of the style and overrides the alignment, so one style can serve the left
// and the right cells of a row.
Parrafo der(std::string t, Texto e) {
  e.alinear = Alinear::Derecha;
  return texto(std::move(t), e, kNumero);
}
Parrafo gris(Parrafo p, double g) {
  p.gris = g;
  return p;
}

// Keeps the cause of a failed load in the message and adds which font files must be in place;
// callers return this error before creating a document.
Result<std::shared_ptr<const pdf::Familia>> fuentes_documento(const std::filesystem::path& carpeta) {
  auto f = pdf::Familia::cargar(carpeta);
  if (!f) {
    return fail(f.error().con_texto("Error cargando fuentes: " + f.error().texto() +
                ". Asegúrese de que los archivos LiberationSans-*.ttf están en fonts/"));
  }
  return f;
}

// The built-in name stands in only when the key is absent; a stored empty name is returned as it
// is.
std::string nombre_negocio(const Configuracion& cfg) {
  auto it = cfg.find("nombre_negocio");
  return it == cfg.end() ? ajustes::kNombreNegocioImpreso : it->second;
}

// The logo cell's first element: the logo, or the room it would take.
Elemento logo_o_espacio(const Configuracion& cfg) {
  if (auto f = logo(cfg, 35, Relleno{1, 0, 1, 0})) return *f;
  return Espacio{8};
}

// One table of lines: the heading and one row per line, each followed by its
// additional-information row; the line's amount is quantity x price - discount.
struct LineaImpresa {
  std::string codigo, nombre;
  double cantidad, precio, descuento;
  std::optional<std::string> info;
};

// Each row must have as many cells as there are weights: 7 with the discount column, 6 without.
// Both sets add up to 16, the discount column taking its 1 from the description (6 instead of 7),
// so the other columns keep their proportions.
std::shared_ptr<Cuadro> tabla_lineas(const std::vector<LineaImpresa>& lineas, bool con_descuento) {
  auto t = con_descuento ? cuadro({1, 2, 6, 2, 2, 1, 2}, true) : cuadro({1, 2, 7, 2, 2, 2}, true);
  const Texto h = estilo(8, true), c = estilo(8);
  std::vector<Pila> cab{{izq("#", h)}, {izq("Código", h)}, {izq("Descripción", h)}, {der("Cant.", h)},
                        {der(con_descuento ? "P.Unit." : "P.Unitario", h)}};
  // The narrow discount column would break its heading at the usual inset.
  if (con_descuento) cab.push_back({texto("Desc.", estilo(8, true, Alinear::Derecha), Relleno{1, 1, 1, 1})});
  cab.push_back({der("Subtotal", h)});
  t->filas.push_back(std::move(cab));
  int n = 0;
  for (const auto& l : lineas) {
    // The number counts lines, not table rows: an additional-information row does not advance it.
    std::vector<Pila> fila{{izq(std::to_string(++n), c)},
                           {izq(l.codigo, c)},
                           {izq(l.nombre, c)},
                           {der(cantidad_adaptativa(l.cantidad), c)},
                           {der(dos(l.precio), c)}};
    if (con_descuento) fila.push_back({der(dos(l.descuento), c)});
    // The discount is taken off even when its column is not shown: 2 x 10.00 with 1.50 off gives
    // 18.50 in both layouts.
    fila.push_back({der(dos(l.cantidad * l.precio - l.descuento), c)});
    t->filas.push_back(std::move(fila));
    if (l.info && !l.info->empty()) {
      // Sized from the weights so that the row fits either layout; index 2 is the description
      // column in both, and the other cells stay blank.
      std::vector<Pila> extra(t->pesos.size(), Pila{izq("", c)});
      extra[2] = {gris(izq("  " + *l.info, estilo(7)), kGris100)};
      t->filas.push_back(std::move(extra));
    }
  }
  return t;
}

// Totals rows of a label and a two-decimal value.
std::shared_ptr<Cuadro> tabla_totales(const std::vector<std::pair<std::string, std::string>>& filas) {
  auto t = cuadro({4, 2}, true);
  for (std::size_t i = 0; i < filas.size(); ++i) {
    // The last row is set larger and bold, so callers must put the grand total at the end of the
    // list.
    const bool total = i + 1 == filas.size();
    Texto e = total ? estilo(11, true) : estilo(8);
    t->filas.push_back({{izq(filas[i].first, e)}, {der(filas[i].second, e)}});
  }
  return t;
}

// Closes the document and moves its bytes out without a copy; `prefijo` tells in the error which
// of the two documents failed.
Result<std::vector<uint8_t>> terminar(pdf::Documento& doc, const char* prefijo) {
  auto bytes = doc.terminar();
  if (!bytes) return fail(bytes.error().con_prefijo(prefijo));
  return std::move(*bytes);
}

}  // namespace

// The totals are printed from the amounts stored in `c` and are not recomputed from `lineas`,
// while each line's subtotal is worked out here. The two agree on paper only as far as the stored
// data does.
Result<std::vector<uint8_t>> renderizar_cotizacion_pdf(const CotizacionPdf& c,
                                                       const std::vector<DetalleCotizacionPdf>& lineas,
                                                       const ClienteCotizacionPdf& k, const Configuracion& cfg,
                                                       const std::filesystem::path& fuentes) {
  auto fam = fuentes_documento(fuentes);
  if (!fam) return fail(fam.error());
  pdf::Documento doc(pdf::kA4, pdf::Margenes::iguales(15), *fam, "Cotización");
  // The first star opens the Result, the second the shared pointer to the font family.
  Maqueta m(doc, **fam);
  const std::string negocio = nombre_negocio(cfg);
  const std::string ruc = valor(cfg, "ruc"), direccion = valor(cfg, "direccion"), telefono = valor(cfg, "telefono");

  // Header.
  {
    Pila a{logo_o_espacio(cfg), Espacio{0.3}, izq(negocio, estilo(14, true)), Espacio{0.3}};
    if (!ruc.empty()) {
      a.push_back(izq("RUC: " + ruc, estilo(10, true)));
      a.push_back(Espacio{0.2});
    }
    if (!direccion.empty()) a.push_back(izq("Dirección: " + direccion, estilo(9)));
    if (!telefono.empty()) a.push_back(izq("Teléfono: " + telefono, estilo(9)));
    a.push_back(Espacio{0.5});
    Pila b{Espacio{2},
           texto("COTIZACIÓN", estilo(18, true, Alinear::Centro), Relleno{1, 1, 1, 1}),
           Espacio{1},
           izq("No. " + c.numero, estilo(11)),
           Espacio{0.5},
           izq("Fecha: " + c.fecha, estilo(9, true)),
           Espacio{0.3},
           izq("Validez: 30 días", estilo(9, true)),
           Espacio{2}};
    auto t = cuadro({1, 1}, true);
    t->filas.push_back({{caja(kCeldaEncabezado, false, std::move(a))}, {caja(kCeldaEncabezado, false, std::move(b))}});
    m.cuadro(*t);
  }
  doc.espacio(1.5);

  // Customer.
  {
    const std::string& id = k.identificacion;
    // Only the length picks the label: 13 characters give RUC, 10 give Cédula, any other length,
    // empty included, gives Identificación. Thirteen nines must be tested inside the 13 case, or
    // they would be labelled RUC; the number itself is still printed after the label.
    std::string etiqueta = id.size() == 13 ? (id == "9999999999999" ? "Consumidor Final" : "RUC")
                           : id.size() == 10 ? "Cédula"
                                             : "Identificación";
    Pila p{Espacio{0.3}, gris(izq("DATOS DEL CLIENTE", estilo(9, true)), kGris60), Espacio{0.5}};
    auto t1 = cuadro({3, 2}, false);
    t1->filas.push_back({{izq("Cliente: " + k.nombre, estilo(9, true))}, {izq(etiqueta + ": " + id, estilo(9))}});
    p.push_back(t1);
    // One of the two is enough for the row; the missing one leaves an empty cell, so the telephone
    // keeps to the right column.
    if (!k.direccion.empty() || !k.telefono.empty()) {
      auto t2 = cuadro({3, 2}, false);
      t2->filas.push_back({{izq(k.direccion.empty() ? "" : "Dirección: " + k.direccion, estilo(9))},
                           {izq(k.telefono.empty() ? "" : "Teléfono: " + k.telefono, estilo(9))}});
      p.push_back(t2);
    }
    if (!k.email.empty()) p.push_back(izq("Email: " + k.email, estilo(9)));
    p.push_back(Espacio{0.3});
    m.pila({caja(Relleno{3, 2, 3, 2}, true, std::move(p))});
  }
  doc.espacio(1.5);

  // Lines.
  {
    std::vector<LineaImpresa> ls;
    for (const auto& d : lineas)
      ls.push_back({d.codigo, d.nombre, d.cantidad, d.precio_unitario, d.descuento, d.info_adicional});
    m.cuadro(*tabla_lineas(ls, false));
  }
  doc.espacio(1.5);

  // Totals: the stored amounts of the quotation.
  {
    std::vector<std::pair<std::string, std::string>> f{{"SUBTOTAL 0%", dos(c.subtotal_sin_iva)},
                                                       {"SUBTOTAL IVA", dos(c.subtotal_con_iva)}};
    if (c.descuento > 0) f.push_back({"DESCUENTO", dos(c.descuento)});
    f.push_back({"IVA 15%", dos(c.iva)});
    f.push_back({"TOTAL", dinero(c.total)});
    auto t = cuadro({10, 6}, false);
    // The empty left cell of weight 10 pushes the totals into the right 6 of 16 parts of the
    // width.
    t->filas.push_back({Pila{}, Pila{tabla_totales(f)}});
    m.cuadro(*t);
  }
  doc.espacio(2);

  // Notes.
  {
    const Texto nota{.puntos = 8, .cursiva = true};
    Pila p{gris(izq("NOTAS", estilo(9, true)), kGris60), Espacio{0.5},
           izq("Esta cotización tiene una validez de 30 días a partir de la fecha de emisión.", nota), Espacio{0.3},
           izq("Los precios incluyen IVA donde aplique. Sujeto a disponibilidad de stock.", nota)};
    if (c.observacion && !c.observacion->empty()) {
      p.push_back(Espacio{0.5});
      p.push_back(izq("Observación: " + *c.observacion, nota));
    }
    p.push_back(Espacio{0.3});
    m.pila({caja(Relleno{3, 3, 3, 3}, true, std::move(p))});
  }
  doc.espacio(3);

  // Footer.
  const Texto pie = estilo(7, false, Alinear::Centro);
  // Without a telephone the name stands alone, with no empty "Tel:" after it.
  m.pila({gris(texto(telefono.empty() ? negocio : negocio + " | Tel: " + telefono, pie), kGris128), Espacio{0.3},
          gris(texto("Generado por Zarquentovila POS", pie), kGris128)});
  return terminar(doc, "Error renderizando PDF: ");
}

// Matches an upper-cased copy, so "tarjeta_debito" gives "Tarjeta". A form not listed comes back
// as it was given, with its own case: "Vale" stays "Vale".
std::string etiqueta_forma_pago(std::string_view forma) {
  const std::string f = a_mayusculas(forma);
  if (f == "EFECTIVO") return "Efectivo";
  if (f == "TRANSFER" || f == "TRANSFERENCIA") return "Depósito/Transferencia";
  if (f == "TARJETA" || f == "TARJETA_DEBITO" || f == "TARJETA_CREDITO") return "Tarjeta";
  if (f == "CREDITO" || f == "CRÉDITO" || f == "FIADO") return "Crédito";
  if (f == "CHEQUE") return "Cheque";
  if (f == "MIXTO") return "Mixto";
  return std::string(forma);
}

// The string paired with each detail is the product code. The two tax bases are summed here from
// the lines, whereas tax, discount and total come from the stored sale.
Result<std::vector<uint8_t>> renderizar_nota_venta_pdf(const Venta& v,
                                                       const std::vector<std::pair<VentaDetalle, std::string>>& lineas,
                                                       const std::string& cliente_nombre,
                                                       const std::string& cliente_identificacion,
                                                       const Configuracion& cfg, const std::filesystem::path& fuentes) {
  auto fam = fuentes_documento(fuentes);
  if (!fam) return fail(fam.error());
  // A voided sale still prints, for the records, but says so everywhere.
  const bool anulada = venta_anulada(v);
  // The same flag also drives the header line and the closing message, so all three marks of a
  // voided sale change together.
  pdf::Documento doc(pdf::kA4, pdf::Margenes::iguales(15), *fam, anulada ? "Nota de Venta ANULADA" : "Nota de Venta");
  Maqueta m(doc, **fam);
  const std::string negocio = nombre_negocio(cfg);
  const std::string ruc = valor(cfg, "ruc"), direccion = valor(cfg, "direccion"), telefono = valor(cfg, "telefono");
  const std::string regimen = valor(cfg, "regimen");
  std::string leyenda;
  // The match is exact; any other value leaves `leyenda` empty and the header then omits its row.
  if (regimen == "RIMPE_POPULAR") leyenda = "CONTRIBUYENTE NEGOCIO POPULAR - REGIMEN RIMPE";
  if (regimen == "RIMPE_EMPRENDEDOR") leyenda = "CONTRIBUYENTE REGIMEN RIMPE";
  if (regimen == "GENERAL") leyenda = "REGIMEN GENERAL";
  const std::string forma = etiqueta_forma_pago(v.forma_pago);

  // Header.
  {
    Pila a{logo_o_espacio(cfg), Espacio{0.3}, izq(negocio, estilo(14, true)), Espacio{0.3}};
    if (!ruc.empty()) {
      a.push_back(izq("RUC: " + ruc, estilo(10, true)));
      a.push_back(Espacio{0.2});
    }
    if (!direccion.empty()) a.push_back(izq("Dirección: " + direccion, estilo(9)));
    if (!telefono.empty()) a.push_back(izq("Tel: " + telefono, estilo(9)));
    if (!leyenda.empty()) {
      a.push_back(Espacio{0.2});
      a.push_back(izq(leyenda, estilo(8, true)));
    }
    a.push_back(Espacio{0.5});
    Pila b{Espacio{2}, izq("NOTA DE VENTA", estilo(16, true))};
    if (anulada) b.push_back(izq("ANULADA - SIN VALOR", estilo(14, true)));
    // These rows must follow the optional voided mark, so they are appended from a temporary
    // stack. It lives until the loop ends, which makes moving its elements out valid. A sale with
    // no date prints "-".
    for (auto& e : Pila{Espacio{0.5},     izq("No. " + v.numero, estilo(12)),
           Espacio{0.5},     izq("Fecha: " + v.fecha.value_or("-"), estilo(9, true)),
           Espacio{0.3},     izq("Forma de Pago: " + forma, estilo(9))})
      b.push_back(std::move(e));
    if (v.banco_nombre && !v.banco_nombre->empty()) b.push_back(izq("Banco: " + *v.banco_nombre, estilo(9)));
    if (v.referencia_pago && !v.referencia_pago->empty()) b.push_back(izq("Ref: " + *v.referencia_pago, estilo(9)));
    b.push_back(Espacio{0.5});
    auto t = cuadro({1, 1}, true);
    t->filas.push_back({{caja(kCeldaEncabezado, false, std::move(a))}, {caja(kCeldaEncabezado, false, std::move(b))}});
    m.cuadro(*t);
  }
  doc.espacio(1);

  // Customer.
  {
    const std::string& id = cliente_identificacion;
    // Unlike the quotation, an empty identification also counts as final consumer, and the
    // thirteen nines are not printed. The std::string around the choice is needed because two
    // character pointers cannot be joined with +.
    std::string derecha = id.empty() || id == "9999999999999"
                              ? "Consumidor Final"
                              : std::string(id.size() == 10 ? "Cédula" : id.size() == 13 ? "RUC" : "ID") + ": " + id;
    auto t = cuadro({3, 2}, false);
    t->filas.push_back({{izq("Cliente: " + cliente_nombre, estilo(9, true))}, {izq(derecha, estilo(9))}});
    m.pila({caja(Relleno{3, 2, 3, 2}, true, Pila{Espacio{0.3}, t, Espacio{0.3}})});
  }
  doc.espacio(1);

  // Lines, and the two tax bases summed from them.
  double base0 = 0, base_iva = 0;
  {
    std::vector<LineaImpresa> ls;
    for (const auto& [d, codigo] : lineas) {
      ls.push_back({codigo, d.nombre_producto.value_or("?"), d.cantidad, d.precio_unitario, d.descuento,
                    d.info_adicional});
      // Must stay the same formula as the subtotal in tabla_lineas, or the bases would not match
      // the printed lines. A line of 2 x 5.00 less 1.00 adds 9.00 to base_iva when its rate is
      // above 0, otherwise to base0.
      const double importe = d.cantidad * d.precio_unitario - d.descuento;
      (d.iva_porcentaje > 0 ? base_iva : base0) += importe;
    }
    m.cuadro(*tabla_lineas(ls, true));
  }
  doc.espacio(1.5);

  {
    auto totales = tabla_totales({{"Subtotal IVA 0%", dos(base0)},
                                  {"Subtotal IVA 15%", dos(base_iva)},
                                  {"IVA 15%", dos(v.iva)},
                                  {"Descuento", dos(v.descuento)},
                                  {"TOTAL", dos(v.total)}});
    auto t = cuadro({12, 8}, false);
    t->filas.push_back({Pila{}, Pila{caja(Relleno{0, 0, 0, 2}, false, Pila{totales})}});
    m.cuadro(*t);
  }
  doc.espacio(1.5);

  // Payment: the amount lines follow the payment form exactly as stored.
  {
    Pila p{izq("Forma de Pago: " + forma, estilo(9, true))};
    // The tests read the stored code, not the printed label in `forma`. TRANSFER, TARJETA, CHEQUE
    // and MIXTO all reach the last branch, which shows the whole total as paid, while credit forms
    // show that total as still owed. Change is printed only when above 0.
    if (v.forma_pago == "EFECTIVO") {
      p.push_back(izq("Monto Recibido: " + dinero(v.monto_recibido), estilo(9)));
      if (v.cambio > 0) p.push_back(izq("Cambio: " + dinero(v.cambio), estilo(9)));
    } else if (v.forma_pago == "FIADO" || v.forma_pago == "CREDITO" || v.forma_pago == "CRÉDITO") {
      p.push_back(izq("Saldo pendiente (crédito): " + dinero(v.total), estilo(9)));
    } else {
      p.push_back(izq("Pagado: " + dinero(v.total), estilo(9)));
    }
    p.push_back(Espacio{0.5});
    m.pila(p);
  }
  doc.espacio(2);
  m.pila({texto(anulada ? "VENTA ANULADA - ESTE DOCUMENTO NO TIENE VALOR" : "Gracias por su compra",
                estilo(9, true, Alinear::Centro)),
          Espacio{0.3},
          texto(negocio, estilo(9, false, Alinear::Centro)), Espacio{0.5},
          gris(texto("Generado por Zarquentovila POS", estilo(7, false, Alinear::Centro)), kGris128)});
  return terminar(doc, "Error generando PDF: ");
}

}  // namespace pos::impresion
