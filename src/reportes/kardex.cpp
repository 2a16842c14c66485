#include "reportes/kardex.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/paginas.hpp"
#include "db/filas.hpp"
#include "inventario/inventario_kardex.hpp"
#include "red/exportacion_en_servidor.hpp"
#include "reportes/exportaciones.hpp"
#include "util/xlsx_reader.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "reportes/comun.hpp"

namespace pos {

namespace {

constexpr const char* kDesdeSiempre = "1970-01-01";
constexpr const char* kHastaSiempre = "2999-12-31";

// ---------------------------------------------------------------- many products

// One movement of the multi-product kardex. Fields in name order: the reply's
// objects list their members that way.
struct MovimientoKardexMulti {
  double cantidad = 0;
  std::optional<std::string> categoria;
  std::optional<std::string> codigo;
  std::optional<double> costo_unitario;
  std::string fecha;
  int64_t id = 0;
  std::optional<std::string> motivo;
  std::string nombre;
  int64_t producto_id = 0;
  double stock_anterior = 0;
  double stock_nuevo = 0;
  std::string tipo;
  std::optional<std::string> usuario;
  POS_RECORD(MovimientoKardexMulti, POS_ALL, POS_REQ(cantidad), POS_OPT(categoria), POS_OPT(codigo),
             POS_COSTO(POS_OPT(costo_unitario)), POS_REQ(fecha), POS_REQ(id), POS_OPT(motivo), POS_REQ(nombre),
             POS_REQ(producto_id), POS_REQ(stock_anterior), POS_REQ(stock_nuevo), POS_REQ(tipo), POS_OPT(usuario))
};

// What came in and went out over the period: units and their value, of one
// product or of every product the filters let through. Fields in name order.
struct TotalesKardexMulti {
  double entradas = 0;
  int64_t movimientos = 0;
  double salidas = 0;
  double valor_entradas = 0;
  double valor_salidas = 0;
  POS_RECORD(TotalesKardexMulti, POS_ALL, POS_REQ(entradas), POS_REQ(movimientos), POS_REQ(salidas),
             POS_COSTO(POS_REQ(valor_entradas)), POS_COSTO(POS_REQ(valor_salidas)))
};

// One product of a page with its figures over the whole period.
struct ProductoKardexMulti {
  std::string nombre;
  int64_t producto_id = 0;
  TotalesKardexMulti totales;
  POS_RECORD(ProductoKardexMulti, POS_ALL, POS_REQ(nombre), POS_REQ(producto_id), POS_REQ(totales))
};

// A page of the movements, by product (name, then id) and within a product
// oldest first, with the figures of each product on the page.
struct KardexMulti {
  bool hay_mas = false;
  std::vector<MovimientoKardexMulti> movimientos;
  std::vector<ProductoKardexMulti> productos;
  POS_RECORD(KardexMulti, POS_ALL, POS_REQ(hay_mas), POS_REQ(movimientos), POS_REQ(productos))
};

// The period, the chosen categories and products (none chosen: all) and a
// text searched in the product's name or code, the reason, the user and the
// type of the movement.
struct FiltroKardexMulti {
  std::optional<std::vector<int64_t>> categorias;
  std::optional<std::vector<int64_t>> productos;
  std::optional<std::string> fecha_desde;
  std::optional<std::string> fecha_hasta;
  std::optional<std::string> busqueda;
};

// The filters, and the movement the previous page ended on (its product's
// name and id, its date and id). A page holds `limite` movements (200 when
// none is named).
struct KardexMultiArgs : FiltroKardexMulti {
  std::optional<std::string> despues_nombre;
  std::optional<int64_t> despues_producto_id;
  std::optional<std::string> despues_fecha;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(KardexMultiArgs, POS_ALL, POS_OPT(categorias), POS_OPT(productos), POS_OPT(fecha_desde),
             POS_OPT(fecha_hasta), POS_OPT(busqueda), POS_OPT(despues_nombre), POS_OPT(despues_producto_id),
             POS_OPT(despues_fecha), POS_OPT(despues_id), POS_OPT(limite))
};

struct TotalesKardexMultiArgs : FiltroKardexMulti {
  POS_RECORD(TotalesKardexMultiArgs, POS_ALL, POS_OPT(categorias), POS_OPT(productos), POS_OPT(fecha_desde),
             POS_OPT(fecha_hasta), POS_OPT(busqueda))
};

constexpr int64_t kKardexMultiPorPagina = 200;

// " AND <columna> IN (?n,?n+1,...)" for `ids`, numbering on from `n`.
std::string filtro_ids(const char* columna, const std::vector<int64_t>& ids, int& n) {
  std::string sql = std::string(" AND ") + columna + " IN (";
  for (size_t i = 0; i < ids.size(); ++i) sql += (i ? ",?" : "?") + std::to_string(++n);
  return sql + ")";
}

// The movements' query: `columnas` of every movement the filters let
// through, by product then by date, and only of `solo` products when it is
// given. The products are walked by the name index and each one's movements
// of the period by its own movement index, so the order costs no sort and
// a page starts where the previous one ended. `cursor` adds the condition
// of the movement a page starts after (bound by the caller after the
// filters).
struct ConsultaKardex {
  std::string sql;
  std::vector<int64_t> ids;  // bound after the period (and the search)
  bool busca = false;
  int siguiente = 0;  // the next parameter's number
};

ConsultaKardex consulta_kardex_multi(const FiltroKardexMulti& f, const std::string& columnas,
                                     const std::vector<int64_t>* solo, bool cursor) {
  ConsultaKardex q;
  q.busca = !patron_de_busqueda(f.busqueda.value_or("")).empty();
  q.sql = "SELECT " + columnas + R"(
    FROM productos p
    CROSS JOIN movimientos_inventario m ON m.producto_id = p.id
    LEFT JOIN categorias cat ON cat.id = p.categoria_id
    )" + sql_documento_de_movimiento() +
          R"(
    WHERE m.created_at >= date(?1) AND m.created_at < date(?2, '+1 day'))";
  int n = 2;
  if (q.busca) {
    ++n;
    q.sql += " AND " + sql_busqueda_de_movimiento(3);
  }
  const auto agregar = [&](const char* columna, const std::vector<int64_t>& ids) {
    if (ids.empty()) return;
    q.sql += filtro_ids(columna, ids, n);
    q.ids.insert(q.ids.end(), ids.begin(), ids.end());
  };
  agregar("p.categoria_id", f.categorias.value_or(std::vector<int64_t>{}));
  agregar("p.id", f.productos.value_or(std::vector<int64_t>{}));
  if (solo) agregar("p.id", *solo);
  if (cursor) {
    const int a = n + 1, b = n + 2, c = n + 3, d = n + 4;
    n += 4;
    q.sql += fmt::format(R"( AND p.nombre >= ?{0} AND (p.nombre > ?{0} OR (p.nombre = ?{0} AND (p.id > ?{1}
         OR (p.id = ?{1} AND (m.created_at > ?{2} OR (m.created_at = ?{2} AND m.id > ?{3})))))))",
                         a, b, c, d);
  }
  q.sql += " ORDER BY p.nombre, p.id, m.created_at, m.id";
  q.siguiente = n + 1;
  return q;
}

// The columns a movement of the report (MovimientoKardexMulti) is read from.
std::string columnas_de_movimiento() {
  return R"(m.id, m.producto_id, p.codigo, p.nombre, cat.nombre AS categoria, m.tipo, m.cantidad, m.stock_anterior,
      m.stock_nuevo, m.costo_unitario, )" +
         sql_motivo_de_movimiento() + " AS motivo, m.usuario, m.created_at AS fecha";
}

// The query prepared with `sufijo` after it and its filters bound; `i` ends
// on the last parameter bound.
Stmt preparar_kardex(Conn& c, const FiltroKardexMulti& f, const ConsultaKardex& q, const std::string& sufijo, int& i) {
  auto st = c.prepare(q.sql + sufijo);
  i = 0;
  st.bind(++i, f.fecha_desde.value_or(kDesdeSiempre));
  st.bind(++i, f.fecha_hasta.value_or(kHastaSiempre));
  if (q.busca) st.bind(++i, patron_de_busqueda(*f.busqueda));
  for (int64_t id : q.ids) st.bind(++i, id);
  return st;
}

// Adds one movement to its figures. The value of a movement is its unit cost
// (none: 0) times its units, rounded to cents; the figures sum those cents.
struct SumaKardex {
  double entradas = 0, salidas = 0;
  int64_t movimientos = 0, valor_entradas = 0, valor_salidas = 0;
  void sumar(double cantidad, std::optional<double> costo_unitario) {
    const double unidades = std::fabs(cantidad);
    const int64_t valor = a_centavos(costo_unitario.value_or(0.0) * unidades);
    movimientos += 1;
    if (cantidad > 0) {
      entradas += unidades;
      valor_entradas += valor;
    } else {
      salidas += unidades;
      valor_salidas += valor;
    }
  }
  TotalesKardexMulti totales() const {
    return {round_to(entradas, 6), movimientos, round_to(salidas, 6), de_centavos(valor_entradas),
            de_centavos(valor_salidas)};
  }
};

struct CifraDeMovimiento {
  int64_t producto_id = 0;
  double cantidad = 0;
  std::optional<double> costo_unitario;
  POS_RECORD(CifraDeMovimiento, POS_ALL, POS_REQ(producto_id), POS_REQ(cantidad), POS_COSTO(POS_OPT(costo_unitario)))
};

// The figures of every movement the filters let through, by product when
// `por_producto` is given (of the `solo` products), stepped as they are read.
SumaKardex sumar_kardex(Conn& c, const FiltroKardexMulti& f, const std::vector<int64_t>* solo,
                        std::map<int64_t, SumaKardex>* por_producto) {
  const auto q = consulta_kardex_multi(f, "m.producto_id, m.cantidad, m.costo_unitario", solo, false);
  int i = 0;
  auto st = preparar_kardex(c, f, q, "", i);
  SumaKardex total;
  while (st.step()) {
    const auto m = filas::leer<CifraDeMovimiento>(st, filas::Rigor::TipadaEstricta);
    total.sumar(m.cantidad, m.costo_unitario);
    if (por_producto) (*por_producto)[m.producto_id].sumar(m.cantidad, m.costo_unitario);
  }
  return total;
}

// A page of the movements of the period that the filters let through, and
// the figures of the period of each product on the page.
Result<KardexMulti> reporte_kardex_multi(Context& ctx, KardexMultiArgs a) {
  const int64_t limite =
      std::clamp<int64_t>(a.limite.value_or(kKardexMultiPorPagina), 1, tope_de_pagina("reporte_kardex_multi"));
  const bool despues = a.despues_producto_id && a.despues_id;
  const auto q = consulta_kardex_multi(a, columnas_de_movimiento(), nullptr, despues);
  auto db = ctx.db->lectura();
  int i = 0;
  auto st = preparar_kardex(*db, a, q, " LIMIT ?" + std::to_string(q.siguiente), i);
  {
    if (despues) {
      st.bind(++i, a.despues_nombre.value_or(""));
      st.bind(++i, *a.despues_producto_id);
      st.bind(++i, a.despues_fecha.value_or(""));
      st.bind(++i, *a.despues_id);
    }
    st.bind(++i, limite + 1);  // one more than the page, to tell whether another follows
  }
  KardexMulti r;
  std::vector<int64_t> en_pagina;
  while (st.step()) {
    if (static_cast<int64_t>(r.movimientos.size()) == limite) {
      r.hay_mas = true;
      break;
    }
    auto m = filas::leer<MovimientoKardexMulti>(st, filas::Rigor::TipadaEstricta);
    if (r.productos.empty() || r.productos.back().producto_id != m.producto_id) {
      r.productos.push_back({m.nombre, m.producto_id, {}});
      en_pagina.push_back(m.producto_id);
    }
    r.movimientos.push_back(std::move(m));
  }
  if (!en_pagina.empty()) {
    std::map<int64_t, SumaKardex> por_producto;
    sumar_kardex(*db, a, &en_pagina, &por_producto);
    for (auto& p : r.productos) p.totales = por_producto[p.producto_id].totales();
  }
  return r;
}

// The figures of every movement of the period that the filters let through:
// without a filter, from the days the period holds (pos_movimientos_dia),
// which hold the same movements (POS_DIA_DEL_MOVIMIENTO); with one, stepped
// through the movements it lets through.
Result<TotalesKardexMulti> totales_kardex_multi(Context& ctx, TotalesKardexMultiArgs a) {
  auto db = ctx.db->lectura();
  const bool sin_filtro = a.categorias.value_or(std::vector<int64_t>{}).empty() &&
                          a.productos.value_or(std::vector<int64_t>{}).empty() &&
                          patron_de_busqueda(a.busqueda.value_or("")).empty();
  if (!sin_filtro) return sumar_kardex(*db, a, nullptr, nullptr).totales();
  auto st = db->prepare(R"(SELECT COALESCE(SUM(movimientos), 0), COALESCE(SUM(entradas), 0), COALESCE(SUM(salidas), 0),
       COALESCE(SUM(valor_entradas), 0), COALESCE(SUM(valor_salidas), 0)
  FROM pos_movimientos_dia WHERE dia >= date(?1) AND dia < date(?2, '+1 day'))");
  st.bind_all(a.fecha_desde.value_or(kDesdeSiempre), a.fecha_hasta.value_or(kHastaSiempre));
  SumaKardex s;
  if (st.step()) {
    s.movimientos = st.i64(0);
    s.entradas = static_cast<double>(st.i64(1)) / 1000000.0;
    s.salidas = static_cast<double>(st.i64(2)) / 1000000.0;
    s.valor_entradas = st.i64(3);
    s.valor_salidas = st.i64(4);
  }
  return s.totales();
}

struct ExportarKardexMultiArgs {
  std::string ruta;
  std::string formato;
  std::optional<std::vector<int64_t>> categorias;  // none or empty: every category
  std::optional<std::string> fecha_desde;
  std::optional<std::string> fecha_hasta;
  POS_RECORD(ExportarKardexMultiArgs, POS_ALL, POS_REQ(ruta), POS_REQ(formato), POS_OPT(categorias),
             POS_OPT(fecha_desde), POS_OPT(fecha_hasta))
};

// Every movement of the period of the chosen categories, in the report's
// order, written to the file as it is read. The screen's search narrows
// only what it shows: the file holds the whole period.
Result<std::string> exportar_kardex_multi(Context& ctx, ExportarKardexMultiArgs a) {
  const auto formato = formato_tabla(a.formato);
  if (!formato) return fail(TipoError::Invalido, "Formato de exportación no válido: use xlsx, pdf o csv");
  FiltroKardexMulti f;
  f.categorias = a.categorias;
  f.fecha_desde = a.fecha_desde;
  f.fecha_hasta = a.fecha_hasta;
  auto db = ctx.db->lectura();
  int i = 0;
  auto cuenta = preparar_kardex(*db, f, consulta_kardex_multi(f, "COUNT(*)", nullptr, false), "", i);
  const int64_t total = cuenta.step() ? cuenta.i64(0) : 0;
  const std::string desde = f.fecha_desde.value_or(""), hasta = f.fecha_hasta.value_or("");
  CabeceraTabla cabecera;
  cabecera.titulo = "Kardex Multi-producto";
  cabecera.subtitulo = desde + " a " + hasta;
  cabecera.encabezados = {"Fecha", "Producto", "Categoría", "Tipo", "Cantidad", "Stock Ant.", "Stock Nuevo", "Costo Un.", "Motivo"};
  cabecera.numericas = {4, 5, 6, 7};
  cabecera.costos = {7};
  const std::string prefijo = "Error exportando: ";
  auto tabla = TablaEnArchivo::abrir(ctx, a.ruta, *formato, std::move(cabecera), total);
  if (!tabla) return fail(tabla.error().con_prefijo(prefijo));
  const auto q = consulta_kardex_multi(f, columnas_de_movimiento(), nullptr, false);
  auto st = preparar_kardex(*db, f, q, "", i);
  int64_t n = 0;
  while (st.step()) {
    const auto m = filas::leer<MovimientoKardexMulti>(st, filas::Rigor::TipadaEstricta);
    std::string fecha = m.fecha.substr(0, 19);
    if (const auto t = fecha.find('T'); t != std::string::npos) fecha[t] = ' ';
    if (auto r = (*tabla)->fila({fecha, m.nombre, m.categoria.value_or(""), m.tipo, decimal_corto(m.cantidad),
                                 decimal_corto(m.stock_anterior), decimal_corto(m.stock_nuevo),
                                 m.costo_unitario ? dos_decimales_sin_cero_negativo(*m.costo_unitario) : "", m.motivo.value_or("")});
        !r)
      return fail(r.error());
    ++n;
  }
  if (auto r = (*tabla)->terminar(); !r) return fail(r.error().con_prefijo(prefijo));
  return std::to_string(n) + " movimientos exportados";
}

// ---------------------------------------------------------------- one product

struct ProductoKardex {
  std::optional<std::string> codigo;
  int64_t id = 0;
  std::string nombre;
  double precio_costo = 0;
  double stock_actual = 0;
  std::string unidad_medida;
  POS_RECORD(ProductoKardex, POS_ALL, POS_OPT(codigo), POS_REQ(id), POS_REQ(nombre), POS_COSTO(POS_REQ(precio_costo)),
             POS_REQ(stock_actual), POS_REQ(unidad_medida))
};

// One movement of the product's kardex with the sale or purchase it belongs
// to. Fields in name order.
struct MovimientoKardex {
  double cantidad = 0;
  std::optional<std::string> compra_numero;
  std::optional<std::string> compra_numero_factura;
  std::optional<std::string> compra_proveedor;
  // The total of the purchase an entry came from: what the goods bought cost.
  std::optional<double> compra_total;
  std::optional<double> costo_unitario;
  std::optional<std::string> documento;
  std::string fecha;
  int64_t id = 0;
  std::optional<std::string> motivo;
  std::optional<int64_t> referencia_id;
  double stock_anterior = 0;
  double stock_nuevo = 0;
  std::string tipo;
  std::optional<std::string> usuario;
  std::optional<std::string> venta_autorizacion;
  std::optional<std::string> venta_clave;
  std::optional<std::string> venta_cliente;
  std::optional<std::string> venta_estado_sri;
  std::optional<std::string> venta_numero;
  std::optional<std::string> venta_numero_factura;
  std::optional<std::string> venta_tipo_doc;
  std::optional<double> venta_total;
  POS_RECORD(MovimientoKardex, POS_ALL, POS_REQ(cantidad), POS_OPT(compra_numero), POS_OPT(compra_numero_factura),
             POS_OPT(compra_proveedor), POS_COSTO(POS_OPT(compra_total)), POS_COSTO(POS_OPT(costo_unitario)),
             POS_OPT(documento), POS_REQ(fecha), POS_REQ(id), POS_OPT(motivo), POS_OPT(referencia_id),
             POS_REQ(stock_anterior), POS_REQ(stock_nuevo), POS_REQ(tipo), POS_OPT(usuario), POS_OPT(venta_autorizacion),
             POS_OPT(venta_clave), POS_OPT(venta_cliente), POS_OPT(venta_estado_sri), POS_OPT(venta_numero),
             POS_OPT(venta_numero_factura), POS_OPT(venta_tipo_doc), POS_OPT(venta_total))
};

// The document columns of a movement, read leniently: a value that is not of
// its kind reads as none and never fails the kardex.
struct DocumentoDeMovimiento {
  int64_t es_de_compra = 0;
  std::optional<std::string> v_numero;
  std::optional<std::string> v_tipo_doc;
  std::optional<std::string> v_estado_sri;
  std::optional<std::string> v_numero_factura;
  std::optional<std::string> v_autorizacion;
  std::optional<std::string> v_clave;
  std::optional<double> v_total;
  std::optional<std::string> v_cliente;
  std::optional<std::string> c_numero;
  std::optional<std::string> c_numero_factura;
  std::optional<double> c_total;
  std::optional<std::string> c_proveedor;
  POS_RECORD(DocumentoDeMovimiento, POS_ALL, POS_REQ(es_de_compra), POS_OPT(v_numero), POS_OPT(v_tipo_doc),
             POS_OPT(v_estado_sri), POS_OPT(v_numero_factura), POS_OPT(v_autorizacion), POS_OPT(v_clave),
             POS_OPT(v_total), POS_OPT(v_cliente), POS_OPT(c_numero), POS_OPT(c_numero_factura), POS_OPT(c_total),
             POS_OPT(c_proveedor))
};

struct KardexProducto {
  std::vector<MovimientoKardex> movimientos;
  ProductoKardex producto;
  int64_t total_movimientos = 0;
  POS_RECORD(KardexProducto, POS_ALL, POS_REQ(movimientos), POS_REQ(producto), POS_REQ(total_movimientos))
};

struct KardexProductoArgs {
  int64_t producto_id = 0;
  std::optional<std::string> fecha_desde;
  std::optional<std::string> fecha_hasta;
  POS_RECORD(KardexProductoArgs, POS_ALL, POS_REQ(producto_id), POS_OPT(fecha_desde), POS_OPT(fecha_hasta))
};

}  // namespace

std::optional<std::string> documento_de_movimiento(const std::string& tipo, bool es_de_compra,
                                                   const DocumentoKardex& d) {
  if (tipo == "VENTA" || tipo == "VENTA_COMBO") {
    if (d.venta_estado_sri == "AUTORIZADA")
      return "Factura " + d.venta_numero_factura.value_or(d.venta_numero.value_or("?"));
    std::string etiqueta = "Nota de Venta";
    if (d.venta_tipo_doc == "FACTURA") etiqueta = "Factura no autorizada";
    else if (d.venta_tipo_doc == "BORRADOR") etiqueta = "Borrador";
    else if (d.venta_tipo_doc == "COTIZACION") etiqueta = "Cotización";
    return etiqueta + " " + d.venta_numero.value_or("?");
  }
  if (es_de_compra) {
    std::string s = "Compra " + d.compra_numero.value_or("?");
    if (d.compra_numero_factura) s += " (Fact. " + *d.compra_numero_factura + ")";
    return s;
  }
  return std::nullopt;
}

namespace {

// The product's head and all its movements of the range, newest first, each
// with the sale (sale movements) or the purchase (purchase movements) it
// belongs to and a label of that document. Read through the product's own
// movement index.
Result<KardexProducto> reporte_kardex_producto(Context& ctx, KardexProductoArgs a) {
  auto db = ctx.db->lectura();
  KardexProducto r;
  {
    auto st = db->prepare(
        "SELECT id, codigo, nombre, stock_actual, precio_costo, unidad_medida FROM productos WHERE id = ?1");
    st.bind_all(a.producto_id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Producto no encontrado");
    r.producto = filas::leer<ProductoKardex>(st, filas::Rigor::TipadaEstricta);
  }
  auto st = db->prepare(std::string(R"(SELECT m.id, m.tipo, m.cantidad, m.stock_anterior, m.stock_nuevo,
      m.costo_unitario, m.motivo, m.usuario, m.created_at AS fecha, m.referencia_id,
      m.tipo IN )") + tipos_de_movimiento_de_compra() + R"( AS es_de_compra,
      v.numero AS v_numero, v.tipo_documento AS v_tipo_doc, v.estado_sri AS v_estado_sri,
      v.numero_factura AS v_numero_factura, v.autorizacion_sri AS v_autorizacion, v.clave_acceso AS v_clave,
      v.total AS v_total, cl.nombre AS v_cliente,
      c.numero AS c_numero, c.numero_factura AS c_numero_factura, c.total AS c_total, pr.nombre AS c_proveedor
    FROM movimientos_inventario m
    LEFT JOIN ventas v ON m.referencia_id = v.id AND m.tipo IN ('VENTA', 'VENTA_COMBO')
    LEFT JOIN clientes cl ON cl.id = v.cliente_id
    LEFT JOIN compras c ON m.referencia_id = c.id AND m.tipo IN )" +
                        tipos_de_movimiento_de_compra() + R"(
    LEFT JOIN proveedores pr ON pr.id = c.proveedor_id
    WHERE m.producto_id = ?1 AND m.created_at >= date(?2) AND m.created_at < date(?3, '+1 day')
    ORDER BY m.created_at DESC, m.id DESC)");
  st.bind_all(a.producto_id, a.fecha_desde.value_or(kDesdeSiempre), a.fecha_hasta.value_or(kHastaSiempre));
  while (st.step()) {
    auto m = filas::leer<MovimientoKardex>(st, filas::Rigor::TipadaEstricta);
    auto d = filas::leer<DocumentoDeMovimiento>(st, filas::Rigor::Tipada);
    m.venta_numero = d.v_numero;
    m.venta_tipo_doc = d.v_tipo_doc;
    m.venta_estado_sri = d.v_estado_sri;
    m.venta_numero_factura = d.v_numero_factura;
    m.venta_autorizacion = d.v_autorizacion;
    m.venta_clave = d.v_clave;
    m.venta_total = d.v_total;
    m.venta_cliente = d.v_cliente;
    m.compra_numero = d.c_numero;
    m.compra_numero_factura = d.c_numero_factura;
    m.compra_total = d.c_total;
    m.compra_proveedor = d.c_proveedor;
    m.documento = documento_de_movimiento(
        m.tipo, d.es_de_compra != 0,
        {d.v_numero, d.v_tipo_doc, d.v_estado_sri, d.v_numero_factura, d.c_numero, d.c_numero_factura});
    r.movimientos.push_back(std::move(m));
  }
  r.total_movimientos = static_cast<int64_t>(r.movimientos.size());
  return r;
}

}  // namespace

void register_reportes_kardex(CommandRegistry& reg) {
  reg.add(Declaracion{"reporte_kardex_multi", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red(),
          reporte_kardex_multi);
  reg.add(Declaracion{"totales_kardex_multi", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red(),
          totales_kardex_multi);
  add_exportacion(reg, Declaracion{"exportar_kardex_multi", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes),
                  exportar_kardex_multi);
  reg.add(Declaracion{"reporte_kardex_producto", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red(),
          reporte_kardex_producto);
}

}  // namespace pos
