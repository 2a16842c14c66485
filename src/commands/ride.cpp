/*
 * Builds the printable RIDE of invoices and credit notes, hands out their signed XML and lists the
 * completed sales that are not authorised invoices. The RIDE code copies all it needs from the
 * database under the lock, refuses a document whose state is not AUTORIZADA, and lets the lock go
 * before it renders and writes the PDF. A credit note is loaded into a Venta so that both kinds of
 * document share one renderer. ride_de_factura keeps the PDF in memory, generar_ride_pdf saves
 * that to a file, and imprimir_ride then opens the file.
 */
#include "commands/ride.hpp"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "db/filas.hpp"
#include "pdf/salida.hpp"
#include "platform/abrir.hpp"
#include "platform/data_dir.hpp"
#include "sri/obligado_contabilidad.hpp"
#include "sri/ride.hpp"

namespace pos {

namespace {

// Stands after "Venta no encontrada: " and similar prefixes, where a database error would put its
// own text.
constexpr const char* kSinFilas = "Query returned no rows";
constexpr const char* kNoEsFactura =
    "Esta venta no es una factura electrónica: solo una factura autorizada por el SRI tiene RIDE";
constexpr const char* kNoEsNotaCreditoAutorizada =
    "La nota de crédito no está autorizada por el SRI (estado: {}): su RIDE se genera cuando el SRI la autorice";
constexpr const char* kFacturaNoAutorizada =
    "La factura no está autorizada por el SRI (estado: {}): su RIDE se genera cuando el SRI la autorice";
constexpr const char* kSinXmlFirmado = "No se encontro XML firmado para esta venta";
constexpr const char* kSinXmlFirmadoNc = "No se encontro XML firmado para esta nota de credito";

// Puts `estado` in place of the first "{}". The template must hold one: without it find gives npos
// and replace throws std::out_of_range.
std::string con_estado(std::string_view plantilla, std::string_view estado) {
  std::string s(plantilla);
  s.replace(s.find("{}"), 2, estado);
  return s;
}

// The buyer's name and details of customer `id`; "CONSUMIDOR FINAL" and
// empty details when there is none or it cannot be read. Lock held.
sri::CompradorRide leer_comprador(Conn& c, std::optional<int64_t> id) {
  sri::CompradorRide r;
  r.nombre = "CONSUMIDOR FINAL";
  if (!id) return r;
  // A missing customer, or a name that is not stored as text, leaves "CONSUMIDOR FINAL" in place.
  try {
    auto st = c.prepare("SELECT nombre FROM clientes WHERE id = ?1");
    st.bind(1, *id);
    if (st.step() && st.tipo(0) == SQLITE_TEXT) r.nombre = st.text(0);
  } catch (const DbError&) {
  }
  // The details have a query and a catch of their own, so a failure here still leaves the name
  // read above. COALESCE turns a NULL detail into empty text.
  try {
    auto st = c.prepare(
        "SELECT COALESCE(identificacion,''), COALESCE(direccion,''), COALESCE(email,''), COALESCE(telefono,'') "
        "FROM clientes WHERE id = ?1");
    st.bind(1, *id);
    if (st.step()) {
      r.identificacion = st.text(0);
      r.direccion = st.text(1);
      r.email = st.text(2);
      r.telefono = st.text(3);
    }
  } catch (const DbError&) {
  }
  return r;
}

// Every setting, key to value. Lock held; throws DbError.
sri::Configuracion leer_configuracion(Conn& c) {
  sri::Configuracion m;
  auto st = c.prepare("SELECT key, value FROM config");
  while (st.step()) m[st.text(0)] = st.text(1);
  return m;
}

// A stored "YYYY-MM-DD[ hh:mm:ss]" as DD/MM/YYYY; any other text unchanged.
std::string fecha_ddmmaaaa(const std::string& f) {
  // "2024-03-05 14:30:00" is cut at the space to "2024-03-05" and becomes "05/03/2024"; without a
  // space the whole text is taken. Only the length and the two dashes are tested, not the digits.
  std::string d = f.substr(0, f.find(' '));
  if (d.size() == 10 && d[4] == '-' && d[7] == '-') return d.substr(8, 2) + "/" + d.substr(5, 2) + "/" + d.substr(0, 4);
  return f;
}

// A unit factor in its shortest form: 12, 2.5.
std::string factor_corto(double f) {
  char buf[64];
  // %g drops trailing zeros, and 15 digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
  std::snprintf(buf, sizeof buf, "%.15g", f);
  return buf;
}

// Writes the RIDE to a new private file whose name starts with `base` and
// answers the path.
Result<std::filesystem::path> guardar(const Context& ctx, const std::string& base, const std::vector<uint8_t>& pdf) {
  auto ruta = pdf::guardar_pdf_temporal(carpeta_temporal(ctx.data_dir), base, pdf);
  if (!ruta) return fail("Error guardando PDF: " + ruta.error());
  return *ruta;
}

}  // namespace

// nullopt means the RIDE may be made. The document type is tested first, so a sale that is not an
// invoice gets that message whatever its SRI state.
std::optional<std::string> negativa_ride_factura(std::string_view tipo_documento, std::string_view estado_sri) {
  if (tipo_documento != "FACTURA") return kNoEsFactura;
  if (estado_sri != "AUTORIZADA") return con_estado(kFacturaNoAutorizada, estado_sri);
  return std::nullopt;
}

// Answers the PDF together with the number that names it. The inner block ends before rendering,
// so other commands can use the database meanwhile; everything the renderer needs must therefore
// be copied into the locals declared above it.
Result<RideFactura> ride_de_factura(Context& ctx, int64_t venta_id) {
  Venta venta;
  std::optional<std::string> fecha_autorizacion;
  std::vector<sri::LineaRide> lineas;
  sri::CompradorRide comprador;
  sri::Configuracion config;
  bool obligado = false;
  {
    auto db = ctx.db->lock();
    try {
      auto st = db->prepare(R"(SELECT id, numero, cliente_id, fecha, subtotal_sin_iva, subtotal_con_iva,
          descuento, iva, total, forma_pago, monto_recibido, cambio, estado, tipo_documento, estado_sri,
          autorizacion_sri, clave_acceso, observacion, numero_factura, establecimiento, punto_emision,
          fecha_autorizacion FROM ventas WHERE id = ?1)");
      st.bind(1, venta_id);
      if (!st.step()) return fail(std::string("Venta no encontrada: ") + kSinFilas);
      venta = filas::leer<Venta>(st, filas::Rigor::Tipada, {{"estado_sri", "NO_APLICA"}});
      // Read by position: fecha_autorizacion is the last of the 22 columns selected, so a column
      // added before it shifts this index. A value that is not text leaves the date unset.
      if (st.tipo(21) == SQLITE_TEXT) fecha_autorizacion = st.text(21);
    } catch (const std::exception& e) {
      return fail(std::string("Venta no encontrada: ") + e.what());
    }
    // Asked before the lines, customer and settings are read, so a refused sale costs a single
    // query.
    if (auto no = negativa_ride_factura(venta.tipo_documento, venta.estado_sri)) return fail(*no);
    try {
      // A product without a code shows its id as the code, and a line without a unit factor counts
      // as factor 1.
      auto st = db->prepare(R"(SELECT d.cantidad, d.precio_unitario, d.descuento, d.iva_porcentaje,
          COALESCE(p.codigo, CAST(d.producto_id AS TEXT)) AS codigo, p.nombre, d.unidad_nombre,
          COALESCE(d.factor_unidad, 1) AS factor_unidad
          FROM venta_detalles d JOIN productos p ON d.producto_id = p.id WHERE d.venta_id = ?1 ORDER BY d.id)");
      st.bind(1, venta_id);
      while (st.step()) {
        sri::LineaRide l;
        l.cantidad = st.num(0);
        l.precio_unitario = st.num(1);
        l.descuento = st.num(2);
        l.iva_porcentaje = st.num(3);
        l.codigo = st.text(4);
        l.descripcion = st.is_null(5) ? "?" : st.text(5);
        auto unidad = st.opt_text(6);
        double factor = st.num(7);
        // The unit is added to the description, with its factor only when above 1: "CAJA" with
        // factor 12 adds " (CAJA x12)", while "UNIDAD" with factor 1 adds " (UNIDAD)".
        if (unidad && !unidad->empty())
          l.descripcion += factor > 1 ? " (" + *unidad + " x" + factor_corto(factor) + ")" : " (" + *unidad + ")";
        // The discount is an amount for the whole line, not per unit: 3 at 2.50 less 0.50 gives
        // 7.00.
        l.subtotal = l.cantidad * l.precio_unitario - l.descuento;
        lineas.push_back(std::move(l));
      }
      comprador = leer_comprador(*db, venta.cliente_id);
      // leer_comprador leaves this field alone, because the remark belongs to the sale and not to
      // the customer. It has to be set after the call, which replaces the whole struct.
      comprador.observacion = venta.observacion.value_or("");
      config = leer_configuracion(*db);
      obligado = sri::obligado_contabilidad(*db);
    } catch (const DbError& e) {
      return fail(e.what());
    }
  }
  // The nullopt is the modified document, which only a credit note has.
  auto pdf = sri::renderizar_ride_factura_nc(venta, lineas, comprador, config, fecha_autorizacion, "FACTURA",
                                             std::nullopt, obligado);
  if (!pdf) return fail(pdf.error());
  // The invoice number is preferred; a sale without one falls back to its own number.
  return RideFactura{std::move(*pdf), venta.numero_factura.value_or(venta.numero)};
}

namespace {

struct RideVentaArgs {
  int64_t venta_id{};
  POS_RECORD(RideVentaArgs, POS_ALL, POS_REQ(venta_id))
};

// The number passes through nombre_archivo_seguro because it becomes part of a file name.
Result<std::string> generar_ride_pdf(Context& ctx, RideVentaArgs a) {
  auto r = ride_de_factura(ctx, a.venta_id);
  if (!r) return fail(r.error());
  auto ruta = guardar(ctx, "RIDE-" + pdf::nombre_archivo_seguro(r->numero), r->pdf);
  if (!ruta) return fail(ruta.error());
  return ruta->string();
}

// Goes through generar_ride_pdf, so each call renders and saves again instead of opening an
// earlier file. When the viewer does not start, the PDF is already on disk but the caller gets the
// error, not the path.
Result<std::string> imprimir_ride(Context& ctx, RideVentaArgs a) {
  auto ruta = generar_ride_pdf(ctx, a);
  if (!ruta) return ruta;
  if (!pdf::abrir_documento(ctx, *ruta, abrir_con_programa_predeterminado)) return fail("Error abriendo PDF: no se pudo iniciar el visor de documentos");
  return ruta;
}

struct RideNcArgs {
  int64_t nc_id{};
  POS_RECORD(RideNcArgs, POS_ALL, POS_REQ(nc_id))
};

// Follows the steps of ride_de_factura with one more query, for the invoice that the note
// modifies. Unlike generar_ride_pdf, it also opens the document before answering the path.
Result<std::string> generar_ride_nc_pdf(Context& ctx, RideNcArgs a) {
  Venta nota;
  std::vector<sri::LineaRide> lineas;
  sri::CompradorRide comprador;
  sri::Configuracion config;
  sri::DocumentoModificadoRide modificado;
  bool obligado = false;
  {
    auto db = ctx.db->lock();
    // Filled by the first query and used by the second to find the original invoice.
    int64_t venta_id = 0;
    try {
      auto st = db->prepare(R"(SELECT numero, venta_id, motivo, fecha, cliente_id, estado_sri, autorizacion_sri,
          clave_acceso, total, subtotal_sin_iva, subtotal_con_iva, iva, numero_factura_nc
          FROM notas_credito WHERE id = ?1)");
      st.bind(1, a.nc_id);
      if (!st.step()) return fail(std::string("Nota de credito no encontrada: ") + kSinFilas);
      nota.id = a.nc_id;
      nota.numero = st.text(0);
      venta_id = st.i64(1);
      // The reason of the note travels as the observation: it is copied below both to the modified
      // document's `motivo` and to the buyer's `observacion`.
      nota.observacion = st.text(2);
      nota.fecha = st.text(3);
      nota.cliente_id = st.i64(4);
      // A state that is not text counts as "PENDIENTE", so the check after this block refuses the
      // note and the message still shows a state.
      nota.estado_sri = st.tipo(5) == SQLITE_TEXT ? st.text(5) : "PENDIENTE";
      nota.autorizacion_sri = st.opt_text(6);
      nota.clave_acceso = st.opt_text(7);
      nota.total = st.num(8);
      nota.subtotal_sin_iva = st.num(9);
      nota.subtotal_con_iva = st.num(10);
      nota.iva = st.num(11);
      // This is the number of the note itself, not that of the invoice it modifies, which goes in
      // `modificado`.
      nota.numero_factura = st.opt_text(12);
      nota.estado = "COMPLETADA";
      nota.tipo_documento = "NOTA_CREDITO";
    } catch (const std::exception& e) {
      return fail(std::string("Nota de credito no encontrada: ") + e.what());
    }
    // The same rule as for invoices, tested here directly because negativa_ride_factura would turn
    // down any type other than FACTURA.
    if (nota.estado_sri != "AUTORIZADA") return fail(con_estado(kNoEsNotaCreditoAutorizada, nota.estado_sri));
    try {
      auto st = db->prepare("SELECT COALESCE(numero_factura, numero), fecha FROM ventas WHERE id = ?1");
      st.bind(1, venta_id);
      if (!st.step()) return fail(std::string("Factura original no encontrada: ") + kSinFilas);
      modificado.cod_doc_modificado = "01";
      modificado.num_doc_modificado = st.text(0);
      modificado.fecha_doc_modificado = fecha_ddmmaaaa(st.text(1));
      modificado.motivo = nota.observacion.value_or("");
    } catch (const std::exception& e) {
      return fail(std::string("Factura original no encontrada: ") + e.what());
    }
    try {
      auto st = db->prepare(R"(SELECT p.codigo, p.nombre, d.cantidad, d.precio_unitario, d.descuento,
          d.iva_porcentaje FROM nota_credito_detalles d JOIN productos p ON d.producto_id = p.id
          WHERE d.nota_credito_id = ?1 ORDER BY d.id)");
      st.bind(1, a.nc_id);
      while (st.step()) {
        sri::LineaRide l;
        // A product without a code prints "SIN-COD" here, where the invoice query falls back to
        // the product id.
        l.codigo = st.opt_text(0).value_or("SIN-COD");
        l.descripcion = st.text(1);
        l.cantidad = st.num(2);
        l.precio_unitario = st.num(3);
        l.descuento = st.num(4);
        l.iva_porcentaje = st.num(5);
        l.subtotal = l.cantidad * l.precio_unitario - l.descuento;
        lineas.push_back(std::move(l));
      }
      comprador = leer_comprador(*db, nota.cliente_id);
      comprador.observacion = nota.observacion.value_or("");
      config = leer_configuracion(*db);
      obligado = sri::obligado_contabilidad(*db);
    } catch (const DbError& e) {
      return fail(e.what());
    }
  }
  // A note passes `modificado`, and nullopt where an invoice gives its authorisation date, which
  // the query above does not select.
  auto pdf = sri::renderizar_ride_factura_nc(nota, lineas, comprador, config, std::nullopt, "NOTA DE CREDITO",
                                             modificado, obligado);
  if (!pdf) return fail(pdf.error());
  auto ruta = guardar(ctx, "RIDE-NC-" + pdf::nombre_archivo_seguro(nota.numero_factura.value_or(nota.numero)), *pdf);
  if (!ruta) return fail(ruta.error());
  if (!pdf::abrir_documento(ctx, *ruta, abrir_con_programa_predeterminado)) return fail("Error abriendo PDF: no se pudo iniciar el visor de documentos");
  return ruta->string();
}

// No SRI state is asked for: any sale with a stored signed XML answers it. An unknown sale, a
// NULL, a value that is not text and a database error all give the same message.
Result<std::string> obtener_xml_firmado(Context& ctx, RideVentaArgs a) {
  auto db = ctx.db->lock();
  try {
    auto st = db->prepare("SELECT xml_firmado FROM ventas WHERE id = ?1 AND xml_firmado IS NOT NULL");
    st.bind(1, a.venta_id);
    if (!st.step() || st.tipo(0) != SQLITE_TEXT) return fail(kSinXmlFirmado);
    return st.text(0);
  } catch (const DbError&) {
    return fail(kSinXmlFirmado);
  }
}

// A credit note's own signed XML (not its invoice's): what the note's "XML"
// download saves.
Result<std::string> obtener_xml_firmado_nc(Context& ctx, RideNcArgs a) {
  auto db = ctx.db->lock();
  try {
    auto st = db->prepare("SELECT xml_firmado FROM notas_credito WHERE id = ?1 AND xml_firmado IS NOT NULL");
    st.bind(1, a.nc_id);
    if (!st.step() || st.tipo(0) != SQLITE_TEXT) return fail(kSinXmlFirmadoNc);
    return st.text(0);
  } catch (const DbError&) {
    return fail(kSinXmlFirmadoNc);
  }
}

struct VentasSinAutorizarArgs {
  std::string fecha_desde;
  std::string fecha_hasta;
  bool incluir_rechazadas = false;
  POS_RECORD(VentasSinAutorizarArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta), POS_REQ(incluir_rechazadas))
};

// The day range is compared on the stored text from the start of the first
// day to the start of the day after the last, so the date index serves it
// (and the state, true of nearly every sale, is kept off the index choice).
Result<json> listar_ventas_sin_autorizar(Context& ctx, VentasSinAutorizarArgs a) {
  // For 2024-03-01 to 2024-03-31 the limits are '2024-03-01' and '2024-04-01', so a sale at
  // '2024-03-31 23:59:59' is in. A date SQLite cannot read makes date() NULL, no comparison holds
  // and the list is empty. The NOT drops authorised invoices only; a NOTA_VENTA is listed whatever
  // its SRI state.
  static constexpr const char* kConRechazadas = R"(SELECT v.id, v.numero, v.fecha, v.total,
      COALESCE(v.tipo_documento, 'NOTA_VENTA') AS td, COALESCE(v.estado_sri, 'NO_APLICA') AS es,
      COALESCE(c.nombre, '') AS cliente
      FROM ventas v LEFT JOIN clientes c ON v.cliente_id = c.id
      WHERE v.fecha >= date(?1) AND v.fecha < date(?2, '+1 day')
        AND +v.estado = 'COMPLETADA'
        AND NOT (v.tipo_documento = 'FACTURA' AND v.estado_sri = 'AUTORIZADA')
      ORDER BY v.fecha ASC)";
  // The same query with one more test, so a change to either must be made in both: one loop reads
  // their columns by position. The COALESCE in that test matters, since NULL != 'RECHAZADA' is not
  // true in SQL and would drop a sale without a state.
  static constexpr const char* kSinRechazadas = R"(SELECT v.id, v.numero, v.fecha, v.total,
      COALESCE(v.tipo_documento, 'NOTA_VENTA') AS td, COALESCE(v.estado_sri, 'NO_APLICA') AS es,
      COALESCE(c.nombre, '') AS cliente
      FROM ventas v LEFT JOIN clientes c ON v.cliente_id = c.id
      WHERE v.fecha >= date(?1) AND v.fecha < date(?2, '+1 day')
        AND +v.estado = 'COMPLETADA'
        AND NOT (v.tipo_documento = 'FACTURA' AND v.estado_sri = 'AUTORIZADA')
        AND COALESCE(v.estado_sri, 'NO_APLICA') != 'RECHAZADA'
      ORDER BY v.fecha ASC)";
  auto db = ctx.db->lock();
  json lista = json::array();
  // An error thrown here or by the binds leaves the function; only one raised while stepping is
  // turned into a shorter list.
  auto st = db->prepare(a.incluir_rechazadas ? kConRechazadas : kSinRechazadas);
  st.bind(1, a.fecha_desde);
  st.bind(2, a.fecha_hasta);
  try {
    while (st.step()) {
      // SQLite types each value, not the column, so every cell is tested before it is read. The
      // total may be stored as an integer or as a float.
      if (st.tipo(0) != SQLITE_INTEGER || st.tipo(1) != SQLITE_TEXT || st.tipo(2) != SQLITE_TEXT ||
          (st.tipo(3) != SQLITE_INTEGER && st.tipo(3) != SQLITE_FLOAT) || st.tipo(4) != SQLITE_TEXT ||
          st.tipo(5) != SQLITE_TEXT || st.tipo(6) != SQLITE_TEXT)
        continue;  // a row that cannot be read is left out
      double total = st.num(3);
      // Keys in ascending order, as the front end has always received them.
      json fila = json::object();
      fila["cliente_nombre"] = st.text(6);
      fila["estado_sri"] = st.text(5);
      fila["fecha"] = st.text(2);
      fila["id"] = st.i64(0);
      fila["numero"] = st.text(1);
      fila["tipo_documento"] = st.text(4);
      // JSON has no infinity or NaN, so such a total is sent as null.
      fila["total"] = std::isfinite(total) ? json(total) : json(nullptr);
      lista.push_back(std::move(fila));
    }
  } catch (const DbError&) {
    // A failure while stepping ends the list with the rows read so far.
  }
  return lista;
}

}  // namespace

// ride_de_factura is not registered: it answers PDF bytes and is called as a plain function, while
// the commands here answer a path, the XML text or a JSON list.
void register_ride(CommandRegistry& reg) {
  reg.add({"listar_ventas_sin_autorizar", Modo::Sync, 14}, listar_ventas_sin_autorizar);
  reg.add({"generar_ride_pdf", Modo::Sync, 14}, generar_ride_pdf);
  reg.add({"imprimir_ride", Modo::Sync, 14}, imprimir_ride);
  reg.add({"generar_ride_nc_pdf", Modo::Sync, 14}, generar_ride_nc_pdf);
  reg.add({"obtener_xml_firmado", Modo::Sync, 14}, obtener_xml_firmado);
  reg.add({"obtener_xml_firmado_nc", Modo::Sync, 14}, obtener_xml_firmado_nc);
}

}  // namespace pos
