/*
 * Lays out and draws the pieces that the printed documents are made of: text cells, gaps, grids,
 * frames, images and barcodes. Free functions build trees of Elemento, and Maqueta measures a
 * tree, reserves a block of that height in the PDF document and draws the tree into it with cairo.
 * Measuring and drawing walk the same structure and must agree on widths and padding, or content
 * would overrun its block. The shared header, the footer texts and the formatting of amounts,
 * quantities and labels sit on top of that.
 */
#include "sri/ride_maqueta.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <numeric>

#include "app/ajustes.hpp"
#include "pdf/code128.hpp"
#include "pdf/fuentes.hpp"
#include "util/imagen.hpp"
#include "util/money.hpp"

namespace pos::sri::ride {

using pdf::Alinear;
using pdf::mm;

// Padding runs top, right, bottom, left. The side the text leans on gets 3 mm instead of 1, which
// keeps it off the cell border.
Elemento celda(std::string texto, pdf::Texto estilo) {
  Elemento e;
  e.texto = std::move(texto);
  e.estilo = estilo;
  switch (estilo.alinear) {
    case Alinear::Izquierda: e.relleno = {1, 1, 1, 3}; break;
    case Alinear::Derecha: e.relleno = {1, 3, 1, 1}; break;
    case Alinear::Centro: e.relleno = {1, 1, 1, 1}; break;
  }
  return e;
}

// Text that keeps the element's default padding, used for the access key and the footer lines.
Elemento suelto(std::string texto, pdf::Texto estilo, bool gris) {
  Elemento e;
  e.texto = std::move(texto);
  e.estilo = estilo;
  e.gris = gris;
  return e;
}

// The height is given in base text lines, not millimetres, and becomes points when it is measured.
Elemento espacio(double lineas) {
  Elemento e;
  e.tipo = Elemento::Tipo::Espacio;
  e.lineas = lineas;
  return e;
}

// Weights are relative shares of the width. Each cell is wrapped in a list of one, because a grid
// cell can hold several stacked elements.
Elemento rejilla(std::vector<double> pesos, const std::vector<std::vector<Elemento>>& filas, bool lineas) {
  Elemento e;
  e.tipo = Elemento::Tipo::Rejilla;
  e.pesos = std::move(pesos);
  e.con_lineas = lineas;
  for (const auto& f : filas) {
    std::vector<Lista> celdas;
    for (const auto& c : f) celdas.push_back({c});
    e.filas.push_back(std::move(celdas));
  }
  return e;
}

Elemento marco(std::vector<Elemento> hijos, Relleno relleno) {
  Elemento e;
  e.tipo = Elemento::Tipo::Marco;
  e.hijos = std::move(hijos);
  e.relleno = relleno;
  return e;
}

// NaN and infinity print as zero instead of reaching the page as text.
std::string monto(double v) {
  if (!std::isfinite(v)) v = 0;
  return dos_decimales_sin_cero_negativo(v);
}

// Whole quantities lose their decimals: 3 prints as "3", while 2.5 goes through monto as an
// amount. The bound of 1e15 keeps the digits few enough for the buffer.
std::string cantidad(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  return monto(v);
}

// An unknown regime gives an empty text, and cabecera then leaves the line out.
std::string leyenda_regimen(std::string_view r) {
  if (r == "RIMPE_POPULAR") return "CONTRIBUYENTE NEGOCIO POPULAR - REGIMEN RIMPE";
  if (r == "RIMPE_EMPRENDEDOR") return "CONTRIBUYENTE REGIMEN RIMPE";
  if (r == "GENERAL") return "REGIMEN GENERAL";
  return {};
}

// The length test also protects the substr call, which would throw on a key shorter than 23
// characters. A 49-digit key with "2" at index 23 gives PRODUCCIÓN even when the digit passed in
// is "1"; anything other than "2" reads as PRUEBAS.
std::string ambiente_de(std::string_view clave, std::string_view digito) {
  bool clave_valida = clave.size() == 49 && std::all_of(clave.begin(), clave.end(), [](char c) {
                        return c >= '0' && c <= '9';
                      });
  // The key carries the environment the authority received the document in;
  // the setting may have changed since.
  std::string_view d = clave_valida ? clave.substr(23, 1) : digito;
  return d == "2" ? "PRODUCCIÓN" : "PRUEBAS";
}

Result<std::shared_ptr<const pdf::Familia>> familia_ride() {
  auto f = pdf::Familia::cargar(pdf::resolver_directorio_fuentes());
  if (!f) return fail(f.error().con_prefijo("Error cargando fuentes: "));
  return *f;
}

// ------------------------------------------------------------------ Maqueta

namespace {

// The stroke is centred on the rectangle's edge, so neighbouring cells that share an edge draw
// over the same line instead of doubling it.
void cuadro(cairo_t* cr, double x, double y, double w, double h) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.6);
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
}

}  // namespace

// Gives the height in points that dibujar will use for the same element at the same width. A
// change to padding or wrapping in one has to be made in the other. Grids and frames recurse
// through alto with the width left to their children.
double Maqueta::alto_elemento(const Elemento& e, double ancho) const {
  switch (e.tipo) {
    case Elemento::Tipo::Espacio: return e.lineas * doc_.alto_linea_base();
    case Elemento::Tipo::Imagen: return e.alto_pt + mm(e.relleno.arriba + e.relleno.abajo);
    case Elemento::Tipo::Barras: return e.alto_pt + mm(e.relleno.arriba + e.relleno.abajo);
    case Elemento::Tipo::Texto: {
      // The minimum of one point keeps the wrapping width positive when the padding is wider than
      // the cell.
      double util = std::max(ancho - mm(e.relleno.izquierda + e.relleno.derecha), 1.0);
      auto lineas = doc_.partir_lineas(e.texto, e.estilo, util);
      return mm(e.relleno.arriba + e.relleno.abajo) + lineas.size() * doc_.alto_linea(e.estilo);
    }
    case Elemento::Tipo::Marco:
      return alto(e.hijos, ancho - mm(e.relleno.izquierda + e.relleno.derecha)) +
             mm(e.relleno.arriba + e.relleno.abajo);
    case Elemento::Tipo::Rejilla: {
      auto a = anchos_en(e.pesos, ancho);
      double h = 0;
      for (const auto& f : e.filas) h += alto_fila(f, a);
      return h;
    }
  }
  return 0;
}

// Weights 3 and 2 over 500 points give 300 and 200. When the weights add up to zero the widths are
// zero, which avoids the division.
std::vector<double> Maqueta::anchos_en(const std::vector<double>& pesos, double ancho) {
  double suma = std::accumulate(pesos.begin(), pesos.end(), 0.0);
  std::vector<double> a;
  for (double p : pesos) a.push_back(suma > 0 ? ancho * p / suma : 0);
  return a;
}

// The tallest cell sets the row. Cells beyond the number of weights have no width and are ignored,
// here as in dibujar.
double Maqueta::alto_fila(const std::vector<Lista>& celdas, const std::vector<double>& a) const {
  double h = 0;
  for (std::size_t i = 0; i < celdas.size() && i < a.size(); ++i) h = std::max(h, alto(celdas[i], a[i]));
  return h;
}

double Maqueta::alto(const Lista& l, double ancho) const {
  double h = 0;
  for (const auto& e : l) h += alto_elemento(e, ancho);
  return h;
}

// Stacks the elements downwards: y is a local copy that moves by each element's measured height,
// so the caller's position is untouched.
void Maqueta::dibujar(cairo_t* cr, const Lista& l, double x, double y, double ancho) const {
  for (const auto& e : l) {
    double h = alto_elemento(e, ancho);
    switch (e.tipo) {
      case Elemento::Tipo::Espacio: break;
      case Elemento::Tipo::Texto: {
        double xi = x + mm(e.relleno.izquierda);
        double util = std::max(ancho - mm(e.relleno.izquierda + e.relleno.derecha), 1.0);
        auto lineas = doc_.partir_lineas(e.texto, e.estilo, util);
        double lh = doc_.alto_linea(e.estilo);
        // The font has to be set before the extents are read, because cairo reports them for the
        // current font.
        cairo_set_font_face(cr, fam_->cara(e.estilo.negrita, e.estilo.cursiva));
        cairo_set_font_size(cr, e.estilo.puntos);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        double g = e.gris ? 128.0 / 255.0 : 0.0;
        double yl = y + mm(e.relleno.arriba);
        for (const auto& linea : lineas) {
          // An empty line draws nothing but still moves down, so blank lines in the text keep
          // their space.
          if (!linea.empty()) {
            double w = doc_.medir(linea, e.estilo);
            double px = xi;
            if (e.estilo.alinear == Alinear::Centro) px = xi + (util - w) / 2;
            if (e.estilo.alinear == Alinear::Derecha) px = xi + util - w;
            cairo_set_font_face(cr, fam_->cara(e.estilo.negrita, e.estilo.cursiva));
            cairo_set_font_size(cr, e.estilo.puntos);
            cairo_set_source_rgb(cr, g, g, g);
            // cairo places text by its baseline, so the ascent is added to the top of the line.
            cairo_move_to(cr, px, yl + fe.ascent);
            cairo_show_text(cr, linea.c_str());
          }
          yl += lh;
        }
        // Grey text must not tint what is drawn after it.
        cairo_set_source_rgb(cr, 0, 0, 0);
        break;
      }
      case Elemento::Tipo::Imagen: {
        // Narrows an image wider than its cell and keeps its proportions: 200 by 100 in a width of
        // 150 becomes 150 by 75.
        double w = std::min(e.ancho_pt, ancho), hh = e.alto_pt * w / e.ancho_pt;
        double px = x + (ancho - w) / 2, py = y + mm(e.relleno.arriba);
        // Save and restore confine the shift and scale to the image; without them later elements
        // would be drawn in pixel coordinates.
        cairo_save(cr);
        cairo_translate(cr, px, py);
        cairo_scale(cr, w / e.imagen->ancho(), hh / e.imagen->alto());
        cairo_set_source_surface(cr, e.imagen->superficie(), 0, 0);
        // The filter belongs to the current source pattern, so it is set after the surface has
        // become the source.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        break;
      }
      case Elemento::Tipo::Marco:
        // The children are drawn first, which leaves the border on top of them.
        dibujar(cr, e.hijos, x + mm(e.relleno.izquierda), y + mm(e.relleno.arriba),
                ancho - mm(e.relleno.izquierda + e.relleno.derecha));
        if (e.con_lineas) cuadro(cr, x, y, ancho, h);
        break;
      case Elemento::Tipo::Rejilla: {
        auto a = anchos_en(e.pesos, ancho);
        double yf = y;
        for (const auto& f : e.filas) {
          double hf = alto_fila(f, a);
          double xc = x;
          for (std::size_t i = 0; i < f.size() && i < a.size(); ++i) {
            dibujar(cr, f[i], xc, yf, a[i]);
            // The border takes the row's height, not the cell's, so short cells are boxed as tall
            // as their neighbours.
            if (e.con_lineas) cuadro(cr, xc, yf, a[i], hf);
            xc += a[i];
          }
          yf += hf;
        }
        break;
      }
      case Elemento::Tipo::Barras: {
        if (e.modulos.empty()) break;
        double w = std::min(e.ancho_pt, ancho);
        // The empty case has left already, so the division has at least one module. In a narrow
        // cell all modules shrink alike, which keeps the proportions between bars.
        double mw = w / e.modulos.size();
        double x0 = x + (ancho - w) / 2, y0 = y + mm(e.relleno.arriba);
        cairo_set_source_rgb(cr, 0, 0, 0);
        // Joins neighbouring dark modules into one rectangle, so no fine gap can show inside a
        // bar. Modules 0 1 1 0 1 give a bar two wide at position 1 and one a single module wide at
        // position 4.
        for (std::size_t i = 0; i < e.modulos.size();) {
          if (!e.modulos[i]) {
            ++i;
            continue;
          }
          std::size_t j = i;
          while (j < e.modulos.size() && e.modulos[j]) ++j;
          cairo_rectangle(cr, x0 + i * mw, y0, (j - i) * mw, e.alto_pt);
          i = j;
        }
        // The rectangles gather in one path and are filled together.
        cairo_fill(cr);
        break;
      }
    }
    y += h;
  }
}

// Same sharing as anchos_en, over the usable width of the page.
std::vector<double> Maqueta::anchos(const std::vector<double>& pesos) const {
  double suma = std::accumulate(pesos.begin(), pesos.end(), 0.0);
  std::vector<double> a;
  for (double p : pesos) a.push_back(suma > 0 ? doc_.ancho_util() * p / suma : 0);
  return a;
}

// Measures the cells first, then reserves one block as tall as the tallest and draws them side by
// side. The lambda captures locals by reference, so it relies on bloque running it before this
// method returns.
void Maqueta::fila(const std::vector<Lista>& celdas, const std::vector<double>& pesos, bool lineas,
                   const Relleno& r) {
  auto a = anchos(pesos);
  double h = 0;
  for (std::size_t i = 0; i < celdas.size() && i < a.size(); ++i)
    h = std::max(h, alto(celdas[i], a[i] - mm(r.izquierda + r.derecha)));
  // The cells share the same padding, so it is added once to the greatest height and not cell by
  // cell.
  h += mm(r.arriba + r.abajo);
  doc_.bloque(h, [&](cairo_t* cr, double x, double y, double) {
    for (std::size_t i = 0; i < celdas.size() && i < a.size(); ++i) {
      dibujar(cr, celdas[i], x + mm(r.izquierda), y + mm(r.arriba), a[i] - mm(r.izquierda + r.derecha));
      if (lineas) cuadro(cr, x, y, a[i], h);
      x += a[i];
    }
  });
}

// A framed block over the full page width. The height is measured at the width inside the padding,
// the same one dibujar receives.
void Maqueta::caja(const Lista& contenido, const Relleno& r) {
  double ancho = doc_.ancho_util();
  double h = alto(contenido, ancho - mm(r.izquierda + r.derecha)) + mm(r.arriba + r.abajo);
  doc_.bloque(h, [&](cairo_t* cr, double x, double y, double w) {
    dibujar(cr, contenido, x + mm(r.izquierda), y + mm(r.arriba), w - mm(r.izquierda + r.derecha));
    cuadro(cr, x, y, w, h);
  });
}

// Draws each row as its own block, so a long table can run over several pages.
void Maqueta::tabla(const std::vector<double>& pesos, const std::vector<Elemento>& encabezado,
                    const std::vector<std::vector<Elemento>>& filas) {
  auto a = anchos(pesos);
  auto como_listas = [](const std::vector<Elemento>& f) {
    std::vector<Lista> l;
    for (const auto& e : f) l.push_back({e});
    return l;
  };
  auto alto_fila = [&](const std::vector<Elemento>& f) {
    double h = 0;
    for (std::size_t i = 0; i < f.size() && i < a.size(); ++i) h = std::max(h, alto_elemento(f[i], a[i]));
    return h;
  };
  double h_enc = alto_fila(encabezado);
  // Asks for room for the heading and the first row together, so that a heading is not left alone
  // at the foot of a page.
  doc_.asegurar_espacio(h_enc + (filas.empty() ? 0 : alto_fila(filas.front())));
  auto enc = como_listas(encabezado);
  fila(enc, pesos, true);
  for (const auto& f : filas) {
    // Space is requested before drawing, so a page change happens here and shows in the page
    // count. The heading is then repeated before the row that starts the new page.
    int antes = doc_.paginas();
    doc_.asegurar_espacio(alto_fila(f));
    if (doc_.paginas() != antes) fila(enc, pesos, true);
    fila(como_listas(f), pesos, true);
  }
}

// The first argument is the gap, in text lines, before the footer. The texts are measured
// beforehand because the gap is settled together with the footer's height.
void Maqueta::pie(double lineas, const std::vector<std::string>& textos) {
  Lista l;
  for (const auto& t : textos) l.push_back(suelto(t, pdf::regular(7, Alinear::Centro), true));
  double h = alto(l, doc_.ancho_util());
  doc_.espacio_antes_del_cierre(lineas, h);
  doc_.bloque(h, [&](cairo_t* cr, double x, double y, double w) { dibujar(cr, l, x, y, w); });
}

// ------------------------------------------------------------------ header

namespace {

// The logo decoded from the settings' base64 and scaled from its real pixel
// size into a box `max_ancho` by 35 mm, proportions kept.
std::optional<Elemento> logo(const std::string& base64, double max_ancho) {
  // A missing, undecodable or empty image is no error: the result is empty and cabecera leaves a
  // gap instead.
  if (base64.empty()) return std::nullopt;
  auto bytes = decodificar_base64(base64);
  if (!bytes) return std::nullopt;
  auto img = pdf::Imagen::desde_bytes(
      std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
  if (!img || img->ancho() <= 0 || img->alto() <= 0) return std::nullopt;
  double w = img->ancho(), h = img->alto();
  // The smaller ratio wins, so both limits hold. A 400 by 100 pixel logo with 84 mm available is
  // held by its width and prints 84 by 21 mm. A small logo is enlarged in the same way.
  double escala = std::min(std::min(mm(84), max_ancho) / w, mm(35) / h);
  Elemento e;
  e.tipo = Elemento::Tipo::Imagen;
  // The image is moved from here on, which is why its size was read before.
  e.imagen = std::make_shared<pdf::Imagen>(std::move(*img));
  e.ancho_pt = w * escala;
  e.alto_pt = h * escala;
  e.relleno = {1, 0, 1, 0};
  return e;
}

// The access key as Code128 bars: the compact symbol (set C for digit
// pairs) fits the cell with bars a quarter of a millimetre wide, which any
// scanner and the authority's readers resolve on paper.
std::optional<Elemento> barras(const std::string& clave, double ancho_celda) {
  // A key that cannot be encoded costs the bars but not the document: a warning goes to the error
  // stream and the key is still printed as text.
  auto c = pdf::codificar_code128_compacto(clave);
  if (!c) {
    std::cerr << "Warning: No se pudo generar barcode Code128: " << c.error() << '\n';
    return std::nullopt;
  }
  // Light modules on both sides give readers the blank margin that Code128 needs. They are part of
  // the module list, so centring and scaling include them.
  constexpr int kZona = 10;
  Elemento e;
  e.tipo = Elemento::Tipo::Barras;
  e.modulos.assign(kZona, false);
  e.modulos.insert(e.modulos.end(), c->modulos.begin(), c->modulos.end());
  e.modulos.insert(e.modulos.end(), kZona, false);
  // With 84 mm available, 200 modules stay at 0.25 mm and take 50 mm, while 400 would shrink to
  // 0.21 mm to fit.
  double modulo = std::min(mm(0.25), ancho_celda / e.modulos.size());
  e.ancho_pt = modulo * e.modulos.size();
  e.alto_pt = mm(13.5);
  return e;
}

}  // namespace

// Collects the business data in the left list and the authorisation data in the right one, then
// draws both as a single row, so the two boxes have equal height.
void cabecera(Maqueta& m, const Cabecera& c) {
  using pdf::negrita;
  using pdf::regular;
  Relleno r{2, 3, 2, 3};
  // Must match the width that the fila call below gives each cell: half the page less the side
  // padding. The logo and the bars are sized from it.
  double ancho_celda = m.documento().ancho_util() / 2 - mm(r.izquierda + r.derecha);

  Lista izq;
  if (auto l = logo(c.logo_base64, ancho_celda)) izq.push_back(*l);
  else izq.push_back(espacio(8));
  izq.push_back(espacio(0.3));
  izq.push_back(celda(c.nombre_negocio, negrita(14)));
  // A trade name equal to the business name would print the same text twice.
  if (!c.nombre_comercial.empty() && c.nombre_comercial != c.nombre_negocio)
    izq.push_back(celda(c.nombre_comercial, regular(10)));
  izq.push_back(espacio(0.3));
  if (!c.direccion.empty())
    izq.push_back(celda("Dirección Matriz: " + c.direccion, regular(9)));
  // Without an establishment address the head office one serves for the branch line, which prints
  // only when the caller asks for it.
  const std::string& sucursal = c.direccion_establecimiento.empty() ? c.direccion : c.direccion_establecimiento;
  if (c.direccion_sucursal && !sucursal.empty())
    izq.push_back(celda("Dirección Sucursal: " + sucursal, regular(9)));
  if (!c.telefono.empty()) izq.push_back(celda("Tel: " + c.telefono, regular(9)));
  izq.push_back(espacio(0.3));
  izq.push_back(celda(std::string("OBLIGADO A LLEVAR CONTABILIDAD: ") + (c.obligado_contabilidad ? "SI" : "NO"),
                      negrita(9)));
  if (c.resolucion_agente && !c.resolucion_agente->empty())
    izq.push_back(celda("AGENTE DE RETENCIÓN Res. No.: " + *c.resolucion_agente, negrita(9)));
  if (!c.leyenda_regimen.empty()) {
    izq.push_back(espacio(0.2));
    izq.push_back(celda(c.leyenda_regimen, negrita(8)));
  }
  izq.push_back(espacio(0.5));

  Lista der;
  der.push_back(espacio(0.3));
  der.push_back(celda("R.U.C.:  " + c.ruc, negrita(10)));
  der.push_back(espacio(0.3));
  der.push_back(celda(c.titulo, negrita(c.puntos_titulo)));
  der.push_back(celda("No. " + c.numero, regular(c.puntos_numero)));
  der.push_back(espacio(0.3));
  der.push_back(celda("NÚMERO DE AUTORIZACIÓN", negrita(9)));
  der.push_back(celda(c.numero_autorizacion, regular(7)));
  der.push_back(espacio(0.3));
  der.push_back(celda("FECHA Y HORA DE AUTORIZACIÓN", negrita(9)));
  der.push_back(celda(c.fecha_autorizacion, regular(9)));
  der.push_back(espacio(0.3));
  der.push_back(celda("AMBIENTE:    " + c.ambiente, regular(9)));
  der.push_back(celda("EMISIÓN:     NORMAL", regular(9)));
  der.push_back(espacio(0.3));
  der.push_back(celda("CLAVE DE ACCESO:", negrita(9)));
  der.push_back(espacio(0.3));
  // An empty key has no bars to draw. The text below them stays readable when the bars could not
  // be made.
  if (!c.clave_acceso.empty())
    if (auto b = barras(c.clave_acceso, ancho_celda)) der.push_back(*b);
  der.push_back(espacio(0.3));
  der.push_back(suelto(c.clave_acceso, regular(7, Alinear::Centro)));
  der.push_back(espacio(0.3));

  m.fila({izq, der}, {1, 1}, true, r);
}

// The default applies only when the key is missing. A setting stored as an empty text comes back
// empty, so a blank business name is not replaced.
std::string valor(const Configuracion& c, const std::string& k, const std::string& def) {
  auto it = c.find(k);
  return it == c.end() ? def : it->second;
}

// Fills just what comes from the settings. Title, number, authorisation, environment and access
// key are left to the caller, and the branch address line is not requested here.
Cabecera cabecera_contable(const Configuracion& config, bool obligado_contabilidad) {
  Cabecera c;
  c.nombre_negocio = valor(config, "nombre_negocio", ajustes::kNombreNegocioImpreso);
  c.ruc = valor(config, "ruc");
  c.direccion = valor(config, "direccion");
  c.telefono = valor(config, "telefono");
  c.leyenda_regimen = leyenda_regimen(valor(config, "regimen"));
  c.obligado_contabilidad = obligado_contabilidad;
  c.logo_base64 = valor(config, "logo_negocio");
  return c;
}

// The environment is printed as given, so callers pass the label from ambiente_de and not the bare
// digit.
std::vector<std::string> pie_contable(const std::string& ambiente) {
  return {"Este documento es una Representación Impresa de un Comprobante Electrónico (RIDE)",
          "Conforme a la normativa del Servicio de Rentas Internas - SRI Ecuador",
          "Generado por Zarquentovila POS — Ambiente: " + ambiente};
}

}  // namespace pos::sri::ride
