// Electronic emission of debit notes (codDoc "05", notaDebito 1.0.0) and
// purchase settlements (codDoc "03", liquidacionCompra 1.1.0), the same way
// invoices and credit notes are emitted: a number taken with its counter in
// one transaction and kept by the document for good (pending, resent,
// rejected or stopped), the resend of a pending document under its stored
// key, one emission of a document at a time, and in demonstration mode the
// simulated authorisation invoices get, with no XML stored.
#include <fmt/format.h>

#include <functional>

#include "reglas/ciclo_documento.hpp"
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

// What the shared emission code needs to know of a debit note: where it is stored, how it is named
// in the XML and which texts it answers with. sql_vigente and ya_no_vigente belong together: a
// note voided before it is sent no longer meets the condition, and the text explains why it was
// not sent.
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
    .partes = emision::PartesNumero::SerieYNumero,
    .sql_vigente = "COALESCE(anulada, 0) = 0",
    .ya_no_vigente = "La nota de débito fue anulada antes de enviarla: no se envió al SRI.",
};

// The same description for purchase settlements. Both constants last as long as the program, which
// matters because Emision keeps a reference to them while coroutines are suspended.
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
    .partes = emision::PartesNumero::SerieYNumero,
    .sql_vigente = "COALESCE(anulada, 0) = 0",
    .ya_no_vigente = "La liquidación fue anulada antes de enviarla: no se envió al SRI.",
};

// The document's date for its XML and key: the stored creation date as
// day/month/year, today's when the stored one is not a date.
std::string fecha_documento(std::string_view fecha_emision) {
  // A stored "2025-03-07 10:15:00" gives "07/03/2025". Unlike fecha_para_imprimir, an unreadable
  // text is not passed through, because the XML and the key need a real date.
  auto f = convertir_fecha_ddmmaaaa(fecha_emision);
  return f ? *f : hoy_ddmmaaaa();
}

// The simulated emission of demonstration mode, the one every document gets
// (emision::autorizar_en_demo), dated as a real emission would date it.
// Caller holds the lock.
Result<ResultadoEmisionDocumento> emitir_demo(Conn& c, const emision::DocumentoSri& d, std::string_view tipo,
                                              int64_t id, const emision::EstadoGuardado& g,
                                              std::string_view fecha_emision) {
  // The transaction is opened here but passed down with the document; this function does not
  // commit it itself.
  try {
    Transaction tx(c);
    auto r = emision::autorizar_en_demo(c, tx, d, {tipo, "Configure el RUC del negocio (13 dígitos) antes de emitir.",
                                                   d.error_actualizar},
                                        id, g, fecha_iso_o_hoy(fecha_emision));
    if (!r) return fail(r.error());
    return resultado_documento(*r);
  } catch (const DbError& e) {
    // A database error becomes a refusal with this document's own prefix instead of an exception
    // leaving the command.
    return fail(TipoError::Interno, std::string(d.error_actualizar) + e.what());
  }
}

// Looks at the configuration already loaded, without another query; a value other than "1" means
// real emission.
bool demo_activo(const ConfiguracionSri& cfg) { return valor_config_sri(cfg, "demo_activo") == "1"; }

// Lets the shared emission, which answers in its own type, be returned as this area's outcome. The
// task is taken by value so that this coroutine's frame owns it until it finishes.
Tarea<Result<ResultadoEmisionDocumento>> como_documento(Tarea<Result<ResultadoEmisionSri>> t) {
  auto r = co_await std::move(t);
  if (!r) co_return fail(r.error());
  co_return resultado_documento(*r);
}

// What a document is emitted with once it is read and checked: the same for
// debit notes and purchase settlements.
struct Emision {
  // References and views, not copies: whoever builds an Emision must keep the inputs alive until
  // emitir_documento has finished. Both callers do so by awaiting it in the frame that holds them.
  const emision::DocumentoSri& documento;
  std::string_view tipo;     // the counter: "NOTA_DEBITO", "LIQUIDACION"
  std::string_view sin_ruc;  // the refusal without a 13-digit RUC
  std::string_view bitacora; // the log's name of the unsigned XML
  int64_t id;
  // The state, key, signed XML and number as read from the row; they decide between resending and
  // taking a number.
  const emision::EstadoGuardado& guardado;
  const ConfiguracionSri& config;
  const ServiciosSri& servicios;
  const CertificadoFirma& certificado;
  // As stored, with its time; emitir_documento turns it into the day/month/year form.
  std::string_view fecha_emision;
};

// The document's XML, given its tax heading (serie, number, key) and its
// day/month/year date.
using ComponerXml = std::function<std::string(const InfoTributariaSri&, const std::string& fecha)>;

// A pending document is asked about and resent under its key; any other
// takes its number (kept for good) in one transaction, then its XML is
// composed, signed and sent.
Tarea<Result<ResultadoEmisionDocumento>> emitir_documento(Context& ctx, const Emision& e, ComponerXml componer) {
  const std::string ruc = valor_config_sri(e.config, "ruc");
  // The access key contains the RUC, so a bad one is refused before a number is taken for the
  // document.
  if (!emision::ruc_para_emitir(ruc)) co_return fail(TipoError::Invalido, std::string(e.sin_ruc));
  std::optional<numeracion::PuntoEmision> punto;
  {
    // The lock lives only in this block. Kept across the awaits below, it would hold up every
    // other user of the database while the authority answers.
    auto db = ctx.db->lock();
    auto del_documento = emision::punto_para_emitir(*db, ctx, e.documento, e.id, e.guardado);
    if (!del_documento) co_return fail(del_documento.error());
    punto = *del_documento;
  }
  // Built with the emission point just found for this document, so a resend and a new number both
  // work with that point.
  const emision::Serie serie = emision::serie_de_config(e.config, e.tipo, true, punto);
  // A NULL state counts as NO_APLICA, a document not yet emitted. The resend returns from here,
  // before a date is computed or componer is called, so it takes no second number.
  if (emision::pendiente_con_documento(e.guardado.estado.value_or("NO_APLICA"), e.guardado))
    co_return co_await como_documento(
        emision::reenviar_pendiente(ctx, e.documento, e.id, e.guardado, serie, e.servicios));

  // Computed once and used for both the key and the XML, which must carry the same date. With an
  // unreadable stored date, two separate calls could fall on either side of midnight.
  const std::string fecha = fecha_documento(e.fecha_emision);
  // The XML cannot be composed yet because it contains the number and key, so the composition is
  // handed over as a callback. Its captures are copies, but componer itself still refers to the
  // caller's inputs.
  auto con_numero = [componer, emisor = emisor_de_config(e.config), serie,
                     fecha](const emision::NumeroDocumento& m) -> Result<std::string> {
    // The sequential number and key come from the numbering; environment, establishment and point
    // come from the same serie the numbering was given.
    return componer(
        info_tributaria_sri(emisor,
                            {serie.ambiente, m.clave_acceso, serie.establecimiento, serie.punto_emision, m.secuencial}),
        fecha);
  };
  co_return co_await como_documento(emision::numerar_y_enviar(
      ctx, {e.documento, e.id, e.guardado, serie, e.servicios, e.certificado, e.bitacora}, ruc, fecha, con_numero));
}

// ---------------------------------------------------------------- debit note

struct NotaPorEmitir {
  std::string tipo_identificacion;
  std::optional<std::string> identificacion;
  std::string nombre;
  std::string num_doc_modificado;
  // When absent, the note's own emission date takes its place in the XML.
  std::optional<std::string> fecha_doc_modificado;
  std::string fecha_emision;
  // Chooses the VAT rate code and whether the stored VAT is declared or zero.
  bool aplica_iva = false;
  double total_sin_impuestos = 0;
  double iva = 0;
  double valor_total = 0;
  emision::EstadoGuardado guardado;
  bool anulada = false;
};

// Nothing is returned both for a missing row and for a database error, so the caller reports
// either as not found. The join also requires the customer's row.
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
    // Filled by position: state, key, signed XML, number. Changing the column order in the SELECT
    // would put one in another's place without a compile error.
    n.guardado = {st.opt_text(10), st.opt_text(11), st.opt_text(12), st.opt_text(13)};
    n.anulada = st.opt_i64(14).value_or(0) != 0;
    return n;
  } catch (const DbError&) {
    return std::nullopt;
  }
}

// Copies of all that the emission needs once the lock is released. It lives in the frame of
// emitir_nota_en_turno, where Emision and the XML callback refer to it.
struct EntradasNota {
  NotaPorEmitir nota;
  std::vector<MotivoNotaDebitoSri> motivos;
  ConfiguracionSri config;
  CertificadoFirma certificado;
  std::string obligado;
  ServiciosSri servicios;
};

// Reads and checks the note under one lock, then emits it without the lock. The caller must hold
// the note's turn; otherwise another emission could change the state between this reading and the
// numbering.
Tarea<Result<ResultadoEmisionDocumento>> emitir_nota_en_turno(Context& ctx, int64_t id) {
  EntradasNota e;
  {
    auto db = ctx.db->lock();
    Conn& c = *db;
    auto nota = leer_nota(c, id);
    if (!nota) co_return fail(TipoError::NoEncontrado, "Nota de débito no encontrada");
    e.nota = std::move(*nota);
    // A voided note answers Invalido and any other refused state Conflicto, so the screen can tell
    // them apart.
    if (!acciones_documento_contable({reglas::TipoDocumento::NotaDebito, e.nota.anulada,
                                      e.nota.guardado.estado.value_or("NO_APLICA"),
                                      e.nota.guardado.xml_firmado.has_value()})
             .emitir_sri)
      co_return fail(e.nota.anulada ? TipoError::Invalido : TipoError::Conflicto,
                      e.nota.anulada ? "La nota de débito está anulada" : "Esta nota de débito ya fue autorizada");
    try {
      // Ordered by id so that the reasons appear in the XML in the order they were stored.
      auto st = c.prepare("SELECT razon, valor FROM nota_debito_motivos WHERE nota_debito_id = ?1 ORDER BY id");
      st.bind(1, id);
      while (st.step()) e.motivos.push_back({st.text(0), st.num(1)});
    } catch (const DbError& err) {
      co_return fail(TipoError::Interno, err.what());
    }
    if (e.motivos.empty()) co_return fail(TipoError::Invalido, "La nota de débito no tiene motivos");
    auto config = cargar_configuracion_sri(c);
    if (!config) co_return fail(config.error());
    e.config = std::move(*config);
    e.obligado = obligado_contabilidad(c);
    // Only the failure matters here. The XML callback calls this again with the same two values
    // and uses the result unchecked, so removing this test would let it dereference an error.
    auto comprador = codigo_identificacion(e.nota.tipo_identificacion, e.nota.identificacion, "del cliente");
    if (!comprador) co_return fail(comprador.error());
    // Placed before the certificate is read, so demonstration mode works without one, yet after
    // the checks on the note itself. The lock that emitir_demo requires is still held.
    if (demo_activo(e.config))
      co_return emitir_demo(c, kNotaDebito, "NOTA_DEBITO", id, e.nota.guardado, e.nota.fecha_emision);
    auto certificado = leer_certificado_p12(c, ctx.data_dir);
    if (!certificado) co_return fail(TipoError::Invalido, "No hay certificado digital cargado. Cárguelo en Configuración → SRI.");
    e.certificado = std::move(*certificado);
    // Read while the connection is at hand; the sending later uses this copy without the lock.
    e.servicios = emision::servicios(c, ctx.data_dir);
  }

  // Whatever stops the note for good was found above, before it takes a number.
  const Emision em{kNotaDebito, "NOTA_DEBITO", "Configure el RUC del negocio (13 dígitos).", "nota débito", id,
                   e.nota.guardado, e.config, e.servicios, e.certificado, e.nota.fecha_emision};
  // Capturing e by reference works because this coroutine awaits the emission and keeps e in its
  // frame until the end. Started without awaiting, the callback would outlive its data.
  co_return co_await emitir_documento(ctx, em, [&e](const InfoTributariaSri& info, const std::string& fecha) {
    std::string identificacion = recortar_blancos(e.nota.identificacion.value_or(""));
    // Keeps number and code together: codigo_identificacion answers "07" for a blank
    // identification, so the number must be the final consumer's too.
    if (identificacion.empty()) identificacion = kRucConsumidorFinal;
    NotaDebitoSri x;
    x.infoTributaria = info;
    x.fechaEmision = fecha;
    x.dirEstablecimiento = valor_config_sri(e.config, "direccion");
    // Cannot fail here, since the same values passed the check made under the lock.
    x.tipoIdentificacionComprador = *codigo_identificacion(e.nota.tipo_identificacion, e.nota.identificacion, "");
    x.razonSocialComprador = e.nota.nombre;
    x.identificacionComprador = identificacion;
    x.obligadoContabilidad = e.obligado;
    // The authority's code for an invoice, the document a debit note is charged on.
    x.codDocModificado = "01";
    x.numDocModificado = e.nota.num_doc_modificado;
    // An absent date falls back to the note's own: with "2025-03-07 10:15:00" as fecha_emision the
    // XML says "07/03/2025". A date that is present but unreadable goes straight to fecha.
    auto sustento = convertir_fecha_ddmmaaaa(e.nota.fecha_doc_modificado.value_or(e.nota.fecha_emision));
    x.fechaEmisionDocSustento = sustento ? *sustento : fecha;
    // The base appears here and again in the tax line. With a base of 100 and a stored VAT of 15,
    // the line declares 100 and 15; without aplica_iva it declares 100 and 0.
    x.totalSinImpuestos = e.nota.total_sin_impuestos;
    // The VAT declared is the one stored, so the document's total is the note's.
    x.impuestos.push_back({"2", e.nota.aplica_iva ? "4" : "0", e.nota.total_sin_impuestos,
                           e.nota.aplica_iva ? e.nota.iva : 0.0});
    // Taken from the row and not added up here, so the stored amounts must already agree, as 100
    // and 15 do with 115.
    x.valorTotal = e.nota.valor_total;
    x.motivos = e.motivos;
    return generar_xml_nota_debito(x);
  });
}

// ---------------------------------------------------------------- purchase settlement

struct LiquidacionPorEmitir {
  std::string nombre;
  // Read from the supplier's ruc column; tipo_identificacion says which kind of identification it
  // is.
  std::optional<std::string> identificacion;
  std::optional<std::string> tipo_identificacion;
  std::optional<std::string> direccion;
  std::string fecha_emision;
  // A row without a payment method reads as EFECTIVO.
  std::string forma_pago;
  emision::EstadoGuardado guardado;
  bool anulada = false;
};

// As with leer_nota, a database error and a missing settlement or supplier all come back as
// nothing.
std::optional<LiquidacionPorEmitir> leer_liquidacion(Conn& c, int64_t id) {
  try {
    // The columns are read by position below, so one inserted in the middle shifts every index
    // after it.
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

// Holds the lines and no totals: unlike a debit note, a settlement's amounts are calculated from
// its lines when it is emitted.
struct EntradasLiquidacion {
  LiquidacionPorEmitir liq;
  std::vector<LineaComprobanteSri> lineas;
  ConfiguracionSri config;
  CertificadoFirma certificado;
  std::string obligado;
  ServiciosSri servicios;
};

// Follows the same path as emitir_nota_en_turno and equally needs the turn held by the caller. It
// adds two checks of its own: an identified supplier, and lines whose amounts can be calculated.
Tarea<Result<ResultadoEmisionDocumento>> emitir_liquidacion_en_turno(Context& ctx, int64_t id) {
  EntradasLiquidacion e;
  {
    auto db = ctx.db->lock();
    Conn& c = *db;
    auto liq = leer_liquidacion(c, id);
    if (!liq) co_return fail(TipoError::NoEncontrado, "Liquidación no encontrada");
    e.liq = std::move(*liq);
    if (!acciones_documento_contable({reglas::TipoDocumento::LiquidacionCompra, e.liq.anulada,
                                      e.liq.guardado.estado.value_or("NO_APLICA"),
                                      e.liq.guardado.xml_firmado.has_value()})
             .emitir_sri)
      co_return fail(e.liq.anulada ? TipoError::Invalido : TipoError::Conflicto,
                      e.liq.anulada ? "La liquidación está anulada" : "Esta liquidación ya fue autorizada por el SRI");
    try {
      // The order by id fixes the order of the lines in the XML.
      auto st = c.prepare(R"(SELECT codigo, descripcion, cantidad, precio_unitario, descuento, iva_porcentaje
          FROM liquidacion_compra_detalles WHERE liquidacion_id = ?1 ORDER BY id)");
      st.bind(1, id);
      while (st.step()) {
        LineaComprobanteSri l;
        // A line bought without a code carries the placeholder the schema needs.
        l.codigo = st.is_null(0) ? "SIN-COD" : st.text(0);
        l.descripcion = st.text(1);
        // Quantity, price, discount and rate are passed on as stored; the amounts are left to
        // calcular_importes_sri, so one calculation decides them all.
        l.cantidad = st.num(2);
        l.precio_unitario = st.num(3);
        l.descuento = st.num(4);
        l.iva_porcentaje = st.num(5);
        e.lineas.push_back(std::move(l));
      }
    } catch (const DbError& err) {
      co_return fail(TipoError::Interno, err.what());
    }
    if (e.lineas.empty()) co_return fail(TipoError::Invalido, "La liquidación no tiene productos");
    auto config = cargar_configuracion_sri(c);
    if (!config) co_return fail(config.error());
    e.config = std::move(*config);
    e.obligado = obligado_contabilidad(c);
    // Needed because codigo_identificacion accepts a blank and would answer "07", making the
    // supplier a final consumer. It also ensures the optional holds a value, which the XML
    // callback dereferences.
    if (recortar_blancos(e.liq.identificacion.value_or("")).empty())
      co_return fail(TipoError::Invalido, "El proveedor no tiene RUC/identificación configurada. Regístrela en Proveedores antes de emitir.");
    // The code is discarded; the point is that the same call in the callback cannot fail.
    if (auto t = codigo_identificacion(e.liq.tipo_identificacion, e.liq.identificacion, "del proveedor"); !t)
      co_return fail(t.error());
    // A trial run whose amounts are thrown away. Lines that cannot be calculated are refused here,
    // before a number is taken, and the callback can then use its own result unchecked as long as
    // both calls get the same arguments.
    if (auto importes = calcular_importes_sri(e.lineas, 0); !importes) co_return fail(importes.error());
    // Comes after the amounts are tried, so demonstration mode refuses the same faulty lines as a
    // real emission.
    if (demo_activo(e.config))
      co_return emitir_demo(c, kLiquidacion, "LIQUIDACION", id, e.liq.guardado, e.liq.fecha_emision);
    auto certificado = leer_certificado_p12(c, ctx.data_dir);
    if (!certificado) co_return fail(TipoError::Invalido, "No hay certificado digital cargado. Cargue un P12 primero.");
    e.certificado = std::move(*certificado);
    e.servicios = emision::servicios(c, ctx.data_dir);
  }

  // em points into e, so e must not be moved or refilled from here on.
  const Emision em{kLiquidacion, "LIQUIDACION", "Configure el RUC del negocio (13 dígitos) antes de emitir.",
                   "liquidación", id, e.liq.guardado, e.config, e.servicios, e.certificado, e.liq.fecha_emision};
  co_return co_await emitir_documento(ctx, em, [&e](const InfoTributariaSri& info, const std::string& fecha) {
    // Repeats the calculation checked above on the same unchanged lines.
    auto importes = calcular_importes_sri(e.lineas, 0);
    LiquidacionCompraSri x;
    x.infoTributaria = info;
    x.fechaEmision = fecha;
    x.dirEstablecimiento = valor_config_sri(e.config, "direccion");
    x.obligadoContabilidad = e.obligado;
    x.tipoIdentificacionProveedor = *codigo_identificacion(e.liq.tipo_identificacion, e.liq.identificacion, "");
    x.razonSocialProveedor = e.liq.nombre;
    // The value exists and is not blank, as checked under the lock.
    x.identificacionProveedor = recortar_blancos(*e.liq.identificacion);
    x.direccionProveedor = e.liq.direccion;
    // Only the two lists are moved out; the totals read next are separate fields and remain valid.
    x.detalles = std::move(importes->detalles);
    x.totalConImpuestos = std::move(importes->totalConImpuestos);
    x.totalSinImpuestos = importes->totalSinImpuestos;
    x.totalDescuento = importes->totalDescuento;
    x.importeTotal = importes->importeTotal;
    // A single payment for the whole amount, so payments and total match: an importeTotal of 115
    // gives one payment of 115 under the code of the stored payment method.
    x.pagos.push_back({codigo_forma_pago_sri(e.liq.forma_pago), importes->importeTotal});
    return generar_xml_liquidacion_compra(x);
  });
}

struct EmitirDocumentoContableArgs {
  int64_t id = 0;
  POS_RECORD(EmitirDocumentoContableArgs, POS_ALL, POS_REQ(id))
};

Tarea<Result<ResultadoEmisionDocumento>> emitir_nota_debito_sri(Context& ctx, EmitirDocumentoContableArgs a) {
  // The turn is held by this named variable until the coroutine ends. Without a name it would be
  // released at once and two emissions of one note could overlap.
  auto turno = co_await emision::tomar_turno(ctx.db.get(), kNotaDebito, a.id);
  // The note is read only now, so a second request that waited sees what the first one left in the
  // row.
  co_return co_await emitir_nota_en_turno(ctx, a.id);
}

Tarea<Result<ResultadoEmisionDocumento>> emitir_liquidacion_compra_sri(Context& ctx, EmitirDocumentoContableArgs a) {
  // Asked for with the document kind as well as the id, since a note and a settlement can have the
  // same id.
  auto turno = co_await emision::tomar_turno(ctx.db.get(), kLiquidacion, a.id);
  co_return co_await emitir_liquidacion_en_turno(ctx, a.id);
}

}  // namespace

void register_emision_documentos(CommandRegistry& reg) {
  // What a restart leaves with the authority is asked about again.
  emision::vigilar_documento_sri(kNotaDebito);
  emision::vigilar_documento_sri(kLiquidacion);
  // Declares a command under the purchases' permission. The debit note is declared separately
  // because it needs the permission of the customers' fiscal documents.
  const auto con_permiso = [](std::string_view nombre) {
    return Declaracion{nombre, Modo::Async, Area::Contabilidad}
        .con_sesion(kSinSesionDocumentos)
        .con_permiso(kPermisoDocumentos, kSinPermisoDocumentos);
  };
  reg.add(Declaracion{"contabilidad_emitir_nota_debito_sri", Modo::Async, Area::Contabilidad}
              .con_sesion(kSinSesionDocumentos)
              .con_permiso(kPermisoNotasDebito, kSinPermisoNotasDebito)
              .evento_de(reglas::TipoDocumento::NotaDebito, reglas::Evento::EmitirOtraVez),
          emitir_nota_debito_sri);
  // Names the same event that acciones_documento_contable tests for emitir_sri, so the declaration
  // and the check inside the command refer to one rule.
  reg.add(con_permiso("contabilidad_emitir_liquidacion_compra_sri").evento_de(reglas::TipoDocumento::LiquidacionCompra, reglas::Evento::EmitirOtraVez), emitir_liquidacion_compra_sri);
}

}  // namespace pos::contabilidad
