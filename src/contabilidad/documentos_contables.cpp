#include "contabilidad/documentos_contables.hpp"

#include "util/fecha_local.hpp"

#include <optional>
#include <vector>

#include "contabilidad/fecha_contable.hpp"
#include "contabilidad/identificacion_sujeto.hpp"
#include "reglas/identificacion.hpp"
#include "util/texto.hpp"

namespace pos::contabilidad {

ResultadoEmisionDocumento resultado_documento(const ResultadoEmisionSri& r) {
  ResultadoEmisionDocumento d;
  d.exito = r.exito;
  d.estado_sri = r.estado_sri;
  d.clave_acceso = r.clave_acceso;
  d.numero_autorizacion = r.numero_autorizacion;
  d.fecha_autorizacion = r.fecha_autorizacion;
  if (r.numero_factura && !r.numero_factura->empty()) d.numero_comprobante = r.numero_factura;
  d.mensaje = r.mensaje;
  return d;
}

Result<std::string> codigo_identificacion(const std::optional<std::string>& tipo,
                                          const std::optional<std::string>& identificacion, std::string_view quien) {
  const std::string id = recortar_blancos(identificacion.value_or(""));
  if (id.empty() || id == kRucConsumidorFinal) return std::string("07");
  if (auto codigo = codigo_identificacion_sujeto(tipo, id)) return *codigo;
  return fail(texto_tipo_identificacion_desconocido(tipo.value_or(""), quien));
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

AccionesDocumentoContable acciones_documento_contable(bool anulada, std::string_view estado_sri) {
  const bool autorizada = estado_sri == "AUTORIZADA";
  return AccionesDocumentoContable{.emitir_sri = !anulada && !autorizada, .anular = !anulada && !autorizada,
                                   .ride = !anulada && autorizada};
}

std::optional<std::string> negativa_anular_documento(std::string_view nombre, bool anulada, std::string_view estado_sri) {
  if (acciones_documento_contable(anulada, estado_sri).anular) return std::nullopt;
  if (anulada) return "La " + std::string(nombre) + " ya está anulada";
  return "No se puede anular una " + std::string(nombre) + " AUTORIZADA por el SRI";
}

std::optional<std::string> negativa_documento_electronico(std::string_view documento, bool anulada,
                                                          std::string_view estado_sri) {
  if (acciones_documento_contable(anulada, estado_sri).ride) return std::nullopt;
  if (anulada) return std::string(documento) + " está anulada: no tiene documento electrónico que imprimir ni enviar.";
  {
    return std::string(documento) + " no está autorizada por el SRI (estado " + std::string(estado_sri) +
           "): emítala y espere su autorización antes de imprimir o enviar su RIDE.";
  }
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
