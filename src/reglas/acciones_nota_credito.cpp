#include "reglas/acciones_nota_credito.hpp"

#include "reglas/ciclo_documento.hpp"

namespace pos::reglas {

bool devolucion_interna(const EstadoNotaCredito& n) { return n.estado_sri == "NO_APLICA"; }

bool nota_credito_autorizada(const EstadoNotaCredito& n) { return n.estado_sri == "AUTORIZADA"; }

AccionesNotaCredito acciones_nota_credito(const EstadoNotaCredito& n) {
  // A pending or rejected note goes (again); so does one the authority left
  // in process, whose emission asks for its stored key first.
  // An internal return is printed as its own document, in the RIDE's layout.
  const TipoDocumento t = devolucion_interna(n) ? TipoDocumento::DevolucionInterna : TipoDocumento::NotaCredito;
  const EstadoCiclo e = estado_ciclo(n.estado_sri, n.tiene_xml);
  return AccionesNotaCredito{.emitir_sri = permite(t, e, Evento::EmitirOtraVez),
                             .ride = permite(t, e, Evento::ImprimirRide),
                             .pdf_interno = devolucion_interna(n),
                             .xml = n.tiene_xml};
}

}  // namespace pos::reglas
