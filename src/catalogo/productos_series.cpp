// Serial numbers of products whose units are told apart one by one.
#include "catalogo/productos.hpp"
#include "catalogo/series.hpp"
#include "db/filas_productos.hpp"
#include "reglas/acciones_compra.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

struct RegistrarSeriesArgs {
  int64_t producto_id{};
  std::vector<std::string> seriales{};
  std::optional<int64_t> compra_id{};
  POS_RECORD(RegistrarSeriesArgs, POS_ALL, POS_REQ(producto_id), POS_REQ(seriales), POS_OPT(compra_id))
};

// How many serials of the batch were stored and how many were refused.
struct SeriesRegistradas {
  int64_t insertados = 0;
  int64_t duplicados = 0;
  POS_RECORD(SeriesRegistradas, POS_ALL, POS_REQ(insertados), POS_REQ(duplicados))
};

Result<SeriesRegistradas> registrar_series(Context& ctx, RegistrarSeriesArgs args) {
  auto& producto = args.producto_id;
  auto& seriales = args.seriales;
  auto& compra = args.compra_id;
  auto db = ctx.db->lock();
  // One transaction for the batch; a refused serial is counted and skipped, never undoes the others.
  Transaction tx(*db);
  int64_t insertados = 0, duplicados = 0;
  for (const auto& s : seriales) {
    std::string serial = series::normalizada(s);
    if (serial.empty()) continue;
    // Refused (already registered, unknown product): counted, and the batch goes on.
    if (series::registrar_a_mano(*db, producto, serial, compra)) ++insertados;
    else ++duplicados;
  }
  // Serials registered by hand are units on the shelf: stock counts them.
  if (insertados > 0) {
    std::string usuario;
    if (auto s = ctx.sesion->get()) usuario = s->nombre;
    series::cubrir_stock_con_series(*db, producto, usuario);
  }
  tx.commit();
  return SeriesRegistradas{insertados, duplicados};
}

struct ListarSeriesProductoArgs {
  int64_t producto_id{};
  std::optional<std::string> estado{};
  POS_RECORD(ListarSeriesProductoArgs, POS_ALL, POS_REQ(producto_id), POS_OPT(estado))
};

Result<std::vector<SerieProducto>> listar_series_producto(Context& ctx, ListarSeriesProductoArgs args) {
  auto& producto = args.producto_id;
  auto& estado = args.estado;
  auto db = ctx.db->lectura();
  const bool por_serie = series::requiere_serie(*db, producto);
  auto st = db->prepare(std::string("SELECT ") + filas::kColumnasSerie + R"( FROM numeros_serie
                           WHERE producto_id = ?1 AND (?2 IS NULL OR estado = ?2)
                           ORDER BY fecha_ingreso DESC, id DESC)");
  st.bind_all(producto, estado);
  std::vector<SerieProducto> out;
  while (st.step()) {
    auto s = filas::leer_serie(st);
    s.acciones = reglas::acciones_serie(s.estado, por_serie);
    out.push_back(std::move(s));
  }
  return out;
}

struct SeriesDisponiblesArgs {
  int64_t producto_id{};
  POS_RECORD(SeriesDisponiblesArgs, POS_ALL, POS_REQ(producto_id))
};

Result<std::vector<SerieDisponible>> series_disponibles(Context& ctx, SeriesDisponiblesArgs args) {
  auto& producto = args.producto_id;
  auto db = ctx.db->lectura();
  auto st = db->prepare(R"(SELECT id, serial FROM numeros_serie
                           WHERE producto_id = ?1 AND estado = 'DISPONIBLE' ORDER BY serial)");
  st.bind(1, producto);
  std::vector<SerieDisponible> out;
  while (st.step()) out.push_back(filas::leer_serie_disponible(st));
  return out;
}

struct MarcarSerieVendidaArgs {
  int64_t serie_id{};
  int64_t venta_id{};
  std::optional<int64_t> venta_detalle_id{};
  std::optional<int64_t> cliente_id{};
  std::optional<std::string> cliente_nombre{};
  POS_RECORD(MarcarSerieVendidaArgs, POS_ALL, POS_REQ(serie_id), POS_REQ(venta_id), POS_OPT(venta_detalle_id), POS_OPT(cliente_id), POS_OPT(cliente_nombre))
};

Result<std::nullptr_t> marcar_serie_vendida(Context& ctx, MarcarSerieVendidaArgs args) {
  auto db = ctx.db->lock();
  if (auto r = series::marcar_vendida_a_mano(*db, {.serie_id = args.serie_id, .venta_id = args.venta_id,
                                                  .venta_detalle_id = args.venta_detalle_id,
                                                  .cliente_id = args.cliente_id, .cliente_nombre = args.cliente_nombre});
      !r)
    return fail(r.error());
  return nullptr;
}

struct BuscarSerieArgs {
  std::string serial{};
  POS_RECORD(BuscarSerieArgs, POS_ALL, POS_REQ(serial))
};

Result<std::vector<SerieEncontrada>> buscar_serie(Context& ctx, BuscarSerieArgs args) {
  auto& serial = args.serial;
  auto db = ctx.db->lectura();
  // The last column, past the row's own, tells whether the product is told by serial.
  auto st = db->prepare(std::string("SELECT ") + filas::kColumnasSerieConProducto + R"(, COALESCE(p.requiere_serie, 0)
                           FROM numeros_serie ns JOIN productos p ON p.id = ns.producto_id
                           WHERE ns.serial LIKE ?1 ORDER BY ns.fecha_ingreso DESC, ns.id DESC LIMIT 50)");
  st.bind(1, "%" + series::normalizada(serial) + "%");
  std::vector<SerieEncontrada> out;
  while (st.step()) {
    auto s = filas::leer_serie_encontrada(st);
    s.acciones = reglas::acciones_serie(s.estado, st.i64(9) != 0);
    out.push_back(std::move(s));
  }
  return out;
}

struct DevolverSerieArgs {
  int64_t serie_id{};
  POS_RECORD(DevolverSerieArgs, POS_ALL, POS_REQ(serie_id))
};

// Only a sold serial comes back; the update checks the state again, so two
// tills returning it at once change it once.
Result<std::nullptr_t> devolver_serie(Context& ctx, DevolverSerieArgs args) {
  auto db = ctx.db->lock();
  if (auto r = series::devolver_a_mano(*db, args.serie_id); !r) return fail(r.error());
  return nullptr;
}

}  // namespace

namespace detalle {
void register_series(CommandRegistry& reg) {
  reg.add(Declaracion{"registrar_series", Modo::Sync, Area::Catalogo}.responde_resultado("how many serials were taken and how many were already there").con_algun_permiso({"gestionar_productos", "gestionar_inventario"}), registrar_series);
  reg.add(Declaracion{"listar_series_producto", Modo::Sync, Area::Catalogo}.con_algun_permiso({"gestionar_productos", "gestionar_inventario"}).solo_lectura(), listar_series_producto);
  // The sale screen every cashier opens picks the serial of a unit it sells, at this
  // installation or at a till of its network.
  reg.add(Declaracion{"series_disponibles", Modo::Sync, Area::Catalogo}.con_sesion().desde_red().solo_lectura(), series_disponibles);
  reg.add(Declaracion{"marcar_serie_vendida", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_inventario"), marcar_serie_vendida);
  reg.add(Declaracion{"buscar_serie", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_inventario").solo_lectura(), buscar_serie);
  reg.add(Declaracion{"devolver_serie", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_inventario"), devolver_serie);
}
}  // namespace detalle

}  // namespace pos
