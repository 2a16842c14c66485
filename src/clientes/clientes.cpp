/*
 * Handles the customer records, their categories and their delivery addresses as commands that
 * take a context and one argument record and answer with a Result. The command table at the end
 * ties each command name to its handler and to the session or permission it asks for. Writes go
 * through the database lock and plain listings through the read access. A customer saved by
 * someone with the permission to manage customers gets the credit terms it leaves out from its
 * category, copied into its own row, so both customer writers resolve the category before they
 * store. Without that permission the same writers accept only terms that change nothing.
 */
#include "clientes/clientes.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "app/guards.hpp"
#include "app/paginas.hpp"
#include "db/filas.hpp"
#include "db/filas_clientes.hpp"
#include "records/clientes.hpp"
#include "reglas/identificacion.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

// ---------------------------------------------------------------- customers

// The category a customer is saved into and the credit values it lends.
struct DefaultsCategoria {
  // Empty only when the customer names no category and no active default exists. A category named
  // by the customer is kept here even when its row is not found.
  std::optional<int64_t> categoria_id;
  bool permite_credito = false;
  int64_t dias_credito = 0;
  double limite_credito = 0;
  double descuento_pct = 0;
};

// Without a category the default category applies; a category that is not
// there lends zeros. An inactive category still lends its values. A failing
// read throws. Caller holds the lock.
DefaultsCategoria resolver_categoria_cliente(Conn& c, std::optional<int64_t> categoria_id) {
  DefaultsCategoria d;
  if (!categoria_id) {
    categoria_id = c.scalar_i64("SELECT id FROM categorias_clientes WHERE es_default = 1 AND activo = 1 LIMIT 1");
    // Without an active default the customer is saved with no category, no credit and zeros.
    if (!categoria_id) return d;
  }
  d.categoria_id = categoria_id;
  {
    auto st = c.prepare(
        "SELECT permite_credito, dias_credito, limite_credito, descuento_pct FROM categorias_clientes WHERE id = ?1");
    st.bind_all(*categoria_id);
    // The id is the key looked up, so one row at most; with no row the zeros of the struct stand.
    if (st.step()) {
      auto cat = filas::leer_categoria_cliente(st);
      d.permite_credito = cat.permite_credito;
      d.dias_credito = cat.dias_credito;
      d.limite_credito = cat.limite_credito;
      d.descuento_pct = cat.descuento_pct;
    }
  }
  return d;
}

// The refusal of a credit limit or discount that is not a valid amount or is
// below zero.
std::optional<std::string> importes_de_credito(std::optional<double> limite, std::optional<double> descuento) {
  // A value left out is checked as 0, which passes, so a request without credit terms is not
  // refused here.
  return primer_importe_no_negativo_invalido(
      {{"El límite de crédito", limite.value_or(0)}, {"El porcentaje de descuento", descuento.value_or(0)}});
}

// The record's own credit values win over the category's, an explicit false or 0 included.
void completar_credito(Cliente& cl, const DefaultsCategoria& d) {
  cl.categoria_id = d.categoria_id;
  // These tests ask whether the field was sent, not what it holds: with a category of 30 days, a
  // customer sent with 0 days keeps 0 and one sent without days gets 30. Afterwards all four
  // fields hold a value, which the INSERT and UPDATE rely on when they dereference them.
  if (!cl.permite_credito) cl.permite_credito = d.permite_credito;
  if (!cl.dias_credito) cl.dias_credito = d.dias_credito;
  if (!cl.limite_credito) cl.limite_credito = d.limite_credito;
  if (!cl.descuento_pct) cl.descuento_pct = d.descuento_pct;
}

// Credit, discount, category and price list are set on the customers screen;
// the sale screen creates and corrects customers without them.
constexpr const char* kSinPermisoCredito =
    "No tiene permiso para asignar crédito, descuento, categoría o lista de precios al cliente.";

// The values of a customer that only whoever manages customers may set.
struct CondicionesCliente {
  // An object of this type left at its defaults (no list, no category, no credit, zeros) is what a
  // new customer is compared with; for an existing customer it is filled from the stored row.
  std::optional<int64_t> lista_precio_id;
  std::optional<int64_t> categoria_id;
  bool permite_credito = false;
  int64_t dias_credito = 0;
  double limite_credito = 0;
  double descuento_pct = 0;
  POS_RECORD(CondicionesCliente, POS_ALL, POS_OPT(lista_precio_id), POS_OPT(categoria_id), POS_REQ(permite_credito),
             POS_REQ(dias_credito), POS_REQ(limite_credito), POS_REQ(descuento_pct))
};

// True when `cl` asks for nothing beyond `c` (a field left out asks for nothing).
bool pide_lo_mismo(const Cliente& cl, const CondicionesCliente& c) {
  // A sent value is compared with a stored one that may be null: sending list 3 when none is
  // stored counts as a change, while sending no list passes whatever is stored. Clearing a list or
  // category by sending null is therefore not seen as a request.
  return (!cl.lista_precio_id || cl.lista_precio_id == c.lista_precio_id) &&
         (!cl.categoria_id || cl.categoria_id == c.categoria_id) &&
         (!cl.permite_credito || *cl.permite_credito == c.permite_credito) &&
         (!cl.dias_credito || *cl.dias_credito == c.dias_credito) &&
         (!cl.limite_credito || *cl.limite_credito == c.limite_credito) &&
         (!cl.descuento_pct || *cl.descuento_pct == c.descuento_pct);
}

struct CrearClienteArgs {
  Cliente cliente{};
  POS_RECORD(CrearClienteArgs, POS_ALL, POS_REQ(cliente))
};

// The checks that need no data run before the lock is taken, so a refused request never holds it.
Result<int64_t> crear_cliente(Context& ctx, CrearClienteArgs a) {
  auto& cl = a.cliente;
  // A missing identification is checked as empty text, together with its type.
  if (auto e = identificacion_invalida(cl.tipo_identificacion, cl.identificacion.value_or(""))) return fail(TipoError::Invalido, *e);
  if (auto e = importes_de_credito(cl.limite_credito, cl.descuento_pct)) return fail(TipoError::Invalido, *e);
  // Must come before the category fills the gaps: the default category may lend 30 days of credit,
  // and after filling, those would look like terms the person asked for. Someone without the
  // permission can thus still create a customer that receives the default category's terms.
  if (!tiene_permiso(ctx, "gestionar_clientes") && !pide_lo_mismo(cl, CondicionesCliente{}))
    return fail(TipoError::Prohibido, kSinPermisoCredito);
  auto db = ctx.db->lock();
  completar_credito(cl, resolver_categoria_cliente(*db, cl.categoria_id));
  db->run(R"(INSERT INTO clientes (tipo_identificacion, identificacion, nombre, direccion, telefono, email, activo,
                lista_precio_id, categoria_id, permite_credito, dias_credito, limite_credito, descuento_pct)
         VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13))",
          cl.tipo_identificacion, cl.identificacion, cl.nombre, cl.direccion, cl.telefono, cl.email, cl.activo,
          cl.lista_precio_id, cl.categoria_id, *cl.permite_credito, *cl.dias_credito, *cl.limite_credito,
          *cl.descuento_pct);
  // Read while the lock is still held, so the id is that of the row just inserted.
  return db->last_insert_id();
}

struct ActualizarClienteArgs {
  Cliente cliente{};
  POS_RECORD(ActualizarClienteArgs, POS_ALL, POS_REQ(cliente))
};

// Who may change the credit terms decides the path: with the permission they come from the request
// and the category, without it from the stored row. Both paths leave the four credit fields filled
// for the UPDATE.
Result<std::nullptr_t> actualizar_cliente(Context& ctx, ActualizarClienteArgs a) {
  auto& cl = a.cliente;
  auto db = ctx.db->lock();
  if (!cl.id) return fail(TipoError::Invalido, "ID requerido para actualizar");
  if (auto e = identificacion_invalida(cl.tipo_identificacion, cl.identificacion.value_or(""))) return fail(TipoError::Invalido, *e);
  if (auto e = importes_de_credito(cl.limite_credito, cl.descuento_pct)) return fail(TipoError::Invalido, *e);
  if (tiene_permiso(ctx, "gestionar_clientes")) {
    // Terms left out are taken from the category, not from the stored row: a customer stored with
    // 15 days and sent without days ends with the days its category lends.
    completar_credito(cl, resolver_categoria_cliente(*db, cl.categoria_id));
  } else {
    // The sale screen sends the customer back as it read it: what it may not
    // set must be what is stored, and stays so.
    auto st = db->prepare(R"(SELECT lista_precio_id, categoria_id, COALESCE(permite_credito, 0) AS permite_credito,
        COALESCE(dias_credito, 0) AS dias_credito, COALESCE(limite_credito, 0) AS limite_credito,
        COALESCE(descuento_pct, 0) AS descuento_pct FROM clientes WHERE id = ?1)");
    st.bind(1, *cl.id);
    // Without the permission an unknown id is refused here, since there is no stored row to
    // compare with.
    if (!st.step()) return fail(TipoError::NoEncontrado, "Cliente no encontrado");
    const auto guardadas = filas::leer<CondicionesCliente>(st, filas::Rigor::Libre);
    // With a stored limit of 200, sending 200 or no limit goes on, and sending 300 is refused
    // before anything is written.
    if (!pide_lo_mismo(cl, guardadas)) return fail(TipoError::Prohibido, kSinPermisoCredito);
    // The UPDATE writes these columns in every case, so a field left out would be overwritten with
    // null, or be dereferenced empty, if the stored value were not copied back first.
    cl.lista_precio_id = guardadas.lista_precio_id;
    cl.categoria_id = guardadas.categoria_id;
    cl.permite_credito = guardadas.permite_credito;
    cl.dias_credito = guardadas.dias_credito;
    cl.limite_credito = guardadas.limite_credito;
    cl.descuento_pct = guardadas.descuento_pct;
  }
  // A full replacement: null contact data clears what was stored.
  db->run(R"(UPDATE clientes SET tipo_identificacion=?1, identificacion=?2, nombre=?3, direccion=?4, telefono=?5,
                email=?6, activo=?7, lista_precio_id=?8, categoria_id=?9, permite_credito=?10, dias_credito=?11,
                limite_credito=?12, descuento_pct=?13, updated_at=datetime('now','localtime')
         WHERE id=?14)",
          cl.tipo_identificacion, cl.identificacion, cl.nombre, cl.direccion, cl.telefono, cl.email, cl.activo,
          cl.lista_precio_id, cl.categoria_id, *cl.permite_credito, *cl.dias_credito, *cl.limite_credito,
          *cl.descuento_pct, *cl.id);
  return nullptr;
}

struct BuscarClientesArgs {
  std::string termino{};
  POS_RECORD(BuscarClientesArgs, POS_ALL, POS_REQ(termino))
};

// A quick search for picking a customer: a match anywhere in the name or identification, active
// customers only, the first 30 by name and no further pages.
Result<std::vector<Cliente>> buscar_clientes(Context& ctx, BuscarClientesArgs a) {
  auto& termino = a.termino;
  auto db = ctx.db->lectura();
  auto st = db->prepare(std::string("SELECT ") + filas::kColumnasCliente + " " + filas::kDesdeCliente + R"(
         WHERE c.activo = 1
           AND (c.nombre LIKE ?1 OR c.identificacion LIKE ?1)
         ORDER BY c.nombre LIMIT 30)");
  // One bound value serves both LIKE tests, since the two use the same numbered parameter.
  st.bind_all("%" + termino + "%");
  std::vector<Cliente> lista;
  while (st.step()) lista.push_back(filas::leer_cliente(st));
  return lista;
}

// A page of the active customers in name order: at most `limite` (100 when
// none is named) after the customer (`despuesNombre`, `despuesId`) the
// previous page ended on, only those whose name, identification, e-mail or
// phone hold `texto` when one is given. A shop with tens of thousands of
// customers reads its list a page at a time and searches here.
struct ListarClientesArgs {
  std::optional<std::string> texto;
  // Counts only together with the id: the id decides whether the page continues an earlier one,
  // and a name sent alone is ignored.
  std::optional<std::string> despues_nombre;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(ListarClientesArgs, POS_ALL, POS_OPT(texto), POS_OPT(despues_nombre), POS_OPT(despues_id), POS_OPT(limite))
};

// Applies when the caller names no limit; a named one may be larger, up to the ceiling set for
// this command.
constexpr int64_t kClientesPorPagina = 100;

// The name index gives the order (name, then id, the rowid it holds), so a
// page deep in the list starts where the last one ended.
Result<std::vector<Cliente>> listar_clientes(Context& ctx, ListarClientesArgs a) {
  // Text made only of blanks becomes empty and filters nothing.
  const std::string texto = recortar_blancos(a.texto.value_or(""));
  // The conditions are added only when their value is given, yet the parameters keep fixed
  // numbers: SQLite lets ?4 be bound as number 4 even when ?1 to ?3 are not in the text. A new
  // condition needs a number of its own and a bind under the same test.
  std::string sql = std::string("SELECT ") + filas::kColumnasCliente + " " + filas::kDesdeCliente + " WHERE c.activo = 1";
  if (!texto.empty())
    sql += R"( AND (c.nombre LIKE ?1 ESCAPE '\' OR c.identificacion LIKE ?1 ESCAPE '\' OR c.email LIKE ?1 ESCAPE '\'
               OR c.telefono LIKE ?1 ESCAPE '\'))";
  // Compares the pair as a whole: after a page that ended on (Ana, 7), (Ana, 9) and (Bea, 2)
  // follow, and (Ana, 5) does not. The id separates customers of the same name, so none is skipped
  // or repeated at a page border; the ORDER BY must keep the same two columns.
  if (a.despues_id) sql += " AND (c.nombre, c.id) > (?2, ?3)";
  sql += " ORDER BY c.nombre, c.id LIMIT ?4";
  auto db = ctx.db->lectura();
  auto st = db->prepare(sql);
  if (!texto.empty()) st.bind(1, patron_contiene(texto));
  if (a.despues_id) {
    st.bind(2, a.despues_nombre.value_or(""));
    st.bind(3, *a.despues_id);
  }
  // Keeps the limit between 1 and the ceiling: 0 or -5 becomes 1. The lower bound matters because
  // SQLite reads a negative LIMIT as no limit at all.
  st.bind(4, std::clamp<int64_t>(a.limite.value_or(kClientesPorPagina), 1, tope_de_pagina("listar_clientes")));
  std::vector<Cliente> lista;
  while (st.step()) lista.push_back(filas::leer_cliente(st));
  return lista;
}

struct ObtenerClienteArgs {
  int64_t id{};
  POS_RECORD(ObtenerClienteArgs, POS_ALL, POS_REQ(id))
};

// Any customer by its id, a deactivated one too: an old sale still names it.
Result<Cliente> obtener_cliente(Context& ctx, ObtenerClienteArgs a) {
  auto db = ctx.db->lectura();
  auto st = db->prepare(std::string("SELECT ") + filas::kColumnasCliente + " " + filas::kDesdeCliente +
                        " WHERE c.id = ?1");
  st.bind_all(a.id);
  if (!st.step()) return fail(TipoError::NoEncontrado, "Cliente no encontrado");
  return filas::leer_cliente(st);
}

// ---------------------------------------------------------------- categories

struct CrearCategoriaClienteArgs {
  CategoriaCliente categoria{};
  POS_RECORD(CrearCategoriaClienteArgs, POS_ALL, POS_REQ(categoria))
};

// Clearing the other rows' default flag and saving the category are one unit:
// a save that fails (a duplicate name) leaves the previous default in place,
// so there is never a moment, or an outcome, without exactly one default.
Result<int64_t> crear_categoria_cliente(Context& ctx, CrearCategoriaClienteArgs a) {
  auto& cat = a.categoria;
  if (auto e = importes_de_credito(cat.limite_credito, cat.descuento_pct)) return fail(TipoError::Invalido, *e);
  auto db = ctx.db->lock();
  // Leaving the function before the commit, by a refusal or an exception, undoes the cleared
  // default flag as well.
  Transaction tx(*db);
  // Runs before the INSERT so that it cannot clear the flag of the new row. A category that is not
  // the default leaves the others untouched.
  if (cat.es_default) db->run("UPDATE categorias_clientes SET es_default = 0");
  try {
    // A new category starts active whatever the record says, and its name is stored trimmed.
    db->run(R"(INSERT INTO categorias_clientes (nombre, descripcion, permite_credito, dias_credito, limite_credito,
                  descuento_pct, lista_precio_id, requiere_ruc, es_default, activo)
           VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1))",
            recortar_blancos(cat.nombre), cat.descripcion, cat.permite_credito, cat.dias_credito, cat.limite_credito,
            cat.descuento_pct, cat.lista_precio_id, cat.requiere_ruc, cat.es_default);
  } catch (const DbError& e) {
    // SQLite names the broken constraint in its message, and that text is what tells a duplicate
    // name from other failures, which are thrown on to the caller.
    if (std::string(e.what()).find("UNIQUE") != std::string::npos) return fail(TipoError::Conflicto, "Ya existe una categoría con ese nombre");
    throw;
  }
  int64_t id = db->last_insert_id();
  tx.commit();
  return id;
}

struct ActualizarCategoriaClienteArgs {
  CategoriaCliente categoria{};
  POS_RECORD(ActualizarCategoriaClienteArgs, POS_ALL, POS_REQ(categoria))
};

// Replaces the whole category row, its active flag included, so this is also how a deactivated
// category comes back. Only the category table is written: customers already saved keep the credit
// values copied into their own rows.
Result<std::nullptr_t> actualizar_categoria_cliente(Context& ctx, ActualizarCategoriaClienteArgs a) {
  auto& cat = a.categoria;
  auto db = ctx.db->lock();
  if (!cat.id) return fail(TipoError::Invalido, "ID requerido");
  if (auto e = importes_de_credito(cat.limite_credito, cat.descuento_pct)) return fail(TipoError::Invalido, *e);
  Transaction tx(*db);
  // The row being saved is left out because the UPDATE below sets its flag; the transaction makes
  // both changes take effect together.
  if (cat.es_default) db->run("UPDATE categorias_clientes SET es_default = 0 WHERE id != ?1", *cat.id);
  db->run(R"(UPDATE categorias_clientes SET nombre=?1, descripcion=?2, permite_credito=?3, dias_credito=?4,
                limite_credito=?5, descuento_pct=?6, lista_precio_id=?7, requiere_ruc=?8, es_default=?9, activo=?10
         WHERE id=?11)",
          recortar_blancos(cat.nombre), cat.descripcion, cat.permite_credito, cat.dias_credito, cat.limite_credito,
          cat.descuento_pct, cat.lista_precio_id, cat.requiere_ruc, cat.es_default, cat.activo, *cat.id);
  tx.commit();
  return nullptr;
}

struct EliminarCategoriaClienteArgs {
  int64_t id{};
  POS_RECORD(EliminarCategoriaClienteArgs, POS_ALL, POS_REQ(id))
};

// Deactivates the category instead of deleting its row, so deactivated customers that still name
// it keep a category that can be read. The counts and the change run under one lock, so no
// customer can be assigned between them.
Result<std::nullptr_t> eliminar_categoria_cliente(Context& ctx, EliminarCategoriaClienteArgs a) {
  auto& id = a.id;
  auto db = ctx.db->lock();
  int64_t clientes = 0;
  // Only active customers hold a category back; deactivated ones are not counted.
  clientes = db->scalar_i64("SELECT COUNT(*) FROM clientes WHERE categoria_id = ?1 AND activo = 1", id).value_or(0);
  if (clientes > 0)
    return fail(TipoError::Invalido, "No se puede eliminar: tiene " + std::to_string(clientes) +
                ": cliente(s) asignado(s). Cámbialos de categoría primero.");
  std::optional<int64_t> activas;
  activas = db->scalar_i64("SELECT COUNT(*) FROM categorias_clientes WHERE activo = 1");
  // The count includes the category to be removed when it is active: with 2 active one remains,
  // with 1 the request is refused.
  if (!activas || *activas < 2) return fail(TipoError::Invalido, "Debe existir al menos una categoría activa");
  db->run("UPDATE categorias_clientes SET activo = 0 WHERE id = ?1", id);
  return nullptr;
}

Result<std::vector<CategoriaCliente>> listar_categorias_clientes(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  auto st = db->prepare(std::string("SELECT ") + filas::kColumnasCategoriaCliente +
                        " FROM categorias_clientes WHERE activo = 1 ORDER BY es_default DESC, nombre ASC");
  // The default category comes first and the rest follow by name, as the query orders them.
  std::vector<CategoriaCliente> lista;
  while (st.step()) lista.push_back(filas::leer_categoria_cliente(st));
  return lista;
}

// ---------------------------------------------------------------- delivery addresses

struct GuardarDireccionClienteArgs {
  int64_t cliente_id{};
  std::string direccion{};
  std::optional<std::string> etiqueta{};
  POS_RECORD(GuardarDireccionClienteArgs, POS_ALL, POS_REQ(cliente_id), POS_REQ(direccion), POS_OPT(etiqueta))
};

// Saving an address the customer already has answers with the id of the existing row, so the same
// address can be sent again with each order without piling up copies.
Result<int64_t> guardar_direccion_cliente(Context& ctx, GuardarDireccionClienteArgs a) {
  auto& cliente_id = a.cliente_id;
  auto& direccion = a.direccion;
  auto& etiqueta = a.etiqueta;

  // Trimmed before the search and the INSERT alike, so an address sent with blanks around it finds
  // the one stored without them.
  std::string dir = recortar_blancos(direccion);
  if (dir.empty()) return fail(TipoError::Invalido, "Dirección vacía");
  // Stays empty when no label was sent, which is different from a label that is blank after
  // trimming; a new address stores null for the first and empty text for the second.
  std::optional<std::string> etq;
  if (etiqueta) etq = recortar_blancos(*etiqueta);

  // Held from the search to the INSERT, so two requests with the same new address cannot both find
  // it missing.
  auto db = ctx.db->lock();
  std::optional<int64_t> existente;
  existente = db->scalar_i64("SELECT id FROM direcciones_cliente WHERE cliente_id = ?1 AND direccion = ?2 LIMIT 1",
                             cliente_id, dir);
  if (existente) {
    // A blank label never wipes the one already there.
    if (etq && !etq->empty()) {
      db->run("UPDATE direcciones_cliente SET etiqueta = ?1 WHERE id = ?2", *etq, *existente);
    }
    return *existente;
  }
  db->run("INSERT INTO direcciones_cliente (cliente_id, direccion, etiqueta) VALUES (?1, ?2, ?3)", cliente_id, dir, etq);
  return db->last_insert_id();
}

struct EliminarDireccionClienteArgs {
  int64_t id{};
  POS_RECORD(EliminarDireccionClienteArgs, POS_ALL, POS_REQ(id))
};

Result<std::nullptr_t> eliminar_direccion_cliente(Context& ctx, EliminarDireccionClienteArgs a) {
  auto& id = a.id;
  auto db = ctx.db->lock();
  // The row is really deleted, unlike a category, which is only deactivated. An id that is not
  // there deletes nothing and still answers as done.
  db->run("DELETE FROM direcciones_cliente WHERE id = ?1", id);
  return nullptr;
}

struct ListarDireccionesClienteArgs {
  int64_t cliente_id{};
  POS_RECORD(ListarDireccionesClienteArgs, POS_ALL, POS_REQ(cliente_id))
};

Result<std::vector<DireccionCliente>> listar_direcciones_cliente(Context& ctx, ListarDireccionesClienteArgs a) {
  auto& cliente_id = a.cliente_id;
  auto db = ctx.db->lectura();
  // The highest id first, which puts the address added last at the top.
  auto st = db->prepare(std::string("SELECT ") + filas::kColumnasDireccionCliente +
                        " FROM direcciones_cliente WHERE cliente_id = ?1 ORDER BY id DESC");
  st.bind_all(cliente_id);
  std::vector<DireccionCliente> lista;
  while (st.step()) lista.push_back(filas::leer_direccion_cliente(st));
  return lista;
}

}  // namespace

// Creating and updating a customer ask only for a session here, because their handlers check the
// permission themselves and only for the credit terms; asking for it in the table would keep the
// sale screen from saving customers. The list of all customers and the changes to categories ask
// for it outright.
void register_clientes(CommandRegistry& reg) {
  reg.add(Declaracion{"crear_cliente", Modo::Sync, Area::Clientes}.con_sesion().desde_red(), crear_cliente);
  reg.add(Declaracion{"actualizar_cliente", Modo::Sync, Area::Clientes}.con_sesion(), actualizar_cliente);
  reg.add(Declaracion{"buscar_clientes", Modo::Sync, Area::Clientes}.con_sesion().desde_red().solo_lectura(), buscar_clientes);
  reg.add(Declaracion{"obtener_cliente", Modo::Sync, Area::Clientes}.con_sesion().desde_red().solo_lectura(), obtener_cliente);
  reg.add(Declaracion{"listar_clientes", Modo::Sync, Area::Clientes}.con_permiso("gestionar_clientes").desde_red().solo_lectura(), listar_clientes);
  reg.add(Declaracion{"crear_categoria_cliente", Modo::Sync, Area::Clientes}.con_permiso("gestionar_clientes"), crear_categoria_cliente);
  reg.add(Declaracion{"actualizar_categoria_cliente", Modo::Sync, Area::Clientes}.con_permiso("gestionar_clientes"), actualizar_categoria_cliente);
  reg.add(Declaracion{"eliminar_categoria_cliente", Modo::Sync, Area::Clientes}.con_permiso("gestionar_clientes"), eliminar_categoria_cliente);
  reg.add(Declaracion{"listar_categorias_clientes", Modo::Sync, Area::Clientes}.con_permiso("gestionar_clientes").solo_lectura(), listar_categorias_clientes);
  reg.add(Declaracion{"guardar_direccion_cliente", Modo::Sync, Area::Clientes}.con_sesion(), guardar_direccion_cliente);
  reg.add(Declaracion{"eliminar_direccion_cliente", Modo::Sync, Area::Clientes}.con_permiso("gestionar_clientes"), eliminar_direccion_cliente);
  reg.add(Declaracion{"listar_direcciones_cliente", Modo::Sync, Area::Clientes}.con_sesion().solo_lectura(), listar_direcciones_cliente);
  // The last two calls add further commands to the same registry, so registering this module
  // brings them in as well.
  register_clientes_excel(reg);
  register_identidad(reg);
}

}  // namespace pos
