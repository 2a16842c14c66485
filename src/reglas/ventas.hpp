#pragma once
// Business rules about sales that more than one area applies: which sales
// count as money taken in, and how much of a sale came in cash. The SQL
// rules are string-literal fragments so that every query stays one literal
// (and one cached statement); `t` is the table prefix of `ventas` in the
// query, "v." or "" (an empty literal).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "records/caja.hpp"

namespace pos::reglas {

// What the sales that count took in cash and by transfer: the whole total of
// a sale stored with that form and the parts of that form of a split (MIXTO)
// sale, whatever the letter case; a transfer is stored as "TRANSFER" by the
// sale screen and as "TRANSFERENCIA" by older rows and conversions.
// Card and cheque takings are summed the same way.
struct CobradoPorForma {
  double efectivo = 0;
  double transferencia = 0;
  double tarjeta = 0;
  double cheque = 0;
};

// Each payment form a sale is taken in, as the summaries list it: the form
// as a sale stores it, its sum in a CobradoPorForma and its figure in the
// summaries' reply (ResumenDiario). A summary fills its forms from this
// list (poner_cobrado), so that a form added here is listed by all of them.
struct FormaDeCobro {
  std::string_view forma;
  double CobradoPorForma::*cobrado;
  // Puts the form's sum into its figure of a summary.
  void (*poner)(ResumenDiario&, double);
  std::string_view campo;
};
inline constexpr FormaDeCobro kFormasDeCobro[] = {
    {"EFECTIVO", &CobradoPorForma::efectivo, [](ResumenDiario& r, double v) { r.total_efectivo = v; }, "total_efectivo"},
    {"TRANSFER", &CobradoPorForma::transferencia, [](ResumenDiario& r, double v) { r.total_transferencia = v; },
     "total_transferencia"},
    {"TARJETA", &CobradoPorForma::tarjeta, [](ResumenDiario& r, double v) { r.total_tarjeta = v; }, "total_tarjeta"},
    {"CHEQUE", &CobradoPorForma::cheque, [](ResumenDiario& r, double v) { r.total_cheque = v; }, "total_cheque"},
};

// Copies every form's sum of `cobrado` into its figure of `r`.
inline void poner_cobrado(ResumenDiario& r, const CobradoPorForma& cobrado) {
  for (const auto& f : kFormasDeCobro) f.poner(r, cobrado.*f.cobrado);
}

// What of a split sale's payment part `pv` (the prefix of a `pagos_venta`
// row) was paid in one of `formas` (an SQL list of upper-case forms): a part
// of a listed form whole; the part a service order's advance payments cover
// ("ABONO") in the share of those advances that was paid in those forms, so
// that an advance taken in cash counts as cash wherever it is reported.
#define POS_PARTE_EN_FORMAS(pv, formas)                                                                     \
  "(CASE WHEN UPPER(" pv "forma_pago) = 'ABONO' THEN " pv "monto * (SELECT TOTAL(CASE WHEN UPPER(a.forma_pago) " \
  "IN (" formas ") THEN a.monto END) / NULLIF(TOTAL(a.monto), 0) FROM st_abonos a WHERE a.venta_id_aplicado = " pv \
  "venta_id) WHEN UPPER(" pv "forma_pago) IN (" formas ") THEN " pv "monto END)"


// Which sales a CobradoPorForma sums.
enum class VentasCobradas {
  // POS_VENTA_QUE_CUENTA_SIN_ESTADO: the cash session's running summary.
  DeLaCaja,
  // POS_VENTA_DEL_REPORTE: the business reports, where a converted
  // document is never a sale (the one it became is).
  DelReporte,
};

// CobradoPorForma of the sales dated (`fecha`) from `desde` up to, not
// including, `hasta` (no end when there is none), that count by `cuales`.
// The business reports' (DelReporte) bounds are days ("YYYY-MM-DD"): their
// whole sales are read from the per-day totals (pos_ventas_dia).
// A sum whose statement fails counts 0. Caller holds the Database lock (or
// reads on the reading connection).
CobradoPorForma cobrado_por_forma(Conn& c, const std::string& desde, const std::optional<std::string>& hasta,
                                  VentasCobradas cuales = VentasCobradas::DeLaCaja);

// The payment form a sale without split parts is stored with: a sale on
// credit is stored as "CREDITO" whatever form the request named (the screens
// send their selected form alongside the credit mark), so that nothing that
// reads the form (the expected cash, the summaries' payment groups) takes
// money still owed for money received. Any other sale keeps `forma_pago`.
std::string forma_pago_guardada(std::string_view forma_pago, bool a_credito);

// Whether a sale without split parts is a sale on credit, at every door (the
// window, a till, a phone, a table, a delivery guide): marked so (`es_fiado`),
// or named so by its payment form ("CREDITO" or "FIADO", in any letter case,
// blanks around ignored). Such a sale leaves a receivable, needs a customer
// with credit and is kept to the customer's limit, whatever the mark says.
bool venta_a_credito(std::string_view forma_pago, bool es_fiado);


// The discount a payment method earns on the sale screen, as the settings
// give it: a percentage per method (cash, card, transfer, credit) of what
// the customer pays (the total with VAT), none below `minimo` of that total,
// none for a split payment or another method. Whether the settings say it is
// taken off the subtotal before VAT or off the total with VAT, the VAT falls
// with the bases it is owed on, so the percentage is of the total either way
// (5 % of 2 x 6.90 at the shelf is 0.69 of 13.80, not 0.60 of its net 12.00).
// The cases live in tests/golden/descuento_forma_pago.json, which the sale
// screen's test reads too.
struct DescuentoPorFormaPago {
  bool activo = false;
  double efectivo = 0, tarjeta = 0, transferencia = 0, credito = 0;
  double minimo = 0;
};
// The discount in cents' money (0 when the method earns none). `metodo` is
// "CREDITO" for a sale on credit and "MIXTO" for a split payment; `total` is
// what the sale charges before the discount.
double descuento_forma_pago(const DescuentoPorFormaPago& a, std::string_view metodo, double total);

// What a customer's record allows to be sold to them on credit. Consumidor
// Final (customer 1, or a sale without a customer) owes nobody anything: it
// never buys on credit. Any other customer does only with `permite_credito`
// set, and, when `limite_credito` is above zero, only while what they still
// owe (the balances of their receivables not yet paid) plus `monto` stays
// within it; a limit of zero sets no ceiling. The refusal text, or nothing
// when `monto` (what the sale leaves owing) is under half a cent. Every
// command that leaves a customer owing for a sale applies it, so a change
// to the customer's record is the only way past it. Throws DbError.
std::optional<std::string> credito_rechazado(Conn& c, std::optional<int64_t> cliente_id, double monto);


}  // namespace pos::reglas
