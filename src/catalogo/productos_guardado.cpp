// Saving a product from its form as one unit: the product row with its list
// prices, sale units, purchase presentations, pending expiry batches and combo
// structure. Sent as separate commands, a failure after the row was written
// left a product the form still believed new, and a second save made it twice.
#include "catalogo/combos.hpp"
#include "catalogo/listas_precios.hpp"
#include "catalogo/productos.hpp"

namespace pos {

namespace {

// A batch typed on the form of a product that is not stored yet.
struct LotePendiente {
  std::optional<std::string> lote;
  std::optional<std::string> fecha_elaboracion;
  std::string fecha_caducidad;
  double cantidad = 0;
  POS_RECORD(LotePendiente, POS_ALL, POS_OPT(lote), POS_OPT(fecha_elaboracion), POS_REQ(fecha_caducidad),
             POS_REQ(cantidad))
};

struct EstructuraCombo {
  std::vector<ComboGrupo> grupos;
  std::vector<ComboComponente> componentes;
  POS_RECORD(EstructuraCombo, POS_ALL, POS_REQ(grupos), POS_REQ(componentes))
};

// The stored product's id, and what the form should know of the parts that
// were left out (their failure does not undo the product).
struct ProductoGuardado {
  int64_t id = 0;
  std::vector<std::string> avisos;
  POS_RECORD(ProductoGuardado, POS_ALL, POS_REQ(id), POS_REQ(avisos))
};

struct GuardarProductoCompletoArgs {
  Producto producto{};
  std::optional<std::vector<PrecioProducto>> precios{};
  std::optional<std::vector<json>> unidades{};
  std::optional<std::vector<ProductoPresentacion>> presentaciones{};
  std::optional<std::vector<LotePendiente>> lotes{};
  std::optional<EstructuraCombo> combo{};
  POS_RECORD(GuardarProductoCompletoArgs, POS_ALL, POS_REQ(producto), POS_OPT(precios), POS_OPT(unidades),
             POS_OPT(presentaciones), POS_OPT(lotes), POS_OPT(combo))
};

bool es_combo(const std::string& tipo) { return tipo == "COMBO_FIJO" || tipo == "COMBO_FLEXIBLE"; }

// Runs one secondary part inside its own savepoint: its failure rolls back
// that part alone and becomes a notice. A failure that means the whole
// transaction is lost is thrown on.
template <class F>
void parte_tolerada(Conn& c, std::vector<std::string>& avisos, const std::string& nombre, F&& paso) {
  std::string error;
  try {
    Transaction sp(c);
    auto r = paso();
    if (r) {
      sp.commit();
      return;
    }
    error = r.error().texto();
  } catch (const DbError& e) {
    tolerar_fallo(e);
    error = e.what();
  }
  avisos.push_back(nombre + ": " + error);
}

// Creates or updates the product and every part the form sent, in one
// transaction. The row, its prices and the combo structure stand or fall
// together; the sale units, the purchase presentations and the pending
// batches are kept apart, each failure reported in `avisos`. A part that is
// absent is not touched.
Result<ProductoGuardado> guardar_producto_completo(Context& ctx, GuardarProductoCompletoArgs args) {
  auto& p = args.producto;
  auto db = ctx.db->lock();
  Transaction tx(*db);

  costo_que_puede_fijar(ctx, *db, p);
  ProductoGuardado out;
  if (p.id) {
    if (auto r = actualizar_fila_producto(*db, p); !r) return fail(r.error());
    out.id = *p.id;
  } else {
    auto id = insertar_producto(*db, p);
    if (!id) return fail(id.error());
    out.id = *id;
  }

  if (args.presentaciones) {
    auto lista = *args.presentaciones;
    for (auto& x : lista) x.producto_id = out.id;
    parte_tolerada(*db, out.avisos, "Presentaciones de compra",
                   [&] { return reemplazar_presentaciones_producto(*db, out.id, lista); });
  }
  if (args.precios) {
    if (auto r = reemplazar_precios_producto(*db, out.id, *args.precios); !r) return fail(r.error());
  }
  if (args.unidades) {
    parte_tolerada(*db, out.avisos, "Presentaciones de venta",
                   [&] { return reemplazar_unidades_producto(*db, out.id, *args.unidades); });
  }
  if (args.lotes && p.requiere_caducidad) {
    for (const auto& l : *args.lotes) {
      parte_tolerada(*db, out.avisos, "Lote " + l.lote.value_or(l.fecha_caducidad), [&]() -> Result<void> {
        auto r = insertar_lote_caducidad(*db, out.id, l.lote, l.fecha_caducidad, l.cantidad, std::nullopt,
                                         std::nullopt, l.fecha_elaboracion);
        if (!r) return fail(r.error());
        return {};
      });
    }
  }
  if (args.combo && es_combo(p.tipo_producto)) {
    auto grupos = args.combo->grupos;
    auto componentes = args.combo->componentes;
    for (auto& g : grupos) g.producto_padre_id = out.id;
    for (auto& k : componentes) k.producto_padre_id = out.id;
    if (auto r = reemplazar_estructura_combo(*db, out.id, grupos, componentes); !r)
      return fail(r.error().con_prefijo("Error guardando combo: "));
  }
  tx.commit();
  return out;
}

}  // namespace

namespace detalle {
void register_productos_guardado(CommandRegistry& reg) {
  reg.add(Declaracion{"guardar_producto_completo", Modo::Sync, Area::Catalogo}.responde_resultado("the saved product's id and the warnings of its saving").lista_acotada("the product the caller sent").con_permiso("gestionar_productos"), guardar_producto_completo);
}
}  // namespace detalle

}  // namespace pos
