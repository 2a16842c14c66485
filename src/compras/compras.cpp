// Purchases entered by hand, their listing, voiding and returns to the
// supplier. Every write of a purchase, a voiding or a return runs in one
// transaction: stock, cost, batches, payable and state change together or not
// at all.
#include "reglas/ciclo_documento.hpp"
#include "compras/compras.hpp"
#include "db/fallos_de_registro.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "app/ajustes.hpp"
#include "app/guards.hpp"
#include "catalogo/productos.hpp"
#include "catalogo/series.hpp"
#include "inventario/inventario_movimientos.hpp"
#include "db/filas.hpp"
#include "db/filas_compras.hpp"
#include "db/idempotencia.hpp"
#include "records/compras.hpp"
#include "reglas/acciones_compra.hpp"
#include "reglas/cantidades.hpp"
#include "sri/codigos_retencion.hpp"
#include "sri/documento_proveedor.hpp"
#include "sri/importes.hpp"
#include "util/fecha_local.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "util/xlsx_reader.hpp"

namespace pos {

// register_compras calls this last, with the same registry it fills with the commands below.
void agregar_xml_compras(CommandRegistry& reg);

namespace {

using filas::Rigor;

// Tolerances of the purchase computations, which are not rounded.
constexpr double kTolAnulacion = 0.001;
// Slack for quantities held as doubles: a return may pass the pending quantity or the stock by
// this much, and costo_promedio_sin_compra treats a remainder this small as no stock at all.
constexpr double kTolCantidad = 0.0001;

// Trims the text and folds blank into absent, so the code below has a single case for "not given".
// The trimmed copy is what gets checked and stored.
std::optional<std::string> no_vacio(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  std::string t = recortar_blancos(*s);
  if (t.empty()) return std::nullopt;
  return t;
}

// The first `n` characters of a key, for the refusals that quote it.

bool permite_stock_negativo(Conn& c) {
  // Asked only after the caller's own force flag has failed to settle the matter, by the voiding
  // and by the return of goods.
  return ajustes::permitir_anulacion_stock_negativo(c);
}

// A missing product, a NULL stock and a failed read all count as 0. The guards that call this then
// see nothing available and list the product as short.
double stock_de(Conn& c, int64_t producto_id) {
  double s = 0;
  ignorar_fallo([&] { s = c.scalar_num("SELECT stock_actual FROM productos WHERE id = ?1", producto_id).value_or(0); });
  return s;
}

// An expiry batch a purchase raised, with what it still holds.
struct LoteDeCompra {
  int64_t id = 0;
  double cantidad = 0;
  POS_RECORD(LoteDeCompra, POS_ALL, POS_REQ(id), POS_REQ(cantidad))
};
// The order by id is what makes bajar_lotes_compra take from the oldest batch first.
constexpr const char* kLotesDeCompra =
    "SELECT id, cantidad FROM lotes_caducidad WHERE compra_id = ?1 AND producto_id = ?2 ORDER BY id";

// Takes `cantidad` back out of the expiry batches the purchase raised for the
// product, oldest batch first, never below what a batch still holds.
void bajar_lotes_compra(Conn& c, int64_t compra_id, int64_t producto_id, double cantidad) {
  // The batches are read into memory and the statement is closed before the first UPDATE, so the
  // loop does not change a table it is still reading.
  std::vector<LoteDeCompra> lotes;
  {
    auto st = c.prepare(kLotesDeCompra);
    st.bind_all(compra_id, producto_id);
    while (st.step()) lotes.push_back(filas::leer<LoteDeCompra>(st, Rigor::Libre));
  }
  // With batches holding 3 and 5 and 6 to take out, the first gives 3 and ends at 0, the second
  // gives 3 and keeps 2. If the batches hold less than asked, because units were sold from them,
  // the rest is dropped without an error.
  double resta = cantidad;
  for (const auto& lote : lotes) {
    if (resta <= kEps) break;
    // The inner max treats a batch already below zero as empty; without it the negative amount
    // would be subtracted and would raise the batch.
    double baja = std::min(resta, std::max(lote.cantidad, 0.0));
    if (baja <= 0) continue;
    c.run("UPDATE lotes_caducidad SET cantidad = cantidad - ?1 WHERE id = ?2", baja, lote.id);
    resta -= baja;
  }
}

// Lowers the balance of the purchase's payable that is not voided by `monto`;
// settled at 0.01 or less. A purchase paid in cash has none.
struct SaldoPorPagar {
  int64_t id = 0;
  double saldo = 0;
  POS_RECORD(SaldoPorPagar, POS_ALL, POS_REQ(id), POS_REQ(saldo))
};

// Called by a return with its total including VAT, the same basis as the balance the purchase was
// entered with. A balance of 100.00 less 30.00 stays PENDIENTE at 70.00; less 100.00 or more it
// becomes 0 and PAGADA.
void bajar_cuenta_por_pagar(Conn& c, int64_t compra_id, double monto) {
  SaldoPorPagar cuenta;
  {
    auto st = c.prepare(
        "SELECT id, saldo FROM cuentas_por_pagar WHERE compra_id = ?1 AND estado != 'ANULADA' ORDER BY id LIMIT 1");
    st.bind_all(compra_id);
    // No row means the purchase was not on credit or its payable is voided, and there is nothing
    // to lower.
    if (!st.step()) return;
    cuenta = filas::leer<SaldoPorPagar>(st, Rigor::Libre);
  }
  // Held at 0: a credit larger than what is still owed, for instance after payments, does not
  // leave a negative balance.
  const double saldo = std::max(cuenta.saldo - monto, 0.0);
  c.run("UPDATE cuentas_por_pagar SET saldo = ?1, estado = ?2 WHERE id = ?3", saldo,
        saldo <= 0.01 ? "PAGADA" : "PENDIENTE", cuenta.id);
}

// A product's stock and the cost its average starts from: the stored
// average, or the last cost when no average was ever kept.
struct CostoDeProducto {
  // Both are optional so that each user decides what absence means: revertir_costo_promedio gives
  // up, ingresar_compra_producto starts from the new cost, and the price adjustment of a return
  // counts them as 0.
  std::optional<double> stock_actual;
  std::optional<double> costo;
  POS_RECORD(CostoDeProducto, POS_ALL, POS_OPT(stock_actual), POS_OPT(costo))
};
// Shared by the receipt, the voiding and the price adjustment, so all three start from the same
// idea of a product's cost. The alias gives the expression the name of the record's field.
constexpr const char* kCostoDeProducto =
    "SELECT stock_actual, " POS_COSTO_PROMEDIO("") " AS costo FROM productos WHERE id = ?1";

using filas::kSelectCompra;

std::vector<CompraDetalle> detalles_de_compra(Conn& c, int64_t compra_id) {
  std::vector<CompraDetalle> out;
  auto st = c.prepare(filas::kSelectDetallesCompra);
  st.bind_all(compra_id);
  while (st.step()) out.push_back(filas::leer_detalle_compra(st));
  return out;
}

// --- registrar_compra ---------------------------------------------------------

struct RegistrarCompraArgs {
  NuevaCompra compra;
  POS_RECORD(RegistrarCompraArgs, POS_ALL, POS_REQ(compra))
};

// A line in base units: the pack bought times its factor, at the pack's price
// spread over its units.
struct LineaCompra {
  // Points into the items of the request, so a LineaCompra must not outlive the arguments of
  // registrar_compra.
  const ItemCompra* item = nullptr;
  double cantidad = 0;
  double costo = 0;
  // The four presentation fields stay empty unless the line was really converted, so a stored line
  // with a factor is one whose quantity and cost were derived from it.
  std::optional<int64_t> presentacion_id;
  std::optional<std::string> presentacion_nombre;
  std::optional<double> presentacion_factor;
  std::optional<double> cantidad_presentacion;
  // The line's amount to the cent, as the supplier bills it.
  double subtotal() const { return round_cents(cantidad * costo); }
};

// A purchase pack; one without a factor converts nothing.
struct PresentacionDeCompra {
  std::string nombre;
  std::optional<double> factor;
  POS_RECORD(PresentacionDeCompra, POS_ALL, POS_REQ(nombre), POS_OPT(factor))
};

// Two packs of factor 12 at 24.00 each become 24 units at 2.00, and the line's amount is still
// 48.00. Without a usable pack the line keeps the quantity and price it came with.
LineaCompra en_unidades_base(Conn& c, const ItemCompra& it) {
  // The starting point is the unconverted line; each early return below hands back exactly this.
  LineaCompra l{&it, it.cantidad, it.precio_unitario};
  if (!it.presentacion_id || !it.cantidad_presentacion) return l;
  std::optional<PresentacionDeCompra> pres;
  // A failed read leaves the pack empty and the line unconverted, the same outcome as a pack that
  // is not found.
  ignorar_fallo([&] {
    // Only a purchase pack of the line's own product converts the line: an id
    // from elsewhere (another product's pack, a sale unit) would count the
    // quantity at a factor that is not this product's.
    auto st = c.prepare(R"(SELECT nombre, factor FROM producto_presentaciones
                           WHERE id = ?1 AND producto_id = ?2 AND activo = 1)");
    st.bind_all(*it.presentacion_id, it.producto_id);
    if (st.step()) pres = filas::leer<PresentacionDeCompra>(st, Rigor::Libre);
  });
  // Written as a negated comparison so that a factor that is not a number is turned away too,
  // along with 0 and negatives. The division two steps below relies on it.
  if (!pres || !pres->factor || !(*pres->factor > 0)) return l;
  const double factor = *pres->factor;
  l.cantidad = *it.cantidad_presentacion * factor;
  // The unit cost is not rounded: 10.00 over 12 units stays 0.8333…, and only the line's subtotal
  // goes to the cent. Rounding here would make 12 units add up to 9.96.
  l.costo = it.precio_unitario / factor;
  l.presentacion_id = it.presentacion_id;
  l.presentacion_nombre = pres->nombre;
  l.presentacion_factor = factor;
  l.cantidad_presentacion = it.cantidad_presentacion;
  return l;
}

// A purchase only brings goods in at a cost: a negative quantity, price or
// rate would take stock out and pull the average cost with it.
std::optional<std::string> importes_invalidos(const NuevaCompra& n) {
  // Zero passes, since only negative or otherwise invalid amounts are refused. Items are numbered
  // from 1 in the message, and the first failing one ends the check.
  for (size_t i = 0; i < n.items.size(); ++i) {
    const auto& it = n.items[i];
    // A pack quantity that was not given is checked as 0, which passes.
    auto e = primer_importe_no_negativo_invalido({{"la cantidad", it.cantidad},
                                                  {"el precio unitario", it.precio_unitario},
                                                  {"el porcentaje de IVA", it.iva_porcentaje},
                                                  {"la cantidad de presentaciones", it.cantidad_presentacion.value_or(0)}});
    if (e) return fmt::format("Ítem #{}: {}", i + 1, *e);
  }
  return std::nullopt;
}

// A batch's dates are compared and counted as calendar days: one written any
// other way would break every expiry listing.
std::optional<std::string> fechas_de_lote_invalidas(const NuevaCompra& n) {
  for (size_t i = 0; i < n.items.size(); ++i) {
    const auto& it = n.items[i];
    // A blank date counts as not given and passes; the same no_vacio decides later whether the
    // line raises a batch.
    if (auto f = no_vacio(it.lote_fecha_caducidad); f && !es_fecha_iso(*f))
      return fmt::format("Ítem #{}: Fecha de caducidad inválida: '{}'. Formato esperado: YYYY-MM-DD", i + 1, *f);
    if (auto f = no_vacio(it.lote_fecha_elaboracion); f && !es_fecha_iso(*f))
      return fmt::format("Ítem #{}: Fecha de elaboración inválida: '{}'. Formato esperado: YYYY-MM-DD", i + 1, *f);
  }
  return std::nullopt;
}

// Checks the request, works out the amounts in memory, and only then inserts the header, each line
// with its stock, serials and batch, and the payable. Every refusal returns before the commit, so
// the number taken from the sequence and the stock already raised are undone with the rest.
Result<CompraConDetalles> registrar_compra(Context& ctx, RegistrarCompraArgs a) {
  const NuevaCompra& n = a.compra;
  // These two checks need no data from the database, so they run before the lock is taken.
  if (auto e = importes_invalidos(n)) return fail(TipoError::Invalido, *e);
  if (auto e = fechas_de_lote_invalidas(n)) return fail(TipoError::Invalido, *e);
  // Paid "on credit" is owed whatever the tick box said.
  const bool es_credito = n.es_credito || n.forma_pago == "CREDITO";

  // Held to the end of the function. The duplicate check, the next number and the stock read
  // before each update stay true only while no other command writes in between.
  auto db = ctx.db->lock();
  Conn& c = *db;
  const std::string usuario = nombre_usuario_sesion(ctx);
  Transaction tx(c);
  // A retry whose reply was lost (a phone's, a till's) answers the purchase it
  // recorded and records nothing again.
  if (auto previa = idempotencia::respuesta_previa<CompraConDetalles>(c, ctx, "registrar_compra"))
    return *previa;

  // The type is compared in capitals without surrounding blanks, so " factura " is accepted as
  // FACTURA and stored that way; a missing or blank one becomes INFORMAL.
  std::string tipo = a_mayusculas(recortar_blancos(n.tipo_documento.value_or("")));
  if (tipo.empty()) tipo = "INFORMAL";
  if (tipo != "FACTURA" && tipo != "NOTA_VENTA" && tipo != "INFORMAL")
    return fail(TipoError::Invalido, fmt::format("tipo_documento inválido '{}' (esperado: FACTURA, NOTA_VENTA o INFORMAL)", tipo));
  // An informal purchase drops whatever number was typed, so neither the number check nor the
  // duplicate check by number applies to it.
  const std::optional<std::string> numero_doc = tipo == "INFORMAL" ? std::nullopt : no_vacio(n.numero_factura);
  const std::optional<std::string> clave = no_vacio(n.clave_acceso);
  // A supplier's invoice or sales note is declared in the ATS with its
  // authorisation: the access key, or the number the person types.
  const std::optional<std::string> autorizacion = tipo == "INFORMAL" || clave ? std::nullopt : no_vacio(n.autorizacion);
  if (auto e = numero_de_proveedor_invalido(numero_doc)) return fail(TipoError::Invalido, *e);
  // Holds two layers: a failed result is a bad date, while a good result may still hold no date
  // because none was given. The second case is stored as NULL.
  const auto fecha_emision = fecha_de_documento(n.fecha_emision.value_or(""));
  if (!fecha_emision) return fail(fecha_emision.error());
  // It is registered today: what the ATS of this month would refuse of it is
  // refused now, in the ATS's words.
  if (tipo != "INFORMAL")
    if (auto e = documento_de_compra_no_declarable(c, {.tipo_documento = tipo,
                                                       .numero = numero_doc,
                                                       .fecha_emision = *fecha_emision,
                                                       .registro = dia_local(),
                                                       .autorizacion = clave ? clave : autorizacion,
                                                       .proveedor_id = n.proveedor_id}))
      return fail(TipoError::Invalido, *e);
  // Looks the document up before writing to give a clear refusal. The constraint handling around
  // the INSERT catches what this look-up does not.
  if (auto e = verificar_compra_duplicada(c, n.proveedor_id, numero_doc, tipo, clave)) return fail(TipoError::Invalido, *e);

  // Taken only once the document has passed its checks, and in the same transaction as the INSERT
  // that uses it.
  const std::string numero = siguiente_numero_compra(c);
  // Header, lines and payable count the same base units at the same unit
  // cost, so they always agree.
  std::vector<LineaCompra> lineas;
  // Pairs of VAT rate and line amount in whole cents. Summing integers keeps the header's total
  // free of the drift that adding doubles would bring.
  std::vector<std::pair<double, int64_t>> bases;
  for (const auto& it : n.items) {
    lineas.push_back(en_unidades_base(c, it));
    bases.emplace_back(it.iva_porcentaje, a_centavos(lineas.back().subtotal()));
  }
  // Checked on the converted quantity, since that is what enters stock; half a pack of 12 is 6
  // whole units.
  for (const auto& l : lineas)
    if (l.item->producto_id)
      if (auto e = reglas::cantidad_de_producto_invalida(c, *l.item->producto_id, l.cantidad)) return fail(TipoError::Invalido, std::move(*e));
  // One line of 10.00 at 15 gives a base of 1000 and a VAT of 150 cents, so the header reads
  // 10.00, 1.50 and 11.50. The total is the sum of the two cent figures and therefore always
  // matches them.
  int64_t subtotal_c = 0, iva_c = 0;
  for (const auto& b : bases_por_tarifa(bases)) subtotal_c += b.base, iva_c += b.iva;
  const double subtotal = de_centavos(subtotal_c), iva = de_centavos(iva_c), total = de_centavos(subtotal_c + iva_c);
  // Valid lines can still add up to an amount out of range, so the sums are checked again.
  if (auto e = primer_importe_invalido({{"El subtotal", subtotal}, {"El IVA", iva}, {"El total", total}}))
    return fail(TipoError::Invalido, *e);
  // These three forms of payment go through a bank account, and the purchase must name which one.
  if ((n.forma_pago == "TRANSFERENCIA" || n.forma_pago == "DEBITO" || n.forma_pago == "CHEQUE") && !n.banco_id)
    return fail(TipoError::Invalido, "Debe seleccionar una cuenta bancaria para esta forma de pago");

  try {
    // The subtotal, VAT and total are the cent-exact figures computed above. The day and state of
    // the purchase are not among the columns, so the table fills them in.
    c.run(R"(INSERT INTO compras (numero, proveedor_id, numero_factura, subtotal, iva, total, forma_pago, es_credito,
             observacion, banco_id, referencia_pago, tipo_documento, estado_sri, clave_acceso, fecha_emision, usuario,
             autorizacion)
             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, NULL, ?13, ?14, ?15, ?16))",
          numero, n.proveedor_id, numero_doc, subtotal, iva, total, n.forma_pago, es_credito ? 1 : 0, n.observacion,
          n.banco_id, n.referencia_pago, tipo, clave, *fecha_emision, usuario, autorizacion);
  } catch (const DbError& e) {
    // SQLite names the column in the text of a broken UNIQUE constraint, which is how the key is
    // told apart from the supplier's number. Other database errors are thrown on unchanged.
    std::string m = e.what();
    if (m.find("UNIQUE") != std::string::npos && m.find("clave_acceso") != std::string::npos)
      return fail(TipoError::Conflicto, "Esta factura ya fue registrada (clave de acceso SRI duplicada)");
    if (m.find("UNIQUE") != std::string::npos && m.find("numero_factura") != std::string::npos)
      return fail(TipoError::Conflicto, "Ya existe una compra de este proveedor con ese número de factura");
    throw;
  }
  // Read at once, because the inserts of the loop below replace the connection's last id.
  const int64_t compra_id = c.last_insert_id();

  CompraConDetalles out;
  // For each line the product's stock and cost change first, then the line is stored, then its
  // batch. A line without a product, such as a service, is stored with its own description and
  // touches neither stock nor serials.
  for (const auto& l : lineas) {
    const ItemCompra& it = *l.item;
    std::optional<std::string> descripcion = it.descripcion;
    if (it.producto_id) {
      // The name is only for texts, so a failed look-up leaves this placeholder instead of
      // stopping the purchase.
      std::string nombre = "Producto desconocido";
      ignorar_fallo([&] {
        nombre = c.scalar_text("SELECT nombre FROM productos WHERE id = ?1", *it.producto_id).value_or(nombre);
      });
      // Runs once per line, so two lines of one product average in one after the other, the second
      // starting from the stock and cost the first one left.
      ingresar_compra_producto(c, *it.producto_id, l.cantidad, l.costo, compra_id, usuario,
                               "Compra " + numero + " - " + nombre);
      // The units of a product told by serial enter stock with their serials.
      if (auto r = series::ingresar_de_compra(c, *it.producto_id, nombre, l.cantidad, it.series, compra_id); !r)
        return fail(r.error());
      // The product's name on file replaces the description sent with the line, both in the stored
      // row and in the reply.
      descripcion = nombre;
    }
    // Quantity and price are stored in base units; the pack columns keep how the goods were
    // bought. Returns and voidings later work on these base units.
    c.run(R"(INSERT INTO compra_detalles (compra_id, producto_id, descripcion, cantidad, precio_unitario, subtotal,
             presentacion_id, presentacion_nombre, presentacion_factor, cantidad_presentacion, iva_porcentaje)
             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11))",
          compra_id, it.producto_id, descripcion, l.cantidad, l.costo, l.subtotal(), l.presentacion_id,
          l.presentacion_nombre, l.presentacion_factor, l.cantidad_presentacion, it.iva_porcentaje);
    // The reply is built from the values just written, without reading the row back.
    CompraDetalle d;
    d.id = c.last_insert_id();
    d.compra_id = compra_id;
    d.producto_id = it.producto_id;
    d.descripcion = descripcion;
    d.nombre_producto = descripcion;
    d.cantidad = l.cantidad;
    d.precio_unitario = l.costo;
    d.subtotal = l.subtotal();
    d.presentacion_id = l.presentacion_id;
    d.presentacion_nombre = l.presentacion_nombre;
    d.presentacion_factor = l.presentacion_factor;
    d.cantidad_presentacion = l.cantidad_presentacion;
    out.detalles.push_back(std::move(d));

    // Only an expiry date raises a batch: a batch number or a manufacturing date alone stores
    // nothing. The batch's current and initial quantities both start at the line's base units, and
    // its purchase id is how bajar_lotes_compra finds it again.
    if (it.producto_id && no_vacio(it.lote_fecha_caducidad)) {
      // Without a batch number of its own the batch is named by the day and the purchase.
      c.run(R"(INSERT INTO lotes_caducidad (producto_id, lote, fecha_caducidad, cantidad, cantidad_inicial, compra_id,
               fecha_elaboracion)
               VALUES (?1, COALESCE(?2, 'LOT-' || strftime('%Y%m%d', 'now', 'localtime') || '-' || ?5), ?3, ?4, ?4,
                       ?5, ?6))",
            *it.producto_id, no_vacio(it.lote_numero) ? it.lote_numero : std::nullopt, *no_vacio(it.lote_fecha_caducidad),
            l.cantidad, compra_id, no_vacio(it.lote_fecha_elaboracion));
    }
  }

  // The balance starts equal to the total. Without credit days the due date stays NULL; with 30 it
  // falls 30 days from now in local time.
  if (es_credito)
    c.run(R"(INSERT INTO cuentas_por_pagar (proveedor_id, compra_id, monto_total, saldo, fecha_vencimiento)
             VALUES (?1, ?2, ?3, ?3, CASE WHEN ?4 IS NULL THEN NULL
                                          ELSE datetime('now','localtime','+'||?4||' days') END))",
          n.proveedor_id, compra_id, total, n.dias_credito);

  Compra& h = out.compra;
  // These look-ups only fill the reply. A failure leaves the field empty and does not undo a
  // purchase that is otherwise complete. The day is read back because the table set it.
  ignorar_fallo([&] { h.proveedor_nombre = c.scalar_text("SELECT nombre FROM proveedores WHERE id = ?1", n.proveedor_id); });
  ignorar_fallo([&] { h.fecha = c.scalar_text("SELECT fecha FROM compras WHERE id = ?1", compra_id); });
  if (n.banco_id)
    ignorar_fallo([&] { h.banco_nombre = c.scalar_text("SELECT nombre FROM cuentas_banco WHERE id = ?1", *n.banco_id); });

  h.id = compra_id;
  h.numero = numero;
  h.proveedor_id = n.proveedor_id;
  h.numero_factura = numero_doc;
  h.subtotal = subtotal;
  h.iva = iva;
  h.total = total;
  h.estado = "REGISTRADA";
  h.forma_pago = n.forma_pago;
  h.es_credito = es_credito;
  h.observacion = n.observacion;
  h.banco_id = n.banco_id;
  h.referencia_pago = n.referencia_pago;
  h.tipo_documento = tipo;
  h.clave_acceso = clave;
  h.fecha_emision = *fecha_emision;
  h.total_devuelto = 0;
  // No withholding vouchers are passed, as none can name a purchase that was inserted a moment
  // ago.
  h.acciones =
      reglas::acciones_compra({.estado = h.estado, .total_devuelto = h.total_devuelto, .tipo_documento = tipo});
  // Written before the commit so the saved reply and the purchase stand or fall together. Saved
  // afterwards, a stop in between would let a retry record the purchase twice.
  idempotencia::anotar_respuesta(c, ctx, "registrar_compra", out);
  tx.commit();
  return out;
}

// --- obtener_compra -----------------------------------------------------------

struct ObtenerCompraArgs {
  int64_t id = 0;
  POS_RECORD(ObtenerCompraArgs, POS_ALL, POS_REQ(id))
};

// Also answers corregir_documento_compra, so a corrected purchase comes back in the same shape as
// one that is looked up.
Result<CompraConDetalles> obtener_compra(Context& ctx, ObtenerCompraArgs a) {
  auto db = ctx.db->lectura();
  Conn& c = *db;
  CompraConDetalles out;
  try {
    // The row is read by compra_con_acciones, so the reply carries the actions the purchase allows
    // in its present state.
    auto st = c.prepare(kSelectCompra + " WHERE c.id = ?1");
    st.bind_all(a.id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Compra no encontrada");
    out.compra = compra_con_acciones(st);
  } catch (const std::exception& e) {
    return fail(fallo_de_lectura(e));
  }
  out.detalles = detalles_de_compra(c, a.id);
  return out;
}

// --- corregir_documento_compra ------------------------------------------------

// What of a purchase's supplier document is corrected: each field given
// replaces the stored one (an empty authorisation or key clears it), the
// others stay.
struct CorreccionDocumentoCompra {
  // An absent field and an empty one differ here: absent keeps the stored value, empty means the
  // person cleared it.
  std::optional<std::string> numero_factura;
  std::optional<std::string> fecha_emision;
  std::optional<std::string> autorizacion;
  std::optional<std::string> clave_acceso;
  POS_RECORD(CorreccionDocumentoCompra, POS_ALL, POS_OPT(numero_factura), POS_OPT(fecha_emision),
             POS_OPT(autorizacion), POS_OPT(clave_acceso))
};

struct CorregirDocumentoCompraArgs {
  int64_t id = 0;
  CorreccionDocumentoCompra documento;
  POS_RECORD(CorregirDocumentoCompraArgs, POS_ALL, POS_REQ(id), POS_REQ(documento))
};

// The purchase as its correction reads it.
struct CompraCorregible {
  // The columns cover the three things the correction needs: whether it is allowed, the stored
  // document that fills the fields not given, and the day the purchase was registered.
  std::string estado;
  int64_t proveedor_id = 0;
  std::string tipo_documento;
  std::string fecha;
  std::optional<std::string> numero_factura;
  std::optional<std::string> fecha_emision;
  std::optional<std::string> autorizacion;
  std::optional<std::string> clave_acceso;
  std::optional<std::string> retenciones_vivas;
  POS_RECORD(CompraCorregible, POS_ALL, POS_REQ(estado), POS_REQ(proveedor_id), POS_REQ(tipo_documento), POS_REQ(fecha),
             POS_OPT(numero_factura), POS_OPT(fecha_emision), POS_OPT(autorizacion), POS_OPT(clave_acceso),
             POS_OPT(retenciones_vivas))
};
// A purchase stored without a type is read as INFORMAL, so the rules below always receive a type.
constexpr const char* kCompraCorregible = R"(SELECT estado, proveedor_id,
    COALESCE(tipo_documento, 'INFORMAL') AS tipo_documento, fecha, numero_factura, fecha_emision, autorizacion,
    clave_acceso, )" POS_SQL_RETENCIONES_VIVAS R"( AS retenciones_vivas FROM compras c WHERE id = ?1)";

// A purchase typed with a document the ATS refuses is mended here, while no
// voucher that names that document is with the authority or authorised: the
// corrected document passes the same checks as one typed today, against the
// day the purchase was registered. Stock, amounts and payable stay as they are.
Result<CompraConDetalles> corregir_documento_compra(Context& ctx, CorregirDocumentoCompraArgs a) {
  // The inner block ends the transaction and releases the lock before the purchase is read again
  // for the reply.
  const CorreccionDocumentoCompra& n = a.documento;
  {
    auto db = ctx.db->lock();
    Conn& c = *db;
    Transaction tx(c);
    CompraCorregible k;
    {
      auto st = c.prepare(kCompraCorregible);
      st.bind_all(a.id);
      if (!st.step()) return fail(TipoError::NoEncontrado, "Compra no encontrada");
      // Reading into k and closing the statement first leaves nothing open on the row when the
      // UPDATE comes.
      k = filas::leer<CompraCorregible>(st, Rigor::Tipada);
    }
    // Asked before the new values are looked at: a purchase that may not be corrected is refused
    // whatever was typed.
    if (auto no = reglas::negativa_corregir_compra({.estado = k.estado,
                                                    .retenciones_vivas = k.retenciones_vivas.value_or(""),
                                                    .tipo_documento = k.tipo_documento}))
      return fail(TipoError::Conflicto, *no);

    // The new number replaces the stored one even when it is blank; it then becomes absent and is
    // refused below, so a number cannot be cleared this way.
    const std::optional<std::string> numero = n.numero_factura ? no_vacio(n.numero_factura) : k.numero_factura;
    std::optional<std::string> fecha_emision = k.fecha_emision;
    if (n.fecha_emision) {
      // An empty date is accepted and clears the stored one; the declaration check then falls back
      // on the day of registration.
      const auto f = fecha_de_documento(*n.fecha_emision);
      if (!f) return fail(f.error());
      fecha_emision = *f;
    }
    // The key decides the next value: with a key, the separate authorisation is set to none and
    // the one on file is cleared. Without a key, the typed authorisation or else the stored one
    // remains.
    const std::optional<std::string> clave = n.clave_acceso ? no_vacio(n.clave_acceso) : no_vacio(k.clave_acceso);
    const std::optional<std::string> autorizacion =
        clave ? std::nullopt : n.autorizacion ? no_vacio(n.autorizacion) : no_vacio(k.autorizacion);
    if (!numero) return fail(TipoError::Invalido, "Ingrese el número del documento del proveedor.");
    if (auto e = numero_de_proveedor_invalido(numero)) return fail(TipoError::Invalido, *e);
    // The key, when there is one, is checked as the authorisation, as in registrar_compra. The
    // registration day is the stored one, so a late correction is not judged by today's date.
    if (auto e = documento_de_compra_no_declarable(c, {.tipo_documento = k.tipo_documento,
                                                       .numero = numero,
                                                       .fecha_emision = fecha_emision,
                                                       .registro = k.fecha,
                                                       .autorizacion = clave ? clave : autorizacion,
                                                       .proveedor_id = k.proveedor_id}))
      return fail(TipoError::Invalido, *e);
    // Another document of the supplier already holds that number or key.
    const bool otro_numero = numero != k.numero_factura, otra_clave = clave != no_vacio(k.clave_acceso);
    // Only what changed is looked up. The purchase itself holds the unchanged number and key, so
    // passing those would make it a duplicate of itself.
    if (otro_numero || otra_clave)
      if (auto e = verificar_compra_duplicada(c, k.proveedor_id, otro_numero ? numero : std::nullopt, k.tipo_documento,
                                              otra_clave ? clave : std::nullopt))
        return fail(TipoError::Conflicto, *e);
    // Writes all four columns, kept or replaced, from the merged values that passed the checks.
    c.run(R"(UPDATE compras SET numero_factura = ?2, fecha_emision = ?3, autorizacion = ?4, clave_acceso = ?5
             WHERE id = ?1)",
          a.id, numero, fecha_emision, autorizacion, clave);
    tx.commit();
  }
  return obtener_compra(ctx, {a.id});
}

// --- anular_compra ------------------------------------------------------------

struct AnularCompraArgs {
  int64_t id = 0;
  std::optional<std::string> motivo;
  std::optional<bool> forzar_stock_negativo;
  POS_RECORD(AnularCompraArgs, POS_ALL, POS_REQ(id), POS_OPT(motivo), POS_OPT(forzar_stock_negativo))
};

// The purchase as its voiding checks it: its state, its number and what its
// returns already credited.
struct CompraAnulable {
  // The state, the total of earlier returns and the live vouchers go together to
  // negativa_anular_compra, which decides whether voiding is allowed.
  std::string estado;
  std::string numero;
  double devuelto = 0;
  std::optional<std::string> retenciones_vivas;
  POS_RECORD(CompraAnulable, POS_ALL, POS_REQ(estado), POS_REQ(numero), POS_REQ(devuelto), POS_OPT(retenciones_vivas))
};
constexpr const char* kCompraAnulable = R"(SELECT estado, numero,
    COALESCE((SELECT SUM(total) FROM compra_devoluciones WHERE compra_id = c.id), 0) AS devuelto,
    )" POS_SQL_RETENCIONES_VIVAS R"( AS retenciones_vivas
    FROM compras c WHERE id = ?1)";

// A line of a product, with what was already returned of it; a product no
// longer on file is named "?".
struct LineaAnulable {
  int64_t producto_id = 0;
  double cantidad = 0;
  double devuelta = 0;
  std::string nombre;
  POS_RECORD(LineaAnulable, POS_ALL, POS_REQ(producto_id), POS_REQ(cantidad), POS_REQ(devuelta), POS_REQ(nombre))
};
// Lines without a product are left out, as they never moved stock. The LEFT JOIN keeps a line
// whose product row is gone.
constexpr const char* kLineasAnulables = R"(SELECT cd.producto_id, cd.cantidad,
    COALESCE(cd.cantidad_devuelta, 0) AS devuelta, COALESCE(p.nombre, '?') AS nombre
    FROM compra_detalles cd LEFT JOIN productos p ON p.id = cd.producto_id
    WHERE cd.compra_id = ?1 AND cd.producto_id IS NOT NULL ORDER BY cd.id)";

// A product's cost events from the purchase's first receipt of it on, oldest
// first, each receipt of the purchase marked; found through the purchase's
// own movements, then the product's.
struct FilaEventoDeCosto {
  std::string tipo;
  double stock_anterior = 0;
  double cantidad = 0;
  double costo = 0;
  int64_t anulado = 0;
  POS_RECORD(FilaEventoDeCosto, POS_ALL, POS_REQ(tipo), POS_REQ(stock_anterior), POS_REQ(cantidad), POS_REQ(costo),
             POS_REQ(anulado))
};
// Only receipts and price adjustments are read. Sales do not change the average, and their effect
// on stock already shows in each row's stock_anterior. When the purchase has no receipt of the
// product, MIN is NULL, the comparison holds for no row and the list comes back empty.
constexpr const char* kEventosDeCosto = R"(SELECT tipo, stock_anterior, cantidad, COALESCE(costo_unitario, 0) AS costo,
    tipo = 'INGRESO_COMPRA' AND referencia_id = ?2 AS anulado
    FROM movimientos_inventario
    WHERE producto_id = ?1 AND tipo IN ('INGRESO_COMPRA', 'AJUSTE_PRECIO_NC')
      AND id >= (SELECT MIN(id) FROM movimientos_inventario
                 WHERE referencia_id = ?2 AND producto_id = ?1 AND tipo = 'INGRESO_COMPRA')
    ORDER BY id)";

// Takes the voided purchase out of the product's average cost (see
// costo_promedio_sin_compra). A product whose receipt the kardex does not
// hold keeps its average.
void revertir_costo_promedio(Conn& c, int64_t compra_id, int64_t producto_id) {
  // Loads the history into plain events, reads the present stock and cost, and leaves the
  // arithmetic to costo_promedio_sin_compra, which uses no database.
  std::vector<EventoDeCosto> eventos;
  {
    auto st = c.prepare(kEventosDeCosto);
    st.bind_all(producto_id, compra_id);
    while (st.step()) {
      auto f = filas::leer<FilaEventoDeCosto>(st, Rigor::Libre);
      EventoDeCosto e;
      // The query returns just two types, so whatever is not the adjustment is a receipt.
      e.tipo = f.tipo == "AJUSTE_PRECIO_NC" ? EventoDeCosto::Tipo::AjustePrecio : EventoDeCosto::Tipo::Ingreso;
      e.stock_anterior = f.stock_anterior;
      e.cantidad = f.cantidad;
      e.costo = f.costo;
      e.anulado = f.anulado != 0;
      eventos.push_back(e);
    }
  }
  // Without a receipt there is nothing to take out, and the stored average stays.
  if (eventos.empty()) return;
  CostoDeProducto actual;
  {
    auto st = c.prepare(kCostoDeProducto);
    st.bind_all(producto_id);
    if (!st.step()) return;
    actual = filas::leer<CostoDeProducto>(st, Rigor::Libre);
  }
  // With the stock or the cost unknown there is no base to recompute from, so the product is left
  // as it is.
  if (!actual.stock_actual || !actual.costo) return;
  // The result goes through exigir_importe before it is stored, like the average written by a
  // receipt.
  const double nuevo = exigir_importe(
      "El costo promedio", costo_promedio_sin_compra(*actual.costo, *actual.stock_actual, eventos));
  c.run("UPDATE productos SET costo_promedio = ?1, updated_at = datetime('now','localtime') WHERE id = ?2", nuevo,
        producto_id);
}

// Refuses first, then undoes: state and vouchers, then units already sold, then cost, stock,
// batches and serials, and last the state of the purchase and its payable. The transaction is
// committed only after all of them.
Result<CompraAnulada> anular_compra(Context& ctx, AnularCompraArgs a) {
  // Only an administrator may force goods already sold out of stock.
  const bool forzar = a.forzar_stock_negativo.value_or(false) && requerir_admin(ctx).has_value();

  auto db = ctx.db->lock();
  Conn& c = *db;
  const std::string usuario = nombre_usuario_sesion(ctx);
  Transaction tx(c);

  CompraAnulable compra;
  {
    auto st = c.prepare(kCompraAnulable);
    st.bind_all(a.id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Compra no encontrada");
    compra = filas::leer<CompraAnulable>(st, Rigor::Tipada);
  }
  const std::string& numero = compra.numero;
  const double devuelto = compra.devuelto;
  // Decided from the row read under this lock, so a voiding sent twice finds the state the first
  // one left.
  if (auto no = reglas::negativa_anular_compra({.estado = compra.estado,
                                                .total_devuelto = devuelto,
                                                .retenciones_vivas = compra.retenciones_vivas.value_or("")}))
    return fail(TipoError::Conflicto, *no);

  std::vector<LineaAnulable> lineas;
  {
    auto st = c.prepare(kLineasAnulables);
    st.bind_all(a.id);
    while (st.step()) lineas.push_back(filas::leer<LineaAnulable>(st, Rigor::Libre));
  }

  // Two lines of one product take from the same stock: the guard weighs what
  // they take together.
  std::vector<int64_t> orden;
  // The map is ordered by product id, so orden keeps the products in the order of the purchase's
  // lines for the messages and the cost step.
  std::map<int64_t, std::pair<double, std::string>> pendiente;
  for (const auto& l : lineas) {
    auto [it, nuevo] = pendiente.try_emplace(l.producto_id, 0.0, l.nombre);
    if (nuevo) orden.push_back(l.producto_id);
    // Adds the quantity still pending on each line; two lines of 5 units of one product make 10
    // for the guard.
    it->second.first += std::max(l.cantidad - l.devuelta, 0.0);
  }
  std::vector<std::string> vendidos;
  for (int64_t p : orden) {
    const auto& [pend, nombre] = pendiente[p];
    // With 10 units to take out and 6 in stock, 6 are available and 4 count as sold, so the
    // product is listed. A negative stock counts as none available.
    double disponible = std::min(pend, std::max(stock_de(c, p), 0.0));
    double vendido = std::max(pend - disponible, 0.0);
    if (vendido > kTolAnulacion)
      vendidos.push_back(fmt::format("  - {}: se vendieron {} unidad(es), solo puede devolver {}", nombre,
                                     decimal_corto(vendido), decimal_corto(disponible)));
  }
  // Sold units stop the voiding unless the force flag was accepted or the setting allows negative
  // stock. Nothing has been written yet at this point.
  if (!vendidos.empty() && !forzar && !permite_stock_negativo(c)) {
    std::string m = "TRAZABILIDAD: No se puede anular completa porque algunos ítems YA SE VENDIERON:\n";
    for (size_t i = 0; i < vendidos.size(); ++i) m += (i ? "\n" : "") + vendidos[i];
    m += "\n\nOpciones:\n  1) Usa 'Devolver' para regresar SOLO las cantidades disponibles\n  2) Activa 'Permitir "
         "anulación con stock negativo' en Configuración (admin)\n  3) Reenvía con la opción 'Forzar' marcada (admin)";
    return fail(TipoError::Invalido, m);
  }

  // The average cost first, from the stock the purchase is taken out of.
  for (int64_t p : orden) revertir_costo_promedio(c, a.id, p);

  const std::string motivo = a.motivo.value_or("Sin motivo");
  int64_t negativos = 0;
  for (const auto& l : lineas) {
    // Read afresh for each line, so the second line of a product starts from what the first one
    // left and the kardex rows follow on from each other.
    double antes = stock_de(c, l.producto_id);
    sumar_stock_producto(c, l.producto_id, -l.cantidad);
    double despues = antes - l.cantidad;
    std::string texto = "Anulación compra " + numero + " - " + motivo;
    if (despues < 0) {
      ++negativos;
      texto += " ⚠ STOCK NEGATIVO (ítems vendidos)";
    }
    // The movement records the quantity as negative and carries the stock before and after. It
    // keeps the purchase's id as its reference.
    insertar_movimiento(c, {l.producto_id, "ANULACION_COMPRA", -l.cantidad, antes, despues, 0.0, a.id, usuario,
                            std::nullopt, texto});
    // Batches and serials follow the stock, each limited to those that came in with this purchase.
    bajar_lotes_compra(c, a.id, l.producto_id, l.cantidad);
    series::retirar_de_compra(c, a.id, l.producto_id, l.cantidad);
  }
  // The reason is added to the note already there: "Urgente" becomes "Urgente · ANULADA: Error",
  // and a NULL note becomes just "ANULADA: Error".
  c.run(R"(UPDATE compras SET estado = 'ANULADA', observacion = COALESCE(observacion || ' · ', '') || 'ANULADA: ' || ?2
           WHERE id = ?1)",
        a.id, motivo);
  // Only a pending payable is voided; one already settled keeps its state.
  c.run("UPDATE cuentas_por_pagar SET estado = 'ANULADA' WHERE compra_id = ?1 AND estado = 'PENDIENTE'", a.id);
  tx.commit();

  CompraAnulada out;
  if (negativos > 0)
    out.advertencia = fmt::format("Anulación forzada: {} producto(s) quedó/quedaron con stock negativo porque ya se "
                                  "habían vendido. Revise el kardex.",
                                  negativos);
  out.items_con_stock_negativo = negativos;
  return out;
}

// --- registrar_devolucion_compra ------------------------------------------------

struct RegistrarDevolucionArgs {
  NuevaDevolucionCompra input;
  POS_RECORD(RegistrarDevolucionArgs, POS_ALL, POS_REQ(input))
};

// The purchase as a return reads it, with its live withholding vouchers;
// amounts that are not numbers count as 0.
struct CompraDevolvible {
  // The subtotal and VAT serve to find the average rate and to tell whether the returns now cover
  // the whole purchase.
  std::string numero;
  std::string estado;
  std::optional<double> subtotal;
  std::optional<double> iva;
  std::optional<std::string> retenciones_vivas;
  POS_RECORD(CompraDevolvible, POS_ALL, POS_REQ(numero), POS_REQ(estado), POS_OPT(subtotal), POS_OPT(iva),
             POS_OPT(retenciones_vivas))
};
constexpr const char* kCompraDevolvible = "SELECT numero, estado, subtotal, iva, " POS_SQL_RETENCIONES_VIVAS
                                          " AS retenciones_vivas FROM compras c WHERE id = ?1";

// A line of the purchase and what of it is still to return.
struct LineaDevolvible {
  int64_t id = 0;
  std::optional<int64_t> producto_id;
  std::optional<std::string> descripcion;
  double cantidad = 0;
  double precio_unitario = 0;
  double cantidad_devuelta = 0;
  std::optional<double> iva_porcentaje;  // none on lines of older versions
  double pendiente = 0;  // not a column: what was bought less what was returned, never below 0
  POS_RECORD(LineaDevolvible, POS_ALL, POS_REQ(id), POS_OPT(producto_id), POS_OPT(descripcion), POS_REQ(cantidad),
             POS_REQ(precio_unitario), POS_REQ(cantidad_devuelta), POS_OPT(iva_porcentaje))
};
constexpr const char* kLineasDevolvibles = R"(SELECT cd.id, cd.producto_id,
    COALESCE(cd.descripcion, p.nombre) AS descripcion, cd.cantidad, cd.precio_unitario,
    COALESCE(cd.cantidad_devuelta, 0) AS cantidad_devuelta, cd.iva_porcentaje
    FROM compra_detalles cd LEFT JOIN productos p ON p.id = cd.producto_id
    WHERE cd.compra_id = ?1 ORDER BY cd.id)";

struct LineaDevuelta {
  // Points into the vector of lines read from the purchase, which must not grow or move once this
  // list is being filled.
  const LineaDevolvible* linea = nullptr;
  double cantidad = 0;
  // Rounded to the cent at the price the units were bought at, the same way LineaCompra rounds a
  // purchase line.
  double subtotal() const { return round_cents(cantidad * linea->precio_unitario); }
};

// Settles which lines go back and how much of each, checks that against the pending quantities and
// the stock, and then writes the return, its lines and their effect on stock or cost. A price
// adjustment follows the same path but moves no goods.
Result<DevolucionCompraRegistrada> registrar_devolucion_compra(Context& ctx, RegistrarDevolucionArgs a) {
  const NuevaDevolucionCompra& d = a.input;
  for (size_t i = 0; i < d.items.size(); ++i)
    if (auto e = importe_no_negativo_invalido("la cantidad a devolver", d.items[i].cantidad))
      return fail(TipoError::Invalido, fmt::format("Ítem #{}: {}", i + 1, *e));

  auto db = ctx.db->lock();
  Conn& c = *db;
  const std::string usuario = nombre_usuario_sesion(ctx);
  Transaction tx(c);

  std::string numero_compra, estado;
  double compra_subtotal = 0, compra_iva = 0;
  {
    auto st = c.prepare(kCompraDevolvible);
    st.bind_all(d.compra_id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Compra no encontrada");
    // State and vouchers are judged here, before the lines are read.
    auto compra = filas::leer<CompraDevolvible>(st, Rigor::Tipada);
    numero_compra = compra.numero;
    estado = compra.estado;
    compra_subtotal = compra.subtotal.value_or(0);
    compra_iva = compra.iva.value_or(0);
    if (auto no = reglas::negativa_devolver_compra(
            {.estado = estado, .retenciones_vivas = compra.retenciones_vivas.value_or("")}))
      return fail(TipoError::Conflicto, *no);
  }

  std::vector<LineaDevolvible> lineas;
  {
    auto st = c.prepare(kLineasDevolvibles);
    st.bind_all(d.compra_id);
    while (st.step()) {
      auto l = filas::leer<LineaDevolvible>(st, Rigor::Libre);
      // A line of 10 units with 4 already returned has 6 pending.
      l.pendiente = std::max(l.cantidad - l.cantidad_devuelta, 0.0);
      lineas.push_back(std::move(l));
    }
  }

  // Several items of one line add up: together they never take more than the
  // line still has pending.
  std::vector<LineaDevuelta> devolver;
  // Returning everything ignores the quantities of the items and takes what each line still has
  // pending, skipping lines with nothing left.
  if (d.devolver_todo) {
    for (const auto& l : lineas)
      if (l.pendiente > 0) devolver.push_back({&l, l.pendiente});
  } else {
    for (const auto& it : d.items) {
      // Looked up among the lines of this purchase only, so an id from another purchase is
      // refused, even with quantity 0.
      auto l = std::find_if(lineas.begin(), lineas.end(), [&](const auto& x) { return x.id == it.compra_detalle_id; });
      if (l == lineas.end()) return fail(TipoError::Invalido, fmt::format("Ítem de devolución inválido (detalle {})", it.compra_detalle_id));
      if (it.cantidad <= 0) continue;
      // Finds an earlier item of the same line. With 5 pending, two items of 3 add up to 6 and the
      // second is refused, although each would pass alone.
      auto ya = std::find_if(devolver.begin(), devolver.end(), [&](const auto& x) { return x.linea == &*l; });
      double pedido = it.cantidad + (ya != devolver.end() ? ya->cantidad : 0.0);
      if (pedido > l->pendiente + kTolCantidad)
        return fail(TipoError::Invalido, fmt::format("Cantidad a devolver ({}) excede lo pendiente ({}) en '{}'", decimal_corto(pedido),
                                decimal_corto(l->pendiente), l->descripcion.value_or("")));
      if (ya != devolver.end())
        ya->cantidad = pedido;
      else
        devolver.push_back({&*l, it.cantidad});
    }
  }
  // Also reached when every item has quantity 0, or when all is asked back of a purchase with
  // nothing pending.
  if (devolver.empty()) return fail(TipoError::Invalido, "No hay ítems para devolver");
  for (const auto& dv : devolver)
    if (dv.linea->producto_id)
      if (auto e = reglas::cantidad_de_producto_invalida(c, *dv.linea->producto_id, dv.cantidad)) return fail(TipoError::Invalido, std::move(*e));

  // Without a type the return is one of goods. Only AJUSTE_PRECIO leaves the goods in place; any
  // other text takes them out of stock.
  const std::string tipo_nc = a_mayusculas(d.tipo_nc.value_or("MERCANCIA"));
  const bool ajuste = tipo_nc == "AJUSTE_PRECIO";

  // A price adjustment skips this guard because no units leave.
  if (!ajuste && !d.forzar_stock_negativo && !permite_stock_negativo(c)) {
    // What one return takes of a product, over all its lines, against its stock.
    std::vector<int64_t> orden;
    std::map<int64_t, std::pair<double, std::string>> pedido;
    for (const auto& l : devolver) {
      // A line without a product has no stock to compare with.
      if (!l.linea->producto_id) continue;
      int64_t p = *l.linea->producto_id;
      auto [it, nuevo] =
          pedido.try_emplace(p, 0.0, l.linea->descripcion.value_or(fmt::format("Producto #{}", p)));
      if (nuevo) orden.push_back(p);
      // Two lines of 3 units of one product ask for 6 against a stock of 5, a shortage that
      // neither line shows alone.
      it->second.first += l.cantidad;
    }
    std::vector<std::string> faltan;
    for (int64_t p : orden) {
      const auto& [cant, nombre] = pedido[p];
      double stock = stock_de(c, p);
      if (cant > stock + kTolCantidad)
        faltan.push_back(fmt::format("  - {}: pide devolver {}, pero solo hay {} en stock (ya se vendieron algunas)",
                                     nombre, decimal_corto(cant), decimal_corto(std::max(stock, 0.0))));
    }
    // All short products are gathered before refusing, so the person sees the whole list at once.
    if (!faltan.empty()) {
      std::string m = "TRAZABILIDAD: Las cantidades exceden el stock disponible:\n";
      for (size_t i = 0; i < faltan.size(); ++i) m += (i ? "\n" : "") + faltan[i];
      m += "\n\nOpciones:\n  1) Devuelva solo la cantidad disponible (ajuste los ítems)\n  2) Si el proveedor le "
           "emitió NC por ajuste de precio (no devuelve mercancía), cambie el tipo de NC a 'AJUSTE_PRECIO'\n  3) "
           "Active 'Permitir anulación con stock negativo' en Configuración (administrador)";
      return fail(TipoError::Invalido, m);
    }
  }

  // The date, number and key of the supplier's credit note are checked before the first write;
  // each may be absent.
  const auto fecha_emision_nc = fecha_de_documento(d.fecha_emision_nc.value_or(""));
  if (!fecha_emision_nc) return fail(fecha_emision_nc.error());
  if (auto e = numero_de_proveedor_invalido(no_vacio(d.numero_nc))) return fail(TipoError::Invalido, *e);
  const std::optional<std::string> clave = no_vacio(d.clave_acceso_nc);
  // Only a key of 49 characters is looked up here. A repeated one that passes can still be stopped
  // by a unique constraint on the column, which the handler of the INSERT words as a conflict.
  if (clave && clave->size() == 49) {
    bool existe = false;
    ignorar_fallo([&] {
      existe = c.scalar_i64("SELECT id FROM compra_devoluciones WHERE clave_acceso_nc = ?1 LIMIT 1", *clave).has_value();
    });
    if (existe)
      return fail(TipoError::Conflicto, fmt::format("Esta NC ya fue importada anteriormente (clave SRI: {}…)", primeros_caracteres(*clave, 20)));
  }

  // The second return of purchase COMP-000000012 is ND-COMP-000000012-2. The count holds until the
  // INSERT because the lock is kept.
  int64_t n = 1;
  ignorar_fallo([&] {
    n = c.scalar_i64("SELECT COUNT(*) FROM compra_devoluciones WHERE compra_id = ?1", d.compra_id).value_or(0) + 1;
  });
  const std::string numero = fmt::format("ND-{}-{}", numero_compra, n);
  // Each line's VAT at its own rate; a line stored without one (older
  // versions) at the purchase's average rate.
  const double tasa_media = compra_subtotal > 0 ? compra_iva / compra_subtotal : 0.0;
  // Same computation as registrar_compra, from cents and by rate, so returning a whole purchase
  // reverses its amounts on the same basis.
  std::vector<std::pair<double, int64_t>> bases;
  for (const auto& l : devolver)
    bases.emplace_back(l.linea->iva_porcentaje ? *l.linea->iva_porcentaje : round_to(tasa_media * 100.0, 4),
                       a_centavos(l.subtotal()));
  int64_t subtotal_c = 0, iva_c = 0;
  for (const auto& b : bases_por_tarifa(bases)) subtotal_c += b.base, iva_c += b.iva;
  const double subtotal = de_centavos(subtotal_c), iva = de_centavos(iva_c), total = de_centavos(subtotal_c + iva_c);
  bool es_total = d.devolver_todo;
  if (!es_total) {
    // The earlier returns are summed before this one is inserted; read afterwards, this one would
    // count twice. For a purchase of 115.00 with 50.00 already returned, 65.00 more makes it total
    // and 60.00 does not. Price adjustments count towards it as well.
    double previo = suma_o_cero(c, "SELECT COALESCE(SUM(total), 0) FROM compra_devoluciones WHERE compra_id = ?1",
                                d.compra_id);
    es_total = previo + total >= compra_subtotal + compra_iva - 0.01;
  }

  try {
    // The signed XML and the authority's state arrive with the request and are stored as given.
    c.run(R"(INSERT INTO compra_devoluciones (compra_id, numero, motivo, subtotal, iva, total, es_total, usuario,
             observacion, numero_nc, clave_acceso_nc, estado_sri_nc, fecha_emision_nc, xml_nc_firmado, tipo_nc)
             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15))",
          d.compra_id, numero, d.motivo, subtotal, iva, total, es_total ? 1 : 0, usuario, d.observacion,
          no_vacio(d.numero_nc), clave, d.estado_sri_nc,
          *fecha_emision_nc, d.xml_nc_firmado,
          tipo_nc);
  } catch (const DbError& e) {
    std::string m = e.what();
    if (m.find("UNIQUE") != std::string::npos && m.find("clave_acceso_nc") != std::string::npos)
      return fail(TipoError::Conflicto, "Esta NC ya fue registrada anteriormente (clave SRI duplicada)");
    throw;
  }
  // Taken before the detail rows are inserted, since each of those replaces the connection's last
  // id.
  const int64_t devolucion_id = c.last_insert_id();
  const std::string motivo = d.motivo.value_or("Sin motivo");

  for (const auto& l : devolver) {
    const LineaDevolvible& ld = *l.linea;
    c.run(R"(INSERT INTO compra_devolucion_detalles (devolucion_id, compra_detalle_id, producto_id, cantidad,
             precio_unitario, subtotal) VALUES (?1, ?2, ?3, ?4, ?5, ?6))",
          devolucion_id, ld.id, ld.producto_id, l.cantidad, ld.precio_unitario, l.subtotal());
    // Raised for a price adjustment too, so units already credited are no longer pending for a
    // later return of either kind.
    c.run("UPDATE compra_detalles SET cantidad_devuelta = COALESCE(cantidad_devuelta, 0) + ?1 WHERE id = ?2",
          l.cantidad, ld.id);
    // A line without a product ends here: its amount counts in the return, but there is no stock,
    // cost or batch to change.
    if (!ld.producto_id) continue;
    const int64_t p = *ld.producto_id;
    if (ajuste) {
      // The credit lowers the cost of the units on hand; with none, there is
      // nothing to spread it over.
      double stock = 0, costo = 0;
      // A failed read leaves both at 0, and then the cost is not touched.
      ignorar_fallo([&] {
        auto st = c.prepare(kCostoDeProducto);
        st.bind_all(p);
        if (st.step()) {
          auto f = filas::leer<CostoDeProducto>(st, Rigor::Libre);
          stock = f.stock_actual.value_or(0);
          costo = f.costo.value_or(0);
        }
      });
      if (stock > 0 && costo > 0) {
        // With 10 units at 5.00 and a credit of 8.00, the cost becomes (50 - 8) / 10 = 4.20. A
        // credit above the value on hand stops at 0.
        double nuevo = exigir_importe("El costo", std::max(costo * stock - l.subtotal(), 0.0) / stock);
        c.run(R"(UPDATE productos SET costo_promedio = ?1, precio_costo = ?1, updated_at = datetime('now','localtime')
                 WHERE id = ?2)",
              nuevo, p);
      }
      // Quantity 0 and equal stocks mark a movement that changes only the cost. It is recorded
      // even with no units on hand, and its type is what later makes costo_promedio_sin_compra
      // work by value instead of replaying receipts.
      insertar_movimiento(c, {p, "AJUSTE_PRECIO_NC", 0.0, stock, stock, ld.precio_unitario, d.compra_id, usuario,
                              std::nullopt,
                              fmt::format("Ajuste precio compra {} - NC {} (motivo: {})", numero,
                                          dinero(l.subtotal()), motivo)});
    } else {
      // Takes the units out as anular_compra does, line by line with a fresh stock reading, but
      // records the price they were bought at in the movement.
      double antes = stock_de(c, p);
      sumar_stock_producto(c, p, -l.cantidad);
      double despues = antes - l.cantidad;
      std::string texto = despues < 0 ? fmt::format("Devolución compra {} - {} ⚠ STOCK NEGATIVO (ítems ya vendidos)",
                                                    numero, ld.descripcion.value_or(""))
                                      : fmt::format("Devolución compra {} - {} (motivo: {})", numero,
                                                    ld.descripcion.value_or(""), motivo);
      insertar_movimiento(c, {p, "DEVOLUCION_COMPRA", -l.cantidad, antes, despues, ld.precio_unitario, d.compra_id,
                              usuario, std::nullopt, texto});
      // Sent-back units leave the batches and serials this purchase brought in, not those of other
      // purchases.
      bajar_lotes_compra(c, d.compra_id, p, l.cantidad);
      series::retirar_de_compra(c, d.compra_id, p, l.cantidad);
    }
  }
  // Goods sent back and prices credited alike are no longer owed.
  if (total > 0) bajar_cuenta_por_pagar(c, d.compra_id, total);
  // A partial return leaves the purchase's state as it was; what remains shows in each line's
  // cantidad_devuelta.
  if (es_total) c.run("UPDATE compras SET estado = 'DEVUELTA' WHERE id = ?1 AND estado != 'ANULADA'", d.compra_id);
  tx.commit();

  DevolucionCompraRegistrada out;
  out.devolucion_id = devolucion_id;
  out.es_total = es_total;
  out.items = static_cast<int64_t>(devolver.size());
  out.iva = iva;
  out.numero = numero;
  out.subtotal = subtotal;
  out.total = total;
  return out;
}

struct ListarDevolucionesArgs {
  int64_t compra_id = 0;
  POS_RECORD(ListarDevolucionesArgs, POS_ALL, POS_REQ(compra_id))
};

Result<std::vector<DevolucionCompra>> listar_devoluciones_compra(Context& ctx, ListarDevolucionesArgs a) {
  auto db = ctx.db->lectura();
  Conn& c = *db;
  std::vector<DevolucionCompra> out;
  auto st = c.prepare(filas::kSelectDevolucionesCompra);
  st.bind_all(a.compra_id);
  while (st.step()) out.push_back(filas::leer_devolucion_compra(st));
  return out;
}

}  // namespace

// --- Shared operations ------------------------------------------------------------

std::string nombre_usuario_sesion(const Context& ctx) {
  auto s = ctx.sesion->get();
  return s ? s->nombre : "ADMIN";
}

// Turns "28/02/2026" into "2026-02-28 00:00:00" and passes an ISO date through as it is. Blank
// text is a success that holds no date, so callers test the result first and the optional inside
// it second.
Result<std::optional<std::string>> fecha_de_documento(std::string_view texto) {
  std::string t = recortar_blancos(texto);
  if (t.empty()) return std::optional<std::string>{};
  // Tests only the shape: ten characters with slashes at the two expected places and no further
  // one. Whether the day exists, such as the 31st of February, is settled by dia_iso_existe after
  // the swap.
  if (t.size() == 10 && t[2] == '/' && t[5] == '/' && t.find('/', 6) == std::string::npos)
    t = t.substr(6, 4) + "-" + t.substr(3, 2) + "-" + t.substr(0, 2) + " 00:00:00";
  if (!dia_iso_existe(t))
    return fail(TipoError::Invalido, fmt::format("La fecha del documento '{}' no es una fecha del calendario. Escríbala como "
                            "día/mes/año (por ejemplo 28/02/2026).",
                            recortar_blancos(texto)));
  return std::optional<std::string>{std::move(t)};
}

// Returns the refusal text, or nothing when the number passes. "001-000-000000123" is refused for
// its middle part; a number without two hyphens has no such parts and passes.
std::optional<std::string> numero_de_proveedor_invalido(const std::optional<std::string>& numero) {
  if (!numero) return std::nullopt;
  const std::string n = recortar_blancos(*numero);
  // When there is no first hyphen, b takes the same npos, so the one test below covers both
  // missing hyphens.
  const auto a = n.find('-'), b = a == std::string::npos ? a : n.find('-', a + 1);
  if (b == std::string::npos) return std::nullopt;
  if (n.substr(0, a) == "000" || n.substr(a + 1, b - a - 1) == "000")
    return fmt::format("El número del documento del proveedor '{}' no es válido: el establecimiento y el punto de "
                       "emisión van de 001 a 999. Revise el número impreso en el documento.",
                       n);
  return std::nullopt;
}

namespace {
std::optional<sri::DiaCivil> dia_civil_de(std::string_view iso) {
  // Accepts a date with a time behind it, as only the first ten characters are read. The length
  // test comes first because the substring relies on it.
  if (iso.size() < 10 || !dia_iso_existe(iso)) return std::nullopt;
  int a = 0, m = 0, d = 0;
  // The view need not end in a zero byte, which sscanf requires, hence the copy into a string.
  if (std::sscanf(std::string(iso.substr(0, 10)).c_str(), "%4d-%2d-%2d", &a, &m, &d) != 3) return std::nullopt;
  return sri::DiaCivil{a, m, d};
}
}  // namespace

// A supplier's stored identification, as the ATS reads it.
struct IdentificacionProveedor {
  // Both may be missing. A supplier that is not found leaves them empty, and the identification
  // check below then judges an empty id.
  std::optional<std::string> ruc;
  std::optional<std::string> tipo_identificacion;
  POS_RECORD(IdentificacionProveedor, POS_ALL, POS_OPT(ruc), POS_OPT(tipo_identificacion))
};

// Runs three checks in order: the issue date against the registration day, the authorisation, and
// the supplier's identification. The first one that fails is returned, headed by the document's
// type and number. Both the entry of a purchase and its later correction use it, each with its own
// registration day.
std::optional<std::string> documento_de_compra_no_declarable(Conn& c, const DocumentoDeCompra& d) {
  const std::string de = fmt::format("{} {}", d.tipo_documento == "NOTA_VENTA" ? "Nota de venta" : "Factura",
                                     d.numero.value_or("sin número"));
  const std::string registro(d.registro.substr(0, 10));
  // A document without an issue date is taken as issued on the day it is registered. Both are cut
  // to ten characters so that a stored time plays no part.
  const std::string emision = d.fecha_emision ? d.fecha_emision->substr(0, 10) : registro;
  const auto dia_registro = dia_civil_de(registro), dia_emision = dia_civil_de(emision);
  // If either text is not a calendar day the comparison is skipped, and the other two checks still
  // run.
  if (dia_registro && dia_emision)
    if (auto e = sri::emision_de_proveedor_invalida(*dia_emision, *dia_registro, dia_a_ddmmaaaa(emision).value_or(emision),
                                                    dia_a_ddmmaaaa(registro).value_or(registro)))
      return de + ": " + *e;
  if (auto e = sri::autorizacion_de_proveedor_invalida(recortar_blancos(d.autorizacion.value_or(""))))
    return de + ": " + *e;
  IdentificacionProveedor p;
  {
    auto st = c.prepare("SELECT ruc, tipo_identificacion FROM proveedores WHERE id = ?1");
    st.bind_all(d.proveedor_id);
    if (st.step()) p = filas::leer<IdentificacionProveedor>(st, Rigor::Libre);
  }
  const std::string id = recortar_blancos(p.ruc.value_or(""));
  // The type sent to the check is derived from both the stored type and the number itself.
  if (auto e = sri::identificacion_de_proveedor_invalida(sri::tipo_id_proveedor_ats(p.tipo_identificacion, id), id))
    return de + ": " + *e;
  return std::nullopt;
}

// Reading 42 stores 43 as the next value and yields COMP-000000042. It must run under the lock and
// in the transaction that inserts the purchase; otherwise two purchases could take one number, or
// a refused one would use it up.
std::string siguiente_numero_compra(Conn& c) {
  int64_t n = 1;
  ignorar_fallo([&] {
    n = c.scalar_i64(compras_sql::kSiguienteNumero).value_or(1);
  });
  ignorar_fallo([&] { ajustes::secuencial_compra.cambiar(c, n + 1); });
  return fmt::format("COMP-{:09d}", n);
}

// Looks first for the access key, among purchases and then among expenses, and afterwards for the
// supplier's number within the same supplier and document type. An absent key or number skips its
// part, which corregir_documento_compra uses to leave out what did not change. A look-up that
// fails counts as nothing found.
std::optional<std::string> verificar_compra_duplicada(Conn& c, int64_t proveedor_id,
                                                      const std::optional<std::string>& numero,
                                                      std::string_view tipo_documento,
                                                      const std::optional<std::string>& clave) {
  if (clave) {
    std::string k = recortar_blancos(*clave);
    // A key of another length is not looked up, and the check goes on to the number.
    if (k.size() == 49) {
      bool compra = false, gasto = false;
      ignorar_fallo([&] {
        compra = c.scalar_i64(compras_sql::kCompraPorClave, k).has_value();
      });
      if (compra)
        return fmt::format("Esta factura ya fue importada (clave de acceso SRI duplicada: {}…)", primeros_caracteres(k, 20));
      ignorar_fallo([&] {
        // The same invoice may have been entered as an expense; taking it again as a purchase
        // would count it twice.
        gasto = c.scalar_i64("SELECT id FROM gastos WHERE clave_acceso = ?1 AND clave_acceso != '' LIMIT 1", k)
                    .has_value();
      });
      if (gasto)
        return fmt::format(
            "Esta factura ya fue importada anteriormente como gasto (clave SRI: {}…). Si necesita importarla de nuevo "
            "como compra, primero elimine el gasto.",
            primeros_caracteres(k, 20));
    }
  }
  // Compared without surrounding blanks, and a blank number matches nothing.
  if (numero) {
    std::string num = recortar_blancos(*numero);
    if (!num.empty()) {
      std::optional<std::string> interna;
      ignorar_fallo([&] {
        interna = c.scalar_text(compras_sql::kCompraPorDocumento, proveedor_id, std::string(tipo_documento), num);
      });
      if (interna) {
        const char* etiqueta = tipo_documento == "FACTURA"      ? "factura"
                               : tipo_documento == "NOTA_VENTA" ? "nota de venta"
                                                                : "documento";
        return fmt::format(
            "Ya existe una compra de este proveedor con número de {} '{}' (compra interna {}). Si fue anulada puede "
            "registrar otra; de lo contrario verifique el número.",
            etiqueta, num, *interna);
      }
    }
  }
  return std::nullopt;
}

// Weighted average: 10 units at 2.00 plus 5 at 3.50 give (20 + 17.50) / 15 = 2.50.
double costo_promedio_tras_compra(double stock, double promedio, double cantidad, double costo) {
  // With no stock, or a negative one, the old average has no units behind it, so the new cost
  // stands alone. This also keeps the division below away from 0.
  if (stock <= 0 || stock + cantidad <= 0) return costo;
  return (promedio * stock + costo * cantidad) / (stock + cantidad);
}

// Expects the events oldest first, with the voided purchase's receipts marked. It takes one of two
// ways: by value when a price adjustment is among them, or else by going back to an earlier
// average and repeating the receipts without the voided ones.
double costo_promedio_sin_compra(double promedio, double stock, const std::vector<EventoDeCosto>& eventos) {
  using Tipo = EventoDeCosto::Tipo;
  double anulado = 0, valor_anulado = 0;
  bool con_ajuste = false;
  for (const auto& e : eventos) {
    if (e.tipo == Tipo::AjustePrecio) con_ajuste = true;
    if (e.tipo == Tipo::Ingreso && e.anulado) {
      anulado += e.cantidad;
      valor_anulado += e.cantidad * e.costo;
    }
  }
  // With nothing marked as voided the average does not change; this also covers an empty list.
  if (anulado <= 0) return promedio;
  // A result that is negative or not finite gives way to the present average; the others are kept
  // to 6 decimals.
  auto sensato = [&](double v) { return std::isfinite(v) && v >= 0 ? round_to(v, 6) : promedio; };
  // A price adjustment changes the cost without a quantity, which the replay of receipts cannot
  // repeat. The voided value is taken from the present value instead: 20 units at 3.00 less 5 at
  // 4.00 leave 40.00 over 15 units, 2.666667.
  if (con_ajuste) {
    const double resto = stock - anulado;
    // Nearly nothing left means a division by almost 0, so the average stays as it is.
    if (resto <= kTolCantidad) return promedio;
    return sensato((promedio * stock - valor_anulado) / resto);
  }
  // The same condition under which costo_promedio_tras_compra lets the incoming cost replace the
  // average.
  auto sin_stock = [](const EventoDeCosto& e) { return e.stock_anterior <= 0 || e.stock_anterior + e.cantidad <= 0; };

  // Where the replay starts: after the last receipt that found no stock, at
  // its cost; or else at the average before the first event, undone from now.
  size_t desde = 0;
  double media = promedio;
  size_t ultimo_sin_stock = eventos.size();
  // Searched from the newest event back, since a receipt that found no stock reset the average and
  // what came before no longer counts. The loop decreases i inside its condition so that the
  // unsigned index stops at 0.
  for (size_t i = eventos.size(); i-- > 0;)
    if (sin_stock(eventos[i])) {
      ultimo_sin_stock = i;
      break;
    }
  if (ultimo_sin_stock < eventos.size()) {
    desde = ultimo_sin_stock + 1;
    media = eventos[ultimo_sin_stock].costo;
  } else {
    // Undoes each receipt from the newest back, the inverse of the weighted average. Starting at
    // 5.00, undoing 10 units at 7.00 that found 20 gives (150 - 70) / 20 = 4.00; undoing 10 at
    // 6.00 that found 10 gives 2.00. The divisor is above 0 because no event in this branch found
    // an empty stock.
    for (size_t i = eventos.size(); i-- > 0;) {
      const auto& e = eventos[i];
      media = (media * (e.stock_anterior + e.cantidad) - e.costo * e.cantidad) / e.stock_anterior;
    }
  }
  // Units of the voided purchase that the recorded stocks still include; they are subtracted from
  // the stock each later receipt found.
  double anulado_antes = 0;
  for (size_t i = 0; i < eventos.size(); ++i) {
    const auto& e = eventos[i];
    // Tested before the skip by position, so voided units from before the starting point are
    // counted as well.
    if (e.anulado) {
      anulado_antes += e.cantidad;
      continue;
    }
    if (i < desde) continue;
    // Continuing the example with the receipt at 6.00 voided: the one at 7.00 recorded a stock of
    // 20, now taken as 10, so the average becomes (2 × 10 + 7 × 10) / 20 = 4.50 instead of 5.00.
    media = costo_promedio_tras_compra(e.stock_anterior - anulado_antes, media, e.cantidad, e.costo);
  }
  return sensato(media);
}

// Raises the stock, sets the last cost and the new average, and writes the receipt in the kardex.
// The stock before, the quantity and the cost recorded there are what costo_promedio_sin_compra
// later reads to undo it.
void ingresar_compra_producto(Conn& c, int64_t producto_id, double cantidad, double costo, int64_t compra_id,
                              const std::string& usuario, const std::string& motivo) {
  // These starting values make the average equal to the new cost when the product has no readable
  // stock and cost.
  double stock = 0, promedio = costo;
  ignorar_fallo([&] {
    auto st = c.prepare(kCostoDeProducto);
    st.bind_all(producto_id);
    if (!st.step()) return;
    auto f = filas::leer<CostoDeProducto>(st, Rigor::Libre);
    if (f.stock_actual && f.costo) {
      stock = *f.stock_actual;
      promedio = *f.costo;
    }
  });
  // Both checks stand before the UPDATE, so an amount out of range never reaches the product.
  const double nuevo = exigir_importe("El costo promedio", costo_promedio_tras_compra(stock, promedio, cantidad, costo));
  exigir_importe("La cantidad de stock", cantidad);
  // The stock is raised from the stored value and rounded to 3 decimals, which stops tiny errors
  // from piling up over many receipts.
  c.run(R"(UPDATE productos SET stock_actual = ROUND(stock_actual + ?1, 3), precio_costo = ?2, costo_promedio = ?3,
           updated_at = datetime('now','localtime') WHERE id = ?4)",
        cantidad, costo, nuevo, producto_id);
  insertar_movimiento(c, {producto_id, "INGRESO_COMPRA", cantidad, stock, stock + cantidad, costo, compra_id, usuario,
                          std::nullopt, motivo});
}

// Reads the same row twice, once for the purchase and once for its live withholding vouchers, so
// the query must select both. A purchase without a type is judged as INFORMAL, as in the
// correction.
Compra compra_con_acciones(const Stmt& st) {
  Compra c = filas::leer_compra(st);
  const auto vivas = filas::leer_retenciones_vivas(st).retenciones_vivas.value_or("");
  c.acciones = reglas::acciones_compra({.estado = c.estado,
                                        .total_devuelto = c.total_devuelto,
                                        .retenciones_vivas = vivas,
                                        .tipo_documento = c.tipo_documento.value_or("INFORMAL")});
  return c;
}

void register_compras(CommandRegistry& reg) {
  // Entering a purchase and reading one are the two commands declared here with desde_red; the
  // ones that correct, void or return are not.
  reg.add(Declaracion{"registrar_compra", Modo::Sync, Area::Compras}.responde_registro("obtener_compra").lista_acotada("the purchase the caller sent").con_permiso("gestionar_compras").desde_red(), registrar_compra);
  register_compras_listado(reg);
  reg.add(Declaracion{"obtener_compra", Modo::Sync, Area::Compras}.con_permiso("gestionar_compras").desde_red().solo_lectura(), obtener_compra);
  // Correcting, voiding and returning are declared as events of the withholding voucher because
  // each changes the purchase such a voucher rests on. Their handlers read retenciones_vivas for
  // the same reason.
  reg.add(Declaracion{"corregir_documento_compra", Modo::Sync, Area::Compras}.responde_registro("obtener_compra").lista_acotada("one purchase").evento_de(reglas::TipoDocumento::ComprobanteRetencion, reglas::Evento::CorregirSustento).con_permiso("gestionar_compras"),
          corregir_documento_compra);
  reg.add(Declaracion{"anular_compra", Modo::Sync, Area::Compras}.responde_resultado("what the void did: whether the purchase is voided and how many lines left stock below zero").evento_de(reglas::TipoDocumento::ComprobanteRetencion, reglas::Evento::AnularSustento).con_permiso("gestionar_compras"), anular_compra);
  reg.add(Declaracion{"registrar_devolucion_compra", Modo::Sync, Area::Compras}.responde_registro("listar_devoluciones_compra").evento_de(reglas::TipoDocumento::ComprobanteRetencion, reglas::Evento::DevolverSustento).con_permiso("gestionar_compras"), registrar_devolucion_compra);
  reg.add(Declaracion{"listar_devoluciones_compra", Modo::Sync, Area::Compras}.con_permiso("gestionar_compras").solo_lectura(), listar_devoluciones_compra);
  agregar_xml_compras(reg);
}

}  // namespace pos
