#pragma once
// What a document's standing with the tax authority lets a person do with it,
// for every kind of document the business issues: one row per kind, one
// column per event, one set of states per cell. Every command that voids,
// returns, credits, edits, deletes, sends or prints a document refuses what
// this refuses, and every `acciones` reply offers only what it grants.
//
// The one rule behind the table: once a document has gone to the authority,
// what the books say of it waits for the authority's answer, and what the
// document says never changes. While the authority decides (in process, a
// reply that never came, a slow answer) it may yet authorise the document,
// so it is neither voided nor returned nor edited; once authorised it is
// changed only by the documents the authority knows (a credit note), or, for
// a withholding voucher, by its annulment at the authority recorded here.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pos::reglas {

// The kinds of document the business issues: the six electronic ones and the
// internal return, the credit note of a sale that was no electronic invoice.
enum class TipoDocumento {
  Factura,
  NotaCredito,
  NotaDebito,
  GuiaRemision,
  LiquidacionCompra,
  ComprobanteRetencion,
  DevolucionInterna,
};
inline constexpr std::array kTiposDocumento = {
    TipoDocumento::Factura,           TipoDocumento::NotaCredito,          TipoDocumento::NotaDebito,
    TipoDocumento::GuiaRemision,      TipoDocumento::LiquidacionCompra,    TipoDocumento::ComprobanteRetencion,
    TipoDocumento::DevolucionInterna,
};

// Where a stored document stands with the authority.
enum class EstadoCiclo {
  SinEnviar,   // never sent, or certainly never reached it (no signed XML kept)
  EnSri,       // signed and sent, not settled: in process, no reply, a slow answer
  Rechazada,   // returned or not authorised: it may be corrected and sent again
  Autorizada,  // authorised
};
inline constexpr std::array kEstadosCiclo = {EstadoCiclo::SinEnviar, EstadoCiclo::EnSri, EstadoCiclo::Rechazada,
                                             EstadoCiclo::Autorizada};

// What a person may ask of a document.
enum class Evento {
  Anular,          // void it in the books
  Devolver,        // take goods back on it
  NotaCredito,     // issue a credit note on it
  Editar,          // change what it says
  Eliminar,        // delete it
  EmitirOtraVez,   // send it (again) to the authority, or ask about it
  ImprimirRide,    // print its RIDE, give its XML, e-mail it
  AnularSustento,  // void the purchase or sale it rests on
  DevolverSustento,  // take goods back on the purchase or sale it rests on
  CorregirSustento,  // correct the document data (number, dates, authorisation) of what it rests on
};
inline constexpr std::array kEventos = {Evento::Anular,         Evento::Devolver,        Evento::NotaCredito,
                                        Evento::Editar,         Evento::Eliminar,        Evento::EmitirOtraVez,
                                        Evento::ImprimirRide,   Evento::AnularSustento,  Evento::DevolverSustento,
                                        Evento::CorregirSustento};

// Whether `ev` is asked of what a document rests on (its purchase or sale),
// not of the document itself: a voided document stands in the way of none.
constexpr bool es_evento_de_sustento(Evento ev) {
  return ev == Evento::AnularSustento || ev == Evento::DevolverSustento || ev == Evento::CorregirSustento;
}

// A set of states, one bit per EstadoCiclo.
using Estados = unsigned;
constexpr Estados estados(std::initializer_list<EstadoCiclo> l) {
  Estados m = 0;
  for (auto e : l) m |= 1u << static_cast<unsigned>(e);
  return m;
}

// One kind's row: its name, and for each event
// the states that allow it. A voided document allows nothing but the events
// of what it rests on (es_evento_de_sustento).
struct FilaCiclo {
  TipoDocumento tipo;
  std::string_view cod_doc;  // the authority's code ("01", ...); "" for the internal return
  std::string_view nombre;   // "factura", "nota de débito", ... (every kind's name is feminine)
  std::string_view sustento;  // what it rests on: "venta" or "compra"
  std::array<Estados, kEventos.size()> permite;
};

// The row of `t`; every kind has one.
const FilaCiclo& fila_ciclo(TipoDocumento t);

// The standing of a document stored with state `estado_sri` ("AUTORIZADA",
// "PENDIENTE", "RECHAZADA", "NO_APLICA", ...), `con_xml` when its signed XML
// is kept. A pending document without XML certainly never reached the
// authority (the SQL form for sales is POS_SQL_DOCUMENTO_EN_SRI).
EstadoCiclo estado_ciclo(std::string_view estado_sri, bool con_xml);

// Whether a document of kind `t` in state `e` allows `ev`.
bool permite(TipoDocumento t, EstadoCiclo e, Evento ev, bool anulada = false);

// The refusal of `ev` on such a document, or nothing when it is allowed.
std::optional<std::string> negativa(TipoDocumento t, EstadoCiclo e, Evento ev, bool anulada = false);

}  // namespace pos::reglas
