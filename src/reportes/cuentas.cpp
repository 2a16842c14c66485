#include "reportes/cuentas.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <algorithm>

#include "app/paginas.hpp"
#include "db/filas.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "red/exportacion_en_servidor.hpp"
#include "reportes/exportaciones.hpp"
#include "util/texto.hpp"
#include "util/money.hpp"
#include "reportes/comun.hpp"

namespace pos {

// An open payable's amounts in cents, each to the cent as a_centavos rounds it:
// billed, paid, owed and, of what is owed, what fell due before today.
#define POS_SUMAS_CXP                                                                                         \
  "SUM(" POS_EN_CENTAVOS_DECIMALES("cp.monto_total") "), SUM(" POS_EN_CENTAVOS_DECIMALES("cp.monto_pagado") \
  "), SUM(" POS_EN_CENTAVOS_DECIMALES("cp.saldo") "), SUM(CASE WHEN date(cp.fecha_vencimiento) < "          \
  "date('now', 'localtime') THEN " POS_EN_CENTAVOS_DECIMALES("cp.saldo") " ELSE 0 END)"

namespace {

// An account still open: owed in part or in whole, more than a cent. The
// balance is judged to the cent: 1.01 less 1.00 is stored as 0.0100000000000000089.
// The state's condition is idx_pos_cxp_abiertas's, word for word.
#define POS_CUENTA_ABIERTA(t) t "estado IN ('PENDIENTE', 'ABONADA', 'VENCIDA') AND ROUND(" t "saldo, 2) > 0.01"

// The suppliers whose name or RUC holds the pattern ?2.
constexpr const char* kCxpBuscada = R"( AND (p.nombre LIKE ?2 ESCAPE '\' OR p.ruc LIKE ?2 ESCAPE '\'))";

}  // namespace

namespace cuentas_sql {

std::string cxp_por_proveedor(bool busqueda, bool despues) {
  // From the open payables (their own index, in supplier order) to their
  // supplier, grouped as they come; the page is cut before the latest
  // payment of each supplier on it is looked up.
  std::string sql = R"(WITH pagina AS MATERIALIZED (
      SELECT cp.proveedor_id AS proveedor_id, p.nombre AS proveedor_nombre, p.ruc AS ruc, p.telefono AS telefono,
        p.email AS email, COUNT(*) AS num_cuentas, MIN(cp.fecha_vencimiento) AS proximo_vencimiento,
        SUM()" POS_EN_CENTAVOS_DECIMALES("cp.monto_total") R"() AS facturado_c,
        SUM()" POS_EN_CENTAVOS_DECIMALES("cp.monto_pagado") R"() AS pagado_c,
        SUM()" POS_EN_CENTAVOS_DECIMALES("cp.saldo") R"() AS saldo_c,
        SUM(CASE WHEN date(cp.fecha_vencimiento) < date('now', 'localtime')
                 THEN )" POS_EN_CENTAVOS_DECIMALES("cp.saldo") R"( ELSE 0 END) AS vencido_c
      FROM cuentas_por_pagar cp CROSS JOIN proveedores p ON p.id = cp.proveedor_id
      WHERE )" POS_CUENTA_ABIERTA("cp.");
  if (busqueda) sql += kCxpBuscada;
  sql += " GROUP BY cp.proveedor_id";
  if (despues) sql += " HAVING (-saldo_c, proveedor_nombre, proveedor_id) > (-?3, ?4, ?5)";
  sql += R"( ORDER BY saldo_c DESC, proveedor_nombre, proveedor_id LIMIT ?1)
    SELECT proveedor_id, proveedor_nombre, ruc, telefono, email, num_cuentas, proximo_vencimiento,
      facturado_c / 100.0 AS total_facturado, pagado_c / 100.0 AS total_pagado, saldo_c / 100.0 AS saldo_pendiente,
      vencido_c / 100.0 AS monto_vencido,
      (SELECT MAX(pp.fecha) FROM cuentas_por_pagar c2 CROSS JOIN pagos_proveedor pp ON pp.cuenta_id = c2.id
        WHERE c2.proveedor_id = pagina.proveedor_id) AS ultimo_pago_fecha
    FROM pagina ORDER BY saldo_c DESC, proveedor_nombre, proveedor_id)";
  return sql;
}

}  // namespace cuentas_sql

namespace {

// The whole days since an account fell due, by the local clock: 1 all
// through the day after, 0 on the day itself, negative before it; NULL
// without a due date. A due date counts from its day's midnight, whatever
// hour it carries (a purchase on credit falls due at the hour it was made).
#define POS_DIAS_ATRASO(t)                                                                      \
  "CASE WHEN " t "fecha_vencimiento IS NULL THEN NULL ELSE CAST(julianday('now', 'localtime') - " \
  "julianday(date(" t "fecha_vencimiento)) AS INTEGER) END"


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
// same open receivables, so that a date never stands beside 0.00 paid (read
// from the customer's receivables and their payments, in that order).
Result<std::vector<FilaCxcPorCliente>> reporte_cxc_por_cliente(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  return filas_de<FilaCxcPorCliente>(*db, R"(SELECT cl.id AS cliente_id, cl.nombre AS cliente_nombre, cl.identificacion,
      cl.telefono, COUNT(cc.id) AS num_cuentas, SUM(cc.monto_total) AS total_facturado,
      SUM(cc.monto_pagado) AS total_pagado, SUM(cc.saldo) AS saldo_pendiente,
      MIN(cc.fecha_vencimiento) AS proximo_vencimiento,
      COALESCE(SUM(CASE WHEN date(cc.fecha_vencimiento) < date('now', 'localtime') THEN cc.saldo ELSE 0 END), 0)
        AS monto_vencido,
      (SELECT MAX(pc.fecha) FROM cuentas_por_cobrar c2 CROSS JOIN pagos_cuenta pc ON pc.cuenta_id = c2.id
        WHERE c2.cliente_id = cl.id AND pc.estado = 'CONFIRMADO' AND )" POS_CUENTA_ABIERTA("c2.") R"() AS ultimo_pago_fecha
    FROM clientes cl
    INNER JOIN cuentas_por_cobrar cc ON cc.cliente_id = cl.id
    WHERE )" POS_CUENTA_ABIERTA("cc.") R"(
    GROUP BY cl.id
    ORDER BY saldo_pendiente DESC, cl.nombre)");
}

constexpr int64_t kProveedoresPorPaginaDelReporte = 100;

// The search and the page of the payables by supplier; a search of only
// blanks applies none.
struct CxpPorProveedorArgs {
  std::optional<std::string> busqueda;
  std::optional<double> despues_saldo;
  std::optional<std::string> despues_nombre;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(CxpPorProveedorArgs, POS_ALL, POS_OPT(busqueda), POS_OPT(despues_saldo), POS_OPT(despues_nombre),
             POS_OPT(despues_id), POS_OPT(limite))

  std::optional<std::string> patron() const {
    if (!busqueda || recortar_blancos(*busqueda).empty()) return std::nullopt;
    return patron_contiene(recortar_blancos(*busqueda));
  }
  bool despues() const { return despues_saldo && despues_id; }
};

// The rows of cuentas_sql::cxp_por_proveedor: the whole search when `limite` is -1.
std::vector<FilaCxpPorProveedor> cxp_por_proveedor(Conn& c, const CxpPorProveedorArgs& a, int64_t limite) {
  const auto patron = a.patron();
  auto st = c.prepare(cuentas_sql::cxp_por_proveedor(patron.has_value(), a.despues()));
  st.bind(1, limite);
  if (patron) st.bind(2, *patron);
  if (a.despues()) {
    st.bind(3, a_centavos(*a.despues_saldo));
    st.bind(4, a.despues_nombre.value_or(""));
    st.bind(5, *a.despues_id);
  }
  std::vector<FilaCxpPorProveedor> out;
  while (st.step()) {
    out.push_back(filas::leer<FilaCxpPorProveedor>(st, filas::Rigor::TipadaEstricta));
    out.back().redondear();
  }
  return out;
}

Result<std::vector<FilaCxpPorProveedor>> reporte_cxp_por_proveedor(Context& ctx, CxpPorProveedorArgs a) {
  auto db = ctx.db->lectura();
  return cxp_por_proveedor(
      *db, a, std::clamp<int64_t>(a.limite.value_or(kProveedoresPorPaginaDelReporte), 1, tope_de_pagina("reporte_cxp_por_proveedor")));
}

struct TotalesCxpArgs {
  std::optional<std::string> busqueda;
  POS_RECORD(TotalesCxpArgs, POS_ALL, POS_OPT(busqueda))
};

// What the suppliers the search finds are owed all together, whatever page is
// on view: each payable's amounts to the cent, added in cents, as each row of
// the list adds them.
struct TotalesCxp {
  int64_t proveedores = 0;
  int64_t num_cuentas = 0;
  double total_facturado = 0;
  double total_pagado = 0;
  double saldo_pendiente = 0;
  double monto_vencido = 0;
  POS_RECORD(TotalesCxp, POS_ALL, POS_REQ(proveedores), POS_REQ(num_cuentas), POS_REQ(total_facturado),
             POS_REQ(total_pagado), POS_REQ(saldo_pendiente), POS_REQ(monto_vencido))
};

TotalesCxp totales_cxp(Conn& c, const std::optional<std::string>& patron) {
  std::string sql = "SELECT COUNT(DISTINCT cp.proveedor_id), COUNT(*), " POS_SUMAS_CXP
                    " FROM cuentas_por_pagar cp CROSS JOIN proveedores p ON p.id = cp.proveedor_id WHERE " POS_CUENTA_ABIERTA("cp.");
  if (patron) sql += kCxpBuscada;
  auto st = c.prepare(sql);
  if (patron) st.bind(2, *patron);
  TotalesCxp t;
  if (st.step()) {
    t.proveedores = st.i64(0);
    t.num_cuentas = st.i64(1);
    t.total_facturado = de_centavos(st.is_null(2) ? 0 : st.i64(2));
    t.total_pagado = de_centavos(st.is_null(3) ? 0 : st.i64(3));
    t.saldo_pendiente = de_centavos(st.is_null(4) ? 0 : st.i64(4));
    t.monto_vencido = de_centavos(st.is_null(5) ? 0 : st.i64(5));
  }
  return t;
}

Result<TotalesCxp> totales_cxp_por_proveedor(Context& ctx, TotalesCxpArgs a) {
  auto db = ctx.db->lectura();
  return totales_cxp(*db, CxpPorProveedorArgs{.busqueda = a.busqueda}.patron());
}

struct ExportarCxpArgs {
  std::string ruta;
  std::string formato;
  std::optional<std::string> busqueda;
  POS_RECORD(ExportarCxpArgs, POS_ALL, POS_REQ(ruta), POS_REQ(formato), POS_OPT(busqueda))
};

// Every supplier the search finds, in the list's order, written to the file
// as it is read, with the search's totals on its last row.
Result<std::string> exportar_cxp_por_proveedor(Context& ctx, ExportarCxpArgs a) {
  const auto formato = formato_tabla(a.formato);
  if (!formato) return fail(TipoError::Invalido, "Formato de exportación no válido: use xlsx, pdf o csv");
  const CxpPorProveedorArgs filtro{.busqueda = a.busqueda};
  auto db = ctx.db->lectura();
  const TotalesCxp t = totales_cxp(*db, filtro.patron());
  CabeceraTabla cabecera;
  cabecera.titulo = "Cuentas por Pagar - Por Proveedor";
  cabecera.subtitulo = "Resumen de saldos pendientes";
  if (filtro.patron()) cabecera.subtitulo = *cabecera.subtitulo + " · Búsqueda: " + recortar_blancos(*a.busqueda);
  cabecera.encabezados = {"Proveedor", "RUC", "Teléfono", "Cuentas", "Facturado", "Pagado", "Saldo", "Vencido"};
  cabecera.numericas = {4, 5, 6, 7};
  const std::string prefijo = "Error exportando: ";
  auto tabla = TablaEnArchivo::abrir(ctx, a.ruta, *formato, std::move(cabecera), t.proveedores + 1);
  if (!tabla) return fail(tabla.error().con_prefijo(prefijo));
  const auto patron = filtro.patron();
  auto st = db->prepare(cuentas_sql::cxp_por_proveedor(patron.has_value(), false));
  st.bind(1, int64_t{-1});
  if (patron) st.bind(2, *patron);
  int64_t n = 0;
  while (st.step()) {
    auto f = filas::leer<FilaCxpPorProveedor>(st, filas::Rigor::TipadaEstricta);
    f.redondear();
    if (auto r = (*tabla)->fila({f.proveedor_nombre, f.ruc.value_or(""), f.telefono.value_or(""),
                                 std::to_string(f.num_cuentas), dos_decimales_sin_cero_negativo(f.total_facturado),
                                 dos_decimales_sin_cero_negativo(f.total_pagado),
                                 dos_decimales_sin_cero_negativo(f.saldo_pendiente),
                                 dos_decimales_sin_cero_negativo(f.monto_vencido)});
        !r)
      return fail(r.error());
    ++n;
  }
  if (auto r = (*tabla)->fila({"TOTAL", "", "", std::to_string(t.num_cuentas),
                               dos_decimales_sin_cero_negativo(t.total_facturado),
                               dos_decimales_sin_cero_negativo(t.total_pagado),
                               dos_decimales_sin_cero_negativo(t.saldo_pendiente),
                               dos_decimales_sin_cero_negativo(t.monto_vencido)});
      !r)
    return fail(r.error());
  if (auto r = (*tabla)->terminar(); !r) return fail(r.error().con_prefijo(prefijo));
  return std::to_string(n) + " proveedores exportados";
}

// The account the previous page ended on (its state, due date and id; the
// id alone says there was one, as a due date may be missing), and the
// accounts of a page (200 when not named).
struct PaginaDelDetalle {
  std::optional<std::string> despues_estado;
  std::optional<std::string> despues_vencimiento;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
};
#define POS_CAMPOS_PAGINA_DEL_DETALLE POS_OPT(despues_estado), POS_OPT(despues_vencimiento), POS_OPT(despues_id), POS_OPT(limite)

struct DetalleCxcArgs : PaginaDelDetalle {
  int64_t cliente_id = 0;
  POS_RECORD(DetalleCxcArgs, POS_ALL, POS_REQ(cliente_id), POS_CAMPOS_PAGINA_DEL_DETALLE)
};

struct DetalleCxpArgs : PaginaDelDetalle {
  int64_t proveedor_id = 0;
  POS_RECORD(DetalleCxpArgs, POS_ALL, POS_REQ(proveedor_id), POS_CAMPOS_PAGINA_DEL_DETALLE)
};

constexpr int64_t kCuentasDelDetallePorPagina = 200;

// The accounts of one party `t` (the table's alias) after the one the
// previous page ended on, in the detail's order: by state (text descending),
// then by due date, those without one first within a state, then by id, the
// order of the index of a party's accounts by state and due date. Binds ?2
// to ?4 (the account before) and ?5 (the rows of the page).
std::string pagina_del_detalle(const std::string& t, bool despues) {
  std::string sql;
  if (despues)
    sql += " AND (" + t + "estado < ?2 OR (" + t + "estado = ?2 AND ((?3 IS NULL AND (" + t +
           "fecha_vencimiento IS NOT NULL OR " + t + "id > ?4)) OR (?3 IS NOT NULL AND (" + t +
           "fecha_vencimiento > ?3 OR (" + t + "fecha_vencimiento = ?3 AND " + t + "id > ?4))))))";
  return sql + " ORDER BY " + t + "estado DESC, " + t + "fecha_vencimiento ASC, " + t + "id LIMIT ?5";
}

template <class Fila>
std::vector<Fila> detalle_de_cuentas(Conn& c, const std::string& sql, const char* t, int64_t parte, const PaginaDelDetalle& a,
                                     std::string_view comando) {
  const bool despues = a.despues_id.has_value();
  auto st = c.prepare(sql + pagina_del_detalle(t, despues));
  st.bind(1, parte);
  if (despues) {
    st.bind(2, a.despues_estado.value_or("")).bind(4, *a.despues_id);
    if (a.despues_vencimiento) st.bind(3, *a.despues_vencimiento);
  }
  st.bind(5, std::clamp<int64_t>(a.limite.value_or(kCuentasDelDetallePorPagina), 1, tope_de_pagina(comando)));
  std::vector<Fila> out;
  while (st.step()) {
    out.push_back(filas::leer<Fila>(st, filas::Rigor::TipadaEstricta));
    if constexpr (requires { out.back().redondear(); }) out.back().redondear();
  }
  return out;
}

// A page of the customer's receivables, paid ones included. What the
// customer owes in all is the list's row (reporte_cxc_por_cliente).
Result<std::vector<FilaCxcDetalle>> reporte_cxc_detalle_cliente(Context& ctx, DetalleCxcArgs a) {
  auto db = ctx.db->lectura();
  return detalle_de_cuentas<FilaCxcDetalle>(*db, R"(SELECT cc.id AS cuenta_id, cc.venta_id, v.numero AS venta_numero,
      v.fecha AS venta_fecha, cc.monto_total, cc.monto_pagado, cc.saldo, cc.estado, cc.fecha_vencimiento,
      )" POS_DIAS_ATRASO("cc.") R"( AS dias_atraso
    FROM cuentas_por_cobrar cc
    LEFT JOIN ventas v ON v.id = cc.venta_id
    WHERE cc.cliente_id = ?1)",
                                            "cc.", a.cliente_id, a, "reporte_cxc_detalle_cliente");
}

// A page of the supplier's payables, paid ones included, in the same order.
Result<std::vector<FilaCxpDetalle>> reporte_cxp_detalle_proveedor(Context& ctx, DetalleCxpArgs a) {
  auto db = ctx.db->lectura();
  return detalle_de_cuentas<FilaCxpDetalle>(*db, R"(SELECT cp.id AS cuenta_id, cp.compra_id, c.numero AS compra_numero,
      c.numero_factura, c.fecha AS compra_fecha, cp.monto_total, cp.monto_pagado, cp.saldo, cp.estado,
      cp.fecha_vencimiento, )" POS_DIAS_ATRASO("cp.") R"( AS dias_atraso
    FROM cuentas_por_pagar cp
    LEFT JOIN compras c ON c.id = cp.compra_id
    WHERE cp.proveedor_id = ?1)",
                                            "cp.", a.proveedor_id, a, "reporte_cxp_detalle_proveedor");
}

}  // namespace

void register_reportes_cuentas(CommandRegistry& reg) {
  reg.add(Declaracion{"reporte_cxc_por_cliente", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red(),
          reporte_cxc_por_cliente);
  reg.add(Declaracion{"reporte_cxc_detalle_cliente", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red(),
          reporte_cxc_detalle_cliente);
  reg.add(Declaracion{"reporte_cxp_por_proveedor", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red(),
          reporte_cxp_por_proveedor);
  reg.add(Declaracion{"totales_cxp_por_proveedor", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes).desde_red(),
          totales_cxp_por_proveedor);
  add_exportacion(reg, Declaracion{"exportar_cxp_por_proveedor", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes),
                  exportar_cxp_por_proveedor);
  reg.add(Declaracion{"reporte_cxp_detalle_proveedor", Modo::Sync, Area::Reportes}.con_sesion()
              .con_permiso("ver_reportes", kSinPermisoReportes)
              .desde_red(),
          reporte_cxp_detalle_proveedor);
}

}  // namespace pos
