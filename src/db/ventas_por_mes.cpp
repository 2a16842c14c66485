#include "db/ventas_por_mes.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>

#include <fmt/format.h>

#include "db/esquema.hpp"
#include "db/totales_por_dia.hpp"
#include "util/registro.hpp"

namespace pos {
namespace {

// The per-day totals of the sold lines added up by a longer stretch of days
// (a month, a week cut at its month's end): its table, the column of its
// key, the key of the day `dia` in SQL, and its triggers on the day table.
struct TotalesPorTramo {
  const char* tabla;
  const char* columna;
  const char* clave_del_dia;  // SQL of the stretch's first day from the day `{d}`
  const char* prefijo;        // of its triggers' names
};

constexpr TotalesPorTramo kPorMes{"pos_ventas_mes_producto", "mes", "date({d}, 'start of month')",
                                  "trg_pos_ventas_mes_producto"};
constexpr TotalesPorTramo kPorSemana{"pos_ventas_semana_producto", "semana", POS_SEMANA_DEL_DIA("{d}"),
                                     "trg_pos_ventas_semana_producto"};

constexpr const char* kNombresTriggersVentasMes[] = {
    "trg_pos_ventas_mes_producto_alta", "trg_pos_ventas_mes_producto_cambio", "trg_pos_ventas_mes_producto_movida",
    "trg_pos_ventas_mes_producto_baja"};
constexpr const char* kNombresTriggersVentasSemana[] = {
    "trg_pos_ventas_semana_producto_alta", "trg_pos_ventas_semana_producto_cambio",
    "trg_pos_ventas_semana_producto_movida", "trg_pos_ventas_semana_producto_baja"};

// The key of the stretch of the day `dia` (a column, NEW.dia or OLD.dia).
std::string clave_de(const TotalesPorTramo& t, const char* dia) {
  return fmt::format(fmt::runtime(t.clave_del_dia), fmt::arg("d", dia));
}

// A sale line changes its day's row in place (the common case: one more
// line of a product already sold that day), so its stretch takes the
// difference in one update; a day row left with no line is deleted next,
// and its deletion takes its figures off its stretch and clears the stretch
// it empties. A row that changes its day or product, which no trigger of the
// day table does, moves whole.
std::string triggers_de(const TotalesPorTramo& t) {
  return fmt::format(R"(
CREATE TRIGGER {p}_alta AFTER INSERT ON pos_ventas_dia_producto BEGIN
  INSERT INTO {t} ({k}, producto_id, lineas, cantidad, ingreso, costo, sin_costo)
    VALUES ({nuevo}, NEW.producto_id, NEW.lineas, NEW.cantidad, NEW.ingreso, NEW.costo,
            NEW.sin_costo)
    ON CONFLICT ({k}, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas,
      cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo,
      sin_costo = sin_costo + excluded.sin_costo;
END;
CREATE TRIGGER {p}_cambio AFTER UPDATE ON pos_ventas_dia_producto
  WHEN OLD.dia IS NEW.dia AND OLD.producto_id IS NEW.producto_id BEGIN
  UPDATE {t} SET lineas = lineas + NEW.lineas - OLD.lineas,
    cantidad = cantidad + NEW.cantidad - OLD.cantidad, ingreso = ingreso + NEW.ingreso - OLD.ingreso,
    costo = costo + NEW.costo - OLD.costo, sin_costo = sin_costo + NEW.sin_costo - OLD.sin_costo
    WHERE {k} = {nuevo} AND producto_id = NEW.producto_id;
END;
CREATE TRIGGER {p}_movida AFTER UPDATE ON pos_ventas_dia_producto
  WHEN OLD.dia IS NOT NEW.dia OR OLD.producto_id IS NOT NEW.producto_id BEGIN
  UPDATE {t} SET lineas = lineas - OLD.lineas, cantidad = cantidad - OLD.cantidad,
    ingreso = ingreso - OLD.ingreso, costo = costo - OLD.costo, sin_costo = sin_costo - OLD.sin_costo
    WHERE {k} = {viejo} AND producto_id = OLD.producto_id;
  DELETE FROM {t}
    WHERE {k} = {viejo} AND producto_id = OLD.producto_id AND lineas = 0;
  INSERT INTO {t} ({k}, producto_id, lineas, cantidad, ingreso, costo, sin_costo)
    VALUES ({nuevo}, NEW.producto_id, NEW.lineas, NEW.cantidad, NEW.ingreso, NEW.costo,
            NEW.sin_costo)
    ON CONFLICT ({k}, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas,
      cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo,
      sin_costo = sin_costo + excluded.sin_costo;
END;
CREATE TRIGGER {p}_baja AFTER DELETE ON pos_ventas_dia_producto BEGIN
  UPDATE {t} SET lineas = lineas - OLD.lineas, cantidad = cantidad - OLD.cantidad,
    ingreso = ingreso - OLD.ingreso, costo = costo - OLD.costo, sin_costo = sin_costo - OLD.sin_costo
    WHERE {k} = {viejo} AND producto_id = OLD.producto_id;
  DELETE FROM {t}
    WHERE {k} = {viejo} AND producto_id = OLD.producto_id AND lineas = 0;
END;
)",
                     fmt::arg("p", t.prefijo), fmt::arg("t", t.tabla), fmt::arg("k", t.columna),
                     fmt::arg("nuevo", clave_de(t, "NEW.dia")), fmt::arg("viejo", clave_de(t, "OLD.dia")));
}

void quitar_triggers_de(Conn& c, const TotalesPorTramo& t) {
  for (const char* fin : {"_alta", "_cambio", "_movida", "_baja"})
    c.exec(std::string("DROP TRIGGER IF EXISTS ") + t.prefijo + fin);
}

void reconstruir(Conn& c, const TotalesPorTramo& t) {
  Transaction tx(c);
  quitar_triggers_de(c, t);
  // Keyed by the stretch and product alone, so a period's stretches are
  // read from the key with every figure beside it.
  c.exec(fmt::format("CREATE TABLE IF NOT EXISTS {0} ({1} TEXT NOT NULL, producto_id INTEGER NOT NULL, "
                     POS_CIFRAS_DE_LINEAS_VENDIDAS ", PRIMARY KEY ({1}, producto_id)) WITHOUT ROWID;",
                     t.tabla, t.columna));
  c.exec(std::string("DELETE FROM ") + t.tabla);
  // The days are read in the order of their key and each stretch added up
  // here by product: a sort of every day row by stretch and product would
  // cost several times the reading.
  struct Cifras {
    int64_t lineas = 0, cantidad = 0, ingreso = 0, costo = 0, sin_costo = 0;
  };
  std::string tramo;
  std::unordered_map<int64_t, Cifras> del_tramo;
  const std::string insertar = fmt::format(
      "INSERT INTO {} ({}, producto_id, lineas, cantidad, ingreso, costo, sin_costo) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
      t.tabla, t.columna);
  const auto guardar = [&] {
    for (const auto& [id, v] : del_tramo) {
      if (v.lineas == 0) continue;
      auto ins = c.prepare(insertar);
      ins.bind_all(tramo, id, v.lineas, v.cantidad, v.ingreso, v.costo, v.sin_costo);
      ins.run();
    }
    del_tramo.clear();
  };
  auto st = c.prepare("SELECT " + clave_de(t, "dia") +
                      ", producto_id, lineas, cantidad, ingreso, costo, sin_costo FROM pos_ventas_dia_producto ORDER BY dia");
  while (st.step()) {
    if (st.text(0) != tramo) {
      guardar();
      tramo = st.text(0);
    }
    Cifras& v = del_tramo[st.i64(1)];
    v.lineas += st.i64(2);
    v.cantidad += st.i64(3);
    v.ingreso += st.i64(4);
    v.costo += st.i64(5);
    v.sin_costo += st.i64(6);
  }
  guardar();
  c.exec(triggers_de(t));
  tx.commit();
}

// ---------------------------------------------------------------- the period cut

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

std::optional<sys_days> dia_de(const std::string& texto) {
  int a = 0, m = 0, d = 0;
  if (std::sscanf(texto.c_str(), "%d-%d-%d", &a, &m, &d) != 3) return std::nullopt;
  const year_month_day f{std::chrono::year{a}, std::chrono::month{static_cast<unsigned>(m)},
                         std::chrono::day{static_cast<unsigned>(d)}};
  if (!f.ok()) return std::nullopt;
  return sys_days{f};
}

std::string texto_de(sys_days d) {
  const year_month_day f{d};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(f.year()), static_cast<unsigned>(f.month()),
                     static_cast<unsigned>(f.day()));
}

// The last day a date of the database may name.
constexpr sys_days kFinDelCalendario{std::chrono::year{9999} / 12 / 31};

sys_days primero_del_mes(sys_days d) {
  const year_month_day f{d};
  return sys_days{f.year() / f.month() / 1};
}

sys_days primero_del_mes_siguiente(sys_days d) {
  const year_month_day f{d};
  return sys_days{(f.year() / f.month() + std::chrono::months{1}) / 1};
}

// The first day of the week of `d` (from Monday), cut at its month's start.
sys_days semana_de(sys_days d) {
  const sys_days lunes = d - days{std::chrono::weekday{d}.iso_encoding() - 1};
  return std::max(lunes, primero_del_mes(d));
}

// The day after the week that starts on `s`, cut at its month's end.
sys_days fin_de_semana(sys_days s) {
  const sys_days lunes = s - days{std::chrono::weekday{s}.iso_encoding() - 1};
  return std::min(lunes + days{7}, primero_del_mes_siguiente(s));
}

void agregar(std::vector<TramoDelPeriodo>& out, TramoDelPeriodo t) {
  if (t.desde >= t.hasta) return;
  // A stretch that goes on from one already listed of its table and sign is read with it.
  for (auto& previo : out)
    if (previo.tabla == t.tabla && previo.signo == t.signo && previo.hasta == t.desde) {
      previo.hasta = t.hasta;
      return;
    }
  out.push_back(std::move(t));
}

// The days [a, b) of one month: its whole weeks from the week table; of a
// week it takes in part, its days, or the whole week less the days it
// leaves out when that reads fewer rows (a week's rows cost about two days').
void cortar_en_semanas(std::vector<TramoDelPeriodo>& out, sys_days a, sys_days b) {
  for (sys_days s = semana_de(a); s < b;) {
    const sys_days e = fin_de_semana(s);
    const sys_days x = std::max(s, a), y = std::min(e, b);
    const auto dentro = (y - x).count(), fuera = (e - s).count() - dentro;
    if (e > kFinDelCalendario) {
      // The calendar's last week ends on a day no date names: it is read by its days.
      agregar(out, {TablaDeLineas::dia, texto_de(x), texto_de(y), 1});
    } else if (fuera == 0) {
      agregar(out, {TablaDeLineas::semana, texto_de(s), texto_de(e), 1});
    } else if (fuera + 2 <= dentro) {
      agregar(out, {TablaDeLineas::semana, texto_de(s), texto_de(e), 1});
      agregar(out, {TablaDeLineas::dia, texto_de(s), texto_de(x), -1});
      agregar(out, {TablaDeLineas::dia, texto_de(y), texto_de(e), -1});
    } else {
      agregar(out, {TablaDeLineas::dia, texto_de(x), texto_de(y), 1});
    }
    s = e;
  }
}

}  // namespace

bool ventas_por_mes_al_dia(Conn& c) { return triggers_en_su_lugar(c, kNombresTriggersVentasMes); }
bool ventas_por_semana_al_dia(Conn& c) { return triggers_en_su_lugar(c, kNombresTriggersVentasSemana); }

void quitar_triggers_ventas_por_mes(Conn& c) {
  quitar_triggers_de(c, kPorMes);
  quitar_triggers_de(c, kPorSemana);
}

void reconstruir_ventas_por_mes(Conn& c) {
  reconstruir(c, kPorMes);
  reconstruir(c, kPorSemana);
}

void ventas_por_mes(Conn& c) {
  reconstruir_si_faltan(c, ventas_por_mes_al_dia, [](Conn& k) { reconstruir(k, kPorMes); },
                        "los totales de productos vendidos por mes");
  reconstruir_si_faltan(c, ventas_por_semana_al_dia, [](Conn& k) { reconstruir(k, kPorSemana); },
                        "los totales de productos vendidos por semana");
}

std::vector<TramoDelPeriodo> tramos_del_periodo(const std::string& inicio, const std::string& fin) {
  std::vector<TramoDelPeriodo> out;
  const auto i = dia_de(inicio), f = dia_de(fin);
  if (!i || !f || *i >= *f) return out;
  // A period that starts on a month's first day takes that month whole; the
  // month of its day after the end is never whole.
  const sys_days meses_desde = primero_del_mes(*i) == *i ? *i : primero_del_mes_siguiente(*i);
  const sys_days meses_hasta = primero_del_mes(*f);
  if (meses_desde <= meses_hasta) {
    cortar_en_semanas(out, *i, meses_desde);
    agregar(out, {TablaDeLineas::mes, texto_de(meses_desde), texto_de(meses_hasta), 1});
    cortar_en_semanas(out, meses_hasta, *f);
  } else {
    cortar_en_semanas(out, *i, *f);  // within one month
  }
  return out;
}

std::vector<VendidoEnEnteros> vendido_por_producto_en_meses(Conn& c, const std::string& desde, const std::string& hasta) {
  std::vector<VendidoEnEnteros> out;
  std::optional<std::string> inicio, fin;
  {
    auto st = c.prepare("SELECT date(?1), date(?2, '+1 day')");
    st.bind_all(desde, hasta);
    if (!st.step() || st.is_null(0) || st.is_null(1)) return out;
    inicio = st.text(0);
    fin = st.text(1);
  }
  // A product's place in `out`, by its id: the ids of a catalogue are small
  // and dense, so most are found in a plain array; the rest in a map.
  constexpr int64_t kIdsEnArreglo = int64_t{1} << 22;
  std::vector<int32_t> en_arreglo;
  std::unordered_map<int64_t, size_t> en_mapa;
  std::vector<int64_t> lineas;
  const auto lugar = [&](int64_t id) -> size_t {
    if (id >= 0 && id < kIdsEnArreglo) {
      if (static_cast<size_t>(id) >= en_arreglo.size()) en_arreglo.resize(static_cast<size_t>(id) + 1, -1);
      int32_t& k = en_arreglo[static_cast<size_t>(id)];
      if (k < 0) {
        k = static_cast<int32_t>(out.size());
        out.push_back({id, 0, 0, 0, 0});
        lineas.push_back(0);
      }
      return static_cast<size_t>(k);
    }
    auto [it, nuevo] = en_mapa.try_emplace(id, out.size());
    if (nuevo) {
      out.push_back({id, 0, 0, 0, 0});
      lineas.push_back(0);
    }
    return it->second;
  };
  for (const TramoDelPeriodo& t : tramos_del_periodo(*inicio, *fin)) {
    const char* sql = t.tabla == TablaDeLineas::mes
                          ? "SELECT producto_id, lineas, cantidad, ingreso, costo, sin_costo FROM pos_ventas_mes_producto "
                            "WHERE mes >= ?1 AND mes < ?2"
                      : t.tabla == TablaDeLineas::semana
                          ? "SELECT producto_id, lineas, cantidad, ingreso, costo, sin_costo FROM pos_ventas_semana_producto "
                            "WHERE semana >= ?1 AND semana < ?2"
                          : "SELECT producto_id, lineas, cantidad, ingreso, costo, sin_costo FROM pos_ventas_dia_producto "
                            "WHERE dia >= ?1 AND dia < ?2";
    auto st = c.prepare(sql);
    st.bind_all(t.desde, t.hasta);
    const int64_t s = t.signo;
    while (st.step()) {
      const size_t k = lugar(st.i64(0));
      VendidoEnEnteros& v = out[k];
      lineas[k] += s * st.i64(1);
      v.cantidad += s * st.i64(2);
      v.ingreso += s * st.i64(3);
      v.costo += s * st.i64(4);
      v.sin_costo += s * st.i64(5);
    }
  }
  // The voids of sales of earlier months made in the period take them off
  // their days (POS_ANULADAS_EN_OTRO_MES), read from the voided sales' rows.
  {
    auto st = c.prepare(POS_ANULADAS_EN_OTRO_MES_COMO_VENTAS
                        ", pos_anuladas(dia, producto_id, lineas, cantidad, ingreso, costo, sin_costo) AS (SELECT * FROM ("
                        POS_VENTAS_DIA_PRODUCTO_DE_LAS_FILAS ")) SELECT producto_id, lineas, cantidad, ingreso, costo, "
                        "sin_costo FROM pos_anuladas WHERE dia >= ?1 AND dia < ?2");
    st.bind_all(*inicio, *fin);
    while (st.step()) {
      const size_t k = lugar(st.i64(0));
      VendidoEnEnteros& v = out[k];
      lineas[k] -= st.i64(1);
      v.cantidad -= st.i64(2);
      v.ingreso -= st.i64(3);
      v.costo -= st.i64(4);
      v.sin_costo -= st.i64(5);
    }
  }
  // A product read only in days taken off its week sold nothing in the period.
  size_t n = 0;
  for (size_t k = 0; k < out.size(); ++k)
    if (lineas[k] != 0 || out[k].cantidad != 0 || out[k].ingreso != 0) out[n++] = out[k];
  out.resize(n);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.producto_id < b.producto_id; });
  return out;
}

}  // namespace pos
