// Price lists, the prices of a product per list, and the resolution of a
// product's price for a customer.
#include "catalogo/listas_precios.hpp"

#include "db/filas_productos.hpp"
#include "records/catalogo.hpp"
#include "util/money.hpp"

namespace pos {

// COALESCE takes the first price that is not NULL. With 80 in the customer's list, 90 in the
// default list and a precio_venta of 100, the result is 80; without the first it is 90, and
// without both it is 100. With no cliente_id the first subquery matches no customer, so the search
// starts at the default list.
std::optional<double> precio_para_cliente(Conn& c, int64_t producto_id, std::optional<int64_t> cliente_id) {
  auto st = c.prepare(R"(SELECT COALESCE(
      (SELECT pp.precio FROM precios_producto pp JOIN clientes cl ON cl.lista_precio_id = pp.lista_precio_id
        WHERE pp.producto_id = ?1 AND cl.id = ?2),
      (SELECT pp.precio FROM precios_producto pp JOIN listas_precios lp ON lp.id = pp.lista_precio_id
        WHERE pp.producto_id = ?1 AND lp.es_default = 1),
      (SELECT precio_venta FROM productos WHERE id = ?1)) AS precio_final)");
  st.bind_all(producto_id, cliente_id);
  // A SELECT without FROM gives one row even when no price was found, so the NULL test is what
  // tells a missing price from a real one.
  if (!st.step() || st.is_null(0)) return std::nullopt;
  return st.num(0);
}

Result<void> reemplazar_precios_producto(Conn& c, int64_t producto, const std::vector<PrecioProducto>& precios) {
  // Every price is checked before the first write. An empty vector passes and removes all list
  // prices of the product, which then resolves to its precio_venta.
  for (const auto& p : precios)
    if (auto e = importe_no_negativo_invalido("El precio de la lista", p.precio)) return fail(TipoError::Invalido, *e);
  Conn* db = &c;
  // The product's prices are replaced as a whole or not at all.
  Transaction tx(*db);
  // Lists that `precios` does not name lose their price too: with prices stored in lists 1 and 2
  // and only list 2 sent, list 1 ends without one.
  db->run("DELETE FROM precios_producto WHERE producto_id = ?1", producto);
  for (const auto& p : precios)
    db->run("INSERT INTO precios_producto (lista_precio_id, producto_id, precio) VALUES (?1, ?2, ?3)",
            p.lista_precio_id, producto, p.precio);
  tx.commit();
  return {};
}

namespace {

struct CrearListaPrecioArgs {
  ListaPrecio lista{};
  POS_RECORD(CrearListaPrecioArgs, POS_ALL, POS_REQ(lista))
};

// An id in the record is not read; the database assigns it. It is fetched while the lock is still
// held, so another command's insert cannot come between and change the answer.
Result<int64_t> crear_lista_precio(Context& ctx, CrearListaPrecioArgs args) {
  auto& l = args.lista;
  auto db = ctx.db->lock();
  db->run("INSERT INTO listas_precios (nombre, descripcion, es_default, activo) VALUES (?1, ?2, ?3, ?4)", l.nombre,
          l.descripcion, l.es_default, l.activo);
  return db->last_insert_id();
}

Result<std::vector<ListaPrecio>> listar_listas_precios(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  // The column constant and the row reader are used as a pair; a change to one has to suit the
  // other. Sorting es_default downwards puts the marked list (1) before the rest (0).
  auto st = db->prepare(std::string("SELECT ") + filas::kColumnasListaPrecio +
                        " FROM listas_precios WHERE activo = 1 ORDER BY es_default DESC, nombre");
  std::vector<ListaPrecio> out;
  while (st.step()) out.push_back(filas::leer_lista_precio(st));
  return out;
}

struct ActualizarListaPrecioArgs {
  ListaPrecio lista{};
  POS_RECORD(ActualizarListaPrecioArgs, POS_ALL, POS_REQ(lista))
};

Result<std::nullptr_t> actualizar_lista_precio(Context& ctx, ActualizarListaPrecioArgs args) {
  auto& l = args.lista;
  // The id is optional in the record, so it is tested before it is dereferenced in the update
  // below.
  if (!l.id) return fail(TipoError::Invalido, "ID requerido para actualizar");
  auto db = ctx.db->lock();
  // The default mark moves only through establecer_lista_default.
  db->run(R"(UPDATE listas_precios SET nombre = ?1, descripcion = ?2, activo = ?3,
             updated_at = datetime('now','localtime') WHERE id = ?4)",
          l.nombre, l.descripcion, l.activo, *l.id);
  return nullptr;
}

struct EstablecerListaDefaultArgs {
  int64_t id{};
  POS_RECORD(EstablecerListaDefaultArgs, POS_ALL, POS_REQ(id))
};

Result<std::nullptr_t> establecer_lista_default(Context& ctx, EstablecerListaDefaultArgs args) {
  auto& id = args.id;
  auto db = ctx.db->lock();
  // One transaction: a failure leaves the former default marked.
  Transaction tx(*db);
  // Clearing comes first because it touches every row; in the reverse order it would also wipe the
  // mark just set.
  db->run("UPDATE listas_precios SET es_default = 0");
  db->run("UPDATE listas_precios SET es_default = 1 WHERE id = ?1", id);
  tx.commit();
  return nullptr;
}

struct GuardarPreciosProductoArgs {
  int64_t producto_id{};
  std::vector<PrecioProducto> precios{};
  POS_RECORD(GuardarPreciosProductoArgs, POS_ALL, POS_REQ(producto_id), POS_REQ(precios))
};

// Takes the lock that reemplazar_precios_producto expects its caller to hold, and passes its
// refusal on unchanged.
Result<std::nullptr_t> guardar_precios_producto(Context& ctx, GuardarPreciosProductoArgs args) {
  auto db = ctx.db->lock();
  if (auto r = reemplazar_precios_producto(*db, args.producto_id, args.precios); !r) return fail(r.error());
  return nullptr;
}

struct ObtenerPreciosProductoArgs {
  int64_t producto_id{};
  POS_RECORD(ObtenerPreciosProductoArgs, POS_ALL, POS_REQ(producto_id))
};

}  // namespace

// Prices in inactive lists are left out here, although precio_para_cliente can still apply them:
// what this lists and what a customer pays may differ.
std::vector<PrecioListaProducto> precios_lista_producto(Conn& c, int64_t producto) {
  auto st = c.prepare(std::string("SELECT ") + filas::kColumnasPrecioLista + R"(
                           FROM precios_producto pp JOIN listas_precios lp ON lp.id = pp.lista_precio_id
                           WHERE pp.producto_id = ?1 AND lp.activo = 1
                           ORDER BY lp.es_default DESC, lp.nombre)");
  st.bind(1, producto);
  std::vector<PrecioListaProducto> out;
  while (st.step()) out.push_back(filas::leer_precio_lista(st));
  return out;
}

namespace {

Result<std::vector<PrecioListaProducto>> obtener_precios_producto(Context& ctx, ObtenerPreciosProductoArgs args) {
  auto db = ctx.db->lectura();
  return precios_lista_producto(*db, args.producto_id);
}

struct ResolverPrecioProductoArgs {
  int64_t producto_id{};
  std::optional<int64_t> cliente_id{};
  POS_RECORD(ResolverPrecioProductoArgs, POS_ALL, POS_REQ(producto_id), POS_OPT(cliente_id))
};

Result<double> resolver_precio_producto(Context& ctx, ResolverPrecioProductoArgs args) {
  auto& producto = args.producto_id;
  auto& cliente = args.cliente_id;
  auto db = ctx.db->lectura();
  // Tested apart because precio_para_cliente also returns nothing for an unknown product, and the
  // two cases need different errors.
  if (!db->scalar_i64("SELECT 1 FROM productos WHERE id = ?1", producto))
    return fail(TipoError::NoEncontrado, "Producto no encontrado");
  auto precio = precio_para_cliente(*db, producto, cliente);
  // No price anywhere: never taken for 0.
  if (!precio) return fail(TipoError::Invalido, "El producto no tiene precio de venta");
  return *precio;
}

}  // namespace

// The four commands that write ask for the gestionar_productos permission; the three that read are
// declared with a session, reachable from the network and read-only.
void register_listas_precios(CommandRegistry& reg) {
  reg.add(Declaracion{"crear_lista_precio", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), crear_lista_precio);
  reg.add(Declaracion{"listar_listas_precios", Modo::Sync, Area::Catalogo}.con_sesion().desde_red().solo_lectura(), listar_listas_precios);
  reg.add(Declaracion{"actualizar_lista_precio", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), actualizar_lista_precio);
  reg.add(Declaracion{"establecer_lista_default", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), establecer_lista_default);
  reg.add(Declaracion{"guardar_precios_producto", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), guardar_precios_producto);
  reg.add(Declaracion{"obtener_precios_producto", Modo::Sync, Area::Catalogo}.con_sesion().desde_red().solo_lectura(), obtener_precios_producto);
  reg.add(Declaracion{"resolver_precio_producto", Modo::Sync, Area::Catalogo}.con_sesion().desde_red().solo_lectura(), resolver_precio_producto);
}

}  // namespace pos
