// Bank-transfer verification: an administrator's decision, taken once on a
// transfer still waiting, and what the bank movements offer of it; its
// carry-over between a mixed sale and its transfer payments, the forced
// verification, the count of those waiting (with its repairs and its 60-day
// window), the two listings of the verification screen, and the states the
// start-up pass gives to transfers stored without one.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "huella_db.hpp"
#include "support/planes_consulta.hpp"
#include "test_ventas_fixture.hpp"

namespace pos::test {
namespace {

class Transferencias : public VentasTest {
 protected:
  // A sale row with its transfer state as stored, of an earlier day: the
  // forms and states older versions wrote ("TRANSFER", lower case, no state)
  // are what the decisions and the start-up pass must read. Returns its id.
  int64_t venta(const std::string& forma, const std::string& estado, const std::string& fecha = "2025-03-07 10:00:00",
                int anulada = 0, const std::string& cliente = "NULL", double total = 10) {
    const int64_t id = venta_guardada(fmt::format("NV-{:06}", ++n_), total, forma, fecha, "COMPLETADA", "COMPLETADA",
                                      anulada);
    ajustar_venta(id, fmt::format("pago_estado = {}, cliente_id = {}, usuario = 'ANA', referencia_pago = 'REF'",
                                  estado == "NULL" ? "NULL" : "'" + estado + "'", cliente));
    return id;
  }
  int64_t pago(int64_t venta_id, const std::string& forma, const std::string& estado, double monto = 5) {
    const int64_t id = parte_de_pago_antigua(venta_id, forma, monto);
    ajustar("pagos_venta", id, "pago_estado = '" + estado + "'");
    return id;
  }
  std::string estado_de(const std::string& tabla, int64_t id) {
    return sql_text(fmt::format("SELECT COALESCE(pago_estado, 'NULL') || ' ' || COALESCE(verificado_por, '-') || ' ' "
                                "|| COALESCE(motivo_verificacion, '-') FROM {} WHERE id = {}",
                                tabla, id));
  }
  json decidir(const std::string& origen, int64_t id, bool aprobar, std::optional<std::string> motivo = std::nullopt) {
    json a = {{"origen", origen}, {"origenId", id}, {"aprobar", aprobar}};
    if (motivo) a["motivo"] = *motivo;
    return ok("verificar_transferencia", a);
  }
  static std::string hace_dias(int dias) {
    return fmt::format("date('now', '-{} days', 'localtime') || ' 12:00:00'", dias);
  }
  int n_ = 0;
};

// A decision is taken once: it writes the state, who decided, when and why,
// and a second one either way is refused, the first kept. A row that is no
// transfer waiting (a cash sale) takes no decision.
TEST_F(Transferencias, DecidirEscribeEstadoUsuarioYNotaUnaSolaVez) {
  const int64_t verificada = venta("TRANSFERENCIA", "REGISTRADO");
  const int64_t rechazada = venta("TRANSFERENCIA", "REGISTRADO");
  const int64_t sin_nota = venta("TRANSFERENCIA", "REGISTRADO");
  const int64_t efectivo = venta("EFECTIVO", "NO_APLICA");
  decidir("VENTA", verificada, true, "visto en el banco");
  EXPECT_EQ(estado_de("ventas", verificada), "VERIFICADO 1 visto en el banco");
  EXPECT_FALSE(sql_text("SELECT fecha_verificacion FROM ventas WHERE id = " + std::to_string(verificada)).empty());
  // Without a note none is kept; an empty one is kept empty.
  decidir("VENTA", rechazada, false);
  EXPECT_EQ(estado_de("ventas", rechazada), "RECHAZADO 1 -");
  decidir("VENTA", sin_nota, true, "");
  EXPECT_EQ(estado_de("ventas", sin_nota), "VERIFICADO 1 ");

  auto antes = huella_db(*ctx_.db);
  for (const int64_t id : {verificada, rechazada})
    for (const bool aprobar : {true, false}) {
      SCOPED_TRACE(std::to_string(id) + (aprobar ? " verificar" : " rechazar"));
      EXPECT_EQ(err("verificar_transferencia", {{"origen", "VENTA"}, {"origenId", id}, {"aprobar", aprobar}, {"motivo", "otra vez"}}),
                "Esta transferencia ya fue verificada o rechazada");
    }
  for (const bool aprobar : {true, false})
    EXPECT_EQ(err("verificar_transferencia", {{"origen", "VENTA"}, {"origenId", efectivo}, {"aprobar", aprobar}}),
              "Este pago no es una transferencia por verificar");
  EXPECT_TRUE(huella_db(*ctx_.db) == antes);
}

// What a transfer's state allows, as the bank movements give it with each
// row, and that the decision accepts exactly that, for a sale paid by
// transfer and for the transfer part of a mixed sale: a button the list
// offers never leads to a refusal, and none is missing.
TEST_F(Transferencias, LosMovimientosOfrecenLaDecisionQueElComandoAcepta) {
  const int64_t banco = cuenta_banco_nueva("Pichincha");
  struct Caso {
    std::string estado;
    std::string negativa;  // "" when the state allows a decision
  };
  const std::vector<Caso> casos = {
      {"REGISTRADO", ""},
      {"VERIFICADO", "Esta transferencia ya fue verificada o rechazada"},
      {"RECHAZADO", "Esta transferencia ya fue verificada o rechazada"},
      {"NO_APLICA", "Este pago no es una transferencia por verificar"},
  };
  struct Fila {
    int64_t id;
    std::string tipo;  // of its movement
    std::string tabla;
  };
  // A row of `origen` in state `estado`, on the account, listed among the
  // movements of its day.
  const auto fila = [&](const std::string& origen, const std::string& estado) {
    if (origen == "VENTA") {
      const int64_t v = venta("TRANSFERENCIA", estado);
      ajustar_venta(v, "banco_id = " + std::to_string(banco));
      return Fila{v, "VENTA", "ventas"};
    }
    const int64_t p = pago(venta("MIXTO", "REGISTRADO"), "TRANSFERENCIA", estado);
    ajustar("pagos_venta", p, "banco_id = " + std::to_string(banco));
    return Fila{p, "PAGO_VENTA", "pagos_venta"};
  };
  const json dia = {{"fechaDesde", "2025-03-07"}, {"fechaHasta", "2025-03-07"}};
  const auto acciones_de = [&](const Fila& f) {
    for (const auto& m : ok("listar_movimientos_bancarios", dia))
      if (m["tipo"] == f.tipo && m["origen_id"] == f.id) return m["acciones"];
    return json();
  };
  for (const std::string origen : {"VENTA", "PAGO_MIXTO"})
    for (const auto& c : casos) {
      SCOPED_TRACE(origen + " " + c.estado);
      const bool decide = c.negativa.empty();
      EXPECT_EQ(acciones_de(fila(origen, c.estado)), (json{{"rechazar", decide}, {"verificar", decide}}));
      for (const bool aprobar : {true, false}) {
        SCOPED_TRACE(aprobar ? "verificar" : "rechazar");
        // Each decision on a row of its own, so that one does not change the
        // state for the next.
        const Fila f = fila(origen, c.estado);
        const std::string antes = estado_de(f.tabla, f.id);
        auto r = invoke("verificar_transferencia",
                        {{"origen", origen}, {"origenId", f.id}, {"aprobar", aprobar}, {"motivo", "visto"}});
        EXPECT_EQ(r.has_value(), decide);
        if (r) EXPECT_EQ(estado_de(f.tabla, f.id), std::string(aprobar ? "VERIFICADO" : "RECHAZADO") + " 1 visto");
        else {
          EXPECT_EQ(r.error().texto(), c.negativa);
          EXPECT_EQ(estado_de(f.tabla, f.id), antes);
        }
      }
    }
  // Only an administrator decides: a cashier's list offers no decision, not
  // even of a transfer still waiting.
  const Fila esperando = fila("VENTA", "REGISTRADO");
  sesion_como(7, "X", "CAJERO", R"({"ver_movimientos_bancarios":true})");
  EXPECT_EQ(acciones_de(esperando), (json{{"rechazar", false}, {"verificar", false}}));
}

TEST_F(Transferencias, LosRechazosNoEscribenNada) {
  const int64_t v = venta("TRANSFERENCIA", "REGISTRADO");
  auto antes = huella_db(*ctx_.db);
  struct Caso {
    const char* comando;
    json args;
    const char* rol;  // "" for nobody signed in
    const char* error;
  };
  const Caso casos[] = {
      {"verificar_transferencia", {{"origen", "venta"}, {"origenId", v}, {"aprobar", true}}, "ADMIN",
       "Origen inválido (debe ser 'VENTA' o 'PAGO_MIXTO')"},
      {"forzar_marcar_transferencia_verificada", {{"origen", "venta"}, {"id", v}, {"motivo", "x"}}, "ADMIN",
       "Origen inválido"},
      {"verificar_transferencia", {{"origen", "VENTA"}, {"origenId", 999}, {"aprobar", true}}, "ADMIN",
       "Transferencia no encontrada"},
      {"forzar_marcar_transferencia_verificada", {{"origen", "PAGO_MIXTO"}, {"id", 999}, {"motivo", "x"}}, "ADMIN",
       "Transferencia no encontrada"},
      {"verificar_transferencia", {{"origen", "VENTA"}, {"origenId", v}, {"aprobar", true}}, "CAJERO",
       "Solo administradores pueden verificar transferencias"},
      {"forzar_marcar_transferencia_verificada", {{"origen", "VENTA"}, {"id", v}, {"motivo", "x"}}, "CAJERO",
       "Solo administradores pueden forzar verificación"},
      {"verificar_transferencia", {{"origen", "VENTA"}, {"origenId", v}, {"aprobar", true}}, "",
       "Debe iniciar sesión"},
      {"forzar_marcar_transferencia_verificada", {{"origen", "VENTA"}, {"id", v}, {"motivo", "x"}}, "",
       "Debe iniciar sesión"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.error);
    if (std::string(c.rol).empty()) sin_sesion();
    else sesion_como(c.rol == std::string("ADMIN") ? 1 : 7, "X", c.rol, R"({"autoconfirmar_transferencias":true})");
    EXPECT_EQ(err(c.comando, c.args), c.error);
  }
  EXPECT_TRUE(huella_db(*ctx_.db) == antes);
  // Counting is the administrator's, who decides (the start screen shows it to them only).
  sin_sesion();
  EXPECT_EQ(invoke("contar_transferencias_pendientes").error().tipo, TipoError::SinSesion);
  sesion_como(7, "X", "CAJERO");
  EXPECT_EQ(invoke("contar_transferencias_pendientes").error().tipo, TipoError::Prohibido);
  sesion_admin();
  EXPECT_EQ(ok("contar_transferencias_pendientes"), 0);
}

TEST_F(Transferencias, LaVentaMixtaTomaLaDecisionDeSuUltimaTransferenciaPendiente) {
  const int64_t v = venta("MIXTO", "REGISTRADO");
  const int64_t p1 = pago(v, "TRANSFERENCIA", "REGISTRADO");
  const int64_t p2 = pago(v, "Transfer", "REGISTRADO");
  const int64_t efectivo = pago(v, "EFECTIVO", "NO_APLICA");
  decidir("PAGO_MIXTO", p1, true, "ok");
  EXPECT_EQ(estado_de("pagos_venta", p1), "VERIFICADO 1 ok");
  EXPECT_EQ(estado_de("ventas", v), "REGISTRADO - -");
  decidir("PAGO_MIXTO", p2, false, "no llegó");
  EXPECT_EQ(estado_de("ventas", v), "RECHAZADO 1 -");
  EXPECT_EQ(estado_de("pagos_venta", p1), "VERIFICADO 1 ok");
  EXPECT_EQ(estado_de("pagos_venta", efectivo), "NO_APLICA - -");
}

TEST_F(Transferencias, DecidirLaVentaLlevaLaDecisionASusTransferenciasPendientes) {
  const int64_t v = venta("MIXTO", "REGISTRADO");
  const int64_t p1 = pago(v, "TRANSFERENCIA", "REGISTRADO");
  const int64_t p2 = pago(v, "TRANSFER", "RECHAZADO");
  const int64_t efectivo = pago(v, "EFECTIVO", "NO_APLICA");
  decidir("VENTA", v, true, "todo llegó");
  EXPECT_EQ(estado_de("pagos_venta", p1), "VERIFICADO 1 todo llegó");
  EXPECT_EQ(estado_de("pagos_venta", p2), "RECHAZADO - -");
  EXPECT_EQ(estado_de("pagos_venta", efectivo), "NO_APLICA - -");
}

// The carry-over is part of the decision: when it fails, the decision is not kept.
TEST_F(Transferencias, UnFalloAlLlevarLaDecisionNoDejaNadaEscrito) {
  const int64_t v = venta("MIXTO", "REGISTRADO");
  pago(v, "TRANSFERENCIA", "REGISTRADO");
  sql("CREATE TRIGGER falla_a_mitad BEFORE UPDATE ON pagos_venta BEGIN SELECT RAISE(ABORT, 'fallo provocado'); END");
  auto antes = huella_db(*ctx_.db);
  EXPECT_EQ(err("verificar_transferencia", {{"origen", "VENTA"}, {"origenId", v}, {"aprobar", true}}),
            "fallo provocado");
  EXPECT_TRUE(huella_db(*ctx_.db) == antes);
}

TEST_F(Transferencias, ForzarVerificaSinLlevarNadaYElConteoLoCompleta) {
  const int64_t v = venta("MIXTO", "REGISTRADO", "now");
  sql("UPDATE ventas SET fecha = datetime('now', 'localtime') WHERE id = " + std::to_string(v));
  const int64_t p = pago(v, "TRANSFERENCIA", "REGISTRADO");
  const int64_t rechazado = pago(venta("MIXTO", "RECHAZADO"), "TRANSFERENCIA", "RECHAZADO");
  ok("forzar_marcar_transferencia_verificada", {{"origen", "PAGO_MIXTO"}, {"id", rechazado}, {"motivo", "cliente trajo el comprobante"}});
  EXPECT_EQ(estado_de("pagos_venta", rechazado), "VERIFICADO 1 [FORZADO] cliente trajo el comprobante");
  EXPECT_EQ(sql_text("SELECT pago_estado FROM ventas WHERE id = (SELECT venta_id FROM pagos_venta WHERE id = " +
                     std::to_string(rechazado) + ")"),
            "RECHAZADO");
  ok("forzar_marcar_transferencia_verificada", {{"origen", "VENTA"}, {"id", v}, {"motivo", ""}});
  EXPECT_EQ(estado_de("ventas", v), "VERIFICADO 1 [FORZADO] ");
  EXPECT_EQ(estado_de("pagos_venta", p), "REGISTRADO - -");
  EXPECT_EQ(ok("contar_transferencias_pendientes"), 0);
  EXPECT_EQ(estado_de("pagos_venta", p), "VERIFICADO - -");
}

TEST_F(Transferencias, ElConteoMiraSesentaDiasYDejaFueraLasAnuladas) {
  EXPECT_EQ(ok("contar_transferencias_pendientes"), 0);
  auto con_fecha = [&](int64_t id, int dias) {
    sql("UPDATE ventas SET fecha = " + hace_dias(dias) + " WHERE id = " + std::to_string(id));
  };
  con_fecha(venta("TRANSFERENCIA", "REGISTRADO"), 60);
  con_fecha(venta("TRANSFER", "REGISTRADO"), 61);
  const int64_t anulada = venta("TRANSFERENCIA", "REGISTRADO", "x", 1);
  con_fecha(anulada, 1);
  const int64_t mixta = venta("MIXTO", "REGISTRADO");
  con_fecha(mixta, 2);
  pago(mixta, "transferencia", "REGISTRADO");
  const int64_t mixta_anulada = venta("MIXTO", "NO_APLICA", "x", 1);
  con_fecha(mixta_anulada, 2);
  pago(mixta_anulada, "TRANSFERENCIA", "REGISTRADO");
  con_fecha(venta("EFECTIVO", "REGISTRADO"), 1);
  // The sale of 60 days, the mixed sale's payment, and the mixed sale itself is no transfer.
  EXPECT_EQ(ok("contar_transferencias_pendientes"), 2);
  EXPECT_EQ(estado_de("ventas", anulada), "NO_APLICA - -");
}

TEST_F(Transferencias, LaListaDeVerificacion) {
  const int64_t cli = cliente("LUIS");
  ok("crear_cuenta_banco", {{"cuenta", {{"nombre", "Banco Pichincha"}, {"activa", true}}}});
  const int64_t a = venta("TRANSFERENCIA", "REGISTRADO", "2025-03-07 18:30:00", 0, std::to_string(cli));
  sql("UPDATE ventas SET banco_id = 1 WHERE id = " + std::to_string(a));
  const int64_t b = venta("TRANSFER", "VERIFICADO", "2025-03-06 09:00:00");
  const int64_t c = venta("transferencia", "RECHAZADO", "2025-03-07 08:00:00");
  venta("TRANSFERENCIA", "NO_APLICA", "2025-03-07 09:00:00");
  venta("TRANSFERENCIA", "NULL", "2025-03-07 09:00:00");
  venta("TRANSFERENCIA", "REGISTRADO", "2025-03-07 09:00:00", 1);
  venta("EFECTIVO", "REGISTRADO", "2025-03-07 09:00:00");
  const int64_t m = venta("MIXTO", "REGISTRADO", "2025-03-07 18:30:00", 0, std::to_string(cli));
  const int64_t p = pago(m, "TRANSFERENCIA", "REGISTRADO", 4);
  sql("UPDATE pagos_venta SET banco_id = 1, referencia = 'R-P' WHERE id = " + std::to_string(p));
  pago(m, "EFECTIVO", "NO_APLICA");

  auto lista = [&](json args) {
    std::vector<std::string> out;
    for (const auto& t : ok("listar_transferencias_verificacion", args))
      out.push_back(fmt::format("{} {}", t["origen"].get<std::string>(), t["origen_id"].get<int64_t>()));
    return out;
  };
  const auto A = fmt::format("VENTA {}", a), B = fmt::format("VENTA {}", b), C = fmt::format("VENTA {}", c),
             P = fmt::format("PAGO_MIXTO {}", p);
  EXPECT_EQ(lista(json::object()), (std::vector<std::string>{A, P, C, B}));
  EXPECT_EQ(lista({{"soloPendientes", true}}), (std::vector<std::string>{A, P}));
  EXPECT_EQ(lista({{"soloPendientes", nullptr}}), (std::vector<std::string>{A, P, C, B}));
  EXPECT_EQ(lista({{"fechaDesde", "2025-03-07"}, {"fechaHasta", "2025-03-07 00:00:00"}}), (std::vector<std::string>{A, P, C}));
  EXPECT_EQ(lista({{"fechaDesde", "07/03/2025"}}), std::vector<std::string>{});
  EXPECT_EQ(lista({{"fechaDesde", ""}}), std::vector<std::string>{});

  auto todos = ok("listar_transferencias_verificacion", json::object());
  EXPECT_EQ(todos[0]["cliente_nombre"], "LUIS");
  EXPECT_EQ(todos[0]["banco_nombre"], "Banco Pichincha");
  EXPECT_EQ(todos[0].size(), 18u);
  // The payment shows its sale's number, date, customer and cashier, and its own amount and reference.
  EXPECT_EQ(todos[1]["venta_id"], m);
  EXPECT_EQ(todos[1]["monto"], 4.0);
  EXPECT_EQ(todos[1]["referencia"], "R-P");
  EXPECT_EQ(todos[1]["cajero"], "ANA");
  EXPECT_EQ(todos[1]["cliente_nombre"], "LUIS");
  EXPECT_TRUE(todos[2]["cliente_nombre"].is_null());
}

TEST_F(Transferencias, LaListaCortaDeLasQueEsperan) {
  EXPECT_EQ(ok("detalle_transferencias_pendientes"), json::array());
  const int64_t vieja = venta("TRANSFERENCIA", "REGISTRADO", "2020-01-01 10:00:00", 1);
  venta("TRANSFERENCIA", "VERIFICADO");
  const int64_t m = venta("MIXTO", "REGISTRADO", "2025-03-07 10:00:00");
  const int64_t p = pago(m, "TRANSFER", "REGISTRADO", 3);
  auto r = ok("detalle_transferencias_pendientes");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].dump(), fmt::format(R"({{"anulada":1,"cliente":"CONSUMIDOR FINAL","fecha":"2020-01-01 10:00:00","forma_pago":"TRANSFERENCIA","id":{},"monto":10.0,"numero":"NV-000001","origen":"VENTA","pago_estado":"REGISTRADO","venta_id":null}})", vieja));
  EXPECT_EQ(r[1].dump(), fmt::format(R"({{"anulada":0,"cliente":"CONSUMIDOR FINAL","fecha":"2025-03-07 10:00:00","forma_pago":"TRANSFER","id":{},"monto":3.0,"numero":"NV-000003","origen":"PAGO_MIXTO","pago_estado":"REGISTRADO","venta_id":{}}})", p, m));
}

TEST_F(Transferencias, LasListasYElConteoLeenPorIndice) {
  const char* consultas[] = {
      "SELECT * FROM ventas v WHERE UPPER(v.forma_pago) IN ('TRANSFER', 'TRANSFERENCIA') AND v.anulada = 0 AND "
      "v.fecha >= DATE('2025-01-01') AND v.fecha < DATE('2025-02-01', '+1 day')",
      "SELECT * FROM pagos_venta p CROSS JOIN ventas v ON v.id = p.venta_id WHERE UPPER(p.forma_pago) IN ('TRANSFER', "
      "'TRANSFERENCIA') AND v.anulada = 0 AND v.fecha >= DATE('1970-01-01')",
      "SELECT * FROM ventas v WHERE v.pago_estado = 'REGISTRADO' AND UPPER(v.forma_pago) IN ('TRANSFER', "
      "'TRANSFERENCIA') ORDER BY v.fecha DESC",
      "SELECT * FROM pagos_venta p WHERE p.pago_estado = 'REGISTRADO' AND UPPER(p.forma_pago) IN ('TRANSFER', "
      "'TRANSFERENCIA')",
  };
  for (const char* q : consultas) {
    auto db = ctx_.db->lock();
    auto st = db->prepare(std::string("EXPLAIN QUERY PLAN ") + q);
    while (st.step()) {
      const std::string paso = st.text(3);
      // Only a pass over a partial index of ours (it holds just the transfers) is allowed.
      EXPECT_FALSE(paso.starts_with("SCAN") && paso.find("INDEX idx_pos_") == std::string::npos) << q << "\n" << paso;
    }
  }
}

// A page of the verification list reads each half newest first through an
// index in that order, up to a page: the mixed sales' transfer payments by
// their sale's date as each keeps it, never every transfer payment of the
// shop sorted (a day's page on a shop of a million sales took 75 ms).
TEST_F(Transferencias, LaPaginaDeVerificacionLeeSuPeriodoEnOrden) {
  const int64_t m = venta("MIXTO", "REGISTRADO", "2025-03-07 18:30:00");
  const int64_t p = pago(m, "TRANSFERENCIA", "REGISTRADO", 4);
  for (const json& args : {json{{"fechaDesde", "2025-03-07"}, {"fechaHasta", "2025-03-07"}},
                           json{{"fechaDesde", "2025-03-01"}, {"fechaHasta", "2025-03-31"}, {"despuesFecha", "2025-03-08 00:00:00"},
                                {"despuesOrigen", "PAGO_MIXTO"}, {"despuesId", p + 1}}}) {
    SCOPED_TRACE(args.dump());
    json r;
    const auto sentencias = test::sentencias_de(*ctx_.db, [&] { r = ok("listar_transferencias_verificacion", args); });
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["origen_id"], p);
    size_t vistas = 0;
    for (const auto& s : sentencias) {
      if (s.find("'PAGO_MIXTO' AS origen") == std::string::npos) continue;
      ++vistas;
      const std::string plan = test::plan_de(*ctx_.db, s);
      EXPECT_NE(plan.find("SEARCH p USING INDEX idx_pos_pagos_venta_transferencias_fecha (venta_fecha>? AND venta_fecha<?)"),
                std::string::npos)
          << plan;
      EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    }
    EXPECT_EQ(vistas, 1u);
  }
}

// ---------------------------------------------------------------- start-up pass

// Only a transfer recorded by someone who may confirm his own transfers needs
// no check; the others wait, and what is voided or no transfer has nothing to verify.
TEST_F(Transferencias, AlArrancarSoloSeVerificaLoQueNoNecesitaRevision) {
  const int64_t ana = usuario_nuevo("ANA", "1111");
  const int64_t luis = usuario_nuevo("LUIS", "2222", "CAJERO", R"({"autoconfirmar_transferencias":true})");
  struct Caso {
    const char* nombre;
    const char* forma;
    const char* estado;
    int anulada;
    int64_t vendedor;
    const char* esperado;
  };
  const Caso casos[] = {
      {"de una cajera", "TRANSFERENCIA", "NO_APLICA", 0, ana, "REGISTRADO"},
      {"sin estado, de una cajera", "TRANSFER", "NULL", 0, ana, "REGISTRADO"},
      {"de un administrador", "TRANSFERENCIA", "NO_APLICA", 0, 1, "VERIFICADO"},
      {"de quien confirma las suyas", "Transferencia", "", 0, luis, "VERIFICADO"},
      {"anulada", "TRANSFERENCIA", "NO_APLICA", 1, 1, "NO_APLICA"},
      {"efectivo sin estado", "EFECTIVO", "NULL", 0, 1, "NO_APLICA"},
      {"ya decidida", "TRANSFERENCIA", "RECHAZADO", 0, ana, "RECHAZADO"},
  };
  std::vector<int64_t> ids;
  for (const auto& c : casos) {
    const std::string estado = std::string(c.estado) == "NULL" ? "NULL" : std::string(c.estado);
    ids.push_back(venta(c.forma, estado, "2025-03-07 10:00:00", c.anulada));
    sql(fmt::format("UPDATE ventas SET usuario_id = {} WHERE id = {}", c.vendedor, ids.back()));
  }
  const int64_t mixta = venta("MIXTO", "REGISTRADO");
  sql("UPDATE ventas SET usuario_id = " + std::to_string(ana) + " WHERE id = " + std::to_string(mixta));
  const int64_t p_cajera = pago(mixta, "TRANSFERENCIA", "NO_APLICA");
  const int64_t mixta_admin = venta("MIXTO", "VERIFICADO");
  const int64_t p_admin = pago(mixta_admin, "TRANSFERENCIA", "NO_APLICA");
  reiniciar();
  for (size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(sql_text("SELECT pago_estado FROM ventas WHERE id = " + std::to_string(ids[i])), casos[i].esperado)
        << casos[i].nombre;
  EXPECT_EQ(sql_text("SELECT pago_estado FROM pagos_venta WHERE id = " + std::to_string(p_cajera)), "REGISTRADO");
  // The administrator's sale has no seller recorded here: nobody vouches for it.
  EXPECT_EQ(sql_text("SELECT pago_estado FROM pagos_venta WHERE id = " + std::to_string(p_admin)), "REGISTRADO");
  // One the administrator sold, left by an older version after the last
  // start: the next start verifies it (the pass goes over what came since).
  const int64_t de_admin = venta("MIXTO", "VERIFICADO");
  sql("UPDATE ventas SET usuario_id = 1 WHERE id = " + std::to_string(de_admin));
  const int64_t p_de_admin = pago(de_admin, "TRANSFERENCIA", "NO_APLICA");
  reiniciar();
  EXPECT_EQ(sql_text("SELECT pago_estado FROM pagos_venta WHERE id = " + std::to_string(p_de_admin)), "VERIFICADO");
}

}  // namespace
}  // namespace pos::test
