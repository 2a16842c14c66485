// Price lists, product prices per list and price resolution for a customer.
#include "support/fixture.hpp"

namespace pos::test {
namespace {

// The helpers build the rows a test needs. Lists, products and prices go through the commands
// under test, customers are written straight into their table, and the checks then compare command
// replies with what SQL reads from the tables.
class ListasPrecios : public PosTest {
 protected:
  int64_t lista(const std::string& nombre, bool es_default = false, bool activo = true) {
    return ok("crear_lista_precio", {{"lista", {{"nombre", nombre}, {"es_default", es_default}, {"activo", activo}}}})
        .get<int64_t>();
  }
  // The tax rate is 0 and only precio_venta and activo vary, so the figure passed in is the base
  // price a test can expect back.
  int64_t producto(double precio_venta, bool activo = true) {
    json p = {{"nombre", "Prod"},        {"precio_costo", 1.0},  {"precio_venta", precio_venta},
              {"iva_porcentaje", 0.0},   {"incluye_iva", false}, {"stock_actual", 0.0},
              {"stock_minimo", 0.0},     {"unidad_medida", "UND"}, {"es_servicio", false},
              {"activo", activo}};
    return ok("crear_producto", {{"producto", p}}).get<int64_t>();
  }
  // Pass all of a product's prices in one call: the command replaces the product's whole set, so a
  // second call would drop what the first one saved.
  void precios(int64_t prod, std::vector<std::pair<int64_t, double>> lista) {
    json a = json::array();
    for (auto [l, p] : lista) a.push_back({{"lista_precio_id", l}, {"producto_id", prod}, {"precio", p}});
    ok("guardar_precios_producto", {{"productoId", prod}, {"precios", a}});
  }
  // An empty lista_id makes a customer with no price list of their own.
  int64_t cliente(std::optional<int64_t> lista_id) {
    // Gives each customer a different identificacion: the first call makes "091000001", the second
    // "091000002". The counter outlives a single test, so no test should count on a particular
    // number.
    static int n = 0;
    auto db = ctx_.db->lock();
    db->run("INSERT INTO clientes (tipo_identificacion, identificacion, nombre, lista_precio_id) VALUES ('CEDULA', ?1, 'C', ?2)",
            "09" + std::to_string(1000000 + ++n), lista_id);
    return db->last_insert_id();
  }
  std::vector<std::string> nombres(const json& l) {
    std::vector<std::string> out;
    for (const auto& x : l) out.push_back(x["nombre"].get<std::string>());
    return out;
  }
  // Names one list only while exactly one row carries the mark. With two marked there is no ORDER
  // BY to settle which id comes back.
  int64_t defecto() { return sql_int("SELECT id FROM listas_precios WHERE es_default = 1"); }
};

TEST_F(ListasPrecios, BaseNuevaTienePrecioPublicoPorDefecto) {
  auto l = ok("listar_listas_precios");
  // Stops the test here if the reply is empty, since the next check indexes its first element.
  ASSERT_EQ(l.size(), 1u);
  // The id is copied from the reply because its value does not matter; every other field must
  // match, and an extra field would fail too.
  EXPECT_EQ(l[0], json({{"id", l[0]["id"]}, {"nombre", "Precio Público"}, {"descripcion", "Lista de precios por defecto"},
                        {"es_default", true}, {"activo", true}}));
}

TEST_F(ListasPrecios, ListarPoneLaDefaultPrimeroYLuegoPorBytes) {
  // Created in the reverse of the expected order, so a reply in order of insertion would fail.
  lista("mayorista");
  lista("Distribuidor");
  lista("Oculta", false, false);
  EXPECT_EQ(nombres(ok("listar_listas_precios")),
            (std::vector<std::string>{"Precio Público", "Distribuidor", "mayorista"}));
  // A hidden list still holds its name: "Oculta" is missing from the listing above, yet a new list
  // cannot take it.
  EXPECT_NE(err("crear_lista_precio", {{"lista", {{"nombre", "Oculta"}, {"es_default", false}, {"activo", true}}}})
                .find("Ya existe una lista de precios con ese nombre."),
            std::string::npos);
}

TEST_F(ListasPrecios, LaMarcaDefaultSoloSeMueveConEstablecer) {
  int64_t publico = defecto();
  // Creating a list with es_default true adds a second mark beside the first one, hence the count
  // of 2 below. Until establecer_lista_default runs, defecto() cannot be relied on.
  int64_t segunda = lista("Segunda", true);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM listas_precios WHERE es_default = 1"), 2);
  ok("establecer_lista_default", {{"id", segunda}});
  EXPECT_EQ(defecto(), segunda);
  // actualizar never moves the mark, whatever the record says.
  ok("actualizar_lista_precio", {{"lista", {{"id", publico}, {"nombre", "Publico"}, {"es_default", true}, {"activo", true}}}});
  EXPECT_EQ(defecto(), segunda);
  EXPECT_EQ(sql_text("SELECT nombre FROM listas_precios WHERE id = " + std::to_string(publico)), "Publico");
  // The default list out of use is hidden but stays the default.
  ok("actualizar_lista_precio", {{"lista", {{"id", segunda}, {"nombre", "Segunda"}, {"es_default", false}, {"activo", false}}}});
  EXPECT_EQ(nombres(ok("listar_listas_precios")), (std::vector<std::string>{"Publico"}));
  EXPECT_EQ(defecto(), segunda);
  // An id that matches no list is not refused: the command succeeds and the old mark is cleared
  // all the same, leaving no default list.
  ok("establecer_lista_default", {{"id", 9999}});
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM listas_precios WHERE es_default = 1"), 0);
  EXPECT_EQ(err("actualizar_lista_precio", {{"lista", {{"nombre", "X"}, {"es_default", false}, {"activo", true}}}}),
            "ID requerido para actualizar");
}

TEST_F(ListasPrecios, GuardarPreciosReemplazaTodoONada) {
  int64_t p = producto(5);
  // A real product, so a price wrongly saved under the element's own producto_id would be a valid
  // row and show up in the count below.
  int64_t otro = producto(6);
  int64_t may = lista("Mayorista");
  int64_t inactiva = lista("Vieja", false, false);
  // The element's own producto_id is not used; a price of 0 is a price.
  ok("guardar_precios_producto", {{"productoId", p},
                                  {"precios", {{{"lista_precio_id", defecto()}, {"producto_id", otro}, {"precio", 5}},
                                               {{"lista_precio_id", may}, {"producto_id", p}, {"precio", 0}},
                                               {{"lista_precio_id", inactiva}, {"producto_id", p}, {"precio", 3.5}}}}});
  auto r = ok("obtener_precios_producto", {{"productoId", p}});
  // Three prices were saved but two come back: the one on the list out of use is stored, as the
  // 3.5 read further down shows, and left out of the reply.
  EXPECT_EQ(r, json::parse(R"([{"lista_precio_id":)" + std::to_string(defecto()) +
                           R"(,"lista_nombre":"Precio Público","precio":5.0},{"lista_precio_id":)" + std::to_string(may) +
                           R"(,"lista_nombre":"Mayorista","precio":0.0}])"));
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM precios_producto WHERE producto_id = " + std::to_string(otro)), 0);

  // A failing element (the same list twice, or a list that does not exist) leaves the former prices.
  int64_t antes = sql_int("SELECT COUNT(*) FROM precios_producto WHERE producto_id = " + std::to_string(p));
  // The first element is valid by itself, so it would remain at price 1 if the save were not
  // undone as a whole.
  auto e = err("guardar_precios_producto", {{"productoId", p},
                                            {"precios", {{{"lista_precio_id", may}, {"producto_id", p}, {"precio", 1}},
                                                         {{"lista_precio_id", may}, {"producto_id", p}, {"precio", 2}}}}});
  EXPECT_NE(e.find("Ya existe"), std::string::npos) << e;
  e = err("guardar_precios_producto",
          {{"productoId", p}, {"precios", {{{"lista_precio_id", 777}, {"producto_id", p}, {"precio", 1}}}}});
  EXPECT_NE(e.find("Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso."), std::string::npos) << e;
  // Three rows were stored before both failures. Had the old prices been deleted and not restored,
  // fewer would be left.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM precios_producto WHERE producto_id = " + std::to_string(p)), antes);
  EXPECT_EQ(sql_num("SELECT precio FROM precios_producto WHERE lista_precio_id = " + std::to_string(inactiva)), 3.5);

  // An empty array is a valid request that leaves the product without list prices, not an error.
  ok("guardar_precios_producto", {{"productoId", p}, {"precios", json::array()}});
  EXPECT_EQ(ok("obtener_precios_producto", {{"productoId", p}}), json::array());
}

TEST_F(ListasPrecios, ResolverPrecioPorCliente) {
  int64_t may = lista("Mayorista");
  int64_t cerrada = lista("Cerrada");
  // The base price, 5.20, differs from the list prices 4.50, 5.00 and 3.00, so each result shows
  // which source it came from.
  int64_t base = producto(5.20);
  int64_t sin_default = producto(5.20);
  int64_t cero = producto(5.20);
  precios(base, {{may, 4.50}, {defecto(), 5.00}});
  precios(sin_default, {{cerrada, 3.00}});
  // The default list has 5.00 here so that taking 0 for a missing price would give 5.00 instead of
  // 0.
  precios(cero, {{may, 0}, {defecto(), 5.00}});
  ok("actualizar_lista_precio", {{"lista", {{"id", cerrada}, {"nombre", "Cerrada"}, {"es_default", false}, {"activo", false}}}});
  int64_t c_may = cliente(may), c_cerrada = cliente(cerrada), c_sin = cliente(std::nullopt);
  int64_t inactivo = producto(7.0, false);

  struct Caso {
    int64_t producto;
    // Held as json so that a case can carry either an id or null.
    json cliente;
    double precio;
  };
  const Caso casos[] = {
      {base, c_may, 4.50},              // the customer's list
      {base, c_sin, 5.00},              // no list: the default list
      {base, nullptr, 5.00},            // no customer
      {base, 99999, 5.00},              // a customer that does not exist
      {sin_default, c_may, 5.20},       // no price in either list: the base price
      {sin_default, c_cerrada, 3.00},   // a list out of use still prices
      {cero, c_may, 0.0},               // 0 is a price
      {inactivo, nullptr, 7.0},         // a product out of service is still priced
  };
  for (const auto& c : casos) {
    auto r = ok("resolver_precio_producto", {{"productoId", c.producto}, {"clienteId", c.cliente}});
    EXPECT_EQ(r, c.precio) << c.producto << " " << c.cliente;
  }
  // A product that does not exist is not found, in the person's words.
  auto falta = invoke("resolver_precio_producto", {{"productoId", 4242}, {"clienteId", nullptr}});
  // Stops before error() is read from a result that holds a value.
  ASSERT_FALSE(falta.has_value());
  EXPECT_EQ(falta.error().tipo, TipoError::NoEncontrado);
  EXPECT_EQ(falta.error().texto(), "Producto no encontrado");
}

}  // namespace
}  // namespace pos::test
