/*
 * Turns label data into a PDF sheet in three stages: a preset gives the page, the label's width
 * gives the font and bar sizes, and rows of cells are measured and then drawn. The renderer draws
 * the modules already stored in a label and encodes nothing itself, so barras_de_etiqueta has to
 * run first for bars to appear. Measuring comes before drawing because a row is placed with the
 * height of its tallest cell.
 */
#include "printing/etiquetas_pdf.hpp"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "pdf/code128.hpp"
#include "pdf/ean13.hpp"
#include "util/texto.hpp"
#include "util/money.hpp"

namespace pos::impresion {

namespace {

int limitar_columnas(int c) { return std::clamp(c, 1, 6); }

// A barcode module is two pixels of a 300 dpi raster, times the label's scale.
constexpr double kModuloMm = 2 * 25.4 / 300;
// Sixty pixels at 300 dpi, 5.08 mm, before escala_y is applied.
constexpr double kAltoBarrasMm = 60 * 25.4 / 300;

}  // namespace

PaginaEtiquetas pagina_de_preset(const std::optional<std::string>& preset, int columnas,
                                 std::optional<double> ancho_mm, std::optional<double> alto_mm,
                                 std::optional<double> margen_arriba, std::optional<double> margen_izquierda) {
  const std::string p = preset.value_or("a4");
  PaginaEtiquetas r;
  r.margen_arriba = margen_arriba.value_or(5);
  r.margen_izquierda = margen_izquierda.value_or(5);
  r.columnas = limitar_columnas(columnas);
  // One label fills the page here, so the requested columns are dropped. The margins can only
  // shrink: with a cap of 3, a margin of 5 becomes 3 and a margin of 1 stays 1.
  auto etiquetadora = [&](double ancho, double alto, double tope) {
    r.pagina = {ancho, alto};
    r.columnas = 1;
    r.margen_arriba = std::min(r.margen_arriba, tope);
    r.margen_izquierda = std::min(r.margen_izquierda, tope);
  };
  if (p == "avery_65") {
    r.columnas = 5;
  } else if (p == "avery_24") {
    r.columnas = 3;
  } else if (p == "rollo_80") {
    r.pagina = {80, 297};
  } else if (p == "zebra_100x50") {
    etiquetadora(100, 50, 3);
  } else if (p == "zebra_50x25") {
    etiquetadora(50, 25, 3);
  } else if (p == "zebra_50x30") {
    etiquetadora(50, 30, 3);
  } else if (p == "zebra_100x150") {
    etiquetadora(100, 150, 5);
  } else if (p == "personalizado") {
    // The one preset that reads the caller's page size; a missing side falls back to its A4
    // measure on its own.
    r.pagina = {ancho_mm.value_or(210), alto_mm.value_or(297)};
  }
  return r;
}

// The first threshold reached wins, so the rows must stay ordered from wide to narrow. The
// renderer passes the width left after the side margins: a 50 mm page with 3 mm margins gives 44
// and lands in the 40 row.
MedidasEtiqueta medidas_de_etiqueta(double w) {
  if (w >= 100) return {10, 12, 7, 3.0, 1.5, 3, 30};
  if (w >= 70) return {9, 10, 7, 2.5, 1.2, 3, 30};
  if (w >= 55) return {8, 9, 7, 1.8, 1.0, 3, 30};
  if (w >= 50) return {7, 8, 6, 1.3, 0.8, 3, 30};
  if (w >= 40) return {7, 8, 6, 1.3, 0.8, 2, 22};
  if (w >= 30) return {6, 7, 5, 1.0, 0.7, 2, 22};
  if (w >= 25) return {6, 7, 5, 1.0, 0.7, 1, 15};
  return {5, 6, 4, 0.6, 0.5, 1, 15};
}

std::string nombre_corto(std::string_view nombre, std::size_t limite) {
  if (contar_caracteres(nombre) <= limite) return std::string(nombre);
  // Keeps the unsigned subtraction from wrapping for limits under 3, where only the dots remain. A
  // limit of 15 keeps 12 characters.
  std::size_t n = limite >= 3 ? limite - 3 : 0;
  return std::string(nombre.substr(0, desplazamiento_caracteres(nombre, n))) + "...";
}

Etiqueta barras_de_etiqueta(Etiqueta e) {
  e.modulos.clear();
  if (e.codigo.empty()) return e;
  // Tested first because the same thirteen digits could also be encoded as Code128. The quiet
  // zones are uneven here, 11 modules on the left and 7 on the right.
  if (pdf::es_ean13_valido(e.codigo)) {
    e.modulos = pdf::modulos_ean13(e.codigo);
    e.zona_izquierda = 11;
    e.zona_derecha = 7;
    return e;
  }
  // A text of an even number of digits goes wholly in set C, anything else
  // printable in set B; a character outside both leaves the label without bars.
  if (auto s = pdf::codificar_code128(e.codigo)) {
    e.modulos = std::move(s->modulos);
    e.zona_izquierda = e.zona_derecha = 10;
  }
  return e;
}

namespace {

struct Linea {
  std::string texto;
  pdf::Texto estilo;
};

// What one cell shows, measured: the barcode's size and the wrapped lines.
struct CeldaEtiqueta {
  // Borrowed from the caller's vector, which must outlive the cell.
  const Etiqueta* e = nullptr;
  double barras_ancho = 0, barras_alto = 0;
  std::vector<Linea> lineas;
  double alto = 0;
};

CeldaEtiqueta medir_celda(const pdf::Documento& doc, const Etiqueta& e, const MedidasEtiqueta& m, double ancho_pt) {
  CeldaEtiqueta c;
  c.e = &e;
  // The floor of one point keeps the wrapping width positive when the margins use up the whole
  // cell.
  const double interior = std::max(ancho_pt - 2 * pdf::mm(m.margen_mm), 1.0);
  double alto = 2 * pdf::mm(m.margen_mm);
  if (!e.modulos.empty()) {
    const double total = static_cast<double>(e.modulos.size() + e.zona_izquierda + e.zona_derecha);
    // Bars too wide for the cell are squeezed to the interior. With 95 modules plus 18 of quiet
    // zone at scale 1.3 the width is about 24.9 mm, which fits the 36 mm interior of a 40 mm
    // label.
    c.barras_ancho = std::min(pdf::mm(total * kModuloMm * m.escala_x), interior);
    c.barras_alto = pdf::mm(kAltoBarrasMm * m.escala_y);
    alto += c.barras_alto;
  }
  auto agregar = [&](const std::string& texto, pdf::Texto estilo) {
    for (auto& l : doc.partir_lineas(texto, estilo, interior)) {
      c.lineas.push_back({l, estilo});
      alto += doc.alto_linea(estilo);
    }
  };
  // The order of these calls is the printed order below the bars: code, name, price.
  if (e.mostrar_codigo && !e.codigo.empty()) agregar(e.codigo, pdf::regular(m.codigo_pt));
  agregar(e.nombre, pdf::negrita(m.nombre_pt));
  if (e.mostrar_precio) agregar(dinero(e.precio), pdf::negrita(m.precio_pt));
  alto += 0.3 * doc.alto_linea_base();
  c.alto = alto;
  return c;
}

void dibujar_celda(cairo_t* cr, const pdf::Familia& fam, const CeldaEtiqueta& c, const MedidasEtiqueta& m, double x, double y,
                   double ancho) {
  const double margen = pdf::mm(m.margen_mm);
  const double interior = ancho - 2 * margen;
  double cy = y + margen;
  if (!c.e->modulos.empty()) {
    const auto& mod = c.e->modulos;
    const double total = static_cast<double>(mod.size() + c.e->zona_izquierda + c.e->zona_derecha);
    // Dividing the fitted width by the full module count, quiet zones included, shrinks bars and
    // blanks in the same proportion when the width was capped.
    const double mw = c.barras_ancho / total;
    const double x0 = x + margen + (interior - c.barras_ancho) / 2 + c.e->zona_izquierda * mw;
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (std::size_t i = 0; i < mod.size();) {
      if (!mod[i]) {
        ++i;
        continue;
      }
      // Adjacent dark modules become one rectangle, so antialiasing leaves no pale seams inside a
      // wide bar.
      std::size_t j = i;
      while (j < mod.size() && mod[j]) ++j;
      cairo_rectangle(cr, x0 + static_cast<double>(i) * mw, cy, static_cast<double>(j - i) * mw, c.barras_alto);
      i = j;
    }
    cairo_fill(cr);
    cy += c.barras_alto;
  }
  for (const auto& l : c.lineas) {
    cairo_set_font_face(cr, fam.cara(l.estilo.negrita, false));
    cairo_set_font_size(cr, l.estilo.puntos);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // cairo places text by its baseline, so the ascent is added to the top of the line.
    cairo_move_to(cr, x + margen, cy + fe.ascent);
    cairo_show_text(cr, l.texto.c_str());
    cy += fe.height;
  }
}

}  // namespace

Result<std::vector<uint8_t>> renderizar_etiquetas_pdf(const PaginaEtiquetas& p, const std::vector<Etiqueta>& etiquetas,
                                                      const std::filesystem::path& fuentes) {
  auto fam = pdf::Familia::cargar(fuentes);
  if (!fam) return fail(fam.error());
  pdf::Documento doc(p.pagina,
                     {p.margen_arriba, p.margen_izquierda, p.margen_arriba, p.margen_izquierda}, *fam, "Etiquetas");
  // At least one column, since this value divides the width and is also the loop's step.
  const int cols = std::max(p.columnas, 1);
  const double ancho_mm = (p.pagina.ancho_mm - 2 * p.margen_izquierda) / cols;
  const MedidasEtiqueta m = medidas_de_etiqueta(ancho_mm);
  const double ancho_pt = doc.ancho_util() / cols;
  for (std::size_t i = 0; i < etiquetas.size(); i += static_cast<std::size_t>(cols)) {
    std::vector<CeldaEtiqueta> fila;
    double alto = 0;
    // The last row may hold fewer labels; its cells keep the normal column width.
    for (std::size_t k = i; k < std::min(etiquetas.size(), i + cols); ++k) {
      fila.push_back(medir_celda(doc, etiquetas[k], m, ancho_pt));
      alto = std::max(alto, fila.back().alto);
    }
    doc.bloque(alto, [&](cairo_t* cr, double x, double y, double) {
      for (std::size_t k = 0; k < fila.size(); ++k)
        dibujar_celda(cr, **fam, fila[k], m, x + static_cast<double>(k) * ancho_pt, y, ancho_pt);
    });
  }
  auto bytes = doc.terminar();
  if (!bytes) return fail(bytes.error());
  return bytes;
}

}  // namespace pos::impresion
