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
             POS_OPT(categoria_id), POS_COSTO(POS_REQ(precio_costo)), POS_REQ(precio_venta), POS_DEF(precio_minimo),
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
             POS_COSTO(POS_OPT(precio_costo)), POS_OPT(codigo_barras), POS_DEF(activo), POS_DEF(orden))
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
  // Whether the component's units are told by serial: a combo sells them with their serials.
  std::optional<bool> hijo_requiere_serie;
  POS_RECORD(ComboComponente, 4, POS_OPT(id), POS_REQ(producto_padre_id), POS_REQ(producto_hijo_id), POS_REQ(cantidad),
             POS_OPT(grupo_id), POS_DEF(orden), POS_DEF(precio_extra), POS_OPT(etiqueta), POS_OPT(hijo_nombre),
             POS_OPT(hijo_codigo), POS_OPT(hijo_precio_venta), POS_COSTO(POS_OPT(hijo_precio_costo)), POS_OPT(hijo_stock_actual),
             POS_OPT(hijo_unidad_medida), POS_OPT(hijo_no_controla_stock), POS_OPT(hijo_es_servicio),
             POS_OPT(hijo_requiere_serie))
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
// A component of a combo (fixed, or one to choose from) whose units are told
// by serial number.
struct ComponentePorSerie {
  int64_t producto_id = 0;
  std::string nombre;
  POS_RECORD(ComponentePorSerie, POS_ALL, POS_REQ(producto_id), POS_REQ(nombre))
};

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
  // Given by the whole listing a client till copies for when its server is
  // away (listar_productos): how the product is sold, whether by serial, and
  // which of its combo components are, so the till knows at once a sale only
  // its server can make.
  std::optional<std::string> tipo_producto;
  std::optional<bool> requiere_serie;
  std::optional<std::vector<ComponentePorSerie>> componentes_por_serie;
  POS_RECORD(ProductoResumen, POS_ALL, POS_REQ(id), POS_OPT(codigo), POS_OPT(codigo_barras), POS_REQ(nombre),
             POS_REQ(precio_venta), POS_COSTO(POS_REQ(precio_costo)), POS_REQ(precio_minimo), POS_REQ(iva_porcentaje),
             POS_REQ(incluye_iva), POS_REQ(stock_actual), POS_REQ(stock_minimo), POS_OPT(categoria_nombre),
             POS_OPT(precio_lista), POS_REQ(tiene_imagen), POS_REQ(es_servicio), POS_REQ(no_controla_stock),
             POS_OPT(tipo_producto), POS_OPT(requiere_serie), POS_OPT(componentes_por_serie))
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

// ---------------------------------------------------------------- rows the catalogue commands answer with

// A unit type (unit, dozen, box...) with the factor a new unit takes from it.
struct TipoDeUnidad {
  int64_t id = 0;
  std::string nombre;
  std::string abreviatura;
  double factor_default = 1;
  bool es_agrupada = false;
  POS_RECORD(TipoDeUnidad, POS_ALL, POS_REQ(id), POS_REQ(nombre), POS_REQ(abreviatura), POS_REQ(factor_default),
             POS_REQ(es_agrupada))
};

// The price of a sale unit in one price list.
struct PrecioUnidadLista {
  int64_t lista_precio_id = 0;
  double precio = 0;
  POS_RECORD(PrecioUnidadLista, POS_ALL, POS_REQ(lista_precio_id), POS_REQ(precio))
};

// A unit a product is sold in, with its prices per list.
struct UnidadProducto {
  std::optional<std::string> abreviatura;
  bool activa = true;
  bool es_base = false;
  double factor = 0;
  int64_t id = 0;
  std::string nombre;
  int64_t orden = 0;
  double precio = 0;
  std::vector<PrecioUnidadLista> precios_lista;
  std::optional<int64_t> tipo_unidad_id;
  POS_RECORD(UnidadProducto, POS_ALL, POS_OPT(abreviatura), POS_REQ(activa), POS_REQ(es_base), POS_REQ(factor),
             POS_REQ(id), POS_REQ(nombre), POS_REQ(orden), POS_REQ(precio), POS_REQ(precios_lista),
             POS_OPT(tipo_unidad_id))
};

// An expiry batch of one product.
struct LoteProducto {
  int64_t id = 0;
  std::optional<std::string> lote;
  std::string fecha_caducidad;
  double cantidad = 0;
  double cantidad_inicial = 0;
  std::optional<std::string> observacion;
  std::string fecha_ingreso;
  std::optional<std::string> fecha_elaboracion;
  POS_RECORD(LoteProducto, POS_ALL, POS_REQ(id), POS_OPT(lote), POS_REQ(fecha_caducidad), POS_REQ(cantidad),
             POS_REQ(cantidad_inicial), POS_OPT(observacion), POS_REQ(fecha_ingreso), POS_OPT(fecha_elaboracion))
};

// A batch of any product with its expiry state (VENCIDO, POR_VENCER, OK).
struct LoteConEstado {
  int64_t id = 0;
  std::optional<std::string> lote;
  std::string fecha_caducidad;
  double cantidad = 0;
  double cantidad_inicial = 0;
  int64_t producto_id = 0;
  std::string producto_nombre;
  std::optional<std::string> producto_codigo;
  std::optional<std::string> producto_unidad;
  std::string estado;
  int64_t dias_restantes = 0;
  std::optional<std::string> fecha_elaboracion;
  std::string fecha_ingreso;
  std::optional<std::string> observacion;
  std::optional<int64_t> compra_id;
  POS_RECORD(LoteConEstado, POS_ALL, POS_REQ(id), POS_OPT(lote), POS_REQ(fecha_caducidad), POS_REQ(cantidad),
             POS_REQ(cantidad_inicial), POS_REQ(producto_id), POS_REQ(producto_nombre), POS_OPT(producto_codigo),
             POS_OPT(producto_unidad), POS_REQ(estado), POS_REQ(dias_restantes), POS_OPT(fecha_elaboracion),
             POS_REQ(fecha_ingreso), POS_OPT(observacion), POS_OPT(compra_id))
};

// The batch listing with its counts per state.
// A page of the batches, and the figures of every batch the filters let
// through; `hay_mas` when more follow the page.
struct ListadoLotes {
  std::vector<LoteConEstado> lotes;
  int64_t vencidos = 0;
  int64_t por_vencer = 0;
  int64_t ok = 0;
  double total_unidades = 0;
  int64_t dias_alerta = 0;
  bool hay_mas = false;
  POS_RECORD(ListadoLotes, POS_ALL, POS_REQ(lotes), POS_REQ(vencidos), POS_REQ(por_vencer), POS_REQ(ok),
             POS_REQ(total_unidades), POS_REQ(dias_alerta), POS_REQ(hay_mas))
};

// A batch in stock that has expired or is about to.
struct AlertaLote {
  int64_t id = 0;
  std::optional<std::string> lote;
  std::string fecha_caducidad;
  double cantidad = 0;
  int64_t producto_id = 0;
  std::string producto_nombre;
  std::optional<std::string> producto_codigo;
  std::string estado;
  int64_t dias_restantes = 0;
  std::optional<std::string> fecha_elaboracion;
  POS_RECORD(AlertaLote, POS_ALL, POS_REQ(id), POS_OPT(lote), POS_REQ(fecha_caducidad), POS_REQ(cantidad),
             POS_REQ(producto_id), POS_REQ(producto_nombre), POS_OPT(producto_codigo), POS_REQ(estado),
             POS_REQ(dias_restantes), POS_OPT(fecha_elaboracion))
};

struct AlertasCaducidad {
  std::vector<AlertaLote> lotes;
  int64_t vencidos = 0;
  int64_t por_vencer = 0;
  int64_t dias_alerta = 0;
  bool hay_mas = false;
  POS_RECORD(AlertasCaducidad, POS_ALL, POS_REQ(lotes), POS_REQ(vencidos), POS_REQ(por_vencer), POS_REQ(dias_alerta),
             POS_REQ(hay_mas))
};

// One batch whose spreadsheet day numbers were turned into dates.
struct FechasLoteReparadas {
  int64_t id = 0;
  std::string fecha_caducidad_antes;
  std::optional<std::string> fecha_caducidad_despues;
  std::string fecha_elaboracion_antes;
  std::optional<std::string> fecha_elaboracion_despues;
  POS_RECORD(FechasLoteReparadas, POS_ALL, POS_REQ(id), POS_REQ(fecha_caducidad_antes), POS_OPT(fecha_caducidad_despues),
             POS_REQ(fecha_elaboracion_antes), POS_OPT(fecha_elaboracion_despues))
};

// The outcome of the repair: batches looked at, batches changed, the first ten changed.
struct ReparacionFechasLotes {
  int64_t revisados = 0;
  int64_t reparados = 0;
  std::vector<FechasLoteReparadas> ejemplos;
  POS_RECORD(ReparacionFechasLotes, POS_ALL, POS_REQ(revisados), POS_REQ(reparados), POS_REQ(ejemplos))
};

// What a serial's state lets a person do with it: bring a sold one back to
// stock.
struct AccionesSerie {
  bool devolver = false;
  POS_RECORD(AccionesSerie, POS_ALL, POS_REQ(devolver))
};

// A serial number of a product and what became of it.
struct SerieProducto {
  int64_t id = 0;
  std::string serial;
  std::string estado;
  std::optional<int64_t> compra_id;
  std::optional<int64_t> venta_id;
  std::optional<std::string> cliente_nombre;
  std::string fecha_ingreso;
  std::optional<std::string> fecha_venta;
  std::optional<std::string> observacion;
  std::optional<AccionesSerie> acciones;
  POS_RECORD(SerieProducto, POS_ALL, POS_REQ(id), POS_REQ(serial), POS_REQ(estado), POS_OPT(compra_id),
             POS_OPT(venta_id), POS_OPT(cliente_nombre), POS_REQ(fecha_ingreso), POS_OPT(fecha_venta),
             POS_OPT(observacion), POS_OPT(acciones))
};

// A serial still available for sale.
struct SerieDisponible {
  int64_t id = 0;
  std::string serial;
  POS_RECORD(SerieDisponible, POS_ALL, POS_REQ(id), POS_REQ(serial))
};

// A serial found by the search, with its product.
struct SerieEncontrada {
  int64_t id = 0;
  std::string serial;
  std::string estado;
  std::string fecha_ingreso;
  std::optional<std::string> fecha_venta;
  std::optional<std::string> cliente_nombre;
  std::optional<std::string> observacion;
  std::string producto_nombre;
  int64_t producto_id = 0;
  std::optional<AccionesSerie> acciones;
  POS_RECORD(SerieEncontrada, POS_ALL, POS_REQ(id), POS_REQ(serial), POS_REQ(estado), POS_REQ(fecha_ingreso),
             POS_OPT(fecha_venta), POS_OPT(cliente_nombre), POS_OPT(observacion), POS_REQ(producto_nombre),
             POS_REQ(producto_id), POS_OPT(acciones))
};

// What the product form shows of a combo.
struct ResumenCombo {
  std::string tipo_producto;
  bool es_combo = false;
  std::optional<double> stock_calculado;
  int64_t total_componentes = 0;
  POS_RECORD(ResumenCombo, POS_ALL, POS_REQ(tipo_producto), POS_REQ(es_combo), POS_OPT(stock_calculado),
             POS_REQ(total_componentes))
};

}  // namespace pos
