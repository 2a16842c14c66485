// The form of every reply of the catalogue, customer and user commands: which
// keys, in which order, and what kind of value each holds (an integer is not a
// decimal number, null is not a missing key). The front end reads these
// replies by key, so a renamed key or a number turned text breaks a screen
// without a compile error.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/data_dir.hpp"
#include "support/fixture.hpp"
#include "support/forma_json.hpp"

namespace pos::test {
namespace {

// Fills a catalogue with linked records, runs commands over it and compares the form of each reply
// with an expected string. sembrar() creates products, a lot, series, units, prices, a combo and a
// customer, and keeps their ids in the fields that the table of cases reads, so it has to run
// first. The form of a list comes from its first element, which is why separate tests look further
// into the login pairs and the permission triples. The remaining tests cover the administrator's
// PIN, the two-step removal of a category, and exports fed back through exportado() to the
// imports.
class FormasCatalogo : public PosTest {
 protected:
  FormasCatalogo() { sesion_admin(); }

  // Returns the new product's id. Category, barcode, description and image are left out on purpose
  // of the form: obtener_producto must show those keys as null, not drop them.
  int64_t producto(const std::string& codigo, double stock, const std::string& tipo = "SIMPLE") {
    json p = {{"codigo", codigo},         {"nombre", "Prod " + codigo}, {"precio_costo", 1.0},
              {"precio_venta", 2.5},      {"iva_porcentaje", 15.0},     {"incluye_iva", false},
              {"stock_actual", stock},    {"stock_minimo", 0.0},        {"unidad_medida", "UND"},
              {"es_servicio", false},     {"activo", true},             {"requiere_caducidad", true},
              {"tipo_producto", tipo}};
    return ok("crear_producto", {{"producto", p}}).get<int64_t>();
  }

  // Rows of every kind, some with the optional values left out.
  // The bytes of the workbook an export writes among the generated files, as
  // the import takes them.
  json exportado(const std::string& comando) {
    // The command gets a bare file name, and the workbook is then read from the generated-files
    // folder under the data directory, so both sides must use the same name.
    const std::string nombre = comando + ".xlsx";
    ok(comando, {{"ruta", nombre}});
    // Binary mode keeps the workbook's bytes unchanged on platforms that translate line endings in
    // text mode.
    std::ifstream in(carpeta_generados(ctx_.data_dir) / nombre, std::ios::binary);
    json bytes = json::array();
    // The cast matters where char is signed: byte 0xD0 would otherwise enter the array as -48
    // instead of 208. The default-constructed iterator marks the end of the stream, so a file that
    // can't be opened gives an empty array.
    for (std::istreambuf_iterator<char> it(in), fin; it != fin; ++it) bytes.push_back(static_cast<unsigned char>(*it));
    return bytes;
  }
  // The order follows the ids: products come before their lot, series, units and combo, and the
  // unit type and price list come before the units and prices that refer to them.
  void sembrar() {
    p_ = producto("A1", 10);
    hijo_ = producto("A2", 7);
    combo_ = producto("C1", 0, "COMBO_FIJO");
    // Written straight to the table with a NULL lot name, so that the lot replies show lote:null.
    // The expiry date is three days ahead of the local date.
    sql("INSERT INTO lotes_caducidad (producto_id, lote, fecha_caducidad, cantidad, cantidad_inicial) VALUES (" +
        std::to_string(p_) + ", NULL, date('now','localtime','+3 days'), 2, 2)");
    // Stores a text that is not in the year-month-day form, giving reparar_fechas_caducidad
    // something to change. The expiry date is already well formed, so its example shows
    // fecha_caducidad_despues:null beside a text in fecha_elaboracion_despues.
    sql("UPDATE lotes_caducidad SET fecha_elaboracion = '45000' WHERE id = 1");
    ok("crear_categoria", {{"categoria", {{"nombre", "Bebidas"}, {"activo", true}}}});
    // The purchase id makes compra_id read as an integer. Nothing sells these series, so venta_id,
    // fecha_venta and cliente_nombre stay null.
    ok("registrar_series", {{"productoId", p_}, {"seriales", {"S1", "S2"}}, {"compraId", 3}});
    tipo_ = ok("crear_tipo_unidad", {{"nombre", "Bulto de prueba"}, {"abreviatura", "bp"}, {"factorDefault", 12.0}}).get<int64_t>();
    lista_ = ok("crear_lista_precio", {{"lista", {{"nombre", "Mayorista"}, {"es_default", false}, {"activo", true}}}})
                 .get<int64_t>();
    // The box goes first because the form shows the first row: it has the unit type and a list
    // price, which the base unit lacks. Factors are sent as the integers 12 and 1 but must come
    // back as decimals.
    ok("guardar_unidades_producto",
       {{"productoId", p_},
        {"unidades",
         {{{"nombre", "Caja"}, {"abreviatura", "CJ"}, {"factor", 12}, {"precio", 25.0}, {"tipo_unidad_id", tipo_},
           {"precios_lista", {{{"lista_precio_id", lista_}, {"precio", 24.0}}}}},
          {{"nombre", "Unidad"}, {"factor", 1}, {"precio", 2.5}, {"es_base", true}}}}});
    // Cost and barcode are left out, so both read as null in listar_presentaciones_producto.
    ok("guardar_presentaciones_producto",
       {{"productoId", p_}, {"presentaciones", {{{"producto_id", p_}, {"nombre", "Six pack"}, {"factor", 6.0}}}}});
    ok("guardar_precios_producto",
       {{"productoId", p_}, {"precios", {{{"lista_precio_id", lista_}, {"producto_id", p_}, {"precio", 2.0}}}}});
    // The component joins its group through the id 1 given in this same request. It takes 2 units
    // of a product with a stock of 7, so stock_combo has a component to calculate from.
    ok("guardar_combo_estructura",
       {{"productoPadreId", combo_},
        {"grupos", {{{"id", 1}, {"producto_padre_id", combo_}, {"nombre", "Bebida"}, {"minimo", 1}, {"maximo", 1}}}},
        {"componentes", {{{"producto_padre_id", combo_}, {"producto_hijo_id", hijo_}, {"cantidad", 2.0}, {"grupo_id", 1}}}}});
    cat_cliente_ = ok("crear_categoria_cliente",
                      {{"categoria",
                        {{"nombre", "Frecuente"}, {"permite_credito", true}, {"dias_credito", 30}, {"limite_credito", 100.0},
                         {"descuento_pct", 0.0}, {"requiere_ruc", false}, {"es_default", false}, {"activo", true}}}})
                       .get<int64_t>();
    // No category is sent, yet listar_clientes must show categoria_id and the credit terms with
    // values. The price list is sent, so its id and name are filled too.
    cliente_ = ok("crear_cliente", {{"cliente",
                                     {{"tipo_identificacion", "CEDULA"}, {"identificacion", "0102030400"},
                                      {"nombre", "Ana"}, {"activo", true}, {"lista_precio_id", lista_}}}})
                   .get<int64_t>();
  }

  // Zero until sembrar() runs; a test that skips it would send id 0.
  int64_t p_ = 0, hijo_ = 0, combo_ = 0, tipo_ = 0, lista_ = 0, cat_cliente_ = 0, cliente_ = 0;
};

TEST_F(FormasCatalogo, CadaRespuestaConservaSusClavesYTipos) {
  // Must come before the table below, which copies the ids into the arguments as it is built.
  sembrar();
  // The cases run in this order on one database, so the two addresses are saved before they are
  // listed. Some commands appear twice to pin both outcomes: stock_combo answers a decimal for the
  // combo and null for a simple product. The lower-case "s" given to buscar_serie has to find S1
  // and S2, so the search must match part of a serial and ignore case.
  const std::vector<CasoForma> casos = {
      {"crear_producto",
       {{"producto",
         {{"nombre", "Otro"}, {"precio_costo", 1.0}, {"precio_venta", 2.0}, {"iva_porcentaje", 0.0}, {"incluye_iva", false},
          {"stock_actual", 0.0}, {"stock_minimo", 0.0}, {"unidad_medida", "UND"}, {"es_servicio", false},
          {"activo", true}}}},
       "i"},
      {"obtener_producto", {{"id", p_}},
       "{id:i,codigo:s,codigo_barras:null,nombre:s,descripcion:null,categoria_id:null,precio_costo:f,precio_venta:f,"
       "precio_minimo:f,iva_porcentaje:f,incluye_iva:b,stock_actual:f,stock_minimo:f,unidad_medida:s,es_servicio:b,"
       "activo:b,imagen:null,requiere_serie:b,requiere_caducidad:b,no_controla_stock:b,tipo_producto:s,"
       "destino_preparacion:s}"},
      {"listar_lotes_producto", {{"productoId", p_}},
       "[{id:i,lote:null,fecha_caducidad:s,cantidad:f,cantidad_inicial:f,observacion:null,fecha_ingreso:s,"
       "fecha_elaboracion:s}]"},
      {"listar_todos_lotes", json::object(),
       "{lotes:[{id:i,lote:null,fecha_caducidad:s,cantidad:f,cantidad_inicial:f,producto_id:i,producto_nombre:s,"
       "producto_codigo:s,producto_unidad:s,estado:s,dias_restantes:i,fecha_elaboracion:s,fecha_ingreso:s,"
       "observacion:null,compra_id:null}],vencidos:i,por_vencer:i,ok:i,total_unidades:f,dias_alerta:i,hay_mas:b}"},
      {"alertas_caducidad", json::object(),
       "{lotes:[{id:i,lote:null,fecha_caducidad:s,cantidad:f,producto_id:i,producto_nombre:s,producto_codigo:s,"
       "estado:s,dias_restantes:i,fecha_elaboracion:s}],vencidos:i,por_vencer:i,dias_alerta:i,hay_mas:b}"},
      {"listar_series_producto", {{"productoId", p_}},
       "[{id:i,serial:s,estado:s,compra_id:i,venta_id:null,cliente_nombre:null,fecha_ingreso:s,fecha_venta:null,"
       "observacion:null,acciones:{devolver:b}}]"},
      {"series_disponibles", {{"productoId", p_}}, "[{id:i,serial:s}]"},
      {"buscar_serie", {{"serial", "s"}},
       "[{id:i,serial:s,estado:s,fecha_ingreso:s,fecha_venta:null,cliente_nombre:null,observacion:null,"
       "producto_nombre:s,producto_id:i,acciones:{devolver:b}}]"},
      {"listar_tipos_unidad", json::object(), "[{id:i,nombre:s,abreviatura:s,factor_default:f,es_agrupada:b}]"},
      {"listar_unidades_producto", {{"productoId", p_}},
       "[{abreviatura:s,activa:b,es_base:b,factor:f,id:i,nombre:s,orden:i,precio:f,"
       "precios_lista:[{lista_precio_id:i,precio:f}],tipo_unidad_id:i}]"},
      {"listar_presentaciones_producto", {{"productoId", p_}},
       "[{id:i,producto_id:i,nombre:s,factor:f,precio_costo:null,codigo_barras:null,activo:b,orden:i}]"},
      {"listar_presentaciones_unicas", json::object(), "[{nombre:s,factor:f,usos:i}]"},
      {"listar_categorias", json::object(), "[{id:i,nombre:s,descripcion:null,activo:b}]"},
      {"listar_combo_grupos", {{"productoPadreId", combo_}},
       "[{id:i,producto_padre_id:i,nombre:s,minimo:i,maximo:i,orden:i}]"},
      {"listar_combo_componentes", {{"productoPadreId", combo_}},
       "[{id:i,producto_padre_id:i,producto_hijo_id:i,cantidad:f,grupo_id:i,orden:i,precio_extra:f,etiqueta:null,"
       "hijo_nombre:s,hijo_codigo:s,hijo_precio_venta:f,hijo_precio_costo:f,hijo_stock_actual:f,"
       "hijo_unidad_medida:s,hijo_no_controla_stock:b,hijo_es_servicio:b,hijo_requiere_serie:b}]"},
      {"stock_combo", {{"productoPadreId", combo_}}, "f"},
      {"stock_combo", {{"productoPadreId", p_}}, "null"},
      {"info_combo_resumen", {{"productoId", combo_}},
       "{tipo_producto:s,es_combo:b,stock_calculado:f,total_componentes:i}"},
      {"info_combo_resumen", {{"productoId", p_}},
       "{tipo_producto:s,es_combo:b,stock_calculado:null,total_componentes:i}"},
      {"listar_listas_precios", json::object(), "[{id:i,nombre:s,descripcion:s,es_default:b,activo:b}]"},
      {"obtener_precios_producto", {{"productoId", p_}}, "[{lista_precio_id:i,lista_nombre:s,precio:f}]"},
      {"resolver_precio_producto", {{"productoId", p_}}, "f"},
      {"listar_clientes", json::object(),
       "[{id:i,tipo_identificacion:s,identificacion:s,nombre:s,direccion:null,telefono:null,email:null,activo:b,"
       "lista_precio_id:i,lista_precio_nombre:s,categoria_id:i,permite_credito:b,dias_credito:i,"
       "limite_credito:f,descuento_pct:f}]"},
      {"buscar_clientes", {{"termino", "an"}},
       "[{id:i,tipo_identificacion:s,identificacion:s,nombre:s,direccion:null,telefono:null,email:null,activo:b,"
       "lista_precio_id:i,lista_precio_nombre:s,categoria_id:i,permite_credito:b,dias_credito:i,"
       "limite_credito:f,descuento_pct:f}]"},
      {"listar_categorias_clientes", json::object(),
       "[{id:i,nombre:s,descripcion:s,permite_credito:b,dias_credito:i,limite_credito:f,descuento_pct:f,"
       "lista_precio_id:null,requiere_ruc:b,es_default:b,activo:b}]"},
      {"crear_categoria_cliente",
       {{"categoria",
         {{"nombre", "Otra"}, {"permite_credito", false}, {"dias_credito", 0}, {"limite_credito", 0.0},
          {"descuento_pct", 0.0}, {"requiere_ruc", false}, {"es_default", false}, {"activo", true}}}},
       "i"},
      {"guardar_direccion_cliente", {{"clienteId", cliente_}, {"direccion", "Av. 1"}}, "i"},
      {"guardar_direccion_cliente", {{"clienteId", cliente_}, {"direccion", "Av. 1"}, {"etiqueta", "Casa"}}, "i"},
      {"listar_direcciones_cliente", {{"clienteId", cliente_}},
       "[{id:i,direccion:s,etiqueta:s,contacto_nombre:null,contacto_telefono:null,referencia:null}]"},
      {"obtener_permisos_disponibles", json::object(), "[[s]]"},
      {"listar_usuarios", json::object(), "[{id:i,nombre:s,rol:s,activo:b,permisos:s}]"},
      {"listar_usuarios_login", json::object(), "[[i]]"},
      {"actualizar_usuario", {{"id", 1}, {"nombre", "Administrador"}}, "{id:i,nombre:s,rol:s,activo:b,permisos:s}"},
      {"guardar_unidades_producto", {{"productoId", hijo_}, {"unidades", json::array()}}, "null"},
      {"exportar_productos_excel", {{"ruta", "productos.xlsx"}}, "s"},
      {"exportar_plantilla_productos", {{"ruta", "plantilla_productos.xlsx"}}, "null"},
      {"exportar_clientes_excel", {{"ruta", "clientes.xlsx"}}, "s"},
      {"exportar_plantilla_clientes", {{"ruta", "plantilla_clientes.xlsx"}}, "null"},
      {"reparar_fechas_caducidad", json::object(),
       "{revisados:i,reparados:i,ejemplos:[{id:i,fecha_caducidad_antes:s,fecha_caducidad_despues:null,"
       "fecha_elaboracion_antes:s,fecha_elaboracion_despues:s}]}"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    auto r = invoke(c.comando, c.args);
    // Stops the whole test at the first refused command, before the reply is dereferenced. A form
    // that differs only records a failure, and the later cases still run.
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(forma(*r), c.forma);
  }
}

// The general table sees this reply as [[i]], which covers the id alone. The name's type and the
// length of the pair are pinned here.
TEST_F(FormasCatalogo, ElUsuarioListadoEnElIngresoEsUnParIdNombre) {
  auto r = ok("listar_usuarios_login");
  // With this JSON library, r[0] on a non-const empty array appends a null instead of failing, so
  // an empty list would otherwise be reported as a wrong form.
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(forma(r[0][1]), "s");
  EXPECT_EQ(r[0].size(), 2u);
}

TEST_F(FormasCatalogo, LosPermisosDisponiblesSonClaveEtiquetaYGrupo) {
  auto r = ok("obtener_permisos_disponibles");
  ASSERT_FALSE(r.empty());
  // Compares values, not just kinds, so it fixes the order inside the triple and also which
  // permission is listed first.
  EXPECT_EQ(r[0], json({"editar_precio", "Editar precio en punto de venta", "CORE"}));
}

TEST_F(FormasCatalogo, VerificarPinDeAdministradorRespondeSuNombre) {
  // The administrator created at opening signs in with the PIN the fixture knows.
  auto nombre = sql_text("SELECT nombre FROM usuarios WHERE id = 1");
  // Sends the id and the PIN without a name. The name was read before this update, so the check
  // below also fails if changing the PIN alters it.
  ok("actualizar_usuario", {{"id", 1}, {"pin", "4321"}});
  EXPECT_EQ(ok("verificar_pin_admin", {{"pin", "4321"}}), json(nombre));
}

// Without an action, a category that still has products is kept and the reply asks for a decision;
// with "mover" the same command deletes it. The second call works only because the first left the
// category in place.
TEST_F(FormasCatalogo, EliminarCategoriaPideDecisionOConfirmaLoHecho) {
  int64_t cat = ok("crear_categoria", {{"categoria", {{"nombre", "Bebidas"}, {"activo", true}}}}).get<int64_t>();
  // The categoria_id is what ties the product to the category and makes the first call ask instead
  // of delete.
  json p = {{"nombre", "Agua"},         {"precio_costo", 1.0}, {"precio_venta", 2.0},      {"iva_porcentaje", 0.0},
            {"incluye_iva", false},     {"stock_actual", 0.0}, {"stock_minimo", 0.0},      {"unidad_medida", "UND"},
            {"es_servicio", false},     {"activo", true},      {"categoria_id", cat}};
  ok("crear_producto", {{"producto", p}});
  // One record answers both cases; the keys of the other case stay null.
  EXPECT_EQ(forma(ok("eliminar_categoria", {{"id", cat}})),
            "{requiere_accion:b,productos:i,eliminada:null,productos_afectados:null}");
  EXPECT_EQ(forma(ok("eliminar_categoria", {{"id", cat}, {"accion", "mover"}})),
            "{requiere_accion:null,productos:null,eliminada:b,productos_afectados:i}");
}

TEST_F(FormasCatalogo, LasImportacionesCuentanLoHecho) {
  sembrar();
  // The exported sheets imported back: every row updates what it came from.
  auto productos = exportado("exportar_productos_excel");
  // The counters are pinned as integers, not to particular values. The two lists say more: [s]
  // demands at least one expiry warning, and the empty mensajes demands that no message was
  // produced.
  EXPECT_EQ(forma(ok("importar_productos_excel", {{"archivoBytes", productos}})),
            "{creados:i,actualizados:i,errores:i,lotes_creados:i,warnings_caducidad:[s],mensajes:[]}");
  auto clientes = exportado("exportar_clientes_excel");
  // The customers' reply has neither the lot counter nor the expiry warnings of the products'
  // reply.
  EXPECT_EQ(forma(ok("importar_clientes_excel", {{"archivoBytes", clientes}})),
            "{creados:i,actualizados:i,errores:i,mensajes:[]}");
}

}  // namespace
}  // namespace pos::test
