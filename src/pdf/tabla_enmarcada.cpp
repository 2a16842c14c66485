/*
 * Lays out table rows as framed blocks on a paged document. The constructor fixes the column
 * widths; encabezado and fila check the cell count against them and pass the row to dibujar, which
 * wraps the text, measures the row, reserves its space and then draws it.
 */
#include "pdf/tabla_enmarcada.hpp"

#include <cairo.h>

#include <algorithm>
#include <numeric>

namespace pos::pdf {

TablaEnmarcada::TablaEnmarcada(Documento& doc, const Familia& fam, std::vector<double> pesos, double margen_lado_mm,
                               double margen_alto_mm)
    : doc_(doc), fam_(fam), margen_lado_(mm(margen_lado_mm)), margen_alto_(mm(margen_alto_mm)) {
  double suma = std::accumulate(pesos.begin(), pesos.end(), 0.0);
  // Weights 1, 1 and 2 on a text width of 400 give 100, 100 and 200; a sum of zero gives zero
  // widths instead of a division by zero.
  for (double p : pesos) anchos_.push_back(suma > 0 ? doc.ancho_util() * p / suma : 0.0);
}

Result<void> TablaEnmarcada::encabezado(std::vector<Celda> celdas) {
  if (celdas.size() != anchos_.size())
    return fail(TipoError::Invalido, "Expected " + std::to_string(anchos_.size()) + " elements in table row, received " +
                std::to_string(celdas.size()));
  encabezado_ = std::move(celdas);
  dibujar(encabezado_, true);
  return {};
}

Result<void> TablaEnmarcada::fila(const std::vector<Celda>& celdas) {
  if (celdas.size() != anchos_.size())
    return fail(TipoError::Invalido, "Expected " + std::to_string(anchos_.size()) + " elements in table row, received " +
                std::to_string(celdas.size()));
  dibujar(celdas, false);
  return {};
}

void TablaEnmarcada::dibujar(const std::vector<Celda>& celdas, bool es_encabezado) {
  std::vector<std::vector<std::string>> lineas(celdas.size());
  double alto = 0;
  for (size_t i = 0; i < celdas.size(); ++i) {
    lineas[i] = doc_.partir_lineas(celdas[i].texto, celdas[i].estilo, std::max(anchos_[i] - 2 * margen_lado_, 1.0));
    // The tallest cell sets the height of the row, and a cell without lines still counts as one.
    alto = std::max(alto, static_cast<double>(std::max<size_t>(lineas[i].size(), 1)) * doc_.alto_linea(celdas[i].estilo));
  }
  alto += 2 * margen_alto_;
  // Read before the space is reserved: a different count afterwards is how a page break is
  // noticed.
  int pagina = doc_.paginas();
  doc_.asegurar_espacio(alto);
  // The heading goes first on the new page; es_encabezado keeps this call from recursing again.
  if (doc_.paginas() != pagina && !es_encabezado && !encabezado_.empty()) dibujar(encabezado_, true);
  doc_.bloque(alto, [&](cairo_t* cr, double x0, double y0, double) {
    double x = x0;
    for (size_t i = 0; i < celdas.size(); ++i) {
      const auto& est = celdas[i].estilo;
      cairo_set_font_face(cr, fam_.cara(est.negrita, est.cursiva));
      cairo_set_font_size(cr, est.puntos);
      cairo_font_extents_t fe;
      cairo_font_extents(cr, &fe);
      double y = y0 + margen_alto_;
      for (const auto& l : lineas[i]) {
        double tx = x + margen_lado_;
        if (est.alinear == Alinear::Derecha) tx = x + anchos_[i] - margen_lado_ - doc_.medir(l, est);
        cairo_move_to(cr, tx, y + fe.ascent);
        cairo_show_text(cr, l.c_str());
        y += doc_.alto_linea(est);
      }
      cairo_set_line_width(cr, 0.5);
      cairo_rectangle(cr, x, y0, anchos_[i], alto);
      cairo_stroke(cr);
      x += anchos_[i];
    }
  });
}

}  // namespace pos::pdf
