#include "compras/cuentas_pagar.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/paginas.hpp"
#include "db/filas.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "records/proveedores.hpp"
#include "records/record.hpp"
#include "util/fecha_local.hpp"
#include "util/money.hpp"

namespace pos {

namespace {

using filas::Rigor;

// A payable settles once no more than a cent is left.
constexpr double kSaldoSaldado = 0.01;

// A payable with its supplier's name and its purchase's number. Only payables
// of an existing supplier are shown; the purchase may be gone.
constexpr const char* kSelectCuenta = R"(SELECT cp.id AS id, cp.proveedor_id AS proveedor_id, cp.compra_id AS compra_id,
       cp.monto_total AS monto_total, cp.monto_pagado AS monto_pagado, cp.saldo AS saldo, cp.estado AS estado,
       cp.fecha_vencimiento AS fecha_vencimiento, cp.observacion AS observacion, cp.created_at AS created_at,
       p.nombre AS proveedor_nombre, c.numero AS compra_numero
  FROM cuentas_por_pagar cp
  JOIN proveedores p ON cp.proveedor_id = p.id
  LEFT JOIN compras c ON cp.compra_id = c.id
)";

std::vector<CuentaPorPagar> leer_cuentas(Stmt& st) {
  std::vector<CuentaPorPagar> out;
  while (st.step()) out.push_back(filas::leer<CuentaPorPagar>(st, Rigor::TipadaEstricta));
  return out;
}

// A page of the suppliers owed, the largest debt first (the id cutting the
// ties): at most `limite` (100 when none is named) after the supplier
// (`despuesDeuda`, `despuesId`) the previous page ended on.
struct ResumenAcreedoresArgs {
  std::optional<double> despues_deuda;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(ResumenAcreedoresArgs, POS_ALL, POS_OPT(despues_deuda), POS_OPT(despues_id), POS_OPT(limite))
};

constexpr int64_t kAcreedoresPorPagina = 100;

// Each supplier's open payables, added in cents, in supplier order from the
// pending index.
constexpr const char* kDeudaPorProveedor = R"(SELECT cp.proveedor_id AS proveedor_id, p.nombre AS proveedor_nombre,
         SUM()" POS_EN_CENTAVOS("cp.saldo") R"() AS deuda, COUNT(*) AS num_cuentas
    FROM cuentas_por_pagar cp
    JOIN proveedores p ON cp.proveedor_id = p.id
   WHERE cp.estado = 'PENDIENTE'
   GROUP BY cp.proveedor_id)";

Result<std::vector<ResumenAcreedor>> resumen_acreedores(Context& ctx, ResumenAcreedoresArgs a) {
  const bool despues = a.despues_deuda && a.despues_id;
  std::string sql = std::string("SELECT proveedor_id, proveedor_nombre, deuda / 100.0 AS total_deuda, num_cuentas FROM (") +
                    kDeudaPorProveedor + ")";
  if (despues) sql += " WHERE deuda < ?2 OR (deuda = ?2 AND proveedor_id > ?3)";
  sql += " ORDER BY deuda DESC, proveedor_id LIMIT ?1";
  auto c = ctx.db->lectura();
  auto st = c->prepare(sql);
  st.bind(1, std::clamp<int64_t>(a.limite.value_or(kAcreedoresPorPagina), 1, tope_de_pagina("resumen_acreedores")));
  if (despues) {
    st.bind(2, a_centavos(*a.despues_deuda));
    st.bind(3, *a.despues_id);
  }
  std::vector<ResumenAcreedor> out;
  while (st.step()) out.push_back(filas::leer<ResumenAcreedor>(st, Rigor::TipadaEstricta));
  return out;
}

// What the shop owes its suppliers in all, whatever page of them is on view.
struct TotalesAcreedores {
  double total_deuda = 0;
  int64_t num_cuentas = 0;
  int64_t num_proveedores = 0;
  POS_RECORD(TotalesAcreedores, POS_ALL, POS_REQ(total_deuda), POS_REQ(num_cuentas), POS_REQ(num_proveedores))
};

Result<TotalesAcreedores> totales_acreedores(Context& ctx, SinArgs) {
  auto c = ctx.db->lectura();
  auto st = c->prepare(std::string("SELECT COALESCE(SUM(deuda), 0), COALESCE(SUM(num_cuentas), 0), COUNT(*) FROM (") +
                       kDeudaPorProveedor + ")");
  TotalesAcreedores t;
  if (st.step()) {
    t.total_deuda = de_centavos(st.i64(0));
    t.num_cuentas = st.i64(1);
    t.num_proveedores = st.i64(2);
  }
  return t;
}

// A page of the open payables, newest first within each supplier, the
// suppliers by name: at most `limite` (200 when none is named) after the
// payable the previous page ended on (`despuesId`, with its supplier's name
// `despuesProveedor` and its date `despuesFecha`). A supplier delivering
// every day for years has thousands of open bills.
struct ListarCuentasPagarArgs {
  std::optional<int64_t> proveedor_id;
  std::optional<std::string> despues_proveedor;
  std::optional<std::string> despues_fecha;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(ListarCuentasPagarArgs, POS_ALL, POS_OPT(proveedor_id), POS_OPT(despues_proveedor), POS_OPT(despues_fecha),
             POS_OPT(despues_id), POS_OPT(limite))
};

constexpr int64_t kCuentasPorPagina = 200;

// One supplier's payables come in order from the pending index (supplier,
// date); the payable after which a page starts is found through the id,
// which orders the payables of one instant.
Result<std::vector<CuentaPorPagar>> listar_cuentas_pagar(Context& ctx, ListarCuentasPagarArgs a) {
  const int64_t limite = std::clamp<int64_t>(a.limite.value_or(kCuentasPorPagina), 1, tope_de_pagina("listar_cuentas_pagar"));
  const bool despues = a.despues_id && a.despues_fecha;
  // After (fecha, id) in the newest-first order of one supplier.
  constexpr const char* kTrasCuenta = "(cp.created_at < ?3 OR (cp.created_at = ?3 AND cp.id < ?4))";
  auto c = ctx.db->lectura();
  std::string sql = std::string(kSelectCuenta) + " WHERE cp.estado = 'PENDIENTE'";
  if (a.proveedor_id) {
    sql += " AND cp.proveedor_id = ?1";
    if (despues) sql += std::string(" AND ") + kTrasCuenta;
    sql += " ORDER BY cp.created_at DESC, cp.id DESC LIMIT ?5";
  } else {
    if (despues)
      sql += std::string(" AND (p.nombre > ?2 OR (p.nombre = ?2 AND (cp.proveedor_id > ?1 OR (cp.proveedor_id = ?1 AND ")
             + kTrasCuenta + "))))";
    sql += " ORDER BY p.nombre, cp.proveedor_id, cp.created_at DESC, cp.id DESC LIMIT ?5";
  }
  auto st = c->prepare(sql);
  if (a.proveedor_id) st.bind(1, *a.proveedor_id);
  if (despues) {
    if (!a.proveedor_id) {
      // The supplier of the payable the last page ended on.
      st.bind(1, c->scalar_i64("SELECT proveedor_id FROM cuentas_por_pagar WHERE id = ?1", *a.despues_id).value_or(0));
      st.bind(2, a.despues_proveedor.value_or(""));
    }
    st.bind(3, *a.despues_fecha);
    st.bind(4, *a.despues_id);
  }
  st.bind(5, limite);
  return leer_cuentas(st);
}

// A payable is overdue from the day after its due date: the due date-time is
// compared as text with today's date, so one due today at any hour is not.
// A payable past its due date (keys in ascending order).
struct PagoVencido {
  double dias_vencido = 0;
  std::optional<std::string> fecha_vencimiento;
  int64_t id = 0;
  std::optional<std::string> numero_compra;
  double pagado = 0;
  std::string proveedor_nombre;
  double saldo = 0;
  double total = 0;
  POS_RECORD(PagoVencido, POS_ALL, POS_REQ(dias_vencido), POS_OPT(fecha_vencimiento), POS_REQ(id),
             POS_OPT(numero_compra), POS_REQ(pagado), POS_REQ(proveedor_nombre), POS_REQ(saldo), POS_REQ(total))
};

// The overdue payables as the home screen's alert shows them: how many there
// are and the most overdue of them (a shop behind on its bills for months
// has thousands; the alert names a few and sends the person to Pagar).
struct AlertaPagosVencidos {
  std::vector<PagoVencido> pagos;
  int64_t total = 0;
  POS_RECORD(AlertaPagosVencidos, POS_ALL, POS_REQ(pagos), POS_REQ(total))
};

constexpr int64_t kVencidosEnLaAlerta = 10;

// One read through idx_pos_cxp_vencimiento: the count of the whole set rides
// on each row of the few the alert shows.
Result<AlertaPagosVencidos> alertas_pagos_vencidos(Context& ctx, SinArgs) {
  const std::string hoy = ahora_local().substr(0, 10);
  auto c = ctx.db->lectura();
  auto st = c->prepare(R"(SELECT cp.id, c.numero AS numero_compra, p.nombre AS proveedor_nombre,
         cp.monto_total AS total, cp.monto_pagado AS pagado, cp.saldo, cp.fecha_vencimiento, julianday(?1) - julianday(cp.fecha_vencimiento) AS dias_vencido,
         COUNT(*) OVER () AS cuantos
    FROM cuentas_por_pagar cp
    JOIN proveedores p ON cp.proveedor_id = p.id
    LEFT JOIN compras c ON cp.compra_id = c.id
   WHERE cp.estado = 'PENDIENTE' AND cp.fecha_vencimiento < ?1
   ORDER BY cp.fecha_vencimiento ASC, cp.id ASC LIMIT ?2)");
  st.bind(1, hoy);
  st.bind(2, kVencidosEnLaAlerta);
  AlertaPagosVencidos out;
  while (st.step()) {
    out.pagos.push_back(filas::leer<PagoVencido>(st, Rigor::TipadaEstricta));
    out.total = st.i64(8);
  }
  return out;
}

struct RegistrarPagoProveedorArgs {
  int64_t cuenta_id{};
  double monto{};
  std::string forma_pago;
  std::optional<std::string> numero_comprobante;
  std::optional<std::string> observacion;
  std::optional<int64_t> banco_id;
  POS_RECORD(RegistrarPagoProveedorArgs, POS_ALL, POS_REQ(cuenta_id), POS_REQ(monto), POS_REQ(forma_pago),
             POS_OPT(numero_comprobante), POS_OPT(observacion), POS_OPT(banco_id))
};

// The payment row, the payable's new balance and its state are written
// together or not at all: a payment never stands without lowering its payable.
Result<CuentaPorPagar> registrar_pago_proveedor(Context& ctx, RegistrarPagoProveedorArgs a) {
  auto c = ctx.db->lock();
  Transaction tx(*c);
  std::optional<double> saldo;
  saldo = c->scalar_num("SELECT saldo FROM cuentas_por_pagar WHERE id = ?1 AND estado = 'PENDIENTE'", a.cuenta_id);
  if (!saldo) return fail(TipoError::NoEncontrado, "Cuenta no encontrada o ya pagada");
  if (!(a.monto > 0)) return fail(TipoError::Invalido, "El monto debe ser mayor a 0");
  if (auto e = importe_invalido("El monto", a.monto)) return fail(TipoError::Invalido, *e);
  if (a.monto > *saldo + kSaldoSaldado)
    return fail(TipoError::Invalido, "El monto (" + dinero(a.monto) + ") excede el saldo pendiente (" + dinero(*saldo) +
                ")");

  const auto sesion = ctx.sesion->get();  // admitted: somebody is signed in
  c->run(R"(INSERT INTO pagos_proveedor (cuenta_id, monto, forma_pago, numero_comprobante, observacion, banco_id,
                                         usuario, usuario_id)
            VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))",
         a.cuenta_id, a.monto, a.forma_pago, a.numero_comprobante, a.observacion, a.banco_id,
         sesion ? std::optional(sesion->nombre) : std::nullopt,
         sesion ? std::optional(sesion->usuario_id) : std::nullopt);
  // Up to a cent above the balance is accepted as paid in full; the whole
  // amount counts as paid and the balance never goes below zero.
  const double nuevo_saldo = std::max(*saldo - a.monto, 0.0);
  const char* estado = nuevo_saldo > kSaldoSaldado ? "PENDIENTE" : "PAGADA";
  c->run("UPDATE cuentas_por_pagar SET monto_pagado = monto_pagado + ?1, saldo = ?2, estado = ?3 WHERE id = ?4",
         a.monto, nuevo_saldo, estado, a.cuenta_id);

  auto st = c->prepare(std::string(kSelectCuenta) + " WHERE cp.id = ?1");
  st.bind(1, a.cuenta_id);
  if (!st.step()) return fail(Error::no_encontrado("Cuenta por pagar no encontrada"));
  CuentaPorPagar cuenta = filas::leer<CuentaPorPagar>(st, Rigor::TipadaEstricta);
  tx.commit();
  return cuenta;
}

struct HistorialPagosProveedorArgs {
  int64_t cuenta_id{};
  POS_RECORD(HistorialPagosProveedorArgs, POS_ALL, POS_REQ(cuenta_id))
};

Result<std::vector<PagoProveedor>> historial_pagos_proveedor(Context& ctx, HistorialPagosProveedorArgs a) {
  auto c = ctx.db->lectura();
  auto st = c->prepare(R"(SELECT pp.id AS id, pp.cuenta_id AS cuenta_id, pp.monto AS monto, pp.fecha AS fecha,
         pp.forma_pago AS forma_pago, pp.numero_comprobante AS numero_comprobante, pp.observacion AS observacion,
         pp.banco_id AS banco_id, cb.nombre AS banco_nombre
    FROM pagos_proveedor pp
    LEFT JOIN cuentas_banco cb ON pp.banco_id = cb.id
   WHERE pp.cuenta_id = ?1
   ORDER BY pp.fecha DESC, pp.id DESC)");
  st.bind(1, a.cuenta_id);
  std::vector<PagoProveedor> out;
  while (st.step()) out.push_back(filas::leer<PagoProveedor>(st, Rigor::TipadaEstricta));
  return out;
}

}  // namespace

void register_cuentas_pagar(CommandRegistry& reg) {
  reg.add(Declaracion{"resumen_acreedores", Modo::Sync, Area::Compras}.con_permiso("gestionar_compras").solo_lectura(), resumen_acreedores);
  reg.add(Declaracion{"totales_acreedores", Modo::Sync, Area::Compras}.con_permiso("gestionar_compras").solo_lectura(), totales_acreedores);
  reg.add(Declaracion{"listar_cuentas_pagar", Modo::Sync, Area::Compras}.con_permiso("gestionar_compras").solo_lectura(), listar_cuentas_pagar);
  reg.add(Declaracion{"alertas_pagos_vencidos", Modo::Sync, Area::Compras}.con_permiso("gestionar_compras").solo_lectura(), alertas_pagos_vencidos);
  reg.add(Declaracion{"registrar_pago_proveedor", Modo::Sync, Area::Compras}.responde_registro("listar_cuentas_pagar").con_permiso("gestionar_compras"), registrar_pago_proveedor);
  reg.add(Declaracion{"historial_pagos_proveedor", Modo::Sync, Area::Compras}.con_permiso("gestionar_compras").solo_lectura(), historial_pagos_proveedor);
}

}  // namespace pos
