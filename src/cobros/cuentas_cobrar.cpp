#include "cobros/cuentas_cobrar.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/guards.hpp"
#include "app/paginas.hpp"
#include "db/consulta.hpp"
#include "db/fallos_de_registro.hpp"
#include "db/filas.hpp"
#include "records/clientes.hpp"
#include "reglas/acciones_cobro.hpp"
#include "util/imagen.hpp"
#include "util/money.hpp"

namespace pos {

namespace {

constexpr const char* kColumnasCuenta =
    "k.id, k.cliente_id, k.venta_id, k.monto_total, k.monto_pagado, k.saldo, k.estado, k.fecha_vencimiento, "
    "k.created_at";

constexpr const char* kColumnasPago = R"(p.id, p.cuenta_id, p.monto, p.fecha, p.observacion, p.forma_pago, p.banco_id,
    p.numero_comprobante, )" POS_TIENE_COMPROBANTE("p.comprobante_imagen") R"( AS tiene_comprobante,
    cb.nombre AS banco_nombre, p.estado, p.confirmado_por, p.fecha_confirmacion)";

// A receivable row (kColumnasCuenta) with what its state allows.
CuentaPorCobrar leer_cuenta(const Stmt& st) {
  auto k = filas::leer<CuentaPorCobrar>(st, filas::Rigor::TipadaEstricta);
  k.acciones = reglas::acciones_cuenta(k.estado);
  return k;
}

// The receivable `id` as its row stands, whatever its state. Throws DbError
// (FilaNoEncontrada "Cuenta por cobrar no encontrada" when there is none).
CuentaPorCobrar cuenta_por_id(Conn& c, int64_t id) {
  auto st = c.prepare(std::string("SELECT ") + kColumnasCuenta + " FROM cuentas_por_cobrar k WHERE k.id = ?1");
  st.bind_all(id);
  if (!st.step()) throw FilaNoEncontrada("Cuenta por cobrar no encontrada");
  return leer_cuenta(st);
}

// The receivable with its customer's name, its sale's number and every
// payment, newest first, each with what its state allows. Throws DbError
// (FilaNoEncontrada when the receivable, its customer or its sale is
// missing).
CuentaPorCobrarDetalle detalle_cuenta(Conn& c, int64_t id) {
  CuentaPorCobrarDetalle d;
  {
    auto st = c.prepare(std::string("SELECT ") + kColumnasCuenta + R"(, cl.nombre AS cliente_nombre,
        v.numero AS venta_numero
        FROM cuentas_por_cobrar k JOIN clientes cl ON cl.id = k.cliente_id JOIN ventas v ON v.id = k.venta_id
        WHERE k.id = ?1)");
    st.bind_all(id);
    if (!st.step()) throw FilaNoEncontrada("Cuenta por cobrar no encontrada");
    d.cuenta = leer_cuenta(st);
    filas::leer(st, d, filas::Rigor::TipadaEstricta);
  }
  auto st = c.prepare(std::string("SELECT ") + kColumnasPago + R"(
      FROM pagos_cuenta p LEFT JOIN cuentas_banco cb ON cb.id = p.banco_id
      WHERE p.cuenta_id = ?1 ORDER BY p.fecha DESC, p.id DESC)");
  st.bind_all(id);
  while (st.step()) {
    auto p = filas::leer<PagoCuenta>(st, filas::Rigor::TipadaEstricta, {{"forma_pago", "EFECTIVO"}});
    p.acciones = reglas::acciones_pago({.estado = p.estado.value_or(""),
                                        .monto = p.monto,
                                        .estado_cuenta = d.cuenta.estado,
                                        .saldo_cuenta = d.cuenta.saldo});
    d.pagos.push_back(std::move(p));
  }
  return d;
}

// ---------------------------------------------------------------- detail

struct ObtenerCuentaDetalleArgs {
  int64_t id{};
  POS_RECORD(ObtenerCuentaDetalleArgs, POS_ALL, POS_REQ(id))
};

Result<CuentaPorCobrarDetalle> obtener_cuenta_detalle(Context& ctx, ObtenerCuentaDetalleArgs a) {
  auto db = ctx.db->lectura();
  if (!db->scalar_i64("SELECT 1 FROM cuentas_por_cobrar WHERE id = ?1", a.id))
    return fail(TipoError::NoEncontrado, "Cuenta por cobrar no encontrada");
  return detalle_cuenta(*db, a.id);
}

// ---------------------------------------------------------------- payments

// A receivable's balance, sale and state, as stored.
struct SaldoCuenta {
  std::optional<double> saldo;
  std::optional<int64_t> venta_id;
  std::string estado;
  POS_RECORD(SaldoCuenta, POS_ALL, POS_OPT(saldo), POS_OPT(venta_id), POS_REQ(estado))
};

struct RegistrarPagoCuentaArgs {
  PagoCuenta pago{};
  POS_RECORD(RegistrarPagoCuentaArgs, POS_ALL, POS_REQ(pago))
};

// A cash payment, and any payment an administrator registers, counts at once;
// another non-cash payment waits for an administrator and meanwhile reserves
// its amount against further non-cash payments. The payment, the balance and
// the open cash session's running expected cash change together or not at all.
Result<CuentaPorCobrar> registrar_pago_cuenta(Context& ctx, RegistrarPagoCuentaArgs a) {
  // A payment is money in cents: a fraction of a cent typed in is rounded away.
  PagoCuenta p = std::move(a.pago);
  p.monto = round_cents(p.monto);
  auto s = ctx.sesion->get();
  // A transfer voucher is kept only as a picture, checked by its content.
  auto comprobante = comprobante_de_pago(p.comprobante_imagen);
  if (!comprobante) return fail(comprobante.error());
  p.comprobante_imagen = std::move(*comprobante);
  const bool es_admin = s->rol == "ADMIN";

  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);

  double saldo = 0;
  int64_t venta_id = 0;
  {
    auto st = c.prepare("SELECT saldo, venta_id, estado FROM cuentas_por_cobrar WHERE id = ?1");
    st.bind_all(p.cuenta_id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Cuenta no encontrada o ya pagada");
    const auto k = filas::leer<SaldoCuenta>(st, filas::Rigor::Libre);
    if (!reglas::acciones_cuenta(k.estado).registrar_pago || !k.saldo || !k.venta_id)
      return fail(TipoError::NoEncontrado, "Cuenta no encontrada o ya pagada");
    saldo = *k.saldo;
    venta_id = *k.venta_id;
  }
  if (!(p.monto > 0)) return fail(TipoError::Invalido, "El monto debe ser mayor a 0");
  if (auto e = importe_invalido("El monto del pago", p.monto)) return fail(TipoError::Invalido, *e);

  const std::string forma = p.forma_pago.empty() ? "EFECTIVO" : p.forma_pago;
  const bool efectivo = forma == "EFECTIVO";
  double disponible = saldo;
  if (!efectivo)
    disponible -= suma_o_cero(c, "SELECT COALESCE(SUM(monto), 0) FROM pagos_cuenta WHERE cuenta_id = ?1 AND estado = 'PENDIENTE'",
                              p.cuenta_id);
  // The balance never goes below zero: beyond a cent of rounding, what is
  // not owed (or already reserved by a waiting payment) is refused.
  if (reglas::excede_saldo(p.monto, disponible))
    return fail(TipoError::Invalido, "El monto (" + dinero(p.monto) + ") excede el saldo disponible (" + dinero(disponible) +
                ")");

  const bool confirmado = efectivo || es_admin;
  c.run(R"(INSERT INTO pagos_cuenta (cuenta_id, monto, observacion, forma_pago, banco_id, numero_comprobante,
           comprobante_imagen, estado) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))",
        p.cuenta_id, p.monto, p.observacion, forma, p.banco_id, p.numero_comprobante, p.comprobante_imagen,
        confirmado ? "CONFIRMADO" : "PENDIENTE");
  if (confirmado) {
    recalcular_cuenta_por_cobrar(c, venta_id);
  }
  CuentaPorCobrar out = cuenta_por_id(c, p.cuenta_id);
  tx.commit();
  return out;
}

struct DecidirPagoArgs {
  int64_t pago_id{};
  POS_RECORD(DecidirPagoArgs, POS_ALL, POS_REQ(pago_id))
};

// The payment `pago_id` with its state, its receivable, its amount and the
// receivable's state and balance; nothing when there is no such payment.
struct PagoADecidir {
  int64_t cuenta_id = 0;
  int64_t venta_id = 0;
  double monto = 0;
  std::string estado;
  std::string estado_cuenta;
  double saldo = 0;
  POS_RECORD(PagoADecidir, POS_ALL, POS_REQ(cuenta_id), POS_REQ(venta_id), POS_REQ(monto), POS_REQ(estado),
             POS_REQ(estado_cuenta), POS_REQ(saldo))
  AccionesPago acciones() const {
    return reglas::acciones_pago(
        {.estado = estado, .monto = monto, .estado_cuenta = estado_cuenta, .saldo_cuenta = saldo});
  }
};

std::optional<PagoADecidir> pago_a_decidir(Conn& c, int64_t pago_id) {
  auto st = c.prepare(R"(SELECT p.cuenta_id, k.venta_id, p.monto, p.estado, k.estado AS estado_cuenta, k.saldo
      FROM pagos_cuenta p JOIN cuentas_por_cobrar k ON k.id = p.cuenta_id
      WHERE p.id = ?1)");
  st.bind_all(pago_id);
  if (!st.step()) return std::nullopt;
  return filas::leer<PagoADecidir>(st, filas::Rigor::Libre);
}

constexpr const char* kPagoYaProcesado = "Pago no encontrado o ya procesado";

// Confirming counts the payment towards the balance. A receivable that was
// settled meanwhile (a cash payment, a withholding) cannot take it: confirming
// would record money the customer did not owe, so the payment must be rejected.
Result<CuentaPorCobrarDetalle> confirmar_pago_cuenta(Context& ctx, DecidirPagoArgs a) {
  auto admin = ctx.sesion->get();
  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  auto p = pago_a_decidir(c, a.pago_id);
  // A payment that may not even be rejected was decided already.
  if (!p || !p->acciones().rechazar) return fail(TipoError::NoEncontrado, kPagoYaProcesado);
  if (!p->acciones().confirmar)
    return fail(TipoError::Invalido, "El monto del pago (" + dinero(p->monto) + ") excede el saldo pendiente de la cuenta (" +
                dinero(reglas::saldo_admitido(p->estado_cuenta, p->saldo)) +
                "); la cuenta ya no lo admite, rechace el pago");
  c.run(R"(UPDATE pagos_cuenta SET estado = 'CONFIRMADO', confirmado_por = ?1,
           fecha_confirmacion = datetime('now','localtime') WHERE id = ?2)",
        admin->usuario_id, a.pago_id);
  recalcular_cuenta_por_cobrar(c, p->venta_id);
  auto out = detalle_cuenta(c, p->cuenta_id);
  tx.commit();
  return out;
}

struct RechazarPagoArgs {
  int64_t pago_id{};
  std::optional<std::string> motivo{};
  POS_RECORD(RechazarPagoArgs, POS_ALL, POS_REQ(pago_id), POS_OPT(motivo))
};

// A rejected payment never counted, so the balance is not recomputed; its
// reserved amount is free again for further non-cash payments.
Result<CuentaPorCobrarDetalle> rechazar_pago_cuenta(Context& ctx, RechazarPagoArgs a) {
  auto admin = ctx.sesion->get();
  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  auto p = pago_a_decidir(c, a.pago_id);
  if (!p || !p->acciones().rechazar) return fail(TipoError::NoEncontrado, kPagoYaProcesado);
  c.run(R"(UPDATE pagos_cuenta SET estado = 'RECHAZADO', confirmado_por = ?1,
           fecha_confirmacion = datetime('now','localtime'),
           observacion = CASE WHEN ?2 IS NULL THEN observacion ELSE ?2 END WHERE id = ?3)",
        admin->usuario_id, a.motivo, a.pago_id);
  auto out = detalle_cuenta(c, p->cuenta_id);
  tx.commit();
  return out;
}

// ---------------------------------------------------------------- listings

Result<std::vector<ResumenDeudor>> resumen_deudores(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  auto st = db->prepare(R"(SELECT k.cliente_id AS cliente_id, cl.nombre AS cliente_nombre,
      SUM(k.saldo) AS total_deuda, COUNT(*) AS num_cuentas
      FROM cuentas_por_cobrar k JOIN clientes cl ON cl.id = k.cliente_id
      WHERE k.estado = 'PENDIENTE' GROUP BY k.cliente_id ORDER BY total_deuda DESC)");
  std::vector<ResumenDeudor> out;
  while (st.step()) out.push_back(filas::leer<ResumenDeudor>(st, filas::Rigor::TipadaEstricta));
  return out;
}

struct ListarCuentasPendientesArgs {
  std::optional<int64_t> cliente_id{};
  // The receivable the previous page ended on (its customer's name and id
  // when every customer's are listed), and the receivables of a page (200
  // when not named).
  std::optional<std::string> despues_nombre{};
  std::optional<int64_t> despues_cliente_id{};
  std::optional<std::string> despues_creado{};
  std::optional<int64_t> despues_id{};
  std::optional<int64_t> limite{};
  POS_RECORD(ListarCuentasPendientesArgs, POS_ALL, POS_OPT(cliente_id), POS_OPT(despues_nombre),
             POS_OPT(despues_cliente_id), POS_OPT(despues_creado), POS_OPT(despues_id), POS_OPT(limite))
};

constexpr int64_t kCuentasPendientesPorPagina = 200;

// A page of the pending receivables: one customer's newest first (through the
// index of a customer's receivables by state and date), or every customer's
// by the customer's name, then newest first; each page after the receivable
// the previous one ended on. What a customer owes in all is resumen_deudores'.
Result<std::vector<CuentaPorCobrarConCliente>> listar_cuentas_pendientes(Context& ctx, ListarCuentasPendientesArgs a) {
  auto db = ctx.db->lectura();
  const int64_t por_pagina =
      std::clamp<int64_t>(a.limite.value_or(kCuentasPendientesPorPagina), 1, tope_de_pagina("listar_cuentas_pendientes"));
  std::string sql = std::string("SELECT ") + kColumnasCuenta + R"(, cl.nombre AS cliente_nombre,
      v.numero AS venta_numero
      FROM cuentas_por_cobrar k JOIN clientes cl ON cl.id = k.cliente_id JOIN ventas v ON v.id = k.venta_id
      WHERE k.estado = 'PENDIENTE')";
  // Newer than the receivable before, within its customer.
  constexpr const char* kAntesEnElCliente = "(k.created_at < ?4 OR (k.created_at = ?4 AND k.id < ?5))";
  const bool despues = a.despues_creado.has_value();
  if (a.cliente_id) {
    sql += " AND k.cliente_id = ?1";
    if (despues) sql += std::string(" AND ") + kAntesEnElCliente;
    sql += " ORDER BY k.created_at DESC, k.id DESC";
  } else {
    if (despues)
      sql += std::string(" AND (cl.nombre > ?2 OR (cl.nombre = ?2 AND (k.cliente_id > ?3 OR (k.cliente_id = ?3 AND ") +
             kAntesEnElCliente + "))))";
    sql += " ORDER BY cl.nombre, k.cliente_id, k.created_at DESC, k.id DESC";
  }
  sql += " LIMIT ?6";
  auto st = db->prepare(sql);
  if (a.cliente_id) st.bind(1, *a.cliente_id);
  if (despues) {
    st.bind(4, *a.despues_creado).bind(5, a.despues_id.value_or(0));
    if (!a.cliente_id) st.bind(2, a.despues_nombre.value_or("")).bind(3, a.despues_cliente_id.value_or(0));
  }
  st.bind(6, por_pagina);
  std::vector<CuentaPorCobrarConCliente> out;
  while (st.step()) {
    CuentaPorCobrarConCliente r;
    r.cuenta = leer_cuenta(st);
    filas::leer(st, r, filas::Rigor::TipadaEstricta);
    out.push_back(std::move(r));
  }
  return out;
}

// A payment waiting for an administrator's confirmation (keys in ascending
// order), with what it allows. The voucher picture stays out (null);
// `tiene_comprobante` says whether there is one.
struct PagoPorConfirmar {
  std::optional<AccionesPago> acciones;
  std::optional<int64_t> banco_id;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> cliente_identificacion;
  std::string cliente_nombre;
  std::optional<std::string> comprobante_imagen;
  int64_t cuenta_id = 0;
  double cuenta_saldo = 0;
  double cuenta_total = 0;
  std::string fecha;
  std::string forma_pago;
  double monto = 0;
  std::optional<std::string> numero_comprobante;
  std::optional<std::string> observacion;
  int64_t pago_id = 0;
  bool tiene_comprobante = false;
  std::optional<std::string> venta_fecha;
  std::optional<std::string> venta_numero;
  POS_RECORD(PagoPorConfirmar, POS_ALL, POS_OPT(acciones), POS_OPT(banco_id), POS_OPT(banco_nombre),
             POS_OPT(cliente_identificacion), POS_REQ(cliente_nombre), POS_OPT(comprobante_imagen), POS_REQ(cuenta_id),
             POS_REQ(cuenta_saldo), POS_REQ(cuenta_total), POS_REQ(fecha), POS_REQ(forma_pago), POS_REQ(monto),
             POS_OPT(numero_comprobante), POS_OPT(observacion), POS_REQ(pago_id), POS_REQ(tiene_comprobante),
             POS_OPT(venta_fecha), POS_OPT(venta_numero))
};

// The state of a waiting payment's receivable.
struct EstadoDeCuenta {
  std::string estado_cuenta;
  POS_RECORD(EstadoDeCuenta, POS_ALL, POS_REQ(estado_cuenta))
};

// The queue of payments an administrator still has to confirm or reject.
Result<std::vector<PagoPorConfirmar>> listar_pagos_pendientes_confirmacion(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  Consulta q(*db, R"(SELECT p.id AS pago_id, p.cuenta_id, p.monto, p.fecha, p.forma_pago, p.observacion,
      p.numero_comprobante, p.banco_id, )" POS_TIENE_COMPROBANTE("p.comprobante_imagen") R"( AS tiene_comprobante,
      cb.nombre AS banco_nombre, k.saldo AS cuenta_saldo, k.estado AS estado_cuenta,
      k.monto_total AS cuenta_total, cl.nombre AS cliente_nombre, cl.identificacion AS cliente_identificacion,
      v.numero AS venta_numero, v.fecha AS venta_fecha
      FROM pagos_cuenta p
      JOIN cuentas_por_cobrar k ON k.id = p.cuenta_id
      JOIN clientes cl ON cl.id = k.cliente_id
      LEFT JOIN ventas v ON v.id = k.venta_id
      LEFT JOIN cuentas_banco cb ON cb.id = p.banco_id
      WHERE p.estado = 'PENDIENTE'
      ORDER BY p.fecha DESC, p.id DESC)");
  std::vector<PagoPorConfirmar> out;
  while (q.step()) {
    auto p = filas::leer<PagoPorConfirmar>(q.stmt(), filas::Rigor::TipadaEstricta);
    const auto k = filas::leer<EstadoDeCuenta>(q.stmt(), filas::Rigor::TipadaEstricta);
    p.acciones = reglas::acciones_pago(
        {.estado = "PENDIENTE", .monto = p.monto, .estado_cuenta = k.estado_cuenta, .saldo_cuenta = p.cuenta_saldo});
    out.push_back(std::move(p));
  }
  return out;
}

Result<int64_t> contar_pagos_pendientes(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  return db->scalar_i64("SELECT COUNT(*) FROM pagos_cuenta WHERE estado = 'PENDIENTE'").value_or(0);
}

}  // namespace

int64_t crear_cuenta_por_cobrar(Conn& c, int64_t cliente_id, int64_t venta_id, double monto) {
  c.run(R"(INSERT INTO cuentas_por_cobrar (cliente_id, venta_id, monto_total, monto_otorgado, saldo, estado)
           VALUES (?1, ?2, ?3, ?3, ?3, 'PENDIENTE'))",
        cliente_id, venta_id, exigir_importe("El monto por cobrar", monto));
  return c.last_insert_id();
}

void eliminar_cuentas_de_venta(Conn& c, int64_t venta_id) {
  try {
    c.run("DELETE FROM pagos_cuenta WHERE cuenta_id IN (SELECT id FROM cuentas_por_cobrar WHERE venta_id = ?1)",
          venta_id);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  try {
    c.run("DELETE FROM cuentas_por_cobrar WHERE venta_id = ?1", venta_id);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
}

void anular_cuentas_de_venta(Conn& c, int64_t venta_id) {
  c.run(R"(UPDATE cuentas_por_cobrar SET estado = 'ANULADA', saldo = 0, updated_at = datetime('now','localtime')
           WHERE venta_id = ?1)",
        venta_id);
}

namespace {

// The receivable of a sale and the amount it was opened for.
struct CuentaDeVenta {
  int64_t id = 0;
  double monto_total = 0;
  POS_RECORD(CuentaDeVenta, POS_ALL, POS_REQ(id), POS_REQ(monto_total))
};

}  // namespace

void recalcular_cuenta_por_cobrar(Conn& c, int64_t venta_id) {
  CuentaDeVenta k;
  {
    auto st = c.prepare("SELECT id, monto_total FROM cuentas_por_cobrar WHERE venta_id = ?1 AND estado != 'ANULADA' LIMIT 1");
    st.bind(1, venta_id);
    if (!st.step()) return;
    k = filas::leer<CuentaDeVenta>(st, filas::Rigor::Libre);
  }
  const double pagado = round_cents(
      c.scalar_num("SELECT COALESCE(SUM(monto), 0) FROM pagos_cuenta WHERE cuenta_id = ?1 AND estado = 'CONFIRMADO'",
                   k.id)
          .value_or(0.0));
  const double retenido =
      c.scalar_num("SELECT COALESCE(SUM(valor), 0) FROM retenciones_recibidas WHERE venta_id = ?1", venta_id)
          .value_or(0.0);
  const double saldo = round_cents(std::max(k.monto_total - pagado - retenido, 0.0));
  c.run(R"(UPDATE cuentas_por_cobrar SET monto_pagado = ?1, saldo = ?2, estado = ?3,
           updated_at = datetime('now','localtime') WHERE id = ?4)",
        pagado, saldo, reglas::excede_saldo(saldo, 0.0) ? "PENDIENTE" : "PAGADA", k.id);
}

void register_cuentas_cobrar(CommandRegistry& reg) {
  reg.add(Declaracion{"obtener_cuenta_detalle", Modo::Sync, Area::CobrosBancosYGastos}.con_sesion().solo_lectura(), obtener_cuenta_detalle);
  reg.add(Declaracion{"registrar_pago_cuenta", Modo::Sync, Area::CobrosBancosYGastos}.responde_registro("obtener_cuenta_detalle").con_sesion().solo_servidor(),
          registrar_pago_cuenta);
  // Payments to accounts awaiting confirmation: whoever holds the key that
  // says "Confirmar/rechazar pagos a cuentas" (administrators hold every key).
  constexpr std::string_view kPagosPendientes = "ver_pagos_pendientes_admin";
  constexpr std::string_view kSinPagosPendientes = "No tiene permiso para confirmar o rechazar pagos a cuentas.";
  reg.add(Declaracion{"confirmar_pago_cuenta", Modo::Sync, Area::CobrosBancosYGastos}.responde_registro("obtener_cuenta_detalle").lista_acotada("one receivable and its payments").con_permiso(kPagosPendientes, kSinPagosPendientes),
          confirmar_pago_cuenta);
  reg.add(Declaracion{"rechazar_pago_cuenta", Modo::Sync, Area::CobrosBancosYGastos}.responde_registro("obtener_cuenta_detalle").lista_acotada("one receivable and its payments").con_permiso(kPagosPendientes, kSinPagosPendientes),
          rechazar_pago_cuenta);
  reg.add(Declaracion{"resumen_deudores", Modo::Sync, Area::CobrosBancosYGastos}.con_sesion().solo_lectura(), resumen_deudores);
  reg.add(Declaracion{"listar_cuentas_pendientes", Modo::Sync, Area::CobrosBancosYGastos}.con_sesion().solo_lectura(), listar_cuentas_pendientes);
  reg.add(Declaracion{"listar_pagos_pendientes_confirmacion", Modo::Sync, Area::CobrosBancosYGastos}.con_permiso(kPagosPendientes, kSinPagosPendientes).solo_lectura(),
          listar_pagos_pendientes_confirmacion);
  reg.add(Declaracion{"contar_pagos_pendientes", Modo::Sync, Area::CobrosBancosYGastos}.con_permiso(kPagosPendientes, kSinPagosPendientes).solo_lectura(),
          contar_pagos_pendientes);
}

}  // namespace pos
