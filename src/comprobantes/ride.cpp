#include "reglas/ciclo_documento.hpp"
#include "comprobantes/ride.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "app/ajustes.hpp"
#include "app/paginas.hpp"
#include "db/fallos_de_registro.hpp"
#include "printing/guardar_pdf.hpp"
#include "comprobantes/facturacion_datos.hpp"
#include "db/filas.hpp"
#include "db/filas_config.hpp"
#include "pdf/salida.hpp"
#include "reglas/acciones_nota_credito.hpp"
#include "reglas/acciones_venta.hpp"
#include "sri/obligado_contabilidad.hpp"
#include "sri/ride.hpp"
#include "util/money.hpp"
#include "util/registro.hpp"

namespace pos {

namespace {

constexpr const char* kNoEsFactura =
    "Esta venta no es una factura electrónica: solo una factura autorizada por el SRI tiene RIDE";
constexpr const char* kNoEsNotaCreditoAutorizada =
    "La nota de crédito no está autorizada por el SRI (estado: {}): su RIDE se genera cuando el SRI la autorice";
constexpr const char* kFacturaNoAutorizada =
    "La factura no está autorizada por el SRI (estado: {}): su RIDE se genera cuando el SRI la autorice";
constexpr const char* kSinXmlFirmado = "No se encontró el XML firmado de esta venta";
constexpr const char* kSinXmlFirmadoNc = "No se encontró el XML firmado de esta nota de crédito";

std::string con_estado_sri(std::string_view plantilla, std::string_view estado) {
  std::string s(plantilla);
  s.replace(s.find("{}"), 2, estado);
  return s;
}

// A customer's details as the RIDE prints them: empty when absent.
struct DatosComprador {
  std::string identificacion;
  std::string direccion;
  std::string email;
  std::string telefono;
  POS_RECORD(DatosComprador, POS_ALL, POS_REQ(identificacion), POS_REQ(direccion), POS_REQ(email), POS_REQ(telefono))
};

// A customer's name, when it is a text.
struct NombreComprador {
  std::optional<std::string> nombre;
  POS_RECORD(NombreComprador, POS_ALL, POS_OPT(nombre))
};

// The buyer's name and details of customer `id`; "CONSUMIDOR FINAL" and
// empty details when there is none or it cannot be read. Lock held.
sri::CompradorRide leer_comprador(Conn& c, std::optional<int64_t> id) {
  sri::CompradorRide r;
  r.nombre = "CONSUMIDOR FINAL";
  if (!id) return r;
  try {
    auto st = c.prepare("SELECT nombre FROM clientes WHERE id = ?1");
    st.bind(1, *id);
    if (st.step()) {
      if (auto n = filas::leer<NombreComprador>(st, filas::Rigor::Tipada).nombre) r.nombre = *n;
    }
  } catch (const DbError&) {
  }
  try {
    auto st = c.prepare(
        "SELECT COALESCE(identificacion,'') AS identificacion, COALESCE(direccion,'') AS direccion, "
        "COALESCE(email,'') AS email, COALESCE(telefono,'') AS telefono FROM clientes WHERE id = ?1");
    st.bind(1, *id);
    if (st.step()) {
      auto d = filas::leer<DatosComprador>(st, filas::Rigor::Libre);
      r.identificacion = std::move(d.identificacion);
      r.direccion = std::move(d.direccion);
      r.email = std::move(d.email);
      r.telefono = std::move(d.telefono);
    }
  } catch (const DbError&) {
  }
  return r;
}

// Every setting, key to value. Lock held; throws DbError.
sri::Configuracion leer_configuracion(Conn& c) {
  sri::Configuracion m;
  for (auto& [key, value] : leer_todos_config(c, filas::Rigor::Libre)) m[std::move(key)] = std::move(value);
  return m;
}

// A line of an invoice or a credit note as stored, for its RIDE line.
struct FilaLineaRide {
  double cantidad = 0;
  double precio_unitario = 0;
  double descuento = 0;
  double iva_porcentaje = 0;
  std::optional<std::string> codigo;
  std::optional<std::string> nombre;
  std::optional<std::string> unidad_nombre;
  double factor_unidad = 1;
  POS_RECORD(FilaLineaRide, POS_ALL, POS_REQ(cantidad), POS_REQ(precio_unitario), POS_REQ(descuento),
             POS_REQ(iva_porcentaje), POS_OPT(codigo), POS_OPT(nombre), POS_OPT(unidad_nombre), POS_REQ(factor_unidad))
};

// The authorisation date of an invoice, when it is a text.
struct FechaAutorizacion {
  std::optional<std::string> fecha_autorizacion;
  POS_RECORD(FechaAutorizacion, POS_ALL, POS_OPT(fecha_autorizacion))
};

// The sale a credit note returns.
struct VentaDeNota {
  int64_t venta_id = 0;
  POS_RECORD(VentaDeNota, POS_ALL, POS_REQ(venta_id))
};

// The invoice a credit note modifies, as stored.
struct FacturaModificada {
  std::string numero;
  std::string fecha;
  POS_RECORD(FacturaModificada, POS_ALL, POS_REQ(numero), POS_REQ(fecha))
};

// The signed XML stored with a document, when it is a text.
struct XmlFirmado {
  std::optional<std::string> xml_firmado;
  POS_RECORD(XmlFirmado, POS_ALL, POS_OPT(xml_firmado))
};

// One stored part of a sale paid several ways.
struct ParteDePago {
  std::string forma_pago;
  double monto = 0;
  POS_RECORD(ParteDePago, POS_ALL, POS_REQ(forma_pago), POS_REQ(monto))
};

// The document the signed XML states, with the authorisation the authority
// gave it; nothing when there is no XML or it holds no invoice or credit
// note (the RIDE is then printed from the stored rows).
std::optional<sri::DocumentoRide> documento_autorizado(const std::optional<std::string>& xml,
                                                       const sri::Configuracion& config,
                                                       const std::optional<std::string>& autorizacion,
                                                       const std::optional<std::string>& fecha_autorizacion,
                                                       std::string_view que) {
  if (!xml || xml->empty()) return std::nullopt;
  auto d = sri::documento_ride_de_xml(*xml, config);
  if (!d) {
    log_warn("RIDE de {} impreso desde los datos guardados: {}", que, d.error());
    return std::nullopt;
  }
  d->numero_autorizacion = autorizacion.value_or(d->clave_acceso);
  d->fecha_autorizacion = fecha_autorizacion.value_or("-");
  return std::move(*d);
}

// A stored "YYYY-MM-DD[ hh:mm:ss]" as DD/MM/YYYY; any other text unchanged.
std::string fecha_ddmmaaaa(const std::string& f) {
  std::string d = f.substr(0, f.find(' '));
  if (d.size() == 10 && d[4] == '-' && d[7] == '-') return d.substr(8, 2) + "/" + d.substr(5, 2) + "/" + d.substr(0, 4);
  return f;
}

// A unit factor in its shortest form: 12, 2.5.
std::string factor_corto(double f) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", f);
  return buf;
}

}  // namespace

std::optional<std::string> negativa_ride_factura(std::string_view tipo_documento, std::string_view estado_sri) {
  if (reglas::factura_autorizada({.tipo_documento = tipo_documento, .estado_sri = estado_sri})) return std::nullopt;
  if (tipo_documento != "FACTURA") return kNoEsFactura;
  return con_estado_sri(kFacturaNoAutorizada, estado_sri);
}

Result<RideFactura> ride_de_factura(Context& ctx, int64_t venta_id) {
  Venta venta;
  std::optional<std::string> fecha_autorizacion;
  std::optional<std::string> xml;
  std::vector<sri::LineaRide> lineas;
  std::vector<sri::PagoRide> partes;
  sri::CompradorRide comprador;
  sri::Configuracion config;
  std::optional<sri::DocumentoRide> autorizado;
  bool obligado = false;
  {
    auto db = ctx.db->lock();
    try {
      auto st = db->prepare(R"(SELECT id, numero, cliente_id, fecha, subtotal_sin_iva, subtotal_con_iva,
          descuento, iva, total, forma_pago, monto_recibido, cambio, estado, tipo_documento, estado_sri,
          autorizacion_sri, clave_acceso, observacion, numero_factura, establecimiento, punto_emision,
          fecha_autorizacion, xml_firmado FROM ventas WHERE id = ?1)");
      st.bind(1, venta_id);
      if (!st.step()) return fail(TipoError::NoEncontrado, "Venta no encontrada");
      venta = filas::leer<Venta>(st, filas::Rigor::Tipada, {{"estado_sri", "NO_APLICA"}});
      fecha_autorizacion = filas::leer<FechaAutorizacion>(st, filas::Rigor::Tipada).fecha_autorizacion;
      xml = filas::leer<XmlFirmado>(st, filas::Rigor::Libre).xml_firmado;
    } catch (const std::exception& e) {
      return fail(fallo_de_lectura(e));
    }
    if (auto no = negativa_ride_factura(venta.tipo_documento, venta.estado_sri)) return fail(TipoError::Conflicto, *no);
    try {
      config = leer_configuracion(*db);
      // The authorised document prints as it was signed, whatever changed since.
      autorizado = documento_autorizado(xml, config, venta.autorizacion_sri, fecha_autorizacion, "la factura");
      if (!autorizado) {
        // No usable XML: the stored rows.
        auto st = db->prepare(R"(SELECT d.cantidad, d.precio_unitario, d.descuento, d.iva_porcentaje,
            COALESCE(d.codigo_producto, p.codigo, CAST(d.producto_id AS TEXT)) AS codigo,
            COALESCE(d.nombre_producto, p.nombre) AS nombre, d.unidad_nombre,
            COALESCE(d.factor_unidad, 1) AS factor_unidad, d.subtotal, COALESCE(d.iva_incluido, 0) AS iva_incluido,
            d.iva FROM venta_detalles d JOIN productos p ON d.producto_id = p.id WHERE d.venta_id = ?1 ORDER BY d.id)");
        st.bind(1, venta_id);
        while (st.step()) {
          auto f = filas::leer<FilaLineaRide>(st, filas::Rigor::Libre);
          sri::LineaRide l;
          l.cantidad = f.cantidad;
          l.precio_unitario = f.precio_unitario;
          l.descuento = f.descuento;
          l.iva_porcentaje = f.iva_porcentaje;
          l.codigo = f.codigo.value_or("");
          l.descripcion = f.nombre.value_or("?");
          const auto& unidad = f.unidad_nombre;
          double factor = f.factor_unidad;
          if (unidad && !unidad->empty())
            l.descripcion += factor > 1 ? " (" + *unidad + " x" + factor_corto(factor) + ")" : " (" + *unidad + ")";
          l.subtotal = l.cantidad * l.precio_unitario - l.descuento;
          l.base = filas::opcional<double>(st, 8, filas::Rigor::Libre);
          l.iva_incluido = filas::opcional<int64_t>(st, 9, filas::Rigor::Libre).value_or(0) != 0;
          l.iva = filas::opcional<double>(st, 10, filas::Rigor::Libre);
          lineas.push_back(std::move(l));
        }
        comprador = leer_comprador(*db, venta.cliente_id);
        comprador.observacion = venta.observacion.value_or("");
        obligado = sri::obligado_contabilidad(*db);
        auto p = db->prepare("SELECT forma_pago, monto FROM pagos_venta WHERE venta_id = ?1 ORDER BY id");
        p.bind(1, venta_id);
        while (p.step()) {
          auto parte = filas::leer<ParteDePago>(p, filas::Rigor::Libre);
          partes.push_back({sri::etiqueta_forma_pago(parte.forma_pago), round_cents(parte.monto)});
        }
      }
    } catch (const DbError& e) {
      return fail(TipoError::Interno, e.what());
    }
  }
  sri::DocumentoRide documento = autorizado ? std::move(*autorizado)
                                            : sri::documento_ride_de_filas(venta, lineas, comprador, config,
                                                                           fecha_autorizacion, "FACTURA",
                                                                           std::nullopt, obligado);
  // A sale paid several ways shows each part (read only without the XML).
  if (!partes.empty()) documento.pagos = std::move(partes);
  auto pdf = sri::renderizar_ride(documento, config);
  if (!pdf) return fail(pdf.error());
  return RideFactura{std::move(*pdf), venta.numero_factura.value_or(venta.numero)};
}

namespace {

struct RideVentaArgs {
  int64_t venta_id{};
  POS_RECORD(RideVentaArgs, POS_ALL, POS_REQ(venta_id))
};

Result<std::string> generar_ride_pdf(Context& ctx, RideVentaArgs a) {
  auto r = ride_de_factura(ctx, a.venta_id);
  if (!r) return fail(r.error());
  return guardar_y_abrir_pdf(ctx, "RIDE-" + pdf::nombre_archivo_seguro(r->numero), r->pdf, "Error guardando PDF: ",
                             AbrirPdf::No);
}

Result<std::string> imprimir_ride(Context& ctx, RideVentaArgs a) {
  auto r = ride_de_factura(ctx, a.venta_id);
  if (!r) return fail(r.error());
  return guardar_y_abrir_pdf(ctx, "RIDE-" + pdf::nombre_archivo_seguro(r->numero), r->pdf, "Error guardando PDF: ",
                             AbrirPdf::Obligatorio);
}

struct RideNcArgs {
  int64_t nc_id{};
  POS_RECORD(RideNcArgs, POS_ALL, POS_REQ(nc_id))
};

Result<std::string> generar_ride_nc_pdf(Context& ctx, RideNcArgs a) {
  Venta nota;
  std::optional<std::string> xml;
  std::vector<sri::LineaRide> lineas;
  sri::CompradorRide comprador;
  sri::Configuracion config;
  std::optional<sri::DocumentoRide> autorizado;
  sri::DocumentoModificadoRide modificado;
  bool obligado = false;
  // As the authority gave it; a note authorised before it was kept has none
  // ("-"), never its registration time.
  std::optional<std::string> fecha_autorizacion;
  {
    auto db = ctx.db->lock();
    int64_t venta_id = 0;
    try {
      // A note without a text SRI state was never sent; its reason is never null.
      auto st = db->prepare(R"(SELECT numero, venta_id, COALESCE(motivo, '') AS observacion, fecha,
          COALESCE(cliente_id, 0) AS cliente_id,
          CASE WHEN typeof(estado_sri) = 'text' THEN estado_sri ELSE 'PENDIENTE' END AS estado_sri,
          autorizacion_sri, clave_acceso, total, subtotal_sin_iva, subtotal_con_iva, iva,
          numero_factura_nc AS numero_factura, xml_firmado, fecha_autorizacion
          FROM notas_credito WHERE id = ?1)");
      st.bind(1, a.nc_id);
      if (!st.step()) return fail(TipoError::NoEncontrado, "Nota de crédito no encontrada");
      nota = filas::leer<Venta>(st, filas::Rigor::Libre);
      nota.id = a.nc_id;
      venta_id = filas::leer<VentaDeNota>(st, filas::Rigor::Libre).venta_id;
      xml = filas::leer<XmlFirmado>(st, filas::Rigor::Libre).xml_firmado;
      fecha_autorizacion = filas::leer<FechaAutorizacion>(st, filas::Rigor::Libre).fecha_autorizacion;
      nota.estado = "COMPLETADA";
      nota.tipo_documento = "NOTA_CREDITO";
    } catch (const std::exception& e) {
      return fail(fallo_de_lectura(e));
    }
    if (const auto permite = reglas::acciones_nota_credito({.estado_sri = nota.estado_sri});
        !permite.ride && !permite.pdf_interno)
      return fail(TipoError::Invalido, con_estado_sri(kNoEsNotaCreditoAutorizada, nota.estado_sri));
    try {
      auto st = db->prepare("SELECT COALESCE(numero_factura, numero) AS numero, fecha FROM ventas WHERE id = ?1");
      st.bind(1, venta_id);
      if (!st.step()) return fail(TipoError::NoEncontrado, "Factura original no encontrada");
      auto f = filas::leer<FacturaModificada>(st, filas::Rigor::Libre);
      modificado.cod_doc_modificado = "01";
      modificado.num_doc_modificado = f.numero;
      modificado.fecha_doc_modificado = fecha_ddmmaaaa(f.fecha);
      modificado.motivo = nota.observacion.value_or("");
    } catch (const std::exception& e) {
      return fail(fallo_de_lectura(e));
    }
    try {
      config = leer_configuracion(*db);
      autorizado = documento_autorizado(xml, config, nota.autorizacion_sri, fecha_autorizacion, "la nota de crédito");
      if (!autorizado) {
        // No usable XML: the stored rows.
        auto st = db->prepare(R"(SELECT p.codigo, p.nombre, d.cantidad, d.precio_unitario, d.descuento,
            d.iva_porcentaje FROM nota_credito_detalles d JOIN productos p ON d.producto_id = p.id
            WHERE d.nota_credito_id = ?1 ORDER BY d.id)");
        st.bind(1, a.nc_id);
        while (st.step()) {
          auto f = filas::leer<FilaLineaRide>(st, filas::Rigor::Libre);
          sri::LineaRide l;
          l.codigo = f.codigo.value_or("SIN-COD");
          l.descripcion = f.nombre.value_or("");
          l.cantidad = f.cantidad;
          l.precio_unitario = f.precio_unitario;
          l.descuento = f.descuento;
          l.iva_porcentaje = f.iva_porcentaje;
          l.subtotal = l.cantidad * l.precio_unitario - l.descuento;
          lineas.push_back(std::move(l));
        }
        comprador = leer_comprador(*db, nota.cliente_id);
        comprador.observacion = nota.observacion.value_or("");
        obligado = sri::obligado_contabilidad(*db);
      }
    } catch (const DbError& e) {
      return fail(TipoError::Interno, e.what());
    }
  }
  auto pdf = autorizado ? sri::renderizar_ride(*autorizado, config)
                        : sri::renderizar_ride_factura_nc(nota, lineas, comprador, config,
                                                          fecha_autorizacion.value_or("-"),
                                                          "NOTA DE CRÉDITO", modificado, obligado);
  if (!pdf) return fail(pdf.error());
  return guardar_y_abrir_pdf(ctx, "RIDE-NC-" + pdf::nombre_archivo_seguro(nota.numero_factura.value_or(nota.numero)),
                             *pdf, "Error guardando PDF: ", AbrirPdf::Obligatorio);
}

Result<std::string> obtener_xml_firmado(Context& ctx, RideVentaArgs a) {
  auto db = ctx.db->lock();
  {
    auto st = db->prepare("SELECT xml_firmado FROM ventas WHERE id = ?1 AND xml_firmado IS NOT NULL");
    st.bind(1, a.venta_id);
    if (!st.step() || st.tipo(0) != SQLITE_TEXT) return fail(TipoError::Invalido, kSinXmlFirmado);
    return st.text(0);
  }
}

// A credit note's own signed XML (not its invoice's): what the note's "XML"
// download saves.
Result<std::string> obtener_xml_firmado_nc(Context& ctx, RideNcArgs a) {
  auto db = ctx.db->lock();
  {
    auto st = db->prepare("SELECT xml_firmado FROM notas_credito WHERE id = ?1");
    st.bind(1, a.nc_id);
    if (!st.step() || !reglas::acciones_nota_credito({.tiene_xml = st.tipo(0) == SQLITE_TEXT}).xml)
      return fail(TipoError::Invalido, kSinXmlFirmadoNc);
    return st.text(0);
  }
}

// A sale not authorised by the tax authority that may still be sent
// (POS_VENTA_FACTURABLE; keys in ascending order, as the front end has
// always received them).
struct VentaSinAutorizar {
  std::string cliente_nombre;
  std::string estado_sri;
  std::string fecha;
  int64_t id = 0;
  std::string numero;
  std::string tipo_documento;
  double total = 0;
  POS_RECORD(VentaSinAutorizar, POS_ALL, POS_REQ(cliente_nombre), POS_REQ(estado_sri), POS_REQ(fecha), POS_REQ(id),
             POS_REQ(numero), POS_REQ(tipo_documento), POS_REQ(total))
};

// A page of the range's sales not yet authorized, oldest first: at most
// `limite` (200 when none is named) after the sale (`despuesFecha`,
// `despuesId`) the previous page ended on. A month of a busy shop's notes of
// sale is tens of thousands of rows: the batch screen reads them a page at a
// time.
struct VentasSinAutorizarArgs {
  std::string fecha_desde;
  std::string fecha_hasta;
  bool incluir_rechazadas = false;
  std::optional<std::string> despues_fecha;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(VentasSinAutorizarArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta), POS_REQ(incluir_rechazadas),
             POS_OPT(despues_fecha), POS_OPT(despues_id), POS_OPT(limite))
};

constexpr int64_t kSinAutorizarPorPagina = 200;

// The day range is compared on the stored text from the start of the first
// day to the start of the day after the last, so the date index serves it
// (and the state, true of nearly every sale, is kept off the index choice);
// the index holds the id after the date, so it gives the order too. After a
// page, its last sale bounds the index's range instead of the first day
// ("+" keeps the index from taking the day), so a page deep in the range
// starts where the last one ended.
Result<std::vector<VentaSinAutorizar>> listar_ventas_sin_autorizar(Context& ctx, VentasSinAutorizarArgs a) {
  const bool despues = a.despues_fecha && a.despues_id;
  std::string sql = R"(SELECT v.id, v.numero, v.fecha, v.total,
      COALESCE(v.tipo_documento, 'NOTA_VENTA') AS tipo_documento, COALESCE(v.estado_sri, 'NO_APLICA') AS estado_sri,
      COALESCE(c.nombre, '') AS cliente_nombre
      FROM ventas v LEFT JOIN clientes c ON v.cliente_id = c.id
      WHERE )";
  sql += despues ? "+v.fecha >= date(?1) AND v.fecha >= ?4 AND (v.fecha > ?4 OR v.id > ?5)" : "v.fecha >= date(?1)";
  sql += R"( AND v.fecha < date(?2, '+1 day')
        AND )" POS_VENTA_FACTURABLE("v.") R"(
        AND NOT (v.tipo_documento = 'FACTURA' AND v.estado_sri = 'AUTORIZADA'))";
  if (!a.incluir_rechazadas) sql += " AND COALESCE(v.estado_sri, 'NO_APLICA') != 'RECHAZADA'";
  sql += " ORDER BY v.fecha ASC, v.id ASC LIMIT ?3";
  auto db = ctx.db->lectura();
  std::vector<VentaSinAutorizar> lista;
  auto st = db->prepare(sql);
  st.bind(1, a.fecha_desde);
  st.bind(2, a.fecha_hasta);
  st.bind(3, std::clamp<int64_t>(a.limite.value_or(kSinAutorizarPorPagina), 1, tope_de_pagina("listar_ventas_sin_autorizar")));
  if (despues) {
    st.bind(4, *a.despues_fecha);
    st.bind(5, *a.despues_id);
  }
  try {
    while (st.step()) {
      try {
        lista.push_back(filas::leer<VentaSinAutorizar>(st, filas::Rigor::Tipada));
      } catch (const DbError&) {
        continue;  // a row that cannot be read is left out
      }
    }
  } catch (const DbError&) {
    // A failure while stepping ends the list with the rows read so far.
  }
  return lista;
}

}  // namespace

void register_ride(CommandRegistry& reg) {
  reg.add(Declaracion{"listar_ventas_sin_autorizar", Modo::Sync, Area::DocumentosElectronicos}.con_sesion().solo_lectura(), listar_ventas_sin_autorizar);
  reg.add(Declaracion{"generar_ride_pdf", Modo::Sync, Area::DocumentosElectronicos}.evento_de(reglas::TipoDocumento::Factura, reglas::Evento::ImprimirRide).con_sesion(), generar_ride_pdf);
  reg.add(Declaracion{"imprimir_ride", Modo::Sync, Area::DocumentosElectronicos}.evento_de(reglas::TipoDocumento::Factura, reglas::Evento::ImprimirRide).con_sesion(), imprimir_ride);
  reg.add(Declaracion{"generar_ride_nc_pdf", Modo::Sync, Area::DocumentosElectronicos}.evento_de(reglas::TipoDocumento::NotaCredito, reglas::Evento::ImprimirRide).con_sesion(), generar_ride_nc_pdf);
  reg.add(Declaracion{"obtener_xml_firmado", Modo::Sync, Area::DocumentosElectronicos}.con_sesion(), obtener_xml_firmado);
  reg.add(Declaracion{"obtener_xml_firmado_nc", Modo::Sync, Area::DocumentosElectronicos}.con_sesion(), obtener_xml_firmado_nc);
}

}  // namespace pos
