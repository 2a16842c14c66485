// imprimir_orden_servicio_pdf: the order's sheet or quotation as a PDF in the
// user's temporary folder, opened with the viewer. Only reads.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "printing/guardar_pdf.hpp"
#include "app/ajustes.hpp"
#include "db/fallos_de_registro.hpp"
#include "db/filas.hpp"
#include "pdf/salida.hpp"
#include "printing/orden_servicio_pdf.hpp"
#include "servicio_tecnico/cobro.hpp"
#include "servicio_tecnico/impresion_orden.hpp"
#include "servicio_tecnico/items_orden.hpp"
#include "util/fecha_local.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

using impresion::AbonoImpresion;
using impresion::ItemCotizacionImpresion;
using impresion::PagoImpresion;

// The order row as the sheet reads it: the brand and the diagnosis print
// empty and the warranty 0 when NULL; the two later mileage columns read
// leniently under names of their own.
struct FilaImpresion {
  // Filled by the strict read below. The two later mileage columns have no field here because
  // leer_orden_impresion takes them from the statement separately.
  std::string numero;
  std::optional<std::string> cliente_nombre;
  std::optional<std::string> cliente_telefono;
  std::string tipo_equipo;
  std::string equipo_descripcion;
  std::string equipo_marca;
  std::optional<std::string> equipo_modelo;
  std::optional<std::string> equipo_serie;
  std::optional<std::string> equipo_placa;
  std::optional<std::string> accesorios;
  std::string diagnostico;
  std::string problema_reportado;
  std::optional<std::string> trabajo_realizado;
  std::optional<std::string> observaciones;
  std::string estado;
  std::string fecha_ingreso;
  double presupuesto = 0;
  double monto_final = 0;
  std::optional<int64_t> equipo_kilometraje;
  std::optional<int64_t> equipo_kilometraje_proximo;
  int64_t garantia_dias = 0;
  std::optional<int64_t> venta_id;
  std::optional<std::string> fecha_entrega;
  POS_RECORD(FilaImpresion, POS_ALL, POS_REQ(numero), POS_OPT(cliente_nombre), POS_OPT(cliente_telefono),
             POS_REQ(tipo_equipo), POS_REQ(equipo_descripcion), POS_REQ(equipo_marca), POS_OPT(equipo_modelo),
             POS_OPT(equipo_serie), POS_OPT(equipo_placa), POS_OPT(accesorios), POS_REQ(diagnostico),
             POS_REQ(problema_reportado), POS_OPT(trabajo_realizado), POS_OPT(observaciones), POS_REQ(estado),
             POS_REQ(fecha_ingreso), POS_REQ(presupuesto), POS_REQ(monto_final), POS_OPT(equipo_kilometraje),
             POS_OPT(equipo_kilometraje_proximo), POS_REQ(garantia_dias), POS_OPT(venta_id), POS_OPT(fecha_entrega))
};

// Reads the row in two passes: the strict one fills FilaImpresion, then the two later mileage
// columns are picked up from the same statement, so it must still stand on that row. Throws
// FilaNoEncontrada when no order has this id.
impresion::OrdenServicioImpresion leer_orden_impresion(Conn& c, int64_t id) {
  auto st = c.prepare(R"(SELECT numero, cliente_nombre, cliente_telefono, tipo_equipo, equipo_descripcion,
      COALESCE(equipo_marca, '') AS equipo_marca, equipo_modelo, equipo_serie, equipo_placa, accesorios,
      COALESCE(diagnostico, '') AS diagnostico, problema_reportado, trabajo_realizado, observaciones, estado,
      fecha_ingreso, presupuesto, monto_final, equipo_kilometraje, equipo_kilometraje_proximo,
      equipo_kilometraje_intervalo AS km_intervalo_leido, equipo_kilometraje_salida AS km_salida_leido,
      COALESCE(garantia_dias, 0) AS garantia_dias, venta_id, fecha_entrega
      FROM ordenes_servicio WHERE id = ?1)");
  st.bind_all(id);
  if (!st.step()) throw FilaNoEncontrada("Orden de servicio no encontrada");
  auto f = filas::leer<FilaImpresion>(st, filas::Rigor::TipadaEstricta);
  // The values go in by position, so this order must follow the declaration of
  // OrdenServicioImpresion. Two neighbours of the same type, such as the customer's name and
  // phone, would compile swapped. What follows is set by name.
  impresion::OrdenServicioImpresion o{
      f.numero,         f.cliente_nombre,     f.cliente_telefono,  f.tipo_equipo,   f.equipo_descripcion,
      f.equipo_marca,   f.equipo_modelo,      f.equipo_serie,      f.equipo_placa,  f.accesorios,
      f.diagnostico,    f.problema_reportado, f.trabajo_realizado, f.observaciones, f.estado,
      f.fecha_ingreso,  f.presupuesto,        f.monto_final,       f.equipo_kilometraje,
      f.equipo_kilometraje_proximo};
  // 20 and 21 are positions in the SELECT counted from numero as 0. A column added or removed
  // ahead of them shifts both numbers.
  o.equipo_kilometraje_intervalo = filas::opcional<int64_t>(st, 20, filas::Rigor::Tipada);
  o.equipo_kilometraje_salida = filas::opcional<int64_t>(st, 21, filas::Rigor::Tipada);
  o.garantia_dias = f.garantia_dias;
  o.venta_id = f.venta_id;
  o.fecha_entrega = f.fecha_entrega;
  return o;
}

struct FilaAbono {
  double monto = 0;
  std::string forma_pago;
  std::string fecha;
  POS_RECORD(FilaAbono, POS_ALL, POS_REQ(monto), POS_REQ(forma_pago), POS_REQ(fecha))
};

// Takes the advances in state HOLDING or APLICADO; one in another state stays off the paper.
// Oldest first, and the id settles advances with the same date.
std::vector<AbonoImpresion> abonos_impresos(Conn& c, int64_t orden_id) {
  auto st = c.prepare(R"(SELECT monto, forma_pago, fecha, referencia_pago FROM st_abonos
                         WHERE orden_id = ?1 AND estado IN ('HOLDING', 'APLICADO') ORDER BY fecha, id)");
  st.bind_all(orden_id);
  std::vector<AbonoImpresion> out;
  while (st.step()) {
    auto f = filas::leer<FilaAbono>(st, filas::Rigor::TipadaEstricta);
    // The reference is column 3 of the SELECT and no field of FilaAbono, so it is read apart with
    // the looser check and may be missing.
    out.push_back({f.monto, f.forma_pago, f.fecha, filas::opcional<std::string>(st, 3, filas::Rigor::Tipada)});
  }
  return out;
}

// The payments taken when the order was charged: the sale's payment parts
// but the advances applied to it and the balance left owing; the sale itself
// as one payment when its payment rows cannot be read or there are none.
std::vector<PagoImpresion> leer_pagos(Conn& c, int64_t venta_id) {
  // Two attempts share this list: the detailed payment rows first, then the sale's own total. The
  // second runs only while the list is empty.
  std::vector<PagoImpresion> out;
  try {
    auto st = c.prepare(R"(SELECT monto, forma_pago, referencia FROM pagos_venta
                         WHERE venta_id = ?1 AND forma_pago NOT IN (?2, 'CREDITO') ORDER BY id)");
    // The advance's payment form is bound from the shared constant, so this filter follows it if
    // its text changes. A row with a NULL form is dropped too, since NULL NOT IN (...) is not true
    // in SQL.
    st.bind_all(venta_id, servicio_tecnico::kFormaAbono);
    while (st.step())
      out.push_back({filas::requerida<double>(st, 0, filas::Rigor::TipadaEstricta),
                     filas::requerida<std::string>(st, 1, filas::Rigor::TipadaEstricta),
                     filas::opcional<std::string>(st, 2, filas::Rigor::Tipada)});
  } catch (const DbError& e) {
    tolerar_fallo(e);
    // Rows read before the failure are thrown away. Otherwise a partial list would count as
    // complete and the sale's total would not be tried.
    out.clear();
  }
  if (!out.empty()) return out;
  try {
    auto st = c.prepare("SELECT total, forma_pago FROM ventas WHERE id = ?1");
    st.bind_all(venta_id);
    // A sale that does not exist leaves the list empty, which prints as no payments. The sale row
    // gives no reference, hence the nullopt.
    if (st.step())
      out.push_back({filas::requerida<double>(st, 0, filas::Rigor::TipadaEstricta),
                     filas::requerida<std::string>(st, 1, filas::Rigor::TipadaEstricta), std::nullopt});
  } catch (const DbError& e) {
    tolerar_fallo(e);
    out.clear();
  }
  return out;
}

// The quotation's lines in the order they were added. The figures are read with Rigor::Convertida,
// unlike the strict reads above, and a DbError goes up to the caller.
std::vector<ItemCotizacionImpresion> leer_items(Conn& c, int64_t orden_id) {
  std::vector<ItemCotizacionImpresion> out;
  auto st = c.prepare(R"(SELECT descripcion, cantidad, precio_unitario FROM orden_servicio_items
                         WHERE orden_id = ?1 ORDER BY id)");
  st.bind_all(orden_id);
  while (st.step())
    out.push_back({filas::requerida<std::string>(st, 0, filas::Rigor::Convertida),
                   filas::requerida<double>(st, 1, filas::Rigor::Convertida),
                   filas::requerida<double>(st, 2, filas::Rigor::Convertida)});
  return out;
}

// Days a quotation holds: the setting, or 30 when it is not a whole number of at least 1.
int64_t validez_cotizacion(Conn& c) {
  const int64_t v = ajustes::st_cotizacion_validez_dias(c);
  return v >= 1 ? v : 30;
}

// Both texts may be left out; datos_impresion_orden then takes "ORDEN" and "A4".
struct ImprimirArgs {
  int64_t orden_id{};
  std::optional<std::string> formato{};
  std::optional<std::string> tipo{};
  POS_RECORD(ImprimirArgs, POS_ALL, POS_REQ(orden_id), POS_OPT(formato), POS_OPT(tipo))
};

// Collects the data, renders it and hands the bytes over to be saved and opened. The database lock
// lives inside datos_impresion_orden, so it is already released while the PDF is drawn and the
// viewer starts.
Result<std::string> imprimir_orden_servicio_pdf(Context& ctx, ImprimirArgs a) {
  auto datos = servicio_tecnico::datos_impresion_orden(ctx, a.orden_id, a.formato, a.tipo);
  if (!datos) return std::unexpected(datos.error());
  auto bytes = impresion::renderizar_orden_servicio_pdf(*datos);
  if (!bytes) return std::unexpected(bytes.error());
  // The prefix keeps the quotation and the sheet of one order under different file names. The
  // number passes through nombre_archivo_seguro before it becomes part of a name.
  const std::string base = std::string(datos->cotizacion ? "Cotizacion-" : "OrdenServicio-") +
                           pdf::nombre_archivo_seguro(datos->orden.numero);
  // A person who asked to print is told when no viewer opened, and where the file is.
  return guardar_y_abrir_pdf(ctx, base, *bytes, "Error generando PDF: ", AbrirPdf::Obligatorio);
}

}  // namespace

Result<impresion::DatosOrdenServicioPdf> servicio_tecnico::datos_impresion_orden(
    const Context& ctx, int64_t orden_id, const std::optional<std::string>& formato,
    const std::optional<std::string>& tipo) {
  impresion::DatosOrdenServicioPdf d;
  // Other texts are not refused, they fall back: "cotizacion" selects the quotation, while
  // "presupuesto" gives the plain sheet. The format below works the same way and falls back to A4.
  d.cotizacion = a_mayusculas(tipo.value_or("ORDEN")) == "COTIZACION";
  d.ticket = a_mayusculas(formato.value_or("A4")) == "TICKET_80";
  // Ten characters is the length of a year-month-day date, so the time of day is left off.
  d.hoy = ahora_local().substr(0, 10);
  // Held until the function returns, so the order, its advances, its payments and its lines all
  // come from the same moment.
  auto db = ctx.db->lock();
  Conn& c = *db;
  // Just this read turns a DbError into a failed Result. A DbError thrown by abonos_impresos or
  // leer_items leaves the function as an exception.
  try {
    d.orden = leer_orden_impresion(c, orden_id);
  } catch (const DbError& e) {
    return fail(fallo_de_lectura(e));
  }
  d.negocio.nombre = ajustes::nombre_negocio(c);
  d.negocio.ruc = ajustes::ruc(c);
  d.negocio.direccion = ajustes::direccion(c);
  d.negocio.telefono = ajustes::telefono(c);
  d.negocio.leyenda = ajustes::leyenda_orden_servicio(c);
  d.abonos = abonos_impresos(c, orden_id);
  // An order with no linked sale has not been charged through one, so its payments stay empty.
  if (d.orden.venta_id) d.pagos = leer_pagos(c, *d.orden.venta_id);
  // The plain sheet skips this block, so its lines, totals and validity keep the defaults of
  // DatosOrdenServicioPdf.
  if (d.cotizacion) {
    d.items = leer_items(c, orden_id);
    const servicio::TotalesOrden t = servicio::totales_orden(c, orden_id);
    // The sheet shows one subtotal where the totals keep two. The sum is rounded again because
    // adding doubles can leave a tail: 0.1 + 0.2 gives 0.30000000000000004, not 0.3.
    d.subtotal = round_cents(t.subtotal_sin_iva + t.subtotal_con_iva);
    d.iva = t.iva;
    d.total = t.total;
    d.validez_dias = validez_cotizacion(c);
  }
  return d;
}

// Printing asks for a session and for either of the two permissions, so a person who may only view
// orders can print them too.
void register_servicio_tecnico_impresion(CommandRegistry& reg) {
  reg.add(Declaracion{"imprimir_orden_servicio_pdf", Modo::Sync, Area::ServicioTecnico}
              .con_sesion("Debe iniciar sesión para imprimir órdenes de servicio")
              .con_algun_permiso({"gestionar_servicio_tecnico", "ver_servicio_tecnico"}),
          imprimir_orden_servicio_pdf);
}

}  // namespace pos
