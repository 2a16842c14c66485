#pragma once
// Transfer records of the inventory screens: one kardex movement, the
// products below zero, transfers between establishments and one
// establishment's stock of a product. The month's figures (ResumenInventario)
// are in records/ventas.hpp, a stock-count line (AjusteLoteItem) and the
// label request (EtiquetaConfig) in records/catalogo.hpp.
#include <cstdint>
#include <optional>
#include <string>

#include "records/record.hpp"

namespace pos {

// One row of the kardex (`movimientos_inventario`).
struct MovimientoInventario {
  std::optional<int64_t> id;
  int64_t producto_id = 0;
  std::optional<std::string> producto_nombre;
  std::optional<std::string> producto_codigo;
  std::string tipo;
  double cantidad = 0;
  double stock_anterior = 0;
  double stock_nuevo = 0;
  std::optional<double> costo_unitario;
  std::optional<int64_t> referencia_id;
  std::optional<std::string> motivo;
  std::optional<std::string> usuario;
  std::optional<std::string> created_at;
  POS_RECORD(MovimientoInventario, POS_ALL, POS_OPT(id), POS_REQ(producto_id), POS_OPT(producto_nombre),
             POS_OPT(producto_codigo), POS_REQ(tipo), POS_REQ(cantidad), POS_REQ(stock_anterior), POS_REQ(stock_nuevo),
             POS_COSTO(POS_OPT(costo_unitario)), POS_OPT(referencia_id), POS_OPT(motivo), POS_OPT(usuario), POS_OPT(created_at))
};

struct ProductoStockNegativo {
  int64_t id = 0;
  std::optional<std::string> codigo;
  std::string nombre;
  double stock_actual = 0;
  double precio_costo = 0;
  POS_RECORD(ProductoStockNegativo, POS_ALL, POS_REQ(id), POS_OPT(codigo), POS_REQ(nombre), POS_REQ(stock_actual),
             POS_COSTO(POS_REQ(precio_costo)))
};

// One transfer of one product between two establishments.
struct TransferenciaInventario {
  std::optional<int64_t> id;
  int64_t producto_id = 0;
  std::optional<std::string> producto_nombre;
  int64_t origen_establecimiento_id = 0;
  std::optional<std::string> origen_nombre;
  int64_t destino_establecimiento_id = 0;
  std::optional<std::string> destino_nombre;
  double cantidad = 0;
  std::string estado;
  std::optional<std::string> usuario;
  std::optional<std::string> created_at;
  std::optional<std::string> recibida_at;
  POS_RECORD(TransferenciaInventario, POS_ALL, POS_OPT(id), POS_REQ(producto_id), POS_OPT(producto_nombre),
             POS_REQ(origen_establecimiento_id), POS_OPT(origen_nombre), POS_REQ(destino_establecimiento_id),
             POS_OPT(destino_nombre), POS_REQ(cantidad), POS_REQ(estado), POS_OPT(usuario), POS_OPT(created_at),
             POS_OPT(recibida_at))
};

// One establishment's figure of one product.
struct StockEstablecimiento {
  int64_t establecimiento_id = 0;
  std::string establecimiento_nombre;
  std::string establecimiento_codigo;
  double stock_actual = 0;
  double stock_minimo = 0;
  POS_RECORD(StockEstablecimiento, POS_ALL, POS_REQ(establecimiento_id), POS_REQ(establecimiento_nombre),
             POS_REQ(establecimiento_codigo), POS_REQ(stock_actual), POS_REQ(stock_minimo))
};

}  // namespace pos
