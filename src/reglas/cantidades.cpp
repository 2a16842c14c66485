#include "reglas/cantidades.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos::reglas {

namespace {

// The shop's piece units as people write them; the catalogue's own grouped
// units (a six-pack, a blister) are read from it as well.
constexpr std::array<std::string_view, 22> kPiezas = {
    "",       "UND",     "UN",    "U",      "UNI",   "UNID",    "UNIDAD", "UNIDADES", "PZA",  "PZ",   "PIEZA",
    "PIEZAS", "CJ",      "CAJA",  "CAJAS",  "PAQ",   "PAQUETE", "DOC",    "DOCENA",   "BLI",  "JAB",  "SIXPACK",
};

}  // namespace

bool se_cuenta_por_piezas(std::string_view unidad_medida) {
  const std::string u = a_mayusculas(recortar_blancos(unidad_medida));
  for (auto p : kPiezas)
    if (u == p) return true;
  return false;
}

std::optional<std::string> cantidad_no_entera(std::string_view nombre, double cantidad) {
  if (!std::isfinite(cantidad) || std::fabs(cantidad - std::round(cantidad)) <= 1e-6) return std::nullopt;
  return fmt::format("El producto '{}' se vende por unidades enteras: ingrese una cantidad sin decimales (se indicó {}).",
                     nombre, round_to(cantidad, 3));
}

std::optional<std::string> cantidad_de_producto_invalida(Conn& c, int64_t producto_id, double cantidad) {
  // Cheap first: a whole quantity never needs the product read.
  if (!cantidad_no_entera("", cantidad)) return std::nullopt;
  auto st = c.prepare(R"(SELECT p.nombre, p.unidad_medida, p.es_servicio,
      EXISTS (SELECT 1 FROM tipos_unidad t WHERE t.es_agrupada = 1
              AND (t.abreviatura = TRIM(p.unidad_medida) COLLATE NOCASE OR t.nombre = TRIM(p.unidad_medida) COLLATE NOCASE))
      FROM productos p WHERE p.id = ?1)");
  st.bind_all(producto_id);
  if (!st.step()) return std::nullopt;
  if (!st.is_null(2) && st.i64(2) != 0) return std::nullopt;
  if (!se_cuenta_por_piezas(st.text(1)) && st.i64(3) == 0) return std::nullopt;
  return cantidad_no_entera(st.text(0), cantidad);
}

}  // namespace pos::reglas
