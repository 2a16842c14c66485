// What a person typed wrong comes back as a clear refusal of the kind that
// fits (invalid, not found), never as an internal fault with the database's
// own words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tienda.hpp"

namespace pos::test {
namespace {

class ErroresDeLaPersona : public TiendaTest {};

TEST_F(ErroresDeLaPersona, TablaDeEntradasQueLaPersonaCorrige) {
  sesion_admin();
  int64_t p = producto_nuevo("Arroz", 1.25, 998);
  caja_abierta(0);
  // A supplier to search among: an empty table never reads the pattern.
  sql("INSERT INTO proveedores (nombre) VALUES ('Molinos del Sur')");
  const std::string larga(100000, 'a');
  struct Caso {
    const char* nombre;
    std::string comando;
    json args;
    TipoError tipo;
    std::string texto;
  };
  const std::vector<Caso> casos = {
      {"búsqueda de productos enorme", "buscar_productos", {{"termino", "%" + larga}}, TipoError::Invalido,
       "El texto de búsqueda es demasiado largo. Escriba uno más corto."},
      {"búsqueda de clientes enorme", "buscar_clientes", {{"termino", larga}}, TipoError::Invalido,
       "El texto de búsqueda es demasiado largo. Escriba uno más corto."},
      {"búsqueda de proveedores enorme", "buscar_proveedores", {{"termino", larga}}, TipoError::Invalido,
       "El texto de búsqueda es demasiado largo. Escriba uno más corto."},
      {"entrada que deja el stock fuera de rango", "registrar_movimiento",
       {{"productoId", p}, {"tipo", "ENTRADA"}, {"cantidad", -1e12}}, TipoError::Invalido, ""},
      {"cuenta por cobrar que no existe", "obtener_cuenta_detalle", {{"id", 999}}, TipoError::NoEncontrado,
       "Cuenta por cobrar no encontrada"},
      {"precio de un producto que no existe", "resolver_precio_producto", {{"productoId", 4242}},
       TipoError::NoEncontrado, "Producto no encontrado"},
      {"venta de una milmillonésima", "registrar_venta", {{"venta", pedido(json::array({linea(p, 1e-9, 1.25)}))}},
       TipoError::Invalido, "Item #1: la cantidad mínima que se vende es 0.001 de la unidad"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = invoke(c.comando, c.args);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, c.tipo) << r.error().texto();
    if (!c.texto.empty()) {
      EXPECT_EQ(r.error().texto(), c.texto);
    }
    // Spanish for the person, never the database's words.
    for (const char* interno : {"LIKE or GLOB", "Query returned", "Invalid column"})
      EXPECT_EQ(r.error().texto().find(interno), std::string::npos) << r.error().texto();
  }
  // Nothing was sold, and the stock holds no tail.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 0);
  EXPECT_DOUBLE_EQ(sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(p)), 998);
  // The least quantity sells.
  auto milesima = invoke("registrar_venta", {{"venta", pedido(json::array({linea(p, 0.001, 1000)}))}});
  EXPECT_TRUE(milesima.has_value()) << milesima.error().texto();
}

}  // namespace
}  // namespace pos::test
