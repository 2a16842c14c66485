#pragma once
// The kardex and the inventory figures: read-only commands over the movement
// rows and the products.
#include <optional>
#include <string>
#include <string_view>

#include "app/registry.hpp"
#include "records/inventario.hpp"

namespace pos {

// The kardex listing's statement for the filters present, in the order
// product, first day, last day, type; the limit is the last parameter.
// Each filter is served by an index, and so is the newest-first order.
std::string sql_listar_movimientos(bool producto, bool desde, bool hasta, bool tipo);

// The stored movement `id` as the kardex listing reads it (its product's
// name and code, its readable reason); nothing when there is none. What the
// command that records a movement by hand answers. Throws DbError.
std::optional<MovimientoInventario> leer_movimiento(Conn& c, int64_t id);

// The joins that give a movement `m` its document, by the movement's type:
// `v` the sale and `cp` the purchase its reference names, `prov` that
// purchase's supplier. For statements over `movimientos_inventario m`.
const std::string& sql_documento_de_movimiento();

// The readable reason of a movement over those joins: its stored reason, else
// the document it belongs to ("Venta 001-001-000000012", "Compra 12 - Proveedor").
// An SQL expression; NULL when there is neither.
const std::string& sql_motivo_de_movimiento();

// The LIKE pattern (with ESCAPE '\\') of a person's search text: trimmed, in
// lower case with accented capitals too, its "%" and "_" matching
// themselves. For conditions over minusculas(column), so capitals never
// matter; empty for a text that is only blanks.
std::string patron_de_busqueda(std::string_view texto);

// The condition that a movement `m` of product `p` holds the searched text
// (parameter `?n`, a patron_de_busqueda) in the product's name or code, its
// user, its type or its readable reason. Needs the document joins.
std::string sql_busqueda_de_movimiento(int n);

// The movement types whose `referencia_id` is a purchase, as an SQL list
// ("('INGRESO_COMPRA',...)").
const char* tipos_de_movimiento_de_compra();

// One text cell of the kardex CSV: quoted when it holds a comma, a double
// quote or a line feed (inner quotes doubled), and led by an apostrophe when
// it starts with "=", "+", "-" or "@", so a spreadsheet never reads it as a
// formula.
std::string campo_csv_kardex(std::string_view campo);

// listar_movimientos, resumen_inventario, exportar_kardex_csv,
// listar_productos_stock_negativo.
void register_inventario_kardex(CommandRegistry& reg);

}  // namespace pos
