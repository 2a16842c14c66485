#pragma once
// The valued inventory: every stocked product that passes the filters, with
// its stock state and its value at cost and at sale price. The one rule its
// report, its totals and its files read.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "db/database.hpp"
#include "inventario/inventario_exportar.hpp"
#include "records/record.hpp"

namespace pos {

// One stocked product with its state and its value: first match wins, below
// zero, at zero, at or below its minimum, fine. A product below zero is worth
// nothing, at cost or at price. Fields in name order: the reply's objects
// list their members that way.
struct ProductoValorizado {
  std::optional<std::string> categoria;
  std::optional<std::string> codigo;
  std::string estado_stock;  // "STOCK_NEGATIVO", "SIN_STOCK", "BAJO" or "OK"
  int64_t id = 0;
  std::string nombre;
  double precio_costo = 0;
  double precio_venta = 0;
  double stock_actual = 0;
  double stock_minimo = 0;
  double utilidad_potencial = 0;
  double valor_costo = 0;
  double valor_venta = 0;
  POS_RECORD(ProductoValorizado, POS_ALL, POS_OPT(categoria), POS_OPT(codigo), POS_REQ(estado_stock), POS_REQ(id),
             POS_REQ(nombre), POS_COSTO(POS_REQ(precio_costo)), POS_REQ(precio_venta), POS_REQ(stock_actual),
             POS_REQ(stock_minimo), POS_COSTO(POS_REQ(utilidad_potencial)), POS_COSTO(POS_REQ(valor_costo)), POS_REQ(valor_venta))
};

// Where a page of the valued inventory starts (after the product of that
// name and id; none: at the first) and the most products it holds.
struct PaginaValorizada {
  std::optional<std::string> despues_nombre;
  std::optional<int64_t> despues_id;
  int64_t filas = 0;
};

// Every active product that keeps stock (combos included) and passes the
// filters, by name, valued, handed to `fn` with the units on hand it was
// valued at; `fn` answers false to stop. With `pagina`, at most one more
// than its rows after its product, so the caller can tell whether another
// page follows. A row that cannot be read (a NULL price) is left out, and a
// failed step ends the walk with the rows read so far. The one rule of the
// valued inventory: its report, its totals and its files.
void recorrer_inventario_valorizado(Conn& c, const FiltrosInventario& f, const PaginaValorizada* pagina,
                                    const std::function<bool(ProductoValorizado&&, double)>& fn);

}  // namespace pos
