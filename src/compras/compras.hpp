#pragma once
// Purchases from suppliers: registration by hand and from the supplier's
// electronic invoice, voiding, returns and price-only credit notes, with
// their effect on stock, moving-average cost, expiry batches and the payable.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/context.hpp"
#include "db/database.hpp"
#include "app/registry.hpp"
#include "db/consulta.hpp"
#include "records/compras.hpp"

namespace pos {

// The statements of the purchase history and of the look-ups a purchase
// makes, named so that their query plans can be checked. The rows they read
// in full are in db/filas_compras.hpp.
namespace compras_sql {

// Which filters a reading of the purchase history applies; the statement's
// parameters are ?1 and ?2 the first and last day, ?3 the supplier, ?4 the
// search pattern (patron_contiene), ?5 the page's size and ?6, ?7 the date
// and id of the last purchase of the page before.
struct FiltrosListado {
  bool fechas = false;
  bool proveedor = false;
  bool busqueda = false;
  bool sin_anuladas = false;
  bool despues = false;
};

// The condition of the purchases the filters keep (after WHERE). The days
// bound the stored text, so that the date index (or the supplier's, which
// holds the date after the supplier) reads only the range; date() on both
// sides keeps whole days whatever form the date was stored in. After a page
// its last purchase bounds the index's range from above instead of the last
// day ("+" keeps the index from taking the day).
std::string donde_compras(const FiltrosListado& f);

// A page of the purchases the filters keep, newest first, the id cutting the
// ties of one instant.
std::string pagina_de_compras(const FiltrosListado& f);

// How many purchases the filters keep and what they add up to, in cents.
std::string totales_de_compras(const FiltrosListado& f);

// A page of the groups of the purchases the filters keep: by supplier (its
// name, then its id as a 12-digit key) or by day, newest first; `despues`
// starts after the title ?8 and key ?9 of the last group of the page before.
std::string grupos_de_compras(const FiltrosListado& f, bool por_proveedor, bool despues);

inline constexpr const char* kSiguienteNumero = R"(SELECT COALESCE(MAX(CAST(SUBSTR(numero, 6) AS INTEGER)), 0) + 1
    FROM compras WHERE numero LIKE 'COMP-%')";
// The literal conditions match the partial unique indexes, which serve the look-ups.
inline constexpr const char* kCompraPorClave = R"(SELECT id FROM compras WHERE clave_acceso = ?1
    AND clave_acceso != '' AND estado != 'ANULADA' LIMIT 1)";
inline constexpr const char* kCompraPorDocumento = R"(SELECT COALESCE(numero, '') FROM compras
    WHERE proveedor_id = ?1 AND tipo_documento = ?2 AND numero_factura = ?3 AND estado != 'ANULADA' LIMIT 1)";
}  // namespace compras_sql


// The filters of the purchase history. The days apply when both are given;
// a search of only blanks applies none. `excluir_anuladas` leaves out the
// voided purchases (those a withholding can no longer be issued on).
struct FiltroCompras {
  std::optional<std::string> fecha_desde;
  std::optional<std::string> fecha_hasta;
  std::optional<int64_t> proveedor_id;
  std::optional<std::string> busqueda;
  std::optional<bool> excluir_anuladas;

  compras_sql::FiltrosListado forma(bool despues) const;
  // Binds ?1 to ?4 of a statement built with forma().
  void atar(Consulta& q) const;
};

// How many purchases the filters keep and what they add up to, over the whole
// filter: each amount to the cent as it is written out (half up), added in cents.
struct TotalesCompras {
  int64_t compras = 0;
  double subtotal = 0;
  double iva = 0;
  double total = 0;
  POS_RECORD(TotalesCompras, POS_ALL, POS_REQ(compras), POS_REQ(subtotal), POS_REQ(iva), POS_REQ(total))
};

TotalesCompras sumar_compras(Conn& c, const FiltroCompras& f);

// The purchase of a row read with filas::kSelectCompra, with what its state allows.
Compra compra_con_acciones(const Stmt& st);

// Adds the purchase history's page and its totals and groups over the whole
// filter (compras_listado.cpp).
void register_compras_listado(CommandRegistry& reg);

// Adds the purchase commands (registration, listing, voiding, returns and the
// supplier XML previews and import) to the registry.
void register_compras(CommandRegistry& reg);

// The signed-in user's name, "ADMIN" when nobody is signed in. Takes the
// session lock only while it copies the name.
std::string nombre_usuario_sesion(const Context& ctx);

// A supplier document's date as typed: day/month/year becomes "yyyy-mm-dd
// 00:00:00", "yyyy-mm-dd" (a time may follow) stays as it is, an empty one is
// nothing. Any other text, or a day the calendar does not have (30/02/2026),
// is refused: a purchase dated so would fall in no month of its ATS.
Result<std::optional<std::string>> fecha_de_documento(std::string_view texto);

// Why a supplier's document number "EEE-PPP-secuencial" cannot be declared
// (an establishment or point 000, which the authority never issues), or
// nothing; a number of another shape, or none, is not judged here.
std::optional<std::string> numero_de_proveedor_invalido(const std::optional<std::string>& numero);

// What a declared purchase (an invoice or a sales note of its supplier)
// carries to the month's ATS, as a purchase typed, imported or corrected
// holds it.
struct DocumentoDeCompra {
  std::string_view tipo_documento;                 // "FACTURA" or "NOTA_VENTA"
  std::optional<std::string> numero;               // "EEE-PPP-secuencial", as typed
  std::optional<std::string> fecha_emision;        // "yyyy-mm-dd[ time]"; none: the day it is registered
  std::string_view registro;                       // the day it is registered, "yyyy-mm-dd[ time]"
  std::optional<std::string> autorizacion;         // its access key, else the authorisation typed
  int64_t proveedor_id = 0;
};

// Why the month's ATS would refuse the document `d`, in the ATS's own words
// (sri/documento_proveedor.hpp) after the document's name, or nothing: its
// emission after the day it is registered or more than a year before it, an
// authorisation that is none, a supplier without a valid identification.
// Caller holds the lock.
std::optional<std::string> documento_de_compra_no_declarable(Conn& c, const DocumentoDeCompra& d);

// The next internal purchase number ("COMP-" and nine digits), one past the
// greatest stored; keeps `secuencial_compra` one ahead. Never fails. Caller
// holds the lock.
std::string siguiente_numero_compra(Conn& c);

// The refusal of a supplier document already recorded (same 49-digit access
// key on a purchase or an expense, or same supplier, type and number on a
// purchase not voided), or nothing. Caller holds the lock.
std::optional<std::string> verificar_compra_duplicada(Conn& c, int64_t proveedor_id,
                                                      const std::optional<std::string>& numero,
                                                      std::string_view tipo_documento,
                                                      const std::optional<std::string>& clave);

// A product's moving-average cost as an SQL expression (`t` the table prefix
// of `productos`, "p." or ""): the average the purchases keep, or the last
// cost while no average was ever kept (0).
#define POS_COSTO_PROMEDIO(t) "CASE WHEN " t "costo_promedio > 0 THEN " t "costo_promedio ELSE " t "precio_costo END"

// The moving-average cost after `cantidad` units at `costo` enter a product
// that held `stock` units at average `promedio`: the purchase's cost when
// the product held nothing (or less), the weighted average otherwise.
double costo_promedio_tras_compra(double stock, double promedio, double cantidad, double costo);

// An event of the kardex that moved a product's average cost: a purchase line
// received (the stock it found, its quantity and unit cost), marked when it
// belongs to the purchase being voided, or a supplier's price credit spread
// over the stock on hand (its amount is not kept in the kardex).
struct EventoDeCosto {
  enum class Tipo { Ingreso, AjustePrecio };
  Tipo tipo = Tipo::Ingreso;
  double stock_anterior = 0;
  double cantidad = 0;
  double costo = 0;
  bool anulado = false;
};

// The average cost of a product once the purchase lines marked `anulado` are
// taken out, as if they had never been received. `eventos` are the product's
// cost events from the first of those lines on, oldest first; `promedio` and
// `stock` are the product's figures now, before the voiding.
//
// The rule. Sales and other stock moves leave a moving average as it is, so
// the average the remaining units carry is the one the product would have
// without the voided lines:
//  - the average before the first voided line is recovered by undoing, newest
//    first, each receipt since then (before = (after x (s + q) - p x q) / s);
//  - the receipts that were not voided are then averaged in again in order,
//    each over the stock it found less the voided units received before it;
//    one that found no stock (0 or less) starts the average at its own cost,
//    and so does the replay from the last such receipt on;
//  - a price credit after the voided line cannot be replayed (its amount is
//    not in the kardex): then the voided units are taken out at their own
//    cost, (promedio x stock - p x q) / (stock - q);
//  - a voided line that found no stock gave the average its own cost and
//    nothing earlier can be recovered: the replay starts from that cost, which
//    is what any units that came in since without a cost of their own (a
//    count, a voided sale) were valued at;
//  - when nothing sensible comes out (no units left to carry a value, a
//    negative figure) the average stays as it is.
// Bought 10 at 1.00 and 10 at 3.00 (average 2.00), voiding the second gives
// 1.00, whether or not units were sold in between. The result is rounded to
// six decimals, which drops the noise of undoing and redoing the divisions.
double costo_promedio_sin_compra(double promedio, double stock, const std::vector<EventoDeCosto>& eventos);

// Raises a product's stock by a purchase line, sets its last and average cost
// and writes the "INGRESO_COMPRA" movement with `motivo`. The cost the
// average starts from is the stored average, or the last cost when no average
// was ever kept (0). Throws DbError / ImporteInvalido. Caller holds the lock
// inside the purchase's transaction.
void ingresar_compra_producto(Conn& c, int64_t producto_id, double cantidad, double costo, int64_t compra_id,
                              const std::string& usuario, const std::string& motivo);

}  // namespace pos
