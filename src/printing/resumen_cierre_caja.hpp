#pragma once
// The closing summary of one cash-register session, gathered from the
// database for the cash screen, the printed report and the PDF report.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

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

// The rows a session's reports list, handed to `f` one at a time as the
// report prints them: the session's sales (voided ones marked), its
// expenses, its cash movements (withdrawals and deposits, or the cash-ins)
// and the collections of its period, each list in the order of time.
class FilasCierreCaja {
 public:
  virtual ~FilasCierreCaja() = default;
  virtual void ventas(const std::function<void(const VentaResumenCaja&)>& f) const = 0;
  virtual void gastos(const std::function<void(const GastoResumenCaja&)>& f) const = 0;
  virtual void movimientos(bool ingresos, const std::function<void(const RetiroResumenCaja&)>& f) const = 0;
  virtual void cobros(const std::function<void(const CobroResumenCaja&)>& f) const = 0;
};

// The rows of session `caja_id` as they are read from `c`, one statement per
// list stepped while the report prints (the connection stays held until the
// report is made). A list whose query cannot be run, or whose next row
// cannot be read, ends there.
class FilasCierreEnBase final : public FilasCierreCaja {
 public:
  FilasCierreEnBase(Conn& c, const pos::Caja& caja) : c_(c), caja_(caja) {}
  void ventas(const std::function<void(const VentaResumenCaja&)>& f) const override;
  void gastos(const std::function<void(const GastoResumenCaja&)>& f) const override;
  void movimientos(bool ingresos, const std::function<void(const RetiroResumenCaja&)>& f) const override;
  void cobros(const std::function<void(const CobroResumenCaja&)>& f) const override;

 private:
  Conn& c_;
  pos::Caja caja_;
};

// Rows held by the caller (a report made from rows at hand): the movements
// whose id is in `ingresos` are the cash-ins.
struct FilasCierreEnMemoria final : FilasCierreCaja {
  std::vector<VentaResumenCaja> ventas_lista;
  std::vector<GastoResumenCaja> gastos_lista;
  std::vector<RetiroResumenCaja> retiros;
  std::vector<CobroResumenCaja> cobros_lista;
  std::set<int64_t> ingresos;
  void ventas(const std::function<void(const VentaResumenCaja&)>& f) const override {
    for (const auto& v : ventas_lista) f(v);
  }
  void gastos(const std::function<void(const GastoResumenCaja&)>& f) const override {
    for (const auto& g : gastos_lista) f(g);
  }
  void movimientos(bool de_ingreso, const std::function<void(const RetiroResumenCaja&)>& f) const override {
    for (const auto& m : retiros)
      if (ingresos.contains(m.id) == de_ingreso) f(m);
  }
  void cobros(const std::function<void(const CobroResumenCaja&)>& f) const override {
    for (const auto& c : cobros_lista) f(c);
  }
};

// What the printed reports show besides the summary: the rows of its lists
// and the cash count.
struct ReporteCierreCaja {
  ResumenCierreCaja resumen;
  // Where the report reads its lists' rows from; none lists no row.
  std::shared_ptr<const FilasCierreCaja> filas;
  CuadreCaja cuadre;
  // Read by whoever counts the drawer blind: the cash count (its terms add up
  // to the expected cash) and the difference are left out, the count stays.
  bool a_ciegas = false;
};

// A report from a summary and the rows at hand (`filas`, none for no rows):
// the cash count takes the summary's totals and the session's stored
// expected amount.
ReporteCierreCaja reporte_de_resumen(ResumenCierreCaja r, std::shared_ptr<const FilasCierreCaja> filas = nullptr);

// The summary of session `caja_id` (as construir_resumen_cierre_caja, with
// its failures) and what its reports add. The cash count is the rule's
// (reglas/caja): a closed session's terms as its closing counted them (a bank
// deposit registered after the count is listed but not counted) against the
// figure its closing stored; an open session's now, against its live
// expected cash. Its rows are read from `c` as the report prints them:
// the caller holds the connection until the report is made.
Result<ReporteCierreCaja> construir_reporte_cierre_caja(Conn& c, int64_t caja_id);

}  // namespace pos::impresion
