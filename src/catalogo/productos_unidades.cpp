// Unit types, the sale units of a product and its presentations (packs).
#include <limits>

#include "catalogo/productos.hpp"
#include "db/filas_productos.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "records/catalogo.hpp"

namespace pos {

namespace {

// ---------------------------------------------------------------- unit types

Result<std::vector<TipoDeUnidad>> listar_tipos_unidad(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  // The flag sorts 0 before 1, so types that are not grouped come first and the grouped ones after
  // them, by name within each half.
  auto st = db->prepare(std::string("SELECT ") + filas::kColumnasTipoUnidad +
                        " FROM tipos_unidad ORDER BY es_agrupada, nombre");
  std::vector<TipoDeUnidad> out;
  while (st.step()) out.push_back(filas::leer_tipo_unidad(st));
  return out;
}

// The cleaned form of a unit type that both the insert and the update write; tipo_unidad_de fills
// it from either argument record.
struct TipoUnidad {
  std::string nombre, abreviatura;
  double factor = 1;
  bool agrupada = false;
};

// The fields of a unit type as crear_tipo_unidad and actualizar_tipo_unidad take them.
#define POS_CAMPOS_TIPO_UNIDAD POS_REQ(nombre), POS_REQ(abreviatura), POS_OPT(factor_default), POS_OPT(es_agrupada)

struct CrearTipoUnidadArgs {
  std::string nombre{};
  std::string abreviatura{};
  std::optional<double> factor_default{};
  std::optional<bool> es_agrupada{};
  POS_RECORD(CrearTipoUnidadArgs, POS_ALL, POS_CAMPOS_TIPO_UNIDAD)
};

struct ActualizarTipoUnidadArgs {
  int64_t id{};
  std::string nombre{};
  std::string abreviatura{};
  std::optional<double> factor_default{};
  std::optional<bool> es_agrupada{};
  POS_RECORD(ActualizarTipoUnidadArgs, POS_ALL, POS_REQ(id), POS_CAMPOS_TIPO_UNIDAD)
};

// Works for both argument records because it reads only the four fields they share by name; a
// field added to one has to exist in the other before it is read here.
template <class A>
TipoUnidad tipo_unidad_de(const A& args) {
  TipoUnidad t;
  t.nombre = recortar_blancos(args.nombre);
  // Trimmed and then raised to upper case, so " kg " is stored as "KG". The name above is only
  // trimmed and keeps its case.
  t.abreviatura = a_mayusculas(recortar_blancos(args.abreviatura));
  // An omitted factor becomes 1 and an omitted flag false. The update writes all four columns, so
  // leaving a field out there stores this default and does not keep the former value.
  t.factor = args.factor_default.value_or(1.0);
  t.agrupada = args.es_agrupada.value_or(false);
  return t;
}

Result<int64_t> crear_tipo_unidad(Context& ctx, CrearTipoUnidadArgs args) {
  auto t = tipo_unidad_de(args);
  // Checked before the lock is taken: a refused factor never reaches the database.
  if (auto e = importe_invalido("El factor de la unidad", t.factor)) return fail(TipoError::Invalido, *e);
  auto db = ctx.db->lock();
  db->run("INSERT INTO tipos_unidad (nombre, abreviatura, factor_default, es_agrupada) VALUES (?1, ?2, ?3, ?4)",
          t.nombre, t.abreviatura, t.factor, t.agrupada);
  // Read while the lock is still held, so an insert by another command cannot come between and
  // change the id.
  return db->last_insert_id();
}

Result<std::nullptr_t> actualizar_tipo_unidad(Context& ctx, ActualizarTipoUnidadArgs args) {
  auto& id = args.id;
  auto t = tipo_unidad_de(args);
  if (auto e = importe_invalido("El factor de la unidad", t.factor)) return fail(TipoError::Invalido, *e);
  auto db = ctx.db->lock();
  // An id that matches no row changes nothing and is still answered as done.
  db->run("UPDATE tipos_unidad SET nombre = ?1, abreviatura = ?2, factor_default = ?3, es_agrupada = ?4 WHERE id = ?5",
          t.nombre, t.abreviatura, t.factor, t.agrupada, id);
  return nullptr;
}

struct EliminarTipoUnidadArgs {
  int64_t id{};
  POS_RECORD(EliminarTipoUnidadArgs, POS_ALL, POS_REQ(id))
};

Result<std::nullptr_t> eliminar_tipo_unidad(Context& ctx, EliminarTipoUnidadArgs args) {
  auto& id = args.id;
  auto db = ctx.db->lock();
  db->run("DELETE FROM tipos_unidad WHERE id = ?1", id);
  return nullptr;
}

// ---------------------------------------------------------------- sale units

struct ListarUnidadesProductoArgs {
  int64_t producto_id{};
  POS_RECORD(ListarUnidadesProductoArgs, POS_ALL, POS_REQ(producto_id))
};

}  // namespace

// Reads the active units of a product and then hangs on each one its prices by list. It takes a
// bare connection so that a caller already holding one can use it without asking for another. A
// product without units gives an empty list.
std::vector<UnidadProducto> unidades_venta_producto(Conn& c, int64_t producto) {
  Conn* db = &c;
  std::vector<UnidadProducto> unidades;
  {
    // The inner block ends the statement before the price queries start on the same connection.
    // Units with the same orden come smallest factor first.
    auto st = db->prepare(std::string("SELECT ") + filas::kColumnasUnidadProducto +
                          " FROM unidades_producto WHERE producto_id = ?1 AND activa = 1 ORDER BY orden, factor");
    st.bind(1, producto);
    while (st.step()) unidades.push_back(filas::leer_unidad_producto(st));
  }
  const std::string precios_sql =
      std::string("SELECT ") + filas::kColumnasPrecioUnidad + " FROM precios_unidad_lista WHERE unidad_id = ?1";
  // Taken by reference: the prices are appended to the element that is returned, not to a copy.
  for (auto& u : unidades) {
    auto pl = db->prepare(precios_sql);
    pl.bind(1, u.id);
    while (pl.step()) u.precios_lista.push_back(filas::leer_precio_unidad(pl));
  }
  return unidades;
}

namespace {

Result<std::vector<UnidadProducto>> listar_unidades_producto(Context& ctx, ListarUnidadesProductoArgs args) {
  auto db = ctx.db->lectura();
  return unidades_venta_producto(*db, args.producto_id);
}

// A JSON integer within the signed 64-bit range, else nothing.
std::optional<int64_t> entero_json(const json& v) {
  // The unsigned case has to come first, because the JSON library also calls an unsigned number an
  // integer. 9223372036854775808 is one past the signed maximum; read straight as int64_t it would
  // turn negative, so it gives nothing here.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  // Only integers stored as such pass: 3 is taken, while 3.0 is a floating number and gives
  // nothing.
  if (v.is_number_integer()) return v.get<int64_t>();
  return std::nullopt;
}

// The units arrive as raw JSON, so a field of the wrong type is settled entry by entry in
// reemplazar_unidades_producto instead of by this record.
struct GuardarUnidadesProductoArgs {
  int64_t producto_id{};
  std::vector<json> unidades{};
  POS_RECORD(GuardarUnidadesProductoArgs, POS_ALL, POS_REQ(producto_id), POS_REQ(unidades))
};

}  // namespace

// Each entry that is kept becomes a fresh row and an id inside it is not read, unlike
// presentations, which are updated in place. An empty list therefore leaves the product without
// units.
Result<void> reemplazar_unidades_producto(Conn& c, int64_t producto, const std::vector<json>& unidades) {
  Conn* db = &c;
  // The list is replaced as a whole: a bad factor or a database error leaves the former units.
  Transaction tx(*db);
  db->run("DELETE FROM unidades_producto WHERE producto_id = ?1", producto);
  // Advanced before any entry can be skipped, so orden is the place in the list as sent: "Unidad",
  // "", "Caja" are stored with 0 and 2. Gaps do no harm, since only the relative order is used for
  // sorting.
  int64_t posicion = -1;
  for (const auto& e : unidades) {
    ++posicion;
    // Null when the entry is not an object or lacks the key. A JSON null still comes back as a
    // pointer, which is why each use below tests the type too. An entry that is no object ends up
    // with a blank name and is skipped.
    auto campo = [&](const char* k) -> const json* {
      if (!e.is_object()) return nullptr;
      auto it = e.find(k);
      return it == e.end() ? nullptr : &*it;
    };
    const json* v = campo("nombre");
    std::string nombre = v && v->is_string() ? v->get<std::string>() : "";
    std::string limpio = recortar_blancos(nombre);
    if (limpio.empty()) continue;
    v = campo("abreviatura");
    // Kept exactly as sent, without the trimming and upper case that unit types get; anything but
    // a string is stored as NULL.
    std::optional<std::string> abrev = v && v->is_string() ? std::optional(v->get<std::string>()) : std::nullopt;
    v = campo("factor");
    // A missing factor, or one that is not a number, counts as 1; even the text "12" does.
    double factor = v && v->is_number() ? v->get<double>() : 1.0;
    v = campo("precio");
    double precio = v && v->is_number() ? v->get<double>() : 0.0;
    v = campo("es_base");
    bool es_base = v && v->is_boolean() && v->get<bool>();
    v = campo("tipo_unidad_id");
    // A type id that is fractional or out of range is stored as NULL, and the unit is kept.
    std::optional<int64_t> tipo = v ? entero_json(*v) : std::nullopt;
    // Zero has its own refusal because the check that follows is the non-negative one, shared with
    // the price, which defaults to 0.
    if (factor <= 0) return fail(TipoError::Invalido, "Factor inválido para " + nombre);
    if (auto e = primer_importe_no_negativo_invalido({{"El factor de la unidad", factor}, {"El precio de la unidad", precio}}))
      return fail(TipoError::Invalido, *e);

    db->run(R"(INSERT INTO unidades_producto
               (producto_id, nombre, abreviatura, factor, precio, es_base, orden, activa, tipo_unidad_id)
               VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, ?8))",
            producto, limpio, abrev, factor, precio, es_base, posicion, tipo);
    // Taken before the price inserts below, which would move the connection's last insert id.
    int64_t unidad_id = db->last_insert_id();
    v = campo("precios_lista");
    // The unit is already inserted at this point; it just gets no list prices.
    if (!v || !v->is_array()) continue;
    for (const auto& p : *v) {
      if (!p.is_object()) continue;
      auto li = p.find("lista_precio_id");
      auto pr = p.find("precio");
      // A missing or non-integer list id becomes 0, which the next line skips together with
      // negative ids.
      int64_t lista = li != p.end() ? entero_json(*li).value_or(0) : 0;
      // A price of zero or less means no price for that list and is passed over in silence. A
      // positive price that importe_invalido rejects is different: it fails the call and the whole
      // replacement with it.
      if (lista <= 0 || pr == p.end() || !pr->is_number() || pr->get<double>() <= 0) continue;
      if (auto e = importe_invalido("El precio de la unidad en la lista", pr->get<double>())) return fail(TipoError::Invalido, *e);
      try {
        // The try covers this single insert, so an error that tolerar_fallo lets pass costs one
        // price, and the loop goes on to the next list.
        db->run("INSERT OR REPLACE INTO precios_unidad_lista (unidad_id, lista_precio_id, precio) VALUES (?1, ?2, ?3)",
                unidad_id, lista, pr->get<double>());
      } catch (const DbError& e) {
        tolerar_fallo(e);
        // A list that does not exist is left out; the unit is kept.
      }
    }
  }
  tx.commit();
  return {};
}

namespace {

Result<std::nullptr_t> guardar_unidades_producto(Context& ctx, GuardarUnidadesProductoArgs args) {
  auto db = ctx.db->lock();
  if (auto r = reemplazar_unidades_producto(*db, args.producto_id, args.unidades); !r) return fail(r.error());
  return nullptr;
}

// ---------------------------------------------------------------- presentations

std::vector<ProductoPresentacion> presentaciones_de(Conn& c, int64_t producto) {
  // Inactive presentations are included, unlike the sale units above, which are filtered by
  // activa. The id settles ties, so rows with equal orden keep a steady order.
  auto st = c.prepare(std::string("SELECT ") + filas::kColumnasPresentacion +
                      " FROM producto_presentaciones WHERE producto_id = ?1 ORDER BY orden ASC, id ASC");
  st.bind(1, producto);
  std::vector<ProductoPresentacion> out;
  while (st.step()) out.push_back(filas::leer_presentacion(st));
  return out;
}

struct ListarPresentacionesProductoArgs {
  int64_t producto_id{};
  POS_RECORD(ListarPresentacionesProductoArgs, POS_ALL, POS_REQ(producto_id))
};

Result<std::vector<ProductoPresentacion>> listar_presentaciones_producto(Context& ctx, ListarPresentacionesProductoArgs args) {
  auto& producto = args.producto_id;
  auto db = ctx.db->lectura();
  return presentaciones_de(*db, producto);
}

struct GuardarPresentacionesProductoArgs {
  int64_t producto_id{};
  std::vector<ProductoPresentacion> presentaciones{};
  POS_RECORD(GuardarPresentacionesProductoArgs, POS_ALL, POS_REQ(producto_id), POS_REQ(presentaciones))
};

}  // namespace

// Works in two passes. The first checks the whole list before a transaction is opened, so a
// refusal touches no row; the second deletes what was dropped, then updates or inserts entry by
// entry.
Result<void> reemplazar_presentaciones_producto(Conn& c, int64_t producto,
                                                const std::vector<ProductoPresentacion>& lista) {
  Conn* db = &c;
  // Counts from 1 because it is shown to the user, and it is the only way to point at an entry
  // whose name is blank.
  int posicion = 0;
  for (const auto& p : lista) {
    ++posicion;
    if (recortar_blancos(p.nombre).empty())
      return fail(TipoError::Invalido, "Presentación #" + std::to_string(posicion) + ": el nombre es obligatorio");
    if (p.factor <= 0) return fail(TipoError::Invalido, "Presentación '" + p.nombre + "': el factor debe ser mayor a 0");
    // A missing cost is checked as 0 but is written further down as NULL, not as 0.
    if (auto e = primer_importe_no_negativo_invalido(
            {{"el factor", p.factor}, {"el precio de costo", p.precio_costo.value_or(0)}}))
      return fail(TipoError::Invalido, "Presentación '" + p.nombre + "': " + *e);
  }
  Transaction tx(*db);
  // Presentations not sent back are deleted; those sent back keep their ids.
  json enviados = json::array();
  // Only ids that are present go in. A null in the array would make NOT IN true for no row, and
  // nothing would be deleted.
  for (const auto& p : lista)
    if (p.id) enviados.push_back(*p.id);
  // The ids travel as one JSON text, so a list of any length needs a single parameter. With "[]",
  // when all entries are new, NOT IN holds for each row and the former presentations are all
  // deleted.
  db->run(R"(DELETE FROM producto_presentaciones WHERE producto_id = ?1
             AND id NOT IN (SELECT value FROM json_each(?2)))",
          producto, enviados.dump());
  int64_t indice = 0;
  for (const auto& p : lista) {
    // An orden of 0 means "not given" and takes the place in the list. Entries with orden 0, 5, 0
    // are stored as 0, 5, 2, since indice advances for each entry whether it is used or not.
    int64_t orden = p.orden != 0 ? p.orden : indice;
    ++indice;
    std::string nombre = recortar_blancos(p.nombre);
    std::optional<std::string> barras;
    if (p.codigo_barras) barras = recortar_blancos(*p.codigo_barras);
    if (p.id) {
      // The product is part of the condition: an id that belongs to another product updates
      // nothing and does not move that row here.
      db->run(R"(UPDATE producto_presentaciones SET nombre = ?1, factor = ?2, precio_costo = ?3, codigo_barras = ?4,
                 activo = ?5, orden = ?6 WHERE id = ?7 AND producto_id = ?8)",
              nombre, p.factor, p.precio_costo, barras, p.activo, orden, *p.id, producto);
    } else {
      db->run(R"(INSERT INTO producto_presentaciones
                 (producto_id, nombre, factor, precio_costo, codigo_barras, activo, orden)
                 VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))",
              producto, nombre, p.factor, p.precio_costo, barras, p.activo, orden);
    }
  }
  tx.commit();
  return {};
}

namespace {

Result<std::vector<ProductoPresentacion>> guardar_presentaciones_producto(Context& ctx, GuardarPresentacionesProductoArgs args) {
  auto db = ctx.db->lock();
  if (auto r = reemplazar_presentaciones_producto(*db, args.producto_id, args.presentaciones); !r)
    return fail(r.error());
  // Read back under the same lock, after the commit, so the caller receives the ids given to new
  // presentations and the order finally stored.
  return presentaciones_de(*db, args.producto_id);
}

Result<std::vector<PresentacionUnica>> listar_presentaciones_unicas(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  // Names are grouped without regard to case but per factor: "Caja" x12 twice and "CAJA" x12 once
  // make one row with usos 3, while "Caja" x24 is a row of its own. Grouped unit types add 0, so
  // one that no product uses is still offered, after those in use. They need a factor above 1; the
  // other two sources need only a positive one.
  auto st = db->prepare(R"(SELECT MIN(nombre) AS nombre, factor, SUM(usos) AS usos FROM (
        SELECT TRIM(nombre) AS nombre, factor, 1 AS usos FROM producto_presentaciones
          WHERE activo = 1 AND TRIM(nombre) != '' AND factor > 0
        UNION ALL
        SELECT TRIM(nombre), factor, 1 FROM unidades_producto
          WHERE COALESCE(es_base, 0) = 0 AND COALESCE(activa, 1) = 1 AND TRIM(nombre) != '' AND factor > 0
        UNION ALL
        SELECT TRIM(nombre), factor_default, 0 FROM tipos_unidad
          WHERE COALESCE(es_agrupada, 0) = 1 AND TRIM(nombre) != '' AND factor_default > 1)
      GROUP BY LOWER(nombre), factor ORDER BY usos DESC, nombre ASC LIMIT 100)");
  std::vector<PresentacionUnica> out;
  while (st.step()) out.push_back(filas::leer<PresentacionUnica>(st, filas::Rigor::Libre));
  return out;
}

}  // namespace

namespace detalle {
// Reading the units or presentations of one product asks only for a session; unit types, the list
// of distinct presentations and all the writes ask for gestionar_productos.
void register_unidades(CommandRegistry& reg) {
  reg.add(Declaracion{"listar_tipos_unidad", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos").solo_lectura(), listar_tipos_unidad);
  reg.add(Declaracion{"crear_tipo_unidad", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), crear_tipo_unidad);
  reg.add(Declaracion{"actualizar_tipo_unidad", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), actualizar_tipo_unidad);
  reg.add(Declaracion{"eliminar_tipo_unidad", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), eliminar_tipo_unidad);
  reg.add(Declaracion{"listar_presentaciones_producto", Modo::Sync, Area::Catalogo}.con_sesion().solo_lectura(), listar_presentaciones_producto);
  reg.add(Declaracion{"guardar_presentaciones_producto", Modo::Sync, Area::Catalogo}.lista_acotada("the presentations the caller sent").con_permiso("gestionar_productos"), guardar_presentaciones_producto);
  reg.add(Declaracion{"listar_presentaciones_unicas", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos").solo_lectura(), listar_presentaciones_unicas);
  // The only command of this group also declared for the network.
  reg.add(Declaracion{"listar_unidades_producto", Modo::Sync, Area::Catalogo}.con_sesion().desde_red().solo_lectura(), listar_unidades_producto);
  reg.add(Declaracion{"guardar_unidades_producto", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), guardar_unidades_producto);
}
}  // namespace detalle

}  // namespace pos
