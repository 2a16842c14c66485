// Invoice emission: a sale becomes an electronic invoice authorised by the
// tax authority, one at a time or in batches.
#include "commands/facturacion.hpp"

#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>

#include "app/config_store.hpp"
#include "app/guards.hpp"
#include "app/registry.hpp"
#include "commands/certificado.hpp"
#include "commands/facturacion_datos.hpp"
#include "platform/data_dir.hpp"
#include "sri/obligado_contabilidad.hpp"
#include "sri/firma.hpp"
#include "sri/soap/bitacora.hpp"
#include "util/fecha_local.hpp"

namespace pos {

using namespace facturacion;

namespace {

constexpr const char* kSinCertificado = "No hay certificado digital cargado. Cargue un P12 primero.";
constexpr const char* kYaAutorizada = "Esta venta ya fue autorizada por el SRI (es Factura)";

// Emissions of one sale run one after another: the second sees what the
// first recorded (an authorisation, or a pending key to ask about) instead of
// sending the same number under a second key.
class TurnoDeVenta {
 public:
  TurnoDeVenta(const void* db, int64_t venta_id) : clave_{db, venta_id} {
    std::unique_lock l(estado().mu);
    estado().cv.wait(l, [&] { return !estado().en_curso.contains(clave_); });
    estado().en_curso.insert(clave_);
  }
  ~TurnoDeVenta() {
    {
      std::lock_guard l(estado().mu);
      estado().en_curso.erase(clave_);
    }
    estado().cv.notify_all();
  }
  TurnoDeVenta(const TurnoDeVenta&) = delete;
  TurnoDeVenta& operator=(const TurnoDeVenta&) = delete;

 private:
  struct Estado {
    std::mutex mu;
    std::condition_variable cv;
    std::set<std::pair<const void*, int64_t>> en_curso;
  };
  static Estado& estado() {
    static Estado e;
    return e;
  }
  std::pair<const void*, int64_t> clave_;
};

std::mutex& mu_ajuste() {
  static std::mutex mu;
  return mu;
}
std::function<void(ServiciosSri&)>& ajuste_servicios() {
  static std::function<void(ServiciosSri&)> f;
  return f;
}

// What an emission reads in its one lock hold before any exchange.
struct Entradas {
  VentaEmision venta;
  std::vector<LineaComprobanteSri> lineas;
  CompradorFactura comprador;
  ConfigEmision config;
  CertificadoFirma certificado;
  ServiciosSri servicios;
};

// The simulated invoice of demonstration mode: numbered from the test
// sequence and marked authorised, without XML, signature or exchange. Runs
// whole under the caller's lock, in one transaction.
Result<ResultadoEmisionSri> emitir_factura_demo(Conn& c, int64_t venta_id) {
  Transaction tx(c);
  auto v = leer_venta_emision(c, venta_id);
  if (!v) return fail(v.error());
  if (v->tipo_documento != "FACTURA") return fail("Solo se pueden emitir facturas electronicas");
  if (v->estado_sri_guardado.value_or("NO_APLICA") == "AUTORIZADA")
    return resultado_ya_autorizada(*v, "Esta factura ya fue autorizada");

  const std::string ruc = leer_config(c, "ruc", "");
  SerieFactura serie;
  serie.ambiente = "1";
  serie.tipo = "FACTURA_PRUEBAS";
  serie.establecimiento = leer_config(c, "terminal_establecimiento", "");
  if (serie.establecimiento.empty()) serie.establecimiento = leer_config(c, "establecimiento", "");
  serie.punto_emision = leer_config(c, "terminal_punto_emision", "");
  if (serie.punto_emision.empty()) serie.punto_emision = leer_config(c, "punto_emision", "");
  auto fecha = fecha_iso_a_sri(v->fecha);
  if (!fecha) return fail(fecha.error());

  NumeroFactura n;
  try {
    n = numerar_factura(c, venta_id, *v, serie, ruc, *fecha);
  } catch (const DbError& e) {
    return fail(std::string("Error obteniendo secuencial: ") + e.what());
  }
  const std::string ahora = ahora_local();
  try {
    c.run(R"(UPDATE ventas SET tipo_documento = 'FACTURA', estado_sri = 'AUTORIZADA',
               clave_acceso = ?1, autorizacion_sri = ?2, numero_factura = ?3, fecha_autorizacion = ?4
             WHERE id = ?5)",
          n.clave_acceso, n.clave_acceso, n.numero, ahora, venta_id);
    tx.commit();
  } catch (const DbError& e) {
    return fail(std::string("Error actualizando venta: ") + e.what());
  }
  ResultadoEmisionSri r;
  r.exito = true;
  r.estado_sri = "AUTORIZADA";
  r.clave_acceso = n.clave_acceso;
  r.numero_autorizacion = n.clave_acceso;
  r.fecha_autorizacion = ahora;
  r.mensaje = "Factura autorizada correctamente (demo)";
  r.numero_factura = n.numero;
  return r;
}

// Records an exchange's answer in its own transaction.
Result<ResultadoEmisionSri> registrar(Context& ctx, int64_t venta_id, const RespuestaSri& r, const std::string& clave,
                                      const std::string& xml, const std::string& numero_trabajo,
                                      const std::optional<std::string>& numero_guardado) {
  auto db = ctx.db->lock();
  try {
    Transaction tx(*db);
    auto out = registrar_resultado_factura(*db, venta_id, r, clave, xml, numero_trabajo, numero_guardado);
    tx.commit();
    return out;
  } catch (const DbError& e) {
    return fail(std::string("Error actualizando venta: ") + e.what());
  }
}

// A sale left pending keeps its key and signed XML: ask the authority about
// that key first, and send the same document again only when it is not
// authorised. No new number, no new key, no new signature.
Result<ResultadoEmisionSri> reenviar_factura_pendiente(Context& ctx, int64_t venta_id, const Entradas& e,
                                                       const SerieFactura& serie) {
  const std::string clave = *e.venta.clave_acceso;
  const std::string xml = *e.venta.xml_firmado;
  escribir_log_sri(ctx.data_dir, "=== REENVIO: Factura PENDIENTE, consultando clave previa: " + clave + " ===");
  auto consulta = consultar_autorizacion_sri(e.servicios, clave, serie.ambiente);
  RespuestaSri respuesta;
  if (consulta && consulta->autorizado) {
    respuesta = std::move(*consulta);
  } else {
    escribir_log_sri(ctx.data_dir, "Clave previa no autorizada, reenviando XML firmado...");
    auto envio = enviar_comprobante_sri(e.servicios, xml, clave, serie.ambiente, true);
    if (!envio) return fail(envio.error());
    respuesta = std::move(*envio);
  }
  return registrar(ctx, venta_id, respuesta, clave, xml, e.venta.numero_factura.value_or(""), e.venta.numero_factura);
}

}  // namespace

Result<ResultadoEmisionSri> emitir_factura_sri(Context& ctx, int64_t venta_id,
                                               const std::optional<std::string>& forma_pago_credito) {
  auto sesion = requerir_sesion(ctx);
  if (!sesion) return fail(sesion.error());
  TurnoDeVenta turno(ctx.db.get(), venta_id);
  escribir_log_sri(ctx.data_dir, fmt::format("Emision de factura de la venta {} solicitada por {} (usuario {})",
                                             venta_id, sesion->nombre, sesion->usuario_id));

  // The sale and everything it is composed from, in one lock hold.
  Entradas e;
  {
    auto db = ctx.db->lock();
    Conn& c = *db;
    std::optional<std::string> demo;
    try {
      demo = c.scalar_text("SELECT value FROM config WHERE key = 'demo_activo'");
    } catch (const DbError&) {
      // an unreadable flag means a real emission
    }
    if (demo == "1") return emitir_factura_demo(c, venta_id);

    auto v = leer_venta_emision(c, venta_id);
    if (!v) return fail(v.error());
    e.venta = std::move(*v);
    if (e.venta.tipo_documento != "NOTA_VENTA" && e.venta.tipo_documento != "FACTURA")
      return fail("Tipo de documento '" + e.venta.tipo_documento + "' no soporta emisión SRI");
    // Nothing is sent for an authorised invoice: its authorisation is the answer.
    if (e.venta.estado_sri == "AUTORIZADA") return resultado_ya_autorizada(e.venta, kYaAutorizada);
    auto lineas = leer_lineas_factura(c, venta_id);
    if (!lineas) return fail(lineas.error());
    e.lineas = std::move(*lineas);
    auto comprador = leer_cliente_factura(c, e.venta.cliente_id);
    if (!comprador) return fail(comprador.error());
    e.comprador = std::move(*comprador);
    auto config = cargar_config_emision(c);
    if (!config) return fail(config.error());
    e.config = std::move(*config);
    auto certificado = leer_certificado_p12(c, ctx.data_dir);
    if (!certificado) return fail(kSinCertificado);
    e.certificado = std::move(*certificado);
    e.servicios = servicios_sri_de_config(c, ctx.data_dir);
  }
  {
    std::lock_guard l(mu_ajuste());
    if (ajuste_servicios()) ajuste_servicios()(e.servicios);
  }

  const std::string ruc = valor_config_cargada(e.config, "ruc");
  if (ruc.size() != 13) return fail("Configure el RUC del negocio (13 digitos) antes de emitir facturas");
  const SerieFactura serie = serie_de_config(e.config);

  if (e.venta.estado_sri == "PENDIENTE" && e.venta.clave_acceso && e.venta.xml_firmado)
    return reenviar_factura_pendiente(ctx, venta_id, e, serie);

  // Whatever stops the invoice for good is found before it takes a number.
  auto fecha = fecha_iso_a_sri(e.venta.fecha);
  if (!fecha) return fail(fecha.error());
  if (auto importes = calcular_importes_sri(e.lineas, e.venta.descuento); !importes) return fail(importes.error());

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
        n = numerar_factura(c, venta_id, e.venta, serie, ruc, *fecha);
      } catch (const DbError& err) {
        return fail(std::string("Error obteniendo secuencial: ") + err.what());
      }
      pagos = leer_pagos_factura(c, venta_id);
      obligado = sri::texto_obligado_contabilidad(sri::obligado_contabilidad(c));
      tx.commit();
    } catch (const DbError& err) {
      return fail(err.what());
    }
  }

  DatosFacturaVenta d;
  d.forma_pago = e.venta.forma_pago;
  d.descuento = e.venta.descuento;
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
  auto factura = componer_factura_sri(d);
  if (!factura) return fail(factura.error());
  const std::string xml = generar_xml_factura(*factura);
  escribir_log_sri(ctx.data_dir, "XML sin firma generado (" + std::to_string(xml.size()) + " bytes):\n" + xml);

  OpcionesFirma opciones;
  opciones.carpeta_privada = carpeta_temporal(ctx.data_dir);
  opciones.carpeta_log = ctx.data_dir;
  auto firmado = firmar_xml_sri(xml, e.certificado.p12_data, e.certificado.password, "factura", opciones);
  if (!firmado) return fail(firmado.error());

  // Key and signed document are on the sale before they leave: should the
  // process end while the authority holds the document, the next emission
  // asks about this key instead of sending the number under another.
  try {
    auto db = ctx.db->lock();
    db->run("UPDATE ventas SET estado_sri = 'PENDIENTE', xml_firmado = ?1 WHERE id = ?2", *firmado, venta_id);
  } catch (const DbError& err) {
    return fail(std::string("Error actualizando venta: ") + err.what());
  }

  auto respuesta = enviar_comprobante_sri(e.servicios, *firmado, n.clave_acceso, serie.ambiente);
  if (!respuesta) {
    // The document certainly did not reach the authority: the sale goes back
    // to its state, keeping its number and key for the next try.
    try {
      auto db = ctx.db->lock();
      db->run("UPDATE ventas SET estado_sri = COALESCE(?1, estado_sri), xml_firmado = ?2 WHERE id = ?3",
              e.venta.estado_sri_guardado, e.venta.xml_firmado, venta_id);
    } catch (const DbError&) {
      // left pending with its key: the next emission asks before sending
    }
    return fail(respuesta.error());
  }
  return registrar(ctx, venta_id, *respuesta, n.clave_acceso, *firmado, n.numero, e.venta.numero_factura);
}

void ajustar_servicios_sri(std::function<void(ServiciosSri&)> ajuste) {
  std::lock_guard l(mu_ajuste());
  ajuste_servicios() = std::move(ajuste);
}

Result<ResultadoLoteSri> emitir_facturas_lote_sri(Context& ctx, const std::vector<int64_t>& venta_ids,
                                                  const std::optional<std::string>& forma_pago_credito) {
  if (venta_ids.empty()) return fail("No hay ventas seleccionadas");
  if (venta_ids.size() > 50)
    return fail("Máximo 50 ventas por lote (recibidas: " + std::to_string(venta_ids.size()) +
                "). Procesa en varios lotes.");
  auto sesion = requerir_sesion(ctx);
  if (!sesion) return fail(sesion.error());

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
    anotar_en_lote(lote, id, std::move(numero), emitir_factura_sri(ctx, id, forma_pago_credito));
  }
  return lote;
}

namespace {

struct EmitirFacturaSriArgs {
  int64_t venta_id = 0;
  std::optional<std::string> forma_pago_credito_sri;
  POS_RECORD(EmitirFacturaSriArgs, POS_ALL, POS_REQ(venta_id), POS_OPT(forma_pago_credito_sri))
};

Result<ResultadoEmisionSri> cmd_emitir_factura_sri(Context& ctx, EmitirFacturaSriArgs a) {
  return emitir_factura_sri(ctx, a.venta_id, a.forma_pago_credito_sri);
}

struct EmitirFacturasLoteSriArgs {
  std::vector<int64_t> venta_ids;
  std::optional<std::string> forma_pago_credito_sri;
  POS_RECORD(EmitirFacturasLoteSriArgs, POS_ALL, POS_REQ(venta_ids), POS_OPT(forma_pago_credito_sri))
};

Result<ResultadoLoteSri> cmd_emitir_facturas_lote_sri(Context& ctx, EmitirFacturasLoteSriArgs a) {
  return emitir_facturas_lote_sri(ctx, a.venta_ids, a.forma_pago_credito_sri);
}

}  // namespace

void register_facturacion(CommandRegistry& reg) {
  reg.add({"emitir_factura_sri", Modo::Async, 11}, cmd_emitir_factura_sri);
  reg.add({"emitir_facturas_lote_sri", Modo::Async, 11}, cmd_emitir_facturas_lote_sri);
}

}  // namespace pos
