#pragma once
// Receivables: what a credit sale (or the credit part of a mixed payment)
// leaves the customer owing, the payments that settle it and the balance rule
// they all go through; and the commands of the receivable screens.
#include <cstdint>

#include "db/database.hpp"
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

// Cancels the sale's receivables from now on (estado 'ANULADA', nothing left
// owing), keeping them and their payments: the void of a sale of an earlier
// month, whose month keeps the credit it gave. Throws DbError. Caller holds
// the lock.
void anular_cuentas_de_venta(Conn& c, int64_t venta_id);

// Recomputes the balance of the sale's receivable (its first one not
// "ANULADA") from scratch: what is owed less its confirmed payments and the
// sale's received withholdings, never below zero; "PAGADA" once no more than
// a cent is left, "PENDIENTE" otherwise, so it may reopen a settled one. A
// sale without a receivable is left alone. Throws DbError when a read or the
// update fails, so that the caller's transaction never keeps a balance
// computed from a failed sum. Caller holds the lock.
void recalcular_cuenta_por_cobrar(Conn& c, int64_t venta_id);

// Adds the receivable commands: account detail, payments (registration,
// confirmation, rejection), debtor summary, open receivables and the queue
// of payments waiting for confirmation.
void register_cuentas_cobrar(CommandRegistry& reg);

}  // namespace pos
