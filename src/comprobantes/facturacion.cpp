// Invoice emission: a sale becomes an electronic invoice authorised by the
// tax authority, one at a time or in batches.
#include "reglas/ciclo_documento.hpp"
#include "comprobantes/facturacion.hpp"

#include <fmt/format.h>

#include <utility>

#include "app/ajustes.hpp"
#include "app/guards.hpp"
#include "app/registry.hpp"
#include "comprobantes/certificado.hpp"
#include "comprobantes/facturacion_datos.hpp"
#include "db/fallos_de_registro.hpp"
#include "platform/data_dir.hpp"
#include "sri/obligado_contabilidad.hpp"
#include "sri/firma.hpp"
#include "sri/soap/bitacora.hpp"
#include "util/fecha_local.hpp"

namespace pos {

using namespace facturacion;

namespace {

constexpr const char* kSinCertificadoFactura = "No hay certificado digital cargado. Cargue un P12 primero.";
constexpr const char* kYaAutorizada = "Esta venta ya fue autorizada por el SRI (es Factura)";
constexpr const char* kSinRucFactura = "Configure el RUC del negocio (13 dígitos) antes de emitir facturas";

// What an emission reads in its one lock hold before any exchange.
struct EntradasFactura {
  VentaEmision venta;
  std::vector<LineaComprobanteSri> lineas;
  CompradorFactura comprador;
  ConfigEmision config;
  CertificadoFirma certificado;
  ServiciosSri servicios;
  numeracion::PuntoEmision punto;  // the one the sale is numbered on
};

// The simulated invoice of demonstration mode (emision::autorizar_en_demo)
// for a sale of type FACTURA not yet authorised. Runs whole under the
// caller's lock, in one transaction.
Result<ResultadoEmisionSri> emitir_factura_demo(Conn& c, int64_t venta_id) {
  Transaction tx(c);
  auto v = leer_venta_emision(c, venta_id);
  if (!v) return fail(v.error());
  if (v->estado_sri_guardado.value_or("NO_APLICA") == "AUTORIZADA")
    return resultado_ya_autorizada(*v, "Esta factura ya fue autorizada");
  if (auto motivo = motivo_no_facturable(c, venta_id)) return fail(TipoError::Invalido, *motivo);
  if (v->tipo_documento != "FACTURA") return fail(TipoError::Invalido, "Solo se pueden emitir facturas electrónicas");

  return emision::autorizar_en_demo(c, tx, kFactura, {"FACTURA", kSinRucFactura, "Error actualizando venta: "}, venta_id,
                                   estado_guardado(*v), v->fecha);
}

}  // namespace

// The emission once the invoice's turn is taken: everything up to the
// sending, then the sending as a Tarea.
static Tarea<Result<ResultadoEmisionSri>> emitir_factura_en_turno(Context& ctx, int64_t venta_id,
                                                          const std::optional<std::string>& forma_pago_credito,
                                                          const SesionActiva& sesion) {
  escribir_log_sri(ctx.data_dir, fmt::format("Emision de factura de la venta {} solicitada por {} (usuario {})",
                                             venta_id, sesion.nombre, sesion.usuario_id));

  // The sale and everything it is composed from, in one lock hold.
  EntradasFactura e;
  {
    auto db = ctx.db->lock();
    Conn& c = *db;
    if (demo_activo(c)) return emitir_factura_demo(c, venta_id);

    auto v = leer_venta_emision(c, venta_id);
    if (!v) return fail(v.error());
    e.venta = std::move(*v);
    if (e.venta.tipo_documento != "NOTA_VENTA" && e.venta.tipo_documento != "FACTURA")
      return fail(TipoError::Invalido, "Tipo de documento '" + e.venta.tipo_documento + "' no soporta emisión SRI");
    // Nothing is sent for an authorised invoice: its authorisation is the answer.
    if (e.venta.estado_sri == "AUTORIZADA") return resultado_ya_autorizada(e.venta, kYaAutorizada);
    // Only a sale that happened and still stands is declared, and a refused
    // one takes no number.
    try {
      if (auto motivo = motivo_no_facturable(c, venta_id)) return fail(TipoError::Invalido, *motivo);
    } catch (const DbError& err) {
      return fail(fallo_de_lectura(err));
    }
    auto lineas = leer_lineas_factura(c, venta_id);
    if (!lineas) return fail(lineas.error());
    e.lineas = std::move(*lineas);
    auto comprador = leer_cliente_factura(c, e.venta.cliente_id);
    if (!comprador) return fail(comprador.error());
    e.comprador = std::move(*comprador);
    auto config = cargar_configuracion_sri(c);
    if (!config) return fail(config.error());
    e.config = std::move(*config);
    auto certificado = leer_certificado_p12(c, ctx.data_dir);
    if (!certificado) return fail(TipoError::Invalido, kSinCertificadoFactura);
    e.certificado = std::move(*certificado);
    e.servicios = emision::servicios(c, ctx.data_dir);
    auto punto = emision::punto_para_emitir(c, ctx, kFactura, venta_id, estado_guardado(e.venta));
    if (!punto) return fail(punto.error());
    e.punto = *punto;
  }

  const std::string ruc = ajustes::ruc.de(e.config);
  if (!emision::ruc_para_emitir(ruc)) return fail(TipoError::Invalido, kSinRucFactura);
  const SerieFactura serie = serie_de_config(e.config, e.punto);

  if (emision::pendiente_con_documento(e.venta.estado_sri, estado_guardado(e.venta)))
    return emision::reenviar_pendiente(ctx, kFactura, venta_id, estado_guardado(e.venta), serie, e.servicios);

  // Whatever stops the invoice for good is found before it takes a number.
  auto fecha = fecha_iso_a_sri(e.venta.fecha);
  if (!fecha) return fail(fecha.error());
  // The sale discount as it came off the customer's total: the invoice spreads
  // it over the lines by the rule the sale row was stored by.
  const double descuento_documento = descuento_documento_de(e.lineas, e.venta.total);
  if (auto importes = calcular_importes_sri(e.lineas, descuento_documento); !importes) return fail(importes.error());

  // The number, taken and the sequence moved on in one transaction.
  NumeroFactura n;
  std::vector<FilaPagoVenta> pagos;
  std::string obligado;
  {
    auto db = ctx.db->lock();
    Conn& c = *db;
    try {
      Transaction tx(c);
      try {
        n = emision::numerar(c, kFactura, venta_id, estado_guardado(e.venta), serie, ruc, *fecha);
      } catch (const DbError& err) {
        return fail(TipoError::Interno, std::string("Error obteniendo secuencial: ") + err.what());
      }
      pagos = leer_pagos_factura(c, venta_id);
      obligado = sri::texto_obligado_contabilidad(sri::obligado_contabilidad(c));
      tx.commit();
    } catch (const DbError& err) {
      return fail(TipoError::Interno, err.what());
    }
  }

  DatosFacturaVenta d;
  d.forma_pago = e.venta.forma_pago;
  d.descuento = descuento_documento;
  d.lineas = std::move(e.lineas);
  d.pagos = std::move(pagos);
  d.comprador = e.comprador;
  d.forma_pago_credito = forma_pago_credito;
  d.nombre_negocio = valor_config_cargada(e.config, "nombre_negocio");
  d.direccion_negocio = valor_config_cargada(e.config, "direccion");
  d.regimen = valor_config_cargada(e.config, "regimen");
  d.obligado_contabilidad = obligado;
  d.ambiente = serie.ambiente;
  d.ruc = ruc;
  d.clave_acceso = n.clave_acceso;
  d.establecimiento = serie.establecimiento;
  d.punto_emision = serie.punto_emision;
  d.secuencial = n.secuencial;
  d.fecha_emision = *fecha;
  auto componer = [d](const NumeroFactura& m) mutable -> Result<std::string> {
    d.clave_acceso = m.clave_acceso;
    d.secuencial = m.secuencial;
    auto factura = componer_factura_sri(d);
    if (!factura) return fail(factura.error());
    return generar_xml_factura(*factura);
  };
  const emision::EstadoGuardado guardado = estado_guardado(e.venta);
  return emision::componer_y_enviar(ctx, {kFactura, venta_id, guardado, serie, e.servicios, e.certificado, "factura"}, n,
                                   componer);
}

Tarea<Result<ResultadoEmisionSri>> emitir_factura_sri(Context& ctx, int64_t venta_id,
                                                      std::optional<std::string> forma_pago_credito) {
  auto sesion = ctx.sesion->get();
  auto turno = co_await emision::tomar_turno(ctx.db.get(), kFactura, venta_id);
  co_return co_await emitir_factura_en_turno(ctx, venta_id, forma_pago_credito, *sesion);
}

Tarea<Result<ResultadoLoteSri>> emitir_facturas_lote_sri(Context& ctx, std::vector<int64_t> venta_ids,
                                                         std::optional<std::string> forma_pago_credito) {
  if (venta_ids.empty()) co_return fail(TipoError::Invalido, "No hay ventas seleccionadas");
  if (venta_ids.size() > 50)
    co_return fail(TipoError::Invalido, "Máximo 50 ventas por lote (recibidas: " + std::to_string(venta_ids.size()) +
                "). Procesa en varios lotes.");
  auto sesion = ctx.sesion->get();

  ResultadoLoteSri lote;
  lote.total = static_cast<uint32_t>(venta_ids.size());
  for (int64_t id : venta_ids) {
    std::string numero;
    {
      auto db = ctx.db->lock();
      try {
        numero = db->scalar_text("SELECT numero FROM ventas WHERE id = ?1", id).value_or("");
      } catch (const DbError&) {
      }
    }
    if (numero.empty()) numero = "#" + std::to_string(id);
    anotar_en_lote(lote, id, std::move(numero), co_await emitir_factura_sri(ctx, id, forma_pago_credito));
  }
  co_return lote;
}

namespace {

struct EmitirFacturaSriArgs {
  int64_t venta_id = 0;
  std::optional<std::string> forma_pago_credito_sri;
  POS_RECORD(EmitirFacturaSriArgs, POS_ALL, POS_REQ(venta_id), POS_OPT(forma_pago_credito_sri))
};

Tarea<Result<ResultadoEmisionSri>> cmd_emitir_factura_sri(Context& ctx, EmitirFacturaSriArgs a) {
  return emitir_factura_sri(ctx, a.venta_id, a.forma_pago_credito_sri);
}

struct EmitirFacturasLoteSriArgs {
  std::vector<int64_t> venta_ids;
  std::optional<std::string> forma_pago_credito_sri;
  POS_RECORD(EmitirFacturasLoteSriArgs, POS_ALL, POS_REQ(venta_ids), POS_OPT(forma_pago_credito_sri))
};

Tarea<Result<ResultadoLoteSri>> cmd_emitir_facturas_lote_sri(Context& ctx, EmitirFacturasLoteSriArgs a) {
  return emitir_facturas_lote_sri(ctx, a.venta_ids, a.forma_pago_credito_sri);
}

}  // namespace

void register_facturacion(CommandRegistry& reg) {
  // What a restart leaves with the authority is asked about again.
  emision::vigilar_documento_sri(kFactura);
  reg.add(Declaracion{"emitir_factura_sri", Modo::Async, Area::Facturacion}.evento_de(reglas::TipoDocumento::Factura, reglas::Evento::EmitirOtraVez).con_sesion().desde_red(),
          cmd_emitir_factura_sri);
  reg.add(Declaracion{"emitir_facturas_lote_sri", Modo::Async, Area::Facturacion}.con_sesion(),
          cmd_emitir_facturas_lote_sri);
}

}  // namespace pos
