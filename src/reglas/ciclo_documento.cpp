#include "reglas/ciclo_documento.hpp"

#include <fmt/format.h>

namespace pos::reglas {

namespace {

using enum EstadoCiclo;

constexpr Estados kNinguno = 0;
// Not authorised, and not with the authority now: the books may still change.
constexpr Estados kLibre = estados({SinEnviar, Rechazada});
// Anything short of authorised goes (again); one in process is asked about.
constexpr Estados kPorEnviar = estados({SinEnviar, EnSri, Rechazada});
constexpr Estados kAutorizada = estados({Autorizada});

// The columns, in the order of kEventos:
//   Anular, Devolver, NotaCredito, Editar, Eliminar, EmitirOtraVez, ImprimirRide, AnularSustento,
//   DevolverSustento, CorregirSustento
constexpr FilaCiclo kFilas[] = {
    // An authorised invoice is undone only by a credit note.
    {TipoDocumento::Factura, "01", "factura", "venta",
     {kLibre, kLibre, kAutorizada, kNinguno, kNinguno, kPorEnviar, kAutorizada, kLibre, kLibre, kLibre}},
    // A note is never voided: it is the return. The sale it rests on is not
    // voided while a note of it stands (the void of a sale refuses that).
    {TipoDocumento::NotaCredito, "04", "nota de crédito", "venta",
     {kNinguno, kNinguno, kNinguno, kNinguno, kNinguno, kPorEnviar, kAutorizada, kNinguno, kNinguno, kNinguno}},
    {TipoDocumento::NotaDebito, "05", "nota de débito", "venta",
     {kLibre, kNinguno, kNinguno, kNinguno, kNinguno, kPorEnviar, kAutorizada, kLibre, kLibre, kLibre}},
    // A guide's transport data are corrected before it goes, or after the
    // authority returned it; never while it decides or once authorised.
    {TipoDocumento::GuiaRemision, "06", "guía de remisión", "venta",
     {kLibre, kNinguno, kNinguno, kLibre, kNinguno, kPorEnviar, kAutorizada, kLibre, kLibre, kLibre}},
    {TipoDocumento::LiquidacionCompra, "03", "liquidación", "compra",
     {kLibre, kNinguno, kNinguno, kNinguno, kNinguno, kPorEnviar, kAutorizada, kLibre, kLibre, kLibre}},
    // An authorised voucher is annulled at the authority's portal and the
    // annulment recorded here (and declared); its purchase's void and the
    // correction of what its purchase says wait for that (the voucher names
    // that document). Goods go back on its purchase once the authority has
    // answered: a voucher it authorised stays with the supplier's credit note.
    {TipoDocumento::ComprobanteRetencion, "07", "retención", "compra",
     {estados({SinEnviar, Rechazada, Autorizada}), kNinguno, kNinguno, kNinguno, kNinguno, kPorEnviar, kAutorizada,
      kLibre, estados({SinEnviar, Rechazada, Autorizada}), kLibre}},
    // No fiscal value: never sent, printed as its own document.
    {TipoDocumento::DevolucionInterna, "", "devolución interna", "venta",
     {kNinguno, kNinguno, kNinguno, kNinguno, kNinguno, kNinguno, kNinguno, kNinguno, kNinguno, kNinguno}},
};
static_assert(std::size(kFilas) == kTiposDocumento.size(), "every kind of document has its row");

constexpr bool filas_en_orden() {
  for (std::size_t i = 0; i < kTiposDocumento.size(); ++i)
    if (kFilas[i].tipo != kTiposDocumento[i]) return false;
  return true;
}
static_assert(filas_en_orden(), "rows in the order of kTiposDocumento");

// What the refusals say a person wanted to do.
std::string verbo(const FilaCiclo& f, Evento ev) {
  switch (ev) {
    case Evento::Anular: return "anularla";
    case Evento::Devolver: return "registrar una devolución";
    case Evento::NotaCredito: return "emitir una nota de crédito";
    case Evento::Editar: return "cambiar sus datos";
    case Evento::Eliminar: return "eliminarla";
    case Evento::EmitirOtraVez: return "enviarla al SRI";
    case Evento::ImprimirRide: return "imprimir o enviar su RIDE";
    case Evento::AnularSustento: return fmt::format("anular la {}", f.sustento);
    case Evento::DevolverSustento: return fmt::format("registrar una devolución de la {}", f.sustento);
    case Evento::CorregirSustento: return fmt::format("corregir los datos del documento de la {}", f.sustento);
  }
  return "";
}

std::string sujeto(const FilaCiclo& f) { return fmt::format("La {}", f.nombre); }

}  // namespace

const FilaCiclo& fila_ciclo(TipoDocumento t) { return kFilas[static_cast<std::size_t>(t)]; }

EstadoCiclo estado_ciclo(std::string_view estado_sri, bool con_xml) {
  if (estado_sri == "AUTORIZADA") return Autorizada;
  if (estado_sri == "PENDIENTE") return con_xml ? EnSri : SinEnviar;
  if (estado_sri == "RECHAZADA" || estado_sri == "DEVUELTA" || estado_sri == "NO_AUTORIZADA") return Rechazada;
  return SinEnviar;
}

bool permite(TipoDocumento t, EstadoCiclo e, Evento ev, bool anulada) {
  // A voided document stands in the way of nothing, and allows nothing else.
  if (anulada) return es_evento_de_sustento(ev);
  return (fila_ciclo(t).permite[static_cast<std::size_t>(ev)] & estados({e})) != 0;
}

std::optional<std::string> negativa(TipoDocumento t, EstadoCiclo e, Evento ev, bool anulada) {
  if (permite(t, e, ev, anulada)) return std::nullopt;
  const FilaCiclo& f = fila_ciclo(t);
  const std::string s = sujeto(f);
  if (anulada) {
    if (ev == Evento::Anular) return s + " ya está anulada";
    return fmt::format("{} está anulada: no se puede {}.", s, verbo(f, ev));
  }
  switch (e) {
    case EnSri:
      if (ev == Evento::Editar)
        return s + " ya se envió al SRI y está en proceso: lo que dice ya no puede cambiar.";
      if (es_evento_de_sustento(ev))
        return fmt::format(
            "{} de esta {} está en proceso en el SRI. Espere la respuesta del SRI (o vuelva a emitirla para "
            "consultarla) antes de {}.",
            s, f.sustento, verbo(f, ev));
      return fmt::format(
          "{} está en proceso en el SRI. Espere la respuesta del SRI (o vuelva a emitirla para consultarla) antes de "
          "{}.",
          s, verbo(f, ev));
    case Autorizada:
      if (ev == Evento::Anular) {
        // What undoes it instead, when the table has it.
        if (permite(t, Autorizada, Evento::NotaCredito))
          return fmt::format("No se puede anular una {} autorizada por el SRI. Debe crear una Nota de Crédito.",
                             f.nombre);
        return fmt::format("No se puede anular una {} autorizada por el SRI", f.nombre);
      }
      if (ev == Evento::Editar) return s + " está autorizada por el SRI: lo que dice ya no puede cambiar.";
      if (ev == Evento::EmitirOtraVez) return s + " ya fue autorizada por el SRI";
      if (es_evento_de_sustento(ev))
        return fmt::format(
            "{} de esta {} está autorizada por el SRI: anúlela primero en el portal del SRI y registre aquí su "
            "anulación; después {}.",
            s, f.sustento, ev == Evento::AnularSustento ? "anule la " + std::string(f.sustento) : "podrá " + verbo(f, ev));
      return fmt::format("{} está autorizada por el SRI: no se puede {}.", s, verbo(f, ev));
    case SinEnviar:
    case Rechazada:
      if (ev == Evento::ImprimirRide)
        return s + " no está autorizada por el SRI: emítala y espere su autorización antes de imprimir o enviar su RIDE.";
      break;
  }
  return fmt::format("No se puede {}: {} no lo admite en su estado.", verbo(f, ev), f.nombre);
}

}  // namespace pos::reglas
