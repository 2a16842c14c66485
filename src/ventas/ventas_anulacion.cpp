// Voiding a sale, and the verification and repair of the stock a voiding put back.
#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "reglas/ciclo_documento.hpp"
#include "reglas/acciones_venta.hpp"

#include "app/ajustes.hpp"
#include "app/guards.hpp"
#include "catalogo/series.hpp"
#include "cobros/cuentas_cobrar.hpp"
#include "db/filas_ventas.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "inventario/inventario_movimientos.hpp"
#include "ventas/ventas.hpp"
#include "ventas/ventas_comun.hpp"
#include "ventas/ventas_filas.hpp"
#include "reglas/caja.hpp"
#include "reglas/ventas.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos::ventas {

namespace {

// Drafts and quotations never took stock nor money: voiding them only marks them.
bool es_presupuesto(const std::string& tipo_estado) { return tipo_estado == "BORRADOR" || tipo_estado == "COTIZACION"; }

struct LineaDeLaVentaAnulada {
  int64_t id = 0;
  int64_t producto_id = 0;
  double cantidad = 0;
  double factor = 1;
  std::optional<int64_t> lote_id;
  POS_RECORD(LineaDeLaVentaAnulada, POS_ALL, POS_REQ(id), POS_REQ(producto_id), POS_REQ(cantidad), POS_REQ(factor),
             POS_OPT(lote_id))
};

// A component a combo line took out of stock.
struct ComponenteDeLaLineaAnulada {
  int64_t producto_hijo_id = 0;
  double cantidad = 0;
  POS_RECORD(ComponenteDeLaLineaAnulada, POS_ALL, POS_REQ(producto_hijo_id), POS_REQ(cantidad))
};

// What a sale line took out of stock and a voiding gives back: the line's
// own product, or for a combo line each component as recorded at the sale.
struct Reintegro {
  int64_t producto_id = 0;
  double cantidad = 0;  // in the line's unit (components: base units)
  double factor = 1;
  std::optional<int64_t> lote_id;
  bool sin_stock = false;  // a combo sold without components: nothing left stock
  double base() const { return cantidad * factor; }
};

bool tiene_movimiento(Conn& c, int64_t venta_id, int64_t producto_id, std::string_view tipo) {
  try {
    return c.scalar_i64(R"(SELECT COUNT(*) FROM movimientos_inventario
                           WHERE referencia_id = ?1 AND producto_id = ?2 AND tipo = ?3)",
                        venta_id, producto_id, tipo)
               .value_or(0) > 0;
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return false;
  }
}

// What the voiding's movements already gave back of each product of a sale,
// handed out to the sale's lines in order: a product sold on two lines is
// settled only when the movements cover both lines, not when one exists.
class Restituciones {
 public:
  Restituciones(Conn& c, int64_t venta_id) : c_(c), venta_id_(venta_id) {}

  // The part of `base` (base units) of this product that no movement covers
  // yet; what covers the rest is used up, so the next line gets what is left.
  double falta(int64_t producto_id, double base) {
    auto it = saldo_.find(producto_id);
    if (it == saldo_.end()) it = saldo_.emplace(producto_id, restituido(producto_id)).first;
    const double cubierto = std::min(std::max(it->second, 0.0), base);
    it->second -= cubierto;
    const double resto = base - cubierto;
    return resto > 1e-9 ? resto : 0.0;
  }

 private:
  double restituido(int64_t producto_id) {
    try {
      return c_.scalar_num(R"(SELECT COALESCE(SUM(cantidad), 0) FROM movimientos_inventario
                              WHERE referencia_id = ?1 AND producto_id = ?2 AND tipo = 'ANULACION_VENTA')",
                           venta_id_, producto_id)
          .value_or(0.0);
    } catch (const DbError& e) {
      tolerar_fallo(e);
      return 0.0;
    }
  }

  Conn& c_;
  int64_t venta_id_;
  std::map<int64_t, double> saldo_;
};

std::vector<Reintegro> reintegros_de(Conn& c, int64_t venta_id, const LineaDeLaVentaAnulada& l) {
  std::vector<Reintegro> out;
  try {
    auto st = c.prepare(
        "SELECT producto_hijo_id, cantidad FROM venta_detalle_combo WHERE venta_detalle_id = ?1 ORDER BY id");
    st.bind_all(l.id);
    while (st.step()) {
      auto k = filas::leer<ComponenteDeLaLineaAnulada>(st, filas::Rigor::Libre);
      out.push_back({k.producto_hijo_id, k.cantidad, 1.0, std::nullopt, false});
    }
  } catch (const DbError& e) {
    tolerar_fallo(e);
    out.clear();
  }
  if (!out.empty()) return out;
  bool vacio = tiene_movimiento(c, venta_id, l.producto_id, "VENTA_COMBO_VACIO");
  out.push_back({l.producto_id, l.cantidad, l.factor, l.lote_id, vacio});
  return out;
}

// The sale's lines that name a product, in line order; unreadable rows are skipped.
std::vector<LineaDeLaVentaAnulada> lineas_de_la_venta_anulada(Conn& c, int64_t venta_id) {
  std::vector<LineaDeLaVentaAnulada> out;
  Consulta q(c, R"(SELECT id, producto_id, cantidad, COALESCE(factor_unidad, 1) AS factor, lote_id
                   FROM venta_detalles WHERE venta_id = ?1 ORDER BY id)");
  q.bind_all(venta_id);
  while (q.step()) {
    try {
      out.push_back(filas::leer<LineaDeLaVentaAnulada>(q.stmt(), filas::Rigor::TipadaEstricta));
    } catch (const DbError& e) {
      tolerar_fallo(e);
    }
  }
  return out;
}

// True when the product is a service or keeps no stock; nothing when the
// question cannot be answered.
std::optional<bool> sin_control_de_stock(Conn& c, int64_t producto_id) {
  try {
    auto v = c.scalar_i64(
        "SELECT COALESCE(es_servicio, 0) + COALESCE(no_controla_stock, 0) FROM productos WHERE id = ?1", producto_id);
    if (!v) return std::nullopt;
    return *v > 0;
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return std::nullopt;
  }
}

double stock_antes_del_reintegro(Conn& c, int64_t producto_id) {
  try {
    return c.scalar_num("SELECT stock_actual FROM productos WHERE id = ?1", producto_id).value_or(0.0);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return 0.0;
  }
}

void sumar_lote(Conn& c, int64_t lote_id, double q) {
  try {
    c.run("UPDATE lotes_caducidad SET cantidad = cantidad + ?1 WHERE id = ?2", q, lote_id);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
}

struct VentaAnulable {
  std::string estado_sri, numero, estado, tipo_estado, forma_pago;
  int64_t anulada = 0;
  double total = 0;
  int64_t documento_en_sri = 0;
  POS_RECORD(VentaAnulable, POS_ALL, POS_REQ(estado_sri), POS_REQ(numero), POS_REQ(estado), POS_REQ(tipo_estado),
             POS_REQ(forma_pago), POS_REQ(anulada), POS_REQ(total), POS_REQ(documento_en_sri))
};

// The payments on a sale's receivables that count or may still count:
// confirmed, or waiting for an administrator. Rejected ones never brought
// money. Throws DbError.
struct AbonosDeVenta {
  int64_t cantidad = 0;
  double monto = 0;
  POS_RECORD(AbonosDeVenta, POS_ALL, POS_REQ(cantidad), POS_REQ(monto))
};

AbonosDeVenta abonos_de_venta(Conn& c, int64_t venta_id) {
  Consulta q(c, R"(SELECT COUNT(*) AS cantidad, COALESCE(SUM(p.monto), 0) AS monto
                   FROM cuentas_por_cobrar k JOIN pagos_cuenta p ON p.cuenta_id = k.id
                   WHERE k.venta_id = ?1 AND p.estado != 'RECHAZADO')");
  q.bind_all(venta_id);
  if (!q.step()) return {};
  auto a = filas::leer<AbonosDeVenta>(q.stmt(), filas::Rigor::Libre);
  a.monto = round_cents(a.monto);
  return a;
}

struct AnularVentaArgs {
  int64_t venta_id{};
  std::string motivo{};
  // Whether the customer took the sale's cash back (absent: yes). Marked, it
  // leaves the drawer open at the void, as a withdrawal there; unmarked, it
  // stays in the drawer that took it, which keeps counting it.
  std::optional<bool> efectivo_devuelto{};
  POS_RECORD(AnularVentaArgs, POS_ALL, POS_REQ(venta_id), POS_REQ(motivo), POS_OPT(efectivo_devuelto))
};

Result<std::nullptr_t> anular_venta(Context& ctx, AnularVentaArgs a) {
  auto& venta_id = a.venta_id;
  auto& motivo_arg = a.motivo;
  const bool efectivo_devuelto = a.efectivo_devuelto.value_or(true);

  auto s = ctx.sesion->get();
  const std::string motivo = recortar_blancos(motivo_arg);
  if (motivo.empty()) return fail(TipoError::Invalido, "Debe ingresar un motivo para la anulación");

  auto db = ctx.db->lock();
  Conn& c = *db;
  // One transaction: a voiding that fails at any step leaves the sale, its
  // stock and the cash session as they were.
  Transaction tx(c);

  VentaAnulable v;
  {
    Consulta q(c, R"(SELECT COALESCE(estado_sri, 'NO_APLICA') AS estado_sri, anulada, numero, total,
                     COALESCE(estado, '') AS estado, COALESCE(tipo_estado, 'COMPLETADA') AS tipo_estado,
                     COALESCE(forma_pago, 'EFECTIVO') AS forma_pago, )" POS_SQL_DOCUMENTO_EN_SRI R"( AS documento_en_sri
                     FROM ventas v WHERE id = ?1)");
    q.bind_all(venta_id);
    if (!q.step()) return fail(TipoError::NoEncontrado, "Venta no encontrada");
    v = filas::leer<VentaAnulable>(q.stmt(), filas::Rigor::Tipada);
  }
  const reglas::EstadoVenta estado{.estado_sri = v.estado_sri,
                                   .tipo_estado = v.tipo_estado,
                                   .estado = v.estado,
                                   .anulada = v.anulada != 0,
                                   .documento_en_sri = v.documento_en_sri != 0};
  if (!reglas::acciones_venta(estado).anular) {
    if (v.anulada != 0) return fail(TipoError::Conflicto, "La venta ya esta anulada");
    if (v.documento_en_sri != 0) return fail(TipoError::Conflicto, reglas::negativa_venta(estado, reglas::Evento::Anular));
    if (reglas::guia_convertida(estado))
      return fail(TipoError::Conflicto, "Esta nota de entrega ya se convirtió en venta: anule o devuelva esa venta, no la nota.");
    return fail(TipoError::Invalido, reglas::negativa_venta(estado, reglas::Evento::Anular));
  }
  if (auto e = importe_invalido("El total de la venta", v.total)) return fail(TipoError::Invalido, *e);
  int64_t notas = 0;
  try {
    notas = c.scalar_i64("SELECT COUNT(*) FROM notas_credito WHERE venta_id = ?1", venta_id).value_or(0);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  if (notas > 0)
    return fail(TipoError::Conflicto, fmt::format(
        "No se puede anular esta venta — ya tiene {} nota(s) de crédito (devolución). La devolución ya revirtió el "
        "stock y el dinero. Si necesita hacer más ajustes, registre otra devolución (NC) en lugar de anular.",
        notas));

  // What the customer paid on the sale's receivable is money received: the
  // voiding would delete it with the receivable. A return (credit note) takes
  // the sale back instead, lowering what is owed and refunding what was paid.
  const auto abonos = abonos_de_venta(c, venta_id);
  if (abonos.cantidad > 0)
    return fail(TipoError::Invalido, fmt::format(
        "No se puede anular la venta {}: el cliente ya abonó {} a su cuenta ({} {}). Para revertirla registre una "
        "devolución (nota de crédito), que rebaja lo que aún debe y devuelve lo abonado.",
        v.numero, dinero(abonos.monto), abonos.cantidad, abonos.cantidad == 1 ? "abono" : "abonos"));

  // Only registered sales counted money in a cash session.
  const bool es_venta = v.tipo_estado == "COMPLETADA";
  // The cash handed back comes out of the drawer that hands it back: the one
  // open at the caller's till now, whichever drawer took the sale. The sale's
  // own drawer keeps what it took (POS_VENTA_QUE_ENTRO_EN_CAJA).
  const double efectivo = es_venta && efectivo_devuelto ? reglas::efectivo_de_la_venta(c, venta_id) : 0.0;
  std::optional<int64_t> caja_devolucion;
  if (efectivo > 0) {
    ignorar_fallo([&] { caja_devolucion = reglas::caja_abierta_de(c, ctx.terminal); });
    if (!caja_devolucion) return fail(TipoError::Conflicto, "Debe abrir la caja para devolver el efectivo al cliente.");
  }

  std::optional<int64_t> establecimiento_id;
  if (ajustes::multi_almacen_activo(c)) {
    auto codigo = ajustes::terminal_establecimiento(c);
    try {
      establecimiento_id = c.scalar_i64("SELECT id FROM establecimientos WHERE codigo = ?1", codigo);
    } catch (const DbError& e) {
      tolerar_fallo(e);
    }
  }

  // Only what left stock comes back: nothing for drafts, quotations and
  // guides not yet delivered; a combo's components rather than the combo.
  // A guide converted into a sale hands its goods to that sale: they come
  // back when the sale is voided, never twice.
  std::vector<LineaDeLaVentaAnulada> lineas;
  bool guia_sin_entregar = v.tipo_estado == "GUIA_REMISION" && v.estado != "ENTREGADA" && v.estado != "COMPLETADA";
  if (!es_presupuesto(v.tipo_estado) && !guia_sin_entregar) lineas = lineas_de_la_venta_anulada(c, venta_id);
  const std::string texto_mov = fmt::format("Anulación venta {} - {}", v.numero, motivo);
  for (const auto& l : lineas) {
    for (const auto& r : reintegros_de(c, venta_id, l)) {
      if (r.sin_stock) continue;
      if (sin_control_de_stock(c, r.producto_id).value_or(false)) continue;
      double q = r.base();
      if (r.lote_id) sumar_lote(c, *r.lote_id, q);
      double antes = stock_antes_del_reintegro(c, r.producto_id);
      try {
        sumar_stock_producto(c, r.producto_id, q);
      } catch (const DbError& e) {
        return fail(TipoError::Interno, fmt::format(
            "Error reintegrando stock del producto {}: {}. La anulación NO se aplicó para evitar inconsistencia.",
            r.producto_id, e.what()));
      }
      if (establecimiento_id) {
        try {
          sumar_stock_establecimiento(c, r.producto_id, *establecimiento_id, q);
        } catch (const DbError& e) {
          tolerar_fallo(e);
        }
      }
      try {
        insertar_movimiento(c, {r.producto_id, "ANULACION_VENTA", q, antes, antes + q, std::nullopt, venta_id, s->nombre,
                                establecimiento_id, texto_mov});
      } catch (const DbError& e) {
        return fail(TipoError::Interno, fmt::format("Error registrando movimiento de auditoría para producto {}: {}. La anulación NO se aplicó.",
                                r.producto_id, e.what()));
      }
    }
  }

  // The units told by serial are back on the shelf with their serials.
  series::devolver_de_venta(c, venta_id);

  c.run(R"(UPDATE ventas SET anulada = 1, estado = 'ANULADA', anulada_at = datetime('now','localtime'),
           observacion = COALESCE(observacion || ' | ', '') || ?1 WHERE id = ?2)",
        fmt::format("Anulada por {}: {}", s->nombre, motivo), venta_id);

  // A sale of an earlier month (POS_ANULADA_EN_OTRO_MES) keeps what its month
  // declared: every payment part, and its receivable, cancelled from today
  // (the customer owes nothing more; the day of the void takes its credit
  // off). A sale of this month never counted: its receivable goes, and so do
  // its non-cash parts; the cash parts are what the sale's drawer took and
  // keeps.
  const bool de_otro_mes =
      c.scalar_i64("SELECT " POS_ANULADA_EN_OTRO_MES("") " FROM ventas WHERE id = ?1", venta_id).value_or(0) != 0;
  if (de_otro_mes) {
    anular_cuentas_de_venta(c, venta_id);
  } else {
    eliminar_cuentas_de_venta(c, venta_id);
    try {
      c.run("DELETE FROM pagos_venta WHERE venta_id = ?1 AND UPPER(forma_pago) != 'EFECTIVO'", venta_id);
    } catch (const DbError& e) {
      tolerar_fallo(e);
    }
  }

  if (caja_devolucion) {
    try {
      c.run(R"(INSERT INTO retiros_caja (caja_id, monto, motivo, banco_id, referencia, usuario, usuario_id, estado,
                                          venta_anulada_id)
               VALUES (?1, ?2, ?3, NULL, NULL, ?4, ?5, 'SIN_DEPOSITO', ?6))",
            *caja_devolucion, efectivo, "Anulación venta " + v.numero + " — efectivo a cliente", s->nombre,
            s->usuario_id, venta_id);
    } catch (const DbError& e) {
      return fail(TipoError::Interno, fmt::format(
          "Error registrando en la caja el efectivo devuelto: {}. La anulación NO se aplicó.", e.what()));
    }
  }
  tx.commit();
  return nullptr;
}

// --- Verification and repair --------------------------------------------------

struct LineaAuditada {
  int64_t producto_id = 0;
  std::string nombre = "?";
  double cantidad = 0;
  double factor = 1;
  std::optional<int64_t> lote_id;
  std::optional<double> stock;  // null: the product row is missing
  bool servicio = false;
};

// A product as a voiding audit reads it; what does not read counts as unknown.
struct ProductoAuditado {
  std::optional<std::string> nombre;
  std::optional<double> stock_actual;
  std::optional<int64_t> sin_control;
  POS_RECORD(ProductoAuditado, POS_ALL, POS_OPT(nombre), POS_OPT(stock_actual), POS_OPT(sin_control))
};

// Each line, or each component of a combo line, whose stock a voiding had to
// put back. Drafts and quotations never took stock and give none.
std::vector<LineaAuditada> lineas_auditadas(Conn& c, int64_t venta_id, const std::string& tipo_estado) {
  std::vector<LineaAuditada> out;
  if (es_presupuesto(tipo_estado)) return out;
  for (const auto& l : lineas_de_la_venta_anulada(c, venta_id)) {
    for (const auto& r : reintegros_de(c, venta_id, l)) {
      LineaAuditada a;
      a.producto_id = r.producto_id;
      a.cantidad = r.cantidad;
      a.factor = r.factor;
      a.lote_id = r.lote_id;
      try {
        Consulta q(c, R"(SELECT COALESCE(nombre, '?') AS nombre, stock_actual,
                         COALESCE(es_servicio, 0) + COALESCE(no_controla_stock, 0) AS sin_control
                         FROM productos WHERE id = ?1)");
        q.bind_all(r.producto_id);
        if (q.step()) {
          auto p = filas::leer<ProductoAuditado>(q.stmt(), filas::Rigor::Tipada);
          a.nombre = p.nombre.value_or("?");
          a.stock = p.stock_actual;
          a.servicio = p.sin_control.value_or(0) > 0;
        }
      } catch (const DbError& e) {
        tolerar_fallo(e);
      }
      // A combo sold without components took nothing: there is no stock to put back.
      if (r.sin_stock) a.servicio = true;
      out.push_back(std::move(a));
    }
  }
  return out;
}

struct VentaAnulada {
  std::string numero;
  std::string tipo_estado;
  int64_t anulada = 0;
  POS_RECORD(VentaAnulada, POS_ALL, POS_REQ(numero), POS_REQ(tipo_estado), POS_REQ(anulada))
};

std::optional<VentaAnulada> leer_venta_anulada(Conn& c, int64_t venta_id) {
  try {
    Consulta q(c, "SELECT numero, anulada, COALESCE(tipo_estado, 'COMPLETADA') AS tipo_estado FROM ventas WHERE id = ?1");
    q.bind_all(venta_id);
    if (!q.step()) return std::nullopt;
    return filas::leer<VentaAnulada>(q.stmt(), filas::Rigor::Tipada, {{"tipo_estado", "COMPLETADA"}});
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return std::nullopt;
  }
}

struct VerificarAnulacionArgs {
  int64_t venta_id{};
  POS_RECORD(VerificarAnulacionArgs, POS_ALL, POS_REQ(venta_id))
};

Result<VerificacionAnulacion> verificar_anulacion(Context& ctx, VerificarAnulacionArgs a) {
  auto& venta_id = a.venta_id;
  auto db = ctx.db->lock();
  Conn& c = *db;
  auto v = leer_venta_anulada(c, venta_id);
  if (!v) return fail(TipoError::NoEncontrado, "Venta no encontrada");
  if (v->anulada == 0) return fail(TipoError::Conflicto, "Esta venta NO está anulada. Solo se puede verificar anulaciones.");

  VerificacionAnulacion out;
  out.venta_numero = v->numero;
  Restituciones restituciones(c, venta_id);
  for (const auto& l : lineas_auditadas(c, venta_id, v->tipo_estado)) {
    if (!l.stock) continue;  // the product row is gone
    LineaVerificacionAnulacion item;
    item.producto_id = l.producto_id;
    item.producto_nombre = l.nombre;
    item.cantidad_vendida = l.cantidad;
    item.factor_unidad = l.factor;
    item.cantidad_base = l.cantidad * l.factor;
    item.stock_actual_ahora = *l.stock;
    item.es_servicio_o_no_controla = l.servicio;
    item.tiene_movimiento_anulacion = restituciones.falta(l.producto_id, l.cantidad * l.factor) == 0.0;
    item.necesita_reparacion = !item.es_servicio_o_no_controla && !item.tiene_movimiento_anulacion;
    if (item.necesita_reparacion) out.todo_correcto = false;
    out.items.push_back(std::move(item));
  }
  return out;
}

struct RepararAnulacionVentaArgs {
  int64_t venta_id{};
  POS_RECORD(RepararAnulacionVentaArgs, POS_ALL, POS_REQ(venta_id))
};

Result<ReparacionAnulacion> reparar_anulacion_venta(Context& ctx, RepararAnulacionVentaArgs a) {
  auto& venta_id = a.venta_id;
  auto s = ctx.sesion->get();

  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  auto v = leer_venta_anulada(c, venta_id);
  if (!v) return fail(TipoError::NoEncontrado, "Venta no encontrada");
  if (v->anulada == 0) return fail(TipoError::Conflicto, "La venta NO está anulada. No hay nada que reparar.");

  ReparacionAnulacion out;
  out.venta_numero = v->numero;
  Restituciones restituciones(c, venta_id);
  for (const auto& l : lineas_auditadas(c, venta_id, v->tipo_estado)) {
    if (l.servicio) {
      ++out.items_omitidos_servicio;
      continue;
    }
    const double q = restituciones.falta(l.producto_id, l.cantidad * l.factor);
    if (q == 0.0) {
      ++out.items_ya_correctos;
      continue;
    }
    double antes = stock_antes_del_reintegro(c, l.producto_id);
    try {
      sumar_stock_producto(c, l.producto_id, q);
    } catch (const DbError& e) {
      return fail(TipoError::Interno, fmt::format("Error reintegrando stock producto {}: {}", l.producto_id, e.what()));
    }
    if (l.lote_id) sumar_lote(c, *l.lote_id, q);
    try {
      insertar_movimiento(c, {l.producto_id, "ANULACION_VENTA", q, antes, antes + q, std::nullopt, venta_id, s->nombre,
                              std::nullopt, fmt::format("REPARACIÓN manual anulación {}", v->numero)});
    } catch (const DbError& e) {
      tolerar_fallo(e);
    }
    out.items_reparados.push_back({l.producto_id, l.nombre, q, antes, antes + q});
  }
  series::devolver_de_venta(c, venta_id);
  tx.commit();
  return out;
}

}  // namespace

void agregar_anulacion(CommandRegistry& reg) {
  // Voiding reverses a sale like a credit note does, so that key grants it;
  // permission sets stored with the catalogue's own voiding key keep working.
  reg.add(Declaracion{"anular_venta", Modo::Sync, Area::Ventas}.evento_de(reglas::TipoDocumento::Factura, reglas::Evento::Anular).evento_de(reglas::TipoDocumento::GuiaRemision, reglas::Evento::Anular)
              .con_sesion("Debe iniciar sesión")
              .con_algun_permiso({"crear_nota_credito", "anular_ventas"}, "No tiene permisos para anular ventas")
              .desde_red(),
          anular_venta);
  reg.add(Declaracion{"verificar_anulacion", Modo::Sync, Area::Ventas}.lista_acotada("one voided sale").con_sesion(), verificar_anulacion);
  reg.add(Declaracion{"reparar_anulacion_venta", Modo::Sync, Area::Ventas}.responde_resultado("the lines a repair gave back to stock and those it left").lista_acotada("one voided sale").con_sesion("Debe iniciar sesión").solo_admin("Solo el administrador puede reparar anulaciones"),
          reparar_anulacion_venta);
}

}  // namespace pos::ventas
