// Issued withholding vouchers through the command boundary: creation with
// its checks, numbering and totals, the purchase's payable lowered and given
// back on voiding in the same transaction, who may create and void them,
// retrieval and the listing by dates.
#include <gtest/gtest.h>

#include "contabilidad/fecha_contable.hpp"
#include "contabilidad/documentos_contables.hpp"
#include "contabilidad/retenciones_emitidas.hpp"
#include "test_contabilidad_fixture.hpp"

namespace pos::test {
namespace {

// Starts each test with one supplier and one purchase of 100 + 15 that has no payable. Tests that
// need a payable add their own.
class RetencionesContables : public ConRetenciones<PosTest> {
 protected:
  RetencionesContables() {
    // The role is cashier, so it is the purchases permission that lets these tests create and void
    // vouchers, not the role. The name is what the voucher stores as its user.
    sesion_como(7, "Contadora Ana", "CAJERO", R"({"gestionar_compras": true})");
    prov_ = proveedor("Distribuidora Ñandú & Cía");
    compra_ = compra(prov_);
  }
  int64_t prov_ = 0, compra_ = 0;
};

TEST_F(RetencionesContables, CreaConSuNumeroTotalesYLineasNormalizadas) {
  // Types in mixed case and a code with blanks around it must come back as RENTA, IVA and 312. The
  // third amount, 1.375, has half a cent to round.
  json in = pedido_retencion(compra_, json::array({item("renta", "  312 ", 100, 1, 1), item("Iva", "725", 15, 30, 4.5),
                                                   item("RENTA", "3440", 50, 2.75, 1.375)}));
  // The reference number is optional: without it the voucher is created and later reads back as
  // null.
  in.erase("numero_documento_referencia");
  in["observacion"] = "pago parcial";
  json r = crear_retencion(in);
  EXPECT_EQ(r["numero"], "RET-000001");
  // The line of 1.375 is rounded to 1.38 and added to 1, giving 2.38. With the 4.5 of VAT the
  // total is 6.88.
  EXPECT_DOUBLE_EQ(r["subtotal_renta"].get<double>(), 2.38);
  EXPECT_DOUBLE_EQ(r["subtotal_iva"].get<double>(), 4.5);
  EXPECT_DOUBLE_EQ(r["total"].get<double>(), 6.88);
  const int64_t id = r["id"];
  EXPECT_EQ(ret(id, "estado_sri"), "NO_APLICA");
  EXPECT_EQ(ret(id, "usuario"), "Contadora Ana");
  EXPECT_EQ(ret(id, "proveedor_id"), std::to_string(prov_));
  // The request gives no date for the referenced document, so the purchase's own date is copied.
  EXPECT_EQ(ret(id, "fecha_documento_referencia"), "2024-05-31 10:20:30");
  EXPECT_EQ(ret(id, "tipo_documento_referencia"), "01");
  // Stored amounts are whole cents: nothing keeps 2.3749999.
  EXPECT_EQ(ret(id, "total"), "6.88");

  json o = ok("contabilidad_obtener_retencion", {{"id", id}});
  EXPECT_EQ(o["numero"], "RET-000001");
  EXPECT_EQ(o["compra_id"], compra_);
  EXPECT_EQ(o["proveedor_nombre"], "Distribuidora Ñandú & Cía");
  EXPECT_EQ(o["proveedor_ruc"], "1790011111001");
  EXPECT_TRUE(o["numero_documento_referencia"].is_null());
  EXPECT_EQ(o["anulada"], false);
  EXPECT_EQ(o["observacion"], "pago parcial");
  // VAT first, then income tax in the order entered.
  ASSERT_EQ(o["items"].size(), 3u);
  EXPECT_EQ(o["items"][0], item("IVA", "725", 15, 30, 4.5));
  EXPECT_EQ(o["items"][1], item("RENTA", "312", 100, 1, 1));
  EXPECT_EQ(o["items"][2]["codigo_sri"], "3440");
  EXPECT_DOUBLE_EQ(o["items"][2]["valor"].get<double>(), 1.38);

  EXPECT_EQ(crear_retencion(pedido_retencion(compra_))["numero"], "RET-000002");
}

// Runs each invalid request against the same purchase and checks its exact message. Both tables
// must stay empty after each one, so a voucher header left without its lines would show as well.
TEST_F(RetencionesContables, CadaRechazoDeCreacionNoEscribeNada) {
  const int64_t anulada = compra(prov_);
  // Voided directly in the table, to get a purchase that exists but cannot take a voucher.
  sql("UPDATE compras SET estado = 'ANULADA' WHERE id = " + std::to_string(anulada));
  struct Caso {
    std::string nombre;
    json input;
    std::string error;
  };
  const Caso casos[] = {
      {"sin líneas", pedido_retencion(compra_, json::array()),
       "Debe agregar al menos una línea de retención (RENTA o IVA)"},
      {"tipo con blanco", pedido_retencion(compra_, json::array({item(" IVA", "725", 15, 30, 4.5)})),
       "Tipo inválido: ' IVA'. Solo RENTA o IVA."},
      {"tipo inválido antes que valor negativo",
       pedido_retencion(compra_, json::array({item("ICE", "1", 1, 1, 1), item("IVA", "725", 15, 30, -1)})),
       "Tipo inválido: 'ICE'. Solo RENTA o IVA."},
      {"código en blanco", pedido_retencion(compra_, json::array({item("IVA", "   ", 15, 30, 4.5)})),
       "Cada línea requiere código SRI"},
      // Only codes of the authority's table: anything else breaks the ATS.
      {"código fuera de la tabla", pedido_retencion(compra_, json::array({item("RENTA", "<&>", 100, 1, 1)})),
       "El código de retención '<&>' de RENTA no está en la tabla del SRI"},
      {"código de renta como iva", pedido_retencion(compra_, json::array({item("IVA", "312", 15, 30, 4.5)})),
       "El código de retención '312' de IVA no está en la tabla del SRI"},
      {"código de iva como renta", pedido_retencion(compra_, json::array({item("renta", "725", 100, 1, 1)})),
       "El código de retención '725' de RENTA no está en la tabla del SRI"},
      {"valor negativo", pedido_retencion(compra_, json::array({item("IVA", "725", 15, 30, -0.01)})),
       "Base y valor deben ser positivos"},
      {"base negativa", pedido_retencion(compra_, json::array({item("RENTA", "312", -1, 1, 0)})),
       "Base y valor deben ser positivos"},
      {"porcentaje negativo", pedido_retencion(compra_, json::array({item("RENTA", "312", 1, -1, 0)})),
       "El porcentaje de retención no puede ser negativo"},
      {"compra inexistente", pedido_retencion(999), "Compra no encontrada"},
      {"compra anulada", pedido_retencion(anulada), "No se puede emitir retención sobre una compra anulada"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(err("contabilidad_crear_retencion", {{"input", c.input}}), c.error);
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retenciones_emitidas"), 0);
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retencion_emitida_detalles"), 0);
  }
  // Zero withheld is a line like any other.
  EXPECT_EQ(crear_retencion(pedido_retencion(compra_, json::array({item("IVA", "725", 0, 0, 0)})))["total"], 0.0);
}

TEST_F(RetencionesContables, SoloQuienGestionaComprasCreaYAnula) {
  // Created while the permitted user is still in session, so the cases below have a real voucher
  // to try to void.
  const int64_t id = retencion(compra_);
  struct Caso {
    std::string nombre;
    std::function<void()> sesion;
    std::string crear, anular;
  };
  // Each case changes the session through a lambda, run at the start of its turn. The session
  // stays changed until the next case or `sesion_admin` replaces it.
  const Caso casos[] = {
      {"sin sesión", [&] { sin_sesion(); }, "Debe iniciar sesión para registrar retenciones",
       "Debe iniciar sesión para anular retenciones"},
      {"cajero sin permiso", [&] { sesion_como(9, "Cajero", "CAJERO", R"({"gestionar_compras": false})"); },
       "No tiene permiso para registrar retenciones", "No tiene permiso para anular retenciones"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.sesion();
    EXPECT_EQ(err("contabilidad_crear_retencion", {{"input", pedido_retencion(compra_)}}), c.crear);
    EXPECT_EQ(err("contabilidad_anular_retencion", {{"id", id}}), c.anular);
    // Still the one voucher created at the start: the refused creation added none.
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retenciones_emitidas"), 1);
    EXPECT_EQ(ret(id, "anulada"), "0");
    // Reading is the documents screen's, which needs the purchases permission too.
    auto leida = invoke("contabilidad_obtener_retencion", {{"id", id}});
    // Has to stop the test if the read succeeds, because the next line looks at the error.
    ASSERT_FALSE(leida.has_value());
    // The kind of error depends on whether there is a session at all: forbidden with one, no
    // session without.
    EXPECT_EQ(leida.error().tipo, ctx_.sesion->get() ? TipoError::Prohibido : TipoError::SinSesion);
  }
  sesion_admin();
  EXPECT_EQ(ret(retencion(compra_), "usuario"), "ADMINISTRADOR");
}

TEST_F(RetencionesContables, NumerosAnuladosNoSeReutilizan) {
  const int64_t id = retencion(compra_);
  // The number is forced so that the highest one in the table belongs to a voucher that is then
  // voided.
  sql("UPDATE retenciones_emitidas SET numero = 'RET-000123' WHERE id = " + std::to_string(id));
  ok("contabilidad_anular_retencion", {{"id", id}});
  // Numbering continues from the voided 123 to 124, so a voided voucher still occupies its number.
  EXPECT_EQ(crear_retencion(pedido_retencion(compra_))["numero"], "RET-000124");
  sql("UPDATE retenciones_emitidas SET numero = 'RET-999999' WHERE id = " + std::to_string(id));
  // Six digits are a minimum width, not a limit: 999999 is followed by a seven-digit number.
  EXPECT_EQ(crear_retencion(pedido_retencion(compra_))["numero"], "RET-1000000");
}

// The payable drops by what is withheld, never below zero, and voiding gives
// back exactly what the voucher took: no more than it owed before.
TEST_F(RetencionesContables, CuentaPorPagarBajaYAnularDevuelveLoQueSeTomo) {
  struct Caso {
    std::string nombre;
    double saldo;
    std::string estado;
    double saldo_tras_crear;
    std::string estado_tras_crear;
    std::string estado_tras_anular;
  };
  // Each voucher withholds 5.5. A balance of 50 drops to 44.5, while one of 3.25 stops at 0 and
  // becomes PAGADA. Voiding then gives back 3.25, not 5.5, so the voucher has to know how much it
  // really took.
  const Caso casos[] = {
      {"saldo mayor", 50, "PENDIENTE", 44.5, "PENDIENTE", "PENDIENTE"},
      {"saldo menor", 3.25, "PENDIENTE", 0, "PAGADA", "PENDIENTE"},
      {"saldo igual", 5.5, "PENDIENTE", 0, "PAGADA", "PENDIENTE"},
      {"ya pagada", 0, "PAGADA", 0, "PAGADA", "PAGADA"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new purchase for each case, so that its voucher finds only the payable of that case.
    const int64_t k = compra(prov_);
    const int64_t cuenta = cuenta_por_pagar(k, c.saldo, c.estado);
    const int64_t id = retencion(k);
    EXPECT_DOUBLE_EQ(saldo(cuenta), c.saldo_tras_crear);
    EXPECT_EQ(estado_cuenta(cuenta), c.estado_tras_crear);
    ok("contabilidad_anular_retencion", {{"id", id}});
    EXPECT_DOUBLE_EQ(saldo(cuenta), c.saldo);
    EXPECT_EQ(estado_cuenta(cuenta), c.estado_tras_anular);
  }
}

TEST_F(RetencionesContables, CompraDeContadoNoCreaCuentaYUnaCuentaAnuladaNoRecibeNada) {
  // This purchase has no payable: the voucher is created all the same and does not open one.
  retencion(compra_);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM cuentas_por_pagar"), 0);

  const int64_t k = compra(prov_);
  // Inserted before the live one, so code that simply took the purchase's first payable would
  // lower the wrong balance.
  const int64_t anulada = cuenta_por_pagar(k, 80, "ANULADA");
  const int64_t viva = cuenta_por_pagar(k, 80);
  const int64_t id = retencion(k);
  EXPECT_DOUBLE_EQ(saldo(anulada), 80);
  // 80 - 5.5 = 74.5, taken from the live payable only.
  EXPECT_DOUBLE_EQ(saldo(viva), 74.5);
  // The purchase is voided meanwhile: its payable gets nothing back.
  sql("UPDATE cuentas_por_pagar SET estado = 'ANULADA' WHERE id = " + std::to_string(viva));
  ok("contabilidad_anular_retencion", {{"id", id}});
  EXPECT_DOUBLE_EQ(saldo(viva), 74.5);
  EXPECT_EQ(estado_cuenta(viva), "ANULADA");
}

// A trigger makes every update of the payables fail, to show that the voucher and the change of
// balance succeed or fail together, both on creation and on voiding.
TEST_F(RetencionesContables, SiLaCuentaNoSePuedeBajarNoQuedaLaRetencion) {
  const int64_t cuenta = cuenta_por_pagar(compra_, 50);
  sql("CREATE TRIGGER bloquear_cxp BEFORE UPDATE ON cuentas_por_pagar BEGIN SELECT RAISE(ABORT, 'cuenta bloqueada'); "
      "END");
  // The trigger's own message reaches the caller as the command's error.
  EXPECT_EQ(err("contabilidad_crear_retencion", {{"input", pedido_retencion(compra_)}}), "cuenta bloqueada");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retenciones_emitidas"), 0);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retencion_emitida_detalles"), 0);
  EXPECT_DOUBLE_EQ(saldo(cuenta), 50);

  // Nor is a voucher voided without its amount given back.
  sql("DROP TRIGGER bloquear_cxp");
  // Needs the trigger gone: this voucher must lower the balance to 44.5 before its voiding can be
  // made to fail.
  const int64_t id = retencion(compra_);
  sql("CREATE TRIGGER bloquear_cxp BEFORE UPDATE ON cuentas_por_pagar BEGIN SELECT RAISE(ABORT, 'cuenta bloqueada'); "
      "END");
  EXPECT_EQ(err("contabilidad_anular_retencion", {{"id", id}}), "cuenta bloqueada");
  EXPECT_EQ(ret(id, "anulada"), "0");
  EXPECT_DOUBLE_EQ(saldo(cuenta), 44.5);
}

TEST_F(RetencionesContables, AnularAnotaElMotivoUnaSolaVez) {
  json in = pedido_retencion(compra_);
  in["observacion"] = "pago parcial";
  const int64_t con_nota = crear_retencion(in)["id"];
  const int64_t sin_nota = retencion(compra_);
  const int64_t autorizada = retencion(compra_);
  sql("UPDATE retenciones_emitidas SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(autorizada));

  EXPECT_TRUE(ok("contabilidad_anular_retencion", {{"id", con_nota}, {"motivo", nullptr}}).is_null());
  // The reason is appended to the existing note after a separator, and a null reason is recorded
  // as "Sin motivo". With no earlier note, the text starts directly with ANULADA.
  EXPECT_EQ(ret(con_nota, "observacion"), "pago parcial · ANULADA: Sin motivo");
  ok("contabilidad_anular_retencion", {{"id", sin_nota}, {"motivo", "Error de digitación"}});
  EXPECT_EQ(ret(sin_nota, "observacion"), "ANULADA: Error de digitación");
  ok("contabilidad_anular_retencion", {{"id", autorizada}});
  // Voiding sets its own flag and leaves the authority's state as it was.
  EXPECT_EQ(ret(autorizada, "estado_sri"), "AUTORIZADA");
  EXPECT_EQ(ok("contabilidad_obtener_retencion", {{"id", autorizada}})["anulada"], true);

  EXPECT_EQ(err("contabilidad_anular_retencion", {{"id", sin_nota}}), "La retención ya está anulada");
  // The second attempt fails and adds nothing to the note.
  EXPECT_EQ(ret(sin_nota, "observacion"), "ANULADA: Error de digitación");
  EXPECT_EQ(err("contabilidad_anular_retencion", {{"id", 999}}), "Retención no encontrada");
  // Three vouchers of two lines each: voiding keeps the lines.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retencion_emitida_detalles"), 6);
}

// What a voucher's state allows, as the list gives it, and what the void
// accepts; the emission's and the RIDE's refusals by state are
// the same rule (contabilidad::acciones_documento_contable), tested with
// the debit notes and settlements.
TEST_F(RetencionesContables, LasAccionesDeLaListaSonLasQueAceptaLaAnulacion) {
  // `ajuste` is the SET part of an UPDATE that puts a new voucher into the state under test. Empty
  // leaves it as created.
  struct Caso {
    std::string nombre, ajuste;
    bool emitir_sri, anular, ride;
  };
  const std::vector<Caso> casos = {
      {"sin emitir", "", true, true, false},
      {"pendiente", "estado_sri = 'PENDIENTE'", true, true, false},
      {"rechazada", "estado_sri = 'RECHAZADA'", true, true, false},
      // Annulled at the authority's portal, its annulment is recorded here.
      {"autorizada", "estado_sri = 'AUTORIZADA'", false, true, true},
      // Sent and not answered: the void waits for the authority's answer.
      {"en el sri", "estado_sri = 'PENDIENTE', xml_firmado = '<comprobanteRetencion/>'", true, false, false},
      {"anulada", "anulada = 1", false, false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const int64_t id = retencion(compra_);
    if (!c.ajuste.empty()) sql("UPDATE retenciones_emitidas SET " + c.ajuste + " WHERE id = " + std::to_string(id));
    // Starts as a readable text, so that a voucher missing from the list shows that message in the
    // failed comparison.
    json en_lista = "no está en la lista";
    for (const auto& f : ok("contabilidad_listar_retenciones", {{"fechaDesde", nullptr}, {"fechaHasta", nullptr}}))
      if (f["id"] == id) en_lista = f["acciones"];
    // Compares the whole object, so an action added to or removed from the list's answer fails
    // here too.
    EXPECT_EQ(en_lista, json({{"emitir_sri", c.emitir_sri}, {"anular", c.anular}, {"ride", c.ride}}));
    // The void takes what the list offers: an authorised voucher too
    // (annulled at the authority's portal first), never one the authority
    // is still deciding on.
    EXPECT_EQ(invoke("contabilidad_anular_retencion", {{"id", id}}).has_value(), c.anular);
  }
}

TEST_F(RetencionesContables, ObtenerSinFilaRelacionadaNoLaEncuentra) {
  const int64_t id = retencion(compra_);
  // A supplier without RUC still gives a readable voucher, with null in that field. Only a missing
  // related row makes it not found.
  sql("UPDATE proveedores SET ruc = NULL WHERE id = " + std::to_string(prov_));
  EXPECT_TRUE(ok("contabilidad_obtener_retencion", {{"id", id}})["proveedor_ruc"].is_null());
  EXPECT_EQ(err("contabilidad_obtener_retencion", {{"id", 999}}), "Retención no encontrada");
  // Foreign keys are switched off so that the purchase can be deleted from under its voucher.
  sql("PRAGMA foreign_keys = OFF");
  sql("DELETE FROM compra_detalles; DELETE FROM compras WHERE id = " + std::to_string(compra_));
  EXPECT_EQ(err("contabilidad_obtener_retencion", {{"id", id}}), "Retención no encontrada");
}

TEST_F(RetencionesContables, ListaPorDiasIncluidosLaMasNuevaPrimero) {
  // Three vouchers placed around the edges of May: the last second of April, the last second of
  // May and the first second of June.
  const int64_t a = retencion(compra_), b = retencion(compra_), c = retencion(compra_);
  sql("UPDATE retenciones_emitidas SET fecha_emision = '2024-04-30 23:59:59' WHERE id = " + std::to_string(a));
  sql("UPDATE retenciones_emitidas SET fecha_emision = '2024-05-31 23:59:59' WHERE id = " + std::to_string(b));
  sql("UPDATE retenciones_emitidas SET fecha_emision = '2024-06-01 00:00:00' WHERE id = " + std::to_string(c));
  ok("contabilidad_anular_retencion", {{"id", b}});

  json mayo = ok("contabilidad_listar_retenciones", {{"fechaDesde", "2024-05-01"}, {"fechaHasta", "2024-05-31"}});
  // Only the one from 31 May at 23:59:59 is returned, so the end date covers its whole day. It is
  // listed although it has been voided.
  ASSERT_EQ(mayo.size(), 1u);
  EXPECT_EQ(mayo[0]["id"], b);
  EXPECT_EQ(mayo[0]["anulada"], true);
  EXPECT_EQ(mayo[0]["proveedor_nombre"], "Distribuidora Ñandú & Cía");
  EXPECT_EQ(mayo[0]["numero_documento_referencia"], "001-002-000000123");
  EXPECT_DOUBLE_EQ(mayo[0]["total"].get<double>(), 5.5);

  // A null start and an absent end both mean no limit on that side.
  json todas = ok("contabilidad_listar_retenciones", {{"fechaDesde", nullptr}});
  ASSERT_EQ(todas.size(), 3u);
  // June comes first and April last. The creation order is the reverse, so the newest are listed
  // first.
  EXPECT_EQ(todas[0]["id"], c);
  EXPECT_EQ(todas[2]["id"], a);
  EXPECT_TRUE(ok("contabilidad_listar_retenciones", {{"fechaHasta", "no es fecha"}}).empty());
}

TEST(NumDocSustento, QuinceDigitosDeLoQueSeEscribio) {
  // Keeps the digits, takes the last fifteen and pads on the left with zeros. The hyphenated parts
  // are not padded one by one: 001-002-123 becomes 001002123 with six zeros in front. Seventeen
  // digits lose their first two.
  const std::pair<std::string, std::string> casos[] = {
      {"001-002-123", "000000001002123"},
      {"F-123", "000000000000123"},
      {"12345678901234567", "345678901234567"},
      {"sin dígitos", "000000000000000"},
      {"001-002-000000123", "001002000000123"},
  };
  for (const auto& [entrada, esperado] : casos) EXPECT_EQ(normalizar_num_doc_sustento(entrada), esperado) << entrada;
}

TEST(FechaContable, DiaMesAnioDeLaFechaGuardada) {
  // The parts are only reordered: an optional time is dropped, nothing is padded, so 24-3-5 gives
  // 5/3/24, and the calendar is not consulted, so 30 February passes.
  const std::pair<std::string, std::string> bien[] = {
      {"2024-03-05", "05/03/2024"}, {"2024-03-05 10:11:12", "05/03/2024"}, {"24-3-5", "5/3/24"},
      {"2024-02-30", "30/02/2024"}};
  for (const auto& [entrada, esperado] : bien) EXPECT_EQ(convertir_fecha_ddmmaaaa(entrada), esperado) << entrada;
  // The slash format, a missing day, an empty text and a leading blank are all refused, and the
  // error repeats the text as received.
  for (const std::string mal : {"05/03/2024", "2024-03", "", " 2024-03-05"})
    EXPECT_EQ(convertir_fecha_ddmmaaaa(mal).error(), "Fecha inválida: " + mal) << mal;
}

// The supplier's type read whatever its letter case (accents included) and
// blanks; a type the authority does not take is refused, never sent as
// another kind of taxpayer.
TEST(IdentificacionSujeto, CodigoDelTipoSinImportarMayusculas) {
  // An empty `codigo` means that the type must be refused.
  struct Caso {
    std::optional<std::string> tipo;
    std::string numero;
    std::optional<std::string> codigo;
  };
  // A written type wins over the number: RUC with ten digits is still 04. With no type or only
  // blanks the number decides: thirteen digits give 04, ten give 05 and AB12 gives 06.
  const Caso casos[] = {
      {"RUC", "1712345678", "04"},          {"ruc", "1790011111001", "04"},    {"Cedula", "1712345678", "05"},
      {"Cédula", "1712345678", "05"},       {"CÉDULA", "1712345678", "05"},    {" pasaporte ", "1790011111001", "06"},
      {std::nullopt, "1790011111001", "04"}, {"", "1712345678", "05"},          {"  ", "AB12", "06"},
      {"DNI", "1712345678", std::nullopt},  {"CONSUMIDOR_FINAL", "1712345678", std::nullopt},
  };
  for (const auto& c : casos) {
    auto r = contabilidad::codigo_identificacion(c.tipo, c.numero, "del proveedor");
    // Turns the result into an optional, so accepted codes and refusals are checked by the same
    // comparison.
    EXPECT_EQ(r ? std::optional(*r) : std::nullopt, c.codigo) << c.tipo.value_or("NULL") << " " << c.numero;
    if (!r) {
      // The third argument names whose identification it is, and the message must contain it so
      // the user knows which record to correct.
      EXPECT_NE(r.error().find("del proveedor"), std::string::npos) << r.error();
    }
  }
}

}  // namespace
}  // namespace pos::test
