#pragma once
// Transfer records of the product catalogue: products, categories,
// presentations, combos, price lists and prices, and the product views of the
// search, the lists and the touch grid.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace pos {

// A product of the catalogue (the `productos` row less `costo_promedio` and the dates).
struct Producto {
  std::optional<int64_t> id;
  std::optional<std::string> codigo;
  std::optional<std::string> codigo_barras;
  std::string nombre;
  std::optional<std::string> descripcion;
  std::optional<int64_t> categoria_id;
  double precio_costo = 0;
  double precio_venta = 0;
  double precio_minimo = 0;
  double iva_porcentaje = 0;
  bool incluye_iva = false;
  double stock_actual = 0;
  double stock_minimo = 0;
  std::string unidad_medida;
  bool es_servicio = false;
  bool activo = true;
  std::optional<std::string> imagen;
  bool requiere_serie = false;
  bool requiere_caducidad = false;
  bool no_controla_stock = false;
  std::string tipo_producto = "SIMPLE";
  std::string destino_preparacion = "COCINA";
  POS_RECORD(Producto, 17, POS_OPT(id), POS_OPT(codigo), POS_OPT(codigo_barras), POS_REQ(nombre), POS_OPT(descripcion),
             POS_OPT(categoria_id), POS_REQ(precio_costo), POS_REQ(precio_venta), POS_DEF(precio_minimo),
             POS_REQ(iva_porcentaje), POS_REQ(incluye_iva), POS_REQ(stock_actual), POS_REQ(stock_minimo),
             POS_REQ(unidad_medida), POS_REQ(es_servicio), POS_REQ(activo), POS_OPT(imagen), POS_DEF(requiere_serie),
             POS_DEF(requiere_caducidad), POS_DEF(no_controla_stock), POS_DEF(tipo_producto),
             POS_DEF(destino_preparacion))
};

struct Categoria {
  std::optional<int64_t> id;
  std::string nombre;
  std::optional<std::string> descripcion;
  bool activo = true;
  POS_RECORD(Categoria, POS_ALL, POS_OPT(id), POS_REQ(nombre), POS_OPT(descripcion), POS_REQ(activo))
};

// A pack in which a product is bought or dispatched.
struct ProductoPresentacion {
  std::optional<int64_t> id;
  int64_t producto_id = 0;
  std::string nombre;
  double factor = 0;
  std::optional<double> precio_costo;
  std::optional<std::string> codigo_barras;
  bool activo = true;
  int64_t orden = 0;
  POS_RECORD(ProductoPresentacion, 4, POS_OPT(id), POS_REQ(producto_id), POS_REQ(nombre), POS_REQ(factor),
             POS_OPT(precio_costo), POS_OPT(codigo_barras), POS_DEF(activo), POS_DEF(orden))
};

// A distinct pack size already in use, offered as a suggestion.
struct PresentacionUnica {
  std::string nombre;
  double factor = 0;
  int64_t usos = 0;
  POS_RECORD(PresentacionUnica, POS_ALL, POS_REQ(nombre), POS_REQ(factor), POS_REQ(usos))
};

// A choice group of a flexible combo.
struct ComboGrupo {
  std::optional<int64_t> id;
  int64_t producto_padre_id = 0;
  std::string nombre;
  int64_t minimo = 0;
  int64_t maximo = 0;
  int64_t orden = 0;
  POS_RECORD(ComboGrupo, 5, POS_OPT(id), POS_REQ(producto_padre_id), POS_REQ(nombre), POS_REQ(minimo),
             POS_REQ(maximo), POS_DEF(orden))
};

// One component of a combo; the hijo_ fields describe the component product
// in the listings and are ignored when saving.
struct ComboComponente {
  std::optional<int64_t> id;
  int64_t producto_padre_id = 0;
  int64_t producto_hijo_id = 0;
  double cantidad = 0;
  std::optional<int64_t> grupo_id;
  int64_t orden = 0;
  double precio_extra = 0;
  std::optional<std::string> etiqueta;
  std::optional<std::string> hijo_nombre;
  std::optional<std::string> hijo_codigo;
  std::optional<double> hijo_precio_venta;
  std::optional<double> hijo_precio_costo;
  std::optional<double> hijo_stock_actual;
  std::optional<std::string> hijo_unidad_medida;
  std::optional<bool> hijo_no_controla_stock;
  std::optional<bool> hijo_es_servicio;
  POS_RECORD(ComboComponente, 4, POS_OPT(id), POS_REQ(producto_padre_id), POS_REQ(producto_hijo_id), POS_REQ(cantidad),
             POS_OPT(grupo_id), POS_DEF(orden), POS_DEF(precio_extra), POS_OPT(etiqueta), POS_OPT(hijo_nombre),
             POS_OPT(hijo_codigo), POS_OPT(hijo_precio_venta), POS_OPT(hijo_precio_costo), POS_OPT(hijo_stock_actual),
             POS_OPT(hijo_unidad_medida), POS_OPT(hijo_no_controla_stock), POS_OPT(hijo_es_servicio))
};

// A product created while a supplier's electronic invoice is imported.
struct NuevoProductoSimple {
  std::optional<std::string> codigo;
  std::string nombre;
  std::optional<int64_t> categoria_id;
  double iva_porcentaje = 0;
  POS_RECORD(NuevoProductoSimple, POS_ALL, POS_OPT(codigo), POS_REQ(nombre), POS_OPT(categoria_id),
             POS_REQ(iva_porcentaje))
};

// One line of a stock count.
struct AjusteLoteItem {
  int64_t producto_id = 0;
  double stock_real = 0;
  POS_RECORD(AjusteLoteItem, POS_ALL, POS_REQ(producto_id), POS_REQ(stock_real))
};

struct ListaPrecio {
  std::optional<int64_t> id;
  std::string nombre;
  std::optional<std::string> descripcion;
  bool es_default = false;
  bool activo = true;
  POS_RECORD(ListaPrecio, POS_ALL, POS_OPT(id), POS_REQ(nombre), POS_OPT(descripcion), POS_REQ(es_default),
             POS_REQ(activo))
};

// The price of one product in one price list, as guardar_precios_producto receives it.
struct PrecioProducto {
  int64_t lista_precio_id = 0;
  int64_t producto_id = 0;
  double precio = 0;
  POS_RECORD(PrecioProducto, POS_ALL, POS_REQ(lista_precio_id), POS_REQ(producto_id), POS_REQ(precio))
};

// A product's price in an active list, as obtener_precios_producto answers it.
struct PrecioListaProducto {
  int64_t lista_precio_id = 0;
  std::string lista_nombre;
  double precio = 0;
  POS_RECORD(PrecioListaProducto, POS_ALL, POS_REQ(lista_precio_id), POS_REQ(lista_nombre), POS_REQ(precio))
};

// A request for a sheet of price labels.
struct EtiquetaConfig {
  std::vector<int64_t> producto_ids;
  int64_t cantidad_por_producto = 0;
  int64_t columnas = 0;
  bool mostrar_precio = false;
  bool mostrar_codigo = false;
  std::optional<int64_t> lista_precio_id;
  std::optional<std::string> preset;
  std::optional<double> ancho_mm;
  std::optional<double> alto_mm;
  std::optional<double> margen_top_mm;
  std::optional<double> margen_left_mm;
  POS_RECORD(EtiquetaConfig, 5, POS_REQ(producto_ids), POS_REQ(cantidad_por_producto), POS_REQ(columnas),
             POS_REQ(mostrar_precio), POS_REQ(mostrar_codigo), POS_OPT(lista_precio_id), POS_OPT(preset),
             POS_OPT(ancho_mm), POS_OPT(alto_mm), POS_OPT(margen_top_mm), POS_OPT(margen_left_mm))
};

// A product as the search, the product lists and the best sellers show it.
struct ProductoResumen {
  int64_t id = 0;
  std::optional<std::string> codigo;
  std::optional<std::string> codigo_barras;
  std::string nombre;
  double precio_venta = 0;
  double precio_costo = 0;
  double precio_minimo = 0;
  double iva_porcentaje = 0;
  bool incluye_iva = false;
  double stock_actual = 0;
  double stock_minimo = 0;
  std::optional<std::string> categoria_nombre;
  std::optional<double> precio_lista;
  bool tiene_imagen = false;
  bool es_servicio = false;
  bool no_controla_stock = false;
  POS_RECORD(ProductoResumen, POS_ALL, POS_REQ(id), POS_OPT(codigo), POS_OPT(codigo_barras), POS_REQ(nombre),
             POS_REQ(precio_venta), POS_REQ(precio_costo), POS_REQ(precio_minimo), POS_REQ(iva_porcentaje),
             POS_REQ(incluye_iva), POS_REQ(stock_actual), POS_REQ(stock_minimo), POS_OPT(categoria_nombre),
             POS_OPT(precio_lista), POS_REQ(tiene_imagen), POS_REQ(es_servicio), POS_REQ(no_controla_stock))
};
// The same view under the name the LAN terminal API uses.
using ProductoBusqueda = ProductoResumen;

// A product as the touch sale grid shows it.
struct ProductoTactil {
  int64_t id = 0;
  std::string nombre;
  double precio_venta = 0;
  double iva_porcentaje = 0;
  bool incluye_iva = false;
  double stock_actual = 0;
  std::optional<int64_t> categoria_id;
  std::optional<std::string> categoria_nombre;
  std::optional<std::string> imagen;
  bool es_servicio = false;
  bool no_controla_stock = false;
  std::string tipo_producto = "SIMPLE";
  std::optional<double> stock_combo;
  std::optional<std::string> descripcion;
  std::optional<std::string> codigo;
  std::optional<std::string> codigo_barras;
  POS_RECORD(ProductoTactil, POS_ALL, POS_REQ(id), POS_REQ(nombre), POS_REQ(precio_venta), POS_REQ(iva_porcentaje),
             POS_REQ(incluye_iva), POS_REQ(stock_actual), POS_OPT(categoria_id), POS_OPT(categoria_nombre),
             POS_OPT(imagen), POS_REQ(es_servicio), POS_REQ(no_controla_stock), POS_REQ(tipo_producto),
             POS_OPT(stock_combo), POS_OPT(descripcion), POS_OPT(codigo), POS_OPT(codigo_barras))
};

}  // namespace pos
