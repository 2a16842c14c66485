// The ledger of the shop's bank accounts: no table of its own, it gathers the
// money that the sales, cash-register, receivable and payable areas recorded
// as moving through an account.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "app/guards.hpp"
#include "app/paginas.hpp"
#include "compras/cuentas_pagar.hpp"
#include "db/filas.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "records/record.hpp"
#include "reglas/acciones_transferencia.hpp"
#include "util/imagen.hpp"
#include "util/money.hpp"

namespace pos {

namespace {

using filas::Rigor;
constexpr auto R = Rigor::TipadaEstricta;

// A movement's calendar day lies between the two dates, both included. The
// first two terms find the rows through the date index (a stored local
// date-time sorts as text by its day); the last two keep the exact rule for
// a date the index order would not judge the same way.
std::string en_periodo(const char* col) {
  std::string c = col;
  return c + " >= date(?1) AND " + c + " < date(?2, '+1 day') AND date(" + c + ") >= date(?1) AND date(" + c +
         ") <= date(?2)";
}

// Money into the account is positive, money out of it negative. Supplier
// payments are the only movements that leave an account; every other kind
// brings money in.
bool es_ingreso(const std::string& tipo) {
  return tipo == "VENTA" || tipo == "PAGO_VENTA" || tipo == "RETIRO_CAJA" || tipo == "COBRO_CREDITO";
}

// The types of the voids of sales of earlier months paid by transfer, wholly
// or in part (money out, on the day of the void): the sale's or its part's
// own detail.
constexpr const char* kAnulacionVenta = "ANULACION_VENTA";
constexpr const char* kAnulacionPagoVenta = "ANULACION_PAGO_VENTA";

// One kind of movement of the ledger: its rows of the period (`cuerpo`, a
// SELECT of the ledger's columns with its WHERE), the columns it is read in
// order by through its date index (`fecha`, its date as the index holds it,
// and `id`), its kind and its account's column.
struct RamaDelLibro {
  const char* tipo;
  std::string cuerpo;
  const char* fecha;
  const char* id;
  const char* banco;
};

// The transfer parts of split sales are found by their sale's date as each
// part keeps it (idx_pos_pagos_venta_banco_fecha), so a period reads its own
// parts, not every sale of the period; the sale's own date still decides.
std::vector<RamaDelLibro> ramas_del_libro() {
  // A completed sale (no state counts as completed). Written with COALESCE so
  // that the sales are found by date among those that name an account, not
  // through the state's index, which holds nearly every sale. A sale voided
  // in a later month stays on its own day (POS_ANULADA_EN_OTRO_MES), and its
  // void takes the money back out on the day it was made; one voided within
  // its month never came into the ledger.
  const std::string documento_de_venta =
      " AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND v.tipo_documento IN ('NOTA_VENTA', 'FACTURA')";
  const std::string ventas_validas = " AND (v.anulada = 0 OR " POS_ANULADA_EN_OTRO_MES("v.") ")" + documento_de_venta;
  // Those voids, found by their moment among the voids of their kind
  // (idx_pos_ventas_anuladas_por_banco, idx_pos_ventas_anuladas_partidas).
  const std::string anuladas_en_el_periodo = " AND v.anulada = 1 AND v.anulada_at IS NOT NULL AND " +
                                             en_periodo("v.anulada_at") + " AND " POS_ANULADA_EN_OTRO_MES("v.") +
                                             documento_de_venta;
  return {
      {"VENTA", R"(
  SELECT 'VENTA' AS tipo, v.numero AS referencia, v.total AS monto, v.fecha AS fecha, cb.nombre AS banco_nombre,
         COALESCE(cl.nombre, 'Consumidor Final') AS detalle, v.banco_id AS banco_id, v.id AS origen_id,
         COALESCE(v.pago_estado, 'NO_APLICA') AS pago_estado,
         )" POS_TIENE_COMPROBANTE("v.comprobante_imagen") R"(
           AS tiene_comprobante
    FROM ventas v
    LEFT JOIN cuentas_banco cb ON v.banco_id = cb.id
    LEFT JOIN clientes cl ON v.cliente_id = cl.id
   WHERE v.banco_id IS NOT NULL AND UPPER(v.forma_pago) IN ('TRANSFER', 'TRANSFERENCIA'))" +
                    ventas_validas + " AND " + en_periodo("v.fecha"),
       "v.fecha", "v.id", "v.banco_id"},
      {"PAGO_VENTA", R"(
  SELECT 'PAGO_VENTA' AS tipo, v.numero AS referencia, pv.monto AS monto, v.fecha AS fecha, cb.nombre AS banco_nombre,
         COALESCE(cl.nombre, 'Consumidor Final') || ' (mixto)' AS detalle, pv.banco_id AS banco_id, pv.id AS origen_id,
         COALESCE(pv.pago_estado, 'NO_APLICA') AS pago_estado,
         )" POS_TIENE_COMPROBANTE("pv.comprobante_imagen") R"( AS tiene_comprobante
    FROM pagos_venta pv INDEXED BY idx_pos_pagos_venta_banco_fecha
    CROSS JOIN ventas v ON v.id = pv.venta_id
    LEFT JOIN cuentas_banco cb ON pv.banco_id = cb.id
    LEFT JOIN clientes cl ON v.cliente_id = cl.id
   WHERE pv.banco_id IS NOT NULL AND UPPER(pv.forma_pago) IN ('TRANSFER', 'TRANSFERENCIA')
     AND pv.venta_fecha >= date(?1) AND pv.venta_fecha < date(?2, '+1 day'))" +
                    ventas_validas + " AND " + en_periodo("+v.fecha"),
       "pv.venta_fecha", "pv.id", "pv.banco_id"},
      {kAnulacionVenta, std::string(R"(
  SELECT ')") + kAnulacionVenta + R"(' AS tipo, v.numero AS referencia, v.total AS monto, v.anulada_at AS fecha,
         cb.nombre AS banco_nombre, COALESCE(cl.nombre, 'Consumidor Final') AS detalle, v.banco_id AS banco_id,
         v.id AS origen_id, COALESCE(v.pago_estado, 'NO_APLICA') AS pago_estado,
         )" POS_TIENE_COMPROBANTE("v.comprobante_imagen") R"( AS tiene_comprobante
    FROM ventas v INDEXED BY idx_pos_ventas_anuladas_por_banco
    LEFT JOIN cuentas_banco cb ON v.banco_id = cb.id
    LEFT JOIN clientes cl ON v.cliente_id = cl.id
   WHERE v.banco_id IS NOT NULL AND UPPER(v.forma_pago) IN ('TRANSFER', 'TRANSFERENCIA'))" +
                    anuladas_en_el_periodo,
       "v.anulada_at", "v.id", "v.banco_id"},
      {kAnulacionPagoVenta, std::string(R"(
  SELECT ')") + kAnulacionPagoVenta + R"(' AS tipo, v.numero AS referencia, pv.monto AS monto, v.anulada_at AS fecha,
         cb.nombre AS banco_nombre, COALESCE(cl.nombre, 'Consumidor Final') || ' (mixto)' AS detalle,
         pv.banco_id AS banco_id, pv.id AS origen_id, COALESCE(pv.pago_estado, 'NO_APLICA') AS pago_estado,
         )" POS_TIENE_COMPROBANTE("pv.comprobante_imagen") R"( AS tiene_comprobante
    FROM ventas v INDEXED BY idx_pos_ventas_anuladas_partidas
    CROSS JOIN pagos_venta pv ON pv.venta_id = v.id
    LEFT JOIN cuentas_banco cb ON pv.banco_id = cb.id
    LEFT JOIN clientes cl ON v.cliente_id = cl.id
   WHERE UPPER(v.forma_pago) IN ('MIXTO', 'ABONO') AND pv.banco_id IS NOT NULL
     AND UPPER(pv.forma_pago) IN ('TRANSFER', 'TRANSFERENCIA'))" +
                    anuladas_en_el_periodo,
       "v.anulada_at", "pv.id", "pv.banco_id"},
      {"RETIRO_CAJA", R"(
  SELECT 'RETIRO_CAJA' AS tipo, COALESCE(r.referencia, r.motivo) AS referencia, r.monto AS monto, r.fecha AS fecha,
         cb.nombre AS banco_nombre, r.motivo AS detalle, r.banco_id AS banco_id, r.id AS origen_id,
         CASE WHEN r.estado = 'EN_TRANSITO' THEN 'EN_TRANSITO' ELSE 'NO_APLICA' END AS pago_estado,
         )" POS_TIENE_COMPROBANTE("r.comprobante_imagen") R"( AS tiene_comprobante
    FROM retiros_caja r
    LEFT JOIN cuentas_banco cb ON r.banco_id = cb.id
   WHERE r.banco_id IS NOT NULL AND )" +
                    en_periodo("r.fecha"),
       "r.fecha", "r.id", "r.banco_id"},
      {"PAGO_PROVEEDOR", R"(
  SELECT 'PAGO_PROVEEDOR' AS tipo, COALESCE(pp.numero_comprobante, '') AS referencia, pp.monto AS monto,
         pp.fecha AS fecha, cb.nombre AS banco_nombre, p.nombre AS detalle, pp.banco_id AS banco_id,
         pp.id AS origen_id, 'NO_APLICA' AS pago_estado, 0 AS tiene_comprobante
    FROM pagos_proveedor pp
    LEFT JOIN cuentas_por_pagar cp ON pp.cuenta_id = cp.id
    LEFT JOIN proveedores p ON cp.proveedor_id = p.id
    LEFT JOIN cuentas_banco cb ON pp.banco_id = cb.id
   WHERE pp.banco_id IS NOT NULL AND pp.forma_pago = 'TRANSFERENCIA' AND )" +
                    en_periodo("pp.fecha"),
       "pp.fecha", "pp.id", "pp.banco_id"},
      {"COBRO_CREDITO", R"(
  SELECT 'COBRO_CREDITO' AS tipo, COALESCE(pc.numero_comprobante, '') AS referencia, pc.monto AS monto,
         pc.fecha AS fecha, cb.nombre AS banco_nombre, cl.nombre AS detalle, pc.banco_id AS banco_id,
         pc.id AS origen_id,
         CASE pc.estado WHEN 'RECHAZADO' THEN 'RECHAZADO' WHEN 'PENDIENTE' THEN 'REGISTRADO' ELSE 'NO_APLICA' END
           AS pago_estado,
         )" POS_TIENE_COMPROBANTE("pc.comprobante_imagen") R"( AS tiene_comprobante
    FROM pagos_cuenta pc
    LEFT JOIN cuentas_por_cobrar cc ON pc.cuenta_id = cc.id
    LEFT JOIN clientes cl ON cc.cliente_id = cl.id
    LEFT JOIN cuentas_banco cb ON pc.banco_id = cb.id
   WHERE pc.banco_id IS NOT NULL AND pc.forma_pago = 'TRANSFERENCIA' AND )" +
                    en_periodo("pc.fecha"),
       "pc.fecha", "pc.id", "pc.banco_id"},
  };
}

// Every movement of the period (of the account ?3 when `por_banco`), for
// the figures of the whole period.
std::string consulta_movimientos(bool por_banco) {
  std::string sql = R"(SELECT tipo, referencia, monto, fecha, banco_nombre, detalle, banco_id, origen_id, pago_estado,
       tiene_comprobante FROM ()";
  bool primera = true;
  for (const auto& r : ramas_del_libro()) {
    if (!primera) sql += "\n  UNION ALL";
    primera = false;
    sql += r.cuerpo;
  }
  sql += "\n) movimientos";
  if (por_banco) sql += " WHERE banco_id = ?3";
  return sql;
}

// A page of the ledger: the first ?7 movements of each kind after the
// movement ?4 (date), ?5 (kind), ?6 (row) when `despues`, each kind read
// newest first through its date index, then the first ?7 of them all in the
// ledger's order (kOrdenMovimientos): a page reads what a page holds, not
// every movement of the period.
std::string consulta_pagina_de_movimientos(bool por_banco, bool despues) {
  std::string sql = R"(SELECT tipo, referencia, monto, fecha, banco_nombre, detalle, banco_id, origen_id, pago_estado,
       tiene_comprobante FROM ()";
  bool primera = true;
  for (const auto& r : ramas_del_libro()) {
    if (!primera) sql += "\n  UNION ALL";
    primera = false;
    sql += "\n  SELECT * FROM (" + r.cuerpo;
    if (por_banco) sql += std::string(" AND ") + r.banco + " = ?3";
    // The movement the last page ended on: the date as the index holds it
    // bounds the reading, the ledger's order decides among equal dates.
    if (despues)
      sql += std::string(" AND ") + r.fecha + " <= ?4 AND (" + r.fecha + " < ?4 OR '" + r.tipo + "' > ?5 OR ('" + r.tipo +
             "' = ?5 AND " + r.id + " < ?6))";
    sql += std::string(" ORDER BY ") + r.fecha + " DESC, " + r.id + " DESC LIMIT ?7)";
  }
  sql += "\n) movimientos";
  return sql;
}

// The ledger's order: newest first, then by type, then the newest row of a type.
constexpr const char* kOrdenMovimientos = " ORDER BY fecha DESC, tipo, origen_id DESC";

// A movement of the ledger (keys in ascending order). The amount is signed:
// money out of the account is negative. `pago_estado` says what has not
// reached the account yet: "REGISTRADO" for a customer's transfer still
// waiting to be confirmed, "EN_TRANSITO" for a cash deposit not yet
// confirmed at the bank, "RECHAZADO" for a transfer that never arrived. `acciones`: what the signed-in user
// may do with it now (decide a customer's transfer still waiting).
struct MovimientoBancario {
  std::optional<AccionesTransferencia> acciones;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> detalle;
  std::string fecha;
  double monto = 0;
  int64_t origen_id = 0;
  std::string pago_estado;
  std::string referencia;
  bool tiene_comprobante = false;
  std::string tipo;
  POS_RECORD(MovimientoBancario, POS_ALL, POS_OPT(acciones), POS_OPT(banco_nombre), POS_OPT(detalle), POS_REQ(fecha), POS_REQ(monto),
             POS_REQ(origen_id), POS_REQ(pago_estado), POS_REQ(referencia), POS_REQ(tiene_comprobante), POS_REQ(tipo))
};

struct ListarMovimientosBancariosArgs {
  std::optional<int64_t> banco_id;
  std::string fecha_desde;
  std::string fecha_hasta;
  // The movement the previous page ended on (its date, type and row), and the
  // movements of a page (200 when not named).
  std::optional<std::string> despues_fecha;
  std::optional<std::string> despues_tipo;
  std::optional<int64_t> despues_origen_id;
  std::optional<int64_t> limite;
  POS_RECORD(ListarMovimientosBancariosArgs, POS_ALL, POS_OPT(banco_id), POS_REQ(fecha_desde), POS_REQ(fecha_hasta),
             POS_OPT(despues_fecha), POS_OPT(despues_tipo), POS_OPT(despues_origen_id), POS_OPT(limite))
};

constexpr int64_t kMovimientosBancariosPorPagina = 200;

struct PeriodoBancoArgs {
  std::optional<int64_t> banco_id;
  std::string fecha_desde;
  std::string fecha_hasta;
  POS_RECORD(PeriodoBancoArgs, POS_ALL, POS_OPT(banco_id), POS_REQ(fecha_desde), POS_REQ(fecha_hasta))
};

// The figures of every movement of the period (of one account when named),
// in cents: what reached the accounts and what left them, what has not
// arrived yet (a transfer waiting to be verified, a deposit in transit) and
// how many movements there are. A transfer the bank rejected is counted but
// never reached the account.
struct TotalesMovimientosBancarios {
  int64_t cuenta = 0;
  double egresos = 0;
  double ingresos = 0;
  double neto = 0;
  double pendientes = 0;
  POS_RECORD(TotalesMovimientosBancarios, POS_ALL, POS_REQ(cuenta), POS_REQ(egresos), POS_REQ(ingresos), POS_REQ(neto),
             POS_REQ(pendientes))
};

// A customer's transfer, decided through verificar_transferencia: a sale paid
// by transfer or the transfer part of a mixed sale.
bool es_transferencia_de_cliente(const std::string& tipo) { return tipo == "VENTA" || tipo == "PAGO_VENTA"; }

Result<std::vector<MovimientoBancario>> listar_movimientos_bancarios(Context& ctx, ListarMovimientosBancariosArgs a) {
  // Only an administrator decides a transfer: for anyone else no movement
  // offers it, whatever its state.
  const bool decide = requerir_admin(ctx).has_value();
  auto c = ctx.db->lectura();
  const bool despues = a.despues_fecha.has_value();
  auto st = c->prepare(consulta_pagina_de_movimientos(a.banco_id.has_value(), despues) + kOrdenMovimientos + " LIMIT ?7");
  st.bind(1, a.fecha_desde).bind(2, a.fecha_hasta);
  if (a.banco_id) st.bind(3, *a.banco_id);
  if (despues) st.bind(4, *a.despues_fecha).bind(5, a.despues_tipo.value_or("")).bind(6, a.despues_origen_id.value_or(0));
  st.bind(7, std::clamp<int64_t>(a.limite.value_or(kMovimientosBancariosPorPagina), 1,
                                 tope_de_pagina("listar_movimientos_bancarios")));
  std::vector<MovimientoBancario> out;
  while (st.step()) {
    auto m = filas::leer<MovimientoBancario>(st, R);
    if (!es_ingreso(m.tipo)) m.monto = -m.monto;
    m.acciones = decide && es_transferencia_de_cliente(m.tipo) ? reglas::acciones_transferencia(m.pago_estado)
                                                               : AccionesTransferencia{};
    out.push_back(std::move(m));
  }
  return out;
}

Result<TotalesMovimientosBancarios> totales_movimientos_bancarios(Context& ctx, PeriodoBancoArgs a) {
  auto c = ctx.db->lectura();
  auto st = c->prepare(R"(SELECT tipo, pago_estado, CAST(ROUND(monto * 100) AS INTEGER) FROM ()" +
                       consulta_movimientos(a.banco_id.has_value()) + ")");
  st.bind(1, a.fecha_desde).bind(2, a.fecha_hasta);
  if (a.banco_id) st.bind(3, *a.banco_id);
  int64_t ingresos = 0, egresos = 0, pendientes = 0;
  TotalesMovimientosBancarios t;
  while (st.step()) {
    ++t.cuenta;
    const std::string estado = st.text(1);
    if (estado == "RECHAZADO") continue;
    const int64_t centavos = es_ingreso(st.text(0)) ? st.i64(2) : -st.i64(2);
    if (estado == "REGISTRADO" || estado == "EN_TRANSITO") pendientes += centavos;
    else if (centavos >= 0) ingresos += centavos;
    else egresos -= centavos;
  }
  t.ingresos = de_centavos(ingresos);
  t.egresos = de_centavos(egresos);
  t.neto = de_centavos(ingresos - egresos);
  t.pendientes = de_centavos(pendientes);
  return t;
}

// ---------------------------------------------------------------- detail

// A line of a sale's detail.
struct LineaMovimientoVenta {
  double cantidad = 0;
  std::string nombre;
  double precio_unitario = 0;
  double subtotal = 0;
  POS_RECORD(LineaMovimientoVenta, POS_ALL, POS_REQ(cantidad), POS_REQ(nombre), POS_REQ(precio_unitario),
             POS_REQ(subtotal))
};

// The detail of one movement (keys in ascending order). Each type fills its
// own keys; the keys of the other types are null. Only a sale has lines. The
// voucher picture stays out (`comprobante_imagen` is null): `tiene_comprobante`
// says whether there is one, and obtener_comprobante_pago answers it.
struct DetalleMovimientoBancario {
  std::optional<int64_t> banco_id;
  std::optional<std::string> banco_nombre;
  std::optional<int64_t> caja_id;
  std::optional<std::string> cajero;
  std::optional<std::string> cliente_cedula;
  std::optional<std::string> cliente_email;
  std::optional<std::string> cliente_nombre;
  std::optional<std::string> cliente_telefono;
  std::optional<std::string> comprobante_imagen;
  std::optional<double> credito_saldo;
  std::optional<double> credito_total;
  std::optional<int64_t> cuenta_id;
  std::optional<double> descuento;
  std::optional<std::string> estado;
  std::optional<std::string> estado_sri;
  std::optional<std::string> factura_numero;
  std::optional<double> factura_total;
  std::optional<std::string> fecha;
  std::optional<std::string> fecha_factura;
  std::optional<std::string> fecha_verificacion;
  std::optional<std::string> forma_pago;
  int64_t id = 0;
  std::optional<std::vector<LineaMovimientoVenta>> items;
  std::optional<double> iva;
  std::optional<double> monto;
  std::optional<std::string> motivo;
  std::optional<std::string> motivo_verificacion;
  std::optional<std::string> numero;
  std::optional<std::string> numero_comprobante;
  std::optional<std::string> observacion;
  std::optional<std::string> pago_estado;
  std::optional<std::string> proveedor_nombre;
  std::optional<std::string> proveedor_ruc;
  std::optional<std::string> proveedor_telefono;
  std::optional<std::string> referencia;
  std::optional<std::string> referencia_pago;
  std::optional<double> subtotal_con_iva;
  std::optional<double> subtotal_sin_iva;
  bool tiene_comprobante = false;
  std::optional<std::string> tipo_documento;
  std::optional<double> total;
  std::optional<std::string> usuario;
  std::optional<std::string> venta_fecha;
  std::optional<int64_t> venta_id;
  std::optional<std::string> venta_numero;
  std::optional<double> venta_total;
  std::optional<int64_t> verificado_por;
  std::optional<std::string> verificador_nombre;
  POS_RECORD(DetalleMovimientoBancario, POS_ALL, POS_OPT(banco_id), POS_OPT(banco_nombre), POS_OPT(caja_id),
             POS_OPT(cajero), POS_OPT(cliente_cedula), POS_OPT(cliente_email), POS_OPT(cliente_nombre),
             POS_OPT(cliente_telefono), POS_OPT(comprobante_imagen), POS_OPT(credito_saldo), POS_OPT(credito_total),
             POS_OPT(cuenta_id), POS_OPT(descuento), POS_OPT(estado), POS_OPT(estado_sri), POS_OPT(factura_numero),
             POS_OPT(factura_total), POS_OPT(fecha), POS_OPT(fecha_factura), POS_OPT(fecha_verificacion),
             POS_OPT(forma_pago), POS_REQ(id), POS_OPT(items), POS_OPT(iva), POS_OPT(monto), POS_OPT(motivo),
             POS_OPT(motivo_verificacion), POS_OPT(numero), POS_OPT(numero_comprobante), POS_OPT(observacion),
             POS_OPT(pago_estado), POS_OPT(proveedor_nombre), POS_OPT(proveedor_ruc), POS_OPT(proveedor_telefono),
             POS_OPT(referencia), POS_OPT(referencia_pago), POS_OPT(subtotal_con_iva), POS_OPT(subtotal_sin_iva),
             POS_REQ(tiene_comprobante), POS_OPT(tipo_documento), POS_OPT(total), POS_OPT(usuario), POS_OPT(venta_fecha), POS_OPT(venta_id),
             POS_OPT(venta_numero), POS_OPT(venta_total), POS_OPT(verificado_por), POS_OPT(verificador_nombre))
};

// The row of each type, with what that type requires: a NULL in a required
// column fails the detail, as a value of another class does in any column.

// The bank and verification columns of a sale or a sale's payment part.
struct VerificacionFila {
  std::optional<int64_t> banco_id;
  std::optional<std::string> banco_nombre;
  bool tiene_comprobante = false;
  std::string pago_estado;
  std::optional<int64_t> verificado_por;
  std::optional<std::string> verificador_nombre;
  std::optional<std::string> fecha_verificacion;
  std::optional<std::string> motivo_verificacion;
};
#define POS_CAMPOS_VERIFICACION                                                                               \
  POS_OPT(banco_id), POS_OPT(banco_nombre), POS_REQ(tiene_comprobante), POS_REQ(pago_estado),                 \
      POS_OPT(verificado_por), POS_OPT(verificador_nombre), POS_OPT(fecha_verificacion), POS_OPT(motivo_verificacion)

// The columns of a payment on an account, a customer's or a supplier's.
struct PagoDeCuentaFila {
  int64_t id = 0;
  std::optional<int64_t> cuenta_id;
  std::string fecha;
  double monto = 0;
  std::string forma_pago;
  std::optional<std::string> numero_comprobante;
  std::optional<int64_t> banco_id;
  std::optional<std::string> banco_nombre;
};
#define POS_CAMPOS_PAGO_DE_CUENTA                                                                             \
  POS_REQ(id), POS_OPT(cuenta_id), POS_REQ(fecha), POS_REQ(monto), POS_REQ(forma_pago), POS_OPT(numero_comprobante), \
      POS_OPT(banco_id), POS_OPT(banco_nombre)

struct DetalleVentaFila : VerificacionFila {
  int64_t id = 0;
  std::string numero;
  std::string fecha;
  double subtotal_sin_iva = 0;
  double subtotal_con_iva = 0;
  double iva = 0;
  double descuento = 0;
  double total = 0;
  std::string forma_pago;
  std::string tipo_documento;
  std::optional<std::string> estado_sri;
  std::optional<std::string> observacion;
  std::optional<std::string> usuario;
  std::optional<std::string> referencia_pago;
  std::optional<std::string> cliente_nombre;
  std::optional<std::string> cliente_cedula;
  std::optional<std::string> cliente_telefono;
  std::optional<std::string> cliente_email;
  POS_RECORD(DetalleVentaFila, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_REQ(fecha), POS_REQ(subtotal_sin_iva),
             POS_REQ(subtotal_con_iva), POS_REQ(iva), POS_REQ(descuento), POS_REQ(total), POS_REQ(forma_pago),
             POS_REQ(tipo_documento), POS_OPT(estado_sri), POS_OPT(observacion), POS_OPT(usuario),
             POS_OPT(referencia_pago), POS_CAMPOS_VERIFICACION, POS_OPT(cliente_nombre), POS_OPT(cliente_cedula),
             POS_OPT(cliente_telefono), POS_OPT(cliente_email))
};

struct DetallePagoVentaFila : VerificacionFila {
  int64_t id = 0;
  int64_t venta_id = 0;
  std::string venta_numero;
  std::string venta_fecha;
  double venta_total = 0;
  double monto = 0;
  std::string forma_pago;
  std::optional<std::string> referencia;
  std::optional<std::string> cliente_nombre;
  std::optional<std::string> cajero;
  POS_RECORD(DetallePagoVentaFila, POS_ALL, POS_REQ(id), POS_REQ(venta_id), POS_REQ(venta_numero), POS_REQ(venta_fecha),
             POS_REQ(venta_total), POS_REQ(monto), POS_REQ(forma_pago), POS_OPT(referencia), POS_CAMPOS_VERIFICACION,
             POS_OPT(cliente_nombre), POS_OPT(cajero))
};

struct DetalleRetiroFila {
  int64_t id = 0;
  int64_t caja_id = 0;
  std::string fecha;
  double monto = 0;
  std::optional<std::string> motivo;
  std::optional<std::string> usuario;
  std::optional<int64_t> banco_id;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> referencia;
  bool tiene_comprobante = false;
  std::string estado;
  POS_RECORD(DetalleRetiroFila, POS_ALL, POS_REQ(id), POS_REQ(caja_id), POS_REQ(fecha), POS_REQ(monto), POS_OPT(motivo),
             POS_OPT(usuario), POS_OPT(banco_id), POS_OPT(banco_nombre), POS_OPT(referencia),
             POS_REQ(tiene_comprobante), POS_REQ(estado))
};

struct DetalleCobroFila : PagoDeCuentaFila {
  bool tiene_comprobante = false;
  std::optional<std::string> observacion;
  std::optional<std::string> cliente_nombre;
  std::optional<std::string> cliente_cedula;
  std::optional<std::string> cliente_telefono;
  std::optional<int64_t> venta_id;
  std::optional<std::string> venta_numero;
  std::optional<double> credito_total;
  std::optional<double> credito_saldo;
  POS_RECORD(DetalleCobroFila, POS_ALL, POS_CAMPOS_PAGO_DE_CUENTA, POS_REQ(tiene_comprobante), POS_OPT(observacion), POS_OPT(cliente_nombre), POS_OPT(cliente_cedula),
             POS_OPT(cliente_telefono), POS_OPT(venta_id), POS_OPT(venta_numero), POS_OPT(credito_total),
             POS_OPT(credito_saldo))
};

struct DetallePagoProveedorFila : PagoDeCuentaFila {
  std::optional<std::string> proveedor_nombre;
  std::optional<std::string> proveedor_ruc;
  std::optional<std::string> proveedor_telefono;
  std::optional<std::string> factura_numero;
  std::optional<std::string> fecha_factura;
  std::optional<double> factura_total;
  POS_RECORD(DetallePagoProveedorFila, POS_ALL, POS_CAMPOS_PAGO_DE_CUENTA, POS_OPT(proveedor_nombre), POS_OPT(proveedor_ruc), POS_OPT(proveedor_telefono), POS_OPT(factura_numero),
             POS_OPT(fecha_factura), POS_OPT(factura_total))
};

// Puts `v` in the field of `d` keyed `clave`, which holds its type or its
// optional.
template <class V>
void poner(DetalleMovimientoBancario& d, std::string_view clave, const V& v) {
  std::apply(
      [&](const auto&... campo) {
        auto uno = [&](const auto& c) {
          using D = std::remove_cvref_t<decltype(d.*(c.member))>;
          if constexpr (std::is_same_v<D, V> || std::is_same_v<D, std::optional<V>>)
            if (c.key == clave) d.*(c.member) = v;
        };
        (uno(campo), ...);
      },
      DetalleMovimientoBancario::record_fields());
}

// The current row read as the row of its type, its fields carried over by key.
template <class Fila>
DetalleMovimientoBancario leer_detalle(const Stmt& st) {
  const Fila f = filas::leer<Fila>(st, R);
  DetalleMovimientoBancario d;
  std::apply([&](const auto&... campo) { (poner(d, campo.key, f.*(campo.member)), ...); }, Fila::record_fields());
  return d;
}

struct Detalle {
  const char* tipo;
  const char* no_encontrado;
  const char* sql;
  DetalleMovimientoBancario (*leer)(const Stmt&);
};

// A sale paid by transfer, and a transfer part of a mixed sale: their own
// detail and the detail of their void.
constexpr const char* kDetalleVenta =
     R"(SELECT v.id, v.numero, v.fecha, v.subtotal_sin_iva, v.subtotal_con_iva, v.iva, v.descuento, v.total,
               v.forma_pago, v.tipo_documento, v.estado_sri, v.observacion, v.usuario, v.banco_id,
               cb.nombre AS banco_nombre, v.referencia_pago,
               )" POS_TIENE_COMPROBANTE("v.comprobante_imagen") R"( AS tiene_comprobante,
               COALESCE(v.pago_estado, 'NO_APLICA') AS pago_estado, v.verificado_por, u.nombre AS verificador_nombre,
               v.fecha_verificacion, v.motivo_verificacion, cl.nombre AS cliente_nombre,
               cl.identificacion AS cliente_cedula, cl.telefono AS cliente_telefono, cl.email AS cliente_email
          FROM ventas v
          LEFT JOIN cuentas_banco cb ON v.banco_id = cb.id
          LEFT JOIN clientes cl ON v.cliente_id = cl.id
          LEFT JOIN usuarios u ON v.verificado_por = u.id
         WHERE v.id = ?1)";
constexpr const char* kDetallePagoVenta =
     R"(SELECT pv.id, pv.venta_id, v.numero AS venta_numero, v.fecha AS venta_fecha, v.total AS venta_total, pv.monto,
               pv.forma_pago, pv.banco_id, cb.nombre AS banco_nombre, pv.referencia,
               )" POS_TIENE_COMPROBANTE("pv.comprobante_imagen") R"( AS tiene_comprobante,
               COALESCE(pv.pago_estado, 'NO_APLICA') AS pago_estado, pv.verificado_por, u.nombre AS verificador_nombre,
               pv.fecha_verificacion, pv.motivo_verificacion, cl.nombre AS cliente_nombre, v.usuario AS cajero
          FROM pagos_venta pv
          JOIN ventas v ON v.id = pv.venta_id
          LEFT JOIN cuentas_banco cb ON pv.banco_id = cb.id
          LEFT JOIN clientes cl ON v.cliente_id = cl.id
          LEFT JOIN usuarios u ON pv.verificado_por = u.id
         WHERE pv.id = ?1)";

const Detalle kDetalles[] = {
    {"VENTA", "Venta no encontrada: ", kDetalleVenta, leer_detalle<DetalleVentaFila>},
    {kAnulacionVenta, "Venta no encontrada: ", kDetalleVenta, leer_detalle<DetalleVentaFila>},
    {"PAGO_VENTA", "Pago no encontrado: ", kDetallePagoVenta, leer_detalle<DetallePagoVentaFila>},
    {kAnulacionPagoVenta, "Pago no encontrado: ", kDetallePagoVenta, leer_detalle<DetallePagoVentaFila>},
    {"RETIRO_CAJA", "Retiro no encontrado: ",
     R"(SELECT r.id, r.caja_id, r.fecha, r.monto, r.motivo, r.usuario, r.banco_id, cb.nombre AS banco_nombre,
               r.referencia, )" POS_TIENE_COMPROBANTE("r.comprobante_imagen") R"( AS tiene_comprobante,
               COALESCE(r.estado, 'SIN_DEPOSITO') AS estado
          FROM retiros_caja r
          LEFT JOIN cuentas_banco cb ON r.banco_id = cb.id
         WHERE r.id = ?1)",
     leer_detalle<DetalleRetiroFila>},
    {"COBRO_CREDITO", "Cobro no encontrado: ",
     R"(SELECT pc.id, pc.cuenta_id, pc.fecha, pc.monto, pc.forma_pago, pc.numero_comprobante, pc.banco_id,
               cb.nombre AS banco_nombre, )" POS_TIENE_COMPROBANTE("pc.comprobante_imagen") R"( AS tiene_comprobante,
               pc.observacion, cl.nombre AS cliente_nombre,
               cl.identificacion AS cliente_cedula, cl.telefono AS cliente_telefono, cc.venta_id,
               vv.numero AS venta_numero, cc.monto_total AS credito_total, cc.saldo AS credito_saldo
          FROM pagos_cuenta pc
          LEFT JOIN cuentas_banco cb ON pc.banco_id = cb.id
          LEFT JOIN cuentas_por_cobrar cc ON pc.cuenta_id = cc.id
          LEFT JOIN clientes cl ON cc.cliente_id = cl.id
          LEFT JOIN ventas vv ON cc.venta_id = vv.id
         WHERE pc.id = ?1)",
     leer_detalle<DetalleCobroFila>},
    {"PAGO_PROVEEDOR", "Pago a proveedor no encontrado: ",
     R"(SELECT pp.id, pp.cuenta_id, pp.fecha, pp.monto, pp.forma_pago, pp.numero_comprobante, pp.banco_id,
               cb.nombre AS banco_nombre, pr.nombre AS proveedor_nombre, pr.ruc AS proveedor_ruc,
               pr.telefono AS proveedor_telefono, co.numero_factura AS factura_numero, co.fecha AS fecha_factura,
               cp.monto_total AS factura_total
          FROM pagos_proveedor pp
          LEFT JOIN cuentas_banco cb ON pp.banco_id = cb.id
          LEFT JOIN cuentas_por_pagar cp ON pp.cuenta_id = cp.id
          LEFT JOIN proveedores pr ON cp.proveedor_id = pr.id
          LEFT JOIN compras co ON cp.compra_id = co.id
         WHERE pp.id = ?1)",
     leer_detalle<DetallePagoProveedorFila>},
};

// The lines of a sale that still name a product. A line that cannot be read
// leaves the list empty; the sale is shown all the same.
std::vector<LineaMovimientoVenta> lineas_de_venta(Conn& c, int64_t venta_id) {
  auto st = c.prepare(R"(SELECT p.nombre, vd.cantidad, vd.precio_unitario, vd.subtotal
                           FROM venta_detalles vd
                           JOIN productos p ON p.id = vd.producto_id
                          WHERE vd.venta_id = ?1
                          ORDER BY vd.id)");
  st.bind(1, venta_id);
  std::vector<LineaMovimientoVenta> items;
  bool primera = true;
  for (;;) {
    bool hay;
    if (primera) {
      hay = st.step();  // a statement that cannot start fails the command
      primera = false;
    } else {
      try {
        hay = st.step();
      } catch (const DbError& e) {
        tolerar_fallo(e);
        return {};
      }
    }
    if (!hay) break;
    try {
      items.push_back(filas::leer<LineaMovimientoVenta>(st, R));
    } catch (const DbError& e) {
      tolerar_fallo(e);
      return {};
    }
  }
  return items;
}

struct ObtenerDetalleMovimientoBancarioArgs {
  std::string tipo;
  int64_t origen_id{};
  POS_RECORD(ObtenerDetalleMovimientoBancarioArgs, POS_ALL, POS_REQ(tipo), POS_REQ(origen_id))
};

Result<DetalleMovimientoBancario> obtener_detalle_movimiento_bancario(Context& ctx,
                                                                     ObtenerDetalleMovimientoBancarioArgs a) {
  const Detalle* d = nullptr;
  for (const auto& k : kDetalles)
    if (a.tipo == k.tipo) d = &k;
  if (!d) return fail(TipoError::Invalido, "Tipo de movimiento no soportado: " + a.tipo);

  auto c = ctx.db->lectura();
  DetalleMovimientoBancario out;
  {
    auto st = c->prepare(d->sql);
    st.bind(1, a.origen_id);
    if (!st.step()) return fail(Error::no_encontrado(std::string(d->no_encontrado) + std::to_string(a.origen_id)));
    out = d->leer(st);
  }
  if (std::string_view(d->tipo) == "VENTA" || std::string_view(d->tipo) == kAnulacionVenta)
    out.items = lineas_de_venta(*c, a.origen_id);
  return out;
}

// ---------------------------------------------------------------- vouchers

// The owners of a payment voucher: a sale paid by transfer, a transfer part
// of a mixed sale (the verification list calls it PAGO_MIXTO), a receivable
// payment, a cash withdrawal or deposit. The names are the movement types.
struct DuenoComprobante {
  const char* tipo;
  const char* no_encontrado;
  const char* sql;
};

const DuenoComprobante kDuenosComprobante[] = {
    {"VENTA", "No se encontró la venta #", "SELECT comprobante_imagen FROM ventas WHERE id = ?1"},
    {"PAGO_VENTA", "No se encontró el pago #", "SELECT comprobante_imagen FROM pagos_venta WHERE id = ?1"},
    {"PAGO_MIXTO", "No se encontró el pago #", "SELECT comprobante_imagen FROM pagos_venta WHERE id = ?1"},
    {"COBRO_CREDITO", "No se encontró el cobro #", "SELECT comprobante_imagen FROM pagos_cuenta WHERE id = ?1"},
    {"RETIRO_CAJA", "No se encontró el movimiento de caja #",
     "SELECT comprobante_imagen FROM retiros_caja WHERE id = ?1"},
};

struct ObtenerComprobantePagoArgs {
  std::string tipo;
  int64_t id{};
  POS_RECORD(ObtenerComprobantePagoArgs, POS_ALL, POS_REQ(tipo), POS_REQ(id))
};

// The voucher picture of one payment as an image address
// ("data:image/png;base64,..."), for the screens that show it when a person
// opens it; the listings only say whether there is one. A voucher kept by an
// older version (bare base64, a data address of another declared type) is
// answered in the same form; a stored value that is not a picture is not.
Result<std::string> obtener_comprobante_pago(Context& ctx, ObtenerComprobantePagoArgs a) {
  const DuenoComprobante* d = nullptr;
  for (const auto& k : kDuenosComprobante)
    if (a.tipo == k.tipo) d = &k;
  if (!d) return fail(TipoError::Invalido, "Tipo de comprobante no soportado: " + a.tipo);

  std::optional<std::string> guardado;
  {
    auto c = ctx.db->lectura();
    auto st = c->prepare(d->sql);
    st.bind(1, a.id);
    if (!st.step()) return fail(TipoError::NoEncontrado, std::string(d->no_encontrado) + std::to_string(a.id));
    if (!st.is_null(0)) guardado = st.text(0);
  }
  if (!guardado || guardado->find_first_not_of(" \t\r\n") == std::string::npos)
    return fail(TipoError::Invalido, "Este pago no tiene imagen de comprobante.");
  auto imagen = comprobante_para_mostrar(*guardado);
  if (!imagen)
    return fail(TipoError::Invalido, 
        "El comprobante guardado no es una imagen que se pueda mostrar (PNG, JPEG, GIF, WebP o BMP). Revise el pago "
        "con el número de referencia.");
  return std::move(*imagen);
}

}  // namespace

void register_movimientos_bancarios(CommandRegistry& reg) {
  reg.add(Declaracion{"listar_movimientos_bancarios", Modo::Sync, Area::Compras}.con_permiso("ver_movimientos_bancarios").solo_lectura(), listar_movimientos_bancarios);
  reg.add(Declaracion{"totales_movimientos_bancarios", Modo::Sync, Area::Compras}.con_permiso("ver_movimientos_bancarios").solo_lectura(), totales_movimientos_bancarios);
  reg.add(Declaracion{"obtener_detalle_movimiento_bancario", Modo::Sync, Area::Compras}.con_permiso("ver_movimientos_bancarios").solo_lectura(), obtener_detalle_movimiento_bancario);
  reg.add(Declaracion{"obtener_comprobante_pago", Modo::Sync, Area::Compras}.con_sesion(), obtener_comprobante_pago);
}

}  // namespace pos
