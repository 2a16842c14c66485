// Both documents are read under the lock and drawn, written and opened after it.
#include "ventas/documentos_venta.hpp"

#include <stdexcept>

#include "pdf/salida.hpp"
#include "printing/guardar_pdf.hpp"
#include "db/filas_ventas.hpp"
#include "printing/documentos_venta_pdf.hpp"
#include "printing/lectura_ticket.hpp"

namespace pos {

namespace {

using impresion::ClienteCotizacionPdf;
using impresion::CotizacionPdf;
using impresion::DetalleCotizacionPdf;

using filas::Rigor;

struct DocumentoArgs {
  int64_t venta_id{};
  POS_RECORD(DocumentoArgs, POS_ALL, POS_REQ(venta_id))
};

// Both documents print what is stored and refuse a row that holds a NULL where
// a value belongs or a value of another kind (Rigor::TipadaEstricta), except
// where a column says otherwise below.

// The columns of its sale `v` the quotation prints.
constexpr const char* kColumnasCotizacion = R"(v.id, v.numero, v.cliente_id, v.fecha, v.subtotal_sin_iva,
    v.subtotal_con_iva, v.descuento, v.iva, v.total, v.observacion)";

// The sales note reads the whole sale row (filas::kColumnasVenta) leniently
// (Rigor::Tipada): its SRI state, establishment, emission point, bank and
// payment reference read as none when they hold a value of another kind.
// These optional columns it prints as stored, so a value of another kind in
// them refuses the sale; a bank account without a name prints none.
struct ValoresEstrictosNotaVenta {
  std::optional<int64_t> cliente_id;
  std::optional<std::string> fecha;
  std::optional<std::string> observacion;
  std::optional<std::string> autorizacion_sri;
  std::optional<std::string> clave_acceso;
  std::optional<std::string> numero_factura;
  std::optional<std::string> banco_nombre;
  POS_RECORD(ValoresEstrictosNotaVenta, POS_ALL, POS_OPT(cliente_id), POS_OPT(fecha), POS_OPT(observacion),
             POS_OPT(autorizacion_sri), POS_OPT(clave_acceso), POS_OPT(numero_factura), POS_OPT(banco_nombre))
};

// A quotation line: `venta_detalles d` with its product `p`, whose code is the
// product's id when it has none. A line whose product is gone is not quoted.
struct LineaCotizacion {
  std::string codigo;
  std::string nombre;
  double cantidad = 0;
  double precio_unitario = 0;
  double descuento = 0;
  double iva_porcentaje = 0;
  double subtotal = 0;
  std::optional<std::string> info_adicional;
  POS_RECORD(LineaCotizacion, POS_ALL, POS_REQ(codigo), POS_REQ(nombre), POS_REQ(cantidad), POS_REQ(precio_unitario),
             POS_REQ(descuento), POS_REQ(iva_porcentaje), POS_REQ(subtotal), POS_OPT(info_adicional))
};
constexpr const char* kColumnasLineaCotizacion = R"(COALESCE(p.codigo, CAST(d.producto_id AS TEXT)) AS codigo,
    p.nombre AS nombre, d.cantidad, d.precio_unitario, d.descuento, d.iva_porcentaje, d.subtotal, d.info_adicional)";

// A sales-note line: `venta_detalles d` with its product `p` when it still
// exists. The line reads into a VentaDetalle leniently (extra text that is not
// text reads as none); its product, the product's name and code it prints as
// stored.
struct ValoresEstrictosLineaNota {
  std::optional<int64_t> producto_id;
  std::optional<std::string> nombre_producto;
  std::string codigo;
  POS_RECORD(ValoresEstrictosLineaNota, POS_ALL, POS_OPT(producto_id), POS_OPT(nombre_producto), POS_REQ(codigo))
};
constexpr const char* kColumnasLineaNotaVenta = R"(d.id, d.venta_id, d.producto_id,
    COALESCE(d.nombre_producto, p.nombre) AS nombre_producto, d.cantidad, d.precio_unitario, d.descuento,
    d.iva_porcentaje, d.subtotal, COALESCE(d.codigo_producto, p.codigo, '') AS codigo, d.info_adicional)";

// The customer block of either document: `clientes`, each query choosing what
// an empty value prints as.
struct ClienteDocumento {
  std::string nombre;
  std::string identificacion;
  std::string direccion;
  std::string telefono;
  std::string email;
  POS_RECORD(ClienteDocumento, POS_ALL, POS_REQ(nombre), POS_REQ(identificacion), POS_REQ(direccion),
             POS_REQ(telefono), POS_REQ(email))
};

// The row of sale `id` selected by `columnas` (of `ventas v` and its bank
// account `cb`), with the statement left on it. Fails with "Venta no encontrada" (no_encontrado).
Result<Stmt> fila_de_venta(Conn& c, int64_t id, const char* columnas) {
  auto st = c.prepare(std::string("SELECT ") + columnas + " " + filas::kDesdeVenta + " WHERE v.id = ?1");
  st.bind_all(id);
  if (!st.step()) return fail(Error::no_encontrado("Venta no encontrada"));
  return st;
}

Result<CotizacionPdf> leer_cotizacion(Conn& c, int64_t id) {
  try {
    auto st = fila_de_venta(c, id, kColumnasCotizacion);
    if (!st) return fail(st.error());
    Venta h = filas::leer<Venta>(*st, Rigor::TipadaEstricta);
    return CotizacionPdf{h.id.value_or(id), std::move(h.numero), h.cliente_id, h.fecha.value_or(""), h.subtotal_sin_iva,
                         h.subtotal_con_iva, h.descuento, h.iva, h.total, std::move(h.observacion)};
  } catch (const std::exception& e) {
    return fail(TipoError::Invalido, e.what());
  }
}

Result<std::vector<DetalleCotizacionPdf>> leer_lineas_cotizacion(Conn& c, int64_t id) {
  try {
    auto st = c.prepare(std::string("SELECT ") + kColumnasLineaCotizacion + R"(
FROM venta_detalles d
JOIN productos p ON d.producto_id = p.id
WHERE d.venta_id = ?1
ORDER BY d.id)");
    st.bind_all(id);
    std::vector<DetalleCotizacionPdf> out;
    while (st.step()) {
      auto l = filas::leer<LineaCotizacion>(st, Rigor::TipadaEstricta);
      out.push_back({std::move(l.codigo), std::move(l.nombre), l.cantidad, l.precio_unitario, l.descuento,
                     l.iva_porcentaje, l.subtotal, std::move(l.info_adicional)});
    }
    return out;
  } catch (const std::exception& e) {
    return fail(TipoError::Invalido, e.what());
  }
}

// The customer's block; the default one when it cannot be read.
ClienteCotizacionPdf leer_cliente_cotizacion(Conn& c, std::optional<int64_t> cliente_id) {
  if (!cliente_id) return {};
  try {
    auto st = c.prepare(R"(SELECT nombre, COALESCE(identificacion,'') AS identificacion,
COALESCE(direccion,'') AS direccion, COALESCE(telefono,'') AS telefono, COALESCE(email,'') AS email
FROM clientes WHERE id = ?1)");
    st.bind_all(*cliente_id);
    if (!st.step()) return {};
    auto k = filas::leer<ClienteDocumento>(st, Rigor::TipadaEstricta);
    return {std::move(k.nombre), std::move(k.identificacion), std::move(k.direccion), std::move(k.telefono),
            std::move(k.email)};
  } catch (const std::exception&) {
    return {};
  }
}

// The sale's columns with its document state and void mark.
const std::string kColumnasNotaVenta = std::string(filas::kColumnasVenta) + ", v.tipo_estado, v.anulada";

Result<Venta> leer_nota_venta(Conn& c, int64_t id) {
  try {
    auto st = fila_de_venta(c, id, kColumnasNotaVenta.c_str());
    if (!st) return fail(st.error());
    filas::leer<ValoresEstrictosNotaVenta>(*st, Rigor::TipadaEstricta);
    Venta v = filas::leer_venta(*st, Rigor::Tipada);
    if (v.banco_nombre && v.banco_nombre->empty()) v.banco_nombre.reset();
    return v;
  } catch (const std::exception& e) {
    return fail(TipoError::Invalido, e.what());
  }
}

Result<std::vector<std::pair<VentaDetalle, std::string>>> leer_lineas_nota(Conn& c, int64_t id) {
  try {
    auto st = c.prepare(std::string("SELECT ") + kColumnasLineaNotaVenta + R"(
FROM venta_detalles d
LEFT JOIN productos p ON d.producto_id = p.id
WHERE d.venta_id = ?1
ORDER BY d.id)");
    st.bind_all(id);
    std::vector<std::pair<VentaDetalle, std::string>> out;
    while (st.step()) {
      auto l = filas::leer<ValoresEstrictosLineaNota>(st, Rigor::TipadaEstricta);
      out.emplace_back(filas::leer_linea_venta(st, Rigor::Tipada), std::move(l.codigo));
    }
    return out;
  } catch (const std::exception& e) {
    return fail(TipoError::Invalido, e.what());
  }
}

std::pair<std::string, std::string> leer_cliente_nota(Conn& c, std::optional<int64_t> cliente_id) {
  std::pair<std::string, std::string> defecto{"CONSUMIDOR FINAL", "9999999999999"};
  if (!cliente_id) return defecto;
  try {
    auto st = c.prepare(R"(SELECT COALESCE(nombre, 'CONSUMIDOR FINAL') AS nombre,
COALESCE(identificacion, '9999999999999') AS identificacion FROM clientes WHERE id = ?1)");
    st.bind_all(*cliente_id);
    if (!st.step()) return defecto;
    auto k = filas::leer<ClienteDocumento>(st, Rigor::TipadaEstricta);
    return {std::move(k.nombre), std::move(k.identificacion)};
  } catch (const std::exception&) {
    return defecto;
  }
}

// Why a stored document of this state is not printed as a sales note, or
// nothing when it is one: quotations, drafts and delivery notes share the
// sales table, and none of them is a sale the customer paid for.
std::optional<std::string> negativa_nota_venta(std::string_view tipo_estado) {
  if (tipo_estado == "COTIZACION")
    return "Esta venta es una cotización, no una Nota de Venta: imprímala como cotización (botón A4 de la cotización)";
  if (tipo_estado == "BORRADOR")
    return "Esta venta es un borrador sin cobrar, no una Nota de Venta: ábralo y cóbrelo para imprimir su nota de venta";
  if (tipo_estado == "GUIA_REMISION")
    return "Esta venta es una nota de entrega sin cobrar, no una Nota de Venta: imprima su PDF de nota de entrega o "
           "cóbrela con «Facturar»";
  return std::nullopt;
}

Result<std::string> generar_cotizacion_pdf(Context& ctx, DocumentoArgs a) {
  CotizacionPdf q;
  std::vector<DetalleCotizacionPdf> lineas;
  ClienteCotizacionPdf cliente;
  impresion::Configuracion cfg;
  {
    auto db = ctx.db->lock();
    auto h = leer_cotizacion(*db, a.venta_id);
    if (!h)
      return fail(h.error().tipo == TipoError::NoEncontrado ? h.error().con_texto("Cotización no encontrada")
                                                             : h.error().con_prefijo("Cotización no encontrada: "));
    q = std::move(*h);
    auto l = leer_lineas_cotizacion(*db, a.venta_id);
    if (!l) return fail(l.error());
    lineas = std::move(*l);
    cliente = leer_cliente_cotizacion(*db, q.cliente_id);
    auto k = impresion::leer_configuracion_impresion(*db);
    if (!k) return fail(k.error());
    cfg = std::move(*k);
  }
  auto bytes = impresion::renderizar_cotizacion_pdf(q, lineas, cliente, cfg);
  if (!bytes) return fail(bytes.error());
  return guardar_y_abrir_pdf(ctx, "Cotizacion-" + pdf::nombre_archivo_seguro(q.numero), *bytes, "Error guardando PDF: ",
                             AbrirPdf::Obligatorio);
}

Result<std::string> generar_nota_venta_pdf(Context& ctx, DocumentoArgs a) {
  Venta v;
  std::vector<std::pair<VentaDetalle, std::string>> lineas;
  std::pair<std::string, std::string> cliente;
  impresion::Configuracion cfg;
  {
    auto db = ctx.db->lock();
    auto h = leer_nota_venta(*db, a.venta_id);
    if (!h) return fail(h.error().tipo == TipoError::NoEncontrado ? h.error() : h.error().con_prefijo("Venta no encontrada: "));
    v = std::move(*h);
    if (v.tipo_documento != "NOTA_VENTA")
      return fail(TipoError::Invalido, "Esta venta es de tipo '" + v.tipo_documento + "', no es una Nota de Venta");
    if (auto no = negativa_nota_venta(v.tipo_estado.value_or(""))) return fail(TipoError::Conflicto, *no);
    auto l = leer_lineas_nota(*db, a.venta_id);
    if (!l) return fail(l.error());
    lineas = std::move(*l);
    cliente = leer_cliente_nota(*db, v.cliente_id);
    auto k = impresion::leer_configuracion_impresion(*db);
    if (!k) return fail(k.error());
    cfg = std::move(*k);
  }
  auto bytes = impresion::renderizar_nota_venta_pdf(v, lineas, cliente.first, cliente.second, cfg);
  if (!bytes) return fail(bytes.error());
  // A viewer that does not start is told, with where the file stayed.
  return guardar_y_abrir_pdf(ctx, "NotaVenta-" + pdf::nombre_archivo_seguro(v.numero), *bytes, "Error guardando PDF: ",
                             AbrirPdf::Obligatorio);
}

}  // namespace

void register_documentos_venta(CommandRegistry& reg) {
  reg.add(Declaracion{"generar_cotizacion_pdf", Modo::Sync, Area::DocumentosDeVenta}.con_sesion(), generar_cotizacion_pdf);
  reg.add(Declaracion{"generar_nota_venta_pdf", Modo::Sync, Area::DocumentosDeVenta}.con_sesion(), generar_nota_venta_pdf);
}

}  // namespace pos
