// The service reports: cancelled orders in a period with the advances handed
// back, and the delivered orders still under warranty with their expiry day.
// Days are set relative to today, as the reports read them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/planes_consulta.hpp"
#include "test_servicio_taller_fixture.hpp"

namespace pos::test {
namespace {

class Reportes : public TallerTest {
 protected:
  // The local date `dias` days from today, "YYYY-MM-DD".
  std::string dia(int dias) {
    return sql_text(fmt::format("SELECT date('now','localtime','{:+d} days')", dias));
  }
  json cancelaciones(const json& args = json::object()) { return ok("st_reporte_cancelaciones", args); }
  json garantias() { return ok("st_reporte_garantias_activas"); }
  // An order cancelled through the command, its history entry then dated
  // `fecha` (the command stamps it now).
  int64_t cancelada(const std::string& fecha) {
    const int64_t o = orden("LISTO");
    ok("st_cancelar_orden", {{"ordenId", o}, {"observacion", "no vuelve"}});
    sql(fmt::format("UPDATE ordenes_servicio_movimientos SET fecha = '{}' WHERE orden_id = {}", fecha, o));
    return o;
  }
  // An order of 45.50 with `garantia` days, charged in `estado` and then
  // dated as delivered `dias` days from today at 10:15 (the charge stamps
  // the delivery now). Other states, and a warranty of NULL, are rows older
  // versions left: a delivered order moved back to a working state or to
  // GARANTIA keeping its delivery date, a warranty never filled in.
  int64_t entregada(int dias, const json& garantia, const std::string& estado = "ENTREGADO") {
    const bool cobrada = estado == "ENTREGADO" || estado == "ENTREGADO_PARCIAL";
    const int64_t o = orden(cobrada ? estado : "RECIBIDO",
                            {{"garantia_dias", garantia.is_null() ? 0 : garantia.get<int>()}, {"monto_final", 45.5}});
    std::string fechas = fmt::format("fecha_entrega = '{} 10:15:00'", dia(dias));
    if (!cobrada) fechas += fmt::format(", estado = '{}'", estado);
    if (garantia.is_null()) fechas += ", garantia_dias = NULL";
    ajustar("ordenes_servicio", o, fechas);
    return o;
  }
};

TEST_F(Reportes, CancelacionesDelPeriodoConLoDevuelto) {
  caja_abierta(0);
  const int64_t o = orden("LISTO", {{"cliente_nombre", "Ana"}, {"cliente_telefono", "0991"}, {"equipo_marca", ""},
                                    {"equipo_modelo", "X1"}});
  abono(o, 10);
  abono(o, 5.5);
  ok("st_cancelar_orden", {{"ordenId", o}});
  const int64_t o2 = orden("LISTO");
  const int64_t aplicada = abono(o2, 7);
  abono(o2, 1);
  // As older versions left a cancelled order: no history entry, and its
  // payments neither handed back nor all still held.
  ajustar("st_abonos", aplicada, "estado = 'APLICADO'");
  ajustar("ordenes_servicio", o2, "estado = 'CANCELADA'");
  orden("CANCELADO");  // deleted with a sale: not a cancellation

  auto r = cancelaciones();
  EXPECT_EQ(r["total_canceladas"], 2);
  EXPECT_EQ(r["total_abonos_devueltos"], 2);
  EXPECT_EQ(r["monto_total_devuelto"], 15.5);
  const json& a = r["ordenes"][1];
  EXPECT_EQ(a["numero"], "OT-000001");
  EXPECT_EQ(a["abonos_devueltos"], 2);
  EXPECT_EQ(a["monto_devuelto"], 15.5);
  EXPECT_TRUE(a["equipo_marca"].is_null());
  EXPECT_EQ(a["equipo_modelo"], "X1");
  EXPECT_EQ(a["usuario_cancelacion"], "ADMINISTRADOR");
  EXPECT_EQ(a["observacion"], "Orden cancelada · 2 abono(s) devuelto(s) ($15.50)");
  EXPECT_EQ(a["cliente_telefono"], "0991");
  EXPECT_EQ(a.size(), 13u);
  // Without an entry it is dated by its reception, and held or applied
  // payments are not counted.
  const json& b = r["ordenes"][0];
  EXPECT_EQ(b["orden_id"], o2);
  EXPECT_TRUE(b["fecha_cancelacion"].is_null());
  EXPECT_TRUE(b["usuario_cancelacion"].is_null());
  EXPECT_TRUE(b["observacion"].is_null());
  EXPECT_EQ(b["abonos_devueltos"], 0);
  EXPECT_EQ(b["monto_devuelto"], 0.0);
}

TEST_F(Reportes, LosLimitesDelPeriodo) {
  const int64_t hoy = cancelada(dia(0) + " 18:40:00");
  const int64_t hace30 = cancelada(dia(-30) + " 00:00:01");
  const int64_t hace31 = cancelada(dia(-31) + " 23:59:59");
  auto ids = [](const json& r) {
    std::vector<int64_t> out;
    for (const auto& o : r["ordenes"]) out.push_back(o["orden_id"]);
    return out;
  };
  using I = std::vector<int64_t>;
  struct Caso {
    json args;
    I esperado;
  };
  for (const Caso& c : {Caso{json::object(), {hoy, hace30}},
                        Caso{{{"fechaDesde", dia(0)}, {"fechaHasta", dia(0)}}, {hoy}},
                        Caso{{{"fechaDesde", dia(-40)}}, {hoy, hace30, hace31}},
                        Caso{{{"fechaHasta", dia(-31)}, {"fechaDesde", dia(-31)}}, {hace31}},
                        Caso{{{"fechaDesde", ""}}, I{}},
                        Caso{{{"fechaHasta", ""}}, I{}},
                        Caso{{{"fechaDesde", "2000-01-01' OR 1=1 --"}}, I{}},
                        Caso{{{"fechaDesde", nullptr}, {"fechaHasta", nullptr}}, {hoy, hace30}}})
    EXPECT_EQ(ids(cancelaciones(c.args)), c.esperado) << c.args.dump();
  auto vacio = cancelaciones({{"fechaDesde", "1990-01-01"}, {"fechaHasta", "1990-01-02"}});
  EXPECT_EQ(vacio.dump(), json({{"total_canceladas", 0}, {"total_abonos_devueltos", 0}, {"monto_total_devuelto", 0.0},
                                {"ordenes", json::array()}})
                              .dump());
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ordenes_servicio"), 3);
}

TEST_F(Reportes, GarantiasActivasYLasQueVencenPronto) {
  struct Caso {
    int entregada_hace;
    json garantia;
    std::string estado;
    bool listada;
    int dias_restantes;
    bool por_vencer;
  };
  const std::vector<Caso> casos = {
      {-30, 30, "ENTREGADO", true, 0, true},             // expires today
      {-31, 30, "ENTREGADO", false, 0, false},           // expired yesterday
      {-45, 90, "ENTREGADO_PARCIAL", true, 45, false},
      {0, 30, "GARANTIA", true, 30, true},
      {0, 31, "ENTREGADO", true, 31, false},
      {0, 30, "LISTO", false, 0, false},
      {0, 0, "ENTREGADO", false, 0, false},
      {0, nullptr, "ENTREGADO", false, 0, false},
  };
  std::vector<int64_t> ids;
  for (const Caso& c : casos) ids.push_back(entregada(c.entregada_hace, c.garantia, c.estado));
  // Charged, but with no delivery date, as older versions closed some orders.
  ajustar("ordenes_servicio", orden("ENTREGADO", {{"garantia_dias", 30}}), "fecha_entrega = NULL");

  auto r = garantias();
  EXPECT_EQ(r["total_activas"], 4);
  EXPECT_EQ(r["total_por_vencer_30d"], 2);
  std::vector<int64_t> vistos;
  for (const auto& o : r["ordenes"]) vistos.push_back(o["orden_id"]);
  EXPECT_EQ(vistos, (std::vector<int64_t>{ids[0], ids[3], ids[4], ids[2]}));
  for (size_t i = 0; i < casos.size(); ++i) {
    if (!casos[i].listada) continue;
    for (const auto& o : r["ordenes"])
      if (o["orden_id"] == ids[i]) {
        EXPECT_EQ(o["dias_restantes"], casos[i].dias_restantes) << i;
        EXPECT_EQ(o["fecha_vence"], dia(casos[i].entregada_hace + casos[i].garantia.get<int>())) << i;
        EXPECT_EQ(o["garantia_dias"], casos[i].garantia) << i;
        EXPECT_EQ(o["monto_final"], 45.5);
        EXPECT_EQ(o["fecha_entrega"], dia(casos[i].entregada_hace) + " 10:15:00");
        EXPECT_EQ(o.size(), 13u);
      }
  }
}

// The reports, the payments of an order, of a sale and of a cash session,
// and the lines of an order are read through indexes, never by reading a
// whole table.
TEST_F(Reportes, LasListasLeenPorIndices) {
  const int64_t caja = caja_abierta(0);
  for (int i = 0; i < 20; ++i) {
    const int64_t o = orden("LISTO", {{"garantia_dias", 30}});
    item(o, 1, 10);
    abono(o, 5);
    llevar_orden_a(o, i % 3 == 0 ? "CANCELADA" : "ENTREGADO");
  }
  struct Caso {
    const char* comando;
    json args;
    std::vector<std::string> alias;
    const char* indice;
  };
  for (const Caso& c : {Caso{"st_reporte_cancelaciones", json::object(), {"o", "x", "a", "m"}, "idx_ordenes_estado"},
                        Caso{"st_reporte_garantias_activas", json::object(), {"ordenes_servicio"}, "idx_ordenes_estado"},
                        Caso{"st_listar_abonos", {{"ordenId", 2}}, {"a", "b"}, "idx_st_abonos_orden"},
                        Caso{"st_abonos_por_venta", {{"ventaId", 3}}, {"a", "b"}, "idx_pos_st_abonos_venta"},
                        Caso{"st_listar_holdings_caja", {{"cajaId", caja}}, {"a", "o"}, "idx_st_abonos_caja"},
                        Caso{"st_listar_items_orden", {{"ordenId", 2}}, {"orden_servicio_items"}, "idx_orden_servicio_items_orden"}}) {
    SCOPED_TRACE(c.comando);
    auto sentencias = sentencias_de(*ctx_.db, [&] { ok(c.comando, c.args); });
    ASSERT_EQ(sentencias.size(), 1u);
    const std::string plan = plan_de(*ctx_.db, sentencias[0]);
    for (const auto& a : c.alias) EXPECT_FALSE(recorre_entera(plan, a)) << a << "\n" << plan;
    EXPECT_NE(plan.find(c.indice), std::string::npos) << plan;
  }
}

TEST_F(Reportes, LosReportesPidenElPermisoDeReportes) {
  cajero_con(R"({"ver_servicio_tecnico": true})");
  EXPECT_EQ(err("st_reporte_cancelaciones"), "No tiene permiso para ver reportes");
  EXPECT_EQ(err("st_reporte_garantias_activas"), "No tiene permiso para ver reportes");
  cajero_con(R"({"ver_reportes": true})");
  EXPECT_EQ(garantias()["total_activas"], 0);
}

}  // namespace
}  // namespace pos::test
