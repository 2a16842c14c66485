#include "reportes/cuentas.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/filas.hpp"
#include "util/money.hpp"
#include "reportes/comun.hpp"

namespace pos {

namespace {

// The whole days since an account fell due, by the local clock: 1 all
// through the day after, 0 on the day itself, negative before it; NULL
// without a due date. A due date counts from its day's midnight, whatever
// hour it carries (a purchase on credit falls due at the hour it was made).
#define POS_DIAS_ATRASO(t)                                                                      \
  "CASE WHEN " t "fecha_vencimiento IS NULL THEN NULL ELSE CAST(julianday('now', 'localtime') - " \
  "julianday(date(" t "fecha_vencimiento)) AS INTEGER) END"

// An account still open: owed in part or in whole, more than a cent. The
// balance is judged to the cent: 1.01 less 1.00 is stored as 0.0100000000000000089.
#define POS_CUENTA_ABIERTA(t) t "estado IN ('PENDIENTE', 'ABONADA', 'VENCIDA') AND ROUND(" t "saldo, 2) > 0.01"

// One customer with open receivables. Fields in name order: the reply's
// objects list their members that way.
struct FilaCxcPorCliente {
  int64_t cliente_id = 0;
  std::string cliente_nombre;
  std::optional<std::string> identificacion;
  double monto_vencido = 0;
  int64_t num_cuentas = 0;
  std::optional<std::string> proximo_vencimiento;
  double saldo_pendiente = 0;
  std::optional<std::string> telefono;
  double total_facturado = 0;
  double total_pagado = 0;
  std::optional<std::string> ultimo_pago_fecha;
  POS_RECORD(FilaCxcPorCliente, POS_ALL, POS_REQ(cliente_id), POS_REQ(cliente_nombre), POS_OPT(identificacion),
             POS_REQ(monto_vencido), POS_REQ(num_cuentas), POS_OPT(proximo_vencimiento), POS_REQ(saldo_pendiente),
             POS_OPT(telefono), POS_REQ(total_facturado), POS_REQ(total_pagado), POS_OPT(ultimo_pago_fecha))

  void redondear() {
    for (double* m : {&monto_vencido, &saldo_pendiente, &total_facturado, &total_pagado}) *m = round_cents(*m);
  }
};

struct FilaCxpPorProveedor {
  std::optional<std::string> email;
  double monto_vencido = 0;
  int64_t num_cuentas = 0;
  int64_t proveedor_id = 0;
  std::string proveedor_nombre;
  std::optional<std::string> proximo_vencimiento;
  std::optional<std::string> ruc;
  double saldo_pendiente = 0;
  std::optional<std::string> telefono;
  double total_facturado = 0;
  double total_pagado = 0;
  std::optional<std::string> ultimo_pago_fecha;
  POS_RECORD(FilaCxpPorProveedor, POS_ALL, POS_OPT(email), POS_REQ(monto_vencido), POS_REQ(num_cuentas),
             POS_REQ(proveedor_id), POS_REQ(proveedor_nombre), POS_OPT(proximo_vencimiento), POS_OPT(ruc),
             POS_REQ(saldo_pendiente), POS_OPT(telefono), POS_REQ(total_facturado), POS_REQ(total_pagado),
             POS_OPT(ultimo_pago_fecha))

  void redondear() {
    for (double* m : {&monto_vencido, &saldo_pendiente, &total_facturado, &total_pagado}) *m = round_cents(*m);
  }
};

struct FilaCxcDetalle {
  int64_t cuenta_id = 0;
  std::optional<int64_t> dias_atraso;
  std::string estado;
  std::optional<std::string> fecha_vencimiento;
  double monto_pagado = 0;
  double monto_total = 0;
  double saldo = 0;
  std::optional<std::string> venta_fecha;
  std::optional<int64_t> venta_id;
  std::optional<std::string> venta_numero;
  POS_RECORD(FilaCxcDetalle, POS_ALL, POS_REQ(cuenta_id), POS_OPT(dias_atraso), POS_REQ(estado),
             POS_OPT(fecha_vencimiento), POS_REQ(monto_pagado), POS_REQ(monto_total), POS_REQ(saldo),
             POS_OPT(venta_fecha), POS_OPT(venta_id), POS_OPT(venta_numero))
};

struct FilaCxpDetalle {
  std::optional<std::string> compra_fecha;
  std::optional<int64_t> compra_id;
  std::optional<std::string> compra_numero;
  int64_t cuenta_id = 0;
  std::optional<int64_t> dias_atraso;
  std::string estado;
  std::optional<std::string> fecha_vencimiento;
  double monto_pagado = 0;
  double monto_total = 0;
  std::optional<std::string> numero_factura;
  double saldo = 0;
  POS_RECORD(FilaCxpDetalle, POS_ALL, POS_OPT(compra_fecha), POS_OPT(compra_id), POS_OPT(compra_numero),
             POS_REQ(cuenta_id), POS_OPT(dias_atraso), POS_REQ(estado), POS_OPT(fecha_vencimiento),
             POS_REQ(monto_pagado), POS_REQ(monto_total), POS_OPT(numero_factura), POS_REQ(saldo))
};

template <class Fila, class... A>
std::vector<Fila> filas_de(Conn& c, std::string_view sql, const A&... a) {
  auto st = c.prepare(sql);
  st.bind_all(a...);
  std::vector<Fila> out;
  while (st.step()) {
    out.push_back(filas::leer<Fila>(st, filas::Rigor::TipadaEstricta));
    if constexpr (requires { out.back().redondear(); }) out.back().redondear();
  }
  return out;
}

// What each customer still owes on open receivables, the largest balance
// first, with what of it is overdue (a receivable without due date never is)
// and the latest payment counted in what they paid: a confirmed one on the
// same open receivables, so that a date never stands beside 0.00 paid.
Result<std::vector<FilaCxcPorCliente>> reporte_cxc_por_cliente(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  return filas_de<FilaCxcPorCliente>(*db, R"(SELECT cl.id AS cliente_id, cl.nombre AS cliente_nombre, cl.identificacion,
      cl.telefono, COUNT(cc.id) AS num_cuentas, SUM(cc.monto_total) AS total_facturado,
      SUM(cc.monto_pagado) AS total_pagado, SUM(cc.saldo) AS saldo_pendiente,
      MIN(cc.fecha_vencimiento) AS proximo_vencimiento,
      COALESCE(SUM(CASE WHEN date(cc.fecha_vencimiento) < date('now', 'localtime') THEN cc.saldo ELSE 0 END), 0)
        AS monto_vencido,
      (SELECT MAX(pc.fecha) FROM pagos_cuenta pc INNER JOIN cuentas_por_cobrar c2 ON pc.cuenta_id = c2.id
        WHERE c2.cliente_id = cl.id AND pc.estado = 'CONFIRMADO' AND )" POS_CUENTA_ABIERTA("c2.") R"() AS ultimo_pago_fecha
    FROM clientes cl
    INNER JOIN cuentas_por_cobrar cc ON cc.cliente_id = cl.id
    WHERE )" POS_CUENTA_ABIERTA("cc.") R"(
    GROUP BY cl.id
    ORDER BY saldo_pendiente DESC, cl.nombre)");
}

Result<std::vector<FilaCxpPorProveedor>> reporte_cxp_por_proveedor(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  return filas_de<FilaCxpPorProveedor>(*db, R"(SELECT p.id AS proveedor_id, p.nombre AS proveedor_nombre, p.ruc,
      p.telefono, p.email, COUNT(cp.id) AS num_cuentas, SUM(cp.monto_total) AS total_facturado,
      SUM(cp.monto_pagado) AS total_pagado, SUM(cp.saldo) AS saldo_pendiente,
      MIN(cp.fecha_vencimiento) AS proximo_vencimiento,
      COALESCE(SUM(CASE WHEN date(cp.fecha_vencimiento) < date('now', 'localtime') THEN cp.saldo ELSE 0 END), 0)
        AS monto_vencido,
      (SELECT MAX(pp.fecha) FROM pagos_proveedor pp INNER JOIN cuentas_por_pagar c2 ON pp.cuenta_id = c2.id
        WHERE c2.proveedor_id = p.id) AS ultimo_pago_fecha
    FROM proveedores p
    INNER JOIN cuentas_por_pagar cp ON cp.proveedor_id = p.id
    WHERE )" POS_CUENTA_ABIERTA("cp.") R"(
    GROUP BY p.id
    ORDER BY saldo_pendiente DESC, p.nombre)");
}

struct DetalleCxcArgs {
  int64_t cliente_id = 0;
  POS_RECORD(DetalleCxcArgs, POS_ALL, POS_REQ(cliente_id))
};

struct DetalleCxpArgs {
  int64_t proveedor_id = 0;
  POS_RECORD(DetalleCxpArgs, POS_ALL, POS_REQ(proveedor_id))
};

// Every receivable of the customer, paid ones included: by state (text
// descending), then by due date, those without one first within a state.
Result<std::vector<FilaCxcDetalle>> reporte_cxc_detalle_cliente(Context& ctx, DetalleCxcArgs a) {
  auto db = ctx.db->lectura();
  return filas_de<FilaCxcDetalle>(*db, R"(SELECT cc.id AS cuenta_id, cc.venta_id, v.numero AS venta_numero,
      v.fecha AS venta_fecha, cc.monto_total, cc.monto_pagado, cc.saldo, cc.estado, cc.fecha_vencimiento,
      )" POS_DIAS_ATRASO("cc.") R"( AS dias_atraso
    FROM cuentas_por_cobrar cc
    LEFT JOIN ventas v ON v.id = cc.venta_id
    WHERE cc.cliente_id = ?1
    ORDER BY cc.estado DESC, cc.fecha_vencimiento ASC, cc.id)",
                                  a.cliente_id);
}

Result<std::vector<FilaCxpDetalle>> reporte_cxp_detalle_proveedor(Context& ctx, DetalleCxpArgs a) {
  auto db = ctx.db->lectura();
  return filas_de<FilaCxpDetalle>(*db, R"(SELECT cp.id AS cuenta_id, cp.compra_id, c.numero AS compra_numero,
      c.numero_factura, c.fecha AS compra_fecha, cp.monto_total, cp.monto_pagado, cp.saldo, cp.estado,
      cp.fecha_vencimiento, )" POS_DIAS_ATRASO("cp.") R"( AS dias_atraso
    FROM cuentas_por_pagar cp
    LEFT JOIN compras c ON c.id = cp.compra_id
    WHERE cp.proveedor_id = ?1
    ORDER BY cp.estado DESC, cp.fecha_vencimiento ASC, cp.id)",
                                  a.proveedor_id);
}

}  // namespace

void register_reportes_cuentas(CommandRegistry& reg) {
  reg.add(Declaracion{"reporte_cxc_por_cliente", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red(),
          reporte_cxc_por_cliente);
  reg.add(Declaracion{"reporte_cxc_detalle_cliente", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red(),
          reporte_cxc_detalle_cliente);
  reg.add(Declaracion{"reporte_cxp_por_proveedor", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red(),
          reporte_cxp_por_proveedor);
  reg.add(Declaracion{"reporte_cxp_detalle_proveedor", Modo::Sync, Area::Reportes}.con_sesion()
              .con_permiso("ver_reportes", kSinPermisoReportes)
              .desde_red(),
          reporte_cxp_detalle_proveedor);
}

}  // namespace pos
