#pragma once
// Receivables: what a credit sale (or the credit part of a mixed payment)
// leaves the customer owing, the payments that settle it and the balance rule
// they all go through; and the commands of the receivable screens.
#include <cstdint>

#include "app/database.hpp"
#include "app/registry.hpp"

namespace pos {

// Records a new receivable of `monto` for the sale, fully outstanding
// ("PENDIENTE", saldo = monto_total). Returns its id. Throws DbError, or
// ImporteInvalido when `monto` is not a valid amount. Caller holds the lock.
int64_t crear_cuenta_por_cobrar(Conn& c, int64_t cliente_id, int64_t venta_id, double monto);

// Deletes the sale's receivables together with their payments. Each delete's
// expected failure is ignored (a voiding goes on without them); one that
// ends the caller's transaction throws DbError (tolerar_fallo). Caller holds
// the lock.
void eliminar_cuentas_de_venta(Conn& c, int64_t venta_id);

// Recomputes the receivable of sale `venta_id` from scratch: saldo = monto_total
// − confirmed payments − the sale's received withholdings, never below 0;
// "PAGADA" when at most one cent remains, else "PENDIENTE". A sale without a
// receivable (other than "ANULADA") is no error and changes nothing; a sum
// that cannot be read counts 0. Throws DbError when the update fails (or the
// caller's transaction was lost). Opens no transaction; caller holds the lock.
void recalcular_cuenta_por_cobrar(Conn& c, int64_t venta_id);

// Adds the receivable commands: account detail, payments (registration,
// confirmation, rejection), debtor summary, open receivables and the queue
// of payments waiting for confirmation.
void register_cuentas_cobrar(CommandRegistry& reg);

}  // namespace pos
