#pragma once
// The cash that should be in the drawer of a cash session, a rule the closing,
// the withdrawals and the printed closing summary all apply.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "util/money.hpp"

namespace pos::reglas {

// The sales of cash session ?1: those recorded in its drawer
// (idx_pos_ventas_caja). Each drawer counts its own, never another till's
// open at the same time, and a sale made in the second of a closing belongs
// to the drawer it was made in. A sale an older version left without its
// session (the start-up assigns them) counts in this installation's own
// drawer from the opening on. Every figure of a session (expected cash,
// closing, summary, printed report) selects its sales with this fragment;
// `t` is the prefix of `ventas`. Test the form of payment through UPPER()
// beside it (older rows stored it in lower case), which also keeps the
// planner on the drawer's index rather than the form-of-payment one.
#define POS_VENTA_DE_LA_CAJA(t)                                            \
  "(" t "caja_id = ?1 OR (" t "caja_id IS NULL AND " t "created_at >= "     \
  "(SELECT fecha_apertura FROM caja WHERE id = ?1 AND terminal IS NULL)))"

// A sale voided by a void that books its own refund (`anulada_at` set, the
// moment of the void): the cash it brought in stays counted in the drawer
// that took it (TerminosEfectivo::anuladas), and what the customer takes back
// leaves the drawer open when it is handed back, as a withdrawal there. Sales
// voided before the moment was kept left their drawer's figures when voided.
#define POS_VENTA_ANULADA_CON_SU_DEVOLUCION(t) t "anulada = 1 AND " t "anulada_at IS NOT NULL AND " POS_DOCUMENTO_DE_VENTA(t)

// The cash one sale (`v`, a prefix of `ventas`) brought into its drawer: the
// total of a cash sale, the cash parts of a mixed one, less the advances
// applied to it that came in earlier; the share of the terms below of one sale.
#define POS_EFECTIVO_DE_LA_VENTA(v)                                                                              \
  "(CASE WHEN UPPER(" v "forma_pago) = 'EFECTIVO' THEN " v "total ELSE 0 END"                                      \
  " + CASE WHEN UPPER(" v "forma_pago) = 'MIXTO' THEN (SELECT COALESCE(SUM(pv.monto), 0) FROM pagos_venta pv"     \
  " WHERE pv.venta_id = " v "id AND UPPER(pv.forma_pago) = 'EFECTIVO') ELSE 0 END"                                 \
  " - CASE WHEN UPPER(" v "forma_pago) = 'EFECTIVO' THEN (SELECT COALESCE(SUM(ab.monto), 0) FROM st_abonos ab"    \
  " WHERE ab.venta_id_aplicado = " v "id AND ab.estado = 'APLICADO') ELSE 0 END"                                   \
  " - CASE WHEN UPPER(" v "forma_pago) IN ('EFECTIVO', 'MIXTO') THEN (SELECT COALESCE(SUM(am.monto), 0)"           \
  " FROM rest_pedido_abonos am WHERE am.venta_id_aplicado = " v "id AND am.estado = 'APLICADO'"                    \
  " AND UPPER(am.forma_pago) = 'EFECTIVO') ELSE 0 END)"

// The terms of the expected cash of one session. Sales count only when they
// brought money in (POS_VENTA_QUE_CUENTA): not voided, completed (or
// converted), and neither a draft, a quotation nor a delivery guide.
struct TerminosEfectivo {
  double ventas_efectivo = 0;
  double mixto_efectivo = 0;
  double inicial = 0;
  double cobros_efectivo = 0;
  double ingresos = 0;
  double gastos = 0;
  double retiros = 0;
  // Advance payments on service orders: cash received into this session's
  // drawer (held, applied or returned since), cash handed back from it at a
  // cancellation, and the advances applied to the cash sales of the session,
  // whose total counts as cash although that part came in earlier.
  double abonos_recibidos = 0;
  double abonos_devueltos = 0;
  double abonos_aplicados = 0;
  // Advances on table orders, the same way: cash received into this
  // session's drawer, cash handed back from it when an order is cancelled,
  // and the cash advances that the session's sales count again as cash
  // (a table's sale takes its advances as payments of their own form).
  double abonos_mesa_recibidos = 0;
  double abonos_mesa_devueltos = 0;
  double abonos_mesa_aplicados = 0;
  // The cash the session's sales voided since (POS_VENTA_ANULADA_CON_SU_DEVOLUCION)
  // brought in: no sale's any more, still the drawer's; the cash handed back
  // at their void is a withdrawal of the drawer that handed it back.
  double anuladas = 0;

  // Both rounded to cents: stored amounts of earlier versions may carry
  // fractions of a cent, and a sum of binary amounts drifts below the cent.
  double total_efectivo() const { return round_cents(ventas_efectivo + mixto_efectivo); }
  double abonos_servicio() const { return round_cents(abonos_recibidos - abonos_devueltos - abonos_aplicados); }
  double abonos_mesa() const {
    return round_cents(abonos_mesa_recibidos - abonos_mesa_devueltos - abonos_mesa_aplicados);
  }
  double esperado() const {
    return round_cents(ventas_efectivo + mixto_efectivo + inicial + cobros_efectivo + ingresos - gastos - retiros +
                       abonos_recibidos - abonos_devueltos - abonos_aplicados + abonos_mesa_recibidos -
                       abonos_mesa_devueltos - abonos_mesa_aplicados + anuladas);
  }
};

// The terms of session `caja_id`, recomputed from the movement tables (the
// session's row keeps no running figure). An open session's are those of
// now; a closed one's are those its closing counted: a bank deposit
// registered after the count (depositos_post_cierre) is not one of its
// withdrawals. A term whose statement fails counts 0 (a failure that ends
// the transaction is thrown). Caller holds the Database lock.
TerminosEfectivo leer_terminos_efectivo(Conn& c, int64_t caja_id);

// What was taken out of closed session `caja_id` after its closing at
// `cerrada` (the deposits registered after the count); 0 for a session not
// closed (`cerrada` empty). Caller holds the Database lock.
double depositos_post_cierre(Conn& c, int64_t caja_id, const std::optional<std::string>& cerrada);

// The expected cash of session `caja_id` as every reply and report shows it:
// an open session's is the rule's, now (efectivo_esperado); a closed one's is
// the figure its closing counted against, which the closing stored from this
// same rule (`al_cierre`, the row's `monto_esperado`; a sale voided after the
// closing does not move it). `estado` is the row's. Caller holds the
// Database lock.
double esperado_de_la_sesion(Conn& c, int64_t caja_id, std::string_view estado, double al_cierre);

// The collections of accounts receivable confirmed in session `caja_id`
// with payment form `forma` (exactly as stored). 0 when the statement fails.
// Caller holds the Database lock.
double cobros_confirmados(Conn& c, int64_t caja_id, std::string_view forma);

// Initial amount + cash sales + cash parts of mixed sales + confirmed cash
// collections + manual income − expenses − withdrawals (of a closed session,
// those up to its count) + cash advances on service orders received − those
// handed back − advances applied to cash sales + cash advances on table
// orders received − those handed back − those the session's sales count
// again + the cash of the session's sales voided with their own refund:
// TerminosEfectivo::esperado() of leer_terminos_efectivo. May be
// negative. Caller holds the Database lock.
double efectivo_esperado(Conn& c, int64_t caja_id);

// The cash sale `venta_id` brought into its drawer (POS_EFECTIVO_DE_LA_VENTA):
// what a void hands back to the customer. 0 when the sale is missing or the
// statement fails. Caller holds the Database lock.
double efectivo_de_la_venta(Conn& c, int64_t venta_id);

// The total of the sales that count in session `caja_id` (voided ones are
// no sales): what a closing stores as the session's `monto_ventas`. Caller
// holds the Database lock.
double ventas_de_la_sesion(Conn& c, int64_t caja_id);

// The session's sales total as every reply shows it: an open session's is
// ventas_de_la_sesion, now (its row keeps no running figure); a closed one's
// is what its closing stored (`al_cierre`). Caller holds the Database lock.
double monto_ventas_de_la_sesion(Conn& c, int64_t caja_id, std::string_view estado, double al_cierre);

// The open cash session of a till of the shop's network (`terminal`, its id)
// or, for the empty text, of this installation's own window: each has a
// drawer of its own. The newest when several were left open. Throws DbError.
std::optional<int64_t> caja_abierta_de(Conn& c, std::string_view terminal);

// Where "since my cash session opened" starts for user `usuario_id`: the
// opening of the latest session of the user that is open or was opened today;
// without one (or when it cannot be read), today's local midnight. Caller
// holds the Database lock.
std::string inicio_caja_del_usuario(Conn& c, int64_t usuario_id);

}  // namespace pos::reglas
