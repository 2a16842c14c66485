// The command boundary: name matching, argument decoding and error frames.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/registry.hpp"

namespace pos {
namespace {

struct Punto {
  int64_t x = 0;
  std::optional<std::string> etiqueta;
  POS_RECORD(Punto, POS_ALL, POS_REQ(x), POS_OPT(etiqueta))
};

class Dispatch : public ::testing::Test {
 protected:
  Dispatch() {
    ctx.sesion = std::make_shared<SesionState>();
    reg.add("obtener_producto", [](Context&, const Args& a) -> Result<json> {
      auto id = a.get<int64_t>("id");
      return json{{"id", id}};
    });
    reg.add("dos_args", [](Context&, const Args& a) -> Result<json> {
      a.get<int64_t>("primero");
      a.get<std::string>("segundo");
      return json(nullptr);
    });
    reg.add("opcionales", [](Context&, const Args& a) -> Result<json> {
      auto n = a.get<std::optional<int64_t>>("n");
      auto t = a.get<std::optional<std::string>>("t");
      return json{{"n", n ? json(*n) : json(nullptr)}, {"t", t ? json(*t) : json(nullptr)}};
    });
    reg.add("numero", [](Context&, const Args& a) -> Result<json> { return json(a.get<double>("valor")); });
    reg.add("con_sesion", [](Context& c, const Args& a) -> Result<json> {
      a.get<int64_t>("id");
      if (!c.sesion->get()) return fail("Debe iniciar sesión");
      return json(true);
    });
    reg.add("registro", [](Context&, const Args& a) -> Result<json> { return rec::write(a.get<Punto>("punto")); });
    reg.add("lista", [](Context&, const Args& a) -> Result<json> {
      return json(a.get<std::vector<int64_t>>("ids").size());
    });
    reg.add("falla_con_excepcion", [](Context&, const Args&) -> Result<json> {
      throw std::runtime_error("algo se rompió");
    });
    reg.add("nada", [](Context&, const Args&) -> Result<json> { return json(nullptr); });
    reg.add("vacio", [](Context&, const Args&) -> Result<json> { return json::array(); });
    reg.add("prefijo", [](Context&, const Args&) -> Result<json> { return fail("DESCUADRE_CIERRE:12.50"); });
  }
  Result<json> call(const std::string& n, const json& a = json::object()) { return reg.invoke(ctx, n, a); }

  Context ctx;
  CommandRegistry reg;
};

TEST_F(Dispatch, NombreDesconocidoSeRespondeTalCual) {
  for (std::string n : {"Obtener_producto", "obtener_producto ", "obtener", "no_existe"}) {
    auto r = call(n);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Command " + n + " not found");
  }
}

TEST_F(Dispatch, ErroresDeArgumentosConSuMarco) {
  struct Caso {
    std::string cmd;
    json args;
    std::string error;
  } casos[] = {
      {"obtener_producto", json::object(),
       "invalid args `id` for command `obtener_producto`: command obtener_producto missing required key id"},
      {"obtener_producto", {{"id", 5.5}},
       "invalid args `id` for command `obtener_producto`: invalid type: floating point `5.5`, expected i64"},
      {"obtener_producto", {{"id", 5.0}},
       "invalid args `id` for command `obtener_producto`: invalid type: floating point `5.0`, expected i64"},
      {"obtener_producto", {{"id", "5"}},
       "invalid args `id` for command `obtener_producto`: invalid type: string \"5\", expected i64"},
      {"obtener_producto", {{"id", nullptr}},
       "invalid args `id` for command `obtener_producto`: invalid type: null, expected i64"},
      {"obtener_producto", {{"id", 18446744073709551615ull}},
       "invalid args `id` for command `obtener_producto`: invalid value: integer `18446744073709551615`, expected i64"},
      {"numero", {{"valor", "5"}}, "invalid args `valor` for command `numero`: invalid type: string \"5\", expected f64"},
      {"numero", {{"valor", nullptr}}, "invalid args `valor` for command `numero`: invalid type: null, expected f64"},
      // Only the first bad argument in declared order is reported.
      {"dos_args", {{"primero", "x"}, {"segundo", 1}},
       "invalid args `primero` for command `dos_args`: invalid type: string \"x\", expected i64"},
      {"lista", {{"ids", {1, "2"}}}, "invalid args `ids` for command `lista`: invalid type: string \"2\", expected i64"},
      {"lista", {{"ids", 3}}, "invalid args `ids` for command `lista`: invalid type: integer `3`, expected a sequence"},
      {"registro", {{"punto", json::object()}}, "invalid args `punto` for command `registro`: missing field `x`"},
      {"registro", {{"punto", "p"}},
       "invalid args `punto` for command `registro`: invalid type: string \"p\", expected struct Punto"},
  };
  for (const auto& c : casos) {
    auto r = call(c.cmd, c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error(), c.error) << c.args.dump();
  }
}

TEST_F(Dispatch, ArgumentosValidos) {
  EXPECT_EQ(call("obtener_producto", {{"id", 7}, {"extra", "ignorado"}})->dump(), R"({"id":7})");
  EXPECT_EQ(call("obtener_producto", {{"id", -7}})->dump(), R"({"id":-7})");
  EXPECT_EQ(call("numero", {{"valor", 5}})->dump(), "5.0");
  EXPECT_EQ(call("numero", {{"valor", 5.5}})->dump(), "5.5");
  // Absent and null optional arguments are the same.
  EXPECT_EQ(call("opcionales")->dump(), R"({"n":null,"t":null})");
  EXPECT_EQ(call("opcionales", {{"n", nullptr}, {"t", nullptr}})->dump(), R"({"n":null,"t":null})");
  EXPECT_EQ(call("opcionales", {{"n", 3}, {"t", "a"}})->dump(), R"({"n":3,"t":"a"})");
  EXPECT_EQ(call("nada")->dump(), "null");
  EXPECT_EQ(call("vacio")->dump(), "[]");
}

TEST_F(Dispatch, CargaQueNoEsObjetoNoTieneMiembros) {
  auto r = call("obtener_producto", json::array({1}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "invalid args `id` for command `obtener_producto`: command obtener_producto missing required key id");
  EXPECT_TRUE(call("opcionales", json("texto")));
}

TEST_F(Dispatch, ErrorDeArgumentoAntesQueFaltaDeSesion) {
  auto r = call("con_sesion", {{"id", "x"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "invalid args `id` for command `con_sesion`: invalid type: string \"x\", expected i64");
  EXPECT_EQ(call("con_sesion", {{"id", 1}}).error(), "Debe iniciar sesión");
}

TEST_F(Dispatch, TextosConPrefijoLleganIntactos) { EXPECT_EQ(call("prefijo").error(), "DESCUADRE_CIERRE:12.50"); }

TEST_F(Dispatch, ExcepcionSeVuelveTextoYNoDetieneNada) {
  EXPECT_EQ(call("falla_con_excepcion").error(), "algo se rompió");
  EXPECT_TRUE(call("nada"));
}

TEST(DispatchAsync, TareaRespondeDespuesYNoBloqueaAlLlamador) {
  Context ctx;
  ctx.sesion = std::make_shared<SesionState>();
  CommandRegistry reg;
  std::atomic<bool> soltar{false};
  reg.add(
      "espera",
      [&](Context&, const Args& a) -> Result<json> {
        a.get<int64_t>("ventaId");
        while (!soltar) std::this_thread::yield();
        return json("listo");
      },
      Modo::Async);
  std::atomic<bool> respondido{false};
  Result<json> respuesta;
  reg.dispatch(ctx, "espera", json{{"ventaId", 1}}, [&](Result<json> r) {
    respuesta = std::move(r);
    respondido = true;
  });
  // dispatch returned while the task still waits.
  EXPECT_FALSE(respondido);
  soltar = true;
  while (!respondido) std::this_thread::yield();
  EXPECT_EQ(respuesta->get<std::string>(), "listo");

  auto r = reg.invoke(ctx, "espera", json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "invalid args `ventaId` for command `espera`: command espera missing required key ventaId");
}

}  // namespace
}  // namespace pos
