// Suppliers through their commands: creation as sent, no check of the RUC or
// the identity number, the two lists, changes, withdrawal and return.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "support/fixture.hpp"
#include "support/planes_consulta.hpp"

namespace pos {
namespace {

class Proveedores : public test::PosTest {
 protected:
  static json proveedor(const std::string& nombre, json extra = json::object()) {
    json p{{"nombre", nombre}, {"dias_credito", 30}, {"activo", true}};
    for (auto& [k, v] : extra.items()) p[k] = v;
    return p;
  }
  int64_t crear(const std::string& nombre, json extra = json::object()) {
    return ok("crear_proveedor", {{"proveedor", proveedor(nombre, std::move(extra))}})["id"].get<int64_t>();
  }
  std::vector<std::string> nombres(const json& lista) {
    std::vector<std::string> out;
    for (const auto& p : lista) out.push_back(p["nombre"].get<std::string>());
    return out;
  }
  std::vector<std::string> buscar(const std::string& termino) {
    return nombres(ok("buscar_proveedores", {{"termino", termino}}));
  }
};

TEST_F(Proveedores, CrearDevuelveElRegistroTalComoLlegoConSuIdNuevo) {
  json p = proveedor("  Distribuidora Ñandú  ", {{"id", 999},
                                                  {"ruc", "1790012344001"},
                                                  {"direccion", "Av. 10 de Agosto"},
                                                  {"telefono", "022222222"},
                                                  {"email", "ventas@nandu.ec"},
                                                  {"contacto", "Marta Ruiz"},
                                                  {"otra_clave", "ignorada"}});
  json r = ok("crear_proveedor", {{"proveedor", p}});
  const int64_t id = r["id"].get<int64_t>();
  EXPECT_NE(id, 999);
  EXPECT_EQ(r.dump(), json({{"id", id},
                            {"ruc", "1790012344001"},
                            {"nombre", "  Distribuidora Ñandú  "},
                            {"direccion", "Av. 10 de Agosto"},
                            {"telefono", "022222222"},
                            {"email", "ventas@nandu.ec"},
                            {"contacto", "Marta Ruiz"},
                            {"dias_credito", 30},
                            {"activo", true}})
                          .dump());
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM proveedores WHERE id = 999"), 0);
  // The list reads back the same nine keys, in the same order.
  json lista = ok("listar_proveedores");
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].dump(), r.dump());
}

TEST_F(Proveedores, SoloNombreDiasYActivoSonObligatorios) {
  json r = ok("crear_proveedor", {{"proveedor", {{"nombre", "Mínimo"}, {"dias_credito", 0}, {"activo", true}}}});
  for (const char* k : {"ruc", "direccion", "telefono", "email", "contacto"}) {
    EXPECT_TRUE(r[k].is_null()) << k;
    EXPECT_EQ(sql_int(std::string("SELECT COUNT(*) FROM proveedores WHERE ") + k + " IS NULL"), 1) << k;
  }
  EXPECT_TRUE(ok("listar_proveedores")[0]["email"].is_null());

  // Refused before anything is stored; the reason names the record.
  struct Caso {
    const char* nombre;
    json proveedor;
    const char* motivo;
  };
  const Caso casos[] = {
      {"sin_nombre", {{"dias_credito", 0}, {"activo", true}}, "Falta el campo «proveedor.nombre»"},
      {"nombre_nulo", {{"nombre", nullptr}, {"dias_credito", 0}, {"activo", true}}, "El campo «proveedor.nombre» debe ser un texto, no nulo"},
      {"sin_dias", {{"nombre", "X"}, {"activo", true}}, "Falta el campo «proveedor.dias_credito»"},
      {"dias_fraccion", {{"nombre", "X"}, {"dias_credito", 1.5}, {"activo", true}}, "debe ser un número entero, no un número con decimales"},
      {"dias_30_0", {{"nombre", "X"}, {"dias_credito", 30.0}, {"activo", true}}, "debe ser un número entero, no un número con decimales"},
      {"sin_activo", {{"nombre", "X"}, {"dias_credito", 0}}, "Falta el campo «proveedor.activo»"},
      {"activo_numero", {{"nombre", "X"}, {"dias_credito", 0}, {"activo", 1}}, "debe ser verdadero o falso"},
      {"ruc_numero", {{"nombre", "X"}, {"ruc", 1790012344001}, {"dias_credito", 0}, {"activo", true}},
       "debe ser un texto"},
      {"texto", "Proveedor X", "El campo «proveedor» debe ser un objeto, no un texto"},
      {"lista_corta", json::array({nullptr, nullptr, "X"}), "La lista «proveedor» tiene 3 elementos"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string e = err("crear_proveedor", {{"proveedor", c.proveedor}});
    EXPECT_NE(e.find(c.motivo), std::string::npos) << e;
    EXPECT_NE(e.find("proveedor"), std::string::npos) << e;
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM proveedores"), 1);
  EXPECT_NE(err("crear_proveedor").find("proveedor"), std::string::npos);
}

// The taxpayer number is stored as typed and need not be unique: two
// suppliers may share one (branches of one taxpayer). A foreign or empty
// number is kept as it is; a cédula or RUC is checked (below).
TEST_F(Proveedores, ElRucNoEsUnicoNiSeExigeSuFormato) {
  const char* rucs[] = {"1790012344001", "1790012344001", "1710034065", "12345", "ABC-123", ""};
  int n = 0;
  for (const char* ruc : rucs) crear("Proveedor " + std::to_string(++n), {{"ruc", ruc}});
  EXPECT_EQ(ok("listar_proveedores").size(), 6u);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM proveedores WHERE ruc = '1790012344001'"), 2);
  EXPECT_EQ(sql_text("SELECT ruc FROM proveedores WHERE nombre = 'Proveedor 5'"), "ABC-123");
  EXPECT_EQ(buscar("1790012344001"), (std::vector<std::string>{"Proveedor 1", "Proveedor 2"}));
}

// A number of 10 or 13 digits must be a valid cédula or RUC, on creation and
// on update alike; nothing is written when it is not.
TEST_F(Proveedores, CedulaORucConDigitoVerificadorErradoRechazado) {
  const int64_t id = crear("Original", {{"ruc", "1790012344001"}});
  struct Caso {
    const char* ruc;
    std::string error;
  };
  const Caso casos[] = {
      {"1712345678", "La cédula 1712345678 no es válida: el último dígito (verificador) no corresponde a los "
                     "anteriores. Revise el número."},
      {"1712345675000", "El RUC 1712345675000 no es válido: termina en 000 (debe ser 001 o mayor). Revise el número."},
      {"1712345678001", "El RUC 1712345678001 no es válido: sus diez primeros dígitos no son una cédula válida. "
                        "Revise el número."},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(err("crear_proveedor", {{"proveedor", {{"nombre", "Nuevo"}, {"ruc", c.ruc}, {"dias_credito", 0},
                                                     {"activo", true}}}}),
              c.error);
    EXPECT_EQ(err("actualizar_proveedor", {{"id", id}, {"proveedor", {{"nombre", "Otro"}, {"ruc", c.ruc},
                                                                      {"dias_credito", 0}, {"activo", true}}}}),
              c.error);
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM proveedores"), 1);
  EXPECT_EQ(sql_text("SELECT nombre || '|' || ruc FROM proveedores"), "Original|1790012344001");
  crear("Persona", {{"ruc", "1712345675"}});
}

TEST_F(Proveedores, ListasEnOrdenDeBytesYSoloActivos) {
  crear("alfa");
  crear("Zeta");
  crear("Beta");
  crear("Ñu");
  crear("Inactivo", {{"activo", false}});
  // Byte order: capitals before lower case, "Ñ" (0xC3 0x91) after both.
  const std::vector<std::string> esperado{"Beta", "Zeta", "alfa", "Ñu"};
  EXPECT_EQ(nombres(ok("listar_proveedores")), esperado);
  EXPECT_EQ(buscar(""), esperado);
}

TEST_F(Proveedores, BusquedaPorNombreRucOContacto) {
  crear("Abc Comercial", {{"ruc", "0990011125001"}, {"contacto", "Luisa Pérez"}});
  crear("Distribuidora Sur",
        {{"ruc", "0102030400001"}, {"email", "abc@sur.ec"}, {"telefono", "555-ABC"}, {"direccion", "Calle abc"}});
  crear("Otro abc", {{"activo", false}});
  struct Caso {
    const char* termino;
    std::vector<std::string> nombres;
  };
  const Caso casos[] = {
      {"abc", {"Abc Comercial"}},       // email, telephone and address are not searched; inactive never
      {"ABC COM", {"Abc Comercial"}},   // ASCII letters in either case
      {"luisa", {"Abc Comercial"}},     // the contact person
      {"0102", {"Distribuidora Sur"}},  // the RUC
      {"a_c", {"Abc Comercial"}},       // "_" stays a wildcard
      {"Sur%", {"Distribuidora Sur"}},  // and so does "%"
      {"pÉrez", {}},                    // only ASCII letters fold
      {"nadie", {}},
  };
  for (const auto& c : casos) EXPECT_EQ(buscar(c.termino), c.nombres) << c.termino;
}

TEST_F(Proveedores, LaBusquedaDevuelveComoMucho50) {
  for (int i = 0; i < 60; ++i) {
    char nombre[16];
    std::snprintf(nombre, sizeof nombre, "P%02d", i);
    crear(nombre);
  }
  auto r = buscar("");
  ASSERT_EQ(r.size(), 50u);
  EXPECT_EQ(r.front(), "P00");
  EXPECT_EQ(r.back(), "P49");
  EXPECT_EQ(ok("listar_proveedores").size(), 60u);
}

TEST_F(Proveedores, ActualizarSobrescribeTodoYReactiva) {
  const int64_t id = crear("Original", {{"ruc", "1790012344001"}, {"email", "a@b.ec"}});
  // The row is chosen by the argument; the record's own id is ignored.
  EXPECT_TRUE(ok("actualizar_proveedor",
                 {{"id", id}, {"proveedor", proveedor("Cambiado", {{"id", id + 50}, {"dias_credito", 45}})}})
                  .is_null());
  json lista = ok("listar_proveedores");
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0]["id"], id);
  EXPECT_EQ(lista[0]["nombre"], "Cambiado");
  EXPECT_EQ(lista[0]["dias_credito"], 45);
  EXPECT_TRUE(lista[0]["ruc"].is_null());  // a field left out clears its column
  EXPECT_TRUE(lista[0]["email"].is_null());

  // Withdrawn: kept with its row, gone from both lists, twice without complaint.
  EXPECT_TRUE(ok("eliminar_proveedor", {{"id", id}}).is_null());
  EXPECT_TRUE(ok("eliminar_proveedor", {{"id", id}}).is_null());
  EXPECT_EQ(sql_int("SELECT activo FROM proveedores WHERE id = " + std::to_string(id)), 0);
  EXPECT_TRUE(ok("listar_proveedores").empty());
  EXPECT_TRUE(buscar("Cambiado").empty());

  // Back through a change with `activo` true.
  ok("actualizar_proveedor", {{"id", id}, {"proveedor", proveedor("Cambiado")}});
  EXPECT_EQ(buscar("Cambiado"), std::vector<std::string>{"Cambiado"});

  // An id that names no supplier changes nothing and is no error.
  EXPECT_TRUE(ok("actualizar_proveedor", {{"id", 4242}, {"proveedor", proveedor("Nadie")}}).is_null());
  EXPECT_TRUE(ok("eliminar_proveedor", {{"id", 4242}}).is_null());
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM proveedores"), 1);
}

TEST_F(Proveedores, UnProveedorRetiradoConservaSusCuentas) {
  const int64_t id = crear("Con deuda");
  sql("INSERT INTO cuentas_por_pagar (proveedor_id, monto_total, saldo) VALUES (" + std::to_string(id) + ", 10, 10)");
  ok("eliminar_proveedor", {{"id", id}});
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM cuentas_por_pagar WHERE proveedor_id = " + std::to_string(id)), 1);
  EXPECT_EQ(ok("listar_cuentas_pagar")[0]["proveedor_nombre"], "Con deuda");
}

TEST_F(Proveedores, UnaFilaIlegibleTerminaLaListaEntera) {
  crear("Bueno");
  sql("INSERT INTO proveedores (nombre, dias_credito, activo) VALUES ('Malo', 'treinta', 1)");
  std::string e = err("listar_proveedores");
  EXPECT_NE(e.find("dias_credito"), std::string::npos) << e;
  EXPECT_FALSE(err("buscar_proveedores", {{"termino", ""}}).empty());
}

// Both lists walk the active suppliers already in name order: no sort, and
// the withdrawn ones are never read.
TEST_F(Proveedores, LasListasRecorrenSoloLosActivosPorNombre) {
  crear("Uno");
  for (const auto& [comando, args] : {std::pair{"listar_proveedores", json::object()},
                                      std::pair{"buscar_proveedores", json{{"termino", "u"}}}}) {
    auto sentencias = test::sentencias_de(*ctx_.db, [&] { ok(comando, args); });
    ASSERT_EQ(sentencias.size(), 1u) << comando;
    std::string plan = test::plan_de(*ctx_.db, sentencias[0]);
    EXPECT_NE(plan.find("idx_pos_proveedores_activos"), std::string::npos) << comando << "\n" << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << comando << "\n" << plan;
  }
}

}  // namespace
// The supplier list is read a page at a time in name order, each page after
// the last supplier of the one before, and the search runs over every
// supplier: by name, RUC or contact, its "%" and "_" taken as written.
TEST_F(Proveedores, ListaPorPaginasConBusquedaEnTodos) {
  for (int i = 0; i < 230; ++i) {
    char nombre[32];
    std::snprintf(nombre, sizeof nombre, "Distribuidora %03d", i);
    crear(nombre, {{"contacto", "Contacto " + std::to_string(i)}});
  }
  crear("Distribuidora 100");  // the same name: the id keeps both in order
  crear("Ofertas 50%_off", {{"ruc", "1790012344001"}});
  const int64_t retirado = crear("Distribuidora retirada");
  ok("eliminar_proveedor", {{"id", retirado}});

  EXPECT_EQ(ok("listar_proveedores").size(), 100u);
  std::vector<std::pair<std::string, int64_t>> vistos;
  json args = {{"limite", 70}};
  for (int vuelta = 0; vuelta < 100; ++vuelta) {
    auto pagina = ok("listar_proveedores", args);
    ASSERT_LE(pagina.size(), 70u);
    for (const auto& p : pagina) vistos.emplace_back(p["nombre"], p["id"]);
    if (pagina.size() < 70u) break;
    args["despuesNombre"] = pagina.back()["nombre"];
    args["despuesId"] = pagina.back()["id"];
  }
  EXPECT_EQ(static_cast<int64_t>(vistos.size()), sql_int("SELECT COUNT(*) FROM proveedores WHERE activo = 1"));
  EXPECT_TRUE(std::is_sorted(vistos.begin(), vistos.end()));
  EXPECT_EQ(std::adjacent_find(vistos.begin(), vistos.end()), vistos.end());
  EXPECT_EQ(ok("listar_proveedores", {{"limite", 100000}}).size(), 232u);  // the page's most is 500

  struct Caso {
    std::string texto;
    size_t filas;
  };
  for (const auto& [texto, filas] : std::vector<Caso>{{"distribuidora 22", 10},  // name, any case
                                                      {"1790012344001", 1},     // RUC
                                                      {"contacto 229", 1},      // contact
                                                      {"  ofertas  ", 1},       // the blanks around it
                                                      {"50%_", 1},              // wildcards match themselves
                                                      {"%", 1},
                                                      {"retirada", 0},          // withdrawn suppliers stay out
                                                      {"", 100}})
    EXPECT_EQ(ok("listar_proveedores", {{"texto", texto}}).size(), filas) << texto;
  // The list's reads go through the index of the active suppliers' names.
  for (const json& a : {json{{"despuesNombre", "D"}, {"despuesId", 1}}, json{{"texto", "dis"}}}) {
    const auto sentencias = test::sentencias_de(*ctx_.db, [&] { ok("listar_proveedores", a); });
    ASSERT_EQ(sentencias.size(), 1u);
    const std::string plan = test::plan_de(*ctx_.db, sentencias[0]);
    EXPECT_NE(plan.find("idx_pos_proveedores_activos"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  }
}

}  // namespace pos
