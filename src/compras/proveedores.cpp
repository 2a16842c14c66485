#include "compras/proveedores.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/paginas.hpp"
#include "db/filas.hpp"
#include "records/proveedores.hpp"
#include "reglas/identificacion.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

using filas::Rigor;

// The nine columns of a supplier, in the order of its record.
constexpr const char* kColumnasProveedor = "id, ruc, nombre, direccion, telefono, email, contacto, dias_credito, activo";

// A supplier row: a NULL or a value of another kind where the record wants a
// value fails the whole list with the database layer's text.
Proveedor leer_proveedor(const Stmt& st) {
  Proveedor p = filas::leer<Proveedor>(st, Rigor::TipadaEstricta);
  p.activo = filas::requerida<int64_t>(st, 8, Rigor::TipadaEstricta) != 0;
  return p;
}

std::vector<Proveedor> leer_lista(Stmt& st) {
  std::vector<Proveedor> out;
  while (st.step()) out.push_back(leer_proveedor(st));
  return out;
}

struct CrearProveedorArgs {
  Proveedor proveedor{};
  POS_RECORD(CrearProveedorArgs, POS_ALL, POS_REQ(proveedor))
};

// A RUC may repeat (branches of one taxpayer are separate suppliers), but a
// number of 10 or 13 digits must be a valid cédula or RUC; any other form (a
// foreign supplier's number) is kept as typed.
Result<Proveedor> crear_proveedor(Context& ctx, CrearProveedorArgs a) {
  auto& p = a.proveedor;
  if (auto e = identificacion_invalida("", p.ruc.value_or(""))) return fail(TipoError::Invalido, *e);
  const auto sesion = ctx.sesion->get();  // admitted: somebody is signed in
  auto c = ctx.db->lock();
  c->run(R"(INSERT INTO proveedores (ruc, nombre, direccion, telefono, email, contacto, dias_credito, activo, usuario,
                                     usuario_id)
            VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10))",
         p.ruc, p.nombre, p.direccion, p.telefono, p.email, p.contacto, p.dias_credito, p.activo,
         sesion ? std::optional(sesion->nombre) : std::nullopt,
         sesion ? std::optional(sesion->usuario_id) : std::nullopt);
  p.id = c->last_insert_id();
  return p;
}

struct ActualizarProveedorArgs {
  int64_t id{};
  Proveedor proveedor{};
  POS_RECORD(ActualizarProveedorArgs, POS_ALL, POS_REQ(id), POS_REQ(proveedor))
};

// Every column is overwritten from the record: a field left out clears its
// column. Setting `activo` again is how a withdrawn supplier comes back.
Result<std::nullptr_t> actualizar_proveedor(Context& ctx, ActualizarProveedorArgs a) {
  const auto& p = a.proveedor;
  if (auto e = identificacion_invalida("", p.ruc.value_or(""))) return fail(TipoError::Invalido, *e);
  auto c = ctx.db->lock();
  c->run(R"(UPDATE proveedores SET ruc = ?1, nombre = ?2, direccion = ?3, telefono = ?4,
                   email = ?5, contacto = ?6, dias_credito = ?7, activo = ?8
             WHERE id = ?9)",
         p.ruc, p.nombre, p.direccion, p.telefono, p.email, p.contacto, p.dias_credito, p.activo, a.id);
  return nullptr;
}

struct EliminarProveedorArgs {
  int64_t id{};
  POS_RECORD(EliminarProveedorArgs, POS_ALL, POS_REQ(id))
};

Result<std::nullptr_t> eliminar_proveedor(Context& ctx, EliminarProveedorArgs a) {
  auto c = ctx.db->lock();
  c->run("UPDATE proveedores SET activo = 0 WHERE id = ?1", a.id);
  return nullptr;
}

// A page of the active suppliers in name order: at most `limite` (100 when
// none is named) after the supplier (`despuesNombre`, `despuesId`) the
// previous page ended on, only those whose name, RUC or contact hold `texto`
// (as written, "%" and "_" too) when one is given. The index of the active
// suppliers' names gives the order (name, then id, the rowid it holds).
struct ListarProveedoresArgs {
  std::optional<std::string> texto;
  std::optional<std::string> despues_nombre;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(ListarProveedoresArgs, POS_ALL, POS_OPT(texto), POS_OPT(despues_nombre), POS_OPT(despues_id), POS_OPT(limite))
};

constexpr int64_t kProveedoresPorPagina = 100;

Result<std::vector<Proveedor>> listar_proveedores(Context& ctx, ListarProveedoresArgs a) {
  const std::string texto = recortar_blancos(a.texto.value_or(""));
  std::string sql = std::string("SELECT ") + kColumnasProveedor + " FROM proveedores WHERE activo = 1";
  if (!texto.empty()) sql += R"( AND (nombre LIKE ?1 ESCAPE '\' OR ruc LIKE ?1 ESCAPE '\' OR contacto LIKE ?1 ESCAPE '\'))";
  if (a.despues_id) sql += " AND (nombre, id) > (?2, ?3)";
  sql += " ORDER BY nombre, id LIMIT ?4";
  auto c = ctx.db->lectura();
  auto st = c->prepare(sql);
  if (!texto.empty()) st.bind(1, patron_contiene(texto));
  if (a.despues_id) {
    st.bind(2, a.despues_nombre.value_or(""));
    st.bind(3, *a.despues_id);
  }
  st.bind(4, std::clamp<int64_t>(a.limite.value_or(kProveedoresPorPagina), 1, tope_de_pagina("listar_proveedores")));
  return leer_lista(st);
}

struct BuscarProveedoresArgs {
  std::string termino;
  POS_RECORD(BuscarProveedoresArgs, POS_ALL, POS_REQ(termino))
};

// The term goes into the pattern as typed: "%" and "_" inside it stay wildcards.
Result<std::vector<Proveedor>> buscar_proveedores(Context& ctx, BuscarProveedoresArgs a) {
  auto c = ctx.db->lectura();
  auto st = c->prepare(std::string("SELECT ") + kColumnasProveedor + R"( FROM proveedores
      WHERE activo = 1 AND (nombre LIKE ?1 OR ruc LIKE ?1 OR contacto LIKE ?1)
      ORDER BY nombre LIMIT 50)");
  st.bind(1, "%" + a.termino + "%");
  return leer_lista(st);
}

struct ObtenerProveedorArgs {
  int64_t id{};
  POS_RECORD(ObtenerProveedorArgs, POS_ALL, POS_REQ(id))
};

// Any supplier by its id, a withdrawn one too: an old purchase still names it.
Result<Proveedor> obtener_proveedor(Context& ctx, ObtenerProveedorArgs a) {
  auto c = ctx.db->lectura();
  auto st = c->prepare(std::string("SELECT ") + kColumnasProveedor + " FROM proveedores WHERE id = ?1");
  st.bind(1, a.id);
  if (!st.step()) return fail(TipoError::NoEncontrado, "Proveedor no encontrado");
  return leer_proveedor(st);
}

}  // namespace

void register_proveedores(CommandRegistry& reg) {
  reg.add(Declaracion{"crear_proveedor", Modo::Sync, Area::Compras}.responde_registro("obtener_proveedor").con_permiso("gestionar_compras").desde_red(), crear_proveedor);
  reg.add(Declaracion{"actualizar_proveedor", Modo::Sync, Area::Compras}.con_permiso("gestionar_compras"), actualizar_proveedor);
  reg.add(Declaracion{"eliminar_proveedor", Modo::Sync, Area::Compras}.con_permiso("gestionar_compras"), eliminar_proveedor);
  reg.add(Declaracion{"listar_proveedores", Modo::Sync, Area::Compras}.con_algun_permiso({"gestionar_compras", "ver_reportes"}).solo_lectura(), listar_proveedores);
  reg.add(Declaracion{"buscar_proveedores", Modo::Sync, Area::Compras}.con_permiso("gestionar_compras").desde_red().solo_lectura(), buscar_proveedores);
  // The purchases and the reports name the supplier of each purchase.
  reg.add(Declaracion{"obtener_proveedor", Modo::Sync, Area::Compras}.con_algun_permiso({"gestionar_compras", "ver_reportes"}).desde_red().solo_lectura(),
          obtener_proveedor);
}

}  // namespace pos
