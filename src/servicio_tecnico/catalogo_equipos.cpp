/*
 * Maintains the catalogue of equipment in three levels, where a brand belongs to a type and a
 * model to a brand, and builds the whole tree with the number of service orders at each node.
 * Deleting only sets `activo` to 0: the listings skip such rows, while their ids and names stay in
 * the tables. Rows are first read into the Fila structs, whose integers match what the database
 * stores, and then converted to the public records. Command handlers take `lectura()` to list and
 * `lock()` to write; the tree reuses the type and brand listings but reads models itself.
 */
#include "servicio_tecnico/catalogo_equipos.hpp"

#include <string_view>

#include "db/fallos_de_registro.hpp"
#include "db/filas.hpp"
#include "servicio_tecnico/comun.hpp"
#include "util/texto.hpp"
#include "records/id.hpp"

namespace pos::servicio {

namespace {

// The stored columns of a type; a value of another class (an icon set to
// NULL by hand) fails the listing.
struct FilaTipo {
  int64_t id = 0;
  std::string nombre;
  std::string icono;
  // The flags and `activo` are read as integers, since SQLite has no boolean column class;
  // listar_tipos_equipo turns any non-zero value into true.
  int64_t requiere_placa = 0;
  int64_t requiere_kilometraje = 0;
  int64_t requiere_serie = 0;
  int64_t orden = 0;
  int64_t activo = 0;
  POS_RECORD(FilaTipo, POS_ALL, POS_REQ(id), POS_REQ(nombre), POS_REQ(icono), POS_REQ(requiere_placa),
             POS_REQ(requiere_kilometraje), POS_REQ(requiere_serie), POS_REQ(orden), POS_REQ(activo))
};

struct FilaMarca {
  int64_t id = 0;
  int64_t tipo_equipo_id = 0;
  std::string nombre;
  int64_t activo = 0;
  POS_RECORD(FilaMarca, POS_ALL, POS_REQ(id), POS_REQ(tipo_equipo_id), POS_REQ(nombre), POS_REQ(activo))
};

struct FilaModelo {
  int64_t id = 0;
  int64_t marca_id = 0;
  std::string nombre;
  // Either end of the year range may be NULL, and it stays empty all the way to the public record.
  std::optional<int64_t> anio_desde;
  std::optional<int64_t> anio_hasta;
  int64_t activo = 0;
  POS_RECORD(FilaModelo, POS_ALL, POS_REQ(id), POS_REQ(marca_id), POS_REQ(nombre), POS_OPT(anio_desde),
             POS_OPT(anio_hasta), POS_REQ(activo))
};

// Narrows a stored year to the width of the public record, keeping NULL as empty. The value is not
// range-checked, so it is expected to fit in 32 bits.
std::optional<int32_t> anio(std::optional<int64_t> v) {
  if (!v) return std::nullopt;
  return static_cast<int32_t>(*v);
}

// The number of orders a count statement gives; 0 when it cannot be taken.
int64_t contar_ordenes(Conn& c, const char* sql, int64_t id) {
  // `sql` must take the id as its only parameter and give a single number. A tolerated failure
  // shows 0 orders on that node and lets the rest of the tree load.
  try {
    return c.scalar_i64(sql, id).value_or(0);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return 0;
  }
}

// The database's text for a duplicate name, or the area's own message.
bool es_duplicado(const DbError& e) { return es_fallo_de_unicidad(e); }

// A type's name is unique even among hidden types, so a person renaming or
// adding one learns which name is taken instead of the database's text.
std::string tipo_duplicado(const std::string& nombre) { return "Ya existe un tipo de equipo '" + nombre + "'"; }

// ---------------------------------------------------------------- types

// Whether another type (any but `excepto`) already has `nombre`, whatever
// its letter case: "celular" beside "Celular" is one type written twice. The
// few types of a shop are compared here, where accented capitals fold too.
bool nombre_de_tipo_tomado(Conn& c, std::string_view nombre, std::optional<int64_t> excepto) {
  // Trimming and folding are applied to both sides, so " CELULAR " matches a stored "Celular".
  const std::string buscado = a_minusculas(recortar_blancos(nombre));
  // There is no filter on `activo`: a hidden type still occupies its name.
  auto st = c.prepare("SELECT id, nombre FROM st_tipos_equipo");
  // Without `excepto` the id compared is 0, which excludes no row as long as ids are the ones
  // SQLite assigns, starting at 1.
  while (st.step())
    if (st.i64(0) != excepto.value_or(0) && a_minusculas(recortar_blancos(st.text(1))) == buscado) return true;
  return false;
}

// Creation and update receive the same record, nested under `tipo`; only the update needs its
// `id`. Brands and models follow the same pattern.
struct TipoArgs {
  TipoEquipo tipo{};
  POS_RECORD(TipoArgs, POS_ALL, POS_REQ(tipo))
};
struct MarcaArgs {
  Marca marca{};
  POS_RECORD(MarcaArgs, POS_ALL, POS_REQ(marca))
};
struct ModeloArgs {
  Modelo modelo{};
  POS_RECORD(ModeloArgs, POS_ALL, POS_REQ(modelo))
};
struct TipoEquipoIdArgs {
  int64_t tipo_equipo_id = 0;
  POS_RECORD(TipoEquipoIdArgs, POS_ALL, POS_REQ(tipo_equipo_id))
};
struct MarcaIdArgs {
  int64_t marca_id = 0;
  POS_RECORD(MarcaIdArgs, POS_ALL, POS_REQ(marca_id))
};

Result<std::vector<TipoEquipo>> st_listar_tipos_equipo(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  return listar_tipos_equipo(*db);
}

Result<int64_t> st_crear_tipo_equipo(Context& ctx, TipoArgs a) {
  const TipoEquipo& t = a.tipo;
  auto db = ctx.db->lock();
  // Catches names that differ only in letter case or outer blanks, which a plain unique index
  // would accept as different. Check and insert happen under one lock.
  if (nombre_de_tipo_tomado(*db, t.nombre, std::nullopt)) return fail(TipoError::Conflicto, tipo_duplicado(t.nombre));
  try {
    // The trimmed name is what gets stored, while the messages quote it as it was typed.
    db->run(R"(INSERT INTO st_tipos_equipo (nombre, icono, requiere_placa, requiere_kilometraje, requiere_serie, orden, activo)
               VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))",
            recortar_blancos(t.nombre), t.icono, t.requiere_placa, t.requiere_kilometraje, t.requiere_serie,
            static_cast<int64_t>(t.orden), t.activo);
  } catch (const DbError& e) {
    // The second barrier against duplicates: a violation reported by the database gets the same
    // message as the check above, and any other database error continues to the caller.
    if (es_duplicado(e)) return fail(TipoError::Conflicto, tipo_duplicado(t.nombre));
    throw;
  }
  return db->last_insert_id();
}

Result<std::nullptr_t> st_actualizar_tipo_equipo(Context& ctx, TipoArgs a) {
  const TipoEquipo& t = a.tipo;
  // The id is optional in the shared record because a new type has none yet, so its presence has
  // to be checked before `*t.id` is used below.
  if (!t.id) return fail(TipoError::Invalido, "Tipo sin id");
  auto db = ctx.db->lock();
  // Passing the type's own id keeps it from colliding with itself: renaming "celular" to "Celular"
  // is allowed when no other type has that name.
  if (nombre_de_tipo_tomado(*db, t.nombre, t.id)) return fail(TipoError::Conflicto, tipo_duplicado(t.nombre));
  try {
    // Every column is overwritten, so the caller sends the complete record and not just what
    // changed. `activo` is among them, which makes this the way to bring a hidden type back.
    db->run(R"(UPDATE st_tipos_equipo SET nombre = ?1, icono = ?2, requiere_placa = ?3, requiere_kilometraje = ?4,
               requiere_serie = ?5, orden = ?6, activo = ?7 WHERE id = ?8)",
            recortar_blancos(t.nombre), t.icono, t.requiere_placa, t.requiere_kilometraje, t.requiere_serie,
            static_cast<int64_t>(t.orden), t.activo, *t.id);
  } catch (const DbError& e) {
    if (es_duplicado(e)) return fail(TipoError::Conflicto, tipo_duplicado(t.nombre));
    throw;
  }
  return nullptr;
}

Result<std::nullptr_t> st_eliminar_tipo_equipo(Context& ctx, IdArgs a) {
  auto db = ctx.db->lock();
  // The brands and models below keep their own `activo`. They drop out of the tree because it
  // starts from active types, and reappear with the type if it is reactivated.
  db->run("UPDATE st_tipos_equipo SET activo = 0 WHERE id = ?1", a.id);
  return nullptr;
}

// ---------------------------------------------------------------- brands

Result<std::vector<Marca>> st_listar_marcas(Context& ctx, TipoEquipoIdArgs a) {
  auto db = ctx.db->lectura();
  return listar_marcas(*db, a.tipo_equipo_id);
}

// Unlike types, brands get no comparison in code beforehand: whether a name is a duplicate is
// decided by the database's unique constraint alone.
Result<int64_t> st_crear_marca(Context& ctx, MarcaArgs a) {
  const Marca& m = a.marca;
  auto db = ctx.db->lock();
  try {
    db->run("INSERT INTO st_marcas (tipo_equipo_id, nombre, activo) VALUES (?1, ?2, ?3)", m.tipo_equipo_id,
            recortar_blancos(m.nombre), m.activo);
  } catch (const DbError& e) {
    if (es_duplicado(e)) return fail(TipoError::Conflicto, "Ya existe una marca '" + m.nombre + "' para este tipo de equipo");
    throw;
  }
  return db->last_insert_id();
}

Result<std::nullptr_t> st_actualizar_marca(Context& ctx, MarcaArgs a) {
  const Marca& m = a.marca;
  if (!m.id) return fail(TipoError::Invalido, "Marca sin id");
  auto db = ctx.db->lock();
  // The type is written too, so a brand can be moved to another one; its models go along, as they
  // refer only to the brand.
  db->run("UPDATE st_marcas SET tipo_equipo_id = ?1, nombre = ?2, activo = ?3 WHERE id = ?4", m.tipo_equipo_id,
          recortar_blancos(m.nombre), m.activo, *m.id);
  return nullptr;
}

Result<std::nullptr_t> st_eliminar_marca(Context& ctx, IdArgs a) {
  auto db = ctx.db->lock();
  // Models of the brand are not touched. They leave the tree with it, though listar_modelos still
  // returns them when asked for this brand's id.
  db->run("UPDATE st_marcas SET activo = 0 WHERE id = ?1", a.id);
  return nullptr;
}

// ---------------------------------------------------------------- models

Result<std::vector<Modelo>> st_listar_modelos(Context& ctx, MarcaIdArgs a) {
  auto db = ctx.db->lectura();
  return listar_modelos(*db, a.marca_id);
}

// The reverse of `anio`: widens a year for binding and passes an empty one on as NULL.
std::optional<int64_t> ancho(std::optional<int32_t> v) {
  if (!v) return std::nullopt;
  return static_cast<int64_t>(*v);
}

Result<int64_t> st_crear_modelo(Context& ctx, ModeloArgs a) {
  const Modelo& m = a.modelo;
  auto db = ctx.db->lock();
  try {
    // Empty years are stored as NULL, leaving that end of the range open. Nothing here compares
    // the two years with each other.
    db->run("INSERT INTO st_modelos (marca_id, nombre, anio_desde, anio_hasta, activo) VALUES (?1, ?2, ?3, ?4, ?5)",
            m.marca_id, recortar_blancos(m.nombre), ancho(m.anio_desde), ancho(m.anio_hasta), m.activo);
  } catch (const DbError& e) {
    if (es_duplicado(e)) return fail(TipoError::Conflicto, "Ya existe un modelo '" + m.nombre + "' para esta marca");
    throw;
  }
  return db->last_insert_id();
}

Result<std::nullptr_t> st_actualizar_modelo(Context& ctx, ModeloArgs a) {
  const Modelo& m = a.modelo;
  if (!m.id) return fail(TipoError::Invalido, "Modelo sin id");
  auto db = ctx.db->lock();
  // An empty year in the record clears the stored one, and a different `marca_id` moves the model
  // to that brand.
  db->run(R"(UPDATE st_modelos SET marca_id = ?1, nombre = ?2, anio_desde = ?3, anio_hasta = ?4, activo = ?5
             WHERE id = ?6)",
          m.marca_id, recortar_blancos(m.nombre), ancho(m.anio_desde), ancho(m.anio_hasta), m.activo, *m.id);
  return nullptr;
}

Result<std::nullptr_t> st_eliminar_modelo(Context& ctx, IdArgs a) {
  auto db = ctx.db->lock();
  db->run("UPDATE st_modelos SET activo = 0 WHERE id = ?1", a.id);
  return nullptr;
}

Result<std::vector<NodoTipo>> st_listar_arbol_completo(Context& ctx, SinArgs) {
  // One read connection serves the whole tree, including the count made for each node.
  auto db = ctx.db->lectura();
  return arbol_catalogo(*db);
}

}  // namespace

// Active types in the shop's own order, `orden` first and the name for equal positions. A row
// whose values do not fit FilaTipo makes the whole call throw.
std::vector<TipoEquipo> listar_tipos_equipo(Conn& c) {
  auto st = c.prepare(R"(SELECT id, nombre, icono, requiere_placa, requiere_kilometraje, requiere_serie, orden, activo
                         FROM st_tipos_equipo WHERE activo = 1 ORDER BY orden, nombre)");
  std::vector<TipoEquipo> out;
  while (st.step()) {
    const auto f = filas::leer<FilaTipo>(st, filas::Rigor::Tipada);
    out.push_back(TipoEquipo{.id = f.id,
                             .nombre = f.nombre,
                             .icono = f.icono,
                             .requiere_placa = f.requiere_placa != 0,
                             .requiere_kilometraje = f.requiere_kilometraje != 0,
                             .requiere_serie = f.requiere_serie != 0,
                             .orden = static_cast<int32_t>(f.orden),
                             .activo = f.activo != 0});
  }
  return out;
}

// Only the brand's own `activo` is looked at, so the brands of a hidden type are still returned
// when its id is given.
std::vector<Marca> listar_marcas(Conn& c, int64_t tipo_equipo_id) {
  auto st = c.prepare(R"(SELECT id, tipo_equipo_id, nombre, activo FROM st_marcas
                         WHERE tipo_equipo_id = ?1 AND activo = 1 ORDER BY nombre)");
  st.bind_all(tipo_equipo_id);
  std::vector<Marca> out;
  while (st.step()) {
    const auto f = filas::leer<FilaMarca>(st, filas::Rigor::Tipada);
    out.push_back(Marca{.id = f.id, .tipo_equipo_id = f.tipo_equipo_id, .nombre = f.nombre, .activo = f.activo != 0});
  }
  return out;
}

// Here a model that cannot be read fails the whole list, whereas arbol_catalogo skips just that
// row.
std::vector<Modelo> listar_modelos(Conn& c, int64_t marca_id) {
  auto st = c.prepare(R"(SELECT id, marca_id, nombre, anio_desde, anio_hasta, activo FROM st_modelos
                         WHERE marca_id = ?1 AND activo = 1 ORDER BY nombre)");
  st.bind_all(marca_id);
  std::vector<Modelo> out;
  while (st.step()) {
    const auto f = filas::leer<FilaModelo>(st, filas::Rigor::Tipada);
    out.push_back(Modelo{.id = f.id,
                         .marca_id = f.marca_id,
                         .nombre = f.nombre,
                         .anio_desde = anio(f.anio_desde),
                         .anio_hasta = anio(f.anio_hasta),
                         .activo = f.activo != 0});
  }
  return out;
}

// Runs one count per node plus one listing per parent. With 5 types of 4 brands each and 10 models
// per brand, that is 1 + 5 + 5 + 20 + 20 + 200 = 251 statements, so the cost grows mainly with the
// number of models.
std::vector<NodoTipo> arbol_catalogo(Conn& c) {
  std::vector<NodoTipo> out;
  for (const TipoEquipo& t : listar_tipos_equipo(c)) {
    // `*t.id` and, further down, `*m.id` always hold a value, because the listings fill them from
    // the row. The count covers every order of the type, even those with a hidden brand or none: a
    // type with 10 orders may show brands adding up to only 7.
    NodoTipo nt{.id = *t.id,
                .nombre = t.nombre,
                .icono = t.icono,
                .requiere_placa = t.requiere_placa,
                .requiere_kilometraje = t.requiere_kilometraje,
                .requiere_serie = t.requiere_serie,
                .ordenes_count = contar_ordenes(c, "SELECT COUNT(*) FROM ordenes_servicio WHERE tipo_equipo_id = ?1", *t.id),
                .marcas = {}};
    for (const Marca& m : listar_marcas(c, *t.id)) {
      NodoMarca nm{.id = *m.id,
                   .nombre = m.nombre,
                   .ordenes_count = contar_ordenes(c, "SELECT COUNT(*) FROM ordenes_servicio WHERE marca_id = ?1", *m.id),
                   .modelos = {}};
      // The same query as in listar_modelos, repeated so that each row can be read inside its own
      // try.
      auto st = c.prepare(R"(SELECT id, marca_id, nombre, anio_desde, anio_hasta, activo FROM st_modelos
                             WHERE marca_id = ?1 AND activo = 1 ORDER BY nombre)");
      st.bind_all(*m.id);
      while (st.step()) {
        // A model row that cannot be read is left out of the tree.
        FilaModelo f;
        try {
          f = filas::leer<FilaModelo>(st, filas::Rigor::Tipada);
        } catch (const DbError& e) {
          tolerar_fallo(e);
          // Goes on to the next step of the same statement, so the models after the unreadable one
          // are still added.
          continue;
        }
        // The years go straight from the row into the node, without passing through `anio`. The
        // count query runs while the model statement is still open, which SQLite allows on one
        // connection.
        nm.modelos.push_back(NodoModelo{
            .id = f.id,
            .nombre = f.nombre,
            .anio_desde = f.anio_desde,
            .anio_hasta = f.anio_hasta,
            .ordenes_count = contar_ordenes(c, "SELECT COUNT(*) FROM ordenes_servicio WHERE modelo_id = ?1", f.id)});
      }
      // Moved only once all its models are in, as `nm` must not be used afterwards; the same
      // applies to `nt` below.
      nt.marcas.push_back(std::move(nm));
    }
    out.push_back(std::move(nt));
  }
  return out;
}

void register_catalogo_equipos(CommandRegistry& reg) {
  // All commands that change the catalogue go through this helper and so share one permission and
  // one refusal text. The listings ask instead for either of two service permissions.
  const auto config = [](std::string_view nombre) {
    return Declaracion{nombre, Modo::Sync, Area::ServicioTecnicoCatalogo}.con_permiso("config_servicio_tecnico", kSinPermisoCatalogo);
  };
  reg.add(Declaracion{"st_listar_tipos_equipo", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_algun_permiso({"gestionar_servicio_tecnico", "ver_servicio_tecnico"}).desde_red().solo_lectura(), st_listar_tipos_equipo);
  reg.add(config("st_crear_tipo_equipo"), st_crear_tipo_equipo);
  reg.add(config("st_actualizar_tipo_equipo"), st_actualizar_tipo_equipo);
  reg.add(config("st_eliminar_tipo_equipo"), st_eliminar_tipo_equipo);
  reg.add(Declaracion{"st_listar_marcas", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_algun_permiso({"gestionar_servicio_tecnico", "ver_servicio_tecnico"}).desde_red().solo_lectura(), st_listar_marcas);
  reg.add(config("st_crear_marca"), st_crear_marca);
  reg.add(config("st_actualizar_marca"), st_actualizar_marca);
  reg.add(config("st_eliminar_marca"), st_eliminar_marca);
  reg.add(Declaracion{"st_listar_modelos", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_algun_permiso({"gestionar_servicio_tecnico", "ver_servicio_tecnico"}).desde_red().solo_lectura(), st_listar_modelos);
  reg.add(config("st_crear_modelo"), st_crear_modelo);
  reg.add(config("st_actualizar_modelo"), st_actualizar_modelo);
  reg.add(config("st_eliminar_modelo"), st_eliminar_modelo);
  reg.add(Declaracion{"st_listar_arbol_completo", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_algun_permiso({"gestionar_servicio_tecnico", "ver_servicio_tecnico"}).solo_lectura(), st_listar_arbol_completo);
}

}  // namespace pos::servicio
