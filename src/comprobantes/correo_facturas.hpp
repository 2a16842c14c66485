#pragma once
// The e-mail of authorised invoices through the outside relay service, and
// the queue of mails to retry.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/context.hpp"
#include "app/registry.hpp"

namespace pos {

// Why a mail was not sent: the text the user sees, and whether retrying
// could ever help (a sale that is not an authorised invoice never gets one).
struct FalloCorreo {
  std::string texto;
  bool definitivo = false;
};

// The relay as the settings name it: its address, its key (out of its
// protected form), the business name and the active sender account, if any.
struct CuentaRemitente {
  std::string email;
  std::string refresh_token;
  std::optional<std::string> from_name;
};
struct RelayCorreo {
  std::string url;
  std::string clave;
  std::string negocio;
  std::optional<CuentaRemitente> cuenta;
};

// Reads the relay's settings; fails with "Servicio de email no configurado."
// when its address or key is empty. Caller holds the lock.
std::expected<RelayCorreo, FalloCorreo> leer_relay_correo(Conn& c, const std::filesystem::path& data_dir);

// Why `direccion` (already trimmed) is no single well-formed mailbox address
// that may reach the relay, or nothing.
std::optional<std::string> direccion_correo_invalida(std::string_view direccion);

// The text with & < > " ' written as HTML entities, for values put in a body.
std::string escapar_html_correo(std::string_view texto);

// One attachment: file name, bytes and MIME type.
struct AdjuntoCorreo {
  std::string nombre;
  std::string contenido;
  std::string tipo;
};

// Sends one message through the relay (the sender account's path when there
// is one) and waits for its answer, at most the relay's wait. Fails with
// "No se pudo conectar al servicio de email: ..." or "Error enviando email:
// ..." and the relay's answer, with the key and token blanked out. Takes no lock.
std::expected<void, FalloCorreo> enviar_por_relay(const RelayCorreo& relay, const std::string& destinatario,
                                                  const std::string& asunto, const std::string& cuerpo_html,
                                                  const std::vector<AdjuntoCorreo>& adjuntos);

// Mails the RIDE and the signed XML of sale `venta_id` to `email` through the
// relay (settings email_service_url and the protected email_service_api_key;
// the active sender account when one is connected) and marks the sale
// e-mailed. Answers "Email enviado correctamente". Takes the database lock
// only for its own short steps; caller must not hold it. The relay's key and
// the account's token never appear in an answer.
std::expected<std::string, FalloCorreo> enviar_factura_email(Context& ctx, int64_t venta_id, const std::string& email);

// How long the relay may take to answer, whole exchange (30 s; tests shorten it).
void fijar_espera_relay_ms(long ms);

void register_correo_facturas(CommandRegistry& reg);

}  // namespace pos
