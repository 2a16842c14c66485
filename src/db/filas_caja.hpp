#pragma once
// The cash-register session row: its column list and its reader, for the
// session commands and the printed closing summary.
#include "db/database.hpp"
#include "db/filas.hpp"
#include "records/caja.hpp"

namespace pos::filas {

// The columns of a session, a `caja` row named without prefix.
inline constexpr const char* kColumnasCaja = R"(id, fecha_apertura, fecha_cierre, monto_inicial, monto_ventas,
    monto_esperado, monto_real, diferencia, estado, usuario, observacion, usuario_id)";

// A session row into a Caja, every column by its name.
inline Caja leer_caja(const Stmt& st, Rigor rigor) { return leer<Caja>(st, rigor); }

}  // namespace pos::filas
