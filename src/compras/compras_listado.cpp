// The purchase history as the screens read it: a page at a time, newest
// first, with the filters applied in SQL; the totals and the groups of the
// whole filter, whatever page is on view. Its export is the Reportes area's
// (reportes/compras_exportar.cpp).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/paginas.hpp"
#include "compras/compras.hpp"
#include "db/consulta.hpp"
#include "db/filas_compras.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "records/compras.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos {

// How many purchases and their subtotal, VAT and total in cents, each to the
// cent as it is written out (half up, as a_centavos rounds it).
#define POS_SUMAS_DE_COMPRAS                                                                     \
  "COUNT(*), COALESCE(SUM(" POS_EN_CENTAVOS_DECIMALES("c.subtotal") "), 0), COALESCE(SUM(" \
  POS_EN_CENTAVOS_DECIMALES("c.iva") "), 0), COALESCE(SUM(" POS_EN_CENTAVOS_DECIMALES("c.total") "), 0)"

namespace compras_sql {

std::string donde_compras(const FiltrosListado& f) {
  std::string sql = "1";
  if (f.fechas) {
    sql += f.despues ? " AND c.fecha >= date(?1, '-1 day') AND +c.fecha < date(?2, '+2 day')"
                     : " AND c.fecha >= date(?1, '-1 day') AND c.fecha < date(?2, '+2 day')";
    sql += " AND date(c.fecha) >= date(?1) AND date(c.fecha) <= date(?2)";
  }
  if (f.proveedor) sql += " AND c.proveedor_id = ?3";
  if (f.busqueda)
    sql += R"( AND (c.numero LIKE ?4 ESCAPE '\' OR c.numero_factura LIKE ?4 ESCAPE '\'
      OR p.nombre LIKE ?4 ESCAPE '\' OR p.ruc LIKE ?4 ESCAPE '\'))";
  if (f.sin_anuladas) sql += " AND c.estado != 'ANULADA'";
  if (f.despues) sql += " AND c.fecha <= ?6 AND (c.fecha < ?6 OR c.id < ?7)";
  return sql;
}

std::string pagina_de_compras(const FiltrosListado& f) {
  return filas::kSelectCompra + "\n    WHERE " + donde_compras(f) + " ORDER BY c.fecha DESC, c.id DESC LIMIT ?5";
}

std::string totales_de_compras(const FiltrosListado& f) {
  return "SELECT " POS_SUMAS_DE_COMPRAS " FROM compras c JOIN proveedores p ON c.proveedor_id = p.id WHERE " +
         donde_compras(f);
}

std::string grupos_de_compras(const FiltrosListado& f, bool por_proveedor, bool despues) {
  const std::string clave = por_proveedor ? "printf('%012d', c.proveedor_id)" : "COALESCE(date(c.fecha), '')";
  const std::string titulo = por_proveedor ? "p.nombre" : clave;
  std::string sql = "SELECT " + clave + " AS clave, " + titulo + " AS titulo, " POS_SUMAS_DE_COMPRAS +
                    " FROM compras c JOIN proveedores p ON c.proveedor_id = p.id WHERE " + donde_compras(f) +
                    " GROUP BY 1";
  if (despues) sql += por_proveedor ? " HAVING (titulo, clave) > (?8, ?9)" : " HAVING clave < ?9";
  sql += por_proveedor ? " ORDER BY titulo, clave" : " ORDER BY clave DESC";
  return sql + " LIMIT ?5";
}

}  // namespace compras_sql

namespace {

using compras_sql::FiltrosListado;

constexpr int64_t kComprasPorPagina = 100;

struct ListarComprasArgs : FiltroCompras {
  std::optional<std::string> despues_fecha;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(ListarComprasArgs, POS_ALL, POS_OPT(fecha_desde), POS_OPT(fecha_hasta), POS_OPT(proveedor_id),
             POS_OPT(busqueda), POS_OPT(excluir_anuladas), POS_OPT(despues_fecha), POS_OPT(despues_id),
             POS_OPT(limite))
};

// A page of the purchases the filters keep, newest first; the next page
// starts after the date and id of this page's last purchase.
Result<std::vector<Compra>> listar_compras(Context& ctx, ListarComprasArgs a) {
  const bool despues = a.despues_fecha && a.despues_id;
  auto db = ctx.db->lectura();
  Consulta q(*db, compras_sql::pagina_de_compras(a.forma(despues)));
  a.atar(q);
  q.bind(5, std::clamp<int64_t>(a.limite.value_or(kComprasPorPagina), 1, tope_de_pagina("listar_compras")));
  if (despues) {
    q.bind(6, *a.despues_fecha);
    q.bind(7, *a.despues_id);
  }
  std::vector<Compra> out;
  while (q.step()) out.push_back(compra_con_acciones(q.stmt()));
  return out;
}

struct TotalesComprasArgs : FiltroCompras {
  POS_RECORD(TotalesComprasArgs, POS_ALL, POS_OPT(fecha_desde), POS_OPT(fecha_hasta), POS_OPT(proveedor_id),
             POS_OPT(busqueda), POS_OPT(excluir_anuladas))
};

// The count and sums of a row whose columns from `col` are POS_SUMAS_DE_COMPRAS.
TotalesCompras sumas(const Consulta& q, int col) {
  return {.compras = q.entero(col),
          .subtotal = de_centavos(q.entero(col + 1)),
          .iva = de_centavos(q.entero(col + 2)),
          .total = de_centavos(q.entero(col + 3))};
}

}  // namespace

TotalesCompras sumar_compras(Conn& c, const FiltroCompras& f) {
  Consulta q(c, compras_sql::totales_de_compras(f.forma(false)));
  f.atar(q);
  return q.step() ? sumas(q, 0) : TotalesCompras{};
}

FiltrosListado FiltroCompras::forma(bool despues) const {
  return {.fechas = fecha_desde && fecha_hasta,
          .proveedor = proveedor_id.has_value(),
          .busqueda = busqueda && !recortar_blancos(*busqueda).empty(),
          .sin_anuladas = excluir_anuladas.value_or(false),
          .despues = despues};
}

void FiltroCompras::atar(Consulta& q) const {
  if (fecha_desde && fecha_hasta) q.bind_all(*fecha_desde, *fecha_hasta);
  if (proveedor_id) q.bind(3, *proveedor_id);
  if (busqueda && !recortar_blancos(*busqueda).empty()) q.bind(4, patron_contiene(recortar_blancos(*busqueda)));
}

namespace {

Result<TotalesCompras> totales_compras(Context& ctx, TotalesComprasArgs a) {
  auto db = ctx.db->lectura();
  return sumar_compras(*db, a);
}

struct ListarGruposComprasArgs : FiltroCompras {
  std::string agrupar;
  std::optional<std::string> despues_titulo;
  std::optional<std::string> despues_clave;
  std::optional<int64_t> limite;
  POS_RECORD(ListarGruposComprasArgs, POS_ALL, POS_REQ(agrupar), POS_OPT(fecha_desde), POS_OPT(fecha_hasta),
             POS_OPT(proveedor_id), POS_OPT(busqueda), POS_OPT(excluir_anuladas), POS_OPT(despues_titulo),
             POS_OPT(despues_clave), POS_OPT(limite))
};

// The purchases of one supplier or one day among those the filters keep.
struct GrupoCompras {
  std::string clave;
  std::string titulo;
  int64_t compras = 0;
  double subtotal = 0;
  double iva = 0;
  double total = 0;
  POS_RECORD(GrupoCompras, POS_ALL, POS_REQ(clave), POS_REQ(titulo), POS_REQ(compras), POS_REQ(subtotal),
             POS_REQ(iva), POS_REQ(total))
};

// A page of the groups of the purchases the filters keep: "proveedor" by the
// supplier's name (its id cutting ties), "fecha" by day, newest first. The
// next page starts after the title and key of this page's last group.
Result<std::vector<GrupoCompras>> listar_grupos_compras(Context& ctx, ListarGruposComprasArgs a) {
  const bool por_proveedor = a.agrupar == "proveedor";
  if (!por_proveedor && a.agrupar != "fecha")
    return fail(TipoError::Invalido, "Agrupación no válida: use proveedor o fecha");
  const bool despues = a.despues_titulo && a.despues_clave;
  const std::string sql = compras_sql::grupos_de_compras(a.forma(false), por_proveedor, despues);
  auto db = ctx.db->lectura();
  Consulta q(*db, sql);
  a.atar(q);
  q.bind(5, std::clamp<int64_t>(a.limite.value_or(kComprasPorPagina), 1, tope_de_pagina("listar_grupos_compras")));
  if (despues) {
    if (por_proveedor) q.bind(8, *a.despues_titulo);
    q.bind(9, *a.despues_clave);
  }
  std::vector<GrupoCompras> out;
  while (q.step()) {
    const auto s = sumas(q, 2);
    out.push_back({.clave = q.texto(0), .titulo = q.texto(1), .compras = s.compras, .subtotal = s.subtotal,
                   .iva = s.iva, .total = s.total});
  }
  return out;
}

}  // namespace

void register_compras_listado(CommandRegistry& reg) {
  reg.add(Declaracion{"listar_compras", Modo::Sync, Area::Compras}.con_algun_permiso({"gestionar_compras", "ver_reportes"}).desde_red(),
          listar_compras);
  reg.add(Declaracion{"totales_compras", Modo::Sync, Area::Compras}.con_algun_permiso({"gestionar_compras", "ver_reportes"}).desde_red(),
          totales_compras);
  reg.add(Declaracion{"listar_grupos_compras", Modo::Sync, Area::Compras}.con_algun_permiso({"gestionar_compras", "ver_reportes"}).desde_red(),
          listar_grupos_compras);
}

}  // namespace pos
