// Electronic emission of debit notes (codDoc "05", notaDebito 1.0.0) and
// purchase settlements (codDoc "03", liquidacionCompra 1.1.0), the same way
// invoices and credit notes are emitted: a number taken with its counter in
// one transaction and kept by the document for good (pending, resent,
// rejected or stopped), the resend of a pending document under its stored
// key, one emission of a document at a time, and in demonstration mode the
// simulated authorisation invoices get, with no XML stored.
#include <fmt/format.h>

#include "app/config_store.hpp"
#include "comprobantes/certificado.hpp"
#include "comprobantes/emision_sri.hpp"
#include "contabilidad/documentos_contables.hpp"
#include "contabilidad/fecha_contable.hpp"
#include "reglas/identificacion.hpp"
#include "reglas/numeracion.hpp"
#include "sri/comprobantes.hpp"
#include "sri/datos_comprobante.hpp"
#include "sri/importes.hpp"
#include "sri/info_tributaria.hpp"
#include "sri/soap/bitacora.hpp"
#include "util/fecha_local.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos::contabilidad {

namespace {

const emision::DocumentoSri kNotaDebito{
    .cod_doc = "05",
    .raiz = "notaDebito",
    .tabla = "notas_debito",
    .columna_numero = "numero_factura",
    .guarda_fecha_autorizacion = true,
    .al_autorizar = "",
    .sql_numero_de_otro = kSqlNumeroDeOtraNotaDebito,
    .error_actualizar = "Error actualizando nota de débito: ",
    .mensaje_autorizada = "Nota de débito autorizada",
    .log_reenvio = "=== REENVIO NOTA DEBITO: clave previa ",
    .log_no_autorizada = "",
};

const emision::DocumentoSri kLiquidacion{
    .cod_doc = "03",
    .raiz = "liquidacionCompra",
    .tabla = "liquidaciones_compra",
    .columna_numero = "numero_factura",
    .guarda_fecha_autorizacion = true,
    .al_autorizar = "",
    .sql_numero_de_otro = kSqlNumeroDeOtraLiquidacion,
    .error_actualizar = "Error actualizando liquidación: ",
    .mensaje_autorizada = "Liquidación de compra autorizada",
    .log_reenvio = "=== REENVIO LIQUIDACION: clave previa ",
    .log_no_autorizada = "",
};

// The document's date for its XML and key: the stored creation date as
// day/month/year, today's when the stored one is not a date.
std::string fecha_documento(std::string_view fecha_emision) {
  auto f = convertir_fecha_ddmmaaaa(fecha_emision);
  return f ? *f : hoy_ddmmaaaa();
}

// Numbers the document inside the caller's transaction (emision::numerar)
// and writes the number's parts on its row.
emision::NumeroDocumento numerar_documento(Conn& c, const emision::DocumentoSri& d, int64_t id,
                                           const emision::EstadoGuardado& g, const emision::Serie& s,
                                           const std::string& ruc, const std::string& fecha) {
  auto n = emision::numerar(c, d, id, g, s, ruc, fecha);
  c.run(fmt::format("UPDATE {} SET numero = ?1, establecimiento = ?2, punto_emision = ?3, secuencial = ?4 WHERE id = ?5",
                    d.tabla),
        n.numero, s.establecimiento, s.punto_emision, n.secuencial, id);
  return n;
}

// The simulated emission of demonstration mode, as for invoices: numbered
// from the test serie and marked authorised with its access key as
// authorisation, without XML, signature or exchange. Caller holds the lock.
Result<ResultadoEmisionDocumento> emitir_demo(Conn& c, const emision::DocumentoSri& d, std::string_view tipo,
                                              int64_t id, const emision::EstadoGuardado& g,
                                              const ConfiguracionSri& cfg, const std::string& fecha,
                                              std::string_view mensaje) {
  const std::string ruc = valor_config_sri(cfg, "ruc");
  if (!emision::ruc_para_emitir(ruc)) return fail("Configure el RUC del negocio (13 dígitos) antes de emitir.");
  emision::Serie serie = emision::serie_de_config(cfg, tipo, "001");
  serie.ambiente = "1";
  serie.tipo = std::string(tipo) + "_PRUEBAS";
  const std::string ahora = ahora_local();
  emision::NumeroDocumento n;
  try {
    Transaction tx(c);
    n = numerar_documento(c, d, id, g, serie, ruc, fecha);
    c.run(fmt::format(R"(UPDATE {} SET estado_sri = 'AUTORIZADA', autorizacion_sri = ?1, fecha_autorizacion = ?2,
                           xml_firmado = NULL WHERE id = ?3)",
                      d.tabla),
          n.clave_acceso, ahora, id);
    tx.commit();
  } catch (const DbError& e) {
    return fail(std::string(d.error_actualizar) + e.what());
  }
  ResultadoEmisionDocumento r;
  r.exito = true;
  r.estado_sri = "AUTORIZADA";
  r.clave_acceso = n.clave_acceso;
  r.numero_autorizacion = n.clave_acceso;
  r.fecha_autorizacion = ahora;
  r.numero_comprobante = n.numero;
  r.mensaje = std::string(mensaje) + " (demo)";
  return r;
}

bool demo_activo(const ConfiguracionSri& cfg) { return valor_config_sri(cfg, "demo_activo") == "1"; }

Tarea<Result<ResultadoEmisionDocumento>> como_documento(Tarea<Result<ResultadoEmisionSri>> t) {
  auto r = co_await std::move(t);
  if (!r) co_return fail(r.error());
  co_return resultado_documento(*r);
}

// ---------------------------------------------------------------- debit note

struct NotaPorEmitir {
  std::string tipo_identificacion;
  std::optional<std::string> identificacion;
  std::string nombre;
  std::string num_doc_modificado;
  std::optional<std::string> fecha_doc_modificado;
  std::string fecha_emision;
  bool aplica_iva = false;
  double total_sin_impuestos = 0;
  double iva = 0;
  double valor_total = 0;
  emision::EstadoGuardado guardado;
  bool anulada = false;
};

std::optional<NotaPorEmitir> leer_nota(Conn& c, int64_t id) {
  try {
    auto st = c.prepare(R"(SELECT c.tipo_identificacion, c.identificacion, c.nombre, n.num_doc_modificado,
               n.fecha_doc_modificado, n.fecha_emision, n.aplica_iva, n.total_sin_impuestos, n.iva, n.valor_total,
               n.estado_sri, n.clave_acceso, n.xml_firmado, n.numero_factura, n.anulada
        FROM notas_debito n JOIN clientes c ON n.cliente_id = c.id WHERE n.id = ?1)");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    NotaPorEmitir n;
    n.tipo_identificacion = st.text(0);
    n.identificacion = st.opt_text(1);
    n.nombre = st.text(2);
    n.num_doc_modificado = st.text(3);
    n.fecha_doc_modificado = st.opt_text(4);
    n.fecha_emision = st.text(5);
    n.aplica_iva = st.opt_i64(6).value_or(0) != 0;
    n.total_sin_impuestos = st.num(7);
    n.iva = st.num(8);
    n.valor_total = st.num(9);
    n.guardado = {st.opt_text(10), st.opt_text(11), st.opt_text(12), st.opt_text(13)};
    n.anulada = st.opt_i64(14).value_or(0) != 0;
    return n;
  } catch (const DbError&) {
    return std::nullopt;
  }
}

struct EntradasNota {
  NotaPorEmitir nota;
  std::vector<MotivoNotaDebitoSri> motivos;
  ConfiguracionSri config;
  CertificadoFirma certificado;
  std::string obligado;
  ServiciosSri servicios;
};

Tarea<Result<ResultadoEmisionDocumento>> emitir_nota_en_turno(Context& ctx, int64_t id) {
  EntradasNota e;
  {
    auto db = ctx.db->lock();
    Conn& c = *db;
    auto nota = leer_nota(c, id);
    if (!nota) co_return fail("Nota de débito no encontrada");
    e.nota = std::move(*nota);
    if (e.nota.anulada) co_return fail("La nota de débito está anulada");
    const std::string estado = e.nota.guardado.estado.value_or("NO_APLICA");
    if (estado == "AUTORIZADA") co_return fail("Esta nota de débito ya fue autorizada");
    try {
      auto st = c.prepare("SELECT razon, valor FROM nota_debito_motivos WHERE nota_debito_id = ?1 ORDER BY id");
      st.bind(1, id);
      while (st.step()) e.motivos.push_back({st.text(0), st.num(1)});
    } catch (const DbError& err) {
      co_return fail(err.what());
    }
    if (e.motivos.empty()) co_return fail("La nota de débito no tiene motivos");
    auto config = cargar_configuracion_sri(c);
    if (!config) co_return fail(config.error());
    e.config = std::move(*config);
    e.obligado = obligado_contabilidad(c);
    auto comprador = codigo_identificacion(e.nota.tipo_identificacion, e.nota.identificacion, "del cliente");
    if (!comprador) co_return fail(comprador.error());
    if (demo_activo(e.config))
      co_return emitir_demo(c, kNotaDebito, "NOTA_DEBITO", id, e.nota.guardado, e.config,
                            fecha_documento(e.nota.fecha_emision), "Nota de débito autorizada");
    auto certificado = leer_certificado_p12(c, ctx.data_dir);
    if (!certificado) co_return fail("No hay certificado digital cargado. Cárguelo en Configuración → SRI.");
    e.certificado = std::move(*certificado);
    e.servicios = emision::servicios(c, ctx.data_dir);
  }

  const std::string ruc = valor_config_sri(e.config, "ruc");
  if (!emision::ruc_para_emitir(ruc)) co_return fail("Configure el RUC del negocio (13 dígitos).");
  const emision::Serie serie = emision::serie_de_config(e.config, "NOTA_DEBITO", "001");
  const std::string estado = e.nota.guardado.estado.value_or("NO_APLICA");
  if (emision::pendiente_con_documento(estado, e.nota.guardado))
    co_return co_await como_documento(
        emision::reenviar_pendiente(ctx, kNotaDebito, id, e.nota.guardado, serie, e.servicios));

  // Whatever stops the note for good was found above, before it takes a number.
  std::string identificacion = recortar_blancos(e.nota.identificacion.value_or(""));
  if (identificacion.empty()) identificacion = kRucConsumidorFinal;
  const std::string tipo_comprador = *codigo_identificacion(e.nota.tipo_identificacion, e.nota.identificacion, "");
  const std::string fecha = fecha_documento(e.nota.fecha_emision);

  emision::NumeroDocumento n;
  {
    auto db = ctx.db->lock();
    try {
      Transaction tx(*db);
      n = numerar_documento(*db, kNotaDebito, id, e.nota.guardado, serie, ruc, fecha);
      tx.commit();
    } catch (const DbError& err) {
      co_return fail(std::string("Error obteniendo secuencial: ") + err.what());
    }
  }

  NotaDebitoSri x;
  x.infoTributaria = info_tributaria_sri(emisor_de_config(e.config), {serie.ambiente, n.clave_acceso,
                                                                      serie.establecimiento, serie.punto_emision,
                                                                      n.secuencial});
  x.fechaEmision = fecha;
  x.dirEstablecimiento = valor_config_sri(e.config, "direccion");
  x.tipoIdentificacionComprador = tipo_comprador;
  x.razonSocialComprador = e.nota.nombre;
  x.identificacionComprador = identificacion;
  x.obligadoContabilidad = e.obligado;
  x.codDocModificado = "01";
  x.numDocModificado = e.nota.num_doc_modificado;
  auto sustento = convertir_fecha_ddmmaaaa(e.nota.fecha_doc_modificado.value_or(e.nota.fecha_emision));
  x.fechaEmisionDocSustento = sustento ? *sustento : fecha;
  x.totalSinImpuestos = e.nota.total_sin_impuestos;
  // The VAT declared is the one stored, so the document's total is the note's.
  x.impuestos.push_back({"2", e.nota.aplica_iva ? "4" : "0", e.nota.total_sin_impuestos,
                         e.nota.aplica_iva ? e.nota.iva : 0.0});
  x.valorTotal = e.nota.valor_total;
  x.motivos = e.motivos;
  const std::string xml = generar_xml_nota_debito(x);
  escribir_log_sri(ctx.data_dir, "XML nota débito sin firma (" + std::to_string(xml.size()) + " bytes)");
  co_return co_await como_documento(
      emision::firmar_y_enviar(ctx, kNotaDebito, id, e.nota.guardado, serie, e.servicios, xml, n, e.certificado));
}

// ---------------------------------------------------------------- purchase settlement

struct LiquidacionPorEmitir {
  std::string nombre;
  std::optional<std::string> identificacion;
  std::optional<std::string> tipo_identificacion;
  std::optional<std::string> direccion;
  std::string fecha_emision;
  std::string forma_pago;
  emision::EstadoGuardado guardado;
  bool anulada = false;
};

std::optional<LiquidacionPorEmitir> leer_liquidacion(Conn& c, int64_t id) {
  try {
    auto st = c.prepare(R"(SELECT p.nombre, p.ruc, p.tipo_identificacion, p.direccion, l.fecha_emision,
               COALESCE(l.forma_pago, 'EFECTIVO'), l.estado_sri, l.clave_acceso, l.xml_firmado, l.numero_factura,
               l.anulada
        FROM liquidaciones_compra l JOIN proveedores p ON l.proveedor_id = p.id WHERE l.id = ?1)");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    LiquidacionPorEmitir l;
    l.nombre = st.text(0);
    l.identificacion = st.opt_text(1);
    l.tipo_identificacion = st.opt_text(2);
    l.direccion = st.opt_text(3);
    l.fecha_emision = st.text(4);
    l.forma_pago = st.text(5);
    l.guardado = {st.opt_text(6), st.opt_text(7), st.opt_text(8), st.opt_text(9)};
    l.anulada = st.opt_i64(10).value_or(0) != 0;
    return l;
  } catch (const DbError&) {
    return std::nullopt;
  }
}

struct EntradasLiquidacion {
  LiquidacionPorEmitir liq;
  std::vector<LineaComprobanteSri> lineas;
  ConfiguracionSri config;
  CertificadoFirma certificado;
  std::string obligado;
  ServiciosSri servicios;
};

Tarea<Result<ResultadoEmisionDocumento>> emitir_liquidacion_en_turno(Context& ctx, int64_t id) {
  EntradasLiquidacion e;
  {
    auto db = ctx.db->lock();
    Conn& c = *db;
    auto liq = leer_liquidacion(c, id);
    if (!liq) co_return fail("Liquidación no encontrada");
    e.liq = std::move(*liq);
    if (e.liq.anulada) co_return fail("La liquidación está anulada");
    if (e.liq.guardado.estado.value_or("NO_APLICA") == "AUTORIZADA")
      co_return fail("Esta liquidación ya fue autorizada por el SRI");
    try {
      auto st = c.prepare(R"(SELECT codigo, descripcion, cantidad, precio_unitario, descuento, iva_porcentaje
          FROM liquidacion_compra_detalles WHERE liquidacion_id = ?1 ORDER BY id)");
      st.bind(1, id);
      while (st.step()) {
        LineaComprobanteSri l;
        // A line bought without a code carries the placeholder the schema needs.
        l.codigo = st.is_null(0) ? "SIN-COD" : st.text(0);
        l.descripcion = st.text(1);
        l.cantidad = st.num(2);
        l.precio_unitario = st.num(3);
        l.descuento = st.num(4);
        l.iva_porcentaje = st.num(5);
        e.lineas.push_back(std::move(l));
      }
    } catch (const DbError& err) {
      co_return fail(err.what());
    }
    if (e.lineas.empty()) co_return fail("La liquidación no tiene productos");
    auto config = cargar_configuracion_sri(c);
    if (!config) co_return fail(config.error());
    e.config = std::move(*config);
    e.obligado = obligado_contabilidad(c);
    if (recortar_blancos(e.liq.identificacion.value_or("")).empty())
      co_return fail("El proveedor no tiene RUC/identificación configurada. Regístrela en Proveedores antes de emitir.");
    if (auto t = codigo_identificacion(e.liq.tipo_identificacion, e.liq.identificacion, "del proveedor"); !t)
      co_return fail(t.error());
    if (auto importes = calcular_importes_sri(e.lineas, 0); !importes) co_return fail(importes.error());
    if (demo_activo(e.config))
      co_return emitir_demo(c, kLiquidacion, "LIQUIDACION", id, e.liq.guardado, e.config,
                            fecha_documento(e.liq.fecha_emision), "Liquidación de compra autorizada");
    auto certificado = leer_certificado_p12(c, ctx.data_dir);
    if (!certificado) co_return fail("No hay certificado digital cargado. Cargue un P12 primero.");
    e.certificado = std::move(*certificado);
    e.servicios = emision::servicios(c, ctx.data_dir);
  }

  const std::string ruc = valor_config_sri(e.config, "ruc");
  if (!emision::ruc_para_emitir(ruc)) co_return fail("Configure el RUC del negocio (13 dígitos) antes de emitir.");
  const emision::Serie serie = emision::serie_de_config(e.config, "LIQUIDACION", "001");
  if (emision::pendiente_con_documento(e.liq.guardado.estado.value_or("NO_APLICA"), e.liq.guardado))
    co_return co_await como_documento(
        emision::reenviar_pendiente(ctx, kLiquidacion, id, e.liq.guardado, serie, e.servicios));

  const std::string fecha = fecha_documento(e.liq.fecha_emision);
  emision::NumeroDocumento n;
  {
    auto db = ctx.db->lock();
    try {
      Transaction tx(*db);
      n = numerar_documento(*db, kLiquidacion, id, e.liq.guardado, serie, ruc, fecha);
      tx.commit();
    } catch (const DbError& err) {
      co_return fail(std::string("Error obteniendo secuencial: ") + err.what());
    }
  }

  auto importes = calcular_importes_sri(e.lineas, 0);
  LiquidacionCompraSri x;
  x.infoTributaria = info_tributaria_sri(emisor_de_config(e.config), {serie.ambiente, n.clave_acceso,
                                                                      serie.establecimiento, serie.punto_emision,
                                                                      n.secuencial});
  x.fechaEmision = fecha;
  x.dirEstablecimiento = valor_config_sri(e.config, "direccion");
  x.obligadoContabilidad = e.obligado;
  x.tipoIdentificacionProveedor = *codigo_identificacion(e.liq.tipo_identificacion, e.liq.identificacion, "");
  x.razonSocialProveedor = e.liq.nombre;
  x.identificacionProveedor = recortar_blancos(*e.liq.identificacion);
  x.direccionProveedor = e.liq.direccion;
  x.detalles = std::move(importes->detalles);
  x.totalConImpuestos = std::move(importes->totalConImpuestos);
  x.totalSinImpuestos = importes->totalSinImpuestos;
  x.totalDescuento = importes->totalDescuento;
  x.importeTotal = importes->importeTotal;
  x.pagos.push_back({codigo_forma_pago_sri(e.liq.forma_pago), importes->importeTotal});
  const std::string xml = generar_xml_liquidacion_compra(x);
  escribir_log_sri(ctx.data_dir, "XML liquidación sin firma (" + std::to_string(xml.size()) + " bytes)");
  co_return co_await como_documento(
      emision::firmar_y_enviar(ctx, kLiquidacion, id, e.liq.guardado, serie, e.servicios, xml, n, e.certificado));
}

struct EmitirDocumentoContableArgs {
  int64_t id = 0;
  POS_RECORD(EmitirDocumentoContableArgs, POS_ALL, POS_REQ(id))
};

Tarea<Result<ResultadoEmisionDocumento>> emitir_nota_debito_sri(Context& ctx, EmitirDocumentoContableArgs a) {
  auto turno = co_await emision::tomar_turno(ctx.db.get(), kNotaDebito, a.id);
  co_return co_await emitir_nota_en_turno(ctx, a.id);
}

Tarea<Result<ResultadoEmisionDocumento>> emitir_liquidacion_compra_sri(Context& ctx, EmitirDocumentoContableArgs a) {
  auto turno = co_await emision::tomar_turno(ctx.db.get(), kLiquidacion, a.id);
  co_return co_await emitir_liquidacion_en_turno(ctx, a.id);
}

}  // namespace

void register_emision_documentos(CommandRegistry& reg) {
  const auto con_permiso = [](std::string_view nombre) {
    return Declaracion{nombre, Modo::Async, 20}
        .con_sesion(kSinSesionDocumentos)
        .con_permiso(kPermisoDocumentos, kSinPermisoDocumentos);
  };
  reg.add(con_permiso("contabilidad_emitir_nota_debito_sri"), emitir_nota_debito_sri);
  reg.add(con_permiso("contabilidad_emitir_liquidacion_compra_sri"), emitir_liquidacion_compra_sri);
}

}  // namespace pos::contabilidad
