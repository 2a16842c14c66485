// The e-mail of authorised invoices through a fake relay on 127.0.0.1: the
// request it receives, its refusals, stalls and dropped connections, the
// retry queue and two retry runs at once.
#include <fstream>
#include <future>
#include <iterator>
#include <set>

#include "comprobantes/correo_facturas.hpp"
#include "fakes/fake_relay.hpp"
#include "platform/secretos.hpp"
#include "test_facturas_fixture.hpp"
#include "test_pdf_herramientas.hpp"
#include "util/imagen.hpp"

namespace pos::test {
namespace {

// A recognisable text that tests search for in headers, error messages and the stored config
// value, to see where the key appears and where it must not.
constexpr const char* kClaveRelay = "clave-secreta-del-relay";

// Adds a configured relay to the invoice fixture. Most tests create a sale in a given state, call
// the send or retry command, and then check three places: the request received, the email_log row
// and the sale's email_enviado flag.
class CorreoFacturas : public FacturasTest {
 protected:
  CorreoFacturas() {
    fijar_espera_relay_ms(1500);
    // Written by SQL and so in clear, bypassing guardar_config. That lets the first test watch the
    // key become protected through use alone.
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('email_service_url', '" + relay_.url() +
        "'), ('email_service_api_key', '" + kClaveRelay + "')");
  }
  // The wait is set through a free function and survives the fixture, so it is put back for the
  // tests that follow.
  ~CorreoFacturas() override { fijar_espera_relay_ms(0); }

  // Dereferences the decoder's result directly, so it is meant for attachments expected to hold
  // valid base64.
  std::string decodificar(const json& adjunto) {
    return *decodificar_base64(adjunto["contenido_base64"].get<std::string>());
  }
  // Puts a mail in the queue without a failed send, with a chosen attempt count and creation time.
  // The state is left to the table's default, which the retry run picks up as pending. The address
  // goes into the SQL text as is, so it must hold no single quote.
  int64_t en_cola(int64_t venta_id, const std::string& email, int intentos, const std::string& creado) {
    sql("INSERT INTO email_log (venta_id, email, intentos, created_at) VALUES (" + std::to_string(venta_id) + ", '" +
        email + "', " + std::to_string(intentos) + ", '" + creado + "')");
    return sql_int("SELECT MAX(id) FROM email_log");
  }

  FakeRelay relay_;
};

TEST_F(CorreoFacturas, EnviaElRideYElXmlFirmadoAlRelay) {
  int64_t id = venta(77, "FACTURA", "AUTORIZADA");
  EXPECT_EQ(ok("enviar_notificacion_sri", {{"ventaId", id}, {"email", "pedro@correo.ec"}}),
            "Email enviado correctamente");
  auto ps = relay_.peticiones();
  // Stops the test here if the count is wrong, since the next line takes a reference to the first
  // element.
  ASSERT_EQ(ps.size(), 1u);
  const auto& p = ps[0];
  EXPECT_EQ(p.metodo, "POST");
  EXPECT_EQ(p.ruta, "/enviar-email");
  EXPECT_EQ(p.cabecera("authorization"), std::string("Bearer ") + kClaveRelay);
  EXPECT_EQ(p.cabecera("content-type"), "application/json");
  // Compact JSON, keys in ascending order.
  EXPECT_EQ(p.cuerpo.rfind("{\"adjuntos\":[{\"contenido_base64\":\"", 0), 0u) << p.cuerpo.substr(0, 80);
  auto b = p.json();
  // The four keys are adjuntos, asunto, cuerpo_html and destinatario; a send through a connected
  // account has three more.
  EXPECT_EQ(b.size(), 4u);
  EXPECT_EQ(b["destinatario"], "pedro@correo.ec");
  EXPECT_EQ(b["asunto"], "Factura Electrónica 001-002-000000077 - Ferretería El Cóndor");
  std::string html = b["cuerpo_html"];
  // The match includes line breaks and indentation, so reformatting the template breaks it even
  // when the mail would look the same.
  EXPECT_EQ(html.rfind("<div style=\"font-family:Arial,sans-serif;max-width:600px;margin:0 auto\">\n        "
                       "<h2 style=\"color:#1e40af\">Ferretería El Cóndor</h2>\n",
                       0),
            0u)
      << html;
  EXPECT_NE(html.find("<strong>001-002-000000077</strong>"), std::string::npos);
  // Eight spaces plus the six characters of the closing tag make 14, so this also proves that no
  // line break follows the tag.
  EXPECT_EQ(html.substr(html.size() - 14), "        </div>");

  ASSERT_EQ(b["adjuntos"].size(), 2u);
  EXPECT_EQ(b["adjuntos"][0]["nombre"], "RIDE-001-002-000000077.pdf");
  EXPECT_EQ(b["adjuntos"][0]["tipo"], "application/pdf");
  test_impresion::Carpeta dir;
  auto pdf = dir.ruta() / "adjunto.pdf";
  std::string bytes = decodificar(b["adjuntos"][0]);
  // The decoded attachment is written to disk because pdftotext takes a file path. Reading its
  // text proves that the PDF survived the base64 trip intact.
  test_impresion::escribir(pdf, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  auto txt = test_impresion::salida_de({"pdftotext", pdf.string(), "-"});
  EXPECT_NE(txt.find("No. 001-002-000000077"), std::string::npos) << txt;
  EXPECT_NE(txt.find(clave(77)), std::string::npos);
  EXPECT_EQ(b["adjuntos"][1]["nombre"], "factura-001-002-000000077.xml");
  EXPECT_EQ(b["adjuntos"][1]["tipo"], "application/xml");
  // The attached XML must match the stored one byte for byte, since any change to signed content
  // would invalidate its signature.
  EXPECT_EQ(decodificar(b["adjuntos"][1]), sql_text("SELECT xml_firmado FROM ventas WHERE id = " + std::to_string(id)));

  EXPECT_EQ(sql_int("SELECT email_enviado FROM ventas WHERE id = " + std::to_string(id)), 1);
  // An invoice delivered at the first try leaves no row at all; this table serves as the queue of
  // failures.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM email_log"), 0);
  // The relay's key is kept encrypted once used.
  auto guardada = sql_text("SELECT value FROM config WHERE key = 'email_service_api_key'");
  EXPECT_TRUE(SecretProtector::es_protegido(guardada)) << guardada;
  EXPECT_EQ(guardada.find(kClaveRelay), std::string::npos);
  // No file of the document was left behind for the mail.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "tmp") &&
               !std::filesystem::is_empty(dir_.path() / "tmp"));

  // Sent again with the protected key, and without a signed XML only the PDF goes.
  sql("UPDATE ventas SET xml_firmado = NULL, numero_factura = NULL WHERE id = " + std::to_string(id));
  EXPECT_EQ(ok("enviar_notificacion_sri", {{"ventaId", id}, {"email", "otro@correo.ec"}}),
            "Email enviado correctamente");
  auto b2 = relay_.peticiones().at(1).json();
  // The stored key is now protected, so the same clear header shows that it is decrypted for use
  // and not sent in its stored form.
  EXPECT_EQ(relay_.peticiones().at(1).cabecera("authorization"), std::string("Bearer ") + kClaveRelay);
  ASSERT_EQ(b2["adjuntos"].size(), 1u);
  // With no invoice number the name falls back to NV-77, the sale's own number, in the file name
  // and the subject alike.
  EXPECT_EQ(b2["adjuntos"][0]["nombre"], "RIDE-NV-77.pdf");
  EXPECT_EQ(b2["asunto"], "Factura Electrónica NV-77 - Ferretería El Cóndor");
}

TEST_F(CorreoFacturas, ConCuentaRemitenteConectada) {
  int64_t id = venta(78, "FACTURA", "AUTORIZADA");
  // The inactive account is inserted first, so picking simply the first row would send the wrong
  // token. The active one has no from_name, which forces the fallback to the business name.
  sql("INSERT INTO oauth_email_cuentas (email, refresh_token, from_name, activa) VALUES "
      "('inactiva@gmail.com', 'token-viejo', 'X', 0), ('ventas@condor.ec', 'token-de-la-cuenta', NULL, 1)");
  EXPECT_EQ(ok("enviar_notificacion_sri", {{"ventaId", id}, {"email", "pedro@correo.ec"}}),
            "Email enviado correctamente");
  auto p = relay_.peticiones().at(0);
  // An active account changes the route as well as the body, so both have to be checked.
  EXPECT_EQ(p.ruta, "/enviar-email-oauth");
  auto b = p.json();
  // The usual four keys plus refresh_token, email_remitente and from_name.
  EXPECT_EQ(b.size(), 7u);
  EXPECT_EQ(b["refresh_token"], "token-de-la-cuenta");
  EXPECT_EQ(b["email_remitente"], "ventas@condor.ec");
  EXPECT_EQ(b["from_name"], "Ferretería El Cóndor");
  // The account's token is kept encrypted from its first use on.
  auto token = sql_text("SELECT refresh_token FROM oauth_email_cuentas WHERE email = 'ventas@condor.ec'");
  EXPECT_TRUE(SecretProtector::es_protegido(token)) << token;

  sql("UPDATE oauth_email_cuentas SET from_name = 'Ventas Cóndor' WHERE email = 'ventas@condor.ec'");
  EXPECT_EQ(ok("enviar_notificacion_sri", {{"ventaId", id}, {"email", "pedro@correo.ec"}}),
            "Email enviado correctamente");
  auto b2 = relay_.peticiones().at(1).json();
  // By this second send the token is stored protected, so receiving the clear value again proves
  // that it is decrypted on the way out.
  EXPECT_EQ(b2["refresh_token"], "token-de-la-cuenta");
  EXPECT_EQ(b2["from_name"], "Ventas Cóndor");
}

// Every way the relay can fail queues the mail with the reason, and no
// reason ever carries the relay's key or the account's token.
TEST_F(CorreoFacturas, FallosDelRelaySeEncolanSinSecretos) {
  // The active account makes both secrets take part in the requests, so both could come back in an
  // error text.
  sql("INSERT INTO oauth_email_cuentas (email, refresh_token, activa) VALUES ('ventas@condor.ec', 'token-xyz', 1)");
  // An action of the relay and the message it must lead to. Connection failures are matched by
  // their start because the detail after it comes from the transport.
  struct Caso {
    AccionRelay accion;
    std::string error;  // the whole text, or its start when `prefijo`
    bool prefijo;
  };
  int n = 200;
  // The first answer echoes the key and the token back, as a careless server might, and both must
  // come out as ***. The others are an empty error body, a dropped connection and a stall that
  // outlasts the wait set in the constructor.
  for (const auto& c : {Caso{AccionRelay::responder(400, std::string("rechazado para Bearer ") + kClaveRelay +
                                                             " con token-xyz"),
                             "ENCOLADO:Error enviando email: rechazado para Bearer *** con ***", false},
                        Caso{AccionRelay::responder(500, ""), "ENCOLADO:Error enviando email: ", false},
                        Caso{AccionRelay::cortar(), "ENCOLADO:No se pudo conectar al servicio de email: ", true},
                        Caso{AccionRelay::demorar(), "ENCOLADO:No se pudo conectar al servicio de email: ", true}}) {
    // A new sale per case, so the query by venta_id below finds exactly one row.
    int64_t id = venta(++n, "FACTURA", "AUTORIZADA");
    relay_.programar(c.accion);
    auto e = err("enviar_notificacion_sri", {{"ventaId", id}, {"email", "pedro@correo.ec"}});
    if (c.prefijo) EXPECT_EQ(e.rfind(c.error, 0), 0u) << e;
    else EXPECT_EQ(e, c.error);
    EXPECT_EQ(e.find(kClaveRelay), std::string::npos) << e;
    EXPECT_EQ(e.find("token-xyz"), std::string::npos) << e;
    // The prefix "ENCOLADO:" is nine characters long, so substr(9) leaves the bare reason. The log
    // must hold that same masked text, not the raw answer.
    EXPECT_EQ(sql_text("SELECT estado || ' ' || intentos || ' ' || email || ' ' || ultimo_error FROM email_log "
                       "WHERE venta_id = " + std::to_string(id)),
              "PENDIENTE 1 pedro@correo.ec " + e.substr(9));
    EXPECT_EQ(sql_int("SELECT email_enviado FROM ventas WHERE id = " + std::to_string(id)), 0);
  }
  // All four cases reached the relay, the dropped and the stalled ones included.
  EXPECT_EQ(relay_.peticiones().size(), 4u);
}

// Only one well-formed address reaches the relay: a line break with a header,
// a second address or a text that is no address is refused for good, typed
// now or found in the queue, and nothing is sent.
TEST_F(CorreoFacturas, DireccionInvalidaNoLlegaAlRelay) {
  const std::string texto =
      "La dirección de correo no es válida. Corrija el e-mail del cliente (por ejemplo nombre@dominio.com).";
  int n = 400;
  // Covers line breaks, two separators between addresses, a display name, a missing or doubled @,
  // stray dots and hyphens, an empty text and excess length: 250 letters plus "@correo.ec" make
  // 260 characters.
  for (const std::string& email : std::vector<std::string>{"pedro@correo.ec\r\nBcc: espia@malo.ec", "pedro@correo.ec\nBcc: espia@malo.ec", "pedro", "pedro@correo",
        "pedro@correo.ec, espia@malo.ec", "pedro@correo.ec;espia@malo.ec", "Pedro <pedro@correo.ec>",
        "pe dro@correo.ec", "pedro@@correo.ec", "pedro@correo..ec", "pedro@-correo.ec", ".pedro@correo.ec",
        "@correo.ec", "", std::string(250, 'a') + "@correo.ec"}) {
    SCOPED_TRACE(email);
    int64_t id = venta(++n, "FACTURA", "AUTORIZADA");
    // The full text is compared, so an added "ENCOLADO:" prefix would fail: a malformed address is
    // not worth retrying.
    EXPECT_EQ(err("enviar_notificacion_sri", {{"ventaId", id}, {"email", email}}), texto);
  }
  EXPECT_TRUE(relay_.peticiones().empty());
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM email_log"), 0);

  // A queued mail to such an address gives up at once.
  int64_t id = venta(++n, "FACTURA", "AUTORIZADA");
  // Placed directly in the table, since the command above would never queue such an address. It
  // has 0 attempts, so the ERROR state below cannot come from reaching the limit.
  int64_t fila = en_cola(id, "pedro@correo.ec\r\nBcc: espia@malo.ec", 0, "2026-12-16 10:00:00");
  EXPECT_EQ(ok("procesar_emails_pendientes")["fallidos"], 1);
  EXPECT_EQ(sql_text("SELECT estado FROM email_log WHERE id = " + std::to_string(fila)), "ERROR");
  EXPECT_TRUE(relay_.peticiones().empty());

  // Addresses as people write them are sent; blanks around one are trimmed.
  for (const auto& [email, enviado] : std::vector<std::pair<std::string, std::string>>{
           {"maría.pérez+facturas@correo.com.ec", "maría.pérez+facturas@correo.com.ec"},
           {"o'brien@sub-dominio.ec", "o'brien@sub-dominio.ec"},
           {" a@b.co\t", "a@b.co"}}) {
    SCOPED_TRACE(email);
    // The same sale is mailed three times, which shows that having been sent before does not block
    // a manual send.
    EXPECT_EQ(ok("enviar_notificacion_sri", {{"ventaId", id}, {"email", email}}), "Email enviado correctamente");
    EXPECT_EQ(relay_.peticiones().back().json()["destinatario"], enviado);
  }
}

// The business name is text in the mail's HTML, never markup.
TEST_F(CorreoFacturas, NombreDelNegocioEscapadoEnElCuerpo) {
  int64_t id = venta(90, "FACTURA", "AUTORIZADA");
  // The doubled quote is SQL escaping, so the stored name has a single apostrophe. The name
  // contains all five characters that need escaping in HTML.
  sql("UPDATE config SET value = 'Tienda <img src=x onerror=alert(1)> \"A&B\" O''Neil' WHERE key = 'nombre_negocio'");
  ok("enviar_notificacion_sri", {{"ventaId", id}, {"email", "pedro@correo.ec"}});
  auto b = relay_.peticiones().at(0).json();
  std::string html = b["cuerpo_html"];
  EXPECT_NE(html.find("<h2 style=\"color:#1e40af\">Tienda &lt;img src=x onerror=alert(1)&gt; &quot;A&amp;B&quot; "
                      "O&#39;Neil</h2>"),
            std::string::npos)
      << html;
  // Complements the exact match above: the name must not slip in unescaped at some other place in
  // the body.
  EXPECT_EQ(html.find("<img"), std::string::npos);
  // The subject is plain text and keeps the name as written.
  EXPECT_EQ(b["asunto"], "Factura Electrónica 001-002-000000090 - Tienda <img src=x onerror=alert(1)> \"A&B\" O'Neil");
}

// The relay's key is encrypted when it is saved: the clear text never
// reaches the database file or its journal, and mail goes out with it.
TEST_F(CorreoFacturas, ClaveDelRelayCifradaAlGuardar) {
  // Differs from the fixture's key, so the header checked at the end can only match if the newly
  // saved key is the one in use.
  const std::string nueva = "clave-nueva-escrita-por-el-admin";
  ok("guardar_config", {{"configs", {{"email_service_api_key", nueva}, {"nombre_negocio", "Ferretería El Cóndor"}}}});
  auto guardada = sql_text("SELECT value FROM config WHERE key = 'email_service_api_key'");
  EXPECT_TRUE(SecretProtector::es_protegido(guardada)) << guardada;
  // SQLite may hold recent pages in a write-ahead log or a rollback journal, so looking at the
  // main file alone would not be enough. A side file that does not exist reads as empty and
  // passes.
  for (const char* sufijo : {"", "-wal", "-journal"}) {
    std::ifstream f(ctx_.db->path().string() + sufijo, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(nueva), std::string::npos) << sufijo;
  }
  // What the settings screen read and sends back is kept as it is.
  ok("guardar_config", {{"configs", {{"email_service_api_key", guardada}}}});
  // Equality shows that an already protected value is recognised and not encrypted a second time,
  // which would leave a key the relay rejects.
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'email_service_api_key'"), guardada);

  int64_t id = venta(91, "FACTURA", "AUTORIZADA");
  ok("enviar_notificacion_sri", {{"ventaId", id}, {"email", "pedro@correo.ec"}});
  EXPECT_EQ(relay_.peticiones().at(0).cabecera("authorization"), "Bearer " + nueva);
  // Emptied, it is stored empty (the default comes back at the next start).
  ok("guardar_config", {{"configs", {{"email_service_api_key", ""}}}});
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'email_service_api_key'"), "");
}

TEST_F(CorreoFacturas, SoloSeEnviaUnaFacturaAutorizada) {
  int n = 300;
  // A sales note that never goes to the authority, and an invoice still waiting for its answer.
  for (auto [tipo, estado] : {std::pair{"NOTA_VENTA", "NO_APLICA"}, std::pair{"FACTURA", "PENDIENTE"}}) {
    int64_t id = venta(++n, tipo, estado);
    auto e = err("enviar_notificacion_sri", {{"ventaId", id}, {"email", "pedro@correo.ec"}});
    // No queue prefix here: the refusal depends on the sale's state and is returned without
    // leaving a row, unlike the unknown sale at the end.
    EXPECT_EQ(e.find("ENCOLADO:"), std::string::npos) << e;
    EXPECT_NE(e.find("SRI"), std::string::npos) << e;
  }
  EXPECT_TRUE(relay_.peticiones().empty());
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM email_log"), 0);
  // A sale that does not exist is queued like any other failure.
  EXPECT_EQ(err("enviar_notificacion_sri", {{"ventaId", 999}, {"email", "x@y.ec"}}),
            "ENCOLADO:Venta no encontrada");
}

TEST_F(CorreoFacturas, SinServicioConfigurado) {
  int64_t id = venta(80, "FACTURA", "AUTORIZADA");
  // The URL is emptied rather than deleted, so a blank value has to count as not configured. The
  // failure is queued, as it can succeed once the service is set.
  sql("UPDATE config SET value = '' WHERE key = 'email_service_url'");
  EXPECT_EQ(err("enviar_notificacion_sri", {{"ventaId", id}, {"email", "pedro@correo.ec"}}),
            "ENCOLADO:Servicio de email no configurado.");
  EXPECT_TRUE(relay_.peticiones().empty());
}

TEST_F(CorreoFacturas, ModoDemoNoEnviaNiEncola) {
  int64_t id = venta(81, "FACTURA", "AUTORIZADA");
  // A row that would be sent by a normal run, so the zero totals below are due to demo mode and
  // not to an empty queue.
  en_cola(id, "pedro@correo.ec", 1, "2026-12-16 10:00:00");
  sql("INSERT OR REPLACE INTO config (key, value) VALUES ('demo_activo', '1')");
  EXPECT_EQ(err("enviar_notificacion_sri", {{"ventaId", id}, {"email", "pedro@correo.ec"}}),
            "Envío de correo no disponible en modo demo");
  // In demo mode procesados and exitosos come back as 0, while a normal run gives them as null.
  // The dump also fixes the order of the keys.
  EXPECT_EQ(ok("procesar_emails_pendientes").dump(), R"({"total":0,"enviados":0,"fallidos":0,"procesados":0,"exitosos":0})");
  EXPECT_EQ(ok("obtener_emails_pendientes"), 1);
  EXPECT_TRUE(relay_.peticiones().empty());
  // The value must be exactly "1" for demo mode: with a trailing blank the same queued row is
  // sent.
  sql("UPDATE config SET value = '1 ' WHERE key = 'demo_activo'");
  EXPECT_EQ(ok("procesar_emails_pendientes").dump(), R"({"total":1,"enviados":1,"fallidos":0,"procesados":null,"exitosos":null})");
}

TEST_F(CorreoFacturas, ReintentosHastaRendirse) {
  int64_t id = venta(82, "FACTURA", "AUTORIZADA");
  // Stays in force for every request until replaced, unlike programar, which covers a set number
  // of them.
  relay_.por_defecto(AccionRelay::responder(503, "ocupado"));
  err("enviar_notificacion_sri", {{"ventaId", id}, {"email", "primero@correo.ec"}});
  err("enviar_notificacion_sri", {{"ventaId", id}, {"email", "segundo@correo.ec"}});
  // Has no WHERE clause and therefore depends on the table holding a single row while it is used.
  auto fila = [&] {
    return sql_text("SELECT estado || ' ' || intentos || ' ' || email || ' ' || ultimo_error FROM email_log");
  };
  EXPECT_EQ(fila(), "PENDIENTE 2 primero@correo.ec Error enviando email: ocupado");
  EXPECT_EQ(ok("obtener_emails_pendientes"), 1);
  EXPECT_EQ(ok("procesar_emails_pendientes").dump(), R"({"total":1,"enviados":0,"fallidos":1,"procesados":null,"exitosos":null})");
  EXPECT_EQ(fila(), "PENDIENTE 3 primero@correo.ec Error enviando email: ocupado");
  EXPECT_EQ(relay_.peticiones().back().json()["destinatario"], "primero@correo.ec");
  EXPECT_EQ(ok("procesar_emails_pendientes").dump(), R"({"total":1,"enviados":0,"fallidos":1,"procesados":null,"exitosos":null})");
  // Attempts run 2 after the manual sends, 3 after the first run and 4 after the second, where the
  // mail is given up.
  EXPECT_EQ(fila(), "ERROR 4 primero@correo.ec Error enviando email: ocupado");
  EXPECT_EQ(ok("obtener_emails_pendientes"), 0);
  EXPECT_EQ(ok("procesar_emails_pendientes").dump(), R"({"total":0,"enviados":0,"fallidos":0,"procesados":null,"exitosos":null})");
  // Two manual sends and two runs; the last run had nothing to take and made no request.
  EXPECT_EQ(relay_.peticiones().size(), 4u);

  // A queued mail that goes through on retry is marked sent.
  int64_t otra = venta(83, "FACTURA", "AUTORIZADA");
  en_cola(otra, "pedro@correo.ec", 1, "2026-12-16 10:00:00");
  relay_.por_defecto(AccionRelay::responder(200, "{}"));
  EXPECT_EQ(ok("procesar_emails_pendientes").dump(), R"({"total":1,"enviados":1,"fallidos":0,"procesados":null,"exitosos":null})");
  EXPECT_EQ(sql_text("SELECT estado FROM email_log WHERE venta_id = " + std::to_string(otra)), "ENVIADO");
  EXPECT_FALSE(sql_text("SELECT enviado_at FROM email_log WHERE venta_id = " + std::to_string(otra)).empty());
  EXPECT_EQ(sql_int("SELECT email_enviado FROM ventas WHERE id = " + std::to_string(otra)), 1);

  // A manual send that succeeds closes every pending row of its sale.
  int64_t tercera = venta(84, "FACTURA", "AUTORIZADA");
  en_cola(tercera, "a@correo.ec", 1, "2026-12-16 10:00:00");
  // Even a row with five attempts, past the limit of four, is closed while it is still pending.
  // The mail went to a third address, so rows are matched by sale and not by address.
  en_cola(tercera, "b@correo.ec", 5, "2026-12-16 10:00:00");
  ok("enviar_notificacion_sri", {{"ventaId", tercera}, {"email", "c@correo.ec"}});
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM email_log WHERE venta_id = " + std::to_string(tercera) +
                    " AND estado = 'ENVIADO'"),
            2);
}

TEST_F(CorreoFacturas, UnaRondaEnviaLasCincoMasAntiguas) {
  std::vector<int64_t> filas;
  // Creation time runs against insertion order: i = 0 gets 10:05 and i = 5 gets 10:00. A run
  // ordered by id would take the first five inserted and fail the check on filas[0].
  for (int i = 0; i < 6; ++i)
    filas.push_back(en_cola(venta(400 + i, "FACTURA", "AUTORIZADA"), "c" + std::to_string(i) + "@correo.ec", 1,
                            "2026-12-16 10:0" + std::to_string(5 - i) + ":00"));
  EXPECT_EQ(ok("procesar_emails_pendientes").dump(), R"({"total":5,"enviados":5,"fallidos":0,"procesados":null,"exitosos":null})");
  // The newest row (the first inserted, created last) waits for the next run.
  EXPECT_EQ(sql_text("SELECT estado FROM email_log WHERE id = " + std::to_string(filas[0])), "PENDIENTE");
  EXPECT_EQ(ok("obtener_emails_pendientes"), 1);
}

// Two retry runs started together (the screen's timer overlapping a slow
// run) send every queued mail exactly once.
TEST_F(CorreoFacturas, DosRondasALaVezEnvianCadaCorreoUnaVez) {
  // Four mails fit within the limit of five per run, so either run could take them all and a
  // missing lock would show as duplicates.
  for (int i = 0; i < 4; ++i)
    en_cola(venta(500 + i, "FACTURA", "AUTORIZADA"), "c" + std::to_string(i) + "@correo.ec", 1,
            "2026-12-16 10:00:0" + std::to_string(i));
  relay_.por_defecto(AccionRelay::responder(200, "{}", 200));
  // std::launch::async forces real threads. With the default policy the calls could be deferred
  // until get and run one after the other, proving nothing.
  auto r1 = std::async(std::launch::async, [&] { return invoke("procesar_emails_pendientes"); });
  auto r2 = std::async(std::launch::async, [&] { return invoke("procesar_emails_pendientes"); });
  auto a = r1.get(), b = r2.get();
  ASSERT_TRUE(a && b);
  // The sum is checked because how the mails are split between the two runs depends on timing.
  EXPECT_EQ((*a)["enviados"].get<int>() + (*b)["enviados"].get<int>(), 4) << a->dump() << b->dump();
  auto ps = relay_.peticiones();
  EXPECT_EQ(ps.size(), 4u);
  // Four requests with four different addresses rule out one mail sent twice while another was
  // missed, which the count alone would not reveal.
  std::set<std::string> destinos;
  for (const auto& p : ps) destinos.insert(p.json()["destinatario"].get<std::string>());
  EXPECT_EQ(destinos.size(), 4u);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM email_log WHERE estado = 'ENVIADO'"), 4);
  // A further run finds nothing pending, so neither of the two put a sent row back in the queue.
  EXPECT_EQ(ok("procesar_emails_pendientes").dump(), R"({"total":0,"enviados":0,"fallidos":0,"procesados":null,"exitosos":null})");
  EXPECT_EQ(relay_.peticiones().size(), 4u);
}

}  // namespace
}  // namespace pos::test
