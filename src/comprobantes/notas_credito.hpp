#pragma once
// Credit notes against authorised invoices and internal returns of other
// sales: what is credited (only what the sale sold and earlier notes have not
// credited yet), the goods that come back to stock, and the refund split by
// the way the sale was paid.
#include <cstdint>
#include <optional>
#include <string>

#include "app/context.hpp"
#include "db/database.hpp"
#include "app/registry.hpp"
#include "records/record.hpp"
#include "records/sri.hpp"
#include "records/ventas.hpp"
#include "reglas/numeracion.hpp"

namespace pos {

// Another note (not ?2) holding the number ?1 in the environment ?3 ("1"
// tests, "2" production): as its electronic number, or as the number it
// lists (a note lists one number, whichever counter gave it). An electronic
// number without a key, or with a key that cannot be read by position, is
// held in both.
inline constexpr const char* kSqlNumeroDeOtraNota =
    R"(SELECT 1 FROM notas_credito
       WHERE id <> ?2
         AND ((numero_factura_nc = ?1 AND (clave_acceso IS NULL OR NOT )" POS_SQL_CLAVE_LEGIBLE("clave_acceso", "?1") R"(
                                           OR substr(clave_acceso, 24, 1) = ?3))
              OR numero = ?1)
       LIMIT 1)";

// A note holding ?1 as the number it lists or as its electronic number in
// either environment: the numbers registration passes over, so no two notes
// list one number.
inline constexpr const char* kSqlNumeroDeNotaRegistrada =
    R"(SELECT 1 FROM notas_credito WHERE numero = ?1 OR numero_factura_nc = ?1 LIMIT 1)";

// The stored note `id` as the period listings read it (listar_notas_credito_dia),
// with what its state allows: what registering a credit note answers. Kind
// NoEncontrado when there is none. Throws DbError.
Result<NotaCredito> leer_nota_credito_listada(Conn& c, int64_t id);

// Adds the credit-note and return commands, their listings and their
// electronic emission to the registry.
void register_notas_credito(CommandRegistry& reg);

// Emits the registered note `nc_id` as an electronic credit note and records
// the outcome on it; in demonstration mode ("demo_activo" is "1") marks it
// authorised without contacting the authority. An outcome of the authority
// (authorised, pending, rejected) is a result; an error text means the
// emission stopped before or during the exchange and the note is as it was,
// apart from a number it took, which it keeps for its next try. Emissions of
// one note run one after another; emissions of different notes never take
// the same number. Takes the Database lock itself, per step, never while
// signing or waiting on the authority; holds no worker while it waits.
Tarea<Result<ResultadoEmisionSri>> emitir_nota_credito_sri(Context& ctx, int64_t nc_id);

// How a note's amount went back to the customer.
struct ReembolsoVenta {
  std::optional<int64_t> retiro_caja_id;  // the cash withdrawal of the cash share
  std::string metodo_reembolso;           // "EFECTIVO", "TRANSFER", "CREDITO", "TARJETA" or "MIXTO"
  double monto_efectivo = 0;
  double monto_transfer = 0;
  double monto_credito = 0;
  POS_RECORD(ReembolsoVenta, POS_ALL, POS_OPT(retiro_caja_id), POS_REQ(metodo_reembolso), POS_REQ(monto_efectivo),
             POS_REQ(monto_transfer), POS_REQ(monto_credito))
};

// Splits `monto` of the note `nota_id` (numbered `numero`) over the ways the
// sale `venta_id` was paid: a split payment in proportion to its cash,
// transfer and credit parts, any other sale wholly to the one way it was paid
// (credit when it left a receivable). No share exceeds what the sale took in
// that way less what earlier notes gave back. The credit share lowers the
// sale's receivable (what the customer already paid on it is handed back in
// cash, never what the customer withheld of it); the cash share is paid out
// of the caller's open cash session (`terminal`'s: a till's own drawer, the
// window's when empty) as a withdrawal. A sale paid by card goes back by
// the card ("TARJETA", no share), as a mixed sale's card part does.
// The caller holds the Database lock inside the note's transaction. Throws
// DbError only for a failure that ends the transaction.
ReembolsoVenta aplicar_reembolso_venta(Conn& c, int64_t venta_id, int64_t nota_id, const std::string& forma_pago,
                                       double total_venta, double monto, const std::string& numero,
                                       const std::string& usuario, int64_t usuario_id,
                                       std::string_view terminal = {});

}  // namespace pos
