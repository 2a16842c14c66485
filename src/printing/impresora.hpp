#pragma once
// Raw printing to the thermal printer and the list of installed printers,
// through CUPS. The service can be replaced (tests capture the bytes instead
// of printing).
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/context.hpp"
#include "app/json.hpp"

namespace pos::impresion {

// Where printer bytes go and where printer names come from.
class ServicioImpresion {
 public:
  virtual ~ServicioImpresion() = default;
  // Sends `datos` unchanged as one raw job to the queue `impresora`.
  virtual Result<void> enviar_raw(const std::string& impresora, const std::vector<uint8_t>& datos) = 0;
  // The names of the installed printers.
  virtual Result<std::vector<std::string>> listar() = 0;
};

// How long one job or one listing may wait on the CUPS server in all.
inline constexpr std::chrono::milliseconds kEsperaCups{10000};

// The CUPS service (the server of cupsServer(): CUPS_SERVER or the client
// configuration). Each job or listing gives up after `espera` in all, with
// "... el servicio de impresión (CUPS) no respondió en N segundos".
std::shared_ptr<ServicioImpresion> servicio_cups(std::chrono::milliseconds espera = kEsperaCups);

// Replaces the printing service of `ctx` (CUPS until then); nullptr
// restores CUPS. Thread-safe.
void fijar_servicio_impresion(const Context& ctx, std::shared_ptr<ServicioImpresion> s);

// Sends a finished byte stream as a raw job (no driver rendering) to the
// named printer and waits until the job is queued, for at most kEsperaCups
// in all. Never call it while holding the Database lock. Fails with
// "Error al imprimir: " and the cause ("No se pudo enviar datos a la
// impresora '<nombre>'" when the queue refuses the job, "el servicio de
// impresión (CUPS) no respondió en 10 segundos" when it does not answer).
Result<void> enviar_raw_impresora(const Context& ctx, const std::string& impresora, const std::vector<uint8_t>& datos);

// The installed printers (CUPS destinations, "name" or "name/instance"), in
// the order CUPS gives them, trimmed, blanks dropped; an empty list when
// there are none. Fails only when the printing service cannot be reached
// or does not answer within kEsperaCups.
Result<std::vector<std::string>> listar_impresoras(const Context& ctx);

}  // namespace pos::impresion
