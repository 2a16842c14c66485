/*
 * Gathers what debit notes and purchase settlements share: turning emission outcomes,
 * identifications and stored dates into what this area answers and prints, and deciding what a
 * document's state permits. The permission questions go through EstadoDocumentoContable::ciclo and
 * the table in reglas, so voiding, RIDE and e-mail refusals agree with the actions offered in the
 * lists. Voiding is the one operation here that changes a document, and it reads the state and
 * marks the row under a single database lock.
 */
#include "contabilidad/documentos_contables.hpp"

#include "util/fecha_local.hpp"

#include <fmt/format.h>

#include <optional>
#include <vector>

#include "contabilidad/fecha_contable.hpp"
#include "contabilidad/identificacion_sujeto.hpp"
#include "reglas/identificacion.hpp"
#include "util/texto.hpp"
#include "util/etiquetas_codigo.hpp"

namespace pos::contabilidad {

ResultadoEmisionDocumento resultado_documento(const ResultadoEmisionSri& r) {
  ResultadoEmisionDocumento d;
  d.exito = r.exito;
  d.estado_sri = r.estado_sri;
  d.clave_acceso = r.clave_acceso;
  d.numero_autorizacion = r.numero_autorizacion;
  d.fecha_autorizacion = r.fecha_autorizacion;
  // An empty number is left absent, so the answer carries either a real number or none.
  if (r.numero_factura && !r.numero_factura->empty()) d.numero_comprobante = r.numero_factura;
  d.mensaje = r.mensaje;
  return d;
}

Result<std::string> codigo_identificacion(const std::optional<std::string>& tipo,
                                          const std::optional<std::string>& identificacion, std::string_view quien) {
  const std::string id = recortar_blancos(identificacion.value_or(""));
  // Tested before the type is looked at: a missing or unknown type is refused only when there is
  // an actual identification to classify.
  if (id.empty() || id == kRucConsumidorFinal) return std::string("07");
  if (auto codigo = codigo_identificacion_sujeto(tipo, id)) return *codigo;
  return fail(TipoError::Invalido, texto_tipo_identificacion_desconocido(tipo.value_or(""), quien));
}

std::string usuario_de_sesion(const Context& ctx) {
  auto s = ctx.sesion ? ctx.sesion->get() : std::nullopt;
  return s ? s->nombre : "?";
}

std::string fecha_para_imprimir(std::string_view fecha) {
  auto f = convertir_fecha_ddmmaaaa(fecha);
  return f ? *f : std::string(fecha);
}

std::string fecha_ride(const std::string& texto, bool con_hora) { return fecha_para_documento(texto, con_hora); }

AccionesDocumentoContable acciones_documento_contable(const EstadoDocumentoContable& d) {
  // The stage comes from the stored state together with the kept XML, so a caller that fills
  // con_xml wrongly gets the wrong actions.
  const auto e = d.ciclo();
  return AccionesDocumentoContable{.emitir_sri = reglas::permite(d.tipo, e, reglas::Evento::EmitirOtraVez, d.anulada),
                                   .anular = reglas::permite(d.tipo, e, reglas::Evento::Anular, d.anulada),
                                   .ride = reglas::permite(d.tipo, e, reglas::Evento::ImprimirRide, d.anulada)};
}

std::optional<std::string> negativa_anular_documento(const EstadoDocumentoContable& d) {
  return reglas::negativa(d.tipo, d.ciclo(), reglas::Evento::Anular, d.anulada);
}

Result<std::nullptr_t> anular_documento_contable(Context& ctx, reglas::TipoDocumento tipo, std::string_view tabla,
                                                 std::string_view no_encontrado, int64_t id) {
  // Held from the SELECT to the UPDATE, so the state that allowed the voiding cannot change in
  // between through another holder of this lock.
  auto db = ctx.db->lock();
  Conn& c = *db;
  // A table name cannot be a bound parameter, so it is pasted into the text; that is why tabla
  // must be a constant and not input.
  auto st = c.prepare(fmt::format(
      "SELECT COALESCE(estado_sri, 'NO_APLICA'), COALESCE(anulada, 0), xml_firmado IS NOT NULL FROM {} WHERE id = ?1",
      tabla));
  st.bind_all(id);
  if (!st.step()) return fail(TipoError::NoEncontrado, std::string(no_encontrado));
  // EstadoDocumentoContable keeps only a view of the state, so this string has to outlive d.
  const std::string estado = st.text(0);
  const EstadoDocumentoContable d{tipo, st.opt_i64(1).value_or(0) != 0, estado, st.opt_i64(2).value_or(0) != 0};
  if (auto no = negativa_anular_documento(d))
    return fail(d.ciclo() == reglas::EstadoCiclo::EnSri ? TipoError::Conflicto : TipoError::Invalido, *no);
  // Only the flag changes; the number, key, XML and authority state stay in the voided row.
  c.run(fmt::format("UPDATE {} SET anulada = 1 WHERE id = ?1", tabla), id);
  return nullptr;
}

std::optional<std::string> negativa_documento_electronico(const EstadoDocumentoContable& d) {
  if (acciones_documento_contable(d).ride) return std::nullopt;
  const std::string documento = "La " + std::string(reglas::fila_ciclo(d.tipo).nombre);
  // Tested before the authority's state, so a voided document is told it is voided even if it was
  // authorised.
  if (d.anulada) return documento + " está anulada: no tiene documento electrónico que imprimir ni enviar.";
  return documento + " no está autorizada por el SRI (estado " + etiqueta_codigo(d.estado_sri) +
         "): emítala y espere su autorización antes de imprimir o enviar su RIDE.";
}

}  // namespace pos::contabilidad

namespace pos {

void register_documentos_contables(CommandRegistry& reg) {
  contabilidad::register_notas_debito(reg);
  contabilidad::register_liquidaciones_compra(reg);
  contabilidad::register_emision_documentos(reg);
  contabilidad::register_ride_documentos(reg);
  contabilidad::register_correo_documentos(reg);
}

}  // namespace pos
