// The RIDE of authorised debit notes and purchase settlements: the stored
// document laid out by the one generic RIDE layout, returned as the PDF's
// bytes. A voided or never authorised document has no RIDE.
#include "reglas/ciclo_documento.hpp"
#include "contabilidad/documentos_contables.hpp"
#include "reglas/identificacion.hpp"
#include "sri/datos_comprobante.hpp"
#include "sri/obligado_contabilidad.hpp"
#include "sri/ride.hpp"
#include "util/money.hpp"

namespace pos::contabilidad {

namespace {

// What a RIDE needs once the database is released. The two loaders fill datos and lineas;
// ride_documento adds config, obligado and the environment inside datos.
struct Cargado {
  sri::DatosRideGenerico datos;
  std::vector<sri::LineaRideGenerico> lineas;
  sri::Configuracion config;
  bool obligado = false;
};

// A missing setting, or any value but "produccion", gives "1"; an empty configuration therefore
// does too.
std::string ambiente_de_config(const sri::Configuracion& cfg) {
  auto it = cfg.find("sri_ambiente");
  return it != cfg.end() && it->second == "produccion" ? "2" : "1";
}

// Reads the settlement with its supplier, refuses it if it has no electronic document, and only
// then reads its lines. It works on the caller's connection, which must stay locked meanwhile.
Result<Cargado> cargar_liquidacion(Conn& c, int64_t id) {
  Cargado out;
  bool anulada = false;
  std::string estado;
  {
    // The columns are read below by position, counted from 0: adding or moving one here shifts the
    // indexes used after it.
    auto st = c.prepare(R"(SELECT l.numero, l.clave_acceso, l.autorizacion_sri, l.fecha_autorizacion, p.ruc,
               p.tipo_identificacion, p.direccion, l.fecha_emision, p.nombre, l.total, l.anulada, l.estado_sri
        FROM liquidaciones_compra l JOIN proveedores p ON l.proveedor_id = p.id WHERE l.id = ?1)");
    st.bind(1, id);
    // Emission date, supplier name and total are read further down without a fallback, so a row
    // lacking one of them is answered as not found.
    if (!st.step() || st.is_null(7) || st.is_null(8) || st.is_null(9)) return fail(TipoError::NoEncontrado, "Liquidación no encontrada");
    auto& d = out.datos;
    d.titulo = "LIQUIDACIÓN DE COMPRA";
    d.numero = st.opt_text(0).value_or("");
    d.clave_acceso = st.opt_text(1).value_or("");
    d.numero_autorizacion = st.opt_text(2).value_or(d.clave_acceso);
    d.fecha_autorizacion = fecha_ride(st.opt_text(3).value_or(""), true);
    auto ruc = st.opt_text(4);
    auto tipo = st.opt_text(5);
    d.identificacion = ruc.value_or("");
    auto codigo = codigo_identificacion(tipo, ruc, "del proveedor");
    // When no code can be worked out from the supplier's type and number, the RIDE still prints,
    // with "04".
    d.tipo_identificacion = codigo ? *codigo : "04";
    d.direccion = st.opt_text(6);
    d.fecha_emision = fecha_para_imprimir(st.text(7));
    d.nombre_contraparte = st.text(8);
    d.total = st.num(9);
    d.etiqueta_contraparte = "Proveedor";
    d.etiqueta_total = "IMPORTE TOTAL";
    // A null flag counts as not voided, and a null state as NO_APLICA; both go to the life-cycle
    // rule below.
    anulada = st.opt_i64(10).value_or(0) != 0;
    estado = st.opt_text(11).value_or("NO_APLICA");
  }
  if (auto no = negativa_documento_electronico({reglas::TipoDocumento::LiquidacionCompra, anulada, estado})) return fail(TipoError::Conflicto, *no);
  auto st = c.prepare(R"(SELECT descripcion, cantidad, precio_unitario, descuento FROM liquidacion_compra_detalles
      WHERE liquidacion_id = ?1 ORDER BY id)");
  st.bind(1, id);
  while (st.step()) {
    const double cantidad = st.num(1), precio = st.num(2), descuento = st.num(3);
    // The line total is not stored but worked out: 3 units at 2.15 less a discount of 0.40 give
    // 6.05, rounded to cents.
    out.lineas.push_back({st.text(0), cantidad, precio, round_cents(cantidad * precio - descuento)});
  }
  return out;
}

// Same steps as for a settlement, with the customer as the other party and the note's reasons as
// its lines.
Result<Cargado> cargar_nota_debito(Conn& c, int64_t id) {
  Cargado out;
  bool anulada = false;
  std::string estado;
  {
    auto st = c.prepare(R"(SELECT n.numero, n.clave_acceso, n.autorizacion_sri, n.fecha_autorizacion,
               c.identificacion, c.direccion, c.email, c.tipo_identificacion, n.fecha_emision, n.num_doc_modificado,
               c.nombre, n.valor_total, n.anulada, n.estado_sri
        FROM notas_debito n JOIN clientes c ON n.cliente_id = c.id WHERE n.id = ?1)");
    st.bind(1, id);
    // Emission date, modified document, customer name and total must be present, since they are
    // read below without a fallback.
    if (!st.step() || st.is_null(8) || st.is_null(9) || st.is_null(10) || st.is_null(11))
      return fail(TipoError::NoEncontrado, "Nota de débito no encontrada");
    auto& d = out.datos;
    d.titulo = "NOTA DE DÉBITO";
    d.numero = st.opt_text(0).value_or("");
    d.clave_acceso = st.opt_text(1).value_or("");
    d.numero_autorizacion = st.opt_text(2).value_or(d.clave_acceso);
    d.fecha_autorizacion = fecha_ride(st.opt_text(3).value_or(""), true);
    auto identificacion = st.opt_text(4);
    // A customer with no number, or an empty one, prints the final consumer's. The type code below
    // is still worked out from the number as stored.
    d.identificacion = identificacion && !identificacion->empty() ? *identificacion : std::string(kRucConsumidorFinal);
    d.direccion = st.opt_text(5);
    d.email = st.opt_text(6);
    auto codigo = codigo_identificacion(st.opt_text(7), identificacion, "del cliente");
    d.tipo_identificacion = codigo ? *codigo : "07";
    d.fecha_emision = fecha_para_imprimir(st.text(8));
    d.documento_modificado = "Modifica documento: FACTURA " + st.text(9);
    d.nombre_contraparte = st.text(10);
    d.total = st.num(11);
    d.etiqueta_contraparte = "Cliente";
    d.etiqueta_total = "VALOR TOTAL";
    anulada = st.opt_i64(12).value_or(0) != 0;
    estado = st.opt_text(13).value_or("NO_APLICA");
  }
  if (auto no = negativa_documento_electronico({reglas::TipoDocumento::NotaDebito, anulada, estado})) return fail(TipoError::Conflicto, *no);
  // A reason has no quantity or unit price, so those two cells stay empty and its value is the
  // line's total.
  auto st = c.prepare("SELECT razon, valor FROM nota_debito_motivos WHERE nota_debito_id = ?1 ORDER BY id");
  st.bind(1, id);
  while (st.step()) out.lineas.push_back({st.text(0), std::nullopt, std::nullopt, st.num(1)});
  return out;
}

struct RideDocumentoContableArgs {
  int64_t id = 0;
  POS_RECORD(RideDocumentoContableArgs, POS_ALL, POS_REQ(id))
};

// The type text here and in the next function must match one that ride_documento compares against,
// or the request is refused as unsupported.
Result<std::vector<uint8_t>> ride_liquidacion_pdf(Context& ctx, RideDocumentoContableArgs a) {
  return ride_documento(ctx, "LIQUIDACION", a.id);
}

Result<std::vector<uint8_t>> ride_nota_debito_pdf(Context& ctx, RideDocumentoContableArgs a) {
  return ride_documento(ctx, "NOTA_DEBITO", a.id);
}

}  // namespace

// Picks the loader by type, completes the result with the settings and renders it. The inner block
// limits the lock to the reading: the PDF is laid out from memory after the database is released.
Result<std::vector<uint8_t>> ride_documento(Context& ctx, std::string_view tipo, int64_t id) {
  // Starts as a failure, so a type that matches neither branch leaves with this message.
  Result<Cargado> cargado = fail(TipoError::Invalido, "Tipo de documento no soportado");
  {
    auto db = ctx.db->lock();
    Conn& c = *db;
    if (tipo == "LIQUIDACION") cargado = cargar_liquidacion(c, id);
    else if (tipo == "NOTA_DEBITO") cargado = cargar_nota_debito(c, id);
    // Has to come before the lines below, which write into the loaded value.
    if (!cargado) return fail(cargado.error());
    auto config = cargar_configuracion_sri(c);
    // Settings that cannot be read do not stop the RIDE: the configuration stays empty and the
    // environment comes out as "1".
    if (config) cargado->config = std::move(*config);
    cargado->obligado = sri::obligado_contabilidad(c);
  }
  cargado->datos.ambiente = ambiente_de_config(cargado->config);
  return sri::renderizar_ride_generico(cargado->datos, cargado->lineas, cargado->config, cargado->obligado);
}

void register_ride_documentos(CommandRegistry& reg) {
  reg.add(Declaracion{"contabilidad_generar_ride_liquidacion_pdf", Modo::Sync, Area::Contabilidad}.lista_acotada("one document").evento_de(reglas::TipoDocumento::LiquidacionCompra, reglas::Evento::ImprimirRide).con_permiso("gestionar_compras"), ride_liquidacion_pdf);
  // Debit notes have their own permission and refusal text, while settlements go with the
  // purchases permission.
  reg.add(Declaracion{"contabilidad_generar_ride_nota_debito_pdf", Modo::Sync, Area::Contabilidad}.lista_acotada("one document").evento_de(reglas::TipoDocumento::NotaDebito, reglas::Evento::ImprimirRide).con_permiso(kPermisoNotasDebito, kSinPermisoNotasDebito), ride_nota_debito_pdf);
}

}  // namespace pos::contabilidad
