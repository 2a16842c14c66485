#pragma once
// The closing summary of one cash-register session, gathered from the
// database for the cash screen, the printed report and the PDF report.
#include <cstdint>

#include "app/database.hpp"
#include "app/json.hpp"
#include "records/caja.hpp"

namespace pos::impresion {

// Gathers the summary of session `caja_id`. Sales, credit notes and
// collections count within the session's period: from its opening to its
// closing (no end while it is open). Only real sales count: sales notes and
// invoices, completed and not voided; drafts, quotations and delivery
// guides are left out of every figure and list. Expenses and cash movements
// are those recorded on the session. Caller holds the Database lock.
// Fails with "Caja no encontrada: " and the database's text when the session
// cannot be read, or with the database's text when a list query cannot be
// prepared; a single figure that cannot be read counts 0.
Result<ResumenCierreCaja> construir_resumen_cierre_caja(Conn& c, int64_t caja_id);

}  // namespace pos::impresion
