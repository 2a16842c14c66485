#pragma once
// The e-mail of authorised invoices through the outside relay service, and
// the queue of mails to retry.
#include <cstdint>
#include <string>

#include "app/context.hpp"
#include "app/registry.hpp"

namespace pos {

// Why a mail was not sent: the text the user sees, and whether retrying
// could ever help (a sale that is not an authorised invoice never gets one).
struct FalloCorreo {
  std::string texto;
  bool definitivo = false;
};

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
