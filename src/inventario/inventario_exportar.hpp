#pragma once
// Inventory files written to the path the person chose: the product list as
// CSV, and the valued inventory as a spreadsheet and as a PDF.
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "app/registry.hpp"
#include "records/inventario_exportar.hpp"

namespace pos {

// The filters of the valued inventory; absent means no filter.
struct FiltrosInventario {
  std::optional<std::string> categoria_nombre;  // exact name; empty or "TODAS": every category
  std::optional<std::string> busqueda;          // in the name or the code, ignoring case; empty: none
  std::optional<std::string> estado_filtro;     // "STOCK_NEGATIVO", "SIN_STOCK", "BAJO", "OK"; empty or "TODOS": every state
};

struct InventarioValorizado {
  std::vector<FilaInventarioValorizado> filas;  // by name
  double total_costo = 0;                       // the products' values summed in cents
  double total_venta = 0;
};

// The active stock-controlled products (no services) that pass the filters,
// with their totals: the valued inventory report's rows, whole.
Result<InventarioValorizado> consultar_inventario_valorizado(Conn& c, const FiltrosInventario& f);

// exportar_inventario_csv, exportar_inventario_xlsx, exportar_inventario_pdf.
void register_inventario_exportar(CommandRegistry& reg);

}  // namespace pos
