// The serials of a product that requires them move where its stock moves.
#include "catalogo/series.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "inventario/inventario_movimientos.hpp"
#include "reglas/acciones_compra.hpp"
#include "util/texto.hpp"
#include "util/money.hpp"
#include "util/etiquetas_codigo.hpp"

namespace pos::series {

namespace {

// The whole number of units, or nothing when the quantity is not whole: a
// unit told by its serial cannot be split.
std::optional<int64_t> unidades_enteras(double unidades) {
  // The tolerance absorbs the rounding left by multiplying quantities and factors: 2.9999999
  // counts as 3, while 2.5 gives nothing. Zero is a valid count; negative quantities are not.
  const double r = std::round(unidades);
  if (std::fabs(unidades - r) > 1e-6 || r < 0) return std::nullopt;
  return static_cast<int64_t>(r);
}

std::string en_plural(int64_t n) { return n == 1 ? "1 serie" : fmt::format("{} series", n); }

// The texts given, normalised, blanks dropped, or the refusal of the first one
// repeated; `donde` names the document ("la venta", "la compra").
Result<std::vector<std::string>> sin_repetir(const std::optional<std::vector<std::string>>& seriales,
                                             std::string_view donde) {
  // The vector keeps the order in which the serials were given; the set only spots repetitions. No
  // list at all gives an empty result, not a refusal.
  std::vector<std::string> out;
  std::set<std::string> vistas;
  if (seriales)
    for (const auto& s : *seriales) {
      // Normalised before comparing, so "ab1" and " AB1 " in one list are the same serial and are
      // refused as repeated.
      auto n = normalizada(s);
      if (n.empty()) continue;
      if (!vistas.insert(n).second) return fail(TipoError::Invalido, fmt::format("La serie {} está repetida en {}.", n, donde));
      out.push_back(std::move(n));
    }
  return out;
}

}  // namespace

// The one form in which serials are stored and compared. Code that writes or looks up a serial has
// to pass through here, or the exact comparisons in the queries below will miss it.
std::string normalizada(std::string_view s) { return a_mayusculas(recortar_blancos(s)); }

// An unknown product counts as one that needs no serial.
bool requiere_serie(Conn& c, int64_t producto_id) {
  return c.scalar_i64("SELECT COALESCE(requiere_serie, 0) FROM productos WHERE id = ?1", producto_id).value_or(0) != 0;
}

// Marks the serials one at a time and opens no transaction of its own. A refusal at the third
// leaves the first two marked, so the caller must run it inside a transaction and drop that on
// failure.
Result<void> vender(Conn& c, const UnidadesVendidas& l) {
  // For a product not told by serial, serials that were sent are ignored and not refused.
  if (!requiere_serie(c, l.producto_id)) return {};
  const auto n = unidades_enteras(l.unidades);
  if (!n)
    return fail(TipoError::Invalido, fmt::format("'{}' se vende por unidades enteras: cada unidad lleva su número de serie.", l.producto_nombre));
  auto seriales = sin_repetir(l.seriales ? *l.seriales : std::nullopt, "la venta");
  if (!seriales) return fail(seriales.error());
  // The count must match exactly, neither fewer nor more. It is tested before any row is touched.
  if (static_cast<int64_t>(seriales->size()) != *n)
    return fail(TipoError::Invalido, fmt::format("'{}' se vende por número de serie: escoja o escanee {} (una por unidad); indicó {}.",
                            l.producto_nombre, en_plural(*n), seriales->size()));
  for (const auto& s : *seriales) {
    // This read only serves to give the precise reason: not registered, already sold, or in some
    // other state. The update below is what decides.
    auto estado = c.scalar_text("SELECT estado FROM numeros_serie WHERE producto_id = ?1 AND serial = ?2", l.producto_id, s);
    if (!estado) return fail(TipoError::Invalido, fmt::format("La serie {} no está registrada para '{}'.", s, l.producto_nombre));
    if (*estado == "VENDIDO") return fail(TipoError::Conflicto, fmt::format("La serie {} de '{}' ya fue vendida.", s, l.producto_nombre));
    // The state is checked again by the update, under the same lock.
    c.run(R"(UPDATE numeros_serie SET estado = 'VENDIDO', venta_id = ?1, venta_detalle_id = ?2, cliente_id = ?3,
               cliente_nombre = (SELECT nombre FROM clientes WHERE id = ?3), fecha_venta = datetime('now','localtime')
             WHERE producto_id = ?4 AND serial = ?5 AND estado = 'DISPONIBLE')",
          l.venta_id, l.venta_detalle_id, l.cliente_id, l.producto_id, s);
    // No row changed means the serial was in a state other than DISPONIBLE, such as DEVUELTO,
    // which the test for VENDIDO let through.
    if (c.changes() != 1)
      return fail(TipoError::Invalido, fmt::format("La serie {} de '{}' no está disponible (estado: {}).", s, l.producto_nombre, etiqueta_codigo(*estado)));
  }
  return {};
}

// Deals the serials sent per product out to the sale lines of that product, in line order. The
// last line takes all that remain, so a surplus stays visible: with lines of 2 and 1 units and 4
// serials, the first gets 2 and the last 2, one more than vender accepts for it.
void repartir(std::vector<VentaDetalle>& lineas, const std::vector<SeriesDeProducto>& series) {
  for (const auto& sp : series) {
    // Pointers into lineas stay valid because the vector is not resized here, and writing through
    // them fills the caller's lines.
    std::vector<VentaDetalle*> suyas;
    for (auto& d : lineas)
      if (d.producto_id == sp.producto_id) suyas.push_back(&d);
    std::size_t siguiente = 0;
    for (std::size_t i = 0; i < suyas.size(); ++i) {
      auto& d = *suyas[i];
      // In base units: a quantity of 2 with factor 6 needs 12 serials.
      const double unidades = d.cantidad * d.factor_unidad.value_or(1.0);
      // The min keeps the unsigned subtraction from wrapping round, and the max turns a negative
      // quantity into 0 before the cast, which is undefined for negative values.
      const std::size_t n = i + 1 == suyas.size()
                                ? sp.seriales.size() - std::min(siguiente, sp.seriales.size())
                                : static_cast<std::size_t>(std::max(0.0, std::round(unidades)));
      std::vector<std::string> propias;
      for (std::size_t k = 0; k < n && siguiente < sp.seriales.size(); ++k) propias.push_back(sp.seriales[siguiente++]);
      // Replaces whatever list the line had. When the serials run out early, the lines after that
      // get an empty one.
      d.series = std::move(propias);
    }
  }
}

// Sorts the serials of a combo line by component and then sells each component through vender,
// which checks counts and states. As there, the caller's transaction has to undo the components
// already marked when a later one fails.
Result<void> vender_combo(Conn& c, const ComboVendido& l) {
  // The components told by serial, in the order of the line, each once.
  std::vector<ComboVendido::Componente> por_serie;
  for (const auto& k : l.componentes) {
    if (!requiere_serie(c, k.producto_id)) continue;
    // A component listed twice is merged, 1 and 2 units becoming 3. Two separate entries would
    // fail, because the serials would all go to the first and neither count would match.
    auto it = std::find_if(por_serie.begin(), por_serie.end(), [&](const auto& e) { return e.producto_id == k.producto_id; });
    if (it == por_serie.end()) por_serie.push_back(k);
    else it->unidades += k.unidades;
  }
  if (por_serie.empty()) return {};
  auto lista = sin_repetir(l.seriales ? *l.seriales : std::nullopt, "la venta");
  if (!lista) return fail(lista.error());
  // Each entry starts as an empty list and not as an absent one, since the loop below appends
  // straight through the optional.
  std::vector<std::optional<std::vector<std::string>>> de_cada(por_serie.size(), std::vector<std::string>{});
  for (const auto& s : *lista) {
    bool puesta = false;
    // The first component, in line order, that has the serial registered takes it, in whatever
    // state it is; vender judges the state later.
    for (std::size_t i = 0; i < por_serie.size() && !puesta; ++i)
      if (c.scalar_i64("SELECT id FROM numeros_serie WHERE producto_id = ?1 AND serial = ?2", por_serie[i].producto_id, s)) {
        de_cada[i]->push_back(s);
        puesta = true;
      }
    if (!puesta)
      return fail(Error::invalido(fmt::format("La serie {} no está registrada para ningún componente de '{}'.", s,
                                              l.combo_nombre)));
  }
  for (std::size_t i = 0; i < por_serie.size(); ++i) {
    // Only used in the messages of vender.
    const std::string nombre =
        c.scalar_text("SELECT nombre FROM productos WHERE id = ?1", por_serie[i].producto_id).value_or("");
    auto r = vender(c, {.producto_id = por_serie[i].producto_id, .producto_nombre = nombre,
                        .unidades = por_serie[i].unidades, .seriales = &de_cada[i], .venta_id = l.venta_id,
                        .venta_detalle_id = l.venta_detalle_id, .cliente_id = l.cliente_id});
    if (!r) return r;
  }
  return {};
}

// Clears all the data of the sale along with the state. The condition on VENDIDO leaves other
// states alone and makes a second call harmless.
void volver_a_disponible(Conn& c, int64_t serie_id) {
  c.run(R"(UPDATE numeros_serie SET estado = 'DISPONIBLE', venta_id = NULL, venta_detalle_id = NULL, cliente_id = NULL,
             cliente_nombre = NULL, fecha_venta = NULL WHERE id = ?1 AND estado = 'VENDIDO')",
        serie_id);
}

void devolver_de_venta(Conn& c, int64_t venta_id) {
  // The ids are collected first, so the updates do not change the very rows the query is still
  // walking through.
  std::vector<int64_t> ids;
  {
    // Only products that require a serial now: one marked sold by hand on another product stays
    // sold when its sale is undone.
    auto st = c.prepare(R"(SELECT ns.id FROM numeros_serie ns JOIN productos p ON p.id = ns.producto_id
                           WHERE ns.venta_id = ?1 AND ns.estado = 'VENDIDO' AND p.requiere_serie = 1)");
    st.bind_all(venta_id);
    while (st.step()) ids.push_back(st.i64(0));
  }
  for (int64_t id : ids) volver_a_disponible(c, id);
}

namespace {

// The units of one product told by serial that a return gives back from one
// sale line: the line's own product, or one component of a combo line.
struct Tramo {
  int64_t venta_detalle_id = 0;
  // On a combo line this is the component, not the combo.
  int64_t producto_id = 0;
  double unidades = 0;
};

// The tramos of the parts given back: a line of a product told by serial as
// it is; a combo line, each of its components told by serial in proportion
// to the combo units given back (as its stock comes back).
std::vector<Tramo> tramos_de(Conn& c, const std::vector<UnidadesDevueltas>& partes) {
  std::vector<Tramo> out;
  for (const auto& p : partes) {
    const auto producto = c.scalar_i64("SELECT producto_id FROM venta_detalles WHERE id = ?1", p.venta_detalle_id);
    if (!producto) continue;
    // A line whose own product is told by serial is settled here and is not searched for
    // components.
    if (requiere_serie(c, *producto)) {
      out.push_back({p.venta_detalle_id, *producto, p.unidades});
      continue;
    }
    // Sold units in base units, the scale the division below expects of p.unidades. If a line sold
    // 4 combos holding 8 units of a component and 1 is returned, 8 * 1 / 4 = 2 units come back.
    const double vendidas =
        c.scalar_num("SELECT cantidad * COALESCE(factor_unidad, 1) FROM venta_detalles WHERE id = ?1", p.venta_detalle_id)
            .value_or(0);
    // Keeps the proportion from dividing by zero.
    if (vendidas <= kEps) continue;
    // A component stored in several rows of the line is added up, so it yields one tramo.
    auto st = c.prepare(R"(SELECT producto_hijo_id, SUM(cantidad) FROM venta_detalle_combo WHERE venta_detalle_id = ?1
                           GROUP BY producto_hijo_id ORDER BY MIN(id))");
    st.bind_all(p.venta_detalle_id);
    std::vector<std::pair<int64_t, double>> hijos;
    while (st.step()) hijos.emplace_back(st.i64(0), st.num(1));
    for (const auto& [hijo, cantidad] : hijos)
      if (requiere_serie(c, hijo)) out.push_back({p.venta_detalle_id, hijo, cantidad * p.unidades / vendidas});
  }
  return out;
}

}  // namespace

// Picks the serials of all the tramos first and frees them only after the last check, so a refusal
// leaves each one as it was. With no serials named it chooses by itself; with some named, they
// must be exactly the returned ones.
Result<void> devolver_de_lineas(Conn& c, const std::vector<UnidadesDevueltas>& partes,
                                const std::optional<std::vector<std::string>>& seriales) {
  const auto tramos = tramos_de(c, partes);
  if (tramos.empty()) return {};
  auto nombradas = sin_repetir(seriales, "la devolución");
  if (!nombradas) return fail(nombradas.error());
  // The named serials still to be found. Each match removes one, so what is left at the end was
  // not sold on these lines or is back already.
  std::set<std::string> pedidas(nombradas->begin(), nombradas->end());
  int64_t total = 0;
  std::vector<int64_t> ids;
  for (const auto& t : tramos) {
    // A combo share can be fractional: 3 units across 2 combos give 1.5 when one is returned,
    // which is refused.
    const auto n = unidades_enteras(t.unidades);
    if (!n) return fail(TipoError::Invalido, "Un producto con número de serie se devuelve por unidades enteras.");
    total += *n;
    auto st = c.prepare(R"(SELECT id, serial FROM numeros_serie
                           WHERE venta_detalle_id = ?1 AND producto_id = ?2 AND estado = 'VENDIDO' ORDER BY serial)");
    st.bind_all(t.venta_detalle_id, t.producto_id);
    int64_t tomadas = 0;
    while (st.step()) {
      // With none named, the first n in serial order are taken, and finding fewer is accepted.
      if (nombradas->empty()) {
        // A line sold before its serials were kept may hold fewer than it sold.
        if (tomadas++ < *n) ids.push_back(st.i64(0));
      } else if (pedidas.erase(st.text(1)) > 0) {
        ids.push_back(st.i64(0));
      }
    }
  }
  // Tested before the count, so a wrong serial is named to the user instead of being reported as a
  // mismatch in number.
  if (!pedidas.empty())
    return fail(TipoError::Conflicto, fmt::format("La serie {} no fue vendida en esta venta o ya fue devuelta.", *pedidas.begin()));
  // Compared with the sum over all tramos, because the serials arrive as one list for the whole
  // return.
  if (!nombradas->empty() && static_cast<int64_t>(nombradas->size()) != total)
    return fail(TipoError::Invalido, fmt::format("Indique {} de las unidades devueltas; indicó {}.", en_plural(total), nombradas->size()));
  for (int64_t id : ids) volver_a_disponible(c, id);
  return {};
}

// The counterpart of vender for purchases, with the same demand of one serial per whole unit. It
// also inserts one by one with no transaction of its own, so the caller's must undo a batch
// refused halfway.
Result<void> ingresar_de_compra(Conn& c, int64_t producto_id, const std::string& producto_nombre, double unidades,
                                const std::optional<std::vector<std::string>>& seriales, int64_t compra_id) {
  if (!requiere_serie(c, producto_id)) return {};
  const auto n = unidades_enteras(unidades);
  if (!n)
    return fail(TipoError::Invalido, fmt::format("'{}' se compra por unidades enteras: cada unidad lleva su número de serie.", producto_nombre));
  auto lista = sin_repetir(seriales, "la compra");
  if (!lista) return fail(lista.error());
  if (static_cast<int64_t>(lista->size()) != *n)
    return fail(TipoError::Invalido, fmt::format("'{}' se registra por número de serie: indique {} (una por unidad comprada); indicó {}.",
                            producto_nombre, en_plural(*n), lista->size()));
  for (const auto& s : *lista) {
    // Any state counts: a serial of this product that was sold or sent back is still registered.
    // The same text under another product does not clash here.
    if (c.scalar_i64("SELECT id FROM numeros_serie WHERE producto_id = ?1 AND serial = ?2", producto_id, s))
      return fail(TipoError::Conflicto, fmt::format("La serie {} de '{}' ya está registrada.", s, producto_nombre));
    c.run("INSERT INTO numeros_serie (producto_id, serial, compra_id) VALUES (?1, ?2, ?3)", producto_id, s, compra_id);
  }
  return {};
}

void retirar_de_compra(Conn& c, int64_t compra_id, int64_t producto_id, double unidades) {
  if (!requiere_serie(c, producto_id)) return;
  // Rounds down instead of refusing: 2.5 withdraws 2. The small addition keeps 2.9999999 from
  // falling to 2.
  const auto n = static_cast<int64_t>(std::floor(unidades + 1e-6));
  if (n <= 0) return;
  // Units already sold are left alone, and if fewer than n are available only those change,
  // without an error. The row is kept, in a state that vender will not sell.
  c.run(R"(UPDATE numeros_serie SET estado = 'DEVUELTO' WHERE id IN (
             SELECT id FROM numeros_serie WHERE compra_id = ?1 AND producto_id = ?2 AND estado = 'DISPONIBLE'
             ORDER BY serial LIMIT ?3))",
        compra_id, producto_id, n);
}

// There is no lookup beforehand: the insert itself is the test, and a database error that
// tolerar_fallo lets pass comes back as false. The serial has to arrive normalised, as
// registrar_series sends it.
bool registrar_a_mano(Conn& c, int64_t producto_id, const std::string& serial, std::optional<int64_t> compra_id) {
  try {
    c.run("INSERT INTO numeros_serie (producto_id, serial, compra_id) VALUES (?1, ?2, ?3)", producto_id, serial, compra_id);
    return true;
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return false;
  }
}

namespace {

struct SerieGuardada {
  std::string serial;
  std::string estado;
  std::string producto;
  bool requiere_serie = false;
};

// Nothing comes back when the id is unknown; both manual operations turn that into a not-found
// refusal.
std::optional<SerieGuardada> leer_serie(Conn& c, int64_t serie_id) {
  auto st = c.prepare(R"(SELECT ns.serial, ns.estado, p.nombre, COALESCE(p.requiere_serie, 0)
                         FROM numeros_serie ns JOIN productos p ON p.id = ns.producto_id WHERE ns.id = ?1)");
  st.bind_all(serie_id);
  if (!st.step()) return std::nullopt;
  return SerieGuardada{st.text(0), st.text(1), st.text(2), st.i64(3) != 0};
}

}  // namespace

Result<void> marcar_vendida_a_mano(Conn& c, const VendidaAMano& v) {
  const auto s = leer_serie(c, v.serie_id);
  if (!s) return fail(Error::no_encontrado("Serie no encontrada"));
  // This path changes no stock, so products told by serial are sent to the sale itself; otherwise
  // the unit would be sold and still counted on the shelf.
  if (s->requiere_serie)
    return fail(Error::invalido(fmt::format(
        "La serie {} de '{}' se vende con su venta: escójala en la línea de la venta al cobrar, que también descuenta "
        "la unidad del stock.",
        s->serial, s->producto)));
  // Only an available serial is sold; a second sale finds it sold and changes nothing.
  c.run(R"(UPDATE numeros_serie SET estado = 'VENDIDO', venta_id = ?1, venta_detalle_id = ?2, cliente_id = ?3,
             cliente_nombre = ?4, fecha_venta = datetime('now','localtime')
           WHERE id = ?5 AND estado = 'DISPONIBLE')",
        v.venta_id, v.venta_detalle_id, v.cliente_id, v.cliente_nombre, v.serie_id);
  return {};
}

Result<void> devolver_a_mano(Conn& c, int64_t serie_id) {
  const auto s = leer_serie(c, serie_id);
  if (!s) return fail(Error::no_encontrado("Serie no encontrada"));
  // The rule answers with the text of its refusal, or nothing when the return is allowed.
  if (auto no = reglas::negativa_devolver_serie(s->estado, s->requiere_serie)) return fail(Error::invalido(*no));
  volver_a_disponible(c, serie_id);
  return {};
}

// Raises the stock until it covers the available serials, and never lowers it: 5 available with a
// stock of 3 adds 2, while 3 available with a stock of 5 changes nothing. It counts rows in the
// table, so it has to run after the new serials are inserted.
void cubrir_stock_con_series(Conn& c, int64_t producto_id, const std::string& usuario) {
  if (!requiere_serie(c, producto_id)) return;
  // Either flag makes the sum non-zero and ends the call: services and products without stock
  // control get no movement. An unknown product counts as one of them.
  if (c.scalar_i64("SELECT COALESCE(es_servicio, 0) + COALESCE(no_controla_stock, 0) FROM productos WHERE id = ?1",
                   producto_id)
          .value_or(1) != 0)
    return;
  const double disponibles = static_cast<double>(
      c.scalar_i64("SELECT COUNT(*) FROM numeros_serie WHERE producto_id = ?1 AND estado = 'DISPONIBLE'", producto_id)
          .value_or(0));
  // Read before the addition, because the movement below records it as the stock there was.
  const double stock = leer_stock_producto(c, producto_id).value_or(0);
  const double faltan = disponibles - stock;
  if (faltan <= kEps) return;
  sumar_stock_producto(c, producto_id, faltan);
  insertar_movimiento(c, {.producto_id = producto_id, .tipo = "ENTRADA", .cantidad = faltan, .stock_anterior = stock,
                          .stock_nuevo = stock + faltan, .usuario = usuario, .motivo = "Ingreso de unidades con número de serie"});
}

}  // namespace pos::series
