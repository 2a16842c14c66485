#pragma once
// The catalogue's rows: products, their stock facts, categories, units,
// presentations, combos, expiry batches, serial numbers and price lists. Each
// row's column list sits beside its reader; a query names its columns with
// the list and reads them by name (db/filas.hpp).
//
// The catalogue commands read with Rigor::Libre: a row reads as SQLite
// converts it, a NULL in a required column as 0 or the empty text.
#include <cstdint>
#include <string_view>

#include "db/database.hpp"
#include "db/filas.hpp"
#include "records/catalogo.hpp"

namespace pos::filas {

// The position of the column named `nombre` in the statement's result, or -1.
inline int columna(const Stmt& st, std::string_view nombre) {
  for (int i = 0; i < st.columns(); ++i)
    if (st.column_name(i) == nombre) return i;
  return -1;
}

// ---------------------------------------------------------------- products

// A `productos` row named without prefix, as the product form edits it. The
// older rows may lack a minimum price, a type or a kitchen destination.
inline constexpr const char* kColumnasProducto = R"(id, codigo, codigo_barras, nombre, descripcion, categoria_id,
    precio_costo, precio_venta, COALESCE(precio_minimo, 0) AS precio_minimo, iva_porcentaje, incluye_iva,
    stock_actual, stock_minimo, unidad_medida, es_servicio, activo, imagen, requiere_serie, requiere_caducidad,
    no_controla_stock, COALESCE(tipo_producto, 'SIMPLE') AS tipo_producto,
    COALESCE(destino_preparacion, 'COCINA') AS destino_preparacion)";

inline Producto leer_producto(const Stmt& st) { return leer<Producto>(st, Rigor::Libre); }

// What decides whether a product may be deleted: its stock, and whether it
// keeps stock at all.
struct ExistenciaProducto {
  int64_t id = 0;
  double stock_actual = 0;
  bool no_controla_stock = false;
  bool es_servicio = false;
  POS_RECORD(ExistenciaProducto, POS_ALL, POS_REQ(id), POS_REQ(stock_actual), POS_REQ(no_controla_stock),
             POS_REQ(es_servicio))
};

// A `productos` row named without prefix; a missing value counts as none.
inline constexpr const char* kColumnasExistencia = R"(id, COALESCE(stock_actual, 0) AS stock_actual,
    COALESCE(no_controla_stock, 0) AS no_controla_stock, COALESCE(es_servicio, 0) AS es_servicio)";

inline ExistenciaProducto leer_existencia(const Stmt& st) { return leer<ExistenciaProducto>(st, Rigor::Libre); }

// ---------------------------------------------------------------- categories and price lists

inline constexpr const char* kColumnasCategoria = "id, nombre, descripcion, activo";
inline Categoria leer_categoria(const Stmt& st) { return leer<Categoria>(st, Rigor::Libre); }

inline constexpr const char* kColumnasListaPrecio = "id, nombre, descripcion, es_default, activo";
inline ListaPrecio leer_lista_precio(const Stmt& st) { return leer<ListaPrecio>(st, Rigor::Libre); }

// A price of `precios_producto pp` with its list `listas_precios lp` joined.
inline constexpr const char* kColumnasPrecioLista = "pp.lista_precio_id, lp.nombre AS lista_nombre, pp.precio";
inline PrecioListaProducto leer_precio_lista(const Stmt& st) { return leer<PrecioListaProducto>(st, Rigor::Libre); }

// ---------------------------------------------------------------- units and presentations

// A `tipos_unidad` row; older rows may lack the factor or the grouping mark.
inline constexpr const char* kColumnasTipoUnidad = R"(id, nombre, abreviatura,
    COALESCE(factor_default, 1) AS factor_default, COALESCE(es_agrupada, 0) AS es_agrupada)";
inline TipoDeUnidad leer_tipo_unidad(const Stmt& st) { return leer<TipoDeUnidad>(st, Rigor::Libre); }

// A `unidades_producto` row. A unit without a type (NULL, or 0 as older rows
// hold) reads as having none.
inline constexpr const char* kColumnasUnidadProducto = R"(id, nombre, abreviatura, factor, precio, es_base, orden,
    activa, COALESCE(tipo_unidad_id, 0) AS tipo_unidad_id)";
inline UnidadProducto leer_unidad_producto(const Stmt& st) {
  auto u = leer<UnidadProducto>(st, Rigor::Libre);
  if (u.tipo_unidad_id == 0) u.tipo_unidad_id.reset();
  return u;
}

inline constexpr const char* kColumnasPrecioUnidad = "lista_precio_id, precio";
inline PrecioUnidadLista leer_precio_unidad(const Stmt& st) { return leer<PrecioUnidadLista>(st, Rigor::Libre); }

inline constexpr const char* kColumnasPresentacion =
    "id, producto_id, nombre, factor, precio_costo, codigo_barras, activo, orden";
inline ProductoPresentacion leer_presentacion(const Stmt& st) { return leer<ProductoPresentacion>(st, Rigor::Libre); }

// ---------------------------------------------------------------- combos

inline constexpr const char* kColumnasComboGrupo = "id, producto_padre_id, nombre, minimo, maximo, orden";
inline ComboGrupo leer_combo_grupo(const Stmt& st) { return leer<ComboGrupo>(st, Rigor::Libre); }

// A component `producto_componentes pc` with its product `productos p`
// joined. A product flag stored as anything but an integer reads as unknown.
inline constexpr const char* kColumnasComboComponente = R"(pc.id, pc.producto_padre_id, pc.producto_hijo_id,
    pc.cantidad, pc.grupo_id, pc.orden, COALESCE(pc.precio_extra, 0) AS precio_extra, pc.etiqueta,
    p.nombre AS hijo_nombre, p.codigo AS hijo_codigo, p.precio_venta AS hijo_precio_venta,
    p.precio_costo AS hijo_precio_costo, p.stock_actual AS hijo_stock_actual, p.unidad_medida AS hijo_unidad_medida,
    CASE WHEN typeof(p.no_controla_stock) = 'integer' THEN p.no_controla_stock END AS hijo_no_controla_stock,
    CASE WHEN typeof(p.es_servicio) = 'integer' THEN p.es_servicio END AS hijo_es_servicio,
    COALESCE(p.requiere_serie, 0) AS hijo_requiere_serie)";
inline ComboComponente leer_combo_componente(const Stmt& st) { return leer<ComboComponente>(st, Rigor::Libre); }

// ---------------------------------------------------------------- expiry batches

// A `lotes_caducidad` row named without prefix.
inline constexpr const char* kColumnasLote = R"(id, lote, fecha_caducidad, cantidad, cantidad_inicial, observacion,
    fecha_ingreso, fecha_elaboracion)";
inline LoteProducto leer_lote(const Stmt& st) { return leer<LoteProducto>(st, Rigor::Libre); }

// A batch `lotes_caducidad l` with its product `productos p` joined. The
// state and the days left are the query's own columns (estado, dias_restantes).
inline constexpr const char* kColumnasLoteConProducto = R"(l.id, l.lote, l.fecha_caducidad, l.cantidad,
    l.cantidad_inicial, p.id AS producto_id, p.nombre AS producto_nombre, p.codigo AS producto_codigo,
    p.unidad_medida AS producto_unidad, l.fecha_elaboracion, l.fecha_ingreso, l.observacion, l.compra_id)";
inline LoteConEstado leer_lote_con_estado(const Stmt& st) { return leer<LoteConEstado>(st, Rigor::Libre); }
inline AlertaLote leer_alerta_lote(const Stmt& st) { return leer<AlertaLote>(st, Rigor::Libre); }

// ---------------------------------------------------------------- serial numbers

// A `numeros_serie` row named without prefix.
inline constexpr const char* kColumnasSerie = R"(id, serial, estado, compra_id, venta_id, cliente_nombre,
    fecha_ingreso, fecha_venta, observacion)";
inline SerieProducto leer_serie(const Stmt& st) { return leer<SerieProducto>(st, Rigor::Libre); }
inline SerieDisponible leer_serie_disponible(const Stmt& st) { return leer<SerieDisponible>(st, Rigor::Libre); }

// A serial `numeros_serie ns` with its product `productos p` joined.
inline constexpr const char* kColumnasSerieConProducto = R"(ns.id, ns.serial, ns.estado, ns.fecha_ingreso,
    ns.fecha_venta, ns.cliente_nombre, ns.observacion, p.nombre AS producto_nombre, p.id AS producto_id)";
inline SerieEncontrada leer_serie_encontrada(const Stmt& st) { return leer<SerieEncontrada>(st, Rigor::Libre); }

}  // namespace pos::filas
