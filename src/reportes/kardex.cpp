#include "reportes/kardex.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/filas.hpp"
#include "inventario/inventario_kardex.hpp"
#include "util/money.hpp"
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
             POS_OPT(costo_unitario), POS_REQ(fecha), POS_REQ(id), POS_OPT(motivo), POS_REQ(nombre),
             POS_REQ(producto_id), POS_REQ(stock_anterior), POS_REQ(stock_nuevo), POS_REQ(tipo), POS_OPT(usuario))
};

struct KardexMulti {
  std::vector<MovimientoKardexMulti> movimientos;
  double total_entradas = 0;
  int64_t total_movimientos = 0;
  double total_salidas = 0;
  double valor_entradas = 0;
  double valor_salidas = 0;
  POS_RECORD(KardexMulti, POS_ALL, POS_REQ(movimientos), POS_REQ(total_entradas), POS_REQ(total_movimientos),
             POS_REQ(total_salidas), POS_REQ(valor_entradas), POS_REQ(valor_salidas))
};

struct KardexMultiArgs {
  std::optional<std::vector<int64_t>> categorias;
  std::optional<std::vector<int64_t>> productos;
  std::optional<std::string> fecha_desde;
  std::optional<std::string> fecha_hasta;
  POS_RECORD(KardexMultiArgs, POS_ALL, POS_OPT(categorias), POS_OPT(productos), POS_OPT(fecha_desde),
             POS_OPT(fecha_hasta))
};

// At most this many movements, the newest; the totals cover only those.
constexpr int64_t kLimiteKardexMulti = 5000;

// " AND <columna> IN (?n,?n+1,...)" for `ids`, numbering on from `n`.
std::string filtro_ids(const char* columna, const std::vector<int64_t>& ids, int& n) {
  std::string sql = std::string(" AND ") + columna + " IN (";
  for (size_t i = 0; i < ids.size(); ++i) sql += (i ? ",?" : "?") + std::to_string(++n);
  return sql + ")";
}

// The movements of the range of the chosen categories and products (none
// chosen: all), newest first, with the units and the value that came in and
// went out. The value of a movement is its unit cost (none: 0) times its
// units, rounded to cents.
Result<KardexMulti> reporte_kardex_multi(Context& ctx, KardexMultiArgs a) {
  const std::vector<int64_t> categorias = a.categorias.value_or(std::vector<int64_t>{});
  const std::vector<int64_t> productos = a.productos.value_or(std::vector<int64_t>{});
  std::string sql = R"(SELECT m.id, m.producto_id, p.codigo, p.nombre, cat.nombre AS categoria, m.tipo, m.cantidad,
      m.stock_anterior, m.stock_nuevo, m.costo_unitario, )" +
                    sql_motivo_de_movimiento() + R"( AS motivo, m.usuario, m.created_at AS fecha
    FROM movimientos_inventario m
    JOIN productos p ON p.id = m.producto_id
    LEFT JOIN categorias cat ON cat.id = p.categoria_id
    )" + sql_documento_de_movimiento() +
                    R"(
    WHERE m.created_at >= date(?1) AND m.created_at < date(?2, '+1 day'))";
  int n = 2;
  if (!categorias.empty()) sql += filtro_ids("p.categoria_id", categorias, n);
  if (!productos.empty()) sql += filtro_ids("m.producto_id", productos, n);
  sql += " ORDER BY m.created_at DESC, m.id DESC LIMIT " + std::to_string(kLimiteKardexMulti);

  auto db = ctx.db->lectura();
  auto st = db->prepare(sql);
  int i = 0;
  st.bind(++i, a.fecha_desde.value_or(kDesdeSiempre));
  st.bind(++i, a.fecha_hasta.value_or(kHastaSiempre));
  for (int64_t id : categorias) st.bind(++i, id);
  for (int64_t id : productos) st.bind(++i, id);

  KardexMulti r;
  double entradas = 0, salidas = 0;
  int64_t valor_entradas = 0, valor_salidas = 0;
  while (st.step()) {
    auto m = filas::leer<MovimientoKardexMulti>(st, filas::Rigor::TipadaEstricta);
    const double costo = m.costo_unitario.value_or(0.0);
    const double unidades = std::fabs(m.cantidad);
    if (m.cantidad > 0) {
      entradas += unidades;
      valor_entradas += a_centavos(costo * unidades);
    } else {
      salidas += unidades;
      valor_salidas += a_centavos(costo * unidades);
    }
    r.movimientos.push_back(std::move(m));
  }
  r.total_movimientos = static_cast<int64_t>(r.movimientos.size());
  r.total_entradas = round_to(entradas, 6);
  r.total_salidas = round_to(salidas, 6);
  r.valor_entradas = de_centavos(valor_entradas);
  r.valor_salidas = de_centavos(valor_salidas);
  return r;
}

// ---------------------------------------------------------------- one product

struct ProductoKardex {
  std::optional<std::string> codigo;
  int64_t id = 0;
  std::string nombre;
  double precio_costo = 0;
  double stock_actual = 0;
  std::string unidad_medida;
  POS_RECORD(ProductoKardex, POS_ALL, POS_OPT(codigo), POS_REQ(id), POS_REQ(nombre), POS_REQ(precio_costo),
             POS_REQ(stock_actual), POS_REQ(unidad_medida))
};

// One movement of the product's kardex with the sale or purchase it belongs
// to. Fields in name order.
struct MovimientoKardex {
  double cantidad = 0;
  std::optional<std::string> compra_numero;
  std::optional<std::string> compra_numero_factura;
  std::optional<std::string> compra_proveedor;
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
             POS_OPT(compra_proveedor), POS_OPT(compra_total), POS_OPT(costo_unitario), POS_OPT(documento),
             POS_REQ(fecha), POS_REQ(id), POS_OPT(motivo), POS_OPT(referencia_id), POS_REQ(stock_anterior),
             POS_REQ(stock_nuevo), POS_REQ(tipo), POS_OPT(usuario), POS_OPT(venta_autorizacion), POS_OPT(venta_clave),
             POS_OPT(venta_cliente), POS_OPT(venta_estado_sri), POS_OPT(venta_numero), POS_OPT(venta_numero_factura),
             POS_OPT(venta_tipo_doc), POS_OPT(venta_total))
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
  reg.add(Declaracion{"reporte_kardex_producto", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red(),
          reporte_kardex_producto);
}

}  // namespace pos
