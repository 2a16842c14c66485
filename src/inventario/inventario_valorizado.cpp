#include "inventario/inventario_valorizado.hpp"

#include <string>
#include <vector>

#include "db/filas.hpp"
#include "inventario/inventario_kardex.hpp"
#include "util/money.hpp"

namespace pos {

// The chosen name's categories (one, as a rule) are read first, so the
// products are walked by the category's own name index in the page's order;
// the search (name or code) and the state are conditions of the query too,
// so a page and the figures read the same products.
void recorrer_inventario_valorizado(Conn& c, const FiltrosInventario& f, const PaginaValorizada* pagina,
                                    const std::function<bool(ProductoValorizado&&, double)>& fn) {
  const std::string categoria = f.categoria_nombre.value_or("");
  const std::string busqueda = patron_de_busqueda(f.busqueda.value_or(""));
  const std::string estado = f.estado_filtro.value_or("");
  std::string sql = R"(SELECT * FROM (SELECT p.id, p.codigo, p.nombre, c.nombre AS categoria, p.stock_actual,
      p.stock_minimo, p.precio_costo, p.precio_venta,
      CASE WHEN p.stock_actual < 0 THEN 'STOCK_NEGATIVO'
           WHEN p.stock_actual = 0 THEN 'SIN_STOCK'
           WHEN p.stock_actual <= p.stock_minimo THEN 'BAJO'
           ELSE 'OK' END AS estado_stock
    FROM productos p
    LEFT JOIN categorias c ON p.categoria_id = c.id
    WHERE p.activo = 1 AND COALESCE(p.es_servicio, 0) = 0 AND COALESCE(p.no_controla_stock, 0) = 0)";
  if (!categoria.empty() && categoria != "TODAS") {
    std::vector<int64_t> ids;
    auto st = c.prepare("SELECT id FROM categorias WHERE nombre = ?1 ORDER BY id");
    st.bind(1, categoria);
    while (st.step()) ids.push_back(st.i64(0));
    sql += " AND p.categoria_id IN (";
    for (size_t i = 0; i < ids.size(); ++i) sql += (i ? "," : "") + std::to_string(ids[i]);
    sql += ids.empty() ? "NULL)" : ")";
  }
  // Capitals never matter, accented ones neither.
  if (!busqueda.empty())
    sql += R"( AND (minusculas(p.nombre) LIKE ?2 ESCAPE '\' OR minusculas(p.codigo) LIKE ?2 ESCAPE '\'))";
  const bool despues = pagina && pagina->despues_id;
  if (despues) sql += " AND (p.nombre, p.id) > (?4, ?5)";
  sql += ")";
  const bool por_estado = !estado.empty() && estado != "TODOS";
  if (por_estado) sql += " WHERE estado_stock = ?3";
  sql += " ORDER BY nombre, id";
  if (pagina) sql += " LIMIT ?6";
  auto st = c.prepare(sql);
  if (!busqueda.empty()) st.bind(2, busqueda);
  if (por_estado) st.bind(3, estado);
  if (despues) st.bind(4, pagina->despues_nombre.value_or("")).bind(5, *pagina->despues_id);
  // One more than the page, to tell whether another follows.
  if (pagina) st.bind(6, pagina->filas + 1);
  for (;;) {
    try {
      if (!st.step()) break;
    } catch (const DbError& e) {
      tolerar_fallo(e);
      break;
    }
    ProductoValorizado p;
    try {
      filas::leer(st, p, filas::Rigor::TipadaEstricta);
    } catch (const DbError& e) {
      tolerar_fallo(e);
      continue;
    }
    const double en_mano = p.stock_actual > 0 ? p.stock_actual : 0.0;
    p.valor_costo = round_cents(en_mano * p.precio_costo);
    p.valor_venta = round_cents(en_mano * p.precio_venta);
    p.utilidad_potencial = de_centavos(a_centavos(p.valor_venta) - a_centavos(p.valor_costo));
    if (!fn(std::move(p), en_mano)) break;
  }
}

}  // namespace pos
