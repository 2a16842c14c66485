#include "reportes/libro_movimientos.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/filas.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "util/money.hpp"
#include "reportes/comun.hpp"

namespace pos {

namespace {

struct LibroArgs {
  std::string fecha_desde;
  std::string fecha_hasta;
  std::optional<int64_t> pagina;
  std::optional<int64_t> por_pagina;
  POS_RECORD(LibroArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta), POS_OPT(pagina), POS_OPT(por_pagina))
};

// A page holds 100 movements unless asked otherwise, and never more than 500.

// One movement; its members are written in the order of their names.
struct MovimientoLibro {
  std::string descripcion;
  double egreso = 0;
  std::string fecha;
  std::string forma_pago;
  double ingreso = 0;
  std::string referencia;
  std::string tipo;
  POS_RECORD(MovimientoLibro, POS_ALL, POS_REQ(descripcion), POS_REQ(egreso), POS_REQ(fecha), POS_REQ(forma_pago),
             POS_REQ(ingreso), POS_REQ(referencia), POS_REQ(tipo))
};

// The period's totals, and one page of its movements.
struct LibroMovimientos {
  std::vector<MovimientoLibro> movimientos;
  int64_t pagina = 1;
  int64_t por_pagina = 0;
  double total_egresos = 0;
  int64_t total_filas = 0;
  double total_ingresos = 0;
  POS_RECORD(LibroMovimientos, POS_ALL, POS_REQ(movimientos), POS_REQ(pagina), POS_REQ(por_pagina),
             POS_REQ(total_egresos), POS_REQ(total_filas), POS_REQ(total_ingresos))
};

#define POS_EN_RANGO(col) col " >= date(?1) AND " col " < date(?2, '+1 day')"

// Each set is read through its table's date index. Money is counted once:
// a sale on credit comes in with its collections, not when it is sold, a
// purchase on credit goes out with its payments, and the cash a credit note
// gave back goes out with the note, not again as the withdrawal it wrote
// at the same moment (looked up among the notes of the days around);
// manual cash income kept among the withdrawals is income.
constexpr const char* kLibro =
    "SELECT 'VENTA' AS tipo, v.numero AS referencia, COALESCE(c.nombre, 'Consumidor Final') AS descripcion, "
    "v.total AS ingreso, 0.0 AS egreso, v.forma_pago AS forma_pago, v.fecha AS fecha "
    "FROM ventas v LEFT JOIN clientes c ON c.id = v.cliente_id "
    "WHERE " POS_EN_RANGO("v.fecha") " AND " POS_VENTA_DEL_CIERRE("v.") " AND v.forma_pago != 'CREDITO' "
    "UNION ALL "
    "SELECT 'COBRO_CREDITO', COALESCE(pc.numero_comprobante, ''), COALESCE(cl.nombre, ''), pc.monto, 0.0, pc.forma_pago, "
    "pc.fecha FROM pagos_cuenta pc LEFT JOIN cuentas_por_cobrar cc ON cc.id = pc.cuenta_id "
    "LEFT JOIN clientes cl ON cl.id = cc.cliente_id "
    "WHERE pc.estado = 'CONFIRMADO' AND " POS_EN_RANGO("pc.fecha") " "
    "UNION ALL "
    "SELECT 'GASTO', '', g.descripcion, 0.0, g.monto, 'EFECTIVO', g.fecha FROM gastos g WHERE " POS_EN_RANGO("g.fecha") " "
    "UNION ALL "
    "SELECT CASE WHEN r.tipo = 'INGRESO' THEN 'INGRESO_CAJA' ELSE 'RETIRO' END, COALESCE(r.referencia, ''), r.motivo, "
    "CASE WHEN r.tipo = 'INGRESO' THEN r.monto ELSE 0.0 END, CASE WHEN r.tipo = 'INGRESO' THEN 0.0 ELSE r.monto END, "
    "CASE WHEN r.banco_id IS NOT NULL THEN 'TRANSFERENCIA' ELSE 'EFECTIVO' END, r.fecha "
    "FROM retiros_caja r WHERE " POS_EN_RANGO("r.fecha") " "
    "AND r.id NOT IN (SELECT d.retiro_caja_id FROM notas_credito d WHERE d.retiro_caja_id IS NOT NULL "
    "AND d.fecha >= date(?1, '-1 day') AND d.fecha < date(?2, '+2 day')) "
    "UNION ALL "
    "SELECT 'COMPRA', co.numero, COALESCE(pr.nombre, ''), 0.0, co.total, co.forma_pago, co.fecha "
    "FROM compras co LEFT JOIN proveedores pr ON pr.id = co.proveedor_id "
    "WHERE " POS_EN_RANGO("co.fecha") " AND co.estado != 'ANULADA' AND COALESCE(co.es_credito, 0) = 0 "
    "UNION ALL "
    "SELECT 'PAGO_PROVEEDOR', COALESCE(pp.numero_comprobante, ''), COALESCE(pv.nombre, ''), 0.0, pp.monto, pp.forma_pago, "
    "pp.fecha FROM pagos_proveedor pp LEFT JOIN cuentas_por_pagar cp ON cp.id = pp.cuenta_id "
    "LEFT JOIN proveedores pv ON pv.id = cp.proveedor_id WHERE " POS_EN_RANGO("pp.fecha") " "
    "UNION ALL "
    "SELECT 'NOTA_CREDITO', nc.numero, nc.motivo, 0.0, nc.total, 'DEVOLUCION', nc.fecha "
    "FROM notas_credito nc WHERE " POS_EN_RANGO("nc.fecha");

// Newest first; the reference orders the movements of one moment, so that
// no movement moves from one page to another between two requests.
constexpr const char* kOrden = " ORDER BY fecha DESC, tipo, referencia, descripcion LIMIT ?3 OFFSET ?4";

// The totals come from one pass over the period's amounts, each movement's
// to the cent and added in cents; the page from the same movements, sorted.
Result<LibroMovimientos> listar_libro_movimientos(Context& ctx, LibroArgs a) {
  LibroMovimientos r;
  r.pagina = std::max<int64_t>(1, a.pagina.value_or(1));
  r.por_pagina = std::clamp<int64_t>(a.por_pagina.value_or(kPorPagina), 1, kPorPaginaMaximo);
  auto db = ctx.db->lectura();
  {
    auto st = db->prepare(std::string("SELECT ingreso, egreso FROM (") + kLibro + ")");
    st.bind_all(a.fecha_desde, a.fecha_hasta);
    int64_t ingresos = 0, egresos = 0;
    while (st.step()) {
      ++r.total_filas;
      ingresos += a_centavos(st.opt_num(0).value_or(0));
      egresos += a_centavos(st.opt_num(1).value_or(0));
    }
    r.total_ingresos = de_centavos(ingresos);
    r.total_egresos = de_centavos(egresos);
  }
  auto st = db->prepare(std::string(kLibro) + kOrden);
  st.bind_all(a.fecha_desde, a.fecha_hasta, r.por_pagina, (r.pagina - 1) * r.por_pagina);
  while (st.step()) {
    auto m = filas::leer<MovimientoLibro>(st, filas::Rigor::Tipada);
    m.ingreso = round_cents(m.ingreso);
    m.egreso = round_cents(m.egreso);
    r.movimientos.push_back(std::move(m));
  }
  return r;
}

}  // namespace

void register_libro_movimientos(CommandRegistry& reg) {
  reg.add(Declaracion{"listar_libro_movimientos", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes),
          listar_libro_movimientos);
}

}  // namespace pos
