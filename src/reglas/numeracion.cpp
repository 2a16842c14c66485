#include "reglas/numeracion.hpp"

#include "db/fallos_de_registro.hpp"

#include <fmt/format.h>

namespace pos::numeracion {

int64_t leer_secuencial(Conn& c, std::string_view est, std::string_view pto, std::string_view tipo) {
  c.run(R"(INSERT OR IGNORE INTO secuenciales (establecimiento_codigo, punto_emision_codigo, tipo_documento, secuencial)
           VALUES (?1, ?2, ?3, 1))",
        est, pto, tipo);
  auto st = c.prepare(R"(SELECT secuencial FROM secuenciales
                         WHERE establecimiento_codigo = ?1 AND punto_emision_codigo = ?2 AND tipo_documento = ?3)");
  st.bind_all(est, pto, tipo);
  if (!st.step()) throw FilaNoEncontrada("Secuencial del documento no encontrado");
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

int64_t reservar_bloque(Conn& c, std::string_view est, std::string_view pto, std::string_view tipo, int64_t cantidad) {
  const int64_t desde = tipo == "NOTA_VENTA" ? secuencial_nota_venta(c, est, pto) : leer_secuencial(c, est, pto, tipo);
  c.run(R"(UPDATE secuenciales SET secuencial = ?1
           WHERE establecimiento_codigo = ?2 AND punto_emision_codigo = ?3 AND tipo_documento = ?4)",
        desde + cantidad, est, pto, tipo);
  return desde;
}

std::string numero_documento(std::string_view prefijo, int64_t valor, int digitos) {
  return fmt::format("{}-{:0{}}", prefijo, valor, digitos);
}

}  // namespace pos::numeracion

namespace pos::numeracion {

namespace {

// Where the numbers of a sequence end up: a text column holding
// "<est>-<pto>-<number>", and for the electronic documents the environment
// digit and the document code its access key must carry ("1" tests, "2"
// production; "01" invoice, "03" purchase settlement, "04" credit note, "05"
// debit note, "06" delivery guide, "07" withholding voucher). Invoices
// and delivery guides share the sales' number column.
struct Fuente {
  std::string_view tipo;
  std::string_view tabla;
  std::string_view columna;
  std::string_view ambiente;  // empty: any document counts
  std::string_view cod_doc;
  bool sin_clave_cuenta;  // a number without a key counts (guides always carry theirs)
};

// A credit note is numbered from the production counter when it is
// registered, so its own number counts for that counter whatever its key.
constexpr Fuente kFuentes[] = {
    {"FACTURA", "ventas", "numero_factura", "2", "01", true},
    {"FACTURA_PRUEBAS", "ventas", "numero_factura", "1", "01", true},
    {"GUIA_REMISION", "ventas", "numero_factura", "2", "06", false},
    {"GUIA_REMISION_PRUEBAS", "ventas", "numero_factura", "1", "06", false},
    {"NOTA_CREDITO", "notas_credito", "numero", "", "04", true},
    {"NOTA_CREDITO", "notas_credito", "numero_factura_nc", "2", "04", true},
    {"NOTA_CREDITO_PRUEBAS", "notas_credito", "numero_factura_nc", "1", "04", true},
    {"RETENCION", "retenciones_emitidas", "numero_factura", "2", "07", false},
    {"RETENCION_PRUEBAS", "retenciones_emitidas", "numero_factura", "1", "07", false},
    {"NOTA_DEBITO", "notas_debito", "numero_factura", "2", "05", false},
    {"NOTA_DEBITO_PRUEBAS", "notas_debito", "numero_factura", "1", "05", false},
    {"LIQUIDACION", "liquidaciones_compra", "numero_factura", "2", "03", false},
    {"LIQUIDACION_PRUEBAS", "liquidaciones_compra", "numero_factura", "1", "03", false},
};

std::optional<int64_t> ultimo_en(Conn& c, const Fuente& f, const std::string& prefijo) {
  if (!c.column_exists(f.tabla, f.columna)) return std::nullopt;
  // Walks the column's index downward from the top of the prefix's range: the
  // numbers have a fixed width, so the first row whose tail is all digits
  // (and whose key names the environment) holds the highest number. A key
  // that cannot be read by position names every environment and kind.
  std::string sql = fmt::format(
      R"(SELECT SUBSTR({0}, ?3) FROM {1}
         WHERE {0} >= ?1 AND {0} < ?2 AND SUBSTR({0}, ?3) != '' AND SUBSTR({0}, ?3) NOT GLOB '*[^0-9]*'
           AND (?4 = '' OR (?6 AND clave_acceso IS NULL)
                OR (clave_acceso IS NOT NULL AND NOT )" POS_SQL_CLAVE_LEGIBLE("clave_acceso", "{0}") R"()
                OR (SUBSTR(clave_acceso, 24, 1) = ?4 AND SUBSTR(clave_acceso, 9, 2) = ?5))
         ORDER BY {0} DESC LIMIT 1)",
      f.columna, f.tabla);
  // The range's end: the prefix with its last character ("-") raised by one.
  std::string fin = prefijo;
  fin.back() = static_cast<char>(fin.back() + 1);
  auto st = c.prepare(sql);
  st.bind_all(prefijo, fin, static_cast<int64_t>(prefijo.size() + 1), f.ambiente, f.cod_doc,
              static_cast<int64_t>(f.sin_clave_cuenta));
  if (!st.step()) return std::nullopt;
  auto cola = st.text(0);
  // Longer than any counter can reach: not a number this system gave.
  if (cola.size() > 18) return std::nullopt;
  return std::stoll(cola);
}

}  // namespace

std::optional<int64_t> ultimo_numero_emitido(Conn& c, std::string_view est, std::string_view pto,
                                             std::string_view tipo) {
  std::string prefijo = fmt::format("{}-{}-", est, pto);
  std::optional<int64_t> maximo;
  for (const auto& f : kFuentes) {
    if (f.tipo != tipo) continue;
    auto n = ultimo_en(c, f, prefijo);
    if (n && (!maximo || *n > *maximo)) maximo = n;
  }
  return maximo;
}

}  // namespace pos::numeracion
