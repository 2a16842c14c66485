// What a person typed wrong comes back as a clear refusal of the kind that
// fits (invalid, not found), never as an internal fault with the database's
// own words.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/endpoint.hpp"

#include "support/argumentos_declarados.hpp"
#include "support/tienda.hpp"

namespace pos::test {
namespace {

class ErroresDeLaPersona : public TiendaTest {};

TEST_F(ErroresDeLaPersona, TablaDeEntradasQueLaPersonaCorrige) {
  sesion_admin();
  int64_t p = producto_nuevo("Arroz", 1.25, 998, 1, {{"unidad_medida", "KG"}});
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
       TipoError::Invalido, "Ítem #1: la cantidad mínima que se vende es 0.001 de la unidad"},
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

// The commands whose required arguments are only ids, read from the
// declarations, so a command added later is walked too: name -> its id keys.
std::map<std::string, std::vector<std::string>> comandos_de_ids(const std::string& ts) {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [nombre, campos] : campos_de_comandos(ts)) {
    std::vector<std::string> ids;
    bool solo_ids = true;
    for (const auto& c : campos) {
      if (c.opcional) continue;
      if ((c.clave == "id" || c.clave.ends_with("Id")) && c.tipo == "number") ids.push_back(c.clave);
      else solo_ids = false;
    }
    if (solo_ids && !ids.empty()) out[nombre] = ids;
  }
  return out;
}

// Every command that takes only ids, given ids that name nothing, answers
// not found (or an empty reply) in Spanish naming the record: never the
// database's own words, never an internal fault. Before, about a dozen of
// them answered "Query returned no rows".
TEST_F(ErroresDeLaPersona, UnRegistroQueNoExisteSeNombraEnEspanol) {
  sesion_admin();
  const auto comandos = comandos_de_ids(reg_.typescript());
  ASSERT_GT(comandos.size(), 20u);
  for (const char* nombre : {"obtener_producto", "obtener_orden_servicio", "info_combo_resumen", "emitir_factura_sri",
                             "imprimir_ride", "obtener_resumen_caja", "guia_obtener_datos_sri", "generar_ride_nc_pdf",
                             "emitir_nota_credito_sri", "imprimir_orden_servicio_pdf", "imprimir_reporte_caja_pdf"})
    EXPECT_TRUE(comandos.contains(nombre)) << nombre;
  for (const auto& [nombre, claves] : comandos) {
    SCOPED_TRACE(nombre);
    json args = json::object();
    for (const auto& k : claves) args[k] = 987654;
    auto r = invoke(nombre, args);
    if (r.has_value()) continue;
    const std::string& t = r.error().texto();
    EXPECT_NE(r.error().tipo, TipoError::Interno) << t;
    for (const char* interno : {"Query returned", "no rows", "constraint", "no such", "SQL", "syntax error",
                                "database", "FOREIGN KEY", "NOT NULL", "Invalid column"})
      EXPECT_EQ(t.find(interno), std::string::npos) << t;
    if (t.find("no encontrad") != std::string::npos) { EXPECT_EQ(r.error().tipo, TipoError::NoEncontrado) << t; }
  }
}

// A value another record already holds is a conflict the person resolves,
// told in Spanish (before: "UNIQUE constraint failed: clientes.identificacion",
// an internal fault); a request whose text is not JSON is told in Spanish
// too, where it fails (before: the parser's own English words).
TEST_F(ErroresDeLaPersona, UnDatoRepetidoOUnTextoQueNoEsJsonSeExplican) {
  sesion_admin();
  const json cliente = {{"cliente",
                         {{"tipo_identificacion", "CEDULA"}, {"identificacion", "1710034065"}, {"nombre", "ANA"},
                          {"activo", true}}}};
  ok("crear_cliente", cliente);
  auto r = invoke("crear_cliente", cliente);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tipo, TipoError::Conflicto);
  EXPECT_EQ(r.error().texto(), "Ya existe un cliente con esa identificación.");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM clientes WHERE identificacion = '1710034065'"), 1);

  struct Caso {
    std::string cuerpo;
    std::string texto;
  };
  const std::vector<Caso> casos = {
      {R"({"id":NaN})", "JSON inválido: el texto no se puede leer como JSON (línea 1, columna "},
      {R"({"id":Infinity})", "JSON inválido: el texto no se puede leer como JSON (línea 1, columna "},
      {R"({"id":1e400})", "JSON inválido: un número es demasiado grande"},
      {R"({"id":)", "JSON inválido: el texto no se puede leer como JSON (línea 1, columna "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cuerpo);
    auto res = llamar_comando(reg_, ctx_, "obtener_producto", c.cuerpo, EstadosHttp::PorTipo);
    EXPECT_EQ(res.estado, 400);
    const json j = json::parse(res.cuerpo);
    EXPECT_EQ(j["tipo"], "invalido");
    EXPECT_EQ(j["error"].get<std::string>().rfind(c.texto, 0), 0u) << j["error"];
    EXPECT_EQ(j["error"].get<std::string>().find("parse"), std::string::npos) << j["error"];
  }
}

}  // namespace
}  // namespace pos::test
