// Expiry batches: a product's batches, adjustment and removal, registration by
// hand, the repair of spreadsheet day numbers, and the expiry listings.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/ajustes.hpp"
#include "reglas/cantidades.hpp"
#include "app/paginas.hpp"
#include "catalogo/productos.hpp"
#include "db/fallos_de_registro.hpp"
#include "db/filas_productos.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos {

// Turns a spreadsheet day number into YYYY-MM-DD, dropping any fraction, which is the time of day.
// 45292 is past the invented leap day, so it becomes 45291, and 45291 days after 1899-12-31 is
// 2024-01-01. Gives nothing for a number outside 1 to 110000.
std::optional<std::string> serial_excel_a_fecha(double n) {
  // NaN needs its own test because it fails both comparisons and would reach the integer cast
  // below, which is undefined for it. The upper limit keeps the year at four digits.
  if (std::isnan(n) || n < 1 || n > 110000) return std::nullopt;
  auto dias = static_cast<int64_t>(std::floor(n));
  // Day 60 is the 29 February 1900 that the spreadsheet's calendar invented.
  if (dias >= 60) --dias;
  using namespace std::chrono;
  // Counting starts from 31 December 1899 so that day 1 is 1 January 1900. Days 59 and 60 both
  // give 1900-02-28, and day 61 gives 1900-03-01.
  year_month_day f{sys_days{year{1899} / December / 31} + days{dias}};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(f.year()), static_cast<unsigned>(f.month()),
                static_cast<unsigned>(f.day()));
  return std::string(buf);
}

// Recognises text that is a plain day number, blanks around it allowed. Its range lies inside the
// one serial_excel_a_fecha accepts, so a number returned here converts to a date.
std::optional<double> serial_excel_de_texto(std::string_view t) {
  std::string s = recortar_blancos(t);
  if (s.empty()) return std::nullopt;
  // from_chars would also take a minus sign, "inf" or "nan"; letting through only digits and dots
  // shuts those out first.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.')) return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  // The whole text must be used up: "45292.5.1" stops parsing at the second dot and is refused.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  // Keeps other digit runs from being read as days: a bare year such as 2024 falls below the
  // range, and 20240115 above it.
  if (v < 30000 || v > 100000) return std::nullopt;
  return v;
}

// Blanks are not skipped here, so callers trim first.
bool es_fecha_iso(std::string_view t) {
  // Year of four digits, month and day of one or two, joined by "-".
  auto campo = [&](size_t& i, size_t min, size_t max, int& out) {
    size_t ini = i;
    // Reads at most max digits and moves the caller's index past them. A fifth digit in the year
    // is left unread and then fails the test for "-"; the limit also keeps out from overflowing.
    out = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - ini < max) out = out * 10 + (t[i++] - '0');
    return i - ini >= min;
  };
  size_t i = 0;
  int y, m, d;
  // The order of the tests matters: the bounds check comes before t[i++], and a failed field ends
  // the chain before any later read.
  if (!campo(i, 4, 4, y) || i >= t.size() || t[i++] != '-') return false;
  if (!campo(i, 1, 2, m) || i >= t.size() || t[i++] != '-') return false;
  if (!campo(i, 1, 2, d) || i != t.size()) return false;
  using namespace std::chrono;
  // The calendar decides the last step: 2024-02-29 passes, while 2023-02-29 and month 13 do not.
  return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}.ok();
}

// Reads day/month/year, in that order, into YYYY-MM-DD: "5/3/2024" gives 2024-03-05. A year of two
// digits is refused rather than guessed.
std::optional<std::string> fecha_dma_a_iso(std::string_view t) {
  std::string s = recortar_blancos(t);
  int partes[3] = {0, 0, 0};
  size_t digitos[3] = {0, 0, 0};
  size_t k = 0;
  for (char ch : s) {
    if (ch == '/') {
      // Returning at a third "/" also keeps k within the three-element arrays.
      if (++k > 2) return std::nullopt;
    } else if (ch >= '0' && ch <= '9' && digitos[k] < 4) {
      partes[k] = partes[k] * 10 + (ch - '0');
      ++digitos[k];
    } else {
      return std::nullopt;
    }
  }
  // The loop lets each part have up to four digits, so the exact lengths are settled here, along
  // with missing parts such as "5/2024" or "5//2024".
  if (k != 2 || digitos[0] < 1 || digitos[0] > 2 || digitos[1] < 1 || digitos[1] > 2 || digitos[2] != 4)
    return std::nullopt;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", partes[2], partes[1], partes[0]);
  // Rejects days that do not exist: "31/02/2024" fails, and so does "12/31/2024", whose second
  // part is taken as month 31.
  if (!es_fecha_iso(buf)) return std::nullopt;
  return std::string(buf);
}

namespace {

// For message text only: the fraction is rounded away, while the stock check compares the exact
// quantities.
std::string sin_decimales(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

struct ListarLotesProductoArgs {
  int64_t producto_id{};
  POS_RECORD(ListarLotesProductoArgs, POS_ALL, POS_REQ(producto_id))
};

// Batches come soonest expiry first, with the id settling equal dates. Those used up stay in the
// table but are not listed.
Result<std::vector<LoteProducto>> listar_lotes_producto(Context& ctx, ListarLotesProductoArgs args) {
  auto& producto = args.producto_id;
  auto db = ctx.db->lectura();
  auto st = db->prepare(std::string("SELECT ") + filas::kColumnasLote + R"( FROM lotes_caducidad
                           WHERE producto_id = ?1 AND cantidad > 0 ORDER BY fecha_caducidad ASC, id ASC)");
  st.bind(1, producto);
  std::vector<LoteProducto> out;
  while (st.step()) out.push_back(filas::leer_lote(st));
  return out;
}

struct AjustarCantidadLoteArgs {
  int64_t lote_id{};
  double cantidad{};
  POS_RECORD(AjustarCantidadLoteArgs, POS_ALL, POS_REQ(lote_id), POS_REQ(cantidad))
};

// Sets the quantity outright rather than adding to it, and leaves cantidad_inicial as it was. An
// id that matches no batch updates no row and still answers null.
Result<std::nullptr_t> ajustar_cantidad_lote(Context& ctx, AjustarCantidadLoteArgs args) {
  auto& lote = args.lote_id;
  auto& cantidad = args.cantidad;
  if (auto e = importe_invalido("La cantidad del lote", cantidad)) return fail(TipoError::Invalido, *e);
  auto db = ctx.db->lock();
  // The quantity rule depends on the product, which the caller does not send, so it is looked up
  // through the batch. With no such batch the rule is skipped.
  if (auto producto = db->scalar_i64("SELECT producto_id FROM lotes_caducidad WHERE id = ?1", lote))
    if (auto e = reglas::cantidad_de_producto_invalida(*db, *producto, cantidad)) return fail(TipoError::Invalido, std::move(*e));
  db->run("UPDATE lotes_caducidad SET cantidad = ?1 WHERE id = ?2", cantidad < 0 ? 0.0 : cantidad, lote);
  return nullptr;
}

struct EliminarLoteCaducidadArgs {
  int64_t lote_id{};
  POS_RECORD(EliminarLoteCaducidadArgs, POS_ALL, POS_REQ(lote_id))
};

// The statement leaves the product's stock alone, so the units of the removed batch count again as
// available to a new one in insertar_lote_caducidad. An unknown id deletes nothing and still
// answers null.
Result<std::nullptr_t> eliminar_lote_caducidad(Context& ctx, EliminarLoteCaducidadArgs args) {
  auto& lote = args.lote_id;
  auto db = ctx.db->lock();
  db->run("DELETE FROM lotes_caducidad WHERE id = ?1", lote);
  return nullptr;
}

struct RegistrarLoteCaducidadArgs {
  int64_t producto_id{};
  std::optional<std::string> lote{};
  std::string fecha_caducidad{};
  double cantidad{};
  // When present, the check against unassigned stock is skipped.
  std::optional<int64_t> compra_id{};
  std::optional<std::string> observacion{};
  std::optional<std::string> fecha_elaboracion{};
  POS_RECORD(RegistrarLoteCaducidadArgs, POS_ALL, POS_REQ(producto_id), POS_OPT(lote), POS_REQ(fecha_caducidad), POS_REQ(cantidad), POS_OPT(compra_id), POS_OPT(observacion), POS_OPT(fecha_elaboracion))
};

}  // namespace

// Works on the caller's connection and neither locks nor opens a transaction, so it can run under
// a lock and savepoint already held. Every check comes before the single INSERT, so a refusal
// writes nothing. Returns the new batch's id.
Result<int64_t> insertar_lote_caducidad(Conn& c, int64_t producto, const std::optional<std::string>& lote,
                                        const std::string& fecha, double cantidad,
                                        const std::optional<int64_t>& compra,
                                        const std::optional<std::string>& observacion,
                                        const std::optional<std::string>& elaboracion) {

  // Written as a negated comparison so that NaN is refused too.
  if (!(cantidad > 0)) return fail(TipoError::Invalido, "La cantidad debe ser mayor a 0");
  if (auto e = importe_invalido("La cantidad del lote", cantidad)) return fail(TipoError::Invalido, *e);
  if (auto e = reglas::cantidad_de_producto_invalida(c, producto, cantidad)) return fail(TipoError::Invalido, std::move(*e));
  std::string fecha_limpia = recortar_blancos(fecha);
  if (!es_fecha_iso(fecha_limpia))
    return fail(TipoError::Invalido, "Fecha de caducidad inválida: '" + fecha_limpia + "'. Formato esperado: YYYY-MM-DD");
  // Dates are stored as typed less the blanks around them: every listing and
  // alert compares them as calendar days.
  std::optional<std::string> elaboracion_limpia;
  // A manufacture date that is absent or only blanks is stored as NULL; one that is present but
  // malformed refuses the whole batch.
  if (elaboracion) {
    std::string e = recortar_blancos(*elaboracion);
    if (!e.empty() && !es_fecha_iso(e))
      return fail(TipoError::Invalido, "Fecha de elaboración inválida: '" + e + "'. Formato esperado: YYYY-MM-DD");
    if (!e.empty()) elaboracion_limpia = e;
  }
  Conn* db = &c;
  if (!compra) {
    // Without a purchase a batch can only split stock already on hand.
    double stock = 0;
    {
      // A NULL stock counts as 0, while no row at all means the product does not exist.
      auto st = db->prepare("SELECT COALESCE(stock_actual, 0) FROM productos WHERE id = ?1");
      st.bind(1, producto);
      try {
        if (!st.step()) return fail(TipoError::NoEncontrado, "Producto no encontrado");
        stock = st.num(0);
      } catch (const DbError& e) {
        return fail(fallo_de_lectura(e));
      }
    }
    double en_lotes = 0;
    try {
      en_lotes = db->scalar_num("SELECT COALESCE(SUM(cantidad), 0) FROM lotes_caducidad WHERE producto_id = ?1 AND cantidad > 0",
                                producto)
                     .value_or(0);
    } catch (const DbError&) {
      en_lotes = 0;
    }
    // With 10 in stock and 7 already in batches, 3 are available: a batch of 3 passes and one of 4
    // is refused. The result is negative when batches exceed stock, and the message then shows 0.
    double disponible = stock - en_lotes;
    if (cantidad > disponible)
      return fail(TipoError::Invalido, "No se puede agregar lote: stock actual " + sin_decimales(stock) + ", ya asignados a lotes " +
                  sin_decimales(en_lotes) + ", disponible para asignar " + sin_decimales(std::max(0.0, disponible)) +
                  ". Si recibió más unidades, registre una compra — esto crea el lote y suma al stock automáticamente.");
  }
  // ?4 fills both cantidad and cantidad_inicial, so a new batch starts with the two equal.
  db->run(R"(INSERT INTO lotes_caducidad
             (producto_id, lote, fecha_caducidad, cantidad, cantidad_inicial, compra_id, observacion, fecha_elaboracion)
             VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?6, ?7))",
          producto, lote, fecha_limpia, cantidad, compra, observacion, elaboracion_limpia);
  return db->last_insert_id();
}

namespace {

// The lock is held from the stock check through the insert, so another command taking it cannot
// assign the same units in between.
Result<int64_t> registrar_lote_caducidad(Context& ctx, RegistrarLoteCaducidadArgs args) {
  auto db = ctx.db->lock();
  auto id = insertar_lote_caducidad(*db, args.producto_id, args.lote, args.fecha_caducidad, args.cantidad,
                                    args.compra_id, args.observacion, args.fecha_elaboracion);
  if (!id) return fail(id.error());
  return *id;
}

// Goes through every batch, used up or not, and reports how many were seen, how many changed and
// up to ten examples. Running it again is harmless to repaired rows: a clean YYYY-MM-DD matches
// none of the repairs.
Result<ReparacionFechasLotes> reparar_fechas_caducidad(Context& ctx, SinArgs) {
  auto db = ctx.db->lock();
  struct Lote {
    int64_t id;
    std::string caducidad, elaboracion;
  };
  // The rows are copied out and the reading statement closed before any update touches the same
  // table.
  std::vector<Lote> lotes;
  {
    auto st = db->prepare(std::string("SELECT ") + filas::kColumnasLote + " FROM lotes_caducidad");
    while (st.step()) {
      auto l = filas::leer_lote(st);
      lotes.push_back({l.id, l.fecha_caducidad, l.fecha_elaboracion.value_or("")});
    }
  }
  Transaction tx(*db);
  int64_t reparados = 0;
  std::vector<FechasLoteReparadas> ejemplos;
  // A spreadsheet day number or a day typed day/month/year becomes the date it stands for.
  // A date kept with blanks around it is that date.
  auto reparada = [](const std::string& f) -> std::optional<std::string> {
    if (auto n = serial_excel_de_texto(f)) return serial_excel_a_fecha(*n);
    const std::string t = recortar_blancos(f);
    // Only a date that trimming changes is returned here. One already clean goes on to
    // fecha_dma_a_iso, which refuses its "-", so the empty result means nothing to repair.
    if (t != f && es_fecha_iso(t)) return t;
    return fecha_dma_a_iso(t);
  };
  for (const auto& l : lotes) {
    std::optional<std::string> nueva_cad = reparada(l.caducidad), nueva_ela;
    if (!l.elaboracion.empty()) nueva_ela = reparada(l.elaboracion);
    if (!nueva_cad && !nueva_ela) continue;
    try {
      // Each branch writes only the column that was repaired; a date that could not be understood
      // keeps its text.
      if (nueva_cad && nueva_ela)
        db->run("UPDATE lotes_caducidad SET fecha_caducidad = ?1, fecha_elaboracion = ?2 WHERE id = ?3", *nueva_cad,
                *nueva_ela, l.id);
      else if (nueva_cad)
        db->run("UPDATE lotes_caducidad SET fecha_caducidad = ?1 WHERE id = ?2", *nueva_cad, l.id);
      else
        db->run("UPDATE lotes_caducidad SET fecha_elaboracion = ?1 WHERE id = ?2", *nueva_ela, l.id);
    } catch (const DbError& e) {
      // Must come before the continue: a failure that has lost the whole transaction is thrown on
      // from here instead of being skipped.
      tolerar_fallo(e);
      continue;  // this batch stays as it was; the pass goes on
    }
    // Counts batches, not dates, and only once the update has succeeded.
    ++reparados;
    if (ejemplos.size() < 10) ejemplos.push_back({l.id, l.caducidad, nueva_cad, l.elaboracion, nueva_ela});
  }
  tx.commit();
  return ReparacionFechasLotes{static_cast<int64_t>(lotes.size()), reparados, std::move(ejemplos)};
}

// The alert window: `caducidad_dias_alerta` when it is a whole decimal number
// (optional sign) that fits 64 bits, else its default.
int64_t dias_alerta(Conn& c) {
  // A database error while reading the setting also gives the default, so the listings still
  // answer.
  try {
    return ajustes::caducidad_dias_alerta(c);
  } catch (const DbError&) {
    return ajustes::caducidad_dias_alerta.valor_defecto();
  }
}

std::string modificador_dias(int64_t n) { return "+" + std::to_string(n) + " days"; }

// Needs the batch table aliased as l and the day modifier, such as "+30 days", bound to ?1. With
// 30 days, a batch expiring today is POR_VENCER with 0 days left, one 30 days away is still
// POR_VENCER, and one 31 days away is OK. Text that is no date makes both comparisons NULL, so it
// falls to OK with NULL days left.
constexpr const char* kEstadoLote = R"(CASE WHEN date(l.fecha_caducidad) < date('now','localtime') THEN 'VENCIDO'
      WHEN date(l.fecha_caducidad) <= date('now','localtime', ?1) THEN 'POR_VENCER' ELSE 'OK' END AS estado,
    CAST(julianday(l.fecha_caducidad) - julianday(date('now','localtime')) AS INTEGER) AS dias_restantes)";

struct ListarTodosLotesArgs {
  std::optional<std::string> filtro_estado{};
  std::optional<std::string> busqueda_producto{};
  std::optional<bool> incluir_agotados{};
  // The batch the previous page ended on, and the batches of a page (200 when not named).
  std::optional<std::string> despues_fecha{};
  // Goes with despues_fecha. Without it the id counts as 0, so batches of that same date are
  // offered again.
  std::optional<int64_t> despues_id{};
  std::optional<int64_t> limite{};
  POS_RECORD(ListarTodosLotesArgs, POS_ALL, POS_OPT(filtro_estado), POS_OPT(busqueda_producto), POS_OPT(incluir_agotados),
             POS_OPT(despues_fecha), POS_OPT(despues_id), POS_OPT(limite))
};

constexpr int64_t kLotesPorPagina = 200;

// A page of the batches the filters let through, by expiry date and id (the
// expiry index's order), after the batch the previous page ended on, with
// the figures of every batch the filters let through.

Result<ListadoLotes> listar_todos_lotes(Context& ctx, ListarTodosLotesArgs args) {
  auto& filtro = args.filtro_estado;
  auto& busqueda = args.busqueda_producto;
  auto agotados = args.incluir_agotados.value_or(false);
  // A limit of zero or less becomes 1, and one above the command's cap becomes the cap.
  const int64_t filas = std::clamp<int64_t>(args.limite.value_or(kLotesPorPagina), 1, tope_de_pagina("listar_todos_lotes"));
  auto db = ctx.db->lectura();
  int64_t n = dias_alerta(*db);
  std::string estado_pedido = filtro ? a_mayusculas(*filtro) : "TODOS";
  std::string texto = busqueda ? a_minusculas(recortar_blancos(*busqueda)) : "";

  // State and search text are filtered in the loop, not in the SQL, so each call walks all the
  // rows whatever the page size.
  auto st = db->prepare(std::string("SELECT ") + filas::kColumnasLoteConProducto + ", " + kEstadoLote + R"(
      FROM lotes_caducidad l JOIN productos p ON p.id = l.producto_id
      WHERE (?2 = 1 OR l.cantidad > 0) ORDER BY l.fecha_caducidad ASC, l.id ASC)");
  st.bind_all(modificador_dias(n), agotados);
  // A batch whose expiry is no date has no state nor days left: it is left
  // out (the date repair can mend it) rather than costing everyone the list.
  const int col_dias = filas::columna(st, "dias_restantes");
  ListadoLotes out;
  out.dias_alerta = n;
  while (st.step()) {
    if (st.is_null(col_dias)) continue;
    auto l = filas::leer_lote_con_estado(st);
    // Filtered rows are dropped before the counting, so asking for VENCIDO leaves por_vencer and
    // ok at 0.
    if (estado_pedido != "TODOS" && l.estado != estado_pedido) continue;
    if (!texto.empty()) {
      std::string nombre = a_minusculas(l.producto_nombre);
      std::string codigo = a_minusculas(l.producto_codigo.value_or(""));
      if (nombre.find(texto) == std::string::npos && codigo.find(texto) == std::string::npos) continue;
    }
    // The figures are added up before the page position is looked at, which keeps them the same on
    // every page.
    if (l.estado == "VENCIDO") ++out.vencidos;
    else if (l.estado == "POR_VENCER") ++out.por_vencer;
    else ++out.ok;
    out.total_unidades += l.cantidad;
    // Compares date and then id, the same keys as the ORDER BY. After a page ending at 2024-05-01
    // with id 7, id 8 of that date passes and id 7 does not; the id keeps batches sharing a date
    // from being repeated or lost.
    const bool despues = !args.despues_fecha || l.fecha_caducidad > *args.despues_fecha ||
                         (l.fecha_caducidad == *args.despues_fecha && l.id > args.despues_id.value_or(0));
    // Once hay_mas is set no more rows enter the page, but the loop runs on to complete the
    // figures.
    if (despues && !out.hay_mas) poner_en_pagina(out.lotes, std::move(l), filas, out.hay_mas);
  }
  return out;
}

struct AlertasCaducidadArgs {
  // The batch the previous page ended on, and the batches of a page (200 when not named).
  std::optional<std::string> despues_fecha{};
  std::optional<int64_t> despues_id{};
  std::optional<int64_t> limite{};
  POS_RECORD(AlertasCaducidadArgs, POS_ALL, POS_OPT(despues_fecha), POS_OPT(despues_id), POS_OPT(limite))
};

// A page of the batches in stock that have expired or expire within the
// alert's days, by expiry date and id (the expiry index's order), after the
// batch the previous page ended on, with the counts of every such batch.
Result<AlertasCaducidad> alertas_caducidad(Context& ctx, AlertasCaducidadArgs a) {
  const int64_t por_pagina = std::clamp<int64_t>(a.limite.value_or(kLotesPorPagina), 1, tope_de_pagina("alertas_caducidad"));
  auto db = ctx.db->lectura();
  int64_t n = dias_alerta(*db);
  auto st = db->prepare(std::string("SELECT ") + filas::kColumnasLoteConProducto + ", " + kEstadoLote + R"(
      FROM lotes_caducidad l JOIN productos p ON p.id = l.producto_id
      WHERE l.cantidad > 0 AND date(l.fecha_caducidad) <= date('now','localtime', ?1)
      ORDER BY l.fecha_caducidad ASC, l.id ASC)");
  // The same ?1 serves the state and the WHERE, so the two agree on the window. Expiries that are
  // no date give NULL in the WHERE and are left out there, which is why this loop has no null
  // test.
  st.bind(1, modificador_dias(n));
  AlertasCaducidad out;
  out.dias_alerta = n;
  while (st.step()) {
    auto l = filas::leer_alerta_lote(st);
    // The WHERE has already removed OK batches, so whatever is not expired is about to expire.
    if (l.estado == "VENCIDO") ++out.vencidos;
    else ++out.por_vencer;
    const bool despues = !a.despues_fecha || l.fecha_caducidad > *a.despues_fecha ||
                         (l.fecha_caducidad == *a.despues_fecha && l.id > a.despues_id.value_or(0));
    if (despues && !out.hay_mas) poner_en_pagina(out.lotes, std::move(l), por_pagina, out.hay_mas);
  }
  return out;
}

}  // namespace

namespace detalle {
// The handlers are local to this file and reach the registry only through here. Listing one
// product's batches asks for a session, while the others ask for a permission. The names of the
// two paged listings are also passed to tope_de_pagina, so a rename has to change both places.
void register_lotes(CommandRegistry& reg) {
  reg.add(Declaracion{"listar_lotes_producto", Modo::Sync, Area::Catalogo}.con_sesion().desde_red().solo_lectura(), listar_lotes_producto);
  reg.add(Declaracion{"ajustar_cantidad_lote", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_inventario"), ajustar_cantidad_lote);
  reg.add(Declaracion{"eliminar_lote_caducidad", Modo::Sync, Area::Catalogo}.con_algun_permiso({"gestionar_productos", "gestionar_inventario"}), eliminar_lote_caducidad);
  reg.add(Declaracion{"registrar_lote_caducidad", Modo::Sync, Area::Catalogo}.con_algun_permiso({"gestionar_productos", "gestionar_inventario"}), registrar_lote_caducidad);
  reg.add(Declaracion{"reparar_fechas_caducidad", Modo::Sync, Area::Catalogo}.responde_resultado("how many lots a repair of expiry dates changed").con_permiso("gestionar_inventario"), reparar_fechas_caducidad);
  reg.add(Declaracion{"listar_todos_lotes", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_inventario").solo_lectura(), listar_todos_lotes);
  reg.add(Declaracion{"alertas_caducidad", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_inventario").solo_lectura(), alertas_caducidad);
}
}  // namespace detalle

}  // namespace pos
