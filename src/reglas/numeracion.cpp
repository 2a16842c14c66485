#include "reglas/numeracion.hpp"

#include "db/fallos_de_registro.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

#include "app/ajustes.hpp"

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

namespace {

// Whether a block is still its till's: a sale took a number from it (or it
// was reserved) within the last kHorasDeUnBloque hours.
#define POS_BLOQUE_VIGENTE "usado_at >= datetime('now', 'localtime', '-12 hours')"
static_assert(kHorasDeUnBloque == 12, "POS_BLOQUE_VIGENTE names the hours");

bool nota_venta_guardada(Conn& c, int64_t n) {
  return c
      .scalar_i64("SELECT 1 FROM ventas WHERE numero LIKE 'NV-%' AND CAST(SUBSTR(numero, 4) AS INTEGER) = ?1 LIMIT 1", n)
      .has_value();
}

int64_t mayor_nota_venta_o_cero(Conn& c) {
  int64_t maximo = 0;
  ignorar_fallo([&] { maximo = mayor_nota_venta(c); });
  return maximo;
}

// The first `cantidad` numbers from `desde` on that no till's block holds.
int64_t pasado_los_bloques(Conn& c, int64_t desde, int64_t cantidad) {
  auto st = c.prepare(R"(SELECT siguiente, hasta FROM pos_bloques_de_numeros
                         WHERE tipo_documento = 'NOTA_VENTA' AND hasta >= ?1 ORDER BY siguiente)");
  st.bind_all(desde);
  // The blocks never overlap: in their order, each one the run reaches
  // pushes it past its end.
  while (st.step())
    if (st.i64(0) <= desde + cantidad - 1 && st.i64(1) >= desde) desde = st.i64(1) + 1;
  return desde;
}

// What the block of `terminal` left unused, from `desde` to `hasta`: the
// numbers below the highest stored are listed to be taken next; those above
// it are the series' own again, since the series numbers past the highest.
void devolver_numeros(Conn& c, std::string_view terminal, int64_t desde, int64_t hasta) {
  const int64_t maximo = mayor_nota_venta_o_cero(c);
  for (int64_t n = desde; n <= std::min(hasta, maximo); ++n)
    if (!nota_venta_guardada(c, n))
      c.run("INSERT OR IGNORE INTO pos_numeros_devueltos (tipo_documento, numero) VALUES ('NOTA_VENTA', ?1)", n);
  c.run("DELETE FROM pos_bloques_de_numeros WHERE terminal = ?1 AND tipo_documento = 'NOTA_VENTA'", terminal);
}

// Gives back every block that lapsed.
void devolver_vencidos(Conn& c) {
  std::vector<std::tuple<std::string, int64_t, int64_t>> vencidos;
  {
    auto st = c.prepare("SELECT terminal, siguiente, hasta FROM pos_bloques_de_numeros WHERE NOT (" POS_BLOQUE_VIGENTE ")");
    while (st.step()) vencidos.emplace_back(st.text(0), st.i64(1), st.i64(2));
  }
  for (const auto& [terminal, desde, hasta] : vencidos) devolver_numeros(c, terminal, desde, hasta);
}

// The next number of the block `terminal` holds, taken; nothing when it holds
// none or has none left (the used-up block is let go). `propuesto`, when it
// lies in the block and no sale holds it, is the one taken; the block's next
// stays where it was when it lies below (what is under it is taken later).
std::optional<int64_t> del_bloque(Conn& c, std::string_view terminal, std::optional<int64_t> propuesto) {
  auto bloque = bloque_de_caja(c, terminal);
  if (!bloque) return std::nullopt;
  if (propuesto && *propuesto > bloque->desde && *propuesto <= bloque->hasta && !nota_venta_guardada(c, *propuesto)) {
    c.run("UPDATE pos_bloques_de_numeros SET usado_at = datetime('now', 'localtime') "
          "WHERE terminal = ?1 AND tipo_documento = 'NOTA_VENTA'",
          terminal);
    return propuesto;
  }
  int64_t n = bloque->desde;
  // Nobody else numbers inside a till's block; a number stored there all
  // the same (a hand edit) is passed over, never given twice.
  while (n <= bloque->hasta && nota_venta_guardada(c, n)) ++n;
  if (n >= bloque->hasta) {
    c.run("DELETE FROM pos_bloques_de_numeros WHERE terminal = ?1 AND tipo_documento = 'NOTA_VENTA'", terminal);
    if (n > bloque->hasta) return std::nullopt;
  } else {
    c.run(R"(UPDATE pos_bloques_de_numeros SET siguiente = ?2, usado_at = datetime('now', 'localtime')
             WHERE terminal = ?1 AND tipo_documento = 'NOTA_VENTA')",
          terminal, n + 1);
  }
  return n;
}

// The lowest number given back, taken.
std::optional<int64_t> devuelto(Conn& c) {
  for (;;) {
    auto n = c.scalar_i64("SELECT MIN(numero) FROM pos_numeros_devueltos WHERE tipo_documento = 'NOTA_VENTA'");
    if (!n) return std::nullopt;
    c.run("DELETE FROM pos_numeros_devueltos WHERE tipo_documento = 'NOTA_VENTA' AND numero = ?1", *n);
    if (!nota_venta_guardada(c, *n)) return n;
  }
}

}  // namespace

int64_t secuencial_nota_venta(Conn& c, std::string_view est, std::string_view pto, std::string_view terminal,
                              std::optional<int64_t> propuesto) {
  devolver_vencidos(c);
  if (!terminal.empty())
    if (auto n = del_bloque(c, terminal, propuesto)) return *n;
  if (auto n = devuelto(c)) return *n;
  int64_t sec = std::max(leer_secuencial(c, est, pto, "NOTA_VENTA"), mayor_nota_venta_o_cero(c) + 1);
  sec = pasado_los_bloques(c, sec, 1);
  c.run(R"(UPDATE secuenciales SET secuencial = ?1
           WHERE establecimiento_codigo = ?2 AND punto_emision_codigo = ?3 AND tipo_documento = 'NOTA_VENTA')",
        sec + 1, est, pto);
  return sec;
}

std::optional<BloqueDeCaja> bloque_de_caja(Conn& c, std::string_view terminal) {
  auto st = c.prepare("SELECT siguiente, hasta FROM pos_bloques_de_numeros WHERE terminal = ?1 AND "
                      "tipo_documento = 'NOTA_VENTA' AND " POS_BLOQUE_VIGENTE);
  st.bind_all(terminal);
  if (!st.step() || st.i64(0) > st.i64(1)) return std::nullopt;
  return BloqueDeCaja{st.i64(0), st.i64(1)};
}

BloqueDeCaja reservar_bloque_de_caja(Conn& c, std::string_view terminal, std::string_view est, std::string_view pto,
                                     int64_t usuario_id, int64_t cantidad) {
  devolver_vencidos(c);
  // What the series gives next (the numbers given back lie below it).
  const int64_t guardado = c.scalar_i64(R"(SELECT secuencial FROM secuenciales WHERE establecimiento_codigo = ?1
                                             AND punto_emision_codigo = ?2 AND tipo_documento = 'NOTA_VENTA')",
                                        est, pto)
                               .value_or(1);
  const int64_t inicio = std::max(guardado, mayor_nota_venta_o_cero(c) + 1);
  const int64_t desde = pasado_los_bloques(c, inicio, cantidad);
  const BloqueDeCaja b{desde, desde + cantidad - 1};
  c.run(R"(INSERT OR REPLACE INTO pos_bloques_de_numeros
             (terminal, tipo_documento, establecimiento, punto_emision, desde, hasta, siguiente, usuario_id, usado_at)
           VALUES (?1, 'NOTA_VENTA', ?2, ?3, ?4, ?5, ?4, ?6, datetime('now', 'localtime')))",
        terminal, est, pto, b.desde, b.hasta, usuario_id);
  return b;
}

int64_t numeros_reservados_de(Conn& c, int64_t usuario_id, std::string_view salvo_terminal) {
  return c
      .scalar_i64("SELECT COALESCE(SUM(hasta - siguiente + 1), 0) FROM pos_bloques_de_numeros WHERE usuario_id = ?1 "
                  "AND terminal <> ?2 AND siguiente <= hasta AND " POS_BLOQUE_VIGENTE,
                  usuario_id, salvo_terminal)
      .value_or(0);
}

void devolver_bloque_de_caja(Conn& c, std::string_view terminal) {
  int64_t desde = 0, hasta = -1;
  {
    auto st = c.prepare("SELECT siguiente, hasta FROM pos_bloques_de_numeros WHERE terminal = ?1 AND tipo_documento = 'NOTA_VENTA'");
    st.bind_all(terminal);
    if (!st.step()) return;
    desde = st.i64(0);
    hasta = st.i64(1);
  }
  devolver_numeros(c, terminal, desde, hasta);
}

#undef POS_BLOQUE_VIGENTE

std::string numero_documento(std::string_view prefijo, int64_t valor, int digitos) {
  return fmt::format("{}-{:0{}}", prefijo, valor, digitos);
}

}  // namespace pos::numeracion

namespace pos::numeracion {

namespace {

// How the documents of a counter write their number: "EEE-PPP-" and nine
// digits (the electronic documents), "DEV-EEE-PPP-" and nine digits (the
// internal returns), or a prefix of its own for every point ("NV-" and nine
// digits, "NE-" and six...).
enum class Forma { Punto, Devolucion, Unica };

struct SerieConocida {
  std::string_view tipo;
  std::string_view nombre;  // how a refusal names one of its documents
  Forma forma;
  std::string_view prefijo;  // Forma::Unica
  int digitos;
};

constexpr SerieConocida kSeries[] = {
    {"NOTA_VENTA", "una nota de venta", Forma::Unica, "NV", 9},
    {"DEVOLUCION", "una devolución interna", Forma::Devolucion, "", 9},
    {"GUIA_REMISION_SEQ", "una guía de remisión", Forma::Unica, "NE", 6},
    {"BORRADOR_SEQ", "un borrador", Forma::Unica, "BR", 6},
    {"COTIZACION_SEQ", "una cotización", Forma::Unica, "COT", 6},
    {"FACTURA", "una factura", Forma::Punto, "", 9},
    {"FACTURA_PRUEBAS", "una factura", Forma::Punto, "", 9},
    {"GUIA_REMISION", "una guía de remisión", Forma::Punto, "", 9},
    {"GUIA_REMISION_PRUEBAS", "una guía de remisión", Forma::Punto, "", 9},
    {"NOTA_CREDITO", "una nota de crédito", Forma::Punto, "", 9},
    {"NOTA_CREDITO_PRUEBAS", "una nota de crédito", Forma::Punto, "", 9},
    {"RETENCION", "un comprobante de retención", Forma::Punto, "", 9},
    {"RETENCION_PRUEBAS", "un comprobante de retención", Forma::Punto, "", 9},
    {"NOTA_DEBITO", "una nota de débito", Forma::Punto, "", 9},
    {"NOTA_DEBITO_PRUEBAS", "una nota de débito", Forma::Punto, "", 9},
    {"LIQUIDACION", "una liquidación de compra", Forma::Punto, "", 9},
    {"LIQUIDACION_PRUEBAS", "una liquidación de compra", Forma::Punto, "", 9},
};

constexpr auto kTipos = [] {
  std::array<std::string_view, std::size(kSeries)> t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = kSeries[i].tipo;
  return t;
}();

const SerieConocida* serie_conocida(std::string_view tipo) {
  for (const auto& s : kSeries)
    if (s.tipo == tipo) return &s;
  return nullptr;
}

// What the numbers of the sequence (est, pto) of `s` begin with.
std::string prefijo_de(const SerieConocida& s, std::string_view est, std::string_view pto) {
  switch (s.forma) {
    case Forma::Punto:
      return fmt::format("{}-{}-", est, pto);
    case Forma::Devolucion:
      return fmt::format("DEV-{}-{}-", est, pto);
    case Forma::Unica:
      break;
  }
  return fmt::format("{}-", s.prefijo);
}

// Where the numbers of a sequence end up: a text column holding the number,
// and for the electronic documents the environment digit and the document
// code its access key must carry ("1" tests, "2" production; "01" invoice,
// "03" purchase settlement, "04" credit note, "05" debit note, "06" delivery
// guide, "07" withholding voucher). Invoices and delivery guides share the
// sales' number column, and so do the sales notes, delivery notes, drafts
// and quotations, each under its own prefix.
struct Fuente {
  std::string_view tipo;
  std::string_view tabla;
  std::string_view columna;
  std::string_view ambiente;  // empty: any document counts
  std::string_view cod_doc;
  bool sin_clave_cuenta;  // a number without a key counts (guides always carry theirs)
};

// A note's listed number counts for the production counter whatever its
// key: a note registered in the test environment passes over the numbers
// other notes list, so its counter may be set below them.
constexpr Fuente kFuentes[] = {
    {"NOTA_VENTA", "ventas", "numero", "", "", true},
    {"GUIA_REMISION_SEQ", "ventas", "numero", "", "", true},
    {"BORRADOR_SEQ", "ventas", "numero", "", "", true},
    {"COTIZACION_SEQ", "ventas", "numero", "", "", true},
    {"DEVOLUCION", "notas_credito", "numero", "", "", true},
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
  const SerieConocida* serie = serie_conocida(tipo);
  if (!serie) return std::nullopt;
  // The sales notes are one series for every point: the highest "NV-"
  // number stored is the number counted.
  if (tipo == "NOTA_VENTA") {
    const int64_t n = mayor_nota_venta(c);
    return n > 0 ? std::optional(n) : std::nullopt;
  }
  const std::string prefijo = prefijo_de(*serie, est, pto);
  std::optional<int64_t> maximo;
  for (const auto& f : kFuentes) {
    if (f.tipo != tipo) continue;
    auto n = ultimo_en(c, f, prefijo);
    if (n && (!maximo || *n > *maximo)) maximo = n;
  }
  return maximo;
}

std::span<const std::string_view> tipos_de_secuencial() { return kTipos; }

std::string numero_de_secuencial(std::string_view est, std::string_view pto, std::string_view tipo, int64_t valor) {
  const SerieConocida* serie = serie_conocida(tipo);
  if (!serie) return fmt::format("{}-{}-{:09}", est, pto, valor);
  if (serie->forma == Forma::Unica) return numero_documento(serie->prefijo, valor, serie->digitos);
  return fmt::format("{}{:0{}}", prefijo_de(*serie, est, pto), valor, serie->digitos);
}

std::string_view nombre_de_documento(std::string_view tipo) {
  const SerieConocida* serie = serie_conocida(tipo);
  return serie ? serie->nombre : "un documento";
}

int64_t proximo_secuencial(Conn& c, std::string_view est, std::string_view pto, std::string_view tipo) {
  auto guardado = c.scalar_i64(R"(SELECT secuencial FROM secuenciales
                                  WHERE establecimiento_codigo = ?1 AND punto_emision_codigo = ?2 AND tipo_documento = ?3)",
                               est, pto, tipo);
  int64_t sec = guardado.value_or(1);
  if (tipo == "NOTA_VENTA") {
    // Taken as the window's next sale would take it, and put back.
    Transaction sin_guardar(c);
    sec = secuencial_nota_venta(c, est, pto);
  }
  return sec;
}

bool codigo_valido(std::string_view codigo) {
  return codigo.size() == 3 && std::all_of(codigo.begin(), codigo.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

std::optional<PuntoEmision> punto_de_numero(std::string_view numero) {
  if (numero.size() < 17 || numero[3] != '-' || numero[7] != '-') return std::nullopt;
  const std::string_view est = numero.substr(0, 3), pto = numero.substr(4, 3), sec = numero.substr(8);
  if (!codigo_valido(est) || !codigo_valido(pto) || sec.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return PuntoEmision{std::string(est), std::string(pto)};
}

PuntoEmision punto_del_llamante(Conn& c, const Context& ctx) {
  if (!ctx.establecimiento_propio.empty() && !ctx.punto_emision_propio.empty())
    return {ctx.establecimiento_propio, ctx.punto_emision_propio};
  return punto_de_esta_instalacion(c);
}

PuntoEmision punto_de_esta_instalacion(Conn& c) {
  PuntoEmision p{ajustes::terminal_establecimiento(c), ajustes::terminal_punto_emision(c)};
  if (p.establecimiento.empty()) p.establecimiento = ajustes::establecimiento(c);
  if (p.establecimiento.empty()) p.establecimiento = ajustes::establecimiento.defecto;
  if (p.punto_emision.empty()) p.punto_emision = ajustes::punto_emision(c);
  if (p.punto_emision.empty()) p.punto_emision = ajustes::punto_emision.defecto;
  return p;
}

}  // namespace pos::numeracion
