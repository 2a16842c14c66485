// The RIDE of authorised debit notes and purchase settlements read back with
// pdftotext, and their e-mail through the fake relay with its log and retry
// queue. Voided and never authorised documents have neither.
#include <gtest/gtest.h>

#include "fakes/fake_relay.hpp"
#include "comprobantes/correo_facturas.hpp"
#include "support/fixture.hpp"
#include "test_pdf_herramientas.hpp"
#include "util/imagen.hpp"

namespace pos::test {
namespace {

// Stored as both access key and authorisation number of whatever document autorizar touches, so it
// is not unique across documents. Tests that must tell two documents apart use the id.
constexpr const char* kClave = "0503202403179001234500110010020000000071234567811";

// Base for tests that create a document through its real command, force it to the authorised state
// by SQL, then ask for its RIDE or mail it. The relay member exists in all of them, but its
// address reaches config only when relay_configurado is called.
class RideCorreoContable : public PosTest {
 protected:
  RideCorreoContable() {
    // The commands run under this session and its two permissions. The mail test drops the session
    // at its end to see the command refused without one.
    sesion_como(7, "Lucía Contable", "CAJERO", R"({"gestionar_compras": true, "crear_nota_credito": true})");
    // The name holds an ñ on purpose: it is looked for in the PDF text and in mail subjects, so a
    // loss of UTF-8 on either path shows up.
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('nombre_negocio', 'Comercial Ñandú'), "
        "('ruc', '1790012344001')");
    // This address is printed on the debit note's RIDE. The mails in these tests go to the address
    // passed to the command instead.
    sql("INSERT INTO clientes (nombre, identificacion, tipo_identificacion, direccion, email) VALUES "
        "('Ferretería Sur', '1790011111001', 'RUC', 'Calle Sur', 'compras@sur.ec')");
    cliente_ = sql_int("SELECT MAX(id) FROM clientes");
    sql("INSERT INTO proveedores (nombre, ruc, tipo_identificacion) VALUES ('Juan Agricultor', '1712345678', 'CEDULA')");
    proveedor_ = sql_int("SELECT MAX(id) FROM proveedores");
    // A free function sets the wait, so the value outlives the fixture object. The destructor puts
    // it back to 0, otherwise later tests in the same process would inherit 1500 ms.
    fijar_espera_relay_ms(1500);
  }
  ~RideCorreoContable() override { fijar_espera_relay_ms(0); }

  // Documents as emission leaves them once authorised.
  int64_t nota_autorizada(const std::string& numero = "001-002-000000007") {
    // The two charges add up to 10 + 2.5 = 12.50. With 15 % tax that is 14.375, which the RIDE
    // test expects rounded as 14.38.
    int64_t id = ok("contabilidad_crear_nota_debito",
                    {{"input", {{"cliente_id", cliente_},
                                {"num_doc_modificado", "001-001-000000123"},
                                {"aplica_iva", true},
                                {"motivos", json::array({{{"razon", "Intereses por mora"}, {"valor", 10}},
                                                         {{"razon", "Gastos de cobranza"}, {"valor", 2.5}}})}}}})
                     .get<int64_t>();
    autorizar("notas_debito", id, numero);
    return id;
  }
  int64_t liquidacion_autorizada(const std::string& numero = "001-002-000000007") {
    // The line is worth 2 × 10.5 = 21, less the discount of 1 gives 20.00, and 15 % tax adds 3.00.
    // The RIDE test looks for 20.00 and for the total 23.00, so changing these inputs breaks it.
    int64_t id = ok("contabilidad_crear_liquidacion_compra",
                    {{"input", {{"proveedor_id", proveedor_},
                                {"items", json::array({{{"descripcion", "Maíz"}, {"cantidad", 2},
                                                        {"precio_unitario", 10.5}, {"descuento", 1},
                                                        {"iva_porcentaje", 15}}})}}}})
                     .get<int64_t>();
    autorizar("liquidaciones_compra", id, numero);
    return id;
  }
  // Writes the result of an authorisation straight into the row, so no certificate or authority is
  // needed. The signed XML carries the table name, which lets a mail test prove whose XML was
  // attached. Dates are stored year first so that the RIDE tests can tell a formatted date from a
  // raw one.
  void autorizar(const std::string& tabla, int64_t id, const std::string& numero) {
    sql("UPDATE " + tabla + " SET estado_sri = 'AUTORIZADA', numero = '" + numero + "', numero_factura = '" + numero +
        "', clave_acceso = '" + kClave + "', autorizacion_sri = '" + kClave +
        "', fecha_autorizacion = '2024-03-05 10:11:12', fecha_emision = '2024-03-05 09:00:00', "
        "xml_firmado = '<firmado>" + tabla + "</firmado>' WHERE id = " + std::to_string(id));
  }

  // The command answers with a JSON array of byte values, which is rebuilt into a file because
  // pdftotext reads from disk. The file name is fixed, so a second call overwrites the first PDF;
  // the returned text is unaffected.
  std::string texto_ride(const std::string& comando, int64_t id) {
    json bytes = ok(comando, {{"id", id}});
    std::vector<uint8_t> pdf;
    for (const auto& b : bytes) pdf.push_back(b.get<uint8_t>());
    auto ruta = dir_.path() / "ride.pdf";
    test_impresion::escribir(ruta, pdf);
    return test_impresion::texto_pdf(ruta);
  }

  // Kept out of the constructor so that the RIDE tests run with no mail service set. INSERT OR
  // REPLACE makes it repeatable: the queue test empties the URL and calls this again to restore
  // it.
  void relay_configurado() {
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('email_service_url', '" + relay_.url() +
        "'), ('email_service_api_key', 'clave-del-relay')");
  }
  // Builds the command's arguments and sends nothing itself, so the same call serves accepted and
  // refused mails.
  json enviar(const std::string& tipo, int64_t id, const std::string& email) {
    return json{{"tipoDoc", tipo}, {"docId", id}, {"email", email}};
  }
  // Condenses a log row to state/attempts/error, for example "PENDIENTE/1/Error enviando email:
  // x". Without COALESCE a NULL error would turn the whole SQL concatenation into NULL.
  std::string fila_log(int64_t n) {
    return sql_text("SELECT estado || '/' || intentos || '/' || COALESCE(ultimo_error, '<null>') FROM email_doc_log "
                    "WHERE id = " + std::to_string(n));
  }

  int64_t cliente_ = 0, proveedor_ = 0;
  FakeRelay relay_;
};

TEST_F(RideCorreoContable, RideDeDocumentosAutorizadosSeLeeDeVuelta) {
  // Must be set before the PDFs are generated, since both RIDEs are expected to print SI for the
  // accounting obligation.
  sql("UPDATE contabilidad_config SET obligado_contabilidad = 1 WHERE id = 1");
  const std::string liq = texto_ride("contabilidad_generar_ride_liquidacion_pdf", liquidacion_autorizada());
  // The authorisation time printed as every RIDE prints dates, never as stored.
  for (const char* esperado : {"LIQUIDACIÓN DE COMPRA", "001-002-000000007", kClave, "05/03/2024",
                               "05/03/2024 10:11:12", "Juan Agricultor", "1712345678", "Maíz", "20.00",
                               "IMPORTE TOTAL", "23.00", "Comercial Ñandú"})
    EXPECT_NE(liq.find(esperado), std::string::npos) << esperado << "\n" << liq;
  // The stored form must not appear anywhere in the text, which also covers the issue date and not
  // just the authorisation time.
  EXPECT_EQ(liq.find("2024-03-05"), std::string::npos) << liq;
  EXPECT_NE(liq.find("OBLIGADO A LLEVAR CONTABILIDAD: SI"), std::string::npos) << liq;

  // The debit note takes the same number and key as the settlement above; they are separate
  // tables, and the title and party name tell the two PDFs apart.
  const std::string nd = texto_ride("contabilidad_generar_ride_nota_debito_pdf", nota_autorizada());
  for (const char* esperado : {"NOTA DE DÉBITO", "Modifica documento: FACTURA 001-001-000000123", "Ferretería Sur",
                               "Intereses por mora", "Gastos de cobranza", "VALOR TOTAL", "14.38", "compras@sur.ec",
                               "OBLIGADO A LLEVAR CONTABILIDAD: SI", "05/03/2024 10:11:12"})
    EXPECT_NE(nd.find(esperado), std::string::npos) << esperado << "\n" << nd;
  EXPECT_EQ(nd.find("2024-03-05"), std::string::npos) << nd;
}

TEST_F(RideCorreoContable, SinRideNiCorreoLoAnuladoYLoNoAutorizado) {
  // With a working relay configured, an empty request list later proves that the document's state
  // stopped the mail, not a missing service.
  relay_configurado();
  // One row per document type. The field documento is the opening of the refusal text, completed
  // below with the reason, as in "La liquidación" + " está anulada".
  struct Caso {
    std::string tabla, tipo, ride, documento;
    std::function<int64_t()> crear;
  };
  const Caso casos[] = {
      {"notas_debito", "NOTA_DEBITO", "contabilidad_generar_ride_nota_debito_pdf", "La nota de débito",
       [&] { return nota_autorizada(); }},
      {"liquidaciones_compra", "LIQUIDACION", "contabilidad_generar_ride_liquidacion_pdf", "La liquidación",
       [&] { return liquidacion_autorizada(); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tabla);
    // Both documents start out authorised, so the single column changed next is the sole cause of
    // the refusal. The voided one keeps its AUTORIZADA state, which shows that voiding alone is
    // enough.
    int64_t anulada = c.crear(), sin_autorizar = c.crear();
    sql("UPDATE " + c.tabla + " SET anulada = 1 WHERE id = " + std::to_string(anulada));
    sql("UPDATE " + c.tabla + " SET estado_sri = 'RECHAZADA' WHERE id = " + std::to_string(sin_autorizar));
    for (int64_t id : {anulada, sin_autorizar}) {
      const std::string e = err(c.ride, {{"id", id}});
      EXPECT_TRUE(e.starts_with(c.documento + (id == anulada ? " está anulada" : " no está autorizada"))) << e;
      // The mail command must give the RIDE's refusal word for word, without the notice that it
      // will be retried, because the state of the document will not be cured by waiting.
      EXPECT_EQ(err("contabilidad_enviar_email_doc", enviar(c.tipo, id, "a@b.ec")), e);
    }
    // An unknown id has its own message, distinct from the two state refusals. It is tried on the
    // RIDE command alone, so it adds no row to the log counted below.
    EXPECT_EQ(err(c.ride, {{"id", 4242}}),
              c.tipo == "NOTA_DEBITO" ? "Nota de débito no encontrada" : "Liquidación no encontrada");
  }
  // Two types with two refused documents make four mail attempts. None reaches the relay, yet all
  // four leave a log row.
  EXPECT_TRUE(relay_.peticiones().empty());
  // Logged as given up: the queue never retries them.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM email_doc_log WHERE estado = 'ERROR' AND intentos = 1"), 4);
  // Those rows have used one attempt of the four allowed, so it is their ERROR state that keeps
  // them out of the run.
  EXPECT_EQ(ok("contabilidad_procesar_emails_doc")["total"], 0);
}

// What a debit note's or settlement's state allows, as its list gives it, and
// that the emission, the void and the RIDE accept exactly that: the screen
// shows only these buttons.
TEST_F(RideCorreoContable, LasAccionesDeLaListaSonLasQueLosComandosAceptan) {
  // Command names and refusal texts for one document type, so that the same table of states can be
  // run against both.
  struct Tipo {
    std::string tabla, listar, emitir, anular, ride;
    std::vector<std::string> negativas_de_emision;  // the refusals that come from the state
    std::function<int64_t()> crear;
  };
  const Tipo tipos[] = {
      {"notas_debito", "contabilidad_listar_notas_debito", "contabilidad_emitir_nota_debito_sri",
       "contabilidad_anular_nota_debito", "contabilidad_generar_ride_nota_debito_pdf",
       {"La nota de débito está anulada", "Esta nota de débito ya fue autorizada"}, [&] { return nota_autorizada(); }},
      {"liquidaciones_compra", "contabilidad_listar_liquidaciones_compra", "contabilidad_emitir_liquidacion_compra_sri",
       "contabilidad_anular_liquidacion_compra", "contabilidad_generar_ride_liquidacion_pdf",
       {"La liquidación está anulada", "Esta liquidación ya fue autorizada por el SRI"},
       [&] { return liquidacion_autorizada(); }},
  };
  // A state and the three answers expected for it. The flags are compared with the list's acciones
  // and then with what the commands really do, so a rule changed on one side alone fails here.
  struct Caso {
    std::string nombre, ajuste;  // SQL set on the authorised document
    bool emitir_sri, anular, ride;
  };
  const std::vector<Caso> casos = {
      {"sin emitir", "estado_sri = 'NO_APLICA'", true, true, false},
      // Pending with its signed XML it was sent: the void waits for the
      // authority's answer; without it, it never left.
      {"pendiente", "estado_sri = 'PENDIENTE'", true, false, false},
      {"pendiente sin enviar", "estado_sri = 'PENDIENTE', xml_firmado = NULL", true, true, false},
      {"rechazada", "estado_sri = 'RECHAZADA'", true, true, false},
      {"autorizada", "", false, false, true},
      {"anulada sin emitir", "estado_sri = 'NO_APLICA', anulada = 1", false, false, false},
  };
  for (const auto& t : tipos) {
    for (const auto& c : casos) {
      SCOPED_TRACE(t.tabla + " " + c.nombre);
      // Makes a new document in the wanted state on every call. Emission and voiding may change
      // the row, so sharing one document would let the first command alter the answer of the next.
      const auto crear = [&] {
        const int64_t id = t.crear();
        if (!c.ajuste.empty()) sql("UPDATE " + t.tabla + " SET " + c.ajuste + " WHERE id = " + std::to_string(id));
        return id;
      };
      const int64_t id = crear();
      // Starts as a text that can never equal the expected object, so a document absent from the
      // list fails with a readable message.
      json en_lista = "no está en la lista";
      // The range is wide enough to take in the fixed 2024 issue date whatever day the test runs.
      for (const auto& f : ok(t.listar, {{"fechaDesde", "2000-01-01"}, {"fechaHasta", "2100-12-31"}}))
        if (f["id"] == id) en_lista = f["acciones"];
      // Compares the whole object, so an action added to the list also fails until this table
      // knows about it.
      EXPECT_EQ(en_lista, json({{"emitir_sri", c.emitir_sri}, {"anular", c.anular}, {"ride", c.ride}}));

      // With no certificate, a document its state lets through stops further
      // on; only the state's own refusals count as refused.
      auto emision = invoke(t.emitir, {{"id", crear()}});
      // Counts as accepted when the command succeeds or fails with a text outside
      // negativas_de_emision. Rewording a state refusal without updating that list would make the
      // refusal look like an acceptance.
      const bool emite = emision.has_value() || std::ranges::find(t.negativas_de_emision, emision.error().texto()) ==
                                                    t.negativas_de_emision.end();
      EXPECT_EQ(emite, c.emitir_sri) << (emision ? "" : emision.error().texto());
      EXPECT_EQ(invoke(t.anular, {{"id", crear()}}).has_value(), c.anular);
      EXPECT_EQ(invoke(t.ride, {{"id", crear()}}).has_value(), c.ride);
    }
  }
}

TEST_F(RideCorreoContable, CorreoLlevaRideYXmlPorElRelay) {
  relay_configurado();
  // The slash and colon cannot be used freely in file names. They let the test separate places
  // that show the number as stored from those that must clean it.
  int64_t id = nota_autorizada("001/002:3");
  EXPECT_EQ(ok("contabilidad_enviar_email_doc", enviar("NOTA_DEBITO", id, "  cliente@sur.ec ")), "Email enviado");
  auto pet = relay_.peticiones();
  // An ASSERT, because the lines below index the first request and would read past the end if none
  // had arrived.
  ASSERT_EQ(pet.size(), 1u);
  EXPECT_EQ(pet[0].ruta, "/enviar-email");
  EXPECT_EQ(pet[0].cabecera("authorization"), "Bearer clave-del-relay");
  json cuerpo = pet[0].json();
  EXPECT_EQ(cuerpo["destinatario"], "cliente@sur.ec");
  // The subject and the HTML body keep 001/002:3 untouched; it is just the attachment names that
  // replace both characters, giving 001-002-3.
  EXPECT_EQ(cuerpo["asunto"], "Nota de Débito 001/002:3 - Comercial Ñandú");
  const std::string html = cuerpo["cuerpo_html"];
  EXPECT_NE(html.find("Adjunto su nota de débito electrónica <strong>001/002:3</strong>"), std::string::npos) << html;
  ASSERT_EQ(cuerpo["adjuntos"].size(), 2u);
  EXPECT_EQ(cuerpo["adjuntos"][0]["nombre"], "RIDE-001-002-3.pdf");
  EXPECT_EQ(cuerpo["adjuntos"][0]["tipo"], "application/pdf");
  EXPECT_TRUE(decodificar_base64(cuerpo["adjuntos"][0]["contenido_base64"].get<std::string>())->starts_with("%PDF"));
  EXPECT_EQ(cuerpo["adjuntos"][1]["nombre"], "001-002-3.xml");
  EXPECT_EQ(*decodificar_base64(cuerpo["adjuntos"][1]["contenido_base64"].get<std::string>()),
            "<firmado>notas_debito</firmado>");
  // The attempt counter records failures, so a mail delivered the first time ends at 0 with no
  // error text.
  EXPECT_EQ(fila_log(sql_int("SELECT MAX(id) FROM email_doc_log")), "ENVIADO/0/<null>");
  EXPECT_EQ(sql_text("SELECT email FROM email_doc_log"), "cliente@sur.ec");

  // With no signed XML only the RIDE goes.
  int64_t liq = liquidacion_autorizada();
  // An empty text counts as no XML here, so a blank column must not produce an empty second
  // attachment.
  sql("UPDATE liquidaciones_compra SET xml_firmado = '' WHERE id = " + std::to_string(liq));
  ok("contabilidad_enviar_email_doc", enviar("LIQUIDACION", liq, "juan@campo.ec"));
  json c2 = relay_.peticiones().back().json();
  EXPECT_EQ(c2["asunto"], "Liquidación de Compra 001-002-000000007 - Comercial Ñandú");
  ASSERT_EQ(c2["adjuntos"].size(), 1u);

  // Refused before anything is sent or logged.
  const auto filas = sql_int("SELECT COUNT(*) FROM email_doc_log");
  // Blanks are trimmed before the check, so three spaces are treated as no address at all rather
  // than as a malformed one.
  EXPECT_EQ(err("contabilidad_enviar_email_doc", enviar("NOTA_DEBITO", id, "   ")), "Ingrese un email de destino");
  EXPECT_TRUE(err("contabilidad_enviar_email_doc", enviar("NOTA_DEBITO", id, "a@b.ec, otro@c.ec"))
                  .starts_with("La dirección de correo no es válida"));
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM email_doc_log"), filas);
  sin_sesion();
  EXPECT_FALSE(err("contabilidad_enviar_email_doc", enviar("NOTA_DEBITO", id, "a@b.ec")).empty());
  // The two requests are the debit note and the settlement sent above; the three refusals added
  // none.
  EXPECT_EQ(relay_.peticiones().size(), 2u);
}

TEST_F(RideCorreoContable, FallosQuedanEnColaHastaElCuartoIntento) {
  relay_configurado();
  int64_t id = nota_autorizada();
  // Programs the answer to one coming request. Its empty body explains why the expected error
  // stops right after the colon.
  relay_.programar(AccionRelay::responder(500, ""));
  EXPECT_EQ(err("contabilidad_enviar_email_doc", enviar("NOTA_DEBITO", id, "a@b.ec")),
            "No se pudo enviar ahora (se reintentará): Error enviando email: ");
  const int64_t fila = sql_int("SELECT MAX(id) FROM email_doc_log");
  EXPECT_EQ(fila_log(fila), "PENDIENTE/1/Error enviando email: ");

  // Three more failures give it up; nothing is taken after that.
  for (int intento = 2; intento <= 4; ++intento) {
    relay_.programar(AccionRelay::responder(503, "ocupado"));
    json r = ok("contabilidad_procesar_emails_doc");
    // Every run finds the same single row again, so total stays at 1 until the row is given up.
    EXPECT_EQ(r, (json{{"total", 1}, {"enviados", 0}, {"fallidos", 1}}));
    // The first send already counted as attempt 1, so runs bring it to 2 and 3 as PENDIENTE, and
    // at 4 the state turns to ERROR.
    EXPECT_EQ(fila_log(fila), std::string(intento == 4 ? "ERROR" : "PENDIENTE") + "/" + std::to_string(intento) +
                                  "/Error enviando email: ocupado");
  }
  EXPECT_EQ(ok("contabilidad_procesar_emails_doc")["total"], 0);

  // Of seven pending mails one run takes the five oldest; a success keeps its count.
  relay_.programar(AccionRelay::responder(500, "x"), 7);
  // The seven programmed failures are used up by these seven sends, leaving the relay to answer
  // normally in the next run. Repeated sends of one document add a row each instead of sharing
  // one.
  for (int i = 0; i < 7; ++i) err("contabilidad_enviar_email_doc", enviar("NOTA_DEBITO", id, "a@b.ec"));
  // Relies on consecutive ids: the run takes primera to primera + 4, so primera + 5 is the first
  // row left waiting.
  const int64_t primera = fila + 1;
  json r = ok("contabilidad_procesar_emails_doc");
  EXPECT_EQ(r, (json{{"total", 5}, {"enviados", 5}, {"fallidos", 0}}));
  EXPECT_EQ(fila_log(primera), "ENVIADO/1/Error enviando email: x");
  EXPECT_EQ(fila_log(primera + 5), "PENDIENTE/1/Error enviando email: x");
  // Seven queued less the five already sent leaves two.
  EXPECT_EQ(ok("contabilidad_procesar_emails_doc")["enviados"], 2);

  // A relay that is not configured is a failure worth retrying once it is.
  sql("UPDATE config SET value = '' WHERE key = 'email_service_url'");
  EXPECT_EQ(err("contabilidad_enviar_email_doc", enviar("NOTA_DEBITO", id, "a@b.ec")),
            "No se pudo enviar ahora (se reintentará): Servicio de email no configurado.");
  relay_configurado();
  // Exactly one mail goes out: the one that failed for lack of a service address. The row given up
  // earlier stays out.
  EXPECT_EQ(ok("contabilidad_procesar_emails_doc")["enviados"], 1);
  EXPECT_EQ(err("contabilidad_enviar_email_doc", enviar("RETENCION", id, "a@b.ec")), "Tipo no soportado");
}

}  // namespace
}  // namespace pos::test
