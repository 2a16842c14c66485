#include "gastos/gastos.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/paginas.hpp"

#include "db/fallos_de_registro.hpp"
#include "reglas/caja.hpp"
#include "app/guards.hpp"
#include "db/consulta.hpp"
#include "db/filas.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "records/caja.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

// Every listing reads an expense with these columns and joins: the name kept
// at recording, else the user's current one, and the state of the paying
// session.
constexpr const char* kLecturaGasto = R"(SELECT g.id, g.descripcion, g.monto, g.categoria, g.fecha, g.caja_id,
    g.observacion, COALESCE(g.es_recurrente, 0) AS es_recurrente, g.usuario_id,
    COALESCE(g.usuario_nombre, u.nombre) AS usuario_nombre, c.estado AS caja_estado
    FROM gastos g LEFT JOIN usuarios u ON g.usuario_id = u.id LEFT JOIN caja c ON g.caja_id = c.id )";

// The date conditions narrow `fecha` by its text first, so idx_pos_gastos_fecha
// finds the rows, then compare calendar days with date() for the exact rule (a
// text the database cannot read as a date matches nothing).
constexpr const char* kGastoEnRango = R"(g.fecha >= date(?1) AND g.fecha < date(?2, '+1 day')
    AND date(g.fecha) >= date(?1) AND date(g.fecha) <= date(?2))";

// The expense's own columns: a value of another class fails the listing, and
// a NULL where the expense must have a value as well.
struct GastoFila {
  int64_t id = 0;
  std::string descripcion;
  double monto = 0;
  std::optional<std::string> categoria;
  std::optional<std::string> fecha;
  std::optional<int64_t> caja_id;
  std::optional<std::string> observacion;
  POS_RECORD(GastoFila, POS_ALL, POS_REQ(id), POS_REQ(descripcion), POS_REQ(monto), POS_OPT(categoria), POS_OPT(fecha),
             POS_OPT(caja_id), POS_OPT(observacion))
};

// The columns added later or joined: a value that cannot be read is nothing.
struct GastoFilaAnadida {
  std::optional<double> es_recurrente;
  std::optional<int64_t> usuario_id;
  std::optional<std::string> usuario_nombre;
  std::optional<std::string> caja_estado;
  POS_RECORD(GastoFilaAnadida, POS_ALL, POS_OPT(es_recurrente), POS_OPT(usuario_id), POS_OPT(usuario_nombre),
             POS_OPT(caja_estado))
};

// A row of kLecturaGasto.
Gasto leer_gasto(const Consulta& q) {
  const auto f = filas::leer<GastoFila>(q.stmt(), filas::Rigor::TipadaEstricta);
  const auto a = filas::leer<GastoFilaAnadida>(q.stmt(), filas::Rigor::Tipada);
  return Gasto{.id = f.id,
               .descripcion = f.descripcion,
               .monto = f.monto,
               .categoria = f.categoria,
               .fecha = f.fecha,
               .caja_id = f.caja_id,
               .observacion = f.observacion,
               .es_recurrente = a.es_recurrente.value_or(0) != 0,
               .usuario_id = a.usuario_id,
               .usuario_nombre = a.usuario_nombre,
               .caja_estado = a.caja_estado};
}

// The caller's own open drawer: a till's (by its terminal), or the window's.
std::optional<int64_t> caja_abierta(Conn& c, const Context& ctx) {
  try {
    return reglas::caja_abierta_de(c, ctx.terminal);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return std::nullopt;
  }
}

// ---------------------------------------------------------------- recording and deletion

struct CrearGastoArgs {
  Gasto gasto{};
  POS_RECORD(CrearGastoArgs, POS_ALL, POS_REQ(gasto))
};

// An expense of the open session is paid from its drawer: refused when the
// drawer's expected cash cannot cover it (a cent to spare), and it lowers the
// session's running expected cash. The row and that change are one write.
Result<Gasto> crear_gasto(Context& ctx, CrearGastoArgs a) {
  Gasto& g = a.gasto;
  auto s = ctx.sesion->get();
  if (auto e = importe_invalido("El monto del gasto", g.monto)) return fail(TipoError::Invalido, *e);
  // Money leaves the drawer in cents: 12.345 typed is 12.35 paid.
  g.monto = round_cents(g.monto);
  if (!(g.monto > 0)) return fail(TipoError::Invalido, "El monto del gasto debe ser mayor a 0");

  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  auto caja = caja_abierta(c, ctx);
  if (caja) {
    const double disponible = reglas::efectivo_esperado(c, *caja);
    if (g.monto > disponible + 0.01 + 1e-9)
      return fail(TipoError::Invalido, "No hay efectivo suficiente en caja. Disponible: " + dinero(round_cents(disponible)) +
                  ". No puede registrar un gasto de " + dinero(round_cents(g.monto)) + ".");
  }
  c.run(R"(INSERT INTO gastos (descripcion, monto, categoria, caja_id, observacion, es_recurrente, usuario_id,
           usuario_nombre) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))",
        g.descripcion, g.monto, g.categoria, caja, g.observacion, g.es_recurrente ? 1 : 0, s->usuario_id, s->nombre);
  const int64_t id = c.last_insert_id();
  Consulta q(c, std::string(kLecturaGasto) + "WHERE g.id = ?1");
  q.bind_all(id);
  if (!q.step()) throw FilaNoEncontrada("Gasto no encontrado");
  Gasto out = leer_gasto(q);
  tx.commit();
  return out;
}

// What an expense took and from which session.
struct GastoPagado {
  double monto = 0;
  std::optional<int64_t> caja_id;
  POS_RECORD(GastoPagado, POS_ALL, POS_REQ(monto), POS_OPT(caja_id))
};

struct EliminarGastoArgs {
  int64_t id{};
  POS_RECORD(EliminarGastoArgs, POS_ALL, POS_REQ(id))
};

// Only an expense of no session, or of the session still open, may go; the
// open session gets its amount back. A closed session's count is final.
Result<std::nullptr_t> eliminar_gasto(Context& ctx, EliminarGastoArgs a) {
  auto s = ctx.sesion->get();
  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  GastoPagado g;
  {
    auto st = c.prepare("SELECT monto, caja_id FROM gastos WHERE id = ?1");
    st.bind_all(a.id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Gasto no encontrado");
    g = filas::leer<GastoPagado>(st, filas::Rigor::Libre);
  }
  if (g.caja_id) {
    std::optional<std::string> estado;
    estado = c.scalar_text("SELECT estado FROM caja WHERE id = ?1", *g.caja_id);
    if (estado != std::optional<std::string>("ABIERTA"))
      return fail(TipoError::Conflicto, "No se puede eliminar este gasto: pertenece a la caja #" + std::to_string(*g.caja_id) +
                  ", que ya fue cerrada. Para corregir un gasto de una caja cerrada, registre en la caja abierta "
                  "un ingreso manual o un gasto que lo compense.");
  }
  c.run("DELETE FROM gastos WHERE id = ?1", a.id);
  tx.commit();
  return nullptr;
}

// ---------------------------------------------------------------- listings

std::vector<Gasto> leer_gastos(Consulta& q) {
  std::vector<Gasto> out;
  while (q.step()) out.push_back(leer_gasto(q));
  return out;
}

// The page after the expense (`despuesFecha`, `despuesId`) the previous page
// ended on, of at most `limite` (100 when none is named) expenses.
struct PaginaGastos {
  std::optional<std::string> despues_fecha;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  bool despues() const { return despues_fecha && despues_id; }
};

constexpr int64_t kGastosPorPagina = 100;

// The expenses of the days ?1 to ?2, through idx_pos_gastos_fecha. After a
// page, its last expense (?8 its date, ?9 its id) bounds the index's range
// from above instead of the last day ("+" keeps the index from taking the
// day), so a page deep in a long range starts where the last one ended.
std::string gastos_del_rango(bool despues) {
  if (!despues) return kGastoEnRango;
  return R"(g.fecha >= date(?1) AND +g.fecha < date(?2, '+1 day')
    AND date(g.fecha) >= date(?1) AND date(g.fecha) <= date(?2) AND g.fecha <= ?8 AND (g.fecha < ?8 OR g.id < ?9))";
}

// Newest first, the id cutting the ties of one instant, a page (?7) at a time.
constexpr const char* kOrdenGastos = " ORDER BY g.fecha DESC, g.id DESC LIMIT ?7";

void atar_pagina(Consulta& q, const PaginaGastos& p, std::string_view comando) {
  q.bind(7, std::clamp<int64_t>(p.limite.value_or(kGastosPorPagina), 1, tope_de_pagina(comando)));
  if (p.despues()) {
    q.bind(8, *p.despues_fecha);
    q.bind(9, *p.despues_id);
  }
}

struct ListarGastosDiaArgs {
  std::string fecha{};
  std::optional<std::string> despues_fecha;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(ListarGastosDiaArgs, POS_ALL, POS_REQ(fecha), POS_OPT(despues_fecha), POS_OPT(despues_id), POS_OPT(limite))
};

// A page of the day's expenses, newest first.
Result<std::vector<Gasto>> listar_gastos_dia(Context& ctx, ListarGastosDiaArgs a) {
  const PaginaGastos p{a.despues_fecha, a.despues_id, a.limite};
  auto db = ctx.db->lectura();
  Consulta q(*db, std::string(kLecturaGasto) + "WHERE " + gastos_del_rango(p.despues()) + kOrdenGastos);
  q.bind_all(a.fecha, a.fecha);
  atar_pagina(q, p, "listar_gastos_dia");
  return leer_gastos(q);
}

// The range and the filters of the expenses screen.
struct FiltroGastos {
  std::string fecha_desde{};
  std::string fecha_hasta{};
  std::optional<std::string> categoria{};
  std::optional<int64_t> usuario_id{};
  std::optional<bool> solo_recurrentes{};
  std::optional<std::string> busqueda{};
};

// The filters that apply, after the range, with parameters ?3 to ?5 (the
// numbers left unused where a filter does not apply); a category or search
// of only blanks applies none. The search is a LIKE substring match on the
// description or the note.
std::string donde_gastos(const FiltroGastos& f, bool despues) {
  std::string sql = gastos_del_rango(despues);
  if (f.categoria && !recortar_blancos(*f.categoria).empty()) sql += " AND g.categoria = ?3";
  if (f.usuario_id) sql += " AND g.usuario_id = ?4";
  if (f.solo_recurrentes.value_or(false)) sql += " AND COALESCE(g.es_recurrente, 0) = 1";
  if (f.busqueda && !recortar_blancos(*f.busqueda).empty())
    sql += " AND (g.descripcion LIKE ?5 OR g.observacion LIKE ?5)";
  return sql;
}

void atar_filtro(Consulta& q, const FiltroGastos& f) {
  q.bind_all(f.fecha_desde, f.fecha_hasta);
  if (f.categoria && !recortar_blancos(*f.categoria).empty()) q.bind(3, *f.categoria);
  if (f.usuario_id) q.bind(4, *f.usuario_id);
  if (f.busqueda && !recortar_blancos(*f.busqueda).empty()) q.bind(5, "%" + *f.busqueda + "%");
}

struct ListarGastosRangoArgs : FiltroGastos {
  std::optional<std::string> despues_fecha;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(ListarGastosRangoArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta), POS_OPT(categoria),
             POS_OPT(usuario_id), POS_OPT(solo_recurrentes), POS_OPT(busqueda), POS_OPT(despues_fecha),
             POS_OPT(despues_id), POS_OPT(limite))
};

// A page of the range's expenses that pass the filters, newest first.
Result<std::vector<Gasto>> listar_gastos_rango(Context& ctx, ListarGastosRangoArgs a) {
  const PaginaGastos p{a.despues_fecha, a.despues_id, a.limite};
  auto db = ctx.db->lectura();
  Consulta q(*db, std::string(kLecturaGasto) + "WHERE " + donde_gastos(a, p.despues()) + kOrdenGastos);
  atar_filtro(q, a);
  atar_pagina(q, p, "listar_gastos_rango");
  return leer_gastos(q);
}

struct TotalesGastosArgs : FiltroGastos {
  POS_RECORD(TotalesGastosArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta), POS_OPT(categoria),
             POS_OPT(usuario_id), POS_OPT(solo_recurrentes), POS_OPT(busqueda))
};

// How many expenses pass the filters and what they add up to, over the whole
// range whatever page is on view: each amount to the cent, added in cents.
struct TotalesGastos {
  int64_t gastos = 0;
  double total = 0;
  POS_RECORD(TotalesGastos, POS_ALL, POS_REQ(gastos), POS_REQ(total))
};

Result<TotalesGastos> totales_gastos_rango(Context& ctx, TotalesGastosArgs a) {
  auto db = ctx.db->lectura();
  Consulta q(*db, "SELECT COUNT(*), COALESCE(SUM(" POS_EN_CENTAVOS("g.monto") "), 0) FROM gastos g WHERE " +
                      donde_gastos(a, false));
  atar_filtro(q, a);
  TotalesGastos t;
  if (q.step()) {
    t.gastos = q.entero(0);
    t.total = de_centavos(q.entero(1));
  }
  return t;
}

struct ResumenGastosRangoArgs {
  std::string fecha_desde{};
  std::string fecha_hasta{};
  POS_RECORD(ResumenGastosRangoArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta))
};

// One group list of the summary, its rows read by column name: a row that
// cannot be read is left out, and a failure while stepping ends the list with
// what was read.
template <class G>
std::vector<G> grupos(Conn& c, const std::string& sql, const std::string& desde, const std::string& hasta) {
  Consulta q(c, sql);
  q.bind_all(desde, hasta);
  std::vector<G> out;
  try {
    while (q.step()) {
      try {
        out.push_back(filas::leer<G>(q.stmt(), filas::Rigor::Tipada));
      } catch (const DbError& e) {
        tolerar_fallo(e);
      }
    }
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  return out;
}

Result<ResumenGastos> resumen_gastos_rango(Context& ctx, ResumenGastosRangoArgs a) {
  auto db = ctx.db->lectura();
  Conn& c = *db;
  ResumenGastos r;
  try {
    auto st = c.prepare(std::string("SELECT COALESCE(SUM(g.monto), 0) AS total, COUNT(*) AS count FROM gastos g WHERE ") +
                        kGastoEnRango);
    st.bind_all(a.fecha_desde, a.fecha_hasta);
    if (st.step()) filas::leer(st, r, filas::Rigor::Libre);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    r.total = 0;
    r.count = 0;
  }
  r.promedio = r.count > 0 ? r.total / static_cast<double>(r.count) : 0.0;
  r.por_categoria = grupos<GastoPorCategoria>(
      c,
      std::string("SELECT COALESCE(g.categoria, 'Sin categoria') AS categoria, COALESCE(SUM(g.monto), 0) AS total, "
                  "COUNT(*) AS count FROM gastos g WHERE ") +
          kGastoEnRango + " GROUP BY COALESCE(g.categoria, 'Sin categoria') ORDER BY total DESC",
      a.fecha_desde, a.fecha_hasta);
  r.por_dia = grupos<GastoPorDia>(
      c,
      std::string("SELECT date(g.fecha) AS dia, COALESCE(SUM(g.monto), 0) AS total, COUNT(*) AS count FROM gastos g "
                  "WHERE ") +
          kGastoEnRango + " GROUP BY dia ORDER BY dia",
      a.fecha_desde, a.fecha_hasta);
  r.por_usuario = grupos<GastoPorUsuario>(
      c,
      std::string("SELECT COALESCE(g.usuario_nombre, u.nombre, 'Sin usuario') AS usuario, COALESCE(SUM(g.monto), 0) "
                  "AS total, COUNT(*) AS count FROM gastos g LEFT JOIN usuarios u ON u.id = g.usuario_id WHERE ") +
          kGastoEnRango + " GROUP BY COALESCE(g.usuario_nombre, u.nombre, 'Sin usuario') ORDER BY total DESC",
      a.fecha_desde, a.fecha_hasta);
  return r;
}

}  // namespace

void register_gastos(CommandRegistry& reg) {
  reg.add(Declaracion{"crear_gasto", Modo::Sync, Area::CobrosBancosYGastos}.responde_registro("listar_gastos_dia").con_permiso("gestionar_gastos").desde_red().solo_servidor(),
          crear_gasto);
  reg.add(Declaracion{"eliminar_gasto", Modo::Sync, Area::CobrosBancosYGastos}.con_permiso("gestionar_gastos").desde_red(),
          eliminar_gasto);
  reg.add(Declaracion{"listar_gastos_dia", Modo::Sync, Area::CobrosBancosYGastos}.con_permiso("gestionar_gastos").desde_red().solo_lectura(), listar_gastos_dia);
  reg.add(Declaracion{"listar_gastos_rango", Modo::Sync, Area::CobrosBancosYGastos}.con_permiso("gestionar_gastos").desde_red().solo_lectura(), listar_gastos_rango);
  reg.add(Declaracion{"totales_gastos_rango", Modo::Sync, Area::CobrosBancosYGastos}.con_permiso("gestionar_gastos").desde_red().solo_lectura(), totales_gastos_rango);
  reg.add(Declaracion{"resumen_gastos_rango", Modo::Sync, Area::CobrosBancosYGastos}.con_algun_permiso({"gestionar_gastos", "ver_reportes"}).desde_red().solo_lectura(), resumen_gastos_rango);
}

}  // namespace pos
