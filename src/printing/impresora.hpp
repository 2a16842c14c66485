#pragma once
// Raw printing to the thermal printer and the list of installed printers,
// through CUPS. The service can be replaced (tests capture the bytes instead
// of printing).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// Replaces the service for the whole process; nullptr restores CUPS. Thread-safe.
void fijar_servicio_impresion(std::shared_ptr<ServicioImpresion> s);

// Sends a finished byte stream as a raw job (no driver rendering) to the
// named printer and waits until the job is queued, for at most a few
// seconds to connect and 30 seconds per transfer. Never call it while
// holding the Database lock. Fails with "Error al imprimir: " and the
// cause ("No se pudo enviar datos a la impresora '<nombre>'" when the queue
// refuses the job).
Result<void> enviar_raw_impresora(const std::string& impresora, const std::vector<uint8_t>& datos);

// The installed printers (CUPS destinations, "name" or "name/instance"), in
// the order CUPS gives them, trimmed, blanks dropped; an empty list when
// there are none. Fails only when the printing service cannot be reached.
Result<std::vector<std::string>> listar_impresoras();

}  // namespace pos::impresion
