// Both documents are read under the lock and drawn, written and opened after it.
#include "commands/documentos_venta.hpp"

#include <sqlite3.h>

#include <stdexcept>

#include "pdf/salida.hpp"
#include "commands/guardar_pdf.hpp"
#include "printing/documentos_venta_pdf.hpp"
#include "printing/lectura_ticket.hpp"

namespace pos {

namespace {

using impresion::ClienteCotizacionPdf;
using impresion::CotizacionPdf;
using impresion::DetalleCotizacionPdf;

// Strict column reads: a NULL or a value of another kind refuses the row.
struct Lector {
  // Held by reference, so a Lector reads whatever row the statement currently stands on and must
  // not outlive it.
  const Stmt& st;
  // The exception never leaves this file's readers: their catch blocks turn it into a failed
  // Result or into the default customer.
  void exigir(int col, bool ok) const {
    if (!ok) throw std::runtime_error("Invalid column type at index " + std::to_string(col));
  }
  // No conversion takes place: a stored 3.0 or '3' is refused, where SQLite's own column read
  // would quietly turn it into 3.
  int64_t entero(int col) const {
    exigir(col, st.tipo(col) == SQLITE_INTEGER);
    return st.i64(col);
  }
  std::optional<int64_t> entero_opt(int col) const {
    if (st.tipo(col) == SQLITE_NULL) return std::nullopt;
    return entero(col);
  }
  // Whole numbers are accepted too, since SQLite can hand back an amount such as 5 as INTEGER
  // rather than FLOAT.
  double real(int col) const {
    int t = st.tipo(col);
    exigir(col, t == SQLITE_INTEGER || t == SQLITE_FLOAT);
    return st.num(col);
  }
  std::string texto(int col) const {
    exigir(col, st.tipo(col) == SQLITE_TEXT);
    return st.text(col);
  }
  // Only NULL counts as absent here; a number in the column still throws, unlike in
  // texto_tolerante.
  std::optional<std::string> texto_opt(int col) const {
    if (st.tipo(col) == SQLITE_NULL) return std::nullopt;
    return texto(col);
  }
  // NULL and values of another kind are both absent.
  std::optional<std::string> texto_tolerante(int col) const {
    if (st.tipo(col) != SQLITE_TEXT) return std::nullopt;
    return st.text(col);
  }
};

// Shared by both commands; venta_id is required, so a call without it does not fall back to sale
// 0.
struct DocumentoArgs {
  int64_t venta_id{};
  POS_RECORD(DocumentoArgs, POS_ALL, POS_REQ(venta_id))
};

// Reads the quotation's header from the ventas row. The column indexes follow the SELECT list
// (observacion is 14), so a column added in the middle shifts the reads after it.
Result<CotizacionPdf> leer_cotizacion(Conn& c, int64_t id) {
  try {
    auto st = c.prepare(R"(SELECT id, numero, cliente_id, fecha, subtotal_sin_iva, subtotal_con_iva,
descuento, iva, total, forma_pago, monto_recibido, cambio, estado,
tipo_documento, observacion, establecimiento, punto_emision
FROM ventas WHERE id = ?1)");
    st.bind_all(id);
    if (!st.step()) return fail(impresion::kSinFilas);
    Lector l{st};
    CotizacionPdf q;
    q.id = l.entero(0);
    q.numero = l.texto(1);
    q.cliente_id = l.entero_opt(2);
    // A missing date becomes empty text, whereas a NULL numero or amount refuses the whole
    // quotation.
    q.fecha = l.texto_opt(3).value_or("");
    q.subtotal_sin_iva = l.real(4);
    q.subtotal_con_iva = l.real(5);
    q.descuento = l.real(6);
    q.iva = l.real(7);
    q.total = l.real(8);
    q.observacion = l.texto_opt(14);
    return q;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

// One unreadable value fails the whole list, so a quotation is not drawn with some lines missing
// for that reason. A sale without lines gives an empty list, not an error.
Result<std::vector<DetalleCotizacionPdf>> leer_lineas_cotizacion(Conn& c, int64_t id) {
  try {
    // The inner join yields only lines whose product exists. A product with NULL codigo shows its
    // id instead, so product 42 prints "42"; an empty codigo stays empty.
    auto st = c.prepare(R"(SELECT d.producto_id, p.nombre, d.cantidad, d.precio_unitario,
d.descuento, d.iva_porcentaje, d.subtotal,
COALESCE(p.codigo, CAST(d.producto_id AS TEXT)) as codigo,
d.info_adicional
FROM venta_detalles d
JOIN productos p ON d.producto_id = p.id
WHERE d.venta_id = ?1)");
    st.bind_all(id);
    std::vector<DetalleCotizacionPdf> out;
    while (st.step()) {
      Lector l{st};
      // Members are filled by position: codigo (7) comes before nombre (1), although the query
      // selects them the other way round. Reordering the struct's fields would mix them up.
      out.push_back({l.texto(7), l.texto(1), l.real(2), l.real(3), l.real(4), l.real(5), l.real(6), l.texto_opt(8)});
    }
    return out;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

// The customer's block; the default one when it cannot be read.
ClienteCotizacionPdf leer_cliente_cotizacion(Conn& c, std::optional<int64_t> cliente_id) {
  if (!cliente_id) return {};
  try {
    auto st = c.prepare(R"(SELECT nombre, COALESCE(identificacion,''), COALESCE(direccion,''),
COALESCE(telefono,''), COALESCE(email,'')
FROM clientes WHERE id = ?1)");
    st.bind_all(*cliente_id);
    if (!st.step()) return {};
    Lector l{st};
    // nombre is the one column without COALESCE, so a NULL name throws and the default block
    // replaces the whole customer, identification included.
    return {l.texto(0), l.texto(1), l.texto(2), l.texto(3), l.texto(4)};
  } catch (const std::exception&) {
    return {};
  }
}

// Columns are read with three degrees of strictness: identity, amounts and state must have the
// right type, some texts may be NULL, and a few fields treat any unexpected type as absent. A
// refused column fails the whole note.
Result<Venta> leer_nota_venta(Conn& c, int64_t id) {
  try {
    auto st = c.prepare(R"(SELECT v.id, v.numero, v.cliente_id, v.fecha, v.subtotal_sin_iva, v.subtotal_con_iva,
v.descuento, v.iva, v.total, v.forma_pago, v.monto_recibido, v.cambio, v.estado,
v.tipo_documento, v.estado_sri, v.autorizacion_sri, v.clave_acceso, v.observacion,
v.numero_factura, v.establecimiento, v.punto_emision,
v.banco_id, v.referencia_pago,
COALESCE(cb.nombre, '') as banco_nombre
FROM ventas v
LEFT JOIN cuentas_banco cb ON v.banco_id = cb.id
WHERE v.id = ?1)");
    st.bind_all(id);
    if (!st.step()) return fail(impresion::kSinFilas);
    Lector l{st};
    Venta v;
    v.id = l.entero(0);
    v.numero = l.texto(1);
    v.cliente_id = l.entero_opt(2);
    v.fecha = l.texto_opt(3);
    v.subtotal_sin_iva = l.real(4);
    v.subtotal_con_iva = l.real(5);
    v.descuento = l.real(6);
    v.iva = l.real(7);
    v.total = l.real(8);
    v.forma_pago = l.texto(9);
    v.monto_recibido = l.real(10);
    v.cambio = l.real(11);
    v.estado = l.texto(12);
    v.tipo_documento = l.texto(13);
    // A NULL here reads as "NO_APLICA", so the sale carries a state even when none was stored.
    v.estado_sri = l.texto_tolerante(14).value_or("NO_APLICA");
    v.autorizacion_sri = l.texto_opt(15);
    v.clave_acceso = l.texto_opt(16);
    v.observacion = l.texto_opt(17);
    v.numero_factura = l.texto_opt(18);
    v.establecimiento = l.texto_tolerante(19);
    v.punto_emision = l.texto_tolerante(20);
    // Checked by hand instead of through entero_opt, so a value of another type leaves the bank
    // unset and does not refuse the sale.
    if (st.tipo(21) == SQLITE_INTEGER) v.banco_id = st.i64(21);
    v.referencia_pago = l.texto_tolerante(22);
    // A sale without a matching bank comes back from the left join as '', and banco_nombre then
    // stays unset, not empty.
    if (auto b = l.texto(23); !b.empty()) v.banco_nombre = b;
    return v;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

// Pairs each line with its product code, which travels beside the VentaDetalle as the second
// element.
Result<std::vector<std::pair<VentaDetalle, std::string>>> leer_lineas_nota(Conn& c, int64_t id) {
  try {
    // With the left join, a line whose product no longer exists is kept, with no name and an empty
    // code. The quotation's query differs on both points.
    auto st = c.prepare(R"(SELECT d.id, d.venta_id, d.producto_id, p.nombre, d.cantidad,
d.precio_unitario, d.descuento, d.iva_porcentaje, d.subtotal,
COALESCE(p.codigo, '') as codigo,
d.info_adicional
FROM venta_detalles d
LEFT JOIN productos p ON d.producto_id = p.id
WHERE d.venta_id = ?1)");
    st.bind_all(id);
    std::vector<std::pair<VentaDetalle, std::string>> out;
    while (st.step()) {
      Lector l{st};
      VentaDetalle d;
      d.id = l.entero(0);
      d.venta_id = l.entero(1);
      d.producto_id = l.entero_opt(2);
      d.nombre_producto = l.texto_opt(3);
      d.cantidad = l.real(4);
      d.precio_unitario = l.real(5);
      d.descuento = l.real(6);
      d.iva_porcentaje = l.real(7);
      d.subtotal = l.real(8);
      d.info_adicional = l.texto_tolerante(10);
      out.emplace_back(std::move(d), l.texto(9));
    }
    return out;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

// Returns name and identification. No customer id, no matching row and a failed read all give the
// same default pair, so this step cannot stop the note.
std::pair<std::string, std::string> leer_cliente_nota(Conn& c, std::optional<int64_t> cliente_id) {
  std::pair<std::string, std::string> defecto{"CONSUMIDOR FINAL", "9999999999999"};
  if (!cliente_id) return defecto;
  try {
    // The defaults apply column by column: a customer "Ana" without identification prints as "Ana"
    // with 9999999999999.
    auto st = c.prepare(
        "SELECT COALESCE(nombre, 'CONSUMIDOR FINAL'), COALESCE(identificacion, '9999999999999') FROM clientes WHERE id = ?1");
    st.bind_all(*cliente_id);
    if (!st.step()) return defecto;
    Lector l{st};
    return {l.texto(0), l.texto(1)};
  } catch (const std::exception&) {
    return defecto;
  }
}

// The results are declared outside the locked block so that they outlive it; rendering works on
// these copies and needs no database access.
Result<std::string> generar_cotizacion_pdf(Context& ctx, DocumentoArgs a) {
  CotizacionPdf q;
  std::vector<DetalleCotizacionPdf> lineas;
  ClienteCotizacionPdf cliente;
  impresion::Configuracion cfg;
  {
    auto db = ctx.db->lock();
    auto h = leer_cotizacion(*db, a.venta_id);
    // The prefix goes on whatever error the header read returned, so the text after it tells a
    // missing row from an unreadable column.
    if (!h) return fail("Cotizacion no encontrada: " + h.error());
    q = std::move(*h);
    auto l = leer_lineas_cotizacion(*db, a.venta_id);
    if (!l) return fail(l.error());
    lineas = std::move(*l);
    // Needs the header first, because the customer id comes from it. It returns a plain value, so
    // there is no error to check.
    cliente = leer_cliente_cotizacion(*db, q.cliente_id);
    auto k = impresion::leer_configuracion_impresion(*db);
    if (!k) return fail(k.error());
    cfg = std::move(*k);
  }
  auto bytes = impresion::renderizar_cotizacion_pdf(q, lineas, cliente, cfg);
  if (!bytes) return fail(bytes.error());
  // The number is cleaned before it becomes part of a file name. Opening the PDF is requested as
  // mandatory here, unlike for the sales note.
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
    if (!h) return fail("Venta no encontrada: " + h.error());
    v = std::move(*h);
    // Checked before the lines are read, so a sale stored as FACTURA is refused with its type in
    // the message. Returning from inside the block also releases the lock.
    if (v.tipo_documento != "NOTA_VENTA")
      return fail("Esta venta es de tipo '" + v.tipo_documento + "', no es una Nota de Venta");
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
  // A viewer that does not start still answers the file's path.
  return guardar_y_abrir_pdf(ctx, "NotaVenta-" + pdf::nombre_archivo_seguro(v.numero), *bytes, "Error guardando PDF: ",
                             AbrirPdf::SiSePuede);
}

}  // namespace

// Both handlers take the same DocumentoArgs and answer with text, so callers can treat the two
// commands alike.
void register_documentos_venta(CommandRegistry& reg) {
  reg.add({"generar_cotizacion_pdf", Modo::Sync, 19}, generar_cotizacion_pdf);
  reg.add({"generar_nota_venta_pdf", Modo::Sync, 19}, generar_nota_venta_pdf);
}

}  // namespace pos
