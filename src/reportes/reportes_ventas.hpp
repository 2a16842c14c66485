#pragma once
// The sales figures of the back office: the summary of a day or a range, the
// sales of a range, sales per day, best sellers, the latest sales of today,
// products at or below their minimum and what customers still owe. Every
// figure counts real sales only: drafts, quotations and delivery notes kept
// in the sales table are never money in.
#include "app/registry.hpp"
#include "db/database.hpp"

namespace pos {

// What customers still owe on receivables that are not settled, at this
// moment, to the cent; 0 when the sum cannot be read. Caller holds the lock.
double saldo_por_cobrar(Conn& c);

// Adds the sales-figure commands.
void register_reportes_ventas(CommandRegistry& reg);

}  // namespace pos
