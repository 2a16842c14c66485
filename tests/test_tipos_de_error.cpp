// A failure carries its kind to every caller: a thing that does not exist is
// "not found", an action the record's state already took is a "conflict",
// and a failure passed on with more words keeps the kind it had. The network
// callers read the kind as the HTTP status.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/endpoint.hpp"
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
