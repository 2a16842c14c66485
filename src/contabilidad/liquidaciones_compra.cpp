// Purchase settlements: what the business bought from a supplier who issues
// no invoice, line by line. Created, listed and voided here; emission, RIDE
// and e-mail elsewhere in this area.
#include <fmt/format.h>

#include "reglas/ciclo_documento.hpp"
#include "contabilidad/documentos_contables.hpp"
#include "sri/importes.hpp"
#include "util/money.hpp"

namespace pos::contabilidad {

namespace {

// One line as the caller sends it. The discount is an amount of money for the whole line, not a
// percentage and not per unit: linea_invalida compares it with quantity times price.
struct ItemLiquidacionInput {
  std::optional<std::string> codigo;
  std::string descripcion;
  double cantidad = 0;
  double precio_unitario = 0;
  double descuento = 0;
  double iva_porcentaje = 0;
  POS_RECORD(ItemLiquidacionInput, POS_ALL, POS_OPT(codigo), POS_REQ(descripcion), POS_REQ(cantidad),
             POS_REQ(precio_unitario), POS_DEF(descuento), POS_DEF(iva_porcentaje))
};

// Carries no totals: crear_liquidacion_compra works them out from the items, so the stored amounts
// cannot disagree with what the caller believed they were.
struct NuevaLiquidacionCompra {
  int64_t proveedor_id = 0;
  std::optional<std::string> forma_pago;
  std::optional<std::string> observacion;
  std::vector<ItemLiquidacionInput> items;
  POS_RECORD(NuevaLiquidacionCompra, POS_ALL, POS_REQ(proveedor_id), POS_OPT(forma_pago), POS_OPT(observacion),
             POS_REQ(items))
};

struct CrearLiquidacionArgs {
  NuevaLiquidacionCompra input;
  POS_RECORD(CrearLiquidacionArgs, POS_ALL, POS_REQ(input))
};

// One row of the listing. Everything comes from the query except acciones, which is derived from
// the voided flag, the state and whether a signed XML is stored.
struct LiquidacionCompraResumen {
  int64_t id = 0;
  std::optional<std::string> numero;
  std::string fecha_emision;
  std::string proveedor_nombre;
  std::optional<std::string> proveedor_ruc;
  double total = 0;
  std::string estado_sri;
  std::optional<std::string> numero_factura;
  bool anulada = false;
  AccionesDocumentoContable acciones;
  POS_RECORD(LiquidacionCompraResumen, POS_ALL, POS_REQ(id), POS_OPT(numero), POS_REQ(fecha_emision),
             POS_REQ(proveedor_nombre), POS_OPT(proveedor_ruc), POS_REQ(total), POS_REQ(estado_sri),
             POS_OPT(numero_factura), POS_REQ(anulada), POS_REQ(acciones))
};

struct ListarLiquidacionesCompraArgs {
  std::string fecha_desde;
  std::string fecha_hasta;
  POS_RECORD(ListarLiquidacionesCompraArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta))
};

struct LiquidacionCompraIdArgs {
  int64_t id = 0;
  POS_RECORD(LiquidacionCompraIdArgs, POS_ALL, POS_REQ(id))
};

// Why line `n` (from 1) cannot be bought as given, or nothing.
std::optional<std::string> linea_invalida(size_t n, const ItemLiquidacionInput& l) {
  const std::string producto = fmt::format("del producto {}", n);
  // Runs before the comparisons below, so they work on amounts already accepted; the first bad
  // one, in this order, gives the message.
  if (auto e = primer_importe_no_negativo_invalido({{"La cantidad " + producto, l.cantidad},
                                                    {"El precio unitario " + producto, l.precio_unitario},
                                                    {"El descuento " + producto, l.descuento},
                                                    {"El IVA " + producto, l.iva_porcentaje}}))
    return e;
  // Zero passes the non-negative check above but buys nothing, so it needs its own refusal.
  if (!(l.cantidad > 0)) return fmt::format("La cantidad {} debe ser mayor a 0", producto);
  // Both sides are rounded to cents so that binary noise in the product cannot refuse a discount
  // equal to the line. With 3 units at 1.15 the line is worth 3.45: a discount of 3.45 passes and
  // leaves nothing to pay, 3.46 is refused.
  if (round_cents(l.descuento) > round_cents(l.cantidad * l.precio_unitario))
    return fmt::format("El descuento {} ({}) supera el valor de la línea ({}): corríjalo", producto,
                       dos_decimales(l.descuento), dos_decimales(round_cents(l.cantidad * l.precio_unitario)));
  return std::nullopt;
}

// A settlement's totals: those its electronic document will declare.
struct TotalesLiquidacion {
  double subtotal = 0;
  double descuento = 0;
  double iva = 0;
  double total = 0;
  POS_RECORD(TotalesLiquidacion, POS_ALL, POS_REQ(subtotal), POS_REQ(descuento), POS_REQ(iva), POS_REQ(total))
};

// Each line's base and VAT at its own rate, in cents, by the one rule of the
// electronic documents; the refusal of the first line that cannot be bought.
Result<TotalesLiquidacion> totales_liquidacion(const std::vector<ItemLiquidacionInput>& items) {
  std::vector<LineaComprobanteSri> lineas;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& l = items[i];
    // Messages count products from 1, the index from 0. The first refused line ends the
    // calculation, so no partial totals come out.
    if (auto e = linea_invalida(i + 1, l)) return fail(TipoError::Invalido, *e);
    LineaComprobanteSri s;
    s.codigo = l.codigo.value_or("");
    s.descripcion = l.descripcion;
    s.cantidad = l.cantidad;
    s.precio_unitario = l.precio_unitario;
    s.descuento = l.descuento;
    s.iva_porcentaje = l.iva_porcentaje;
    lineas.push_back(std::move(s));
  }
  auto importes = calcular_importes_sri(lineas, 0);
  if (!importes) return fail(importes.error());
  TotalesLiquidacion t;
  t.subtotal = importes->totalSinImpuestos;
  t.descuento = importes->totalDescuento;
  // VAT is taken as the difference rather than added up again, so subtotal plus VAT gives the
  // total: 23.00 less 20.00 stores 3.00. Rounding drops the residue the subtraction of doubles can
  // leave.
  t.iva = round_cents(importes->importeTotal - t.subtotal);
  t.total = importes->importeTotal;
  return t;
}

struct CalcularLiquidacionArgs {
  std::vector<ItemLiquidacionInput> items;
  POS_RECORD(CalcularLiquidacionArgs, POS_ALL, POS_REQ(items))
};

// What the settlement form shows while it is written: the totals creating it
// would store. Reads nothing.
Result<TotalesLiquidacion> calcular_liquidacion_compra(Context&, CalcularLiquidacionArgs a) {
  // Shares its calculation with creation, which keeps the preview equal to what is stored. An
  // empty list is not turned away here, whereas crear_liquidacion_compra refuses it.
  return totales_liquidacion(a.items);
}

// The settlement and its lines in one transaction, at totales_liquidacion.
Result<int64_t> crear_liquidacion_compra(Context& ctx, CrearLiquidacionArgs a) {
  const NuevaLiquidacionCompra& n = a.input;
  const std::string usuario = usuario_de_sesion(ctx);
  if (n.items.empty()) return fail(TipoError::Invalido, "Agregue al menos un producto a la liquidación");
  // Checked and computed before the database is locked, so a refused line costs no lock and opens
  // no transaction.
  auto totales = totales_liquidacion(n.items);
  if (!totales) return fail(totales.error());
  const double subtotal = totales->subtotal;
  const double iva = totales->iva;
  const double total = totales->total;
  const std::string forma_pago = n.forma_pago.value_or("EFECTIVO");

  auto db = ctx.db->lock();
  Conn& c = *db;
  // Covers the header and its lines: each failure below returns before the commit, so a settlement
  // is not left with only some of its lines.
  Transaction tx(c);
  int64_t id = 0;
  try {
    c.run(R"(INSERT INTO liquidaciones_compra (proveedor_id, subtotal_sin_impuestos, total_descuento, iva, total,
               forma_pago, usuario, observacion) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))",
          n.proveedor_id, subtotal, totales->descuento, iva, total, forma_pago, usuario, n.observacion);
    // Must be read before the lines are inserted, since each of those inserts would replace the
    // last row id.
    id = c.last_insert_id();
  } catch (const DbError& e) {
    // The failed constraint is recognised by the text of the database's message. It is reported as
    // a missing supplier, something the user can correct; other errors stay internal and keep
    // their own text.
    if (std::string_view(e.what()).find("FOREIGN KEY") != std::string_view::npos)
      return fail(TipoError::NoEncontrado, "Error creando liquidación: el proveedor no existe. Elija un proveedor registrado.");
    return fail(TipoError::Interno, std::string("Error creando liquidación: ") + e.what());
  }
  try {
    // Lines are stored with the figures as entered, unrounded, and tied to the header by its id.
    for (const auto& l : n.items)
      c.run(R"(INSERT INTO liquidacion_compra_detalles (liquidacion_id, codigo, descripcion, cantidad,
                 precio_unitario, descuento, iva_porcentaje) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))",
            id, l.codigo, l.descripcion, l.cantidad, l.precio_unitario, l.descuento, l.iva_porcentaje);
  } catch (const DbError& e) {
    return fail(TipoError::Interno, std::string("Error guardando detalle: ") + e.what());
  }
  tx.commit();
  return id;
}

// Newest first, voided ones included; the day of the emission between the
// two days given, both included (through the index on fecha_emision).
Result<std::vector<LiquidacionCompraResumen>> listar_liquidaciones_compra(Context& ctx, ListarLiquidacionesCompraArgs a) {
  auto db = ctx.db->lectura();
  // The upper bound is the day after the last one, exclusive, because stored dates may carry a
  // time: for 2024-05-31 the limit is 2024-06-01, so "2024-05-31 18:40:00" is included. A text
  // SQLite cannot read as a date becomes NULL and matches no row. The column order fixes the
  // indexes read below.
  auto st = db->prepare(R"(SELECT l.id, l.numero, l.fecha_emision, p.nombre, p.ruc, l.total, l.estado_sri,
             l.numero_factura, l.anulada, l.xml_firmado IS NOT NULL
      FROM liquidaciones_compra l JOIN proveedores p ON p.id = l.proveedor_id
      WHERE l.fecha_emision >= date(?1) AND l.fecha_emision < date(?2, '+1 day')
      ORDER BY l.fecha_emision DESC, l.id DESC)");
  st.bind(1, a.fecha_desde).bind(2, a.fecha_hasta);
  std::vector<LiquidacionCompraResumen> out;
  while (st.step()) {
    LiquidacionCompraResumen r;
    r.id = st.i64(0);
    r.numero = st.opt_text(1);
    r.fecha_emision = st.text(2);
    r.proveedor_nombre = st.text(3);
    r.proveedor_ruc = st.opt_text(4);
    r.total = st.num(5);
    // A row without a state is shown as "NO_APLICA", and that same value goes on to the actions
    // below.
    r.estado_sri = st.is_null(6) ? "NO_APLICA" : st.text(6);
    r.numero_factura = st.opt_text(7);
    r.anulada = st.opt_i64(8).value_or(0) != 0;
    // Needs r.anulada and r.estado_sri already filled in. Column 9 is the test for a signed XML,
    // so the query brings back a flag instead of the document.
    r.acciones = acciones_documento_contable(
        {reglas::TipoDocumento::LiquidacionCompra, r.anulada, r.estado_sri, st.opt_i64(9).value_or(0) != 0});
    out.push_back(std::move(r));
  }
  return out;
}

// Hands the work to the routine shared by the accounting documents, giving it the document type,
// the table and the message for an id that is not found.
Result<std::nullptr_t> anular_liquidacion_compra(Context& ctx, LiquidacionCompraIdArgs a) {
  return anular_documento_contable(ctx, reglas::TipoDocumento::LiquidacionCompra, "liquidaciones_compra",
                                   "Liquidación no encontrada", a.id);
}

}  // namespace

// Publishes the four commands. Those built with con_permiso require a session and the documents
// permission, each with its own refusal text.
void register_liquidaciones_compra(CommandRegistry& reg) {
  const auto con_permiso = [](std::string_view nombre) {
    return Declaracion{nombre, Modo::Sync, Area::Contabilidad}
        .con_sesion(kSinSesionDocumentos)
        .con_permiso(kPermisoDocumentos, kSinPermisoDocumentos);
  };
  reg.add(con_permiso("contabilidad_crear_liquidacion_compra"), crear_liquidacion_compra);
  reg.add(con_permiso("contabilidad_calcular_liquidacion_compra"), calcular_liquidacion_compra);
  // Declared apart from the others because it asks for a different permission, gestionar_compras.
  // It is marked read-only, in keeping with the lectura() connection its handler uses.
  reg.add(Declaracion{"contabilidad_listar_liquidaciones_compra", Modo::Sync, Area::Contabilidad}.con_permiso("gestionar_compras").solo_lectura(), listar_liquidaciones_compra);
  // The declared event names the same document type that anular_liquidacion_compra passes on; the
  // two must change together.
  reg.add(con_permiso("contabilidad_anular_liquidacion_compra").evento_de(reglas::TipoDocumento::LiquidacionCompra, reglas::Evento::Anular), anular_liquidacion_compra);
}

}  // namespace pos::contabilidad
