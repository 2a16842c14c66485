#include "db/ventas_por_mes.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "db/esquema.hpp"
#include "db/totales_por_dia.hpp"
#include "util/registro.hpp"

namespace pos {
namespace {

// A sale line changes its day's row in place (the common case: one more
// line of a product already sold that day), so its month takes the
// difference in one update; a day row left with no line is deleted next,
// and its deletion takes its figures off its month and clears the month it
// empties. A row that changes its day or product, which no trigger of the
// day table does, moves whole.
constexpr const char* kTriggersVentasMes = R"(
CREATE TRIGGER trg_pos_ventas_mes_producto_alta AFTER INSERT ON pos_ventas_dia_producto BEGIN
  INSERT INTO pos_ventas_mes_producto (mes, producto_id, lineas, cantidad, ingreso, costo, sin_costo)
    VALUES (date(NEW.dia, 'start of month'), NEW.producto_id, NEW.lineas, NEW.cantidad, NEW.ingreso, NEW.costo,
            NEW.sin_costo)
    ON CONFLICT (mes, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas,
      cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo,
      sin_costo = sin_costo + excluded.sin_costo;
END;
CREATE TRIGGER trg_pos_ventas_mes_producto_cambio AFTER UPDATE ON pos_ventas_dia_producto
  WHEN OLD.dia IS NEW.dia AND OLD.producto_id IS NEW.producto_id BEGIN
  UPDATE pos_ventas_mes_producto SET lineas = lineas + NEW.lineas - OLD.lineas,
    cantidad = cantidad + NEW.cantidad - OLD.cantidad, ingreso = ingreso + NEW.ingreso - OLD.ingreso,
    costo = costo + NEW.costo - OLD.costo, sin_costo = sin_costo + NEW.sin_costo - OLD.sin_costo
    WHERE mes = date(NEW.dia, 'start of month') AND producto_id = NEW.producto_id;
END;
CREATE TRIGGER trg_pos_ventas_mes_producto_movida AFTER UPDATE ON pos_ventas_dia_producto
  WHEN OLD.dia IS NOT NEW.dia OR OLD.producto_id IS NOT NEW.producto_id BEGIN
  UPDATE pos_ventas_mes_producto SET lineas = lineas - OLD.lineas, cantidad = cantidad - OLD.cantidad,
    ingreso = ingreso - OLD.ingreso, costo = costo - OLD.costo, sin_costo = sin_costo - OLD.sin_costo
    WHERE mes = date(OLD.dia, 'start of month') AND producto_id = OLD.producto_id;
  DELETE FROM pos_ventas_mes_producto
    WHERE mes = date(OLD.dia, 'start of month') AND producto_id = OLD.producto_id AND lineas = 0;
  INSERT INTO pos_ventas_mes_producto (mes, producto_id, lineas, cantidad, ingreso, costo, sin_costo)
    VALUES (date(NEW.dia, 'start of month'), NEW.producto_id, NEW.lineas, NEW.cantidad, NEW.ingreso, NEW.costo,
            NEW.sin_costo)
    ON CONFLICT (mes, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas,
      cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo,
      sin_costo = sin_costo + excluded.sin_costo;
END;
CREATE TRIGGER trg_pos_ventas_mes_producto_baja AFTER DELETE ON pos_ventas_dia_producto BEGIN
  UPDATE pos_ventas_mes_producto SET lineas = lineas - OLD.lineas, cantidad = cantidad - OLD.cantidad,
    ingreso = ingreso - OLD.ingreso, costo = costo - OLD.costo, sin_costo = sin_costo - OLD.sin_costo
    WHERE mes = date(OLD.dia, 'start of month') AND producto_id = OLD.producto_id;
  DELETE FROM pos_ventas_mes_producto
    WHERE mes = date(OLD.dia, 'start of month') AND producto_id = OLD.producto_id AND lineas = 0;
END;
)";

constexpr const char* kNombresTriggersVentasMes[] = {
    "trg_pos_ventas_mes_producto_alta", "trg_pos_ventas_mes_producto_cambio", "trg_pos_ventas_mes_producto_movida",
    "trg_pos_ventas_mes_producto_baja"};

}  // namespace

bool ventas_por_mes_al_dia(Conn& c) { return triggers_en_su_lugar(c, kNombresTriggersVentasMes); }

void quitar_triggers_ventas_por_mes(Conn& c) {
  for (const char* nombre : kNombresTriggersVentasMes) c.exec(std::string("DROP TRIGGER IF EXISTS ") + nombre);
}

void reconstruir_ventas_por_mes(Conn& c) {
  Transaction tx(c);
  quitar_triggers_ventas_por_mes(c);
  // Keyed by month and product alone, so a period's months are read from
  // the key with every figure beside it.
  c.exec("CREATE TABLE IF NOT EXISTS pos_ventas_mes_producto (mes TEXT NOT NULL, producto_id INTEGER NOT NULL, "
         POS_CIFRAS_DE_LINEAS_VENDIDAS ", PRIMARY KEY (mes, producto_id)) WITHOUT ROWID;");
  c.exec("DELETE FROM pos_ventas_mes_producto");
  // The days are read in the order of their key and each month added up
  // here by product: a sort of every day row by month and product would
  // cost several times the reading.
  struct Cifras {
    int64_t lineas = 0, cantidad = 0, ingreso = 0, costo = 0, sin_costo = 0;
  };
  std::string mes;
  std::unordered_map<int64_t, Cifras> del_mes;
  const auto guardar_mes = [&] {
    for (const auto& [id, v] : del_mes) {
      if (v.lineas == 0) continue;
      auto ins = c.prepare("INSERT INTO pos_ventas_mes_producto (mes, producto_id, lineas, cantidad, ingreso, costo, "
                           "sin_costo) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
      ins.bind_all(mes, id, v.lineas, v.cantidad, v.ingreso, v.costo, v.sin_costo);
      ins.run();
    }
    del_mes.clear();
  };
  auto st = c.prepare("SELECT date(dia, 'start of month'), producto_id, lineas, cantidad, ingreso, costo, sin_costo "
                      "FROM pos_ventas_dia_producto ORDER BY dia");
  while (st.step()) {
    if (st.text(0) != mes) {
      guardar_mes();
      mes = st.text(0);
    }
    Cifras& v = del_mes[st.i64(1)];
    v.lineas += st.i64(2);
    v.cantidad += st.i64(3);
    v.ingreso += st.i64(4);
    v.costo += st.i64(5);
    v.sin_costo += st.i64(6);
  }
  guardar_mes();
  c.exec(kTriggersVentasMes);
  tx.commit();
}

void ventas_por_mes(Conn& c) {
  if (ventas_por_mes_al_dia(c)) return;
  try {
    reconstruir_ventas_por_mes(c);
  } catch (const DbError& e) {
    log_error("No se pudieron preparar los totales de productos vendidos por mes: {}", e.what());
  }
}

std::optional<PeriodoEnMeses> periodo_en_meses(Conn& c, const std::string& desde, const std::string& hasta) {
  // A period that starts on a month's first day takes that month whole; the
  // month of its day after the end is never whole.
  auto st = c.prepare(
      "SELECT date(?1), CASE WHEN date(?1, 'start of month') = date(?1) THEN date(?1) "
      "ELSE date(?1, 'start of month', '+1 month') END, date(?2, '+1 day', 'start of month'), date(?2, '+1 day')");
  st.bind_all(desde, hasta);
  if (!st.step() || st.is_null(0) || st.is_null(1) || st.is_null(2) || st.is_null(3)) return std::nullopt;
  PeriodoEnMeses p{st.text(0), st.text(1), st.text(2), st.text(3)};
  if (p.meses_desde >= p.meses_hasta) p.meses_desde = p.meses_hasta = p.fin;
  return p;
}

std::vector<VendidoEnEnteros> vendido_por_producto_en_meses(Conn& c, const std::string& desde, const std::string& hasta) {
  std::vector<VendidoEnEnteros> out;
  const auto periodo = periodo_en_meses(c, desde, hasta);
  if (!periodo) return out;
  std::unordered_map<int64_t, size_t> indice;
  const auto sumar = [&](const char* sql, const std::string& inicio, const std::string& fin) {
    if (inicio >= fin) return;
    auto st = c.prepare(sql);
    st.bind_all(inicio, fin);
    while (st.step()) {
      const int64_t id = st.i64(0);
      auto [it, nuevo] = indice.try_emplace(id, out.size());
      if (nuevo) out.push_back({id, 0, 0, 0, 0});
      VendidoEnEnteros& v = out[it->second];
      v.cantidad += st.i64(1);
      v.ingreso += st.i64(2);
      v.costo += st.i64(3);
      v.sin_costo += st.i64(4);
    }
  };
  sumar("SELECT producto_id, cantidad, ingreso, costo, sin_costo FROM pos_ventas_mes_producto "
        "WHERE mes >= ?1 AND mes < ?2",
        periodo->meses_desde, periodo->meses_hasta);
  constexpr const char* kDias =
      "SELECT producto_id, cantidad, ingreso, costo, sin_costo FROM pos_ventas_dia_producto WHERE dia >= ?1 AND dia < ?2";
  sumar(kDias, periodo->inicio, periodo->meses_desde);
  sumar(kDias, periodo->meses_hasta, periodo->fin);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.producto_id < b.producto_id; });
  return out;
}

}  // namespace pos
