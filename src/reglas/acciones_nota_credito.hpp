#pragma once
// What a stored credit note's state lets a person do with it. The commands
// that send a note to the authority, print its RIDE or give its signed XML
// refuse what this refuses, and the credit-note lists and the note's detail
// offer only what it grants, so a button never leads to a refusal the state
// already decided.
#include <string_view>

#include "records/ventas.hpp"

namespace pos::reglas {

// The columns of a note that decide what it allows.
struct EstadoNotaCredito {
  std::string_view estado_sri = "PENDIENTE";
  bool tiene_xml = false;  // its signed XML is stored
};

// An internal return: the credit note of a sale that was no electronic
// invoice. It has no fiscal value and never goes to the authority.
bool devolucion_interna(const EstadoNotaCredito& n);

// An authorised note: it is not sent again, and its RIDE exists. A note
// still on its way to the authority has neither RIDE nor printed document.
bool nota_credito_autorizada(const EstadoNotaCredito& n);

AccionesNotaCredito acciones_nota_credito(const EstadoNotaCredito& n);

}  // namespace pos::reglas
