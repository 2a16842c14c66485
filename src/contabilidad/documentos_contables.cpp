#include "contabilidad/documentos_contables.hpp"

#include "reglas/identificacion.hpp"
#include "sri/factura_venta.hpp"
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

namespace {

bool solo_digitos(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

}  // namespace

Result<std::string> codigo_identificacion(const std::optional<std::string>& tipo,
                                          const std::optional<std::string>& identificacion, std::string_view quien) {
  const std::string id = recortar_blancos(identificacion.value_or(""));
  if (id.empty() || id == kRucConsumidorFinal) return std::string("07");
  const std::string t = a_mayusculas(recortar_blancos(tipo.value_or("")));
  if (t == "RUC") return std::string("04");
  if (t == "CEDULA" || t == "CÉDULA") return std::string("05");
  if (t == "PASAPORTE") return std::string("06");
  if (t.empty()) {
    if (solo_digitos(id) && id.size() == 13) return std::string("04");
    if (solo_digitos(id) && id.size() == 10) return std::string("05");
    return fail("No se sabe qué tipo de identificación es la " + std::string(quien) + " (" + id +
                "): indique RUC, CÉDULA o PASAPORTE en su ficha antes de emitir.");
  }
  return fail("El tipo de identificación " + std::string(quien) + " (" + t +
              ") no lo acepta el SRI: cámbielo a RUC, CÉDULA o PASAPORTE en su ficha antes de emitir.");
}

std::string usuario_de_sesion(const Context& ctx) {
  auto s = ctx.sesion ? ctx.sesion->get() : std::nullopt;
  return s ? s->nombre : "?";
}

std::string fecha_para_imprimir(std::string_view fecha) {
  auto f = fecha_iso_a_sri(fecha);
  return f ? *f : std::string(fecha);
}

std::optional<std::string> negativa_documento_electronico(std::string_view documento, bool anulada,
                                                          std::string_view estado_sri) {
  if (anulada) return std::string(documento) + " está anulada: no tiene documento electrónico que imprimir ni enviar.";
  if (estado_sri != "AUTORIZADA")
    return std::string(documento) + " no está autorizada por el SRI (estado " + std::string(estado_sri) +
           "): emítala y espere su autorización antes de imprimir o enviar su RIDE.";
  return std::nullopt;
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
