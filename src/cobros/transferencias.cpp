#include "cobros/transferencias.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/paginas.hpp"
#include "db/consulta.hpp"
#include "db/filas.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "reglas/acciones_transferencia.hpp"
#include "util/fecha_local.hpp"

namespace pos {

namespace {

// A sale or a payment of a mixed sale is a transfer by its payment form. The
// text is the condition of the partial indexes the listings read through.
#define POS_ES_TRANSFERENCIA(t) "UPPER(" t "forma_pago) IN ('TRANSFER', 'TRANSFERENCIA')"

// The table that holds the state of a transfer of origin `origen`, or nothing.
std::optional<std::string> tabla_de(const std::string& origen) {
  if (origen == "VENTA") return "ventas";
  if (origen == "PAGO_MIXTO") return "pagos_venta";
  return std::nullopt;
}

// ---------------------------------------------------------------- decisions

struct VerificarTransferenciaArgs {
  std::string origen{};
  int64_t origen_id{};
  bool aprobar{};
  std::optional<std::string> motivo{};
  POS_RECORD(VerificarTransferenciaArgs, POS_ALL, POS_REQ(origen), POS_REQ(origen_id), POS_REQ(aprobar),
             POS_OPT(motivo))
};

// The decision is written on a transfer still waiting, once: a decided one
// keeps who decided, when and why (a rejected one that turns out good is
// forced). It is carried over, in the same transaction, to what it stands
// for: a sale's waiting transfer payments take the sale's decision; a sale
// whose last waiting transfer payment is decided takes that payment's decision.
Result<std::nullptr_t> verificar_transferencia(Context& ctx, VerificarTransferenciaArgs a) {
  auto s = ctx.sesion->get();
  auto db = ctx.db->lock();
  Conn& c = *db;
  const std::string estado = a.aprobar ? "VERIFICADO" : "RECHAZADO";
  const std::string ahora = ahora_local();
  auto tabla = tabla_de(a.origen);
  if (!tabla) return fail(TipoError::Invalido, "Origen inválido (debe ser 'VENTA' o 'PAGO_MIXTO')");

  Transaction tx(c);
  auto actual = c.scalar_text("SELECT COALESCE(pago_estado, '') FROM " + *tabla + " WHERE id = ?1", a.origen_id);
  if (!actual) return fail(TipoError::NoEncontrado, "Transferencia no encontrada");
  if (auto negativa = reglas::negativa_decision_transferencia(*actual, a.aprobar)) return fail(TipoError::Conflicto, *negativa);
  c.run("UPDATE " + *tabla + R"( SET pago_estado = ?1, verificado_por = ?2, fecha_verificacion = ?3,
         motivo_verificacion = ?4 WHERE id = ?5)",
        estado, s->usuario_id, ahora, a.motivo, a.origen_id);
  if (a.origen == "VENTA") {
    c.run(R"(UPDATE pagos_venta SET pago_estado = ?1, verificado_por = ?2, fecha_verificacion = ?3,
             motivo_verificacion = ?4
             WHERE venta_id = ?5 AND pago_estado = 'REGISTRADO' AND )" POS_ES_TRANSFERENCIA(""),
          estado, s->usuario_id, ahora, a.motivo, a.origen_id);
  } else {
    c.run(R"(UPDATE ventas SET pago_estado = ?1, verificado_por = ?2, fecha_verificacion = ?3
             WHERE id = (SELECT venta_id FROM pagos_venta WHERE id = ?4) AND pago_estado = 'REGISTRADO'
               AND NOT EXISTS (SELECT 1 FROM pagos_venta p WHERE p.venta_id = ventas.id
                                 AND p.pago_estado = 'REGISTRADO' AND )" POS_ES_TRANSFERENCIA("p.") ")",
          estado, s->usuario_id, ahora, a.origen_id);
  }
  tx.commit();
  return nullptr;
}

struct ForzarVerificacionArgs {
  std::string origen{};
  int64_t id{};
  std::string motivo{};
  POS_RECORD(ForzarVerificacionArgs, POS_ALL, POS_REQ(origen), POS_REQ(id), POS_REQ(motivo))
};

// Marks one row verified whatever its state, with a note that says it was
// forced; nothing is carried over.
Result<std::nullptr_t> forzar_marcar_transferencia_verificada(Context& ctx, ForzarVerificacionArgs a) {
  auto s = ctx.sesion->get();
  auto db = ctx.db->lock();
  auto tabla = tabla_de(a.origen);
  if (!tabla) return fail(TipoError::Invalido, "Origen inválido");
  if (db->run("UPDATE " + *tabla + R"( SET pago_estado = 'VERIFICADO', verificado_por = ?1, fecha_verificacion = ?2,
               motivo_verificacion = ?3 WHERE id = ?4)",
              s->usuario_id, ahora_local(), "[FORZADO] " + a.motivo, a.id) == 0)
    return fail(TipoError::NoEncontrado, "Transferencia no encontrada");
  return nullptr;
}

// ---------------------------------------------------------------- count

// Transfers of sales older than this are no longer counted as waiting (they
// are still listed).
#define POS_CORTE_PENDIENTES "DATE('now', '-60 days', 'localtime')"

// Brings stale states into line, then counts the waiting transfers of the
// last 60 days: payments of a sale verified as a whole are verified, and a
// voided sale has nothing left to verify.
Result<int64_t> contar_transferencias_pendientes(Context& ctx, SinArgs) {
  auto db = ctx.db->lock();
  Conn& c = *db;
  {
    Transaction tx(c);
    ignorar_fallo([&] {
      c.run(R"(UPDATE pagos_venta SET pago_estado = 'VERIFICADO'
               WHERE pago_estado = 'REGISTRADO'
                 AND venta_id IN (SELECT id FROM ventas WHERE pago_estado = 'VERIFICADO' AND anulada = 0))");
    });
    ignorar_fallo([&] {
      c.run("UPDATE ventas SET pago_estado = 'NO_APLICA' WHERE pago_estado = 'REGISTRADO' AND anulada = 1");
    });
    tx.commit();
  }
  auto contar = [&](const char* sql) -> int64_t {
    try {
      return c.scalar_i64(sql).value_or(0);
    } catch (const DbError& e) {
      tolerar_fallo(e);
      return 0;
    }
  };
  const int64_t ventas = contar(R"(SELECT COUNT(*) FROM ventas
      WHERE pago_estado = 'REGISTRADO' AND )" POS_ES_TRANSFERENCIA("") R"( AND anulada = 0
        AND fecha >= )" POS_CORTE_PENDIENTES " AND DATE(fecha) >= " POS_CORTE_PENDIENTES);
  const int64_t pagos = contar(R"(SELECT COUNT(*) FROM pagos_venta p CROSS JOIN ventas v ON v.id = p.venta_id
      WHERE p.pago_estado = 'REGISTRADO' AND )" POS_ES_TRANSFERENCIA("p.") R"( AND v.anulada = 0
        AND DATE(v.fecha) >= )" POS_CORTE_PENDIENTES);
  return ventas + pagos;
}

// ---------------------------------------------------------------- listings

// One transfer of the verification list. The voucher picture stays out
// (null); `tiene_comprobante` says whether there is one.
struct TransferenciaVerificacion {
  std::string origen;
  int64_t origen_id = 0;
  int64_t venta_id = 0;
  std::string venta_numero;
  std::string fecha;
  std::optional<std::string> cliente_nombre;
  std::optional<std::string> cajero;
  double monto = 0;
  std::optional<int64_t> banco_id;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> referencia;
  std::optional<std::string> comprobante_imagen;
  std::string pago_estado;
  std::optional<int64_t> verificado_por;
  std::optional<std::string> verificado_por_nombre;
  std::optional<std::string> fecha_verificacion;
  std::optional<std::string> motivo_verificacion;
  bool tiene_comprobante = false;
  POS_RECORD(TransferenciaVerificacion, POS_ALL, POS_REQ(origen), POS_REQ(origen_id), POS_REQ(venta_id),
             POS_REQ(venta_numero), POS_REQ(fecha), POS_OPT(cliente_nombre), POS_OPT(cajero), POS_REQ(monto),
             POS_OPT(banco_id), POS_OPT(banco_nombre), POS_OPT(referencia), POS_OPT(comprobante_imagen),
             POS_REQ(pago_estado), POS_OPT(verificado_por), POS_OPT(verificado_por_nombre),
             POS_OPT(fecha_verificacion), POS_OPT(motivo_verificacion), POS_REQ(tiene_comprobante))
};

// The payments halves walk the transfer payments first (CROSS JOIN keeps that
// order), through the partial indexes that hold only them, and look up each
// one's sale, rather than walk a million sales looking for payments.

// Reads the rows of one half: a row that cannot be read is left out, and a
// failure while stepping ends the half with the rows read so far.
template <class F>
void leer_mitad(Consulta& q, F&& fila) {
  try {
    while (q.step()) {
      try {
        fila();
      } catch (const DbError& e) {
        tolerar_fallo(e);
      }
    }
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
}

struct ListarTransferenciasArgs {
  std::optional<bool> solo_pendientes{};
  std::optional<std::string> fecha_desde{};
  std::optional<std::string> fecha_hasta{};
  // The transfer the previous page ended on (its sale's date, its origin and
  // its id), and the transfers of a page (200 when not named).
  std::optional<std::string> despues_fecha{};
  std::optional<std::string> despues_origen{};
  std::optional<int64_t> despues_id{};
  std::optional<int64_t> limite{};
  POS_RECORD(ListarTransferenciasArgs, POS_ALL, POS_OPT(solo_pendientes), POS_OPT(fecha_desde), POS_OPT(fecha_hasta),
             POS_OPT(despues_fecha), POS_OPT(despues_origen), POS_OPT(despues_id), POS_OPT(limite))
};

constexpr int64_t kTransferenciasPorPagina = 200;

// The rows of one half (its id column `id`) after the transfer the previous
// page ended on, in the listing's order: the sale's date newest first, the
// sales before the payments at one date, the newest id first. Binds ?3 (the
// date before) and ?4 (the id before, of the half's own kind; see
// id_antes_en_la_mitad).
std::string despues_de_transferencia(bool hay_cursor, const char* id, const char* fecha = "v.fecha") {
  if (!hay_cursor) return "";
  return std::string(" AND ") + fecha + " <= ?3 AND (" + fecha + " < ?3 OR " + id + " < ?4)";
}

// The id a half's rows of the cursor's date must lie below: the cursor's own
// in the half of its kind; after a sale every payment of the date is still
// to come, after a payment no sale of it is.
int64_t id_antes_en_la_mitad(const std::string& origen_antes, int64_t id_antes, const std::string& origen) {
  if (origen_antes == origen) return id_antes;
  return origen == "PAGO_MIXTO" ? std::numeric_limits<int64_t>::max() : 0;
}

// The sales' date is narrowed by its text first (the partial transfer indexes
// hold it), then compared by calendar day.
#define POS_EN_RANGO "v.fecha >= DATE(?1) AND v.fecha < DATE(?2, '+1 day') AND DATE(v.fecha) BETWEEN DATE(?1) AND DATE(?2)"

// A transfer of a sale that stands, or that was voided in a later month than
// it was made (POS_ANULADA_EN_OTRO_MES): its month keeps it as it came in.
#define POS_TRANSFERENCIA_DE_VENTA_QUE_CUENTA "(v.anulada = 0 OR " POS_ANULADA_EN_OTRO_MES("v.") ")"

// The columns of a sale's transfer, `ventas v` with its customer `cl`, account
// `cb` and verifier `u`.
constexpr const char* kColumnasTransferenciaVenta = R"('VENTA' AS origen, v.id AS origen_id, v.id AS venta_id,
    v.numero AS venta_numero, v.fecha, cl.nombre AS cliente_nombre, v.usuario AS cajero, v.total AS monto, v.banco_id,
    cb.nombre AS banco_nombre, v.referencia_pago AS referencia,
    )" POS_TIENE_COMPROBANTE("v.comprobante_imagen") R"( AS tiene_comprobante, v.pago_estado, v.verificado_por,
    u.nombre AS verificado_por_nombre, v.fecha_verificacion, v.motivo_verificacion)";
// The columns of a mixed sale's transfer payment, `pagos_venta p` with its sale
// `v`, the sale's customer `cl`, the payment's account `cb` and verifier `u`.
constexpr const char* kColumnasTransferenciaPago = R"('PAGO_MIXTO' AS origen, p.id AS origen_id, p.venta_id,
    v.numero AS venta_numero, v.fecha, cl.nombre AS cliente_nombre, v.usuario AS cajero, p.monto, p.banco_id,
    cb.nombre AS banco_nombre, p.referencia,
    )" POS_TIENE_COMPROBANTE("p.comprobante_imagen") R"( AS tiene_comprobante, p.pago_estado, p.verificado_por,
    u.nombre AS verificado_por_nombre, p.fecha_verificacion, p.motivo_verificacion)";

// The rows of one half of a transfer listing, each read as R by column name.
template <class R>
void leer_filas(Consulta& q, filas::Rigor rigor, std::vector<R>& out) {
  leer_mitad(q, [&] { out.push_back(filas::leer<R>(q.stmt(), rigor)); });
}

// A page of the transfers of the period, newest first, each half read
// through the transfers' own partial indexes in that order; the page is the
// first rows of the two halves merged.
Result<std::vector<TransferenciaVerificacion>> listar_transferencias_verificacion(Context& ctx,
                                                                                 ListarTransferenciasArgs a) {
  const std::string desde = a.fecha_desde.value_or("1970-01-01");
  const std::string hasta = a.fecha_hasta.value_or("2999-12-31 23:59:59");
  const std::string filtro = a.solo_pendientes.value_or(false) ? "= 'REGISTRADO'" : "!= 'NO_APLICA'";
  const int64_t por_pagina = std::clamp<int64_t>(a.limite.value_or(kTransferenciasPorPagina), 1,
                                                 tope_de_pagina("listar_transferencias_verificacion"));
  // A cursor without its date is none.
  const auto origen_antes = a.despues_fecha ? a.despues_origen.value_or("VENTA") : std::optional<std::string>{};
  auto db = ctx.db->lectura();
  Conn& c = *db;
  std::vector<TransferenciaVerificacion> ventas, pagos;
  // A text where a number belongs leaves the row out; a nullable column of
  // another class as well.
  constexpr auto rigor = filas::Rigor::TipadaEstricta;
  const auto enlazar = [&](Consulta& q, const std::string& origen) {
    q.bind(1, desde).bind(2, hasta);
    if (origen_antes)
      q.bind(3, *a.despues_fecha).bind(4, id_antes_en_la_mitad(*origen_antes, a.despues_id.value_or(0), origen));
    q.bind(5, por_pagina);
  };

  Consulta qv(c, std::string("SELECT ") + kColumnasTransferenciaVenta + R"(
      FROM ventas v LEFT JOIN clientes cl ON cl.id = v.cliente_id LEFT JOIN cuentas_banco cb ON cb.id = v.banco_id
      LEFT JOIN usuarios u ON u.id = v.verificado_por
      WHERE )" POS_ES_TRANSFERENCIA("v.") " AND " POS_TRANSFERENCIA_DE_VENTA_QUE_CUENTA " AND " POS_EN_RANGO " AND v.pago_estado " +
                        filtro + despues_de_transferencia(origen_antes.has_value(), "v.id") +
                        " ORDER BY v.fecha DESC, v.id DESC LIMIT ?5");
  enlazar(qv, "VENTA");
  leer_filas(qv, rigor, ventas);

  // The payments are read newest first by the date of their sale as each
  // keeps it (idx_pos_pagos_venta_transferencias_fecha), up to a page; the
  // sale's own date still decides.
  Consulta qp(c, std::string("SELECT ") + kColumnasTransferenciaPago + R"(
      FROM pagos_venta p CROSS JOIN ventas v ON v.id = p.venta_id LEFT JOIN clientes cl ON cl.id = v.cliente_id
      LEFT JOIN cuentas_banco cb ON cb.id = p.banco_id LEFT JOIN usuarios u ON u.id = p.verificado_por
      WHERE )" POS_ES_TRANSFERENCIA("p.") " AND p.venta_fecha >= DATE(?1) AND p.venta_fecha < DATE(?2, '+1 day') AND "
                 POS_TRANSFERENCIA_DE_VENTA_QUE_CUENTA " AND " POS_EN_RANGO " AND p.pago_estado " +
                        filtro + despues_de_transferencia(origen_antes.has_value(), "p.id", "p.venta_fecha") +
                        " ORDER BY p.venta_fecha DESC, p.id DESC LIMIT ?5");
  enlazar(qp, "PAGO_MIXTO");
  leer_filas(qp, rigor, pagos);

  // Newest first; among equal dates the sales stay before the payments.
  ventas.insert(ventas.end(), std::make_move_iterator(pagos.begin()), std::make_move_iterator(pagos.end()));
  std::stable_sort(ventas.begin(), ventas.end(),
                   [](const TransferenciaVerificacion& x, const TransferenciaVerificacion& y) { return x.fecha > y.fecha; });
  if (static_cast<int64_t>(ventas.size()) > por_pagina) ventas.resize(static_cast<size_t>(por_pagina));
  return ventas;
}

// A transfer still waiting, as the short list shows it (keys in ascending
// order). Only a payment of a mixed sale names its sale.
struct TransferenciaPendiente {
  int64_t anulada = 0;
  std::string cliente;
  std::string fecha;
  std::string forma_pago;
  int64_t id = 0;
  double monto = 0;
  std::string numero;
  std::string origen;
  std::string pago_estado;
  std::optional<int64_t> venta_id;
  POS_RECORD(TransferenciaPendiente, POS_ALL, POS_REQ(anulada), POS_REQ(cliente), POS_REQ(fecha), POS_REQ(forma_pago),
             POS_REQ(id), POS_REQ(monto), POS_REQ(numero), POS_REQ(origen), POS_REQ(pago_estado), POS_OPT(venta_id))
};

struct DetallePendientesArgs {
  // The transfer the previous page ended on (its origin, its sale's date and
  // its id), and the transfers of a page (200 when not named).
  std::optional<std::string> despues_origen{};
  std::optional<std::string> despues_fecha{};
  std::optional<int64_t> despues_id{};
  std::optional<int64_t> limite{};
  POS_RECORD(DetallePendientesArgs, POS_ALL, POS_OPT(despues_origen), POS_OPT(despues_fecha), POS_OPT(despues_id),
             POS_OPT(limite))
};

// A page of the transfers still waiting, of any age, voided sales included:
// the sales, then the payments, each newest first, through the indexes of
// what is waiting; each page after the transfer the previous one ended on.
Result<std::vector<TransferenciaPendiente>> detalle_transferencias_pendientes(Context& ctx, DetallePendientesArgs a) {
  const int64_t por_pagina = std::clamp<int64_t>(a.limite.value_or(kTransferenciasPorPagina), 1,
                                                 tope_de_pagina("detalle_transferencias_pendientes"));
  const bool tras_pago = a.despues_fecha && a.despues_origen == "PAGO_MIXTO";
  const std::string despues = a.despues_fecha ? " AND (v.fecha < ?1 OR (v.fecha = ?1 AND {id} < ?2))" : "";
  const auto en_la_mitad = [&](const char* id) {
    std::string d = despues;
    if (auto k = d.find("{id}"); k != std::string::npos) d.replace(k, 4, id);
    return d;
  };
  auto db = ctx.db->lectura();
  Conn& c = *db;
  std::vector<TransferenciaPendiente> out;
  // A row with a value of another class is left out.
  constexpr auto rigor = filas::Rigor::Tipada;
  const auto enlazar = [&](Consulta& q, bool con_cursor, int64_t filas_que_faltan) {
    if (con_cursor) q.bind(1, *a.despues_fecha).bind(2, a.despues_id.value_or(0));
    q.bind(3, filas_que_faltan);
  };

  if (!tras_pago) {
    Consulta qv(c, R"(SELECT 'VENTA' AS origen, v.id, v.numero, v.fecha, v.total AS monto, v.forma_pago,
        COALESCE(cl.nombre, 'CONSUMIDOR FINAL') AS cliente, v.anulada, 'REGISTRADO' AS pago_estado
        FROM ventas v LEFT JOIN clientes cl ON cl.id = v.cliente_id
        WHERE v.pago_estado = 'REGISTRADO' AND )" POS_ES_TRANSFERENCIA("v.") +
                          en_la_mitad("v.id") + " ORDER BY v.fecha DESC, v.id DESC LIMIT ?3");
    enlazar(qv, a.despues_fecha.has_value(), por_pagina);
    leer_filas(qv, rigor, out);
  }
  const int64_t faltan = por_pagina - static_cast<int64_t>(out.size());
  if (faltan <= 0) return out;
  Consulta qp(c, R"(SELECT 'PAGO_MIXTO' AS origen, p.id, v.numero, v.fecha, p.monto, p.forma_pago,
      COALESCE(cl.nombre, 'CONSUMIDOR FINAL') AS cliente, v.anulada, 'REGISTRADO' AS pago_estado, v.id AS venta_id
      FROM pagos_venta p CROSS JOIN ventas v ON v.id = p.venta_id LEFT JOIN clientes cl ON cl.id = v.cliente_id
      WHERE p.pago_estado = 'REGISTRADO' AND )" POS_ES_TRANSFERENCIA("p.") +
                        (tras_pago ? en_la_mitad("p.id") : std::string()) + " ORDER BY v.fecha DESC, p.id DESC LIMIT ?3");
  enlazar(qp, tras_pago, faltan);
  leer_filas(qp, rigor, out);
  return out;
}

}  // namespace

void register_transferencias(CommandRegistry& reg) {
  reg.add(Declaracion{"verificar_transferencia", Modo::Sync, Area::CobrosBancosYGastos}.con_sesion("Debe iniciar sesión").solo_admin("Solo administradores pueden verificar transferencias"),
          verificar_transferencia);
  reg.add(Declaracion{"forzar_marcar_transferencia_verificada", Modo::Sync, Area::CobrosBancosYGastos}.solo_admin("Solo administradores pueden forzar verificación"),
          forzar_marcar_transferencia_verificada);
  reg.add(Declaracion{"contar_transferencias_pendientes", Modo::Sync, Area::CobrosBancosYGastos}.solo_admin(), contar_transferencias_pendientes);
  reg.add(Declaracion{"listar_transferencias_verificacion", Modo::Sync, Area::CobrosBancosYGastos}.solo_admin().solo_lectura(), listar_transferencias_verificacion);
  reg.add(Declaracion{"detalle_transferencias_pendientes", Modo::Sync, Area::CobrosBancosYGastos}.solo_admin().solo_lectura(), detalle_transferencias_pendientes);
}

}  // namespace pos
