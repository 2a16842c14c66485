/*
 * Lists, creates and updates establishments and their emission points, and opens the numbering
 * sequences of a new point. The handlers are file-local and reach the rest of the program through
 * the registration function at the end. Listings take a reading connection, while writes hold the
 * database lock until they return. An establishment has to be stored before its points, because
 * creating a point looks up the establishment's code to key the sequences.
 */
#include "comprobantes/establecimientos.hpp"

#include <string_view>
#include <vector>

#include "db/fallos_de_registro.hpp"
#include "db/filas.hpp"
#include "records/setup.hpp"

namespace pos {

namespace {

// Document types whose sequences a new emission point opens at 1.
constexpr const char* kTiposIniciales[] = {"NOTA_VENTA", "FACTURA", "FACTURA_PRUEBAS", "NOTA_CREDITO",
                                           "NOTA_CREDITO_PRUEBAS"};

// Codes are exactly three ASCII digits ("001"); they go into every document number.
bool codigo_valido(std::string_view codigo) {
  // The length test comes first, so "01" and "0001" are refused before a character is looked at;
  // "001" passes, and so does "000".
  if (codigo.size() != 3) return false;
  for (char ch : codigo)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// The rows as stored, read the way SQLite converts them (a NULL flag reads as 0).
constexpr const char* kColumnasEstablecimiento = "id, codigo, nombre, direccion, telefono, es_propio, activo";
constexpr const char* kColumnasPuntoEmision = "id, establecimiento_id, codigo, nombre, activo";

bool es_unicidad(const DbError& e) { return es_fallo_de_unicidad(e); }

Result<std::vector<Establecimiento>> listar_establecimientos(Context& ctx, SinArgs) {
  auto c = ctx.db->lectura();
  std::vector<Establecimiento> out;
  // With codes of three digits, text order is also numeric order: "009" comes before "010".
  auto st = c->prepare(std::string("SELECT ") + kColumnasEstablecimiento + " FROM establecimientos ORDER BY codigo");
  while (st.step()) out.push_back(filas::leer<Establecimiento>(st, filas::Rigor::Libre));
  return out;
}

struct CrearEstablecimientoArgs {
  Establecimiento establecimiento{};
  POS_RECORD(CrearEstablecimientoArgs, POS_ALL, POS_REQ(establecimiento))
};

// Answers the caller's own record with the new id filled in; the row isn't read back. An id sent
// by the caller plays no part in the insert and is overwritten.
Result<Establecimiento> crear_establecimiento(Context& ctx, CrearEstablecimientoArgs a) {
  auto& e = a.establecimiento;
  // Checked before the lock is taken, so a malformed code costs no wait and writes nothing.
  if (!codigo_valido(e.codigo)) return fail(TipoError::Invalido, "El código de establecimiento debe ser de 3 dígitos (ej: 001, 002)");
  auto c = ctx.db->lock();
  try {
    c->run(
        "INSERT INTO establecimientos (codigo, nombre, direccion, telefono, es_propio, activo) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        e.codigo, e.nombre, e.direccion, e.telefono, e.es_propio, e.activo);
  } catch (const DbError& err) {
    // Duplicates are found by the insert itself, not by a query beforehand. Only a uniqueness
    // failure becomes a conflict answer; other database errors go on to the caller.
    if (es_unicidad(err)) return fail(TipoError::Conflicto, "Ya existe un establecimiento con ese código");
    throw;
  }
  // Read under the same lock as the insert, before another insert on this connection can replace
  // the value.
  e.id = c->last_insert_id();
  return e;
}

struct ActualizarEstablecimientoArgs {
  Establecimiento establecimiento{};
  POS_RECORD(ActualizarEstablecimientoArgs, POS_ALL, POS_REQ(establecimiento))
};

// The code never changes: documents already issued carry it.
Result<std::nullptr_t> actualizar_establecimiento(Context& ctx, ActualizarEstablecimientoArgs a) {
  auto& e = a.establecimiento;
  auto c = ctx.db->lock();
  // All five columns are overwritten, so a caller changing just the phone must send the other four
  // as they stand. A different code in the record is ignored.
  c->run(
      "UPDATE establecimientos SET nombre = ?1, direccion = ?2, telefono = ?3, es_propio = ?4, activo = ?5 "
      "WHERE id = ?6",
      e.nombre, e.direccion, e.telefono, e.es_propio, e.activo, e.id);
  return nullptr;
}

struct ListarPuntosEmisionArgs {
  int64_t establecimiento_id{};
  POS_RECORD(ListarPuntosEmisionArgs, POS_ALL, POS_REQ(establecimiento_id))
};

Result<std::vector<PuntoEmision>> listar_puntos_emision(Context& ctx, ListarPuntosEmisionArgs a) {
  auto& establecimiento_id = a.establecimiento_id;
  auto c = ctx.db->lectura();
  std::vector<PuntoEmision> out;
  auto st = c->prepare(std::string("SELECT ") + kColumnasPuntoEmision +
                       " FROM puntos_emision WHERE establecimiento_id = ?1 ORDER BY codigo");
  st.bind_all(establecimiento_id);
  while (st.step()) out.push_back(filas::leer<PuntoEmision>(st, filas::Rigor::Libre));
  return out;
}

struct CrearPuntoEmisionArgs {
  PuntoEmision punto{};
  POS_RECORD(CrearPuntoEmisionArgs, POS_ALL, POS_REQ(punto))
};

// Creates the point and opens its basic document sequences at 1; a sequence
// that already exists for the pair keeps its number.
Result<PuntoEmision> crear_punto_emision(Context& ctx, CrearPuntoEmisionArgs a) {
  auto& p = a.punto;
  if (!codigo_valido(p.codigo)) return fail(TipoError::Invalido, "El código de punto de emisión debe ser de 3 dígitos (ej: 001, 002)");
  auto c = ctx.db->lock();
  try {
    c->run("INSERT INTO puntos_emision (establecimiento_id, codigo, nombre, activo) VALUES (?1, ?2, ?3, ?4)",
           p.establecimiento_id, p.codigo, p.nombre, p.activo);
  } catch (const DbError& err) {
    if (es_unicidad(err)) return fail(TipoError::Conflicto, "Ya existe un punto de emisión con ese código en este establecimiento");
    throw;
  }
  // Must be read before the loop below, whose inserts into another table would replace the last
  // id.
  p.id = c->last_insert_id();
  // Sequences are keyed by the establishment's code, while the point carries its id, hence this
  // lookup.
  auto codigo_est = c->scalar_text("SELECT codigo FROM establecimientos WHERE id = ?1", p.establecimiento_id);
  if (!codigo_est) return fail(Error::no_encontrado("Establecimiento no encontrado"));
  for (const char* tipo : kTiposIniciales) {
    try {
      // For establishment "001" and point "002" this gives up to five rows, one per type, so test
      // and production counters advance separately.
      c->run(
          "INSERT OR IGNORE INTO secuenciales (establecimiento_codigo, punto_emision_codigo, tipo_documento, secuencial) "
          "VALUES (?1, ?2, ?3, 1)",
          *codigo_est, p.codigo, tipo);
    } catch (const DbError&) {
      // One sequence that cannot be opened does not stop the others; it is
      // opened on first use.
    }
  }
  return p;
}

struct ActualizarPuntoEmisionArgs {
  PuntoEmision punto{};
  POS_RECORD(ActualizarPuntoEmisionArgs, POS_ALL, POS_REQ(punto))
};

Result<std::nullptr_t> actualizar_punto_emision(Context& ctx, ActualizarPuntoEmisionArgs a) {
  auto& p = a.punto;
  auto c = ctx.db->lock();
  // The point's code and establishment stay as created, since its sequences are stored under both
  // codes.
  c->run("UPDATE puntos_emision SET nombre = ?1, activo = ?2 WHERE id = ?3", p.nombre, p.activo, p.id);
  return nullptr;
}

}  // namespace

// All six commands are declared admin-only, but just the two listings also carry desde_red and
// solo_lectura. Each create command names the listing of its own kind in responde_registro, so
// renaming a listing means changing that text too.
void register_establecimientos(CommandRegistry& reg) {
  reg.add(Declaracion{"listar_establecimientos", Modo::Sync, Area::UsuariosYAjustes}.solo_admin().desde_red().solo_lectura(), listar_establecimientos);
  reg.add(Declaracion{"crear_establecimiento", Modo::Sync, Area::UsuariosYAjustes}.responde_registro("listar_establecimientos").solo_admin(), crear_establecimiento);
  reg.add(Declaracion{"actualizar_establecimiento", Modo::Sync, Area::UsuariosYAjustes}.solo_admin(), actualizar_establecimiento);
  reg.add(Declaracion{"listar_puntos_emision", Modo::Sync, Area::UsuariosYAjustes}.solo_admin().desde_red().solo_lectura(), listar_puntos_emision);
  reg.add(Declaracion{"crear_punto_emision", Modo::Sync, Area::UsuariosYAjustes}.responde_registro("listar_puntos_emision").solo_admin(), crear_punto_emision);
  reg.add(Declaracion{"actualizar_punto_emision", Modo::Sync, Area::UsuariosYAjustes}.solo_admin(), actualizar_punto_emision);
}

}  // namespace pos
