#include "printing/resumen_cierre_caja.hpp"

#include <string>

#include "app/ajustes.hpp"
#include "db/fallos_de_registro.hpp"
#include "reglas/caja.hpp"
#include "db/filas.hpp"
#include "db/filas_caja.hpp"
#include "printing/formato.hpp"
#include "printing/lectura_ticket.hpp"
#include "records/ventas.hpp"
#include "reglas/ventas.hpp"
#include "util/money.hpp"

namespace pos::impresion {

namespace {

// The sales that count in a closing (reglas/ventas.hpp), among the
// session's own (reglas/caja.hpp, ?1 the session's id). Credit notes and
// collections count in the session's period: ?1 is the opening time, ?2 the
// closing time or NULL while the session is open. A NULL end leaves the
// range open (every date text sorts below a blob), so both bounds reach the
// date's index.
#define VENTA_REAL POS_VENTA_DE_LA_CAJA("v.") " AND " POS_VENTA_DEL_CIERRE("v.")
#define VENTA_DOCUMENTO POS_VENTA_DE_LA_CAJA("v.") " AND " POS_DOCUMENTO_DEL_CIERRE("v.")
#define EN_PERIODO(col) col " >= ?1 AND " col " <= COALESCE(?2, x'')"
// The session (?3) is one of this installation's window.
#define DE_LA_VENTANILLA "(SELECT terminal FROM caja WHERE id = ?3) IS NULL"
// A credit note refunded through a withdrawal of the session (?3).
#define DE_ESTA_CAJA "retiro_caja_id IN (SELECT id FROM retiros_caja WHERE caja_id = ?3)"

// A figure whose query fails counts as 0: the summary still serves the cash
// count even when one side table is damaged.
template <class... A>
double suma(Conn& c, std::string_view sql, const A&... a) {
  try {
    return c.scalar_num(sql, a...).value_or(0.0);
  } catch (const std::exception&) {
    return 0;
  }
}
template <class... A>
int64_t cuenta(Conn& c, std::string_view sql, const A&... a) {
  try {
    return c.scalar_i64(sql, a...).value_or(0);
  } catch (const std::exception&) {
    return 0;
  }
}

// Reads one list, each row into its record as stored (Rigor::Convertida): a
// query that cannot be prepared or bound fails the summary; a row that cannot
// be read (a NULL where a value is required) leaves the list empty.
template <class T, class... A>
Result<std::vector<T>> lista(Conn& c, std::string_view sql, const A&... a) {
  std::optional<Stmt> st;
  try {
    st.emplace(c.prepare(sql));
    st->bind_all(a...);
  } catch (const std::exception& e) {
    return fail(TipoError::Invalido, e.what());
  }
  std::vector<T> out;
  try {
    while (st->step()) out.push_back(filas::leer<T>(*st, filas::Rigor::Convertida));
  } catch (const std::exception&) {
    return std::vector<T>{};
  }
  return out;
}

// Fills `destino` with lista(); the error text when the query fails.
template <class T, class... A>
std::optional<std::string> llenar(std::vector<T>& destino, Conn& c, std::string_view sql, const A&... a) {
  auto l = lista<T>(c, sql, a...);
  if (!l) return l.error().texto();
  destino = std::move(*l);
  return std::nullopt;
}

// The sales of the period by payment group, whole sales or the parts of
// mixed ones.
struct Grupos {
  double efectivo = 0, transferencia = 0, credito = 0, tarjeta = 0, cheque = 0, otros = 0;
  POS_RECORD(Grupos, POS_ALL, POS_REQ(efectivo), POS_REQ(transferencia), POS_REQ(credito), POS_REQ(tarjeta),
             POS_REQ(cheque), POS_REQ(otros))
};

// The columns of a Grupos: the sum of `monto` by the payment form in
// `forma`, whatever its letter case; "otros" leaves out the named forms and
// those listed in `fuera_de_otros` (", 'X'").
#define GRUPOS_DE_PAGO(forma, monto, fuera_de_otros)                                                              \
  "COALESCE(SUM(CASE WHEN UPPER(" forma ") = 'EFECTIVO' THEN " monto " END), 0) AS efectivo, "                     \
  "COALESCE(SUM(CASE WHEN UPPER(" forma ") IN ('TRANSFER', 'TRANSFERENCIA') THEN " monto " END), 0) AS transferencia, " \
  "COALESCE(SUM(CASE WHEN UPPER(" forma ") IN ('CREDITO', 'FIADO') THEN " monto " END), 0) AS credito, "           \
  "COALESCE(SUM(CASE WHEN UPPER(" forma ") = 'TARJETA' THEN " monto " END), 0) AS tarjeta, "                       \
  "COALESCE(SUM(CASE WHEN UPPER(" forma ") = 'CHEQUE' THEN " monto " END), 0) AS cheque, "                         \
  "COALESCE(SUM(CASE WHEN UPPER(" forma ") NOT IN ('EFECTIVO', 'TRANSFER', 'TRANSFERENCIA', 'CREDITO', 'FIADO', "  \
  "'TARJETA', 'CHEQUE'" fuera_de_otros ") THEN " monto " END), 0) AS otros"

// The same columns of split sales' parts `pv`: the part the service order's
// advances cover ("ABONO") by the forms those advances were paid in, so that
// an advance taken in cash is cash here too; "otros" is what no form took.
#define GRUPOS_DE_PARTES(pv)                                                                              \
  "TOTAL(" POS_PARTE_EN_FORMAS(pv, "'EFECTIVO'") ") AS efectivo, "                                        \
  "TOTAL(" POS_PARTE_EN_FORMAS(pv, "'TRANSFER', 'TRANSFERENCIA'") ") AS transferencia, "                   \
  "TOTAL(" POS_PARTE_EN_FORMAS(pv, "'CREDITO', 'FIADO'") ") AS credito, "                                  \
  "TOTAL(" POS_PARTE_EN_FORMAS(pv, "'TARJETA'") ") AS tarjeta, "                                           \
  "TOTAL(" POS_PARTE_EN_FORMAS(pv, "'CHEQUE'") ") AS cheque, "                                             \
  "TOTAL(" pv "monto) - TOTAL(" POS_PARTE_EN_FORMAS(pv, "'EFECTIVO', 'TRANSFER', 'TRANSFERENCIA', 'CREDITO', " \
  "'FIADO', 'TARJETA', 'CHEQUE'") ") AS otros"

// The groups of one query (bound to the session's id); zeros when it fails.
Grupos grupos(Conn& c, std::string_view sql, int64_t caja_id) {
  try {
    auto st = c.prepare(sql);
    st.bind_all(caja_id);
    if (st.step()) return filas::leer<Grupos>(st, filas::Rigor::Libre);
  } catch (const std::exception&) {
  }
  return {};
}

// How the session was opened and closed, beyond its own row.
struct Trazabilidad {
  std::optional<std::string> motivo_diferencia_apertura;
  std::optional<std::string> motivo_descuadre;
  std::optional<std::string> usuario_cierre;
  std::optional<int64_t> caja_anterior_id;
  POS_RECORD(Trazabilidad, POS_ALL, POS_OPT(motivo_diferencia_apertura), POS_OPT(motivo_descuadre),
             POS_OPT(usuario_cierre), POS_OPT(caja_anterior_id))
};

// A category with the sum of its line subtotals.
struct CategoriaVendida {
  std::string cat;
  double total = 0;
  POS_RECORD(CategoriaVendida, POS_ALL, POS_REQ(cat), POS_REQ(total))
};

// A listed sale with its id, for the parts of a mixed payment.
struct VentaListadaResumen : VentaResumenCaja {
  int64_t id = 0;
  POS_RECORD(VentaListadaResumen, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_REQ(fecha), POS_OPT(cliente_nombre),
             POS_REQ(forma_pago), POS_REQ(total), POS_REQ(tipo_documento), POS_REQ(anulada), POS_OPT(usuario))
};

}  // namespace

Result<ResumenCierreCaja> construir_resumen_cierre_caja(Conn& c, int64_t caja_id) {
  ResumenCierreCaja r;
  pos::Caja& caja = r.caja;

  // The session.
  try {
    auto st = c.prepare(std::string("SELECT ") + filas::kColumnasCaja + " FROM caja WHERE id = ?1");
    st.bind_all(caja_id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Caja no encontrada");
    caja = filas::leer_caja(st, filas::Rigor::Convertida);
  } catch (const std::exception& e) {
    return fail(fallo_de_lectura(e));
  }
  const std::string desde = caja.fecha_apertura.value_or("");
  // A closed session ends at its closing: sales made after it belong to
  // the next session, not to this one's report.
  const std::optional<std::string> hasta = caja.fecha_cierre;

  // Sales totals and payment groups. A mixed sale enters the groups through
  // its parts, whatever the letter case its form was stored in.
  r.total_ventas = suma(c, "SELECT COALESCE(SUM(v.total), 0) FROM ventas v WHERE " VENTA_REAL, caja_id);
  r.num_ventas = cuenta(c, "SELECT COUNT(*) FROM ventas v WHERE " VENTA_REAL, caja_id);
  // A mixed sale's own total is in none of the groups: its parts are.
  const Grupos directo = grupos(c, "SELECT " GRUPOS_DE_PAGO("v.forma_pago", "v.total", ", 'MIXTO', 'ABONO'") R"(
FROM ventas v
WHERE )" VENTA_REAL,
                                caja_id);
  const Grupos partes = grupos(c, "SELECT " GRUPOS_DE_PARTES("pv.") R"(
FROM pagos_venta pv
JOIN ventas v ON v.id = pv.venta_id
WHERE UPPER(v.forma_pago) IN ('MIXTO', 'ABONO') AND )" VENTA_REAL,
                               caja_id);
  // Each form's sales and parts, summed as the cent amounts they are.
  r.total_efectivo = round_cents(directo.efectivo + partes.efectivo);
  r.total_transferencia = round_cents(directo.transferencia + partes.transferencia);
  r.total_fiado = round_cents(directo.credito + partes.credito);
  r.total_credito = r.total_fiado;
  r.total_tarjeta = round_cents(directo.tarjeta + partes.tarjeta);
  r.total_cheque = round_cents(directo.cheque + partes.cheque);
  r.total_otros = round_cents(directo.otros + partes.otros);
  r.num_ventas_credito = cuenta(c, R"(SELECT COUNT(DISTINCT v.id) FROM ventas v
LEFT JOIN pagos_venta pv ON pv.venta_id = v.id
WHERE )" VENTA_REAL R"( AND (UPPER(v.forma_pago) IN ('CREDITO', 'FIADO')
  OR (UPPER(v.forma_pago) = 'MIXTO' AND UPPER(pv.forma_pago) IN ('CREDITO', 'FIADO'))))",
                                caja_id);
  r.num_ventas_transfer = cuenta(c, R"(SELECT COUNT(DISTINCT v.id) FROM ventas v
LEFT JOIN pagos_venta pv ON pv.venta_id = v.id
WHERE )" VENTA_REAL R"( AND (UPPER(v.forma_pago) IN ('TRANSFER', 'TRANSFERENCIA')
  OR (UPPER(v.forma_pago) = 'MIXTO' AND UPPER(pv.forma_pago) IN ('TRANSFER', 'TRANSFERENCIA'))))",
                                 caja_id);
  r.num_ventas_efectivo = cuenta(c, R"(SELECT COUNT(DISTINCT v.id) FROM ventas v
LEFT JOIN pagos_venta pv ON pv.venta_id = v.id
WHERE )" VENTA_REAL R"( AND (UPPER(v.forma_pago) = 'EFECTIVO'
  OR (UPPER(v.forma_pago) = 'MIXTO' AND UPPER(pv.forma_pago) = 'EFECTIVO')))",
                                 caja_id);

  // Expenses, cash movements, credit notes, collections.
  r.total_gastos = suma(c, "SELECT COALESCE(SUM(monto), 0) FROM gastos WHERE caja_id = ?1", caja_id);
  r.total_retiros = suma(c, "SELECT COALESCE(SUM(monto), 0) FROM retiros_caja WHERE caja_id = ?1 AND COALESCE(tipo, 'RETIRO') = 'RETIRO'",
                         caja_id);
  r.total_ingresos = suma(c, "SELECT COALESCE(SUM(monto), 0) FROM retiros_caja WHERE caja_id = ?1 AND tipo = 'INGRESO'", caja_id);
  // The session's credit notes: those whose refund left this drawer, not
  // every note of the period (another drawer's are that drawer's).
  r.total_notas_credito = suma(c, "SELECT COALESCE(SUM(total), 0) FROM notas_credito WHERE " EN_PERIODO("fecha") " AND " DE_ESTA_CAJA,
                               desde, hasta, caja_id);
  r.num_notas_credito =
      cuenta(c, "SELECT COUNT(*) FROM notas_credito WHERE " EN_PERIODO("fecha") " AND " DE_ESTA_CAJA, desde, hasta, caja_id);
  // Receivables are collected at this installation's window only: a till's
  // session has none.
  r.total_cobros_efectivo = suma(c, "SELECT COALESCE(SUM(monto), 0) FROM pagos_cuenta WHERE " EN_PERIODO("fecha")
                                    " AND UPPER(forma_pago) = 'EFECTIVO' AND estado = 'CONFIRMADO' AND " DE_LA_VENTANILLA,
                                 desde, hasta, caja_id);
  r.total_cobros_banco = suma(c, "SELECT COALESCE(SUM(monto), 0) FROM pagos_cuenta WHERE " EN_PERIODO("fecha")
                                 " AND UPPER(forma_pago) IN ('TRANSFERENCIA', 'TRANSFER') AND estado = 'CONFIRMADO' AND "
                                 DE_LA_VENTANILLA,
                              desde, hasta, caja_id);
  // An open session's cash terms are the live ones of the one expected-cash
  // rule, so that the screen's breakdown always adds up to what the closing
  // will expect; its expected cash is the one every reply shows.
  const reglas::TerminosEfectivo t = reglas::leer_terminos_efectivo(c, caja_id);
  r.total_abonos_servicio = t.abonos_servicio();
  r.total_abonos_mesa = t.abonos_mesa();
  caja.monto_esperado = reglas::esperado_de_la_sesion(c, caja_id, caja.estado, caja.monto_esperado.value_or(0));
  caja.monto_ventas = reglas::monto_ventas_de_la_sesion(c, caja_id, caja.estado, caja.monto_ventas.value_or(0));
  if (caja.estado == "ABIERTA") {
    r.total_efectivo = t.total_efectivo();
    r.total_cobros_efectivo = t.cobros_efectivo;
    r.total_ingresos = t.ingresos;
    r.total_gastos = t.gastos;
    r.total_retiros = t.retiros;
  }
  try {
    r.nombre_negocio = ajustes::nombre_negocio(c);
    r.ruc = ajustes::ruc(c);
    r.direccion = ajustes::direccion(c);
  } catch (const std::exception&) {
  }

  // Traceability of the opening and closing.
  try {
    auto st = c.prepare(
        "SELECT motivo_diferencia_apertura, motivo_descuadre, usuario_cierre, caja_anterior_id FROM caja WHERE id = ?1");
    st.bind_all(caja_id);
    if (st.step()) {
      auto t = filas::leer<Trazabilidad>(st, filas::Rigor::Convertida);
      r.motivo_diferencia_apertura = std::move(t.motivo_diferencia_apertura);
      r.motivo_descuadre = std::move(t.motivo_descuadre);
      r.usuario_cierre = std::move(t.usuario_cierre);
      r.caja_anterior_id = t.caja_anterior_id;
    }
  } catch (const std::exception&) {
  }
  if (r.caja_anterior_id) {
    try {
      r.monto_cierre_anterior = c.scalar_num("SELECT monto_real FROM caja WHERE id = ?1", *r.caja_anterior_id);
    } catch (const std::exception&) {
    }
  }

  // The lists.
  auto categorias = lista<CategoriaVendida>(
      c,
      R"(SELECT COALESCE(c.nombre, 'Sin categoria') as cat, COALESCE(SUM(vd.subtotal), 0) as total
FROM ventas v
JOIN venta_detalles vd ON v.id = vd.venta_id
LEFT JOIN productos p ON vd.producto_id = p.id
LEFT JOIN categorias c ON p.categoria_id = c.id
WHERE )" VENTA_REAL R"(
GROUP BY cat ORDER BY total DESC)",
      caja_id);
  if (!categorias) return fail(categorias.error());
  for (auto& k : *categorias) r.ventas_por_categoria.emplace_back(std::move(k.cat), round_cents(k.total));

  if (auto e = llenar(r.eventos, c,
                      "SELECT timestamp, evento, usuario, motivo FROM caja_eventos WHERE caja_id = ?1 ORDER BY timestamp ASC",
                      caja_id))
    return fail(TipoError::Invalido, *e);

  if (auto e = llenar(
          r.depositos, c,
      R"(SELECT r.monto, cb.nombre AS banco_nombre, r.referencia, COALESCE(r.estado, 'SIN_DEPOSITO') AS estado, r.fecha
FROM retiros_caja r
LEFT JOIN cuentas_banco cb ON r.banco_id = cb.id
WHERE r.caja_id = ?1 AND r.banco_id IS NOT NULL
ORDER BY r.fecha ASC)",
          caja_id))
    return fail(TipoError::Invalido, *e);

  // How many rows each list holds (the rows are read as they are shown).
  r.num_gastos = cuenta(c, "SELECT COUNT(*) FROM gastos WHERE caja_id = ?1", caja_id);
  r.num_retiros =
      cuenta(c, "SELECT COUNT(*) FROM retiros_caja WHERE caja_id = ?1 AND COALESCE(tipo, 'RETIRO') <> 'INGRESO'", caja_id);
  r.num_ingresos = cuenta(c, "SELECT COUNT(*) FROM retiros_caja WHERE caja_id = ?1 AND tipo = 'INGRESO'", caja_id);
  r.num_cobros = cuenta(c, "SELECT COUNT(*) FROM pagos_cuenta pc WHERE " EN_PERIODO("pc.fecha")
                           " AND pc.estado = 'CONFIRMADO' AND " DE_LA_VENTANILLA,
                        desde, hasta, caja_id);
  return r;
}

namespace {

// Steps `sql` bound to `a`, each row read into a T (Rigor::Convertida) and
// handed to `f`: a query that cannot be run lists nothing, a row that cannot
// be read ends the list.
template <class T, class... A>
void recorrer(Conn& c, std::string_view sql, const std::function<void(const T&)>& f, const A&... a) {
  std::optional<Stmt> st;
  try {
    st.emplace(c.prepare(sql));
    st->bind_all(a...);
  } catch (const std::exception&) {
    return;
  }
  try {
    const filas::Lector<T> lector(*st, filas::Rigor::Convertida);
    while (st->step()) f(lector.leer());
  } catch (const DbError&) {
  } catch (const ColumnaNula&) {
  }
}

}  // namespace

// Every real sale of the period, voided ones included (marked as such);
// sales of the same second in the order they were made.
void FilasCierreEnBase::ventas(const std::function<void(const VentaResumenCaja&)>& f) const {
  recorrer<VentaListadaResumen>(
      c_,
      R"(SELECT v.id, v.numero, v.fecha, c.nombre as cliente_nombre,
v.forma_pago, v.total, v.tipo_documento, COALESCE(v.anulada, 0) AS anulada,
u.nombre AS usuario
FROM ventas v
LEFT JOIN clientes c ON v.cliente_id = c.id
LEFT JOIN usuarios u ON u.id = v.usuario_id
WHERE )" VENTA_DOCUMENTO R"(
ORDER BY v.fecha ASC, v.id ASC)",
      [&](const VentaListadaResumen& leida) {
        VentaListadaResumen v = leida;
        if (es_pago_mixto(v.forma_pago)) {
          try {
            auto pagos = c_.prepare("SELECT forma_pago, monto FROM pagos_venta WHERE venta_id = ?1 ORDER BY id ASC");
            pagos.bind_all(v.id);
            std::string desglose;
            while (pagos.step()) {
              if (!desglose.empty()) desglose += " + ";
              const auto p = filas::leer<PagoMixto>(pagos, filas::Rigor::Convertida);
              desglose += p.forma_pago + ":" + dinero(p.monto);
            }
            if (!desglose.empty()) v.desglose_pagos = std::move(desglose);
          } catch (const std::exception&) {
            v.desglose_pagos.reset();
          }
        }
        f(v);
      },
      caja_.id.value_or(0));
}

void FilasCierreEnBase::gastos(const std::function<void(const GastoResumenCaja&)>& f) const {
  recorrer<GastoResumenCaja>(
      c_,
      R"(SELECT g.fecha, COALESCE(g.categoria, 'Otros') AS categoria, COALESCE(g.descripcion, '') AS descripcion,
g.monto
FROM gastos g
WHERE g.caja_id = ?1
ORDER BY g.fecha ASC)",
      f, caja_.id.value_or(0));
}

void FilasCierreEnBase::movimientos(bool ingresos, const std::function<void(const RetiroResumenCaja&)>& f) const {
  recorrer<RetiroResumenCaja>(
      c_,
      R"(SELECT r.id, r.monto, r.motivo, r.usuario, r.fecha, cb.nombre as banco_nombre,
r.referencia, COALESCE(r.estado, 'SIN_DEPOSITO') as estado
FROM retiros_caja r
LEFT JOIN cuentas_banco cb ON r.banco_id = cb.id
WHERE r.caja_id = ?1 AND (COALESCE(r.tipo, 'RETIRO') = 'INGRESO') = ?2
ORDER BY r.fecha ASC)",
      f, caja_.id.value_or(0), ingresos);
}

void FilasCierreEnBase::cobros(const std::function<void(const CobroResumenCaja&)>& f) const {
  recorrer<CobroResumenCaja>(
      c_,
      R"(SELECT pc.fecha, COALESCE(c.nombre, 'Cliente') AS cliente_nombre, pc.forma_pago, pc.monto,
cb.nombre AS banco_nombre
FROM pagos_cuenta pc
JOIN cuentas_por_cobrar cxc ON pc.cuenta_id = cxc.id
LEFT JOIN clientes c ON cxc.cliente_id = c.id
LEFT JOIN cuentas_banco cb ON pc.banco_id = cb.id
WHERE )" EN_PERIODO("pc.fecha") R"( AND pc.estado = 'CONFIRMADO' AND )" DE_LA_VENTANILLA R"(
ORDER BY pc.fecha ASC)",
      f, caja_.fecha_apertura.value_or(""), caja_.fecha_cierre, caja_.id.value_or(0));
}

ReporteCierreCaja reporte_de_resumen(ResumenCierreCaja r, std::shared_ptr<const FilasCierreCaja> filas) {
  ReporteCierreCaja rep;
  rep.cuadre = {r.caja.monto_inicial,          r.total_efectivo.value_or(0), r.total_cobros_efectivo.value_or(0),
                r.total_ingresos.value_or(0), r.total_gastos.value_or(0),   r.total_retiros.value_or(0),
                r.caja.monto_esperado.value_or(0)};
  rep.resumen = std::move(r);
  rep.filas = std::move(filas);
  return rep;
}

Result<ReporteCierreCaja> construir_reporte_cierre_caja(Conn& c, int64_t caja_id) {
  auto resumen = construir_resumen_cierre_caja(c, caja_id);
  if (!resumen) return fail(resumen.error());
  const double esperado = resumen->caja.monto_esperado.value_or(0);
  auto filas = std::make_shared<FilasCierreEnBase>(c, resumen->caja);
  auto rep = reporte_de_resumen(std::move(*resumen), std::move(filas));
  // The count is the rule's: its terms as the closing counted them (a bank
  // deposit registered after the count is not one of them) against the
  // expected cash every reply shows.
  rep.cuadre = cuadre_de(reglas::leer_terminos_efectivo(c, caja_id), esperado);
  return rep;
}

}  // namespace pos::impresion
