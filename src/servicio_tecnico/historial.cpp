#include "servicio_tecnico/historial.hpp"

#include <algorithm>
#include <variant>

#include "db/filas.hpp"
#include "servicio_tecnico/comun.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos::servicio {

namespace {

// A LIKE filter applies when its text has more than blanks.
std::optional<std::string> patron(const std::optional<std::string>& v) {
  if (!v) return std::nullopt;
  std::string t = recortar_blancos(*v);
  if (t.empty()) return std::nullopt;
  return "%" + t + "%";
}

// An exact filter applies when its text is not empty.
std::optional<std::string> exacto(const std::optional<std::string>& v) {
  if (!v || v->empty()) return std::nullopt;
  return v;
}

struct HistorialArgs {
  FiltrosHistorial filtros{};
  POS_RECORD(HistorialArgs, POS_ALL, POS_REQ(filtros))
};

Result<HistorialServicio> st_historial_filtrable(Context& ctx, HistorialArgs a) {
  auto db = ctx.db->lectura();
  return historial_filtrable(*db, a.filtros);
}

}  // namespace

HistorialServicio historial_filtrable(Conn& c, const FiltrosHistorial& f) {
  using Valor = std::variant<int64_t, std::string>;
  std::vector<std::string> condiciones;
  std::vector<Valor> valores;
  // The next placeholder, bound to `v`.
  auto param = [&](Valor v) {
    valores.push_back(std::move(v));
    return "?" + std::to_string(valores.size());
  };

  if (f.cliente_id) condiciones.push_back("o.cliente_id = " + param(*f.cliente_id));
  if (auto p = patron(f.busqueda_cliente)) {
    const std::string a = param(*p), b = param(*p);
    condiciones.push_back("(o.cliente_nombre LIKE " + a + " OR c.identificacion LIKE " + b + ")");
  }
  if (auto p = patron(f.identificador_equipo)) {
    const std::string a = param(*p), b = param(*p), d = param(*p);
    condiciones.push_back("(COALESCE(o.equipo_placa, '') LIKE " + a + " OR COALESCE(o.equipo_serie, '') LIKE " + b +
                          " OR o.equipo_descripcion LIKE " + d + ")");
  }
  if (auto p = patron(f.placa)) condiciones.push_back("o.equipo_placa LIKE " + param(*p));
  if (auto p = patron(f.serie)) condiciones.push_back("o.equipo_serie LIKE " + param(*p));
  if (f.tipo_equipo_id) condiciones.push_back("o.tipo_equipo_id = " + param(*f.tipo_equipo_id));
  if (f.marca_id) condiciones.push_back("o.marca_id = " + param(*f.marca_id));
  if (f.modelo_id) condiciones.push_back("o.modelo_id = " + param(*f.modelo_id));
  if (auto e = exacto(f.estado)) condiciones.push_back("o.estado = " + param(*e));
  // The text range lets the reception index narrow the rows; date() then
  // decides the exact day (a text that is no date matches nothing).
  if (auto d = exacto(f.fecha_desde)) {
    const std::string p = param(*d);
    condiciones.push_back("o.fecha_ingreso >= date(" + p + ") AND date(o.fecha_ingreso) >= date(" + p + ")");
  }
  if (auto d = exacto(f.fecha_hasta)) {
    const std::string p = param(*d);
    condiciones.push_back("o.fecha_ingreso < date(" + p + ", '+1 day') AND date(o.fecha_ingreso) <= date(" + p + ")");
  }

  std::string donde;
  for (const auto& x : condiciones) donde += (donde.empty() ? "" : " AND ") + x;
  if (donde.empty()) donde = "1=1";
  const int64_t limite = f.limite ? std::clamp<int64_t>(*f.limite, 1, 1000) : 200;

  auto st = c.prepare(R"(SELECT o.id, o.numero, o.cliente_id, o.cliente_nombre, c.identificacion AS cliente_identificacion,
      o.tipo_equipo, o.equipo_descripcion, o.equipo_marca, o.equipo_modelo, o.equipo_serie, o.equipo_placa,
      o.problema_reportado, o.estado, o.fecha_ingreso, o.fecha_entrega, o.presupuesto, o.monto_final, o.venta_id
      FROM ordenes_servicio o LEFT JOIN clientes c ON c.id = o.cliente_id
      WHERE )" + donde + " ORDER BY o.fecha_ingreso DESC, o.id DESC LIMIT " +
                      std::to_string(limite));
  for (size_t i = 0; i < valores.size(); ++i)
    std::visit([&](const auto& v) { st.bind(static_cast<int>(i + 1), v); }, valores[i]);

  HistorialServicio r;
  int64_t centavos = 0;
  while (st.step()) {
    r.ordenes.push_back(filas::leer<OrdenHistorial>(st, filas::Rigor::Tipada));
    centavos += a_centavos(r.ordenes.back().monto_final);
  }
  r.total = static_cast<int64_t>(r.ordenes.size());
  r.total_monto = de_centavos(centavos);
  return r;
}

void register_historial(CommandRegistry& reg) {
  reg.add(Declaracion{"st_historial_filtrable", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_algun_permiso({"gestionar_servicio_tecnico", "ver_servicio_tecnico"}).solo_lectura(), st_historial_filtrable);
}

}  // namespace pos::servicio
