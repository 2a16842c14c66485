// The e-mail of authorised purchase settlements and debit notes through the
// one relay of the invoices: the RIDE and the signed XML attached, every
// request logged in email_doc_log, which is also the queue of mails to retry.
#include <mutex>

#include "app/config_store.hpp"
#include "comprobantes/correo_facturas.hpp"
#include "contabilidad/documentos_contables.hpp"
#include "pdf/salida.hpp"
#include "util/texto.hpp"

namespace pos::contabilidad {

namespace {

constexpr int kIntentosDeCorreoDeDocumento = 4;

struct TipoCorreo {
  std::string_view tabla;
  std::string_view en_cuerpo;
  std::string_view en_asunto;
  reglas::TipoDocumento documento;  // its row in the table of a document's life
};

std::optional<TipoCorreo> tipo_correo(std::string_view tipo) {
  if (tipo == "LIQUIDACION")
    return TipoCorreo{"liquidaciones_compra", "liquidación de compra", "Liquidación de Compra", reglas::TipoDocumento::LiquidacionCompra};
  if (tipo == "NOTA_DEBITO")
    return TipoCorreo{"notas_debito", "nota de débito", "Nota de Débito", reglas::TipoDocumento::NotaDebito};
  return std::nullopt;
}

std::string cuerpo_html_del_documento(const std::string& negocio, std::string_view tipo, const std::string& numero) {
  return "<div style=\"font-family:Arial,sans-serif;max-width:600px;margin:0 auto\"><h2 style=\"color:#1e40af\">" +
         escapar_html_correo(negocio) + "</h2><p>Estimado/a,</p><p>Adjunto su " + std::string(tipo) +
         " electrónica <strong>" + escapar_html_correo(numero) +
         "</strong>.</p><ul><li>RIDE (PDF)</li><li>XML firmado</li></ul><p style=\"color:#64748b;font-size:12px\">"
         "Mensaje automático generado por Zarquentovila POS.</p></div>";
}

// Sends document `id` of kind `tipo` to `email` (trimmed, well formed). A
// failure marked definitivo can never succeed by retrying (an unknown kind,
// a document that is not an authorised one, demonstration mode). Takes the
// database lock only for its own short steps.
std::expected<void, FalloCorreo> enviar_documento_email(Context& ctx, const std::string& tipo, int64_t id,
                                                        const std::string& email) {
  auto fallo = [](std::string t, bool definitivo = false) {
    return std::unexpected(FalloCorreo{std::move(t), definitivo});
  };
  RelayCorreo relay;
  std::string numero;
  std::optional<std::string> xml;
  const auto t = tipo_correo(tipo);
  {
    auto db = ctx.db->lock();
    Conn& c = *db;
    if (demo_activo(c)) return fallo("Envío de correo no disponible en modo demo", true);
    auto leido = leer_relay_correo(c, ctx.data_dir);
    if (!leido) return std::unexpected(leido.error());
    relay = std::move(*leido);
    if (!t) return fallo("Tipo no soportado", true);
    bool anulada = false;
    std::string estado;
    try {
      auto st = c.prepare("SELECT COALESCE(numero_factura, numero), xml_firmado, anulada, estado_sri FROM " +
                          std::string(t->tabla) + " WHERE id = ?1");
      st.bind(1, id);
      if (!st.step()) return fallo("Documento no encontrado", true);
      numero = st.opt_text(0).value_or("");
      xml = st.opt_text(1);
      anulada = st.opt_i64(2).value_or(0) != 0;
      estado = st.opt_text(3).value_or("NO_APLICA");
    } catch (const DbError&) {
      return fallo("Documento no encontrado");
    }
    if (auto no = negativa_documento_electronico({t->documento, anulada, estado, xml.has_value()})) return fallo(*no, true);
  }
  auto ride = ride_documento(ctx, tipo, id);
  if (!ride) return fallo(ride.error().texto());
  const std::string en_archivo = pdf::nombre_archivo_seguro(numero);
  std::vector<AdjuntoCorreo> adjuntos;
  adjuntos.push_back({"RIDE-" + en_archivo + ".pdf",
                      std::string(reinterpret_cast<const char*>(ride->data()), ride->size()), "application/pdf"});
  if (xml && !xml->empty()) adjuntos.push_back({en_archivo + ".xml", *xml, "application/xml"});
  return enviar_por_relay(relay, email, std::string(t->en_asunto) + " " + numero + " - " + relay.negocio,
                          cuerpo_html_del_documento(relay.negocio, t->en_cuerpo, numero), adjuntos);
}

struct EnviarEmailDocArgs {
  std::string tipo_doc;
  int64_t doc_id = 0;
  std::string email;
  POS_RECORD(EnviarEmailDocArgs, POS_ALL, POS_REQ(tipo_doc), POS_REQ(doc_id), POS_REQ(email))
};

// Sends at once and logs the request: ENVIADO, or PENDIENTE with its error
// for the queue to retry; a mail that can never go is logged as ERROR and
// refused without promising a retry.
Result<std::string> enviar_email_doc(Context& ctx, EnviarEmailDocArgs a) {
  const std::string email = recortar_blancos(a.email);
  if (email.empty()) return fail(TipoError::Invalido, "Ingrese un email de destino");
  if (auto no = direccion_correo_invalida(email)) return fail(TipoError::Invalido, *no);
  auto r = enviar_documento_email(ctx, a.tipo_doc, a.doc_id, email);
  auto db = ctx.db->lock();
  try {
    if (r)
      db->run(R"(INSERT INTO email_doc_log (tipo_doc, doc_id, email, estado, enviado_at)
                 VALUES (?1, ?2, ?3, 'ENVIADO', datetime('now','localtime')))",
              a.tipo_doc, a.doc_id, email);
    else
      db->run(R"(INSERT INTO email_doc_log (tipo_doc, doc_id, email, estado, intentos, ultimo_error)
                 VALUES (?1, ?2, ?3, ?4, 1, ?5))",
              a.tipo_doc, a.doc_id, email, r.error().definitivo ? "ERROR" : "PENDIENTE", r.error().texto);
  } catch (const DbError&) {
    // the outcome stands; only its log line is missing
  }
  if (r) return std::string("Email enviado");
  if (r.error().definitivo) return fail(TipoError::Invalido, r.error().texto);
  return fail(TipoError::Invalido, "No se pudo enviar ahora (se reintentará): " + r.error().texto);
}

struct RondaEmailsDoc {
  int64_t total = 0;
  int64_t enviados = 0;
  int64_t fallidos = 0;
  POS_RECORD(RondaEmailsDoc, POS_ALL, POS_REQ(total), POS_REQ(enviados), POS_REQ(fallidos))
};

// One retry run at a time in this process.
std::mutex g_ronda;

// Up to five pending mails, oldest first, each claimed before it is sent so
// that no other run sends it twice; the fourth failed attempt gives it up.
Result<RondaEmailsDoc> procesar_emails_doc(Context& ctx, rec::SinArgs) {
  {
    auto db = ctx.db->lock();
    if (demo_activo(*db)) return RondaEmailsDoc{};
  }
  std::unique_lock ronda(g_ronda, std::try_to_lock);
  if (!ronda.owns_lock()) return RondaEmailsDoc{};
  struct Fila {
    int64_t id, doc_id, intentos;
    std::string tipo, email;
  };
  std::vector<Fila> pendientes;
  {
    auto db = ctx.db->lock();
    // A mail left claimed belongs to a run that ended without finishing it.
    db->run("UPDATE email_doc_log SET estado = 'PENDIENTE' WHERE estado = 'ENVIANDO'");
    auto st = db->prepare(R"(SELECT id, tipo_doc, doc_id, email, intentos FROM email_doc_log
        WHERE estado = 'PENDIENTE' AND intentos < 4 ORDER BY id LIMIT 5)");
    while (st.step()) pendientes.push_back({st.i64(0), st.i64(2), st.i64(4), st.text(1), st.text(3)});
  }
  RondaEmailsDoc r;
  for (const auto& f : pendientes) {
    {
      auto db = ctx.db->lock();
      if (db->run("UPDATE email_doc_log SET estado = 'ENVIANDO' WHERE id = ?1 AND estado = 'PENDIENTE'", f.id) != 1)
        continue;
    }
    ++r.total;
    auto res = enviar_documento_email(ctx, f.tipo, f.doc_id, recortar_blancos(f.email));
    auto db = ctx.db->lock();
    try {
      if (res) {
        db->run("UPDATE email_doc_log SET estado = 'ENVIADO', enviado_at = datetime('now','localtime') WHERE id = ?1",
                f.id);
        ++r.enviados;
      } else {
        const bool se_rinde = res.error().definitivo || f.intentos + 1 >= kIntentosDeCorreoDeDocumento;
        db->run("UPDATE email_doc_log SET estado = ?1, intentos = intentos + 1, ultimo_error = ?2 WHERE id = ?3",
                se_rinde ? "ERROR" : "PENDIENTE", res.error().texto, f.id);
        ++r.fallidos;
      }
    } catch (const DbError&) {
      if (res) ++r.enviados;
      else ++r.fallidos;
    }
  }
  return r;
}

}  // namespace

void register_correo_documentos(CommandRegistry& reg) {
  reg.add(Declaracion{"contabilidad_enviar_email_doc", Modo::Async, Area::Contabilidad}.con_sesion(kSinSesionDocumentos).con_permiso("gestionar_compras"),
          enviar_email_doc);
  reg.add(Declaracion{"contabilidad_procesar_emails_doc", Modo::Async, Area::Contabilidad}.responde_resultado("how many documents one round of e-mails sent and failed").con_permiso("gestionar_compras"), procesar_emails_doc);
}

}  // namespace pos::contabilidad
