#pragma once
// The closing summary of one cash-register session, gathered from the
// database for the cash screen, the printed report and the PDF report.
#include <cstdint>
#include <set>

#include "db/database.hpp"
#include "app/json.hpp"
#include "printing/cuadre_caja.hpp"
#include "records/caja.hpp"

namespace pos::impresion {

// The heading of the sales by category in the printed and PDF reports: the
// categories sum their lines' subtotals, before VAT, beside a "Total Ventas"
// that includes it, and the heading says so.
inline constexpr const char* kTituloVentasPorCategoria = "VENTAS POR CATEGORÍA (SIN IVA)";

// Gathers the summary of session `caja_id`. Sales are those made in the
// session's own drawer (never another till's, whatever their time); credit
// notes and collections count within the session's period, from its opening
// to its closing (no end while it is open), and collections only in a
// session of this installation's window. Only real sales count: sales notes
// and invoices, completed and not voided; drafts, quotations and delivery
// guides are left out of every figure and list. Expenses and cash movements
// are those recorded on the session. An open session's cash terms and
// expected cash are the live ones of the expected-cash rule. Caller holds
// the Database lock.
// Fails with "Caja no encontrada: " and the database's text when the session
// cannot be read, or with the database's text when a list query cannot be
// prepared; a single figure that cannot be read counts 0.
Result<ResumenCierreCaja> construir_resumen_cierre_caja(Conn& c, int64_t caja_id);

// What the printed reports show besides the summary: which listed cash
// movements are cash-ins (income, not withdrawals) and the cash count.
struct ReporteCierreCaja {
  ResumenCierreCaja resumen;
  std::set<int64_t> ingresos;  // ids of the `resumen.retiros` items that are cash-ins
  CuadreCaja cuadre;
  // Read by whoever counts the drawer blind: the cash count (its terms add up
  // to the expected cash) and the difference are left out, the count stays.
  bool a_ciegas = false;
};

// A report from a summary alone: the items of `ingresos` are cash-ins, and
// the cash count takes the summary's totals and the session's stored
// expected amount.
ReporteCierreCaja reporte_de_resumen(ResumenCierreCaja r, std::set<int64_t> ingresos = {});

// The summary of session `caja_id` (as construir_resumen_cierre_caja, with
// its failures) and what its reports add. The cash count is the rule's
// (reglas/caja): a closed session's terms as its closing counted them (a bank
// deposit registered after the count is listed but not counted) against the
// figure its closing stored; an open session's now, against its live
// expected cash. Caller holds the Database lock.
Result<ReporteCierreCaja> construir_reporte_cierre_caja(Conn& c, int64_t caja_id);

}  // namespace pos::impresion
