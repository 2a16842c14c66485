// Electronic emission of a registered credit note: the note becomes the
// authority's credit note modifying its invoice, or, in demonstration mode,
// is marked authorised without contacting anyone.
//
// Numbers: a note takes its registration number from the counter of the
// environment it is emitted in (NOTA_CREDITO in production,
// NOTA_CREDITO_PRUEBAS in the test environment and in demonstration mode)
// at its own establishment and point. Emitted there, that number is its
// electronic number: the counter gave it to this note only, so nothing more
// is taken. When the emission must take another (the environment changed
// meanwhile, or the authority holds the number under another document), the
// note lists the number it is authorised with. Either way the number stays
// with the note on every later try.
#include "reglas/ciclo_documento.hpp"
#include "comprobantes/notas_credito.hpp"

#include "app/ajustes.hpp"
#include "comprobantes/emision_sri.hpp"
#include "db/fallos_de_registro.hpp"
#include "reglas/acciones_nota_credito.hpp"
#include "sri/datos_nota_credito.hpp"
#include "sri/soap/bitacora.hpp"
#include "util/fecha_local.hpp"

namespace pos {

namespace {

const emision::DocumentoSri kNotaCredito{
    .cod_doc = "04",
    .raiz = "notaCredito",
    .tabla = "notas_credito",
    .columna_numero = "numero_factura_nc",
    .guarda_fecha_autorizacion = true,
    .al_autorizar = "",
    .sql_numero_de_otro = kSqlNumeroDeOtraNota,
    .error_actualizar = "Error actualizando NC: ",
    .mensaje_autorizada = "Nota de crédito autorizada correctamente",
    .log_reenvio = "=== REENVIO NC: Consultando clave previa: ",
    .log_no_autorizada = "NC clave previa no autorizada, reenviando...",
    .partes = emision::PartesNumero::Numero,
};

constexpr const char* kNotaCreditoNoEncontrada = "Nota de crédito no encontrada";
constexpr const char* kSinRucNotaCredito = "Configure el RUC del negocio antes de emitir notas de crédito";

// What the note's state refuses of an emission, by the rule the credit-note
// lists show: an internal return never goes, an authorised note is not sent
// again (`ya_autorizada` says so).
std::optional<std::string> negativa_por_estado(const NotaCreditoPorEmitir& n, const char* ya_autorizada) {
  const reglas::EstadoNotaCredito estado{.estado_sri = n.estado_sri};
  if (reglas::acciones_nota_credito(estado).emitir_sri) return std::nullopt;
  if (reglas::devolucion_interna(estado))
    return "Esta nota de crédito es una devolución interna: no se envía al SRI";
  return ya_autorizada;
}

emision::EstadoGuardado estado_guardado_de_la_nota(const NotaCreditoPorEmitir& n) {
  return {n.estado_sri, n.clave_acceso, n.xml_firmado, n.numero_factura_nc};
}

// The number the note took when it was registered, offered to its emission
// (numerar takes it only when it is of the serie and no other note holds it).
std::optional<std::string> numero_reservado(const NotaCreditoPorEmitir& n) { return n.numero; }

// The simulated emission of demonstration mode (emision::autorizar_en_demo)
// for a note not yet authorised. Runs whole under the caller's lock, in one
// transaction.
Result<ResultadoEmisionSri> emitir_nota_credito_demo(Conn& c, int64_t nc_id) {
  Transaction tx(c);
  NotaCreditoPorEmitir nota;
  try {
    nota = leer_nota_credito_por_emitir(c, nc_id);
  } catch (const DbError& e) {
    return fail(fallo_de_lectura(e));
  }
  if (auto no = negativa_por_estado(nota, "Esta nota de crédito ya fue autorizada")) return fail(TipoError::Conflicto, *no);

  return emision::autorizar_en_demo(c, tx, kNotaCredito,
                                   {"NOTA_CREDITO", kSinRucNotaCredito, "Error actualizando nota de crédito: "}, nc_id,
                                   estado_guardado_de_la_nota(nota), nota.fecha, numero_reservado(nota));
}

// What an emission reads in its one lock hold before any exchange.
struct EntradasNotaCredito {
  NotaCreditoPorEmitir nota;
  FacturaModificada factura;
  CompradorNotaCredito comprador;
  std::vector<LineaComprobanteSri> lineas;
  ConfiguracionSri config;
  CertificadoFirma certificado;
  std::string obligado;
  ServiciosSri servicios;
  numeracion::PuntoEmision punto;  // the one the note is numbered on
};

}  // namespace

// Emits the note `nc_id`. An outcome of the authority is a result; an error
// text means the emission stopped before or during the exchange, with the
// note as it was (apart from a number it took, which it keeps). Emissions of
// one note run one after another. Takes the Database lock itself, per step.
// This is the emission once the note's turn is taken: everything up to the
// sending, then the sending as a Tarea.
static Tarea<Result<ResultadoEmisionSri>> emitir_nota_credito_en_turno(Context& ctx, int64_t nc_id) {
  EntradasNotaCredito e;
  {
    auto db = ctx.db->lock();
    Conn& c = *db;
    if (demo_activo(c)) return emitir_nota_credito_demo(c, nc_id);

    try {
      e.nota = leer_nota_credito_por_emitir(c, nc_id);
    } catch (const DbError& err) {
      return fail(fallo_de_lectura(err));
    }
    if (auto no = negativa_por_estado(e.nota, "Esta nota de crédito ya fue autorizada por el SRI")) return fail(TipoError::Conflicto, *no);
    try {
      e.factura = leer_factura_modificada(c, e.nota.venta_id);
    } catch (const DbError& err) {
      return fail(fallo_de_lectura(err));
    }
    try {
      e.comprador = leer_comprador_nota_credito(c, e.nota.cliente_id);
    } catch (const DbError& err) {
      return fail(fallo_de_lectura(err));
    }
    try {
      e.lineas = leer_lineas_nota_credito(c, nc_id);
    } catch (const DbError& err) {
      return fail(TipoError::Interno, err.what());
    }
    auto config = cargar_configuracion_sri(c);
    if (!config) return fail(config.error());
    e.config = std::move(*config);
    auto certificado = leer_certificado_p12(c, ctx.data_dir);
    if (!certificado) return fail(TipoError::Invalido, "No hay certificado digital cargado.");
    e.certificado = std::move(*certificado);
    e.obligado = obligado_contabilidad(c);
    e.servicios = emision::servicios(c, ctx.data_dir);
    auto punto = emision::punto_para_emitir(c, ctx, kNotaCredito, nc_id, estado_guardado_de_la_nota(e.nota));
    if (!punto) return fail(punto.error());
    e.punto = *punto;
  }

  const std::string ruc = ajustes::ruc.de(e.config);
  if (!emision::ruc_para_emitir(ruc)) return fail(TipoError::Invalido, kSinRucNotaCredito);
  const emision::Serie serie = emision::serie_de_config(e.config, "NOTA_CREDITO", false, e.punto);
  const emision::EstadoGuardado guardado = estado_guardado_de_la_nota(e.nota);
  if (emision::pendiente_con_documento(e.nota.estado_sri, guardado))
    return emision::reenviar_pendiente(ctx, kNotaCredito, nc_id, guardado, serie, e.servicios);

  // Whatever stops the note for good (a date, a rate without code) is found
  // before it takes a number.
  ValoresEmisionSri ensayo{serie.ambiente, "", serie.establecimiento, serie.punto_emision, "000000000"};
  if (auto doc = construir_nota_credito_sri(e.nota, e.factura, e.comprador, e.lineas, e.config, ensayo, e.obligado);
      !doc)
    return fail(doc.error());
  const std::string fecha = *fecha_iso_a_sri(e.nota.fecha);

  auto componer = [e, serie](const emision::NumeroDocumento& m) -> Result<std::string> {
    auto doc = construir_nota_credito_sri(
        e.nota, e.factura, e.comprador, e.lineas, e.config,
        {serie.ambiente, m.clave_acceso, serie.establecimiento, serie.punto_emision, m.secuencial}, e.obligado);
    if (!doc) return fail(doc.error());
    return generar_xml_nota_credito(*doc);
  };
  return emision::numerar_y_enviar(ctx, {kNotaCredito, nc_id, guardado, serie, e.servicios, e.certificado, "NC"}, ruc,
                                  fecha, componer, numero_reservado(e.nota));
}

Tarea<Result<ResultadoEmisionSri>> emitir_nota_credito_sri(Context& ctx, int64_t nc_id) {
  auto turno = co_await emision::tomar_turno(ctx.db.get(), kNotaCredito, nc_id);
  co_return co_await emitir_nota_credito_en_turno(ctx, nc_id);
}

namespace {

struct EmitirNotaCreditoSriArgs {
  int64_t nc_id = 0;
  POS_RECORD(EmitirNotaCreditoSriArgs, POS_ALL, POS_REQ(nc_id))
};

Tarea<Result<ResultadoEmisionSri>> cmd_emitir_nota_credito_sri(Context& ctx, EmitirNotaCreditoSriArgs a) {
  return emitir_nota_credito_sri(ctx, a.nc_id);
}

}  // namespace

void agregar_emision_notas_credito(CommandRegistry& reg) {
  // What a restart leaves with the authority is asked about again.
  emision::vigilar_documento_sri(kNotaCredito);
  reg.add(Declaracion{"emitir_nota_credito_sri", Modo::Async, Area::DocumentosElectronicos}.evento_de(reglas::TipoDocumento::NotaCredito, reglas::Evento::EmitirOtraVez).evento_de(reglas::TipoDocumento::DevolucionInterna, reglas::Evento::EmitirOtraVez).con_sesion().desde_red(), cmd_emitir_nota_credito_sri);
}

}  // namespace pos
