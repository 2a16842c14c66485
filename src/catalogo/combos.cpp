// Combo structure (groups and components) and the stock of fixed combos.
#include "catalogo/combos.hpp"

#include <cmath>
#include <map>

#include "db/fallos_de_registro.hpp"
#include "db/filas_productos.hpp"
#include "records/catalogo.hpp"
#include "util/money.hpp"
#include "util/xlsx_reader.hpp"

namespace pos {

namespace {

struct ListarComboGruposArgs {
  int64_t producto_padre_id{};
  POS_RECORD(ListarComboGruposArgs, POS_ALL, POS_REQ(producto_padre_id))
};

// The read goes through `lectura()`, not the lock that the save takes. The product is not checked
// first, so an id with no groups, or one that does not exist, gives an empty list and no error.
// Groups with the same `orden` come out by id, which keeps the order stable between calls.
Result<std::vector<ComboGrupo>> listar_combo_grupos(Context& ctx, ListarComboGruposArgs args) {
  auto& padre = args.producto_padre_id;
  auto db = ctx.db->lectura();
  auto st = db->prepare(std::string("SELECT ") + filas::kColumnasComboGrupo +
                        " FROM producto_componente_grupos WHERE producto_padre_id = ?1 ORDER BY orden, id");
  st.bind(1, padre);
  std::vector<ComboGrupo> out;
  while (st.step()) out.push_back(filas::leer_combo_grupo(st));
  return out;
}

struct ListarComboComponentesArgs {
  int64_t producto_padre_id{};
  POS_RECORD(ListarComboComponentesArgs, POS_ALL, POS_REQ(producto_padre_id))
};

// The inner join brings in the data of the child product, so a component row whose product no
// longer exists is left out of the list.
Result<std::vector<ComboComponente>> listar_combo_componentes(Context& ctx, ListarComboComponentesArgs args) {
  auto& padre = args.producto_padre_id;
  auto db = ctx.db->lectura();
  // Components outside any group first (NULL sorts first), then by group id.
  auto st = db->prepare(std::string("SELECT ") + filas::kColumnasComboComponente + R"(
      FROM producto_componentes pc INNER JOIN productos p ON p.id = pc.producto_hijo_id
      WHERE pc.producto_padre_id = ?1 ORDER BY pc.grupo_id, pc.orden, pc.id)");
  st.bind(1, padre);
  std::vector<ComboComponente> out;
  while (st.step()) out.push_back(filas::leer_combo_componente(st));
  return out;
}

struct GuardarComboEstructuraArgs {
  int64_t producto_padre_id{};
  std::vector<ComboGrupo> grupos{};
  std::vector<ComboComponente> componentes{};
  POS_RECORD(GuardarComboEstructuraArgs, POS_ALL, POS_REQ(producto_padre_id), POS_REQ(grupos), POS_REQ(componentes))
};

// Takes the writing lock and holds it while the whole structure is replaced. The lists sent are
// the complete new structure, not a change to the stored one: whatever they leave out is deleted,
// and two empty lists leave the product without groups or components.
Result<std::nullptr_t> guardar_combo_estructura(Context& ctx, GuardarComboEstructuraArgs args) {
  auto db = ctx.db->lock();
  if (auto r = reemplazar_estructura_combo(*db, args.producto_padre_id, args.grupos, args.componentes); !r)
    return fail(r.error());
  return nullptr;
}

// A NULL type reads as SIMPLE. An unknown id throws instead of returning a failure:
// calcular_stock_combo turns that into a not-found error, while info_combo_resumen calls this
// outside its try and lets it pass to its own caller.
std::string tipo_de_producto(Conn& c, int64_t id) {
  auto t = c.prepare("SELECT COALESCE(tipo_producto, 'SIMPLE') FROM productos WHERE id = ?1");
  t.bind(1, id);
  if (!t.step()) throw FilaNoEncontrada("Producto no encontrado");
  return t.text(0);
}

struct StockComboArgs {
  int64_t producto_padre_id{};
  POS_RECORD(StockComboArgs, POS_ALL, POS_REQ(producto_padre_id))
};

Result<std::optional<double>> stock_combo(Context& ctx, StockComboArgs args) {
  auto& padre = args.producto_padre_id;
  auto db = ctx.db->lectura();
  return calcular_stock_combo(*db, padre);
}

struct InfoComboResumenArgs {
  int64_t producto_id{};
  POS_RECORD(InfoComboResumenArgs, POS_ALL, POS_REQ(producto_id))
};

Result<ResumenCombo> info_combo_resumen(Context& ctx, InfoComboResumenArgs args) {
  auto& id = args.producto_id;
  auto db = ctx.db->lectura();
  std::string tipo = tipo_de_producto(*db, id);
  auto s = calcular_stock_combo(*db, id);
  if (!s) return fail(s.error());
  int64_t total = 0;
  try {
    // Counts rows, not distinct products: a child listed in two groups adds 2. A database error
    // here gives a total of 0 instead of failing the summary.
    total = db->scalar_i64("SELECT COUNT(*) FROM producto_componentes WHERE producto_padre_id = ?1", id).value_or(0);
  } catch (const DbError&) {
    total = 0;
  }
  bool es_combo = tipo == "COMBO_FIJO" || tipo == "COMBO_FLEXIBLE";
  // The stock inside `*s` is itself optional. It is empty for COMBO_FLEXIBLE, even though
  // `es_combo` is true for it.
  return ResumenCombo{tipo, es_combo, *s, total};
}

}  // namespace

// All components are checked before the transaction opens, so a rejected one leaves the stored
// structure as it was. Groups are inserted before components because a component needs the new id
// of its group.
Result<void> reemplazar_estructura_combo(Conn& c, int64_t padre, const std::vector<ComboGrupo>& grupos,
                                         const std::vector<ComboComponente>& componentes) {
  Conn* db = &c;
  for (const auto& k : componentes) {
    // Only direct containment is looked at here: a child that is itself a combo is not followed
    // further.
    if (k.producto_hijo_id == padre) return fail(TipoError::Invalido, "Un combo no puede contener a si mismo como componente");
    if (k.cantidad <= 0) return fail(TipoError::Invalido, "Componente con cantidad inválida: " + decimal_corto(k.cantidad));
    if (auto e = primer_importe_invalido(
            {{"La cantidad del componente", k.cantidad}, {"El precio extra del componente", k.precio_extra}}))
      return fail(TipoError::Invalido, *e);
  }
  Transaction tx(*db);
  // Component rows carry group ids, so they are removed before the groups they point to.
  db->run("DELETE FROM producto_componentes WHERE producto_padre_id = ?1", padre);
  db->run("DELETE FROM producto_componente_grupos WHERE producto_padre_id = ?1", padre);
  // The ids the caller gave its groups stand for the rows inserted now.
  std::map<int64_t, int64_t> nuevo_id;
  for (const auto& g : grupos) {
    db->run(R"(INSERT INTO producto_componente_grupos (producto_padre_id, nombre, minimo, maximo, orden)
               VALUES (?1, ?2, ?3, ?4, ?5))",
            padre, g.nombre, g.minimo, g.maximo, g.orden);
    // The new id has to be read straight after its own insert, before another one replaces it. If
    // a group arrives with id 7 and is stored as 31, a component sent with `grupo_id` 7 is written
    // with 31. A group sent without an id gets no entry here.
    if (g.id) nuevo_id[*g.id] = db->last_insert_id();
  }
  for (const auto& k : componentes) {
    std::optional<int64_t> grupo = k.grupo_id;
    if (grupo) {
      auto it = nuevo_id.find(*grupo);
      if (it != nuevo_id.end()) grupo = it->second;
    }
    // A label that is blank once trimmed is stored as NULL, the same as no label.
    std::optional<std::string> etiqueta;
    if (k.etiqueta) {
      std::string t = recortar_blancos(*k.etiqueta);
      if (!t.empty()) etiqueta = std::move(t);
    }
    db->run(R"(INSERT INTO producto_componentes
               (producto_padre_id, producto_hijo_id, cantidad, grupo_id, orden, precio_extra, etiqueta)
               VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))",
            padre, k.producto_hijo_id, k.cantidad, grupo, k.orden, k.precio_extra > 0 ? k.precio_extra : 0.0, etiqueta);
  }
  tx.commit();
  return {};
}

namespace {

// One component product of a fixed combo: how much of it one combo takes and
// what there is of it.
struct ComponenteEnStock {
  double cantidad = 0;
  double stock_actual = 0;
  bool no_controla_stock = false;
  bool es_servicio = false;
  POS_RECORD(ComponenteEnStock, POS_ALL, POS_REQ(cantidad), POS_REQ(stock_actual), POS_REQ(no_controla_stock),
             POS_REQ(es_servicio))
};

}  // namespace

// An empty optional means the product is not a COMBO_FIJO, which differs from 0. The result is the
// smallest number of whole combos that any counted component allows: with stock 10 at 3 per combo
// and stock 5 at 1 per combo, the candidates are 3 and 5, so it is 3. Exceptions become failed
// results here, so callers test the result.
Result<std::optional<double>> calcular_stock_combo(Conn& c, int64_t producto_id) {
  try {
    if (tipo_de_producto(c, producto_id) != "COMBO_FIJO") return std::optional<double>();
    // A product listed in several rows of the combo is taken from stock once per
    // row on each sale, so its rows are summed before dividing.
    auto st = c.prepare(R"(SELECT SUM(pc.cantidad) AS cantidad, p.stock_actual,
                           COALESCE(p.no_controla_stock, 0) AS no_controla_stock,
                           COALESCE(p.es_servicio, 0) AS es_servicio
                           FROM producto_componentes pc INNER JOIN productos p ON p.id = pc.producto_hijo_id
                           WHERE pc.producto_padre_id = ?1 AND pc.cantidad > 0
                           GROUP BY pc.producto_hijo_id)");
    st.bind(1, producto_id);
    std::optional<double> menor;
    while (st.step()) {
      auto k = filas::leer<ComponenteEnStock>(st, filas::Rigor::Libre);
      // Services and products without stock control set no limit. If every component is skipped,
      // `menor` stays empty and the result is 0.
      if (k.no_controla_stock || k.es_servicio) continue;
      // The query keeps only quantities above zero, so the divisor is positive. Negative stock
      // gives a negative candidate: -1 at 2 per combo floors to -1.
      double candidato = std::floor(k.stock_actual / k.cantidad);
      if (!menor || candidato < *menor) menor = candidato;
    }
    // Adding 0.0 turns a negative zero into plain 0 and changes no other value.
    return std::optional<double>(menor.value_or(0.0) + 0.0);
  } catch (const CommandError& e) {
    return fail(TipoError::Invalido, e.what());
  } catch (const FilaNoEncontrada& e) {
    return fail(Error::no_encontrado(e.what()));
  } catch (const DbError& e) {
    return fail(TipoError::Interno, e.what());
  }
}

// The save is the one command not declared `solo_lectura`, in line with its use of the writing
// lock. It and the summary require the permission gestionar_productos, the others just a session,
// and only the two listings are declared `desde_red`.
void register_combos(CommandRegistry& reg) {
  reg.add(Declaracion{"listar_combo_grupos", Modo::Sync, Area::Catalogo}.con_sesion().desde_red().solo_lectura(), listar_combo_grupos);
  reg.add(Declaracion{"listar_combo_componentes", Modo::Sync, Area::Catalogo}.con_sesion().desde_red().solo_lectura(), listar_combo_componentes);
  reg.add(Declaracion{"guardar_combo_estructura", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), guardar_combo_estructura);
  reg.add(Declaracion{"stock_combo", Modo::Sync, Area::Catalogo}.con_sesion().solo_lectura(), stock_combo);
  reg.add(Declaracion{"info_combo_resumen", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos").solo_lectura(), info_combo_resumen);
}

}  // namespace pos
