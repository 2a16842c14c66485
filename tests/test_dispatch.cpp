// The command boundary: name matching, argument decoding and error frames.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "app/registry.hpp"
#include "records/record.hpp"
#include "red/offline_db.hpp"
#include "usuarios/limite_intentos.hpp"
#include "util/money.hpp"

namespace pos {
namespace {

// Drives small throwaway commands through a CommandRegistry and checks what comes back for each
// name and JSON payload: a typed reply or an error text. The records declared with POS_RECORD give
// the argument and reply shapes, and the Dispatch fixture registers the commands that its tests
// reach through call(). Later tests build their own registry to check what a declaration produces:
// TypeScript text, traits, refusals on a client till, or an aborted registration. The asynchronous
// tests hold their tasks behind an atomic flag, which the test must set before it waits for an
// answer or for stop().
struct Punto {
  int64_t x = 0;
  std::optional<std::string> etiqueta;
  POS_RECORD(Punto, POS_ALL, POS_REQ(x), POS_OPT(etiqueta))
};

// Shared by obtener_producto and con_sesion, so the same decoding error can be checked with and
// without a session check in the handler.
struct PorId {
  int64_t id = 0;
  POS_RECORD(PorId, POS_ALL, POS_REQ(id))
};
// The order inside POS_RECORD matters: with both members wrong, the expected error names primero,
// so swapping the two entries changes the answer.
struct DosArgs {
  int64_t primero = 0;
  std::string segundo;
  POS_RECORD(DosArgs, POS_ALL, POS_REQ(primero), POS_REQ(segundo))
};
struct Opcionales {
  std::optional<int64_t> n;
  std::optional<std::string> t;
  POS_RECORD(Opcionales, POS_ALL, POS_OPT(n), POS_OPT(t))
};
struct Numero {
  double valor = 0;
  POS_RECORD(Numero, POS_ALL, POS_REQ(valor))
};
// A record inside a record, so that an error has to name the full path: an empty punto is reported
// as «punto.x».
struct ConPunto {
  Punto punto;
  POS_RECORD(ConPunto, POS_ALL, POS_REQ(punto))
};
// Errors inside a list carry the zero-based position: in [1, "2"] the bad element is «ids[1]».
struct Ids {
  std::vector<int64_t> ids;
  POS_RECORD(Ids, POS_ALL, POS_REQ(ids))
};

// GoogleTest builds a new fixture for each TEST_F, so a command that one test body adds to reg
// does not exist in the others.
class Dispatch : public ::testing::Test {
 protected:
  Dispatch() {
    // Nobody is logged in, but the pointer must be set: con_sesion dereferences it to find that
    // out.
    ctx.sesion = std::make_shared<SesionState>();
    reg.add<PorId, json>(Declaracion{"obtener_producto"}.libre("a command of this test, open to it"), [](Context&, PorId a) -> Result<json> { return json{{"id", a.id}}; });
    reg.add<DosArgs, json>(Declaracion{"dos_args"}.libre("a command of this test, open to it"), [](Context&, DosArgs) -> Result<json> { return json(nullptr); });
    reg.add<Opcionales, json>(Declaracion{"opcionales"}.libre("a command of this test, open to it"), [](Context&, Opcionales a) -> Result<json> {
      // Both arms are wrapped in json so that the conditional has one type. An absent value is
      // written as an explicit null, which lets the tests compare the whole dump.
      return json{{"n", a.n ? json(*a.n) : json(nullptr)}, {"t", a.t ? json(*a.t) : json(nullptr)}};
    });
    reg.add<Numero, double>(Declaracion{"numero"}.libre("a command of this test, open to it"), [](Context&, Numero a) -> Result<double> { return a.valor; });
    reg.add<PorId, bool>(Declaracion{"con_sesion"}.libre("a command of this test, open to it"), [](Context& c, PorId) -> Result<bool> {
      // This check is in the handler body, so it is reached only once PorId has been decoded.
      if (!c.sesion->get()) return fail(TipoError::Invalido, "Debe iniciar sesión");
      return true;
    });
    reg.add<ConPunto, Punto>(Declaracion{"registro"}.libre("a command of this test, open to it"), [](Context&, ConPunto a) -> Result<Punto> { return a.punto; });
    reg.add<Ids, json>(Declaracion{"lista"}.libre("a command of this test, open to it"), [](Context&, Ids a) -> Result<json> { return json(a.ids.size()); });
    // The body has no return statement, so the trailing Result<json> is what gives the lambda its
    // type.
    reg.add<SinArgs, json>(Declaracion{"falla_con_excepcion"}.libre("a command of this test, open to it"), [](Context&, SinArgs) -> Result<json> {
      throw std::runtime_error("algo se rompió");
    });
    reg.add<SinArgs, std::nullptr_t>(Declaracion{"nada"}.libre("a command of this test, open to it"), [](Context&, SinArgs) -> Result<std::nullptr_t> { return nullptr; });
    // The empty braces are a success holding an empty list, which must reach the caller as [] and
    // not as null.
    reg.add<SinArgs, std::vector<Punto>>(Declaracion{"vacio"}.libre("a command of this test, open to it"), [](Context&, SinArgs) -> Result<std::vector<Punto>> { return {}; });
    reg.add<SinArgs, json>(Declaracion{"prefijo"}.libre("a command of this test, open to it"), [](Context&, SinArgs) -> Result<json> { return fail(TipoError::Invalido, "DESCUADRE_CIERRE:12.50"); });
  }
  Result<json> call(const std::string& n, const json& a = json::object()) { return reg.invoke(ctx, n, a); }

  Context ctx;
  CommandRegistry reg;
};

TEST_F(Dispatch, NombreDesconocidoSeRespondeTalCual) {
  // Near misses of a registered name: another case, a trailing space, a bare prefix. Matching is
  // exact, and the name is echoed untrimmed, so the second one is answered with two spaces before
  // "not found".
  for (std::string n : {"Obtener_producto", "obtener_producto ", "obtener", "no_existe"}) {
    auto r = call(n);
    // ASSERT and not EXPECT, because error() may be read only on a failed result; the test has to
    // end here if the call succeeded.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Command " + n + " not found");
  }
}

TEST_F(Dispatch, ErroresDeArgumentosConSuMarco) {
  // The kind of JSON number decides, not its value: 5.0 is refused for an integer just as 5.5 is.
  // 18446744073709551615 is a whole number that json holds as unsigned, but it is above the
  // int64_t maximum of 9223372036854775807, so it gets the range message and not the type one.
  struct Caso {
    std::string cmd;
    json args;
    std::string error;
  } casos[] = {
      {"obtener_producto", json::object(),
       "Falta el campo «id»"},
      {"obtener_producto", {{"id", 5.5}},
       "El campo «id» debe ser un número entero, no un número con decimales"},
      {"obtener_producto", {{"id", 5.0}},
       "El campo «id» debe ser un número entero, no un número con decimales"},
      {"obtener_producto", {{"id", "5"}},
       "El campo «id» debe ser un número entero, no un texto"},
      {"obtener_producto", {{"id", nullptr}},
       "El campo «id» debe ser un número entero, no nulo"},
      {"obtener_producto", {{"id", 18446744073709551615ull}},
       "El campo «id» está fuera del rango admitido"},
      {"numero", {{"valor", "5"}}, "El campo «valor» debe ser un número, no un texto"},
      {"numero", {{"valor", nullptr}}, "El campo «valor» debe ser un número, no nulo"},
      // Only the first bad argument in declared order is reported.
      {"dos_args", {{"primero", "x"}, {"segundo", 1}},
       "El campo «primero» debe ser un número entero, no un texto"},
      {"lista", {{"ids", {1, "2"}}}, "El campo «ids[1]» debe ser un número entero, no un texto"},
      {"lista", {{"ids", 3}}, "El campo «ids» debe ser una lista, no un número entero"},
      {"registro", {{"punto", json::object()}}, "Falta el campo «punto.x»"},
      {"registro", {{"punto", "p"}},
       "El campo «punto» debe ser un objeto, no un texto"},
  };
  for (const auto& c : casos) {
    auto r = call(c.cmd, c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error(), c.error) << c.args.dump();
  }
}

TEST_F(Dispatch, ArgumentosValidos) {
  // A member the record does not declare is ignored, not refused.
  EXPECT_EQ(call("obtener_producto", {{"id", 7}, {"extra", "ignorado"}})->dump(), R"({"id":7})");
  EXPECT_EQ(call("obtener_producto", {{"id", -7}})->dump(), R"({"id":-7})");
  // The integer 5 is accepted for a double and comes back as 5.0, because the reply is written
  // from the decoded double and not from the payload.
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
  // The 1 is not taken as a positional argument, nor is the array itself reported: the payload
  // counts as having no members, so id is simply missing.
  auto r = call("obtener_producto", json::array({1}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "Falta el campo «id»");
  // By the same rule a bare string is enough for a command whose arguments are all optional.
  EXPECT_TRUE(call("opcionales", json("texto")));
}

TEST_F(Dispatch, ErrorDeArgumentoAntesQueFaltaDeSesion) {
  // Both faults are present, a bad id and no session. Decoding comes before the handler, so the
  // argument error is the one answered; with a valid id the handler runs and its session check
  // answers.
  auto r = call("con_sesion", {{"id", "x"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "El campo «id» debe ser un número entero, no un texto");
  EXPECT_EQ(call("con_sesion", {{"id", 1}}).error(), "Debe iniciar sesión");
}

TEST_F(Dispatch, TextosConPrefijoLleganIntactos) { EXPECT_EQ(call("prefijo").error(), "DESCUADRE_CIERRE:12.50"); }

TEST_F(Dispatch, ExcepcionSeVuelveTextoYNoDetieneNada) {
  EXPECT_EQ(call("falla_con_excepcion").error(), "algo se rompió");
  // A second call on the same registry shows that the exception did not leave it unusable.
  EXPECT_TRUE(call("nada"));
}

// An argument given twice is refused by the one reader, whichever transport
// parsed the text, never settled by the last value.
TEST_F(Dispatch, UnArgumentoRepetidoSeRechaza) {
  // The payload must come from rec::parse_json: a json literal keeps one value per key, so the
  // repetition would be gone before the reader could see it.
  auto r = call("dos_args", rec::parse_json(R"({"primero":1,"primero":2,"segundo":"a"})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "El campo «primero» está repetido");
  // The repetition matters only for declared members: otro is not one of PorId's, so it is ignored
  // and id is still read as 1.
  EXPECT_EQ(call("obtener_producto", rec::parse_json(R"({"id":1,"otro":2,"otro":3})"))->dump(), R"({"id":1})");
}

// An amount out of range met deep inside a command, and a search text longer
// than the database matches, are the person's to correct, not our faults.
TEST_F(Dispatch, LoQueLaPersonaCorrigeNoEsUnFalloInterno) {
  reg.add<SinArgs, json>(Declaracion{"fuera_de_rango"}.libre("a command of this test, open to it"),
                         [](Context&, SinArgs) -> Result<json> { return exigir_importe("El stock resultante", 2e12); });
  // This command and base_rota both throw DbError but must end as Invalido and Interno, so the
  // exception type alone cannot decide the answer.
  reg.add<SinArgs, json>(Declaracion{"patron_largo"}.libre("a command of this test, open to it"),
                         [](Context&, SinArgs) -> Result<json> { throw DbError(1, "LIKE or GLOB pattern too complex"); });
  reg.add<SinArgs, json>(Declaracion{"base_rota"}.libre("a command of this test, open to it"),
                         [](Context&, SinArgs) -> Result<json> { throw DbError(11, "database disk image is malformed"); });
  auto rango = call("fuera_de_rango");
  ASSERT_FALSE(rango);
  EXPECT_EQ(rango.error().tipo, TipoError::Invalido);
  // The expected text is built by the same helper from the same label and amount, so a change of
  // wording there does not break this test.
  EXPECT_EQ(rango.error().texto(), importe_invalido("El stock resultante", 2e12).value());
  auto largo = call("patron_largo");
  ASSERT_FALSE(largo);
  EXPECT_EQ(largo.error().tipo, TipoError::Invalido);
  EXPECT_EQ(largo.error().texto(), "El texto de búsqueda es demasiado largo. Escriba uno más corto.");
  EXPECT_EQ(call("base_rota").error().tipo, TipoError::Interno);
}

// A PIN is tried only inside a command declared to check one; elsewhere the
// attempt is an internal fault, so no PIN escapes the limits unnoticed.
TEST_F(Dispatch, SoloUnComandoDeclaradoPruebaUnPin) {
  // One handler serves both commands below, so the verifica_pin() in the declaration is the only
  // thing that can make their answers differ.
  auto probar = [](Context&, SinArgs) -> Result<bool> {
    auto antes = antes_de_probar_pin(std::nullopt, texto_espera_pin);
    // Covers both refusals, the undeclared command and the wait. Returning here skips
    // pin_equivocado, so a refused attempt adds nothing to the count.
    if (!antes) return std::unexpected(std::move(antes.error()));
    // Records a wrong PIN on each run that gets this far. The true that follows therefore means
    // that the attempt was allowed, not that the PIN was right.
    pin_equivocado(std::nullopt);
    return true;
  };
  reg.add<SinArgs, bool>(Declaracion{"pin_sin_declarar"}.libre("a command of this test, open to it"), probar);
  reg.add<SinArgs, bool>(Declaracion{"pin_declarado"}.libre("a command of this test, open to it").verifica_pin(), probar);
  auto r = call("pin_sin_declarar");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tipo, TipoError::Interno);
  EXPECT_EQ(r.error().texto(), "El comando verifica un PIN sin declararlo");
  // Runs 0 to kLibres - 1 are let through although each one counts a failure; the next call is the
  // first to be refused.
  for (int i = 0; i < LimiteIntentos::kLibres; ++i) EXPECT_TRUE(call("pin_declarado")) << i;
  // The declared one counted each wrong PIN: the caller now waits.
  auto espera = call("pin_declarado");
  ASSERT_FALSE(espera);
  EXPECT_EQ(espera.error().tipo, TipoError::Conflicto);
  EXPECT_EQ(espera.error().texto(), texto_espera_pin(1));
  // Once the calls are over no PIN context may remain, not even after one that ended in a refusal.
  EXPECT_EQ(contexto_con_pin(), nullptr);
}

// The member is venta_id here but travels as ventaId, both in the payload and in the error text
// expected below.
struct Espera {
  int64_t venta_id = 0;
  POS_RECORD(Espera, POS_ALL, POS_REQ(venta_id))
};

TEST(DispatchAsync, TareaRespondeDespuesYNoBloqueaAlLlamador) {
  Context ctx;
  ctx.sesion = std::make_shared<SesionState>();
  CommandRegistry reg;
  // Gate for the task: the handler spins until the test sets it, so no reply can come before that.
  std::atomic<bool> soltar{false};
  reg.add<Espera, std::string>(Declaracion{"espera", Modo::Async}.libre("a command of this test, open to it"), [&](Context&, Espera) -> Result<std::string> {
    while (!soltar) std::this_thread::yield();
    return "listo";
  });
  std::atomic<bool> respondido{false};
  Result<json> respuesta;
  reg.dispatch(ctx, "espera", json{{"ventaId", 1}}, [&](Result<json> r) {
    // The plain respuesta is written before the atomic respondido is set, and the test reads it
    // only after seeing that flag. This order is what keeps the two threads from racing on it.
    respuesta = std::move(r);
    respondido = true;
  });
  // dispatch returned while the task still waits.
  EXPECT_FALSE(respondido);
  // The check above is an EXPECT so that the test always gets this far; leaving with the gate shut
  // would keep the task spinning.
  soltar = true;
  while (!respondido) std::this_thread::yield();
  EXPECT_EQ(respuesta->get<std::string>(), "listo");

  // invoke hands back the result itself even for an Async command, and a missing argument is
  // answered with the same error text as for a synchronous one.
  auto r = reg.invoke(ctx, "espera", json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Falta el campo «ventaId»");
}

}  // namespace
}  // namespace pos

namespace pos {
namespace {

// ---------------------------------------------------------------- the declaration's other views

struct Renglon {
  std::string codigo;
  std::optional<double> precio;
  // No command names Punto directly, so its interface can reach the TypeScript only by being
  // followed from here.
  std::vector<Punto> puntos;
  POS_RECORD(Renglon, POS_ALL, POS_REQ(codigo), POS_OPT(precio), POS_REQ(puntos))
};
// As arguments the names change case: termino_busqueda must come out as terminoBusqueda, and
// lista_precio_id as listaPrecioId?: number | null, which may be left out or sent as null.
struct BuscarArgs {
  std::string termino_busqueda;
  std::optional<int64_t> lista_precio_id;
  POS_RECORD(BuscarArgs, POS_ALL, POS_REQ(termino_busqueda), POS_OPT(lista_precio_id))
};

TEST(Declaracion, TiposDelFrontEndSalenDeLaDeclaracion) {
  CommandRegistry reg;
  // The handlers of this test are never called; the record types given to add and the declarations
  // are what typescript() works from.
  reg.add<BuscarArgs, std::vector<Renglon>>(Declaracion{"buscar", Modo::Sync, Area::Catalogo}.con_permiso("ver_reportes"),
                                             [](Context&, BuscarArgs) -> Result<std::vector<Renglon>> { return {}; });
  reg.add<SinArgs, std::optional<std::string>>(Declaracion{"version", Modo::Async, Area::Aplicacion}.solo_admin(),
                                                [](Context&, SinArgs) -> Result<std::optional<std::string>> { return {}; });
  // A json reply has no declared shape, so its result is typed unknown.
  reg.add<SinArgs, json>(Declaracion{"libre"}.libre("a command of this test, open to it"), [](Context&, SinArgs) -> Result<json> { return json(); });
  // The commands were added as buscar, version, libre but are expected as buscar, libre, version:
  // the output is sorted by name and does not depend on the order of registration.
  std::string ts = reg.typescript();
  // Argument records in camelCase (optional ones may be left out); reply
  // records as written (snake_case); nested records declared once.
  for (std::string esperado : {
           "export interface BuscarArgs {\n  terminoBusqueda: string;\n  listaPrecioId?: number | null;\n}\n",
           "export interface Renglon {\n  codigo: string;\n  precio?: number | null;\n  puntos: Punto[];\n}\n",
           "export interface Punto {\n  x: number;\n  etiqueta?: string | null;\n}\n",
           "export interface Comandos {\n"
           "  buscar: { args: BuscarArgs; result: Renglon[] };\n"
           "  libre: { args: SinArgs; result: unknown };\n"
           "  version: { args: SinArgs; result: string | null };\n"
           "}\n",
           // What each caller needs travels with the command.
           "export const ACCESO_COMANDOS: { readonly [C in keyof Comandos]: AccesoComando } = {\n"
           "  buscar: { acceso: 'permiso', permisos: ['ver_reportes'] },\n"
           "  libre: { acceso: 'libre' },\n"
           "  version: { acceso: 'admin' },\n"
           "};\n",
       })
    EXPECT_NE(ts.find(esperado), std::string::npos) << esperado << "\nin\n" << ts;
  EXPECT_EQ(reg.modo("version"), Modo::Async);
  // The area is compared as a plain number, so renumbering Area::Catalogo fails here.
  EXPECT_EQ(reg.area("buscar"), 4);
}

// What a transport must know of a command (it checks a PIN, a client till may
// queue it, only the server does it) is declared once and travels to the page.
TEST(Declaracion, LoQueElTransporteDebeSaberSaleDeLaDeclaracion) {
  CommandRegistry reg;
  // All the commands share this handler, so any difference in how they are treated comes from
  // their declarations.
  auto nada = [](Context&, SinArgs) -> Result<json> { return json(); };
  reg.add<SinArgs, json>(Declaracion{"vender", Modo::Sync, Area::Ventas}.con_sesion().desde_red().verifica_pin().encolable(), nada);
  reg.add<SinArgs, json>(Declaracion{"abrir", Modo::Sync, Area::Caja}.con_sesion().desde_red().encolable(), nada);
  reg.add<SinArgs, json>(Declaracion{"cerrar", Modo::Sync, Area::Caja}.con_sesion().desde_red().verifica_pin().solo_servidor(), nada);
  reg.add<SinArgs, json>(Declaracion{"gastar", Modo::Sync, Area::CobrosBancosYGastos}.con_sesion().solo_servidor(), nada);
  reg.add<SinArgs, json>(Declaracion{"listar", Modo::Sync, Area::CobrosBancosYGastos}.con_sesion(), nada);
  reg.add<SinArgs, json>(Declaracion{"imprimir", Modo::Sync, Area::Impresion}.con_sesion().de_la_caja(), nada);
  struct Caso {
    const char* nombre;
    bool pin, cola, servidor;
  };
  // An unknown name has every trait false instead of being an error.
  for (const Caso& c : {Caso{"vender", true, true, false}, Caso{"abrir", false, true, false},
                        Caso{"cerrar", true, false, true}, Caso{"gastar", false, false, true},
                        Caso{"listar", false, false, false}, Caso{"no_existe", false, false, false}}) {
    auto r = reg.rasgos(c.nombre);
    EXPECT_EQ(r.verifica_pin, c.pin) << c.nombre;
    EXPECT_EQ(r.encolable, c.cola) << c.nombre;
    EXPECT_EQ(r.solo_servidor, c.servidor) << c.nombre;
  }
  std::string ts = reg.typescript();
  for (std::string esperado : {
           "export const COMANDOS_CON_PIN: ReadonlySet<string> = new Set<keyof Comandos>([\n  'cerrar',\n  'vender',\n]);\n",
           "export const COMANDOS_ENCOLABLES = [\n  'abrir',\n  'vender',\n] as const satisfies readonly (keyof Comandos)[];\n"
           "export type ComandoEncolable = (typeof COMANDOS_ENCOLABLES)[number];\n",
           "export const COMANDOS_SOLO_SERVIDOR: ReadonlySet<string> = new Set<keyof Comandos>([\n  'cerrar',\n  'gastar',\n]);\n",
       })
    EXPECT_NE(ts.find(esperado), std::string::npos) << esperado << "\nin\n" << ts;

  EXPECT_TRUE(reg.rasgos("imprimir").de_la_caja);
  EXPECT_FALSE(reg.rasgos("listar").de_la_caja);

  // On a client till's window, what only the server does is refused here,
  // and so is what is neither for the network nor the till's own; the
  // till's own runs.
  Context ventana;
  ventana.sesion = std::make_shared<SesionState>();
  ventana.sesion->set(SesionActiva{1, "Ana", "ADMIN", "{}"});
  // Run before offline is set, to show that the session is enough for all four; the refusals
  // further down are then due to that one change.
  for (const char* n : {"gastar", "listar", "imprimir", "cerrar"}) EXPECT_TRUE(reg.invoke(ventana, n)) << n;
  // From here on the context stands for a client till's window.
  ventana.offline = std::make_shared<OfflineDb>(nullptr);
  struct Negado {
    const char* nombre;
    std::string_view texto;
  };
  // gastar is also solo_servidor but gets the other text: it lacks desde_red, and that outweighs
  // the server-only trait. cerrar is open to the network, so its refusal is the server-only one.
  for (const Negado& c : {Negado{"cerrar", kTextoSoloServidor}, Negado{"gastar", kTextoEnLaCajaPrincipal},
                          Negado{"listar", kTextoEnLaCajaPrincipal}}) {
    auto r = reg.invoke(ventana, c.nombre);
    ASSERT_FALSE(r) << c.nombre;
    EXPECT_EQ(r.error().tipo, TipoError::Prohibido) << c.nombre;
    EXPECT_EQ(r.error().texto(), c.texto) << c.nombre;
  }
  EXPECT_TRUE(reg.invoke(ventana, "imprimir"));
  // True for a command with neither desde_red nor de_la_caja, such as listar and gastar. imprimir
  // has the second and vender the first, so both give false.
  EXPECT_TRUE(reg.fuera_de_la_caja("listar"));
  EXPECT_TRUE(reg.fuera_de_la_caja("gastar"));
  EXPECT_FALSE(reg.fuera_de_la_caja("imprimir"));
  EXPECT_FALSE(reg.fuera_de_la_caja("vender"));
}

// A declaration that does not say what its caller needs, or opens a command
// without saying why, stops the registration: an omission never passes for
// a decision.
TEST(DeclaracionDeathTest, SinAccesoDeclaradoNoSeRegistra) {
  // The threadsafe style runs the test binary anew for each death check instead of carrying on in
  // a forked copy, which matters because other tests here start threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto nada = [](Context&, SinArgs) -> Result<json> { return json(); };
  auto sin_acceso = [&] {
    CommandRegistry reg;
    // The declaration is given as bare braces, with no call that states who may use the command.
    reg.add<SinArgs, json>({"mudo", Modo::Sync, Area::Aplicacion}, nada);
  };
  auto abierto_sin_motivo = [&] {
    CommandRegistry reg;
    reg.add<SinArgs, json>(Declaracion{"abierto", Modo::Sync, Area::Aplicacion}.libre(""), nada);
  };
  EXPECT_DEATH(sin_acceso(), "el comando mudo no declara qué necesita quien lo llama");
  // The doubled word is no slip: the first abierto is part of the sentence, the second is the
  // command's name.
  EXPECT_DEATH(abierto_sin_motivo(), "el comando abierto abierto no dice por qué está abierto");
  // What a till queues is done by the server; a PIN is tried on the caller's thread.
  auto encolable_solo_aqui = [&] {
    CommandRegistry reg;
    // con_sesion() alone does not open the command to the network; without desde_red(),
    // encolable() contradicts the rest.
    reg.add<SinArgs, json>(Declaracion{"vender", Modo::Sync, Area::Aplicacion}.con_sesion().encolable(), nada);
  };
  auto pin_asincrono = [&] {
    CommandRegistry reg;
    reg.add<SinArgs, json>(Declaracion{"aprobar", Modo::Async, Area::Aplicacion}.con_sesion().verifica_pin(), nada);
  };
  EXPECT_DEATH(encolable_solo_aqui(), "el comando encolable vender no se puede llamar desde la red");
  EXPECT_DEATH(pin_asincrono(), "el comando aprobar verifica un PIN y no es síncrono");
}

namespace otro {
struct Punto {  // the name of the record above, other fields
  std::string y;
  POS_RECORD(Punto, POS_ALL, POS_REQ(y))
};
}  // namespace otro

TEST(Declaracion, DosRegistrosDistintosConUnNombreSeRechazan) {
  CommandRegistry reg;
  reg.add<SinArgs, Punto>(Declaracion{"a"}.libre("a command of this test, open to it"), [](Context&, SinArgs) -> Result<Punto> { return Punto{}; });
  reg.add<SinArgs, otro::Punto>(Declaracion{"b"}.libre("a command of this test, open to it"), [](Context&, SinArgs) -> Result<otro::Punto> { return otro::Punto{}; });
  // Both registrations are accepted. The clash shows only when the text is generated, because the
  // namespace is not part of the exported name and both records would become the interface Punto.
  EXPECT_THROW(reg.typescript(), std::logic_error);
}

// ---------------------------------------------------------------- the task runner

TEST(TaskRunner, ColaLlenaRechazaYStopEsperaLoAceptado) {
  // One worker and a queue of two, so at most three tasks can be held while the gate is shut.
  TaskRunner tareas(1, 2);
  std::atomic<bool> soltar{false};
  std::atomic<int> hechas{0};
  auto tarea = [&] {
    while (!soltar) std::this_thread::yield();
    ++hechas;
  };
  ASSERT_TRUE(tareas.submit(tarea));
  // The one worker holds the first task (or is about to); two more fit the queue.
  while (!tareas.submit(tarea)) std::this_thread::yield();
  // Two so far: the first submit and the one that ended the loop above. The next loop adds a third
  // if the worker has already taken its task off the queue.
  int aceptadas = 2;
  while (tareas.submit(tarea)) ++aceptadas;
  EXPECT_LE(aceptadas, 3);
  EXPECT_FALSE(tareas.submit(tarea));
  // stop() needs its own thread: it waits for tasks that wait for soltar, which only this thread
  // sets, so calling it here would hang.
  std::thread parar([&] { tareas.stop(); });
  // Gives the other thread time to enter stop(). The check that follows does not depend on the
  // delay, since no task can pass the gate yet.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(hechas, 0);  // stop() is still waiting
  soltar = true;
  parar.join();
  // Tasks still queued when stop() was called have run too, not just the one in progress.
  EXPECT_EQ(hechas, aceptadas);
  EXPECT_FALSE(tareas.submit(tarea));  // stopped
}

TEST(DispatchAsync, ColaLlenaRespondeConErrorSinEjecutar) {
  Context ctx;
  ctx.sesion = std::make_shared<SesionState>();
  CommandRegistry reg;
  std::atomic<bool> soltar{false};
  // Counts handler runs, while respuestas below counts callbacks. A refused call must add to the
  // second and not to the first.
  std::atomic<int> corridas{0};
  reg.add<SinArgs, bool>(Declaracion{"lenta", Modo::Async}.libre("a command of this test, open to it"), [&](Context&, SinArgs) -> Result<bool> {
    ++corridas;
    while (!soltar) std::this_thread::yield();
    return true;
  });
  std::atomic<int> respuestas{0};
  std::vector<std::string> errores;
  std::mutex mu;
  int llamadas = 0;
  // Calls until one is refused: the queue is bounded.
  for (; llamadas < 1000; ++llamadas) {
    // A local of one iteration is enough because a refusal calls back before dispatch returns.
    // Accepted calls answer later, but with success, so they do not enter the branch that writes
    // it.
    bool rechazada = false;
    reg.dispatch(ctx, "lenta", json::object(), [&](Result<json> r) {
      if (!r) {
        std::lock_guard lk(mu);
        errores.push_back(r.error().texto());
        rechazada = true;
      }
      ++respuestas;
    });
    if (rechazada) break;
  }
  ASSERT_LT(llamadas, 1000);
  EXPECT_EQ(errores.front(), "Hay demasiadas tareas en curso; intente de nuevo en un momento");
  soltar = true;
  // The callbacks hold references to locals of this test, so every accepted task must be finished
  // before those go out of scope.
  reg.stop();  // waits for every accepted task
  // The break skips the increment, so llamadas is the number of accepted calls. If calls 0 to 4
  // are accepted and the sixth is refused, it is 5, with 6 answers and 5 runs.
  EXPECT_EQ(respuestas, llamadas + 1);
  EXPECT_EQ(corridas, llamadas);
  // After stop() the command is refused with the same text as for a full queue, so invoke also
  // depends on the task runner for an Async command.
  EXPECT_EQ(reg.invoke(ctx, "lenta").error(), "Hay demasiadas tareas en curso; intente de nuevo en un momento");
}

}  // namespace
}  // namespace pos
