// A failure carries its kind to every caller: a thing that does not exist is
// "not found", an action the record's state already took is a "conflict",
// and a failure passed on with more words keeps the kind it had. The network
// callers read the kind as the HTTP status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <functional>
#include <type_traits>
#include <vector>

#include "app/endpoint.hpp"
#include "db/fallos_de_registro.hpp"
#include "support/tienda.hpp"

namespace pos::test {
namespace {

TEST(Error, SeLeeComoSuTextoYGuardaSuTipo) {
  struct Caso {
    Error e;
    TipoError tipo;
  };
  const std::vector<Caso> casos = {
      {Error::no_encontrado("Venta no encontrada"), TipoError::NoEncontrado},
      {Error::conflicto("La venta ya esta anulada"), TipoError::Conflicto},
      {Error::prohibido("No tiene permiso"), TipoError::Prohibido},
      {Error::invalido("El monto debe ser mayor a 0"), TipoError::Invalido},
      {Error::interno("database is locked"), TipoError::Interno},
      {Error("Con su tipo dicho", TipoError::Conflicto), TipoError::Conflicto},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.e.texto());
    EXPECT_EQ(c.e.tipo, c.tipo);
    EXPECT_TRUE(c.e.datos.is_null());
    // Read as text: compared, copied by name, searched and printed.
    const std::string copia = c.e.texto();
    EXPECT_EQ(std::string(c.e), copia);
    EXPECT_EQ(copia, c.e.texto());
    EXPECT_EQ(c.e, copia);
    EXPECT_EQ(c.e.find(copia.substr(1)), 1u);
    EXPECT_TRUE(c.e.starts_with(copia.substr(0, 3)));
    std::ostringstream os;
    os << c.e;
    EXPECT_EQ(os.str(), copia);
  }
}

// A failure made from a text alone, whatever its form (a literal, a built
// text, a text read off another failure).
template <class T>
concept FalloSinTipo = requires(T t) { fail(t); };

// A failure names its kind where it is made: a text alone neither becomes a
// failure (no fail(text), no Error from a text without its kind) nor is a
// failure read as a text where a text is expected, so a text joined onto a
// failure is visibly made from its .texto() and cannot pass it on kindless.
TEST(Error, NingunFalloSinSuTipo) {
  EXPECT_FALSE((std::is_constructible_v<Error, std::string>));
  EXPECT_FALSE((std::is_constructible_v<Error, const char*>));
  EXPECT_FALSE((std::is_convertible_v<const Error&, std::string>));
  EXPECT_FALSE((std::is_convertible_v<const Error&, std::string_view>));
  EXPECT_FALSE(FalloSinTipo<std::string>);
  EXPECT_FALSE(FalloSinTipo<const char*>);
  EXPECT_FALSE(FalloSinTipo<std::string_view>);
  // With its kind, or passed on as the failure it is, it is one.
  EXPECT_TRUE((std::is_constructible_v<Error, std::string, TipoError>));
  EXPECT_TRUE(FalloSinTipo<Error>);
  Result<int> r = fail(TipoError::Conflicto, "La caja ya está cerrada");
  EXPECT_EQ(r.error().tipo, TipoError::Conflicto);
}

TEST(Error, UnFalloPasadoConMasPalabrasGuardaTipoYDatos) {
  const Error base("REQUIERE_PIN:3:Pida el PIN", TipoError::RequierePinSupervisor, json{{"mensaje", "Pida el PIN"}});
  struct Caso {
    const char* que;
    Error e;
    std::string texto;
  };
  const std::vector<Caso> casos = {
      {"prefijo", base.con_prefijo("Error al cerrar: "), "Error al cerrar: REQUIERE_PIN:3:Pida el PIN"},
      {"sufijo", base.con_sufijo(". Vuelva a intentar."), "REQUIERE_PIN:3:Pida el PIN. Vuelva a intentar."},
      {"texto nuevo", base.con_texto("Otro texto"), "Otro texto"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    EXPECT_EQ(c.e.texto(), c.texto);
    EXPECT_EQ(c.e.tipo, TipoError::RequierePinSupervisor);
    EXPECT_EQ(c.e.datos, base.datos);
  }
  // Passed on by fail, the failure is the same one.
  Result<int> r = fail(Error::no_encontrado("Gasto no encontrado").con_prefijo("No se pudo eliminar: "));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "No se pudo eliminar: Gasto no encontrado");
  EXPECT_EQ(r.error().tipo, TipoError::NoEncontrado);
}

TEST(Error, ElEstadoHttpDeCadaTipo) {
  struct Caso {
    TipoError tipo;
    int red;
    int movil;
  };
  const std::vector<Caso> casos = {
      {TipoError::Invalido, 400, 400},      {TipoError::SinSesion, 401, 401},
      {TipoError::Prohibido, 403, 403},     {TipoError::NoEncontrado, 404, 404},
      {TipoError::Conflicto, 409, 400},     {TipoError::Interno, 500, 500},
      {TipoError::RequierePinSupervisor, 409, 400},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(nombre_tipo_error(c.tipo)));
    EXPECT_EQ(estado_http(c.tipo), c.red);
    EXPECT_EQ(estado_http_movil(c.tipo), c.movil);
  }
}

// The catches of a database failure (DbError, or any exception) whose block
// answers "not found" by hand, in the text `fuente`: each as "line: the catch".
// A missing row reaches a person as FilaNoEncontrada through
// fallo_de_lectura; any other failure of a read is ours, never "not found".
// Only a foreign key the database refused may say the record it names is not
// there.
std::vector<std::string> catches_que_dicen_no_encontrado(const std::string& fuente) {
  std::vector<std::string> out;
  static const std::regex kCatch(R"(catch\s*\(([^)]*)\)\s*\{)");
  for (auto it = std::sregex_iterator(fuente.begin(), fuente.end(), kCatch); it != std::sregex_iterator(); ++it) {
    const std::string tipo = (*it)[1];
    if (tipo.find("FilaNoEncontrada") != std::string::npos) continue;
    if (tipo.find("DbError") == std::string::npos && tipo.find("std::exception") == std::string::npos &&
        tipo.find("...") == std::string::npos)
      continue;
    size_t i = static_cast<size_t>(it->position() + it->length());
    int prof = 1;
    const size_t inicio = i;
    while (prof > 0 && i < fuente.size()) {
      if (fuente[i] == '{') ++prof;
      else if (fuente[i] == '}') --prof;
      ++i;
    }
    const std::string bloque = fuente.substr(inicio, i - inicio);
    const bool dice_no_encontrado =
        bloque.find("NoEncontrado") != std::string::npos || bloque.find("no_encontrado(") != std::string::npos;
    if (!dice_no_encontrado || bloque.find("FOREIGN KEY") != std::string::npos) continue;
    const auto linea = std::count(fuente.begin(), fuente.begin() + it->position(), '\n') + 1;
    out.push_back(std::to_string(linea) + ": " + it->str());
  }
  return out;
}

TEST(Error, UnFalloDeLaBaseNuncaSeDiceNoEncontrado) {
  // The walk itself: what it must find and what it must let be.
  struct Caso {
    const char* que;
    const char* fuente;
    size_t hallados;
  };
  const std::vector<Caso> casos = {
      {"a mano", "try { x(); } catch (const DbError& e) {\n  return fail(TipoError::NoEncontrado, \"Venta no encontrada\");\n}", 1},
      {"cualquier excepción", "try { x(); } catch (const std::exception&) { if (a) { b(); } return fail(Error::no_encontrado(\"X\")); }", 1},
      {"por fallo_de_lectura", "try { x(); } catch (const DbError& e) { return fail(fallo_de_lectura(e)); }", 0},
      {"la fila que falta", "try { x(); } catch (const FilaNoEncontrada& e) { return fail(TipoError::NoEncontrado, e.what()); }", 0},
      {"una clave foránea", "} catch (const DbError& e) { if (es(e, \"FOREIGN KEY\")) return fail(TipoError::NoEncontrado, \"y\"); }", 0},
      {"otro fallo", "} catch (const ImporteInvalido& e) { return fail(TipoError::NoEncontrado, \"y\"); }", 0},
  };
  for (const auto& c : casos) EXPECT_EQ(catches_que_dicen_no_encontrado(c.fuente).size(), c.hallados) << c.que;

  // Every source of the application.
  size_t leidos = 0;
  std::vector<std::string> hallados;
  for (const auto& f : std::filesystem::recursive_directory_iterator(std::filesystem::path(POS_SOURCE_DIR) / "src")) {
    if (f.path().extension() != ".cpp" && f.path().extension() != ".hpp") continue;
    std::ifstream in(f.path());
    std::stringstream ss;
    ss << in.rdbuf();
    ++leidos;
    for (const auto& h : catches_que_dicen_no_encontrado(ss.str()))
      hallados.push_back(std::filesystem::relative(f.path(), POS_SOURCE_DIR).string() + ":" + h);
  }
  EXPECT_GT(leidos, 100u);
  std::string lista;
  for (const auto& h : hallados) lista += "\n  " + h;
  EXPECT_TRUE(hallados.empty()) << "un fallo de la base dicho \"no encontrado\":" << lista;
}

// A failed read: a missing row is "not found" with its text; the database
// failing is internal, in the person's words, never the engine's.
TEST(Error, ElFalloDeUnaLectura) {
  struct Caso {
    const char* que;
    std::function<void()> lanzar;
    TipoError tipo;
    std::string texto;
  };
  const std::vector<Caso> casos = {
      {"fila que falta", [] { throw FilaNoEncontrada("Venta no encontrada"); }, TipoError::NoEncontrado,
       "Venta no encontrada"},
      {"base ocupada", [] { throw DbError(5 /* SQLITE_BUSY */, "database is locked"); }, TipoError::Interno,
       "La base de datos está ocupada. Vuelva a intentarlo en un momento."},
      {"tipo de columna", [] { throw DbError(20 /* SQLITE_MISMATCH */, "Invalid column type Text at index: 3"); },
       TipoError::Interno, "Un dato guardado no tiene el tipo esperado."},
      {"disco", [] { throw DbError(10 /* SQLITE_IOERR */, "disk I/O error"); }, TipoError::Interno,
       "Falló la lectura o escritura de la base de datos en el disco."},
      {"otra", [] { throw std::runtime_error("basic_string::_M_create"); }, TipoError::Interno,
       std::string(kTextoFalloDeLectura)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    try {
      c.lanzar();
    } catch (const std::exception& e) {
      const Error f = fallo_de_lectura(e);
      EXPECT_EQ(f.tipo, c.tipo);
      EXPECT_EQ(f.texto(), c.texto);
    }
  }
}

class TiposDeError : public TiendaTest {};

// A command that names what does not exist answers "not found"; one that
// repeats what the record's state already did answers "conflict"; a network
// caller gets 404 and 409.
TEST_F(TiposDeError, NoEncontradoYConflictoEnElLimiteDeLosComandos) {
  sesion_admin();
  caja_abierta(0);
  const int64_t p = producto_nuevo("Arroz", 1.25, 50);
  const int64_t venta = vender_id(pedido(json::array({linea(p, 1, 1.25)})));
  const int64_t orden = orden_servicio_nueva(
      {{"cliente_nombre", "Ana"}, {"equipo_descripcion", "Laptop"}, {"problema_reportado", "No enciende"}});

  struct Caso {
    const char* que;
    std::string comando;
    json args;
    bool repetir;  // the first call succeeds and the second is refused
    TipoError tipo;
    std::string texto;
  };
  const std::vector<Caso> casos = {
      {"venta que no existe", "anular_venta", {{"ventaId", 999999}, {"motivo", "error"}}, false,
       TipoError::NoEncontrado, "Venta no encontrada"},
      {"gasto que no existe", "eliminar_gasto", {{"id", 999999}}, false, TipoError::NoEncontrado,
       "Gasto no encontrado"},
      {"usuario que no existe", "eliminar_usuario", {{"id", 999999}}, false, TipoError::NoEncontrado,
       "Usuario no encontrado"},
      {"orden de servicio que no existe", "st_cancelar_orden", {{"ordenId", 999999}}, false,
       TipoError::NoEncontrado, "Orden no encontrada"},
      {"caja abierta otra vez", "abrir_caja", {{"montoInicial", 10}}, false, TipoError::Conflicto,
       "Ya existe una caja abierta. Ciérrela primero."},
      {"venta anulada otra vez", "anular_venta", {{"ventaId", venta}, {"motivo", "error"}}, true,
       TipoError::Conflicto, "La venta ya esta anulada"},
      {"orden cancelada otra vez", "st_cancelar_orden", {{"ordenId", orden}}, true, TipoError::Conflicto,
       "La orden ya estaba cancelada"},
      {"establecimiento repetido", "crear_establecimiento",
       {{"establecimiento", {{"codigo", "007"}, {"nombre", "Sucursal"}, {"es_propio", true}, {"activo", true}}}},
       true, TipoError::Conflicto, "Ya existe un establecimiento con ese código"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    if (c.repetir) ok(c.comando, c.args);
    auto r = invoke(c.comando, c.args);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.texto);
    EXPECT_EQ(r.error().tipo, c.tipo) << nombre_tipo_error(r.error().tipo);
    // The same call from the network: the body says the kind, the status follows it.
    auto http = llamar_comando(reg_, ctx_, c.comando, c.args.dump(), EstadosHttp::PorTipo);
    EXPECT_EQ(http.estado, c.tipo == TipoError::NoEncontrado ? 404 : 409) << http.cuerpo;
    const json cuerpo = json::parse(http.cuerpo);
    EXPECT_EQ(cuerpo["error"], c.texto);
    EXPECT_EQ(cuerpo["tipo"], nombre_tipo_error(c.tipo));
  }
}

}  // namespace
}  // namespace pos::test
