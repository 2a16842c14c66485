// Electronic emission of a delivery guide: the guide, its goods and its
// carrier become the authority's guiaRemision, numbered in the guide serie
// of the terminal (GUIA_REMISION, or GUIA_REMISION_PRUEBAS in the test
// environment) as an invoice is numbered in its own.
#include "reglas/ciclo_documento.hpp"
#include "comprobantes/guias.hpp"

#include "app/ajustes.hpp"
#include "app/config_store.hpp"
#include "comprobantes/emision_sri.hpp"
#include "db/fallos_de_registro.hpp"
#include "reglas/acciones_venta.hpp"
#include "sri/datos_guia_remision.hpp"
#include "sri/soap/bitacora.hpp"

namespace pos {

namespace {

const emision::DocumentoSri kGuiaRemision{
    .cod_doc = "06",
    .raiz = "guiaRemision",
    .tabla = "ventas",
    .columna_numero = "numero_factura",
    .guarda_fecha_autorizacion = true,
    .al_autorizar = "",
    .sql_numero_de_otro = guias::kSqlNumeroDeOtraGuia,
    .error_actualizar = "Error actualizando guía: ",
    .mensaje_autorizada = "Guía de remisión autorizada correctamente",
    .log_reenvio = "=== REENVIO GUIA: consultando clave previa: ",
    .log_no_autorizada = "",
    .sql_vigente = "COALESCE(anulada, 0) = 0",
    .ya_no_vigente = "La guía fue anulada antes de enviarla: no se envió al SRI.",
};

emision::EstadoGuardado estado_de(const GuiaPorEmitir& g) {
  return {g.estado_sri, g.clave_acceso, g.xml_firmado, g.numero_factura};
}

struct EntradasGuia {
  GuiaPorEmitir guia;
  std::vector<LineaGuiaSri> lineas;
  DestinatarioGuia destinatario;
  ConfiguracionSri config;
  CertificadoFirma certificado;
  std::string obligado;
  ServiciosSri servicios;
};

// What the document needs of the guide and its carrier: without it the
// authority refuses the guide, so no number is taken.
std::optional<std::string> falta_en_guia(const EntradasGuia& e) {
  if (en_blanco(e.guia.transportista) || en_blanco(e.guia.ruc_transportista))
    return "Falta el transportista (razón social e identificación) en la guía";
  if (en_blanco(e.guia.dir_partida)) return "Falta la dirección de partida en la guía";
  if (en_blanco(e.guia.motivo_traslado)) return "Falta el motivo del traslado en la guía";
  // Where the goods go and the vehicle that takes them.
  if (en_blanco(e.guia.direccion_destino) && en_blanco(e.destinatario.direccion))
    return "Falta la dirección de destino en la guía: escríbala en los datos de la guía o en la ficha del cliente y "
           "vuelva a emitirla";
  if (en_blanco(e.guia.placa))
    return "Falta la placa del vehículo en la guía: escríbala en los datos de la guía y vuelva a emitirla";
  return std::nullopt;
}

constexpr const char* kSinRucGuia = "Configure el RUC del negocio (13 dígitos) antes de emitir guías";

}  // namespace

namespace guias {

// The emission once the guide's turn is taken: everything up to the sending,
// then the sending as a Tarea.
static Tarea<Result<ResultadoEmisionSri>> emitir_guia_en_turno(Context& ctx, int64_t guia_id) {
  EntradasGuia e;
  numeracion::PuntoEmision punto;  // the one the guide is numbered on
  {
    auto db = ctx.db->lock();
    Conn& c = *db;
    try {
      e.guia = leer_guia_por_emitir(c, guia_id);
    } catch (const DbError& err) {
      return fail(fallo_de_lectura(err));
    }
    // The rule the guides' list shows as `acciones.emitir_sri`; the refusal
    // only tells which part of it the guide fails.
    const auto acciones = reglas::acciones_guia(
        {.estado_sri = e.guia.estado_sri, .tipo_estado = e.guia.tipo_estado, .anulada = e.guia.anulada});
    if (!acciones.emitir_sri) {
      if (e.guia.tipo_estado != "GUIA_REMISION") return fail(TipoError::Invalido, "Este documento no es una guía de remisión");
      if (e.guia.estado_sri == "AUTORIZADA")
        return fail(TipoError::Conflicto, "Esta guía ya fue autorizada por el SRI");
      // A voided guide moves no goods: there is nothing to declare.
      return fail(TipoError::Conflicto, "Esta guía está anulada: no se puede emitir al SRI");
    }
    try {
      e.lineas = leer_lineas_guia(c, guia_id);
    } catch (const DbError& err) {
      return fail(TipoError::Interno, err.what());
    }
    if (e.lineas.empty()) return fail(TipoError::Invalido, "La guía no tiene productos para transportar");
    try {
      e.destinatario = leer_destinatario_guia(c, e.guia.cliente_id);
    } catch (const DbError& err) {
      return fail(fallo_de_lectura(err));
    }
    auto config = cargar_configuracion_sri(c);
    if (!config) return fail(config.error());
    e.config = std::move(*config);
    // Demonstration mode authorises the guide the way it does every document,
    // once nothing stops it, without signing or sending anything.
    if (demo_activo(c)) {
      if (auto falta = falta_en_guia(e)) return fail(TipoError::Invalido, *falta);
      try {
        Transaction tx(c);
        return emision::autorizar_en_demo(c, tx, kGuiaRemision, {"GUIA_REMISION", kSinRucGuia, kGuiaRemision.error_actualizar},
                                          guia_id, estado_de(e.guia), e.guia.fecha);
      } catch (const DbError& err) {
        return fail(TipoError::Interno, std::string(kGuiaRemision.error_actualizar) + err.what());
      }
    }
    auto certificado = leer_certificado_p12(c, ctx.data_dir);
    if (!certificado) return fail(TipoError::Invalido, "No hay certificado digital cargado. Cargue un P12 primero.");
    e.certificado = std::move(*certificado);
    e.obligado = obligado_contabilidad(c);
    e.servicios = emision::servicios(c, ctx.data_dir);
    auto del_documento = emision::punto_para_emitir(c, ctx, kGuiaRemision, guia_id, estado_de(e.guia));
    if (!del_documento) return fail(del_documento.error());
    punto = *del_documento;
  }

  const std::string ruc = ajustes::ruc.de(e.config);
  if (!emision::ruc_para_emitir(ruc)) return fail(TipoError::Invalido, kSinRucGuia);
  if (en_blanco(e.guia.transportista) || en_blanco(e.guia.ruc_transportista))
    return fail(TipoError::Invalido, "Falta el transportista (razón social e identificación) en la guía");
  if (en_blanco(e.guia.dir_partida)) return fail(TipoError::Invalido, "Falta la dirección de partida en la guía");
  if (en_blanco(e.guia.motivo_traslado)) return fail(TipoError::Invalido, "Falta el motivo del traslado en la guía");
  const emision::Serie serie = emision::serie_de_config(e.config, "GUIA_REMISION", true, punto);
  auto fecha = fecha_iso_a_sri(e.guia.fecha);
  if (!fecha) return fail(fecha.error());
  const FechasTransporte fechas = fechas_transporte(e.guia, *fecha);

  const emision::EstadoGuardado guardado = estado_de(e.guia);
  if (emision::pendiente_con_documento(e.guia.estado_sri, guardado))
    return emision::reenviar_pendiente(ctx, kGuiaRemision, guia_id, guardado, serie, e.servicios);

  // The document needs where the goods go and the vehicle that takes them;
  // without them the authority refuses it, so no number is taken.
  if (auto falta = falta_en_guia(e)) return fail(TipoError::Invalido, *falta);

  auto componer = [e, serie, fechas](const emision::NumeroDocumento& m) -> Result<std::string> {
    return generar_xml_guia_remision(construir_guia_remision_sri(
        e.guia, e.lineas, e.destinatario, e.config,
        {serie.ambiente, m.clave_acceso, serie.establecimiento, serie.punto_emision, m.secuencial}, fechas,
        e.obligado));
  };
  return emision::numerar_y_enviar(ctx, {kGuiaRemision, guia_id, guardado, serie, e.servicios, e.certificado, "guía"},
                                  ruc, *fecha, componer);
}

Tarea<Result<ResultadoEmisionSri>> emitir_guia_remision_sri(Context& ctx, int64_t guia_id) {
  auto turno = co_await emision::tomar_turno(ctx.db.get(), kGuiaRemision, guia_id);
  co_return co_await emitir_guia_en_turno(ctx, guia_id);
}

namespace {

struct EmitirGuiaRemisionSriArgs {
  int64_t guia_id = 0;
  POS_RECORD(EmitirGuiaRemisionSriArgs, POS_ALL, POS_REQ(guia_id))
};

Tarea<Result<ResultadoEmisionSri>> cmd_emitir_guia_remision_sri(Context& ctx, EmitirGuiaRemisionSriArgs a) {
  return emitir_guia_remision_sri(ctx, a.guia_id);
}

}  // namespace

void agregar_emision(CommandRegistry& reg) {
  // What a restart leaves with the authority is asked about again.
  emision::vigilar_documento_sri(kGuiaRemision);
  reg.add(Declaracion{"emitir_guia_remision_sri", Modo::Async, Area::DocumentosElectronicos}.evento_de(reglas::TipoDocumento::GuiaRemision, reglas::Evento::EmitirOtraVez).con_permiso("gestionar_compras"), cmd_emitir_guia_remision_sri);
}

}  // namespace guias
}  // namespace pos
