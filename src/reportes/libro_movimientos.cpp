#include "reportes/libro_movimientos.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/paginas.hpp"
#include "db/filas.hpp"
#include "db/totales_libro.hpp"
#include "util/money.hpp"
#include "reportes/comun.hpp"

namespace pos {

namespace {

struct LibroArgs {
  std::string fecha_desde;
  std::string fecha_hasta;
  std::optional<int64_t> pagina;
  std::optional<int64_t> por_pagina;
  POS_RECORD(LibroArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta), POS_OPT(pagina), POS_OPT(por_pagina))
};

// A page holds 100 movements unless asked otherwise, and never more than 500.

// One movement; its members are written in the order of their names.
struct MovimientoLibro {
  std::string descripcion;
  double egreso = 0;
  std::string fecha;
  std::string forma_pago;
  double ingreso = 0;
  std::string referencia;
  std::string tipo;
  POS_RECORD(MovimientoLibro, POS_ALL, POS_REQ(descripcion), POS_REQ(egreso), POS_REQ(fecha), POS_REQ(forma_pago),
             POS_REQ(ingreso), POS_REQ(referencia), POS_REQ(tipo))
};

// The period's totals, and one page of its movements.
struct LibroMovimientos {
  std::vector<MovimientoLibro> movimientos;
  int64_t pagina = 1;
  int64_t por_pagina = 0;
  double total_egresos = 0;
  int64_t total_filas = 0;
  double total_ingresos = 0;
  POS_RECORD(LibroMovimientos, POS_ALL, POS_REQ(movimientos), POS_REQ(pagina), POS_REQ(por_pagina),
             POS_REQ(total_egresos), POS_REQ(total_filas), POS_REQ(total_ingresos))
};

// A period from the date ?1 up to, not including, the text ?3: the day after
// its last date, or the moment a page reads below.
#define POS_EN_EL_LIBRO(col) col " >= date(?1) AND " col " < ?3"
#define POS_COLUMNAS_DEL_LIBRO(tipo, referencia, descripcion, ingreso, egreso, forma_pago, fecha)                    \
  "SELECT " tipo " AS tipo, " referencia " AS referencia, " descripcion " AS descripcion, " ingreso " AS ingreso, " \
  egreso " AS egreso, " forma_pago " AS forma_pago, " fecha " AS fecha "

// The name of whom a payment's account (`cuentas`, by the payment's
// `p`cuenta_id) is with (`personas`, by the account's `persona_id`), '' when
// either is gone. Read apart from the payment's row, so that the period's
// totals, which do not read it, do not look up every payment's account.
#define POS_NOMBRE_DE_LA_CUENTA(cuentas, personas, persona_id, p)                                              \
  "COALESCE((SELECT x.nombre FROM " cuentas " k JOIN " personas " x ON x.id = k." persona_id " WHERE k.id = " p \
  "cuenta_id), '')"

// The sets the book is made of, each read on its own through its table's
// date index. Money is counted once: a sale on credit comes in with its
// collections, not when it is sold (POS_VENTA_DEL_LIBRO), a purchase on
// credit goes out with its payments, and the cash a credit note gave back
// goes out with the note, not again as the withdrawal it wrote at the same
// moment (looked up among the notes of the days around); manual cash income
// kept among the withdrawals is income. The sales come first: they are the
// one big set, whose figures are kept per day (pos_ventas_dia_libro).
constexpr const char* kConjuntos[] = {
    POS_COLUMNAS_DEL_LIBRO("'VENTA'", "v.numero", "COALESCE(c.nombre, 'Consumidor Final')", "v.total", "0.0",
                           "v.forma_pago", "v.fecha")
    "FROM ventas v LEFT JOIN clientes c ON c.id = v.cliente_id "
    "WHERE " POS_EN_EL_LIBRO("v.fecha") " AND " POS_VENTA_DEL_LIBRO("v."),
    POS_COLUMNAS_DEL_LIBRO("'COBRO_CREDITO'", "COALESCE(pc.numero_comprobante, '')", POS_NOMBRE_DE_LA_CUENTA(
                               "cuentas_por_cobrar", "clientes", "cliente_id", "pc."),
                           "pc.monto", "0.0", "pc.forma_pago", "pc.fecha")
    "FROM pagos_cuenta pc WHERE pc.estado = 'CONFIRMADO' AND " POS_EN_EL_LIBRO("pc.fecha"),
    POS_COLUMNAS_DEL_LIBRO("'GASTO'", "''", "g.descripcion", "0.0", "g.monto", "'EFECTIVO'", "g.fecha")
    "FROM gastos g WHERE " POS_EN_EL_LIBRO("g.fecha"),
    POS_COLUMNAS_DEL_LIBRO("CASE WHEN r.tipo = 'INGRESO' THEN 'INGRESO_CAJA' ELSE 'RETIRO' END",
                           "COALESCE(r.referencia, '')", "r.motivo",
                           "CASE WHEN r.tipo = 'INGRESO' THEN r.monto ELSE 0.0 END",
                           "CASE WHEN r.tipo = 'INGRESO' THEN 0.0 ELSE r.monto END",
                           "CASE WHEN r.banco_id IS NOT NULL THEN 'TRANSFERENCIA' ELSE 'EFECTIVO' END", "r.fecha")
    "FROM retiros_caja r WHERE " POS_EN_EL_LIBRO("r.fecha") " AND r.venta_anulada_id IS NULL "
    "AND r.id NOT IN (SELECT d.retiro_caja_id FROM notas_credito d WHERE d.retiro_caja_id IS NOT NULL "
    "AND d.fecha >= date(?1, '-1 day') AND d.fecha < date(?2, '+2 day'))",
    POS_COLUMNAS_DEL_LIBRO("'COMPRA'", "co.numero", "COALESCE(pr.nombre, '')", "0.0", "co.total", "co.forma_pago",
                           "co.fecha")
    "FROM compras co LEFT JOIN proveedores pr ON pr.id = co.proveedor_id "
    "WHERE " POS_EN_EL_LIBRO("co.fecha") " AND co.estado != 'ANULADA' AND COALESCE(co.es_credito, 0) = 0",
    POS_COLUMNAS_DEL_LIBRO("'PAGO_PROVEEDOR'", "COALESCE(pp.numero_comprobante, '')", POS_NOMBRE_DE_LA_CUENTA(
                               "cuentas_por_pagar", "proveedores", "proveedor_id", "pp."),
                           "0.0", "pp.monto", "pp.forma_pago", "pp.fecha")
    "FROM pagos_proveedor pp WHERE " POS_EN_EL_LIBRO("pp.fecha"),
    POS_COLUMNAS_DEL_LIBRO("'NOTA_CREDITO'", "nc.numero", "nc.motivo", "0.0", "nc.total", "'DEVOLUCION'", "nc.fecha")
    "FROM notas_credito nc WHERE " POS_EN_EL_LIBRO("nc.fecha"),
    // A sale of an earlier month voided in the period stays in its own
    // month's book; its void gives its money back on the void's day.
    POS_COLUMNAS_DEL_LIBRO("'ANULACION_VENTA'", "v.numero", "COALESCE(c.nombre, 'Consumidor Final')", "0.0",
                           "v.total", "v.forma_pago", "v.anulada_at")
    "FROM ventas v LEFT JOIN clientes c ON c.id = v.cliente_id "
    "WHERE " POS_EN_EL_LIBRO("v.anulada_at") " AND v.anulada = 1 AND v.anulada_at IS NOT NULL AND "
    POS_ANULADA_EN_OTRO_MES("v.") " AND " POS_DOCUMENTO_DEL_CIERRE("v.") " AND v.forma_pago != 'CREDITO'",
};

// The sales' figures of each of the period's days, in cents.
constexpr const char* kVentasDeLosDias =
    "SELECT dia, ventas, total FROM pos_ventas_dia_libro WHERE " POS_EN_EL_LIBRO("dia");

// The book's order: newest first; at one moment by kind, reference and
// description, so that no movement moves from one page to another between
// two requests. Texts compare byte by byte, as the database compares them.
bool antes_en_el_libro(const MovimientoLibro& a, const MovimientoLibro& b) {
  if (int c = a.fecha.compare(b.fecha); c != 0) return c > 0;
  if (int c = a.tipo.compare(b.tipo); c != 0) return c < 0;
  if (int c = a.referencia.compare(b.referencia); c != 0) return c < 0;
  return a.descripcion.compare(b.descripcion) < 0;
}

// One set read newest first along its date index, a moment at a time: the
// movements of one moment are put in the book's order among themselves
// before the first of them is handed out, so the set comes out in the
// book's order while reading no further than the moment after the last
// movement taken. Only its movements below `antes_de` (compared as text,
// the period's own end or a page's, ?3) are read.
class MovimientosDeUnConjunto {
 public:
  MovimientosDeUnConjunto(Conn& db, const char* sql, const LibroArgs& a, const std::string& antes_de)
      : st_(db.prepare(std::string(sql) + " ORDER BY fecha DESC")), lector_(st_, filas::Rigor::Tipada) {
    st_.bind_all(a.fecha_desde, a.fecha_hasta, antes_de);
    if (st_.step()) siguiente_momento_ = lector_.leer();
    leer_un_momento();
  }
  MovimientosDeUnConjunto(const MovimientosDeUnConjunto&) = delete;
  MovimientosDeUnConjunto& operator=(const MovimientosDeUnConjunto&) = delete;

  // The next movement, nullptr when the set has no more.
  const MovimientoLibro* actual() const { return i_ < momento_.size() ? &momento_[i_] : nullptr; }
  MovimientoLibro tomar() {
    MovimientoLibro m = std::move(momento_[i_]);
    if (++i_ == momento_.size()) leer_un_momento();
    return m;
  }

 private:
  void leer_un_momento() {
    momento_.clear();
    i_ = 0;
    if (!siguiente_momento_) return;
    momento_.push_back(std::move(*siguiente_momento_));
    siguiente_momento_.reset();
    while (st_.step()) {
      MovimientoLibro m = lector_.leer();
      if (m.fecha != momento_.front().fecha) {
        siguiente_momento_ = std::move(m);
        break;
      }
      momento_.push_back(std::move(m));
    }
    // Rows alike in every key keep the order the index reads them in.
    std::stable_sort(momento_.begin(), momento_.end(), antes_en_el_libro);
  }

  Stmt st_;
  filas::Lector<MovimientoLibro> lector_;
  std::vector<MovimientoLibro> momento_;
  size_t i_ = 0;
  std::optional<MovimientoLibro> siguiente_momento_;
};

// How many movements each day of the period holds (its key the first ten
// characters of their moments, POS_DIA_DEL_LIBRO), newest day first.
using MovimientosPorDia = std::map<std::string, int64_t, std::greater<>>;

// Where a page starts: the first moment it may hold is on the newest day
// whose movements, with those of the days after it, pass `desde` (the
// movements before the page); the days after it come whole before the page,
// as every moment of a later day comes before every moment of an earlier
// one. `antes_de` is what every moment of that day or before is below as
// text: the day with its last character one higher. Nothing when the page
// starts past the period's last movement.
struct InicioDePagina {
  std::string antes_de;
  int64_t saltar = 0;  // the movements of that day and before to skip
};
std::optional<InicioDePagina> inicio_de_pagina(const MovimientosPorDia& dias, int64_t desde, const std::string& fin) {
  int64_t despues = 0;
  for (const auto& [dia, n] : dias) {
    if (despues + n > desde) {
      // A day that is not the ten characters of a date is read from the
      // period's end, skipping every movement before the page.
      if (dia.size() != 10 || static_cast<unsigned char>(dia.back()) == 0xFF) return InicioDePagina{fin, desde};
      std::string antes_de = dia;
      antes_de.back() = static_cast<char>(antes_de.back() + 1);
      return InicioDePagina{std::move(antes_de), desde - despues};
    }
    despues += n;
  }
  return std::nullopt;
}

// The totals: the sales' from their days, each sale's to the cent; the
// other sets', small, from their rows, each movement's to the cent and added
// in cents. The page: the days after the one it starts on skipped whole, and
// from there the sets merged in the book's order, each read only as far as
// the page needs.
Result<LibroMovimientos> listar_libro_movimientos(Context& ctx, LibroArgs a) {
  LibroMovimientos r;
  r.pagina = std::max<int64_t>(1, a.pagina.value_or(1));
  r.por_pagina = std::clamp<int64_t>(a.por_pagina.value_or(kPorPagina), 1, kPorPaginaMaximo);
  auto db = ctx.db->lectura();
  // NULL when the last date is no date: the period then holds nothing.
  const std::optional<std::string> fin = db->scalar_text("SELECT date(?1, '+1 day')", a.fecha_hasta);
  MovimientosPorDia dias;
  {
    auto st = db->prepare(kVentasDeLosDias);
    st.bind_all(a.fecha_desde, a.fecha_hasta, fin);
    int64_t ingresos = 0, egresos = 0;
    while (st.step()) {
      dias[st.text(0)] += st.i64(1);
      r.total_filas += st.i64(1);
      ingresos += st.i64(2);
    }
    for (size_t k = 1; k < std::size(kConjuntos); ++k) {
      auto m = db->prepare(std::string("SELECT ingreso, egreso, " POS_DIA_DEL_LIBRO("") " FROM (") + kConjuntos[k] + ")");
      m.bind_all(a.fecha_desde, a.fecha_hasta, fin);
      // The rows come along the date index: a day's are counted together.
      std::string dia;
      int64_t del_dia = 0;
      while (m.step()) {
        ++r.total_filas;
        ingresos += a_centavos(m.opt_num(0).value_or(0));
        egresos += a_centavos(m.opt_num(1).value_or(0));
        std::string este = m.text(2);
        if (este != dia) {
          if (del_dia > 0) dias[dia] += del_dia;
          dia = std::move(este);
          del_dia = 0;
        }
        ++del_dia;
      }
      if (del_dia > 0) dias[dia] += del_dia;
    }
    r.total_ingresos = de_centavos(ingresos);
    r.total_egresos = de_centavos(egresos);
  }
  const auto inicio = inicio_de_pagina(dias, filas_antes_de_pagina(r.pagina, r.por_pagina), fin.value_or(""));
  if (!inicio) return r;
  std::vector<std::unique_ptr<MovimientosDeUnConjunto>> conjuntos;
  for (const char* sql : kConjuntos)
    conjuntos.push_back(std::make_unique<MovimientosDeUnConjunto>(*db, sql, a, inicio->antes_de));
  for (int64_t k = 0; k < inicio->saltar + r.por_pagina; ++k) {
    MovimientosDeUnConjunto* primero = nullptr;
    for (auto& c : conjuntos)
      if (c->actual() && (!primero || antes_en_el_libro(*c->actual(), *primero->actual()))) primero = c.get();
    if (!primero) break;
    MovimientoLibro m = primero->tomar();
    if (k < inicio->saltar) continue;
    m.ingreso = round_cents(m.ingreso);
    m.egreso = round_cents(m.egreso);
    r.movimientos.push_back(std::move(m));
  }
  return r;
}

}  // namespace

void register_libro_movimientos(CommandRegistry& reg) {
  reg.add(Declaracion{"listar_libro_movimientos", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes", kSinPermisoReportes),
          listar_libro_movimientos);
}

}  // namespace pos
