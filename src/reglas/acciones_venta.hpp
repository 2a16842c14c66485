#pragma once
// What a stored sale's state lets a person do with it. The commands that
// void, return, credit, send or print a sale refuse what this refuses, and
// the sales list offers only what it grants, so a button never leads to a
// refusal the state already decided.
#include <string>
#include <string_view>

#include "reglas/ciclo_documento.hpp"

#include "records/ventas.hpp"

namespace pos::reglas {

// The columns of a sale that decide what it allows. An absent SRI state reads
// as "NO_APLICA", an absent kind of record as "COMPLETADA".
struct EstadoVenta {
  std::string_view tipo_documento;
  std::string_view estado_sri = "NO_APLICA";
  std::string_view tipo_estado = "COMPLETADA";
  std::string_view estado;
  bool anulada = false;
  // Its electronic document was signed and sent, and the authority has not
  // settled it yet (in process, or a reply that never came): stored as
  // "PENDIENTE" with its signed XML (filas::kSqlDocumentoEnSri).
  bool documento_en_sri = false;
};

// The state of a sale as a listing read it; valid while `v` lives.
EstadoVenta estado_de_venta(const Venta& v);

// An invoice the tax authority authorised: it is changed only by an
// electronic credit note, and its XML, RIDE and e-mail exist.
bool factura_autorizada(const EstadoVenta& v);

// What the state allows. A sale with a return or a credit note is refused an
// invoice by the emission itself (a fact of other rows, not of this state).
// A sale whose document is with the authority is neither voided nor
// returned until the authority answers: it may yet authorise the whole sale.
AccionesVenta acciones_venta(const EstadoVenta& v);

// The refusal of `ev` on a sale row whose document's state refuses it (with
// the authority, authorised, voided), in the words of the one table
// (reglas::negativa) for the document the row holds: its delivery guide, or
// the invoice it is or may become. Every refusal names its own document.
std::string negativa_venta(const EstadoVenta& v, Evento ev);

// A listed sale with its actions filled in from the columns it was read
// with, and whether its document is with the authority.
// A delivery note that became a sale: it closed with that sale, which is
// what a person voids or returns, never the note.
bool guia_convertida(const EstadoVenta& v);

// What a delivery note's state allows. The conversion into a sale and the
// change to received or rejected refuse what this refuses.
AccionesGuia acciones_guia(const EstadoVenta& v);

// What one of the latest documents allows. Deleting a draft or quotation
// refuses what this refuses.
AccionesDocumentoReciente acciones_documento_reciente(const EstadoVenta& v);

// A listed sale with its actions filled in from the columns it was read
// with, and whether its document is with the authority.
VentaListada con_acciones(VentaListada v, bool documento_en_sri);

}  // namespace pos::reglas
