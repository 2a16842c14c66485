#pragma once
// The stock ledger (kardex): every change of a product's stock writes one
// movement row with the signed quantity and the stock before and after.
#include <cstdint>
#include <optional>
#include <string>

#include "db/database.hpp"
#include "app/registry.hpp"

namespace pos {

// One row of `movimientos_inventario`. `cantidad` is signed (negative lowers
// stock) and the writer keeps stock_nuevo = stock_anterior + cantidad.
struct NuevoMovimiento {
  int64_t producto_id = 0;
  std::string tipo;  // "VENTA", "VENTA_COMBO", "ANULACION_VENTA", ...
  double cantidad = 0;
  double stock_anterior = 0;
  double stock_nuevo = 0;
  std::optional<double> costo_unitario;
  std::optional<int64_t> referencia_id;
  std::optional<std::string> usuario;
  std::optional<int64_t> establecimiento_id;
  std::optional<std::string> motivo;
};

// Stock is kept in thousandths of a product's unit, the least a sale sells
// (ventas::kCantidadMinimaVenta): a sum of fractions (a bill split in thirds)
// leaves no binary remainder behind. Every stock and movement this file
// writes passes through cantidad_de_stock, halves away from zero.
inline constexpr int kDecimalesDeStock = 3;
double cantidad_de_stock(double v);

// Inserts the movement, its stocks in thousandths and its quantity their
// difference; returns its id. Throws DbError, or ImporteInvalido
// when its quantity or resulting stock is not a valid amount. Caller holds
// the lock.
int64_t insertar_movimiento(Conn& c, const NuevoMovimiento& m);

// Adds `delta` (signed, base units) to a product's stock, keeping the sum in
// thousandths, and stamps `updated_at`. Throws DbError, or ImporteInvalido
// when `delta` is not a valid amount. Caller holds the lock.
void sumar_stock_producto(Conn& c, int64_t producto_id, double delta);

// Adds `delta` to the product's stock in one establishment when that row
// exists, keeping the sum in thousandths; never creates it. Throws DbError, or ImporteInvalido when `delta`
// is not a valid amount. Caller holds the lock.
void sumar_stock_establecimiento(Conn& c, int64_t producto_id, int64_t establecimiento_id, double delta);

// The product's stock, or nothing when the product does not exist or its
// stock is not a number. Caller holds the lock.
std::optional<double> leer_stock_producto(Conn& c, int64_t producto_id);

// registrar_movimiento and ajustar_stock_lote: stock entered by hand, each in
// one transaction, by the signed-in user.
void register_inventario_movimientos(CommandRegistry& reg);

}  // namespace pos
