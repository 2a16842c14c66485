// Product maintenance, deletion, categories, search and listings, through the
// command boundary.
#include <random>

#include "support/productos.hpp"
#include "support/tienda.hpp"
#include "util/xlsx_reader.hpp"

namespace pos::test {
namespace {

// Fixture shared by the product tests. Its helpers go through the same commands as the tests, and
// the checks then often read the table with plain SQL, so they see what was stored and not just
// what a command answered.
class Productos : public TiendaTest {
 protected:
  // Creates a product through the command and gives back its id. The fields in `extra` are the
  // ones a test cares about; a refused creation has to go through `invoke` or `err` instead,
  // because this helper needs an id in the answer.
  int64_t crear(const std::string& nombre, const json& extra = json::object()) {
    return ok("crear_producto", {{"producto", producto(nombre, extra)}}).get<int64_t>();
  }
  std::string codigo_de(int64_t id) { return sql_text("SELECT codigo FROM productos WHERE id = " + std::to_string(id)); }
  // Keeps the order of the list, so comparing the result with a literal vector checks the sorting
  // as well as which products came back.
  std::vector<std::string> nombres(const json& lista) {
    std::vector<std::string> out;
    for (const auto& p : lista) out.push_back(p["nombre"].get<std::string>());
    return out;
  }
};

// ---------------------------------------------------------------- codes and barcodes

TEST_F(Productos, CodigoAutomaticoSigueAlMayorCodigoPCorto) {
  // `existentes` are created first, in this order, and `esperado` is the code the next product
  // gets when it is sent without one.
  struct Caso {
    std::vector<std::string> existentes;
    std::string esperado;
  };
  // Gaps are not filled: with P0001 and P0003 stored the next code is P0004, not P0002. Four
  // digits are a minimum width and not a limit, so P9999 is followed by P10000.
  const Caso casos[] = {
      {{}, "P0001"},
      {{"P0001", "P0003"}, "P0004"},
      {{"ABC9", "P0002_DEL17", "X12345"}, "P0001"},  // other letters and long codes do not count
      {{"p0007"}, "P0001"},  // LIKE takes it, but only capital P is removed: "p0007" casts to 0
      {{"P9999"}, "P10000"},
      {{"P0005", "P0099_DEL3"}, "P0006"},  // the greatest number is a long code's: the next one below counts
  };
  for (const auto& c : casos) {
    // Every case starts from an empty table. Without this the P0001 generated by the first case
    // would make the second case's own P0001 a repeated code.
    sql("DELETE FROM productos");
    for (const auto& e : c.existentes) crear("x" + e, {{"codigo", e}});
    int64_t id = crear("nuevo");
    EXPECT_EQ(codigo_de(id), c.esperado);
  }
}

TEST_F(Productos, CodigoEnBlancoEsAutomaticoYCodigoConEspaciosSeRecortaAlCrear) {
  // Three spaces trim to nothing, which counts as no code at all; the table is empty, so numbering
  // starts at P0001.
  int64_t a = crear("A", {{"codigo", "   "}});
  EXPECT_EQ(codigo_de(a), "P0001");
  int64_t b = crear("B", {{"codigo", "  X-1  "}});
  EXPECT_EQ(codigo_de(b), "X-1");
  // Updating stores the code exactly as sent.
  ok("actualizar_producto", {{"producto", producto("B", {{"id", b}, {"codigo", " X-1 "}})}});
  EXPECT_EQ(codigo_de(b), " X-1 ");
  // A code another product holds is refused, as a conflict told in Spanish.
  auto r = invoke("crear_producto", {{"producto", producto("C", {{"codigo", " P0001"}})}});
  // An ASSERT and not an EXPECT: the lines below read `r.error()`, which has a meaning only when
  // the command failed. The code sent was " P0001", so the clash with product A also shows that
  // trimming comes before the comparison.
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tipo, TipoError::Conflicto);
  EXPECT_EQ(r.error().texto(), "Ya existe un producto con ese código.");
}

// A barcode belongs to one product at a time. An active holder keeps it and the newcomer is
// refused; an inactive holder gives it up to the newcomer.
TEST_F(Productos, CodigoDeBarrasDeProductoActivoSeRechazaYDeInactivoSeToma) {
  int64_t activo = crear("Leche Entera", {{"codigo_barras", "7861001"}});
  int64_t inactivo = crear("Leche Vieja", {{"codigo_barras", "7862002"}, {"activo", false}});
  // Counted before the refused creation, so that the same count afterwards proves no row was left
  // behind.
  int64_t n = sql_int("SELECT COUNT(*) FROM productos");

  // The error carries the trimmed barcode and the name of the product holding it, separated by
  // colons. The spaces sent around 7861001 do not get past the check.
  EXPECT_EQ(err("crear_producto", {{"producto", producto("Otra", {{"codigo_barras", " 7861001 "}})}}),
            "DUPLICATE_BARCODE:7861001:Leche Entera");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM productos"), n);

  // Trimming covers more than ASCII blanks: the tab in front and the no-break space (U+00A0)
  // behind are both removed before the barcode is compared and stored.
  int64_t nuevo = crear("Leche Nueva", {{"codigo_barras", "\t7862002\u00a0"}});
  EXPECT_EQ(sql_text("SELECT codigo_barras FROM productos WHERE id = " + std::to_string(nuevo)), "7862002");
  // The inactive product is left with NULL, not with an empty string or its old barcode.
  EXPECT_EQ(sql_int("SELECT codigo_barras IS NULL FROM productos WHERE id = " + std::to_string(inactivo)), 1);

  // Keeping its own barcode passes; taking another active product's fails and writes nothing.
  ok("actualizar_producto", {{"producto", producto("Leche Entera 1L", {{"id", activo}, {"codigo_barras", "7861001"}})}});
  // The message names the holder as it is called now: the update just above renamed it to "Leche
  // Entera 1L".
  EXPECT_EQ(err("actualizar_producto", {{"producto", producto("Leche Nueva", {{"id", nuevo}, {"codigo_barras", "7861001"}})}}),
            "DUPLICATE_BARCODE:7861001:Leche Entera 1L");
  EXPECT_EQ(sql_text("SELECT nombre FROM productos WHERE id = " + std::to_string(nuevo)), "Leche Nueva");

  // An empty barcode is stored as NULL.
  int64_t sin = crear("Sin codigo", {{"codigo_barras", "  "}});
  EXPECT_EQ(sql_int("SELECT codigo_barras IS NULL FROM productos WHERE id = " + std::to_string(sin)), 1);
}

// Taking the barcode from the inactive product and inserting the new one succeed or fail together.
// The code behaves differently from the barcode: an inactive product does not give up C1, which is
// what makes this insert fail.
TEST_F(Productos, BarcodeTomadoNoSePierdeSiLaAltaFalla) {
  int64_t viejo = crear("Viejo", {{"codigo", "C1"}, {"codigo_barras", "999"}, {"activo", false}});
  // The insert fails on the repeated code: the barcode stays with the old product.
  err("crear_producto", {{"producto", producto("Nuevo", {{"codigo", "C1"}, {"codigo_barras", "999"}})}});
  EXPECT_EQ(sql_text("SELECT codigo_barras FROM productos WHERE id = " + std::to_string(viejo)), "999");
}

TEST_F(Productos, TipoYDestinoSeNormalizan) {
  struct Caso {
    std::string tipo, destino, tipo_guardado, destino_guardado;
  };
  // Values are matched exactly, case included. "combo_fijo" and "Barra" are not recognised, and
  // instead of an error they fall back to SIMPLE and COCINA, as an unknown or empty value does.
  const Caso casos[] = {{"COMBO_FIJO", "BARRA", "COMBO_FIJO", "BARRA"},
                        {"COMBO_FLEXIBLE", "DIRECTO", "COMBO_FLEXIBLE", "DIRECTO"},
                        {"combo_fijo", "Barra", "SIMPLE", "COCINA"},
                        {"OTRO", "", "SIMPLE", "COCINA"}};
  for (const auto& c : casos) {
    int64_t id = crear("T", {{"tipo_producto", c.tipo}, {"destino_preparacion", c.destino}});
    // Read back through the command, so the check covers both what was stored and what a reader of
    // the product receives.
    auto p = ok("obtener_producto", {{"id", id}});
    EXPECT_EQ(p["tipo_producto"], c.tipo_guardado);
    EXPECT_EQ(p["destino_preparacion"], c.destino_guardado);
  }
}

// Creating a product with stock writes an opening inventory movement, but just for a positive
// quantity on a simple product whose stock is controlled.
TEST_F(Productos, StockInicialSoloParaSimplesControlados) {
  struct Caso {
    json extra;
    bool movimiento;
  };
  // The first case is the one that meets every condition. Each of the others breaks a single one:
  // zero stock, negative stock, a service, stock not controlled, a combo.
  const Caso casos[] = {
      {{{"stock_actual", 5.0}, {"precio_costo", 2.5}}, true},
      {{{"stock_actual", 0.0}}, false},
      {{{"stock_actual", -2.0}}, false},
      {{{"stock_actual", 5.0}, {"es_servicio", true}}, false},
      {{{"stock_actual", 5.0}, {"no_controla_stock", true}}, false},
      {{{"stock_actual", 5.0}, {"tipo_producto", "COMBO_FIJO"}}, false},
  };
  for (const auto& c : casos) {
    int64_t id = crear("S", c.extra);
    // The tail of two queries, the count and the row's contents, so both look at the same
    // movements.
    std::string w = " FROM movimientos_inventario WHERE producto_id = " + std::to_string(id);
    ASSERT_EQ(sql_int("SELECT COUNT(*)" + w), c.movimiento ? 1 : 0) << c.extra.dump();
    if (c.movimiento) {
      // The row is joined into one string to compare it in a single step. In SQL, joining with
      // NULL gives NULL, so the missing user goes through COALESCE; without it the whole text
      // would be lost.
      EXPECT_EQ(sql_text("SELECT tipo || '|' || cantidad || '|' || stock_anterior || '|' || stock_nuevo || '|' || "
                         "costo_unitario || '|' || motivo || '|' || COALESCE(usuario, 'NULL')" + w),
                "INICIAL|5.0|0.0|5.0|2.5|Stock inicial|NULL");
    }
  }
}

// An update replaces the record: fields left out of it go back to their defaults and do not keep
// the old value. Stock is the exception, since it is ignored even when sent.
TEST_F(Productos, ActualizarNoTocaElStockYLeerDevuelveElRegistro) {
  int64_t id = crear("Arroz", {{"stock_actual", 10.0}, {"descripcion", "Flor"}, {"precio_minimo", 1.5}});
  // Sends a stock of 99 on purpose; the product must still have the 10 it was created with.
  ok("actualizar_producto", {{"producto", producto("Arroz 1kg", {{"id", id}, {"stock_actual", 99.0}, {"requiere_serie", true}})}});
  auto p = ok("obtener_producto", {{"id", id}});
  EXPECT_EQ(p["nombre"], "Arroz 1kg");
  EXPECT_EQ(p["stock_actual"], 10.0);
  EXPECT_EQ(p["requiere_serie"], true);
  EXPECT_EQ(p["precio_minimo"], 0.0);  // absent in the update: 0
  EXPECT_TRUE(p["descripcion"].is_null());
  // The single movement is the opening one from the creation. A second one would mean the update
  // had touched the inventory.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM movimientos_inventario WHERE producto_id = " + std::to_string(id)), 1);
  // All 22 members, in order.
  std::vector<std::string> claves;
  // Walks the members in the order the JSON object holds them. The expected list is not
  // alphabetical, so this relies on a `json` type that keeps insertion order.
  for (auto it = p.begin(); it != p.end(); ++it) claves.push_back(it.key());
  EXPECT_EQ(claves, (std::vector<std::string>{"id", "codigo", "codigo_barras", "nombre", "descripcion", "categoria_id",
                                              "precio_costo", "precio_venta", "precio_minimo", "iva_porcentaje",
                                              "incluye_iva", "stock_actual", "stock_minimo", "unidad_medida",
                                              "es_servicio", "activo", "imagen", "requiere_serie",
                                              "requiere_caducidad", "no_controla_stock", "tipo_producto",
                                              "destino_preparacion"}));
}

TEST_F(Productos, ErroresDeLosComandosDeProducto) {
  EXPECT_EQ(err("obtener_producto", {{"id", 999}}), "Producto no encontrado");
  EXPECT_EQ(err("actualizar_producto", {{"producto", producto("X")}}), "ID requerido para actualizar");
  // Updating an id that does not exist is not an error. The count at the end of the test shows
  // that it does not create the product either.
  ok("actualizar_producto", {{"producto", producto("X", {{"id", 999}})}});
  json sin_nombre = producto("X");
  // Removes the member altogether, which is a different case from sending it as null, tried just
  // below with `tipo_producto`.
  sin_nombre.erase("nombre");
  // Looks for the field's name with its closing quotation mark, so the test holds whatever the
  // rest of the sentence says.
  EXPECT_NE(err("crear_producto", {{"producto", sin_nombre}}).find("nombre»"), std::string::npos);
  EXPECT_NE(err("crear_producto", {{"producto", producto("X", {{"tipo_producto", nullptr}})}}).find("debe ser"),
            std::string::npos);
  // A category that does not exist is reported with a general sentence about related records, not
  // with the database's own text.
  EXPECT_NE(err("crear_producto", {{"producto", producto("X", {{"categoria_id", 777}})}}).find("Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso."),
            std::string::npos);
  // None of the failed creations, nor the update of a missing id, left a row.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM productos"), 0);
}

// ---------------------------------------------------------------- deletion

TEST_F(Productos, EliminarPideElPermiso) {
  // No `rol` means nobody is signed in. `rol` and `permisos` must be given together, because the
  // loop reads `*c.permisos` whenever there is a `rol`.
  struct Caso {
    std::optional<std::string> rol, permisos;
    bool permitido;
  };
  // The permission counts only as the JSON boolean true: the string "true" does not grant it. Text
  // that is not JSON is a refusal and not a different error. An ADMIN passes with no key at all.
  const Caso casos[] = {
      {std::nullopt, std::nullopt, false},
      {"CAJERO", "{}", false},
      {"CAJERO", R"({"eliminar_productos": true})", true},
      {"CAJERO", R"({"eliminar_productos": "true"})", false},
      {"CAJERO", "no es json", false},
      {"ADMIN", "{}", true},
  };
  for (const auto& c : casos) {
    // The previous case may have ended signed out or as a cashier, so the product is always
    // created as administrator before switching to the session under test.
    sesion_admin();
    int64_t id = crear("Borrable");
    if (c.rol) sesion_como(2, "Ana", *c.rol, *c.permisos);
    else sin_sesion();
    auto r = invoke("eliminar_producto", {{"id", id}});
    if (c.permitido) {
      EXPECT_TRUE(r.has_value());
    } else {
      ASSERT_FALSE(r.has_value());
      // Nobody signed in is asked to sign in; a user without the key is forbidden.
      EXPECT_EQ(r.error(), c.rol ? "No tiene permiso para eliminar productos." : "Debe iniciar sesión");
      EXPECT_EQ(r.error().tipo, c.rol ? TipoError::Prohibido : TipoError::SinSesion);
    }
  }
}

TEST_F(Productos, EliminarConStockSeBloquea) {
  sesion_admin();
  struct Caso {
    // Written straight to the table, so it can hold values such as a negative stock without an
    // inventory movement appearing.
    double stock;
    json extra;
    std::string error;  // empty: removed
  };
  // Negative stock blocks as well as positive, and the error gives the quantity without trailing
  // zeros: 5 and not 5.0. A remainder as small as 0.00001 of either sign counts as zero. Services
  // and products without stock control are removed even with 10 stored.
  const Caso casos[] = {
      {2.5, json::object(), "BLOCK_DELETE_STOCK:2.5"},
      {-3, json::object(), "BLOCK_DELETE_STOCK:-3"},
      {5, json::object(), "BLOCK_DELETE_STOCK:5"},
      {0.00001, json::object(), ""},
      {-0.00001, json::object(), ""},
      {10, {{"es_servicio", true}}, ""},
      {10, {{"no_controla_stock", true}}, ""},
  };
  for (const auto& c : casos) {
    int64_t id = crear("P", c.extra);
    // No movement is recorded this way. An opening movement would keep the row after deletion, and
    // here the stock rule is what matters.
    sql("UPDATE productos SET stock_actual = " + decimal_corto(c.stock) + " WHERE id = " + std::to_string(id));
    auto r = invoke("eliminar_producto", {{"id", id}});
    if (c.error.empty()) {
      EXPECT_TRUE(r.has_value()) << c.stock;
      // Asks for an active row with this id, so it holds both when the product is deleted and when
      // it is deactivated.
      EXPECT_EQ(sql_int("SELECT COUNT(*) FROM productos WHERE activo = 1 AND id = " + std::to_string(id)), 0);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), c.error);
      EXPECT_EQ(sql_int("SELECT activo FROM productos WHERE id = " + std::to_string(id)), 1);
    }
  }
  EXPECT_EQ(err("eliminar_producto", {{"id", 4242}}), "Producto no encontrado");
}

// Deletion has two outcomes. A product with nothing in its history disappears from the table; one
// with movements stays, deactivated and with its code changed, so that the history still has a
// product to point to.
TEST_F(Productos, EliminarBorraOSoloDesactiva) {
  sesion_admin();
  // Nothing refers to it: the row goes, and its prices, presentations and units with it.
  int64_t libre = crear("Libre");
  sql("INSERT INTO precios_producto (lista_precio_id, producto_id, precio) VALUES (1, " + std::to_string(libre) + ", 3)");
  sql("INSERT INTO producto_presentaciones (producto_id, nombre, factor) VALUES (" + std::to_string(libre) + ", 'Caja', 12)");
  sql("INSERT INTO unidades_producto (producto_id, nombre) VALUES (" + std::to_string(libre) + ", 'Caja')");
  ok("eliminar_producto", {{"id", libre}});
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM productos WHERE id = " + std::to_string(libre)), 0);
  // Counts cannot be negative, so a sum of 0 means that each of the three tables is empty.
  EXPECT_EQ(sql_int("SELECT (SELECT COUNT(*) FROM precios_producto) + (SELECT COUNT(*) FROM producto_presentaciones) + "
                    "(SELECT COUNT(*) FROM unidades_producto)"),
            0);

  // An opening movement keeps it: deactivated, code marked, barcode freed.
  int64_t usado = crear("Usado", {{"codigo", "P0007"}, {"codigo_barras", "555"}, {"stock_actual", 1.0}});
  // Brings the stock to zero so the stock rule lets the deletion through. The opening movement
  // remains, and that is what prevents the row from being removed.
  sql("UPDATE productos SET stock_actual = 0 WHERE id = " + std::to_string(usado));
  ok("eliminar_producto", {{"id", usado}});
  std::string sid = std::to_string(usado);
  // The code gets the suffix _DEL and the product's id: for id 5, P0007 becomes P0007_DEL5. This
  // frees P0007 while the row can still be recognised.
  EXPECT_EQ(sql_text("SELECT activo || '|' || codigo || '|' || COALESCE(codigo_barras, 'NULL') FROM productos WHERE id = " + sid),
            "0|P0007_DEL" + sid + "|NULL");
  ok("eliminar_producto", {{"id", usado}});
  // Deleting a product that is already inactive is accepted and marks it again, so for id 5 the
  // code grows to P0007_DEL5_DEL5.
  EXPECT_EQ(codigo_de(usado), "P0007_DEL" + sid + "_DEL" + sid);
  // The code and barcode are free again.
  crear("Sucesor", {{"codigo", "P0007"}, {"codigo_barras", "555"}});

  int64_t sin_codigo = crear("Sin codigo", {{"stock_actual", 1.0}});
  // A product may have no code. The NULL is treated as empty text, so the mark alone becomes the
  // code; joined as it is, NULL would have given NULL.
  sql("UPDATE productos SET stock_actual = 0, codigo = NULL WHERE id = " + std::to_string(sin_codigo));
  ok("eliminar_producto", {{"id", sin_codigo}});
  EXPECT_EQ(codigo_de(sin_codigo), "_DEL" + std::to_string(sin_codigo));
}

// ---------------------------------------------------------------- categories

class Categorias : public Productos {
 protected:
  // Creates a category and returns its id. Both members are sent every time because the command
  // does not accept a category without `activo`.
  int64_t categoria(const std::string& nombre, bool activo = true) {
    return ok("crear_categoria", {{"categoria", {{"nombre", nombre}, {"activo", activo}}}}).get<int64_t>();
  }
  // Adds a product to the category, named after the number of rows already in the table: P0, P1
  // and so on. It has no stock and no movements unless the test adds them.
  int64_t en_categoria(int64_t cat) {
    return crear("P" + std::to_string(sql_int("SELECT COUNT(*) FROM productos")), {{"categoria_id", cat}});
  }
};

TEST_F(Categorias, CrearListarYRenombrar) {
  categoria("bebidas");
  int64_t b = categoria("  Abarrotes ");
  categoria("Oculta", false);
  categoria("Zapatos");
  auto l = ok("listar_categorias");
  // Creation keeps the name as sent, spaces included, while renaming trims it. The order is by
  // bytes: a space sorts before "Z", and "Z" before the lowercase "b". The inactive category is
  // not listed.
  EXPECT_EQ(nombres(l), (std::vector<std::string>{"  Abarrotes ", "Zapatos", "bebidas"}));
  EXPECT_EQ(l[0].size(), 4u);
  EXPECT_TRUE(l[0]["descripcion"].is_null());
  // The ideographic space (U+3000) is trimmed like an ordinary one.
  ok("actualizar_categoria", {{"id", b}, {"nombre", "\u3000Abarrotes\t"}});
  EXPECT_EQ(ok("listar_categorias")[0]["nombre"], "Abarrotes");
  // Renaming an id that does not exist is accepted without an error, as when updating a product.
  ok("actualizar_categoria", {{"id", 999}, {"nombre", "x"}});
  EXPECT_NE(err("crear_categoria", {{"categoria", {{"nombre", "x"}}}}).find("activo»"), std::string::npos);
}

// The two answers of a deletion: the products need a decision first, or the
// category is gone. The other answer's keys stay null.
json pide_accion(int64_t productos) {
  // Comparing whole objects makes a test fail on a missing or additional key too, not just on a
  // wrong value.
  return {{"requiere_accion", true}, {"productos", productos}, {"eliminada", nullptr}, {"productos_afectados", nullptr}};
}
json eliminada(int64_t afectados) {
  return {{"requiere_accion", nullptr}, {"productos", nullptr}, {"eliminada", true}, {"productos_afectados", afectados}};
}

TEST_F(Categorias, EliminarPideAccionCuandoTieneProductos) {
  sesion_admin();
  int64_t c = categoria("Lacteos");
  en_categoria(c);
  en_categoria(c);
  int64_t inactivo = en_categoria(c);
  // Inactive products count as well: the answer expected below is 3 and not 2.
  sql("UPDATE productos SET activo = 0 WHERE id = " + std::to_string(inactivo));
  // The action is matched exactly. Upper case, a trailing space or an unknown word are treated
  // like no action: the command asks again and deletes nothing.
  for (json accion : {json(nullptr), json("MOVER"), json("mover "), json("otra")}) {
    // A null in the list stands for leaving the argument out of the call, not for sending null.
    json args = {{"id", c}};
    if (!accion.is_null()) args["accion"] = accion;
    EXPECT_EQ(ok("eliminar_categoria", args), pide_accion(3)) << accion;
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM categorias WHERE id = " + std::to_string(c)), 1);
  int64_t vacia = categoria("Vacia");
  // With no products there is nothing to decide, so the category is deleted at once and the number
  // of affected products is 0.
  EXPECT_EQ(ok("eliminar_categoria", {{"id", vacia}, {"accion", "eliminar_productos"}}), eliminada(0));
  // An id that does not exist gets the same answer as an empty category.
  EXPECT_EQ(ok("eliminar_categoria", {{"id", 9999}}), eliminada(0));
}

TEST_F(Categorias, MoverSinDestinoUsaOCreaGeneral) {
  sesion_admin();
  int64_t a = categoria("A");
  int64_t pa = en_categoria(a);
  // No destination is given, so the product goes to the category General, which must exist once
  // this call is done.
  EXPECT_EQ(ok("eliminar_categoria", {{"id", a}, {"accion", "mover"}}), eliminada(1));
  int64_t general = sql_int("SELECT id FROM categorias WHERE nombre = 'General'");
  EXPECT_GT(general, 0);
  EXPECT_EQ(sql_int("SELECT categoria_id FROM productos WHERE id = " + std::to_string(pa)), general);
  int64_t b = categoria("B");
  en_categoria(b);
  ok("eliminar_categoria", {{"id", b}, {"accion", "mover"}});
  // The second move must find and reuse the same category. The comparison in lower case would also
  // catch a second one spelled "general".
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM categorias WHERE LOWER(nombre) = 'general'"), 1);
  // Moving onto a category that does not exist fails and changes nothing.
  int64_t c = categoria("C");
  int64_t pc = en_categoria(c);
  EXPECT_NE(err("eliminar_categoria", {{"id", c}, {"accion", "mover"}, {"moverA", 777}}).find("Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso."),
            std::string::npos);
  // The product is still in C, so the failed move was undone as a whole.
  EXPECT_EQ(sql_int("SELECT categoria_id FROM productos WHERE id = " + std::to_string(pc)), c);
}

// Three products, one for each way the deletion can go: `libre` can be erased, `con_historia` has
// to be kept inactive because of its opening movement, and `con_stock` blocks the operation.
TEST_F(Categorias, EliminarProductosAplicaLaReglaDeStockACadaUno) {
  sesion_admin();
  int64_t c = categoria("Limpieza");
  int64_t libre = en_categoria(c);
  int64_t con_historia = crear("Historia", {{"categoria_id", c}, {"stock_actual", 2.0}});
  sql("UPDATE productos SET stock_actual = 0 WHERE id = " + std::to_string(con_historia));
  int64_t con_stock = crear("Con stock", {{"categoria_id", c}, {"stock_actual", 4.0}});

  // One product still holds stock: nothing at all is removed.
  EXPECT_EQ(err("eliminar_categoria", {{"id", c}, {"accion", "eliminar_productos"}}), "BLOCK_DELETE_STOCK:4");
  // All three are still active, including `libre`, which could have been removed on its own.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM productos WHERE activo = 1 AND categoria_id = " + std::to_string(c)), 3);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM categorias WHERE id = " + std::to_string(c)), 1);

  sql("UPDATE productos SET stock_actual = 0 WHERE id = " + std::to_string(con_stock));
  // The count covers the products erased and the ones just deactivated.
  EXPECT_EQ(ok("eliminar_categoria", {{"id", c}, {"accion", "eliminar_productos"}}), eliminada(3));
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM productos WHERE id = " + std::to_string(libre)), 0);
  // The product that stays loses its category, since the row it pointed to is about to disappear.
  // The COALESCE keeps that NULL from turning the whole text into NULL.
  EXPECT_EQ(sql_text("SELECT activo || '|' || COALESCE(categoria_id, 'NULL') FROM productos WHERE id = " +
                     std::to_string(con_historia)),
            "0|NULL");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM categorias WHERE id = " + std::to_string(c)), 0);
}

TEST_F(Categorias, EliminarPideElPermiso) {
  int64_t c = categoria("X");
  sin_sesion();
  EXPECT_EQ(err("eliminar_categoria", {{"id", c}}), "Debe iniciar sesión");
  sesion_como(3, "Caja", "CAJERO", "{}");
  auto r = invoke("eliminar_categoria", {{"id", c}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "No tiene permiso para eliminar categorías.");
  EXPECT_EQ(r.error().tipo, TipoError::Prohibido);
  // Deleting categories depends on the same key as deleting products; there is no separate
  // permission.
  sesion_como(3, "Caja", "CAJERO", R"({"eliminar_productos":true})");
  ok("eliminar_categoria", {{"id", c}});
}

// ---------------------------------------------------------------- search and listings

TEST_F(Productos, BusquedaOrdenaNombreAntesQueCodigoYPorBytes) {
  crear("zeta", {{"codigo", "ABC-1"}});
  crear("Abc grande");
  crear("abc chico");
  crear("Otro", {{"descripcion", "contiene abc"}});
  crear("Inactivo abc", {{"activo", false}});
  crear("Barras", {{"codigo_barras", "x-ABC"}});
  auto r = ok("buscar_productos", {{"termino", "abc"}});
  // Names that match come first, then codes and barcodes, then descriptions. Inside each group the
  // order is by bytes, so "Abc grande" goes before "abc chico", and "Barras" before "zeta". The
  // inactive product is missing although its name matches.
  EXPECT_EQ(nombres(r), (std::vector<std::string>{"Abc grande", "abc chico", "Barras", "zeta", "Otro"}));
  EXPECT_EQ(r[0].size(), 19u);
  EXPECT_EQ(r[0]["tiene_imagen"], false);
  // The search was made without a price list, so there is no list price to show.
  EXPECT_TRUE(r[0]["precio_lista"].is_null());
}

TEST_F(Productos, BusquedaNoDejaObjetosEnElArchivo) {
  // `sqlite_master` lists the tables, indexes, views and triggers of the database file. Temporary
  // objects are not in it, so a search may use them without changing this count.
  auto objetos = "SELECT COUNT(*) FROM sqlite_master";
  auto antes = sql_int(objetos);
  crear("Arroz");
  ok("buscar_productos", {{"termino", "arr"}});
  EXPECT_EQ(sql_int(objetos), antes);
  // Products renamed after a search are found under their new name.
  sql("UPDATE productos SET nombre = 'Azucar' WHERE nombre = 'Arroz'");
  // The rename was done in plain SQL, outside the commands. The search has to notice changes in
  // the table by itself and cannot depend on being told by the command that makes them.
  EXPECT_EQ(nombres(ok("buscar_productos", {{"termino", "azu"}})), (std::vector<std::string>{"Azucar"}));
}

TEST_F(Productos, BusquedaComparaComoLike) {
  crear("CAFÉ molido");
  crear("café en grano");
  crear("50% descuento");
  crear("A_B");
  crear("AxB");
  struct Caso {
    std::string termino;
    std::vector<std::string> esperado;
  };
  // Expected names are in the order of the answer, by bytes: "5" before "A", "_" before "x", so
  // A_B precedes AxB, and "CAFÉ molido" before "café en grano". An empty term and "%" both match
  // every product here.
  const Caso casos[] = {
      {"café", {"café en grano"}},  // only ASCII letters ignore case
      {"CAF", {"CAFÉ molido", "café en grano"}},
      {"a_b", {"A_B", "AxB"}},  // "_" is a wildcard
      {"%", {"50% descuento", "A_B", "AxB", "CAFÉ molido", "café en grano"}},
      {"", {"50% descuento", "A_B", "AxB", "CAFÉ molido", "café en grano"}},
      {"no existe", {}},
  };
  for (const auto& c : casos) EXPECT_EQ(nombres(ok("buscar_productos", {{"termino", c.termino}})), c.esperado) << c.termino;
}

TEST_F(Productos, BusquedaDevuelveCincuentaYPrecioDeLista) {
  for (int i = 0; i < 60; ++i) crear("Item " + std::to_string(100 + i));
  // Sixty products match and fifty come back: the search has a fixed limit.
  EXPECT_EQ(ok("buscar_productos", {{"termino", "item"}}).size(), 50u);
  int64_t id = crear("Especial");
  sql("INSERT INTO precios_producto (lista_precio_id, producto_id, precio) VALUES (1, " + std::to_string(id) + ", 4.25)");
  auto r = ok("buscar_productos", {{"termino", "Especial"}, {"listaPrecioId", 1}});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["precio_lista"], 4.25);
  // A null price list is the same as none: the price of 4.25 exists but is not shown.
  EXPECT_TRUE(ok("buscar_productos", {{"termino", "Especial"}, {"listaPrecioId", nullptr}})[0]["precio_lista"].is_null());
}

TEST_F(Productos, BusquedaConStockPorEstablecimiento) {
  int64_t id = crear("Galleta", {{"stock_actual", 9.0}, {"stock_minimo", 2.0}, {"codigo_barras", "111"}, {"precio_costo", 0.7}});
  sql("INSERT INTO establecimientos (codigo, nombre) VALUES ('002', 'Sucursal')");
  int64_t est = sql_int("SELECT id FROM establecimientos WHERE codigo = '002'");
  sql("INSERT INTO stock_establecimiento (producto_id, establecimiento_id, stock_actual, stock_minimo) VALUES (" +
      std::to_string(id) + ", " + std::to_string(est) + ", 4, 1)");
  // `multi` and `terminal` are the two settings written before the search, and `barras` tells
  // whether the barcode and the cost are expected in the answer.
  struct Caso {
    std::string multi, terminal;
    double stock, minimo;
    bool barras;
  };
  // Stock per establishment is used just when the setting is "1"; "true" leaves it off and the
  // product's own 9 and 2 are shown. With it on, establishment 002 gives its 4 and 1.
  const Caso casos[] = {
      {"0", "002", 9, 2, true},
      {"true", "002", 9, 2, true},
      {"1", "002", 4, 1, false},
      {"1", "003", 0, 2, false},  // no such establishment: stock 0, own threshold
  };
  for (const auto& c : casos) {
    // Replaces the value left by the previous case, since each key has a single row.
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('multi_almacen_activo', '" + c.multi + "')");
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('terminal_establecimiento', '" + c.terminal + "')");
    auto r = ok("buscar_productos", {{"termino", "gall"}});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["stock_actual"], c.stock) << c.multi << c.terminal;
    EXPECT_EQ(r[0]["stock_minimo"], c.minimo);
    // When stock is read per establishment the answer leaves the barcode as null and the cost as
    // 0, though the product has both.
    EXPECT_EQ(r[0]["codigo_barras"].is_null(), !c.barras);
    EXPECT_EQ(r[0]["precio_costo"], c.barras ? 0.7 : 0.0);
  }
}

// The rows and order of the search must be those of the plain LIKE query,
// whatever the catalogue and its changes.
TEST_F(Productos, BusquedaCoincideConLaConsultaLike) {
  // A fixed seed, so a failure can be repeated with the same binary. The inserts below draw
  // several numbers among the arguments of one call, and C++ does not fix the order of those, so
  // another compiler may build a different catalogue.
  std::mt19937 rng(7);
  // A few short pieces, so that random terms often match. They mix upper and lower case, letters
  // outside ASCII that LIKE does not fold, digits, a space and pieces of a single character.
  const std::vector<std::string> trozos = {"ab", "AB", "Ab", "c", "ca", "ñ", "Ñ", "é", "x1", "12", "a", "b", " "};
  auto palabra = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += trozos[rng() % trozos.size()];
    return s;
  };
  auto sembrar = [&](int cuantos) {
    // The lock is held until the lambda returns, so the searches made later through the commands
    // find the database free.
    auto db = ctx_.db->lock();
    Transaction tx(*db);
    for (int i = 0; i < cuantos; ++i) {
      // About one value in four is NULL, because a NULL column must neither match nor break the
      // search.
      auto opt = [&](int n) { return rng() % 4 == 0 ? std::optional<std::string>() : std::optional(palabra(n)); };
      // Codes and barcodes carry a random number to make repeats unlikely, and about a third are
      // NULL. About one product in five is inactive.
      db->run("INSERT INTO productos (codigo, codigo_barras, nombre, descripcion, activo) VALUES (?1, ?2, ?3, ?4, ?5)",
              rng() % 3 == 0 ? std::optional<std::string>() : std::optional("K" + std::to_string(rng()) + palabra(1)),
              rng() % 3 == 0 ? std::optional<std::string>() : std::optional(std::to_string(rng()) + palabra(1)),
              palabra(1 + rng() % 3), opt(2), static_cast<int64_t>(rng() % 5 != 0));
    }
    tx.commit();
  };
  auto referencia = [&](const std::string& termino) {
    auto db = ctx_.db->lock();
    // The definition the search is measured against. The id at the end of the ORDER BY settles
    // equal names, which are frequent here, so the fifty rows and their order are fully
    // determined.
    auto st = db->prepare(R"(SELECT p.id FROM productos p WHERE p.activo = 1 AND (p.nombre LIKE ?1 OR p.codigo LIKE ?1
        OR p.codigo_barras LIKE ?1 OR p.descripcion LIKE ?1)
        ORDER BY CASE WHEN p.nombre LIKE ?1 THEN 1 WHEN p.codigo LIKE ?1 OR p.codigo_barras LIKE ?1 THEN 2 ELSE 3 END,
        p.nombre, p.id LIMIT 50)");
    // The term is inserted as it is: a "%" or "_" inside it still works as a wildcard, which the
    // terms "a%b" and "_b" below rely on.
    st.bind(1, "%" + termino + "%");
    std::vector<int64_t> ids;
    while (st.step()) ids.push_back(st.i64(0));
    return ids;
  };
  auto comparar = [&]() {
    std::vector<std::string> terminos = {"", "a", "ab", "AB", "aB c", "ñ", "Ñ", "é", "x1", "12", "K", "1", "zz", "b a",
                                         "a%b", "_b", " "};
    // Twenty more terms made from the same pieces as the catalogue, different on each call because
    // the generator keeps advancing.
    for (int i = 0; i < 20; ++i) terminos.push_back(palabra(1 + rng() % 2));
    for (const auto& t : terminos) {
      std::vector<int64_t> ids;
      for (const auto& p : ok("buscar_productos", {{"termino", t}})) ids.push_back(p["id"].get<int64_t>());
      // An ASSERT inside a lambda leaves just the lambda, so after a mismatch the test goes on
      // with the next change and comparison.
      ASSERT_EQ(ids, referencia(t)) << "termino '" << t << "'";
    }
  };
  sembrar(3000);
  comparar();
  // Changes of every kind between searches.
  sql("UPDATE productos SET nombre = 'ab renombrado' WHERE id % 7 = 0");
  comparar();
  // Flips the flag in both directions, so some products leave the results and others enter them in
  // the same step.
  sql("UPDATE productos SET activo = 1 - activo WHERE id % 5 = 0");
  comparar();
  sql("DELETE FROM productos WHERE id % 11 = 0");
  sembrar(200);
  comparar();
  // Adds matches for "x1" through the description and removes the ones found by barcode, both on
  // the same rows.
  sql("UPDATE productos SET descripcion = 'x1 ' || COALESCE(descripcion, ''), codigo_barras = NULL WHERE id % 3 = 0");
  comparar();
}

TEST_F(Productos, ListarProductosYTactil) {
  int64_t cat = ok("crear_categoria", {{"categoria", {{"nombre", "Bebidas"}, {"activo", true}}}}).get<int64_t>();
  int64_t a = crear("Agua", {{"categoria_id", cat}, {"imagen", "aGVsbG8="}, {"es_servicio", true}});
  crear("Borrado", {{"activo", false}, {"imagen", ""}});
  int64_t combo = crear("Combo", {{"tipo_producto", "COMBO_FIJO"}});
  int64_t flex = crear("Flex", {{"tipo_producto", "COMBO_FLEXIBLE"}});
  // Seven pieces in stock, with two used by each combo: 7 / 2 = 3.5, so three whole combos can be
  // made. That is the `stock_combo` expected below.
  int64_t comp = crear("Pieza", {{"stock_actual", 7.0}});
  ok("guardar_combo_estructura", {{"productoPadreId", combo},
                                  {"grupos", json::array()},
                                  {"componentes", {{{"producto_padre_id", combo}, {"producto_hijo_id", comp}, {"cantidad", 2}}}}});

  auto activos = ok("listar_productos", {{"soloActivos", true}});
  EXPECT_EQ(nombres(activos), (std::vector<std::string>{"Agua", "Combo", "Flex", "Pieza"}));
  EXPECT_EQ(activos[0]["tiene_imagen"], true);
  EXPECT_EQ(activos[0]["categoria_nombre"], "Bebidas");
  EXPECT_EQ(activos[0]["es_servicio"], false);  // fixed in this list
  auto todos = ok("listar_productos", {{"soloActivos", false}});
  EXPECT_EQ(todos.size(), 5u);
  // The second in order is "Borrado", whose image is an empty string: that counts as having no
  // image.
  EXPECT_EQ(todos[1]["tiene_imagen"], false);

  auto tactil = ok("listar_productos_tactil");
  ASSERT_EQ(tactil.size(), 4u);
  // Indexed by id so the checks on each product do not depend on the order of the list.
  std::map<int64_t, json> por_id;
  for (const auto& t : tactil) por_id[t["id"].get<int64_t>()] = t;
  EXPECT_EQ(por_id[combo]["stock_combo"], 3.0);
  // A flexible combo has no calculated stock, and neither does a product that is not a combo: both
  // give null and not zero.
  EXPECT_TRUE(por_id[flex]["stock_combo"].is_null());
  EXPECT_TRUE(por_id[a]["stock_combo"].is_null());
  // This list brings the image itself, where the ordinary one just says whether there is one.
  EXPECT_EQ(por_id[a]["imagen"], "aGVsbG8=");
  EXPECT_EQ(por_id[a]["es_servicio"], true);
  EXPECT_EQ(tactil[0].size(), 16u);
}

TEST_F(Productos, MasVendidosCuentaSoloVentasCompletadas) {
  sesion_admin();
  caja_abierta(0);
  // More than enough for every quantity sold below, so no sale depends on the stock rules.
  const json con_stock = {{"stock_actual", 500.0}};
  int64_t a = crear("A", con_stock), b = crear("B", con_stock), c = crear("C", con_stock),
          inactivo = crear("I", con_stock);
  auto lineas = [](std::vector<std::pair<int64_t, double>> cantidades) {
    json items = json::array();
    for (auto [p, q] : cantidades) items.push_back(linea(p, q, 1, 15));
    return pedido(items);
  };
  vender(lineas({{a, 2}, {b, 5}, {inactivo, 50}}));
  vender(lineas({{a, 4}}));
  // A voided sale, a draft and a quotation, each for 100 units. If one of them counted, C would
  // enter the ranking or B would move ahead of A.
  anular(vender_id(lineas({{c, 100}})));
  borrador_id(lineas({{c, 100}}));
  cotizacion_id(lineas({{b, 100}}));
  // Taken out of the catalogue after it sold: it leaves the ranking.
  sql("UPDATE productos SET activo = 0 WHERE id = " + std::to_string(inactivo));
  auto r = ok("productos_mas_vendidos", {{"limite", 10}});
  // A sold 2 + 4 = 6 and B sold 5, so A goes first.
  EXPECT_EQ(nombres(r), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(r[0]["codigo_barras"].is_null());
  // The ranking reads each product's cost, which only whoever sees costs gets.
  EXPECT_EQ(r[0]["precio_costo"], 1.0);
  sesion_como(5, "Caja", "CAJERO", R"({"ver_reportes":true})");
  // The key is absent, not null or zero, for a cashier who may see reports but has no permission
  // for costs.
  EXPECT_FALSE(ok("productos_mas_vendidos", {{"limite", 10}})[0].contains("precio_costo"));
  sesion_admin();
  EXPECT_EQ(ok("productos_mas_vendidos", {{"limite", 1}}).size(), 1u);
  EXPECT_EQ(ok("productos_mas_vendidos", {{"limite", 0}}).size(), 0u);
  // A negative limit means no limit, as in SQLite's own LIMIT, so both products come back; a limit
  // of 0 gives none.
  EXPECT_EQ(ok("productos_mas_vendidos", {{"limite", -1}}).size(), 2u);
  // A fractional limit is refused, not rounded, and the message names the argument.
  EXPECT_NE(err("productos_mas_vendidos", {{"limite", 1.5}}).find("«limite"), std::string::npos);
}

// A pack sold counts as the base units it holds, as in the best-sellers
// report: 3 six-packs are 18 bottles, ahead of 10 loose cans.
TEST_F(Productos, MasVendidosCuentaUnidadesBase) {
  sesion_admin();
  caja_abierta(0);
  const json con_stock = {{"stock_actual", 500.0}};
  int64_t botella = crear("Botella", con_stock), lata = crear("Lata", con_stock);
  ok("guardar_unidades_producto",
     {{"productoId", botella}, {"unidades", json::array({{{"nombre", "Six"}, {"factor", 6}, {"precio", 6}}})}});
  const int64_t six = ok("listar_unidades_producto", {{"productoId", botella}})[0]["id"].get<int64_t>();
  auto seis = linea(botella, 3, 6, 15);
  // With the unit set, the line's quantity of 3 means three packs. Counted as plain units, Lata
  // would win by 10 to 3.
  seis["unidad_id"] = six;
  vender(pedido(json::array({seis, linea(lata, 10, 1, 15)})));
  EXPECT_EQ(nombres(ok("productos_mas_vendidos", {{"limite", 10}})), (std::vector<std::string>{"Botella", "Lata"}));
  // The day is taken from the sale itself and not from the clock, so the range matches it even if
  // the test runs around midnight.
  const std::string hoy = sql_text("SELECT date(fecha) FROM ventas");
  auto reporte = ok("productos_mas_vendidos_reporte", {{"fechaInicio", hoy}, {"fechaFin", hoy}});
  ASSERT_EQ(reporte.size(), 2u);
  EXPECT_EQ(reporte[0]["nombre"], "Botella");
  EXPECT_DOUBLE_EQ(reporte[0]["cantidad_total"].get<double>(), 18);
}

}  // namespace
}  // namespace pos::test
