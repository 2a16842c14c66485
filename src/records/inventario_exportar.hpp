#pragma once
// Rows of the inventory files: the product list as CSV cells and the valued
// inventory of the spreadsheet and the PDF. They are read from the database
// by column name and never sent to the window.
#include <optional>
#include <string>

#include "records/record.hpp"

namespace pos {

// One active product of the inventory CSV. A value of the wrong kind reads
// as absent and is written as an empty cell, or 0.00 for a number.
struct FilaCsvInventario {
  std::optional<std::string> codigo;
  std::optional<std::string> nombre;
  std::optional<std::string> categoria;
  std::optional<double> precio_costo;
  std::optional<double> precio_venta;
  std::optional<double> iva_porcentaje;
  std::optional<double> stock_actual;
  std::optional<double> stock_minimo;
  std::optional<std::string> unidad_medida;
  std::optional<std::string> es_servicio;  // "Si" or "No"
  POS_RECORD(FilaCsvInventario, POS_ALL, POS_OPT(codigo), POS_OPT(nombre), POS_OPT(categoria), POS_COSTO(POS_OPT(precio_costo)),
             POS_OPT(precio_venta), POS_OPT(iva_porcentaje), POS_OPT(stock_actual), POS_OPT(stock_minimo),
             POS_OPT(unidad_medida), POS_OPT(es_servicio))
};

// One stock-controlled product of the valued inventory's files, as the
// valued inventory reckons it.
struct FilaInventarioValorizado {
  std::string codigo;
  std::string nombre;
  std::string categoria;
  double stock_actual = 0;
  double stock_minimo = 0;
  double precio_costo = 0;
  double precio_venta = 0;
  double valor_costo = 0;
  double valor_venta = 0;
  std::string estado_stock;  // "STOCK_NEGATIVO", "SIN_STOCK", "BAJO" or "OK"
  double utilidad_potencial = 0;
  POS_RECORD(FilaInventarioValorizado, POS_ALL, POS_REQ(codigo), POS_REQ(nombre), POS_REQ(categoria),
             POS_REQ(stock_actual), POS_REQ(stock_minimo), POS_COSTO(POS_REQ(precio_costo)), POS_REQ(precio_venta),
             POS_COSTO(POS_REQ(valor_costo)), POS_REQ(valor_venta), POS_REQ(estado_stock), POS_COSTO(POS_DEF(utilidad_potencial)))
};

}  // namespace pos
