// Product record maintenance (create, update, read) and product deletion.
#include "catalogo/productos.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "app/guards.hpp"
#include "db/filas_productos.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "records/catalogo.hpp"
#include "util/xlsx_reader.hpp"

namespace pos {

namespace {

constexpr const char* kSinPermisoEliminar = "No tiene permiso para eliminar productos.";

// "P" + the number, zero-padded to at least four digits (P0001, P12345).
std::string codigo_con_numero(int64_t n) {
  std::string digitos = std::to_string(n);
  // The size test guards the subtraction, which is unsigned: with five digits, 4 - 5 would wrap to
  // an enormous count. For 42 two zeros are added, giving P0042.
  if (digitos.size() < 4) digitos.insert(0, 4 - digitos.size(), '0');
  return "P" + digitos;
}

// The next automatic code: among codes that begin with P (any case) and are at
// most 8 characters long, the greatest number plus one. Longer codes, such as
// those of deactivated products, take no part.
std::string siguiente_codigo_producto(Conn& c) {
  int64_t n = 1;
  try {
    // REPLACE removes the letter P and CAST reads the leading digits of the rest, or 0 when there
    // are none. P0001, P0041 and PAN give 1, 41 and 0, so the next number is 42. With no matching
    // row MAX is NULL, COALESCE makes it 0 and the first code is P0001.
    n = c.scalar_i64(R"(SELECT COALESCE(MAX(CAST(REPLACE(codigo, 'P', '') AS INTEGER)), 0) + 1
                        FROM productos WHERE codigo LIKE 'P%' AND LENGTH(codigo) <= 8)")
            .value_or(1);
  } catch (const DbError&) {
    // A failed query is not reported from here; numbering starts at 1 instead.
    n = 1;
  }
  return codigo_con_numero(n);
}

// A product holding a barcode, read as SQLite converts it.
struct TitularCodigoBarras {
  int64_t id = 0;
  std::string nombre;
  bool activo = false;
  POS_RECORD(TitularCodigoBarras, POS_ALL, POS_REQ(id), POS_REQ(nombre), POS_REQ(activo))
};

// A barcode belongs to at most one product in service. Returns the trimmed
// barcode to store (nothing for none), takes it from products out of service,
// or fails with "DUPLICATE_BARCODE:" when a product in service holds it.
Result<std::optional<std::string>> reclamar_codigo_barras(Conn& c, const std::optional<std::string>& enviado,
                                                          std::optional<int64_t> propio_id) {
  // No barcode and a blank one both end as an empty optional, stored as NULL. Products without a
  // barcode therefore never compete for the empty string.
  if (!enviado) return std::optional<std::string>();
  std::string codigo = recortar_blancos(*enviado);
  if (codigo.empty()) return std::optional<std::string>();

  // All holders are gathered before anything is written: if one in service refuses the claim,
  // those out of service must keep their barcode.
  std::vector<TitularCodigoBarras> titulares;
  // On an update the product itself is left out, or saving it with its barcode unchanged would be
  // refused as a duplicate. A new product has no id to leave out.
  auto st = propio_id ? c.prepare("SELECT id, nombre, activo FROM productos WHERE codigo_barras = ?1 AND id != ?2")
                      : c.prepare("SELECT id, nombre, activo FROM productos WHERE codigo_barras = ?1");
  st.bind(1, codigo);
  if (propio_id) st.bind(2, *propio_id);
  while (st.step()) titulares.push_back(filas::leer<TitularCodigoBarras>(st, filas::Rigor::Libre));

  std::string en_servicio;
  for (const auto& t : titulares) {
    if (!t.activo) continue;
    if (!en_servicio.empty()) en_servicio += ", ";
    en_servicio += t.nombre;
  }
  if (!en_servicio.empty())
    return std::unexpected(Error("DUPLICATE_BARCODE:" + codigo + ":" + en_servicio, TipoError::CodigoDuplicado,
                                 json{{"codigo", codigo}, {"titulares", en_servicio}}));

  // Reached only when every holder is out of service. This writes before the claiming row is
  // stored, so callers open their transaction first; if the later write fails, the former holders
  // get the barcode back.
  for (const auto& t : titulares) c.run("UPDATE productos SET codigo_barras = NULL WHERE id = ?1", t.id);
  return std::optional<std::string>(codigo);
}

// The comparison is exact, so an empty, unknown or lower-case type such as "combo_fijo" becomes
// SIMPLE.
std::string tipo_normalizado(const std::string& t) {
  return (t == "COMBO_FIJO" || t == "COMBO_FLEXIBLE") ? t : "SIMPLE";
}

// Anything other than exactly BARRA or DIRECTO goes to COCINA, the empty string included.
std::string destino_normalizado(const std::string& d) { return (d == "BARRA" || d == "DIRECTO") ? d : "COCINA"; }

// The refusal of the first price, rate or stock level of the record that is
// not a valid amount, or of a price or rate below zero; the stock on hand
// counts only where it is written, and may be negative (goods sold before
// they were entered).
std::optional<std::string> importes_de_producto(const Producto& p, bool con_stock) {
  if (auto e = primer_importe_no_negativo_invalido({{"El precio de costo", p.precio_costo},
                                                    {"El precio de venta", p.precio_venta},
                                                    {"El precio mínimo", p.precio_minimo},
                                                    {"El porcentaje de IVA", p.iva_porcentaje}}))
    return e;
  // Without con_stock a 0 stands in for the stock on hand, so an update is not refused over a
  // value it does not write. A stock of -3 passes here, while a price of -3 is refused above.
  return primer_importe_invalido(
      {{"El stock actual", con_stock ? p.stock_actual : 0.0}, {"El stock mínimo", p.stock_minimo}});
}

struct CrearProductoArgs {
  Producto producto{};
  POS_RECORD(CrearProductoArgs, POS_ALL, POS_REQ(producto))
};

// The cost is settled before the insert, because both the product row and its opening movement
// copy it from the record.
Result<int64_t> crear_producto(Context& ctx, CrearProductoArgs args) {
  auto db = ctx.db->lock();
  costo_que_puede_fijar(ctx, *db, args.producto);
  return insertar_producto(*db, args.producto);
}

struct ActualizarProductoArgs {
  Producto producto{};
  POS_RECORD(ActualizarProductoArgs, POS_ALL, POS_REQ(producto))
};

// Someone without ver_costos can still save the other fields: the cost they sent is replaced by
// the stored one before the row is written.
Result<std::nullptr_t> actualizar_producto(Context& ctx, ActualizarProductoArgs args) {
  auto db = ctx.db->lock();
  costo_que_puede_fijar(ctx, *db, args.producto);
  if (auto r = actualizar_fila_producto(*db, args.producto); !r) return fail(r.error());
  return nullptr;
}

struct ObtenerProductoArgs {
  int64_t id{};
  POS_RECORD(ObtenerProductoArgs, POS_ALL, POS_REQ(id))
};

Result<Producto> obtener_producto(Context& ctx, ObtenerProductoArgs args) {
  auto& id = args.id;
  auto db = ctx.db->lectura();
  auto st = db->prepare(std::string("SELECT ") + filas::kColumnasProducto + " FROM productos WHERE id = ?1");
  st.bind(1, id);
  if (!st.step()) return fail(Error::no_encontrado("Producto no encontrado"));
  Producto p = filas::leer_producto(st);
  return p;
}

struct EliminarProductoArgs {
  int64_t id{};
  POS_RECORD(EliminarProductoArgs, POS_ALL, POS_REQ(id))
};

// Refusals come in order: unknown product, stock left, then the registered checks. Only after
// those is the row deleted or deactivated.
Result<std::nullptr_t> eliminar_producto(Context& ctx, EliminarProductoArgs args) {
  auto& id = args.id;
  auto db = ctx.db->lock();
  double stock = 0;
  bool sin_control = false, servicio = false;
  {
    // The inner block ends the SELECT statement before the same row is deleted, so no open read is
    // left on the table.
    auto st = db->prepare(std::string("SELECT ") + filas::kColumnasExistencia + " FROM productos WHERE id = ?1");
    st.bind(1, id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Producto no encontrado");
    auto e = filas::leer_existencia(st);
    stock = e.stock_actual;
    sin_control = e.no_controla_stock;
    servicio = e.es_servicio;
  }
  if (auto r = regla_eliminar_con_stock(stock, sin_control, servicio); !r) return fail(r.error());
  // A return before commit leaves nothing changed, including when the deactivation that follows a
  // refused DELETE fails.
  Transaction tx(*db);
  if (auto r = eliminar_o_desactivar_producto(*db, id); !r) return fail(r.error());
  tx.commit();
  return nullptr;
}

}  // namespace

// The tolerance absorbs the remainders of binary fractions: 0.3 - 0.1 - 0.2 is not exactly 0 in a
// double. A stock of 0.00005 passes, 2.5 and -1 block, and services or products without stock
// control pass with any figure.
Result<void> regla_eliminar_con_stock(double stock, bool no_controla_stock, bool es_servicio) {
  // Within a ten-thousandth of zero counts as no stock; negative stock blocks too.
  if (!no_controla_stock && !es_servicio && std::fabs(stock) > 0.0001)
    return std::unexpected(Error("BLOCK_DELETE_STOCK:" + decimal_corto(stock), TipoError::ConStock,
                                  json{{"stock", decimal_corto(stock)}}));
  return {};
}

// The amounts are checked before the transaction opens, here with the stock on hand since this
// insert writes it. The id in the record is not read. The caller must hold the lock, as the
// automatic code depends on the rows already stored.
Result<int64_t> insertar_producto(Conn& c, const Producto& p) {
  if (auto e = importes_de_producto(p, true)) return fail(TipoError::Invalido, *e);
  Conn* db = &c;
  // The claim of the barcode, the row and its opening movement stand or fall together.
  Transaction tx(*db);

  // A code made only of blanks counts as none and gets the automatic one; a given code is stored
  // trimmed, so " A1 " becomes A1.
  std::string codigo;
  if (p.codigo && !recortar_blancos(*p.codigo).empty())
    codigo = recortar_blancos(*p.codigo);
  else
    codigo = siguiente_codigo_producto(*db);

  auto barras = reclamar_codigo_barras(*db, p.codigo_barras, std::nullopt);
  if (!barras) return fail(barras.error());
  // Kept in a variable because the normalized type, not the one sent, also decides below whether
  // an opening movement is written.
  std::string tipo = tipo_normalizado(p.tipo_producto);
  std::string destino = destino_normalizado(p.destino_preparacion);

  auto st = db->prepare(R"(INSERT INTO productos (codigo, codigo_barras, nombre, descripcion, categoria_id,
      precio_costo, precio_venta, precio_minimo, iva_porcentaje, incluye_iva, stock_actual, stock_minimo,
      unidad_medida, es_servicio, activo, imagen, requiere_serie, requiere_caducidad, no_controla_stock,
      tipo_producto, destino_preparacion)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21))");
  // The order must follow ?1 to ?21 in the statement. The code, barcode, type and destination come
  // from the values worked out above, not from the record.
  st.bind_all(codigo, *barras, p.nombre, p.descripcion, p.categoria_id, p.precio_costo, p.precio_venta, p.precio_minimo,
              p.iva_porcentaje, p.incluye_iva, p.stock_actual, p.stock_minimo, p.unidad_medida, p.es_servicio, p.activo,
              p.imagen, p.requiere_serie, p.requiere_caducidad, p.no_controla_stock, tipo, destino);
  st.run();
  // Read before the movement is inserted, since that insert would replace the last id with its
  // own.
  int64_t id = db->last_insert_id();

  // Only a simple product with stock control and a stock above 0 gets an opening movement: 10
  // units at cost 4 are recorded as going from 0 to 10 at 4. Combos, services and products
  // starting at 0 or below get the row alone.
  if (!p.no_controla_stock && !p.es_servicio && tipo == "SIMPLE" && p.stock_actual > 0) {
    db->run(R"(INSERT INTO movimientos_inventario
               (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, costo_unitario, motivo, usuario)
               VALUES (?1, 'INICIAL', ?2, 0, ?2, ?3, 'Stock inicial', NULL))",
            id, p.stock_actual, p.precio_costo);
  }
  tx.commit();
  return id;
}

// Changes the record in place, so it has to run before the functions that write it. Without the
// permission, a sent cost of 0 over a stored 40 becomes 40 again, and a product without an id, or
// with an unknown one, gets 0.
void costo_que_puede_fijar(const Context& ctx, Conn& c, Producto& p) {
  if (tiene_permiso(ctx, "ver_costos")) return;
  p.precio_costo = p.id ? c.scalar_num("SELECT precio_costo FROM productos WHERE id = ?1", *p.id).value_or(0) : 0;
}

Result<void> actualizar_fila_producto(Conn& c, const Producto& p) {
  Conn* db = &c;
  if (!p.id) return fail(TipoError::Invalido, "ID requerido para actualizar");
  // The stock on hand is left out of the check, because the UPDATE below does not write it.
  if (auto e = importes_de_producto(p, false)) return fail(TipoError::Invalido, *e);
  Transaction tx(*db);
  // The product's own id is passed so that its current barcode does not count as taken.
  auto barras = reclamar_codigo_barras(*db, p.codigo_barras, p.id);
  if (!barras) return fail(barras.error());
  // Stock is not touched here: it changes only through inventory, purchases and sales.
  db->run(R"(UPDATE productos SET codigo=?1, codigo_barras=?2, nombre=?3, descripcion=?4, categoria_id=?5,
             precio_costo=?6, precio_venta=?7, precio_minimo=?8, iva_porcentaje=?9, incluye_iva=?10,
             stock_minimo=?11, unidad_medida=?12, es_servicio=?13, activo=?14, imagen=?15, requiere_serie=?16,
             requiere_caducidad=?17, no_controla_stock=?18, tipo_producto=?19, destino_preparacion=?20,
             updated_at=datetime('now','localtime') WHERE id=?21)",
          p.codigo, *barras, p.nombre, p.descripcion, p.categoria_id, p.precio_costo, p.precio_venta, p.precio_minimo,
          p.iva_porcentaje, p.incluye_iva, p.stock_minimo, p.unidad_medida, p.es_servicio, p.activo, p.imagen,
          p.requiere_serie, p.requiere_caducidad, p.no_controla_stock, tipo_normalizado(p.tipo_producto),
          destino_normalizado(p.destino_preparacion), *p.id);
  tx.commit();
  return {};
}

namespace {

// The checks that may refuse a deletion, shared by the whole process; the mutex guards every
// access to the list.
struct Impedimentos {
  std::mutex mutex;
  std::vector<ImpedimentoDeBorrado> lista;
};

// A local static is built on the first call, so a check can be registered at any point of start-up
// without depending on the order in which globals are built.
Impedimentos& impedimentos() {
  static Impedimentos i;
  return i;
}

}  // namespace

void impedir_borrado_de_producto(ImpedimentoDeBorrado f) {
  auto& i = impedimentos();
  std::lock_guard l(i.mutex);
  // Registering the same function twice keeps one entry; checks run in the order in which they
  // were first added.
  if (std::find(i.lista.begin(), i.lista.end(), f) == i.lista.end()) i.lista.push_back(f);
}

// Tries a real DELETE first and falls back to deactivating the row. The caller supplies the
// transaction that covers both.
Result<void> eliminar_o_desactivar_producto(Conn& c, int64_t producto_id) {
  std::vector<ImpedimentoDeBorrado> checks;
  {
    auto& i = impedimentos();
    std::lock_guard l(i.mutex);
    // Copied so the mutex is free while the checks query the database; a check may then take its
    // time, or register another, without blocking on it.
    checks = i.lista;
  }
  // The first check that gives a reason stops the deletion before anything is written.
  for (auto check : checks)
    if (auto motivo = check(c, producto_id)) return fail(TipoError::Conflicto, *motivo);
  try {
    c.run("DELETE FROM productos WHERE id = ?1", producto_id);
    return {};
  } catch (const DbError& e) {
    tolerar_fallo(e);
    // Other rows refer to the product: it stays, out of service, freeing its code and barcode.
  }
  try {
    // The id in the suffix keeps renamed codes apart: P0041 of product 7 becomes P0041_DEL7, and
    // P0041 can be used again. COALESCE is needed because NULL joined to text is NULL in SQL,
    // which would lose the suffix.
    c.run(R"(UPDATE productos SET activo = 0, codigo = COALESCE(codigo, '') || '_DEL' || id,
             codigo_barras = NULL WHERE id = ?1)",
          producto_id);
  } catch (const DbError& e) {
    return fail(TipoError::Interno, std::string("No se pudo eliminar producto: ") + e.what());
  }
  return {};
}

// Deleting asks for its own permission, with its own refusal text, apart from the one for creating
// and updating. The detalle calls register the related product commands, so this one call covers
// them all.
void register_productos(CommandRegistry& reg) {
  reg.add(Declaracion{"crear_producto", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), crear_producto);
  reg.add(Declaracion{"actualizar_producto", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"), actualizar_producto);
  reg.add(Declaracion{"obtener_producto", Modo::Sync, Area::Catalogo}.con_sesion().desde_red().solo_lectura(), obtener_producto);
  reg.add(Declaracion{"eliminar_producto", Modo::Sync, Area::Catalogo}.con_permiso("eliminar_productos", kSinPermisoEliminar), eliminar_producto);
  detalle::register_productos_busqueda(reg);
  detalle::register_categorias(reg);
  detalle::register_unidades(reg);
  detalle::register_imagenes(reg);
  detalle::register_series(reg);
  detalle::register_lotes(reg);
  detalle::register_productos_excel(reg);
  detalle::register_productos_guardado(reg);
}

}  // namespace pos
