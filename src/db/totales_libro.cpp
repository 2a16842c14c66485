#include "db/totales_libro.hpp"

#include <string>

#include "db/totales_por_dia.hpp"

namespace pos {
namespace {

// Sale `o` ("NEW." or "OLD.") added (s "") to or taken off (s "-") its day,
// when the book counts it. A day left with no sale goes.
#define POS_LIBRO_DIA_VENTA(o, s)                                                                              \
  "INSERT INTO pos_ventas_dia_libro (dia, ventas, total) SELECT " POS_DIA_DEL_LIBRO(o) ", " s "1, " s          \
  POS_EN_CENTAVOS_DECIMALES(o "total") " WHERE " POS_VENTA_DEL_LIBRO_DEL_DIA(o)                                \
  " ON CONFLICT (dia) DO UPDATE SET ventas = ventas + excluded.ventas, total = total + excluded.total; "        \
  "DELETE FROM pos_ventas_dia_libro WHERE ventas = 0 AND dia = " POS_DIA_DEL_LIBRO(o) "; "

// A sale registered, voided, converted, moved to another moment or form of
// payment, with another total, or deleted.
constexpr const char* kTriggersLibroDia =
    "CREATE TRIGGER trg_pos_libro_dia_alta AFTER INSERT ON ventas WHEN " POS_VENTA_DEL_LIBRO_DEL_DIA("NEW.")
    " BEGIN " POS_LIBRO_DIA_VENTA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_libro_dia_cambio AFTER UPDATE ON ventas WHEN " POS_VENTA_DEL_LIBRO_DEL_DIA("OLD.")
    " IS NOT " POS_VENTA_DEL_LIBRO_DEL_DIA("NEW.") " OR (" POS_VENTA_DEL_LIBRO_DEL_DIA("NEW.") " AND ("
    POS_DIA_DEL_LIBRO("OLD.") " IS NOT " POS_DIA_DEL_LIBRO("NEW.") " OR OLD.total IS NOT NEW.total)) BEGIN "
    POS_LIBRO_DIA_VENTA("OLD.", "-") POS_LIBRO_DIA_VENTA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_libro_dia_baja BEFORE DELETE ON ventas WHEN " POS_VENTA_DEL_LIBRO_DEL_DIA("OLD.")
    " BEGIN " POS_LIBRO_DIA_VENTA("OLD.", "-") "END;";

constexpr const char* kNombresTriggersLibroDia[] = {
    "trg_pos_libro_dia_alta",
    "trg_pos_libro_dia_cambio",
    "trg_pos_libro_dia_baja",
};

}  // namespace

bool libro_por_dia_al_dia(Conn& c) { return triggers_en_su_lugar(c, kNombresTriggersLibroDia); }

void reconstruir_libro_por_dia(Conn& c) {
  reconstruir_totales(c, kNombresTriggersLibroDia, R"(
CREATE TABLE IF NOT EXISTS pos_ventas_dia_libro (
  dia TEXT PRIMARY KEY,
  ventas INTEGER NOT NULL DEFAULT 0,
  total INTEGER NOT NULL DEFAULT 0
);
DELETE FROM pos_ventas_dia_libro;
)",
                      {{"pos_ventas_dia_libro", "dia, ventas, total", POS_LIBRO_DIA_DE_LAS_FILAS, "ventas",
                        {{"FROM ventas WHERE ", "FROM " + tramo_de("ventas", "ventas") + " WHERE "}}}},
                      {kTriggersLibroDia});
}

void libro_por_dia(Conn& c) {
  reconstruir_si_faltan(c, libro_por_dia_al_dia, reconstruir_libro_por_dia, "las ventas del libro de movimientos por día");
}

}  // namespace pos
