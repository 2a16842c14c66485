/*
 * Mails an invoice's PDF and signed XML to a customer through an HTTP relay and keeps failed sends
 * in email_log for later rounds. Both the direct command and the retry round go through
 * enviar_factura_email, which checks the address, reads relay settings and sale, builds the
 * attachments and posts them. The database lock is held in short stretches around reads and
 * updates, not while the relay is awaited. A queued row goes from PENDIENTE to ENVIANDO when a
 * round claims it, then to ENVIADO, back to PENDIENTE, or to ERROR. The definitivo flag of a
 * failure decides whether trying again makes sense.
 */
#include "comprobantes/correo_facturas.hpp"

#include <atomic>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/fallos_de_registro.hpp"
#include "platform/config_secreta.hpp"
#include "app/ajustes.hpp"
#include "comprobantes/ride.hpp"
#include "db/filas.hpp"
#include "pdf/salida.hpp"
#include "util/http_client.hpp"
#include "util/imagen.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

constexpr const char* kEnviado = "Email enviado correctamente";
constexpr const char* kNoConfigurado = "Servicio de email no configurado.";
constexpr const char* kModoDemo = "Envío de correo no disponible en modo demo";
// Prefix of the error text when a failed mail goes to the queue; it tells that answer apart from a
// plain refusal, which carries no prefix.
constexpr const char* kEncolado = "ENCOLADO:";
constexpr const char* kDireccionInvalida =
    "La dirección de correo no es válida. Corrija el e-mail del cliente (por ejemplo nombre@dominio.com).";
// Attempts after which a round gives a mail up. The queries on email_log repeat this limit as a
// literal 4, so a change here has to be made there too.
constexpr int kIntentosMaximos = 4;

// Longest wait for the relay, in milliseconds. Atomic because fijar_espera_relay_ms may change it
// while a send on another thread reads it.
std::atomic<long> g_espera_ms{30000};

// The active sender account connected by the business, if any; its refresh
// token comes out of its protected form (and is protected when found in clear).

// An `oauth_email_cuentas` row; an account without address or token is no account.
struct FilaCuentaRemitente {
  int64_t id = 0;
  std::optional<std::string> email;
  std::optional<std::string> refresh_token;
  std::optional<std::string> from_name;
  POS_RECORD(FilaCuentaRemitente, POS_ALL, POS_REQ(id), POS_OPT(email), POS_OPT(refresh_token), POS_OPT(from_name))
};
// Has to name the fields that FilaCuentaRemitente reads; a field added to one belongs in the
// other.
constexpr const char* kColumnasCuentaRemitente = "id, email, refresh_token, from_name";

// Nothing is a normal answer here: no active account, a null address or token, a token that cannot
// be revealed or a database error all give nullopt, and the mail then goes out through the relay's
// own endpoint. With several active accounts the lowest id wins.
std::optional<CuentaRemitente> cuenta_remitente(Conn& c, const SecretProtector& p) {
  try {
    auto st = c.prepare(std::string("SELECT ") + kColumnasCuentaRemitente +
                        " FROM oauth_email_cuentas WHERE activa = 1 ORDER BY id LIMIT 1");
    if (!st.step()) return std::nullopt;
    auto fila = filas::leer<FilaCuentaRemitente>(st, filas::Rigor::Libre);
    if (!fila.email || !fila.refresh_token) return std::nullopt;
    CuentaRemitente r{std::move(*fila.email), std::move(*fila.refresh_token), std::move(fila.from_name)};
    // The callback stores the protected form under the same row id, so this read may also write.
    // fila.id is still good after the moves above, which took only the strings.
    auto token = revelar_o_proteger(p, r.refresh_token, [&](const std::string& protegido) {
      c.run("UPDATE oauth_email_cuentas SET refresh_token = ?1 WHERE id = ?2", protegido, fila.id);
    });
    if (!token) return std::nullopt;
    r.refresh_token = std::move(*token);
    return r;
  } catch (const DbError&) {
    return std::nullopt;
  }
}

// The message body: the business name and the document number, escaped.
std::string cuerpo_html(const std::string& negocio_texto, const std::string& numero_texto) {
  const std::string negocio = escapar_html(negocio_texto), numero = escapar_html(numero_texto);
  const std::string s8(8, ' '), s12(12, ' ');
  return "<div style=\"font-family:Arial,sans-serif;max-width:600px;margin:0 auto\">\n" + s8 +
         "<h2 style=\"color:#1e40af\">" + negocio + "</h2>\n" + s8 + "<p>Estimado cliente,</p>\n" + s8 +
         "<p>Adjunto encontrará su factura electrónica <strong>" + numero + "</strong>.</p>\n" + s8 +
         "<p>Se incluyen los siguientes archivos:</p>\n" + s8 + "<ul>\n" + s12 +
         "<li>RIDE (PDF) - Representación Impresa del Documento Electrónico</li>\n" + s12 +
         "<li>XML - Archivo electrónico firmado</li>\n" + s8 + "</ul>\n" + s8 +
         "<p style=\"color:#64748b;font-size:12px\">Este es un mensaje automatico generado por Zarquentovila "
         "POS.</p>\n" +
         s8 + "</div>";
}

// The relay's answer as a reason for the user, with any secret it echoed
// blanked out and its length bounded.
std::string sin_secretos(std::string texto, const std::vector<std::string>& secretos) {
  // Runs before the text is shortened, so that a secret lying across the cut is not left half
  // visible.
  for (const auto& s : secretos) {
    // An empty entry is normal, since a relay without an account has no refresh token. Searching
    // for an empty string matches at every position, so the loop below would never end.
    if (s.empty()) continue;
    // The search resumes after the three asterisks just written. With the secret "abcd" in "x abcd
    // y", the match at 2 gives "x *** y" and the next search starts at 5.
    for (auto p = texto.find(s); p != std::string::npos; p = texto.find(s, p + 3)) texto.replace(p, s.size(), "***");
  }
  if (texto.size() > 500) texto = texto.substr(0, 500) + "…";
  return texto;
}

// The sale as its invoice mail needs it.
struct VentaCorreo {
  std::string numero;
  std::optional<std::string> xml_firmado;
  std::optional<std::string> numero_factura;
  std::string tipo_documento;
  std::string estado_sri;
  POS_RECORD(VentaCorreo, POS_ALL, POS_REQ(numero), POS_OPT(xml_firmado), POS_OPT(numero_factura),
             POS_REQ(tipo_documento), POS_REQ(estado_sri))
};
// COALESCE turns a null state into NO_APLICA, which is why estado_sri can be a required field of
// VentaCorreo.
constexpr const char* kColumnasVentaCorreo = R"(numero, xml_firmado, numero_factura, tipo_documento,
          COALESCE(estado_sri, 'NO_APLICA') AS estado_sri)";

}  // namespace

// Zero or a negative value restores the default of 30 seconds instead of making requests without a
// usable limit.
void fijar_espera_relay_ms(long ms) { g_espera_ms = ms > 0 ? ms : 30000; }

namespace {

// One mailbox address as people write it: a local part of letters, digits
// and the usual signs, one "@", and a domain of two labels or more. No
// blanks, line breaks, commas or angle brackets: nothing that could carry a
// second address or a header line.
bool es_direccion_correo(std::string_view d) {
  // Sizes here are in bytes, so an accented letter in UTF-8 counts as two.
  if (d.size() > 254) return false;
  const auto arroba = d.find('@');
  // Rejects both a missing "@" and a second one; after this, local and dominio split the address
  // without remainder.
  if (arroba == std::string_view::npos || d.find('@', arroba + 1) != std::string_view::npos) return false;
  const auto local = d.substr(0, arroba), dominio = d.substr(arroba + 1);
  // Dots may only separate characters of the local part: ".ana", "ana." and "a..b" are refused.
  if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.' ||
      local.find("..") != std::string_view::npos)
    return false;
  constexpr std::string_view kSignosLocal = "!#$%&'*+/=?^_`{|}~.-";
  auto alfanumerico = [](unsigned char c) {
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters, so accented letters pass. The
    // parameter must stay unsigned char: where char is signed those bytes would be negative and
    // fail the comparison.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
  };
  for (unsigned char c : local)
    if (!alfanumerico(c) && kSignosLocal.find(static_cast<char>(c)) == std::string_view::npos) return false;
  // The domain: two labels or more of letters, digits and inner hyphens.
  size_t etiquetas = 0;
  // The bound is <= so that an empty last label is still seen. "b.com" yields "b" and "com", then
  // i is 6 and the loop ends; "b." yields "b" and then an empty label at i = 2, which is refused,
  // as is an empty domain.
  for (size_t i = 0; i <= dominio.size();) {
    auto fin = dominio.find('.', i);
    if (fin == std::string_view::npos) fin = dominio.size();
    auto e = dominio.substr(i, fin - i);
    if (e.empty() || e.size() > 63 || e.front() == '-' || e.back() == '-') return false;
    for (unsigned char c : e)
      if (!alfanumerico(c) && c != '-') return false;
    ++etiquetas;
    i = fin + 1;
  }
  return etiquetas >= 2;
}

}  // namespace

std::string escapar_html_correo(std::string_view texto) { return escapar_html(texto); }

// The sense is inverted: nullopt means the address is good, a value is the text to show. Nothing
// is trimmed here, so surrounding blanks make an address invalid, whereas enviar_factura_email
// trims first.
std::optional<std::string> direccion_correo_invalida(std::string_view direccion) {
  if (!es_direccion_correo(direccion)) return std::string(kDireccionInvalida);
  return std::nullopt;
}

// Gathers all a send needs into one value, so enviar_por_relay can work without the database. The
// caller holds the database lock, and the connection must allow writing because cuenta_remitente
// may protect a token it finds in clear.
std::expected<RelayCorreo, FalloCorreo> leer_relay_correo(Conn& c, const std::filesystem::path& data_dir) {
  SecretProtector protector(data_dir);
  RelayCorreo r;
  r.url = ajustes::email_service_url(c);
  r.negocio = ajustes::nombre_negocio(c);
  // A key that cannot be read fails with its own reason; an empty key or address is reported below
  // as a service not configured.
  auto k = leer_config_secreta(c, protector, ajustes::email_service_api_key);
  if (!k) return std::unexpected(FalloCorreo{k.error().texto()});
  r.clave = std::move(*k);
  if (r.url.empty() || r.clave.empty()) return std::unexpected(FalloCorreo{kNoConfigurado});
  r.cuenta = cuenta_remitente(c, protector);
  return r;
}

// Touches no database, so it can be called without the lock. Success means a 2xx status; no answer
// and any other status come back as failures with different texts, both passed through
// sin_secretos.
std::expected<void, FalloCorreo> enviar_por_relay(const RelayCorreo& relay, const std::string& destinatario,
                                                  const std::string& asunto, const std::string& cuerpo_html_texto,
                                                  const std::vector<AdjuntoCorreo>& lista) {
  // Keys of every object in ascending order, compact: the relay's contract.
  nlohmann::json adjuntos = nlohmann::json::array();
  // Attachments travel inside JSON strings, which cannot carry the raw bytes of a PDF, hence
  // base64.
  for (const auto& a : lista)
    adjuntos.push_back({{"nombre", a.nombre}, {"contenido_base64", codificar_base64(a.contenido)}, {"tipo", a.tipo}});
  nlohmann::json cuerpo = {{"destinatario", destinatario},
                           {"asunto", asunto},
                           {"cuerpo_html", cuerpo_html_texto},
                           {"adjuntos", std::move(adjuntos)}};
  HttpPeticion p;
  p.metodo = "POST";
  // A connected account changes both the endpoint and the body: its token, address and display
  // name are added, with the business name standing in when the account has no name.
  if (relay.cuenta) {
    std::cout << "[Email] Usando cuenta OAuth Gmail per-cliente: " << relay.cuenta->email << std::endl;
    p.url = relay.url + "/enviar-email-oauth";
    cuerpo["refresh_token"] = relay.cuenta->refresh_token;
    cuerpo["email_remitente"] = relay.cuenta->email;
    cuerpo["from_name"] = relay.cuenta->from_name.value_or(relay.negocio);
  } else {
    p.url = relay.url + "/enviar-email";
  }
  p.cabeceras = {{"Authorization", "Bearer " + relay.clave}, {"Content-Type", "application/json"}, {"Expect", ""}};
  p.cuerpo = cuerpo.dump();
  p.timeout_ms = g_espera_ms;
  // Connecting gets at most 10 seconds, and never more than the whole wait: with a wait of 5000
  // both limits are 5000.
  p.timeout_conexion_ms = std::min<long>(10000, g_espera_ms);
  const std::vector<std::string> secretos{relay.clave, relay.cuenta ? relay.cuenta->refresh_token : std::string()};

  HttpRespuesta r = http_request(p);
  if (!r.ok)
    return std::unexpected(FalloCorreo{"No se pudo conectar al servicio de email: " + sin_secretos(r.error, secretos)});
  if (r.estado < 200 || r.estado > 299)
    return std::unexpected(FalloCorreo{"Error enviando email: " + sin_secretos(r.cuerpo, secretos)});
  return {};
}

// Used by the direct command and by the retry round. It takes the database lock itself, so callers
// release theirs first. It leaves email_log alone; queueing and counting attempts is up to the
// caller.
std::expected<std::string, FalloCorreo> enviar_factura_email(Context& ctx, int64_t venta_id,
                                                             const std::string& email_recibido) {
  // Failures are retryable unless definitivo is passed as true, which is done for a malformed
  // address and a sale whose state or type rules out the invoice PDF.
  auto fallo = [](std::string t, bool definitivo = false) {
    return std::unexpected(FalloCorreo{std::move(t), definitivo});
  };
  // Only one well-formed address ever reaches the relay: a line break or a
  // second address would add recipients the person never chose.
  const std::string email = recortar_blancos(email_recibido);
  if (!es_direccion_correo(email))
    return fallo(kDireccionInvalida, true);
  // Declared outside the locked block because both outlive it: the block copies out what the send
  // needs, and the lock is gone before the PDF is made and the relay is awaited.
  RelayCorreo relay;
  VentaCorreo venta;
  {
    auto db = ctx.db->lock();
    auto leido = leer_relay_correo(*db, ctx.data_dir);
    if (!leido) return std::unexpected(leido.error());
    relay = std::move(*leido);
    try {
      auto st = db->prepare(std::string("SELECT ") + kColumnasVentaCorreo + " FROM ventas WHERE id = ?1");
      st.bind(1, venta_id);
      if (!st.step()) return fallo("Venta no encontrada");
      venta = filas::leer<VentaCorreo>(st, filas::Rigor::Libre);
    } catch (const DbError& e) {
      return fallo(fallo_de_lectura(e).texto());
    }
    if (auto no = negativa_ride_factura(venta.tipo_documento, venta.estado_sri)) return fallo(*no, true);
  }
  // The customer sees the invoice number, or the sale number when there is none. The subject uses
  // it as it is; the attachment names use the form made fit for a file name.
  const std::string mostrado = venta.numero_factura.value_or(venta.numero);
  const std::string en_archivo = pdf::nombre_archivo_seguro(mostrado);

  auto ride = ride_de_factura(ctx, venta_id);
  if (!ride) return fallo(ride.error().texto());

  std::vector<AdjuntoCorreo> adjuntos;
  adjuntos.push_back({"RIDE-" + en_archivo + ".pdf",
                      std::string(reinterpret_cast<const char*>(ride->pdf.data()), ride->pdf.size()),
                      "application/pdf"});
  // A sale without a stored signed XML is still mailed, with the PDF alone.
  if (venta.xml_firmado) adjuntos.push_back({"factura-" + en_archivo + ".xml", *venta.xml_firmado, "application/xml"});
  auto enviado = enviar_por_relay(relay, email, "Factura Electrónica " + mostrado + " - " + relay.negocio,
                                  cuerpo_html(relay.negocio, mostrado), adjuntos);
  if (!enviado) return std::unexpected(enviado.error());
  {
    auto db = ctx.db->lock();
    try {
      // A database error here is ignored on purpose of the result: the mail has already left, and
      // reporting a failure would make the caller queue it and send it again.
      db->run("UPDATE ventas SET email_enviado = 1 WHERE id = ?1", venta_id);
    } catch (const DbError&) {
    }
  }
  return std::string(kEnviado);
}

namespace {

struct NotificacionArgs {
  int64_t venta_id{};
  std::string email;
  POS_RECORD(NotificacionArgs, POS_ALL, POS_REQ(venta_id), POS_REQ(email))
};

// Sends at once and falls back to the queue. Success closes the pending rows of the sale, so that
// a later round does not mail it again; a retryable failure is recorded as PENDIENTE and answered
// with the ENCOLADO prefix.
Result<std::string> enviar_notificacion_sri(Context& ctx, NotificacionArgs a) {
  {
    auto db = ctx.db->lock();
    if (demo_activo(*db)) return fail(TipoError::Invalido, kModoDemo);
  }
  auto r = enviar_factura_email(ctx, a.venta_id, a.email);
  auto db = ctx.db->lock();
  if (r) {
    try {
      db->run(R"(UPDATE email_log SET estado = 'ENVIADO', enviado_at = datetime('now','localtime')
          WHERE venta_id = ?1 AND estado = 'PENDIENTE')",
              a.venta_id);
    } catch (const DbError&) {
    }
    return *r;
  }
  // A sale that can never be mailed is refused, not queued for retries.
  if (r.error().definitivo) return fail(TipoError::Invalido, r.error().texto);
  try {
    // One pending row per sale is reused: a first failure inserts it with intentos at 1, a second
    // one raises it to 2 and replaces the error text.
    auto n = db->scalar_i64("SELECT COUNT(*) FROM email_log WHERE venta_id = ?1 AND estado = 'PENDIENTE'", a.venta_id);
    if (n && *n > 0)
      db->run("UPDATE email_log SET intentos = intentos + 1, ultimo_error = ?1 WHERE venta_id = ?2 AND estado = 'PENDIENTE'",
              r.error().texto, a.venta_id);
    else
      db->run(R"(INSERT INTO email_log (venta_id, email, estado, intentos, ultimo_error)
          VALUES (?1, ?2, 'PENDIENTE', 1, ?3))",
              a.venta_id, a.email, r.error().texto);
  } catch (const DbError&) {
  }
  return fail(TipoError::Invalido, kEncolado + r.error().texto);
}

// What one retry run did. In demo mode nothing is sent and the run answers
// with procesados and exitosos at 0 as well; a real run leaves them null.
struct RondaCorreos {
  // Mails this run claimed, so it equals enviados plus fallidos at the end; rows skipped at the
  // claim are not counted.
  int64_t total = 0;
  int64_t enviados = 0;
  int64_t fallidos = 0;
  std::optional<int64_t> procesados;
  std::optional<int64_t> exitosos;
  POS_RECORD(RondaCorreos, POS_ALL, POS_REQ(total), POS_REQ(enviados), POS_REQ(fallidos), POS_OPT(procesados),
             POS_OPT(exitosos))
};

// A queued mail; rows missing any of these are left alone.
struct CorreoEnCola {
  std::optional<int64_t> id;
  std::optional<int64_t> venta_id;
  std::optional<std::string> email;
  std::optional<int64_t> intentos;
  POS_RECORD(CorreoEnCola, POS_ALL, POS_OPT(id), POS_OPT(venta_id), POS_OPT(email), POS_OPT(intentos))
};
constexpr const char* kColumnasCorreoEnCola = "id, venta_id, email, intentos";

// One retry run at a time in this process; a run that finds another one
// going answers at once with nothing done, and the next tick tries again.
std::mutex g_ronda;

Result<RondaCorreos> procesar_emails_pendientes(Context& ctx, rec::SinArgs) {
  {
    auto db = ctx.db->lock();
    if (demo_activo(*db)) return RondaCorreos{.procesados = 0, .exitosos = 0};
  }
  // Held until the function returns. It must be taken before the ENVIANDO rows are reset below, or
  // a second run would free a mail the first is still sending and it would go out twice.
  std::unique_lock ronda(g_ronda, std::try_to_lock);
  if (!ronda.owns_lock()) return RondaCorreos{};

  struct Fila {
    int64_t id, venta_id;
    std::string email;
    int64_t intentos;
  };
  // The rows are copied out so that the statement and the lock are released before the first send.
  std::vector<Fila> pendientes;
  {
    auto db = ctx.db->lock();
    // A mail left claimed belongs to a run that ended without finishing it
    // (the process stopped mid-send): no other run can hold it now.
    try {
      db->run("UPDATE email_log SET estado = 'PENDIENTE' WHERE estado = 'ENVIANDO'");
    } catch (const DbError&) {
    }
    try {
      // Oldest first, with id settling equal times, and at most five per run; the rest wait for
      // the next one.
      auto st = db->prepare(std::string("SELECT ") + kColumnasCorreoEnCola + R"( FROM email_log
          WHERE estado = 'PENDIENTE' AND intentos < 4 ORDER BY created_at ASC, id ASC LIMIT 5)");
      while (st.step()) {
        auto f = filas::leer<CorreoEnCola>(st, filas::Rigor::Libre);
        if (!f.id || !f.venta_id || !f.email || !f.intentos) continue;
        pendientes.push_back({*f.id, *f.venta_id, std::move(*f.email), *f.intentos});
      }
    } catch (const DbError& e) {
      return fail(TipoError::Interno, e.what());
    }
  }
  RondaCorreos r;
  for (const auto& f : pendientes) {
    {
      // Claimed before it is sent: a mail someone else took is not sent twice.
      auto db = ctx.db->lock();
      try {
        // A result other than 1 means the row is no longer pending, for instance because
        // enviar_notificacion_sri delivered that sale after the list was read.
        if (db->run("UPDATE email_log SET estado = 'ENVIANDO' WHERE id = ?1 AND estado = 'PENDIENTE'", f.id) != 1)
          continue;
      } catch (const DbError&) {
        continue;
      }
    }
    ++r.total;
    auto res = enviar_factura_email(ctx, f.venta_id, f.email);
    auto db = ctx.db->lock();
    try {
      if (res) {
        db->run(R"(UPDATE email_log SET estado = 'ENVIADO', enviado_at = datetime('now','localtime')
            WHERE id = ?1)",
                f.id);
        ++r.enviados;
      } else {
        // f.intentos is the count before this send. A row queued by a failed direct send starts at
        // 1; failed rounds take it to 2 and 3 and it stays PENDIENTE, then 3 + 1 reaches 4 and it
        // becomes ERROR. A definitive failure gives up at once.
        bool se_rinde = res.error().definitivo || f.intentos + 1 >= kIntentosMaximos;
        db->run("UPDATE email_log SET estado = ?1, intentos = intentos + 1, ultimo_error = ?2 WHERE id = ?3",
                se_rinde ? "ERROR" : "PENDIENTE", res.error().texto, f.id);
        ++r.fallidos;
      }
    } catch (const DbError&) {
      // The totals report what happened to the mail itself, even when its row could not be
      // updated.
      if (res) ++r.enviados;
      else ++r.fallidos;
    }
  }
  return r;
}

// Counts the mails a round would still pick up, with the same filter as its query; claimed and
// given-up rows are left out. A database error reads as 0.
Result<int64_t> obtener_emails_pendientes(Context& ctx, rec::SinArgs) {
  auto db = ctx.db->lectura();
  try {
    return db->scalar_i64("SELECT COUNT(*) FROM email_log WHERE estado = 'PENDIENTE' AND intentos < 4").value_or(0);
  } catch (const DbError&) {
    return 0;
  }
}

}  // namespace

// The two commands that wait on the relay are asynchronous; the count only reads, so it is
// synchronous and declared read-only. All three need a session.
void register_correo_facturas(CommandRegistry& reg) {
  reg.add(Declaracion{"enviar_notificacion_sri", Modo::Async, Area::DocumentosElectronicos}.con_sesion(), enviar_notificacion_sri);
  reg.add(Declaracion{"procesar_emails_pendientes", Modo::Async, Area::DocumentosElectronicos}.responde_resultado("how many invoices one round of e-mails sent and failed").con_sesion(), procesar_emails_pendientes);
  reg.add(Declaracion{"obtener_emails_pendientes", Modo::Sync, Area::DocumentosElectronicos}.con_sesion().solo_lectura(), obtener_emails_pendientes);
}

}  // namespace pos
