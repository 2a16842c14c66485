// Product categories: create, list, rename, and delete with a decision about
// their products.
#include "app/guards.hpp"
#include "catalogo/productos.hpp"
#include "db/filas_productos.hpp"
#include "util/texto.hpp"
#include "records/catalogo.hpp"

namespace pos {

// Lower-casing the stored name makes "General", "GENERAL" and "general" all match. An empty result
// means there is no such category yet, and eliminar_categoria then creates it.
std::optional<int64_t> id_categoria_general(Conn& c) {
  return c.scalar_i64("SELECT id FROM categorias WHERE LOWER(nombre) = 'general'");
}

namespace {

struct CrearCategoriaArgs {
  Categoria categoria{};
  POS_RECORD(CrearCategoriaArgs, POS_ALL, POS_REQ(categoria))
};

Result<int64_t> crear_categoria(Context& ctx, CrearCategoriaArgs args) {
  auto& cat = args.categoria;
  // The lock stays held until the return, so last_insert_id() still refers to this INSERT and not
  // to one made by another command.
  auto db = ctx.db->lock();
  db->run("INSERT INTO categorias (nombre, descripcion, activo) VALUES (?1, ?2, ?3)", cat.nombre, cat.descripcion,
          cat.activo);
  return db->last_insert_id();
}

Result<std::vector<Categoria>> listar_categorias(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  // The column list and leer_categoria belong together: a change to what one selects must be
  // matched by what the other reads.
  auto st = db->prepare(std::string("SELECT ") + filas::kColumnasCategoria +
                        " FROM categorias WHERE activo = 1 ORDER BY nombre");
  std::vector<Categoria> out;
  while (st.step()) out.push_back(filas::leer_categoria(st));
  return out;
}

struct ActualizarCategoriaArgs {
  int64_t id{};
  std::string nombre{};
  POS_RECORD(ActualizarCategoriaArgs, POS_ALL, POS_REQ(id), POS_REQ(nombre))
};

Result<std::nullptr_t> actualizar_categoria(Context& ctx, ActualizarCategoriaArgs args) {
  auto& id = args.id;
  auto& nombre = args.nombre;
  auto db = ctx.db->lock();
  // Only the name is written, with its surrounding blanks trimmed; descripcion and activo keep
  // their values.
  db->run("UPDATE categorias SET nombre = ?1 WHERE id = ?2", recortar_blancos(nombre), id);
  return nullptr;
}

struct EliminarCategoriaArgs {
  int64_t id{};
  // Two values are acted on, "mover" and "eliminar_productos". No value, or any other one, makes a
  // category with products answer with the question instead of being deleted.
  std::optional<std::string> accion{};
  // Read only when accion is "mover"; left out, the products go to the general category.
  std::optional<int64_t> mover_a{};
  POS_RECORD(EliminarCategoriaArgs, POS_ALL, POS_REQ(id), POS_OPT(accion), POS_OPT(mover_a))
};

// The answer of a deletion: either the category still has products and the
// caller must choose what becomes of them (requiere_accion, productos), or it
// is gone (eliminada, productos_afectados). The other pair stays null.
struct EliminacionCategoria {
  std::optional<bool> requiere_accion;
  std::optional<int64_t> productos;
  std::optional<bool> eliminada;
  std::optional<int64_t> productos_afectados;
  POS_RECORD(EliminacionCategoria, POS_ALL, POS_OPT(requiere_accion), POS_OPT(productos), POS_OPT(eliminada),
             POS_OPT(productos_afectados))
};

// Works as a dialogue of up to two calls. A category without products is deleted at once; one with
// products answers with their count, and the caller calls again with an accion. For example, 3
// products and no accion give requiere_accion = true and productos = 3, with nothing changed.
Result<EliminacionCategoria> eliminar_categoria(Context& ctx, EliminarCategoriaArgs args) {
  auto& id = args.id;
  auto& accion = args.accion;
  auto& mover_a = args.mover_a;
  auto db = ctx.db->lock();

  int64_t productos = 0;
  try {
    // There is no filter on activo, so deactivated products count too: they also name the category
    // and would hold up its deletion.
    productos = db->scalar_i64("SELECT COUNT(*) FROM productos WHERE categoria_id = ?1", id).value_or(0);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    productos = 0;
  }
  // The whole deletion stands or falls together: a refusal or failure part-way
  // leaves the products and the category as they were.
  Transaction tx(*db);
  if (productos > 0) {
    if (accion == "mover") {
      // The destination is chosen in order: the category the caller named, then an existing
      // general one, then a new 'General' created inside this same transaction.
      std::optional<int64_t> destino = mover_a;
      if (!destino) {
        try {
          destino = id_categoria_general(*db);
        } catch (const DbError& e) {
          tolerar_fallo(e);
          destino = std::nullopt;
        }
        if (!destino) {
          db->run("INSERT INTO categorias (nombre) VALUES ('General')");
          destino = db->last_insert_id();
        }
      }
      db->run("UPDATE productos SET categoria_id = ?1 WHERE categoria_id = ?2", *destino, id);
    } else if (accion == "eliminar_productos") {
      // The products are gathered first so that all of them can be checked before the first one is
      // touched.
      std::vector<filas::ExistenciaProducto> lista;
      auto st = db->prepare(std::string("SELECT ") + filas::kColumnasExistencia +
                            " FROM productos WHERE categoria_id = ?1");
      st.bind(1, id);
      while (st.step()) lista.push_back(filas::leer_existencia(st));
      // The rule of deleting one product holds for each: one that still holds
      // stock stops the whole deletion.
      for (const auto& p : lista)
        if (auto r = regla_eliminar_con_stock(p.stock_actual, p.no_controla_stock, p.es_servicio); !r)
          return fail(r.error());
      // Runs only once every product has passed the stock rule. A product may end up deactivated
      // rather than deleted, and its row then still points at this category.
      for (const auto& p : lista)
        if (auto r = eliminar_o_desactivar_producto(*db, p.id); !r) return fail(r.error());
    } else {
      return EliminacionCategoria{.requiere_accion = true, .productos = productos};
    }
  }
  // The plain DELETE is tried first. Only if the database refuses it are the remaining references
  // cleared and the DELETE tried a second time.
  try {
    db->run("DELETE FROM categorias WHERE id = ?1", id);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    // Deactivated products still name the category: they are left without one.
    try {
      db->run("UPDATE productos SET categoria_id = NULL WHERE categoria_id = ?1", id);
    } catch (const DbError& e) {
      return fail(TipoError::Interno, std::string("No se pudo liberar referencias de categoría: ") + e.what());
    }
    try {
      db->run("DELETE FROM categorias WHERE id = ?1", id);
    } catch (const DbError& e) {
      return fail(TipoError::Interno, std::string("No se pudo eliminar categoría: ") + e.what());
    }
  }
  // The one exit that keeps the changes; the returns above leave tx uncommitted.
  tx.commit();
  // The count is the one taken before anything moved, so 3 moved products give productos_afectados
  // = 3 and an empty category gives 0.
  return EliminacionCategoria{.eliminada = true, .productos_afectados = productos};
}

}  // namespace

namespace detalle {
void register_categorias(CommandRegistry& reg) {
  reg.add(Declaracion{"crear_categoria", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), crear_categoria);
  reg.add(Declaracion{"listar_categorias", Modo::Sync, Area::Catalogo}.con_sesion().desde_red().solo_lectura(), listar_categorias);
  reg.add(Declaracion{"actualizar_categoria", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), actualizar_categoria);
  // Deleting asks for a different permission from creating and renaming, because it can take
  // products with it.
  reg.add(Declaracion{"eliminar_categoria", Modo::Sync, Area::Catalogo}.responde_resultado("what the deletion did, or what it needs first (the category's products)").con_permiso("eliminar_productos", "No tiene permiso para eliminar categorías."), eliminar_categoria);
}
}  // namespace detalle

}  // namespace pos
