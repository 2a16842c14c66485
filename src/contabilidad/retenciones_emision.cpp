// Electronic emission of an issued withholding voucher: the voucher becomes
// the authority's comprobanteRetencion (code "07") on the supplier's
// invoice, numbered in the RETENCION serie of the terminal (RETENCION_PRUEBAS
// in the test environment) by the rule every electronic document follows:
// the number is taken with its counter in one transaction and kept for good,
// through a pending answer, a refusal and a resend. In demonstration mode the
// voucher is numbered in the test serie and marked authorised, as a
// demonstration invoice is: nothing is signed, sent or stored as XML.
#include <fmt/format.h>
#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <ctime>
#include <map>

#include "reglas/ciclo_documento.hpp"
#include "app/config_store.hpp"
#include "db/fallos_de_registro.hpp"
#include "comprobantes/certificado.hpp"
#include "comprobantes/emision_sri.hpp"
#include "contabilidad/config_contable.hpp"
#include "contabilidad/fecha_contable.hpp"
#include "contabilidad/documentos_contables.hpp"
#include "contabilidad/retenciones_emitidas.hpp"
#include "db/filas.hpp"
#include "records/sri.hpp"
#include "reglas/numeracion.hpp"
#include "sri/comprobantes.hpp"
#include "sri/datos_comprobante.hpp"
#include "sri/importes.hpp"
#include "sri/info_tributaria.hpp"
#include "sri/soap/bitacora.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "util/etiquetas_codigo.hpp"

namespace pos {

namespace {

// A voucher other than ?2 holding the electronic number ?1 in environment ?3
// (a number whose key cannot be read by position is held in every one).
constexpr const char* kSqlNumeroDeOtraRetencion =
    R"(SELECT 1 FROM retenciones_emitidas
       WHERE id <> ?2 AND numero_factura = ?1
         AND (clave_acceso IS NULL OR NOT )" POS_SQL_CLAVE_LEGIBLE("clave_acceso", "?1") R"(
              OR substr(clave_acceso, 24, 1) = ?3)
       LIMIT 1)";

const emision::DocumentoSri kRetencion{
    .cod_doc = "07",
    .raiz = "comprobanteRetencion",
    .tabla = "retenciones_emitidas",
    .columna_numero = "numero_factura",
    .guarda_fecha_autorizacion = true,
    .al_autorizar = "",
    .sql_numero_de_otro = kSqlNumeroDeOtraRetencion,
    .error_actualizar = "Error actualizando retención: ",
    .mensaje_autorizada = "Retención autorizada",
    .log_reenvio = "=== REENVIO RETENCION: clave previa ",
    .log_no_autorizada = "Clave previa no autorizada, reenviando XML firmado de retención...",
    .partes = emision::PartesNumero::Serie,
    .sql_vigente = "COALESCE(anulada, 0) = 0",
    .ya_no_vigente = "La retención fue anulada antes de enviarla: no se envió al SRI.",
};

constexpr const char* kSinCertificadoRetencion = "No hay certificado digital cargado. Cárguelo en Configuración → SRI.";
constexpr const char* kNoAgente = "Active 'Es agente de retención' en Contabilidad → Configuración antes de emitir.";
constexpr const char* kSinRucRetencion = "Configure el RUC del negocio (13 dígitos) antes de emitir.";
constexpr const char* kMensajeDemo = "Demo: retención autorizada simulada (no enviada al SRI)";

// The voucher with its supplier and purchase, as emission reads it.
struct RetencionPorEmitir {
  int64_t id = 0;
  int64_t compra_id = 0;
  std::string proveedor_nombre;
  std::optional<std::string> proveedor_ruc;
  std::optional<std::string> proveedor_tipo_identificacion;
  std::optional<std::string> proveedor_tipo;
  std::string compra_numero;
  std::string fecha_compra;
  std::optional<std::string> numero_documento_referencia;
  std::optional<std::string> fecha_documento_referencia;
  int64_t anulada = 0;
  std::string estado_sri;
  std::optional<std::string> clave_acceso;
  std::optional<std::string> xml_firmado;
  std::optional<std::string> numero_factura;
  double compra_subtotal = 0;
  double compra_iva = 0;
  std::string compra_forma_pago;
  std::optional<std::string> compra_clave_acceso;
  POS_RECORD(RetencionPorEmitir, POS_ALL, POS_REQ(id), POS_REQ(compra_id), POS_REQ(proveedor_nombre),
             POS_OPT(proveedor_ruc), POS_OPT(proveedor_tipo_identificacion), POS_OPT(proveedor_tipo),
             POS_REQ(compra_numero), POS_REQ(fecha_compra), POS_OPT(numero_documento_referencia),
             POS_OPT(fecha_documento_referencia), POS_REQ(anulada), POS_REQ(estado_sri), POS_OPT(clave_acceso),
             POS_OPT(xml_firmado), POS_OPT(numero_factura), POS_REQ(compra_subtotal), POS_REQ(compra_iva),
             POS_REQ(compra_forma_pago), POS_OPT(compra_clave_acceso))
};

// The voucher `id`; fails with "Retención no encontrada" when it, its
// supplier or its purchase is missing or a required value is unreadable.
// Lock held.
Result<RetencionPorEmitir> leer_retencion_por_emitir(Conn& c, int64_t id) {
  try {
    auto st = c.prepare(R"(SELECT re.id, re.compra_id, p.nombre AS proveedor_nombre, p.ruc AS proveedor_ruc,
        p.tipo_identificacion AS proveedor_tipo_identificacion, p.tipo AS proveedor_tipo,
        c.numero AS compra_numero, COALESCE(c.fecha, re.fecha_emision) AS fecha_compra,
        )" POS_SQL_DOCUMENTO_SUSTENTO R"( AS numero_documento_referencia,
        COALESCE(re.fecha_documento_referencia, c.fecha_emision, c.fecha) AS fecha_documento_referencia, re.anulada, re.estado_sri, re.clave_acceso,
        re.xml_firmado, re.numero_factura, c.subtotal AS compra_subtotal, c.iva AS compra_iva,
        c.forma_pago AS compra_forma_pago, c.clave_acceso AS compra_clave_acceso
        FROM retenciones_emitidas re JOIN proveedores p ON re.proveedor_id = p.id
        JOIN compras c ON re.compra_id = c.id WHERE re.id = ?1)");
    st.bind(1, id);
    if (!st.step()) return fail(TipoError::NoEncontrado, kRetencionNoEncontrada);
    return filas::leer<RetencionPorEmitir>(st, filas::Rigor::Tipada);
  } catch (const std::exception& e) {
    return fail(fallo_de_lectura(e));
  }
}

// The voucher's lines, VAT first, each kind in the order entered; an
// unreadable line is left out. Throws DbError.
std::vector<ItemRetencionEmitida> leer_lineas(Conn& c, int64_t id) {
  std::vector<ItemRetencionEmitida> out;
  auto st = c.prepare(R"(SELECT tipo, codigo_sri, base_imponible, porcentaje, valor
                           FROM retencion_emitida_detalles WHERE retencion_id = ?1 ORDER BY tipo, id)");
  st.bind(1, id);
  while (st.step()) {
    try {
      out.push_back(filas::leer<ItemRetencionEmitida>(st, filas::Rigor::Tipada));
    } catch (const std::exception&) {
    }
  }
  return out;
}

emision::EstadoGuardado estado_guardado_de_la_retencion(const RetencionPorEmitir& r) {
  return {r.estado_sri, r.clave_acceso, r.xml_firmado, r.numero_factura};
}

bool clave_de_49_digitos(const std::optional<std::string>& k) {
  return k && k->size() == 49 && k->find_first_not_of("0123456789") == std::string::npos;
}

// What the emission date, period and subject come to: everything about the
// voucher that can stop it for good, worked out before it takes a number.
struct Documento {
  std::string fecha_emision;  // dd/mm/yyyy
  std::string periodo_fiscal;  // mm/yyyy
  std::string identificacion;
  std::string tipo_identificacion;
  std::string tipo_sujeto;
  DocSustentoSri sustento;
};

// The taxes of the supplier's invoice, one entry per VAT rate of its lines.
// A line stored without its rate (earlier versions) takes the purchase's
// average rate. Fails for a rate the authority has no code for.
Result<std::vector<ImpuestoDocSustentoSri>> impuestos_de_compra(Conn& c, const RetencionPorEmitir& r) {
  const double tasa_media = r.compra_subtotal > 0 ? r.compra_iva / r.compra_subtotal * 100.0 : 0.0;
  // Base in cents by rate; an average within a twentieth of a point of a
  // whole rate is that rate (the stored VAT is unrounded).
  auto tarifa = [&](std::optional<double> t) {
    double v = t.value_or(tasa_media);
    if (std::abs(v - std::round(v)) < 0.05) v = std::round(v);
    return round_to(v, 2);
  };
  std::map<double, int64_t> bases;
  bool con_lineas = false;
  auto st = c.prepare("SELECT subtotal, iva_porcentaje FROM compra_detalles WHERE compra_id = ?1 ORDER BY id");
  st.bind(1, r.compra_id);
  while (st.step()) {
    con_lineas = true;
    bases[tarifa(st.opt_num(1))] += a_centavos(st.num(0));
  }
  if (!con_lineas) bases[tarifa(std::nullopt)] += a_centavos(r.compra_subtotal);
  std::vector<ImpuestoDocSustentoSri> out;
  for (const auto& [t, base] : bases) {
    auto codigo = codigo_porcentaje_iva(t);
    if (!codigo)
      return fail(codigo.error().con_texto("La compra " + r.compra_numero + " tiene IVA que no corresponde a una tarifa del SRI (" +
                  codigo.error().texto() + "): revise su IVA antes de emitir la retención."));
    out.push_back({"2", *codigo, de_centavos(base), t, round_cents(de_centavos(base) * t / 100.0)});
  }
  return out;
}

// The 3 to 5 letters or digits the schema takes as the special-taxpayer
// resolution; any other text (a full resolution number) is not sent.
std::optional<std::string> resolucion_para_xml(const std::optional<std::string>& r) {
  if (!r || r->size() < 3 || r->size() > 5) return std::nullopt;
  for (char ch : *r)
    if (!std::isalnum(static_cast<unsigned char>(ch))) return std::nullopt;
  return r;
}

Result<Documento> preparar_documento(Conn& c, const RetencionPorEmitir& r, const std::vector<ItemRetencionEmitida>& lineas) {
  Documento d;
  d.identificacion = r.proveedor_ruc.value_or("");
  if (d.identificacion.empty()) return fail(TipoError::Invalido, "El proveedor no tiene RUC/identificación configurada");
  auto tipo = contabilidad::codigo_identificacion(r.proveedor_tipo_identificacion, d.identificacion, "del proveedor");
  if (!tipo) return fail(tipo.error());
  d.tipo_identificacion = *tipo;
  if (r.proveedor_tipo == "01" || r.proveedor_tipo == "02")
    d.tipo_sujeto = *r.proveedor_tipo;
  else
    d.tipo_sujeto = d.identificacion.size() == 13 && d.identificacion.ends_with("001") && d.identificacion[2] == '9'
                        ? "02"
                        : "01";

  // The voucher is dated as the purchase it withholds on.
  auto fecha = convertir_fecha_ddmmaaaa(r.fecha_compra);
  d.fecha_emision = fecha ? *fecha : hoy_ddmmaaaa();
  auto barra1 = d.fecha_emision.find('/'), barra2 = d.fecha_emision.rfind('/');
  d.periodo_fiscal = barra1 != barra2 && d.fecha_emision.find('/', barra1 + 1) == barra2
                         ? d.fecha_emision.substr(barra1 + 1)
                         : mes_actual_mmaaaa();

  DocSustentoSri& s = d.sustento;
  s.codSustento = "01";
  s.codDocSustento = "01";
  s.numDocSustento = normalizar_num_doc_sustento(r.numero_documento_referencia.value_or(""));
  auto fecha_sustento = convertir_fecha_ddmmaaaa(r.fecha_documento_referencia.value_or(r.fecha_compra));
  s.fechaEmisionDocSustento = fecha_sustento ? *fecha_sustento : d.fecha_emision;
  if (clave_de_49_digitos(r.compra_clave_acceso)) s.numAutDocSustento = r.compra_clave_acceso;
  s.pagoLocExt = "01";
  auto impuestos = impuestos_de_compra(c, r);
  if (!impuestos) return fail(impuestos.error());
  s.impuestosDocSustento = std::move(*impuestos);
  int64_t base = 0, iva = 0;
  for (const auto& i : s.impuestosDocSustento) {
    base += a_centavos(i.baseImponible);
    iva += a_centavos(i.valorImpuesto);
  }
  s.totalSinImpuestos = de_centavos(base);
  s.importeTotal = de_centavos(base + iva);
  for (const auto& l : lineas)
    s.retenciones.push_back({a_mayusculas(l.tipo) == "RENTA" ? "1" : "2", recortar_blancos(l.codigo_sri),
                             l.base_imponible, l.porcentaje, l.valor});
  s.pagos.push_back({codigo_forma_pago_sri(r.compra_forma_pago), s.importeTotal});
  return d;
}

ResultadoEmisionDocumento a_resultado(const ResultadoEmisionSri& r) {
  ResultadoEmisionDocumento out;
  out.exito = r.exito;
  // The authority's word for the outcome, as every emitter answers it; the
  // voucher's row keeps its own ("AUTORIZADA", "PENDIENTE", "RECHAZADA").
  out.estado_sri = r.estado_sri;
  out.clave_acceso = r.clave_acceso;
  out.numero_autorizacion = r.numero_autorizacion;
  out.fecha_autorizacion = r.fecha_autorizacion;
  out.numero_comprobante = r.numero_factura;
  if (r.exito)
    out.mensaje = "Retención autorizada — Nº " + r.numero_factura.value_or("");
  else
    out.mensaje = r.mensaje;
  return out;
}

// What every emission checks of the voucher and the business before it
// numbers anything.
std::optional<std::string> negativa(const RetencionPorEmitir& r, const std::vector<ItemRetencionEmitida>& lineas) {
  if (!contabilidad::acciones_documento_contable(
           {reglas::TipoDocumento::ComprobanteRetencion, r.anulada != 0, r.estado_sri, r.xml_firmado.has_value()})
           .emitir_sri)
    return r.anulada != 0 ? "La retención está anulada" : "Esta retención ya fue autorizada por el SRI";
  if (lineas.empty()) return "La retención no tiene líneas";
  if (!r.numero_documento_referencia) return std::string(kSinDocumentoSustento);
  return std::nullopt;
}

// The simulated emission of demonstration mode, the one every document gets
// (emision::autorizar_en_demo), whole under the caller's lock and in one
// transaction, once everything that stops the voucher for good is checked.
Result<ResultadoEmisionDocumento> emitir_retencion_demo(Conn& c, int64_t id) {
  Transaction tx(c);
  auto r = leer_retencion_por_emitir(c, id);
  if (!r) return fail(r.error());
  const auto lineas = leer_lineas(c, id);
  if (auto no = negativa(*r, lineas)) return fail(TipoError::Conflicto, *no);
  auto config = cargar_configuracion_sri(c);
  if (!config) return fail(config.error());
  if (!leer_config_agente_retencion(c).es_agente_retencion) return fail(TipoError::Invalido, kNoAgente);
  if (!emision::ruc_para_emitir(valor_config_sri(*config, "ruc"))) return fail(TipoError::Invalido, kSinRucRetencion);
  auto doc = preparar_documento(c, *r, lineas);
  if (!doc) return fail(doc.error());
  // Dated as the purchase it withholds on, as preparar_documento dates it.
  auto hecha = emision::autorizar_en_demo(c, tx, kRetencion, {"RETENCION", kSinRucRetencion, kRetencion.error_actualizar, kMensajeDemo},
                                          id, estado_guardado_de_la_retencion(*r), fecha_iso_o_hoy(r->fecha_compra));
  if (!hecha) return fail(hecha.error());
  return contabilidad::resultado_documento(*hecha);
}

// What an emission reads in one lock hold before any exchange.
struct EntradasRetencion {
  RetencionPorEmitir retencion;
  std::vector<ItemRetencionEmitida> lineas;
  ConfiguracionSri config;
  ConfigAgenteRetencion agente;
  CertificadoFirma certificado;
  ServiciosSri servicios;
};

// The emission once the voucher's turn is taken.
Tarea<Result<ResultadoEmisionDocumento>> emitir_retencion_en_turno(Context& ctx, int64_t id) {
  // The supplier's invoice first: a voucher on an invoice the authority does
  // not hold as authorised would be a withholding on nothing.
  std::optional<std::string> clave_compra;
  ServiciosSri servicios;
  {
    auto db = ctx.db->lock();
    Conn& c = *db;
    if (demo_activo(c)) co_return emitir_retencion_demo(c, id);
    try {
      auto st = c.prepare(R"(SELECT c.estado_sri, c.clave_acceso FROM retenciones_emitidas re
                               JOIN compras c ON re.compra_id = c.id WHERE re.id = ?1)");
      st.bind(1, id);
      if (!st.step()) co_return fail(TipoError::NoEncontrado, kRetencionNoEncontrada);
      std::optional<std::string> estado = st.tipo(0) == SQLITE_TEXT ? st.opt_text(0) : std::nullopt;
      std::optional<std::string> clave = st.tipo(1) == SQLITE_TEXT ? st.opt_text(1) : std::nullopt;
      if (clave_de_49_digitos(clave) && estado != "AUTORIZADA") clave_compra = clave;
    } catch (const DbError& e) {
      co_return fail(fallo_de_lectura(e));
    }
    servicios = emision::servicios(c, ctx.data_dir);
  }
  if (clave_compra) {
    // Asked in the environment the supplier's key names, whatever ours is.
    auto consulta = co_await consultar_autorizacion_sri_tarea(servicios, *clave_compra, clave_compra->substr(23, 1));
    // The authority answered (it knows no such invoice, or refused the
    // query): its answer is what the person needs, not a connection hint.
    if (!consulta && respuesta_del_sri(consulta.error()))
      co_return fail(consulta.error().con_texto("El SRI respondió sobre la factura del proveedor (documento sustento): " + consulta.error().texto() +
                     ". No se emitió la retención: revise la clave de acceso de la compra con su proveedor."));
    if (!consulta)
      co_return fail(consulta.error().con_texto("No se pudo verificar el estado SRI de la factura del proveedor: " + consulta.error().texto() +
                     ". Verifique su conexión a internet e intente de nuevo. (No se emitió la retención para evitar "
                     "inconsistencias fiscales.)"));
    if (!consulta->autorizado)
      co_return fail(TipoError::Invalido, "La factura del proveedor (documento sustento) NO está autorizada por el SRI (estado actual: " +
                     etiqueta_codigo(consulta->estado) +
                     "). No se puede emitir la retención electrónica hasta que el proveedor la autorice. Si el "
                     "proveedor la anuló o el SRI la rechazó, esa factura no es válida para retener.");
    auto db = ctx.db->lock();
    try {
      db->run("UPDATE compras SET estado_sri = 'AUTORIZADA' WHERE clave_acceso = ?1", *clave_compra);
    } catch (const DbError&) {
      // asked again next time
    }
  }

  EntradasRetencion e;
  numeracion::PuntoEmision punto;  // the one the voucher is numbered on
  {
    auto db = ctx.db->lock();
    Conn& c = *db;
    auto r = leer_retencion_por_emitir(c, id);
    if (!r) co_return fail(r.error());
    e.retencion = std::move(*r);
    try {
      e.lineas = leer_lineas(c, id);
    } catch (const DbError& err) {
      co_return fail(TipoError::Interno, err.what());
    }
    if (auto no = negativa(e.retencion, e.lineas)) co_return fail(TipoError::Conflicto, *no);
    auto config = cargar_configuracion_sri(c);
    if (!config) co_return fail(config.error());
    e.config = std::move(*config);
    e.agente = leer_config_agente_retencion(c);
    auto certificado = leer_certificado_p12(c, ctx.data_dir);
    if (!certificado) co_return fail(TipoError::Invalido, kSinCertificadoRetencion);
    e.certificado = std::move(*certificado);
    e.servicios = servicios;
    auto del_documento = emision::punto_para_emitir(c, ctx, kRetencion, id, estado_guardado_de_la_retencion(e.retencion));
    if (!del_documento) co_return fail(del_documento.error());
    punto = *del_documento;
  }

  if (!e.agente.es_agente_retencion) co_return fail(TipoError::Invalido, kNoAgente);
  const std::string ruc = valor_config_sri(e.config, "ruc");
  if (!emision::ruc_para_emitir(ruc)) co_return fail(TipoError::Invalido, kSinRucRetencion);
  const emision::Serie serie = emision::serie_de_config(e.config, "RETENCION", false, punto);
  const emision::EstadoGuardado guardado = estado_guardado_de_la_retencion(e.retencion);
  if (emision::pendiente_con_documento(e.retencion.estado_sri, guardado)) {
    auto r = co_await emision::reenviar_pendiente(ctx, kRetencion, id, guardado, serie, e.servicios);
    if (!r) co_return fail(r.error());
    co_return a_resultado(*r);
  }

  // Whatever stops the voucher for good is found before it takes a number.
  Result<Documento> doc = fail(TipoError::Invalido, "");
  {
    auto db = ctx.db->lock();
    try {
      doc = preparar_documento(*db, e.retencion, e.lineas);
    } catch (const DbError& err) {
      co_return fail(TipoError::Interno, err.what());
    }
  }
  if (!doc) co_return fail(doc.error());

  ComprobanteRetencionSri x;
  x.fechaEmision = doc->fecha_emision;
  x.dirEstablecimiento = valor_config_sri(e.config, "direccion");
  x.contribuyenteEspecial = resolucion_para_xml(e.agente.resolucion_designacion);
  x.obligadoContabilidad = e.agente.obligado_contabilidad ? "SI" : "NO";
  x.tipoIdentificacionSujetoRetenido = doc->tipo_identificacion;
  x.tipoSujetoRetenido = doc->tipo_sujeto;
  x.parteRel = "NO";
  x.razonSocialSujetoRetenido = e.retencion.proveedor_nombre;
  x.identificacionSujetoRetenido = doc->identificacion;
  x.periodoFiscal = doc->periodo_fiscal;
  x.docsSustento.push_back(doc->sustento);
  auto componer = [x, emisor = emisor_de_config(e.config), serie](const emision::NumeroDocumento& m) mutable
      -> Result<std::string> {
    x.infoTributaria = info_tributaria_sri(
        emisor, {serie.ambiente, m.clave_acceso, serie.establecimiento, serie.punto_emision, m.secuencial});
    return generar_xml_comprobante_retencion(x);
  };
  auto r = co_await emision::numerar_y_enviar(ctx, {kRetencion, id, guardado, serie, e.servicios, e.certificado, "retención"},
                                             ruc, doc->fecha_emision, componer, std::nullopt,
                                             "Error creando secuencial retención: ");
  if (!r) co_return fail(r.error());
  co_return a_resultado(*r);
}

Tarea<Result<ResultadoEmisionDocumento>> emitir_retencion(Context& ctx, int64_t id) {
  auto turno = co_await emision::tomar_turno(ctx.db.get(), kRetencion, id);
  co_return co_await emitir_retencion_en_turno(ctx, id);
}

struct EmitirRetencionArgs {
  int64_t id = 0;
  POS_RECORD(EmitirRetencionArgs, POS_ALL, POS_REQ(id))
};

Tarea<Result<ResultadoEmisionDocumento>> contabilidad_emitir_retencion_sri(Context& ctx, EmitirRetencionArgs a) {
  return emitir_retencion(ctx, a.id);
}

}  // namespace

void agregar_emision_retenciones(CommandRegistry& reg) {
  // What a restart leaves with the authority is asked about again.
  emision::vigilar_documento_sri(kRetencion);
  reg.add(Declaracion{"contabilidad_emitir_retencion_sri", Modo::Async, Area::Contabilidad}.evento_de(reglas::TipoDocumento::ComprobanteRetencion, reglas::Evento::EmitirOtraVez).con_sesion()
              .con_sesion("Debe iniciar sesión para emitir retenciones")
              .con_permiso(kPermisoRetenciones, "No tiene permiso para emitir retenciones"),
          contabilidad_emitir_retencion_sri);
}

}  // namespace pos
