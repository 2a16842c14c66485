#include "reglas/numeracion.hpp"

#include <fmt/format.h>

namespace pos::numeracion {

int64_t leer_secuencial(Conn& c, std::string_view est, std::string_view pto, std::string_view tipo) {
  c.run(R"(INSERT OR IGNORE INTO secuenciales (establecimiento_codigo, punto_emision_codigo, tipo_documento, secuencial)
           VALUES (?1, ?2, ?3, 1))",
        est, pto, tipo);
  auto st = c.prepare(R"(SELECT secuencial FROM secuenciales
                         WHERE establecimiento_codigo = ?1 AND punto_emision_codigo = ?2 AND tipo_documento = ?3)");
  st.bind_all(est, pto, tipo);
  if (!st.step()) throw DbError(0, "Query returned no rows");
  return st.i64(0);
}

void avanzar_secuencial(Conn& c, std::string_view est, std::string_view pto, std::string_view tipo) {
  c.run(R"(UPDATE secuenciales SET secuencial = secuencial + 1
           WHERE establecimiento_codigo = ?1 AND punto_emision_codigo = ?2 AND tipo_documento = ?3)",
        est, pto, tipo);
}

int64_t mayor_nota_venta(Conn& c) {
  return c.scalar_i64("SELECT COALESCE(MAX(CAST(SUBSTR(numero, 4) AS INTEGER)), 0) FROM ventas WHERE numero LIKE 'NV-%'")
      .value_or(0);
}

int64_t secuencial_nota_venta(Conn& c, std::string_view est, std::string_view pto) {
  int64_t sec = leer_secuencial(c, est, pto, "NOTA_VENTA");
  int64_t maximo = 0;
  try {
    maximo = mayor_nota_venta(c);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  if (maximo >= sec) {
    sec = maximo + 1;
    try {
      c.run(R"(UPDATE secuenciales SET secuencial = ?1
               WHERE establecimiento_codigo = ?2 AND punto_emision_codigo = ?3 AND tipo_documento = 'NOTA_VENTA')",
            sec, est, pto);
    } catch (const DbError& e) {
      tolerar_fallo(e);
    }
  }
  return sec;
}

std::string numero_documento(std::string_view prefijo, int64_t valor, int digitos) {
  return fmt::format("{}-{:0{}}", prefijo, valor, digitos);
}

}  // namespace pos::numeracion
