#include "reportes/ventas_cajero.hpp"

#include <array>
#include <map>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <optional>
#include <string>
#include <vector>

#include "db/filas.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "reglas/ventas.hpp"
#include "reportes/lineas_vendidas.hpp"
#include "util/money.hpp"
#include "reportes/comun.hpp"

namespace pos {

namespace {

// One cashier of the range. Fields in name order: the reply's objects list
// their members that way.
struct FilaVentasCajero {
  int64_t cajas_cerradas = 0;
  std::string cajero;
  double descuadre_neto = 0;
  double descuento_total = 0;
  double iva_total = 0;
  int64_t num_facturas = 0;
  int64_t num_facturas_autorizadas = 0;
  int64_t num_ventas = 0;
  std::optional<std::string> primera_venta;
  double ticket_promedio = 0;
  std::optional<std::string> top_producto;
  double top_producto_unidades = 0;
  double total = 0;
  double total_credito = 0;
  double total_efectivo = 0;
  double total_otros = 0;
  double total_tarjeta = 0;
  double total_transfer = 0;
  std::optional<std::string> ultima_venta;
  double unidades_vendidas = 0;
  POS_RECORD(FilaVentasCajero, POS_ALL, POS_REQ(cajas_cerradas), POS_REQ(cajero), POS_REQ(descuadre_neto),
             POS_REQ(descuento_total), POS_REQ(iva_total), POS_REQ(num_facturas), POS_REQ(num_facturas_autorizadas),
             POS_REQ(num_ventas), POS_OPT(primera_venta), POS_REQ(ticket_promedio), POS_OPT(top_producto),
             POS_REQ(top_producto_unidades), POS_REQ(total), POS_REQ(total_credito), POS_REQ(total_efectivo),
             POS_REQ(total_otros), POS_REQ(total_tarjeta), POS_REQ(total_transfer), POS_OPT(ultima_venta), POS_REQ(unidades_vendidas))
};

struct ReporteVentasPorCajero {
  std::vector<FilaVentasCajero> cajeros;
  double descuadre_neto_global = 0;
  std::string fecha_desde;
  std::string fecha_hasta;
  int64_t num_ventas_global = 0;
  double ticket_promedio_global = 0;
  int64_t total_cajeros = 0;
  double total_global = 0;
  POS_RECORD(ReporteVentasPorCajero, POS_ALL, POS_REQ(cajeros), POS_REQ(descuadre_neto_global), POS_REQ(fecha_desde),
             POS_REQ(fecha_hasta), POS_REQ(num_ventas_global), POS_REQ(ticket_promedio_global), POS_REQ(total_cajeros),
             POS_REQ(total_global))
};

struct VentasPorCajeroArgs {
  std::optional<std::string> fecha_desde;
  std::optional<std::string> fecha_hasta;
  POS_RECORD(VentasPorCajeroArgs, POS_ALL, POS_OPT(fecha_desde), POS_OPT(fecha_hasta))
};

// The sales of the range by cashier, the largest total first. The range
// bounds the stored local time, so the date index (or the cashier's) reads
// only the range.
constexpr const char* kPorCajero = R"(SELECT COALESCE(usuario, '(sin usuario)') AS cajero,
    COUNT(*) AS num_ventas,
    COALESCE(SUM(total), 0) AS total,
    COALESCE(SUM(iva), 0) AS iva_total,
    COALESCE(SUM()" POS_DESCUENTOS_DE_VENTA("ventas.") R"(), 0) AS descuento_total,
    COALESCE(SUM(CASE WHEN forma_pago = 'EFECTIVO' THEN total ELSE 0 END), 0) AS total_efectivo,
    COALESCE(SUM(CASE WHEN forma_pago IN ('TRANSFERENCIA', 'TRANSFER') THEN total ELSE 0 END), 0) AS total_transfer,
    COALESCE(SUM(CASE WHEN forma_pago IN ('CREDITO', 'FIADO') THEN total ELSE 0 END), 0) AS total_credito,
    COALESCE(SUM(CASE WHEN COALESCE(forma_pago, '') NOT IN ('EFECTIVO', 'TRANSFERENCIA', 'TRANSFER', 'CREDITO', 'FIADO')
                      AND UPPER(COALESCE(forma_pago, '')) != 'TARJETA' THEN total ELSE 0 END), 0) AS total_otros,
    COALESCE(SUM(CASE WHEN UPPER(forma_pago) = 'TARJETA' THEN total ELSE 0 END), 0) AS total_tarjeta,
    COALESCE(SUM(CASE WHEN tipo_documento = 'FACTURA' THEN 1 ELSE 0 END), 0) AS num_facturas,
    COALESCE(SUM(CASE WHEN tipo_documento = 'FACTURA' AND estado_sri = 'AUTORIZADA' THEN 1 ELSE 0 END), 0)
      AS num_facturas_autorizadas,
    MIN(fecha) AS primera_venta,
    MAX(fecha) AS ultima_venta
  FROM ventas
  WHERE fecha >= date(?1) AND fecha < date(?2, '+1 day') AND )" POS_VENTA_DEL_REPORTE("") R"(
  GROUP BY 1
  ORDER BY 3 DESC, 1)";

// The parts of the range's split sales by cashier: what of them came in
// cash, by transfer, on credit and by card (an advance's part by the forms it
// was paid in). A split sale's total is among "otros" in kPorCajero; these
// parts move out of it into their own forms.
// Read part by part in the date index's order (a GROUP BY on the cashier
// would walk the cashier's index end to end instead) and summed here.
constexpr const char* kPartesPorCajero = R"(SELECT COALESCE(v.usuario, '(sin usuario)'),
    COALESCE()" POS_PARTE_EN_FORMAS("pv.", "'EFECTIVO'") R"(, 0),
    COALESCE()" POS_PARTE_EN_FORMAS("pv.", "'TRANSFER', 'TRANSFERENCIA'") R"(, 0),
    COALESCE()" POS_PARTE_EN_FORMAS("pv.", "'CREDITO', 'FIADO'") R"(, 0),
    COALESCE()" POS_PARTE_EN_FORMAS("pv.", "'TARJETA'") R"(, 0)
  FROM ventas v CROSS JOIN pagos_venta pv ON pv.venta_id = v.id
  WHERE v.fecha >= date(?1) AND v.fecha < date(?2, '+1 day') AND UPPER(v.forma_pago) IN ('MIXTO', 'ABONO')
    AND )" POS_VENTA_DEL_REPORTE("v.");

// The lines of the range's counted sales with their cashier, product and
// quantity in whole millionths (so that quantities such as 0.1 add up
// exactly): read once from the sales to the lines' covering index, in no
// particular order, since whole numbers add up the same in any.
constexpr const char* kUnidadesDeLasLineas = R"(SELECT COALESCE(v.usuario, '(sin usuario)'), vd.producto_id,
    )" POS_CANTIDAD_EN_MILLONESIMAS("vd.cantidad") R"(
  FROM ventas v CROSS JOIN venta_detalles vd ON vd.venta_id = v.id
  WHERE v.fecha >= date(?1) AND v.fecha < date(?2, '+1 day') AND )" POS_VENTA_DEL_REPORTE("v.");

// Each cashier's units per product (the lines without a product under
// kSinProducto).
constexpr int64_t kSinProducto = std::numeric_limits<int64_t>::min();
using UnidadesPorCajero = std::unordered_map<std::string, std::unordered_map<int64_t, int64_t>>;

UnidadesPorCajero unidades_por_cajero(Conn& c, const std::string& desde, const std::string& hasta) {
  UnidadesPorCajero out;
  auto st = c.prepare(kUnidadesDeLasLineas);
  st.bind_all(desde, hasta);
  while (st.step()) out[st.text(0)][st.opt_i64(1).value_or(kSinProducto)] += st.opt_i64(2).value_or(0);
  return out;
}

// The cash sessions the cashier closed in the range: a session belongs to the
// user who closed it, or to the one who opened it when no closing user is
// recorded. Their difference is the one the closing recorded: the counted cash
// less the expected cash of the one rule (reglas::efectivo_esperado) at that
// moment. It is not computed again here: that rule reads the movements of a
// session still open, and later sales and vouchers would shift it. As at the
// closing and in the history of differences, a cent either way is no
// difference at all.
constexpr const char* kCierresCajero = R"(SELECT COUNT(*),
    COALESCE(SUM(CASE WHEN ABS(ROUND(diferencia, 2)) > 0.01 THEN diferencia ELSE 0 END), 0) FROM caja
  WHERE estado = 'CERRADA'
    AND COALESCE(cerrada_at, fecha_cierre) >= date(?1) AND COALESCE(cerrada_at, fecha_cierre) < date(?2, '+1 day')
    AND COALESCE(usuario_cierre, usuario, '') = ?3)";

// The per-cashier figures never fail the report: a statement that fails
// leaves its defaults. The units sold are the sum of the cashier's units,
// and the top product the named one (a product that still exists) of the
// most units, the first by name between equals.
void completar(Conn& c, FilaVentasCajero& f, const std::string& desde, const std::string& hasta,
               const UnidadesPorCajero* unidades, ProductosDeLasLineas& productos) {
  ignorar_fallo([&] {
    if (!unidades) return;
    auto it = unidades->find(f.cajero);
    if (it == unidades->end()) return;
    int64_t total = 0;
    std::vector<std::pair<int64_t, int64_t>> por_producto;  // units, product
    for (const auto& [producto, m] : it->second) {
      total += m;
      if (producto != kSinProducto) por_producto.emplace_back(m, producto);
    }
    f.unidades_vendidas = round_to(static_cast<double>(total) / 1000000.0, 6);
    std::sort(por_producto.begin(), por_producto.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    std::optional<std::string> top;
    int64_t top_unidades = 0;
    for (const auto& [m, producto] : por_producto) {
      if (top && m < top_unidades) break;
      const ProductoDeLaLinea& p = productos.de(producto);
      if (!p.existe) continue;
      if (!top || p.nombre < *top) {
        top = p.nombre;
        top_unidades = m;
      }
    }
    if (top) {
      f.top_producto = top;
      f.top_producto_unidades = round_to(static_cast<double>(top_unidades) / 1000000.0, 6);
    }
  });
  ignorar_fallo([&] {
    auto st = c.prepare(kCierresCajero);
    st.bind_all(desde, hasta, f.cajero);
    if (!st.step()) return;
    f.cajas_cerradas = st.i64(0);
    f.descuadre_neto = round_cents(st.num(1));
  });
}

Result<ReporteVentasPorCajero> reporte_ventas_por_cajero(Context& ctx, VentasPorCajeroArgs a) {
  ReporteVentasPorCajero r;
  r.fecha_desde = a.fecha_desde.value_or("1970-01-01");
  r.fecha_hasta = a.fecha_hasta.value_or("2999-12-31");
  auto db = ctx.db->lectura();
  auto st = db->prepare(kPorCajero);
  st.bind_all(r.fecha_desde, r.fecha_hasta);
  std::map<std::string, std::array<double, 4>> partes;
  ignorar_fallo([&] {
    auto p = db->prepare(kPartesPorCajero);
    p.bind_all(r.fecha_desde, r.fecha_hasta);
    while (p.step()) {
      auto& suma = partes[p.text(0)];
      for (int i = 0; i < 4; ++i) suma[static_cast<size_t>(i)] += p.num(i + 1);
    }
  });
  while (st.step()) {
    auto f = filas::leer<FilaVentasCajero>(st, filas::Rigor::TipadaEstricta);
    if (auto it = partes.find(f.cajero); it != partes.end()) {
      const auto& [efectivo, transferencia, credito, tarjeta] = it->second;
      f.total_efectivo += efectivo;
      f.total_transfer += transferencia;
      f.total_credito += credito;
      f.total_tarjeta += tarjeta;
      f.total_otros -= efectivo + transferencia + credito + tarjeta;
    }
    for (double* m : {&f.total, &f.iva_total, &f.descuento_total, &f.total_efectivo, &f.total_transfer,
                      &f.total_credito, &f.total_otros, &f.total_tarjeta})
      *m = round_cents(*m);
    f.ticket_promedio = f.num_ventas > 0 ? round_cents(f.total / static_cast<double>(f.num_ventas)) : 0.0;
    r.cajeros.push_back(std::move(f));
  }
  int64_t total = 0, descuadre = 0;
  // One pass over the range's lines for every cashier's units.
  std::optional<UnidadesPorCajero> unidades;
  if (!r.cajeros.empty()) ignorar_fallo([&] { unidades = unidades_por_cajero(*db, r.fecha_desde, r.fecha_hasta); });
  ProductosDeLasLineas productos(*db);
  for (auto& f : r.cajeros) {
    completar(*db, f, r.fecha_desde, r.fecha_hasta, unidades ? &*unidades : nullptr, productos);
    total += a_centavos(f.total);
    descuadre += a_centavos(f.descuadre_neto);
    r.num_ventas_global += f.num_ventas;
  }
  r.total_global = de_centavos(total);
  r.descuadre_neto_global = de_centavos(descuadre);
  r.total_cajeros = static_cast<int64_t>(r.cajeros.size());
  r.ticket_promedio_global =
      r.num_ventas_global > 0 ? round_cents(r.total_global / static_cast<double>(r.num_ventas_global)) : 0.0;
  return r;
}

}  // namespace

void register_reportes_ventas_cajero(CommandRegistry& reg) {
  reg.add(Declaracion{"reporte_ventas_por_cajero", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red(),
          reporte_ventas_por_cajero);
}

}  // namespace pos
