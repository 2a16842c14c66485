// The RIDE of an issued withholding voucher: the printed form of the
// electronic document, built from what creation and emission stored and
// returned as the PDF's bytes. Only a voucher the authority authorised has
// one: a voided or never-authorised voucher is no electronic document.
#include <vector>

#include "reglas/ciclo_documento.hpp"
#include "contabilidad/config_contable.hpp"
#include "db/fallos_de_registro.hpp"
#include "contabilidad/documentos_contables.hpp"
#include "contabilidad/retenciones_emitidas.hpp"
#include "db/filas.hpp"
#include "sri/datos_comprobante.hpp"
#include "sri/ride.hpp"
#include "util/etiquetas_codigo.hpp"

namespace pos {

namespace {

// The voucher with its purchase and supplier, as the RIDE prints it.
struct RetencionParaRide {
  std::optional<std::string> numero_factura;
  std::optional<std::string> clave_acceso;
  std::optional<std::string> autorizacion_sri;
  std::optional<std::string> fecha_autorizacion;
  std::optional<std::string> fecha_documento_referencia;
  std::optional<std::string> numero_documento_referencia;
  std::optional<std::string> establecimiento;
  std::optional<std::string> punto_emision;
  std::optional<std::string> secuencial;
  std::string fecha_emision;
  double total = 0;
  // The flag as stored: any value but 0 means voided, and the command tests it before it asks
  // about the authority's state.
  int64_t anulada = 0;
  std::string estado_sri;
  std::string compra_numero;
  // Never absent: the query falls back to the voucher's own emission date when the purchase has
  // none, so it can close the chain of fallbacks for the supporting document's date.
  std::string fecha_compra;
  std::string proveedor_nombre;
  std::optional<std::string> proveedor_ruc;
  std::optional<std::string> proveedor_tipo_identificacion;
  std::optional<std::string> proveedor_direccion;
  std::optional<std::string> proveedor_email;
  POS_RECORD(RetencionParaRide, POS_ALL, POS_OPT(numero_factura), POS_OPT(clave_acceso), POS_OPT(autorizacion_sri),
             POS_OPT(fecha_autorizacion), POS_OPT(fecha_documento_referencia), POS_OPT(numero_documento_referencia),
             POS_OPT(establecimiento), POS_OPT(punto_emision), POS_OPT(secuencial), POS_REQ(fecha_emision),
             POS_REQ(total), POS_REQ(anulada), POS_REQ(estado_sri), POS_REQ(compra_numero), POS_REQ(fecha_compra),
             POS_REQ(proveedor_nombre), POS_OPT(proveedor_ruc), POS_OPT(proveedor_tipo_identificacion),
             POS_OPT(proveedor_direccion), POS_OPT(proveedor_email))
};

// The access key begins with the document's emission date as ddmmyyyy: the
// RIDE prints the date the authorised document carries.
std::optional<std::string> fecha_de_clave(const std::optional<std::string>& clave) {
  // Only a key of exactly 49 ASCII digits is cut up; anything else gives no date, and the caller
  // prints the stored emission date instead.
  if (!clave || clave->size() != 49 || clave->find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  // A key that starts with 15032024 gives "15/03/2024".
  return clave->substr(0, 2) + "/" + clave->substr(2, 2) + "/" + clave->substr(4, 4);
}

// The id is that of the voucher's row in retenciones_emitidas, not that of its purchase.
struct RideRetencionArgs {
  int64_t id = 0;
  POS_RECORD(RideRetencionArgs, POS_ALL, POS_REQ(id))
};

// Loads the voucher, refuses it if voided or not authorised, then reads its lines and the settings
// and hands them all to the renderer. The refusals come before the lines are read, so a voucher
// without a RIDE costs one query. The database lock taken first is held until the PDF is built.
Result<std::vector<uint8_t>> contabilidad_generar_ride_pdf(Context& ctx, RideRetencionArgs a) {
  auto c = ctx.db->lock();
  RetencionParaRide r;
  try {
    // The columns follow the fields of RetencionParaRide in name and order, with an alias wherever
    // the table's name differs; keep both in step when adding one. Both joins are inner, so a
    // voucher whose purchase or supplier row is missing yields no row and is answered as not
    // found.
    auto st = c->prepare(R"(SELECT re.numero_factura, re.clave_acceso, re.autorizacion_sri, re.fecha_autorizacion,
        COALESCE(re.fecha_documento_referencia, c.fecha_emision, c.fecha) AS fecha_documento_referencia,
        )" POS_SQL_DOCUMENTO_SUSTENTO R"( AS numero_documento_referencia, re.establecimiento, re.punto_emision,
        re.secuencial, re.fecha_emision, re.total, re.anulada, re.estado_sri, c.numero AS compra_numero,
        COALESCE(c.fecha, re.fecha_emision) AS fecha_compra, p.nombre AS proveedor_nombre, p.ruc AS proveedor_ruc,
        p.tipo_identificacion AS proveedor_tipo_identificacion, p.direccion AS proveedor_direccion,
        p.email AS proveedor_email
        FROM retenciones_emitidas re JOIN compras c ON re.compra_id = c.id JOIN proveedores p ON re.proveedor_id = p.id
        WHERE re.id = ?1)");
    st.bind(1, a.id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Retención no encontrada");
    r = filas::leer<RetencionParaRide>(st, filas::Rigor::Tipada);
  } catch (const std::exception& e) {
    return fail(fallo_de_lectura(e));
  }
  // Voiding is tested first and has its own message; the rule below can therefore be asked with
  // its voided flag fixed at false, leaving the authority's state to decide.
  if (r.anulada != 0) return fail(TipoError::Conflicto, "La retención está anulada — no se puede imprimir RIDE");
  if (!contabilidad::acciones_documento_contable({reglas::TipoDocumento::ComprobanteRetencion, false, r.estado_sri}).ride)
    return fail(TipoError::Invalido, "La retención no está autorizada por el SRI (estado: " + etiqueta_codigo(r.estado_sri) +
                "): emítala y su RIDE se genera cuando el SRI la autorice");

  std::vector<ItemRetencionEmitida> lineas;
  {
    // Ordering by the text of tipo puts "IVA" before "RENTA"; id then keeps each kind in the order
    // entered.
    auto st = c->prepare(R"(SELECT tipo, codigo_sri, base_imponible, porcentaje, valor
                              FROM retencion_emitida_detalles WHERE retencion_id = ?1 ORDER BY tipo, id)");
    st.bind(1, a.id);
    while (st.step()) {
      try {
        lineas.push_back(filas::leer<ItemRetencionEmitida>(st, filas::Rigor::Tipada));
      } catch (const std::exception&) {
      }
    }
  }
  // Without the settings there is no RIDE: the environment and the renderer both need them, so the
  // error goes back to the caller.
  auto config = cargar_configuracion_sri(*c);
  if (!config) return fail(config.error());
  // The same settings row the XML took "obligado a llevar contabilidad" from.
  const ConfigAgenteRetencion agente = leer_config_agente_retencion(*c);

  sri::DatosRideRetencion d;
  // The full number stored on the voucher wins. Otherwise it is put together from its parts, each
  // with its own default: establishment "002", no emission point and sequence "000000045" print as
  // "002-001-000000045".
  d.numero = r.numero_factura ? *r.numero_factura
                              : r.establecimiento.value_or("001") + "-" + r.punto_emision.value_or("001") + "-" +
                                    r.secuencial.value_or("000000000");
  d.clave_acceso = r.clave_acceso.value_or("");
  // Falls back to the access key, so the key has to be set first; with neither stored it prints
  // empty.
  d.numero_autorizacion = r.autorizacion_sri.value_or(d.clave_acceso);
  d.fecha_emision = fecha_de_clave(r.clave_acceso).value_or(contabilidad::fecha_ride(r.fecha_emision));
  // Without a stored authorisation date the emission date is printed, which is why that one is
  // worked out on the line before.
  d.fecha_autorizacion = r.fecha_autorizacion ? contabilidad::fecha_ride(*r.fecha_autorizacion, true) : d.fecha_emision;
  // Only the exact text "produccion" gives "2"; the setting is read at the time of printing.
  d.ambiente = valor_config_sri(*config, "sri_ambiente") == "produccion" ? "2" : "1";
  {
    // The fiscal period is the emission date without its day: "15/03/2024" gives "03/2024". A date
    // with no slash is kept whole.
    auto p = d.fecha_emision.find('/');
    d.periodo_fiscal = p == std::string::npos ? d.fecha_emision : d.fecha_emision.substr(p + 1);
  }
  d.razon_social = r.proveedor_nombre;
  d.identificacion = r.proveedor_ruc.value_or("");
  // The type was one the authority takes when the voucher was authorised; a
  // type changed since to one it does not take prints as a passport.
  d.tipo_identificacion =
      contabilidad::codigo_identificacion(r.proveedor_tipo_identificacion, d.identificacion, "del proveedor")
          .value_or("06");
  d.direccion = r.proveedor_direccion;
  d.email = r.proveedor_email;
  d.total = r.total;

  // The number and date of the supporting document belong to the whole voucher, so they are worked
  // out once here and repeated on each printed line.
  const std::string num_sustento = normalizar_num_doc_sustento(r.numero_documento_referencia.value_or(r.compra_numero));
  const std::string fecha_sustento = contabilidad::fecha_ride(r.fecha_documento_referencia.value_or(r.fecha_compra));
  std::vector<sri::LineaRideRetencion> filas_ride;
  for (auto& l : lineas)
    filas_ride.push_back({l.tipo, l.codigo_sri, "01", num_sustento, fecha_sustento, l.base_imponible, l.porcentaje,
                          l.valor});
  return sri::renderizar_ride_retencion(d, filas_ride, *config, agente.obligado_contabilidad,
                                        agente.resolucion_designacion);
}

}  // namespace

void agregar_ride_retenciones(CommandRegistry& reg) {
  // The command is tied to the voucher's print event in the document life cycle, the same rules
  // the function asks before it prints.
  reg.add(Declaracion{"contabilidad_generar_ride_pdf", Modo::Sync, Area::Contabilidad}.lista_acotada("one document").evento_de(reglas::TipoDocumento::ComprobanteRetencion, reglas::Evento::ImprimirRide).con_permiso("gestionar_compras"), contabilidad_generar_ride_pdf);
}

}  // namespace pos
