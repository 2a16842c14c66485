#pragma once
// A table with a thin frame around every cell, drawn row by row on a
// Documento so that a table of any length flows over the pages; the heading
// row opens every page the table continues on. The exported report tables
// use it.
#include <string>
#include <vector>

#include "app/json.hpp"
#include "pdf/documento.hpp"

namespace pos::pdf {

class TablaEnmarcada {
 public:
  // Columns as wide as their share of `pesos` in the text width, with
  // `margen_lado_mm` of room inside each cell at the left and the right and
  // `margen_alto_mm` above and below its text.
  TablaEnmarcada(Documento& doc, const Familia& fam, std::vector<double> pesos, double margen_lado_mm = 2,
                 double margen_alto_mm = 1);

  // Draws the heading row and keeps it for the pages that follow.
  // Fails (nothing drawn) when its cell count is not the column count.
  Result<void> encabezado(std::vector<Celda> celdas);
  // Draws one row; its cells wrap inside their columns. Fails (nothing
  // drawn) when its cell count is not the column count, with
  // "Expected <n> elements in table row, received <m>".
  Result<void> fila(const std::vector<Celda>& celdas);

 private:
  void dibujar(const std::vector<Celda>& celdas, bool es_encabezado);

  Documento& doc_;
  const Familia& fam_;
  std::vector<double> anchos_;
  double margen_lado_;
  double margen_alto_;
  std::vector<Celda> encabezado_;
};

}  // namespace pos::pdf
