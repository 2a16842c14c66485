#include "reglas/acciones_nota_credito.hpp"

namespace pos::reglas {

bool devolucion_interna(const EstadoNotaCredito& n) { return n.estado_sri == "NO_APLICA"; }

bool nota_credito_autorizada(const EstadoNotaCredito& n) { return n.estado_sri == "AUTORIZADA"; }

AccionesNotaCredito acciones_nota_credito(const EstadoNotaCredito& n) {
  const bool autorizada = nota_credito_autorizada(n);
  // A pending or rejected note goes (again); so does one the authority left
  // in process, whose emission asks for its stored key first.
  // An internal return is printed as its own document, in the RIDE's layout.
  return AccionesNotaCredito{.emitir_sri = !autorizada && !devolucion_interna(n),
                             .ride = autorizada,
                             .pdf_interno = devolucion_interna(n),
                             .xml = n.tiene_xml};
}

}  // namespace pos::reglas
