// Receivables: the balance rule, the account detail, payments registered,
// confirmed and rejected (their balance and state after each), the cash they
// bring into the open session, the listings, and failures part-way that
// leave nothing written.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "cobros/cuentas_cobrar.hpp"
#include "huella_db.hpp"
#include "test_ventas_fixture.hpp"
#include "util/imagen.hpp"

namespace pos::test {
namespace {

// Exercises receivables from the credit sale that creates them to the payment that settles them,
// through the commands and, for the balance rule, by calling recalcular_cuenta_por_cobrar
// directly. The helper cuenta makes a real sale and returns its receivable; pagar then registers
// payments whose fate depends on who is signed in, so the session set before each call is part of
// the test. A cashier's transfer waits for a decision, while cash, or an administrator's transfer,
// counts at once. Tests then compare the reply with the stored balance and state, and with the
// expected cash of the open session.
class CuentasCobrar : public VentasTest {
 protected:
  // A credit sale of `monto` to customer `cliente_id`, made with
  // registrar_venta on 2026-03-01 10:00, and its receivable (dated `creada`
  // when given). A sale needs an open cash session: when the test has none,
  // one is opened for the sale and closed again, as a day before would have.
  // Returns the receivable's id.
  int64_t cuenta(double monto, int64_t cliente_id = 0, const std::string& creada = "") {
    // Zero stands for the customer shared by the test. The product is likewise created on first
    // use and reused, so several receivables in one test differ in the sale alone.
    if (cliente_id == 0) cliente_id = cliente_unico();
    if (!producto_) producto_ = producto_nuevo("Fiado", 1, 1e6);
    const bool sin_caja = sql_int("SELECT COUNT(*) FROM caja WHERE estado = 'ABIERTA'") == 0;
    if (sin_caja) {
      // The temporary session opens with the money the last closing left available, or 0 when
      // there has been no closing, so consecutive sessions agree on the cash carried over.
      const json ultimo = ok("obtener_ultimo_cierre");
      caja_abierta(ultimo.is_null() ? 0.0 : ultimo["monto_disponible"].get<double>());
    }
    const int64_t venta = venta_fiada(json::array({linea(producto_, 1, monto)}), cliente_id);
    // Closing with the expected amount itself leaves no difference. When the test opened its own
    // session beforehand, that one is left open and untouched.
    if (sin_caja) cerrar(ok("obtener_caja_abierta")["monto_esperado"].get<double>());
    // The sale's date is fixed after the sale is made, so replies that show it, such as the queue
    // of waiting payments, can be compared as literal text.
    ajustar_venta(venta, "fecha = '2026-03-01 10:00:00'");
    const int64_t id = cuenta_por_cobrar_de(venta);
    if (!creada.empty()) ajustar("cuentas_por_cobrar", id, "created_at = '" + creada + "'");
    return id;
  }
  int64_t cliente_unico() {
    if (!cliente_) cliente_ = cliente_con_credito("MARIA", "1710034065");
    return cliente_;
  }
  int64_t venta_de(int64_t cuenta_id) {
    return sql_int("SELECT venta_id FROM cuentas_por_cobrar WHERE id = " + std::to_string(cuenta_id));
  }

  // Holds the fields every payment here needs. Tests add optional ones, such as banco_id or
  // comprobante_imagen, to the returned object before sending it.
  static json pago(int64_t cuenta_id, double monto, const std::string& forma = "EFECTIVO") {
    return json{{"cuenta_id", cuenta_id}, {"monto", monto}, {"forma_pago", forma}};
  }
  // Returns the Result unopened, so that a test can look at a refusal as well as at a success. The
  // value on success is the receivable after the payment.
  Result<json> pagar(int64_t cuenta_id, double monto, const std::string& forma = "EFECTIVO") {
    return invoke("registrar_pago_cuenta", {{"pago", pago(cuenta_id, monto, forma)}});
  }
  // Used where a transfer has to wait for a decision: the same payment registered by the
  // administrator is confirmed immediately.
  void cajero() { sesion_como(7, "CAJERA ANA", "CAJERO"); }

  double saldo(int64_t id) { return sql_num("SELECT saldo FROM cuentas_por_cobrar WHERE id = " + std::to_string(id)); }
  std::string estado(int64_t id) {
    return sql_text("SELECT estado FROM cuentas_por_cobrar WHERE id = " + std::to_string(id));
  }
  // Gives the newest payment of the whole table, whichever receivable it belongs to, so it has to
  // be read before another payment is registered.
  int64_t ultimo_pago() { return sql_int("SELECT MAX(id) FROM pagos_cuenta"); }

  int64_t cliente_ = 0;
  int64_t producto_ = 0;
};

// ---------------------------------------------------------------- balance rule

TEST_F(CuentasCobrar, ElSaldoSeRecalculaDesdeLosPagosConfirmadosYLasRetenciones) {
  struct Caso {
    const char* nombre;
    std::vector<std::pair<double, const char*>> pagos;  // amount, state
    std::vector<double> retenciones;
    double saldo;
    double pagado;
    const char* estado;
  };
  // Balance is the total less confirmed payments and retentions, rounded to cents and never below
  // 0. From 100, 90 paid and 9.995 retained leave 0.005, which rounds to 0.01 and is settled; with
  // 9.98 retained, 0.02 is left and it stays pending. With 60 and 50 the result would be -10,
  // stored as 0.
  const Caso casos[] = {
      {"parcial", {{30, "CONFIRMADO"}, {20, "CONFIRMADO"}}, {}, 50, 50, "PENDIENTE"},
      {"un pendiente no cuenta", {{30, "CONFIRMADO"}, {20, "CONFIRMADO"}, {50, "PENDIENTE"}}, {}, 50, 50, "PENDIENTE"},
      {"un rechazado no cuenta", {{60, "CONFIRMADO"}, {40, "RECHAZADO"}}, {}, 40, 60, "PENDIENTE"},
      // The balance is kept in cents: half a cent left rounds to one, and a cent is paid.
      {"medio centavo queda pagado", {{90, "CONFIRMADO"}}, {9.995}, 0.01, 90, "PAGADA"},
      {"dos centavos quedan pendientes", {{90, "CONFIRMADO"}}, {9.98}, 0.02, 90, "PENDIENTE"},
      {"un centavo exacto queda pagado", {{99.99, "CONFIRMADO"}}, {}, 0.01, 99.99, "PAGADA"},
      {"nunca bajo cero", {{60, "CONFIRMADO"}}, {50}, 0, 60, "PAGADA"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const int64_t id = cuenta(100);
    const int64_t venta = venta_de(id);
    // Payments hang from the receivable but retentions hang from its sale, which is why both ids
    // are needed here.
    for (auto [monto, est] : c.pagos) pago_de_cuenta_sin_comprobar(id, monto, est);
    for (double r : c.retenciones) retencion_sin_comprobar(venta, r);
    {
      // The inner block gives the lock back before saldo and estado query the database through the
      // fixture.
      auto db = ctx_.db->lock();
      recalcular_cuenta_por_cobrar(*db, venta);
    }
    EXPECT_NEAR(saldo(id), c.saldo, 1e-9);
    // The paid amount counts confirmed payments and leaves retentions out: with 90 paid and 9.98
    // retained it is 90, although the balance has dropped to 0.02.
    EXPECT_NEAR(sql_num("SELECT monto_pagado FROM cuentas_por_cobrar WHERE id = " + std::to_string(id)), c.pagado, 1e-9);
    EXPECT_EQ(estado(id), c.estado);
  }
}

TEST_F(CuentasCobrar, UnaRetencionBorradaDevuelveLaCuentaAPendiente) {
  const int64_t id = cuenta(100);
  const int64_t venta = venta_de(id);
  // The payment of 90 and the retention of 10 (10% of 100) together cover the 100. Neither does so
  // alone, so removing the retention has to reopen the receivable with 10 owed.
  ASSERT_TRUE(pagar(id, 90));
  const int64_t retencion = ok("registrar_retencion", {{"ventaId", venta},
                                                       {"tipo", "IVA"},
                                                       {"codigoSri", "725"},
                                                       {"baseImponible", 100.0},
                                                       {"porcentaje", 10.0},
                                                       {"valor", 10.0},
                                                       {"numeroComprobante", "001-001-000000001"},
                                                       {"fechaEmision", "2026-03-01"}})
                                .get<int64_t>();
  // Each call takes the lock and frees it on return, because the command that deletes the
  // retention runs between the two recalculations.
  auto db_recalcular = [&] {
    auto db = ctx_.db->lock();
    recalcular_cuenta_por_cobrar(*db, venta);
  };
  db_recalcular();
  EXPECT_EQ(estado(id), "PAGADA");
  ok("eliminar_retencion", {{"retencionId", retencion}});
  db_recalcular();
  EXPECT_EQ(estado(id), "PENDIENTE");
  EXPECT_DOUBLE_EQ(saldo(id), 10);
}

TEST_F(CuentasCobrar, SinCuentaOAnuladaNoCambiaNada) {
  const int64_t id = cuenta(100);
  // With 10 paid out of 100, a recalculation would write 90. Finding 77 afterwards shows that the
  // voided row was skipped.
  ASSERT_TRUE(pagar(id, 10));
  // Voided afterwards, with a balance no payment explains.
  ajustar("cuentas_por_cobrar", id, "estado = 'ANULADA', saldo = 77");
  const int64_t venta = venta_de(id);
  // The lock is held until the test ends, so the final balance is read through this same handle
  // and not through saldo.
  auto db = ctx_.db->lock();
  EXPECT_NO_THROW(recalcular_cuenta_por_cobrar(*db, venta));
  // No sale has this id, so there is no receivable to recalculate; that is accepted quietly and
  // does not throw.
  EXPECT_NO_THROW(recalcular_cuenta_por_cobrar(*db, 999));
  EXPECT_EQ(db->scalar_num("SELECT saldo FROM cuentas_por_cobrar"), 77);
}

// ---------------------------------------------------------------- detail

TEST_F(CuentasCobrar, DetalleConTodosSusPagosElMasNuevoPrimero) {
  const int64_t id = cuenta(100);
  EXPECT_EQ(ok("obtener_cuenta_detalle", {{"id", id}})["pagos"], json::array());
  const int64_t banco = cuenta_banco_nueva("Banco Pichincha");
  cobrar(id, 10);
  // The dates are set so that date order and id order disagree: payments 1, 2 and 3 are dated the
  // 2nd, the 4th and the 3rd. Newest first by date gives 2, 3, 1, whereas sorting by id would give
  // 3, 2, 1.
  ajustar("pagos_cuenta", ultimo_pago(), "fecha = '2026-03-02 09:00:00'");
  cajero();
  cobrar(id, 20, "TRANSFERENCIA", {{"banco_id", banco}});
  // The id is kept now because the next collection changes what ultimo_pago returns. Rejection
  // waits until the administrator is back.
  const int64_t rechazado = ultimo_pago();
  ajustar("pagos_cuenta", rechazado, "fecha = '2026-03-04 09:00:00'");
  cobrar(id, 30, "TRANSFERENCIA", {{"banco_id", banco}});
  ajustar("pagos_cuenta", ultimo_pago(), "fecha = '2026-03-03 09:00:00'");
  sesion_admin();
  ok("rechazar_pago_cuenta", {{"pagoId", rechazado}, {"motivo", "No llegó"}});
  auto d = ok("obtener_cuenta_detalle", {{"id", id}});
  EXPECT_EQ(d["cliente_nombre"], "MARIA");
  EXPECT_EQ(d["venta_numero"], "NV-000000001");
  EXPECT_EQ(d["cuenta"]["id"], id);
  EXPECT_EQ(d["cuenta"]["monto_total"], 100.0);
  std::vector<std::string> vistos;
  for (const auto& p : d["pagos"])
    vistos.push_back(p["estado"].get<std::string>() + " " + (p["banco_nombre"].is_null() ? "-" : p["banco_nombre"].get<std::string>()));
  EXPECT_EQ(vistos, (std::vector<std::string>{"RECHAZADO Banco Pichincha", "PENDIENTE Banco Pichincha", "CONFIRMADO -"}));
  // Pins the number of fields in a payment, so adding or removing one in the reply makes this fail
  // and has to be reflected here.
  EXPECT_EQ(d["pagos"][0].size(), 15u);
  // A receivable that does not exist is not found, in the person's words.
  auto falta = invoke("obtener_cuenta_detalle", {{"id", 999}});
  ASSERT_FALSE(falta.has_value());
  EXPECT_EQ(falta.error().tipo, TipoError::NoEncontrado);
  EXPECT_EQ(falta.error().texto(), "Cuenta por cobrar no encontrada");
}

// ---------------------------------------------------------------- payments

// Each step acts on the receivable of 50.00 left by the step before.
TEST_F(CuentasCobrar, PagosParcialExactoExcedidoYTransferenciasConfirmadasORechazadas) {
  struct Paso {
    const char* nombre;
    const char* rol;     // who acts: "CAJERO" or "ADMIN"
    const char* accion;  // "pagar", "confirmar" or "rechazar" (the last pending payment)
    const char* forma;
    double monto;
    const char* error;  // empty when it succeeds
    double saldo;
    const char* estado;
  };
  // 50 less 20 in cash leaves 30. A waiting transfer of 25 leaves the balance at 30 but only 5 for
  // further transfers, so 5.02 is refused as two cents over, one more than the tolerance. Once the
  // 25 is rejected, a transfer of 30 fits again, and confirming it brings the balance to 0.
  const Paso pasos[] = {
      {"efectivo parcial", "CAJERO", "pagar", "EFECTIVO", 20, "", 30, "PENDIENTE"},
      {"efectivo sobre el saldo", "CAJERO", "pagar", "EFECTIVO", 30.02, "El monto ($30.02) excede el saldo disponible ($30.00)", 30, "PENDIENTE"},
      {"monto cero", "CAJERO", "pagar", "EFECTIVO", 0, "El monto debe ser mayor a 0", 30, "PENDIENTE"},
      {"monto negativo", "CAJERO", "pagar", "TRANSFERENCIA", -5, "El monto debe ser mayor a 0", 30, "PENDIENTE"},
      {"transferencia queda pendiente", "CAJERO", "pagar", "TRANSFERENCIA", 25, "", 30, "PENDIENTE"},
      {"lo pendiente reserva su monto", "CAJERO", "pagar", "TRANSFERENCIA", 5.02, "El monto ($5.02) excede el saldo disponible ($5.00)", 30, "PENDIENTE"},
      {"rechazada", "ADMIN", "rechazar", "", 0, "", 30, "PENDIENTE"},
      {"rechazar dos veces", "ADMIN", "rechazar", "", 0, "Pago no encontrado o ya procesado", 30, "PENDIENTE"},
      {"rechazada ya no reserva", "CAJERO", "pagar", "TRANSFERENCIA", 30, "", 30, "PENDIENTE"},
      {"confirmada", "ADMIN", "confirmar", "", 0, "", 0, "PAGADA"},
      {"confirmar dos veces", "ADMIN", "confirmar", "", 0, "Pago no encontrado o ya procesado", 0, "PAGADA"},
      {"cuenta pagada", "CAJERO", "pagar", "EFECTIVO", 1, "Cuenta no encontrada o ya pagada", 0, "PAGADA"},
  };
  const int64_t id = cuenta(50);
  // Survives from step to step, so the "dos veces" steps send a payment that the step before
  // already decided.
  int64_t pendiente = 0;
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.nombre);
    if (std::string(p.rol) == "ADMIN") sesion_admin();
    else cajero();
    Result<json> r;
    const std::string accion = p.accion;
    if (accion == "pagar") {
      r = pagar(id, p.monto, p.forma);
      // Cash is confirmed on registration and never awaits a decision, so its id must not replace
      // the one being followed.
      if (r && std::string(p.forma) != "EFECTIVO") pendiente = ultimo_pago();
    } else {
      json args = {{"pagoId", pendiente}};
      if (accion == "rechazar") args["motivo"] = "No llegó al banco";
      r = invoke(accion == "confirmar" ? "confirmar_pago_cuenta" : "rechazar_pago_cuenta", args);
    }
    if (*p.error) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), p.error);
    } else {
      ASSERT_TRUE(r.has_value()) << r.error();
      // The replies differ in shape: registering answers the receivable itself, while confirming
      // or rejecting answers the account detail, with the receivable under "cuenta".
      const json& cuenta_r = accion == "pagar" ? *r : (*r)["cuenta"];
      EXPECT_NEAR(cuenta_r["saldo"].get<double>(), p.saldo, 1e-9);
      EXPECT_EQ(cuenta_r["estado"], p.estado);
    }
    // Runs after refused steps too, where the expected figures are those of the step before, so a
    // refusal that altered the row would show up.
    EXPECT_NEAR(saldo(id), p.saldo, 1e-9);
    EXPECT_EQ(estado(id), p.estado);
  }
  EXPECT_EQ(sql_text("SELECT group_concat(forma_pago || ' ' || monto || ' ' || estado, '; ') FROM pagos_cuenta"),
            "EFECTIVO 20.0 CONFIRMADO; TRANSFERENCIA 25.0 RECHAZADO; TRANSFERENCIA 30.0 CONFIRMADO");
  // The decisions record the administrator of the session, and the reason.
  EXPECT_EQ(sql_text("SELECT group_concat(COALESCE(confirmado_por, '-') || ' ' || COALESCE(observacion, '-'), '; ') "
                     "FROM pagos_cuenta"),
            "- -; 1 No llegó al banco; 1 -");
}

TEST_F(CuentasCobrar, ExactoYUnCentavoDeMasSeAceptanDosCentavosNo) {
  struct Caso {
    double monto;
    const char* error;
  };
  // The limit is the balance plus one cent. Paying 50.01 on 50 settles the account with a balance
  // of exactly 0, not -0.01, while 50.02 is refused and leaves it pending.
  for (const auto& c : {Caso{50, ""}, Caso{50.01, ""}, Caso{50.02, "El monto ($50.02) excede el saldo disponible ($50.00)"}}) {
    SCOPED_TRACE(c.monto);
    // Each amount gets a receivable of its own, since an accepted payment settles it and the next
    // would then be refused for another reason.
    const int64_t id = cuenta(50);
    auto r = pagar(id, c.monto);
    if (*c.error) {
      EXPECT_EQ(r.error(), c.error);
      EXPECT_EQ(estado(id), "PENDIENTE");
    } else {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ((*r)["saldo"], 0.0);
      EXPECT_EQ((*r)["estado"], "PAGADA");
    }
  }
}

TEST_F(CuentasCobrar, ConfirmarUnaTransferenciaSobreUnaCuentaYaPagadaSeRechaza) {
  const int64_t id = cuenta(50);
  cajero();
  // Registered by a cashier, so it waits and leaves the balance at 50, which is what allows the
  // full cash payment afterwards.
  ASSERT_TRUE(pagar(id, 30, "TRANSFERENCIA"));
  const int64_t transferencia = ultimo_pago();
  // Pending transfers do not limit cash: the customer pays it all at the counter.
  ASSERT_TRUE(pagar(id, 50));
  EXPECT_EQ(estado(id), "PAGADA");
  sesion_admin();
  EXPECT_EQ(ok("contar_pagos_pendientes"), 1);
  // Taken just before the refused confirmation and compared just after it, so a change to any data
  // the fingerprint covers is caught, not merely one to the payment.
  auto antes = huella_db(*ctx_.db);
  EXPECT_EQ(err("confirmar_pago_cuenta", {{"pagoId", transferencia}}),
            "El monto del pago ($30.00) excede el saldo pendiente de la cuenta ($0.00); la cuenta ya no lo admite, "
            "rechace el pago");
  EXPECT_TRUE(huella_db(*ctx_.db) == antes);
  // Rejecting stays possible on a settled account; it is the way out for a transfer that no longer
  // fits. An empty reason is accepted and stored as an empty text, not as null.
  auto d = ok("rechazar_pago_cuenta", {{"pagoId", transferencia}, {"motivo", ""}});
  EXPECT_EQ(d["cuenta"]["saldo"], 0.0);
  EXPECT_EQ(d["cuenta"]["monto_pagado"], 50.0);
  // Both payments share their second: the newest id comes first.
  EXPECT_EQ(d["pagos"][1]["id"], transferencia);
  EXPECT_EQ(d["pagos"][1]["estado"], "RECHAZADO");
  EXPECT_EQ(d["pagos"][1]["observacion"], "");
  EXPECT_EQ(ok("contar_pagos_pendientes"), 0);
}

TEST_F(CuentasCobrar, UnAdministradorRegistraLaTransferenciaYaConfirmadaSinTocarLaCaja) {
  // Opened before the receivable is created, so cuenta uses this session and does not open and
  // close one of its own. The credit sale itself adds nothing to the expected cash.
  const int64_t caja = caja_abierta(0);
  const int64_t id = cuenta(80);
  ASSERT_TRUE(pagar(id, 30, "TRANSFERENCIA"));
  EXPECT_EQ(sql_text("SELECT estado FROM pagos_cuenta"), "CONFIRMADO");
  EXPECT_DOUBLE_EQ(saldo(id), 50);
  EXPECT_EQ(ok("obtener_caja_abierta")["monto_esperado"].get<double>(), 0);
  EXPECT_EQ(ok("obtener_caja_abierta")["id"].get<int64_t>(), caja);
  // An empty payment form is cash; "efectivo" in lower case is not.
  cajero();
  ASSERT_TRUE(pagar(id, 5, ""));
  // Forms are compared exactly, so this one is handled like any non-cash form: under a cashier it
  // waits, and the drawer expects 5, not 10.
  ASSERT_TRUE(pagar(id, 5, "efectivo"));
  EXPECT_EQ(sql_text("SELECT group_concat(forma_pago || ' ' || estado, '; ') FROM pagos_cuenta"),
            "TRANSFERENCIA CONFIRMADO; EFECTIVO CONFIRMADO; efectivo PENDIENTE");
  EXPECT_EQ(ok("obtener_caja_abierta")["monto_esperado"].get<double>(), 5);
}

TEST_F(CuentasCobrar, LosPagosYLasDecisionesPidenSesionYLasDecisionesUnAdministrador) {
  const int64_t id = cuenta(50);
  cajero();
  ASSERT_TRUE(pagar(id, 10, "TRANSFERENCIA"));
  const int64_t p = ultimo_pago();
  // The cashier may register the transfer but not decide on it. Here the refusal is about
  // permission; without a session the same calls ask for a sign-in instead.
  for (const char* comando : {"confirmar_pago_cuenta", "rechazar_pago_cuenta"})
    EXPECT_EQ(err(comando, {{"pagoId", p}}), "No tiene permiso para confirmar o rechazar pagos a cuentas.") << comando;
  sin_sesion();
  EXPECT_EQ(pagar(id, 10).error(), "Debe iniciar sesión");
  for (const char* comando : {"confirmar_pago_cuenta", "rechazar_pago_cuenta"})
    EXPECT_EQ(err(comando, {{"pagoId", p}}), "Debe iniciar sesión") << comando;
  EXPECT_EQ(sql_text("SELECT estado FROM pagos_cuenta"), "PENDIENTE");
  // A request cannot say who the payment's decision was made by.
  sesion_admin();
  auto args = pago(id, 10, "TRANSFERENCIA");
  // Both extra fields are sent by a cashier and have no effect: the payment is stored as pending,
  // with nobody as its confirmer.
  args["estado"] = "CONFIRMADO";
  args["confirmado_por"] = 42;
  cajero();
  ASSERT_TRUE(invoke("registrar_pago_cuenta", {{"pago", args}}));
  EXPECT_EQ(sql_text("SELECT estado || ' ' || COALESCE(confirmado_por, '-') FROM pagos_cuenta WHERE id = " +
                     std::to_string(ultimo_pago())),
            "PENDIENTE -");
}

// ---------------------------------------------------------------- what a state allows

// The receivable screens offer only the actions the replies list: a flag
// that grants what the command refuses is a button that fails, and one that
// withholds what the command would do hides a way out.
TEST_F(CuentasCobrar, LasAccionesDeUnaCuentaSonLasQueRegistrarUnPagoAcepta) {
  struct Caso {
    const char* nombre;
    const char* ajuste;  // "pagada", "anulada" or ""
    bool registrar_pago;
  };
  const Caso casos[] = {{"pendiente", "", true}, {"pagada", "pagada", false}, {"anulada", "anulada", false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const int64_t id = cuenta(50);
    if (std::string(c.ajuste) == "pagada") { ASSERT_TRUE(pagar(id, 50)); }
    // The state is written straight into the row, so the case depends on nothing but the
    // receivable being voided.
    if (std::string(c.ajuste) == "anulada") ajustar("cuentas_por_cobrar", id, "estado = 'ANULADA'");
    const json esperado = {{"registrar_pago", c.registrar_pago}};
    EXPECT_EQ(ok("obtener_cuenta_detalle", {{"id", id}})["cuenta"]["acciones"], esperado);
    // The open receivables list only those that take payments, each saying so.
    bool listada = false;
    // Every case uses the same customer, so receivables from earlier cases can appear in this list
    // as well. The match by id picks out the one under test.
    for (const auto& k : ok("listar_cuentas_pendientes", {{"clienteId", cliente_unico()}}))
      if (k["cuenta"]["id"] == id) {
        listada = true;
        EXPECT_EQ(k["cuenta"]["acciones"], esperado);
      }
    // Being listed and accepting payments must agree: a settled or voided receivable is absent
    // from the list, not shown with its action switched off.
    EXPECT_EQ(listada, c.registrar_pago);
    // A payment of 1 on 50 leaves 49, so the receivable in the reply must still offer the action.
    auto r = pagar(id, 1);
    EXPECT_EQ(r.has_value(), c.registrar_pago);
    if (r) { EXPECT_EQ((*r)["acciones"], json({{"registrar_pago", true}})); }
  }
}

TEST_F(CuentasCobrar, LasAccionesDeUnPagoSonLasQueConfirmarYRechazarAceptan) {
  struct Caso {
    const char* nombre;
    const char* despues;  // what happens after a cashier's transfer of 30 on a receivable of 50
    bool confirmar, rechazar;
  };
  // Confirming depends on the current balance, not on the one when the transfer was registered.
  // After 40 in cash, 50 has become 10 and the waiting 30 no longer fits; rejecting is still
  // allowed, because it needs nothing but a payment that is still waiting.
  const Caso casos[] = {
      {"en espera", "", true, true},
      // Settled meanwhile at the counter: confirming would record money not owed.
      {"en espera sobre una cuenta ya pagada", "efectivo 50", false, true},
      {"en espera que ya no cabe en el saldo", "efectivo 40", false, true},
      {"confirmado", "confirmar", false, false},
      {"rechazado", "rechazar", false, false},
  };
  // A receivable and its transfer in the case's state: their ids.
  const auto crear = [&](const Caso& c) {
    const int64_t id = cuenta(50);
    // The transfer must come from a cashier or it would be confirmed on registration. The session
    // goes back to the administrator before returning, because the queue and the decisions that
    // follow need that role.
    cajero();
    // EXPECT is used inside this lambda because the fatal ASSERT macros work only in functions
    // that return void, and this one returns a pair.
    EXPECT_TRUE(pagar(id, 30, "TRANSFERENCIA"));
    const int64_t pago_id = ultimo_pago();
    const std::string despues = c.despues;
    if (despues == "efectivo 50") { EXPECT_TRUE(pagar(id, 50)); }
    if (despues == "efectivo 40") { EXPECT_TRUE(pagar(id, 40)); }
    sesion_admin();
    if (despues == "confirmar") ok("confirmar_pago_cuenta", {{"pagoId", pago_id}});
    if (despues == "rechazar") ok("rechazar_pago_cuenta", {{"pagoId", pago_id}});
    return std::pair{id, pago_id};
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const json esperado = {{"confirmar", c.confirmar}, {"rechazar", c.rechazar}};
    const auto [id, pago_id] = crear(c);
    bool visto = false;
    // The reply is kept in a variable because the loop walks one of its members; looping over a
    // member of a temporary would leave the range pointing at a destroyed object.
    const json detalle = ok("obtener_cuenta_detalle", {{"id", id}});
    for (const auto& p : detalle["pagos"])
      if (p["id"] == pago_id) {
        visto = true;
        EXPECT_EQ(p["acciones"], esperado);
      }
    EXPECT_TRUE(visto);
    // The queue of waiting payments gives each the same actions.
    for (const auto& p : ok("listar_pagos_pendientes_confirmacion"))
      if (p["pago_id"] == pago_id) { EXPECT_EQ(p["acciones"], esperado); }

    // Each decision on a payment of its own.
    for (const std::string accion : {"confirmar", "rechazar"}) {
      SCOPED_TRACE(accion);
      // A decision uses the payment up, and the second one would be refused as already processed.
      // A fresh receivable and transfer for each action make the answer depend on the case alone.
      const int64_t otro = crear(c).second;
      const bool acepta = invoke(accion + "_pago_cuenta", {{"pagoId", otro}}).has_value();
      EXPECT_EQ(acepta, esperado[accion].get<bool>());
    }
  }
}

TEST_F(CuentasCobrar, UnBancoQueNoExisteNoGuardaNada) {
  const int64_t id = cuenta(50);
  // The administrator is signed in, so a stored transfer would be confirmed at once and lower the
  // balance to 40. Seeing 50 and no payment rows shows that nothing was kept.
  auto args = pago(id, 10, "TRANSFERENCIA");
  args["banco_id"] = 99;
  auto e = err("registrar_pago_cuenta", {{"pago", args}});
  EXPECT_NE(e.find("Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso."), std::string::npos) << e;
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pagos_cuenta"), 0);
  EXPECT_DOUBLE_EQ(saldo(id), 50);
}

// A transfer voucher is kept only when it is a picture (checked by its bytes,
// whatever type it claims) under the size limit, for a collection and for a
// sale's transfer, whole or one part of a mixed payment; nothing is stored
// for one refused.
TEST_F(CuentasCobrar, ElComprobanteDeTransferenciaSoloEsUnaImagen) {
  // These samples are just the opening bytes of each format followed by filler, so acceptance
  // rests on the signature and not on a picture that can be drawn.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0');
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, 'j');
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>";
  const std::string no_imagen =
      "El comprobante debe ser una foto o imagen (PNG, JPEG, GIF, WebP o BMP). Elija la imagen del comprobante otra "
      "vez.";
  const std::string grande = "El comprobante pesa más de 3 MB. Tome la foto de nuevo o elija una imagen más liviana.";
  struct Caso {
    std::string valor;
    std::string error;    // empty: accepted
    std::string guardado;  // what is stored when accepted
  };
  // The bytes decide, not the declared type: the SVG labelled as PNG is refused, while the JPEG
  // labelled octet-stream is accepted and stored under image/jpeg. One oversized value is 15 MiB
  // of base64 text, about 11.25 MiB decoded; the other exceeds 3 MiB by only the 48 bytes of the
  // small PNG.
  const std::vector<Caso> casos = {
      {"data:image/svg+xml;base64," + codificar_base64(svg), no_imagen, ""},
      {"data:image/png;base64," + codificar_base64(svg), no_imagen, ""},
      {"data:text/html;base64," + codificar_base64("<script>alert(1)</script>"), no_imagen, ""},
      {"data:text/html,<script>alert(1)</script>", no_imagen, ""},
      {"javascript:alert(1)", no_imagen, ""},
      {"https://ejemplo.test/c.png", no_imagen, ""},
      {"/home/ana/comprobante.png", no_imagen, ""},
      {"data:image/png;base64," + std::string(15 * 1024 * 1024, 'A'), grande, ""},
      {"data:image/png;base64," + codificar_base64(png + std::string(3 * 1024 * 1024, '\0')), grande, ""},
      {"data:image/png;base64," + codificar_base64(png), "", "data:image/png;base64," + codificar_base64(png)},
      // A stored form of older versions and of the mobile app: bare base64.
      {codificar_base64(jpeg), "", "data:image/jpeg;base64," + codificar_base64(jpeg)},
      {"data:application/octet-stream;base64," + codificar_base64(jpeg), "",
       "data:image/jpeg;base64," + codificar_base64(jpeg)},
  };
  // A session stays open for the whole table of cases, since the sales below need one and cuenta
  // then reuses it.
  caja_abierta(0);
  const int64_t prod = producto_nuevo("ARROZ", 1, 100);
  for (const auto& c : casos) {
    // Shortened because some of these values are megabytes long and would flood a failure message.
    SCOPED_TRACE(c.valor.substr(0, 60));
    // A collection of a receivable.
    const int64_t id = cuenta(50);
    auto args = pago(id, 10, "TRANSFERENCIA");
    args["comprobante_imagen"] = c.valor;
    const int64_t pagos_antes = sql_int("SELECT COUNT(*) FROM pagos_cuenta");
    // A sale paid by transfer, and one whose second part is a transfer.
    json v = pedido(json::array({linea(prod, 1, 10)}), "TRANSFERENCIA");
    v["comprobante_imagen"] = c.valor;
    json m = pedido(json::array({linea(prod, 1, 10)}), "MIXTO");
    // The parts, 4 and 6, add up to the sale's 10. The voucher belongs to the transfer part, so it
    // is later looked up in pagos_venta and not in the sale's own row.
    m["pagos"] = json::array({{{"forma_pago", "EFECTIVO"}, {"monto", 4}},
                              {{"forma_pago", "TRANSFERENCIA"}, {"monto", 6}, {"comprobante_imagen", c.valor}}});
    // Counted after cuenta, which makes a sale itself. Taken earlier, the count would be one short
    // and the refused cases would fail.
    const int64_t ventas_antes = contar("ventas");
    if (c.error.empty()) {
      ok("registrar_pago_cuenta", {{"pago", args}});
      EXPECT_EQ(sql_text("SELECT comprobante_imagen FROM pagos_cuenta WHERE id = " + std::to_string(ultimo_pago())),
                c.guardado);
      const int64_t venta = vender_id(v);
      EXPECT_EQ(sql_text("SELECT comprobante_imagen FROM ventas WHERE id = " + std::to_string(venta)), c.guardado);
      const int64_t mixta = vender_id(m);
      EXPECT_EQ(sql_text("SELECT comprobante_imagen FROM pagos_venta WHERE forma_pago = 'TRANSFERENCIA' AND venta_id = " +
                         std::to_string(mixta)),
                c.guardado);
    } else {
      EXPECT_EQ(err("registrar_pago_cuenta", {{"pago", args}}), c.error);
      EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pagos_cuenta"), pagos_antes);
      EXPECT_EQ(rechazo(v), c.error);
      EXPECT_EQ(rechazo(m), c.error);
      EXPECT_EQ(contar("ventas"), ventas_antes);
    }
  }
}

// A credit sale made at the counter leaves a receivable the customer pays.
TEST_F(CuentasCobrar, LaVentaACreditoSePagaConSusComandos) {
  caja_abierta(0);
  const int64_t prod = producto_nuevo("ARROZ", 1, 100);
  const int64_t cli = cliente_con_credito("PEDRO");
  // Two units at 10 make the debt of 20 expected in the debtors' summary. The sale becomes a
  // receivable with the credit flag and the customer set below.
  json v = pedido(json::array({linea(prod, 2, 10)}), "CREDITO");
  v["es_fiado"] = true;
  v["cliente_id"] = cli;
  vender(v);
  auto deudores = ok("resumen_deudores");
  ASSERT_EQ(deudores.size(), 1u);
  // The doubled braces are how fmt writes a literal brace. Comparing text also tells 20.0 from 20,
  // so the debt must be a decimal number and the count an integer.
  EXPECT_EQ(deudores[0].dump(), fmt::format(R"({{"cliente_id":{},"cliente_nombre":"PEDRO","total_deuda":20.0,"num_cuentas":1}})", cli));
  const int64_t id = ok("listar_cuentas_pendientes", {{"clienteId", cli}})[0]["cuenta"]["id"];
  ASSERT_TRUE(pagar(id, 20));
  EXPECT_EQ(estado(id), "PAGADA");
  // A customer whose last receivable is settled disappears from the summary instead of staying
  // with a debt of 0.
  EXPECT_EQ(ok("resumen_deudores"), json::array());
}

// ---------------------------------------------------------------- expected cash

// A cash collection and an expense enter the open session's expected cash
// once each, as the cash commands compute it and as the closing counts it.
TEST_F(CuentasCobrar, ElCobroEnEfectivoYElGastoCuentanUnaVezEnLaCaja) {
  ASSERT_TRUE(invoke("abrir_caja", {{"montoInicial", 100}}));
  const int64_t id = cuenta(80);
  cajero();
  ASSERT_TRUE(pagar(id, 30));
  ASSERT_TRUE(pagar(id, 20, "TRANSFERENCIA"));  // pending: no cash
  sesion_admin();
  ASSERT_TRUE(pagar(id, 10, "TRANSFERENCIA"));  // confirmed, but no cash
  ASSERT_TRUE(invoke("crear_gasto", {{"gasto", {{"descripcion", "Fundas"}, {"monto", 12.5}}}}));
  // 100 at opening plus 30 collected in cash less 12.50 spent gives 117.50. The two transfers,
  // waiting or confirmed, add nothing.
  EXPECT_DOUBLE_EQ(ok("obtener_caja_abierta")["monto_esperado"].get<double>(), 117.5);
  EXPECT_DOUBLE_EQ(ok("listar_sesiones_caja")[0]["monto_esperado"].get<double>(), 117.5);
  // Confirming the pending transfer moves no cash.
  ok("confirmar_pago_cuenta", {{"pagoId", sql_int("SELECT id FROM pagos_cuenta WHERE estado = 'PENDIENTE'")}});
  auto r = ok("cerrar_caja", {{"montoReal", 117.5}});
  EXPECT_DOUBLE_EQ(r["caja"]["monto_esperado"].get<double>(), 117.5);
  EXPECT_DOUBLE_EQ(r["caja"]["diferencia"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(r["total_cobros_efectivo"].get<double>(), 30);
  // Both transfers count here, 20 and 10, because the waiting one was confirmed before closing.
  // They appear in the bank total and not in the expected cash.
  EXPECT_DOUBLE_EQ(r["total_cobros_banco"].get<double>(), 30);
  EXPECT_DOUBLE_EQ(r["total_gastos"].get<double>(), 12.5);
}

// A payment is stored in cents, and the drawer and the history show the same
// expected cash.
TEST_F(CuentasCobrar, UnPagoConFraccionDeCentavoSeGuardaEnCentavos) {
  ASSERT_TRUE(invoke("abrir_caja", {{"montoInicial", 0}}));
  const int64_t id = cuenta(40);
  // 10.125 is rounded to 10.13 before it is stored, and the balance follows from the rounded
  // amount: 40 - 10.13 = 29.87. Comparing the dumped text would expose leftover binary digits that
  // a tolerance would hide.
  auto r = pagar(id, 10.125);
  ASSERT_TRUE(r);
  EXPECT_EQ(sql_text("SELECT monto FROM pagos_cuenta"), "10.13");
  EXPECT_EQ((*r)["saldo"].dump(), "29.87");
  EXPECT_EQ(ok("listar_sesiones_caja")[0]["monto_esperado"].dump(), "10.13");
  EXPECT_EQ(ok("obtener_caja_abierta")["monto_esperado"].dump(), "10.13");
  // The amount is positive but rounds to 0.00, and the rule applies to the rounded value, so no
  // payment of zero is ever written.
  EXPECT_EQ(err("registrar_pago_cuenta", {{"pago", pago(id, 0.004)}}), "El monto debe ser mayor a 0");
}

TEST_F(CuentasCobrar, SinCajaAbiertaElCobroEnEfectivoSeRegistraSinTocarCajas) {
  // Created while no session is open, so cuenta opens and closes one for the sale. The session
  // watched by this test is the later one.
  const int64_t id = cuenta(50);
  // A session closed with 40.00 expected, and none open.
  const int64_t caja = caja_abierta(0);
  ingresar(40, "sencillo del banco");
  cerrar(40);
  ASSERT_TRUE(pagar(id, 10));
  // The cash payment of 10 must not be added to the last closed session: its expected amount stays
  // at 40, while the receivable still drops from 50 to 40.
  EXPECT_EQ(sql_num("SELECT monto_esperado FROM caja WHERE id = " + std::to_string(caja)), 40);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM caja WHERE estado = 'ABIERTA'"), 0);
  EXPECT_DOUBLE_EQ(saldo(id), 40);
}

// ---------------------------------------------------------------- listings

TEST_F(CuentasCobrar, DeudoresYCuentasPendientesPorCliente) {
  EXPECT_EQ(ok("resumen_deudores"), json::array());
  EXPECT_EQ(ok("listar_cuentas_pendientes"), json::array());
  const int64_t zoila = cliente_con_credito("Zoila");
  const int64_t ana = cliente_con_credito("ana");
  const int64_t beto = cliente_con_credito("Beto");
  cuenta(10.5, zoila, "2026-03-01 08:00:00");
  cuenta(4.5, zoila, "2026-03-02 08:00:00");
  const int64_t pagada = cuenta(7, zoila);
  // Settled at once, so these 7 must be missing from the totals: Zoila owes 10.50 + 4.50 = 15 on
  // two receivables, not 22 on three.
  ASSERT_TRUE(pagar(pagada, 7));
  cuenta(30, ana);
  cuenta(1, beto);
  std::vector<std::string> deudores;
  for (const auto& d : ok("resumen_deudores"))
    deudores.push_back(fmt::format("{} {} {}", d["cliente_nombre"].get<std::string>(), d["total_deuda"].get<double>(),
                                   d["num_cuentas"].get<int64_t>()));
  // The largest debt comes first here, whereas the list of receivables further down is sorted by
  // customer name.
  EXPECT_EQ(deudores, (std::vector<std::string>{"ana 30 1", "Zoila 15 2", "Beto 1 1"}));

  // Byte order of the names: capitals first; newest first within a customer.
  std::vector<std::string> todas;
  // A null customer means no filter, the same as leaving the argument out. std::to_string writes
  // six decimals, hence "4.500000" in the expected texts.
  for (const auto& c : ok("listar_cuentas_pendientes", {{"clienteId", nullptr}}))
    todas.push_back(c["cliente_nombre"].get<std::string>() + " " + std::to_string(c["cuenta"]["saldo"].get<double>()));
  EXPECT_EQ(todas, (std::vector<std::string>{"Beto 1.000000", "Zoila 4.500000", "Zoila 10.500000", "ana 30.000000"}));
  auto de_zoila = ok("listar_cuentas_pendientes", {{"clienteId", zoila}});
  ASSERT_EQ(de_zoila.size(), 2u);
  EXPECT_EQ(de_zoila[0]["cuenta"]["created_at"], "2026-03-02 08:00:00");
  EXPECT_EQ(de_zoila[0]["venta_numero"], "NV-000000002");
  EXPECT_EQ(ok("listar_cuentas_pendientes", {{"clienteId", cliente_nuevo("SIN DEUDA")}}), json::array());
}

TEST_F(CuentasCobrar, LaColaDePagosPorConfirmar) {
  EXPECT_EQ(ok("listar_pagos_pendientes_confirmacion"), json::array());
  EXPECT_EQ(ok("contar_pagos_pendientes"), 0);
  cuenta_banco_nueva("Banco Pichincha");
  const int64_t id = cuenta(100);
  cajero();
  auto con_banco = pago(id, 40, "TRANSFERENCIA");
  // The bank created above is the first row of its table in this test, hence the literal 1, which
  // the expected reply repeats.
  con_banco["banco_id"] = 1;
  con_banco["numero_comprobante"] = "REF-9";
  ok("registrar_pago_cuenta", {{"pago", con_banco}});
  // There is no WHERE, so this has to run while the transfer is the only payment. The cheque
  // registered next keeps its own date and is expected ahead of this one.
  sql("UPDATE pagos_cuenta SET fecha = '2026-03-05 10:00:00'");
  // A cheque waits like a transfer: the queue takes what a cashier collects in forms other than
  // cash. It has no bank, so both bank fields must be null.
  ASSERT_TRUE(pagar(id, 10, "CHEQUE"));
  // The queue is the administrator's, who confirms or rejects.
  sesion_admin();
  auto cola = ok("listar_pagos_pendientes_confirmacion");
  ASSERT_EQ(cola.size(), 2u);
  EXPECT_EQ(cola[0]["forma_pago"], "CHEQUE");
  EXPECT_TRUE(cola[0]["banco_id"].is_null());
  EXPECT_TRUE(cola[0]["banco_nombre"].is_null());
  // The account's balance is still 100.0 although 40 and 10 are waiting, since a payment lowers it
  // when confirmed, not before.
  EXPECT_EQ(cola[1].dump(),
            fmt::format(R"({{"acciones":{{"confirmar":true,"rechazar":true}},"banco_id":1,"banco_nombre":"Banco Pichincha","cliente_identificacion":"1710034065","cliente_nombre":"MARIA","comprobante_imagen":null,"cuenta_id":{0},"cuenta_saldo":100.0,"cuenta_total":100.0,"fecha":"2026-03-05 10:00:00","forma_pago":"TRANSFERENCIA","monto":40.0,"numero_comprobante":"REF-9","observacion":null,"pago_id":1,"tiene_comprobante":false,"venta_fecha":"2026-03-01 10:00:00","venta_numero":"NV-000000001"}})",
                        id));
  // A waiting payment whose customer row is gone is counted, not listed.
  sql("PRAGMA foreign_keys = OFF");
  // Enforcement of foreign keys is switched off first because no customer 999 exists and SQLite
  // could otherwise reject the update.
  sql("UPDATE cuentas_por_cobrar SET cliente_id = 999");
  EXPECT_EQ(ok("listar_pagos_pendientes_confirmacion"), json::array());
  EXPECT_EQ(ok("contar_pagos_pendientes"), 2);
}

// ---------------------------------------------------------------- atomicity

// A statement that fails part-way through a command (here a trigger on the
// last table the command writes) leaves every row as it was.
TEST_F(CuentasCobrar, UnFalloAMitadDeComandoNoDejaNadaEscrito) {
  caja_abierta(0);
  const int64_t id = cuenta(50);
  cajero();
  // Made by a cashier so that it is still waiting when the third case tries to confirm it. It is
  // the one payment expected to remain at the end.
  ASSERT_TRUE(pagar(id, 20, "TRANSFERENCIA"));
  const int64_t pendiente = ultimo_pago();
  sesion_admin();
  struct Caso {
    const char* nombre;
    const char* disparador;
    const char* comando;
    json args;
  };
  // In each case the payment is written before the receivable's balance, so the trigger fires when
  // there is already something to undo.
  const Caso casos[] = {
      {"cobro en efectivo, al recalcular el saldo", "BEFORE UPDATE ON cuentas_por_cobrar", "registrar_pago_cuenta",
       {{"pago", pago(id, 10)}}},
      {"cobro confirmado, al recalcular el saldo", "BEFORE UPDATE ON cuentas_por_cobrar", "registrar_pago_cuenta",
       {{"pago", pago(id, 10, "TRANSFERENCIA")}}},
      {"confirmación, al recalcular el saldo", "BEFORE UPDATE ON cuentas_por_cobrar", "confirmar_pago_cuenta",
       {{"pagoId", pendiente}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // RAISE(ABORT) undoes just the statement that fired the trigger. Earlier changes of the same
    // command disappear only if the command runs them in one transaction and rolls it back, which
    // is what the comparison checks.
    sql(std::string("CREATE TRIGGER falla_a_mitad ") + c.disparador + " BEGIN SELECT RAISE(ABORT, 'fallo provocado'); END");
    // Taken once the trigger exists, so the command is the only thing that runs between the two
    // fingerprints.
    auto antes = huella_db(*ctx_.db);
    EXPECT_EQ(err(c.comando, c.args), "fallo provocado");
    EXPECT_TRUE(huella_db(*ctx_.db) == antes);
    // Every case creates a trigger of this name, so the next creation would fail if it stayed, and
    // it would also block later updates.
    sql("DROP TRIGGER falla_a_mitad");
  }
  EXPECT_EQ(sql_text("SELECT group_concat(monto || ' ' || estado) FROM pagos_cuenta"), "20.0 PENDIENTE");
}

// ---------------------------------------------------------------- indexes

TEST_F(CuentasCobrar, LasConsultasDeLasPantallasUsanIndices) {
  const char* consultas[] = {
      "SELECT * FROM pagos_cuenta p WHERE p.estado = 'PENDIENTE' ORDER BY p.fecha DESC, p.id DESC",
      "SELECT COUNT(*) FROM pagos_cuenta WHERE estado = 'PENDIENTE'",
      "SELECT * FROM cuentas_por_cobrar k WHERE k.estado = 'PENDIENTE'",
      "SELECT * FROM cuentas_por_cobrar k WHERE k.cliente_id = 1 AND k.estado = 'PENDIENTE'",
      "SELECT * FROM pagos_cuenta p WHERE p.cuenta_id = 1",
      "SELECT id, monto_total FROM cuentas_por_cobrar WHERE venta_id = 1 AND estado != 'ANULADA'",
  };
  for (const char* q : consultas) {
    auto db = ctx_.db->lock();
    auto st = db->prepare(std::string("EXPLAIN QUERY PLAN ") + q);
    while (st.step()) {
      // Column 3 of EXPLAIN QUERY PLAN describes the step: SEARCH means rows are found by key or
      // index, SCAN that a whole table or index is walked. A scan over a covering index also
      // begins with SCAN and fails here.
      EXPECT_FALSE(st.text(3).starts_with("SCAN")) << q << "\n" << st.text(3);
    }
  }
}

}  // namespace
}  // namespace pos::test
